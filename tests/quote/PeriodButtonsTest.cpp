// Period buttons of the result windows (order, layout, counts) and the
// numbered button grids of the search dialogs, on headless controls.
#include "quote/PeriodButtons.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Period.h"
#include "core/StockManager.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/StdControls.h"
#include "tests/platform/gfx/GuiFixture.h"

namespace qa {
namespace {

// The controls belong to form_, while list_ holds the entries that point at them; each test fills
// list_ through the build functions.
class PeriodButtonsTest : public test::GuiTest {
 protected:
  PeriodButtonsTest() {
    form_.SetBounds(0, 0, 400, 400);
    panel_.SetBounds(0, 0, 200, 300);
  }
  // This body runs before any member is destroyed, so the entries are cleared while form_ and its
  // panel still exist.
  ~PeriodButtonsTest() override { ClearPeriodButtons(list_); }

  std::vector<std::string> Captions() const {
    std::vector<std::string> out;
    for (int i = 0; i < list_.Count(); ++i) out.push_back(list_.Items(i)->button->Caption());
    return out;
  }
  std::vector<std::string> Labels() const {
    std::vector<std::string> out;
    for (int i = 0; i < list_.Count(); ++i) out.push_back(list_.Items(i)->label->Caption());
    return out;
  }

  TForm form_;
  // panel_ is initialised by a call on form_, so form_ has to stay declared above it.
  TPanel& panel_ = form_.Add<TPanel>();
  TDataList_ZQKJ list_;
};

TEST_F(PeriodButtonsTest, ButtonsComeInThePeriodOrderWithTheirLabels) {
  // The 10 is the longest custom period: 2日 to 10日 add nine buttons between the week and the
  // 60-minute one, giving 1 + 2 + 9 + 1 = 13.
  BuildPeriodButtons(&panel_, list_, true, 10, PeriodBit(kPeriodMin60) | PeriodBit(kPeriodWeek) | PeriodBit(kPeriodDay));
  EXPECT_EQ(Captions(), (std::vector<std::string>{"全部", "日", "周", "2日", "3日", "4日", "5日", "6日", "7日", "8日",
                                                  "9日", "10日", "60分钟"}));
  const RDataRecords_ZQKJ& all = *list_.Items(0);
  // The "全部" entry shares kPeriodDay with the day button, so the period alone cannot tell them
  // apart; its days value of -1 is checked as well.
  EXPECT_EQ(all.period, kPeriodDay);
  EXPECT_EQ(all.days, -1);
  for (int i = 0; i < list_.Count(); ++i) {
    const RDataRecords_ZQKJ& e = *list_.Items(i);
    // -1 means not counted, which is different from a count of 0: the label stays blank instead of
    // showing "0只".
    EXPECT_EQ(e.count, -1);
    EXPECT_EQ(e.button->Parent(), &panel_);
    EXPECT_EQ(e.label->Parent(), &panel_);
    EXPECT_EQ((std::pair{e.button->Width(), e.button->Height()}), (std::pair{50, 18}));
    EXPECT_EQ((std::pair{e.label->Width(), e.label->Height()}), (std::pair{50, 14}));
    EXPECT_FALSE(e.label->AutoSize());
    EXPECT_EQ(e.label->Alignment(), TAlignment::kCenter);
  }
  EXPECT_EQ(AllPeriodsButtonIndex(list_), 0);
  // Three fixed entries precede "2日" at index 3, so the custom period of n days sits at n + 1,
  // here 5 + 1 = 6.
  EXPECT_EQ(FindPeriodEntry(list_, kPeriodCustom, 5), 6);
  EXPECT_EQ(FindPeriodEntry(list_, kPeriodMin60, 0), 12);
  EXPECT_EQ(FindPeriodEntry(list_, kPeriodMonth, 0), -1);
  EXPECT_EQ(FindPeriodButton(list_, list_.Items(2)->button), 2);
  EXPECT_EQ(FindPeriodButton(list_, &panel_), -1);

  // No "全部", no custom periods, every period in the set: the fixed order.
  BuildPeriodButtons(&panel_, list_, false, 1, 0x7FFF);
  // Custom periods start at two days, so a limit of 1 yields none.
  EXPECT_EQ(Captions(), (std::vector<std::string>{"日", "周", "月", "季", "年", "1分钟", "5分钟", "10分钟",
                                                  "15分钟", "30分钟", "60分钟", "80分钟", "90分钟", "120分钟"}));
  // Each entry owns a button and a label. Had the 13 earlier pairs stayed, the panel would hold 26
  // + 28 = 54 controls.
  EXPECT_EQ(panel_.ControlCount(), 2 * 14) << "the earlier buttons were freed";

  BuildCustomPeriodButtons(&panel_, list_, 3, 5);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"3日", "4日", "5日"}));
  SetPeriodCaptions(list_, "%d天");
  EXPECT_EQ(Captions(), (std::vector<std::string>{"3天", "4天", "5天"}));
  SetPeriodButtonsWidth(list_, 60);
  EXPECT_EQ(list_.Items(1)->label->Width(), 60);
  std::vector<int> clicked;
  // The handler receives only the sender and finds its entry through FindPeriodButton. It captures
  // a local by reference, so no button may be pressed once the test body has ended.
  SetPeriodButtonsHandler(list_, [&](TControl& sender) { clicked.push_back(FindPeriodButton(list_, &sender)); });
  list_.Items(2)->button->Press();
  EXPECT_EQ(clicked, std::vector<int>{2});

  // A null parent builds nothing but still removes the previous buttons, even though periods are
  // requested.
  BuildPeriodButtons(nullptr, list_, true, 5, 0x7FFF);
  EXPECT_EQ(list_.Count(), 0);
  EXPECT_EQ(panel_.ControlCount(), 0);
}

