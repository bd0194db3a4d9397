// The windows the program brings up by itself, on a virtual X server with a
// window manager (openbox) and without one: the disclaimer, then the login
// dialog, which must hold the keyboard when the disclaimer has gone (the
// pointer elsewhere); then the quote test server's pushes (--push-signals):
// the risk, chance and strong-stock tips, each mapped above the main window
// while the main window keeps the keyboard, and the smart horse, which
// would hide the main window, under it (the main window stays in sight); a
// code
// typed while the newest-message toast comes up opens that code (Insert
// adds the stock shown to 自选股, which the program writes to
// "MyStock.dat"). And the intraday high/low window a re-login brings up
// leaves the keyboard to the main window.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Image.h"
#include "tests/e2e/DesktopTools.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

using e2e::kStepLimitMs;
using e2e::Place;
using test::Child;

constexpr const char* kProgramTitle = "澜岳丰盈大趋势炒股软件";

class PushFocusDesktopTest : public e2e::DesktopTest {
 protected:
  PushFocusDesktopTest() : DesktopTest("push-focus") {}

  // The window holding the X keyboard focus, as xdotool names it ("" when
  // none of the program's).
  std::string FocusWindow() {
    std::string id = Xdo({"getwindowfocus"}).out;
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) id.pop_back();
    return id;
  }
  // Polls `holds` until it is true, a step's limit at most.
  static bool Until(const std::function<bool()>& holds) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStepLimitMs);
    while (std::chrono::steady_clock::now() < limit) {
      if (holds()) return true;
    }
    return false;
  }

  // The program's note box (a window titled as the program, other than the
  // main window), "" when none came within a step's limit.
  std::string WaitNote(const std::string& main_id) {
    std::string note;
    (void)Until([&] {
      for (const std::string& id : ShownWindows(kProgramTitle)) {
        if (id != main_id) note = id;
      }
      return !note.empty();
    });
    return note;
  }

  void Run(bool window_manager);
};

