// The stock-range, date and period frames: the fresh range, each page of
// ConfigureSeek, the code edit, Reset with and without a valid newest date,
// and GetDays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart/SearchHost.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/StockPlate.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Loop.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/Screen.h"
#include "search/SearchFrames.h"
#include "search/StockSeek.h"

namespace qa::search {
namespace {

// Sets the controls of the stock-range, date and period frames and checks what they pass on. The
// range frame writes its choice into a TStockSeek through ConfigureSeek, and running that seek
// shows which of the five stocks result. The date frame depends on the search host and the clock,
// which its test replaces. Stock manager, plates and host are shared by the program, so the
// fixture clears them around the tests.
class SearchFramesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetStockManager().ClearStocks();
    for (int32_t code : {600001, 600002, 1, 2, 900901}) GetStockManager().AddStockByCode(code, "股票", 0);
  }
  void TearDown() override {
    GetStockManager().ClearStocks();
    FreeStockPlateManager();
    SetSearchHost({});
  }
  // Keeps the list's order, because the tests also check the order in which the sources are
  // joined.
  static std::vector<int32_t> Codes(const std::vector<TStock*>& list) {
    std::vector<int32_t> out;
    for (TStock* s : list) out.push_back(s->Code());
    return out;
  }
  MessageLoop loop_;
  TScreen screen_{1280, 800};
};

TEST_F(SearchFramesTest, FixedBoardsPage) {
  TfrmStockPlate frame;
  frame.Init();
  TStockSeek seek;
  // Set beforehand to show that ConfigureSeek clears it when the fixed boards are chosen.
  seek.SetAllStocks(true);
  frame.ConfigureSeek(seek);
  EXPECT_EQ(seek.PlateKind(), 0);
  EXPECT_FALSE(seek.AllStocks());
  EXPECT_FALSE(seek.ListGiven());
  EXPECT_EQ(seek.PlateNames(), (std::vector<std::string>{"上海A股", "深圳A股"}));
  std::vector<TStock*> list;
  ASSERT_TRUE(seek.Execute(&list));
  EXPECT_EQ(seek.StockList().size(), 4u);  // the B share is left out
  // "上海深圳所有数据": the boxes disabled and checked; every stock.
  frame.AllData().SetChecked(true);
  for (TCheckBox* b : frame.Boards()) {
    EXPECT_FALSE(b->Enabled());
    EXPECT_TRUE(b->Checked());
  }
  frame.ConfigureSeek(seek);
  EXPECT_TRUE(seek.AllStocks());
  std::unique_ptr<TStockIterator> it = seek.CreateIterator();
  // The fifth stock is 900901, which the two A-share boards leave out.
  EXPECT_EQ(it->Count(), 5);
  frame.AllData().SetChecked(false);
  for (TCheckBox* b : frame.Boards()) {
    EXPECT_TRUE(b->Enabled());
    // Turning the option off leaves the boards unchecked; the pair checked at the start does not
    // come back.
    EXPECT_FALSE(b->Checked());
  }
}

