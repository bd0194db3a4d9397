// chart CODE [--period P] [--days N] [--panes ID,ID,...] [--size WxH]
//       [--adjust] --png FILE
// Draws stacked charts of one stock, one per pane type id (default 0,2,3:
// candles, volume, MACD), on one layout, as a K-line view shows them, and
// writes the picture as a PNG. The bars are the stock's local data merged
// with the server's newest bars (ChartData.h), unadjusted unless --adjust;
// a minute period draws the server's minute bars of its length, with the
// day and hours on the axis (exit 1 when no server sends them). Prints the
// PNG's path.
#include <charconv>
#include <ostream>
#include <string>
#include <vector>

#include "chart/ChartPicture.h"
#include "chart/IndicatorParams.h"
#include "chart/StockImage.h"
#include "chart/StockImageProperty.h"
#include "core/Period.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "tools/qa-cli/ChartData.h"
#include "tools/qa-cli/Cli.h"

namespace qa::cli {

int CmdChart(CliContext& ctx, CliArgs args) {
  int32_t code = 0;
  TChartPictureOptions options;
  int32_t custom_days = 10;
  std::string png;
  // A code of another market is written with its prefix ("hk00700").
  const bool other = !args.empty() && IsPrefixedCode(args[0]) && MarketGroupOfCodeText(args[0]).has_value();
  bool ok = !args.empty() && (other || (ParseInt(args[0], code) && code > 0));
  for (size_t i = 1; ok && i < args.size(); ++i) {
    if (TakeChartOption(args, i, options, custom_days, ok)) continue;
    if (args[i] == "--png" && i + 1 < args.size()) {
      png = args[++i];
    } else {
      ok = false;
    }
  }
  if (!ok || png.empty()) {
    ctx.err << "usage: qa-cli [--home DIR] chart CODE [--period P] [--days N] [--panes ID,ID,...] [--size WxH] "
               "[--adjust] --png FILE\n";
    return kExitUsage;
  }

  ChartStock cs;
  TDayList minute_bars;
  const TDayList* bars = &minute_bars;
  if (IsMinutePeriod(options.Period)) {
    if (other) {
      ctx.err << "qa-cli: minute periods are drawn for codes of this market only\n";
      return kExitFailure;
    }
    if (!LoadChartMinuteBars(ctx, code, options.Period, minute_bars)) return kExitFailure;
  } else {
    if (!(other ? LoadOtherChartStock(ctx, args[0], cs) : LoadChartStock(ctx, code, options, custom_days, cs))) return kExitFailure;
    bars = &cs.stock->DayList();
  }
  options.StockCode = other ? args[0] : FormatCode6(code);
  options.IndicatorParams = GlobalIndicatorParams();
  TChartPicture picture(options);
  if (options.Period == kPeriodCustom) {
    for (size_t i = 0; i < picture.ChartCount(); ++i) picture.Chart(i).SetCustomDays(custom_days);
  }
  if (bars->empty()) ctx.err << "qa-cli: " << options.StockCode << " has no day bars\n";
  picture.SetBars(bars);
  picture.Paint();
  if (!picture.SaveToPng(png)) {
    ctx.err << "qa-cli: cannot write " << png << '\n';
    return kExitFailure;
  }
  ctx.out << png << '\n';
  return kExitOk;
}

}  // namespace qa::cli
