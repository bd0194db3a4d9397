// The application: hint timing on the fake clock, OnShowHint and the
// hint-window registry, ActivateHint/CancelHint, word wrap; the idle and
// message hooks; the restore event.
#include "platform/gfx/Application.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/gfx/Display.h"
#include "platform/gfx/HintWindow.h"
#include "platform/gfx/Image.h"
#include "tests/platform/gfx/GuiFixture.h"

namespace qa {
namespace {

// A borderless hint window that is 6 wider and 4 higher and paints its
// text on its own colour only.
class WideHint : public THintWindow {
 public:
  using THintWindow::THintWindow;
  TRect CalcHintRect(int max_width, const std::string& hint, const void* data) override {
    TRect r = THintWindow::CalcHintRect(max_width, hint, data);
    r.right += 6;
    r.bottom += 4;
    return r;
  }
};

// A form at the screen origin with two hinted panels side by side and a third, without a hint,
// below them. The points used in the tests follow from these bounds: (50, 50) lies in a_, (250,
// 50) in b_ and (50, 200) in plain_.
class ApplicationTest : public test::GuiTest {
 protected:
  ApplicationTest() {
    form_.SetBounds(0, 0, 400, 300);
    a_.SetBounds(10, 10, 100, 100);
    b_.SetBounds(200, 10, 100, 100);
    plain_.SetBounds(10, 150, 100, 100);
    a_.SetHint("甲的提示");
    b_.SetHint("乙");
    a_.SetShowHint(true);
    b_.SetShowHint(true);
    form_.Show();
  }
  // An empty string stands for no hint window, so a step can expect "nothing shown" in the same
  // way as a text.
  std::string Shown() const {
    THintWindow* w = app_.HintWindow();
    return w != nullptr ? w->Caption() : "";
  }
  TForm form_;
  // The panels are references to objects added to form_, so form_ must be declared before them.
  test::CountingPanel& a_ = form_.Add<test::CountingPanel>();
  test::CountingPanel& b_ = form_.Add<test::CountingPanel>();
  test::CountingPanel& plain_ = form_.Add<test::CountingPanel>();
  TApplication app_;
};

TEST_F(ApplicationTest, AHintShowsAfterHintPauseAndGoesAfterHintHidePause) {
  struct Step {
    const char* what;
    TPoint move;  // screen point, or {-1, -1}: only time passes
    int wait_ms;
    const char* shown;
  };
  // Pairs of steps stop 1 ms short of a limit and then cross it: 499 + 1 reaches the 500 ms pause,
  // 2499 + 1 the 2500 ms display time, and 49 + 1 the 50 ms pause used when another hint is still
  // showing. After a hint has timed out, the next control gets the full pause again.
  const Step steps[] = {
      {"rest on A", {50, 50}, 499, ""},
      {"HintPause reached", {-1, -1}, 1, "甲的提示"},
      {"moving within A keeps it", {60, 60}, 2499, "甲的提示"},
      {"HintHidePause reached", {-1, -1}, 1, ""},
      {"it stays away on A", {70, 70}, 5000, ""},
      {"to B: the full pause again", {250, 50}, 499, ""},
      {"", {-1, -1}, 1, "乙"},
      {"from a shown hint to A: the short pause", {50, 50}, 49, ""},
      {"", {-1, -1}, 1, "甲的提示"},
      {"a control without hint hides it", {50, 200}, 3000, ""},
  };
  for (const Step& s : steps) {
    if (s.move.x >= 0) screen_.MouseMove(s.move.x, s.move.y);
    loop_.AdvanceClock(s.wait_ms);
    EXPECT_EQ(Shown(), s.shown) << s.what;
  }
  // One entry for each hint shown: A, B, then A again. Moving within a control adds none.
  ASSERT_EQ(app_.HintLog().size(), 3u);
  const auto& first = app_.HintLog()[0];
  EXPECT_EQ(first.window_class, "THintWindow");
  EXPECT_EQ(first.color, kColorInfoBk);
  EXPECT_EQ(first.rect.left, 50);
  EXPECT_EQ(first.rect.top, 50 + 20) << "below the mouse";
  EXPECT_EQ(first.control, &a_);

  // A press cancels the hint; it comes back only via another control.
  screen_.MouseMove(250, 50);
  loop_.AdvanceClock(500);
  EXPECT_EQ(Shown(), "乙");
  screen_.Click(250, 50);
  EXPECT_EQ(Shown(), "");
  // The mouse still rests on b_, so even ten times the normal pause brings nothing back.
  loop_.AdvanceClock(5000);
  EXPECT_EQ(Shown(), "");
}

TEST_F(ApplicationTest, OnShowHintChangesTextColourPositionAndWindowClass) {
  // The name is the link: the handler below puts it in hint_window_class, and the factory
  // registered here then makes the window for the given screen.
  RegisterHintWindowClass("WideHint", [](TScreen* s) {
    auto w = std::make_unique<WideHint>(s);
    w->SetBorder(false);
    return w;
  });
  app_.SetHintColor(kColorYellow);
  // The handler changes the text and settings through its references before the window appears.
  // Setting can_show to false suppresses the hint, as it does here for b_.
  app_.SetOnShowHint([&](std::string& text, bool& can_show, THintInfo& info) {
    if (info.hint_control == &b_) {
      can_show = false;
      return;
    }
    text = "改过的提示";
    // The colour set for this one hint wins over the application's yellow.
    info.hint_color = Rgb(54, 54, 54);
    info.hint_pos = {300, 200};
    info.hint_window_class = "WideHint";
    // Zero means no time limit, which is why the hint is still there after 60000 ms below.
    info.hide_timeout = 0;  // stays
  });
  screen_.MouseMove(50, 50);
  loop_.AdvanceClock(500);
  ASSERT_EQ(Shown(), "改过的提示");
  THintWindow* w = app_.HintWindow();
  EXPECT_EQ(w->ClassName(), "WideHint");
  EXPECT_EQ(w->Left(), 300);
  EXPECT_EQ(w->Top(), 200);
  // A standard window measures the same text, so the expected size does not depend on fixed font
  // metrics.
  TRect plain = THintWindow(&screen_).CalcHintRect(1024, "改过的提示", nullptr);
  // The standard size includes a border of 1 on each side. Without it the width loses 2 and then
  // gains the 6 of WideHint, a net 4; the height gains a net 2.
  EXPECT_EQ(w->Width(), plain.Width() - 2 + 6) << "no border, 6 wider";
  EXPECT_EQ(w->Height(), plain.Height() - 2 + 4);
  TBitmap bmp;
  RenderControl(*w, bmp);
  EXPECT_EQ(bmp.Pixel(0, 0), Rgb(54, 54, 54)) << "borderless: the colour reaches the edge";
  loop_.AdvanceClock(60000);
  EXPECT_EQ(Shown(), "改过的提示");
  EXPECT_TRUE(screen_.Popups().empty()) << "hints are not input popups";
  EXPECT_EQ(screen_.ActiveForm(), &form_);

  screen_.MouseMove(250, 50);
  loop_.AdvanceClock(1000);
  EXPECT_EQ(Shown(), "") << "can_show false";
  // An unknown class name falls back to the standard window.
  app_.SetOnShowHint([](std::string&, bool&, THintInfo& info) { info.hint_window_class = "NoSuchHint"; });
  screen_.MouseMove(50, 50);
  loop_.AdvanceClock(500);
  // The checks after this use the pointer, so the test has to stop here if no window came up.
  ASSERT_NE(app_.HintWindow(), nullptr);
  EXPECT_EQ(app_.HintWindow()->ClassName(), "THintWindow");
}

TEST_F(ApplicationTest, ActivateHintShowsAtOnceAndLongTextsWrap) {
  std::string long_text;
  for (int i = 0; i < 40; ++i) long_text += "字";
  a_.SetHint(long_text);
  // The limit applies to the wrapped text, and the window around it may be up to 8 wider.
  app_.SetOnShowHint([](std::string&, bool&, THintInfo& info) { info.hint_max_width = 120; });
  // The clock is not advanced, so the hint must appear without the usual pause. The point lies in
  // a_.
  app_.ActivateHint({20, 20});
  ASSERT_NE(app_.HintWindow(), nullptr);
  EXPECT_LE(app_.HintWindow()->Width(), 120 + 8);
  EXPECT_GT(app_.HintWindow()->Height(), 3 * 12) << "wrapped on several lines";
  TBitmap bmp;
  RenderControl(*app_.HintWindow(), bmp);
  EXPECT_EQ(bmp.Pixel(0, 0), ResolveColor(kColorWindowFrame));
  app_.CancelHint();
  EXPECT_EQ(app_.HintWindow(), nullptr);
  app_.ActivateHint({350, 250});  // nothing with a hint there
  EXPECT_EQ(app_.HintWindow(), nullptr);
}

TEST_F(ApplicationTest, IdleAndMessageHooksAndTitle) {
  app_.SetTitle("澜岳丰盈大趋势炒股软件 V1.0 2026 ");
  EXPECT_EQ(TApplication::Current(), &app_);
  int idles = 0;
  app_.SetOnIdle([&](TApplication&, bool&) { ++idles; });
  std::vector<uint32_t> seen;
  HWND h = loop_.RegisterWindow([&](Message& m) {
    seen.push_back(m.msg);
    return 0;
  });
  // Marking a message as handled keeps it from the window, so 2000 is missing from seen while its
  // neighbours arrive in order.
  app_.SetOnMessage([](Message& m, bool& handled) { handled = m.msg == 2000; });
  PostMessage(h, 1999);
  PostMessage(h, 2000);
  PostMessage(h, 2001);
  app_.ProcessMessages();
  EXPECT_EQ(seen, (std::vector<uint32_t>{1999, 2001}));
  EXPECT_EQ(idles, 0) << "ProcessMessages runs no idle pass";
  loop_.PumpUntilIdle();
  EXPECT_EQ(idles, 1);
  // With the hook removed, the same message 2000 reaches the window.
  app_.SetOnMessage(nullptr);
  PostMessage(h, 2000);
  app_.ProcessMessages();
  EXPECT_EQ(seen.back(), 2000u);
}

// Records the window-state changes the program tells the desktop.
class StateDisplay : public test::QuietDisplay {
 public:
  // Notes the state of whichever form changed, so the second form adds entries too. The final list
  // has five from the main form and two from the other one.
  void FormStateChanged(TCustomForm& f) override { told.push_back(f.WindowState()); }
  std::vector<TWindowState> told;
};

TEST_F(ApplicationTest, RestoreEventRunsWhenTheMainFormLeavesMinimised) {
  StateDisplay display;
  SetFormDisplay(&display);
  // The restore event follows this form alone, so it must be set before the steps run.
  screen_.SetMainForm(&form_);
  TForm other;
  other.Show();
  int restores = 0;
  app_.SetOnRestore([&](TApplication& sender) {
    EXPECT_EQ(&sender, &app_);
    ++restores;
  });
  using S = TWindowState;
  struct Step {
    const char* what;
    std::function<void()> run;
    int restores;
    S state;
  };
  // The steps run in order and share one counter. It rises whenever the main form leaves the
  // minimised state, whether to normal or to maximised and whether by the program or on the
  // desktop. Restoring a form that is already normal, or a different form, leaves it alone.
  const Step steps[] = {
      {"restore while normal", [&] { app_.Restore(); }, 0, S::kNormal},
      {"minimise", [&] { app_.Minimize(); }, 0, S::kMinimized},
      {"restore", [&] { app_.Restore(); }, 1, S::kNormal},
      {"maximise, minimise", [&] { form_.SetWindowState(S::kMaximized); form_.SetWindowState(S::kMinimized); }, 1,
       S::kMinimized},
      {"back to maximised by the program", [&] { form_.SetWindowState(S::kMaximized); }, 2, S::kMaximized},
      {"another form restored", [&] { other.SetWindowState(S::kMinimized); other.SetWindowState(S::kNormal); }, 2,
       S::kMaximized},
      {"minimised on the desktop", [&] { form_.WindowStateFromDesktop(S::kMinimized); }, 2, S::kMinimized},
      {"restored on the desktop", [&] { form_.WindowStateFromDesktop(S::kNormal); }, 3, S::kNormal},
  };
  for (const Step& step : steps) {
    step.run();
    EXPECT_EQ(restores, step.restores) << step.what;
    EXPECT_EQ(form_.WindowState(), step.state) << step.what;
  }
  // The desktop's own changes are not told back to it.
  EXPECT_EQ(display.told, (std::vector<S>{S::kMinimized, S::kNormal, S::kMaximized, S::kMinimized, S::kMaximized,
                                          S::kMinimized, S::kNormal}));
  // The display is a local object, so the global pointer to it is cleared before the test ends.
  SetFormDisplay(nullptr);
  screen_.SetMainForm(nullptr);
  app_.Restore();  // no main form: nothing
  EXPECT_EQ(restores, 3);
}

}  // namespace
}  // namespace qa
