// Windows the program brings up by itself, on a virtual X server without a
// window manager (where nobody else stacks windows or hands the keyboard
// on): a pop-up shown beside the main window maps above it without the
// keyboard; when the main window takes the keyboard (and is raised for
// it) the pop-up goes back over it; bringing a window to the front gives
// it the keyboard and keeps the pop-ups kept above it there; a window
// holding the keyboard that hides hands it to the active form. A window
// shown beside the main window that would hide it goes under the window
// holding the keyboard instead. A click on a window is that window's, also
// where the program's screen stacked another form in front, and a first
// click where another window just closed or where it closed itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Loop.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/Display.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Screen.h"
#include "platform/live/LiveDisplay.h"
#include "tests/live/LiveTools.h"

namespace qa {
namespace {

std::string XTool(const std::vector<std::string>& argv) {
  test::Child c(argv, {});
  if (!c.Started()) return {};
  std::string out = c.ReadAll(test::kLineTimeoutMs);
  (void)c.Wait(test::kLineTimeoutMs);
  return out;
}

// The X keyboard focus, as a decimal window id.
std::string FocusWindow() {
  std::string id = XTool({"xdotool", "getwindowfocus"});
  while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) id.pop_back();
  return id;
}

// The root's children from the top of the stack down, as decimal ids.
std::vector<std::string> TopFirst() {
  std::vector<std::string> ids;
  std::istringstream in(XTool({"xwininfo", "-root", "-children"}));
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find_first_not_of(' ');
    if (at != std::string::npos && at >= 4 && line.compare(at, 2, "0x") == 0) {
      ids.push_back(std::to_string(std::strtoull(line.substr(at, line.find(' ', at) - at).c_str(), nullptr, 16)));
    }
  }
  return ids;
}

// Whether the window is mapped on the server (our requests reach it when
// the loop has run).
bool Viewable(const std::string& id) {
  return XTool({"xwininfo", "-id", id}).find("IsViewable") != std::string::npos;
}

// Both windows mapped, `upper` above `lower`.
bool Above(const std::string& upper, const std::string& lower) {
  if (!Viewable(upper) || !Viewable(lower)) return false;
  const std::vector<std::string> order = TopFirst();
  const auto u = std::find(order.begin(), order.end(), upper);
  const auto l = std::find(order.begin(), order.end(), lower);
  return u != order.end() && l != order.end() && u < l;
}

class LiveStackingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (test::SharedDisplay().empty()) GTEST_SKIP() << "Xvfb is not installed or did not start";
    for (const char* tool : {"xdotool", "xwininfo"}) {
      if (!test::OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    std::string why;
    display_ = LiveDisplay::Open(loop_, &why);
    ASSERT_TRUE(display_) << why;
    display_->Attach(screen_);
  }
  void TearDown() override { display_.reset(); }

  std::string Id(const TCustomForm& form) const { return std::to_string(display_->WindowId(form)); }
  // Serves the loop (the desktop's events and GLib's idle calls among
  // them) until `holds`, asked at once and then 20 ms after its last
  // answer, a time limit at most. The question runs the desktop's tools (a
  // child process each, tens of milliseconds on a busy machine): asked at
  // every pass, with a tick due at every pass, the loop would never wait
  // on the desktop, and so never read its events nor send it the requests
  // GTK holds back until then.
  bool Until(const std::function<bool()>& holds) {
    test::Deadline deadline(std::chrono::milliseconds(test::kLineTimeoutMs), [this] { loop_.Wake(); });
    bool ask = true;
    TTimer ask_again(&loop_);
    ask_again.SetInterval(20);
    ask_again.SetOnTimer([&ask] { ask = true; });
    ask_again.SetEnabled(true);
    return loop_.RunUntil([&] {
      if (deadline.Expired()) return true;
      if (!ask) return false;
      ask = false;
      const bool held = holds();
      // The next question a full interval after this answer.
      ask_again.SetEnabled(false);
      ask_again.SetEnabled(true);
      return held;
    }) && !deadline.Expired();
  }

  MessageLoop loop_;
  TScreen screen_;
  std::unique_ptr<LiveDisplay> display_;
};

