/*
 * Checks how the volume of a running bar is projected to its whole period, how that estimate is
 * capped, and how opening and call-auction volumes are matched to bars. Some tests drive the
 * functions purely from tables of arguments and expected results. Others first fill the global
 * real-time data and the tick store, because the functions under test take the current date, time
 * and ticks from there. Those stores outlive a test, so a test that fills them has to free them
 * before the next one runs.
 */
#include "quote/VolumeEstimates.h"

#include <gtest/gtest.h>

#include "core/Period.h"
#include "core/RecordList.h"
#include "core/TradeTime.h"
#include "quote/HqData.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "core/StockCode.h"
#include "core/files/DataPaths.h"
#include "core/files/FeatureFiles.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

constexpr int32_t kCode = 600000;

TDayList Bars(const std::vector<std::pair<int32_t, int64_t>>& rows) {
  TDayList bars;
  for (auto [date, volume] : rows) {
    auto d = std::make_unique<RDataRecord_STK_DAY>();
    d->code = kCode;
    d->key_date = date;
    d->date = date;
    d->base.volume = volume;
    bars.push_back(std::move(d));
  }
  return bars;
}

TEST(VolumeEstimatesTest, EstimatesByPeriod) {
  const TTradeTime& sh = TradeTimeShSz();
  // Week: two full days and 60 minutes are 540 of 5 * 240 = 1200 minutes. The month counts all 31
  // calendar days, 31 * 240 = 7440, and 137777.8 is rounded up. Five days, on the second: 300 of
  // 1200 minutes turn 10000 into 40000. Two minutes into a five-minute bar, 1000 becomes 1000 * 5
  // / 2 = 2500; with 200 taken off as pre-open it is 800 * 5 / 2 = 2000.
  struct Row {
    const char* what;
    int64_t got, want;
  };
  // 10:30 is minute 60 of 240; 2024-01-03 is a Wednesday of a 31-day month.
  const Row rows[] = {
      {"day", EstimateDayVolumeOf(sh, 103000, 10000, 1000), 1000 + 240 * 9000 / 60},
      {"day, all from the opening auction", EstimateDayVolumeOf(sh, 103000, 1000, 1000), 0},
      {"day, first seconds count one minute", EstimateDayVolumeOf(sh, 93000, 2000, 1000), 1000 + 240 * 1000},
      {"week", EstimateWeekVolumeOf(sh, 103000, 20240103, 10000), 22222},  // 10000 / 540 * 1200
      {"week, no valid date", EstimateWeekVolumeOf(sh, 103000, 20241340, 10000), 0},
      {"month", EstimateMonthVolumeOf(sh, 103000, 20240103, 10000), 137778},  // 10000 / 540 * 7440
      {"5 days, second day", EstimateMultiDayVolumeOf(sh, 103000, 5, 2, 10000), 40000},
      {"5 minutes, 2 minutes in", EstimateMinuteBarVolumeOf(sh, 100200, kPeriodMin5, 1000, 0), 2500},
      {"5 minutes less the pre-open", EstimateMinuteBarVolumeOf(sh, 100200, kPeriodMin5, 1000, 200), 2000},
      {"pre-open above the volume", EstimateMinuteBarVolumeOf(sh, 100200, kPeriodMin5, 100, 200), 0},
      {"Hong Kong clock: none", EstimateMinuteBarVolumeOf(TradeTimeHk(), 100200, kPeriodMin5, 1000, 0), 0},
      {"day period is no minute period", EstimateMinuteBarVolumeOf(sh, 100200, kPeriodDay, 1000, 0), 0},
  };
  for (const Row& r : rows) EXPECT_EQ(r.got, r.want) << r.what;
}

