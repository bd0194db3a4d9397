// gallery --png FILE [--events FILE] [--stable-fonts]
// Shows every standard control on one headless form, prints
// "control NAME X Y W H" for each named control, runs the event script
// (GuiScript.h) printing a line per handler fired, and writes the form's
// picture as a PNG (its path printed last). Time is a fake clock that only
// the script's "wait" moves. --stable-fonts measures text with fixed
// metrics (tests).
#include <ostream>
#include <string>

#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Loop.h"
#include "platform/gfx/Application.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Fonts.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/ImageList.h"
#include "platform/gfx/Screen.h"
#include "tools/qa-cli/Cli.h"
#include "tools/qa-cli/Gallery.h"
#include "tools/qa-cli/GuiScript.h"

namespace qa::cli {

int CmdGallery(CliContext& ctx, CliArgs args) {
  std::string png, events;
  bool stable = false;
  bool ok = true;
  for (size_t i = 0; ok && i < args.size(); ++i) {
    if (args[i] == "--png" && i + 1 < args.size()) {
      png = args[++i];
    } else if (args[i] == "--events" && i + 1 < args.size()) {
      events = args[++i];
    } else if (args[i] == "--stable-fonts") {
      stable = true;
    } else {
      ok = false;
    }
  }
  if (!ok || png.empty()) {
    ctx.err << "usage: qa-cli [--home DIR] gallery --png FILE [--events FILE]\n";
    return kExitUsage;
  }
  if (MessageLoop::Current() != nullptr || TScreen::Current() != nullptr) {
    ctx.err << "qa-cli: gallery needs a process without a GUI loop\n";
    return kExitFailure;
  }
  FakeClock clock(conv::EncodeDate(2024, 1, 2) + 9.5 / 24, 1000);
  ScopedClock scoped_clock(clock);
  ScopedStableFontMetrics fonts(stable);
  MessageLoop loop;
  TScreen screen(1024, 768);
  TApplication app(&screen, &loop);
  app.SetTitle("澜岳丰盈大趋势炒股软件 V1.0 2026 ");
  app.SetOnShowHint([&ctx](std::string& text, bool&, THintInfo&) { ctx.out << "hint " << text << '\n'; });
  // Every modal form and dialog is answered by the script's "answer" lines;
  // one it did not answer fails the run instead of waiting.
  DialogScript dialogs;
  dialogs.SetOnUnscripted([&ctx](const std::string& what) { ctx.err << "qa-cli: unanswered " << what << '\n'; });
  TImageList images;
  {
    TForm form(&screen);
    GalleryContext gallery{form, ctx.out, images};
    BuildGallery(gallery);
    form.Show();
    loop.PumpUntilIdle();
    PrintControls(form, ctx.out);
    GuiScriptContext script{screen, loop, form, ctx.out, ctx.err, &dialogs};
    if (!events.empty() && !RunGuiScriptFile(script, events)) return kExitFailure;
    if (dialogs.Unscripted() > 0) return kExitFailure;
    screen.UpdateAll();
    if (!SaveFormPicture(screen, form, png)) {
      ctx.err << "qa-cli: cannot write " << png << '\n';
      return kExitFailure;
    }
  }
  loop.PumpUntilIdle();
  ctx.out << png << '\n';
  return kExitOk;
}

}  // namespace qa::cli
