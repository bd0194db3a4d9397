// The room view's own rules: the table grid, the seats of a table, the
// chat memo's trimming and the user list's sorting, on the lobby window.
#include <gtest/gtest.h>

#include <filesystem>

#include "cardroom/KuoDesk.h"
#include "cardroom/KuoMainFrm.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Loop.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/ControlDraw.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/ListView.h"
#include "platform/gfx/RecordingCanvas.h"
#include "platform/gfx/Screen.h"
#include "tests/support/TempDir.h"

namespace qa::cardroom {
namespace {

// The expected numbers follow from a cell of 160 by 160: as many columns as fit the width, at
// least one, and the leftover width halved as the margin. For 900 that is 5 columns and (900 -
// 800) / 2 = 50. Table 7 is then second in the second row, so its top is 160 + 20 = 180 and its
// left is 50 + 160 = 210. The height is one row more than thirty tables fill: 30 / 5 + 1 = 7 rows,
// or 1120.
TEST(CardroomTableGridTest, ColumnsHeightAndPlaces) {
  struct Case {
    int width, columns, height, margin;
    int table, top, left;
  };
  const std::vector<Case> cases = {
      {800, 5, 1120, 0, 6, 180, 0},
      {800, 5, 1120, 0, 5, 20, 640},
      {800, 5, 1120, 0, 30, 5 * 160 + 20, 640},
      {900, 5, 1120, 50, 7, 180, 50 + 160},
      {160, 1, 31 * 160, 0, 2, 180, 0},
      {100, 1, 31 * 160, -30, 1, 20, -30},  // narrower than a table: one column
      {1000, 6, 6 * 160, 20, 31 - 1, 4 * 160 + 20, 20 + 5 * 160},
  };
  for (const Case& c : cases) {
    const TTableLayout l = ArrangeTablesLayout(c.width);
    EXPECT_EQ(l.columns, c.columns) << c.width;
    EXPECT_EQ(l.height, c.height) << c.width;
    EXPECT_EQ(l.margin, c.margin) << c.width;
    EXPECT_EQ(l.Top(c.table), c.top) << c.width << " table " << c.table;
    EXPECT_EQ(l.Left(c.table), c.left) << c.width << " table " << c.table;
  }
}

// Seats are counted from 0 and tables hold six seat controls whatever the player count, so a
// smaller count hides the rest instead of removing them.
TEST(CardroomTableGridTest, SeatPlacesForThreeFourAndSixPlayers) {
  struct Seat {
    int top, left;
    bool shown;
  };
  struct Case {
    int count;
    std::vector<Seat> seats;
  };
  const std::vector<Case> cases = {
      {3, {{1, 50, true}, {80, 1, true}, {80, 99, true}, {0, 0, false}, {0, 0, false}, {0, 0, false}}},
      {4, {{6, 60, true}, {57, 10, true}, {111, 60, true}, {57, 110, true}, {0, 0, false}, {0, 0, false}}},
      {6, {{40, 4, true}, {80, 35, true}, {80, 100, true}, {40, 135, true}, {0, 100, true}, {0, 35, true}}},
  };
  for (const Case& c : cases) {
    // A fresh desk for each count, so no position or visibility carries over from the case before.
    TKuoDesk d;
    d.ArrangeSeats(c.count);
    EXPECT_EQ(d.PlayerNumber(), c.count);
    for (int i = 0; i < 6; ++i) {
      const Seat& s = c.seats[static_cast<size_t>(i)];
      EXPECT_EQ(d.Seat(i).Visible(), s.shown) << c.count << " seat " << i;
      // A hidden seat's position is not checked; the zeros in its row only fill the table.
      if (!s.shown) continue;
      EXPECT_EQ(d.Seat(i).Top(), s.top) << c.count << " seat " << i;
      EXPECT_EQ(d.Seat(i).Left(), s.left) << c.count << " seat " << i;
      EXPECT_EQ(d.Seat(i).Width(), 32);
    }
  }
  // The name labels of four seats.
  TKuoDesk d;
  d.ArrangeSeats(4);
  // Each pair is top, then left. The offset from the seat differs by seat: label 1 is at 93, -5
  // for a seat at 57, 10, while label 2 is at 136, 70 for a seat at 111, 60. A negative left is
  // expected here.
  const int label[4][2] = {{42, 60}, {93, -5}, {136, 70}, {93, 85}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(d.NameLabel(i).Top(), label[i][0]) << i;
    EXPECT_EQ(d.NameLabel(i).Left(), label[i][1]) << i;
  }
  // Any other count leaves the seats as they were.
  d.ArrangeSeats(5);
  EXPECT_EQ(d.PlayerNumber(), 4);
  EXPECT_EQ(d.Seat(3).Left(), 110);
  // The number label and the desk numbers of the seats.
  d.SetDeskNumber(12);
  d.ResetTable({});
  EXPECT_EQ(d.NumberLabel().Caption(), "-12-");
  EXPECT_EQ(d.NumberLabel().Left(), 55);
  EXPECT_EQ(d.NumberLabel().Top(), 147);
  // The two seats hidden by the four-player layout carry the number as well.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(d.Seat(i).DeskNumber(), 12);
}

// Builds a started and shown lobby window with its play room in a temporary directory. A fatal
// failure in SetUp keeps the test body from running, so the tests may use frm_ without checking
// it.
class CardroomRoomViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The window gets this directory as its own, so the libraries are copied in before it is
    // constructed and started.
    for (const char* f : {"KUO.so", "AvatarArt.so"}) {
      std::filesystem::copy_file(std::string(QA_CARD_LIB_DIR) + "/" + f, JoinPath(dir_.path(), f),
                                 std::filesystem::copy_options::overwrite_existing);
    }
    // A message box that no test announced counts as a failure.
    script_.SetOnUnscripted([](const std::string& what) { ADD_FAILURE() << "unexpected box: " << what; });
    TKuoEnv env;
    env.client_version = "1.2.3.4";
    // Does nothing, so a call to it leaves the test process running.
    env.terminate = [] {};
    frm_ = std::make_unique<TfrmMain>(&screen_, loop_, dir_.path(), env);
    ASSERT_TRUE(frm_->Start());
    frm_->Show();
    frm_->CreatePlayRoom();
  }

