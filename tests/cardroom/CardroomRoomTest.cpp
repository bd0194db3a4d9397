// The room through the lobby window's own path: log in at the lobby peer,
// double-click the room, and talk to the room peer.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cardroom/KuoDesk.h"
#include "cardroom/KuoForms.h"
#include "cardroom/KuoMainFrm.h"
#include "cardroom/RoomThread.h"
#include "platform/Clock.h"
#include "platform/Coding.h"
#include "platform/Files.h"
#include "platform/Loop.h"
#include "platform/Text.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/ListView.h"
#include "platform/gfx/Menus.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/TreeView.h"
#include "platform/gfx/Image.h"
#include "tests/support/KuoLobbyServer.h"
#include "tests/support/KuoRoomServer.h"
#include "tests/support/TempDir.h"

namespace qa::cardroom {
namespace {

using test::KuoLobbyServer;
using test::KuoRoomServer;
using test::TKuoLobbyScript;
using test::TKuoRoomUser;

// Builds one listed user for the peer's scripts. The table defaults to -1, so a user made without
// one stands in the room unseated, and its seat 0 then means nothing. Level and face are fixed, as
// the tests compare the other values.
TKuoRoomUser RoomUser(const std::string& user, const std::string& nick, char sex, int score, int wealth, int table = -1,
                      int seat = 0) {
  TKuoRoomUser u;
  u.user = user;
  u.nick = nick;
  u.sex = sex;
  u.score = score;
  u.wealth = wealth;
  u.level = "一级";
  u.table = table;
  u.seat = seat;
  u.face = 2;
  return u;
}

// Runs the real window against a lobby peer and a room peer in one process. A test scripts the
// peers, calls Enter, acts through the window, and then waits with Until, Deliver or PeerGot
// before it checks. The window and the peer run side by side, so a check without such a wait may
// look too early.
class CardroomRoomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The game libraries are copied beside the configuration because the window gets this
    // directory as its program directory. One test later replaces KUO.so in it.
    for (const char* f : {"KUO.so", "RankUp.so", "LandBattle.so", "PigHunt.so", "RunFast.so", "BigDeuce.so", "AvatarArt.so"}) {
      std::filesystem::copy_file(std::string(QA_CARD_LIB_DIR) + "/" + f, JoinPath(dir_.path(), f),
                                 std::filesystem::copy_options::overwrite_existing);
    }
    // A message box with no answer queued fails the test. That is why the tests call AnswerBox
    // before the step that raises the box, and why a test without such a call also proves that no
    // box came.
    script_.SetOnUnscripted([](const std::string& what) { ADD_FAILURE() << "unexpected box: " << what; });
  }
  // The window goes before the peers, so the client ends the room line itself. A line that the
  // peer ends counts as lost and calls for a box. The window must also go here because its
  // environment's callbacks use opened_ and terminated_, which are declared after frm_ and would
  // be destroyed before it.
  void TearDown() override {
    frm_.reset();
    room_.Stop();
    lobby_.Stop();
  }

  // Logs in and enters the room on the room peer; true when state 2 came.
  bool Enter(int game_type = 0) {
    // The order of the starts matters: the room peer has to listen before the lobby script is
    // built, since the script names its port, and the lobby has to listen before config.ini is
    // written, since the file names the lobby's two ports.
    if (!room_.Start()) return false;
    TKuoLobbyScript s;
    // Tests rely on values in this record: the nick 昵称 is what the room peer must receive, and the
    // total of 120 is what the expel test subtracts from.
    s.user_record = "user|昵称|0|7|120|-5|新手|一级|良好|3|9|1500.25";
    // The lobby sends the single room once the login is accepted. It lands under the tree node
    // with the index game_type, which is why the waits and the selection below use the same index.
    s.after_accept.push_back({0x83, KuoLobbyServer::RoomGroup(game_type, "1.0", {{"测试房", "127.0.0.1", room_.Port()}})});
    lobby_.SetScript(s);
    if (!lobby_.Start()) return false;
    // extra_config_ comes last so that its lines still belong to [Site]. A test has to set it
    // before Enter, as the window is created from this file just below.
    dir_.Write("config.ini", "[Site]\nLoginServer=127.0.0.1\nLoginPort=" + std::to_string(lobby_.Port()) +
                                 "\nUserCountPort=" + std::to_string(lobby_.UdpPort()) + "\n" + extra_config_);
    TKuoEnv env;
    env.client_version = "1.2.3.4";
    env.start_program = [](const std::string&, const std::vector<std::string>&) { return 1; };
    env.open_url = [this](const std::string& url) {
      opened_.push_back(url);
      return open_ok_;
    };
    // The window's request to end the program is only counted, so the test process lives on and
    // can check how often it came.
    env.terminate = [this] { ++terminated_; };
    env.connect_timeout_ms = 5000;
    frm_ = std::make_unique<TfrmMain>(&screen_, loop_, dir_.path(), env);
    if (!frm_->Start()) return false;
    frm_->ShowLobby();
    TGameLogin& d = frm_->LoginDialog();
    d.User().SetText("user");
    d.Password().SetText("pass");
    if (!d.Login()) return false;
    // The lobby reads its line on its timer: the clock moves for the login.
    if (!Until([&] { return frm_->State() == kStateLobby && frm_->Root()->Item(game_type)->Count() == 1; }, kLinePollMs)) {
      return false;
    }
    // The room node has to be selected first, since BtnIntoGameClick is given no room and works
    // from the tree's selection.
    frm_->Tree().SetSelected(frm_->Root()->Item(game_type)->Item(0));
    frm_->BtnIntoGameClick();
    // The user list switches to state 2; what the peer sent behind it is
    // handled before the test looks.
    return Until([&] { return frm_->State() == kStateRoom; }) && Mark();
  }

