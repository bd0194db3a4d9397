// A stand-in for the quote service thread around a reply-handler registry,
// driven from the test's thread without starting the worker: bytes go in by
// ReceiveBytes (the parse loop offers every head frame to the registry),
// queued commands run by RunQueue (registry first, as the service thread
// does), and sent frames are recorded instead of reaching a socket.
// Header only; link qa_quote.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "quote/Socket.h"
#include "quote/SocketBaseStockProtocol.h"
#include "quote/StockProtocol.h"

namespace qa::test {

template <class Registry>
class FakeProtocolHost : public TStockProtocolThread, public TStockProtocolOwner {
 public:
  FakeProtocolHost() : TStockProtocolThread(std::make_unique<TTcpSocket>()), registry_(*this) {}
  ~FakeProtocolHost() override {
    StopAndJoin();
    FinishQueuedDeliveries();
  }

  Registry& registry() { return registry_; }

  // --- TStockProtocolOwner ---
  TSocketBaseStockProtocol& FrameLayer() override { return *this; }
  // The base queue cannot be emptied from here: remember how many commands
  // waited, and RunQueue discards that many first.
  void ClearCommandQueue() override {
    ++clears;
    discard = QueuedCommandCount();
  }
  HWND LastCommandWindow() const override { return last_window; }

  // --- Line ---
  bool IsConnected() override { return connected; }

  // Runs every queued command: the registry first, then recorded as untaken.
  void RunQueue() { ProcessQueue(); }

  bool connected = false;
  HWND last_window = 0;
  int clears = 0;
  size_t discard = 0;
  std::string sent;                       // every byte sent
  std::vector<TSocketCommand> untaken;    // commands no handler took
  std::vector<uint8_t> unhandled_frames;  // command bytes no handler took

 protected:
  bool SendBytes(const void* data, size_t n) override {
    sent.append(static_cast<const char*>(data), n);
    return true;
  }
  void ExecuteCommand(const TSocketCommand& command) override {
    if (discard > 0) {
      --discard;
      return;
    }
    if (!registry_.HandleCommand(command)) untaken.push_back(command);
  }
  void DeliverFrame() override {
    TStockProtocolThread::DeliverFrame();
    if (BufferedBytes() < kFrameHeaderSize) return;
    if (!registry_.HandleFrame(FrameCommand()) && CheckFrame() == kFrameGood) {
      unhandled_frames.push_back(FrameCommand());
    }
  }

 private:
  Registry registry_;
};

}  // namespace qa::test
