// The per-data-change work of the region indicator pane and the low-point
// pane over 10,000 bars, beside their floor: the thirteen close averages
// alone. Three markets: a random walk (short MACD phases), a steady rise and
// two slow swings (MACD phases of thousands of bars, where the region rules'
// back-scans through a phase are longest).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "chart/StockFunction.h"
#include "core/StockType.h"
#include "signals/GradePanes.h"
#include "signals/PointPanes.h"

namespace qa {
namespace {

constexpr size_t kBars = 10000;

// kind 0: a random walk; 1: a steady rise; 2: two slow swings (MACD phases
// of thousands of bars).
TDayList MakeBars(int kind) {
  const bool trend = kind == 1;
  TDayList bars;
  uint32_t seed = 12345;
  double close = 10000;
  for (size_t i = 0; i < kBars; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const double step = trend ? 0.0004 : ((seed >> 8) % 2001 - 1000) / 50000.0;
    const double prev = close;
    close = std::max(1000.0, close * (1 + step));
    if (kind == 2) close = 10000 * (1.5 + std::sin(6.283185307179586 * static_cast<double>(i) / 5000.0));
    auto d = std::make_unique<RDataRecord_STK_DAY>();
    *d = {};
    d->code = 600000;
    d->key_date = d->date = static_cast<int32_t>(20000101 + i);
    d->base.prev_close = static_cast<int32_t>(prev);
    d->base.open = static_cast<int32_t>(prev);
    d->base.close = static_cast<int32_t>(close);
    d->base.high = static_cast<int32_t>(std::max(prev, close) * 1.01);
    d->base.low = static_cast<int32_t>(std::min(prev, close) * 0.99);
    d->base.volume = 100000 + (seed >> 12) % 50000;
    d->base.amount = d->base.volume * static_cast<int64_t>(close) / 1000;
    bars.push_back(std::move(d));
  }
  return bars;
}

const TDayList& Bars(int64_t kind) {
  static const TDayList walk = MakeBars(0);
  static const TDayList rise = MakeBars(1);
  static const TDayList swings = MakeBars(2);
  return kind == 0 ? walk : kind == 1 ? rise : swings;
}

void BM_RegionPaneCalculate(benchmark::State& state) {
  const TDayList& bars = Bars(state.range(0));
  for (auto _ : state) {
    const TGradeSeries s = GradeSeriesOf(bars, kGrade3Ma.data(), kGrade3Ma.size(), kGrade3Vol.data(),
                                         kGrade3Vol.size(), {9, 10, 5}, {31, 34, 7}, true, false);
    benchmark::DoNotOptimize(NewClassRegions(s));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kBars));
}
BENCHMARK(BM_RegionPaneCalculate)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_PointPaneCalculate(benchmark::State& state) {
  const TDayList& bars = Bars(state.range(0));
  std::vector<uint8_t> table(24000, 1);
  for (auto _ : state) {
    const TPointSeries s = PointSeriesOf(bars);
    int marked = 0;
    for (size_t i = 0; i < bars.size(); ++i) marked += !LowPointCode(s, static_cast<int>(i), table.data()).empty();
    benchmark::DoNotOptimize(marked);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kBars));
}
BENCHMARK(BM_PointPaneCalculate)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The floor: the thirteen close averages of either pane alone.
void BM_CloseAveragesAlone(benchmark::State& state) {
  const TDayList& bars = Bars(state.range(0));
  TPriceArray out;
  for (auto _ : state) {
    for (int32_t days : kGrade3Ma) {
      CalculateCloseMA(bars, days, out);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kBars));
}
BENCHMARK(BM_CloseAveragesAlone)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qa
