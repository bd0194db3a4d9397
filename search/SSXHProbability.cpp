/*
 * Collects life or death signals over a list of stocks and writes a pair of text tables per chosen
 * period. Execute takes the periods in turn and holds run_ throughout, so runs on one calculator
 * do not overlap. RunWorkers starts the threads, whose workers draw stocks from the owner's shared
 * cursor next_stock_, load the bars and feed the hits bar by bar into a collector. Signal types
 * come from CalcSSXHTypesDefault and can be narrowed by a days condition.
 */
#include "search/SSXHProbability.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

#include "core/DayList.h"
#include "core/Log.h"
#include "core/Period.h"
#include "platform/Files.h"
#include "quote/DywqStatLists.h"
#include "quote/outside/DywqDll.h"
#include "signals/CalcSSXH.h"

namespace qa::search {

using signals::TQaCalc_DYWQ_WZZF;
using signals::TStatStock;

// Turns the dates into inclusive bar indexes; bars must ascend by key date. A date of 0 or less
// leaves that side open. With bars of dates 10, 20 and 30, begin 15 and end 20 give from 1 and to
// 1; begin 31 gives false, as does an empty list.
bool SSXHStatRange(const TDayList& bars, int32_t begin, int32_t end, int32_t& from, int32_t& to) {
  const int32_t n = static_cast<int32_t>(bars.size());
  // A bar of the date with a time sorts after the date itself: the first
  // bar whose key date is not before the date.
  const auto first_at = [&](int32_t date) {
    const auto it = std::lower_bound(bars.begin(), bars.end(), date,
                                     [](const auto& r, int32_t d) { return r->key_date < d; });
    return static_cast<int32_t>(it - bars.begin());
  };
  from = begin > 0 ? first_at(begin) : 0;
  if (from >= n) return false;
  to = end > 0 ? std::min(first_at(end), n - 1) : n - 1;
  return to >= from;
}

// ---- the worker -----------------------------------------------------------------------------

TCalcThread_SSXH_WZZF::TCalcThread_SSXH_WZZF(TCalc_SSXH_GLTJ& owner, TQaCalc_DYWQ_WZZF::Shared& shared,
                                             uint8_t sought, uint8_t period)
    : owner_(owner), collector_(shared), sought_(sought), period_(period) {}

// Handles one stock and returns false only when the list is used up; a stock that throws while
// loading or computing is logged and still counts as handled. Loading stays under the lock because
// loader_ and minutes_ belong to the owner that the workers share.
bool TCalcThread_SSXH_WZZF::DoExecute() {
  TStatStock stock;
  TDayList bars;
  {
    std::lock_guard lock(owner_.list_lock_);
    if (owner_.next_stock_ >= owner_.Stocks().size()) return false;
    stock = owner_.Stocks()[owner_.next_stock_++];
    try {
      (void)owner_.LoadBars(stock, period_, bars);
    } catch (const std::exception& e) {
      WriteLog("TCalcThread_SSXH_WZZF.DoExecute " + stock.code_text + " " + e.what());
      bars.clear();
    }
  }
  try {
    if (!bars.empty()) ComputeBars(stock.code, bars);
  } catch (const std::exception& e) {
    WriteLog("TCalcThread_SSXH_WZZF.DoExecute " + stock.code_text + " " + e.what());
  }
  // Also reached after an early return or exception in ComputeBars, before the local bars goes
  // away.
  collector_.Reset(0, nullptr, -1, -1);
  return true;
}

void TCalcThread_SSXH_WZZF::ComputeBars(int32_t code, TDayList& bars) {
  int32_t from = 0, to = 0;
  if (!SSXHStatRange(bars, owner_.BeginDate(), owner_.EndDate(), from, to)) return;
  if (!CalcSSXHTypesDefault(kSSXHDifTest, bars, from, to, kSSXHFinal, types_)) return;
  const int32_t days = sought_ == 2 ? owner_.DeathDays : owner_.LifeDays;
  // With days at 0 the type alone decides. Otherwise only the sought side's parameter is set:
  // sought 2 with DeathDays 5 gives first 0 and second 5.
  const bool condition = days > 0;
  if (condition) {
    // gdd_day[0] serves as the result flag, nonzero meaning the condition is met, so old values
    // must go first.
    for (auto& b : bars) b->gdd_day[0] = 0;
    TSignalPosition_SSXH position;
    position.Parameters()->first = sought_ == 1 ? days : 0;
    position.Parameters()->second = sought_ == 2 ? days : 0;
    TSignalCalc_DYWQ calc(bars, 49, period_, 0, false, 0);
    if (!calc.RunWithPositions(49, bars, from, to, &position, 0)) {
      // Without the library no bar meets the condition.
      for (auto& b : bars) b->gdd_day[0] = 0;
    }
  }
  collector_.Reset(code, &bars, from, to);
  for (int32_t i = from; i <= to; ++i) {
    collector_.SetPositionValue(i);
    collector_.SetSignalCode(0);
    const size_t k = static_cast<size_t>(i);
    if (k < types_.size() && types_[k] == sought_ && (!condition || bars[k]->gdd_day[0] != 0)) {
      collector_.SetSignalCode(1);
    }
  }
  collector_.Reset(0, nullptr, -1, -1);  // the stock's records go to the shared lists
}

// ---- the calculator -------------------------------------------------------------------------

TCalc_SSXH_GLTJ::TCalc_SSXH_GLTJ() { SetThreadCount(2); }

// Keeps the number as asked, so that Execute can refuse one below 1 whatever the base makes of it.
void TCalc_SSXH_GLTJ::SetThreadCount(int n) {
  requested_threads_ = n;
  TQaCalc_DYWQ_GLTJ_Base::SetThreadCount(n);
}

// Periods 0 to 2 are built from daily bars, 4 to 8 come from the minute data; other periods leave
// out empty and return false.
bool TCalc_SSXH_GLTJ::LoadBars(const TStatStock& stock, uint8_t period, TDayList& out) {
  out.clear();
  if (period <= 2) {
    TDayList days;
    (void)(loader_ ? loader_(stock, days) : signals::LoadStatDaysFromFiles(stock, days));
    if (days.empty()) return false;
    out = MakePeriodBars(days, period, 1, false, 0);
  } else if (period >= 4 && period <= 8) {
    minutes_.LoadStock(stock.code, period, out);
  }
  return !out.empty();
}

bool TCalc_SSXH_GLTJ::RunWorkers(int period, int kind, const TShowSignalBuffer& /*table*/,
                                 TQaCalc_DYWQ_WZZF::Shared& shared, TDywqStatProgress* progress) {
  // Kind 1 is the high list: death signals; the low list counts life
  // signals.
  const uint8_t sought = kind == kDywqStatKindHigh ? 2 : 1;
  // Each call walks the whole stock list again; no worker has started yet, so the cursor is reset
  // without the lock.
  next_stock_ = 0;
  std::vector<std::unique_ptr<TCalcThread_SSXH_WZZF>> workers;
  for (int i = 0; i < ThreadCount(); ++i) {
    workers.push_back(std::make_unique<TCalcThread_SSXH_WZZF>(*this, shared, sought, static_cast<uint8_t>(period)));
  }
  std::atomic<bool> never{false};
  const std::atomic<bool>* stop = progress != nullptr ? &progress->stop : &never;
  std::vector<std::thread> threads;
  for (auto& w : workers) {
    threads.emplace_back([&w, stop, progress] {
      // One stock per step so that progress counts stocks.
      while (!stop->load()) {
        if (!w->DoExecute()) return;
        if (progress != nullptr) progress->done.fetch_add(1);
      }
    });
  }
  for (std::thread& t : threads) t.join();
  return !stop->load();
}

std::string TCalc_SSXH_GLTJ::LifeFile(uint8_t period) const {
  return FilePath + FileName + "_生命_" + std::string(PeriodShortName(period)) + ".xls";
}

std::string TCalc_SSXH_GLTJ::DeathFile(uint8_t period) const {
  return FilePath + FileName + "_死亡_" + std::string(PeriodShortName(period)) + ".xls";
}

bool TCalc_SSXH_GLTJ::Execute(TDywqStatProgress* progress) {
  if (PeriodSet == 0 || requested_threads_ < 1 || FilePath.empty() || FileName.empty()) return false;
  std::unique_lock run(run_);
  if (stocks_.empty()) PrepareStocks();
  // Bit k selects period k: PeriodSet 5 runs periods 0 and 2. Tables already written stay when a
  // later period stops or fails.
  for (uint8_t k = 0; k < 16; ++k) {
    if ((PeriodSet & (1u << k)) == 0) continue;
    if (progress != nullptr && progress->stop.load()) return false;
    TItemList_DYWQ_GLTJ pair;
    bool ok = false;
    try {
      ok = CalcTables(pair, progress, k);
    } catch (const std::exception& e) {
      WriteLog(std::string("TCalc_SSXH_GLTJ.Execute出现错误：") + e.what());
      ok = false;
    }
    if (!ok || (progress != nullptr && progress->stop.load())) return false;
    // Both tables or neither.
    const std::string death = DeathFile(k), life = LifeFile(k);
    // The temporaries sit in the target's own folder, so the rename stays within it; no target is
    // touched until both are saved.
    const std::string death_temp = JoinPath(ExtractFileDir(death), OwnTempFileName(ExtractFileName(death)));
    const std::string life_temp = JoinPath(ExtractFileDir(life), OwnTempFileName(ExtractFileName(life)));
    const bool written = pair.SaveToTextFiles(death_temp, life_temp) && RenameFileAt(death_temp, death) &&
                         RenameFileAt(life_temp, life);
    (void)DeleteFileAt(death_temp);
    (void)DeleteFileAt(life_temp);
    if (!written) {
      WriteLog("TCalc_SSXH_GLTJ.Execute出现错误：" + life + " cannot be written");
      return false;
    }
  }
  return true;
}

}  // namespace qa::search
