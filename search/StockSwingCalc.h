// The per-stock counts of the swing analysis table: over the day bars of a
// date range, how many days rose and how many had an amplitude, an upper or
// a lower shadow above thresholds (percent of the previous close), with the
// interval change and the highest rise against the close before the range.
//
// Pure functions over a caller's day list; any thread.
#pragma once

#include <cstdint>

#include "core/StockType.h"

namespace qa::search {

struct TStockSwingThresholds {
  int32_t swing = 6;  // amplitude, %
  int32_t up = 3;     // upper shadow, %
  int32_t down = 3;   // lower shadow, %
};

struct TStockSwingResult {
  double interval_change = 0;  // fraction
  double highest_rise = 0;     // fraction
  int32_t bars = 0;
  int32_t rise_days = 0;
  int32_t swing_days = 0;
  int32_t up_days = 0;
  int32_t down_days = 0;
};

// The bars of start..end (yyyymmdd) by binary search on key dates: first
// the bar of the start date or the next one, last the bar of the end date or
// the one before. False when the range holds no bar.
bool StockSwingRange(const TDayList& days, int32_t start, int32_t end, int32_t& first, int32_t& last);

// The counts over the range; false (result untouched) when it holds no bar.
bool CalcStockSwing(const TDayList& days, int32_t start, int32_t end, const TStockSwingThresholds& t,
                    TStockSwingResult& out);

// A threshold outside 1..100 becomes 0.
int32_t ClampSwingThreshold(int32_t value);

}  // namespace qa::search
