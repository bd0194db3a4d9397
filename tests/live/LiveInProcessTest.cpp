// The live display inside this process on a virtual X server: the loop's
// waits run in GLib's main loop (a worker's post and a timer end them), the
// desktop clipboard round-trips text, a form's window shows its picture
// pixel for pixel (also after a draw of part of it, and at a new size), and
// workers' synchronised calls reach the GUI thread in nested modal loops,
// and the main form's window coming back from iconified raises the
// application's restore event.
#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/Loop.h"
#include "platform/Sinks.h"
#include "platform/Threads.h"
#include "platform/gfx/Application.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/StdControls.h"
#include "platform/live/LiveDisplay.h"
#include "tests/live/LiveTools.h"
#include "tests/support/ProcessMaps.h"

// GDK's X11 entry (gdk/gdkx.h), declared here: X's headers define short
// macros (None, Status, Bool) that the other files of the test program meet.
extern "C" GdkWindow* gdk_x11_window_foreign_new_for_display(GdkDisplay* display, unsigned long window);

// GTK, GDK, GLib, WebKit and fontconfig keep process-wide caches they never
// free; only their own allocations are exempt (this test program only).
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libgtk-3.so\nleak:libgdk-3.so\nleak:libglib-2.0.so\n"
         "leak:libgobject-2.0.so\nleak:libgio-2.0.so\nleak:libpango-1.0.so\nleak:libatk-1.0.so\n"
         "leak:libatk-bridge-2.0.so\nleak:libdbus-1.so\nleak:libwebkit2gtk-4.1.so\n"
         "leak:libjavascriptcoregtk-4.1.so\nleak:libsoup-3.0.so\nleak:libcanberra.so\n";
}

