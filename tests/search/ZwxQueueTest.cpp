// The queue condition editor (tick order, day tabs, captions, defaults) and
// the fixed queue search on bars whose lines the reference recomputes.
#include "search/ZwxQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "chart/StockFunction.h"
#include "platform/Loop.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/StdControls.h"
#include "search/ZwxLines.h"
#include "tests/chart/ChartTestBars.h"
#include "tests/search/ZwxReference.h"

namespace qa::search {
namespace {

// Reads back the tick number that each of the first n boxes shows as its caption. An unticked box
// gives an empty string, so one comparison checks both which rows are ticked and in what order.
std::vector<std::string> Captions(TFrmZWX_DLYSS_CS& e, int n) {
  std::vector<std::string> out;
  for (int r = 0; r < n; ++r) out.push_back(e.Box(r).Caption());
  return out;
}

TEST(ZwxQueueTest, FixedEditorRowsTickOrderAndDays) {
  MessageLoop loop;
  TFrmZWX_DLYSS_CS e;
  // There are 30 rows but only 23 lines, so row 22 ("C") is the last one with a line and the boxes
  // and values after it are hidden. Rows count from 0, names and tags from 1: row 4 is chkSX5 with
  // tag 5.
  ASSERT_EQ(e.RowCount(), 30);
  EXPECT_EQ(e.RowLabel(0)->Caption(), "Z1");
  EXPECT_EQ(e.RowLabel(22)->Caption(), "C");
  EXPECT_FALSE(e.Box(23).Visible());
  EXPECT_FALSE(e.Value(29).Visible());
  EXPECT_EQ(e.Box(4).Name(), "chkSX5");
  EXPECT_EQ(e.Box(4).Tag(), 5);
  e.ShowFirstDay();
  EXPECT_EQ(e.DayCheck().Caption(), "检查当日");
  EXPECT_EQ(e.Group().Caption(), "选项");

  // Numbers follow the order of ticking, not the row: rows 2, 0 and 4 get 1, 2 and 3. Unticking
  // row 2 closes the gap, so row 0 drops to 1 and row 4 to 2.
  e.Box(2).SetChecked(true);
  e.Box(0).SetChecked(true);
  e.Box(4).SetChecked(true);
  EXPECT_EQ(Captions(e, 5), (std::vector<std::string>{"2", "", "1", "", "3"}));
  e.Box(2).SetChecked(false);
  EXPECT_EQ(Captions(e, 5), (std::vector<std::string>{"1", "", "", "", "2"}));
  e.Direction(0).SetItemIndex(1);
  e.Comparison(4).SetItemIndex(3);
  e.Value(4).SetText("60.5");
  e.Value(0).SetText("x");
  e.DayCheck().SetChecked(true);
  EXPECT_EQ(e.Group().Caption(), "选项（检查：当日）");

  // Another tab: day 0 stored, day 1 shown empty.
  e.DayTabs().SetActivePageIndex(1);
  EXPECT_EQ(e.CurrentDay(), 1);
  EXPECT_EQ(e.DayCheck().Caption(), "检查前一日");
  EXPECT_FALSE(e.DayCheck().Checked());
  EXPECT_EQ(Captions(e, 5), (std::vector<std::string>(5, "")));
  const RDataRecord_ZWX_DLYSS_ZDY& d0 = e.Days()[0];
  EXPECT_TRUE(d0.on);
  // The braces and casts make temporary copies, so the EXPECT macros do not bind a reference to
  // the record's own field.
  EXPECT_EQ(int32_t{d0.lines[0].position}, 1);
  EXPECT_EQ(d0.lines[0].trend, 1);
  EXPECT_EQ(static_cast<double>(d0.lines[0].threshold), 0.0);  // "x" is no number
  EXPECT_EQ(int32_t{d0.lines[4].position}, 2);
  EXPECT_EQ(d0.lines[4].comparison, 3);
  EXPECT_EQ(static_cast<double>(d0.lines[4].threshold), 60.5);
  EXPECT_EQ(int32_t{d0.lines[2].position}, 0);
  EXPECT_TRUE(e.HasCondition());
  // Ticked on day 1 so that two days hold a condition; its number starts again at 1, as the
  // FixedDays check further down shows. The group caption then names both checked days.
  e.Box(1).SetChecked(true);
  e.DayCheck().SetChecked(true);
  EXPECT_EQ(e.Group().Caption(), "选项（检查：当日,前一日）");

  // Back: day 0 as stored, the tick list rebuilt from the orders.
  e.DayTabs().SetActivePageIndex(0);
  EXPECT_EQ(Captions(e, 5), (std::vector<std::string>{"1", "", "", "", "2"}));
  EXPECT_EQ(e.Value(4).Text(), "60.5");
  EXPECT_EQ(e.Value(0).Text(), "");  // 不限: no value shown
  // Getting 3 here proves that the tick list came back with its two entries; an empty list would
  // have handed out 1.
  e.Box(2).SetChecked(true);
  EXPECT_EQ(e.Box(2).Caption(), "3");
  e.Comparison(4).SetItemIndex(0);
  // The test calls the pick handler itself after setting the index. Comparison 0 sets no limit, so
  // the 60.5 still shown has to go.
  e.ComparisonPicked(4);
  EXPECT_EQ(e.Value(4).Text(), "");

  const auto fixed = e.FixedDays();
  EXPECT_TRUE(fixed[1].on);
  EXPECT_EQ(int32_t{fixed[1].lines[1].position}, 1);

  e.ResetDefaults();
  EXPECT_FALSE(e.HasCondition());
  EXPECT_EQ(Captions(e, 5), (std::vector<std::string>(5, "")));
  EXPECT_EQ(e.Group().Caption(), "选项");
}

class ZwxQueueSeekTest : public ::testing::Test {
 protected:
  // The RSI function is set globally, not per search, so each test installs it and takes it out
  // again to leave nothing behind for other tests.
  void SetUp() override { SetRsiArrayFunction(&CalculateRSILine); }
  void TearDown() override { SetRsiArrayFunction(nullptr); }
};

// All 23 reference values at bar i.
std::vector<double> Reference(const TDayList& bars, size_t i) {
  // Values keep the order of GlobalZwxDays, so an index into the result is also the line index
  // used in the search conditions; index 0 is Z1.
  std::vector<double> out;
  for (int32_t d : GlobalZwxDays()) out.push_back(testing_zwx::ReferenceZwx(bars, d, i));
  return out;
}

TEST_F(ZwxQueueSeekTest, FixedQueueOnTheSearchBar) {
  // 20 rises then a fall: Z1 at RSI 0, strictly the lowest of the 23.
  std::vector<int32_t> closes;
  for (int i = 0; i < 20; ++i) closes.push_back(10000 + 50 * i);
  closes.push_back(10800);
  const TDayList bars = testing_bars::BarsFromCloses(closes);
  const int32_t c = static_cast<int32_t>(bars.size()) - 1;
  const std::vector<double> v = Reference(bars, static_cast<size_t>(c));
  const double z1 = v[0];
  // Only Z1 itself may be at or below Z1. Its window holds just the last change, a fall: 0 *
  // 1.3947 - 18.13 = -18.13. A window of two changes has 50 up and 150 down, RSI 25, hence 16.74.
  ASSERT_EQ(std::count_if(v.begin(), v.end(), [&](double x) { return x <= z1; }), 1);
  // Second lowest line by the reference.
  std::vector<size_t> order(v.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return v[a] < v[b]; });
  const size_t second = order[1];
  // A place counts only when no other line shares the value, so the expected result of the
  // second-lowest case is taken from the reference instead of being assumed true.
  const bool second_unique = v[order[2]] > v[second] && v[second] > v[0];

