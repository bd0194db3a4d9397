/*
 * Checks how a pane turns the bars handed to it into the bars it displays: grouped into weeks,
 * months or custom-day periods, forward adjusted on request, changed by repair marks and extended
 * by simulated bars. A typical test builds a short TDayList, describes it with Source, attaches a
 * TestPane and compares the resulting lists with literal prices. The pane refers to the caller's
 * bar list by pointer, so that list has to stay alive while the pane uses it. The history provider
 * and the stock name lookup are shared by the whole process, so the tests that set them clear them
 * again.
 */
#include "chart/StockCalculateData.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chart/OutputRecord.h"
#include "core/Period.h"
#include "core/RecordList.h"
#include "core/SignalList.h"
#include "core/files/RecordFile.h"
#include "tests/chart/ChartTestBars.h"

namespace qa {
namespace {

using testing_bars::Bar;
using testing_bars::MakeBars;

// Seven weekdays over two calendar weeks; an ex-rights gap on Monday the
// 8th (close 10.00 on Friday, previous close 9.00 on Monday).
TDayList TwoWeeks() {
  // Columns are key date, previous close, open, high, low, close, volume and amount, with prices
  // in hundredths. The gap on the 8th gives the adjustment factor used by the expectations below:
  // 900 / 1000 = 0.9.
  return MakeBars({{20240101, 1000, 1000, 1050, 990, 1000, 10, 100},
                   {20240102, 1000, 1000, 1100, 1000, 1100, 20, 200},
                   {20240103, 1100, 1100, 1100, 1000, 1050, 30, 300},
                   {20240104, 1050, 1050, 1080, 1040, 1060, 40, 400},
                   {20240105, 1060, 1060, 1070, 1000, 1000, 50, 500},
                   {20240108, 900, 900, 950, 880, 920, 60, 600},
                   {20240109, 920, 920, 960, 910, 950, 70, 700}});
}

// Leaves out the amount and the plain date, which tests check separately where they matter.
struct Expect {
  int32_t key_date, prev_close, open, high, low, close;
  int64_t volume;
};

// A failed ASSERT returns from this helper alone, so the calling test carries on. The two ASSERTs
// guard the indexing in the loop, and the streamed index names the bar that differs.
void ExpectBars(const TDayList* bars, const std::vector<Expect>& want) {
  ASSERT_NE(bars, nullptr);
  ASSERT_EQ(bars->size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    const RDataRecord_STK_DAY& d = *(*bars)[i];
    EXPECT_EQ(d.key_date, want[i].key_date) << i;
    EXPECT_EQ(d.base.prev_close, want[i].prev_close) << i;
    EXPECT_EQ(d.base.open, want[i].open) << i;
    EXPECT_EQ(d.base.high, want[i].high) << i;
    EXPECT_EQ(d.base.low, want[i].low) << i;
    EXPECT_EQ(d.base.close, want[i].close) << i;
    EXPECT_EQ(d.base.volume, want[i].volume) << i;
  }
}

// A pane that counts its hooks and keeps output records like the indicator
// panes do.
class TestPane : public TStockCalculate_Data {
 public:
  void PrepareOutput(bool release) override {
    if (release) {
      outputs.Release();
    } else {
      // Sized from PeriodBars, which already contains the simulated bars, so seven real and five
      // simulated bars give twelve records.
      outputs.Allocate(static_cast<int>(PeriodBars().size()));
    }
  }
  // Notes how many bars were displayed at the moment of the calculation; a count still at -1 means
  // no calculation has run.
  void Calculate() override {
    ++calculations;
    calculated_count = DisplayedCount();
  }
  // Remembers how many calculations had run when the parameters arrived. If that equals the count
  // before the change, the hook came ahead of the recalculation.
  void ParamsChanged() override { params_changes_at_calculation = calculations; ++params_changes; }

