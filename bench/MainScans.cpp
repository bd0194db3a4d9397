// The MACD smart selection over 5,000 stocks of 2,500 day bars each (their
// per-stock day files), beside loading and releasing the same files alone;
// both report the peak resident size of the process.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "app/ListScans.h"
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
#include "platform/Threads.h"

namespace qa {
namespace {

using bench::kScanBars;
using bench::kScanStocks;
using bench::Market;

void BM_MacdSelection(benchmark::State& state) {
  TStockManager& m = GetStockManager();
  (void)Market();
  size_t hits = 0;
  for (auto _ : state) {
    const auto found = app::RunMacdScan(m, {1, 0, 1}, nullptr, [](int) { return true; });
    hits = found.size();
  }
  state.counters["hits"] = static_cast<double>(hits);
  state.counters["peak_MB"] = bench::PeakResidentMb();
}
BENCHMARK(BM_MacdSelection)->Unit(benchmark::kMillisecond)->Iterations(3);

// Floor: the same loads and releases without the MACD.
void BM_MacdSelection_FloorLoad(benchmark::State& state) {
  (void)Market();
  size_t bars = 0;
  for (auto _ : state) bars = bench::LoadAndReleaseAll();
  state.counters["bars"] = static_cast<double>(bars);
  state.counters["peak_MB"] = bench::PeakResidentMb();
}
BENCHMARK(BM_MacdSelection_FloorLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace qa
