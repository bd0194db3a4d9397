// view KIND [ARGS] [--size WxH] [--settle MS] [--events FILE]
//      [--click X,Y[,dbl|right]] [--drag X1,Y1,X2,Y2] [--keys K,...] [--dump] [--texts]
//      [--export FILE] [--stable-fonts] (--png FILE | --live [--ready])
//
// Builds one view of the display area (ViewKinds.h) on a form of WxH
// (default 1280x800) at the screen's top-left corner, with the global
// colour block the settings give. Headless (--png), time is a fake clock:
// the loop settles (the clock moves on MS milliseconds, default 3500, at
// most 30000), the event script runs (GuiScript.h; --click, --drag and
// --keys add lines after the file's, in form coordinates), the loop
// settles again, --dump prints the view's state lines, --export writes its
// export file, and the form's picture goes to FILE, whose path is printed
// last. --live shows the form in a window on the desktop instead, until it
// is closed; with --ready it prints "ready WINDOW-ID" after the first paint
// and "painted N" after each later one. Arguments the command does not know
// belong to the kind.
#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "chart/IndicatorParams.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Loop.h"
#include "platform/gfx/Application.h"
#include "platform/gfx/CairoCanvas.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Fonts.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Screen.h"
#include "platform/live/LiveDisplay.h"
#include "tools/qa-cli/Cli.h"
#include "tools/qa-cli/GuiScript.h"
#include "tools/qa-cli/ViewKinds.h"

