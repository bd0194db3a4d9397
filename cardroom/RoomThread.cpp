/*
 * Runs a room connection from both ends: sends are queued for the worker as ready-made frames, and
 * received bytes are taken apart and passed to the owner's callbacks. ParseReceived empties the
 * receive buffer and crosses to the GUI thread, where ProcessBuffer feeds the reader and the
 * reader calls DispatchFrame for each good frame. The frame type then picks the callback. The
 * write counter is atomic because the worker raises it while other threads may read it.
 */
#include "cardroom/RoomThread.h"

#include <string>

#include "cardroom/KuoLog.h"
#include "platform/Clock.h"
#include "platform/Loop.h"
#include "platform/Text.h"
#include "quote/Socket.h"

namespace qa::cardroom {

TSockeProtocolThread::TSockeProtocolThread(std::unique_ptr<TBaseSocket> socket)
    : TSocketBaseThread(std::move(socket)) {
  SetIdleIntervalS(kRoomIdleS);
}

// A derived class that has already stopped the worker gets here too, so StopAndJoin has to bear a
// second call.
TSockeProtocolThread::~TSockeProtocolThread() { StopAndJoin(); }

bool TSockeProtocolThread::QueueRoomCommand(int32_t code, std::string data) {
  TSocketCommand c;
  c.Code = code;
  c.Data = std::move(data);
  return QueueSocketCommand(std::move(c));
}

// True means queued, not written. The pause and the traffic stamp also happen when nothing was
// queued, so a call without a connection still blocks its caller for the full pause.
bool TSockeProtocolThread::SendFrame(uint8_t type, uint8_t subtype, std::string_view payload) {
  bool sent = false;
  if (RoomConnected()) sent = QueueRoomCommand(kRoomCmdWrite, BuildRoomFrame(type, subtype, payload));
  GetClock().SleepMs(kRoomSendPauseMs);
  TouchTraffic();
  return sent;
}

void TSockeProtocolThread::ExecuteCommand(const TSocketCommand& command) {
  switch (command.Code) {
    case kRoomCmdConnect:
      DoConnect(command);
      break;
    case kRoomCmdDisconnect:
      DoDisconnect(command);
      break;
    case kRoomCmdWrite:
      // The connection may have gone since the frame was queued; such a frame is dropped and not
      // counted.
      if (socket().Connected() && SendBytes(command.Data.data(), command.Data.size())) {
        written_.fetch_add(1, std::memory_order_relaxed);
      }
      break;
    default:
      break;
  }
}

void TSockeProtocolThread::ParseReceived() {
  ReceiveBuffer& in = receive_buffer();
  if (in.empty()) return;
  // The bytes are copied and the buffer cleared before the handover, so no byte is offered twice.
  std::string bytes(reinterpret_cast<const char*>(in.data()), in.size());
  in.Clear();
  bool good = true;
  // Frames are handled on the GUI thread, in the order they came.
  if (!Synchronize([&] { good = ProcessBuffer(bytes); })) return;
  if (!good) {
    AppendClientLog("room server: a frame longer than the limit, the connection is dropped");
    CloseSocket();
  }
}

bool TSockeProtocolThread::ProcessBuffer(std::string_view bytes) {
  reader_.Append(bytes.data(), bytes.size());
  // The reader keeps a running total, so the log gets the difference: 3 before and 5 after reports
  // 2.
  const int bad_sums = reader_.BadSums();
  const bool ok = reader_.ProcessBuffer([this](const TRoomFrame& f) { DispatchFrame(f); });
  if (reader_.BadSums() > bad_sums) {
    AppendClientLog("room frames with a wrong sum dropped: " + std::to_string(reader_.BadSums() - bad_sums));
  }
  // A broken reader stays broken until Clear, so without this the next connection could not read
  // any frame.
  if (!ok) reader_.Clear();
  return ok;
}

void TSockeProtocolThread::Heartbeat() {
  if (!socket().Connected()) return;
  const std::string frame = BuildRoomFrame(kRoomType, kHeartbeatSubtype, "");
  if (SendBytes(frame.data(), frame.size())) written_.fetch_add(1, std::memory_order_relaxed);
}

TSocketClienThread::TSocketClienThread(std::unique_ptr<TBaseSocket> socket, TRoomEvents events)
    : TSockeProtocolThread(std::move(socket)), events_(std::move(events)) {
  SetOnConnected([this](TSocketBaseThread&) {
    (void)Synchronize([this] {
      if (events_.connected) events_.connected();
    });
  });
  SetOnSocketError([this](TSocketBaseThread&, const std::string& text) {
    (void)Synchronize([this, text] {
      if (events_.disconnected) events_.disconnected(text);
    });
  });
}

// The worker must end while events_ and this class's DispatchFrame still exist; the base
// destructor would join too late.
TSocketClienThread::~TSocketClienThread() { StopAndJoin(); }

std::unique_ptr<TSocketClienThread> TSocketClienThread::Create(TRoomEvents events) {
  auto socket = std::make_unique<TTcpSocket>();
  socket->SetConnectTimeoutMs(kRoomConnectTimeoutMs);
  return std::make_unique<TSocketClienThread>(std::move(socket), std::move(events));
}

void TSocketClienThread::DispatchFrame(const TRoomFrame& f) {
  switch (f.type) {
    case kRoomType: {
      // The room callback runs first and its answer decides whether the game sees the frame.
      // Without a callback the answer counts as false.
      const bool to_game = events_.room_frame && events_.room_frame(f.subtype, f.payload);
      // Exactly this frame goes on, never the bytes buffered behind it.
      if (to_game && events_.game_frame) events_.game_frame(f.type, f.bytes);
      break;
    }
    case kScoreType:
    case kGameType:
      if (events_.game_frame) events_.game_frame(f.type, f.bytes);
      break;
    case kChatType: {
      std::string text;
      size_t pos = 0;
      if (!ReadRoomText(f.payload, pos, text)) {
        AppendClientLog("chat frame " + RoomSubtypeName(f.subtype) + " dropped: its text runs past the payload (" +
                        std::to_string(f.payload.size()) + " bytes)");
        break;
      }
      if (events_.chat) events_.chat(f.subtype, text);
      break;
    }
    default:
      break;
  }
}

}  // namespace qa::cardroom