TEST_F(LiveStackingTest, PopUpsBesideTheMainWindowStayAboveItWhileItKeepsTheKeyboard) {
  TForm main(&screen_), popup(&screen_), other(&screen_);
  main.SetCaption("main");
  main.SetBounds(20, 30, 400, 300);
  popup.SetCaption("popup");
  popup.SetBounds(100, 100, 200, 120);
  other.SetCaption("other");
  other.SetBounds(150, 150, 300, 200);
  main.Show();
  ASSERT_TRUE(Until([&] { return FocusWindow() == Id(main); })) << "the main window never took the keyboard";

  // Shown beside the main window: above it, the keyboard stays.
  FormDisplay& desktop = *GetFormDisplay();
  desktop.SetShownBeside(popup, &main, true);
  popup.Show();
  main.Show();
  EXPECT_TRUE(Until([&] { return Above(Id(popup), Id(main)) && FocusWindow() == Id(main); }))
      << "popup above main: " << Above(Id(popup), Id(main)) << ", the keyboard on " << FocusWindow();

  // The keyboard elsewhere: taking it back raises the main window, and the
  // pop-up goes back over it.
  (void)XTool({"xdotool", "windowfocus", Id(popup)});
  ASSERT_TRUE(Until([&] { return FocusWindow() == Id(popup); }));
  desktop.BringToFront(main);
  EXPECT_TRUE(Until([&] { return FocusWindow() == Id(main) && Above(Id(popup), Id(main)); }))
      << "popup above main: " << Above(Id(popup), Id(main)) << ", the keyboard on " << FocusWindow();

  // Another window over both; the main window brought to the front: above
  // it, with the keyboard, and its pop-up still over it.
  other.Show();
  ASSERT_TRUE(Until([&] { return FocusWindow() == Id(other) && Above(Id(other), Id(main)); }));
  main.Show();
  desktop.BringToFront(main);
  EXPECT_TRUE(Until([&] {
    return FocusWindow() == Id(main) && Above(Id(main), Id(other)) && Above(Id(popup), Id(main));
  })) << "the keyboard on " << FocusWindow();

  // The window holding the keyboard hides: the active form takes it.
  other.Show();
  desktop.BringToFront(other);
  ASSERT_TRUE(Until([&] { return FocusWindow() == Id(other); }));
  other.Hide();
  ASSERT_NE(screen_.ActiveForm(), nullptr);
  EXPECT_TRUE(Until([&] { return FocusWindow() == Id(*screen_.ActiveForm()); }))
      << "the keyboard on " << FocusWindow() << " after the window holding it hid";
}

TEST_F(LiveStackingTest, AWindowThatWouldHideTheMainWindowGoesUnderTheWindowHoldingTheKeyboard) {
  TForm main(&screen_), big(&screen_), small(&screen_);
  main.SetCaption("main");
  main.SetBounds(100, 100, 400, 300);
  big.SetCaption("big");
  big.SetBounds(90, 90, 430, 330);
  small.SetCaption("small");
  small.SetBounds(150, 150, 120, 80);
  int closes = 0;
  TButton& close = small.Add<TButton>();
  close.SetBounds(0, 0, 120, 80);
  close.SetCaption("关闭");
  close.SetOnClick([&closes](TControl&) { ++closes; });
  main.Show();
  ASSERT_TRUE(Until([&] { return FocusWindow() == Id(main); })) << "the main window never took the keyboard";
  FormDisplay& desktop = *GetFormDisplay();
  // Each shown beside the main window, the main window staying the active
  // form (as the program's pushes do).
  for (TForm* f : {&big, &small}) {
    desktop.SetShownBeside(*f, &main, true);
    f->Show();
    main.Show();  // (shown: only activated)
  }
  EXPECT_TRUE(Until([&] {
    return FocusWindow() == Id(main) && Above(Id(main), Id(big)) && Above(Id(small), Id(main));
  })) << "the keyboard on " << FocusWindow() << "; main above big " << Above(Id(main), Id(big))
      << ", small above main " << Above(Id(small), Id(main));
  // One click on the small window's button, over the main window: the
  // click is the button's (the screen had the main window in front, as
  // the active form).
  ASSERT_EQ(screen_.ActiveForm(), &main);
  (void)XTool({"xdotool", "mousemove", "--window", Id(small), "10", "10", "click", "1"});
  EXPECT_TRUE(Until([&] { return closes == 1 && screen_.ActiveForm() == &small && FocusWindow() == Id(small); }))
      << "clicks on the button " << closes << ", the active form "
      << (screen_.ActiveForm() != nullptr ? screen_.ActiveForm()->Caption() : "none") << ", the keyboard on "
      << FocusWindow();
  // A click on the big window brings it forward (it is not kept under).
  (void)XTool({"xdotool", "mousemove", "--window", Id(big), "4", "4", "click", "1"});
  EXPECT_TRUE(Until([&] { return FocusWindow() == Id(big) && Above(Id(big), Id(main)); }))
      << "the keyboard on " << FocusWindow();
  EXPECT_EQ(screen_.ActiveForm(), &big) << "the click went to another form";
}

