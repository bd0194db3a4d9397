// Where the program's windows stand, read from the X server (stacking order
// and keyboard focus), in the real program on a virtual X server with a
// window manager (openbox) and without one, the quote test server pushing
// signals (--push-signals):
// - a window the user opened (稳健股票池 from the menu, 智能马 from its tool
//   button) keeps the keyboard and stays above the main window when a
//   pushed window comes up; the pushed window stands above the main
//   window; a click on the main window brings it forward (its own windows
//   stay above it);
// - a box the program raises at the login stands above the windows pushed
//   after it, also after a click on the main window.
// Where to click comes from qa-cli's headless pictures of the same states.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gfx/Display.h"
#include "tests/e2e/DesktopTools.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

using e2e::kStepLimitMs;
using e2e::ParsePlaces;
using e2e::Place;
using test::Child;

// The pushed hint windows (1689 C, D and E), shown by default.
constexpr const char* kTipCaptions[] = {"风险提示", "机会提示", "强势股推荐"};

class WindowStackingDesktopTest : public e2e::DesktopTest {
 protected:
  WindowStackingDesktopTest() : DesktopTest("window-stacking") {}

  // The window holding the X keyboard focus.
  std::string FocusWindow() {
    std::string id = Xdo({"getwindowfocus"}).out;
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) id.pop_back();
    return id;
  }
  static bool Until(const std::function<bool()>& holds) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStepLimitMs);
    while (std::chrono::steady_clock::now() < limit) {
      if (holds()) return true;
    }
    return false;
  }
  // The tip windows shown now, by caption.
  std::map<std::string, std::string> ShownTips() {
    std::map<std::string, std::string> shown;
    for (const char* caption : kTipCaptions) {
      const std::vector<std::string> ids = ShownWindows(caption);
      if (!ids.empty()) shown[caption] = ids.front();
    }
    return shown;
  }
  // Waits for a tip window that is not in `before` (a push brings it up);
  // its caption and id, or empty.
  std::pair<std::string, std::string> WaitNewTip(const std::map<std::string, std::string>& before) {
    std::pair<std::string, std::string> found;
    (void)Until([&] {
      for (const auto& [caption, id] : ShownTips()) {
        if (before.count(caption) == 0) {
          found = {caption, id};
          return true;
        }
      }
      return false;
    });
    return found;
  }
  // A point of window `id` (its own coordinates) in its lower half, where
  // the list lies, that no window of `others` covers (with the frame a
  // window manager adds: a title bar above, borders); false when there is
  // none.
  bool FreePoint(const std::string& id, const std::vector<std::string>& others, int& x, int& y) {
    const Place frame = Geometry(id);
    std::vector<Place> covers;
    for (const std::string& o : others) {
      const Place g = Geometry(o);
      covers.push_back({g.left - 6, g.top - 32, g.right + 6, g.bottom + 6});
    }
    const int w = frame.right - frame.left, h = frame.bottom - frame.top;
    for (y = h - 60; y > h / 2; y -= 10) {
      for (x = w - 6; x > 6; x -= 6) {
        bool free = true;
        for (const Place& c : covers) {
          const int sx = frame.left + x, sy = frame.top + y;
          free = free && !(sx >= c.left && sx < c.right && sy >= c.top && sy < c.bottom);
        }
        if (free) return true;
      }
    }
    return false;
  }

  void UserWindows(bool window_manager);
  void LoginBox(bool window_manager);
};

