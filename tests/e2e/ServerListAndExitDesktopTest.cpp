// The real program on a virtual X server with a window manager (openbox),
// in a program folder without a software site, from the login to its end:
// - the server's list (which names the server "本地" only) replaces
//   [Servers] after the login, and [Server] "ServerName" follows it, so
//   that qa-cli logs in from the same folder afterwards;
// - closing the main window brings up the exit confirmation "提示" holding
//   the keyboard, so that Enter, sent to whatever window has the focus and
//   not to the window by its id, presses "继续退出" and the program ends;
//   without a page the window is the button panel alone, no empty area.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/Image.h"
#include "tests/e2e/DesktopTools.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

using e2e::kStepLimitMs;
using e2e::Place;
using test::Child;

class ServerListAndExitDesktopTest : public e2e::DesktopTest {
 protected:
  ServerListAndExitDesktopTest() : DesktopTest("server-list-exit") {}
};

TEST_F(ServerListAndExitDesktopTest, ServerNameFollowsTheServedListAndEnterAnswersTheExit) {
  DemoServer demo;
  ASSERT_NO_FATAL_FAILURE(StartDemoServer(demo));
  test::TempDir live;
  MakeProgramFolder(live, demo.tcp, demo.udp, demo.market.get(), "DisplayLicense=0\n");
  std::unique_ptr<Child> program;
  std::string main_id;
  ASSERT_NO_FATAL_FAILURE(StartLoggedIn(live, program, main_id));
  // The silent update of the server list after the connect: "Test" is not
  // in the served list, so the chosen server is its first entry.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStepLimitMs);
  std::string ini = live.Read("QaStock.ini");
  while (ini.find("Server0=本地") == std::string::npos && std::chrono::steady_clock::now() < limit) {
    ini = live.Read("QaStock.ini");
  }
  EXPECT_NE(ini.find("Server0=本地"), std::string::npos) << ini;
  EXPECT_NE(ini.find("ServerName=本地"), std::string::npos) << ini;

  // The desktop's close (Alt+F4 through openbox), as a user closes it.
  ASSERT_NO_FATAL_FAILURE(Keys(main_id, {"alt+F4"}));
  const std::string exit_id = WaitWindow("提示");
  ASSERT_FALSE(exit_id.empty()) << "no exit confirmation";
  const Place frame = Geometry(exit_id);
  EXPECT_EQ(frame.right - frame.left, 600);
  EXPECT_EQ(frame.bottom - frame.top, 48);
  TBitmap shot;
  ASSERT_TRUE(Shot(exit_id, "exit", shot));
  // "继续退出" is drawn on the window: a dark text pixel near its middle,
  // where an empty area would be flat.
  int dark = 0;
  for (int y = 10; y < 38; ++y) {
    for (int x = 250; x < 350; ++x) {
      const TColor c = shot.Pixel(x, y);
      if ((c & 0xFF) < 0x50 && ((c >> 8) & 0xFF) < 0x50 && ((c >> 16) & 0xFF) < 0x50) ++dark;
    }
  }
  EXPECT_GT(dark, 20) << "no caption on the exit button";

  // Enter to the focused window, no click, no activation by the test.
  ASSERT_EQ(Xdo({"key", "Return"}).status, 0);
  int status = program->Wait(kStepLimitMs);
  if (status < 0 && WindowShown("提示")) {
    // The data-download question may follow: "否".
    const std::string question = Xdo({"search", "--onlyvisible", "--name", "提示"}).out;
    ASSERT_NO_FATAL_FAILURE(Keys(question.substr(0, question.find('\n')), {"n"}));
    status = program->Wait(kStepLimitMs);
  }
  ASSERT_EQ(status, 0) << "the program did not end after Enter; its log:\n" << live.Read("QaStock.log");

  // qa-cli logs in from the folder the program left.
  Child login({QA_CLI_PATH, "--home", live.path(), "login"}, {{"QA_HEADLESS", "1"}, {"ASAN_OPTIONS", "detect_leaks=0"}});
  const std::string answers = login.ReadAll(kStepLimitMs);
  EXPECT_NE(answers.find("msg 1127 0 0"), std::string::npos) << answers;
  EXPECT_EQ(login.Wait(kStepLimitMs), 0);
}

}  // namespace
}  // namespace qa
