// KuoClient.exe on a virtual X server with a window manager: the login
// dialog's "登录" logs in as a guest to the peer, the lobby's tree shows the
// rooms of the list at the rows a headless lobby computes, the status line
// greets the guest, and "退出" asks before the program ends with "$GUEST".
// Every box stands above the window it came from in the X server's stacking.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cardroom/GameHost.h"
#include "cardroom/KuoDesk.h"
#include "cardroom/KuoMainFrm.h"
#include "cardroom/LoginFrm.h"
#include "platform/gfx/Edits.h"
#include "platform/Files.h"
#include "platform/Loop.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/RecordingCanvas.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/TreeView.h"
#include "tests/e2e/DesktopTools.h"
#include "tests/support/KuoLobbyServer.h"
#include "tests/support/KuoRoomServer.h"
#include "tests/support/TempDir.h"

namespace qa::cardroom {
namespace {

using e2e::kStepLimitMs;
using test::KuoLobbyServer;

class KuoClientDesktopTest : public e2e::DesktopTest {
 protected:
  KuoClientDesktopTest() : e2e::DesktopTest("kuo-client") {}

  // KuoClient.exe and its card libraries in the program folder `dir`.
  static void CopyProgram(const test::TempDir& dir) {
    std::filesystem::copy_file(QA_KUOCLIENT_EXE, dir.Sub("KuoClient.exe"));
    for (const char* f : {"KUO.so", "AvatarArt.so"}) {
      std::filesystem::copy_file(std::string(QA_CARD_LIB_DIR) + "/" + f, dir.Sub(f));
    }
  }
  // The demo room on loopback, and the lobby server that lists it.
  static void StartDemoRoom(test::KuoRoomServer& room, KuoLobbyServer& peer) {
    room.SetDemo(true);
    ASSERT_TRUE(room.Start());
    test::TKuoLobbyScript script;
    script.after_accept.push_back({0x83, KuoLobbyServer::DemoRoomList("127.0.0.1", room.Port())});
    peer.SetScript(script);
    ASSERT_TRUE(peer.Start());
  }
  // config.ini naming the lobby peer's login and user-count ports, then `more`.
  static void WriteConfig(const test::TempDir& dir, const KuoLobbyServer& peer, const std::string& more = "") {
    dir.Write("config.ini", "[Site]\nLoginPort=" + std::to_string(peer.Port()) +
                                "\nUserCountPort=" + std::to_string(peer.UdpPort()) + "\n" + more);
  }
  // Starts the KuoClient.exe of `dir`; `login` is its login dialog once mapped.
  void StartProgram(const test::TempDir& dir, std::unique_ptr<test::Child>& kuo, std::string& login) {
    kuo = std::make_unique<test::Child>(std::vector<std::string>{dir.Sub("KuoClient.exe")}, QaStockEnv(dir.path()));
    ASSERT_TRUE(kuo->Started());
    login = WaitWindow("澜岳弈趣世界登录");
    ASSERT_FALSE(login.empty());
  }
  // The login dialog's "登录".
  void ClickLogIn(const std::string& login) {
    Activate(login);
    Click(login, 80 + 35, 216 + 13);
  }
  // A double click on a row of the lobby's tree: a room's enters it.
  void DoubleClickRow(const std::string& main, const TRect& row) {
    Activate(main);
    ASSERT_EQ(Xdo({"mousemove", "--window", main, std::to_string(row.left + 20),
                   std::to_string((row.top + row.bottom) / 2), "click", "--repeat", "2", "--delay", "80", "1"})
                  .status,
              0);
  }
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
  CopyProgram(dir);
  KuoLobbyServer peer;
  test::TKuoLobbyScript script;
  script.after_accept.push_back({0x83, KuoLobbyServer::DemoRoomList("127.0.0.1")});
  peer.SetScript(script);
  ASSERT_TRUE(peer.Start());
  WriteConfig(dir, peer);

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