void WindowStackingDesktopTest::UserWindows(bool window_manager) {
  DemoServer demo;
  ASSERT_NO_FATAL_FAILURE(StartDemoServer(demo, {"--push-signals", "3000"}));
  Child web({QA_WEB_SERVER_PATH}, {});
  ASSERT_TRUE(web.Started());
  const std::string web_line = web.WaitLine("web port ");
  const std::string key_line = web.WaitLine("key ");
  ASSERT_FALSE(web_line.empty() || key_line.empty()) << "the web test server did not start";
  const std::string url = "http://127.0.0.1:" + web_line.substr(9);
  const std::string settings = "DisplayLicense=0\n[Web]\nPoolApiHost=" + url + "\nPoolApiPort=0\nAdvisorApiHost=" + url +
                               "\nAdvisorApiPort=0\nHolidayHost=" + url + "\nPasswordKey=" + key_line.substr(4) + "\n";
  test::TempDir live, main_ref;
  for (const test::TempDir* d : {&live, &main_ref}) {
    ASSERT_NO_FATAL_FAILURE(MakeProgramFolder(*d, demo.tcp, demo.udp, demo.market.get(), settings));
  }
  // Headless, at the main window's first size, side by side with the
  // desktop's start (a program folder each): the main window's menu and
  // tool bar.
  const std::map<std::string, std::string> headless{{"QA_HEADLESS", "1"}, {"ASAN_OPTIONS", "detect_leaks=0"}};
  Child main_run({QA_CLI_PATH, "--home", main_ref.path(), "window", "main", "--size", "1024x740", "--dump", "--png",
                  shots_ + "/ref-main.png"},
                 headless);

  ASSERT_TRUE(StartDisplay(window_manager)) << "the display did not start";
  Child program({QA_STOCK_PATH}, QaStockEnv(live.path()));
  ASSERT_TRUE(program.Started());
  const std::string login_id = WaitWindow("连接服务器");
  ASSERT_FALSE(login_id.empty()) << "no login dialog";
  ASSERT_NO_FATAL_FAILURE(Keys(login_id, {"Return"}));
  const std::string main_id = WaitWindow("当前主站：");
  ASSERT_FALSE(main_id.empty()) << "no main window; the program log:\n" << live.Read("QaStock.log");
  ASSERT_EQ(WindowSizeText(main_id), "1024x740") << "the headless pictures are of another size";
  const std::string main_out = main_run.ReadAll(kStepLimitMs);
  const auto menu_places = ParsePlaces(main_out);
  ASSERT_EQ(menu_places.count("menu/工具/域加级别股票池"), 1u) << main_out;
  TBitmap screen;

  // 工具 › 域加级别股票池 › 稳健股票池 (the submenu opens at the entry's
  // right edge, its first entry level with the entry).
  ASSERT_TRUE(WaitWindowGone("连接服务器"));
  const Place entry = menu_places.at("menu/工具/域加级别股票池");
  const Place frame = Geometry(main_id);
  TBitmap before;
  ASSERT_TRUE(Shot("root", "before-submenu", before));
  ASSERT_NO_FATAL_FAILURE(OpenMenuEntry(main_id, menu_places, "menu/工具/域加级别股票池"));
  const Place target{frame.left + entry.right + 20, frame.top + entry.top + 4, frame.left + entry.right + 60,
                     frame.top + entry.bottom - 4};
  ASSERT_TRUE(PollScreen("root", "submenu", [&](const TBitmap& b) { return e2e::Agreement(b, before, target) < 0.5; },
                         screen))
      << "no submenu";
  ASSERT_NO_FATAL_FAILURE(Click(main_id, entry.right + 40, entry.CenterY()));
  const std::string pool_id = WaitWindow("稳健股票池");
  ASSERT_FALSE(pool_id.empty()) << "no pool window; the program log:\n" << live.Read("QaStock.log");

  // The pool window has the keyboard and stands above the main window; a
  // tip window pushed now comes up above the main window and leaves both
  // as they were. (The pushes begin 4 intervals after the login, the tips
  // are their 4th to 6th: the user's windows are open before.)
  ASSERT_TRUE(Until([&] { return FocusWindow() == pool_id; })) << "the pool window has no keyboard";
  const std::pair<std::string, std::string> pushed = WaitNewTip(ShownTips());
  const std::string& tip = pushed.first;
  const std::string& tip_id = pushed.second;
  ASSERT_FALSE(tip_id.empty()) << "no push brought a tip window up";
  EXPECT_TRUE(Until([&] {
    return FocusWindow() == pool_id && StackedAbove(pool_id, main_id) && StackedAbove(tip_id, main_id);
  })) << "after the push of " << tip << ": the keyboard on " << FocusWindow() << " (pool " << pool_id << ", main "
      << main_id << "); pool above main " << StackedAbove(pool_id, main_id) << ", the tip above main "
      << StackedAbove(tip_id, main_id);
  (void)Shot("root", "pool-and-push", screen);

  // One click on the main window: it has the keyboard and comes forward;
  // its own windows stay above it (the tip; the pool window too, unless it
  // would hide the main window: then it is an ordinary window, under the
  // main window now).
  int mx = 0, my = 0;
  ASSERT_TRUE(FreePoint(main_id, {pool_id, tip_id}, mx, my)) << "the main window is covered";
  const auto rect = [this](const std::string& id) {
    const Place g = Geometry(id);
    return TRect{g.left, g.top, g.right, g.bottom};
  };
  const bool pool_kept = !WouldHide(rect(pool_id), rect(main_id));
  ASSERT_NO_FATAL_FAILURE(Click(main_id, mx, my));
  EXPECT_TRUE(Until([&] {
    return FocusWindow() == main_id && StackedAbove(pool_id, main_id) == pool_kept && StackedAbove(tip_id, main_id);
  })) << "after a click on the main window: the keyboard on " << FocusWindow() << "; pool above main "
      << StackedAbove(pool_id, main_id) << " (kept above " << pool_kept << "), the tip above main "
      << StackedAbove(tip_id, main_id);

  // 智能马 from its tool button (the window is larger than the main
  // window: an ordinary window, not kept above it); a push leaves it the
  // active window, in front of the main window.
  int bx = -1, by = -1;
  for (const e2e::DumpText& t : e2e::ParseTexts(main_out)) {
    if (t.text == "智能马" && (bx < 0 || t.y < by)) {
      bx = t.x;
      by = t.y;
    }
  }
  ASSERT_GE(bx, 0) << "no tool button 智能马";
  ASSERT_NO_FATAL_FAILURE(Click(main_id, bx + 8, by + 6));
  const std::string horse_id = WaitWindow("智能马");
  ASSERT_FALSE(horse_id.empty()) << "no smart-horse window";
  ASSERT_TRUE(Until([&] { return FocusWindow() == horse_id && StackedAbove(horse_id, main_id); }))
      << "the smart-horse window: the keyboard on " << FocusWindow();
  const std::pair<std::string, std::string> pushed2 = WaitNewTip(ShownTips());
  const std::string& tip2 = pushed2.first;
  const std::string& tip2_id = pushed2.second;
  ASSERT_FALSE(tip2_id.empty()) << "no push brought a tip window up";
  EXPECT_TRUE(Until([&] {
    return FocusWindow() == horse_id && StackedAbove(horse_id, main_id) && StackedAbove(tip2_id, main_id);
  })) << "after the push of " << tip2 << ": the keyboard on " << FocusWindow() << "; 智能马 above main "
      << StackedAbove(horse_id, main_id) << ", the tip above main " << StackedAbove(tip2_id, main_id);
  (void)Shot("root", "horse-and-push", screen);
  ExpectNoBox();
}

