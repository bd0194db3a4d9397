// The updater's two client threads.
//
// TUpdateClientThread: one TCP connection for the whole run. The GUI thread
// queues commands (1224 connect, 1225 disconnect, 1529 login, 1724 version
// check, 1725 file list, 1726 one file); the worker takes one command per
// pass, then reads for at most 100 ms, feeds the frame layer and turns the
// replies into messages for the reply window:
//   1224 wParam 0 connected, 1 failed or broke (TextPayload with the reason);
//   1529 the login was answered;
//   1724 lParam the server version (reply 240 with a good sum);
//   1725 TFileListMsg (reply 241 with a good sum and a layout that fits);
//   1726 TFileDownloadMsg progress of a file reply, on every parse pass;
//   1528 TFileDownloadMsg the file reply is complete, wParam 0 with the data
//        (good sum) or 1 without (bad sum).
// A reply that breaks the layout (a length above the cap, a 241 or 242 whose
// counts do not fit the payload) drops the buffer and the connection (1224
// wParam 1). Commands while not connected send nothing.
//
// TUdpPingThread: one per server; a connected UDP socket to the server's
// ping port; each queued ping sends frame 6 and waits up to 5 s for the
// answer, measured on the steady clock, posted as 1656 (wParam the server
// index, lParam the round trip in ms).
//
// Both: made stopped; Start() runs the worker; Stop() signals, joins and
// closes (the destructor does it too). Messages go to the loop given.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Loop.h"
#include "platform/Net.h"
#include "updater/UpdateFrames.h"

namespace qa::updater {

inline constexpr int32_t kCmdConnect = 1224;
inline constexpr int32_t kCmdDisconnect = 1225;
inline constexpr int32_t kCmdLogin = 1529;
inline constexpr int32_t kCmdVersion = 1724;
inline constexpr int32_t kCmdFileList = 1725;
inline constexpr int32_t kCmdFile = 1726;
inline constexpr int32_t kCmdPing = 1656;

inline constexpr uint32_t kMsgConnectState = 1224;
inline constexpr uint32_t kMsgLoggedIn = 1529;
inline constexpr uint32_t kMsgServerVersion = 1724;
inline constexpr uint32_t kMsgFileList = 1725;
inline constexpr uint32_t kMsgFileProgress = 1726;
inline constexpr uint32_t kMsgFileDone = 1528;
inline constexpr uint32_t kMsgPingReply = 1656;

inline constexpr int kConnectTimeoutMs = 15000;
inline constexpr int kReadWaitMs = 100;
inline constexpr int kPingWaitMs = 5000;
inline constexpr int64_t kHeartbeatIdleMs = 60000;
inline constexpr int32_t kDefaultPingPort = 5805;

struct TFileDownloadMsg final : MessagePayload {
  std::string name;
  int32_t size = 0;
  int32_t received = 0;
  bool has_data = false;
  std::string data;
};

struct TFileListMsg final : MessagePayload {
  std::vector<TFileVersionRecord> files;
  std::string notes;
};

struct TUpdateCommand {
  int32_t code = 0;
  HWND window = 0;
  int32_t param = 0;
  std::string data;
};

class TUpdateClientThread {
 public:
  explicit TUpdateClientThread(MessageLoop& loop, int64_t max_frame = kDefaultMaxFrameBytes);
  ~TUpdateClientThread();
  TUpdateClientThread(const TUpdateClientThread&) = delete;
  TUpdateClientThread& operator=(const TUpdateClientThread&) = delete;

  void SetServer(const std::string& host, int32_t port);
  std::string Host() const;
  void Start();
  void Stop();
  bool Connected() const { return connected_.load(std::memory_order_acquire); }
  bool Running() const { return worker_.joinable(); }

  void Queue(TUpdateCommand command);
  void QueueConnect(HWND w) { Queue({kCmdConnect, w, 0, {}}); }
  void QueueDisconnect(HWND w) { Queue({kCmdDisconnect, w, 0, {}}); }
  void QueueUpdaterLogin(HWND w, int32_t updater_version) { Queue({kCmdLogin, w, updater_version, {}}); }
  void QueueVersionCheck(HWND w, int32_t main_version) { Queue({kCmdVersion, w, main_version, {}}); }
  void QueueFileList(HWND w) { Queue({kCmdFileList, w, 0, {}}); }
  void QueueFileDownload(HWND w, const std::string& name) { Queue({kCmdFile, w, 0, name}); }

 private:
  void Run();
  void Execute(const TUpdateCommand& c);
  void ReadOnce();
  void Reply(const TFrameView& v);
  void Broken(const std::string& why);
  void Post(uint32_t msg, int64_t wparam, int64_t lparam, std::unique_ptr<MessagePayload> payload = nullptr);

  MessageLoop& loop_;
  TFrameLayer frames_;
  TcpClient socket_;  // worker only
  std::vector<uint8_t> chunk_;  // worker only: the read buffer
  WakeEvent wake_;
  std::thread worker_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> connected_{false};
  mutable std::mutex mu_;  // queue_, host_, port_
  std::deque<TUpdateCommand> queue_;
  std::string host_;
  int32_t port_ = 0;
  HWND window_ = 0;             // worker only
  bool drop_ = false;           // worker only: the reply broke the layout
  int64_t last_traffic_ms_ = 0; // worker only
};

class TUdpPingThread {
 public:
  TUdpPingThread(MessageLoop& loop, int32_t index, std::string host, int32_t port);
  ~TUdpPingThread();
  TUdpPingThread(const TUdpPingThread&) = delete;
  TUdpPingThread& operator=(const TUdpPingThread&) = delete;

  void Start();
  void Stop();
  void QueuePing(HWND window);
  // Answer tick − send tick of the last ping; -1 without an answer.
  int32_t RoundTripTime() const { return rtt_.load(std::memory_order_acquire); }
  int32_t LastAnswer() const { return answer_.load(std::memory_order_acquire); }

 private:
  void Run();
  bool Open();
  void PingOnce(HWND window);

  MessageLoop& loop_;
  const int32_t index_;
  const std::string host_;
  const int32_t port_;
  int fd_ = -1;  // worker only
  WakeEvent wake_;
  std::thread worker_;
  std::atomic<bool> stop_{false};
  std::mutex mu_;
  std::deque<HWND> pings_;
  std::atomic<int32_t> rtt_{-1};
  std::atomic<int32_t> answer_{0};
};

}  // namespace qa::updater
