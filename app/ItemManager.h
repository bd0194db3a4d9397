// The main window's deferred work on one 300 ms timer: the chart-redraw
// suspension while a batch of view updates runs, two debouncers that fold
// bursts of the window messages 1624 and 1695 into one handling, and a
// debouncer of the level-signal request made while the user flips through
// stocks. The timer runs only while something is deferred, in the rhythm of
// 300 ms from the manager's start, so an idle program is not woken. GUI
// thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/Observer.h"
#include "platform/Loop.h"
#include "views/BaseView.h"

namespace qa::app {

inline constexpr int64_t kDeferredTickMs = 300;
inline constexpr uint32_t kMsgStockUpdate = 1624;
inline constexpr uint32_t kMsgMinuteBars = 1695;

// Suspends chart redraws: each SetSuspended(true) is matched by one
// SetSuspended(false) (the charts' own count is the only state).
class TItem_TXHZ final : public IRedrawSuspension {
 public:
  void SetSuspended(bool on) override;
  bool Suspended() const;
};

// Folds a burst of one message into one handling: a handler that finds the
// item active posts instead of doing its work. The message is sent to the
// window (synchronously, both parameters 0) once more than 299 ms have
// passed since the last post; during that call the item is inactive, so the
// handler does its work instead of posting again.
class TItem_STSX {
 public:
  explicit TItem_STSX(uint32_t msg) : msg_(msg) {}
  uint32_t Msg() const { return msg_; }
  bool Active() const { return active_; }
  void SetActive(bool active) { active_ = active; }
  void Post(HWND window);
  void TickStep();
  bool Pending() const { return pending_.has_value(); }
  // Called when a post leaves the message pending (the manager's timer).
  void SetOnPending(std::function<void()> on_pending) { on_pending_ = std::move(on_pending); }

 private:
  std::function<void()> on_pending_;
  uint32_t msg_;
  bool active_ = true;
  std::optional<HWND> pending_;
  std::optional<int64_t> last_arrival_ms_;  // none: no message yet
};

// Sends the level-signal request for the last code asked for, once 300 ms
// passed without another code. A request for the pending code, or for the
// code last sent, changes nothing.
class TItem_QQSJ_RX {
 public:
  using TSender = std::function<void(HWND window, const std::string& code)>;
  void SetSender(TSender sender) { sender_ = std::move(sender); }
  bool Active() const { return active_; }
  void SetActive(bool active) { active_ = active; }
  void Request(HWND window, const std::string& code);
  void TickStep();
  bool Pending() const { return requested_ms_.has_value(); }
  // Called when a request becomes pending (the manager's timer).
  void SetOnPending(std::function<void()> on_pending) { on_pending_ = std::move(on_pending); }

 private:
  std::function<void()> on_pending_;
  TSender sender_;
  bool active_ = true;
  HWND window_ = 0;
  std::string code_;                     // pending, or last sent
  std::optional<int64_t> requested_ms_;  // none: nothing pending
};

class TItemManager_YSCL final : public TDataSourceE {
 public:
  // Ticks on loop (the current loop when null), from here on while
  // something is deferred.
  explicit TItemManager_YSCL(MessageLoop* loop = nullptr);
  ~TItemManager_YSCL() override;

  // Each tick: the 1624, the 1695 and the request debouncer, in this order.
  void Update(TDataSourceE* source) override;
  // Inactive: no tick handles anything (the main window closes); what is
  // deferred stays deferred until it is active again.
  void SetTimerActive(bool active);
  bool TimerActive() const { return active_; }
  // The timer is armed: active and something deferred.
  bool TimerArmed() const;

  TItem_TXHZ& RedrawSuspension() { return redraw_; }
  TItem_STSX& StockUpdates() { return stock_updates_; }
  TItem_STSX& MinuteBars() { return minute_bars_; }
  TItem_QQSJ_RX& SignalRequests() { return requests_; }

 private:
  TItem_TXHZ redraw_;
  TItem_STSX stock_updates_{kMsgStockUpdate};
  TItem_STSX minute_bars_{kMsgMinuteBars};
  TItem_QQSJ_RX requests_;
  std::unique_ptr<TDataSource_Timer> timer_;
  int64_t start_ms_ = 0;  // the ticks' rhythm counts from here
  bool active_ = true;

  bool AnyPending() const;
  // Starts the timer at the next tick of the rhythm when active and
  // something is deferred.
  void Arm();
};

// The one manager, made on first use; it then answers the views' redraw
// suspension. Free at program end (tests: between cases).
TItemManager_YSCL& GetItemManagerYSCL();
void FreeItemManagerYSCL();

}  // namespace qa::app
