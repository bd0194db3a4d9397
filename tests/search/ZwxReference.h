// The meridian lines recomputed for the search tests straight from the
// closes and previous closes of the bars, without the chart engine's RSI
// code: over the last n changes (close - previous close) the rises' share
// of rises plus falls, times 100; 50 before the n-th bar, where nothing
// moved, and everywhere when the list is not longer than n. Rescaled by
// 1.3947 and -18.13 where asked.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/StockType.h"

namespace qa::testing_zwx {

inline double ReferenceRsi(const TDayList& bars, int32_t n, size_t i) {
  if (n <= 0 || static_cast<size_t>(n) >= bars.size() || i + 1 < static_cast<size_t>(n)) return 50;
  int64_t up = 0;
  int64_t down = 0;
  for (size_t k = i + 1 - static_cast<size_t>(n); k <= i; ++k) {
    const int64_t d = static_cast<int64_t>(bars[k]->base.close) - bars[k]->base.prev_close;
    if (d > 0) up += d;
    if (d < 0) down -= d;
  }
  if (up + down == 0) return 50;
  return 100.0 * static_cast<double>(up) / static_cast<double>(up + down);
}

inline double ReferenceZwx(const TDayList& bars, int32_t n, size_t i) {
  return ReferenceRsi(bars, n, i) * 1.3947 - 18.13;
}

}  // namespace qa::testing_zwx
