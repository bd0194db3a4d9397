// The day-row export of 1,000 stocks with 250 local day bars each (their
// files read, adjusted, the averages and 23 RSI lines computed, the file
// written), against the floor of loading the same stocks' files.
#include "quote/DayRowExport.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "chart/ChartLibrary.h"
#include "core/Globals.h"
#include "core/IndicatorBlocks.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/files/DataPaths.h"
#include "core/files/HistoryFiles.h"
#include "core/files/LocalDataStore.h"
#include "platform/Files.h"
#include "platform/Threads.h"

namespace qa {
namespace {

constexpr int kStocks = 1000;
constexpr int kBarsPerStock = 250;
constexpr int32_t kLastDate = 20240628;

// A program folder under /tmp with the stocks' day files, made once.
const std::vector<const TStock*>& Stocks() {
  static const std::vector<const TStock*> stocks = [] {
    const std::string dir = std::filesystem::temp_directory_path() / ("qa_bench_export_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    SetProgramDir(dir);
    InitLocalDataGlobals();
    InitChartLibrary();
    std::vector<const TStock*> out;
    for (int i = 0; i < kStocks; ++i) {
      const int32_t code = 600000 + i;
      std::vector<RDataRecords_STK_ORG_K> bars(kBarsPerStock);
      int32_t close = 10000 + i;
      for (int k = 0; k < kBarsPerStock; ++k) {
        RDataRecords_STK_ORG_K& r = bars[static_cast<size_t>(k)];
        r.code = code;
        // Consecutive calendar days ending on the date (the export does not
        // care about weekends).
        r.date = kLastDate - (kBarsPerStock - 1 - k) / 28 * 100 - (kBarsPerStock - 1 - k) % 28;
        r.base.prev_close = close;
        close += (k * 7919 + i) % 301 - 150;
        if (close < 100) close = 100;
        r.base = {r.base.prev_close, r.base.prev_close, close, close + 50, close - 50, 0, 1000000, 10000000};
      }
      // Ascending dates: the formula above steps back a month every 28 days.
      std::sort(bars.begin(), bars.end(), [](const auto& a, const auto& b) { return a.date < b.date; });
      (void)WriteStkKFile<RDataRecords_STK_ORG_K>(GetStkFileNameOfCode(1, code), bars, false);
      out.push_back(GetStockManager().AddStockByCode(code, "", 0));
    }
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(ProgramDir(), ec);
    });
    return out;
  }();
  return stocks;
}

void BM_ExportDayRows(benchmark::State& state) {
  const std::vector<const TStock*>& stocks = Stocks();
  const RDataRecord_ZBCS params = DefaultIndicatorParams();
  const std::string path = ProgramPath("export.txt");
  for (auto _ : state) {
    if (!ExportDayRows(&stocks, kLastDate, path, params)) state.SkipWithError("export failed");
  }
  state.SetItemsProcessed(state.iterations() * kStocks);
}
BENCHMARK(BM_ExportDayRows)->Unit(benchmark::kMillisecond);

// Floor: load each stock's day file into a temporary stock.
void BM_LoadTheirFiles(benchmark::State& state) {
  const std::vector<const TStock*>& stocks = Stocks();
  int64_t bars = 0;
  for (auto _ : state) {
    for (const TStock* s : stocks) {
      TStock tmp(s->CodeText(), s->MarketGroup());
      std::lock_guard<CriticalSection> hold(GlobalDataLock());
      (void)tmp.LoadData(1);
      bars += tmp.DayCount();
    }
  }
  benchmark::DoNotOptimize(bars);
  state.SetItemsProcessed(state.iterations() * kStocks);
}
BENCHMARK(BM_LoadTheirFiles)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qa
