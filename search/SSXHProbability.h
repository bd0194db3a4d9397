// The life/death signal probability statistics: for every chosen period,
// how prices moved in the 1 to 5 bars after each life signal and after each
// death signal (signals/CalcSSXH.h) over all stocks, as the level
// statistics' two text tables per period ("<path><name>_生命_<period>.xls"
// for the life signals, "_死亡_" for the death signals).
//
// The calculator is the level statistics' base (signals/DywqStatCalc.h) with
// its own workers: each takes the next stock of the shared list under the
// list's lock and loads it there (loading is serialised), computes on its
// own copy and feeds the shared collector. Minute periods read the minute
// files (MinDataFile.h). A stopped run (progress->stop) writes no table of
// the period in hand; a period's two tables go to temporary names first and
// are renamed together.
//
// Threads: Execute runs on any thread but one run at a time per object; the
// stocks are noted first on the GUI thread (PrepareStocks).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "core/Vocabulary.h"
#include "search/MinDataFile.h"
#include "signals/DywqStatCalc.h"

namespace qa::search {

// The periods the dialog computes: day, week, month and the five minute
// periods (bits 0, 1, 2, 4, 5, 6, 7, 8).
inline constexpr uint16_t kSSXHStatPeriods = 0x1F7;

// The worker base: the run calls DoExecute, one stock per call, until the
// shared list is empty or the run is stopped.
class TQaCalcThread_STK {
 public:
  virtual ~TQaCalcThread_STK() = default;
  // False when there was no stock left (the worker is done).
  virtual bool DoExecute() = 0;
};

class TCalc_SSXH_GLTJ;

class TCalcThread_SSXH_WZZF : public TQaCalcThread_STK {
 public:
  TCalcThread_SSXH_WZZF(TCalc_SSXH_GLTJ& owner, signals::TQaCalc_DYWQ_WZZF::Shared& shared, uint8_t sought,
                        uint8_t period);
  bool DoExecute() override;

  // One stock's bars (loaded, oldest first) into the collector: range, kinds,
  // moving-average condition, signals 0 and 1.
  void ComputeBars(int32_t code, TDayList& bars);

 private:
  TCalc_SSXH_GLTJ& owner_;
  signals::TQaCalc_DYWQ_WZZF collector_;
  uint8_t sought_;  // 1 life, 2 death
  uint8_t period_;
  TSignalTypes_SSXH types_;
};

class TCalc_SSXH_GLTJ : public signals::TQaCalc_DYWQ_GLTJ_Base {
 public:
  TCalc_SSXH_GLTJ();

  // The life/death statistics never run in single-date mode.
  bool IsSingleDate() const override { return false; }
  // Notes the count asked for (below 1 the run is refused) and keeps the
  // workers within 2..50.
  void SetThreadCount(int n) override;

  uint16_t PeriodSet = kSSXHStatPeriods;
  std::string FileName;
  std::string FilePath;  // ends with '/'
  int32_t LifeDays = 0;   // moving-average days for life signals (0 off)
  int32_t DeathDays = 0;  // and for death signals

  // False for no period, a thread count below 1, an empty path or name, or
  // the first period that fails (later periods are not computed). Notes the
  // stocks itself when none were noted (then on the GUI thread).
  bool Execute(TDywqStatProgress* progress = nullptr);
  // The table names of a period.
  std::string LifeFile(uint8_t period) const;
  std::string DeathFile(uint8_t period) const;

  // Where minute periods read (tests give their own root).
  TDataFile_Min_STK& MinuteFiles() { return minutes_; }
  // REQUIRES: the shared list's lock is held (workers).
  bool LoadBars(const signals::TStatStock& stock, uint8_t period, TDayList& out);

 protected:
  bool RunWorkers(int period, int kind, const TShowSignalBuffer& table, signals::TQaCalc_DYWQ_WZZF::Shared& shared,
                  TDywqStatProgress* progress) override;

 private:
  friend class TCalcThread_SSXH_WZZF;
  std::mutex list_lock_;
  size_t next_stock_ = 0;
  TDataFile_Min_STK minutes_;
  int requested_threads_ = 2;
  std::mutex run_;
};

// The bar range of a run: from the first bar on or after `begin` (0 when
// begin <= 0) to the first on or after `end`, limited to the last bar (the
// last bar when end <= 0). False when the range is empty.
bool SSXHStatRange(const TDayList& bars, int32_t begin, int32_t end, int32_t& from, int32_t& to);

}  // namespace qa::search