  // With true all three output lists are allocated; a default-made TOutputLists leaves the second
  // one empty.
  TOutputLists outputs{true};
  int calculations = 0;
  int calculated_count = -1;
  int params_changes = 0;
  int params_changes_at_calculation = -1;
};

// Keeps the bars as a plain pointer, so the list must outlive the pane's use of it. The
// custom_days value affects the grouping when the period is kPeriodCustom.
TPaneDataSource Source(const TDayList* bars, uint8_t period, bool adjust = false,
                       int32_t custom_days = 10) {
  TPaneDataSource s;
  s.StockCode = "600000";
  s.Period = period;
  s.Adjust = adjust;
  s.CustomDays = custom_days;
  s.Bars = bars;
  return s;
}

// ---- period input ---------------------------------------------------------

TEST(PaneInput, DayBarsToWeeksWithAndWithoutAdjustment) {
  const TDayList days = TwoWeeks();
  TestPane pane;
  pane.Attach(Source(&days, kPeriodWeek));
  // One bar per calendar week, each with its last day's date.
  ExpectBars(pane.DisplayedBars(), {{20240105, 1000, 1000, 1100, 990, 1000, 150},
                                    {20240109, 900, 900, 960, 880, 950, 130}});
  EXPECT_EQ((*pane.DisplayedBars())[0]->date, 20240105);

  // Forward adjustment folds the 0.9 gap into the first week's prices.
  pane.SetAdjust(true);
  // The newest prices are the basis, so the second week stays as it is while the first is scaled:
  // 1100 * 0.9 = 990 and 990 * 0.9 = 891.
  ExpectBars(pane.DisplayedBars(), {{20240105, 900, 900, 990, 891, 900, 150},
                                    {20240109, 900, 900, 960, 880, 950, 130}});
  // Comparing addresses shows that the setting selects between two lists the pane holds, and that
  // no third copy is displayed.
  EXPECT_EQ(pane.DisplayedBars(), &pane.AdjustedBars());
  pane.SetAdjust(false);
  EXPECT_EQ(pane.DisplayedBars(), &pane.PeriodBars());
}

TEST(PaneInput, DayBarsToMonths) {
  // Three days of one month: the first day's previous close and open, the
  // third day's close and date, the extremes and the sums.
  const TDayList three = MakeBars({{20240101, 1000, 1000, 1050, 990, 1000, 10, 100},
                                   {20240102, 1000, 1000, 1100, 1000, 1100, 20, 200},
                                   {20240103, 1100, 1100, 1100, 1000, 1050, 30, 300}});
  TestPane pane;
  pane.Attach(Source(&three, kPeriodMonth));
  ExpectBars(pane.DisplayedBars(), {{20240103, 1000, 1000, 1100, 990, 1050, 60}});
  // ExpectBars does not look at the amount: 100 + 200 + 300 = 600.
  EXPECT_EQ((*pane.DisplayedBars())[0]->base.amount, 600);

  const TDayList days = TwoWeeks();
  pane.Attach(Source(&days, kPeriodMonth, true));
  // The extremes come from adjusted days: the high is 1100 * 0.9 = 990, above the 960 of the 9th,
  // while the low stays 880 because the scaled 990 is only 891.
  ExpectBars(pane.DisplayedBars(), {{20240109, 900, 900, 990, 880, 950, 280}});
  pane.SetAdjust(false);
  ExpectBars(pane.DisplayedBars(), {{20240109, 1000, 1000, 1100, 880, 950, 280}});
}

TEST(PaneInput, DayBarsStayDayBarsWithTheAdjustedCopyBeside) {
  const TDayList days = TwoWeeks();
  TestPane pane;
  pane.Attach(Source(&days, kPeriodDay, true));
  ASSERT_EQ(pane.DisplayedCount(), 7);
  // PeriodBars keeps the raw prices even while adjustment is on; the scaled ones are in
  // AdjustedBars.
  EXPECT_EQ(pane.PeriodBars()[4]->base.close, 1000);
  EXPECT_EQ(pane.AdjustedBars()[4]->base.close, 900);
  // The previous close is scaled along with the other prices: 1060 * 0.9 = 954.
  EXPECT_EQ(pane.AdjustedBars()[4]->base.prev_close, 954);
  EXPECT_EQ(pane.AdjustedBars()[0]->base.low, 891);
  EXPECT_EQ(pane.AdjustedBars()[6]->base.close, 950);  // the last bar keeps its prices
}

// Answers for code 600000 alone and returns false for others. The last date equals that of the
// seventh test bar, which lets the two lists be lined up.
bool HistoryOfTwelve(int32_t code, int32_t& first, int32_t& last, int32_t& count) {
  if (code != 600000) return false;
  first = 20231201;
  last = 20240109;
  count = 9;  // two more bars before the seven handed over
  return true;
}

TEST(PaneInput, CustomDaysCountFromTheStocksFirstBar) {
  const TDayList days = TwoWeeks();
  TestPane pane;
  // Clears the provider first, since the groups below hold for offset 0 and a provider left in
  // place could shift them.
  SetHistoryStatusProvider(nullptr);
  pane.Attach(Source(&days, kPeriodCustom, false, 3));
  // Offset 0: groups 0-2, 3-5, 6.
  ExpectBars(pane.DisplayedBars(), {{20240103, 1000, 1000, 1100, 990, 1050, 60},
                                    {20240108, 1050, 1050, 1080, 880, 920, 150},
                                    {20240109, 920, 920, 960, 910, 950, 70}});

  // Nine bars in the stock's history, the last one handed over at index 6:
  // offset 9 - 6 - 1 = 2, so bar 0 is a group of its own.
  SetHistoryStatusProvider(&HistoryOfTwelve);
  EXPECT_EQ(CustomPeriodOffset(days), 2);
  // The same bars are handed over again so that they are regrouped with the new provider's offset.
  pane.SetData(&days);
  // The two earlier history bars and bar 0 fill the stock's first group of three, so the pane
  // shows bar 0 alone, then bars 1-3 with volume 20 + 30 + 40 = 90, then bars 4-6 with 180.
  ExpectBars(pane.DisplayedBars(), {{20240101, 1000, 1000, 1050, 990, 1000, 10},
                                    {20240104, 1000, 1000, 1100, 1000, 1060, 90},
                                    {20240109, 1060, 1060, 1070, 880, 950, 180}});
  SetHistoryStatusProvider(nullptr);
}

TEST(PaneInput, CustomPeriodOffsetNeedsAConsistentStatus) {
  const TDayList days = TwoWeeks();
  struct Case {
    THistoryStatusFn fn;
    int32_t want;
  };
  // The first case is the consistent one, with offset 2. The others each change one thing in it, a
  // date, the count or the return value, and must fall back to 0. A count of 6, for example, would
  // otherwise give 6 - 6 - 1 = -1.
  const Case cases[] = {
      {[](int32_t, int32_t& f, int32_t& l, int32_t& k) { f = 20231201, l = 20240109, k = 9; return true; }, 2},
      {[](int32_t, int32_t& f, int32_t& l, int32_t& k) { f = 20231201, l = 20240109, k = 9; return false; }, 0},
      // the last history bar is not among the bars (a gap at the 9th)
      {[](int32_t, int32_t& f, int32_t& l, int32_t& k) { f = 20231201, l = 20240106, k = 9; return true; }, 0},
      // the last bar handed over is older than the history's last
      {[](int32_t, int32_t& f, int32_t& l, int32_t& k) { f = 20231201, l = 20240110, k = 9; return true; }, 0},
      // the first bar is older than the history's first
      {[](int32_t, int32_t& f, int32_t& l, int32_t& k) { f = 20240102, l = 20240109, k = 9; return true; }, 0},
      // index of the last bar not below the history's count
      {[](int32_t, int32_t& f, int32_t& l, int32_t& k) { f = 20231201, l = 20240109, k = 6; return true; }, 0},
      {[](int32_t, int32_t& f, int32_t& l, int32_t& k) { f = 20231201, l = 20240109, k = 0; return true; }, 0},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SetHistoryStatusProvider(cases[i].fn);
    EXPECT_EQ(CustomPeriodOffset(days), cases[i].want) << i;
  }
  SetHistoryStatusProvider(nullptr);
  EXPECT_EQ(CustomPeriodOffset(days), 0);
}

TEST(PaneInput, CustomPeriodOfOneDayKeepsEveryBar) {
  const TDayList days = TwoWeeks();
  TestPane pane;
  pane.Attach(Source(&days, kPeriodCustom, false, 1));
  ASSERT_EQ(pane.DisplayedCount(), 7);
  EXPECT_EQ((*pane.DisplayedBars())[5]->base.close, 920);
  pane.SetCustomDays(0);  // taken as 1
  EXPECT_EQ(pane.CustomDays(), 1);
  EXPECT_EQ(pane.DisplayedCount(), 7);
}

TEST(PaneInput, FromMinutePeriodToDayBasedLeavesThePaneEmpty) {
  const TDayList days = TwoWeeks();
  TestPane pane;
  pane.Attach(Source(&days, kPeriodMin5));
  // Bars handed over for a minute period are shown one for one, without grouping.
  EXPECT_EQ(pane.DisplayedCount(), 7);
  // Weeks cannot be built from bars held for a minute period, so the pane lets go of them: the raw
  // pointer becomes null and the outputs are released until new bars arrive.
  pane.SetPeriod(kPeriodWeek);
  EXPECT_EQ(pane.DisplayedBars(), nullptr);
  EXPECT_FALSE(pane.HasBars());
  EXPECT_EQ(pane.RawBars(), nullptr);
  EXPECT_TRUE(pane.outputs.Output1().empty());

  // The view hands over day bars: now there are weeks.
  pane.SetData(&days);
  EXPECT_EQ(pane.DisplayedCount(), 2);
  // Day to week re-uses the bars held.
  pane.SetPeriod(kPeriodDay);
  EXPECT_EQ(pane.DisplayedCount(), 7);
  // Setting the custom days also switches the period to kPeriodCustom. Seven bars in groups of
  // three make three bars, the last group being incomplete.
  pane.SetCustomDays(3);
  EXPECT_EQ(pane.Period(), kPeriodCustom);
  EXPECT_EQ(pane.DisplayedCount(), 3);
}

TEST(PaneInput, EmptyOrMissingBarsShowNothing) {
  TestPane pane;
  const TDayList none;
  pane.Attach(Source(&none, kPeriodDay));
  // An empty list is treated like a missing one: DisplayedBars is null, not an empty list, and no
  // calculation runs. Callers must test the pointer before using it.
  EXPECT_EQ(pane.DisplayedBars(), nullptr);
  EXPECT_EQ(pane.calculations, 0);
  pane.Attach(Source(nullptr, kPeriodWeek));
  EXPECT_EQ(pane.DisplayedBars(), nullptr);
  EXPECT_EQ(pane.SimulatedBars().LastRealIndex(), -1);
}

// ---- outputs, selection, parameters ---------------------------------------

TEST(PaneInput, OutputsHaveOneZeroRecordPerPeriodBar) {
  const TDayList days = TwoWeeks();
  TestPane pane;
  pane.Attach(Source(&days, kPeriodWeek));
  ASSERT_EQ(pane.outputs.Output1().size(), 2u);
  ASSERT_EQ(pane.outputs.Output3().size(), 2u);
  // TestPane::Calculate writes no records, so the zeros seen here come from the allocation itself.
  const RDataRecord_ZBZ& r = pane.outputs.Output2()[1];
  EXPECT_EQ(r.PriceMA[19], 0);
  EXPECT_EQ(r.AmountMA[0], 0);
  EXPECT_EQ(r.MacdBar, 0);
  EXPECT_EQ(r.ObvAverage, 0);
  EXPECT_EQ(r.DxState, 0);

  TOutputLists single;
  single.Allocate(3);
  EXPECT_EQ(single.Output1().size(), 3u);
  EXPECT_TRUE(single.Output2().empty());
}

// A long list's records start on a huge page's boundary (a pass writing a
// line of every record then stays within few address translations), and
// one that grows from small memory into such a list keeps its records.
TEST(PaneInput, LongOutputListsStartOnHugePagesAndKeepTheirRecordsAsTheyGrow) {
  constexpr uintptr_t kTwoMiB = uintptr_t{2} << 20;
  TOutputLists lists{true};
  lists.Allocate(10000);
  for (const TOutputList* list : {&lists.Output1(), &lists.Output2(), &lists.Output3()}) {
    ASSERT_EQ(list->size(), 10000u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(list->data()) % kTwoMiB, 0u);
    // Reading the last record checks that the zeroing reaches the end of the list.
    EXPECT_EQ(list->back().KdjJ, 0);
  }

  TOutputList growing(100, RDataRecord_ZBZ{});
  // Each record is marked with its own index, so a lost or shifted record shows after the list has
  // moved to other memory.
  for (size_t i = 0; i < growing.size(); ++i) growing[i].Rsi[6] = static_cast<double>(i);
  growing.resize(5000);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(growing.data()) % kTwoMiB, 0u);
  EXPECT_EQ(growing[99].Rsi[6], 99);
  EXPECT_EQ(growing[4999].Rsi[6], 0);
  const TOutputList copy = growing;
  EXPECT_EQ(copy[99].Rsi[6], 99);
  // Shrinking from 5000 records to 10 lets the list leave the large block; whichever memory it
  // ends up in, record 9 must still hold 9.
  growing.resize(10);
  growing.shrink_to_fit();
  EXPECT_EQ(growing[9].Rsi[6], 9);
}

TEST(PaneInput, SelectionRecomputesAndParametersArriveFirst) {
  const TDayList days = TwoWeeks();
  TestPane pane;
  // A pane made before any push holds the process-wide blocks, never zeros.
  EXPECT_EQ(pane.IndicatorParams(), GlobalIndicatorParams());
  EXPECT_EQ(pane.IndicatorParams().KdjDays, 9);

  pane.Attach(Source(&days, kPeriodWeek));
  // Attach may calculate more than once, so later checks count from this value instead of assuming
  // 1.
  const int after_attach = pane.calculations;
  EXPECT_GE(after_attach, 1);
  EXPECT_EQ(pane.calculated_count, 2);

  // Fills in a state text through the returned reference, so that the check below can see the
  // recalculation clear it.
  pane.CalcStateText() = {20240109, "实时数据"};
  RDataRecord_ZBCS block = DefaultIndicatorParams();
  block.KdjDays = 5;
  pane.SetIndicatorParams(block);
  EXPECT_EQ(pane.IndicatorParams().KdjDays, 5);
  EXPECT_EQ(pane.params_changes, 1);
  EXPECT_EQ(pane.params_changes_at_calculation, after_attach);  // before the recalculation
  EXPECT_EQ(pane.calculations, after_attach + 1);
  EXPECT_EQ(pane.CalcStateText(), RCalcStateText{});

  RDataRecord_XHCS signal = DefaultSignalParams();
  signal.KdjDays = 4;
  pane.SetSignalParams(signal);
  EXPECT_EQ(pane.SignalParams().KdjDays, 4);
  // Signal parameters cause a recalculation but do not call ParamsChanged, which is for the
  // indicator block.
  EXPECT_EQ(pane.params_changes, 1);
  EXPECT_EQ(pane.calculations, after_attach + 2);

  pane.SetAdjust(false);  // unchanged: nothing
  pane.SetPeriod(kPeriodWeek);
  EXPECT_EQ(pane.calculations, after_attach + 2);
}

TEST(PaneInput, AttachTakesTheChartsBlocksAndSettings) {
  const TDayList days = TwoWeeks();
  RDataRecord_ZBCS block = DefaultIndicatorParams();
  block.BollDays = 7;
  RDataRecord_XHCS signal = DefaultSignalParams();
  signal.UpLimit = 0.5;
  TPaneDataSource s = Source(&days, kPeriodMonth, true, 0);
  s.IndicatorParams = &block;
  s.SignalParams = &signal;
  TestPane pane;
  pane.Attach(s);
  EXPECT_EQ(pane.StockCode(), "600000");
  EXPECT_EQ(pane.IndicatorParams().BollDays, 7);
  EXPECT_EQ(pane.SignalParams().UpLimit, 0.5);
  EXPECT_EQ(pane.Period(), kPeriodMonth);
  EXPECT_TRUE(pane.Adjust());
  // The source asked for 0 custom days; Attach raises that to 1, just as SetCustomDays does.
  EXPECT_EQ(pane.CustomDays(), 1);
  // Source sets neither the method nor the direction, so both values of 1 are defaults.
  EXPECT_EQ(pane.AdjustMethod(), 1);
  EXPECT_EQ(pane.AdjustDirection(), 1);
  EXPECT_EQ(pane.RawBars(), &days);
}

// ---- repair marks ---------------------------------------------------------

TEST(PaneInput, RepairMarksMoveTheCloseToTheHighOrLow) {
  // A mark holds a bar index and a kind, 0 for the high and 1 for the low. The valid indexes are 0
  // to 6, so 7 and -1 lie just outside the list at either end.
  const TDayList days = TwoWeeks();
  TDataList_GJXF marks;
  marks.Add({1, 0});    // close of bar 1 to its high
  marks.Add({3, 1});    // close of bar 3 to its low
  marks.Add({5, 7});    // unknown kind: ignored
  marks.Add({7, 0});    // past the list end: ignored
  marks.Add({-1, 0});
  TestPane pane;
  pane.Attach(Source(&days, kPeriodDay, true));
  pane.SetRepairMarks(&marks);
  EXPECT_EQ(pane.PeriodBars()[1]->base.close, 1100);
  EXPECT_EQ(pane.PeriodBars()[3]->base.close, 1040);
  // The mark is applied before the adjustment: the close becomes the low of 1040, and 1040 * 0.9 =
  // 936.
  EXPECT_EQ(pane.AdjustedBars()[3]->base.close, 936);
  EXPECT_EQ(pane.PeriodBars()[5]->base.close, 920);
  EXPECT_EQ(days[3]->base.close, 1060);  // the chart's bars are not touched
}

// ---- simulated bars -------------------------------------------------------

std::unique_ptr<TDataList_MNSJ> Specs(std::initializer_list<std::pair<int32_t, double>> specs) {
  auto list = std::make_unique<TDataList_MNSJ>();
  for (const auto& [count, change] : specs) list->Add({count, 0, change});
  return list;
}

TEST(PaneInput, SimulatedDayBarsGrowByTheirFactorAndSkipWeekends) {
  const TDayList days = TwoWeeks();  // last bar Tuesday 2024-01-09, close 950
  const auto specs = Specs({{5, 10.0}});
  TPaneDataSource s = Source(&days, kPeriodDay);
  s.SimulationSpecs = specs.get();
  TestPane pane;
  pane.Attach(s);
  ASSERT_EQ(pane.DisplayedCount(), 12);
  EXPECT_EQ(pane.SimulatedBars().AppendedCount(), 5);
  EXPECT_EQ(pane.SimulatedBars().ShownCount(), 5);
  EXPECT_EQ(pane.outputs.Output1().size(), 12u);

  // Five bars share the 10 % rise, so each grows by the fifth root of 1.1, about 1.01924.
  const double factor = std::pow(1.1, 0.2);
  int32_t price = 950;
  const int32_t keys[] = {20240110, 20240111, 20240112, 20240115, 20240116};
  for (int k = 0; k < 5; ++k) {
    const RDataRecord_STK_DAY& d = *pane.PeriodBars()[7 + k];
    // Every close is cut to a whole number and the next bar starts from the cut price: 950, 968,
    // 986, 1004, 1023, 1042. That loss is why the total is compared with 1045 within a tolerance
    // of 5.
    const int32_t close = static_cast<int32_t>(std::trunc(factor * price));
    EXPECT_EQ(d.key_date, keys[k]) << k;
    EXPECT_EQ(d.date, 20240109) << k;  // only the key date moves
    EXPECT_EQ(d.base.prev_close, price) << k;
    EXPECT_EQ(d.base.open, price) << k;
    EXPECT_EQ(d.base.close, close) << k;
    EXPECT_EQ(d.base.high, close) << k;
    EXPECT_EQ(d.base.low, price) << k;
    EXPECT_EQ(d.base.volume, 0) << k;
    EXPECT_EQ(d.zx[1], 0) << k;  // only identity and base carry over
    price = close;
  }
  EXPECT_NEAR(price, 950 * 1.1, 5);
  bool shown = false;
  EXPECT_TRUE(pane.SimulatedBars().IsSimulated(11, shown));
  EXPECT_TRUE(shown);
  // Index 6 is the last real bar, and the call also resets the shown flag that the previous one
  // set.
  EXPECT_FALSE(pane.SimulatedBars().IsSimulated(6, shown));
  EXPECT_FALSE(shown);
  EXPECT_EQ(pane.SimulatedBars().LastRealIndex(), 6);
}

TEST(PaneInput, SimulatedBarsAfterTheLastChangeAreAppendedButNotShown) {
  const TDayList days = TwoWeeks();
  // Both entries are appended, 2 + 3 = 5 bars, but showing stops after the last entry with a
  // nonzero change, which leaves 2. Index 8 is the second simulated bar and still shown; index 9
  // is not.
  const auto specs = Specs({{2, 5.0}, {3, 0.0}});
  TPaneDataSource s = Source(&days, kPeriodDay, true);
  s.SimulationSpecs = specs.get();
  TestPane pane;
  pane.Attach(s);
  EXPECT_EQ(pane.SimulatedBars().AppendedCount(), 5);
  EXPECT_EQ(pane.SimulatedBars().ShownCount(), 2);
  bool shown = true;
  EXPECT_TRUE(pane.SimulatedBars().IsSimulated(8, shown));
  EXPECT_TRUE(shown);
  EXPECT_TRUE(pane.SimulatedBars().IsSimulated(9, shown));
  EXPECT_FALSE(shown);
  // A falling entry: high at the open, low at the close; -150 % counts as -99 %.
  const auto falling = Specs({{1, -150.0}});
  // New specs take effect at once and replace the earlier simulated bars: 7 + 1 = 8, without
  // another Attach.
  pane.SimulatedBars().SetSpecs(falling.get());
  ASSERT_EQ(pane.DisplayedCount(), 8);
  const RDataRecord_STK_DAY& d = *pane.AdjustedBars()[7];
  EXPECT_EQ(d.base.close, 9);  // Trunc(0.01 * 950)
  EXPECT_EQ(d.base.high, 950);
  EXPECT_EQ(d.base.low, 9);
}

TEST(PaneInput, SimulatedBarsOfOtherPeriods) {
  const TDayList days = TwoWeeks();
  const auto specs = Specs({{2, 0.0}});
  struct Case {
    uint8_t period;
    int32_t custom_days;
    std::vector<int32_t> keys;
  };
  // Steps start from 20240109. A week adds seven days and a month keeps the day number, even on
  // Saturday 20240309. Three custom days count weekdays, so Wednesday to Friday gives the 12th,
  // and Monday to Wednesday the 17th. Quarters and years get no simulated bars.
  const Case cases[] = {
      {kPeriodWeek, 10, {20240116, 20240123}},
      {kPeriodMonth, 10, {20240209, 20240309}},
      {kPeriodCustom, 3, {20240112, 20240117}},
      {kPeriodQuarter, 10, {}},
      {kPeriodYear, 10, {}},
  };
  for (const Case& c : cases) {
    TPaneDataSource s = Source(&days, c.period, false, c.custom_days);
    s.SimulationSpecs = specs.get();
    TestPane pane;
    pane.Attach(s);
    ASSERT_EQ(pane.SimulatedBars().AppendedCount(), static_cast<int32_t>(c.keys.size())) << int(c.period);
    // Simulated bars follow the real ones, so the first of them sits at the displayed count less
    // the appended count.
    const int32_t first = pane.DisplayedCount() - pane.SimulatedBars().AppendedCount();
    for (size_t k = 0; k < c.keys.size(); ++k) {
      EXPECT_EQ(pane.PeriodBars()[first + k]->key_date, c.keys[k]) << int(c.period) << " " << k;
    }
  }
}

TEST(PaneInput, MonthStepKeepsTheDayInsideTheMonth) {
  const TDayList last_of_january = MakeBars({{20240131, 1000, 1000, 1000, 1000, 1000, 1}});
  const auto specs = Specs({{2, 0.0}});
  TPaneDataSource s = Source(&last_of_january, kPeriodMonth);
  s.SimulationSpecs = specs.get();
  TestPane pane;
  pane.Attach(s);
  ASSERT_EQ(pane.DisplayedCount(), 3);
  EXPECT_EQ(pane.PeriodBars()[1]->key_date, 20240229);
  // Each step starts from the bar before it. January 31 is cut to February 29, and March then
  // keeps the 29, not the original 31.
  EXPECT_EQ(pane.PeriodBars()[2]->key_date, 20240329);
}

TDayList MinuteBar(int32_t date, int32_t time) {
  TDayList list = MakeBars({{date, 1000, 1000, 1000, 1000, 1000, 1}});
  list[0]->time = time;
  // Builds the minute key as month, day, hour and minute: 20240105 at 112459 gives 105 * 10000 +
  // 1124 = 1051124.
  list[0]->key_date = date % 10000 * 10000 + time / 100;
  return list;
}

TEST(PaneInput, SimulatedMinuteBarsCrossTheMiddayBreakAndTheNight) {
  const auto specs = Specs({{4, 0.0}});
  const TDayList before_noon = MinuteBar(20240105, 112459);  // Friday
  TPaneDataSource s = Source(&before_noon, kPeriodMin5);
  s.SimulationSpecs = specs.get();
  TestPane pane;
  pane.Attach(s);
  ASSERT_EQ(pane.DisplayedCount(), 5);
  // Five minutes after 11:29:59 would fall into the midday break, so the next bar ends at
  // 13:04:59, five minutes into the afternoon.
  const int32_t times[] = {112959, 130459, 130959, 131459};
  for (int k = 0; k < 4; ++k) {
    const RDataRecord_STK_DAY& d = *pane.PeriodBars()[1 + k];
    EXPECT_EQ(d.time, times[k]) << k;
    EXPECT_EQ(d.date, 20240105) << k;
    EXPECT_EQ(d.key_date, 1050000 + times[k] / 100) << k;
  }

  const TDayList at_close = MinuteBar(20240105, 145959);
  s.Bars = &at_close;
  pane.Attach(s);
  ASSERT_EQ(pane.DisplayedCount(), 5);
  const RDataRecord_STK_DAY& monday = *pane.PeriodBars()[1];
  // The bar after Friday's last one skips the weekend as well as the night. Here the date and time
  // move along with the key, unlike simulated day bars, which keep the date of the last real bar.
  EXPECT_EQ(monday.date, 20240108);
  EXPECT_EQ(monday.time, 93459);
  EXPECT_EQ(monday.key_date, 1080934);
  EXPECT_EQ(pane.PeriodBars()[2]->time, 93959);
}

TEST(PaneInput, NoSimulatedBarsWithoutAKeyDate) {
  const TDayList undated = MakeBars({{0, 1000, 1000, 1000, 1000, 1000, 1}});
  const auto specs = Specs({{3, 5.0}});
  TPaneDataSource s = Source(&undated, kPeriodDay);
  s.SimulationSpecs = specs.get();
  TestPane pane;
  pane.Attach(s);
  // With a key date of 0 there is no day to step from, so the specs are ignored and the real bar
  // stays alone.
  EXPECT_EQ(pane.DisplayedCount(), 1);
  EXPECT_EQ(pane.SimulatedBars().AppendedCount(), 0);
}

// ---- captions and columns -------------------------------------------------

TEST(PaneInput, Captions) {
  const TDayList days = TwoWeeks();
  TestPane pane;
  pane.Attach(Source(&days, kPeriodWeek));
  EXPECT_EQ(pane.PeriodCaption(), "周线");
  EXPECT_EQ(pane.AdjustCaption(), "");
  // No name known: the code text stands in.
  EXPECT_EQ(pane.FullTitle("MACD"), "600000(周线)MACD");
  // NameTitle leaves out the period and ends with a space.
  EXPECT_EQ(pane.NameTitle("MACD"), "600000 MACD ");
  EXPECT_EQ(pane.PriceFormat(), "%.2f");

  // The lookup returns an empty text for codes it does not know. It is shared by the process, so
  // it is cleared after the titles that need it.
  SetStockListNameLookup([](std::string_view code) {
    return code == "600000" ? std::string("浦发银行") : std::string();
  });
  pane.SetAdjust(true);
  pane.SetCustomDays(12);
  EXPECT_EQ(pane.PeriodCaption(), "12天");
  EXPECT_EQ(pane.FullTitle("KDJ"), "浦发银行(12天 前复权)KDJ");
  SetStockListNameLookup({});

  pane.SetPeriod(kPeriodMin15);
  EXPECT_EQ(pane.PeriodCaption(), "15分钟");
  pane.SetStockCode("");
  // Without a code the whole prefix goes, including the bracket with the period and adjustment.
  EXPECT_EQ(pane.FullTitle("KDJ"), "KDJ");
  pane.SetStockCode("900901");
  EXPECT_EQ(pane.PriceFormat(), "%.3f");
}

TEST(PaneInput, BarIndexAtX) {
  const TDayList days = TwoWeeks();
  TestPane pane;
  // The values are the left margin 40, the first column at x 50, a column width of 8 and bar 2 as
  // the first one drawn. The index is therefore 2 + (x - 50) / 8 rounded down: x 57 still gives 2
  // and x 58 gives 3.
  const TBarColumnLayout layout{40, 50, 8.0, 2};
  EXPECT_EQ(pane.BarIndexAtX(60, layout), -1);  // no bars
  pane.Attach(Source(&days, kPeriodDay));
  // An x of -1 is a special request that yields the last bar, not a position left of the margin.
  EXPECT_EQ(pane.BarIndexAtX(-1, layout), 6);
  EXPECT_EQ(pane.BarIndexAtX(39, layout), -1);  // left of the margin
  EXPECT_EQ(pane.BarIndexAtX(50, layout), 2);
  EXPECT_EQ(pane.BarIndexAtX(57, layout), 2);
  EXPECT_EQ(pane.BarIndexAtX(58, layout), 3);
  EXPECT_EQ(pane.BarIndexAtX(82, layout), 6);
  EXPECT_EQ(pane.BarIndexAtX(90, layout), -1);  // past the list
  // A column width of zero returns -1, as no column can be worked out from it.
  EXPECT_EQ(pane.BarIndexAtX(60, {40, 50, 0.0, 2}), -1);
  // Here x is inside the margin limit but ten pixels before the first column, and with bar 0 drawn
  // first there is no earlier bar to return.
  EXPECT_EQ(pane.BarIndexAtX(40, {40, 50, 4.0, 0}), -1);  // before the first column
}

}  // namespace
}  // namespace qa
