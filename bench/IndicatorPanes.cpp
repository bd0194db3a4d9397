// Five oscillator panes of one chart (MACD, KDJ, RSI, BOLL, OBV) over the
// 10,000 bars of the indicator benchmarks:
//   BM_FivePanesSetData      new bars: every pane rebuilds its lists and
//                            computes (what a data change costs the panes)
//   BM_FivePanesRecalculate  new parameters: every pane computes again from
//                            the bars it holds
//   BM_FiveListForms         the same five indicators through the list forms
//                            (day list in, 640-byte output records out)
//   BM_FiveKernelsFloor      the same five through the kernels alone, on bar
//                            columns taken once, into flat lines: the least
//                            the panes' arithmetic costs
#include <benchmark/benchmark.h>

#include <array>
#include <span>
#include <vector>

#include "bench/RandomWalkBars.h"
#include "chart/ChartPicture.h"
#include "chart/StockCalculate.h"
#include "chart/StockFunction.h"
#include "chart/StockImage.h"
#include "platform/Heap.h"

namespace qa {
namespace {

// The heap as the programs set it up (platform/Heap.h): the lists' freed
// records are kept, not handed back and faulted in again each iteration.
const bool kHeapTuned = (TuneHeapForLongRun(), true);

using bench::kBars;
const TDayList& Bars() { return bench::RandomWalkBars(); }

constexpr int kFivePanes[] = {3, 6, 8, 10, 13};

TChartPictureOptions FivePanes() {
  TChartPictureOptions o;
  o.StockCode = "600000";
  o.PaneTypes.assign(std::begin(kFivePanes), std::end(kFivePanes));
  return o;
}

void BM_FivePanesSetData(benchmark::State& state) {
  TChartPicture picture(FivePanes());
  for (auto _ : state) {
    for (size_t i = 0; i < picture.ChartCount(); ++i) picture.Chart(i).Pane()->SetData(&Bars());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_FivePanesSetData)->Unit(benchmark::kMicrosecond);

void BM_FivePanesRecalculate(benchmark::State& state) {
  const TChartPictureOptions o = FivePanes();
  TChartPicture picture(o);
  picture.SetBars(&Bars());
  for (auto _ : state) {
    for (size_t i = 0; i < picture.ChartCount(); ++i) picture.Chart(i).Pane()->SetIndicatorParams(o.IndicatorParams);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_FivePanesRecalculate)->Unit(benchmark::kMicrosecond);

void BM_FiveListForms(benchmark::State& state) {
  const RDataRecord_ZBCS p = FivePanes().IndicatorParams;
  TOutputList out(kBars, RDataRecord_ZBZ{});
  for (auto _ : state) {
    CalculateMACD(Bars(), p.MacdFastDays, p.MacdSlowDays, p.MacdAverageDays, out);
    CalculateKDJ(Bars(), p.KdjDays, p.KdjKDays, p.KdjDDays, out, 0);
    CalculateRSIs(Bars(), std::span<const int32_t, kRsiLineCount>(p.RsiLines.Days), out, false);
    CalculateBoll(Bars(), p.BollDays, p.BollUpMultiple, p.BollDownMultiple, out);
    CalculateOBV(Bars(), out);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_FiveListForms)->Unit(benchmark::kMicrosecond);

void BM_FiveKernelsFloor(benchmark::State& state) {
  const RDataRecord_ZBCS p = FivePanes().IndicatorParams;
  TBarColumns c;
  TakeBarColumns(Bars(), c);
  std::vector<double> lines(static_cast<size_t>(kBars) * 16);
  auto line = [&lines](size_t i) { return std::span<double>(lines.data() + i * kBars, kBars); };
  for (auto _ : state) {
    MacdKernel(c.close, p.MacdFastDays, p.MacdSlowDays, p.MacdAverageDays, {line(0), line(1), line(2)});
    KdjKernel(c, p.KdjDays, p.KdjKDays, p.KdjDDays, 0, {line(3), line(4), line(5), line(6)});
    for (int k = 0; k < kRsiLineCount; ++k) {
      if (p.RsiLines.Days[k] > 0) RsiKernel(c, p.RsiLines.Days[k], false, line(9 + static_cast<size_t>(k)));
    }
    BollKernel(c.close, p.BollDays, p.BollUpMultiple, p.BollDownMultiple, {line(0), line(1), line(2)});
    ObvKernel(c, {line(7), line(8)});
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_FiveKernelsFloor)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qa
