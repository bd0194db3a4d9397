/*
 * Runs the game host against real shared libraries copied into a temporary program folder, some of
 * them fakes with other editions. Data goes in as binary frames through ForwardInData and comes
 * out through PollOutData, while PaintWindow draws on a recording canvas whose texts and buttons
 * are compared. A library is loaded first, then its window shown, and after that it can be fed,
 * painted and clicked. Message boxes are answered by a script, so an answer is queued before the
 * call that asks. The last test goes through the main window, where a bad picture library must
 * start the updater.
 */
#include "cardroom/GameHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "cardroom/KuoMainFrm.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Loop.h"
#include "platform/Coding.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/RecordingCanvas.h"
#include "platform/gfx/Screen.h"
#include "tests/support/KuoRoomServer.h"
#include "tests/support/TempDir.h"

namespace qa::cardroom {
namespace {

class CardroomGameHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A box with no queued answer fails the test, so the silent paths are checked for silence too.
    script_.SetOnUnscripted([](const std::string& what) { ADD_FAILURE() << "unexpected box: " << what; });
  }
  void Copy(const std::string& from, const std::string& name) {
    std::filesystem::copy_file(from, dir_.Sub(name), std::filesystem::copy_options::overwrite_existing);
  }
  void Ours(const std::string& name) { Copy(std::string(QA_CARD_LIB_DIR) + "/" + name, name); }
  // The log is not cleared during a test, so the newest box is the last element.
  std::vector<std::string> Boxes() const {
    std::vector<std::string> out;
    for (const auto& e : script_.Log()) out.push_back(e.text);
    return out;
  }

  test::TempDir dir_{true};
  MessageLoop loop_;
  TScreen screen_{1280, 800};
  DialogScript script_;
};

TEST_F(CardroomGameHostTest, EditionsDecideWhetherTheGameStaysLoaded) {
  Ours("LandBattle.so");
  Copy(QA_CARD_FAKE_GAME20, "runfast.SO");  // any letter case is found
  TGameHost host;
  // Equal edition: loaded, no question.
  EXPECT_TRUE(host.LoadDLL(2, "1.0"));
  EXPECT_TRUE(host.Loaded());
  EXPECT_EQ(host.Edition(), "1.0");
  // Another edition: the question, and the library is released.
  script_.AnswerBox(kIdNo);
  // The fake library reports 2.0 while 1.0 is asked for; answering No must leave nothing loaded.
  EXPECT_FALSE(host.LoadDLL(4, "1.0"));
  EXPECT_FALSE(host.Loaded());
  EXPECT_EQ(Boxes().back(), "需要1.0 版本,你现在的版本为2.0.现在更新吗?");
  // A missing library: the install question with the game and its file.
  script_.AnswerBox(kIdNo);
  EXPECT_FALSE(host.LoadDLL(3, "1.0"));
  EXPECT_EQ(Boxes().back(), "进入游戏错误,你可能没有下载安装此游戏!需要安装游戏吗？拱猪 PigHunt.dll");
  EXPECT_FALSE(host.Loaded());
  // Two boxes for three loads: the load with the equal edition asked nothing.
  EXPECT_EQ(script_.Log().size(), 2u);
}

TEST_F(CardroomGameHostTest, TheGameWindowTakesFramesAndGivesItsOwn) {
  Ours("KUO.so");
  TGameHost host;
  ASSERT_TRUE(host.LoadDLL(0, "1.0"));
  ASSERT_TRUE(host.ShowDll("王五", "小王", 3, 4));
  ASSERT_NE(host.GameWindow(), 0);
  const int32_t window = host.GameWindow();
  // A second ShowDll with other arguments succeeds but keeps the first window's handle.
  EXPECT_TRUE(host.ShowDll("x", "y", 0, 0));
  EXPECT_EQ(host.GameWindow(), window) << "an open window stays";
  // An open window skips the edition check.
  EXPECT_TRUE(host.LoadDLL(0, "9.9"));
  EXPECT_TRUE(host.PollOutData().empty());
  // The length 7 is given explicitly because the literal holds zero bytes; without it the string
  // would stop after three characters. The 5 in the header matches the five bytes of "r1234".
  const std::string frame = std::string("w!\x05\0\0\0\0", 7) + "r1234";
  host.ForwardInData(reinterpret_cast<const uint8_t*>(frame.data()), frame.size());
  const std::vector<uint8_t> out = host.PollOutData();
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(out[0], 'R');
  EXPECT_EQ(out[1], '1');
  // Polling drains the queue, so the reply is handed out once.
  EXPECT_TRUE(host.PollOutData().empty());
  EXPECT_TRUE(host.CloseDll());
  EXPECT_EQ(host.GameWindow(), 0);
  host.ForwardInData(reinterpret_cast<const uint8_t*>(frame.data()), frame.size());  // no window: nothing
}

