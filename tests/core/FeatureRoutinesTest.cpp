// Signal-type sets, board kinds, download titles, record converters, DYWQ
// point lists and the meridian-line conditions.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <algorithm>

#include "core/MeridianConditions.h"
#include "core/Period.h"
#include "core/RecordConverters.h"
#include "core/RecordList.h"
#include "core/SignalList.h"
#include "core/SignalTypeSets.h"
#include "core/Stock.h"
#include "core/TradeTime.h"

namespace qa {
namespace {

// The tests below drive shared core routines with small hand-made inputs and compare the results
// with values worked out beforehand. Most are tables whose rows run in a loop under SCOPED_TRACE,
// so a failure names its row. Point and Line build zeroed records from a few fields, which keeps a
// row down to the values it depends on. The point-list test replays one set of points under four
// sort orders, and the test with many lines checks the position rule against a slow count of its
// own. The last test installs a fake RSI hook and sets the hook to null before its final check.
RDataRecords_DYWQ_ZB_C Point(int32_t date, int32_t code, uint8_t type = 0, uint16_t value = 0, uint8_t period = 0,
                             uint8_t days = 0) {
  RDataRecords_DYWQ_ZB_C p{};
  p.date = date;
  p.code = code;
  p.signal_type = type;
  p.signal_value = value;
  p.period = period;
  p.days = days;
  return p;
}

// The edge cases of the shared routines, one row each.
TEST(FeatureRoutinesTest, EdgeCases) {
  struct Case {
    const char* name;
    // A failed ASSERT inside the lambda returns from that lambda alone, so the rows after it still
    // run.
    std::function<void()> check;
  };
  const Case cases[] = {
      {"SignalNameOverrides",
       [] {
         // The flag picks the naming: with false, 127 and 126 have override names, while with true
         // 127 takes its name from SignalTypeName. The search follows the same flag, so "ziza" is
         // unknown when it is true. With false, letter case is ignored, as "ZIZA" shows, and a
         // type without a name gives an empty string.
         EXPECT_EQ(GetSignalName(127, false), "ziza");
         EXPECT_EQ(GetSignalName(126, false), "davu");
         EXPECT_EQ(GetSignalName(127, true), SignalTypeName(127));
         EXPECT_EQ(GetSignalName(200, false), "");
         THLSignalType t{};
         EXPECT_TRUE(FindSignalByName("ZIZA", t, false));
         EXPECT_EQ(t, stBWSS);
         EXPECT_FALSE(FindSignalByName("ziza", t, true));
       }},
      {"FindSignalByCode",
       [] {
         THLSignalType t{};
         ASSERT_TRUE(FindSignalByCode("fxts", t));
         EXPECT_EQ(t, stFXTS);
         EXPECT_FALSE(FindSignalByCode("nothing", t));
       }},
      {"SignalTypeSets",
       [] {
         SignalTypeSet s5, s17, s4, none;
         GetSignalTypeSet(5, s5);
         GetSignalTypeSet(17, s17);
         GetSignalTypeSet(4, s4);
         GetSignalTypeSet(2, none);
         int n5 = 0, n17 = 0;
         // Contains adds 0 or 1 per type, so the totals catch a range that is one too long or
         // short. The single checks after them cover what a total can miss, such as one type
         // swapped for another; 61 and 130 are gaps next to ranges of set 17.
         for (int t = 0; t < 160; ++t) {
           n5 += s5.Contains(t);
           n17 += s17.Contains(t);
         }
         EXPECT_EQ(n5, 7 + 10 + 3 + 4);        // 54-60, 62-71, 73-75, 77, 79, 128, 129
         EXPECT_EQ(n17, 7 + 10 + 57 + 1 + 6 + 3 + 5);  // ..., 73-129, 132, 135-140, 146-148, 151-155
         EXPECT_FALSE(s5.Contains(114));
         EXPECT_TRUE(s4.Contains(114));
         EXPECT_FALSE(s17.Contains(130));
         EXPECT_FALSE(s17.Contains(61));
         EXPECT_TRUE(s17.Contains(155));
         EXPECT_TRUE(none.IsEmpty());
       }},
      {"FilterSignalTypes",
       [] {
         SignalTypeSet s5;
         GetSignalTypeSet(5, s5);
         const uint8_t bytes[] = {54, 114, 200, 55};
         TSignalTypes_DYWQ_ZB out;
         // The number after the bytes is the index of the last one to read, not a count: 2 covers
         // 54, 114 and 200. The filter drops types that are in the set, so 54 goes, and 114 and
         // 200 stay in their input order.
         FilterSignalTypes(bytes, 2, s5, out);
         EXPECT_EQ(out, (TSignalTypes_DYWQ_ZB{static_cast<THLSignalType>(114), static_cast<THLSignalType>(200)}));
         EXPECT_EQ(BytesToSignalTypes(bytes, 1).size(), 2u);
         EXPECT_EQ(BytesToSignalTypes(bytes, 9).size(), 4u);  // no read past the bytes
       }},
      {"StrategyPools",
       [] {
         EXPECT_EQ(StrategyPoolOfSignalType(54), 1);
         // Pools need not follow the type number closely, and a type outside the pools, such as
         // 61, gives 0.
         EXPECT_EQ(StrategyPoolOfSignalType(129), 25);
         EXPECT_EQ(StrategyPoolOfSignalType(61), 0);
       }},
      {"BoardKinds",
       [] {
         BoardKindSet only13;
         only13.Include(13);
         for (const char* code : {"600000", "000001", "300750", "688001"}) {
           EXPECT_FALSE(StockInBoardKinds(only13, TStock(code, 0))) << code;
         }
         const std::vector<std::string> names{" 上海A股 ", "无", "nothing", "创业板"};
         BoardKindSet set;
         BoardKindSetOfNames(names, set);
         // Kind 0 must stay out although the list holds 无 and an unknown name; neither may put a
         // stray member into the set.
         EXPECT_TRUE(set.Contains(1));
         EXPECT_TRUE(set.Contains(22));
         EXPECT_FALSE(set.Contains(0));
         EXPECT_TRUE(StockInBoardKinds(set, TStock("600000", 0)));
         EXPECT_FALSE(StockInBoardKinds(set, TStock("900901", 0)));
       }},
      {"DownloadTitles",
       [] {
         EXPECT_EQ(DownloadStatusKind(6), 1);
         EXPECT_EQ(DownloadStatusKind(128 + 51), 11);  // the high bit is ignored
         EXPECT_EQ(DownloadStatusKind(9), -1);
         EXPECT_EQ(DownloadStatusTitle(7), "基本");
         // Some titles are borrowed from DataKindName, here status 12 from kind 2, so a change to
         // those names shows up here as well.
         EXPECT_EQ(DownloadStatusTitle(12), DataKindName(2));
         EXPECT_EQ(DownloadStatusTitle(0), "");
       }},
      {"MinuteKey", [] { EXPECT_EQ(MinuteKey(20180819, 93000), 819 * 10000 + 930); }},
      {"NormalizeBarTime",
       [] {
         // The period decides whether the time is touched: 9 leaves 94400 as it is, and 4 passes
         // it through NormalizeFiveMinuteTime.
         EXPECT_EQ(NormalizeBarTime(9, 94400), 94400);
         EXPECT_EQ(NormalizeBarTime(4, 94400), NormalizeFiveMinuteTime(94400));
       }},
      {"MinStkToDayRecord",
       [] {
         TDataList_STK_RX_B list;
         const RDataRecords_MIN_STK bars[] = {{20240102, 94400, 1, 2, 3, 4, 5, 6, 7},
                                             {20240102, 0, 1, 2, 3, 4, 8, 6, 7}};
         // A null list must be accepted and do nothing. The next call passes the stock code, which
         // the minute bars do not carry themselves.
         FillDayListFromMinStk(nullptr, 1, bars);
         FillDayListFromMinStk(&list, 600000, bars);
         ASSERT_EQ(list.Count(), 2);
         EXPECT_EQ(list.Items(0)->time, 0);  // sorted by code, key date, time
         // The bar with time 0 was given second but sorts first, so index 1 is the 94400 bar. Its
         // close is 5, where the other bar has 8, which proves that the records moved as a whole.
         EXPECT_EQ(list.Items(1)->base.close, 5);
         EXPECT_EQ(list.Items(1)->base.high, 3);
         EXPECT_EQ(list.Items(1)->date, 20240102);
         NormalizeListTimes(list);
         EXPECT_EQ(list.Items(1)->time, NormalizeFiveMinuteTime(94400));
         // Time 0 must survive normalizing and not be moved to a five-minute mark.
         EXPECT_EQ(list.Items(0)->time, 0);
       }},
      {"LabelRects",
       [] {
         TRectList rects;
         AddRectCopy(rects, TRect{1, 2, 3, 4});
         // The list holds owning pointers, so when 100 more entries make it grow, the pointers
         // move and the rectangles do not. Storing rectangles by value would leave this address
         // dangling.
         const TRect* first = rects[0].get();
         for (int i = 0; i < 100; ++i) AddRectCopy(rects, TRect{});
         EXPECT_EQ(*first, (TRect{1, 2, 3, 4}));  // copies stay where they are
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.check();
  }
}

TEST(FeatureRoutinesTest, DywqPointListsKeepEachOrder) {
  // Merged in a shuffled order, each order gives a sorted list with one
  // point per key; a second merge of an equal key overwrites.
  const std::vector<RDataRecords_DYWQ_ZB_C> points = {
      Point(20240103, 2, 5, 1), Point(20240102, 9, 4, 2), Point(20240103, 1, 4, 1), Point(20240102, 9, 4, 3),
      Point(20240103, 1, 4, 1, 3, 5), Point(20240103, 1, 4, 1, 3, 6), Point(-1, 1, 255, 65535)};
  for (int order : {kZbCOrderDate, kZbCOrderDateCode, kZbCOrderType, kZbCOrderFull}) {
    SCOPED_TRACE(order);
    TDataList_DYWQ_ZB_C list;
    MergeDywqZbCRecords(list, points, order, true);
    // The strict comparison proves two things at once: neighbours are in order, and no two points
    // share a key.
    for (int i = 1; i < list.Count(); ++i) EXPECT_LT(CompareDywqZbC(*list.Items(i - 1), *list.Items(i), order), 0);
    // A point whose record was overwritten by a later equal one must still be found, because the
    // search compares keys and not contents.
    for (const auto& p : points) {
      int index = -1;
      EXPECT_TRUE(FindDywqZbC(list, p, index, order));
    }
    const int before = list.Count();
    RDataRecords_DYWQ_ZB_C again = points[0];
    // The time belongs to none of the four keys, so the changed point replaces its equal and the
    // count stays the same.
    again.time = 150000;
    MergeDywqZbC(list, again, order);
    EXPECT_EQ(list.Count(), before);
  }
  // Order 4 tells custom periods apart by their day count; 1 only by date.
  TDataList_DYWQ_ZB_C full, by_date;
  MergeDywqZbCRecords(full, points, kZbCOrderFull, false);
  MergeDywqZbCRecords(by_date, points, kZbCOrderDate, false);
  EXPECT_EQ(full.Count(), 7);  // all distinct, the two custom periods too
  // The seven points have three dates, 20240103, 20240102 and -1, so a key of the date alone
  // leaves three. Merging the same points again adds none.
  EXPECT_EQ(by_date.Count(), 3);
  MergeDywqZbCRecords(by_date, points, kZbCOrderDate, true);
  EXPECT_EQ(by_date.Count(), 3);

  TDataList_DYWQ_ZB_C by_code;
  int index = -1, first = -1, last = -1;
  // On an empty list the searches must report a miss instead of touching a first item.
  EXPECT_FALSE(FindDywqZbCByDate(by_code, 20240102, index));
  EXPECT_FALSE(FindDywqZbCByTypeKey(by_code, 4, 1, index));
  EXPECT_FALSE(FindDywqZbCRange(by_code, 1, 20240103, first, last));
  for (const auto& p : points) by_code.Add(p);  // three points of code 1 on 20240103
  by_code.Clear();
  for (const auto& p : points) MergeDywqZbC(by_code, p, kZbCOrderFull);
  // Both ends of the range are inclusive, hence the + 1 below. The full order keeps points of one
  // code and date side by side, so the three points of code 1 form one run.
  ASSERT_TRUE(FindDywqZbCRange(by_code, 1, 20240103, first, last));
  EXPECT_EQ(last - first + 1, 3);
  EXPECT_FALSE(FindDywqZbCRange(by_code, 3, 20240103, first, last));
}

// ---- meridian conditions -------------------------------------------------------------

RDataRecords_ZWX_DLYSS_A Line(int32_t position, uint8_t trend = 0, uint8_t comparison = 0, double threshold = 0) {
  RDataRecords_ZWX_DLYSS_A l{};
  l.position = position;
  l.trend = trend;
  l.comparison = comparison;
  l.threshold = threshold;
  return l;
}

TEST(MeridianConditionsTest, LinesHold) {
  // Three lines over two bars: values at bar 1 are 10, 20, 30 (bar 0: 12, 20, 25).
  const TValueSeries series = {{12, 10}, {20, 20}, {25, 30}};
  struct Case {
    const char* name;
    std::vector<RDataRecords_ZWX_DLYSS_A> lines;
    int bar;
    bool holds;
  };
  const Case cases[] = {
      {"no active line", {Line(0), Line(0), Line(0)}, 1, false},
      {"negative bar", {Line(1)}, -1, false},
      {"positions in order", {Line(1), Line(2), Line(3)}, 1, true},
      {"wrong position", {Line(2)}, 1, false},
      {"position past the values", {Line(0), Line(0), Line(4)}, 1, false},
      {"trend falling", {Line(1, 3)}, 1, true},
      {"trend rising fails", {Line(1, 1)}, 1, false},
      {"trend flat", {Line(0), Line(2, 5)}, 1, true},
      {"trend 2 at bar 0 fails", {Line(1, 2)}, 0, false},
      {"trend 0 at bar 0 holds", {Line(1, 0), Line(0), Line(0)}, 0, true},
      {"unknown trend fails", {Line(1, 6)}, 1, false},
      {"threshold >", {Line(0), Line(0), Line(3, 0, 1, 29.5)}, 1, true},
      {"threshold high bit ignored", {Line(0), Line(0), Line(3, 0, 0x80 | 4, 29.5)}, 1, false},
      {"unknown comparison fails", {Line(1, 0, 9)}, 1, false},
      {"inactive lines skip trend", {Line(1), Line(0, 1), Line(0, 6, 9)}, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The last argument is the index of the last line to test, not the number of lines.
    EXPECT_EQ(ConditionLinesHold(series, c.bar, c.lines, static_cast<int>(c.lines.size()) - 1), c.holds);
  }
  // A tie fails a position: lines 1 and 2 both hold 20 at bar 0.
  const TValueSeries tie = {{20}, {20}, {5}};
  // Only 5 lies below 20, so position 2 would fit the first line if the second did not share its
  // value. In the next check the tie is between two other lines and does no harm to the line
  // holding 5.
  EXPECT_FALSE(ConditionLinesHold(tie, 0, std::vector{Line(2), Line(0), Line(0)}, 2));
  EXPECT_TRUE(ConditionLinesHold(tie, 0, std::vector{Line(0), Line(0), Line(1)}, 2));
  // A series shorter than the bar fails instead of reading past it; so does
  // a missing series.
  const TValueSeries short_series = {{1, 2}, {3}};
  // The second line is off, yet its value at bar 1 is needed to rank the first, so the missing
  // value fails the condition.
  EXPECT_FALSE(ConditionLinesHold(short_series, 1, std::vector{Line(1), Line(0)}, 1));
  EXPECT_FALSE(ConditionLinesHold(short_series, 1, std::vector{Line(1), Line(0), Line(0)}, 2));
  EXPECT_TRUE(AnyConditionLineActive(std::vector{Line(0), Line(2)}, 1));
  // The active line has index 1, beyond the last index 0, so it does not count.
  EXPECT_FALSE(AnyConditionLineActive(std::vector{Line(0), Line(2)}, 0));
}

// Hundreds of lines (the custom queue search): the position rule against
// a plain count of the distinct smaller values, with ties among the values.
TEST(MeridianConditionsTest, PositionsAmongManyLines) {
  // Values come from 97 possible remainders, so among 300 lines some must tie.
  for (size_t count : {40u, 300u}) {
    TValueSeries series(count);
    uint32_t seed = 12345;
    for (auto& s : series) {
      // A fixed seed gives the same values on each run, so a failure can be repeated. The unsigned
      // product wraps around by definition, and the upper bits are used because the low bits of
      // such a generator repeat quickly.
      seed = seed * 1103515245u + 12345u;
      s = {static_cast<double>((seed >> 16) % 97)};
    }
    for (size_t line = 0; line < count; line += 7) {
      // The reference: the distinct values below the line's, and whether
      // another line holds the same value.
      std::vector<double> below;
      bool tie = false;
      for (size_t k = 0; k < count; ++k) {
        if (series[k][0] < series[line][0] &&
            std::find(below.begin(), below.end(), series[k][0]) == below.end()) {
          below.push_back(series[k][0]);
        }
        tie = tie || (k != line && series[k][0] == series[line][0]);
      }
      // Equal smaller values count once: for values 5, 5 and 8, the line with 8 has rank 2, not 3.
      const int32_t rank = static_cast<int32_t>(below.size()) + 1;
      for (int32_t pos : {rank - 1, rank, rank + 1}) {
        // Rank 1 makes the first candidate 0, which would switch the line off rather than ask for
        // a position.
        if (pos <= 0) continue;
        std::vector<RDataRecords_ZWX_DLYSS_A> lines(count, Line(0));
        lines[line] = Line(pos);
        EXPECT_EQ(ConditionLinesHold(series, 0, lines, static_cast<int>(count) - 1), pos == rank && !tie)
            << count << " lines, line " << line << " at " << pos;
      }
    }
  }
}

TEST(MeridianConditionsTest, GroupsTestEarlierBarsInTurn) {
  // Line 0 rises at bars 1 and 3 only.
  const TValueSeries series = {{1, 2, 1, 2}, {5, 5, 5, 5}};
  std::array<RDataRecord_ZWX_DLYSS_ZDY, 4> groups;
  std::array<RDataRecord_ZWX_DLYSS_GD, 4> fixed;
  // With no group on, the groups hold, the opposite of ConditionLinesHold, which fails when no
  // line is active.
  EXPECT_TRUE(ConditionGroupsHold(series, 3, groups));  // no group on
  EXPECT_FALSE(AnyConditionGroupActive(fixed));
  groups[0] = {true, {Line(1, 1), Line(0)}};  // at bar 3
  groups[2] = {true, {Line(1, 1), Line(0)}};  // at bar 1
  fixed[0].on = true;
  fixed[0].lines[0] = Line(1, 1);
  fixed[2] = fixed[0];
  EXPECT_TRUE(AnyConditionGroupActive(fixed));
  // Fixed groups test 23 lines: series for the other 21 lines are needed.
  TValueSeries wide = series;
  for (int i = 2; i < kFixedConditionLines; ++i) wide.push_back({9, 9, 9, 9});
  EXPECT_TRUE(ConditionGroupsHold(series, 3, groups));
  EXPECT_TRUE(FixedConditionGroupsHold(wide, 3, fixed));
  EXPECT_FALSE(FixedConditionGroupsHold(series, 3, fixed));  // 21 series missing
  EXPECT_FALSE(ConditionGroupsHold(series, 2, groups));
  groups[1] = {true, {Line(1, 1), Line(0)}};  // at bar 2: falls
  EXPECT_FALSE(ConditionGroupsHold(series, 3, groups));
  fixed[1].on = true;
  // Trend 0 asks for no movement, so group 1 passes at bar 2 on its position alone, where the
  // rising line above failed.
  fixed[1].lines[0] = Line(1, 0);
  EXPECT_TRUE(FixedConditionGroupsHold(wide, 3, fixed));
}

// Fills the column with the day count itself, so a value tells which count it was made from. A
// count of 13 reports failure, which gives the tests a way to reach the error path.
bool FakeRsi(const TDayList& bars, int32_t days, TDoubleArray& out, bool) {
  out.assign(bars.size(), static_cast<double>(days));
  return days != 13;
}

TEST(MeridianConditionsTest, IndicatorColumnsComeFromTheRsiHook) {
  SetRsiArrayFunction(&FakeRsi);
  TDayList bars;
  bars.push_back(std::make_unique<RDataRecord_STK_DAY>());
  TValueSeries out;
  const int32_t counts[] = {6, 12, 0, 13};
  // The last index 1 asks for two columns, for day counts 6 and 12, so the second column holds 12.
  ASSERT_TRUE(CalcIndicatorColumns(bars, counts, 1, out, true));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1][0], 12);
  EXPECT_FALSE(CalcIndicatorColumns(bars, counts, 2, out, true));   // a day count of 0
  EXPECT_FALSE(CalcIndicatorColumns(bars, std::span(counts).subspan(3), 0, out, true));  // the hook fails
  EXPECT_FALSE(CalcIndicatorColumns(bars, counts, 4, out, true));   // past the counts
  // Without a hook even the valid count 6 must fail. Clearing it also keeps FakeRsi from staying
  // installed for tests that run later.
  SetRsiArrayFunction(nullptr);
  EXPECT_FALSE(CalcIndicatorColumns(bars, counts, 0, out, true));
}

}  // namespace
}  // namespace qa