  // Serves the window (its timers, posted work and the room thread's calls)
  // until done; bounded in real time, never sleeping.
  bool Until(const std::function<bool()>& done, int64_t advance_ms = 0) {
    // The limit is taken from the real steady clock and not from the fake one, so a fake clock
    // that stands still cannot turn a failed wait into an endless one. A condition that already
    // holds returns true without serving anything.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      // With advance_ms set, each round moves the loop's clock before the messages are processed,
      // so that timers fall due. With the default 0 the clock stands still, and timer work needs a
      // condition that advances it, as the waits on the game's output do.
      if (advance_ms > 0) (void)loop_.AdvanceClock(advance_ms);
      (void)loop_.ProcessMessages();
      // Calls from the room thread are served in steps of at most about 5 ms, then posted messages
      // get their turn again. The condition is evaluated here too, many times in one wait, so it
      // must bear being repeated. One that advances the clock does so at every evaluation.
      const auto step = std::chrono::steady_clock::now() + std::chrono::milliseconds(5);
      loop_.ServeSynchronizeUntil([&] { return done() || std::chrono::steady_clock::now() > step; });
    }
    return true;
  }
  // Sends a frame from the peer and waits until the client has handled it
  // (a chat line sent behind it has arrived).
  bool Deliver(uint8_t type, uint8_t subtype, const std::string& payload) {
    room_.Send(type, subtype, payload);
    return Mark();
  }
  // For bytes that Encode would not produce. They should end where a frame ends, because the mark
  // follows on the same line and would otherwise be read as the rest of an open frame. SendRaw
  // alone is the choice for half a frame.
  bool DeliverRaw(const std::string& bytes) {
    room_.SendRaw(bytes);
    return Mark();
  }
  // Sends a numbered chat line and waits until it is the last one in the window. The line keeps
  // its order, so whatever was sent before it has been handled by then. The number keeps an older
  // mark from ending the wait: the first call waits for "mark1", the next for "mark2". The subtype
  // ' is used because these lines still arrive while room chat is switched off.
  bool Mark() {
    const std::string mark = "mark" + std::to_string(++marks_);
    room_.Send('%', '\'', KuoRoomServer::Text(mark));
    return Until([&] {
      const auto& chat = frm_->RoomChat();
      return !chat.empty() && chat.back() == mark;
    });
  }
  size_t FramesOf(uint8_t type, uint8_t subtype) const { return room_.FramesOf(type, subtype).size(); }
  // Waits on the peer alone and does not serve the window's loop, so it suits frames the client
  // has already set going. Where the window still has work to do before it sends, the tests use
  // Until with FramesOf. The number n is a running total and not a count since the last call.
  bool PeerGot(uint8_t type, uint8_t subtype, size_t n = 1) {
    return room_.WaitFor([&] { return FramesOf(type, subtype) >= n; });
  }
  // Clicks the middle of the seat in screen coordinates, so the click has to find its control as a
  // user's would. A failed ASSERT leaves this helper but not the calling test, which goes on and
  // fails at its next wait.
  void ClickSeat(int table, int seat) {
    TTranBtn& s = frm_->Desk(table).Seat(seat);
    const TPoint p = s.ClientToScreen({s.Width() / 2, s.Height() / 2});
    ASSERT_TRUE(screen_.Click(p.x, p.y)) << "table " << table << " seat " << seat;
  }
  // Gives the texts of the boxes shown so far, oldest first. Calling back() on the result needs at
  // least one box, so it follows a step that raises one.
  std::vector<std::string> Boxes() const {
    std::vector<std::string> out;
    for (const auto& e : script_.Log()) out.push_back(e.text);
    return out;
  }
  // The exception log's lines written since the last call.
  std::vector<std::string> NewLogLines() {
    const std::string all = FileExists(dir_.Sub("KuoClient.log")) ? dir_.Read("KuoClient.log") : std::string();
    std::vector<std::string> lines;
    // Splits what was added behind log_read_ at the line ends. For "ab\ncd\n" the start moves from
    // 0 to 3 to 6 and gives "ab" and "cd". A last line without its line end is taken as it stands.
    // With no log file yet the text is empty and the offset becomes 0.
    for (size_t at = log_read_; at < all.size();) {
      const size_t nl = all.find('\n', at);
      const size_t end = nl == std::string::npos ? all.size() : nl;
      lines.push_back(all.substr(at, end - at));
      at = end + 1;
    }
    log_read_ = all.size();
    return lines;
  }
  // Column 0 is the row's caption and column n is sub-item n - 1. A user without a row gives
  // "(none)", so that a comparison fails with a readable value instead of reading through a null
  // row.
  std::string Cell(const std::string& user, int column) {
    TListItem* row = frm_->UserRow(user);
    if (!row) return "(none)";
    return column == 0 ? row->Caption() : row->SubItems().at(static_cast<size_t>(column - 1));
  }

  // The order of the members counts: the clock, the loop, the screen and the peers are declared
  // before frm_, so they outlive the window even without TearDown.
  test::TempDir dir_{true};
  FakeClock clock_{46000.5, 1000};
  ScopedClock scoped_{clock_};
  MessageLoop loop_;
  TScreen screen_{1280, 800};
  DialogScript script_;
  KuoLobbyServer lobby_;
  KuoRoomServer room_;
  std::unique_ptr<TfrmMain> frm_;
  int terminated_ = 0;
  std::vector<std::string> opened_;  // what the window asked to open
  // The answer open_url gives to the window; false plays a system that cannot open the file.
  bool open_ok_ = true;
  int marks_ = 0;
  // Offset in the log up to which NewLogLines has already read.
  size_t log_read_ = 0;
  std::string extra_config_;  // more lines of [Site]
};

TEST_F(CardroomRoomTest, EnteringSendsTheRecordAndTheUserListFillsTheRoom) {
  // alice is placed at table 2, seat 1, and bob at no table. With the own user that makes the
  // three rows expected below. The sex '1' has to show as 女 and '0' as 男.
  room_.SetUsers({RoomUser("alice", "爱丽丝", '1', 50, 3, 2, 1), RoomUser("bob", "鲍勃", '0', 10, 9)});
  ASSERT_TRUE(Enter());
  EXPECT_EQ(room_.GoodRecords(), 1);
  EXPECT_EQ(room_.ClientUser(), "user");
  EXPECT_EQ(room_.ClientNick(), "昵称");
  EXPECT_TRUE(frm_->RoomPanel().Visible());
  EXPECT_EQ(frm_->RoomValueA(), KuoRoomServer::kRoomValueA);
  EXPECT_EQ(frm_->RoomValueB(), KuoRoomServer::kRoomValueB);
  // One row per user; the room node counts them.
  ASSERT_TRUE(Until([&] { return frm_->UserList().ItemCount() == 3; }));
  EXPECT_EQ(Cell("alice", kColNick), "爱丽丝");
  EXPECT_EQ(Cell("alice", kColSex), "女");
  EXPECT_EQ(Cell("bob", kColSex), "男");
  EXPECT_EQ(Cell("bob", kColWealth), "9");
  EXPECT_EQ(Cell("alice", kColLevel), "一级");
  EXPECT_EQ(frm_->Root()->Item(0)->Item(0)->Text(), "测试房(3)");
  // alice sits at table 2, seat 1: the table-state list that followed put her there.
  EXPECT_EQ(frm_->Desk(2).Seat(1).State(), 1);
  EXPECT_EQ(frm_->Desk(2).NameLabel(1).Caption(), "alice");
  EXPECT_EQ(Cell("alice", kColTable), "2");
  EXPECT_TRUE(frm_->Desk(2).Seat(1).HasFace()) << "the picture library's face";

  // A list naming a user twice, and users already listed: no new rows.
  ASSERT_TRUE(Deliver('!', '9', KuoRoomServer::UserList(1, 2, {RoomUser("carol", "", '0', 0, 0), RoomUser("carol", "", '0', 0, 0),
                                                                RoomUser("bob", "x", '1', 0, 0)})));
  // Of the three entries only one is new: carol counts once and bob is already listed, so 3 rows
  // become 4. bob's entry carries other values on purpose, to show that the old row is kept.
  EXPECT_EQ(frm_->UserList().ItemCount(), 4);
  EXPECT_EQ(Cell("bob", kColNick), "鲍勃") << "a listed user's row stays";
  // A user leaves: the row goes and the chat says so.
  ASSERT_TRUE(Deliver('!', 'B', KuoRoomServer::Text("carol")));
  EXPECT_EQ(frm_->UserRow("carol"), nullptr);
  // The last chat line is the mark that Deliver sent, so the message about the leaving user is the
  // one before it.
  EXPECT_EQ(frm_->RoomChat()[frm_->RoomChat().size() - 2], "carol走了!");
  EXPECT_EQ(frm_->Root()->Item(0)->Item(0)->Text(), "测试房(3)");
}