// The game library's window as the host draws it: the texts of one paint
// (UTF-8) and the buttons the library drew.
struct TGameWindowPaint {
  std::vector<std::string> texts;
  std::vector<TGameButton> buttons;
  int faces = 0;
  // Matches a part of one text, so "积分 65" would also be found in "积分 650". Use an exact count
  // where that matters.
  bool Shows(const std::string& part) const {
    for (const std::string& t : texts) {
      if (t.find(part) != std::string::npos) return true;
    }
    return false;
  }
  std::string All() const {
    std::string s;
    for (const std::string& t : texts) s += t + " | ";
    return s;
  }
};

// Paints once on a fresh canvas, so the result holds this paint alone. Texts and faces are taken
// from the recorded calls; the buttons are what PaintWindow returns.
TGameWindowPaint PaintGameWindow(TGameHost& host) {
  RecordingCanvas canvas({440, 390});
  TGameWindowPaint p;
  p.buttons = host.PaintWindow(canvas, 440, 390);
  for (const DrawCall& c : canvas.Calls()) {
    if (c.op == DrawCall::Op::kTextOut) p.texts.push_back(c.text);
    if (c.op == DrawCall::Op::kPicture) ++p.faces;
  }
  return p;
}

// Wraps the payload in a '!' frame with the given subtype and hands it to the open game window, as
// if it had come from the room server.
void Feed(TGameHost& host, uint8_t subtype, const std::string& payload) {
  const std::string f = test::KuoRoomServer::Encode('!', subtype, payload);
  host.ForwardInData(reinterpret_cast<const uint8_t*>(f.data()), f.size());
}

// The result points into the vector passed in and is null when no caption matches; it must not be
// used after that vector changes or goes away.
const TGameButton* ButtonNamed(const std::vector<TGameButton>& buttons, const std::string& caption) {
  for (const TGameButton& b : buttons) {
    if (b.caption == caption) return &b;
  }
  return nullptr;
}

