// ssxh CODE [--period P] [--mode M]
// Prints the life/death signal bars of one stock as the chart pane computes
// them (DIF test, MACD 9/14/3): day-based periods from the local history,
// minute periods from the quote server's bars. The mode is the chart's
// last-bar mode unless --mode gives one (0 final, 1 assume red, 2 assume
// green, 3 leave the last bar out). One line a signal bar, TAB-separated:
// index, date, time, kind ("生" life, "死" death), level, divergence kind
// (0 DIF, 1 area); then a count line.
#include <cstdio>
#include <ostream>
#include <string>

#include "core/DayList.h"
#include "core/Globals.h"
#include "core/Period.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "core/files/HistoryChecks.h"
#include "core/files/LocalDataStore.h"
#include "platform/Threads.h"
#include "signals/CalcSSXH.h"
#include "tools/qa-cli/ChartData.h"
#include "tools/qa-cli/Cli.h"
#include "tools/qa-cli/QuoteSession.h"

namespace qa::cli {

int CmdSSXH(CliContext& ctx, CliArgs args) {
  int32_t code = 0, custom_days = 10, mode = -1;
  uint8_t period = kPeriodDay;
  bool ok = !args.empty() && ParseInt(args[0], code) && code > 0;
  for (size_t i = 1; ok && i < args.size(); ++i) {
    const bool has_value = i + 1 < args.size();
    if (args[i] == "--period" && has_value) ok = ParseChartPeriod(args[++i], period, custom_days);
    else if (args[i] == "--mode" && has_value) ok = ParseInt(args[++i], mode) && mode >= 0 && mode <= 3;
    else ok = false;
  }
  if (!ok) {
    ctx.err << "usage: qa-cli [--home DIR] ssxh CODE [--period P] [--mode M]\n";
    return kExitUsage;
  }
  TDayList bars;
  if (IsMinutePeriod(period)) {
    if (!LoadChartMinuteBars(ctx, code, period, bars)) return kExitFailure;
  } else {
    InitLocalDataGlobals();
    QuietContext quiet(ctx);
    QuoteSession session(quiet.Context());  // loads the stock list; never connects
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
    if (period == kPeriodDay) {
      for (const auto& d : stock->DayList()) bars.push_back(std::make_unique<RDataRecord_STK_DAY>(*d));
    } else {
      bars = MakePeriodBars(stock->DayList(), period, period == kPeriodCustom ? custom_days : 1, false, 0);
    }
  }
  const SSXHMode m = mode >= 0 ? static_cast<SSXHMode>(mode) : GetSSXHLastBarMode(period, custom_days, 0, 0, bars);
  TOutputList work = NewSSXHWorkList(&bars);
  TDataRecords_SSXH_C records;
  TSignalTypes_SSXH types;
  (void)CalcSSXH(kSSXHDifTest, bars, work, m, -1, -1, SSXHDefaultParams, records, types);
  std::string text;
  int count = 0;
  for (size_t i = 0; i < types.size(); ++i) {
    if (types[i] == stmNONE) continue;
    const RDataRecords_SSXH_C r = records[i];
    char level[32];
    std::snprintf(level, sizeof level, "%.6f", static_cast<double>(r.level));
    text += std::to_string(i) + '\t' + std::to_string(r.date) + '\t' + std::to_string(r.time) + '\t' +
            (types[i] == stmFANG ? "生" : "死") + '\t' + level + '\t' + std::to_string(int(r.kind)) + '\n';
    ++count;
  }
  text += "ssxh " + FormatCode6(code) + ' ' + PeriodCode(period, custom_days) + " mode " + std::to_string(int(m)) +
          " bars " + std::to_string(bars.size()) + " signals " + std::to_string(count) + '\n';
  ctx.out << text;
  ctx.out.flush();
  return ctx.out ? kExitOk : kExitFailure;
}

}  // namespace qa::cli
