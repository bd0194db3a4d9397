// The real program on a virtual X server with a window manager (openbox):
// the hand-over to the updater. After the login the server reports a newer
// program, and with a signed "QaUpdate.exe" in the folder (no version
// recorded for it) the one question "…升级要关闭软件，是否关闭软件？" comes;
// its Yes starts "QaUpdate.exe" ("澜岳在线升级") and QaStock.exe ends at once:
// the Yes was the Yes to the program's end, so no exit confirmation "提示"
// asks again (it came up under the updater's window, with "继续退出"
// covered, while the updater's own close requests were refused and it asked
// "软件升级要关闭…是否关闭" over and over).
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/DesktopTools.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/TempDir.h"
#include "tests/support/UpdateServer.h"

namespace qa {
namespace {

using e2e::kStepLimitMs;
using e2e::ToolRun;
using test::Child;

// The server's program version: 1.0.0.5, newer than the built program's.
constexpr int kServerVersion = (1 << 24) + 5;

class UpdateHandoverDesktopTest : public e2e::DesktopTest {
 protected:
  UpdateHandoverDesktopTest() : DesktopTest("update-handover") {}
  void TearDown() override {
    // The updater QaStock.exe started is no child of the test: it ends by
    // its window's process (the display's end would end it too).
    if (updater_pid_ > 0) ::kill(updater_pid_, SIGTERM);
    DesktopTest::TearDown();
  }
  pid_t updater_pid_ = -1;
};

TEST_F(UpdateHandoverDesktopTest, YesToTheUpdateEndsTheProgramWithoutTheExitConfirmation) {
  test::TempDir live;
  test::TempDir served;  // the in-program update's folder: empty
  DemoServer demo;
  ASSERT_NO_FATAL_FAILURE(StartDemoServer(
      demo, {"--update-dir", served.path(), "--software-version", std::to_string(kServerVersion)}));
  MakeProgramFolder(live, demo.tcp, demo.udp, demo.market.get(),
                    "DisplayLicense=0\n[Update]\nPublicKey=" + test::UpdateTestPublicKeyHex() + "\n");
  // The updater, signed by the tests' key: the program starts only a
  // signed one.
  const std::string updater = live.Sub("QaUpdate.exe");
  std::filesystem::copy_file(QA_UPDATE_PATH, updater);
  Child sign({QA_UPDATE_SERVER_PATH, "--sign", updater}, {});
  ASSERT_EQ(sign.Wait(kStepLimitMs), 0) << "the updater could not be signed";

  std::unique_ptr<Child> program;
  std::string main_id;
  ASSERT_NO_FATAL_FAILURE(StartLoggedIn(live, program, main_id));
  // The question box carries the program's title, as the main window does
  // before its server note.
  std::string question;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStepLimitMs);
  while (question.empty() && std::chrono::steady_clock::now() < limit) {
    for (const std::string& id : ShownWindows("^澜岳丰盈大趋势炒股软件 V1.0 2026 $")) {
      if (id != main_id) question = id;
    }
  }
  ASSERT_FALSE(question.empty()) << "no update question; the program log:\n" << live.Read("QaStock.log");
  TBitmap shot;
  ASSERT_TRUE(Shot("root", "question", shot));
  ASSERT_NO_FATAL_FAILURE(Keys(question, {"y"}));

  // QaStock.exe ends by itself; no "提示" comes up on the way.
  bool confirmation = false;
  int status = -1;
  const auto end_limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStepLimitMs);
  while (status < 0 && std::chrono::steady_clock::now() < end_limit) {
    if (!confirmation && WindowShown("^提示$")) {
      confirmation = true;
      (void)Shot("root", "exit-confirmation", shot);
    }
    status = program->Wait(200);
  }
  EXPECT_FALSE(confirmation) << "the exit confirmation asked again after the Yes to the update";
  ASSERT_EQ(status, 0) << "QaStock.exe did not end after the Yes to the update; its log:\n"
                       << live.Read("QaStock.log");
  EXPECT_EQ(live.Read("QaStock.log").find("关闭请求"), std::string::npos) << live.Read("QaStock.log");

  // The updater it started shows its window.
  const std::string updater_window = WaitWindow("^澜岳在线升级$");
  ASSERT_FALSE(updater_window.empty()) << "QaUpdate.exe did not come up";
  const ToolRun pid = Xdo({"getwindowpid", updater_window});
  if (pid.status == 0) updater_pid_ = static_cast<pid_t>(std::atoi(pid.out.c_str()));
  ASSERT_TRUE(Shot("root", "updater", shot));
}

}  // namespace
}  // namespace qa