namespace qa::cli {
namespace {

constexpr int32_t kDefaultSettleMs = 3500;
constexpr int32_t kMaxSettleMs = 30000;

struct ViewOptions {
  const ViewKind* kind = nullptr;
  std::vector<std::string> kind_args;
  int32_t width = 1280;
  int32_t height = 800;
  int32_t settle_ms = kDefaultSettleMs;
  std::string events;
  std::vector<std::string> script;  // lines from --click, --drag, --keys
  bool dump = false;
  bool texts = false;  // --texts: the paint's texts as "text L T STRING"
  std::string export_file;
  std::string png;
  bool live = false;
  bool ready = false;
  bool stable_fonts = false;
};

std::vector<std::string> SplitComma(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(',', start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

bool AllInts(const std::vector<std::string>& parts, size_t n) {
  int32_t v = 0;
  if (parts.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (!ParseInt(parts[i], v)) return false;
  }
  return true;
}

// --click X,Y[,dbl|right] as a script line.
bool ClickLine(const std::string& value, std::string& line) {
  const std::vector<std::string> p = SplitComma(value);
  if (!AllInts(p, 2) || p.size() > 3) return false;
  const std::string xy = p[0] + " " + p[1];
  if (p.size() == 2) {
    line = "click " + xy;
  } else if (p[2] == "dbl") {
    line = "dblclick " + xy;
  } else if (p[2] == "right") {
    line = "rclick " + xy;
  } else {
    return false;
  }
  return true;
}

bool ParseOptions(CliArgs args, ViewOptions& o, std::string& error) {
  if (args.empty()) return false;
  o.kind = FindViewKind(args[0]);
  if (o.kind == nullptr) {
    error = "unknown view kind " + args[0];
    return false;
  }
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool has_value = i + 1 < args.size();
    if (a == "--size" && has_value) {
      const std::string& v = args[++i];
      const size_t x = v.find('x');
      if (x == std::string::npos || !ParseInt(v.substr(0, x), o.width) || !ParseInt(v.substr(x + 1), o.height) ||
          o.width < 100 || o.height < 100 || o.width > 8000 || o.height > 8000) {
        error = "--size needs WxH (100..8000 each)";
        return false;
      }
    } else if (a == "--settle" && has_value) {
      if (!ParseInt(args[++i], o.settle_ms) || o.settle_ms < 0) {
        error = "--settle needs milliseconds";
        return false;
      }
      o.settle_ms = std::min(o.settle_ms, kMaxSettleMs);
    } else if (a == "--events" && has_value) {
      o.events = args[++i];
    } else if (a == "--click" && has_value) {
      std::string line;
      if (!ClickLine(args[++i], line)) {
        error = "--click needs X,Y[,dbl|right]";
        return false;
      }
      o.script.push_back(line);
    } else if (a == "--drag" && has_value) {
      const std::vector<std::string> p = SplitComma(args[++i]);
      if (!AllInts(p, 4) || p.size() != 4) {
        error = "--drag needs X1,Y1,X2,Y2";
        return false;
      }
      o.script.push_back("drag " + p[0] + " " + p[1] + " " + p[2] + " " + p[3]);
    } else if (a == "--keys" && has_value) {
      for (const std::string& k : SplitComma(args[++i])) o.script.push_back("key " + k);
    } else if (a == "--texts") {
      o.texts = true;
    } else if (a == "--dump") {
      o.dump = true;
    } else if (a == "--export" && has_value) {
      o.export_file = args[++i];
    } else if (a == "--png" && has_value) {
      o.png = args[++i];
    } else if (a == "--live") {
      o.live = true;
    } else if (a == "--ready") {
      o.ready = true;
    } else if (a == "--stable-fonts") {
      o.stable_fonts = true;
    } else {
      o.kind_args.push_back(a);
    }
  }
  if (o.png.empty() == !o.live) {
    error = "give one of --png FILE and --live";
    return false;
  }
  return true;
}

void PrintViewUsage(std::ostream& err, const std::string& error) {
  if (!error.empty()) err << "qa-cli: " << error << '\n';
  err << "usage: qa-cli [--home DIR] view KIND [ARGS] [--size WxH] [--settle MS] [--events FILE]\n"
         "         [--click X,Y[,dbl|right]] [--drag X1,Y1,X2,Y2] [--keys K,...] [--dump] [--texts] [--export FILE]\n"
         "         (--png FILE | --live [--ready])\n"
         "kinds:\n";
  for (const ViewKind& k : ViewKinds()) err << "  " << k.name << ' ' << k.args << "  " << k.summary << '\n';
}

// The form the view sits on, at the screen's top-left corner so that form
// and screen coordinates agree.
void SetUpForm(TForm& form, const ViewOptions& o) {
  form.SetBorderStyle(TFormBorderStyle::kSingle);
  form.SetBounds(0, 0, o.width, o.height);
  form.SetCaption(std::string(o.kind->name));
}

int RunHeadless(CliContext& ctx, const ViewOptions& o) {
  FakeClock clock(conv::EncodeDate(2024, 1, 2) + 9.5 / 24, 1000);
  ScopedClock scoped_clock(clock);
  ScopedStableFontMetrics fonts(o.stable_fonts);
  // --texts prints the texts of the paint: kept from the first paint on.
  SetKeepTextMarks(o.texts);
  MessageLoop loop;
  TScreen screen(std::max(o.width, 1024), std::max(o.height, 768));
  TApplication app(&screen, &loop);
  app.SetTitle("澜岳丰盈大趋势炒股软件 V1.0 2026 ");
  DialogScript dialogs;
  dialogs.SetOnUnscripted([&ctx](const std::string& what) { ctx.err << "qa-cli: unanswered " << what << '\n'; });
  int result = kExitOk;
  {
    TForm form(&screen);
    SetUpForm(form, o);
    screen.SetMainForm(&form);
    ViewBuildContext build{form, GlobalIndicatorParams(), ctx.out, ctx.err};
    std::string error;
    std::unique_ptr<CliView> view = o.kind->build(build, o.kind_args, error);
    if (!view) {
      PrintViewUsage(ctx.err, error);
      return kExitUsage;
    }
    form.Show();
    loop.PumpUntilIdle();
    (void)loop.AdvanceClock(o.settle_ms);
    GuiScriptContext script{screen, loop, form, ctx.out, ctx.err, &dialogs};
    bool ok = o.events.empty() || RunGuiScriptFile(script, o.events);
    for (size_t i = 0; ok && i < o.script.size(); ++i) {
      ok = RunGuiScriptLine(script, o.script[i], static_cast<int>(i) + 1);
    }
    if (!ok || dialogs.Unscripted() > 0) return kExitFailure;
    (void)loop.AdvanceClock(o.settle_ms);
    if (o.dump) view->Dump(ctx.out);
    if (!o.export_file.empty()) {
      if (!view->Export(o.export_file, error)) {
        ctx.err << "qa-cli: " << error << '\n';
        result = kExitFailure;
      } else {
        ctx.out << o.export_file << '\n';
      }
    }
    screen.UpdateAll();
    TCustomForm* pictured = view->PictureForm() != nullptr ? view->PictureForm() : &form;
    if (o.texts) PrintFormTexts(ctx.out, *pictured);
    if (!SaveFormPicture(screen, *pictured, o.png)) {
      ctx.err << "qa-cli: cannot write " << o.png << '\n';
      result = kExitFailure;
    } else {
      ctx.out << o.png << '\n';
    }
    view.reset();  // the view goes before its form
  }
  loop.PumpUntilIdle();
  return result;
}

int RunLive(CliContext& ctx, const ViewOptions& o) {
  MessageLoop loop;
  std::string why = "no display";
  std::unique_ptr<LiveDisplay> display = WantLiveDisplay() ? LiveDisplay::Open(loop, &why) : nullptr;
  if (!display) {
    ctx.err << "qa-cli: " << why << '\n';
    return kExitFailure;
  }
  const TRect desk = display->MonitorRect();
  TScreen screen(desk.Width(), desk.Height());
  {
    TForm form(&screen);
    SetUpForm(form, o);
    screen.SetMainForm(&form);
    ViewBuildContext build{form, GlobalIndicatorParams(), ctx.out, ctx.err};
    std::string error;
    std::unique_ptr<CliView> view = o.kind->build(build, o.kind_args, error);
    if (!view) {
      PrintViewUsage(ctx.err, error);
      return kExitUsage;
    }
    form.Show();
    int presents = 0;
    display->SetOnPresented([&](TCustomForm& f) {
      if (&f != &form || !o.ready) return;
      if (presents++ == 0) {
        ctx.out << "ready " << display->WindowId(form) << std::endl;
      } else {
        ctx.out << "painted " << presents - 1 << std::endl;
      }
    });
    display->Attach(screen);
    loop.Run();
    if (o.dump) view->Dump(ctx.out);
    view.reset();
  }
  loop.PumpUntilIdle();
  return kExitOk;
}

}  // namespace

int CmdView(CliContext& ctx, CliArgs args) {
  ViewOptions o;
  std::string error;
  if (!ParseOptions(args, o, error)) {
    PrintViewUsage(ctx.err, error);
    return kExitUsage;
  }
  if (MessageLoop::Current() != nullptr || TScreen::Current() != nullptr) {
    ctx.err << "qa-cli: view needs a process without a GUI loop\n";
    return kExitFailure;
  }
  if (o.kind->build == BuildMinuteView || o.kind->build == BuildTickListView ||
      o.kind->build == BuildTicksGridView) {
    // The intraday views first ask the server what the program's view asks.
    PrepareIntradayData(ctx, o.kind_args);
  } else if (o.kind->build == BuildKlineView || o.kind->build == BuildBarDetailView ||
             o.kind->build == BuildHistoryView) {
    PrepareKlineData(ctx, o.kind_args);
  } else if (o.kind->build == BuildDayDataGridView) {
    PrepareDayData(ctx, o.kind_args);
  } else if (o.kind->build == BuildStockListGridView) {
    PrepareStockList(ctx, o.kind_args);
  } else if (o.kind->build == BuildRankingGridView) {
    PrepareRanking(ctx, o.kind_args);
  } else if (o.kind->build == BuildNewsGridView) {
    PrepareNews(ctx, o.kind_args);
  } else if (o.kind->build == BuildMultiSortGridView) {
    PrepareMultiSort(ctx, o.kind_args);
  } else if (o.kind->build == BuildMessageListView) {
    PrepareMessages(ctx, o.kind_args);
  } else if (o.kind->build == BuildComposeView) {
    PrepareCompose(ctx, o.kind_args);
  } else {
    // The other views show what the local data hold; nothing is requested.
    ctx.err << "qa-cli: no server: local data\n";
  }
  return o.live ? RunLive(ctx, o) : RunHeadless(ctx, o);
}

}  // namespace qa::cli
