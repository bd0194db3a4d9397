// The signal calculator over whole markets and over one long list.
//   - BM_SignalSectionsMarket: up-share, mid-line and short-line sections
//     (flags 1 + 2 + 4) of 5,000 stocks of 4,000 bars each, one pass a
//     round; beside it BM_ReadClosesMarket, one pass reading the closes of
//     the same lists (the floor of any whole-market scan).
//   - BM_SignalSections10000: the recompute of one 10,000-bar list, as a
//     signal pane runs it on every Calculate.
// The 5,000 stocks cycle through 16 distinct lists, so the working set stays
// in memory (5,000 distinct lists would need 8 GB of day records). The heap
// is tuned as the programs tune it at start-up.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "bench/RandomWalkBars.h"
#include "core/SignalHooks.h"
#include "platform/Heap.h"
#include "signals/calc/StockCalc.h"

namespace qa::bench {
namespace {

constexpr int kStocks = 5000;
constexpr int kStockBars = 4000;
constexpr int kDistinct = 16;

std::vector<TDayList>& MarketLists() {
  static std::vector<TDayList> lists = [] {
    std::vector<TDayList> out = RandomWalkMarket(kDistinct, kStockBars, 11, TWalkVolume::kNone);
    return out;
  }();
  return lists;
}

[[maybe_unused]] const bool kHeapTuned = [] {
  TuneHeapForLongRun();
  return true;
}();

constexpr uint8_t kFlags = calc_flag::kZx | calc_flag::kDx | calc_flag::kFy;

void BM_SignalSectionsMarket(benchmark::State& state) {
  std::vector<TDayList>& lists = MarketLists();
  for (auto _ : state) {
    for (int s = 0; s < kStocks; ++s) {
      TDayList& list = lists[static_cast<size_t>(s % kDistinct)];
      signals::CalculateStockSections(list.front()->code, &list, kFlags, false);
      benchmark::DoNotOptimize(list.back()->dx[4]);
    }
  }
  state.SetItemsProcessed(state.iterations() * kStocks * kStockBars);
}
BENCHMARK(BM_SignalSectionsMarket)->Unit(benchmark::kMillisecond);

void BM_ReadClosesMarket(benchmark::State& state) {
  std::vector<TDayList>& lists = MarketLists();
  for (auto _ : state) {
    int64_t sum = 0;
    for (int s = 0; s < kStocks; ++s) {
      for (const auto& d : lists[static_cast<size_t>(s % kDistinct)]) sum += d->base.close;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kStocks * kStockBars);
}
BENCHMARK(BM_ReadClosesMarket)->Unit(benchmark::kMillisecond);

void BM_SignalSections10000(benchmark::State& state) {
  TDayList list;
  for (const auto& d : RandomWalkBars()) list.push_back(std::make_unique<RDataRecord_STK_DAY>(*d));
  for (auto _ : state) {
    signals::CalculateStockSections(600000, &list, kFlags, false);
    benchmark::DoNotOptimize(list.back()->zx[4]);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(list.size()));
}
BENCHMARK(BM_SignalSections10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qa::bench
