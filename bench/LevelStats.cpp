// The level statistics over a whole market: 5,000 stocks of 250 day bars
// (slices of one random walk) with 1, 2, 4, 8 and 16 workers, beside loading
// the two statistics files such a run writes. Their floor,
// BM_LevelStatisticsFloor, is the same work in one pass on the calling
// thread: each stock copied in, the library run over it with a receiver that
// counts every signal's outcomes over the five spans straight into one
// tally per span, both kinds; no workers, no locks, no lists.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "bench/RandomWalkBars.h"
#include "platform/Files.h"
#include "quote/DywqStatLists.h"
#include "quote/outside/DywqDll.h"
#include "signals/DywqStatCalc.h"

namespace qa::bench {
namespace {

constexpr int kStocks = 5000;
constexpr int kStockBars = 250;

bool LoadSlice(const signals::TStatStock& s, TDayList& out) {
  const TDayList& walk = RandomWalkBars();
  const size_t first = static_cast<size_t>((s.code - 600000) * 37) % (walk.size() - kStockBars);
  for (size_t i = first; i < first + kStockBars; ++i) out.push_back(std::make_unique<RDataRecord_STK_DAY>(*walk[i]));
  return true;
}

void Configure(signals::TQaCalc_DYWQ_GLTJ& calc, int threads) {
  std::vector<signals::TStatStock> stocks;
  for (int i = 0; i < kStocks; ++i) stocks.push_back({600000 + i, std::to_string(600000 + i), 1});
  calc.SetStocks(stocks);
  calc.SetThreadCount(threads);
  calc.SetDayLoader(LoadSlice);
}

// The floor's receiver: each signal of a bar inside the list counted over
// the five spans, the outcomes worked out once per bar.
class FloorCounter : public TCustomSignalPositionData {
 public:
  FloorCounter(int kind, const TDayList& bars, std::array<signals::TStatTally, signals::kStatSpanCount>& tallies)
      : kind_(kind), bars_(bars), tallies_(tallies) {}
  void SetPositionValue(int32_t value) override {
    TCustomSignalPositionData::SetPositionValue(value);
    if (value != bar_) {
      bar_ = value;
      if (bar_ >= 0 && bar_ < static_cast<int>(bars_.size())) {
        for (size_t i = 0; i < outcomes_.size(); ++i) outcomes_[i] = signals::StatOutcome(bars_, bar_, signals::kStatDaySpans[i]);
      }
    }
  }
  void SetSignalCode(int32_t code) override {
    TCustomSignalPositionData::SetSignalCode(code);
    if (code == 0 || bar_ < 0 || bar_ >= static_cast<int>(bars_.size())) return;
    for (size_t i = 0; i < outcomes_.size(); ++i) {
      if (outcomes_[i][0] == signals::kStatMarked) continue;
      signals::AddStatOutcome(kind_, code, outcomes_[i], signals::kStatThresholds[i], signals::kStatProfitBins[i],
                              tallies_[i]);
    }
  }

 private:
  int kind_;
  const TDayList& bars_;
  std::array<signals::TStatTally, signals::kStatSpanCount>& tallies_;
  int bar_ = -1;
  std::array<std::array<double, 5>, signals::kStatSpanCount> outcomes_{};
};

void BM_LevelStatisticsFloor(benchmark::State& state) {
  std::vector<signals::TStatStock> stocks;
  for (int i = 0; i < kStocks; ++i) stocks.push_back({600000 + i, std::to_string(600000 + i), 1});
  for (auto _ : state) {
    size_t levels = 0;
    for (int kind : {kDywqStatKindLow, kDywqStatKindHigh}) {
      std::array<signals::TStatTally, signals::kStatSpanCount> tallies;
      const int32_t type = kind == 1 ? 0 : 1;
      for (const signals::TStatStock& s : stocks) {
        TDayList bars;
        (void)LoadSlice(s, bars);
        FloorCounter counter(kind, bars, tallies);
        TSignalCalc_DYWQ calc(bars, type, 0, 0, false, 0);
        (void)calc.RunFull(type, bars, 0, static_cast<int32_t>(bars.size()) - 1, nullptr, &counter, 0);
      }
      for (const signals::TStatTally& t : tallies) levels += signals::FinishStatTally(kind, t).size();
    }
    if (levels == 0) state.SkipWithError("no signals (is Qadywq.so beside the benchmark?)");
    benchmark::DoNotOptimize(levels);
  }
  state.counters["stocks/s"] = benchmark::Counter(static_cast<double>(kStocks), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LevelStatisticsFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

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
