// The short-line signal pane (type 11) over 10,000 day bars: handing the
// bars to the chart (the pane copies them, computes its averages, clears the
// last bar and computes its picture marks), on the day period and on the
// week period (where it computes the short-line sections itself), beside
// the floor of copying the 10,000 records once.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/RandomWalkBars.h"
#include "chart/ChartPicture.h"
#include "chart/StockImage.h"
#include "signals/SignalPanes.h"

namespace {

using namespace qa;

TChartPictureOptions Options(uint8_t period) {
  TChartPictureOptions o;
  o.StockCode = "600000";
  o.Width = 1200;
  o.Height = 600;
  o.PaneTypes = {11};
  o.Period = period;
  o.VisibleCount = bench::kBars;
  return o;
}

void CalculatePane(benchmark::State& state, uint8_t period) {
  InstallSignalPanes();
  const TDayList& bars = bench::RandomWalkBars();
  TChartPicture picture(Options(period));
  for (auto _ : state) {
    picture.SetBars(&bars);
    benchmark::DoNotOptimize(picture.Chart(0).Pane());
    picture.SetBars(nullptr);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(bars.size()));
}

void BM_CalculatePane11Day(benchmark::State& state) { CalculatePane(state, 0); }
void BM_CalculatePane11Week(benchmark::State& state) { CalculatePane(state, 1); }

void BM_CopyListFloor(benchmark::State& state) {
  const TDayList& bars = bench::RandomWalkBars();
  for (auto _ : state) {
    TDayList copy;
    copy.reserve(bars.size());
    for (const auto& d : bars) copy.push_back(std::make_unique<RDataRecord_STK_DAY>(*d));
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(bars.size()));
}

BENCHMARK(BM_CalculatePane11Day)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalculatePane11Week)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyListFloor)->Unit(benchmark::kMillisecond);

}  // namespace
