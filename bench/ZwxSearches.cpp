// The meridian searches: the base-value search over 5,000 stocks of 2,500
// day bars (their per-stock day files) beside loading the same files alone,
// and the custom queue search over one stock's year of day bars with 30 and
// 300 lines beside computing its raw RSI lines alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/Threads.h"  // the data lock ScanMarket.h takes
#include "bench/RandomWalkBars.h"
#include "bench/ScanMarket.h"
#include "bench/SeekDayFiles.h"
#include "chart/StockFunction.h"
#include "core/MeridianConditions.h"
#include "core/Period.h"
#include "core/StockManager.h"
#include "platform/Heap.h"
#include "search/SearchZWX.h"
#include "search/StockSeek.h"
#include "search/ZwxCustomQueue.h"
#include "search/ZwxLines.h"

namespace qa {
namespace {

// The heap as the programs set it up at their start.
const bool kZwxHeapTuned = (TuneHeapForLongRun(), true);
const bool kZwxRsiSet = (SetRsiArrayFunction(&CalculateRSILine), true);

using bench::Market;

// Every stock's day history read from its files as the searches read it.
void BM_ZwxFloor_LoadDayFiles(benchmark::State& state) { bench::LoadSeekDayFilesFloor(state); }
BENCHMARK(BM_ZwxFloor_LoadDayFiles)->Unit(benchmark::kMillisecond)->Iterations(3);

// 子午线基准值搜索 over all stocks: the 23 meridian lines of the newest bar
// against the default base value.
void BM_ZwxBaseValueSearch(benchmark::State& state) {
  (void)Market();
  size_t hits = 0;
  for (auto _ : state) {
    search::TStockSeek_ZWX_JZZ seek;
    seek.Days() = search::GlobalZwxDays();
    std::vector<TStock*> found;
    (void)seek.Execute(&found);
    hits = found.size();
  }
  state.counters["hits"] = static_cast<double>(hits);
  state.counters["peak_MB"] = bench::PeakResidentMb();
}
BENCHMARK(BM_ZwxBaseValueSearch)->Unit(benchmark::kMillisecond)->Iterations(3);

// One stock's year of day bars.
const TDayList& YearBars() {
  static const TDayList bars = [] {
    TDayList list;
    std::mt19937 rng(11);
    bench::AppendRandomWalk(list, 600000, 250, 10000, rng, bench::TWalkVolume::kRandom);
    return list;
  }();
  return bars;
}

std::vector<int32_t> LineCounts(int n) {
  std::vector<int32_t> counts;
  for (int i = 1; i <= n; ++i) counts.push_back(i);
  return counts;
}

// The floor: the raw RSI lines of the day counts alone.
void BM_ZwxFloor_RsiLines(benchmark::State& state) {
  const std::vector<int32_t> counts = LineCounts(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    TValueSeries series;
    (void)CalcIndicatorColumns(YearBars(), counts, static_cast<int>(counts.size()) - 1, series, true);
    benchmark::DoNotOptimize(series.data());
  }
}
BENCHMARK(BM_ZwxFloor_RsiLines)->Arg(30)->Arg(300)->Unit(benchmark::kMicrosecond);

// 子午线自定义队列云搜索 of one stock over the year: every line rising on
// the bar and the first the lowest of them, tested at every bar.
void BM_ZwxCustomQueue(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  search::TStockSeek_ZWX_ZDY_DLYSS seek;
  seek.Counts() = LineCounts(n);
  for (auto& d : seek.Days()) d.lines.assign(static_cast<size_t>(n), RDataRecords_ZWX_DLYSS_A{});
  seek.Days()[0].on = true;
  seek.Days()[0].lines[0].position = 1;
  for (auto& l : seek.Days()[0].lines) l.trend = 2;
  seek.SetRange(YearBars().front()->key_date, YearBars().back()->key_date);
  size_t rows = 0;
  for (auto _ : state) {
    TDataList_ZWX_SSJG results;
    seek.SetResults(&results);
    seek.Scan(600000, YearBars());
    rows = static_cast<size_t>(results.Count());
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ZwxCustomQueue)->Arg(30)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qa