TEST_F(PeriodButtonsTest, NineEntriesInTwoColumnsFillFiveRowsColumnByColumn) {
  BuildCustomPeriodButtons(&panel_, list_, 2, 10);
  ASSERT_EQ(list_.Count(), 9);
  LayoutPeriodButtons(&panel_, list_, 2, 10, 5, 10, 5);
  // Columns (200 - 20) / 2 = 90 wide, rows (300 - 10) / 5 = 58 high.
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    const RDataRecords_ZQKJ& e = *list_.Items(i);
    // Nine entries in two columns need five rows, rounded up. Entry 8 falls in column 8 / 5 = 1
    // and row 8 % 5 = 3, so its button is at left 100, top 5 + 174 = 179.
    EXPECT_EQ(e.button->Left(), 10 + 90 * (i / 5));
    EXPECT_EQ(e.button->Top(), 5 + 58 * (i % 5));
    EXPECT_EQ(e.label->Left(), e.button->Left());
    EXPECT_EQ(e.label->Top(), e.button->Top() + 18 + 1);
  }
  LayoutPeriodButtons(&panel_, list_, 0, 0, 0, 0, 0);  // no columns: nothing moves
  EXPECT_EQ(list_.Items(8)->button->Left(), 100);
}

TEST_F(PeriodButtonsTest, CountsFromSignalsAndSearchGroups) {
  BuildPeriodButtons(&panel_, list_, true, 0, PeriodBit(kPeriodDay) | PeriodBit(kPeriodWeek) | PeriodBit(kPeriodMin60));
  // The last two records keep their default DateType and are counted under the day, hence 2 there
  // and 5 in total.
  std::vector<RDataRecord_DYWQ_ZB> records(5);
  records[0].DateType = kPeriodWeek;
  records[1].DateType = kPeriodMin60;
  records[2].DateType = kPeriodMin60;
  CountSignalsPerPeriod(list_, records);
  auto counts = [&] {
    std::vector<int> out;
    for (int i = 0; i < list_.Count(); ++i) out.push_back(list_.Items(i)->count);
    return out;
  };
  EXPECT_EQ(counts(), (std::vector<int>{5, 2, 1, 2}));

  // Known stocks, one of them ST; code 9 is no stock.
  GetStockManager().ClearStocks();
  GetStockManager().AddStockByCode(600000, "浦发银行", 0);
  GetStockManager().AddStockByCode(600001, "*ST邯钢", 0);
  TDataList_GPSSJG_A groups;
  groups.Update({kPeriodDay, 0, {600000, 600001, 9}});
  groups.Update({kPeriodWeek, 0, {600000}});
  CountSignalsFromList(list_, &groups, true);
  // The 60-minute entry has no group, so its earlier count of 2 goes back to -1, and the total is
  // withheld rather than shown as a partial 4.
  EXPECT_EQ(counts(), (std::vector<int>{-1, 3, 1, -1})) << "two groups of three periods: no total";
  groups.Update({kPeriodMin60, 0, {600001, 600000}});
  CountSignalsFromList(list_, &groups, true);
  EXPECT_EQ(counts(), (std::vector<int>{6, 3, 1, 2}));
  CountSignalsFromList(list_, &groups, false);
  // With false, the ST stock and the unknown code 9 drop out: the day group shrinks from three
  // codes to one, and the total becomes 1 + 1 + 1 = 3.
  EXPECT_EQ(counts(), (std::vector<int>{3, 1, 1, 1}));
  TDataList_GPSSJG_A none;
  CountSignalsFromList(list_, &none, true);
  EXPECT_EQ(counts(), (std::vector<int>{-1, -1, -1, -1}));
  GetStockManager().ClearStocks();

  list_.Items(1)->count = 0;
  list_.Items(2)->count = 12;
  ShowPeriodCounts(list_, false);
  EXPECT_EQ(Labels(), (std::vector<std::string>{"", "0只", "12只", ""}));
  ShowPeriodCounts(list_, true);
  EXPECT_EQ(Labels(), (std::vector<std::string>{"", "", "", ""}));
  ResetPeriodCounts(list_);
  EXPECT_EQ(counts(), (std::vector<int>{-1, -1, -1, -1}));
}