void PushFocusDesktopTest::Run(bool window_manager) {
  DemoServer demo;
  ASSERT_NO_FATAL_FAILURE(StartDemoServer(demo, {"--push-signals", "1500"}));
  Child& server = *demo.process;
  const test::SyntheticQuotes& market = *demo.market;
  // The demo's pop-ups, and the smart horse's own option.
  const std::string settings = "SCLD=1\n[ZNJG_XFC]\nVisible=1\nHintSound=0\n[AutoShow]\nZNM=1\n";
  test::TempDir live, license_ref;
  ASSERT_NO_FATAL_FAILURE(MakeProgramFolder(live, demo.tcp, demo.udp, &market, settings));
  ASSERT_NO_FATAL_FAILURE(MakeProgramFolder(license_ref, demo.tcp, demo.udp, &market, ""));
  Child license_run({QA_CLI_PATH, "--home", license_ref.path(), "form", "TLicenseFrm", "--dump"},
                    {{"QA_HEADLESS", "1"}, {"ASAN_OPTIONS", "detect_leaks=0"}});
  const auto license = e2e::ParsePlaces(license_run.ReadAll(kStepLimitMs));

  ASSERT_TRUE(StartDisplay(window_manager)) << "the display did not start";
  Child program({QA_STOCK_PATH}, QaStockEnv(live.path()));
  ASSERT_TRUE(program.Started());

  // The disclaimer closes with "关闭"; the login dialog then holds the
  // keyboard by itself, wherever the pointer is, and takes Return.
  const std::string license_id = WaitWindow("澜岳公司免责声明");
  ASSERT_FALSE(license_id.empty()) << "no disclaimer";
  ASSERT_NO_FATAL_FAILURE(ClickPlace(license_id, license, "caption/关闭"));
  ASSERT_TRUE(WaitWindowGone("澜岳公司免责声明"));
  const std::string login_id = WaitWindow("连接服务器");
  ASSERT_FALSE(login_id.empty()) << "no login dialog";
  ASSERT_EQ(Xdo({"mousemove", "1279", "1023"}).status, 0);
  EXPECT_TRUE(Until([&] { return FocusWindow() == login_id; }))
      << "the login dialog never took the keyboard; it is on " << FocusWindow();
  ASSERT_EQ(Xdo({"key", "Return"}).status, 0);
  const std::string main_id = WaitWindow("当前主站：");
  ASSERT_FALSE(main_id.empty()) << "the login dialog took no Return; the program log:\n" << live.Read("QaStock.log");
  EXPECT_TRUE(Until([&] { return FocusWindow() == main_id; })) << "the main window has no keyboard";

  // A code typed while the toast comes up (the stock message follows the
  // second radar push, after the smart horse and the three tips). The keys
  // go to the main window, slowly, across the toast's arrival.
  ASSERT_FALSE(server.WaitLine("signal push 8: radar", kStepLimitMs).empty());
  TBitmap screen;
  ASSERT_EQ(Xdo({"mousemove", "--window", main_id, "300", "300"}).status, 0);
  ASSERT_EQ(Xdo({"type", "--delay", "400", "600000"}).status, 0);
  ASSERT_FALSE(server.WaitLine("signal push 9: stock message", kStepLimitMs).empty());
  const std::string toast_id = WaitWindow("最新信息");
  ASSERT_FALSE(toast_id.empty()) << "no toast";
  EXPECT_TRUE(Until([&] { return StackedAbove(toast_id, main_id) && FocusWindow() == main_id; }))
      << "the toast: above the main window " << StackedAbove(toast_id, main_id) << ", the keyboard on "
      << FocusWindow();
  ASSERT_EQ(Xdo({"key", "Return"}).status, 0);
  ASSERT_EQ(Xdo({"key", "Insert"}).status, 0);
  const std::string note = WaitNote(main_id);
  EXPECT_FALSE(note.empty()) << "no note that the stock joined 自选股";
  (void)Shot("root", "typed", screen);
  if (!note.empty()) {
    ASSERT_NO_FATAL_FAILURE(Keys(note, {"Return"}));
  }
  EXPECT_TRUE(Until([&] { return live.Read("MyStock.dat").find("600000") != std::string::npos; }))
      << "MyStock.dat holds: " << live.Read("MyStock.dat");

  // The smart horse's window, larger than the main window: under it, the
  // main window in sight with the keyboard.
  const std::string horse_id = WaitWindow("智能马");
  ASSERT_FALSE(horse_id.empty()) << "the push opened no smart-horse window";
  EXPECT_TRUE(Until([&] { return StackedAbove(main_id, horse_id) && FocusWindow() == main_id; }))
      << "the main window above the smart horse: " << StackedAbove(main_id, horse_id) << "; the keyboard on "
      << FocusWindow() << ", the main window is " << main_id;
  // Each window the other pushes opened: above the main window, which
  // keeps the keyboard.
  std::vector<std::string> shown;
  for (const char* caption : {"风险提示", "机会提示", "强势股推荐"}) {
    SCOPED_TRACE(caption);
    const std::string id = WaitWindow(caption);
    ASSERT_FALSE(id.empty()) << "the push opened no window";
    EXPECT_TRUE(Until([&] { return StackedAbove(id, main_id) && FocusWindow() == main_id; }))
        << "above the main window: " << StackedAbove(id, main_id) << "; the keyboard on " << FocusWindow()
        << ", the main window is " << main_id;
    shown.push_back(id);
  }
  for (const std::string& id : shown) EXPECT_TRUE(StackedAbove(id, main_id)) << id << " went under the main window";
  (void)Shot("root", "pushed", screen);

  ExpectNoBox();
}

TEST_F(PushFocusDesktopTest, WithAWindowManager) { Run(true); }

TEST_F(PushFocusDesktopTest, WithoutAWindowManager) { Run(false); }