TEST_F(CardroomRoomTest, TheScramblingAddendIsASetting) {
  // The peer and the client must use the same addend or the peer refuses the record. The setting
  // is written in decimal, so 17 in the file is the peer's 0x11.
  room_.SetAddend(0x11);
  extra_config_ = "RoomAddend=17\n";
  ASSERT_TRUE(Enter());
  EXPECT_EQ(frm_->Sites().room_addend, 0x11);
  EXPECT_EQ(room_.GoodRecords(), 1);
  EXPECT_EQ(room_.BadRecords(), 0);
}

TEST_F(CardroomRoomTest, SeatRequestsAnswersAndTheGameWindow) {
  ASSERT_TRUE(Enter());
  // A seat click on table 1, seat 2 sends the 13-byte request.
  ClickSeat(1, 2);
  ASSERT_TRUE(PeerGot('!', '1'));
  const auto req = room_.FramesOf('!', '1')[0].payload;
  // The request holds the table in bytes 0 to 3, the seat in bytes 4 to 7, and in its last byte
  // whether a seat is being resumed: '0' for a plain click, '1' for a resumed seat.
  ASSERT_EQ(req.size(), 13u);
  EXPECT_EQ(DecodeInt32(reinterpret_cast<const uint8_t*>(req.data())), 1);
  EXPECT_EQ(DecodeInt32(reinterpret_cast<const uint8_t*>(req.data()) + 4), 2);
  EXPECT_EQ(req.back(), '0');
  // The granted answer lists our seat: the game window opens, state 3.
  ASSERT_TRUE(Until([&] { return frm_->State() == kStateTable; }));
  EXPECT_NE(frm_->Host().GameWindow(), 0);
  EXPECT_EQ(frm_->OwnTable(), 1);
  EXPECT_EQ(frm_->OwnSeat(), 2);
  EXPECT_FALSE(frm_->SeatPending());
  EXPECT_EQ(frm_->Desk(1).Seat(2).State(), 1);
  EXPECT_EQ(frm_->Desk(1).Seat(2).Values().user, "user");
  EXPECT_EQ(Cell("user", kColTable), "1");
  EXPECT_TRUE(frm_->Desk(1).OwnBorder());
  ASSERT_NE(frm_->GameForm(), nullptr);
  EXPECT_TRUE(frm_->GameForm()->Visible());
  EXPECT_EQ(frm_->GameForm()->Caption(), "股票实战 - -1-");

  // While seated the room cannot be left.
  script_.AnswerBox(kIdOk);
  frm_->BtnExitRoomClick();
  EXPECT_EQ(Boxes().back(), "已经进入牌室,不能退出房间!");
  EXPECT_EQ(frm_->State(), kStateTable);

  // A score report of the game: the own cash, and (34, "T") with the payload.
  ASSERT_TRUE(Deliver('!', 'V', "t"));
  // The game's output is picked up on a timer, so the condition itself moves the clock by one poll
  // interval each time it is evaluated. Without that the report would never be read.
  ASSERT_TRUE(Until([&] {
    (void)loop_.AdvanceClock(kGamePollMs);
    return FramesOf(kScoreType, 'T') == 1;
  }));
  // The bytes D2 04 00 00 are 0x04D2 with the low byte first, which is 1234, the cash checked on
  // the next line. The length 4 is given because the text holds zero bytes.
  EXPECT_EQ(room_.FramesOf(kScoreType, 'T')[0].payload, std::string("\xD2\x04\x00\x00", 4));
  EXPECT_EQ(frm_->Record().Cash(), 1234);
  // The game reports "Y": (33, "3") with "1", the window closes, the peer stands us up.
  ASSERT_TRUE(Deliver('!', 'V', "y"));
  ASSERT_TRUE(Until([&] {
    (void)loop_.AdvanceClock(kGamePollMs);
    return FramesOf('!', '3') == 1;
  }));
  EXPECT_EQ(room_.FramesOf('!', '3')[0].payload, "1");
  EXPECT_EQ(frm_->Host().GameWindow(), 0);
  EXPECT_FALSE(frm_->GameForm()->Visible());
  ASSERT_TRUE(Until([&] { return frm_->State() == kStateRoom; }));
  EXPECT_EQ(frm_->Desk(1).Seat(2).State(), 0) << "the stand-up freed the seat";
  EXPECT_EQ(frm_->OwnTable(), -1);
  EXPECT_EQ(Cell("user", kColTable), "-1");
}

