// The stock colour chooser speaks Chinese and sits centred on the form in
// front. Small fixed-size dialogs on a virtual X server: the window is the form's
// size and shows the form's picture to its lower edge (GTK once gave such
// windows 200 pixels of height, leaving their lower part black), and
// spaced button captions show whole.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/GridFieldFrms.h"
#include "app/MyStockFrms.h"
#include "app/ServerFrms.h"
#include "quote/ServerInfoList.h"
#include "platform/Loop.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Screen.h"
#include "platform/live/LiveDisplay.h"
#include "tests/live/LiveTools.h"
#include "tests/support/FlatBand.h"
#include "tests/support/TempDir.h"
#include "views/CustomDaysFrm.h"

namespace qa {
namespace {

using test::FlatBandShare;

// All four forms share one loop, display and screen. Each is built, shown, grabbed from the X
// server by a separate process and destroyed before the next is built.
TEST(LiveDialogTest, SmallDialogsPaintTheirWholeWindow) {
  for (const char* tool : {"xdotool", "import"}) {
    if (!test::OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  const std::string display = test::SharedDisplay();
  if (display.empty()) GTEST_SKIP() << "Xvfb is not installed or did not start";
  MessageLoop loop;
  std::string why;
  std::unique_ptr<LiveDisplay> live = LiveDisplay::Open(loop, &why);
  ASSERT_TRUE(live) << why;
  TScreen screen;
  live->Attach(screen);
  std::vector<TCustomForm*> presented;
  // The stored pointers are only compared with the current form's address, so entries of destroyed
  // forms do no harm until an address is used again.
  live->SetOnPresented([&](TCustomForm& f) { presented.push_back(&f); });
  test::TempDir dir;
  TCustomServerInfoList servers;
  struct Case {
    const char* name;
    // A factory rather than a finished form, so a form exists only during its own pass through the
    // loop.
    std::function<std::unique_ptr<TCustomForm>()> make;
  } cases[] = {
      {"版面删除", [&] { return std::make_unique<app::TGridStyleDeleteFrm>(&screen); }},
      {"添加自定义板块", [&] { return std::make_unique<app::TAddStockKindFrm>(&screen); }},
      {"网络配置", [&] { return std::make_unique<app::TSetNetFrm>(&screen, &servers); }},
      {"自定义周期天数", [&] { return std::make_unique<TCustomDaysFrm>(&screen); }},
  };
  for (const Case& c : cases) {
    std::unique_ptr<TCustomForm> form = c.make();
    form->Show();
    // The callback only wakes the loop; the condition below is then tested again and finds the
    // deadline expired. Without it a loop with no events could go on waiting.
    test::Deadline deadline(std::chrono::milliseconds(test::kLineTimeoutMs), [&loop] { loop.Wake(); });
    // RunUntil also ends on the time-out, so the deadline is tested once more to tell a shown form
    // from a late one.
    ASSERT_TRUE(loop.RunUntil([&] {
      return std::find(presented.begin(), presented.end(), form.get()) != presented.end() || deadline.Expired();
    }) && !deadline.Expired())
        << c.name << " never showed";
    const std::string png = dir.Sub("dialog.png");
    // The grab comes after the first presentation, as an earlier one could catch a window without
    // its picture. Each pass overwrites the same file.
    ASSERT_EQ(test::RunTool({"import", "-window", std::to_string(live->WindowId(*form)), png}, display), 0);
    TBitmap shot;
    ASSERT_TRUE(shot.LoadFromFile(png)) << c.name;
    EXPECT_EQ(shot.Width(), form->Width()) << c.name;
    EXPECT_EQ(shot.Height(), form->Height()) << c.name;
    EXPECT_LE(FlatBandShare(shot, ResolveColor(form->Color())), 0.25) << c.name << ": a flat band over the window's lower part";
    // The last rows are the form's face, not black.
    EXPECT_EQ(shot.Pixel(shot.Width() / 2, shot.Height() - 2), ResolveColor(form->Color())) << c.name;
    // The form goes first and the list is cleared after it: the next form may be allocated at the
    // same address, and a stale entry would end its wait at once.
    form.reset();
    presented.clear();
    loop.PumpUntilIdle();
  }
}

// Execute blocks until the chooser closes, so a GLib timer running inside that wait has to inspect
// and cancel it.
TEST(LiveDialogTest, ColourChooserIsChineseAndCentredOnItsOwner) {
  const std::string display = test::SharedDisplay();
  if (display.empty()) GTEST_SKIP() << "Xvfb is not installed or did not start";
  MessageLoop loop;
  std::string why;
  std::unique_ptr<LiveDisplay> live = LiveDisplay::Open(loop, &why);
  ASSERT_TRUE(live) << why;
  TScreen screen;
  live->Attach(screen);
  bool shown = false;
  TForm owner(&screen);
  // Once true the flag stays true, whichever form is presented later.
  live->SetOnPresented([&](TCustomForm& f) { shown = shown || &f == &owner; });
  owner.SetBounds(40, 30, 600, 500);
  owner.Show();
  {
    test::Deadline deadline(std::chrono::milliseconds(test::kLineTimeoutMs), [&loop] { loop.Wake(); });
    ASSERT_TRUE(loop.RunUntil([&] { return shown || deadline.Expired(); }) && shown);
  }
  // GTK's own texts are translated.
  EXPECT_STRNE(g_dgettext("gtk30", "_Cancel"), "_Cancel");

  // The chooser is looked at once it shows, then cancelled.
  struct Seen {
    bool found = false;
    int x = 0, y = 0, w = 0, h = 0;
    std::string title;
  } seen;
  // The lambda captures nothing, as GLib takes a plain function pointer; its state travels through
  // the last argument.
  const guint poll = g_timeout_add(
      20,
      [](gpointer p) -> gboolean {
        auto* s = static_cast<Seen*>(p);
        GList* all = gtk_window_list_toplevels();
        for (GList* l = all; l != nullptr && !s->found; l = l->next) {
          GtkWidget* w = GTK_WIDGET(l->data);
          GdkWindow* gw = gtk_widget_get_window(w);
          // A chooser not yet realised or mapped has no usable position, so it is passed over
          // until the next tick, 20 ms later.
          if (!GTK_IS_COLOR_CHOOSER_DIALOG(w) || gw == nullptr || !gdk_window_is_viewable(gw)) continue;
          gdk_window_get_origin(gw, &s->x, &s->y);
          s->w = gdk_window_get_width(gw);
          s->h = gdk_window_get_height(gw);
          s->title = gtk_window_get_title(GTK_WINDOW(w));
          s->found = true;
          // Position, size and title are read before this response, which ends the dialog and
          // makes Execute return false.
          gtk_dialog_response(GTK_DIALOG(w), GTK_RESPONSE_CANCEL);
        }
        // The list belongs to the caller, the windows in it do not.
        g_list_free(all);
        return s->found ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
      },
      &seen);
  TColorDialog dialog;
  EXPECT_FALSE(dialog.Execute());
  // A successful tick has already removed its own source. Otherwise the timer must go here, since
  // it points at a local variable.
  if (!seen.found) g_source_remove(poll);
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.title, "颜色");
  // The owner's centre is 40 + 600 / 2 = 340 across and 30 + 500 / 2 = 280 down; two pixels of
  // slack cover the rounding of halves.
  EXPECT_NEAR(seen.x + seen.w / 2, 40 + 300, 2) << seen.x << "," << seen.y << " " << seen.w << "x" << seen.h;
  EXPECT_NEAR(seen.y + seen.h / 2, 30 + 250, 2) << seen.x << "," << seen.y << " " << seen.w << "x" << seen.h;
}

}  // namespace
}  // namespace qa
