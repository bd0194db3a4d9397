// Day lists for the chart tests: bars from a few columns of numbers, and a
// deterministic pseudo-random walk for the long comparisons.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/StockType.h"

namespace qa::testing_bars {

struct Bar {
  int32_t date;
  int32_t prev_close;
  int32_t open;
  int32_t high;
  int32_t low;
  int32_t close;
  int64_t volume;
  int64_t amount = 0;
};

inline TDayList MakeBars(const std::vector<Bar>& rows, int32_t code = 600000) {
  TDayList list;
  for (const Bar& r : rows) {
    auto d = std::make_unique<RDataRecord_STK_DAY>();
    d->code = code;
    d->key_date = r.date;
    d->date = r.date;
    d->base.prev_close = r.prev_close;
    d->base.open = r.open;
    d->base.high = r.high;
    d->base.low = r.low;
    d->base.close = r.close;
    d->base.volume = r.volume;
    d->base.amount = r.amount;
    list.push_back(std::move(d));
  }
  return list;
}

// Bars from closes alone: previous close = the close before (the first bar's
// own close), open = previous close, high and low the larger and smaller of
// the two, volume 1000 * (i + 1).
inline TDayList BarsFromCloses(const std::vector<int32_t>& closes) {
  std::vector<Bar> rows;
  int32_t prev = closes.empty() ? 0 : closes[0];
  int32_t date = 20240101;
  for (size_t i = 0; i < closes.size(); ++i) {
    const int32_t c = closes[i];
    rows.push_back({date + static_cast<int32_t>(i), prev, prev, c > prev ? c : prev, c < prev ? c : prev, c,
                    static_cast<int64_t>(1000 * (i + 1))});
    prev = c;
  }
  return MakeBars(rows);
}

// A walk of `n` bars around 10.000 with its own highs, lows and volumes;
// every 97th bar has an ex-rights gap (previous close 10 % under the close
// before), and every 13th bar is flat. Key dates are consecutive numbers
// (the indicator math never reads them).
inline TDayList RandomWalk(size_t n, uint32_t seed = 12345) {
  uint32_t s = seed;
  auto next = [&s]() {
    s = s * 1664525u + 1013904223u;
    return s >> 8;
  };
  std::vector<Bar> rows;
  int32_t close = 10000;
  for (size_t i = 0; i < n; ++i) {
    int32_t prev = close;
    if (i % 97 == 96) prev = close * 9 / 10;
    int32_t c = prev + static_cast<int32_t>(next() % 601) - 300;
    if (c < 100) c = 100;
    if (i % 13 == 12) c = prev;
    const int32_t open = prev + static_cast<int32_t>(next() % 201) - 100;
    int32_t high = (c > open ? c : open) + static_cast<int32_t>(next() % 150);
    int32_t low = (c < open ? c : open) - static_cast<int32_t>(next() % 150);
    if (i % 13 == 12) high = low = c;
    const int64_t volume = 100000 + static_cast<int64_t>(next() % 5000000);
    rows.push_back({static_cast<int32_t>(20000101 + i), prev, open, high, low, c, volume, volume * 10});
    close = c;
  }
  return MakeBars(rows);
}

}  // namespace qa::testing_bars
