// The reply-handler base of the quote protocol.
//
// Every feature of the protocol has one handler object. A handler turns a
// request of a window into a queued `TSocketCommand` and, on the service
// thread, into a frame; and it recognises its reply frame, parses the body
// (quote/BodyReader.h) and hands the result to the GUI, then posts the
// data-arrived message. Handlers are owned by their registry
// (quote/StockProtocols.h), which offers them every queued command and every
// received frame in registration order.
//
// Threads:
// - OnCommand, SendQueued, OnFrame, Accept: the service thread.
// - Deliver: the GUI thread through the owner's synchronised call while the
//   service thread waits (the body stays valid and no two deliveries
//   overlap); directly on the service thread for a handler whose synchronize
//   flag is cleared (it then only posts messages).
// - DeliverQueued: the GUI thread, for a handler of pushes that sets the
//   queued flag: the service thread copies the body, queues the delivery and
//   reads on (TStockProtocolOwner::QueueDelivery).
// - SendRequest and the requester-window accessors: any thread (the window is
//   atomic; the command queue has its own lock).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/Loop.h"
#include "quote/SocketBaseThread.h"

namespace qa {

class TSocketBaseStockProtocol;

// Message numbers that differ from the handler's command code.
inline constexpr uint32_t kMsgLoginResult = 1127;
inline constexpr uint32_t kMsgStockListProgress = 1128;
inline constexpr uint32_t kMsgQuotesStalled = 1666;
inline constexpr uint32_t kMsgMinuteBars = 1695;
inline constexpr uint32_t kMsgSignalItems = 1721;

// A handler's command code when it takes no requests.
inline constexpr int32_t kNoCommand = -1;

// What the handlers need of the thread that owns their registry (the quote
// service thread). It outlives its registry and every handler.
class TStockProtocolOwner {
 public:
  virtual ~TStockProtocolOwner() = default;
  // The frame layer: the head frame the handlers read (CheckFrame, Payload,
  // PayloadLength), the send path, the connection test, the command queue
  // and the default window.
  virtual TSocketBaseStockProtocol& FrameLayer() = 0;
  // Discards every queued command. Any thread.
  virtual void ClearCommandQueue() = 0;
  // The reply window of the command the thread handled last; 0 for none.
  virtual HWND LastCommandWindow() const = 0;
  // Runs call on the GUI thread and waits for it; false when it did not run
  // to its end (shutdown begun, or it threw). The default uses the process's
  // message loop.
  virtual bool SynchronizeDelivery(const std::function<void()>& call);
  // Runs call on the GUI thread in order with the other deliveries and
  // messages, without waiting for it; call owns what it reads. With
  // kMaxQueuedDeliveries of this owner's still queued it waits as
  // SynchronizeDelivery does, so a GUI thread that falls behind holds up the
  // reader instead of a growing queue; without a current loop it is
  // SynchronizeDelivery. A queued call is dropped once shutdown begins.
  virtual void QueueDelivery(std::function<void()> call);
  // Returns once no queued delivery of this owner remains: on the GUI thread
  // it runs them, elsewhere it waits for the GUI thread to. An owner whose
  // deliveries reach its own members calls this before they go.
  void FinishQueuedDeliveries();

  static constexpr int kMaxQueuedDeliveries = 4;

 private:
  std::atomic<int> queued_deliveries_{0};
};

// Who a handler notifies with its data-arrived message.
enum class TNotifyRule {
  // Mode 0 (pushed): the default window; mode 1 (answer): the requester
  // window; any other mode: nobody.
  kMode,
  // As kMode, but the answer's window passes through ResultWindowFor, so a
  // visible summary window takes every answer.
  kModeWithTakeover,
  kDefaultWindow,
  kRequesterWindow,
};

class TStockProtocol {
 public:
  // class_name: the handler's class name (tables, logs); a static string.
  TStockProtocol(TStockProtocolOwner& owner, const char* class_name, uint8_t frame_command,
                 int32_t command_code);
  virtual ~TStockProtocol();
  TStockProtocol(const TStockProtocol&) = delete;
  TStockProtocol& operator=(const TStockProtocol&) = delete;

  // --- Virtual operations, in their order ---------------------------------
  // True when the command byte is the handler's frame command byte.
  virtual bool MatchesFrame(uint8_t command) const;
  // Whether this handler takes the body being offered (Body()); true here.
  virtual bool Accept();
  // Parses the body being delivered (Body()) and notifies; nothing here.
  virtual void Deliver();
  // Sends the frame of a queued command (only called while connected).
  virtual void SendQueued(const TSocketCommand& command);
  // The frame at the head of the owner's receive buffer, with its command
  // byte. False when the byte is not this handler's, or Accept refuses the
  // body (the next handler is asked). True when the frame is consumed for
  // this pass: incomplete or with a bad sum (not delivered), or delivered.
  virtual bool OnFrame(uint8_t command);
  // True when the command's code is this handler's (never for kNoCommand);
  // the command is then sent when the line is up (the connection test may
  // queue a reconnect) and dropped when it is down.
  virtual bool OnCommand(const TSocketCommand& command);

