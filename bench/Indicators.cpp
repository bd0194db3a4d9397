// Indicator math over 10,000 bars: each classic indicator of the output
// records alone, all of them in one pane-like pass, and the floor: one pass
// that sums the closes.
#include "chart/StockFunction.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <random>

#include "chart/ChartLibrary.h"
#include "chart/OutputRecord.h"

namespace qa {
namespace {

constexpr int kBars = 10000;

// A random walk of kBars day bars with an ex-rights gap about every 250 bars.
const TDayList& Bars() {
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

TOutputList& Outputs() {
  static TOutputList out(kBars, RDataRecord_ZBZ{});
  return out;
}

void BM_FloorSumCloses(benchmark::State& state) {
  const TDayList& bars = Bars();
  for (auto _ : state) {
    int64_t sum = 0;
    for (const auto& b : bars) sum += b->base.close;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_FloorSumCloses);

void BM_CloseMA(benchmark::State& state) {
  TPriceArray out;
  for (auto _ : state) {
    CalculateCloseMA(Bars(), 30, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_CloseMA);

void BM_VolumeMA(benchmark::State& state) {
  TBargainArray out;
  for (auto _ : state) {
    CalculateVolumeMA(Bars(), 30, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_VolumeMA);

void BM_KDJ(benchmark::State& state) {
  for (auto _ : state) {
    CalculateKDJ(Bars(), 9, 3, 3, Outputs(), 0);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_KDJ);

void BM_MACD(benchmark::State& state) {
  for (auto _ : state) {
    CalculateMACD(Bars(), 12, 26, 9, Outputs());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_MACD);

void BM_RSIs(benchmark::State& state) {
  const std::array<int32_t, kRsiLineCount> days = {6, 12, 24, 0, 0, 0, 0};
  const bool smoothed = state.range(0) != 0;
  for (auto _ : state) {
    CalculateRSIs(Bars(), days, Outputs(), smoothed);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_RSIs)->Arg(0)->Arg(1)->ArgName("smoothed");

void BM_RSIArrayMapped(benchmark::State& state) {
  InitChartLibrary();
  TDoubleArray out;
  for (auto _ : state) {
    CalculateRSIArray(Bars(), 6, out, false, false);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_RSIArrayMapped);

void BM_Boll(benchmark::State& state) {
  for (auto _ : state) {
    CalculateBoll(Bars(), 20, 2.0, 2.0, Outputs());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_Boll);

void BM_OBV(benchmark::State& state) {
  for (auto _ : state) {
    CalculateOBV(Bars(), Outputs());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_OBV);

void BM_PriceOBV(benchmark::State& state) {
  for (auto _ : state) {
    CalculatePriceOBV(Bars(), Outputs());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_PriceOBV);

void BM_Energy(benchmark::State& state) {
  for (auto _ : state) {
    CalculateEnergy(Bars(), Outputs());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_Energy);

// Everything a set of classic panes computes for one chart.
void BM_AllIndicators(benchmark::State& state) {
  const std::array<int32_t, kRsiLineCount> days = {6, 12, 24, 0, 0, 0, 0};
  TPriceArray ma;
  TBargainArray vma;
  for (auto _ : state) {
    CalculateCloseMA(Bars(), 30, ma);
    CalculateVolumeMA(Bars(), 30, vma);
    CalculateKDJ(Bars(), 9, 3, 3, Outputs(), 0);
    CalculateMACD(Bars(), 12, 26, 9, Outputs());
    CalculateRSIs(Bars(), days, Outputs(), false);
    CalculateBoll(Bars(), 20, 2.0, 2.0, Outputs());
    CalculateOBV(Bars(), Outputs());
    CalculatePriceOBV(Bars(), Outputs());
    CalculateEnergy(Bars(), Outputs());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_AllIndicators);

}  // namespace
}  // namespace qa
