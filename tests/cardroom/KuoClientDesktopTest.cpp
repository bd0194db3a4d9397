// KuoClient.exe on a virtual X server with a window manager: the login
// dialog's "登录" logs in as a guest to the peer, the lobby's tree shows the
// rooms of the list at the rows a headless lobby computes, the status line
// greets the guest, and "退出" asks before the program ends with "$GUEST".
#include <gtest/gtest.h>

#include <filesystem>

#include "cardroom/KuoMainFrm.h"
#include "platform/Files.h"
#include "platform/Loop.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/TreeView.h"
#include "tests/e2e/DesktopTools.h"
#include "tests/support/KuoLobbyServer.h"
#include "tests/support/TempDir.h"

namespace qa::cardroom {
namespace {

using e2e::kStepLimitMs;
using test::KuoLobbyServer;

class KuoClientDesktopTest : public e2e::DesktopTest {
 protected:
  KuoClientDesktopTest() : e2e::DesktopTest("kuo-client") {}
};

// Dark (text) pixels inside r of the picture.
int Ink(const TBitmap& b, const TRect& r) {
  int n = 0;
  for (int y = std::max(r.top, 0); y < std::min(r.bottom, b.Height()); ++y) {
    for (int x = std::max(r.left, 0); x < std::min(r.right, b.Width()); ++x) {
      const TColor c = b.Pixel(x, y);
      if ((c & 0xFF) < 0x80 && ((c >> 8) & 0xFF) < 0x80 && ((c >> 16) & 0xFF) < 0x80) ++n;
    }
  }
  return n;
}

TEST_F(KuoClientDesktopTest, AGuestLogsInAndTheTreeShowsTheRooms) {
  ASSERT_TRUE(StartDisplay(true));
  test::TempDir dir;
  std::filesystem::copy_file(QA_KUOCLIENT_EXE, dir.Sub("KuoClient.exe"));
  for (const char* f : {"KUO.so", "AvatarArt.so"}) std::filesystem::copy_file(std::string(QA_CARD_LIB_DIR) + "/" + f, dir.Sub(f));
  KuoLobbyServer peer;
  test::TKuoLobbyScript script;
  script.after_accept.push_back({0x83, KuoLobbyServer::DemoRoomList("127.0.0.1")});
  peer.SetScript(script);
  ASSERT_TRUE(peer.Start());
  dir.Write("config.ini", "[Site]\nLoginPort=" + std::to_string(peer.Port()) +
                              "\nUserCountPort=" + std::to_string(peer.UdpPort()) + "\n");

  // The rows as the lobby lays them out (the tree's place does not depend on
  // the window's size).
  test::TempDir here(true);
  MessageLoop loop;
  TScreen screen(1280, 1000);
  DialogScript boxes;
  TKuoEnv env;
  env.terminate = [] {};
  TfrmMain model(&screen, loop, here.path(), env);
  model.Show();
  TTreeNode* game = model.Root()->Item(0);
  for (int i = 0; i < 3; ++i) model.Tree().Items().AddChild(game, "x");
  model.Root()->Expand(false);
  game->Expand(false);
  const TPoint origin{model.Tree().ClientOrigin().x - model.ClientOrigin().x,
                      model.Tree().ClientOrigin().y - model.ClientOrigin().y};
  std::vector<TRect> rows;
  for (int i = 0; i < 3; ++i) {
    TRect r = game->Item(i)->DisplayRect(true);
    rows.push_back(TRect{r.left + origin.x, r.top + origin.y, r.right + origin.x, r.bottom + origin.y});
  }

  test::Child kuo({dir.Sub("KuoClient.exe")}, QaStockEnv(dir.path()));
  ASSERT_TRUE(kuo.Started());
  const std::string login = WaitWindow("澜岳弈趣世界登录");
  ASSERT_FALSE(login.empty());
  Activate(login);
  Click(login, 80 + 35, 216 + 13);  // "登录"; "游客登录" is ticked on a first start
  ASSERT_TRUE(peer.WaitFor([&] { return !peer.Lines().empty(); }, kStepLimitMs));
  EXPECT_EQ(peer.Lines()[0].rfind("!GUEST|\\", 0), 0u);
  const std::string main = WaitWindow("^澜岳弈趣世界$");
  ASSERT_FALSE(main.empty());
  TBitmap shot;
  ASSERT_TRUE(PollScreen(main, "lobby",
                         [&](const TBitmap& b) {
                           for (const TRect& r : rows) {
                             if (Ink(b, r) < 20) return false;
                           }
                           return true;
                         },
                         shot))
      << "the three room rows hold their names";
  // The status line's greeting at the bottom-left.
  EXPECT_GT(Ink(shot, TRect{0, shot.Height() - 20, 300, shot.Height()}), 30);
  ASSERT_TRUE(peer.WaitFor([&] { return !peer.Datagrams().empty(); }, kStepLimitMs));

  // "退出": the question, Yes, and the program ends after "$GUEST".
  Keys(main, {"alt+F4"});
  const std::string ask = WaitWindow("澜岳提示");
  ASSERT_FALSE(ask.empty());
  Keys(ask, {"y"});
  EXPECT_EQ(kuo.Wait(kStepLimitMs), 0);
  ASSERT_TRUE(peer.WaitFor([&] { return peer.Lines().back() == "$GUEST\r\n"; }, kStepLimitMs));
}

TEST_F(KuoClientDesktopTest, ANeededNewVersionStartsTheUpdaterOnYes) {
  ASSERT_TRUE(StartDisplay(true));
  test::TempDir dir;
  std::filesystem::copy_file(QA_KUOCLIENT_EXE, dir.Sub("KuoClient.exe"));
  for (const char* f : {"KUO.so", "AvatarArt.so"}) std::filesystem::copy_file(std::string(QA_CARD_LIB_DIR) + "/" + f, dir.Sub(f));
  KuoLobbyServer peer;
  test::TKuoLobbyScript script;
  script.version_state = '2';
  script.new_version = "2.0.0.0";
  peer.SetScript(script);
  ASSERT_TRUE(peer.Start());
  // A stand-in updater that tells the peer it ran (a datagram to its UDP port).
  dir.Write("Update.exe", "#!/bin/bash\nprintf updater-started > /dev/udp/127.0.0.1/" + std::to_string(peer.UdpPort()) + "\n");
  std::filesystem::permissions(dir.Sub("Update.exe"), std::filesystem::perms::owner_all);
  dir.Write("config.ini", "[Site]\nLoginPort=" + std::to_string(peer.Port()) +
                              "\nUserCountPort=" + std::to_string(peer.UdpPort()) + "\n");
  test::Child kuo({dir.Sub("KuoClient.exe")}, QaStockEnv(dir.path()));
  ASSERT_TRUE(kuo.Started());
  const std::string login = WaitWindow("澜岳弈趣世界登录");
  ASSERT_FALSE(login.empty());
  Activate(login);
  Click(login, 80 + 35, 216 + 13);
  const std::string ask = WaitWindow("澜岳弈趣提示");
  ASSERT_FALSE(ask.empty()) << "the version question";
  Keys(ask, {"y"});
  EXPECT_EQ(kuo.Wait(kStepLimitMs), 0);
  EXPECT_TRUE(peer.WaitFor(
      [&] {
        for (const std::string& d : peer.Datagrams()) {
          if (d == "updater-started") return true;
        }
        return false;
      },
      kStepLimitMs));
}

}  // namespace
}  // namespace qa::cardroom