TEST(VolumeEstimatesTest, CapIsOneAndAHalfTimesTheLargestOf91Bars) {
  struct Row {
    const char* what;
    int64_t first, second, last, other, e, want;
  };
  // The bar under test is at index 91, so its window is rows 1 to 91 and row 0 lies just outside.
  // A largest volume of 1000 caps 5000 at 1500; 201 gives 301.5, cut to 301. With volumes of 1 the
  // cap truncates to 1, no more than the bar already has, and the estimate of 10 stands uncapped.
  const Row rows[] = {
      {"largest is 90 bars back: counted", 100, 1000, 200, 100, 5000, 1500},
      {"largest is 91 bars back: not counted", 1000, 100, 200, 100, 5000, 300},
      {"odd largest: the cap is truncated", 100, 201, 200, 100, 5000, 301},
      {"estimate under the cap stands", 100, 1000, 200, 100, 1400, 1400},
      {"bar already at the cap", 1, 1, 1, 1, 10, 10},
      {"estimate not above the bar's volume", 100, 1000, 200, 100, 200, 0},
      {"no estimate", 100, 1000, 200, 100, 0, 0},
  };
  for (const Row& r : rows) {
    std::vector<std::pair<int32_t, int64_t>> v(92, {20240101, r.other});
    v[0].second = r.first;
    v[1].second = r.second;
    v[91].second = r.last;
    const TDayList bars = Bars(v);
    EXPECT_EQ(CapVolumeEstimate(bars, 91, r.e), r.want) << r.what;
  }
  const TDayList bars = Bars({{20240102, 5}});
  // Index 1 is past the single bar and yields 0; a window of 90 that reaches before the first bar
  // is cut to the bars there are.
  EXPECT_EQ(CapVolumeEstimate(bars, 1, 100), 0);
  EXPECT_EQ(MaxVolumeOfLast(bars, 0, 90), 5);
}

TEST(VolumeEstimatesTest, FirstBarAndOpeningColumn) {
  TDayList bars = Bars({{20240102, 1}, {20240102, 2}, {20240103, 3}});
  EXPECT_TRUE(IsFirstBarOfDay(bars, 0));
  EXPECT_FALSE(IsFirstBarOfDay(bars, 1));
  EXPECT_TRUE(IsFirstBarOfDay(bars, 2));
  EXPECT_FALSE(IsFirstBarOfDay(bars, 3));
  bars[1]->kpl[8] = 7;  // column 1, low byte
  std::vector<double> col;
  OpeningVolumeColumn(&bars, 1, col);
  EXPECT_EQ(col, (std::vector<double>{0, 7, 0}));
  // col still holds three values from the call above, so the empty result shows that a null list
  // clears it.
  OpeningVolumeColumn(nullptr, 1, col);
  EXPECT_TRUE(col.empty());
}

// The stores are freed in the destructor, which runs even when a failed ASSERT leaves the test
// body early.
class StoreEstimatesTest : public ::testing::Test {
 protected:
  ~StoreEstimatesTest() override { FreeQuoteStores(); }
};

TEST_F(StoreEstimatesTest, DayEstimateTakesThePreOpenFromTheTicks) {
  GetRealTimeData().SetDate(20240103);
  GetRealTimeData().SetTime(103000);
  THqDataRecord t{};
  t.code = kCode;
  t.date = 20240103;
  // The 09:25 tick belongs to the opening auction, so its whole volume of 1000 counts as pre-open.
  t.time = 92500;
  t.price = 1000;
  t.volume = 1000;
  GetHqDataStore().Update(t, -1, false, false);
  const TDayList bars = Bars({{20240103, 1000}});
  const TTradeTime& sh = TradeTimeShSz();
  EXPECT_EQ(PreOpenVolume(sh, *bars[0]), 1000);
  EXPECT_EQ(EstimateDayVolume(sh, *bars[0]), 0);  // everything came from the auction
  bars[0]->base.volume = 10000;
  EXPECT_EQ(EstimateDayVolume(sh, *bars[0]), 37000);
  TDateTime stamp = 0;
  ASSERT_TRUE(RealTimeStampOfBar(*bars[0], stamp));
  EXPECT_TRUE(NeedsVolumeEstimate(sh, kPeriodDay, 1, stamp));
  // Half a day before the bar's stamp is still accepted for a custom period of two days, but not
  // for a single day.
  EXPECT_TRUE(NeedsVolumeEstimate(sh, kPeriodCustom, 2, stamp - 0.5));
  EXPECT_FALSE(NeedsVolumeEstimate(sh, kPeriodDay, 1, stamp - 0.5));  // 22:30 the night before
  // key_date stays at 20240103, so both calls below must go by date.
  bars[0]->date = 20240102;
  EXPECT_FALSE(RealTimeStampOfBar(*bars[0], stamp));
  EXPECT_EQ(PreOpenVolume(sh, *bars[0]), 0);  // the ticks are of another date
}

