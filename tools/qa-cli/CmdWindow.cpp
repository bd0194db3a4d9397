// window message TEXT [--ready]: see WindowMessage below.
//
// window chart CODE [--period P] [--days N] [--panes ID,ID,...] [--size WxH]
//        [--adjust] [--ready] [--headless-png FILE [--mouse X,Y]] [--png FILE]
// Shows the stacked charts of one stock (as `chart` draws them) as chart
// controls on a form: in a window on the desktop when there is a display,
// where the crosshair follows the mouse, Left and Right move the cursor bar
// and Up and Down zoom; closing the window ends the command. With --ready it
// prints "ready WINDOW-ID" once the first paint is on the screen and
// "painted N" after each later one, so a test can wait on lines.
// --headless-png renders the same form headless into FILE instead, after
// moving the mouse to X,Y (form coordinates) when --mouse is given. Without
// a display the command says so and writes the headless picture to the
// --png FILE (default "window-CODE.png").
#include <algorithm>
#include <atomic>
#include <charconv>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "chart/ChartLibrary.h"
#include "chart/ChartPicture.h"
#include "chart/IndicatorParams.h"
#include "chart/StockImage.h"
#include "chart/StockImageProperty.h"
#include "core/Period.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "platform/Loop.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Screen.h"
#include "platform/live/LiveDisplay.h"
#include "tools/qa-cli/ChartData.h"
#include "tools/qa-cli/Cli.h"

namespace qa::cli {
namespace {


bool ParsePair(std::string_view text, char sep, int32_t& a, int32_t& b) {
  const size_t at = text.find(sep);
  return at != std::string_view::npos && ParseInt(text.substr(0, at), a) && ParseInt(text.substr(at + 1), b);
}


// The charts of one stock stacked on a form; the arrow keys move the cursor
// bar and zoom.
class ChartForm : public TForm {
 public:
  ~ChartForm() override {
    // Borrowers first: the first chart owns the shared layout object.
    while (!charts_.empty()) {
      RemoveControl(charts_.back());
      charts_.pop_back();
    }
  }

  ChartForm(TScreen* screen, const TChartPictureOptions& o, int32_t custom_days) : TForm(screen) {
    InitChartLibrary();
    SetBorderStyle(TFormBorderStyle::kSingle);
    SetBounds(0, 0, o.Width, o.Height);
    SetKeyPreview(true);
    const std::vector<int> heights = StackedChartHeights(o.Height, static_cast<int>(o.PaneTypes.size()));
    int top = 0;
    for (size_t i = 0; i < o.PaneTypes.size(); ++i) {
      TStockImage* chart = &Add<TStockImage>(this);
      if (!charts_.empty()) chart->SetLayout(&charts_.front()->LayoutObject());
      chart->SetBounds(0, top, o.Width, heights[i]);
      chart->SetIndicatorParams(o.IndicatorParams);
      chart->SetStockCode(o.StockCode);
      chart->SetPeriod(o.Period);
      chart->SetAdjust(o.Adjust);
      chart->SetShowDateAxis(i + 1 == o.PaneTypes.size());
      chart->SetPaneType(static_cast<uint8_t>(std::clamp(o.PaneTypes[i], 0, 255)));
      if (o.Period == kPeriodCustom) chart->SetCustomDays(custom_days);
      chart->SetCrossMode(true);
      top += heights[i];
      charts_.push_back(chart);
    }
  }

  void SetBars(const TDayList* bars, int32_t visible) {
    for (TStockImage* c : charts_) c->SetBars(bars);
    if (charts_.empty()) return;
    if (visible > 0) charts_.front()->SetVisibleCount(visible);
    charts_.front()->ShowLastBars();
    RedrawAll();
  }

  // The crosshair follows the mouse over every chart, the horizontal line
  // on the chart under it only.
  void TrackMouse(TControl* hit, TPoint screen_pos) {
    auto it = std::find(charts_.begin(), charts_.end(), hit);
    if (it == charts_.end()) return;
    TStockImage& source = **it;
    const int x = screen_pos.x - Left() - source.Left();
    const int y = screen_pos.y - Top() - source.Top();
    for (TStockImage* c : charts_) c->MoveCursorToX(source, x, y);
  }

  void RedrawAll() {
    for (TStockImage* c : charts_) {
      c->Redraw();
      c->Invalidate();
    }
  }

 protected:
  void KeyDown(uint16_t& key, TShiftState shift) override {
    TForm::KeyDown(key, shift);
    if (charts_.empty()) return;
    TStockImage& first = *charts_.front();
    if (key == kVkLeft || key == kVkRight) {
      const int column = std::max(0, first.CursorColumnOrLast() + (key == kVkLeft ? -1 : 1));
      for (TStockImage* c : charts_) c->MoveCursorToColumn(first, column);
      key = 0;
      return;
    } else if (key == kVkUp) {
      first.ZoomIn();
    } else if (key == kVkDown) {
      first.ZoomOut();
    } else {
      return;
    }
    key = 0;
    RedrawAll();
  }

