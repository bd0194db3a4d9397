// The day bars the chart and K-line view benchmarks paint: a deterministic
// walk of `count` bars around 10.000, the same bars in every benchmark, so a
// view's figures stand beside the chart's own.
#pragma once

#include <algorithm>
#include <memory>

#include "core/StockType.h"

namespace qa::bench {

inline void AppendChartWalkBars(TDayList& list, int count) {
  uint32_t s = 12345;
  auto next = [&s]() {
    s = s * 1664525u + 1013904223u;
    return s >> 8;
  };
  int32_t close = 10000;
  for (int i = 0; i < count; ++i) {
    auto d = std::make_unique<RDataRecord_STK_DAY>();
    d->code = 600000;
    d->key_date = d->date = 20200101 + (i / 20) % 12 * 100 + i % 20 + (i / 240) * 10000;
    const int32_t prev = close;
    close = std::max<int32_t>(100, prev + static_cast<int32_t>(next() % 601) - 300);
    const int32_t open = prev + static_cast<int32_t>(next() % 201) - 100;
    d->base.prev_close = prev;
    d->base.open = open;
    d->base.close = close;
    d->base.high = std::max(open, close) + static_cast<int32_t>(next() % 150);
    d->base.low = std::min(open, close) - static_cast<int32_t>(next() % 150);
    d->base.volume = 100000 + static_cast<int64_t>(next() % 5000000);
    d->base.amount = d->base.volume * 10;
    list.push_back(std::move(d));
  }
}

}  // namespace qa::bench
