// The array indicators over 10,000 bars, one benchmark each, the bull/bear
// divide's formula outputs and its pane's Calculate, and the floor: one pass
// that sums the closes.
#include "chart/IndicatorArrays.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>

#include "bench/RandomWalkBars.h"
#include "chart/CreateStockCalculate.h"
#include "chart/FormulaPanes.h"
#include "tests/chart/PaneTestHost.h"

namespace qa {
namespace {

using bench::kBars;
// Times indicator calculations on one shared list of bars, with a plain sum of the closes as the
// lower bound. Run fetches the bars and creates the output before the timed loop, then calls the
// given function once per pass; its callers choose the output type and the parameters. The pane
// benchmark goes through a chart host instead, so it includes what the pane adds around its
// formula. Times are per pass over the whole list: 50 microseconds for 10,000 bars is 5 ns a bar.
const TDayList& Bars() { return bench::RandomWalkBars(); }

void BM_FloorSumCloses(benchmark::State& state) {
  const TDayList& bars = Bars();
  for (auto _ : state) {
    // 64 bits wide, as the total can pass what 32 bits hold: 10,000 closes averaging 300,000 make
    // 3,000,000,000.
    int64_t sum = 0;
    for (const auto& b : bars) sum += b->base.close;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_FloorSumCloses);

// Out must be named by the caller, since it can't be deduced from fn; it also settles the type
// behind each lambda's auto& o. One output object serves every pass, so whatever storage it keeps
// is there for the next.
template <typename Out, typename Fn>
void Run(benchmark::State& state, Fn fn) {
  const TDayList& bars = Bars();
  Out out;
  for (auto _ : state) {
    fn(bars, out);
    benchmark::DoNotOptimize(out.data());
  }
}

// At namespace scope, so the lambdas below can use them with an empty capture list.
const int32_t kBias[3] = {6, 12, 24};
const int32_t kCr[5] = {26, 10, 20, 40, 62};

void BM_EMA(benchmark::State& s) {
  // The function takes a plain series, not bars, so the closes are copied out once, before timing
  // starts.
  TDoubleArray closes;
  for (const auto& b : Bars()) closes.push_back(b->base.close);
  Run<TDoubleArray>(s, [&](const TDayList&, TDoubleArray& o) { CalculateEMA(closes, 12, o); });
}
void BM_MeanDeviation(benchmark::State& s) {
  TDoubleArray closes;
  for (const auto& b : Bars()) closes.push_back(b->base.close);
  // The output comes before the length here, the reverse of CalculateEMA's order.
  Run<TDoubleArray>(s, [&](const TDayList&, TDoubleArray& o) { MeanDeviation(closes, o, 14); });
}
void BM_CCI(benchmark::State& s) { Run<TDoubleArray>(s, [](const TDayList& b, auto& o) { CalculateCCI(b, 14, o); }); }
void BM_BIAS(benchmark::State& s) { Run<TBIASArray>(s, [](const TDayList& b, auto& o) { CalculateBIAS(b, kBias, o); }); }
void BM_EMV(benchmark::State& s) { Run<TEMVArray>(s, [](const TDayList& b, auto& o) { CalculateEMV(b, 14, 9, o); }); }
void BM_DMI(benchmark::State& s) { Run<TDMIArray>(s, [](const TDayList& b, auto& o) { CalculateDMI(b, 7, 6, o); }); }
void BM_ROC(benchmark::State& s) { Run<TROCArray>(s, [](const TDayList& b, auto& o) { CalculateROC(b, 12, 6, o); }); }
void BM_BRAR(benchmark::State& s) { Run<TBRARArray>(s, [](const TDayList& b, auto& o) { CalculateBRAR(b, 26, o); }); }
void BM_VR(benchmark::State& s) { Run<TVRArray>(s, [](const TDayList& b, auto& o) { CalculateVR(b, 26, 6, o); }); }
void BM_TRIX(benchmark::State& s) { Run<TTRIXArray>(s, [](const TDayList& b, auto& o) { CalculateTRIX(b, 12, 9, o); }); }
void BM_WR(benchmark::State& s) { Run<TDoubleArray>(s, [](const TDayList& b, auto& o) { CalculateWR(b, 10, o); }); }
void BM_WVAD(benchmark::State& s) { Run<TWVADArray>(s, [](const TDayList& b, auto& o) { CalculateWVAD(b, 24, 6, o); }); }
void BM_DMA(benchmark::State& s) { Run<TDMAArray>(s, [](const TDayList& b, auto& o) { CalculateDMA(b, 10, 50, 10, o); }); }
void BM_CR(benchmark::State& s) { Run<TCRArray>(s, [](const TDayList& b, auto& o) { CalculateCR(b, kCr, o); }); }
void BM_ASI(benchmark::State& s) { Run<TDoubleArray>(s, [](const TDayList& b, auto& o) { CalculateASI(b, o); }); }
void BM_MIKE(benchmark::State& s) { Run<TMIKEArray>(s, [](const TDayList& b, auto& o) { CalculateMIKE(b, 12, o); }); }
void BM_SAR(benchmark::State& s) { Run<TSARDataArray>(s, [](const TDayList& b, auto& o) { CalculateSAR(b, o, 4); }); }
void BM_NXFJ(benchmark::State& s) { Run<RDataRecords_GS>(s, [](const TDayList& b, auto& o) { CalculateNXFJ(b, o); }); }
void BM_ATR(benchmark::State& s) { Run<RDataRecords_GS>(s, [](const TDayList& b, auto& o) { CalculateATR(b, 14, o); }); }

// The bull/bear divide pane's Calculate on a chart stand-in (what a chart
// runs after each data change).
void BM_NXFJPaneCalculate(benchmark::State& state) {
  RegisterFormulaPanes();
  testing_pane::TestHost host(480, 260, /*recording=*/true);
  host.source_.Data.Bars = &Bars();
  host.source_.Data.StockCode = "600000";
  // Declared after host, so it is destroyed first, while the host it was made with still exists;
  // host.pane_ only points at it and owns nothing.
  std::unique_ptr<TStockCalculate> pane = CreateStockCalculate(host, 79);
  host.pane_ = pane.get();
  for (auto _ : state) {
    pane->Calculate();
    // The cast is unchecked: it holds only while kind 79 creates a TStockCalculate_GS.
    benchmark::DoNotOptimize(static_cast<TStockCalculate_GS&>(*pane).Outputs().data());
  }
}
BENCHMARK(BM_NXFJPaneCalculate);

BENCHMARK(BM_EMA);
BENCHMARK(BM_MeanDeviation);
BENCHMARK(BM_CCI);
BENCHMARK(BM_BIAS);
BENCHMARK(BM_EMV);
BENCHMARK(BM_DMI);
BENCHMARK(BM_ROC);
BENCHMARK(BM_BRAR);
BENCHMARK(BM_VR);
BENCHMARK(BM_TRIX);
BENCHMARK(BM_WR);
BENCHMARK(BM_WVAD);
BENCHMARK(BM_DMA);
BENCHMARK(BM_CR);
BENCHMARK(BM_ASI);
BENCHMARK(BM_MIKE);
BENCHMARK(BM_SAR);
BENCHMARK(BM_NXFJ);
BENCHMARK(BM_ATR);

}  // namespace
}  // namespace qa