  test::TempDir dir_{true};
  FakeClock clock_{46000.5, 1000};
  ScopedClock scoped_{clock_};
  MessageLoop loop_;
  TScreen screen_{1280, 800};
  DialogScript script_;
  // Declared last and so destroyed first, while the screen, loop, clock and directory it was built
  // on still exist.
  std::unique_ptr<TfrmMain> frm_;
};

TEST_F(CardroomRoomViewTest, TheWindowPlacesItsThirtyTablesByTheFrameWidth) {
  ASSERT_EQ(frm_->DeskCount(), 30);
  for (int w : {1000, 1400}) {
    frm_->SetClientSize(w, 680);
    frm_->RoomPanel().SetVisible(true);
    frm_->ArrangeTables();
    // The expected layout comes from the table frame's inner width, not from the client width set
    // above, because the frame is only part of the window.
    const TTableLayout l = ArrangeTablesLayout(frm_->TableFrame().AlignRect().Width());
    EXPECT_EQ(frm_->TablePanel().Height(), l.height) << w;
    for (int n : {1, 6, 17, 30}) {
      EXPECT_EQ(frm_->Desk(n).Top(), l.Top(n)) << w << " table " << n;
      EXPECT_EQ(frm_->Desk(n).Left(), l.Left(n)) << w << " table " << n;
      EXPECT_EQ(frm_->Desk(n).NumberLabel().Caption(), "-" + std::to_string(n) + "-");
    }
  }
  // Counts without a layout of their own still give a playable table: 2 becomes 3 and 5 becomes 4.
  // The 5 cannot reach ArrangeSeats unchanged, since that ignores it and desk 9 would stay at 3.
  frm_->SetGameSeats(2);
  EXPECT_EQ(frm_->Desk(9).PlayerNumber(), 3);
  frm_->SetGameSeats(5);
  EXPECT_EQ(frm_->Desk(9).PlayerNumber(), 4);
}

TEST_F(CardroomRoomViewTest, TheChatMemoTrimsItsOldestTextPastTwoHundredLines) {
  // Counting from 1000 keeps each text at eight characters, which the trimming sum below relies
  // on.
  for (int i = 0; i < 201; ++i) frm_->RedRoomAdd("line" + std::to_string(1000 + i), 0);
  std::vector<std::string> lines = frm_->ChatMemo().Lines();
  // The limit is tested before a line is added: the 201st call still found 200 lines, which is not
  // more than 200, so nothing was cut.
  ASSERT_EQ(lines.size(), 201u);
  EXPECT_EQ(lines.front(), "line1000");
  // The 202nd line: the memo holds more than 200, so 150 characters go first
  // (16 lines of 8 characters and their line ends, then 6 more).
  frm_->RedRoomAdd("next", 0);
  lines = frm_->ChatMemo().Lines();
  EXPECT_EQ(lines.back(), "next");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "16") << "line1016 lost its first six characters";
  EXPECT_EQ(lines[1], "line1017");
  // Sixteen whole lines went and one came: 201 - 16 + 1 = 186. The shortened "16" still counts as
  // a line.
  EXPECT_EQ(lines.size(), 201u - 16u + 1u);
  // A text is cut before "|\".
  frm_->RedRoomAdd("hello|\\hidden", 0);
  EXPECT_EQ(frm_->ChatMemo().Lines().back(), "hello");
}