  std::unique_ptr<test::Child> kuo;
  std::string login;
  ASSERT_NO_FATAL_FAILURE(StartProgram(dir, kuo, login));
  ClickLogIn(login);  // "游客登录" is ticked on a first start
  ASSERT_TRUE(peer.WaitFor([&] { return !peer.Lines().empty(); }, kStepLimitMs));
  EXPECT_EQ(peer.Lines()[0].rfind("!GUEST|\\", 0), 0u);
  const std::string main = WaitWindow("^澜岳弈趣世界$");
  ASSERT_FALSE(main.empty());
  TBitmap shot;
  // The three room rows hold their names, and the status line its greeting
  // at the bottom-left (it may be painted after the rows).
  auto greeting = [](const TBitmap& b) { return Ink(b, TRect{0, b.Height() - 20, 300, b.Height()}); };
  ASSERT_TRUE(PollScreen(main, "lobby",
                         [&](const TBitmap& b) {
                           for (const TRect& r : rows) {
                             if (Ink(b, r) < 20) return false;
                           }
                           return greeting(b) > 30;
                         },
                         shot))
      << "the room rows' names and the greeting; status-line ink " << greeting(shot);
  ASSERT_TRUE(peer.WaitFor([&] { return !peer.Datagrams().empty(); }, kStepLimitMs));

