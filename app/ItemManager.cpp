/*
 * Gathers bursts of work and carries them out in few steps on one shared timer. A post or request
 * that stays pending calls back into Arm, which starts the timer; each tick runs the debouncers in
 * turn and stops the timer once nothing is left.
 */
#include "app/ItemManager.h"

#include "chart/StockImage.h"
#include "platform/Clock.h"

namespace qa::app {
namespace {

constexpr int64_t kQuietMs = 299;

std::unique_ptr<TItemManager_YSCL>& Manager() {
  static std::unique_ptr<TItemManager_YSCL> manager;
  return manager;
}

}  // namespace

void TItem_TXHZ::SetSuspended(bool on) {
  if (on) {
    BeginSuspendChartRedraws();
  } else {
    EndSuspendChartRedraws();
  }
}

bool TItem_TXHZ::Suspended() const { return ChartRedrawsSuspended(); }

// TickStep runs before the arrival time is renewed, so the first post after a quiet spell is sent
// at once. Posts at 0, 100 and 200 ms give one send at 0 and one on the first tick from 500 ms on.
void TItem_STSX::Post(HWND window) {
  pending_ = window;
  TickStep();
  last_arrival_ms_ = TickCountMs();
  if (pending_ && on_pending_) on_pending_();
}

void TItem_STSX::TickStep() {
  if (!pending_) return;
  if (last_arrival_ms_ && TickCountMs() - *last_arrival_ms_ <= kQuietMs) return;
  const HWND window = *pending_;
  // Cleared before the send, so that a post made while the handler runs is kept and not wiped
  // afterwards.
  pending_.reset();
  active_ = false;
  (void)SendMessage(window, msg_, 0, 0);
  active_ = true;
}

void TItem_QQSJ_RX::Request(HWND window, const std::string& code) {
  if (code == code_) return;
  window_ = window;
  code_ = code;
  // Each new code restarts the wait, so flipping quickly through stocks sends only the last one.
  requested_ms_ = TickCountMs();
  if (on_pending_) on_pending_();
}

void TItem_QQSJ_RX::TickStep() {
  if (!requested_ms_ || TickCountMs() - *requested_ms_ <= kQuietMs) return;
  requested_ms_.reset();
  active_ = false;
  try {
    if (sender_) sender_(window_, code_);
  } catch (const std::exception&) {
    // A failed request is not retried; the next stock asks again.
  }
  active_ = true;
}

TItemManager_YSCL::TItemManager_YSCL(MessageLoop* loop)
    : timer_(std::make_unique<TDataSource_Timer>(kDeferredTickMs, loop)), start_ms_(GetClock().SteadyMs()) {
  AddSource(timer_.get());
  stock_updates_.SetOnPending([this] { Arm(); });
  minute_bars_.SetOnPending([this] { Arm(); });
  requests_.SetOnPending([this] { Arm(); });
}

TItemManager_YSCL::~TItemManager_YSCL() {
  RemoveAsListener();
  timer_.reset();
}

void TItemManager_YSCL::Update(TDataSourceE* source) {
  TDataSourceE::Update(source);
  stock_updates_.TickStep();
  minute_bars_.TickStep();
  requests_.TickStep();
  if (!active_ || !AnyPending()) {
    timer_->SetEnabled(false);
  } else if (timer_->Interval() != kDeferredTickMs) {
    timer_->SetInterval(kDeferredTickMs);  // the first tick after arming was shorter
  }
}

bool TItemManager_YSCL::AnyPending() const {
  return stock_updates_.Pending() || minute_bars_.Pending() || requests_.Pending();
}

void TItemManager_YSCL::Arm() {
  if (!active_ || timer_->Enabled() || !AnyPending()) return;
  // The next tick of the rhythm after now, as a timer running since the
  // start would tick.
  const int64_t since = GetClock().SteadyMs() - start_ms_;
  // At 750 ms after the start this is 150 and the tick comes at 900; at exactly 900 it is 0 and a
  // full 300 ms is waited, so the interval is never 0. Adding the period keeps the result from
  // going negative.
  const int64_t into = ((since % kDeferredTickMs) + kDeferredTickMs) % kDeferredTickMs;
  timer_->SetInterval(kDeferredTickMs - into);
  timer_->SetEnabled(true);
}

void TItemManager_YSCL::SetTimerActive(bool active) {
  active_ = active;
  if (active) {
    Arm();
  } else {
    timer_->SetEnabled(false);
  }
}

bool TItemManager_YSCL::TimerArmed() const { return timer_->Enabled(); }

TItemManager_YSCL& GetItemManagerYSCL() {
  if (!Manager()) {
    Manager() = std::make_unique<TItemManager_YSCL>();
    SetRedrawSuspension(&Manager()->RedrawSuspension());
  }
  return *Manager();
}

void FreeItemManagerYSCL() {
  if (!Manager()) return;
  // The registered pointer leads into the manager, so it is withdrawn before the manager is freed,
  // but only if it is still this one.
  if (RedrawSuspension() == &Manager()->RedrawSuspension()) SetRedrawSuspension(nullptr);
  Manager().reset();
}

}  // namespace qa::app
