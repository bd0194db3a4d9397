// What the K-line panel and the K-line chart view share: request
// scheduling (modes 0 = the stock, 1 = more bars, 2 = the panes' data of the
// visible range), the delayed refresh after quote changes (interval and
// enabled flag per owner) and the split of a panel's height among its panes.
//
// GUI thread only; the timers run on the thread's message loop.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace qa {

class TTimer;

inline constexpr int64_t kRequestMergeMs = 100;
inline constexpr int64_t kQuoteRefreshMs = 3000;
inline constexpr int64_t kViewQuoteRefreshMs = 2000;

// Requests of modes 0, 1 and 2 merged into runs: mode 0 runs at once (with
// whatever else is pending), modes 1 and 2 at once when the previous
// schedule was 100 ms ago or more, else once when the 100 ms timer fires (a
// running timer is not restarted). A run takes the pending modes in the
// order 0, 2, 1 and empties the set.
class TPaneRequestScheduler {
 public:
  using RunModeFn = std::function<void(int mode)>;
  explicit TPaneRequestScheduler(RunModeFn run_mode);
  ~TPaneRequestScheduler();
  TPaneRequestScheduler(const TPaneRequestScheduler&) = delete;
  TPaneRequestScheduler& operator=(const TPaneRequestScheduler&) = delete;

  // Out-of-range modes are ignored.
  void Schedule(int mode);
  void Run();
  bool Pending(int mode) const { return mode >= 0 && mode <= 2 && (pending_ & (1u << mode)) != 0; }
  TTimer& Timer() const { return *timer_; }

 private:
  RunModeFn run_mode_;
  std::unique_ptr<TTimer> timer_;
  uint32_t pending_ = 0;
  int64_t last_schedule_ms_ = 0;
  bool scheduled_before_ = false;
};

// Whether a mode asks the server anything: mode 2 only for day-based
// periods; mode 1 only when the chart wants more bars; mode 0 always.
bool RequestModeWanted(int mode, bool day_based, bool wants_more_bars);

// A reload some time after the last burst of changes: Kick starts the timer
// unless it runs (or the refresh is disabled); the tick stops it and runs
// the reload once. The reload must only bring shown data up to date: the
// tick counts as view-only work of its loop (MessageLoop::NoteViewOnlyWork).
class TDelayedRefresh {
 public:
  TDelayedRefresh(int64_t interval_ms, std::function<void()> reload);
  ~TDelayedRefresh();
  TDelayedRefresh(const TDelayedRefresh&) = delete;
  TDelayedRefresh& operator=(const TDelayedRefresh&) = delete;

  void Kick();
  // Disabling stops a pending reload.
  void SetEnabled(bool on);
  bool Enabled() const { return enabled_; }
  TTimer& Timer() const { return *timer_; }

 private:
  std::function<void()> reload_;
  std::unique_ptr<TTimer> timer_;
  bool enabled_ = true;
};

// The splitter positions (from the panel's top) of a panel of `panes` panes
// and `height` pixels: the saved ones when there are two panes or more and
// every pane keeps at least (height / panes) / 2 pixels, else equal shares.
// One position per splitter (panes - 1); none for a single pane.
std::vector<int> PanePositions(int panes, int height, std::span<const int> saved);
// The same, where pane i needs overheads[i] pixels besides its plot (title
// bands, the date axis): without fitting saved positions the plots, not the
// panes, get equal shares, so a short pane with titles keeps room to draw.
// Without an overhead for every pane, or when they leave no plot, as above.
std::vector<int> PanePositions(int panes, int height, std::span<const int> saved, std::span<const int> overheads);

}  // namespace qa