TEST_F(CardroomRoomTest, TheGameLibrarysWindowReportsTheScoreAndLeavesTheTable) {
  room_.SetUsers({RoomUser("alice", "爱丽丝", '1', 50, 3, 1, 0)});
  ASSERT_TRUE(Enter());
  ClickSeat(1, 2);
  ASSERT_TRUE(Until([&] { return frm_->State() == kStateTable; }));
  ASSERT_NE(frm_->GameView(), nullptr);
  EXPECT_TRUE(frm_->GameView()->Visible()) << "our library draws the window";
  // Painting the window gives the library's buttons at their places.
  TBitmap shot;
  RenderControl(*frm_->GameView(), shot);
  const std::vector<TGameButton> buttons = frm_->GameButtons();
  ASSERT_EQ(buttons.size(), 2u);
  // Finds a button by its caption in the list the painting left and clicks its middle on the
  // screen. It gives false both when no button has the caption and when the click is not taken.
  auto press = [&](const std::string& caption) {
    for (const TGameButton& b : buttons) {
      if (b.caption != caption) continue;
      const TPoint p = frm_->GameView()->ClientToScreen({(b.rect.left + b.rect.right) / 2, (b.rect.top + b.rect.bottom) / 2});
      return screen_.Click(p.x, p.y);
    }
    return false;
  };
  // Both players sit in the picture: alice's face at seat 0 (top middle).
  const TColor felt = shot.Pixel(4, 200);
  // Counts the pixels in a square of 32 by 32 at alice's seat that differ from the table's felt
  // and from the pixel just outside the square at (200, 36). More than 200 of the 1024 have to
  // differ, so an empty seat or a plain background does not pass.
  int face = 0;
  for (int y = 40; y < 72; ++y) {
    for (int x = 204; x < 236; ++x) face += shot.Pixel(x, y) != felt && shot.Pixel(x, y) != shot.Pixel(200, 36);
  }
  EXPECT_GT(face, 200) << "alice's face at her seat";

  ASSERT_TRUE(press("积分报告"));
  ASSERT_TRUE(Until([&] {
    (void)loop_.AdvanceClock(kGamePollMs);
    return FramesOf(kScoreType, 'T') == 1;
  }));
  const std::string report = room_.FramesOf(kScoreType, 'T')[0].payload;
  // This report has 8 bytes, with the cash in the first four. The other four are not checked.
  ASSERT_EQ(report.size(), 8u);
  EXPECT_EQ(DecodeInt32(reinterpret_cast<const uint8_t*>(report.data())), 1500) << "the own cash of the seat answer";
  EXPECT_EQ(frm_->Record().Cash(), 1500);

  // Leaving a table whose game has not started: (33, "3") with "0"; the
  // peer stands us up and the room shows again.
  ASSERT_TRUE(press("离开牌桌"));
  ASSERT_TRUE(Until([&] {
    (void)loop_.AdvanceClock(kGamePollMs);
    return FramesOf('!', '3') == 1;
  }));
  EXPECT_EQ(room_.FramesOf('!', '3')[0].payload, "0");
  ASSERT_TRUE(Until([&] { return frm_->State() == kStateRoom; }));
  EXPECT_EQ(frm_->Host().GameWindow(), 0);
  EXPECT_FALSE(frm_->GameForm()->Visible());
  EXPECT_EQ(frm_->Desk(1).Seat(2).State(), 0);
  EXPECT_EQ(frm_->Desk(1).Seat(0).State(), 1) << "alice stays";
  EXPECT_FALSE(frm_->Desk(1).OwnBorder()) << "the table we left is not marked ours";
}

TEST_F(CardroomRoomTest, AGameLibraryThatDrawsNoWindowGetsTheHostsTable) {
  // SetUp has already put a KUO.so there, so the copy needs overwrite_existing or it would throw.
  // It has to happen before Enter, ahead of the point where the game is loaded.
  std::filesystem::copy_file(QA_CARD_FAKE_PLAIN, JoinPath(dir_.path(), "KUO.so"), std::filesystem::copy_options::overwrite_existing);
  room_.SetUsers({RoomUser("alice", "爱丽丝", '1', 50, 3, 1, 0)});
  ASSERT_TRUE(Enter());
  ClickSeat(1, 2);
  ASSERT_TRUE(Until([&] { return frm_->State() == kStateTable; }));
  EXPECT_FALSE(frm_->Host().DrawsWindow());
  ASSERT_NE(frm_->GameForm(), nullptr);
  EXPECT_TRUE(frm_->GameForm()->Visible());
  EXPECT_FALSE(frm_->GameView()->Visible());
  EXPECT_EQ(frm_->GameForm()->ClientWidth(), 300);
  TBitmap shot;
  RenderControl(*frm_->GameView(), shot);
  EXPECT_TRUE(frm_->GameButtons().empty());
  // The game's own leave still works through its output.
  ASSERT_TRUE(Deliver('!', 'V', "z"));
  ASSERT_TRUE(Until([&] {
    (void)loop_.AdvanceClock(kGamePollMs);
    return FramesOf('!', '3') == 1;
  }));
  EXPECT_EQ(room_.FramesOf('!', '3')[0].payload, "0");
}

TEST_F(CardroomRoomTest, ClosingTheGameWindowLeavesTheTable) {
  ASSERT_TRUE(Enter());
  struct Case {
    const char* what;
    bool playing;
    const char* sent;
  };
  // Counts the leave frames expected so far. The peer keeps its frames through the whole test, so
  // each round waits for one more than the round before.
  size_t left = 0;
  for (const Case& c : {Case{"a free table", false, "0"}, Case{"during a game", true, "1"}}) {
    ClickSeat(2, 1);
    ASSERT_TRUE(Until([&] { return frm_->State() == kStateTable; })) << c.what;
    if (c.playing) {
      // This frame starts the game as far as the client is concerned. Closing the window then has
      // to send "1" instead of the "0" sent from a table where nothing is being played.
      ASSERT_TRUE(Deliver('!', ';', KuoRoomServer::Int(0) + std::string(24, '\0') + KuoRoomServer::Int(10)));
      ASSERT_TRUE(frm_->Playing());
    }
    frm_->GameForm()->Close();
    ASSERT_TRUE(PeerGot('!', '3', ++left)) << c.what;
    EXPECT_EQ(room_.FramesOf('!', '3').back().payload, c.sent) << c.what;
    EXPECT_FALSE(frm_->Playing());
    EXPECT_EQ(frm_->Host().GameWindow(), 0) << c.what;
    ASSERT_TRUE(Until([&] { return frm_->State() == kStateRoom; })) << c.what;
    // The seat has to be free again, as the next round clicks the same one.
    EXPECT_EQ(frm_->Desk(2).Seat(1).State(), 0) << c.what;
  }
  // Closed by the program (the game's own end), nothing more is sent.
  ClickSeat(2, 1);
  ASSERT_TRUE(Until([&] { return frm_->State() == kStateTable; }));
  ASSERT_TRUE(Deliver('!', 'V', "z"));
  ASSERT_TRUE(Until([&] {
    (void)loop_.AdvanceClock(kGamePollMs);
    return FramesOf('!', '3') == left + 1;
  }));
  // The wait above ends at the first leave frame. The mark gives the window another full turn, so
  // that a second frame, sent by the closing itself, would show in the count below.
  ASSERT_TRUE(Mark());
  EXPECT_EQ(FramesOf('!', '3'), left + 1);
  // Seated again when the window goes away with the program (the fixture
  // ends it): the close handler is not called into a window being freed.
  ClickSeat(2, 1);
  ASSERT_TRUE(Until([&] { return frm_->State() == kStateTable; }));
}