TEST_F(PeriodButtonsTest, NumberedButtonsOfAGroupBox) {
  TGroupBox& box = form_.Add<TGroupBox>();
  box.SetBounds(0, 0, 300, 100);
  TLabel& other = box.Add<TLabel>();
  BuildNumberButtons(box, "%d日", 40, 1, 6, 2);
  const std::vector<TButton*> buttons = GroupButtons(box);
  ASSERT_EQ(buttons.size(), 5u);
  for (size_t i = 0; i < buttons.size(); ++i) {
    // Tags run one ahead of the captions: tag 4 finds the button that reads "3日".
    EXPECT_EQ(buttons[i]->Tag(), static_cast<int64_t>(i + 2));
    EXPECT_EQ(buttons[i]->Caption(), std::to_string(i + 1) + "日");
    EXPECT_EQ((std::pair{buttons[i]->Width(), buttons[i]->Height()}), (std::pair{40, 18}));
  }
  EXPECT_EQ(FindGroupButton(box, 4), buttons[2]);
  EXPECT_EQ(FindGroupButton(box, 7), nullptr);

  // Three columns of two rows in the box less 10 on each side.
  LayoutGroupButtons(box, 3, 10, 10, 10, 10);
  // A cell is (300 - 20) / 3 = 93 wide, rounded down, and (100 - 20) / 2 = 40 high. Filling goes
  // down each column first, so the second button is at top 10 + 40 and the fifth opens the third
  // column.
  EXPECT_EQ((std::pair{buttons[1]->Left(), buttons[1]->Top()}), (std::pair{10, 50}));
  EXPECT_EQ((std::pair{buttons[4]->Left(), buttons[4]->Top()}), (std::pair{10 + 2 * 93, 10}));

  BuildNumberButtons(box, "%d", 30, 0, 2, 1);
  // Building again replaces the five earlier buttons, so the pointers in buttons must not be used
  // from here on.
  EXPECT_EQ(GroupButtons(box).size(), 2u);
  RemoveGroupButtons(box);
  EXPECT_TRUE(GroupButtons(box).empty());
  // Only the buttons are removed; the label that shared the box stays.
  EXPECT_EQ(box.ControlCount(), 1);
  EXPECT_EQ(box.Controls(0), &other);
  EXPECT_NE(MakeGroupButton(box, "甲", 25), nullptr);
}

}  // namespace
}  // namespace qa
