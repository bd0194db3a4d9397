// The MA-level and library sections of the signal calculator, as the level
// statistics run them over a whole market (flags 8 + 16 + 32, our DYWQ
// library found beside the benchmark), beside the MA-level section alone
// (flag 8). 5,000 stocks of 2,500 bars, cycling through 16 distinct lists
// so the working set stays in memory.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "bench/RandomWalkBars.h"
#include "core/SignalHooks.h"
#include "platform/Heap.h"
#include "quote/outside/DywqDll.h"
#include "signals/DywqSectionLibrary.h"
#include "signals/calc/StockCalc.h"

namespace qa::bench {
namespace {

constexpr int kStocks = 5000;
constexpr int kStockBars = 2500;
constexpr int kDistinct = 16;

std::vector<TDayList>& MarketLists() {
  static std::vector<TDayList> lists = [] {
    TuneHeapForLongRun();  // as the programs run
    std::vector<TDayList> out = RandomWalkMarket(kDistinct, kStockBars, 13, TWalkVolume::kRising);
    signals::InstallDywqSectionLibrary();
    return out;
  }();
  return lists;
}

void RunMarket(benchmark::State& state, uint8_t flags) {
  std::vector<TDayList>& lists = MarketLists();
  if ((flags & calc_flag::kDywq) && !GetDywqDll().Loaded()) {
    state.SkipWithError("our DYWQ library is not beside the benchmark");
    return;
  }
  for (auto _ : state) {
    for (int s = 0; s < kStocks; ++s) {
      TDayList& list = lists[static_cast<size_t>(s % kDistinct)];
      signals::CalculateStockSections(list.front()->code, &list, flags, false);
      benchmark::DoNotOptimize(list.back()->level[5]);
    }
  }
  state.SetItemsProcessed(state.iterations() * kStocks * kStockBars);
}

void BM_LevelSectionsWithLibraryMarket(benchmark::State& state) {
  RunMarket(state, calc_flag::kLevel8 | calc_flag::kLevel16 | calc_flag::kDywq);
}
BENCHMARK(BM_LevelSectionsWithLibraryMarket)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MaLevelSectionMarket(benchmark::State& state) { RunMarket(state, calc_flag::kLevel8); }
BENCHMARK(BM_MaLevelSectionMarket)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qa::bench