// Hint windows pushed at one spot, each closed by one click on its 关闭
// as soon as it shows: the pointer rests where the last one closed, and the
// click is the window's now there (the one that lay under it, or one shown
// after it), over the main window, the active form. Several rounds, new
// windows and ones shown again.
TEST_F(LiveStackingTest, OneClickClosesAHintShownWhereAnotherJustClosed) {
  TForm main(&screen_);
  main.SetCaption("main");
  main.SetBounds(100, 100, 400, 300);
  main.Show();
  ASSERT_TRUE(Until([&] { return FocusWindow() == Id(main); })) << "the main window never took the keyboard";
  FormDisplay& desktop = *GetFormDisplay();
  int closes = 0;
  auto make_tip = [&](const std::string& caption) {
    auto tip = std::make_unique<TForm>(&screen_);
    tip->SetCaption(caption);
    tip->SetBounds(200, 180, 160, 100);
    TButton& close = tip->Add<TButton>();
    close.SetBounds(40, 60, 80, 30);
    close.SetCaption("关闭");
    TForm* form = tip.get();
    close.SetOnClick([&closes, form](TControl&) {
      ++closes;
      form->Close();
    });
    return tip;
  };
  auto push = [&](TForm& tip) {
    desktop.SetShownBeside(tip, &main, true);
    tip.Show();
    main.Show();  // the push leaves the main window active
  };
  auto close_once = [&](TForm& tip, const std::string& what) {
    if (!Until([&] { return Above(Id(tip), Id(main)); })) {
      ADD_FAILURE() << what << ": the tip never showed";
      return false;
    }
    const std::string id = Id(tip);
    const int before = closes;
    (void)XTool({"xdotool", "mousemove", "--window", id, "80", "75", "click", "1"});
    const bool gone = Until([&] { return closes == before + 1 && !tip.Visible() && !Viewable(id); });
    EXPECT_TRUE(gone) << what << ": one click on 关闭 left the tip open (clicks on it " << closes - before << ")";
    return gone;
  };
  std::unique_ptr<TForm> kept = make_tip("kept");
  for (int round = 1; round <= 8; ++round) {
    const std::string r = "round " + std::to_string(round);
    // Two pushed one over the other: the upper closed, then the one under it.
    std::unique_ptr<TForm> lower = make_tip("lower"), upper = make_tip("upper");
    push(*lower);
    push(*upper);
    ASSERT_TRUE(Until([&] { return Above(Id(*upper), Id(*lower)); })) << r;
    ASSERT_TRUE(close_once(*upper, r + ", the upper tip"));
    ASSERT_TRUE(close_once(*lower, r + ", the tip under it"));
    // One shown where the last closed, the closed ones gone; closed, it
    // comes again at once (a new push) and closes at the next click.
    upper.reset();
    push(*kept);
    lower.reset();
    ASSERT_TRUE(close_once(*kept, r + ", a tip shown where another closed"));
    push(*kept);
    ASSERT_TRUE(close_once(*kept, r + ", the tip shown again"));
  }
}

}  // namespace
}  // namespace qa
