// The day bars the indicator benchmarks run on: a random walk of 10,000 bars
// with an ex-rights gap about every 250 bars, made once per process.
#pragma once

#include <algorithm>
#include <memory>
#include <random>

#include "core/StockType.h"

namespace qa::bench {

inline constexpr int kBars = 10000;

inline const TDayList& RandomWalkBars() {
  static const TDayList bars = [] {
    TDayList list;
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> step(-150, 150);
    std::uniform_int_distribution<int> wick(0, 120);
    std::uniform_int_distribution<int> gap(0, 249);
    std::uniform_int_distribution<int64_t> volume(100000, 5000000);
    int32_t close = 10000;
    for (int i = 0; i < kBars; ++i) {
      auto r = std::make_unique<RDataRecord_STK_DAY>();
      r->code = 600000;
      r->key_date = r->date = 20000101 + i;
      const int32_t prev = gap(rng) == 0 ? close * 9 / 10 : close;
      const int32_t c = std::max(prev + step(rng), 100);
      r->base.prev_close = prev;
      r->base.open = prev;
      r->base.close = c;
      r->base.high = std::max(prev, c) + wick(rng);
      r->base.low = std::max(std::min(prev, c) - wick(rng), 1);
      r->base.volume = volume(rng);
      r->base.amount = r->base.volume * c / 1000;
      list.push_back(std::move(r));
      close = c;
    }
    return list;
  }();
  return bars;
}

}  // namespace qa::bench
