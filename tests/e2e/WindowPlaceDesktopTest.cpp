// The main window's place over restarts, on a virtual X server with a
// window manager (openbox) and without one: QaStock.exe starts three times
// in the same program folder, logs in and ends through 系统 › 退出系统 and
// "继续退出". Each time the main window's client area maps where the
// settings put it ([Setting] left/top: the client area's origin, not the
// frame's), and the settings keep that place at the end: a window manager's
// frame must not push the window down and right at every start.
// Then F2 on the main window: the strip of view tabs marks 成交明细.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Image.h"
#include "tests/e2e/DesktopTools.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

using e2e::kStepLimitMs;
using e2e::Place;
using test::Child;

constexpr int kLeft = 200, kTop = 150, kWidth = 1000, kHeight = 700;

class WindowPlaceDesktopTest : public e2e::DesktopTest {
 protected:
  WindowPlaceDesktopTest() : DesktopTest("window-place") {}

  void Run(bool window_manager);
  // One run of the program in `live`: the main window's place once it has
  // logged in, then the exit through the menu.
  void StartAndEnd(const test::TempDir& live, const std::map<std::string, Place>& main_places,
                   const std::map<std::string, Place>& exit_places, Place& mapped);
};

void WindowPlaceDesktopTest::StartAndEnd(const test::TempDir& live, const std::map<std::string, Place>& main_places,
                                         const std::map<std::string, Place>& exit_places, Place& mapped) {
  Child program({QA_STOCK_PATH}, QaStockEnv(live.path()));
  ASSERT_TRUE(program.Started());
  const std::string login_id = WaitWindow("连接服务器");
  ASSERT_FALSE(login_id.empty()) << "no login dialog";
  ASSERT_NO_FATAL_FAILURE(Keys(login_id, {"Return"}));
  const std::string main_id = WaitWindow("当前主站：");
  ASSERT_FALSE(main_id.empty()) << "the caption never named the server; the program log:\n"
                                << live.Read("QaStock.log");
  // The place the window keeps once the desktop has placed it: polled
  // until it is the stored one (a step's limit), the last reading else.
  const Place want{kLeft, kTop, kLeft + kWidth, kTop + kHeight};
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStepLimitMs);
  do {
    mapped = Geometry(main_id);
  } while ((mapped.left != want.left || mapped.top != want.top || mapped.right != want.right ||
            mapped.bottom != want.bottom) &&
           std::chrono::steady_clock::now() < limit);
  ExpectNoBox();

  // 系统 › 退出系统 once its drop-down shows, then "继续退出"; "否" to the
  // data-download question if it comes.
  Activate(main_id);
  ASSERT_NO_FATAL_FAILURE(OpenMenuEntry(main_id, main_places, "menu/系统/退出系统"));
  const std::string exit_id = WaitWindow("提示");
  ASSERT_FALSE(exit_id.empty()) << "no exit confirmation";
  ASSERT_NO_FATAL_FAILURE(ClickPlace(exit_id, exit_places, "caption/继续退出"));
  int status = -1;
  for (int tries = 0; tries < 3 && status < 0; ++tries) {
    status = program.Wait(kStepLimitMs / 3);
    if (status < 0 && WindowShown("提示")) {
      const std::string question = Xdo({"search", "--onlyvisible", "--name", "提示"}).out;
      ASSERT_NO_FATAL_FAILURE(Keys(question.substr(0, question.find('\n')), {"n"}));
    }
  }
  ASSERT_EQ(status, 0) << "the program did not end; its log:\n" << live.Read("QaStock.log");
}

