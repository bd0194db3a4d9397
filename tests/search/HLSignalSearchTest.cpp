/*
 * Tests the high/low signal search from the single code up to the dialog. A check object decides
 * whether one level code counts, either by a flag table or by presence in a list of levels. The
 * seek takes a stock's day, week and month codes, passes them to that check and combines the
 * answers as all or any. The dialog tests cover the page names, the mapping from page and box to a
 * level code, and the default minima.
 */
#include "search/HLSignalSearch.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/Stock.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Edits.h"

namespace qa::search {
namespace {

TEST(HLSignalCheckTest, BaseFlagsCoverCodesOneTo24000Only) {
  TStockCheck_HL_Base check;
  // The table is indexed by code minus 1. The other codes are left as constructed, which shows
  // that the flags start switched on.
  check.Flags()[6] = 0;  // code 7
  const std::pair<int32_t, bool> cases[] = {{0, false}, {-3, false}, {1, true},      {7, false},
                                            {8, true},  {24000, true}, {24001, false}, {900000, false}};
  for (const auto& [code, want] : cases) EXPECT_EQ(check.Check(code), want) << code;
  TDataList_DYWQ_GLTJ_N levels(kDywqStatKindHigh);
  RSignalRecord_DYWQ_GLTJ_N r;
  r.Level = 30000;  // a level above the flag table still counts by presence
  levels.Put(r);
  TStockCheck_HL_Advance advance(levels);
  EXPECT_TRUE(advance.Check(30000));
  EXPECT_FALSE(advance.Check(29999));
  EXPECT_FALSE(advance.Check(0));
}

// One stock whose newest day carries the given (high, low) codes per period.
struct CodedStock {
  // Declared before the seek object that is built from it, so it is constructed first and
  // destroyed last.
  TStock stock{"600000", 1};
  std::unique_ptr<TSeekStock> seek;
  CodedStock(std::array<int32_t, 2> day, std::array<int32_t, 2> week, std::array<int32_t, 2> month) {
    // Captures by value, because the constructor's arrays are gone by the time a later call could
    // run the loader.
    seek = std::make_unique<TSeekStock>(stock, [=](const TSeekStockId&, TDayList& out) {
      auto d = std::make_unique<RDataRecord_STK_DAY>();
      d->key_date = 20240105;
      // Slot 0 holds the high code and slot 1 the low code, in each period.
      d->gdd_day[0] = day[0], d->gdd_day[1] = day[1];
      d->gdd_week[0] = week[0], d->gdd_week[1] = week[1];
      d->gdd_month[0] = month[0], d->gdd_month[1] = month[1];
      out.push_back(std::move(d));
      return true;
    });
  }
};

// In the period set, 1 is day, 2 is week and 4 is month; mode 0 needs all chosen periods and mode
// 1 any. A code of 0 fails the check, so set 3 with day 5 and week 0 fails in mode 0 and passes in
// mode 1.
TEST(HLSignalSeekTest, AllPeriodsOrAnyPeriodOverTheChosenSet) {
  TStockCheck_HL_Base check;
  struct Case {
    const char* what;
    std::array<int32_t, 2> day, week, month;
    uint8_t kind;
    uint16_t set;
    uint8_t mode;
    bool newest;
    bool passes;
  } cases[] = {
      {"day high positive", {5, 0}, {0, 0}, {0, 0}, 1, 1, 0, true, true},
      {"day low read for kind 2", {5, 0}, {0, 0}, {0, 0}, 2, 1, 0, true, false},
      {"all of day and week: week 0 fails", {5, 0}, {0, 0}, {0, 0}, 1, 3, 0, true, false},
      {"any of day and week", {5, 0}, {0, 0}, {0, 0}, 1, 3, 1, true, true},
      {"any: only month positive", {0, 0}, {0, 0}, {0, 9}, 2, 7, 1, true, true},
      {"empty set passes", {0, 0}, {0, 0}, {0, 0}, 1, 0, 0, true, true},
      {"no record of the date", {5, 5}, {5, 5}, {5, 5}, 1, 1, 0, false, false},
  };
  for (const Case& c : cases) {
    CodedStock s(c.day, c.week, c.month);
    TStockSeek_HL_Data seek;
    seek.SetCheck(&check);
    seek.SetSignalKind(c.kind);
    seek.SetPeriodSet(c.set);
    seek.SetMode(c.mode);
    seek.SetNewest(c.newest);
    // One day before the only record, so the row with newest off finds nothing and fails although
    // its codes are all 5.
    seek.SetDate(20240104);
    EXPECT_EQ(seek.Test(*s.seek), c.passes) << c.what;
  }
}

TEST(HLSignalDialogTest, TabsPagesAndSelectionOfTheBaseDialog) {
  EXPECT_EQ(HLTabName(0), "A");
  EXPECT_EQ(HLTabName(25), "Z");
  EXPECT_EQ(HLTabName(26), "AA");
  // After 26 single letters, 164 - 26 = 138 = 5 * 26 + 8, which gives F and I.
  EXPECT_EQ(HLTabName(164), "FI");
  THLSignalBaseSearchFrm frm;
  frm.SetStatMode(true);  // statistics mode: nothing chosen, nothing read from the settings
  frm.SetSignalKind(1);
  EXPECT_EQ(frm.Caption(), "碧波通宝高点涨跌幅计算");
  int visible = 0;
  for (int i = 0; i < frm.Tabs().PageCount(); ++i) visible += frm.Tabs().Pages(i)->TabVisible() ? 1 : 0;
  EXPECT_EQ(visible, 165);
  // The selection is indexed by the code itself: page 164 * 100 + box 10 = 16410, the last code
  // for highs, so box 11 is hidden.
  EXPECT_EQ(frm.Selection()[16410], 0);
  frm.Tabs().SetActivePageIndex(164);
  EXPECT_TRUE(frm.LevelBox(10).Visible());
  EXPECT_EQ(frm.LevelBox(10).Caption(), "FI10 级");
  EXPECT_FALSE(frm.LevelBox(11).Visible());
  frm.LevelBox(3).SetChecked(true);  // the user's click: code 16403
  EXPECT_EQ(frm.Selection()[16403], 1);
  frm.SelectPage(true);
  EXPECT_EQ(frm.Selection()[16410], 1);
  // 16400 is box 100 of page 163, so selecting the active page must leave it alone.
  EXPECT_EQ(frm.Selection()[16400], 0);
  frm.SelectAll(false);
  EXPECT_EQ(frm.Selection()[16403], 0);
  frm.SetSignalKind(2);
  visible = 0;
  for (int i = 0; i < frm.Tabs().PageCount(); ++i) visible += frm.Tabs().Pages(i)->TabVisible() ? 1 : 0;
  EXPECT_EQ(visible, 188);
}

TEST(HLSignalDialogTest, DefaultMinimaOfTheAdvancedCondition) {
  // Each triple holds the two arguments and the expected minimum.
  const std::array<int, 3> want[] = {{0, 0, 70}, {0, 2, 50}, {1, 5, 25}, {2, 8, 20}, {4, 0, 86}, {4, 12, 25}};
  for (const auto& w : want) EXPECT_EQ(HLDefaultMinimum(w[0], w[1]), w[2]) << w[0] << " " << w[1];
}

}  // namespace
}  // namespace qa::search