TEST_F(CardroomRoomTest, TheOwnRecordKeepsTheClientState) {
  // Reads the byte afresh at each call, so the checks compare the record as it is at that moment
  // and not a copy.
  auto state_byte = [&] { return frm_->Record().Byte(TKuoUserRecord::kState); };
  ASSERT_TRUE(Enter());
  EXPECT_EQ(state_byte(), kStateRoom);
  ClickSeat(2, 1);
  ASSERT_TRUE(Until([&] { return frm_->State() == kStateTable; }));
  EXPECT_EQ(state_byte(), kStateTable);
  ASSERT_TRUE(Deliver('!', 'V', "z"));
  ASSERT_TRUE(Until([&] {
    (void)loop_.AdvanceClock(kGamePollMs);
    return frm_->State() == kStateRoom;
  }));
  EXPECT_EQ(state_byte(), kStateRoom);
  frm_->BtnExitRoomClick();
  ASSERT_TRUE(Until([&] { return frm_->State() == kStateLobby; }));
  EXPECT_EQ(state_byte(), kStateLobby);
  // A room that cannot be reached: connecting (-1, one byte 0xFF) until it fails.
  room_.Stop();
  frm_->BtnIntoGameClick();
  // Checked straight after the click, before the loop is served again, as the failed connection
  // takes the state back to the lobby. The state is -1 here, which a single byte holds as 0xFF. No
  // answer is queued, so a box on this failure would fail the test.
  ASSERT_EQ(frm_->State(), kStateConnecting);
  EXPECT_EQ(state_byte(), 0xFF);
  ASSERT_TRUE(Until([&] { return frm_->State() == kStateLobby; }));
  EXPECT_EQ(state_byte(), kStateLobby);
  script_.AnswerBox(kIdOk);
  frm_->LoginLinkLost();
  EXPECT_EQ(frm_->State(), kStateOffline);
  EXPECT_EQ(state_byte(), kStateOffline);
}

TEST_F(CardroomRoomTest, RefusedSeatsAndTheRequestRules) {
  ASSERT_TRUE(Enter());
  // With the status '2' the peer refuses the seat with a reason the user gets to read. The status
  // '3' used further down refuses without a box, which lets the table of cases run without an
  // answer for each refusal.
  room_.SetSeatStatus('2');
  script_.AnswerBox(kIdOk);
  ClickSeat(3, 0);
  ASSERT_TRUE(PeerGot('!', '1'));
  ASSERT_TRUE(Until([&] { return !frm_->SeatPending(); }));
  EXPECT_EQ(Boxes().back(), "对不起!服务器禁止同一桌相同IP");
  EXPECT_EQ(frm_->OwnTable(), -1);
  EXPECT_EQ(frm_->State(), kStateRoom);

  // The rules of RequestSeat, each from a fresh room state.
  struct Case {
    const char* what;
    bool started, locked, pending, resume;
    int occupied;
    bool sent;
    const char* box;
  };
  const std::vector<Case> cases = {
      {"a free seat", false, false, false, false, 0, true, nullptr},
      {"an occupied seat", false, false, false, false, 1, false, nullptr},
      {"a locked table", false, true, false, false, 0, false, nullptr},
      {"a locked table, resumed", false, true, false, true, 0, true, nullptr},
      {"another request pending", false, false, true, false, 0, false, nullptr},
      {"a started table", true, false, false, false, 0, false, "对不起此桌面已经开始\r请选择旁观或其他桌面"},
      {"a started table, resumed", true, false, false, true, 0, true, nullptr},
  };
  room_.SetSeatStatus('3');  // refused quietly: each case ends with nothing pending
  // Each case gets a table of its own, 5 to 11, so a lock or a started game left by one case
  // cannot affect the next. Table 29, used for the pending request, lies outside that range.
  int table = 4;
  for (const Case& c : cases) {
    ++table;
    const size_t before = FramesOf('!', '1');
    if (c.started) frm_->TableStarted(table);
    if (c.locked) {
      ASSERT_TRUE(Deliver('!', '>', KuoRoomServer::Int(table) + KuoRoomServer::Int(3) + "1")) << c.what;
    }
    if (c.pending) frm_->RequestSeat(false, 0, 0, 29);
    if (c.box) script_.AnswerBox(kIdOk);
    frm_->RequestSeat(c.resume, c.occupied, 1, table);
    if (c.box) {
      EXPECT_EQ(Boxes().back(), c.box) << c.what;
    }
    // The pending case sends one frame of its own through the first RequestSeat, so it expects
    // before + 1 although the request under test is refused.
    const size_t expected = before + (c.sent ? 1 : 0) + (c.pending ? 1 : 0);
    // Waiting for at least the expected number lets slow frames arrive. The mark and the exact
    // comparison after it then catch a request that should not have been sent.
    ASSERT_TRUE(room_.WaitFor([&] { return FramesOf('!', '1') >= expected; })) << c.what;
    ASSERT_TRUE(Until([&] { return !frm_->SeatPending(); })) << c.what;
    ASSERT_TRUE(Mark());
    EXPECT_EQ(FramesOf('!', '1'), expected) << c.what;
  }
}

TEST_F(CardroomRoomTest, ExpelledAnswersWithTheStakeAndEnds) {
  ASSERT_TRUE(Enter());
  ASSERT_TRUE(Deliver('!', 'U', KuoRoomServer::Int(0) + KuoRoomServer::Int(25)));
  EXPECT_EQ(frm_->Stake(), 25);
  script_.AnswerBox(kIdOk);
  // The payload is the reason as a text with its length in front, followed by the time as the 8
  // raw bytes of a double that counts days. 46001.5 is noon on 2025-12-10.
  std::string expel = KuoRoomServer::Text("刷分");
  const double when = 46001.5;
  expel.append(reinterpret_cast<const char*>(&when), 8);
  room_.Send('!', 'E', expel);
  ASSERT_TRUE(Until([&] { return terminated_ == 1; }));
  ASSERT_TRUE(PeerGot(kScoreType, 'Y'));
  const std::string y = room_.FramesOf(kScoreType, 'Y')[0].payload;
  // The 27 bytes are two leading bytes, the name's field from byte 2 to byte 22, and a number in
  // the last four. That number is -50, twice the stake of 25 set above, and the own total falls by
  // the same amount, from 120 to 70.
  ASSERT_EQ(y.size(), 27u);
  EXPECT_EQ(y.substr(0, 6), std::string("1\x15user", 6));
  EXPECT_EQ(DecodeInt32(reinterpret_cast<const uint8_t*>(y.data()) + 23), -50);
  EXPECT_EQ(frm_->Record().Int(TKuoUserRecord::kTotal), 120 - 50);
  EXPECT_EQ(Boxes().back(), "因为您的原因,系统管理员请您退出弈趣!刷分\r恢复时间:2025-12-10 12:00:00");
}

TEST_F(CardroomRoomTest, TheExpelTextGivesTheReturnTimeToTheSecond) {
  ASSERT_TRUE(Enter());
  struct Case {
    const char* what;
    std::string date;  // the bytes after the reason
    const char* shown;
  };
  auto day = [](double d) { return std::string(reinterpret_cast<const char*>(&d), 8); };
  // A time such as 03:04:05 is 11045 / 86400 of a day, which a double cannot hold exactly, so
  // cutting off the fraction instead of rounding could show a second too few. The last second of a
  // day guards the other side, where rounding must not reach the next date. A date that cannot be
  // read leaves its place empty, but the box and the end of the program still follow.
  const Case cases[] = {
      {"noon", day(46001.5), "2025-12-10 12:00:00"},
      {"one digit parts padded", day(46027.0 + (3 * 3600 + 4 * 60 + 5) / 86400.0), "2026-01-05 03:04:05"},
      {"the last second of a day", day(46022.0 + 86399.0 / 86400.0), "2025-12-31 23:59:59"},
      {"no date", "", ""},
      {"a date cut short", std::string(5, '\x40'), ""},
      {"not a number", day(std::nan("")), ""},
      {"past the calendar", day(1e300), ""},
  };
  int ends = 0;
  for (const Case& c : cases) {
    script_.AnswerBox(kIdOk);
    room_.Send('!', 'E', KuoRoomServer::Text("刷分") + c.date);
    ASSERT_TRUE(Until([&] { return terminated_ == ends + 1; })) << c.what;
    ++ends;
    EXPECT_EQ(Boxes().back(), std::string("因为您的原因,系统管理员请您退出弈趣!刷分\r恢复时间:") + c.shown) << c.what;
  }
}

