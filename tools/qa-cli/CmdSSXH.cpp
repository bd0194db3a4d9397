// ssxh CODE [--period P] [--mode M]
// Prints the life/death signal bars of one stock as the chart pane "新生死信号"
// (pane type 73) computes and marks them: the pane is made through the
// pane factory, takes the bars the chart and values commands draw (day-based
// periods: the local history with the server's newest bars merged when one
// answers; minute periods: the quote server's bars) and computes over its own ex-rights adjusted period list in the
// chart's last-bar mode, unless --mode gives one (0 final, 1 assume red, 2
// assume green, 3 leave the last bar out). One line a signal bar,
// TAB-separated: index, date, time, kind ("生" life, "死" death), level,
// divergence kind (0 DIF, 1 area); then a count line.
#include <cstdio>
#include <ostream>
#include <string>

#include "chart/ChartPicture.h"
#include "chart/IndicatorParams.h"
#include "chart/StockImage.h"
#include "core/Period.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "signals/CalcSSXH.h"
#include "signals/SSXHPanes.h"
#include "tools/qa-cli/ChartData.h"
#include "tools/qa-cli/Cli.h"

namespace qa::cli {
namespace {

constexpr int kSSXHPaneType = 73;  // " 新生死信号 "

}  // namespace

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
  TChartPictureOptions options;
  options.StockCode = FormatCode6(code);
  options.Period = period;
  options.PaneTypes = {kSSXHPaneType};
  TDayList minute_bars;
  const TDayList* bars = &minute_bars;
  ChartStock cs;
  if (IsMinutePeriod(period)) {
    if (!LoadChartMinuteBars(ctx, code, period, minute_bars)) return kExitFailure;
  } else {
    if (!LoadChartStock(ctx, code, options, custom_days, cs)) return kExitFailure;
    if (cs.stock->DayCount() == 0) {
      ctx.err << "qa-cli: " << FormatCode6(code) << " has no day bars\n";
      return kExitFailure;
    }
    bars = &cs.stock->DayList();
  }
  // The chart pane itself computes the signals: the same lists, the same
  // mode and the same calculation as the pictures it draws.
  options.IndicatorParams = GlobalIndicatorParams();
  TChartPicture picture(options);
  if (period == kPeriodCustom) picture.Chart(0).SetCustomDays(custom_days);
  picture.SetBars(bars);
  auto* pane = dynamic_cast<TStockCalculate_SSXH*>(picture.Chart(0).Pane());
  if (pane == nullptr) {
    ctx.err << "qa-cli: the life/death pane is not installed\n";
    return kExitFailure;
  }
  if (mode >= 0) pane->ComputeSignals(static_cast<SSXHMode>(mode));
  const TSignalTypes_SSXH& types = pane->Signals();
  const TDataRecords_SSXH_C& records = pane->Image().Records();
  const SSXHMode m = pane->LastBarMode();
  const size_t bar_count = pane->SignalList() != nullptr ? pane->SignalList()->size() : 0;
  std::string text;
  int count = 0;
  for (size_t i = 0; i < types.size() && i < records.size(); ++i) {
    if (types[i] == stmNONE) continue;
    const RDataRecords_SSXH_C r = records[i];
    char level[32];
    std::snprintf(level, sizeof level, "%.6f", static_cast<double>(r.level));
    text += std::to_string(i) + '\t' + std::to_string(r.date) + '\t' + std::to_string(r.time) + '\t' +
            (types[i] == stmFANG ? "生" : "死") + '\t' + level + '\t' + std::to_string(int(r.kind)) + '\n';
    ++count;
  }
  text += "ssxh " + FormatCode6(code) + ' ' + PeriodCode(period, custom_days) + " mode " + std::to_string(int(m)) +
          " bars " + std::to_string(bar_count) + " signals " + std::to_string(count) + '\n';
  ctx.out << text;
  ctx.out.flush();
  return ctx.out ? kExitOk : kExitFailure;
}

}  // namespace qa::cli
