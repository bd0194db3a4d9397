// values CODE --pane ID [--period P] [--adjust]
// Prints the values of one pane's lines as the pane computed them: a header
// line naming the lines as the pane's titles do, then one line per displayed
// bar with its key date and the values, TAB-separated, in the units the
// titles show. Unadjusted bars unless --adjust. The bars are those of the
// chart command (ChartData.h); for a minute period the key column is the
// bar's mmddhhmm.
//
// The panes of market statistics, call-auction volumes and traffic lights
// read what they ask for themselves once they show a stock, and the market
// statistics live only in the session's stores: when the stored data give
// such a pane nothing, the command logs in again, shows the pane and waits
// until the answers to its own asks let it compute. A pane that computes in
// other periods only (a day-only pane on a week chart) is said to have no
// data for the period at once.
#include <charconv>
#include <functional>
#include <memory>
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
#include "tools/qa-cli/QuoteSession.h"

namespace qa::cli {
namespace {

using PictureMaker = std::function<std::unique_ptr<TChartPicture>()>;

// The pane's table with a session open: the pane made by `make` sends its own
// asks (at once, or once its request command's delay has passed), the answers
// make it compute again, and the table is taken before the session frees the
// stores it reads. False when no server answers or the answers give nothing.
bool OnlineTable(CliContext& ctx, int pane_id, const PictureMaker& make, TPaneTable& table) {
  QuietContext quiet(ctx);
  QuoteSession session(quiet.Context());
  if (!session.LogIn()) return false;
  std::unique_ptr<TChartPicture> picture;
  // Asked again after a re-login: a new pane asks afresh.
  session.Ask([&] { picture = make(); });
  const bool done = session.WaitFor(
      [&] {
        TStockCalculate* pane = picture ? picture->Chart(0).Pane() : nullptr;
        return pane != nullptr && PaneValueTable(*pane, table);
      },
      QuoteSession::kAnswerTimeoutMs, "no answer gave pane " + std::to_string(pane_id) + " its data");
  // The panes observe the session's stores: they go first.
  picture.reset();
  return done;
}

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
  const PictureMaker make = [&] {
    auto picture = std::make_unique<TChartPicture>(options);
    if (options.Period == kPeriodCustom) picture->Chart(0).SetCustomDays(custom_days);
    picture->SetBars(bars);
    return picture;
  };
  TPaneTable table;
  bool has_table = false, period_data = true;
  {
    const std::unique_ptr<TChartPicture> picture = make();
    TStockCalculate* pane = picture->Chart(0).Pane();
    has_table = pane != nullptr && PaneValueTable(*pane, table);
    period_data = pane == nullptr || PaneHasPeriodData(*pane);
  }
  if (!has_table && !period_data) {
    ctx.err << "qa-cli: pane " << pane_id << " has no data for the period " << PeriodCode(options.Period, custom_days)
            << '\n';
    return kExitFailure;
  }
  if (!has_table && cs.online) has_table = OnlineTable(ctx, pane_id, make, table);
  if (!has_table) {
    ctx.err << "qa-cli: pane " << pane_id << " shows no values for " << FormatCode6(code)
            << ": its data did not arrive\n";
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
