// 高级云搜索B and the short-term region lists' data over 5,000 stocks of
// 2,500 day bars (their per-stock day files, bench/ScanMarket.h), beside
// loading the same files alone:
// - search B through our library on every stock's last eleven day records,
//   with every level chosen (each stock is tested to its end) and with five
//   levels;
// - `CalcShortTermSearchData` (the 短线强势/超跌区域 lists' three caches: day
//   records of the date, and the week and month bars computed by the signal
//   calculator as the program installs it), once per run.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/ScanMarket.h"
#include "bench/SeekDayFiles.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "platform/Conventions.h"
#include "platform/Heap.h"
#include "platform/Threads.h"
#include "quote/DataManager.h"
#include "quote/LogicCaches.h"
#include "quote/outside/DywqDll.h"
#include "search/SearchTJ.h"
#include "search/StockSeek.h"
#include "signals/calc/CalcInstall.h"

namespace qa {
namespace {

// The heap and the calculator as the programs set them up at their start.
const bool kAdvancedHeapTuned = (TuneHeapForLongRun(), true);
const bool kAdvancedCalcInstalled = (signals::InstallStockCalculator(), true);

using bench::Market;

// The market's newest date (one bar a calendar day from 2010-01-04).
int32_t NewestDate() { return conv::DateToYmd(*conv::YmdToDate(20100104) + (bench::kScanBars - 1)); }

// Every stock's day history read from its files as the searches read it.
void BM_AdvancedFloor_LoadDayFiles(benchmark::State& state) { bench::LoadSeekDayFilesFloor(state); }
BENCHMARK(BM_AdvancedFloor_LoadDayFiles)->Unit(benchmark::kMillisecond)->Iterations(3);

// 高级云搜索B over all stocks: arg 0 every level 1..374 chosen, arg 1 the
// levels 1, 17, 100, 201 and 374.
void BM_SearchB(benchmark::State& state) {
  (void)Market();
  if (!GetDywqDll().Loaded()) return state.SkipWithError("Qadywq.so not found beside the benchmark");
  std::vector<int> levels;
  if (state.range(0) == 0) {
    for (int l = 1; l <= search::kTjLevelCount; ++l) levels.push_back(l);
  } else {
    levels = {1, 17, 100, 201, 374};
  }
  size_t hits = 0;
  for (auto _ : state) {
    search::TStockSeek_TJ seek;
    seek.SetKind(search::kTjKindB);
    for (int l : levels) seek.Flags()[static_cast<size_t>(l - 1)] = 1;
    std::vector<TStock*> found;
    (void)seek.Execute(&found);
    hits = found.size();
  }
  state.counters["hits"] = static_cast<double>(hits);
  state.counters["peak_MB"] = bench::PeakResidentMb();
}
BENCHMARK(BM_SearchB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The region lists' three caches of the newest date, made anew each run.
void BM_CalcShortTermSearchData(benchmark::State& state) {
  (void)Market();
  const int32_t date = NewestDate();
  size_t entries = 0;
  for (auto _ : state) {
    for (int k = 0; k < 3; ++k) DataManager().GetStockData_DX_QS(k)->Reset();
    DataManager().CalcShortTermSearchData(date);
    entries = 0;
    for (int k = 0; k < 3; ++k) entries += static_cast<size_t>(DataManager().GetStockData_DX_QS(k)->List().Count());
  }
  state.counters["entries"] = static_cast<double>(entries);
  state.counters["peak_MB"] = bench::PeakResidentMb();
}
BENCHMARK(BM_CalcShortTermSearchData)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace qa