namespace qa {
namespace {

TEST(LiveInProcessTest, LoopClipboardAndWindow) {
  if (test::SharedDisplay().empty()) GTEST_SKIP() << "Xvfb is not installed or did not start";

  MessageLoop loop;
  std::string why;
  std::unique_ptr<LiveDisplay> display = LiveDisplay::Open(loop, &why);
  ASSERT_TRUE(display) << why;
  EXPECT_EQ(display->MonitorRect().Width(), 800);
  // The first live display loaded the desktop's libraries (the headless
  // commands' check of the same maps finds none).
  EXPECT_FALSE(test::MappedDesktopLibraries().empty());

  // The desktop's clipboard is installed and round-trips Chinese text.
  Clipboard().SetText("上证指数 000001");
  EXPECT_TRUE(Clipboard().HasText());
  EXPECT_EQ(Clipboard().GetText(), "上证指数 000001");

  // A form shows in a window of its size; its picture reaches the screen.
  {
    TScreen screen;  // 1920x1080 until the monitor says otherwise
    display->Attach(screen);
    EXPECT_EQ(screen.DesktopRect(), (TRect{0, 0, 800, 600}));
    EXPECT_EQ(screen.WorkArea(), display->WorkArea());  // no panels on the virtual display
    TForm form(&screen);
    form.SetBounds(20, 30, 200, 100);
    bool presented = false;
    display->SetOnPresented([&](TCustomForm& f) { presented = presented || &f == &form; });
    form.Show();
    EXPECT_TRUE(loop.RunUntil([&] { return presented; }));
    EXPECT_NE(display->WindowId(form), 0u);
  }
  // A worker's post ends the wait inside GLib; the task quits the loop
  // (for good: last).
  std::thread worker([&] { loop.PostThreadTask([&] { loop.Quit(3); }); });
  EXPECT_EQ(loop.Run(), 3);
  worker.join();

  display.reset();
  EXPECT_EQ(&Clipboard(), static_cast<IClipboard*>(&HeadlessClipboard()));
}

// What the display server shows in the form's window at (x, y), as 0xRRGGBB.
uint32_t WindowPixel(const LiveDisplay& display, const TCustomForm& form, int x, int y) {
  GdkDisplay* gd = gdk_display_get_default();
  GdkWindow* gw = gdk_x11_window_foreign_new_for_display(gd, display.WindowId(form));
  if (gw == nullptr) return 0xFFFFFFFFu;
  GdkPixbuf* pb = gdk_pixbuf_get_from_window(gw, x, y, 1, 1);
  g_object_unref(gw);
  if (pb == nullptr) return 0xFFFFFFFFu;
  const guchar* p = gdk_pixbuf_read_pixels(pb);
  const uint32_t rgb = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  g_object_unref(pb);
  return rgb;
}

// The form's pixels reach its window as painted: whole at first, then in
// draws of one control only (the rest of the window keeps what the draws
// before sent), then at a new size.
TEST(LiveInProcessTest, TheWindowShowsTheFormsPixelsAfterEachDraw) {
  if (test::SharedDisplay().empty()) GTEST_SKIP() << "Xvfb is not installed or did not start";

  MessageLoop loop;
  std::string why;
  std::unique_ptr<LiveDisplay> display = LiveDisplay::Open(loop, &why);
  ASSERT_TRUE(display) << why;
  TScreen screen;
  display->Attach(screen);
  TForm form(&screen);
  form.SetBounds(20, 30, 200, 100);
  form.SetColor(kColorRed);
  int presented = 0;
  display->SetOnPresented([&](TCustomForm& f) { presented += &f == &form ? 1 : 0; });
  // The next picture of the form that reached the server (ten seconds at
  // most).
  auto present = [&] {
    const int before = presented;
    test::Deadline deadline(std::chrono::seconds(10), [&] { loop.Wake(); });
    loop.RunUntil([&] { return presented > before || deadline.Expired(); });
    return presented > before;
  };
  auto pixel = [&](int x, int y) { return WindowPixel(*display, form, x, y); };
  form.Show();
  ASSERT_TRUE(present());
  EXPECT_EQ(pixel(5, 5), 0xFF0000u);
  EXPECT_EQ(pixel(195, 95), 0xFF0000u);

  TPanel& panel = form.Add<TPanel>();
  panel.SetBevelOuter(TBevelCut::kNone);
  panel.SetColor(kColorBlue);
  panel.SetBounds(50, 20, 40, 30);
  ASSERT_TRUE(present());
  EXPECT_EQ(pixel(70, 35), 0x0000FFu);
  EXPECT_EQ(pixel(45, 35), 0xFF0000u);  // beside the panel
  EXPECT_EQ(pixel(5, 5), 0xFF0000u);

  panel.SetColor(kColorLime);
  ASSERT_TRUE(present());
  EXPECT_EQ(pixel(70, 35), 0x00FF00u);
  EXPECT_EQ(pixel(45, 35), 0xFF0000u);
  EXPECT_EQ(pixel(195, 95), 0xFF0000u);

  form.SetBounds(20, 30, 260, 140);
  form.SetColor(kColorYellow);
  ASSERT_TRUE(present());
  EXPECT_EQ(pixel(255, 135), 0xFFFF00u);
  EXPECT_EQ(pixel(5, 5), 0xFFFF00u);
  EXPECT_EQ(pixel(70, 35), 0x00FF00u);
}

// A dialog opened inside GLib's dispatch (the first picture of another
// dialog) runs its modal loop there; a worker's synchronised calls are
// served by whichever loop runs, innermost first, and each sees the GUI
// state the one before left.
TEST(LiveInProcessTest, SynchronizeReachesNestedModalLoops) {
  if (test::SharedDisplay().empty()) GTEST_SKIP() << "Xvfb is not installed or did not start";

  MessageLoop loop;
  std::string why;
  std::unique_ptr<LiveDisplay> display = LiveDisplay::Open(loop, &why);
  ASSERT_TRUE(display) << why;
  TScreen screen;
  display->Attach(screen);
  TForm outer(&screen), inner(&screen);
  outer.SetBounds(20, 30, 300, 200);
  inner.SetBounds(60, 70, 200, 100);

  SyncEvent inner_runs;
  TModalResult inner_result = kMrNone;
  bool opened = false;
  display->SetOnPresented([&](TCustomForm& f) {
    if (&f != &outer || opened) return;
    opened = true;
    inner_result = inner.ShowModal();
  });
  inner.SetOnShow([&](TControl&) { inner_runs.Set(); });

  // GUI state, touched only by the synchronised calls.
  std::vector<std::string> seen;
  int count = 0;
  auto where = [&] {
    return std::string(inner.Modal() ? "inner" : outer.Modal() ? "outer" : "none") + " " +
           std::to_string(++count);
  };
  bool all_ran = true;
  std::thread worker([&] {
    const bool shown = inner_runs.WaitFor(test::kLineTimeoutMs);
    if (shown) {
      for (int i = 0; i < 3; ++i) {
        all_ran = loop.Synchronize([&] { seen.push_back(where()); inner.SetCaption(std::to_string(count)); }) &&
                  all_ran;
      }
      all_ran = loop.Synchronize([&] { inner.SetModalResult(kMrOk); }) && all_ran;
    }
    all_ran = loop.Synchronize([&] {
                seen.push_back(where());
                outer.SetModalResult(kMrCancel);
              }) && all_ran;
  });
  // A bound on the whole exchange: shutdown releases a worker whose call is
  // never served, and ends the loops.
  test::Deadline deadline(std::chrono::milliseconds(test::kLineTimeoutMs), [&] {
    loop.BeginShutdown();
    loop.Quit(1);
  });
  EXPECT_EQ(outer.ShowModal(), kMrCancel);
  worker.join();
  EXPECT_FALSE(deadline.Expired());
  EXPECT_TRUE(all_ran);
  EXPECT_EQ(inner_result, kMrOk);
  EXPECT_EQ(inner.Caption(), "3");
  EXPECT_EQ(seen, (std::vector<std::string>{"inner 1", "inner 2", "inner 3", "outer 4"}));
}

bool RunFor(MessageLoop& loop, const std::function<bool()>& done) {
  test::Deadline deadline(std::chrono::milliseconds(test::kLineTimeoutMs), [&loop] { loop.Wake(); });
  loop.RunUntil([&] { return done() || deadline.Expired(); });
  return done();
}

TEST(LiveInProcessTest, MainWindowBackFromIconifiedRaisesTheRestoreEvent) {
  const std::string x = test::SharedDisplay();
  if (x.empty()) GTEST_SKIP() << "Xvfb is not installed or did not start";
  MessageLoop loop;
  std::string why;
  std::unique_ptr<LiveDisplay> display = LiveDisplay::Open(loop, &why);
  ASSERT_TRUE(display) << why;
  TScreen screen;
  display->Attach(screen);
  TApplication app(&screen, &loop);
  int restores = 0;
  app.SetOnRestore([&](TApplication&) { ++restores; });
  TForm form(&screen);
  screen.SetMainForm(&form);
  form.SetBounds(40, 40, 240, 120);
  bool presented = false;
  display->SetOnPresented([&](TCustomForm& f) { presented = presented || &f == &form; });
  form.Show();
  ASSERT_TRUE(RunFor(loop, [&] { return presented; }));
  const std::string id = std::to_string(display->WindowId(form));
  // Without a window manager an unmap by another client is GTK's iconified
  // state, and the map that follows its restore.
  ASSERT_EQ(test::RunTool({"xdotool", "windowunmap", id}, x), 0);
  EXPECT_TRUE(RunFor(loop, [&] { return form.WindowState() == TWindowState::kMinimized; }));
  EXPECT_EQ(restores, 0);
  ASSERT_EQ(test::RunTool({"xdotool", "windowmap", id}, x), 0);
  EXPECT_TRUE(RunFor(loop, [&] { return restores == 1; }));
  EXPECT_EQ(form.WindowState(), TWindowState::kNormal);
  display->SetOnPresented(nullptr);
}

// A key whose handler fails (here: a settings file that cannot be written)
// ends nothing: the loop catches it and the user's box says so in the
// program's language, captioned with the program's title.
TEST(LiveInProcessTest, AFailingKeyShowsTheProgramsOwnErrorBox) {
  const std::string x = test::SharedDisplay();
  if (x.empty()) GTEST_SKIP() << "Xvfb is not installed or did not start";
  MessageLoop loop;
  std::string why;
  std::unique_ptr<LiveDisplay> display = LiveDisplay::Open(loop, &why);
  ASSERT_TRUE(display) << why;
  TScreen screen;
  display->Attach(screen);
  TApplication app(&screen, &loop);
  app.SetTitle("澜岳测试程序");
  DialogScript script;
  script.AnswerBox(kIdOk);
  TForm form(&screen);
  screen.SetMainForm(&form);
  form.SetBounds(40, 40, 240, 120);
  form.SetKeyPreview(true);
  int keys = 0;
  form.SetOnKeyDown([&](TControl&, uint16_t&, TShiftState) {
    ++keys;
    throw std::runtime_error("Unable to write to /x/QaStock.ini");
  });
  bool presented = false;
  display->SetOnPresented([&](TCustomForm& f) { presented = presented || &f == &form; });
  form.Show();
  ASSERT_TRUE(RunFor(loop, [&] { return presented; }));
  const std::string id = std::to_string(display->WindowId(form));
  ASSERT_EQ(test::RunTool({"xdotool", "windowfocus", "--sync", id}, x), 0);
  ASSERT_EQ(test::RunTool({"xdotool", "key", "--window", id, "a"}, x), 0);
  ASSERT_TRUE(RunFor(loop, [&] { return !script.Log().empty(); })) << "keys seen: " << keys;
  EXPECT_EQ(script.Log()[0].caption, "澜岳测试程序");
  EXPECT_EQ(script.Log()[0].text, "程序运行出错：Unable to write to /x/QaStock.ini");
  EXPECT_TRUE(form.Visible()) << "the program goes on";
  display->SetOnPresented(nullptr);
}

}  // namespace
}  // namespace qa