  // Parses a copy of a body taken in the queued mode and notifies, on the GUI
  // thread; nothing here.
  virtual void DeliverQueued(std::span<const uint8_t> body);

  // What OnFrame does once its frame has passed the frame checks: the body
  // goes to Accept and, when taken, to Deliver (synchronised or not, as the
  // flag says), or in the queued mode a copy of it to DeliverQueued. False
  // when Accept refused it. The body must stay valid until the call returns.
  // Also the entry for feeding bodies without a frame layer (fuzzing,
  // tools).
  bool OfferBody(std::span<const uint8_t> body);

  uint8_t FrameCommand() const { return frame_command_; }
  int32_t CommandCode() const { return command_code_; }
  bool Synchronized() const { return synchronized_; }
  bool Queued() const { return queued_; }
  const char* ClassName() const { return class_name_; }
  TStockProtocolOwner& Owner() const { return owner_; }

  // The visible summary window when there is one, else window.
  static HWND ResultWindowFor(HWND window);

 protected:
  void SetSynchronized(bool on) { synchronized_ = on; }
  // Pushes whose delivery the service thread need not wait for: each body
  // is copied and goes to DeliverQueued on the GUI thread.
  void SetQueued(bool on) { queued_ = on; }
  // The payload of the frame being offered or delivered: set for Accept and
  // Deliver, empty otherwise. Points into the owner's receive buffer.
  std::span<const uint8_t> Body() const { return body_; }
  // The owner's default window (the main window, set at start-up).
  HWND DefaultWindow() const;
  // Posts without waiting; nothing happens for a window of 0 or below.
  static bool Post(HWND window, uint32_t msg, int64_t wparam = 0, int64_t lparam = 0);

 private:
  TStockProtocolOwner& owner_;
  const char* class_name_;
  uint8_t frame_command_;
  int32_t command_code_;
  bool synchronized_ = true;
  bool queued_ = false;
  std::span<const uint8_t> body_;
};

// A handler that takes requests: it remembers the window of the latest
// request and sends the command's bytes as its frame payload.
class TStockProtocol_JX : public TStockProtocol {
 public:
  using TStockProtocol::TStockProtocol;

  // Remembers window as the requester window (also 0) and queues a command
  // with this handler's code, the window and the first length bytes of body
  // (empty when length <= 0). False when the queue is full (dropped).
  bool SendRequest(HWND window, const void* body, int64_t length);
  bool SendRequest(HWND window, std::string_view body) {
    return SendRequest(window, body.data(), static_cast<int64_t>(body.size()));
  }
  // Sends the frame byte with the command's bytes as payload.
  void SendQueued(const TSocketCommand& command) override;

  HWND RequesterWindow() const { return requester_window_.load(std::memory_order_acquire); }
  void SetRequesterWindow(HWND window) { requester_window_.store(window, std::memory_order_release); }

  // The requester window when above 0; else the default window when set;
  // else the window of the command the thread handled last.
  HWND ReplyWindow() const;

  // The window a body of the given mode notifies under the rule; 0: nobody.
  HWND NotifyWindow(TNotifyRule rule, uint16_t mode) const;
  // Posts msg to NotifyWindow(rule, mode); false when nobody was posted to.
  bool Notify(TNotifyRule rule, uint16_t mode, uint32_t msg, int64_t wparam = 0,
              int64_t lparam = 0) const;

 private:
  std::atomic<HWND> requester_window_{0};
};

// The base of the handlers whose answers a visible summary window takes over
// (TNotifyRule::kModeWithTakeover).
class TStockProtocol_JGTJ : public TStockProtocol_JX {
 public:
  using TStockProtocol_JX::TStockProtocol_JX;
};

// The JSON handlers share frame 218 and tell their bodies apart by subtype.
class TStockProtocol_JSON : public TStockProtocol_JGTJ {
 public:
  static constexpr uint8_t kFrame = 218;
  static constexpr uint16_t kMinVersion = 1;

  TStockProtocol_JSON(TStockProtocolOwner& owner, const char* class_name, int32_t command_code,
                      int32_t subtype);

  int32_t Subtype() const { return subtype_; }
  // True when the body's subtype is this handler's.
  bool Accept() override;

 protected:
  // The trimmed JSON text of the body being delivered; false when the body
  // fails the acceptance rule (version, length, record size, format).
  bool ReadText(std::string_view& text) const;

 private:
  int32_t subtype_;
};

}  // namespace qa