TEST_F(CardroomRoomTest, DamagedFramesChangeNothing) {
  room_.SetUsers({RoomUser("alice", "", '1', 50, 3, 1, 0)});
  ASSERT_TRUE(Enter());
  ASSERT_EQ(frm_->Desk(1).Seat(0).State(), 1);
  const std::string before_score = Cell("alice", kColScore);
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> logged;  // the log lines the frame leaves, without their time
  };
  using S = KuoRoomServer;
  // An unlock that would be valid for table 1, with its last byte changed, so that the sum is the
  // one thing wrong with it.
  std::string bad_sum = S::Encode('!', '?', S::Int(1));
  bad_sum[bad_sum.size() - 1] = 9;
  // Apart from the bad sum, the frames are well formed and carry a right sum, so they get as far
  // as their handler and are refused for what they contain. The numbers in the log can be worked
  // out from the bytes: the room chat announces 500 bytes, but its payload is a length of 4 bytes
  // and "abc", which makes 7.
  const std::vector<Case> cases = {
      {"a lock for table 31", S::Encode('!', '>', S::Int(31) + S::Int(0) + "0" + std::string(3, '\0')),
       {"room frame \">\" dropped: table 31 is outside 1-30"}},
      {"a lock for seat 7", S::Encode('!', '>', S::Int(1) + S::Int(7) + "0" + std::string(3, '\0')),
       {"room frame \">\" dropped: seat 7 is outside 0-5"}},
      {"an unlock for table 0", S::Encode('!', '?', S::Int(0)), {"room frame \"?\" dropped: table 0 is outside 1-30"}},
      {"a result list whose count exceeds the payload", S::Encode('!', 16, S::ResultList({{0, 5, 0, 0, "alice"}}, 40)),
       {"room frame 16 partly dropped: the result list announces 40 entries, the payload holds 1"}},
      {"a result list cut inside its entry", S::Encode('!', 16, S::ResultList({{0, 5, 0, 0, "alice"}}).substr(0, 20)),
       {"room frame 16 partly dropped: the result list announces 1 entries, the payload holds 0"}},
      {"a table list for table 31 and seat 9", S::Encode('!', '8', S::TableList({{31, true, true, {RoomUser("x", "", '0', 0, 0, 31, 0)}},
                                                                               {2, false, false, {RoomUser("y", "", '0', 0, 0, 2, 9)}}})),
       {"room frame \"8\" partly dropped: entry skipped: table 31 is outside 1-30",
        "room frame \"8\" partly dropped: player skipped at table 2: seat 9 is outside 0-5"}},
      {"a table list whose count exceeds the payload", S::Encode('!', '8', S::Int(99) + S::Int(1) + "11" + std::string(1, 5)),
       {"room frame \"8\" partly dropped: the table list breaks off after 0 entries"}},
      {"a user list whose count exceeds the payload", S::Encode('!', '9', S::Int(1) + S::Int(2) + S::Int(1000)),
       {"room frame \"9\" partly dropped: the user list announces 1000 users, the payload holds 0"}},
      {"an invitation for seat 6", S::Encode('!', 'p', S::Int(1) + S::Int(6)), {"room frame \"p\" dropped: seat 6 is outside 0-5"}},
      {"a stand-up of table 40", S::Encode('!', '3', S::Int(40) + S::Int(0) + S::Int(5)),
       {"room frame \"3\" dropped: table 40 is outside 1-30"}},
      {"a started table 31", S::Encode('!', '6', S::Int(31)), {"room frame \"6\" dropped: table 31 is outside 1-30"}},
      {"room chat whose length exceeds the payload", S::Encode('!', 21, S::Int(500) + "abc"),
       {"room frame 21 dropped: a chat text of 500 bytes in a payload of 7"}},
      {"a bad sum", bad_sum, {"room frames with a wrong sum dropped: 1"}},
      {"own values cut short", S::Encode('!', 0x40, S::Int(1) + S::Int(2)), {"room frame \"@\" dropped: own values cut short (8 bytes)"}},
      {"a chat frame without its text", S::Encode('%', 'r', std::string(1, '\x20')),
       {"chat frame \"r\" dropped: its text runs past the payload (1 bytes)"}},
  };
  (void)NewLogLines();
  for (const Case& c : cases) {
    ASSERT_TRUE(DeliverRaw(c.bytes)) << c.what;
    EXPECT_FALSE(frm_->Desk(1).Lock()) << c.what;
    EXPECT_EQ(frm_->Desk(1).Seat(0).State(), 1) << c.what;
    EXPECT_EQ(frm_->Desk(1).NumberLabel().Caption(), "-1-") << c.what;
    EXPECT_EQ(frm_->Desk(2).Seat(0).State(), 0) << c.what;
    EXPECT_EQ(Cell("alice", kColScore), before_score) << c.what;
    EXPECT_FALSE(frm_->InviteForm().Visible()) << c.what;
    EXPECT_EQ(frm_->State(), kStateRoom) << c.what;
    // alice and the own user; a frame that was only partly dropped must not have added anyone.
    EXPECT_EQ(frm_->UserList().ItemCount(), 2) << c.what;
    std::vector<std::string> logged;
    for (const std::string& line : NewLogLines()) {
      // "yyyy-mm-dd hh:nn:ss 【text】"
      const size_t open = line.find("【"), close = line.rfind("】");
      // The date, a space, the time and another space take 10 + 1 + 8 + 1 = 20 bytes, so the
      // bracket has to open at 20. Each bracket is 3 bytes long in UTF-8, which is the 3 skipped
      // before the text and taken off its length.
      ASSERT_TRUE(open == 20 && close != std::string::npos) << line;
      logged.push_back(line.substr(open + 3, close - open - 3));
    }
    EXPECT_EQ(logged, c.logged) << c.what;
  }
  EXPECT_EQ(Boxes().size(), 0u);
  // Split frames, two in one write and garbage between them still arrive.
  const std::string lock = S::Encode('!', '>', S::Int(1) + S::Int(0) + "1");
  // Sent without a mark, because the frame is still open after these 4 bytes. DeliverRaw sends the
  // rest together with garbage and a second frame.
  room_.SendRaw(lock.substr(0, 4));
  ASSERT_TRUE(DeliverRaw(lock.substr(4) + "garbage" + S::Encode('!', '6', S::Int(3))));
  EXPECT_TRUE(frm_->Desk(1).Lock());
  EXPECT_EQ(frm_->Desk(1).NumberLabel().Caption(), "加锁");
  EXPECT_TRUE(frm_->Desk(3).BeginPlay());
  // An oversized head ends the connection: back to the lobby, and the
  // user hears that the line is gone.
  script_.AnswerBox(kIdOk);
  // The head announces 2147483632 bytes, and none of them follow. The client has to decide from
  // the head alone, since waiting for the payload would never end. SendRaw is used because no mark
  // can arrive on a line that is being closed.
  room_.SendRaw(std::string("\x77!8", 3) + S::Int(0x7FFFFFF0));
  ASSERT_TRUE(Until([&] { return frm_->State() == kStateLobby && script_.Pending() == 0; }));
  EXPECT_FALSE(frm_->RoomPanel().Visible());
}

