// The times of an observer's notifications from the real-time store since
// its last walk over every record (one date), for the records it left out.
//
// The minute caches and the five-minute store fold every record of the
// real-time store at every notification. A record whose quote did not change
// needs no work at the time: its stock owes the notifications after the one
// that last folded it, and folds its quote at their times when it is next
// read, changed or merged (see quote/MinData.h and quote/RankingStores.h).
// The log keeps those times. It also cuts them, on each clock, into runs of
// consecutive notifications whose times have the same key (the bar period of
// a minute cache, the minute of the day of the five-minute store): folding
// one quote at every time of a run ends where folding it at the run's first
// and last time ends, so a stock owing a day of notifications folds two ticks
// a run, not one a notification.
//
// Threads: no lock of its own; the owner guards it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/TradeTime.h"

namespace qa {

class TPassLog {
 public:
  // The run key of a time on a clock; `param` is the owner's (the bar
  // length of a minute cache).
  using KeyFn = int (*)(const TTradeTime& clock, int32_t time, int param);

  TPassLog(KeyFn key, int param);

  void SetParam(int param) { param_ = param; }
  // Starts over: notification `pass` at (date, time) walked every record.
  void Reset(int32_t date, uint64_t pass, int32_t time);
  // Logs notification Last() + 1 at `time`. False (nothing logged) when the
  // log is empty or full: the owner then walks every record and calls Reset.
  [[nodiscard]] bool Append(int32_t time);
  // The newest notification logged; 0 for an empty log.
  uint64_t Last() const { return times_.empty() ? 0 : base_ + times_.size() - 1; }
  int32_t Date() const { return date_; }

  // Calls fold(time) for the notifications after `after` up to `upto` (those
  // in the log): on `clock`, at the first and the last of them in each run.
  template <class Fold>
  void Replay(const TTradeTime& clock, uint64_t after, uint64_t upto, Fold&& fold) const {
    if (times_.empty() || upto < base_) return;
    const uint64_t first = after + 1 > base_ ? after + 1 : base_;
    const uint64_t last = upto < Last() ? upto : Last();
    if (first > last) return;
    const size_t from = static_cast<size_t>(first - base_);
    const size_t to = static_cast<size_t>(last - base_);
    const std::vector<uint32_t>& starts = runs_[ClockSlot(clock)].starts;
    size_t k = RunOf(starts, from);
    for (size_t at = from;; ++k) {
      const size_t end = (k + 1 < starts.size() ? starts[k + 1] : times_.size()) - 1;
      const size_t stop = end < to ? end : to;
      fold(times_[at]);
      if (stop != at) fold(times_[stop]);
      if (stop == to) return;
      at = stop + 1;
    }
  }

  static constexpr size_t kMaxPasses = size_t{1} << 20;

 private:
  struct RRuns {
    const TTradeTime* clock = nullptr;
    std::vector<uint32_t> starts;  // index in times_ of each run's first notification
    int key = 0;                   // the key of the last run
  };
  static size_t ClockSlot(const TTradeTime& clock);
  // The run holding index i of times_.
  static size_t RunOf(const std::vector<uint32_t>& starts, size_t i);

  KeyFn key_;
  int param_;
  int32_t date_ = 0;
  uint64_t base_ = 0;  // the notification of times_[0]
  std::vector<int32_t> times_;
  RRuns runs_[2];  // Shanghai/Shenzhen, Hong Kong
};

}  // namespace qa