  struct Case {
    const char* what;
    // In the cases below 0 leaves a test out; trend 1 is rising and 3 falling, comparison 1 is
    // above the value and 3 below it.
    int line, position, trend, comparison;
    double value;
    int32_t bar;
    bool passes;
  };
  const Case cases[] = {
      {"Z1 lowest", 0, 1, 0, 0, 0, c, true},
      {"Z1 is not second", 0, 2, 0, 0, 0, c, false},
      {"the reference's second lowest", static_cast<int>(second), 2, 0, 0, 0, c, second_unique},
      {"Z1 falling", 0, 1, 3, 0, 0, c, true},
      {"Z1 rising fails", 0, 1, 1, 0, 0, c, false},
      {"Z1 below 0", 0, 1, 0, 3, 0, c, true},
      {"Z1 above 0 fails", 0, 1, 0, 1, 0, c, false},
      {"a direction at the first bar fails", 0, 1, 1, 0, 0, 0, false},
      {"no bar", 0, 1, 0, 0, 0, -1, false},
  };
  for (const Case& k : cases) {
    // A new search for each case, so that no condition carries over from the one before.
    TStockSeek_ZWX_DLYSS seek;
    seek.Groups()[0].on = true;
    RDataRecords_ZWX_DLYSS_A& l = seek.Groups()[0].lines[static_cast<size_t>(k.line)];
    l.position = k.position;
    l.trend = static_cast<uint8_t>(k.trend);
    l.comparison = static_cast<uint8_t>(k.comparison);
    l.threshold = k.value;
    EXPECT_EQ(seek.Passes(bars, k.bar), k.passes) << k.what;
  }
  // Flat bars: every line at 51.605, a tie for any place.
  const TDayList flat = testing_bars::BarsFromCloses(std::vector<int32_t>(30, 10000));
  TStockSeek_ZWX_DLYSS tie;
  tie.Groups()[0].on = true;
  tie.Groups()[0].lines[3].position = 1;
  EXPECT_FALSE(tie.Passes(flat, 29));
  // Only the day before checked: tested on bar c - 1 (the last rise: Z1 at
  // 121.34 is not the lowest there).
  TStockSeek_ZWX_DLYSS before;
  before.Groups()[1].on = true;
  before.Groups()[1].lines[0].position = 1;
  EXPECT_FALSE(before.Passes(bars, c));
  before.Groups()[1].lines[0].position = 0;
  before.Groups()[1].lines[20].position = 1;  // "A" flat at 51.605 ties "B"
  EXPECT_FALSE(before.Passes(bars, c));
}

TEST(ZwxQueueDialogTest, DialogNeedsAConditionAndCopiesTheDays) {
  MessageLoop loop;
  TFrmZWX_DLYSS frm;
  EXPECT_EQ(frm.Caption(), "子午线队列云搜索");
  EXPECT_EQ(frm.MakeSeek(), nullptr);
  TFrmZWX_DLYSS_CS& e = frm.Editor();
  e.ShowFirstDay();
  e.Box(6).SetChecked(true);
  // StoreDay writes the shown tab into its day record, as a tab change does in the editor test.
  // MakeSeek needs both a ticked line and a checked day, so the tick alone still gives null.
  e.StoreDay();
  EXPECT_EQ(frm.MakeSeek(), nullptr);  // the day is not checked
  e.DayCheck().SetChecked(true);
  e.StoreDay();
  auto seek = frm.MakeSeek();
  ASSERT_NE(seek, nullptr);
  EXPECT_TRUE(seek->Groups()[0].on);
  EXPECT_EQ(int32_t{seek->Groups()[0].lines[6].position}, 1);
}

}  // namespace
}  // namespace qa::search