TEST_F(CardroomRoomTest, ALostRoomLineTakesThePlayerFromTheTableBackToTheLobby) {
  room_.SetUsers({RoomUser("alice", "", '1', 50, 3, 1, 0)});
  ASSERT_TRUE(Enter());
  ClickSeat(1, 2);
  ASSERT_TRUE(Until([&] { return frm_->State() == kStateTable; }));
  ASSERT_TRUE(frm_->GameForm() != nullptr && frm_->GameForm()->Visible());
  script_.AnswerBox(kIdOk);
  room_.Drop();
  // The wait ends when the box has been answered, and the checks follow without another wait, so
  // the table, the user list and the state must already be reset by then.
  ASSERT_TRUE(Until([&] { return script_.Pending() == 0; })) << "the note on the lost line";
  ASSERT_FALSE(script_.Log().empty());
  EXPECT_EQ(script_.Log().back().caption, "澜岳弈趣提示");
  EXPECT_EQ(script_.Log().back().text, "网络出现故障，请检查网络后重新进入弈趣世界！");
  EXPECT_EQ(frm_->State(), kStateLobby);
  EXPECT_FALSE(frm_->GameForm()->Visible());
  EXPECT_FALSE(frm_->RoomPanel().Visible()) << "the lobby's view is back";
  EXPECT_EQ(frm_->UserList().ItemCount(), 0);
  EXPECT_EQ(frm_->Desk(1).Seat(0).State(), 0) << "nobody sits in a room that is gone";
  EXPECT_EQ(frm_->Desk(1).Seat(2).State(), 0);
  EXPECT_FALSE(frm_->Desk(1).OwnBorder());
  EXPECT_EQ(frm_->OwnTable(), -1);
  EXPECT_FALSE(frm_->Host().Loaded());
  const std::vector<std::string> log = NewLogLines();
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) {
    // The port differs from run to run, so the line is matched by the text on both sides of it.
    return l.find("room server: the line to 127.0.0.1:") != std::string::npos && l.find(" was lost") != std::string::npos;
  }));
  // The room can be entered again.
  frm_->Tree().SetSelected(frm_->Root()->Item(0)->Item(0));
  frm_->BtnIntoGameClick();
  ASSERT_TRUE(Until([&] { return frm_->State() == kStateRoom; }));
  EXPECT_TRUE(frm_->RoomPanel().Visible());
  // The same peer has counted both entries, which shows that the second one used a new connection.
  EXPECT_EQ(room_.Connections(), 2);
}

TEST_F(CardroomRoomTest, ChatInvitationsAndPrivateMessages) {
  // Set before Enter, so that the peer knows of its second user when the client arrives.
  room_.SetDemo(true);
  ASSERT_TRUE(Enter());
  // The second user arrives, sits at table 1, greets and invites.
  ASSERT_TRUE(Until([&] { return frm_->InviteForm().Visible(); }));
  EXPECT_EQ(Cell(KuoRoomServer::kDemoUser, kColNick), "老王");
  EXPECT_EQ(frm_->Desk(1).NameLabel(0).Caption(), KuoRoomServer::kDemoUser);
  EXPECT_NE(frm_->ChatMemo().Text().find("棋友说:大家好!"), std::string::npos);
  EXPECT_EQ(frm_->InviteForm().CaptionLabel().Caption(), "棋友邀请你到第1桌打牌");
  EXPECT_EQ(frm_->InviteForm().Desk().Seat(0).State(), 1);
  EXPECT_EQ(frm_->InviteForm().Desk().NameLabel(0).Caption(), KuoRoomServer::kDemoUser);

  // Our chat goes out as (37, "r") and the peer's echo shows.
  frm_->ChatInput().SetText("你好");
  frm_->SendRoomChat();
  EXPECT_EQ(frm_->ChatInput().Text(), "");
  ASSERT_TRUE(PeerGot('%', 'r'));
  // The text goes out in GBK with one length byte in front: two characters of two bytes each make
  // 4.
  EXPECT_EQ(room_.FramesOf('%', 'r')[0].payload, "\x04" + Utf8ToGbk("你好"));
  ASSERT_TRUE(Until([&] { return frm_->ChatMemo().Text().find("昵称说:你好") != std::string::npos; }));
  frm_->SendRoomChat();  // empty input: nothing
  // A private message through "给他消息".
  frm_->FindUser(KuoRoomServer::kDemoUser);
  ASSERT_NE(frm_->UserList().Selected(), nullptr);
  EXPECT_EQ(frm_->UserList().Selected()->Caption(), KuoRoomServer::kDemoUser);
  // The answer is queued before the click that opens the form, and fills in and sends the message
  // while the form is open. The cast to a reference throws if some other form comes up, so a wrong
  // window cannot pass unnoticed.
  script_.AnswerForm([](TCustomForm& f) {
    auto& chat = dynamic_cast<TfrmChat&>(f);
    chat.Message().SetText("来了");
    chat.Send();
  });
  frm_->PrivateMessageClick();
  ASSERT_TRUE(PeerGot('%', 'q'));
  ASSERT_TRUE(Until([&] { return frm_->ChatMemo().Text().find("棋友对你说:收到,马上来!") != std::string::npos; }));
  // "禁聊": room chat is no longer shown; "'" lines still are.
  frm_->BtnCloseChatClick();
  EXPECT_EQ(frm_->CloseChatButton().Caption(), "开聊");
  // Deliver still works with room chat switched off, because its mark travels with the subtype '
  // and not with r. The frame has therefore been handled when the memo is searched, and the text
  // was left out rather than late.
  ASSERT_TRUE(Deliver('%', 'r', KuoRoomServer::Text("hidden")));
  EXPECT_EQ(frm_->ChatMemo().Text().find("hidden"), std::string::npos);
  frm_->BtnCloseChatClick();
  EXPECT_EQ(frm_->CloseChatButton().Caption(), "禁聊");
  // The invitation's free seat asks for that seat and hides the window.
  TTranBtn& free_seat = frm_->InviteForm().Desk().Seat(1);
  frm_->SeatClick(free_seat);
  ASSERT_TRUE(PeerGot('!', '1'));
  EXPECT_FALSE(frm_->InviteForm().Visible());
  ASSERT_TRUE(Until([&] { return frm_->State() == kStateTable; }));
  EXPECT_EQ(frm_->OwnTable(), 1);
  EXPECT_EQ(frm_->OwnSeat(), 1);
  // The invite entry is disabled whenever the list's menu opens.
  frm_->UserMenu().Popup(10, 10, &screen_);
  EXPECT_FALSE(frm_->InviteItem().Enabled());
  frm_->UserMenu().CloseMenu();
}

