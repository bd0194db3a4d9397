// An all-stocks continuous-rise search over 5,000 stocks of 2,500 day bars
// each (their per-stock day files), on the GUI thread and on the search's
// worker, beside loading and releasing the same files alone; each reports
// the peak resident size of the process.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/StockType.h"
#include "core/files/DataPaths.h"
#include "core/files/HistoryFiles.h"
#include "core/files/LocalDataStore.h"
#include "platform/Delphi.h"
#include "platform/Files.h"
#include "platform/Threads.h"

#include "platform/Loop.h"
#include "search/SeekRun.h"
#include "search/SearchZF.h"
#include "search/StockSeek.h"

namespace qa {
namespace {

constexpr int kScanStocks = 5000;
constexpr int kScanBars = 2500;

double MainScansPeakMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

struct ScanMarket {
  std::string dir;
  ScanMarket() {
    char tmpl[] = "/tmp/qa-bench-rise-XXXXXX";
    dir = ::mkdtemp(tmpl);
    SetProgramDir(dir);
    InitLocalDataGlobals();
    TStockManager& m = GetStockManager();
    m.ClearStocks();
    std::vector<RDataRecords_STK_ORG_K> recs;
    const TDateTime first_day = *delphi::YmdToDate(20100104);
    for (int i = 0; i < kScanStocks; ++i) {
      const int32_t code = 600000 + i;
      TStock* s = m.AddStockByCode(code, "股票", 0);
      recs.clear();
      // A walk that turns every few hundred bars, one bar a calendar day.
      int32_t close = 10000;
      for (int b = 0; b < kScanBars; ++b) {
        RDataRecords_STK_ORG_K r{};
        r.code = code;
        r.date = delphi::DateToYmd(first_day + b);
        close += ((b + i) / 200 % 2 == 0) ? 7 : -6;
        r.base.open = r.base.high = r.base.low = r.base.close = close;
        r.base.volume = 1000;
        recs.push_back(r);
      }
      const std::string path = GetStkFileName(1, s->CodeText());
      ForceDirectories(ExtractFileDir(path));
      if (!WriteStkKFile<RDataRecords_STK_ORG_K>(path, recs, false)) std::abort();
    }
  }
  ~ScanMarket() {
    GetStockManager().ClearStocks();
    RemoveDirectoryTree(dir);
  }
};

ScanMarket& Market() {
  static ScanMarket market;
  return market;
}

std::unique_ptr<search::TStockSeek_ZF> AllStocksRise() {
  auto seek = std::make_unique<search::TStockSeek_ZF>();
  seek->SetNewest(true);
  seek->SetAllStocks(true);
  seek->AddCondition(0, 3);
  seek->AddCondition(1, 5);
  return seek;
}

void BM_ContinuousRise(benchmark::State& state) {
  (void)Market();
  size_t hits = 0;
  for (auto _ : state) {
    std::vector<TStock*> found;
    (void)AllStocksRise()->Execute(&found);
    hits = found.size();
  }
  state.counters["hits"] = static_cast<double>(hits);
  state.counters["peak_MB"] = MainScansPeakMb();
}
BENCHMARK(BM_ContinuousRise)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same run on the search's worker, the GUI thread serving its steps.
void BM_ContinuousRise_Worker(benchmark::State& state) {
  (void)Market();
  MessageLoop loop;
  size_t hits = 0;
  for (auto _ : state) {
    search::TSeekRun run(AllStocksRise());
    bool done = false;
    (void)run.Start([&](std::vector<TStock*> h, bool, const std::string&) {
      hits = h.size();
      done = true;
    });
    (void)loop.RunUntil([&] { return done; });
  }
  state.counters["hits"] = static_cast<double>(hits);
  state.counters["peak_MB"] = MainScansPeakMb();
}
BENCHMARK(BM_ContinuousRise_Worker)->Unit(benchmark::kMillisecond)->Iterations(3);

// Floor: the same loads and releases without the search.
void BM_ContinuousRise_FloorLoad(benchmark::State& state) {
  TStockManager& m = GetStockManager();
  (void)Market();
  size_t bars = 0;
  for (auto _ : state) {
    bars = 0;
    for (int i = 0; i < m.Count(); ++i) {
      TStock* s = m.Items(i);
      {
        std::lock_guard lock(GlobalDataLock());
        (void)s->LoadAllData();
      }
      bars += static_cast<size_t>(s->DayCount());
      s->KeepLastDayOnly();
    }
  }
  state.counters["bars"] = static_cast<double>(bars);
  state.counters["peak_MB"] = MainScansPeakMb();
}
BENCHMARK(BM_ContinuousRise_FloorLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace qa