TEST_F(SearchFramesTest, SystemAndOtherPages) {
  TSearchHost host;
  // 999999 is not in the manager and is dropped; "000001" is read as code 1. The list therefore
  // gives 600002 and 1, in that order.
  host.list_codes = [] { return std::vector<std::string>{"600002", "999999", "000001"}; };
  SetSearchHost(host);
  TfrmStockPlate frame;
  frame.Init();
  TStockSeek seek;
  // 系统板块 with nothing checked: no names, nothing found.
  frame.Pages().SetActivePageIndex(1);
  // A leftover name that ConfigureSeek must remove, or the seek would keep the range of an earlier
  // choice.
  seek.PlateNames() = {"x"};
  frame.ConfigureSeek(seek);
  EXPECT_EQ(seek.PlateKind(), 1);
  EXPECT_TRUE(seek.PlateNames().empty());
  std::vector<TStock*> list;
  ASSERT_TRUE(seek.Execute(&list));
  EXPECT_TRUE(seek.StockList().empty());
  // 其它: the current list's known codes, then the code edit's stock.
  frame.Pages().SetActivePageIndex(2);
  struct Case {
    bool current;
    bool one;
    const char* code;
    std::vector<int32_t> stocks;
  };
  // The code edit counts only while its option is checked. Blanks around the number are accepted,
  // but "600001x" is refused as a whole instead of being read up to the x. With both options on,
  // the edit's stock follows those of the list.
  const Case cases[] = {
      {true, false, "", {600002, 1}},
      {false, false, "600001", {}},
      {false, true, " 600001 ", {600001}},
      {true, true, "2", {600002, 1, 2}},
      {false, true, "abc", {}},
      {false, true, "0", {}},
      {false, true, "-2", {}},
      {false, true, "600001x", {}},
  };
  for (const Case& c : cases) {
    frame.CurrentList().SetChecked(c.current);
    frame.OneStock().SetChecked(c.one);
    frame.CodeEdit().SetText(c.code);
    // Were Execute to rebuild the list from this name, 600001 and 600002 would turn up in the rows
    // that expect neither.
    seek.PlateNames() = {"上海A股"};
    frame.ConfigureSeek(seek);
    EXPECT_EQ(seek.PlateKind(), 2);
    EXPECT_TRUE(seek.ListGiven());
    EXPECT_EQ(Codes(seek.StockList()), c.stocks) << c.code;
    // The given list is never rebuilt from plate names.
    ASSERT_TRUE(seek.Execute(&list));
    EXPECT_EQ(Codes(seek.StockList()), c.stocks) << c.code;
  }
}

TEST_F(SearchFramesTest, DateFrameReset) {
  // Noon of 2026-12-15: the half day shows that only the date part reaches the picker.
  FakeClock clock(*conv::YmdToDate(20261215) + 0.5, 1000);
  ScopedClock use(clock);
  struct Case {
    int32_t newest;
    bool show_note;
    int32_t picker;
    const char* note;
  };
  // Zero and 20261399, with its month 13, are no dates, so the picker falls back to the clock's
  // day and no note appears even when asked for.
  const Case cases[] = {
      {20260320, true, 20260320, "说明：本地数据截至2026-03-20"},
      {20260320, false, 20260320, ""},
      {0, true, 20261215, ""},
      {20261399, true, 20261215, ""},
  };
  for (const Case& c : cases) {
    TSearchHost host;
    host.newest_data_date = [n = c.newest] { return n; };
    SetSearchHost(host);
    TfrmStockDate frame;
    // Starting from the history option makes Reset do the work of going back to the newest data
    // and disabling the picker.
    frame.History().SetChecked(true);
    EXPECT_TRUE(frame.Picker().Enabled());
    frame.Reset(c.show_note);
    EXPECT_TRUE(frame.IsNewest());
    EXPECT_FALSE(frame.Picker().Enabled());
    EXPECT_EQ(conv::DateToYmd(frame.Picker().DateTime()), c.picker) << c.newest;
    EXPECT_EQ(frame.Note().Caption(), c.note) << c.newest;
    // The newest data: the program's date as it is, valid or not.
    EXPECT_EQ(frame.GetDate(), c.newest);
    frame.History().SetChecked(true);
    // In history mode the date comes from the picker, so even the rows without a valid newest date
    // give a real one.
    EXPECT_EQ(frame.GetDate(), c.picker);
  }
}

TEST_F(SearchFramesTest, PeriodFrame) {
  TFrmPeriod frame;
  ASSERT_EQ(frame.Days().Items().Count(), 9);
  EXPECT_EQ(frame.Days().Text(), "2日");
  struct Case {
    int index;
    int day_item;
    uint8_t period;
    int days;
  };
  // The day list counts only for period index 3, where item i stands for i + 2 days: item 3 gives
  // 5 and item 8 gives 10. The other periods return 1 whatever item is selected.
  const Case cases[] = {{0, 3, 0, 1}, {1, 3, 1, 1}, {2, 8, 2, 1}, {3, 3, 3, 5}, {3, 8, 3, 10}, {3, 0, 3, 2}};
  for (const Case& c : cases) {
    frame.Periods().SetItemIndex(c.index);
    frame.Days().SetItemIndex(c.day_item);
    EXPECT_EQ(frame.GetPeriod(), c.period);
    EXPECT_EQ(frame.GetDays(), c.days) << c.index << ' ' << c.day_item;
  }
}

}  // namespace
}  // namespace qa::search