TEST_F(CardroomGameHostTest, OurGameLibraryDrawsItsTableThroughTheHostsCanvas) {
  using test::KuoRoomServer;
  Ours("KUO.so");
  Ours("AvatarArt.so");
  TGameHost host;
  ASSERT_TRUE(host.LoadDLL(0, "1.0"));
  EXPECT_TRUE(host.DrawsWindow());
  RecordingCanvas idle;
  EXPECT_TRUE(host.PaintWindow(idle, 440, 390).empty()) << "no window open: no paint";
  ASSERT_TRUE(host.ShowDll("me", "小我", 100, 5));

  // Before any frame: the player, four free seats and the two buttons.
  TGameWindowPaint p = PaintGameWindow(host);
  EXPECT_TRUE(p.Shows("me[小我]")) << p.All();
  EXPECT_EQ(std::count(p.texts.begin(), p.texts.end(), "空位"), 4) << p.All();
  ASSERT_EQ(p.buttons.size(), 2u);
  ASSERT_TRUE(ButtonNamed(p.buttons, "积分报告") && ButtonNamed(p.buttons, "离开牌桌"));
  // Copied, not kept as pointers, because p is overwritten by the later paints.
  const TGameButton report = *ButtonNamed(p.buttons, "积分报告");
  const TGameButton leave = *ButtonNamed(p.buttons, "离开牌桌");
  EXPECT_EQ(leave.rect, (TRect{340, 354, 428, 380}));

  // The granted seat answer seats the table's players with their faces.
  KuoRoomServer::Table t;
  t.number = 4;
  test::TKuoRoomUser other;
  other.user = "棋友";
  other.nick = "老王";
  other.face = 3;
  other.seat = 0;
  other.score = 320;
  test::TKuoRoomUser me;
  me.user = "me";
  me.seat = 2;
  me.score = 40;
  me.cash = 1500.25;
  t.players = {other, me};
  // The leading "0" marks a granted seat; the damaged-frame test sends "2" for a refusal.
  Feed(host, '1', "0" + KuoRoomServer::TableList({t}));
  p = PaintGameWindow(host);
  EXPECT_TRUE(p.Shows("棋友[老王]")) << p.All();
  // Four seats less the taken seats 0 and 2 leave two free.
  EXPECT_EQ(std::count(p.texts.begin(), p.texts.end(), "空位"), 2) << p.All();
  EXPECT_EQ(p.faces, 2);
  EXPECT_TRUE(p.Shows("积分 40")) << p.All();
  EXPECT_TRUE(p.Shows("现金 1500")) << p.All();
  EXPECT_TRUE(p.Shows("-4-")) << p.All();
  EXPECT_TRUE(p.Shows("! 1")) << "the frame received: " << p.All();
  EXPECT_TRUE(p.Shows("等待开始")) << p.All();

  // Results add to the own score; the others' ones to their seats only.
  Feed(host, 16, KuoRoomServer::ResultList({{2, 30, 5, 1525.25, "me"}, {0, 0, 25, 63.5, "棋友"}}));
  p = PaintGameWindow(host);
  EXPECT_TRUE(p.Shows("积分 65")) << p.All();
  EXPECT_TRUE(p.Shows("本局 25")) << p.All();

  // The score report: type 0x22, 'T', the own cash first, then the score.
  EXPECT_FALSE(host.ClickWindow(report.id));
  std::vector<uint8_t> out = host.PollOutData();
  // Two marker bytes and two 4-byte integers make ten. The cash of 1525.25 is sent without its
  // fraction.
  ASSERT_EQ(out.size(), 10u);
  EXPECT_EQ(out[0], 0x22);
  EXPECT_EQ(out[1], 'T');
  EXPECT_EQ(DecodeInt32(out.data() + 2), 1525);
  EXPECT_EQ(DecodeInt32(out.data() + 6), 65);

  // A stand-up of the other player frees the seat; leaving a free table is 'Z'.
  Feed(host, '3', KuoRoomServer::Int(4) + KuoRoomServer::Int(0) + KuoRoomServer::Int(0));
  p = PaintGameWindow(host);
  EXPECT_FALSE(p.Shows("棋友")) << p.All();
  EXPECT_FALSE(host.ClickWindow(leave.id));
  out = host.PollOutData();
  EXPECT_EQ(std::string(out.begin(), out.end()), "!Z");
  // During a game (the stake frame) leaving is the player's quit, 'Y'.
  Feed(host, ';', std::string(32, '\0'));
  EXPECT_TRUE(PaintGameWindow(host).Shows("对局中"));
  EXPECT_FALSE(host.ClickWindow(leave.id));
  out = host.PollOutData();
  EXPECT_EQ(std::string(out.begin(), out.end()), "!Y");
  EXPECT_FALSE(host.ClickWindow(99));
  EXPECT_TRUE(host.PollOutData().empty()) << "a button the library never drew does nothing";

  // The frames received last, newest first, five at most.
  p = PaintGameWindow(host);
  // Four frames were fed since the window opened: '1', 16, '3' and ';'.
  EXPECT_TRUE(p.Shows("收到的数据 (4)")) << p.All();
  EXPECT_TRUE(host.CloseDll());
  EXPECT_TRUE(PaintGameWindow(host).texts.empty()) << "a closed window draws nothing";
}