void WindowStackingDesktopTest::LoginBox(bool window_manager) {
  DemoServer demo;
  ASSERT_NO_FATAL_FAILURE(StartDemoServer(demo, {"--push-signals", "1000"}));
  Child web({QA_WEB_SERVER_PATH}, {});
  ASSERT_TRUE(web.Started());
  const std::string web_line = web.WaitLine("web port ");
  ASSERT_FALSE(web_line.empty()) << "the web test server did not start";
  const std::string url = "http://127.0.0.1:" + web_line.substr(9);
  // A key the web server does not take: the login's token request fails
  // and the program says so in a box.
  const std::string settings = "DisplayLicense=0\n[Web]\nPoolApiHost=" + url + "\nPoolApiPort=0\nAdvisorApiHost=" + url +
                               "\nAdvisorApiPort=0\nHolidayHost=" + url + "\nPasswordKey=0123456789abcdef\n";
  test::TempDir live;
  ASSERT_NO_FATAL_FAILURE(MakeProgramFolder(live, demo.tcp, demo.udp, demo.market.get(), settings));
  ASSERT_TRUE(StartDisplay(window_manager)) << "the display did not start";
  Child program({QA_STOCK_PATH}, QaStockEnv(live.path()));
  ASSERT_TRUE(program.Started());
  const std::string login_id = WaitWindow("连接服务器");
  ASSERT_FALSE(login_id.empty()) << "no login dialog";
  ASSERT_NO_FATAL_FAILURE(Keys(login_id, {"Return"}));
  const std::string main_id = WaitWindow("当前主站：");
  ASSERT_FALSE(main_id.empty()) << "no main window; the program log:\n" << live.Read("QaStock.log");
  // The box: captioned with the program's title alone (no server named).
  const std::string box_title = "^澜岳丰盈大趋势炒股软件[^(（]*$";
  const std::string box_id = WaitWindow(box_title);
  ASSERT_FALSE(box_id.empty()) << "no box; the program log:\n" << live.Read("QaStock.log");
  // Each tip pushed while the box shows: under the box, above the main
  // window.
  std::set<std::string> seen;
  TBitmap screen;
  for (;;) {
    std::map<std::string, std::string> before;
    for (const std::string& caption : seen) before[caption] = "";
    const std::pair<std::string, std::string> pushed = WaitNewTip(before);
    const std::string& tip = pushed.first;
    const std::string& tip_id = pushed.second;
    ASSERT_FALSE(tip_id.empty()) << "no push brought a tip window up";
    SCOPED_TRACE(tip);
    EXPECT_TRUE(Until([&] {
      return StackedAbove(box_id, tip_id) && StackedAbove(tip_id, main_id) && StackedAbove(box_id, main_id);
    })) << "the box above the tip " << StackedAbove(box_id, tip_id) << ", the tip above the main window "
        << StackedAbove(tip_id, main_id);
    seen.insert(tip);
    if (seen.size() == 2) break;
  }
  (void)Shot("root", "box-over-pushes", screen);
  // A click on the main window, its owner: the box stays above it and
  // above the tips.
  std::vector<std::string> others{box_id};
  for (const auto& [caption, id] : ShownTips()) others.push_back(id);
  int mx = 0, my = 0;
  ASSERT_TRUE(FreePoint(main_id, others, mx, my)) << "the main window is covered";
  ASSERT_NO_FATAL_FAILURE(Click(main_id, mx, my));
  EXPECT_TRUE(Until([&] {
    bool above = WindowShown(box_title) && StackedAbove(box_id, main_id);
    for (size_t i = 1; i < others.size(); ++i) above = above && StackedAbove(box_id, others[i]);
    return above;
  })) << "the box went under a window after a click on the main window";
  (void)Shot("root", "box-after-click", screen);
  ASSERT_NO_FATAL_FAILURE(Keys(box_id, {"Return"}));
  EXPECT_TRUE(Until([&] { return ShownWindows(box_title).empty(); })) << "the box stayed";
}

TEST_F(WindowStackingDesktopTest, UserWindowsKeepTheirPlaceWhenPushesComeWithAWindowManager) { UserWindows(true); }

TEST_F(WindowStackingDesktopTest, UserWindowsKeepTheirPlaceWhenPushesComeWithoutAWindowManager) {
  UserWindows(false);
}

TEST_F(WindowStackingDesktopTest, TheLoginBoxStandsAboveThePushedWindowsWithAWindowManager) { LoginBox(true); }

TEST_F(WindowStackingDesktopTest, TheLoginBoxStandsAboveThePushedWindowsWithoutAWindowManager) { LoginBox(false); }

}  // namespace
}  // namespace qa