 private:
  std::vector<TStockImage*> charts_;  // the form's children
};

}  // namespace

// window message TEXT [--ready]: a message box shown live (OK button); a
// worker thread calls Synchronize while it shows ("synchronized" is printed
// from the GUI thread), and the pressed button's id is printed at the end
// ("result N").
int WindowMessage(CliContext& ctx, CliArgs args) {
  bool ready = false;
  bool ok = args.size() >= 2;
  for (size_t i = 2; ok && i < args.size(); ++i) ok = args[i] == "--ready" && (ready = true);
  if (!ok) {
    ctx.err << "usage: qa-cli [--home DIR] window message TEXT [--ready]\n";
    return kExitUsage;
  }
  if (MessageLoop::Current() != nullptr || TScreen::Current() != nullptr) {
    ctx.err << "qa-cli: window needs a process without a GUI loop\n";
    return kExitFailure;
  }
  MessageLoop loop;
  std::string why = "no display";
  std::unique_ptr<LiveDisplay> display = WantLiveDisplay() ? LiveDisplay::Open(loop, &why) : nullptr;
  if (!display) {
    ctx.err << "qa-cli: " << why << '\n';
    return kExitFailure;
  }
  TRect desk = display->MonitorRect();
  TScreen screen(desk.Width(), desk.Height());
  std::atomic<bool> worker_done{false};
  std::thread worker;
  bool started = false;
  display->SetOnPresented([&](TCustomForm& f) {
    if (started) return;
    started = true;
    if (ready) ctx.out << "ready " << display->WindowId(f) << std::endl;
    worker = std::thread([&] {
      loop.Synchronize([&] { ctx.out << "synchronized" << std::endl; });
      worker_done = true;
      loop.Wake();
    });
  });
  display->Attach(screen);
  const int result = MessageBox(args[1], "qa-cli", kMbOk);
  if (worker.joinable()) {
    loop.ServeSynchronizeUntil([&] { return worker_done.load(); });
    worker.join();
  }
  ctx.out << "result " << result << std::endl;
  return kExitOk;
}

int CmdWindow(CliContext& ctx, CliArgs args) {
  if (!args.empty() && args[0] == "message") return WindowMessage(ctx, args);
  if (!args.empty() && args[0] == "main") return CmdWindowMain(ctx, args.subspan(1));
  int32_t code = 0;
  TChartPictureOptions options;
  int32_t custom_days = 10;
  std::string headless_png, png;
  bool ready = false, mouse = false;
  int32_t mouse_x = 0, mouse_y = 0;
  bool ok = args.size() >= 2 && args[0] == "chart" && ParseInt(args[1], code) && code > 0;
  for (size_t i = 2; ok && i < args.size(); ++i) {
    if (TakeChartOption(args, i, options, custom_days, ok)) continue;
    const std::string& a = args[i];
    const bool has_value = i + 1 < args.size();
    if (a == "--ready") {
      ready = true;
    } else if (a == "--headless-png" && has_value) {
      headless_png = args[++i];
    } else if (a == "--png" && has_value) {
      png = args[++i];
    } else if (a == "--mouse" && has_value) {
      ok = ParsePair(args[++i], ',', mouse_x, mouse_y);
      mouse = true;
    } else {
      ok = false;
    }
  }
  if (!ok) {
    ctx.err << "usage: qa-cli [--home DIR] window chart CODE [--period P] [--days N] [--panes ID,ID,...] "
               "[--size WxH] [--adjust] [--ready] [--headless-png FILE [--mouse X,Y]] [--png FILE]\n";
    return kExitUsage;
  }
  if (MessageLoop::Current() != nullptr || TScreen::Current() != nullptr) {
    ctx.err << "qa-cli: window needs a process without a GUI loop\n";
    return kExitFailure;
  }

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

  MessageLoop loop;
  std::unique_ptr<LiveDisplay> display;
  if (headless_png.empty()) {
    std::string why = "no display";
    if (WantLiveDisplay()) display = LiveDisplay::Open(loop, &why);
    if (!display) {
      if (png.empty()) png = "window-" + options.StockCode + ".png";
      ctx.err << "qa-cli: " << why << "; writing the picture to " << png << '\n';
      headless_png = png;
    }
  }
  TRect desk = display ? display->MonitorRect() : TRect{0, 0, 1920, 1080};
  TScreen screen(desk.Width(), desk.Height());
  int result = kExitOk;
  {
    ChartForm form(&screen, options, custom_days);
    form.SetCaption(options.StockCode);
    screen.SetMainForm(&form);
    screen.SetInputObserver([&form](EventType type, TControl* hit, TPoint pos) {
      if (type == EventType::kMouseMove) form.TrackMouse(hit, pos);
    });
    form.SetBars(bars, options.VisibleCount);
    form.Show();
    form.RedrawAll();
    if (!display) {
      if (mouse) screen.MouseMove(form.Left() + mouse_x, form.Top() + mouse_y);
      loop.PumpUntilIdle();
      screen.UpdateAll();
      if (!form.Surface().SaveToPng(headless_png)) {
        ctx.err << "qa-cli: cannot write " << headless_png << '\n';
        result = kExitFailure;
      } else {
        ctx.out << headless_png << '\n';
      }
    } else {
      int presents = 0;
      display->SetOnPresented([&](TCustomForm& f) {
        if (&f != &form || !ready) return;
        if (presents++ == 0) {
          ctx.out << "ready " << display->WindowId(form) << std::endl;
        } else {
          ctx.out << "painted " << presents - 1 << std::endl;
        }
      });
      display->Attach(screen);
      loop.Run();
    }
  }
  loop.PumpUntilIdle();
  return result;
}

}  // namespace qa::cli
