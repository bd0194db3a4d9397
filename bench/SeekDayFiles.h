// The whole-market searches' floor: every stock's day history read from its
// files the way the searches read it, nothing computed.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>

#include "bench/ScanMarket.h"
#include "core/StockManager.h"
#include "search/StockSeek.h"

namespace qa::bench {

inline void LoadSeekDayFilesFloor(benchmark::State& state) {
  (void)Market();
  TStockManager& m = GetStockManager();
  size_t bars = 0;
  for (auto _ : state) {
    bars = 0;
    for (int i = 0; i < m.Count(); ++i) {
      TStock* s = m.Items(i);
      TDayList days;
      (void)search::LoadSeekDaysFromFiles({s->Code(), s->CodeText(), s->MarketGroup()}, days);
      bars += days.size();
    }
  }
  state.counters["bars"] = static_cast<double>(bars);
}

}  // namespace qa::bench