// The intraday high/low window a login brings up by itself ([AutoShow]
// GDD_FS) stands above the main window. After a manual re-login (系统 ›
// 断开服务器, 系统 › 连接服务器..., Return) it comes up again as the login
// dialog goes, and the window manager would let it take the keyboard as it
// maps: a code typed right away still goes to the main window.
TEST_F(PushFocusDesktopTest, AfterAReLoginTheKeysGoToTheMainWindow) {
  DemoServer demo;
  ASSERT_NO_FATAL_FAILURE(StartDemoServer(demo));
  test::TempDir live, ref;
  for (const test::TempDir* d : {&live, &ref}) {
    ASSERT_NO_FATAL_FAILURE(MakeProgramFolder(*d, demo.tcp, demo.udp, demo.market.get(), "DisplayLicense=0\n"));
  }
  std::string ini = live.Read("QaStock.ini");
  const size_t off = ini.find("GDD_FS=0");
  ASSERT_NE(off, std::string::npos);
  ini.replace(off, 8, "GDD_FS=1");
  live.Write("QaStock.ini", ini);

  ASSERT_TRUE(StartDisplay(true)) << "the display did not start";
  Child program({QA_STOCK_PATH}, QaStockEnv(live.path()));
  ASSERT_TRUE(program.Started());
  std::string login_id = WaitWindow("连接服务器");
  ASSERT_FALSE(login_id.empty()) << "no login dialog";
  ASSERT_NO_FATAL_FAILURE(Keys(login_id, {"Return"}));
  const std::string main_id = WaitWindow("当前主站：");
  ASSERT_FALSE(main_id.empty()) << "no main window; the program log:\n" << live.Read("QaStock.log");
  std::string points_id = WaitWindow("分时图高低点信号");
  ASSERT_FALSE(points_id.empty()) << "the login brought up no intraday high/low window";

  // The menu's places and the high/low window's at the window's size, from
  // a headless run; the window closed by its 关 闭.
  const Place frame = Geometry(main_id);
  Child layout({QA_CLI_PATH, "--home", ref.path(), "window", "main", "--size",
                std::to_string(frame.right - frame.left) + "x" + std::to_string(frame.bottom - frame.top), "--menu",
                "工具/分时图高低点信号", "--dump", "--png", ref.Sub("main.png")},
               {{"QA_HEADLESS", "1"}, {"ASAN_OPTIONS", "detect_leaks=0"}});
  const auto places = e2e::ParsePlaces(layout.ReadAll(kStepLimitMs * 2));
  ASSERT_NO_FATAL_FAILURE(ClickPlace(points_id, places, "caption/关 闭"));
  ASSERT_TRUE(WaitWindowGone("分时图高低点信号"));
  ASSERT_NO_FATAL_FAILURE(OpenMenuEntry(main_id, places, "menu/系统/断开服务器"));
  ASSERT_TRUE(Until([&] { return ShownWindows("当前主站：").empty(); })) << "the program did not disconnect";
  ASSERT_NO_FATAL_FAILURE(OpenMenuEntry(main_id, places, "menu/系统/连接服务器..."));
  login_id = WaitWindow("连接服务器");
  ASSERT_FALSE(login_id.empty()) << "no login dialog";
  ASSERT_NO_FATAL_FAILURE(Keys(login_id, {"Return"}));
  points_id = WaitWindow("分时图高低点信号");
  ASSERT_FALSE(points_id.empty()) << "the re-login brought up no intraday high/low window";
  EXPECT_TRUE(Until([&] { return StackedAbove(points_id, main_id) && FocusWindow() == main_id; }))
      << "above the main window: " << StackedAbove(points_id, main_id) << "; the keyboard on " << FocusWindow()
      << ", the main window is " << main_id;

  // Typed at once, without a click: the code opens on the main window and
  // Insert adds it to 自选股.
  ASSERT_EQ(Xdo({"type", "--delay", "100", "600000"}).status, 0);
  ASSERT_EQ(Xdo({"key", "Return"}).status, 0);
  ASSERT_EQ(Xdo({"key", "Insert"}).status, 0);
  const std::string note = WaitNote(main_id);
  EXPECT_FALSE(note.empty()) << "no note that the stock joined 自选股: the keyboard is on " << FocusWindow();
  if (!note.empty()) {
    ASSERT_NO_FATAL_FAILURE(Keys(note, {"Return"}));
  }
  EXPECT_TRUE(Until([&] { return live.Read("MyStock.dat").find("600000") != std::string::npos; }))
      << "MyStock.dat holds: " << live.Read("MyStock.dat");
  EXPECT_TRUE(WindowShown("分时图高低点信号")) << "the high/low window went away";
  ExpectNoBox();
}

}  // namespace
}  // namespace qa