TEST(CallAuctionValuesTest, DailyWeeklyAndNDayBars) {
  TDataList_JHJJ list;
  const int32_t dates[] = {20240102, 20240103, 20240104, 20240105, 20240108, 20240109};
  // The values double from record to record, so every sum tells exactly which records went into
  // it.
  int64_t v = 1;
  for (int32_t d : dates) {
    list.Update({kCode, d, v, v * 100});
    v *= 2;
  }
  struct Row {
    const char* what;
    uint8_t period;
    int32_t days;
    std::vector<int32_t> bar_dates;
    int value_index;
    std::vector<double> want;
  };
  // The week bar of the 5th sums 1 + 2 + 4 + 8 = 15 and the next one 16 + 32 = 48. The 3-day bar
  // of the 4th sums 1 + 2 + 4 = 7; the bar of the 9th takes the records after it, 8 + 16 + 32 =
  // 56.
  const Row rows[] = {
      {"days: before the records and a day without one", kPeriodDay, 1, {20231229, 20240103, 20240104, 20240106},
       0, {0, 2, 4, 0}},
      {"days, closing auction", kPeriodDay, 1, {20240103}, 1, {200}},
      {"weeks: the first bar sums its own week", kPeriodWeek, 1, {20240105, 20240109}, 0, {15, 48}},
      {"3-day bars: the first bar sums its 3 records", kPeriodCustom, 3, {20240104, 20240109}, 0, {7, 56}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    TDayList bars;
    for (int32_t d : r.bar_dates) {
      auto b = std::make_unique<RDataRecord_STK_DAY>();
      b->key_date = b->date = d;
      bars.push_back(std::move(b));
    }
    std::vector<double> out;
    if (r.period == kPeriodDay) {
      JhjjDailyValues(list, kCode, bars, r.value_index, out);
    } else {
      JhjjPeriodValues(list, kCode, r.period, r.days, bars, r.value_index, out);
    }
    EXPECT_EQ(out, r.want);
  }
  EXPECT_EQ(JhjjSumLastN(list, kCode, 20240106, 3, 0), 0);  // no record of that date
  // The later date comes first and needs no record of its own; the earlier one is included, giving
  // the 4th and the 5th.
  EXPECT_EQ(JhjjSumBetween(list, kCode, 20240107, 20240104, 0), 4 + 8);
  EXPECT_EQ(JhjjSumSamePeriod(list, kCode, kPeriodMonth, 20240109, 0), 63);
}

TEST(CallAuctionValuesTest, BarsTakeTheCodesFileAndTodaysTicks) {
  test::TempDir dir(true);
  const std::vector<RDataRecords_JHJJ> stored{{kCode, 20240102, 10, 1}, {kCode, 20240103, 20, 2}};
  ASSERT_TRUE(WriteJhjjFile(GetStkKindFileName(79, FormatCode6(kCode), false, ""), stored));
  // Today's record comes from the ticks while the real-time and tick dates agree.
  GetRealTimeData().SetDate(20240104);
  THqDataRecord t{};
  t.code = kCode;
  t.date = 20240104;
  t.time = 92500;
  t.price = 1000;
  t.volume = 40;
  GetHqDataStore().Update(t, -1, false, false);
  // The bars have volume 0, so the expected 10, 20 and 40 can only come from the file and the
  // tick.
  const TDayList bars = Bars({{20240102, 0}, {20240103, 0}, {20240104, 0}});
  std::vector<double> out;
  JhjjValuesOfBars(kCode, kPeriodDay, 1, out, 0, &bars);
  EXPECT_EQ(out, (std::vector<double>{10, 20, 40}));
  JhjjValuesOfBars(kCode, kPeriodMin5, 1, out, 0, &bars);
  EXPECT_TRUE(out.empty());  // minute periods have none
  JhjjValuesOfBars(0, kPeriodDay, 1, out, 0, &bars);
  EXPECT_TRUE(out.empty());
  // This test has no fixture to free the stores. Its only ASSERT comes before they are filled, so
  // this line is reached whenever they need freeing.
  FreeQuoteStores();
}

}  // namespace
}  // namespace qa