TEST_F(CardroomRoomViewTest, SortingTheUserListByAColumn) {
  std::vector<TKuoUserRecord> users;
  struct U {
    const char* name;
    char sex;
    int wealth;
    const char* level;
  };
  for (const U& u : {U{"bob", '0', 9, "b"}, U{"Amy", '1', 100, "A"}, U{"carl", '0', 20, "c"}, U{"dora", '1', -5, "B"}}) {
    TKuoUserRecord r;
    r.SetText(TKuoUserRecord::kUserName, 21, u.name);
    // The sex is stored as a digit character, not as a number; '0' is listed as "男" and '1' as
    // "女".
    r.SetByte(TKuoUserRecord::kSex, static_cast<uint8_t>(u.sex));
    r.SetInt(TKuoUserRecord::kWealth, u.wealth);
    r.SetText(TKuoUserRecord::kLevel, 4, u.level);
    r.SetInt(TKuoUserRecord::kTable, -1);
    users.push_back(r);
  }
  frm_->ReadRoomUsers(users);
  // Joins the names in row order, each followed by a space, hence the trailing space in the
  // expected strings.
  auto order = [&] {
    std::string s;
    for (int i = 0; i < frm_->UserList().ItemCount(); ++i) s += frm_->UserList().Item(i)->Caption() + " ";
    return s;
  };
  // Until a sort is asked for, the rows keep the order in which the records were passed.
  EXPECT_EQ(order(), "bob Amy carl dora ");
  // 性别 compares the texts as the program's ANSI (GBK) text, without regard
  // to case: "男" (C4 D0) comes before "女" (C5 AE), as in pinyin.
  frm_->SortUsers(kColSex);
  EXPECT_EQ(order(), "bob carl Amy dora ");
  EXPECT_FALSE(frm_->SortDescending());
  frm_->SortUsers(kColSex);
  // A plain reversal of the ascending rows would give "dora Amy carl bob" instead.
  EXPECT_EQ(order(), "Amy dora bob carl ") << "descending; equal rows keep their order";
  EXPECT_TRUE(frm_->SortDescending());
  frm_->SortUsers(kColWealth);
  // Wealth is compared as a number: -5, 9, 20, 100. As text, "100" would come before "20" and "9".
  EXPECT_EQ(order(), "dora bob carl Amy ");
  frm_->SortUsers(kColWealth);
  EXPECT_EQ(order(), "Amy carl bob dora ");
  frm_->SortUsers(kColUser);
  EXPECT_EQ(order(), "Amy bob carl dora ");
  // The direction flips with every call in this sequence, also when the column changes, so this
  // first sort by level is already descending. bob and dora tie and keep their order from the sort
  // by name.
  frm_->SortUsers(kColLevel);
  EXPECT_EQ(order(), "carl bob dora Amy ") << "b and B alike, descending";
}

TEST_F(CardroomRoomViewTest, TheUserListShowsEveryColumnBesideItsScrollBar) {
  // Enough users for the rows' scroll bar; each with a cash value and a table.
  std::vector<TKuoUserRecord> users;
  for (int i = 0; i < 40; ++i) {
    TKuoUserRecord r;
    r.SetText(TKuoUserRecord::kUserName, 21, "user" + std::to_string(i));
    r.SetText(TKuoUserRecord::kCredit, 4, "良好");
    r.SetCash(1500.25);
    r.SetInt(TKuoUserRecord::kTable, 12);
    users.push_back(r);
  }
  frm_->ReadRoomUsers(users);
  frm_->ShowRoomPanel(true);
  TListView& list = frm_->UserList();
  const TRect all{0, 0, list.Width(), list.Height()};
  RecordingCanvas canvas({list.Width(), list.Height()});
  PaintTree(list, canvas, {0, 0}, all, {all});
  // What the list draws of each column's header and of the first row, and
  // whether it lies inside the rows' area (left of the scroll bar).
  const int visible_right = list.Width() - 2 - kScrollBarSize;
  for (const char* text : {"用户名", "现金", "牌局", "信用度", "user0", "1500.25", "12", "良好"}) {
    const DrawCall* found = nullptr;
    // Takes the first call whose whole text matches. Cash, table and credit are the same in all
    // forty rows, so any of their matches lies in the right column.
    for (const DrawCall& c : canvas.Calls()) {
      if (c.text == text) {
        found = &c;
        break;
      }
    }
    ASSERT_NE(found, nullptr) << text << " is drawn";
    // A text call may carry a rectangle or only a point; with an empty rectangle the first point
    // gives the left edge.
    const int left = found->rect.IsEmpty() && !found->points.empty() ? found->points[0].x : found->rect.left;
    EXPECT_LT(left + canvas.TextWidth(text), visible_right) << text << " lies left of the scroll bar";
  }
}

}  // namespace
}  // namespace qa::cardroom
