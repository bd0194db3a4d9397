// The room connection's worker thread: `TSockeProtocolThread` (frames in
// and out) and `TSocketClienThread` (the card room's dispatch), on the
// socket-thread base and a TCP socket.
//
// Commands: 1 connect, 2 disconnect, 3 write the command's bytes. The
// worker owns the socket; what it receives is handed to the GUI thread
// (Synchronize), where `ProcessBuffer` takes the frames apart and
// `DispatchFrame` calls the owner's events. After 30 s without traffic
// the worker sends the heartbeat (33, 20). A head announcing more than
// the reader's limit ends the connection.
//
// Threads: SendFrame, QueueRoomCommand and the setters from the GUI
// thread; the events run on the GUI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "cardroom/RoomFrame.h"
#include "quote/SocketBaseThread.h"

namespace qa::cardroom {

inline constexpr int32_t kRoomCmdConnect = 1;
inline constexpr int32_t kRoomCmdDisconnect = 2;
inline constexpr int32_t kRoomCmdWrite = 3;
inline constexpr int32_t kRoomIdleS = 30;
inline constexpr int kRoomConnectTimeoutMs = 15000;
inline constexpr int kRoomSendPauseMs = 50;

// What the owner (the lobby window) does with the connection's news. Every
// event runs on the GUI thread.
struct TRoomEvents {
  std::function<void()> connected;
  std::function<void(const std::string& error)> disconnected;
  // A room frame ("!"): true when it also goes to the game.
  std::function<bool(uint8_t subtype, std::span<const uint8_t> payload)> room_frame;
  // A chat frame ("%"): subtype and its text (UTF-8).
  std::function<void(uint8_t subtype, const std::string& text)> chat;
  // One whole frame for the game library (room frames that answered true,
  // and frames of types 34 and 36).
  std::function<void(uint8_t type, std::span<const uint8_t> frame)> game_frame;
};

class TSockeProtocolThread : public TSocketBaseThread {
 public:
  explicit TSockeProtocolThread(std::unique_ptr<TBaseSocket> socket);
  ~TSockeProtocolThread() override;

  // Builds the frame and, when connected, queues it for writing; then
  // pauses 50 ms (on the program's clock) and stamps the traffic time.
  // False when not connected (nothing is written).
  bool SendFrame(uint8_t type, uint8_t subtype, std::string_view payload);
  bool QueueRoomCommand(int32_t code, std::string data = {});
  bool RoomConnected() { return socket().Connected(); }
  // Frames written by the worker so far (heartbeats included).
  int64_t FramesWritten() const { return written_.load(std::memory_order_relaxed); }

  // GUI thread: appends received bytes and dispatches every whole frame.
  // False when the stream is broken (the connection is then dropped).
  bool ProcessBuffer(std::string_view bytes);
  const TRoomFrameReader& Reader() const { return reader_; }

 protected:
  void ExecuteCommand(const TSocketCommand& command) override;
  void ParseReceived() override;
  void Heartbeat() override;
  virtual void DispatchFrame(const TRoomFrame& frame) = 0;

 private:
  TRoomFrameReader reader_;  // GUI thread only
  std::atomic<int64_t> written_{0};
};

class TSocketClienThread : public TSockeProtocolThread {
 public:
  explicit TSocketClienThread(std::unique_ptr<TBaseSocket> socket, TRoomEvents events);
  ~TSocketClienThread() override;

  // A room thread on a new TCP socket.
  static std::unique_ptr<TSocketClienThread> Create(TRoomEvents events);

 protected:
  void DispatchFrame(const TRoomFrame& frame) override;

 private:
  TRoomEvents events_;
};

}  // namespace qa::cardroom
