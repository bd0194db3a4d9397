// sections CODE [--period P] [--flags N] [--last K]
// Prints the signal sections of one stock as the calculator computes them
// from the local history alone (no server): a header line, then one line per
// bar (the newest K with --last), TAB-separated: the key date, the five
// up-share bytes, the six mid-line fields (start date, start close, upper,
// lower, state code, day count) and the six short-line fields. The flags
// choose the sections computed (default 7: up-share, mid-line, short-line);
// an unflagged section prints what the local files hold. A period other
// than the day computes over the period bars made from the days.
#include <ostream>
#include <string>

#include "core/DayList.h"
#include "core/Period.h"
#include "core/SignalHooks.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "core/files/HistoryChecks.h"
#include "core/files/LocalDataStore.h"
#include "platform/Threads.h"
#include "core/Globals.h"
#include "tools/qa-cli/ChartData.h"
#include "tools/qa-cli/Cli.h"
#include "tools/qa-cli/QuoteSession.h"

namespace qa::cli {

int CmdSections(CliContext& ctx, CliArgs args) {
  int32_t code = 0, flags = calc_flag::kFy | calc_flag::kZx | calc_flag::kDx, last = 0, custom_days = 10;
  uint8_t period = kPeriodDay;
  bool ok = !args.empty() && ParseInt(args[0], code) && code > 0;
  for (size_t i = 1; ok && i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool has_value = i + 1 < args.size();
    if (a == "--period" && has_value) {
      ok = ParseChartPeriod(args[++i], period, custom_days) && !IsMinutePeriod(period);
    } else if (a == "--flags" && has_value) {
      ok = ParseInt(args[++i], flags) && flags >= 0 && flags <= 255;
    } else if (a == "--last" && has_value) {
      ok = ParseInt(args[++i], last) && last > 0;
    } else {
      ok = false;
    }
  }
  if (!ok) {
    ctx.err << "usage: qa-cli [--home DIR] sections CODE [--period P] [--flags N] [--last K]\n";
    return kExitUsage;
  }
  InitLocalDataGlobals();
  QuietContext quiet(ctx);
  // The session loads the stock list as the program does at start; it never
  // connects here.
  QuoteSession session(quiet.Context());
  TStockManager& manager = GetStockManager();
  TStock* stock = manager.FindStockByIntCode(code);
  if (stock == nullptr) stock = manager.AddStockByCode(code, "", 0);
  if (stock == nullptr) {
    ctx.err << "qa-cli: " << code << " names no stock\n";
    return kExitFailure;
  }
  {
    std::lock_guard<CriticalSection> hold(GlobalDataLock());
    (void)stock->LoadAllData();
  }
  if (const std::string error = StkLoadError(code); !error.empty()) {
    ctx.err << "qa-cli: cannot read " << error << '\n';
    return kExitFailure;
  }
  if (stock->DayCount() == 0) {
    ctx.err << "qa-cli: " << FormatCode6(code) << " has no local day history\n";
    return kExitFailure;
  }
  TDayList bars;
  if (period == kPeriodDay) {
    for (const auto& d : stock->DayList()) bars.push_back(std::make_unique<RDataRecord_STK_DAY>(*d));
  } else {
    bars = MakePeriodBars(stock->DayList(), period, period == kPeriodCustom ? custom_days : 1, false, 0);
  }
  if (!CalculateStockSections(code, &bars, static_cast<uint8_t>(flags), 0)) {
    ctx.err << "qa-cli: no signal calculator is installed\n";
    return kExitFailure;
  }
  std::string text = "日期\tFY3\tFY5\tFY6\tFY7\tFY8\tZX起始日期\tZX起始价\tZX上轨\tZX下轨\tZX状态\tZX天数"
                     "\tDX起始日期\tDX起始价\tDX上轨\tDX下轨\tDX状态\tDX天数\n";
  const size_t from = last > 0 && static_cast<size_t>(last) < bars.size() ? bars.size() - static_cast<size_t>(last) : 0;
  for (size_t i = from; i < bars.size(); ++i) {
    const RDataRecord_STK_DAY& d = *bars[i];
    text += std::to_string(d.key_date);
    for (char b : d.fy_status) text += '\t' + std::to_string(static_cast<uint8_t>(b));
    for (int32_t v : d.zx) text += '\t' + std::to_string(v);
    for (int32_t v : d.dx) text += '\t' + std::to_string(v);
    text += '\n';
  }
  ctx.out << text;
  ctx.out.flush();
  return ctx.out ? kExitOk : kExitFailure;
}

}  // namespace qa::cli
