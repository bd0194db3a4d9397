/*
 * Routes received frames to the handler that wants them and carries commands back out to the
 * connection. OnFrame matches the frame command, has the frame layer check the frame and passes
 * the payload to OfferBody, which asks Accept and then delivers directly, synchronized or queued.
 * In the other direction SendRequest queues a command, and OnCommand later hands it to SendQueued,
 * which writes the frame. The body is set only while OfferBody runs; queued deliveries work on a
 * copy and are counted, so that FinishQueuedDeliveries can wait for them.
 */
#include "quote/StockProtocol.h"

#include <memory>
#include <string>
#include <utility>

#include "quote/BodyReader.h"
#include "quote/ResultWindows.h"
#include "quote/SocketBaseStockProtocol.h"

namespace qa {

bool TStockProtocolOwner::SynchronizeDelivery(const std::function<void()>& call) {
  return Synchronize(call);
}

// Without a message loop, or with the queue at its limit, the call is synchronized instead. That
// slows the sender down rather than letting the copies pile up.
void TStockProtocolOwner::QueueDelivery(std::function<void()> call) {
  MessageLoop* loop = MessageLoop::Current();
  if (loop == nullptr || queued_deliveries_.load(std::memory_order_acquire) >= kMaxQueuedDeliveries) {
    (void)SynchronizeDelivery(call);
    return;
  }
  // Counted before queuing, so a waiting FinishQueuedDeliveries cannot see zero while this call is
  // on its way.
  queued_deliveries_.fetch_add(1, std::memory_order_acq_rel);
  // Counted out when the closure dies: after it ran, or dropped unrun.
  std::shared_ptr<void> count(nullptr, [this](void*) {
    // A shared_ptr runs its deleter for a null pointer too. Copies of the closure share the count,
    // so it drops once, with the last copy.
    queued_deliveries_.fetch_sub(1, std::memory_order_acq_rel);
    queued_deliveries_.notify_all();
  });
  (void)loop->QueueSynchronized([count = std::move(count), call = std::move(call)] { call(); });
}

// Queued closures hold plain pointers to the owner and the handler, so both must stay alive until
// this returns.
void TStockProtocolOwner::FinishQueuedDeliveries() {
  MessageLoop* loop = MessageLoop::Current();
  if (loop != nullptr && loop->IsGuiThread()) {
    // The GUI thread is the one that serves these calls; sleeping here would wait for itself, so
    // it runs them until the count is zero.
    loop->ServeSynchronizeUntil([this] { return queued_deliveries_.load(std::memory_order_acquire) == 0; });
    return;
  }
  for (int n = queued_deliveries_.load(std::memory_order_acquire); n != 0;
       n = queued_deliveries_.load(std::memory_order_acquire)) {
    // Wakes when the count differs from n, not just at zero: after 3 to 2 the loop waits again
    // with n = 2.
    queued_deliveries_.wait(n, std::memory_order_acquire);
  }
}

// --- TStockProtocol ----------------------------------------------------------------

TStockProtocol::TStockProtocol(TStockProtocolOwner& owner, const char* class_name,
                               uint8_t frame_command, int32_t command_code)
    : owner_(owner), class_name_(class_name), frame_command_(frame_command), command_code_(command_code) {}

TStockProtocol::~TStockProtocol() = default;

bool TStockProtocol::MatchesFrame(uint8_t command) const { return command == frame_command_; }

// By default the frame command alone decides; handlers that share a frame override this to look
// into the body.
bool TStockProtocol::Accept() { return true; }

void TStockProtocol::Deliver() {}

// A handler with queued delivery must override this one, since Deliver is not called for it.
void TStockProtocol::DeliverQueued(std::span<const uint8_t>) {}

void TStockProtocol::SendQueued(const TSocketCommand&) {}

bool TStockProtocol::OnFrame(uint8_t command) {
  if (!MatchesFrame(command)) return false;
  TSocketBaseStockProtocol& frames = owner_.FrameLayer();
  // Incomplete or corrupt: consumed for this pass, nobody else sees it.
  if (frames.CheckFrame() != kFrameGood) return true;
  return OfferBody({frames.Payload(), static_cast<size_t>(frames.PayloadLength())});
}

// The body is borrowed, not copied, and the guard clears it on every way out, exceptions included.
// A refusal returns false, so the caller can tell that the body was not taken.
bool TStockProtocol::OfferBody(std::span<const uint8_t> body) {
  body_ = body;
  struct ClearBody {
    std::span<const uint8_t>& body;
    ~ClearBody() { body = {}; }
  } clear{body_};
  if (!Accept()) return false;
  // The queued call runs after body_ was cleared, hence the copy; DeliverQueued must use its
  // argument and not Body(). This choice takes precedence over the synchronized one.
  if (queued_) {
    owner_.QueueDelivery([this, copy = std::vector<uint8_t>(body.begin(), body.end())] { DeliverQueued(copy); });
  } else if (synchronized_) {
    (void)owner_.SynchronizeDelivery([this] { Deliver(); });
  } else {
    Deliver();
  }
  return true;
}

bool TStockProtocol::OnCommand(const TSocketCommand& command) {
  // kNoCommand is tested first, so a handler without a command cannot match a command that carries
  // that same value.
  if (command_code_ == kNoCommand || command.Code != command_code_) return false;
  // A matching command while the line is down is dropped, and still taken.
  if (owner_.FrameLayer().IsConnected()) SendQueued(command);
  return true;
}

HWND TStockProtocol::ResultWindowFor(HWND window) {
  const HWND summary = VisibleSummaryWindow();
  // A visible summary window takes the result in place of the window passed in.
  return summary > 0 ? summary : window;
}

HWND TStockProtocol::DefaultWindow() const { return owner_.FrameLayer().DefaultWindow(); }

bool TStockProtocol::Post(HWND window, uint32_t msg, int64_t wparam, int64_t lparam) {
  // Zero or a negative handle means no window. Callers rely on this and pass on the result of
  // NotifyWindow untested.
  if (window <= 0) return false;
  return PostMessage(window, msg, wparam, lparam);
}

// --- TStockProtocol_JX ----------------------------------------------------------------

bool TStockProtocol_JX::SendRequest(HWND window, const void* body, int64_t length) {
  // Set before queuing, so that even a quick reply finds its window.
  SetRequesterWindow(window);
  TSocketCommand command;
  command.Code = CommandCode();
  command.Window = window;
  if (length > 0 && body != nullptr) {
    command.Data.assign(static_cast<const char*>(body), static_cast<size_t>(length));
  }
  return Owner().FrameLayer().QueueSocketCommand(std::move(command));
}

void TStockProtocol_JX::SendQueued(const TSocketCommand& command) {
  (void)Owner().FrameLayer().SendFrame(FrameCommand(), command.Data);
}

// Tries the requester, then the default window, then the window of the last command.
HWND TStockProtocol_JX::ReplyWindow() const {
  const HWND requester = RequesterWindow();
  if (requester > 0) return requester;
  const HWND default_window = DefaultWindow();
  if (default_window != 0) return default_window;
  return Owner().LastCommandWindow();
}

HWND TStockProtocol_JX::NotifyWindow(TNotifyRule rule, uint16_t mode) const {
  switch (rule) {
    case TNotifyRule::kDefaultWindow:
      return DefaultWindow();
    case TNotifyRule::kRequesterWindow:
      return RequesterWindow();
    case TNotifyRule::kMode:
    case TNotifyRule::kModeWithTakeover:
      // Pushed data belongs to no request and goes to the default window; an answer goes to the
      // requester, or to the summary window under the takeover rule. Another mode gives 0, which
      // Post refuses.
      if (mode == kBodyModePushed) return DefaultWindow();
      if (mode == kBodyModeAnswer) {
        return rule == TNotifyRule::kModeWithTakeover ? ResultWindowFor(RequesterWindow())
                                                      : RequesterWindow();
      }
      return 0;
  }
  return 0;
}

bool TStockProtocol_JX::Notify(TNotifyRule rule, uint16_t mode, uint32_t msg, int64_t wparam,
                               int64_t lparam) const {
  return Post(NotifyWindow(rule, mode), msg, wparam, lparam);
}

// --- TStockProtocol_JSON ----------------------------------------------------------------

TStockProtocol_JSON::TStockProtocol_JSON(TStockProtocolOwner& owner, const char* class_name,
                                         int32_t command_code, int32_t subtype)
    : TStockProtocol_JGTJ(owner, class_name, kFrame, command_code), subtype_(subtype) {}

// The JSON handlers share one frame command, so the subtype in the body picks the handler. A body
// without a readable subtype is refused.
bool TStockProtocol_JSON::Accept() {
  int32_t subtype = 0;
  return JsonSubtype(Body(), subtype) && subtype == subtype_;
}

// Reads the current body, so it works during a direct or synchronized delivery, not in a queued
// one.
bool TStockProtocol_JSON::ReadText(std::string_view& text) const {
  return ReadJsonText(Body(), kMinVersion, subtype_, text);
}

}  // namespace qa