TEST_F(CardroomGameHostTest, DamagedFramesLeaveTheGameWindowAsItWas) {
  using test::KuoRoomServer;
  Ours("KUO.so");
  TGameHost host;
  ASSERT_TRUE(host.LoadDLL(0, "1.0"));
  ASSERT_TRUE(host.ShowDll("me", "", 0, 0));
  KuoRoomServer::Table t;
  t.number = 1;
  test::TKuoRoomUser me;
  me.user = "me";
  me.seat = 1;
  me.score = 10;
  t.players = {me};
  Feed(host, '1', "0" + KuoRoomServer::TableList({t}));
  // Texts about received data are left out, since a damaged frame may still change them; what
  // remains is the table state that must not move.
  const std::string before = [&] {
    TGameWindowPaint p = PaintGameWindow(host);
    std::string s;
    for (const std::string& x : p.texts) {
      if (x.find("收到") == std::string::npos && x.find("字节") == std::string::npos) s += x + "|";
    }
    return s;
  }();
  struct Case {
    const char* what;
    uint8_t subtype;
    std::string payload;
  };
  // Several of these would visibly change the table if applied in part. The result with the huge
  // skip count carries a win of 9 for "me", which would turn the score 10 into 19, and the short
  // stand-up names the own seat 1.
  const Case cases[] = {
      {"a seat outside the table", '3', KuoRoomServer::Int(1) + KuoRoomServer::Int(7) + KuoRoomServer::Int(0)},
      {"a stand-up cut short", '3', KuoRoomServer::Int(1) + KuoRoomServer::Int(1)},
      {"results counting past the bytes", 16, KuoRoomServer::Int(1000)},
      {"a result with a huge skip count", 16,
       KuoRoomServer::Int(1) + KuoRoomServer::Int(1) + KuoRoomServer::Int(9) + KuoRoomServer::Int(0) +
           std::string(8, '\0') + KuoRoomServer::Text("me") + KuoRoomServer::Int(0x7FFFFFFF)},
      {"a seat answer with a player cut short", '1', "0" + KuoRoomServer::Int(1) + KuoRoomServer::Int(1) + "001" +
                                                           KuoRoomServer::Text("x")},
      {"a refused seat answer", '1', "2" + KuoRoomServer::TableList({})},
  };
  // The window is not reset between cases, so damage from one would also show in those after it.
  for (const Case& c : cases) {
    Feed(host, c.subtype, c.payload);
    // A frame whose length field runs past its bytes.
    std::string cut = KuoRoomServer::Encode('!', c.subtype, c.payload);
    // The minimum keeps resize from lengthening a short frame with zero bytes.
    cut.resize(std::min<size_t>(cut.size(), 9));
    host.ForwardInData(reinterpret_cast<const uint8_t*>(cut.data()), cut.size());
    TGameWindowPaint p = PaintGameWindow(host);
    std::string now;
    for (const std::string& x : p.texts) {
      if (x.find("收到") == std::string::npos && x.find("字节") == std::string::npos) now += x + "|";
    }
    EXPECT_EQ(now, before) << c.what;
  }
  EXPECT_TRUE(host.PollOutData().empty());
}

TEST_F(CardroomGameHostTest, ThePictureLibraryDrawsFacesAndTables) {
  Ours("AvatarArt.so");
  TGameHost host;
  EXPECT_TRUE(host.CheckDataDll());
  const TCardPicture face = host.Face(3);
  ASSERT_EQ(face.width, 32);
  // Four bytes per pixel, row by row. This must hold before the indexing below: the centre pixel
  // (16, 16) has its alpha at (16 * 32 + 16) * 4 + 3 = 2115, and index 3 is the alpha of the first
  // pixel.
  ASSERT_EQ(face.rgba.size(), 32u * 32 * 4);
  EXPECT_EQ(face.rgba[(16 * 32 + 16) * 4 + 3], 255) << "the disc is opaque";
  EXPECT_EQ(face.rgba[3], 0) << "the corner is clear";
  EXPECT_NE(host.Face(0).rgba, face.rgba);
  EXPECT_NE(host.TablePicture(0).rgba, host.TablePicture(1).rgba);
}

TEST_F(CardroomGameHostTest, AnOtherOrMissingPictureLibraryStartsTheUpdaterAndEnds) {
  struct Case {
    const char* what;
    bool install;
    const char* box;
  };
  // With no library there is no edition to name, so the second text ends in a space.
  for (const Case& c : {Case{"edition 1.1", true, "你需要更新头像数据信息文件!AvatarArt.dll 1.1"},
                        Case{"missing", false, "你需要更新头像数据信息文件!AvatarArt.dll "}}) {
    (void)DeleteFileAt(dir_.Sub("AvatarArt.so"));
    if (c.install) Copy(QA_CARD_FAKE_AVATAR11, "AvatarArt.so");
    std::vector<std::string> started;
    int terminated = 0;
    TKuoEnv env;
    // Records the program instead of running it, and returns 1 as the result of the start.
    env.start_program = [&](const std::string& program, const std::vector<std::string>&) {
      started.push_back(program);
      return 1;
    };
    // Counts instead of ending the process, so the test goes on and can check that it was asked
    // for exactly once.
    env.terminate = [&] { ++terminated; };
    TfrmMain frm(&screen_, loop_, dir_.path(), env);
    script_.AnswerBox(kIdOk);
    // Start must report failure as well as launching the updater and terminating.
    EXPECT_FALSE(frm.Start()) << c.what;
    EXPECT_EQ(Boxes().back(), c.box);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], JoinPath(dir_.path(), "Update.exe"));
    EXPECT_EQ(terminated, 1);
  }
  EXPECT_TRUE(FileExists(dir_.Sub("KuoClient.Log"))) << "the reason is in the error log";
}

}  // namespace
}  // namespace qa::cardroom
