// chart CODE [--period P] [--days N] [--panes ID,ID,...] [--size WxH]
//       [--adjust] [--events FILE] --png FILE
// Draws stacked charts of one stock, one per pane type id (default 0,2,3:
// candles, volume, MACD), on one layout, as a K-line view shows them, and
// writes the picture as a PNG. The bars are the stock's local data merged
// with the server's newest bars (ChartData.h), unadjusted unless --adjust;
// a minute period draws the server's minute bars of its length, with the
// day and hours on the axis (exit 1 when no server sends them). Prints the
// PNG's path.
//
// --events runs an event script (GuiScript.h) against the charts shown on a
// headless form, with three more lines: "tool N" chooses drawing tool N on
// every chart (1 line, 2 horizontal, 3 percentage, 4 golden ratio, 5
// clears the lines, 0 none) and shows the cross cursor while one is chosen;
// "page N" pages N screens right (negative: left); "zoom N" zooms in N
// steps (negative: out). The right-button interval selection is on; a
// selection taken is printed as "interval CODE START_DATE START_TIME
// END_DATE END_TIME". The PNG shows the form as it ends, drawings included.
#include <charconv>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "chart/ChartItems.h"
#include "chart/ChartPicture.h"
#include "chart/IndicatorParams.h"
#include "chart/StockImage.h"
#include "chart/StockImageProperty.h"
#include "core/Log.h"
#include "core/Period.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Loop.h"
#include "platform/Text.h"
#include "platform/gfx/Application.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Screen.h"
#include "tools/qa-cli/ChartData.h"
#include "tools/qa-cli/Cli.h"
#include "tools/qa-cli/GuiScript.h"

