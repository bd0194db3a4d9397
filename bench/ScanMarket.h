// A market of 5,000 stocks with 2,500 day bars each written as their
// per-stock day files in a temporary program folder, for the benchmarks of
// whole-market scans; made on first use, removed at exit.
#pragma once

#include <sys/resource.h>

#include <cstdlib>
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
#include "platform/Files.h"

namespace qa::bench {

constexpr int kScanStocks = 5000;
constexpr int kScanBars = 2500;

// The process's peak resident size in MB.
inline double PeakResidentMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

class ScanMarket {
 public:
  ScanMarket() {
    char tmpl[] = "/tmp/qa-bench-scans-XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    SetProgramDir(dir_);
    InitLocalDataGlobals();
    TStockManager& m = GetStockManager();
    m.ClearStocks();
    std::vector<RDataRecords_STK_ORG_K> recs;
    const TDateTime first_day = *conv::YmdToDate(20100104);
    for (int i = 0; i < kScanStocks; ++i) {
      const int32_t code = 600000 + i;
      TStock* s = m.AddStockByCode(code, "股票", 0);
      recs.clear();
      // A walk that turns every few hundred bars, one bar a calendar day.
      int32_t close = 10000;
      for (int b = 0; b < kScanBars; ++b) {
        RDataRecords_STK_ORG_K r{};
        r.code = code;
        r.date = conv::DateToYmd(first_day + b);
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
    RemoveDirectoryTree(dir_);
  }
  ScanMarket(const ScanMarket&) = delete;
  ScanMarket& operator=(const ScanMarket&) = delete;

 private:
  std::string dir_;
};

// The market, made on the first call.
inline ScanMarket& Market() {
  static ScanMarket market;
  return market;
}

// The scans' floor: every stock's history loaded under the global data lock
// and released again; returns the bars loaded.
inline size_t LoadAndReleaseAll() {
  TStockManager& m = GetStockManager();
  size_t bars = 0;
  for (int i = 0; i < m.Count(); ++i) {
    TStock* s = m.Items(i);
    {
      std::lock_guard lock(GlobalDataLock());
      (void)s->LoadAllData();
    }
    bars += static_cast<size_t>(s->DayCount());
    s->KeepLastDayOnly();
  }
  return bars;
}

}  // namespace qa::bench
