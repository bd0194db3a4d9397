// An all-stocks continuous-rise search over 5,000 stocks of 2,500 day bars
// each (their per-stock day files), on the GUI thread and on the search's
// worker, beside loading and releasing the same files alone, with the heap
// settings of the programs; each reports the peak resident size.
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
#include "platform/Conventions.h"
#include "bench/ScanMarket.h"
#include "platform/Files.h"
#include "platform/Heap.h"
#include "platform/Threads.h"

#include "platform/Loop.h"
#include "search/SeekRun.h"
#include "search/SearchZF.h"
#include "search/StockSeek.h"

namespace qa {
namespace {

// The heap as QaStock and qa-cli set it up at their start: with glibc's
// defaults every stock's freed history is handed back to the system and
// faulted in again for the next one, which the programs never see.
const bool kHeapTuned = (TuneHeapForLongRun(), true);

using bench::kScanBars;
using bench::kScanStocks;
using bench::Market;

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
  state.counters["peak_MB"] = bench::PeakResidentMb();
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
  state.counters["peak_MB"] = bench::PeakResidentMb();
}
BENCHMARK(BM_ContinuousRise_Worker)->Unit(benchmark::kMillisecond)->Iterations(3);

// Floor: the same loads and releases without the search.
void BM_ContinuousRise_FloorLoad(benchmark::State& state) {
  (void)Market();
  size_t bars = 0;
  for (auto _ : state) bars = bench::LoadAndReleaseAll();
  state.counters["bars"] = static_cast<double>(bars);
  state.counters["peak_MB"] = bench::PeakResidentMb();
}
BENCHMARK(BM_ContinuousRise_FloorLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace qa
