// The whole-market statistics of the search folder over 5,000 stocks of
// 2,500 day bars (slices of one random walk): the life-signal frequency
// and the day period of the life/death probability statistics (2 and 8
// workers), beside their floor, loading 5,000 day files of 2,500 bars (one
// file read 5,000 times, from the page cache); and reading one stock's
// minute bars from the per-date files against its per-stock file. The
// whole-market runs print their cost per stock ("per_stock", seconds).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "bench/RandomWalkBars.h"
#include "core/Globals.h"
#include "core/RecordTypes.h"
#include "core/Stock.h"
#include "core/Vocabulary.h"
#include "core/files/DataPaths.h"
#include "core/files/HistoryFiles.h"
#include "core/files/LocalDataStore.h"
#include "platform/Conventions.h"
#include "platform/Files.h"
#include "platform/Threads.h"
#include "quote/DywqStatLists.h"
#include "search/LifeSignalStats.h"
#include "search/MinDataFile.h"
#include "search/SSXHProbability.h"

namespace qa::bench {
namespace {

constexpr int kStocks = 5000;
constexpr int kStockBars = 2500;

// Stock i's bars: a slice of the walk.
void StockBars(int i, TDayList& out) {
  const TDayList& walk = RandomWalkBars();
  const size_t first = static_cast<size_t>(i * 37) % (walk.size() - kStockBars);
  out.clear();
  out.reserve(kStockBars);
  for (size_t k = first; k < first + kStockBars; ++k) out.push_back(std::make_unique<RDataRecord_STK_DAY>(*walk[k]));
}

// Seconds per stock (wall time, as the runs are timed), printed with its SI
// prefix: "per_stock=512u" is 512 µs a stock.
benchmark::Counter PerStock() {
  return benchmark::Counter(kStocks, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

std::string BenchDir(const char* what) { return "/tmp/qa_bench_" + std::string(what) + "_" + std::to_string(::getpid()); }

void BM_Floor_LoadDayFiles(benchmark::State& state) {
  const std::string dir = BenchDir("dayfiles");
  (void)ForceDirectories(dir);
  SetProgramDir(dir);
  InitLocalDataGlobals();  // the program's local data store
  TDayList bars;
  StockBars(0, bars);
  std::vector<RDataRecords_STK_ORG_K> records;
  const double first_day = *conv::YmdToDate(20000103);
  for (const auto& d : bars) {
    RDataRecords_STK_ORG_K r{};
    r.code = 600000;
    r.date = conv::DateToYmd(first_day + static_cast<double>(records.size()));  // valid calendar dates
    r.base = d->base;
    records.push_back(r);
  }
  const std::string file = GetStkFileName(1, "600000");
  if (!WriteStkKFile<RDataRecords_STK_ORG_K>(file, std::span<const RDataRecords_STK_ORG_K>(records), false)) {
    state.SkipWithError("cannot write the day file");
  }
  {
    TStock probe("600000", 1);
    std::lock_guard lock(GlobalDataLock());
    if (!probe.LoadData(1) || probe.DayList().size() != static_cast<size_t>(kStockBars)) {
      state.SkipWithError("the day file does not load");
    }
  }
  for (auto _ : state) {
    for (int i = 0; i < kStocks; ++i) {
      TStock stock("600000", 1);
      std::lock_guard lock(GlobalDataLock());
      benchmark::DoNotOptimize(stock.LoadData(1));
    }
  }
  state.counters["stocks/s"] = benchmark::Counter(kStocks, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["per_stock"] = PerStock();
  (void)RemoveDirectoryTree(dir);
}
BENCHMARK(BM_Floor_LoadDayFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

// The frequency's work per stock after the load: the kinds and the row.
void BM_LifeSignalFrequency(benchmark::State& state) {
  TDayList bars;
  TSignalTypes_SSXH types;
  int rows = 0;
  for (auto _ : state) {
    rows = 0;
    for (int i = 0; i < kStocks; ++i) {
      StockBars(i, bars);
      int32_t count = 0;
      if (search::CalcDaySSXHTypes(bars, types) && search::LifeSignalRow(types, 20, 60, true, count)) ++rows;
    }
  }
  state.counters["rows"] = rows;
  state.counters["stocks/s"] = benchmark::Counter(kStocks, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["per_stock"] = PerStock();
}
BENCHMARK(BM_LifeSignalFrequency)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ProbabilityDayPeriod(benchmark::State& state) {
  search::TCalc_SSXH_GLTJ calc;
  std::vector<signals::TStatStock> stocks;
  for (int i = 0; i < kStocks; ++i) stocks.push_back({i, std::to_string(i), 1});
  calc.SetStocks(stocks);
  calc.SetThreadCount(static_cast<int>(state.range(0)));
  calc.SetDayLoader([](const signals::TStatStock& s, TDayList& out) {
    StockBars(s.code, out);
    return true;
  });
  for (auto _ : state) {
    TItemList_DYWQ_GLTJ pair;
    if (!calc.CalcTables(pair, nullptr, 0)) state.SkipWithError("no statistics");
    benchmark::DoNotOptimize(pair.GetList(0)->Count());
  }
  state.counters["stocks/s"] = benchmark::Counter(kStocks, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["per_stock"] = PerStock();
}
BENCHMARK(BM_ProbabilityDayPeriod)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// 20 per-date 5-minute files of 500 stocks (48 bars a day each), and their
// split into per-stock files.
struct MinuteFixture {
  std::string dir;
  MinuteFixture() : dir(BenchDir("minutes")) {
    (void)ForceDirectories(dir + "/Min");
    for (int day = 0; day < 20; ++day) {
      std::string bytes;
      for (int s = 0; s < 500; ++s) {
        for (int k = 0; k < 48; ++k) {
          search::RMinuteRecord r{600000 + s, 20240601 + day, 93500 + k * 5, 1000, 1000, 1010, 990, 1000 + k, 100, 1000};
          search::EncodeMinuteRecord(r, bytes);
        }
      }
      (void)ReplaceFileAtomic(dir + "/Min/" + std::to_string(20240601 + day) + ".05m", std::string_view(bytes));
    }
  }
  ~MinuteFixture() { (void)RemoveDirectoryTree(dir); }
};

void BM_LoadStock_PerDateFiles(benchmark::State& state) {
  MinuteFixture f;
  search::TDataFile_Min_STK files(f.dir);
  for (auto _ : state) {
    TDayList out;
    files.LoadStock(600250, 4, out);
    benchmark::DoNotOptimize(out.size());
  }
}
BENCHMARK(BM_LoadStock_PerDateFiles)->Unit(benchmark::kMicrosecond);

void BM_LoadStock_PerStockFile(benchmark::State& state) {
  MinuteFixture f;
  search::TDataFile_Min_STK files(f.dir);
  if (!files.SplitDateFiles()) state.SkipWithError("split failed");
  for (auto _ : state) {
    TDayList out;
    files.LoadStock(600250, 4, out);
    benchmark::DoNotOptimize(out.size());
  }
}
BENCHMARK(BM_LoadStock_PerStockFile)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qa::bench
