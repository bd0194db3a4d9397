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
namespace {

constexpr int kMaxSide = 10000;

bool ParseInt(std::string_view text, int32_t& out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && p == end;
}

bool ParseIds(std::string_view text, std::vector<int>& ids) {
  ids.clear();
  while (!text.empty()) {
    const size_t comma = text.find(',');
    int32_t id = 0;
    if (!ParseInt(text.substr(0, comma), id) || id < 0 || id > 255) return false;
    ids.push_back(id);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return !ids.empty() && ids.size() <= 16;
}

bool ParseSize(std::string_view text, int& w, int& h) {
  const size_t x = text.find('x');
  int32_t a = 0, b = 0;
  if (x == std::string_view::npos || !ParseInt(text.substr(0, x), a) || !ParseInt(text.substr(x + 1), b)) return false;
  if (a < 100 || b < 100 || a > kMaxSide || b > kMaxSide) return false;
  w = a;
  h = b;
  return true;
}

}  // namespace

int CmdChart(CliContext& ctx, CliArgs args) {
  int32_t code = 0;
  TChartPictureOptions options;
  int32_t custom_days = 10;
  std::string png;
  // A code of another market is written with its prefix ("hk00700").
  const bool other = !args.empty() && IsPrefixedCode(args[0]) && MarketGroupOfCodeText(args[0]).has_value();
  bool ok = !args.empty() && (other || (ParseInt(args[0], code) && code > 0));
  for (size_t i = 1; ok && i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool has_value = i + 1 < args.size();
    if (a == "--period" && has_value) {
      ok = ParseChartPeriod(args[++i], options.Period, custom_days);
    } else if (a == "--days" && has_value) {
      ok = ParseInt(args[++i], options.VisibleCount) && options.VisibleCount >= kMinVisibleCount &&
           options.VisibleCount <= kMaxVisibleCount;
    } else if (a == "--panes" && has_value) {
      ok = ParseIds(args[++i], options.PaneTypes);
    } else if (a == "--size" && has_value) {
      ok = ParseSize(args[++i], options.Width, options.Height);
    } else if (a == "--adjust") {
      options.Adjust = true;
    } else if (a == "--png" && has_value) {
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
    if (!(other ? LoadOtherChartStock(ctx, args[0], cs) : LoadChartStock(ctx, code, cs))) return kExitFailure;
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
