// The day bars the indicator benchmarks run on: a random walk of 10,000 bars
// with an ex-rights gap about every 250 bars, made once per process.
#pragma once

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "core/StockType.h"

namespace qa::bench {

inline constexpr int kBars = 10000;

// How a random walk fills the volumes: left 0, drawn (with the amount), or
// 100,000 plus the bar's index.
enum class TWalkVolume { kNone, kRandom, kRising };

// Appends `bars` day bars of `code` from 2000-01-01 on (dates counted on as
// numbers): steps of up to 1.50, wicks up to 1.20, an ex-rights gap of 10 %
// about every 250 bars.
inline void AppendRandomWalk(TDayList& list, int32_t code, int bars, int32_t close, std::mt19937& rng,
                             TWalkVolume volumes) {
  std::uniform_int_distribution<int> step(-150, 150);
  std::uniform_int_distribution<int> wick(0, 120);
  std::uniform_int_distribution<int> gap(0, 249);
  std::uniform_int_distribution<int64_t> volume(100000, 5000000);
  for (int i = 0; i < bars; ++i) {
    auto r = std::make_unique<RDataRecord_STK_DAY>();
    r->code = code;
    r->key_date = r->date = 20000101 + i;
    const int32_t prev = gap(rng) == 0 ? close * 9 / 10 : close;
    const int32_t c = std::max(prev + step(rng), 100);
    r->base.prev_close = prev;
    r->base.open = prev;
    r->base.close = c;
    r->base.high = std::max(prev, c) + wick(rng);
    r->base.low = std::max(std::min(prev, c) - wick(rng), 1);
    if (volumes == TWalkVolume::kRandom) {
      r->base.volume = volume(rng);
      r->base.amount = r->base.volume * c / 1000;
    } else if (volumes == TWalkVolume::kRising) {
      r->base.volume = 100000 + i;
    }
    list.push_back(std::move(r));
    close = c;
  }
}

// `distinct` walks of codes 600000 on, starting at 80.00 plus 5.00 per walk;
// the whole-market benchmarks hand them out in turn.
inline std::vector<TDayList> RandomWalkMarket(int distinct, int bars, unsigned seed, TWalkVolume volumes) {
  std::vector<TDayList> out(static_cast<size_t>(distinct));
  std::mt19937 rng(seed);
  for (int s = 0; s < distinct; ++s) AppendRandomWalk(out[static_cast<size_t>(s)], 600000 + s, bars, 8000 + s * 500, rng, volumes);
  return out;
}

inline const TDayList& RandomWalkBars() {
  static const TDayList bars = [] {
    TDayList list;
    std::mt19937 rng(7);
    AppendRandomWalk(list, 600000, kBars, 10000, rng, TWalkVolume::kRandom);
    return list;
  }();
  return bars;
}

}  // namespace qa::bench
