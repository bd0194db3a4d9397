/*
 * Keeps notification times and, for each of two clocks, the indexes at which the run key changes.
 * Reset opens the log and Append extends it; Replay then uses ClockSlot and RunOf to find the run
 * to start in.
 */
#include "quote/PassLog.h"

#include <algorithm>

namespace qa {

TPassLog::TPassLog(KeyFn key, int param) : key_(key), param_(param) {
  runs_[0].clock = &TradeTimeShSz();
  runs_[1].clock = &TradeTimeHk();
}

size_t TPassLog::ClockSlot(const TTradeTime& clock) { return &clock == &TradeTimeHk() ? 1 : 0; }

size_t TPassLog::RunOf(const std::vector<uint32_t>& starts, size_t i) {
  // Owed notifications are mostly the newest: try the last run first.
  if (starts.back() <= i) return starts.size() - 1;
  // Reset puts 0 first, so a run is always found: starts 0, 4, 9 with i = 5 give run 1.
  return static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), i) - starts.begin()) - 1;
}

void TPassLog::Reset(int32_t date, uint64_t pass, int32_t time) {
  date_ = date;
  base_ = pass;
  times_.clear();
  times_.push_back(time);
  for (RRuns& runs : runs_) {
    runs.starts.clear();
    runs.starts.push_back(0);
    runs.key = key_(*runs.clock, time, param_);
  }
}

bool TPassLog::Append(int32_t time) {
  if (times_.empty() || times_.size() >= kMaxPasses) return false;
  const auto at = static_cast<uint32_t>(times_.size());
  times_.push_back(time);
  for (RRuns& runs : runs_) {
    const int key = key_(*runs.clock, time, param_);
    if (key != runs.key) {
      runs.starts.push_back(at);
      runs.key = key;
    }
  }
  return true;
}

}  // namespace qa
