// The level statistics over a whole market: 5,000 stocks of 250 day bars
// (slices of one random walk) with 1, 2, 4, 8 and 16 workers, beside loading
// the two statistics files such a run writes.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <memory>

#include "bench/RandomWalkBars.h"
#include "platform/Files.h"
#include "signals/DywqStatCalc.h"

namespace qa::bench {
namespace {

constexpr int kStocks = 5000;
constexpr int kStockBars = 250;

void Configure(signals::TQaCalc_DYWQ_GLTJ& calc, int threads) {
  std::vector<signals::TStatStock> stocks;
  for (int i = 0; i < kStocks; ++i) stocks.push_back({600000 + i, std::to_string(600000 + i), 1});
  calc.SetStocks(stocks);
  calc.SetThreadCount(threads);
  calc.SetDayLoader([](const signals::TStatStock& s, TDayList& out) {
    const TDayList& walk = RandomWalkBars();
    const size_t first = static_cast<size_t>((s.code - 600000) * 37) % (walk.size() - kStockBars);
    for (size_t i = first; i < first + kStockBars; ++i) out.push_back(std::make_unique<RDataRecord_STK_DAY>(*walk[i]));
    return true;
  });
}

void BM_LevelStatistics(benchmark::State& state) {
  signals::TQaCalc_DYWQ_GLTJ calc;
  Configure(calc, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    TItemList_DYWQ_GLTJ pair;
    if (!calc.CalcTables(pair, nullptr)) state.SkipWithError("no statistics (is Qadywq.so beside the benchmark?)");
    benchmark::DoNotOptimize(pair.GetList(0)->Count());
  }
  state.counters["stocks/s"] = benchmark::Counter(static_cast<double>(kStocks), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LevelStatistics)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LevelStatisticsLoadFiles(benchmark::State& state) {
  signals::TQaCalc_DYWQ_GLTJ calc;
  Configure(calc, 8);
  const std::string dir = "/tmp/qa_bench_levelstats_" + std::to_string(::getpid());
  (void)ForceDirectories(dir);
  const std::string high = dir + "/HighSignalData.sld", low = dir + "/LowSignalData.sld";
  if (!calc.CalcStatistics("key", 2, low, high)) state.SkipWithError("no statistics files");
  for (auto _ : state) {
    TItemList_DYWQ_GLTJ pair;
    benchmark::DoNotOptimize(pair.LoadFromFiles(high, low, "key"));
  }
  (void)RemoveDirectoryTree(dir);
}
BENCHMARK(BM_LevelStatisticsLoadFiles)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qa::bench
