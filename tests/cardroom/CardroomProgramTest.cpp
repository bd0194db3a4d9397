// KuoClient.exe itself: the second copy's activation and the lobby it draws
// after a guest login to the peer.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "cardroom/KuoMainFrm.h"
#include "platform/Files.h"
#include "platform/Loop.h"
#include "platform/SingleInstance.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/TreeView.h"
#include "tests/live/LiveTools.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/KuoLobbyServer.h"
#include "tests/support/TempDir.h"
#include "core/VersionNote.h"

namespace qa::cardroom {
namespace {

using test::KuoLobbyServer;

// Runs the built KuoClient.exe as a child process and judges it by its exit code, its output and
// the files it leaves. The child finds its folder through QA_HOME, which points at dir_, so
// config.ini, the lock, the socket, the log and the picture of a test all lie in that one folder.
class CardroomProgramTest : public ::testing::Test {
 protected:
  std::map<std::string, std::string> Env() const {
    // With both display variables empty the child cannot reach a desktop. Leak detection is off,
    // since the address sanitizer would otherwise turn a leak at exit into a failing exit code and
    // extra output.
    return {{"QA_HOME", dir_.path()}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"ASAN_OPTIONS", "detect_leaks=0"}};
  }
  // Copies the program into dir_ and stamps the version into that copy, so the built file stays as
  // it is. The login line must later show this same version, which is why the copy, not
  // QA_KUOCLIENT_EXE, is started by the tests that log in or draw.
  void InstallProgram(const std::string& version) {
    const std::string exe = dir_.Sub("KuoClient.exe");
    std::filesystem::copy_file(QA_KUOCLIENT_EXE, exe, std::filesystem::copy_options::overwrite_existing);
    TVersionParts parts{};
    ASSERT_TRUE(ParseDottedVersion(version, parts));
    ASSERT_TRUE(StampVersionNote(exe, parts));
    for (const char* f : {"KUO.so", "AvatarArt.so"}) {
      std::filesystem::copy_file(std::string(QA_CARD_LIB_DIR) + "/" + f, dir_.Sub(f),
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }
  // The headless lobby's output: the login and status lines, the tree with
  // the game node's lines given, the picture's path.
  std::string LobbyText(const std::string& login, const std::string& status, const std::string& game) const {
    // Puts the expected output together in the order it is printed. The caller gives the game node
    // with its rooms, already indented and ending in a newline; the six links follow in fixed
    // order, then the path of lobby.png. The tests compare the whole text, so a changed space or
    // an extra line fails them.
    std::string text = login + "\nstatus: " + status + "\ntree:\n  澜岳弈趣世界 [-1] expanded\n" + game;
    for (const char* link : {"服务中心 [902]", "联系我们 [903]", "版本信息 [904]", "公司简介 [905]", "产品简介 [906]",
                             "弈趣论坛 [907]"}) {
      text += std::string("    ") + link + "\n";
    }
    return text + dir_.Sub("lobby.png") + "\n";
  }
  test::TempDir dir_;
};

TEST_F(CardroomProgramTest, ASecondCopyAsksTheFirstToComeForwardAndEnds) {
  // The first copy's side, as KuoClient.exe holds it.
  TSingleInstanceLock lock(dir_.Sub("KuoClient.lock"));
  // Without the lock the child would be the first copy and would not ask anybody to come forward.
  ASSERT_TRUE(lock.Owned());
  // Atomic, because the endpoint's callback may run on a thread other than the one that reads the
  // count.
  std::atomic<int> requests{0};
  TCloseRequestEndpoint endpoint;
  ASSERT_TRUE(endpoint.Listen(dir_.Sub("KuoClient.sock"), [&] { ++requests; }));
  test::Child second({QA_KUOCLIENT_EXE}, Env());
  ASSERT_TRUE(second.Started());
  // The count is read only after the child has ended, when its request must have been made.
  EXPECT_EQ(second.Wait(30000), 0);
  EXPECT_EQ(requests.load(), 1);
  EXPECT_FALSE(FileExists(dir_.Sub("KuoClient.log"))) << "no window, nothing went wrong";
}

TEST_F(CardroomProgramTest, TheLobbyLogsInWithTheVersionNoteAndShowsTheRooms) {
  InstallProgram("1.2.3.4");
  KuoLobbyServer peer;
  test::TKuoLobbyScript script;
  script.after_accept.push_back({0x83, KuoLobbyServer::DemoRoomList("127.0.0.1")});
  peer.SetScript(script);
  ASSERT_TRUE(peer.Start());
  // LoginServer is left out, so the login reaches the peer only if the program falls back to this
  // machine.
  dir_.Write("config.ini", "[Site]\nLoginPort=" + std::to_string(peer.Port()) +
                               "\nUserCountPort=" + std::to_string(peer.UdpPort()) + "\n");
  test::Child run({dir_.Sub("KuoClient.exe"), "--png", dir_.Sub("lobby.png")}, Env());
  ASSERT_TRUE(run.Started());
  // The output is read to its end before Wait, so a child with much to print cannot block on a
  // full pipe.
  const std::string out = run.ReadAll(60000);
  ASSERT_EQ(run.Wait(60000), 0) << out;
  ASSERT_FALSE(peer.Lines().empty());
  EXPECT_EQ(peer.Lines()[0], "!GUEST|\\1.2.3.4\r\n") << "the version of the program's own note";
  ASSERT_TRUE(peer.WaitFor([&] { return !peer.Datagrams().empty(); }));
  EXPECT_EQ(peer.Datagrams()[0], "UserCount:");
  // What the lobby shows, as text, then the picture's path.
  EXPECT_EQ(out, LobbyText("login: in the lobby as GUEST, connected, button \"断开\"",
                           "欢迎来到澜岳弈趣世界--GUEST谢谢!",
                           "    弈趣世界 [0] expanded\n"
                           "      股票实战一号房 [100] room 127.0.0.1:3001 edition 1.0\n"
                           "      股票实战二号房 [101] room 127.0.0.1:3002 edition 1.0\n"
                           "      股票实战高手房 [102] room 127.0.0.1:3003 edition 1.0\n"));
  // The headless picture takes no part in the one-copy rule and leaves no lock behind.
  EXPECT_FALSE(FileExists(dir_.Sub("KuoClient.lock")));
  EXPECT_FALSE(FileExists(dir_.Sub("KuoClient.sock")));

  // Where the rows are: the same lobby laid out here with the same rooms.
  test::TempDir here(true);
  std::filesystem::copy_file(dir_.Sub("AvatarArt.so"), here.Sub("AvatarArt.so"));
  MessageLoop loop;
  TScreen screen(1280, 800);
  DialogScript boxes;
  TKuoEnv env;
  // This second window only supplies coordinates: it is shown but never started, so it makes no
  // login, and its rooms are added by hand below.
  env.terminate = [] {};
  TfrmMain frm(&screen, loop, here.path(), env);
  frm.Show();
  TTreeNode* game = frm.Root()->Item(0);
  for (const char* room : {"股票实战一号房", "股票实战二号房", "股票实战高手房"}) frm.Tree().Items().AddChild(game, room);
  // Root and game are opened as in the printed tree, where both are marked expanded; with either
  // one closed the rows would not lie where the picture has them.
  frm.Root()->Expand(false);
  game->Expand(false);
  const TPoint tree_at = frm.Tree().ClientOrigin();
  const TPoint form_at = frm.ClientOrigin();

  TBitmap png;
  ASSERT_TRUE(png.LoadFromFile(dir_.Sub("lobby.png")));
  // Equal widths are the condition for using this window's coordinates on the picture.
  ASSERT_EQ(png.Width(), frm.ClientWidth());
  // Counts the dark pixels of a rectangle given in tree coordinates. The tree's offset within the
  // form is added, so with a tree starting 10 pixels right of the form's origin, x = 5 reads
  // column 15 of the picture. A pixel counts when its two lower colour bytes are both below 0x80:
  // black does, white does not. Right and bottom edges are not included.
  auto inked = [&](const TRect& r) {
    int dark = 0;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) {
        const TColor c = png.Pixel(x + tree_at.x - form_at.x, y + tree_at.y - form_at.y);
        if ((c & 0xFF) < 0x80 && ((c >> 8) & 0xFF) < 0x80) ++dark;
      }
    }
    return dark;
  };
  for (int i = 0; i < 3; ++i) {
    const TRect row = game->Item(i)->DisplayRect(true);
    // An empty rectangle would make inked return 0 without looking at one pixel, so it is ruled
    // out first.
    ASSERT_FALSE(row.IsEmpty());
    EXPECT_GT(inked(row), 20) << "room row " << i << " holds its name";
  }
  // Below the last row the tree is empty.
  const TRect last = frm.Root()->GetLastChild()->DisplayRect(false);
  EXPECT_EQ(inked(TRect{last.left, last.bottom + 40, last.right, last.bottom + 80}), 0);
}

TEST_F(CardroomProgramTest, TheHeadlessPictureIsDrawnBesideARunningCopy) {
  InstallProgram("1.2.3.4");
  // A running copy holds the folder's lock: the picture is drawn all the
  // same, and the running copy is not asked to come forward.
  TSingleInstanceLock lock(dir_.Sub("KuoClient.lock"));
  ASSERT_TRUE(lock.Owned());
  std::atomic<int> requests{0};
  TCloseRequestEndpoint endpoint;
  ASSERT_TRUE(endpoint.Listen(dir_.Sub("KuoClient.sock"), [&] { ++requests; }));
  // No peer is started here; the test asks only for the picture, exit code 0 and no activation
  // request, not for the rest of the output.
  dir_.Write("config.ini", "[Site]\nLoginPort=1\n");
  test::Child run({dir_.Sub("KuoClient.exe"), "--png", dir_.Sub("lobby.png")}, Env());
  ASSERT_TRUE(run.Started());
  const std::string out = run.ReadAll(60000);
  ASSERT_EQ(run.Wait(60000), 0) << out;
  EXPECT_NE(out.find(dir_.Sub("lobby.png")), std::string::npos) << out;
  EXPECT_TRUE(FileExists(dir_.Sub("lobby.png")));
  EXPECT_EQ(requests.load(), 0);
}

TEST_F(CardroomProgramTest, WithoutTheLoginServerTheLobbyShowsItselfOfflineWithoutRooms) {
  InstallProgram("1.2.3.4");
  int port = 0;
  {
    // The peer is started only to be given a port number, which is kept when the block's end
    // destroys it.
    KuoLobbyServer gone;  // a port of this machine where nobody listens any more
    ASSERT_TRUE(gone.Start());
    port = gone.Port();
  }
  dir_.Write("config.ini", "[Site]\nLoginPort=" + std::to_string(port) + "\n");
  test::Child run({dir_.Sub("KuoClient.exe"), "--png", dir_.Sub("lobby.png")}, Env());
  ASSERT_TRUE(run.Started());
  const std::string out = run.ReadAll(60000);
  ASSERT_EQ(run.Wait(60000), 0) << out;
  // A failed connection does not fail the program: the exit code stays 0, the box is printed as
  // caption and text ahead of the lobby, the status is empty and the game node has neither rooms
  // nor the expanded mark.
  EXPECT_EQ(out, "KuoClient.exe: box \"澜岳弈趣提示\": 无法连接登录服务器!请尝试用IP地址!\n" +
                     LobbyText("login: offline, not connected, button \"连接\"", "", "    弈趣世界 [0]\n"));
  TBitmap png;
  EXPECT_TRUE(png.LoadFromFile(dir_.Sub("lobby.png")));
}

}  // namespace
}  // namespace qa::cardroom