void WindowPlaceDesktopTest::Run(bool window_manager) {
  DemoServer demo;
  ASSERT_NO_FATAL_FAILURE(StartDemoServer(demo));
  const std::string place = "DisplayLicense=0\nleft=" + std::to_string(kLeft) + "\ntop=" + std::to_string(kTop) +
                            "\nwidth=" + std::to_string(kWidth) + "\nheight=" + std::to_string(kHeight) + "\n";
  test::TempDir live, main_ref, exit_ref;
  ASSERT_NO_FATAL_FAILURE(MakeProgramFolder(live, demo.tcp, demo.udp, demo.market.get(), place));
  ASSERT_NO_FATAL_FAILURE(MakeProgramFolder(main_ref, demo.tcp, demo.udp, demo.market.get(), place));
  ASSERT_NO_FATAL_FAILURE(MakeProgramFolder(exit_ref, demo.tcp, demo.udp, demo.market.get(), ""));
  // The menu's and the exit window's places, headless, at the window's size.
  const std::map<std::string, std::string> headless{{"QA_HEADLESS", "1"}, {"ASAN_OPTIONS", "detect_leaks=0"}};
  Child main_run({QA_CLI_PATH, "--home", main_ref.path(), "window", "main", "--size",
                  std::to_string(kWidth) + "x" + std::to_string(kHeight), "--dump", "--png", shots_ + "/ref-main.png"},
                 headless);
  Child exit_run({QA_CLI_PATH, "--home", exit_ref.path(), "form", "TfrmQaAdClose", "--dump"}, headless);
  const auto main_places = e2e::ParsePlaces(main_run.ReadAll(kStepLimitMs));
  const auto exit_places = e2e::ParsePlaces(exit_run.ReadAll(kStepLimitMs));
  ASSERT_EQ(main_places.count("menu/系统/退出系统"), 1u);
  ASSERT_EQ(exit_places.count("caption/继续退出"), 1u);

  ASSERT_TRUE(StartDisplay(window_manager)) << "the display did not start";
  std::vector<Place> mapped;
  for (int run = 1; run <= 3; ++run) {
    SCOPED_TRACE("start " + std::to_string(run));
    Place at;
    ASSERT_NO_FATAL_FAILURE(StartAndEnd(live, main_places, exit_places, at));
    mapped.push_back(at);
    EXPECT_EQ(at.left, kLeft);
    EXPECT_EQ(at.top, kTop);
    EXPECT_EQ(at.right - at.left, kWidth);
    EXPECT_EQ(at.bottom - at.top, kHeight);
    const std::string ini = live.Read("QaStock.ini");
    EXPECT_NE(ini.find("\nleft=" + std::to_string(kLeft) + "\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("\ntop=" + std::to_string(kTop) + "\n"), std::string::npos) << ini;
  }
  for (const Place& at : mapped) {
    EXPECT_TRUE(at.left == mapped.front().left && at.top == mapped.front().top)
        << "mapped at (" << at.left << "," << at.top << "), first at (" << mapped.front().left << ","
        << mapped.front().top << ")";
  }
}

TEST_F(WindowPlaceDesktopTest, WithAWindowManager) { Run(true); }

// A code and Enter show its minute chart (the strip of view tabs left of
// the chart marks 分时图); F2 there shows the trade detail, and the strip
// marks 成交明细 as the headless program does: the strip follows the view's
// own switch.
TEST_F(WindowPlaceDesktopTest, F2MarksTheTradeDetailTab) {
  DemoServer demo;
  ASSERT_NO_FATAL_FAILURE(StartDemoServer(demo));
  const std::string place = "DisplayLicense=0\nleft=0\ntop=0\nwidth=1000\nheight=900\n";
  test::TempDir live, reference;
  ASSERT_NO_FATAL_FAILURE(MakeProgramFolder(live, demo.tcp, demo.udp, demo.market.get(), place));
  ASSERT_NO_FATAL_FAILURE(MakeProgramFolder(reference, demo.tcp, demo.udp, demo.market.get(), place));
  Child ref_run({QA_CLI_PATH, "--home", reference.path(), "window", "main", "--size", "1000x900", "--type",
                 "600000", "--keys", "Enter,F2", "--settle", "2000", "--step-png", shots_ + "/ref", "--dump",
                 "--png", shots_ + "/ref-last.png"},
                {{"QA_HEADLESS", "1"}, {"ASAN_OPTIONS", "detect_leaks=0"}});
  const std::string out = ref_run.ReadAll(kStepLimitMs);
  const auto places = e2e::ParsePlaces(out);
  ASSERT_EQ(places.count("chart"), 1u) << out;
  TBitmap minute_ref, detail_ref;
  ASSERT_TRUE(minute_ref.LoadFromFile(shots_ + "/ref-2.png")) << out;
  ASSERT_TRUE(detail_ref.LoadFromFile(shots_ + "/ref-3.png")) << out;
  const Place chart = places.at("chart");
  const Place strip{0, chart.top, chart.left, chart.bottom};
  // The two marks differ enough for the comparison to tell them apart.
  ASSERT_LT(e2e::Agreement(minute_ref, detail_ref, strip), 0.97);

  std::unique_ptr<Child> program;
  std::string main_id;
  ASSERT_NO_FATAL_FAILURE(StartLoggedIn(live, program, main_id));
  ASSERT_EQ(WindowSizeText(main_id), "1000x900");
  ASSERT_NO_FATAL_FAILURE(Type(main_id, "600000"));
  ASSERT_NO_FATAL_FAILURE(Keys(main_id, {"Return"}));
  TBitmap screen;
  EXPECT_TRUE(PollScreen(main_id, "minute",
                         [&](const TBitmap& b) { return e2e::Agreement(b, minute_ref, strip) > 0.97; }, screen))
      << "Enter: the strip agrees " << e2e::Agreement(screen, minute_ref, strip) << " with its headless picture";
  ASSERT_NO_FATAL_FAILURE(Keys(main_id, {"F2"}));
  EXPECT_TRUE(PollScreen(main_id, "detail",
                         [&](const TBitmap& b) { return e2e::Agreement(b, detail_ref, strip) > 0.97; }, screen))
      << "F2: the strip agrees " << e2e::Agreement(screen, detail_ref, strip) << " with its headless picture, "
      << e2e::Agreement(screen, minute_ref, strip) << " with the one before F2";
}

TEST_F(WindowPlaceDesktopTest, WithoutAWindowManager) { Run(false); }

}  // namespace
}  // namespace qa
