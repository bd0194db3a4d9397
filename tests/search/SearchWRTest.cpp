// The WR search: the line as the indicator pane computes it against a
// reference from highs, lows and closes; the day, level, direction,
// difference and relation tests as tables; and the dialog's day tabs.
#include "search/SearchWR.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "chart/IndicatorArrays.h"
#include "platform/Loop.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/StdControls.h"
#include "tests/chart/ChartTestBars.h"

namespace qa::search {
namespace {

// The result is how far the close lies below the highest high, as a percentage of the range of the
// last n bars including bar i. With a highest high of 10400, a lowest low of 10000 and a close of
// 10300 it is 100 / 400 * 100 = 25.
double ReferenceWr(const TDayList& bars, int n, size_t i) {
  // Bars without n bars of history give 0. The return is also needed before the loop, because i +
  // 1 - n is unsigned and would wrap to a huge start index.
  if (i + 1 < static_cast<size_t>(n)) return 0;
  int32_t hh = bars[i]->base.high;
  int32_t ll = bars[i]->base.low;
  for (size_t k = i + 1 - static_cast<size_t>(n); k <= i; ++k) {
    hh = std::max(hh, bars[k]->base.high);
    ll = std::min(ll, bars[k]->base.low);
  }
  // A flat range gives 0 instead of a division by zero. The cast makes the division a
  // floating-point one, since the prices are integers.
  return hh == ll ? 0 : (hh - static_cast<double>(bars[i]->base.close)) / (hh - ll) * 100;
}

TDayList Walk() {
  return testing_bars::BarsFromCloses(
      {10000, 10200, 10100, 10400, 10300, 10300, 10600, 10500, 10200, 10250, 10700, 10650});
}

TEST(SearchWRTest, TheLineIsTheReference) {
  const TDayList bars = Walk();
  // A count of 1 uses each bar's own range, and 20 is more than the 12 bars, so that line must be
  // 0 throughout.
  for (int n : {1, 2, 7, 12, 20}) {
    TDoubleArray wr;
    CalculateWR(bars, n, wr);
    for (size_t i = 0; i < bars.size(); ++i) EXPECT_DOUBLE_EQ(wr[i], ReferenceWr(bars, n, i)) << n << " " << i;
  }
}

TEST(SearchWRTest, CompareAndDirectionCodes) {
  struct Row {
    uint8_t code;
    double a, b;
    bool result;
  };
  // Code 0 sets no condition, and 1 to 5 stand for greater, greater or equal, less, less or equal,
  // and equal. The rows with equal values separate the strict codes from the others.
  const Row rows[] = {{0, 1, 2, true},  {1, 2, 2, false}, {2, 2, 2, true},  {3, 1, 2, true},
                      {4, 2, 2, true},  {4, 3, 2, false}, {5, 2, 2, true},  {5, 2, 3, false}};
  for (const Row& r : rows) EXPECT_EQ(WrCompare(r.code, r.a, r.b), r.result) << int(r.code) << " " << r.a;
  const std::vector<double> line = {10, 20, 20, 5};
  // The direction compares a bar with the one before it: up at index 1, flat at 2 and down at 3.
  // Code 0 passes even at index 0, where there is nothing to compare with.
  EXPECT_TRUE(WrDirection(0, line, 0));
  EXPECT_FALSE(WrDirection(1, line, 0));  // no bar before the first
  EXPECT_TRUE(WrDirection(1, line, 1));
  EXPECT_TRUE(WrDirection(2, line, 2));
  EXPECT_FALSE(WrDirection(1, line, 2));
  EXPECT_TRUE(WrDirection(5, line, 2));
  EXPECT_TRUE(WrDirection(3, line, 3));
  EXPECT_TRUE(WrDirection(4, line, 2));
}

TEST(SearchWRTest, DayConditionsOnTheBars) {
  const TDayList bars = Walk();
  const int32_t t = static_cast<int32_t>(bars.size()) - 1;
  // The expected values come from the reference rather than from fixed numbers, so the cases still
  // hold if the walk of closes is changed.
  auto wr = [&](int n, int32_t c) { return ReferenceWr(bars, n, static_cast<size_t>(c)); };
  struct Case {
    const char* what;
    int day;
    RDataRecord_WR_ZDYSS cond;
    bool expected;
  };
  // Each case starts from the default condition, switched on, and changes just what it names. By
  // default x is the line of 2 days and y the line of 7, which is why the cases compare with wr(2,
  // ...) and wr(7, ...).
  auto with = [](auto f) {
    RDataRecord_WR_ZDYSS d;
    d.on = true;
    f(d);
    return d;
  };
  const Case cases[] = {
      {"no condition", 0, with([](auto&) {}), true},
      {"level above 0", 0, with([](auto& d) { d.x.comparison = 1; }), wr(2, t) > 0},
      {"only the day before: its bar", 1, with([&](auto& d) {
         d.x.comparison = 5;
         d.x.value = wr(2, t - 1);
       }), true},
      {"relation 大于 with equal lines fails", 0, with([](auto& d) {
         d.y.days = 2;
         d.relation = 1;
       }), false},
      {"relation 大于或等于 with equal lines", 0, with([](auto& d) {
         d.y.days = 2;
         d.relation = 2;
       }), true},
      {"|difference| below, either order", 0, with([&](auto& d) {
         d.difference_comparison = 3;
         d.difference = std::fabs(wr(2, t) - wr(7, t)) + 0.01;
       }), true},
      {"|difference| swapped lines", 0, with([&](auto& d) {
         std::swap(d.x.days, d.y.days);
         d.difference_comparison = 3;
         d.difference = std::fabs(wr(2, t) - wr(7, t)) + 0.01;
       }), true},
      {"|difference| not below itself", 0, with([&](auto& d) {
         d.difference_comparison = 3;
         d.difference = std::fabs(wr(2, t) - wr(7, t));
       }), false},
      {"小于或走平 is at most", 0, with([&](auto& d) {
         d.y.comparison = 4;
         d.y.value = wr(7, t);
       }), true},
      {"a day count of 0 fails", 0, with([](auto& d) { d.x.days = 0; }), false},
      {"direction against the bar before", 0, with([&](auto& d) { d.x.direction = 1; }), wr(2, t) > wr(2, t - 1)},
      {"fewer bars than the count: 0", 0, with([](auto& d) {
         d.y.days = 20;
         d.y.comparison = 5;
         d.y.value = 0;
       }), true},
  };
  for (const Case& c : cases) {
    TStockSeek_WR_ZDYSS seek;
    seek.Days()[static_cast<size_t>(c.day)] = c.cond;
    EXPECT_EQ(seek.Passes(bars, t), c.expected) << c.what;
  }
  TStockSeek_WR_ZDYSS none;
  // With no day switched on the bar is rejected, whereas a day that is on but has no condition
  // passes, as in the first case of the table.
  EXPECT_FALSE(none.Passes(bars, t));
  TStockSeek_WR_ZDYSS early;
  early.Days()[3].on = true;
  // Day 3 counted back from bar 2 would be bar -1. The day has no condition that could fail, so
  // the rejection comes from there being no bar.
  EXPECT_FALSE(early.Passes(bars, 2));  // c < 0
}

TEST(SearchWRTest, DialogDaysAndDefaults) {
  MessageLoop loop;
  TFrmWR_ZDYSS frm;
  EXPECT_EQ(frm.Caption(), "WR自定义搜索");
  EXPECT_EQ(frm.DaysEdit(0).Value(), 2);
  EXPECT_EQ(frm.DaysEdit(1).Value(), 7);
  EXPECT_EQ(frm.Comparison(0).Items()[4], "小于或走平");
  EXPECT_EQ(frm.Relation().Items()[4], "小于或等于");
  // No day is ticked yet, so there is no engine to make and callers must expect a null pointer.
  EXPECT_EQ(frm.MakeSeek(), nullptr);
  frm.ShowDay(0);
  EXPECT_EQ(frm.DayCheck().Caption(), "检查当日");
  // The tabs share one set of controls, so the edits below belong to the tab that is active now.
  // They must be stored when the tab changes.
  frm.DayTabs().SetActivePageIndex(1);
  frm.DayCheck().SetChecked(true);
  frm.DaysEdit(0).SetValue(5);
  frm.Comparison(1).SetItemIndex(4);
  frm.Value(1).SetText("12.5");
  frm.Difference().SetText("x");
  EXPECT_EQ(frm.Group().Caption(), "选项（检查：前一日）");
  frm.DayTabs().SetActivePageIndex(0);
  EXPECT_FALSE(frm.DayCheck().Checked());
  // Day 0 shows its own default of 2, not the 5 typed for day 1, so the days are kept apart behind
  // the shared controls.
  EXPECT_EQ(frm.DaysEdit(0).Value(), 2);
  auto seek = frm.MakeSeek();
  ASSERT_NE(seek, nullptr);
  const RDataRecord_WR_ZDYSS& d1 = seek->Days()[1];
  EXPECT_TRUE(d1.on);
  EXPECT_EQ(d1.x.days, 5);
  EXPECT_EQ(d1.y.comparison, 4);
  EXPECT_EQ(d1.y.value, 12.5);
  // The text "x" typed for the difference is read as 0.
  EXPECT_EQ(d1.difference, 0.0);
  // Going back to the tab must load the stored values into the controls again.
  frm.DayTabs().SetActivePageIndex(1);
  EXPECT_EQ(frm.Value(1).Text(), "12.5");
  frm.ResetDefaults();
  EXPECT_EQ(frm.MakeSeek(), nullptr);
  EXPECT_EQ(frm.DaysEdit(0).Value(), 2);
  EXPECT_EQ(frm.Group().Caption(), "选项");
}

}  // namespace
}  // namespace qa::search