TEST_F(CardroomRoomTest, OwnValuesResumeTheSeatAndTheHeartbeatFollowsIdleTime) {
  ASSERT_TRUE(Enter());
  // Five numbers: the first two go to the record as games and total, and the last two name table 6
  // and seat 3. The client asks for that seat without a click, with '1' in the last byte of the
  // request.
  ASSERT_TRUE(Deliver('!', 0x40, KuoRoomServer::Int(7) + KuoRoomServer::Int(-30) + KuoRoomServer::Int(4) +
                                     KuoRoomServer::Int(6) + KuoRoomServer::Int(3)));
  EXPECT_EQ(frm_->Record().Int(TKuoUserRecord::kGames), 7);
  EXPECT_EQ(frm_->Record().Int(TKuoUserRecord::kTotal), -30);
  ASSERT_TRUE(PeerGot('!', '1'));
  const std::string req = room_.FramesOf('!', '1')[0].payload;
  EXPECT_EQ(req.substr(0, 8), KuoRoomServer::Int(6) + KuoRoomServer::Int(3));
  EXPECT_EQ(req.back(), '1') << "the resumed request";
  ASSERT_TRUE(Until([&] { return frm_->State() == kStateTable; }));

  // 30 s without traffic on the fake clock: the heartbeat. The worker
  // stamps the traffic time after each read it hands over; a command it
  // takes afterwards shows that the stamp is behind it.
  ASSERT_TRUE(frm_->RoomThread()->QueueRoomCommand(0));
  ASSERT_TRUE(Until([&] { return frm_->RoomThread()->QueuedCommandCount() == 0; }));
  EXPECT_EQ(FramesOf('!', kHeartbeatSubtype), 0u);
  // One millisecond past the idle limit. The waits before this did not move the fake clock, so no
  // heartbeat was due until now. PeerGot does not serve the window, so the heartbeat has to come
  // from the room thread by itself.
  clock_.Advance(kRoomIdleS * 1000 + 1);
  ASSERT_TRUE(PeerGot('!', kHeartbeatSubtype));
}

TEST_F(CardroomRoomTest, LeavingTheRoomReturnsToTheLobby) {
  ASSERT_TRUE(Enter(2));
  EXPECT_EQ(frm_->Desk(5).PlayerNumber(), 3) << "斗地主 tables have three seats";
  // Seats count from 0, so with three players the seats 0 to 2 remain and seat 3 is the first to
  // be hidden.
  EXPECT_FALSE(frm_->Desk(5).Seat(3).Visible());
  frm_->BtnExitRoomClick();
  EXPECT_EQ(frm_->State(), kStateLobby);
  EXPECT_FALSE(frm_->RoomPanel().Visible());
  EXPECT_EQ(frm_->UserList().ItemCount(), 0);
  EXPECT_FALSE(frm_->Host().Loaded());
  // The window is back in the lobby at once, but the room thread closes its connection later. The
  // state is checked again afterwards, because the end of the line must not change it a second
  // time.
  ASSERT_TRUE(Until([&] { return !frm_->RoomThread()->RoomConnected(); }));
  EXPECT_EQ(frm_->State(), kStateLobby);
  // The line the client ended itself is no lost line: no note (the script
  // fails on any box) once the connection's end has been handled.
  ASSERT_TRUE(Until([&] { return frm_->RoomNumber() == -1; }));
  EXPECT_EQ(script_.Log().size(), 0u);
}

// The room's 帮助 opens "chm.chm" beside the program (any letter case);
// without the file, or when it cannot be opened, a box says so instead of
// the click doing nothing.
TEST_F(CardroomRoomTest, HelpSaysWhenItsFileIsMissingOrCannotBeOpened) {
  ASSERT_TRUE(Enter());
  // Searches the window's controls by name, going down into those that can hold others. It is a
  // std::function because the lambda has to call itself. A control with the right name that is no
  // button gives null.
  std::function<TButton*(TControl&)> find = [&](TControl& c) -> TButton* {
    if (c.Name() == "BtnHelp") return dynamic_cast<TButton*>(&c);
    if (auto* w = dynamic_cast<TWinControl*>(&c)) {
      for (int i = 0; i < w->ControlCount(); ++i) {
        if (TButton* b = find(*w->Controls(i))) return b;
      }
    }
    return nullptr;
  };
  TButton* help = find(*frm_);
  ASSERT_NE(help, nullptr);
  ASSERT_TRUE(help->Visible() && help->Caption() == "帮助");
  struct Case {
    const char* file;  // written beside the program, "" for none
    bool opens;
    const char* box;   // "" for none
  };
  // The order counts, as nothing deletes the file: the case without one has to run first. The file
  // is written as CHM.chm while the program asks for chm.chm, which tests the search regardless of
  // case.
  const Case cases[] = {
      {"", true, "没有找到帮助文件 chm.chm"},
      {"CHM.chm", true, ""},
      {"CHM.chm", false, "帮助文件 chm.chm 不能打开"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.opens ? " opens" : " fails"));
    if (*c.file) dir_.Write(c.file, "help");
    open_ok_ = c.opens;
    opened_.clear();
    const size_t boxes = script_.Log().size();
    if (*c.box) script_.AnswerBox(kIdOk);
    help->Press();
    if (*c.box) {
      ASSERT_EQ(script_.Log().size(), boxes + 1);
      EXPECT_EQ(script_.Log().back().text, c.box);
      EXPECT_EQ(script_.Log().back().caption, "澜岳弈趣提示");
    } else {
      EXPECT_EQ(script_.Log().size(), boxes);
    }
    if (*c.file) {
      ASSERT_EQ(opened_.size(), 1u);
      // The name handed over has to be the one on the disk, CHM.chm, because a file system that
      // tells upper from lower case would not find chm.chm. The attempt is expected once even when
      // opening fails.
      EXPECT_EQ(ExtractFileName(opened_[0]), c.file);
    } else {
      EXPECT_TRUE(opened_.empty());
    }
  }
}

}  // namespace
}  // namespace qa::cardroom