  // "退出": the question, Yes, and the program ends after "$GUEST".
  Keys(main, {"alt+F4"});
  const std::string ask = WaitWindow("澜岳提示");
  ASSERT_FALSE(ask.empty());
  Keys(ask, {"y"});
  EXPECT_EQ(kuo->Wait(kStepLimitMs), 0);
  ASSERT_TRUE(peer.WaitFor([&] { return peer.Lines().back() == "$GUEST\r\n"; }, kStepLimitMs));
}

// Pixels of the face picture our picture library gives face 3 (green).
int FaceGreen(const TBitmap& b, const TRect& r) {
  int n = 0;
  for (int y = std::max(r.top, 0); y < std::min(r.bottom, b.Height()); ++y) {
    for (int x = std::max(r.left, 0); x < std::min(r.right, b.Width()); ++x) {
      const TColor c = b.Pixel(x, y);
      const int red = c & 0xFF, green = (c >> 8) & 0xFF, blue = (c >> 16) & 0xFF;
      if (green > red + 40 && green > blue + 40) ++n;
    }
  }
  return n;
}

// Light (text on the dark felt) pixels inside r of the picture.
int Bright(const TBitmap& b, const TRect& r) {
  int n = 0;
  for (int y = std::max(r.top, 0); y < std::min(r.bottom, b.Height()); ++y) {
    for (int x = std::max(r.left, 0); x < std::min(r.right, b.Width()); ++x) {
      const TColor c = b.Pixel(x, y);
      if ((c & 0xFF) > 0x80 && ((c >> 8) & 0xFF) > 0x80 && ((c >> 16) & 0xFF) > 0x80) ++n;
    }
  }
  return n;
}

// A control's rectangle in its form's client coordinates.
TRect InForm(const TControl& c, const TCustomForm& form) {
  const TPoint o = c.ClientOrigin(), f = form.ClientOrigin();
  return TRect{o.x - f.x, o.y - f.y, o.x - f.x + c.Width(), o.y - f.y + c.Height()};
}

// The program's own layout at the live window's size: `model` shown at the
// picture's size with three rooms under its first game, its room panel
// shown and the tables arranged. Returns the first room's row in the window.
TRect LayOutModel(TfrmMain& model, const TBitmap& shot) {
  model.Show();
  model.SetClientSize(shot.Width(), shot.Height());
  TTreeNode* game = model.Root()->Item(0);
  for (int i = 0; i < 3; ++i) model.Tree().Items().AddChild(game, "x");
  model.Root()->Expand(false);
  game->Expand(false);
  const TRect row = game->Item(0)->DisplayRect(true);
  const TRect tree = InForm(model.Tree(), model);
  model.CreatePlayRoom();
  model.ShowRoomPanel(true);
  model.ArrangeTables();
  return TRect{row.left + tree.left, row.top + tree.top, row.right + tree.left, row.bottom + tree.top};
}

TEST_F(KuoClientDesktopTest, AGuestEntersTheDemoRoomMeetsTheSecondUserAndSitsDown) {
  ASSERT_TRUE(StartDisplay(true));
  test::TempDir dir;
  CopyProgram(dir);
  test::KuoRoomServer room;
  KuoLobbyServer peer;
  ASSERT_NO_FATAL_FAILURE(StartDemoRoom(room, peer));
  WriteConfig(dir, peer);

  std::unique_ptr<test::Child> kuo;
  std::string login;
  ASSERT_NO_FATAL_FAILURE(StartProgram(dir, kuo, login));
  ClickLogIn(login);
  const std::string main = WaitWindow("^澜岳弈趣世界$");
  ASSERT_FALSE(main.empty());

  // The places as the program lays them out for the window's size.
  TBitmap shot;
  ASSERT_TRUE(PollScreen(main, "lobby", [&](const TBitmap& b) { return b.Width() > 700; }, shot));
  test::TempDir here(true);
  MessageLoop loop;
  TScreen screen(2000, 1400);
  DialogScript boxes;
  TKuoEnv env;
  env.terminate = [] {};
  TfrmMain model(&screen, loop, here.path(), env);
  const TRect row = LayOutModel(model, shot);
  const TRect seat0 = InForm(model.Desk(1).Seat(0), model);
  const TRect chat = InForm(model.ChatMemo(), model);

  ASSERT_TRUE(PollScreen(main, "rooms", [&](const TBitmap& b) { return Ink(b, row) >= 20; }, shot));
  // A double click on the first room enters it.
  ASSERT_NO_FATAL_FAILURE(DoubleClickRow(main, row));
  ASSERT_TRUE(room.WaitFor([&] { return room.GoodRecords() == 1; }, kStepLimitMs)) << "the scrambled player record";
  EXPECT_EQ(room.ClientUser(), "GUEST");
  // The second user sits at table 1, seat 0: their face shows in the seat's
  // rectangle; their greeting fills the chat's first line.
  ASSERT_TRUE(PollScreen(main, "room",
                         [&](const TBitmap& b) {
                           return FaceGreen(b, seat0) > 200 && Ink(b, TRect{chat.left, chat.top, chat.right, chat.top + 16}) > 30;
                         },
                         shot))
      << "seat at " << seat0.left << "," << seat0.top;
  const std::string invite = WaitWindow("邀请打牌");
  ASSERT_FALSE(invite.empty()) << "the invitation";
  // The invitation's free seat 1 (left of the table) sits the player down.
  Activate(invite);
  Click(invite, 50 + 10 + 16, 26 + 57 + 16);
  ASSERT_TRUE(room.WaitFor([&] { return room.FramesOf('!', '1').size() == 1; }, kStepLimitMs));
  const std::string table = WaitWindow("股票实战 - -1-");
  ASSERT_FALSE(table.empty()) << "the game window";
  EXPECT_FALSE(WindowShown("邀请打牌"));
  // The game library's window: where it puts the seats and buttons, from
  // the library itself drawing a window of the same size.
  std::filesystem::copy_file(std::string(QA_CARD_LIB_DIR) + "/KUO.so", here.Sub("KUO.so"));
  TGameHost layout;
  ASSERT_TRUE(layout.LoadDLL(0, "1.0"));
  ASSERT_TRUE(layout.ShowDll("GUEST", "", 0, 0));
  RecordingCanvas model_canvas({440, 390});
  const std::vector<TGameButton> buttons = layout.PaintWindow(model_canvas, 440, 390);
  ASSERT_EQ(buttons.size(), 2u);
  TBitmap at_table;
  ASSERT_TRUE(PollScreen(table, "table",
                         [&](const TBitmap& b) {
                           // The second user's face at seat 0 (top middle), the guest's at seat 1 (left).
                           // Two frames listed under "收到的数据": the seat answer and the greeting.
                           return b.Width() >= 440 && FaceGreen(b, TRect{204, 31, 236, 63}) > 200 &&
                                  Ink(b, buttons[1].rect) > 20 && Bright(b, TRect{18, 316, 200, 332}) > 40;
                         },
                         at_table))
      << "the second user at the table, and the buttons";
  EXPECT_GT(FaceGreen(at_table, TRect{0, 0, at_table.Width(), at_table.Height()}), 200) << "the second user at the table";
  // "离开牌桌" leaves the table through the room: (33, "3"), and the window goes.
  Activate(table);
  Click(table, (buttons[1].rect.left + buttons[1].rect.right) / 2, (buttons[1].rect.top + buttons[1].rect.bottom) / 2);
  ASSERT_TRUE(room.WaitFor([&] { return room.FramesOf('!', '3').size() == 1; }, kStepLimitMs)) << "the leave frame";
  EXPECT_EQ(room.FramesOf('!', '3')[0].payload, "0");
  EXPECT_TRUE(WaitWindowGone("股票实战 - -1-")) << "the game window closes";
}

// The control named `name` below c (depth first), or nullptr.
TControl* Named(TControl& c, const std::string& name) {
  if (c.Name() == name) return &c;
  if (auto* w = dynamic_cast<TWinControl*>(&c)) {
    for (int i = 0; i < w->ControlCount(); ++i) {
      if (TControl* found = Named(*w->Controls(i), name)) return found;
    }
  }
  return nullptr;
}

// Every box stands above the window it came from, as the X server stacks
// them with the window manager: the login dialog's, the room's while the
// game window is up, the note of a lost room line and the exit question.
TEST_F(KuoClientDesktopTest, EveryBoxStandsAboveTheWindowsOfTheProgram) {
  ASSERT_TRUE(StartDisplay(true));
  test::TempDir dir;
  CopyProgram(dir);
  test::KuoRoomServer room;
  KuoLobbyServer peer;
  ASSERT_NO_FATAL_FAILURE(StartDemoRoom(room, peer));
  // No guest login and no user name: "登录" answers with a box.
  WriteConfig(dir, peer, "[User]\nGuestLogin=0\n");

  // Where the login dialog has its check box "游客登录".
  test::TempDir here(true);
  MessageLoop loop;
  TScreen screen(2000, 1400);
  DialogScript boxes;
  TGameLogin login_model(&screen, here.path(), "127.0.0.1");
  const TRect guest = InForm(login_model.Guest(), login_model);

  std::unique_ptr<test::Child> kuo;
  std::string login;
  ASSERT_NO_FATAL_FAILURE(StartProgram(dir, kuo, login));
  const std::string main = WaitWindow("^澜岳弈趣世界$");
  ASSERT_FALSE(main.empty());
  // A box answered: it goes, and the next one can be told apart.
  auto answer = [&](const std::string& box, const std::string& key) {
    Keys(box, {key});
    ASSERT_TRUE(WaitWindowGone("^澜岳弈趣提示$"));
  };

  ClickLogIn(login);
  std::string box = WaitWindow("^澜岳弈趣提示$");
  ASSERT_FALSE(box.empty()) << "the box of the empty user name";
  EXPECT_TRUE(StackedAbove(box, login)) << "above the login dialog";
  EXPECT_TRUE(StackedAbove(box, main)) << "above the lobby";
  answer(box, "Return");
  Activate(login);
  Click(login, (guest.left + guest.right) / 2, (guest.top + guest.bottom) / 2);  // "游客登录"
  ClickLogIn(login);
  ASSERT_TRUE(peer.WaitFor([&] { return !peer.Lines().empty(); }, kStepLimitMs));

  // The places as the program lays them out for the window's size.
  TBitmap shot;
  ASSERT_TRUE(PollScreen(main, "lobby", [&](const TBitmap& b) { return b.Width() > 700; }, shot));
  TKuoEnv env;
  env.terminate = [] {};
  TfrmMain model(&screen, loop, here.path(), env);
  const TRect row = LayOutModel(model, shot);
  TControl* exit_room = Named(model, "BtnExitRoom");
  TControl* setting = Named(model, "BtnSetting");
  ASSERT_TRUE(exit_room != nullptr && setting != nullptr);
  const TRect exit_button = InForm(*exit_room, model);
  const TRect setting_button = InForm(*setting, model);

  // Into the room, and to the table the second user invites to.
  ASSERT_TRUE(PollScreen(main, "rooms", [&](const TBitmap& b) { return Ink(b, row) >= 20; }, shot));
  ASSERT_NO_FATAL_FAILURE(DoubleClickRow(main, row));
  const std::string invite = WaitWindow("邀请打牌");
  ASSERT_FALSE(invite.empty()) << "the invitation";
  // The room's "设置": the parameter dialog above the lobby; Escape cancels it.
  Activate(main);
  Click(main, (setting_button.left + setting_button.right) / 2, (setting_button.top + setting_button.bottom) / 2);
  const std::string parameters = WaitWindow("^参数设置$");
  ASSERT_FALSE(parameters.empty());
  EXPECT_TRUE(StackedAbove(parameters, main));
  EXPECT_TRUE(Shot("root", "room-and-parameters", shot));
  Keys(parameters, {"Escape"});
  EXPECT_TRUE(WaitWindowGone("^参数设置$")) << "Escape cancels the dialog";
  Activate(invite);
  Click(invite, 50 + 10 + 16, 26 + 57 + 16);
  const std::string table = WaitWindow("股票实战 - -1-");
  ASSERT_FALSE(table.empty()) << "the game window";

  // "退出" of the room while the game window is up.
  Activate(main);
  Click(main, (exit_button.left + exit_button.right) / 2, (exit_button.top + exit_button.bottom) / 2);
  box = WaitWindow("^澜岳弈趣提示$");
  ASSERT_FALSE(box.empty()) << "the room cannot be left from the table";
  EXPECT_TRUE(StackedAbove(box, main)) << "above the lobby that asked";
  EXPECT_TRUE(StackedAbove(box, table)) << "above the game window";
  answer(box, "Return");

  // The room's line drops: the note, above the program's windows.
  Activate(table);
  room.Drop();
  box = WaitWindow("^澜岳弈趣提示$");
  ASSERT_FALSE(box.empty()) << "the note of the lost line";
  EXPECT_TRUE(StackedAbove(box, main)) << "above the lobby";
  EXPECT_TRUE(WaitWindowGone("股票实战 - -1-")) << "the game window closed";
  answer(box, "Return");

  // The exit question.
  Keys(main, {"alt+F4"});
  const std::string ask = WaitWindow("^澜岳提示$");
  ASSERT_FALSE(ask.empty());
  EXPECT_TRUE(StackedAbove(ask, main));
  Keys(ask, {"y"});
  EXPECT_EQ(kuo->Wait(kStepLimitMs), 0);
}

TEST_F(KuoClientDesktopTest, ANeededNewVersionStartsTheUpdaterOnYes) {
  ASSERT_TRUE(StartDisplay(true));
  test::TempDir dir;
  CopyProgram(dir);
  KuoLobbyServer peer;
  test::TKuoLobbyScript script;
  script.version_state = '2';
  script.new_version = "2.0.0.0";
  peer.SetScript(script);
  ASSERT_TRUE(peer.Start());
  // A stand-in updater that tells the peer it ran (a datagram to its UDP port).
  dir.Write("Update.exe", "#!/bin/bash\nprintf updater-started > /dev/udp/127.0.0.1/" + std::to_string(peer.UdpPort()) + "\n");
  std::filesystem::permissions(dir.Sub("Update.exe"), std::filesystem::perms::owner_all);
  WriteConfig(dir, peer);
  std::unique_ptr<test::Child> kuo;
  std::string login;
  ASSERT_NO_FATAL_FAILURE(StartProgram(dir, kuo, login));
  ClickLogIn(login);
  const std::string ask = WaitWindow("澜岳弈趣提示");
  ASSERT_FALSE(ask.empty()) << "the version question";
  Keys(ask, {"y"});
  EXPECT_EQ(kuo->Wait(kStepLimitMs), 0);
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
