// QaUpdate.exe on a virtual X server with a window manager: its boxes stand
// above its window "澜岳在线升级" in the X server's stacking, whether the
// question comes from the server's answer (the installed version is the
// newest) or from a time-out (no server answered the pings).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/Net.h"
#include "tests/e2e/DesktopTools.h"
#include "tests/support/TempDir.h"
#include "tests/support/UpdateServer.h"
#include "updater/UpdaterFrm.h"
#include "core/VersionNote.h"

namespace qa::updater {
namespace {

using e2e::kStepLimitMs;

constexpr int32_t kServedVersion = 0x01000005;

class QaUpdateDesktopTest : public e2e::DesktopTest {
 protected:
  QaUpdateDesktopTest() : e2e::DesktopTest("qa-update") {}
};

TEST_F(QaUpdateDesktopTest, ItsBoxesStandAboveItsWindow) {
  ASSERT_TRUE(StartDisplay(true));
  test::TempDir served;
  served.Write("Help.txt", "新版帮助");
  test::Child server({QA_UPDATE_SERVER_EXE, "--dir", served.path(), "--version", std::to_string(kServedVersion)},
                     std::map<std::string, std::string>{});
  ASSERT_TRUE(server.Started());
  const std::string ports = server.WaitLine("port ", kStepLimitMs);
  int port = 0, udp = 0;
  ASSERT_EQ(std::sscanf(ports.c_str(), "port %d udp %d", &port, &udp), 2) << ports;
  // A loopback UDP port nobody answers on: bound for a moment, then free.
  int silent = 0;
  {
    UdpSocket probe;
    std::string error;
    ASSERT_TRUE(probe.Bind("127.0.0.1", 0, &error)) << error;
    silent = probe.LocalPort();
  }
  ASSERT_GT(silent, 0);

  struct Case {
    const char* what;
    int ping_port;
    const char* key;  // the answer: No to the question, OK to the note
  };
  const Case cases[] = {
      {"the installed version is the newest: the question", udp, "n"},
      {"no server answers the pings: the busy-network note", silent, "Return"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir prog;
    prog.Write("QaStock.exe", "old main program");
    prog.Write("QaUpdate.ini", "[Setting]\nVersion=" + std::to_string(kServedVersion) + "\n");
    prog.Write("QaStock.ini", "[Servers]\nServer0=升级站\nIP0=127.0.0.1\nPort0=" + std::to_string(port) +
                                  "\n[Update]\nPublicKey=" + test::UpdateTestPublicKeyHex() +
                                  "\nPingPort=" + std::to_string(c.ping_port) + "\n");
    std::filesystem::copy_file(QA_QAUPDATE_EXE, prog.Sub("QaUpdate.exe"));
    test::Child run({prog.Sub("QaUpdate.exe")}, QaStockEnv(prog.path()));
    ASSERT_TRUE(run.Started());
    const std::string window = WaitWindow(std::string("^") + kUpdaterCaption + "$");
    ASSERT_FALSE(window.empty());
    const std::string box = WaitWindow(std::string("^") + kBoxCaption + "$");
    ASSERT_FALSE(box.empty());
    EXPECT_TRUE(StackedAbove(box, window)) << "the box above the updater's window";
    TBitmap shot;
    EXPECT_TRUE(Shot("root", "box", shot));
    Keys(box, {c.key});
    EXPECT_EQ(run.Wait(kStepLimitMs), 0) << "the updater ends after the answer";
    EXPECT_FALSE(WindowShown(std::string("^") + kUpdaterCaption + "$"));
  }
}

}  // namespace
}  // namespace qa::updater
