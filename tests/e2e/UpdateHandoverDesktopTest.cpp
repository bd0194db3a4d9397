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

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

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
    // The updater QaStock.exe started, and the QaStock.exe the updater
    // started again, are no children of the test: they end by their
    // windows' processes (the display's end would end them too).
    for (pid_t pid : {updater_pid_, restarted_pid_}) {
      if (pid > 0) ::kill(pid, SIGTERM);
    }
    if (quiet_fd_ >= 0) ::close(quiet_fd_);
    DesktopTest::TearDown();
  }
  // A loopback UDP port that takes the updater's pings and never answers.
  int QuietPingPort() {
    quiet_fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (quiet_fd_ < 0 || ::bind(quiet_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(quiet_fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
      return -1;
    }
    return ntohs(a.sin_port);
  }
  pid_t updater_pid_ = -1;
  pid_t restarted_pid_ = -1;
  int quiet_fd_ = -1;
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

// The user's Yes ends QaStock.exe and starts the updater; when the update
// then fails (no update server answers its pings), the updater's box says
// so and, once it is answered, QaStock.exe runs again: its login dialog
// comes up.
TEST_F(UpdateHandoverDesktopTest, AFailedUpdateAfterTheYesStartsTheProgramAgain) {
  test::TempDir live;
  test::TempDir served;
  DemoServer demo;
  ASSERT_NO_FATAL_FAILURE(StartDemoServer(
      demo, {"--update-dir", served.path(), "--software-version", std::to_string(kServerVersion)}));
  const int quiet = QuietPingPort();
  ASSERT_GT(quiet, 0);
  MakeProgramFolder(live, demo.tcp, demo.udp, demo.market.get(),
                    "DisplayLicense=0\n[Update]\nPublicKey=" + test::UpdateTestPublicKeyHex() +
                        "\nPingPort=" + std::to_string(quiet) + "\n");
  const std::string updater = live.Sub("QaUpdate.exe");
  std::filesystem::copy_file(QA_UPDATE_PATH, updater);
  Child sign({QA_UPDATE_SERVER_PATH, "--sign", updater}, {});
  ASSERT_EQ(sign.Wait(kStepLimitMs), 0) << "the updater could not be signed";
  // The program the updater starts again is the folder's, as installed.
  std::filesystem::create_symlink(QA_STOCK_PATH, live.Sub("QaStock.exe"));

  std::unique_ptr<Child> program;
  std::string main_id;
  ASSERT_NO_FATAL_FAILURE(StartLoggedIn(live, program, main_id));
  std::string question;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStepLimitMs);
  while (question.empty() && std::chrono::steady_clock::now() < limit) {
    for (const std::string& id : ShownWindows("^澜岳丰盈大趋势炒股软件 V1.0 2026 $")) {
      if (id != main_id) question = id;
    }
  }
  ASSERT_FALSE(question.empty()) << "no update question; the program log:\n" << live.Read("QaStock.log");
  ASSERT_NO_FATAL_FAILURE(Keys(question, {"y"}));
  ASSERT_EQ(program->Wait(kStepLimitMs), 0) << "QaStock.exe did not end after the Yes to the update";

  const std::string updater_window = WaitWindow("^澜岳在线升级$");
  ASSERT_FALSE(updater_window.empty()) << "QaUpdate.exe did not come up";
  const ToolRun pid = Xdo({"getwindowpid", updater_window});
  if (pid.status == 0) updater_pid_ = static_cast<pid_t>(std::atoi(pid.out.c_str()));
  // The pings go unanswered: after their time limit the updater says so.
  const std::string box = WaitWindow("^澜岳软件在线升级$");
  ASSERT_FALSE(box.empty()) << "the updater's failure box did not come";
  TBitmap shot;
  ASSERT_TRUE(Shot("root", "failure-box", shot));
  ASSERT_NO_FATAL_FAILURE(Keys(box, {"Return"}));
  const std::string login = WaitWindow("连接服务器");
  ASSERT_FALSE(login.empty()) << "QaStock.exe did not run again after the failed update";
  const ToolRun again = Xdo({"getwindowpid", login});
  if (again.status == 0) restarted_pid_ = static_cast<pid_t>(std::atoi(again.out.c_str()));
  EXPECT_NE(restarted_pid_, updater_pid_);
  ASSERT_TRUE(Shot("root", "restarted", shot));
}

// An updater in the folder whose signature does not check is not started:
// the Yes to the question brings a box that says why (captioned with the
// program's title, the log names the cause), and QaStock.exe stays.
TEST_F(UpdateHandoverDesktopTest, AnUnsignedUpdaterIsRefusedInABoxAndTheProgramStays) {
  test::TempDir live;
  test::TempDir served;
  DemoServer demo;
  ASSERT_NO_FATAL_FAILURE(StartDemoServer(
      demo, {"--update-dir", served.path(), "--software-version", std::to_string(kServerVersion)}));
  MakeProgramFolder(live, demo.tcp, demo.udp, demo.market.get(),
                    "DisplayLicense=0\n[Update]\nPublicKey=" + test::UpdateTestPublicKeyHex() + "\n");
  std::filesystem::copy_file(QA_UPDATE_PATH, live.Sub("QaUpdate.exe"));  // no signature

  std::unique_ptr<Child> program;
  std::string main_id;
  ASSERT_NO_FATAL_FAILURE(StartLoggedIn(live, program, main_id));
  auto other_box = [&] {
    std::string box;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStepLimitMs);
    while (box.empty() && std::chrono::steady_clock::now() < limit) {
      for (const std::string& id : ShownWindows("^澜岳丰盈大趋势炒股软件 V1.0 2026 $")) {
        if (id != main_id) box = id;
      }
    }
    return box;
  };
  const std::string question = other_box();
  ASSERT_FALSE(question.empty()) << "no update question; the program log:\n" << live.Read("QaStock.log");
  ASSERT_NO_FATAL_FAILURE(Keys(question, {"y"}));
  // The refusal's box comes in the question's place.
  std::string refusal;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStepLimitMs);
  while (refusal.empty() && std::chrono::steady_clock::now() < limit) {
    const std::string box = other_box();
    if (box != question) refusal = box;
  }
  ASSERT_FALSE(refusal.empty()) << "no box after the Yes; the program log:\n" << live.Read("QaStock.log");
  TBitmap shot;
  ASSERT_TRUE(Shot("root", "refusal", shot));
  EXPECT_NE(live.Read("QaStock.log").find("QaUpdate.exe not started: 没有通过签名校验"), std::string::npos)
      << live.Read("QaStock.log");
  ASSERT_NO_FATAL_FAILURE(Keys(refusal, {"Return"}));
  EXPECT_FALSE(WindowShown("^澜岳在线升级$")) << "the unsigned updater ran";
  EXPECT_EQ(program->Wait(0), -1) << "QaStock.exe ended after a refused update";
  EXPECT_TRUE(WindowShown("当前主站："));
}

}  // namespace
}  // namespace qa
