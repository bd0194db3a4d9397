// values CODE --pane ID [--period P] [--adjust]
// Prints the values of one pane's lines as the pane computed them: a header
// line naming the lines as the pane's titles do, then one line per displayed
// bar with its key date and the values, TAB-separated, in the units the
// titles show. Unadjusted bars unless --adjust. The bars are those of the
// chart command (ChartData.h); for a minute period the key column is the
// bar's mmddhhmm.
#include <charconv>
#include <ostream>
#include <string>

#include "chart/ChartPicture.h"
#include "chart/IndicatorParams.h"
#include "chart/StockCalculate.h"
#include "chart/StockImage.h"
#include "core/Period.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "tools/qa-cli/ChartData.h"
#include "tools/qa-cli/Cli.h"
#include "tools/qa-cli/PaneValues.h"

namespace qa::cli {
namespace {


}  // namespace

int CmdValues(CliContext& ctx, CliArgs args) {
  int32_t code = 0, pane_id = -1, custom_days = 10;
  TChartPictureOptions options;
  bool ok = !args.empty() && ParseInt(args[0], code) && code > 0;
  for (size_t i = 1; ok && i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool has_value = i + 1 < args.size();
    if (a == "--pane" && has_value) {
      ok = ParseInt(args[++i], pane_id) && pane_id >= 0 && pane_id <= 255;
    } else if (a == "--period" && has_value) {
      ok = ParseChartPeriod(args[++i], options.Period, custom_days);
    } else if (a == "--adjust") {
      options.Adjust = true;
    } else {
      ok = false;
    }
  }
  if (!ok || pane_id < 0) {
    ctx.err << "usage: qa-cli [--home DIR] values CODE --pane ID [--period P] [--adjust]\n";
    return kExitUsage;
  }

  options.PaneTypes = {pane_id};
  ChartStock cs;
  TDayList minute_bars;
  const TDayList* bars = &minute_bars;
  if (IsMinutePeriod(options.Period)) {
    if (!LoadChartMinuteBars(ctx, code, options.Period, minute_bars)) return kExitFailure;
  } else {
    if (!LoadChartStock(ctx, code, options, custom_days, cs)) return kExitFailure;
    bars = &cs.stock->DayList();
  }
  options.StockCode = FormatCode6(code);
  options.IndicatorParams = GlobalIndicatorParams();
  TChartPicture picture(options);
  if (options.Period == kPeriodCustom) picture.Chart(0).SetCustomDays(custom_days);
  picture.SetBars(bars);
  TStockCalculate* pane = picture.Chart(0).Pane();
  TPaneTable table;
  if (pane == nullptr || !PaneValueTable(*pane, table)) {
    ctx.err << "qa-cli: the values of pane " << pane_id << " are not known\n";
    return kExitFailure;
  }
  std::string text = "日期";
  for (const std::string& n : table.names) text += '\t' + n;
  text += '\n';
  for (const auto& row : table.rows) {
    for (size_t i = 0; i < row.size(); ++i) {
      if (i > 0) text += '\t';
      text += row[i];
    }
    text += '\n';
  }
  ctx.out << text;
  ctx.out.flush();
  return ctx.out ? kExitOk : kExitFailure;
}

}  // namespace qa::cli