namespace qa::cli {
namespace {

// A chart line of the script ("tool", "page", "zoom"); false when the line
// is none of them. `ok` is false on a bad argument.
bool RunChartLine(TChartPicture& picture, TScreen& screen, std::string_view line, bool& ok) {
  const size_t blank = line.find(' ');
  const std::string_view word = line.substr(0, blank);
  if (word != "tool" && word != "page" && word != "zoom") return false;
  int32_t n = 0;
  ok = blank != std::string_view::npos && ParseInt(Trim(line.substr(blank + 1)), n);
  if (!ok || picture.ChartCount() == 0) return true;
  TStockImage& owner = picture.Chart(0);
  if (word == "tool") {
    ok = n >= kToolNone && n <= kToolClearAll;
    if (!ok) return true;
    for (size_t i = 0; i < picture.ChartCount(); ++i) picture.Chart(i).SetDrawTool(n);
    screen.SetCursor(n >= kToolLine && n <= kToolGolden ? kCrCross : kCrDefault);
    return true;
  }
  for (int32_t k = 0; k < (n < 0 ? -n : n); ++k) {
    if (word == "page") {
      n > 0 ? owner.PageRight() : owner.PageLeft();
    } else {
      n > 0 ? owner.ZoomIn() : owner.ZoomOut();
    }
  }
  picture.Paint();
  return true;
}

// Runs the script on the charts shown on a headless form, prints the
// interval selections taken and writes the form's picture.
int RunChartEvents(CliContext& ctx, TChartPictureOptions options, int32_t custom_days, const TDayList* bars,
                   const std::string& events, const std::string& png) {
  if (MessageLoop::Current() != nullptr || TScreen::Current() != nullptr) {
    ctx.err << "qa-cli: chart --events needs a process without a GUI loop\n";
    return kExitFailure;
  }
  std::ifstream in(events);
  if (!in) {
    ctx.err << "qa-cli: cannot read " << events << '\n';
    return kExitFailure;
  }
  FakeClock clock(conv::EncodeDate(2024, 1, 2) + 9.5 / 24, 1000);
  ScopedClock scoped_clock(clock);
  MessageLoop loop;
  // A handler that raises is stopped at the dispatch: the program log and
  // the error output get its text and the script goes on.
  loop.SetExceptionHandler([&ctx](const std::string& text) {
    WriteLog(text);
    ctx.err << "qa-cli: " << text << '\n';
  });
  TScreen screen(options.Width + 100, options.Height + 100);
  TApplication app(&screen, &loop);
  DialogScript dialogs;
  dialogs.SetOnUnscripted([&ctx](const std::string& what) { ctx.err << "qa-cli: unanswered " << what << '\n'; });
  int result = kExitOk;
  {
    TForm form(&screen);
    form.SetBounds(0, 0, options.Width, options.Height);
    options.Parent = &form;
    form.Show();
    {
      TChartPicture picture(options);
      for (size_t i = 0; i < picture.ChartCount(); ++i) {
        TStockImage& chart = picture.Chart(i);
        if (options.Period == kPeriodCustom) chart.SetCustomDays(custom_days);
        chart.IntervalSelection().Enabled = true;
      }
      picture.SetBars(bars);
      picture.Paint();
      loop.PumpUntilIdle();
      GuiScriptContext script{screen, loop, form, ctx.out, ctx.err, &dialogs};
      std::string line;
      int number = 0;
      while (result == kExitOk && std::getline(in, line)) {
        ++number;
        const std::string body = line.substr(0, line.find('#'));
        const std::string_view text = Trim(body);
        bool ok = true;
        if (RunChartLine(picture, screen, text, ok)) {
          loop.PumpUntilIdle();
          if (!ok) {
            ctx.err << "qa-cli: " << events << ':' << number << ": bad line: " << text << '\n';
            result = kExitFailure;
          }
          continue;
        }
        if (!RunGuiScriptLine(script, line, number)) result = kExitFailure;
      }
      if (dialogs.Unscripted() > 0) result = kExitFailure;
      for (size_t i = 0; i < picture.ChartCount(); ++i) {
        RDataRecord_KXQJTJ s;
        if (!picture.Chart(i).IntervalSelection().TakeSelection(s)) continue;
        ctx.out << "interval " << s.Code << ' ' << s.StartDate << ' ' << s.StartTime << ' ' << s.EndDate << ' '
                << s.EndTime << '\n';
      }
      screen.UpdateAll();
      if (result == kExitOk && !SaveFormPicture(screen, form, png)) {
        ctx.err << "qa-cli: cannot write " << png << '\n';
        result = kExitFailure;
      }
    }
  }
  loop.PumpUntilIdle();
  if (result == kExitOk) ctx.out << png << '\n';
  return result;
}

}  // namespace

int CmdChart(CliContext& ctx, CliArgs args) {
  int32_t code = 0;
  TChartPictureOptions options;
  int32_t custom_days = 10;
  std::string png, events;
  // A code of another market is written with its prefix ("hk00700").
  const bool other = !args.empty() && IsPrefixedCode(args[0]) && MarketGroupOfCodeText(args[0]).has_value();
  bool ok = !args.empty() && (other || (ParseInt(args[0], code) && code > 0));
  for (size_t i = 1; ok && i < args.size(); ++i) {
    if (TakeChartOption(args, i, options, custom_days, ok)) continue;
    if (args[i] == "--png" && i + 1 < args.size()) {
      png = args[++i];
    } else if (args[i] == "--events" && i + 1 < args.size()) {
      events = args[++i];
    } else {
      ok = false;
    }
  }
  if (!ok || png.empty()) {
    ctx.err << "usage: qa-cli [--home DIR] chart CODE [--period P] [--days N] [--panes ID,ID,...] [--size WxH] "
               "[--adjust] [--events FILE] --png FILE\n";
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
  if (bars->empty()) ctx.err << "qa-cli: " << options.StockCode << " has no day bars\n";
  if (!events.empty()) return RunChartEvents(ctx, options, custom_days, bars, events, png);
  TChartPicture picture(options);
  if (options.Period == kPeriodCustom) {
    for (size_t i = 0; i < picture.ChartCount(); ++i) picture.Chart(i).SetCustomDays(custom_days);
  }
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
