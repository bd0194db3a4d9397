/*
 * Finds the bars of a date range in a sorted day list and counts rises, amplitudes and shadows in
 * them. CalcStockSwing gets the first and last index from StockSwingRange and writes its result
 * only at the end. It uses the thresholds as passed, without calling ClampSwingThreshold.
 */
#include "search/StockSwingCalc.h"

#include <algorithm>

#include "core/DayList.h"

namespace qa::search {

bool StockSwingRange(const TDayList& days, int32_t start, int32_t end, int32_t& first, int32_t& last) {
  if (days.empty()) return false;
  const int32_t last_index = static_cast<int32_t>(days.size()) - 1;
  int32_t index = 0;
  if (!FindDayByDate(days, start, index) && index > last_index) return false;
  first = index;
  // For a missing date the index is that of the next bar, hence the minus 1: with bars on 20240105
  // and 20240108, an end of 20240106 gives index 1 and last 0.
  last = FindDayByDate(days, end, index) ? index : index - 1;
  return last - first + 1 > 0;
}

bool CalcStockSwing(const TDayList& days, int32_t start, int32_t end, const TStockSwingThresholds& t,
                    TStockSwingResult& out) {
  int32_t first = 0;
  int32_t last = 0;
  if (!StockSwingRange(days, start, end, first, last)) return false;
  TStockSwingResult r;
  r.bars = last - first + 1;
  int32_t highest = 0;
  for (int32_t i = first; i <= last; ++i) {
    const RBaseSection& b = days[static_cast<size_t>(i)]->base;
    highest = i == first ? b.high : std::max(highest, b.high);
    // Without a positive previous close there are no percentages, but the bar still counts in bars
    // and highest.
    if (b.prev_close <= 0) continue;
    const double pc = b.prev_close;
    if ((b.close - pc) / pc * 100 > 0) ++r.rise_days;
    // Strictly above: 1070 to 1010 on a close of 1000 is 6% and does not pass a threshold of 6.
    if ((b.high - b.low) / pc * 100 > t.swing) ++r.swing_days;
    if ((b.high - std::max(b.open, b.close)) / pc * 100 > t.up) ++r.up_days;
    if ((std::min(b.open, b.close) - b.low) / pc * 100 > t.down) ++r.down_days;
  }
  const double base = days[static_cast<size_t>(first)]->base.prev_close;
  // With a base of 0 both fractions stay 0.
  if (base != 0) {
    r.interval_change = (days[static_cast<size_t>(last)]->base.close - base) / base;
    r.highest_rise = (highest - base) / base;
  }
  out = r;
  return true;
}

int32_t ClampSwingThreshold(int32_t value) { return value >= 1 && value <= 100 ? value : 0; }

}  // namespace qa::search
