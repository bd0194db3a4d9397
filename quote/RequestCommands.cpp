/*
 * Carries a stock from a pane's arming to a request. Arm takes the argument and starts the timer,
 * OnTimer calls Run once the delay is over, and Run checks the connection and the repeat interval,
 * then lets the local file decide the start date or whether to ask. Date statistics use no timer,
 * only a time stamp in their command object. Three signal types leave this path for a worker item,
 * which queries on its own thread and stores its result through the host's GUI call.
 */
#include "quote/RequestCommands.h"

#include <cmath>
#include <utility>

#include "core/Log.h"
#include "core/Period.h"
#include "core/StockCode.h"
#include "core/files/DataPaths.h"
#include "core/files/FeatureFiles.h"
#include "core/settings/ConfigFile.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/Text.h"
#include "quote/DataManager.h"
#include "quote/DywqProtocols.h"
#include "quote/DywqRecords.h"
#include "quote/GlobalAccessors.h"
#include "quote/HistoryProtocols.h"
#include "quote/AllProtocols.h"
#include "quote/ReplyCaches.h"
#include "quote/StockListProtocols.h"
#include "quote/StockPools.h"
#include "quote/StockProtocols.h"
#include "core/HookCensus.h"

namespace qa {

namespace {
std::function<int32_t(int32_t)>& LatestDataDateHook() {
  static std::function<int32_t(int32_t)> hook;
  return hook;
}
}  // namespace

void SetLatestDataDateHook(std::function<int32_t(int32_t today)> hook) { LatestDataDateHook() = std::move(hook); }
int32_t LatestDataDate(int32_t today) {
  const auto& hook = LatestDataDateHook();
  return hook ? hook(today) : today;
}

// Two seconds held as a day fraction may come out as 1.9999999; floor alone would give 1, with the
// slack it gives 2.
int64_t WholeSecondsBetween(TDateTime a, TDateTime b) {
  // A millisecond of slack against the rounding of day fractions.
  return static_cast<int64_t>(std::floor((b - a) * 86400.0 + 0.001));
}

// The limit itself is not yet due: with 300, a call after 300 whole seconds is refused and one
// after 301 passes. A refused call leaves stamp alone, so frequent calls do not lengthen the wait.
bool IsDueAfter(TDateTime& stamp, int seconds) {
  const TDateTime now = Now();
  if (stamp != 0 && WholeSecondsBetween(stamp, now) <= seconds) return false;
  stamp = now;
  return true;
}

// ---- timers -----------------------------------------------------------------------------

TCommand_DSQ::TCommand_DSQ() {
  timer_.SetEnabled(false);
  timer_.SetInterval(1000);
  timer_.SetOnTimer([this] { OnTimer(); });
}

// The argument is read here and not kept for the timer, so a later arming replaces both the stock
// and the start of the delay.
void TRequestCommand_SJXY_A::Arm(const IRequestArgument* argument, bool flag) {
  TakeArgument(argument);
  start_ = Now();
  flag_ = flag;
  timer_.SetEnabled(true);
}

// With a delay of 1, a tick 0.4 s after the latest arming counts 0 whole seconds and waits on,
// while one at 1.4 s runs. The timer stops before Run, so each quiet period gives one run.
void TRequestCommand_SJXY_A::OnTimer() {
  if (WholeSecondsBetween(start_, Now()) < delay_) return;
  timer_.SetEnabled(false);
  Run();
}

// ---- signal items of a stock ---------------------------------------------------------------

void TRequestCommand_DYWQ_ZB_A::TakeArgument(const IRequestArgument* argument) {
  if (argument == nullptr) {
    // Code 0 makes Run return at once; text that is no number ends the same way through the
    // default of StrToIntDef.
    code_ = 0;
    return;
  }
  code_ = conv::StrToIntDef(argument->CodeText(), 0);
  period_ = argument->PeriodCode();
  days_ = PeriodDays(period_, argument->CustomDays());
}

void TRequestCommand_DYWQ_ZB_A::Run() {
  if (code_ <= 0 || !host_.IsConnected()) return;
  const bool by_code = Flag();
  // With the flag set, period and days do not count, so a change of period alone does not get past
  // the repeat interval.
  const bool same = by_code ? code_ == last_code_
                            : (code_ == last_code_ && period_ == last_period_ && days_ == last_days_);
  const TDateTime now = Now();
  if (same && last_time_ != 0 && WholeSecondsBetween(last_time_, now) < kRepeatSeconds) return;
  if (!same) {
    last_code_ = code_;
    last_period_ = period_;
    last_days_ = days_;
  }
  last_time_ = now;
  const std::string stk = GetZnjgFileNameOfCode(code_, period_, days_, by_code, false, signal_type_);
  // 0 asks for the whole history; a file already written today needs only the newest data date,
  // passed as both ends of the range.
  const int32_t from = IsFileOfToday(stk) ? LatestDataDate(TodayYmd()) : 0;
  if (signal_type_ == 141 || signal_type_ == 149 || signal_type_ == 150) {
    // The constructor takes a start of 0 as full history and sets the end to the newest data date.
    // It runs here on the GUI thread, so the worker never calls the date hook.
    host_.AddWorkerItem(std::make_unique<TRequestCommand_YJJB_GPC>(host_, signal_type_, from, from, code_));
    return;
  }
  host_.Protocols().DYWQ_ZB_A().Request(0, signal_type_, period_, days_, code_, from, from, 0, by_code, 0);
}

// ---- commands keyed by code text ---------------------------------------------------------------

void TRequestCommand_ZB::TakeArgument(const IRequestArgument* argument) {
  text_.clear();
  if (argument == nullptr) return;
  std::string code = argument->CodeText();
  if (conv::StrToIntDef(code, 0) > 0) text_ = std::move(code);
}

// Only the last code is remembered, so a switch from one stock to another and back passes each
// time. Unlike IsDueAfter, exactly `seconds` is enough.
bool TRequestCommand_ZB::Allow(int seconds) {
  if (text_.empty() || !host_.IsConnected()) return false;
  const TDateTime now = Now();
  if (text_ != last_text_) {
    last_text_ = text_;
  } else if (last_time_ != 0 && WholeSecondsBetween(last_time_, now) < seconds) {
    return false;
  }
  last_time_ = now;
  return true;
}

void TRequestCommand_JHJJ::Run() {
  if (!Allow(60)) return;
  if (IsFileOfToday(GetStkKindFileName(79, text_, false, ""))) return;
  host_.Protocols().STKDATA().Request(0, text_, 79, 0, 0, 0, false);
}

void TRequestCommand_DYWQ_ZQTS::Run() {
  if (!Allow(120)) return;
  const int32_t code = conv::StrToIntDef(text_, 0);
  const int32_t from = IsFileOfToday(GetZqtsFileNameOfCode(code, signal_type_, false)) ? TodayYmd() : 0;
  host_.Protocols().STKDATA().RequestTrend(0, text_, 76, signal_type_, from, from, 0);
}

void TRequestCommand_HLD::Run() {
  if (!Allow(120)) return;
  const int32_t from = IsFileOfToday(GetHldFileName(text_, false)) ? TodayYmd() : 0;
  host_.Protocols().HLD().Request(0, text_, 0, from, from);
}

bool TRequestCommand_YJJB_CALC::Allow(int seconds) {
  // An empty last text never equals the requested code, so the base check sees a new stock and
  // skips the interval. Once a result is held, the 30 seconds apply.
  if (!host_.Protocols().YJJB_CALC().HasResult()) last_text_.clear();
  return TRequestCommand_ZB::Allow(seconds);
}

void TRequestCommand_YJJB_CALC::Run() {
  if (!Allow(30)) return;
  host_.Protocols().YJJB_CALC().Request(0, text_);
}

// ---- date statistics -------------------------------------------------------------------------------

void RunDateStatCommand(IRequestCommandHost& host, TDataCommand_RQTJ& command) {
  // The connection is tested first because IsDueAfter sets the stamp: in the other order, a try
  // while offline would block the next five minutes.
  if (!host.IsConnected() || !IsDueAfter(command.last_run, 300)) return;
  const int32_t date = IsFileOfToday(command.file_name_) ? TodayYmd() : 0;
  host.Protocols().STKDATA().Request(0, "0", command.kind_, date, date, 0, false);
}

void RequestFyStatistics(IRequestCommandHost& host, TDataCommand_FYTJ& command) {
  if (!host.IsConnected() || !IsDueAfter(command.last_run, 300)) return;
  host.Protocols().FYTJ().SetOnReceived(nullptr);
  const int32_t date = IsFileOfToday(GetFyStatFileName()) ? TodayYmd() : 0;
  host.Protocols().FYTJ().Request(0, 0, 0, date, date);
}

// ---- stock-pool signals ------------------------------------------------------------------------------

TRequestCommand_YJJB_GPC::TRequestCommand_YJJB_GPC(IRequestCommandHost& host, uint8_t signal_type, int32_t date_a,
                                                   int32_t date_b, int32_t code)
    : host_(host),
      signal_type_(signal_type),
      code_(code),
      from_(date_b),
      to_(date_a > 0 ? date_a : LatestDataDate(TodayYmd())),
      full_history_(date_b <= 0) {}

// Runs on the worker and touches only its own items until RunOnGui. A failed or empty query
// returns early and leaves the live list and the file as they were.
void TRequestCommand_YJJB_GPC::Run() {
  items_.clear();
  const std::string code_text = FormatCode6(code_);
  const auto ymd_date = [](int32_t ymd) -> TDateTime {
    auto d = conv::YmdToDate(ymd);
    return d ? *d : 0;
  };
  const TDateTime from = ymd_date(from_), to = ymd_date(to_);
  TQaPoolObjects objects;
  std::string error;
  bool ok = false;
  switch (signal_type_) {
    case 141:
      ok = RequestRegionPlusStock(2, from, to, error, objects, code_text);
      break;
    case 150:
      ok = RequestRegionBaseStock(1, from, to, error, objects, code_text);
      break;
    case 149: {
      // The advisor's user identifier is a setting; without one nothing is asked.
      const std::string user = GetSysConfig().IniFile().ReadString("YJJB_GPC", "UserID", "");
      if (user.empty()) return;
      ok = RequestUserStockPoolStock(user, "EQNAO0", code_text, error, objects, true, 0, to, from);
      break;
    }
    default:
      return;
  }
  if (!ok || objects.empty()) return;
  for (const auto& obj : objects) {
    RDataRecord_DYWQ_ZB_A item;
    InitDywqSignalItem(item);
    item.SignalType = signal_type_;
    // 1 is the default; only a region record with a positive value replaces it, so pool records
    // keep 1.
    item.SignalValue = 1;
    TDateTime buy = 0;
    if (const auto* base = dynamic_cast<const TQaRegionBase*>(obj.get())) {
      if (Trim(base->StockCode) != code_text) continue;
      buy = base->BuyDate;
      if (base->SignalValue > 0) item.SignalValue = base->SignalValue;
    } else if (const auto* pool = dynamic_cast<const TQaACPStockPool*>(obj.get())) {
      if (Trim(pool->StockCode) != code_text) continue;
      buy = pool->BuyDate;
    } else {
      continue;
    }
    item.ReportDate = conv::DateToYmd(buy);
    item.ReportTime = conv::TimeToHns(buy);
    items_.push_back(std::move(item));
  }
  // RunOnGui waits for Store, which keeps `this` valid in the call: the item is freed after Run
  // returns.
  if (!items_.empty()) host_.RunOnGui([this] { Store(); });
}

void TRequestCommand_YJJB_GPC::Store() {
  TDataList_DYWQ_ZB_A& list = DataManager().GetStockData_DYWQ_ZB_A()->ListRef();
  const bool same = list.SignalType == signal_type_ && list.DateType == period_ && list.DateDays == days_ &&
                    list.StockCode == code_ && list.MultiRecord == by_code_;
  // The five fields say whose records the shared list holds. If any differs, the list is emptied
  // and relabelled before the merge, or items of two stocks would mix.
  if (!same) {
    list.Clear();
    list.SignalType = signal_type_;
    list.DateType = period_;
    list.DateDays = days_;
    list.StockCode = code_;
    list.MultiRecord = by_code_;
  }
  MergeDywqSignalRecords(list, items_, false);
  // A full query passes false for the fifth argument, as the file check in
  // TRequestCommand_DYWQ_ZB_A::Run does; a query with a start date passes true.
  const std::string path = GetZnjgFileNameOfCode(code_, period_, days_, by_code_, !full_history_, signal_type_);
  // The file gets only this query's items, not the merged list. A failed write is logged and the
  // update is still raised, since the live list already has the items.
  if (!SaveDywqZbAText(path, items_, by_code_)) WriteLog("Stock-pool signals: cannot write " + path);
  host_.Protocols().GPGX().RaiseUpdated();
}

}  // namespace qa

// The hook slots of this file (see core/HookCensus.h).
namespace qa {
namespace {
[[maybe_unused]] const bool kHookSlotsOfRequestCommands = RegisterHookSlots({
    {"LatestDataDateHook", THookOwner::kStartUp, +[] { return static_cast<bool>(LatestDataDateHook()); }, ""},
});
}  // namespace
}  // namespace qa
