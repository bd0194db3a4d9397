/*
 * Checks the calculations behind the intraday views: volume and side of single ticks, changes in
 * the order book, after-hours minutes joined to the regular day, and minute lines of past days.
 * The helpers take some input as arguments and some from process-wide places, namely the regular
 * and after-hours tick stores, the real-time data and the tick history source. Tests that set
 * those point them at local objects and have to reset them before the objects go away.
 */
#include "quote/IntradayHelpers.h"

#include <gtest/gtest.h>

#include "core/StockCode.h"
#include "core/TradeTime.h"
#include "platform/Clock.h"
#include "quote/HqData.h"
#include "quote/QuoteStores.h"

namespace qa {
namespace intraday_helpers_test {
namespace {

constexpr int32_t kChiNext = 300750;
constexpr int32_t kShanghai = 600000;
constexpr int32_t kDate = 20240103;  // a Wednesday

THqDataRecord Tick(int32_t code, int32_t time, int32_t price, int64_t volume, int32_t bid = 0, int32_t ask = 0,
                   int32_t date = kDate) {
  THqDataRecord t;
  t.code = code;
  t.date = date;
  t.time = time;
  t.price = price;
  t.volume = volume;
  t.amount = volume * price;
  t.bid = bid;
  t.ask = ask;
  return t;
}

TEST(IntradayTicksTest, VolumeAndAmountDeltasNeverGoNegative) {
  struct Row {
    const char* what;
    // A negative value makes the loop pass a null pointer, which is how the helpers are told that
    // a tick is the first of the day.
    int64_t prev_volume, volume;  // prev_volume < 0: no previous tick
    int32_t delta;
    int64_t point_volume;
  };
  // From 500 to 800 the trade is 300. From 800 to 700 the difference would be -100, and the
  // helpers give 0 instead, for volume and amount alike. A first tick counts in full.
  const Row rows[] = {
      {"first tick", -1, 500, 500, 500},
      {"growing", 500, 800, 300, 300},
      {"cumulative volume falls", 800, 700, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const THqDataRecord prev = Tick(kShanghai, 93100, 1000, r.prev_volume);
    const THqDataRecord tick = Tick(kShanghai, 93200, 1000, r.volume);
    const THqDataRecord* p = r.prev_volume < 0 ? nullptr : &prev;
    EXPECT_EQ(TickVolumeDelta(tick, p), r.delta);
    EXPECT_EQ(TickAmountDelta(tick, p), r.delta * 1000.0);
    RMinutePoint point;
    MinutePointFromTick(tick, p, 0, point, true);
    EXPECT_EQ(point.volume, r.point_volume);
    EXPECT_EQ(point.amount, r.point_volume * 1000.0);
    EXPECT_EQ(point.date, kDate);
    EXPECT_GT(point.average, 0);
  }
  // A tick without a date takes the given one; no volume: the price is the average.
  RMinutePoint point;
  // With zero volume there is nothing to divide the amount by, so the average comes from the
  // price.
  MinutePointFromTick(Tick(kShanghai, 93000, 1234, 0, 0, 0, 0), nullptr, 20240105, point, true);
  EXPECT_EQ(point.date, 20240105);
  EXPECT_EQ(point.average, 1234);
}

TEST(IntradayTicksTest, SideAndTrend) {
  struct Row {
    const char* what;
    THqDataRecord tick;
    bool with_prev;
    THqDataRecord prev;
    bool ask_side;
    // 1 goes with the ask side and 2 with the bid side; 3 marks an after-hours tick, whatever its
    // side.
    int trend;
  };
  const THqDataRecord none{};
  // When the book has moved, the previous bid decides and not the tick's own: a trade at 990 is
  // above its own bid of 980, yet it equals the old bid of 990 and so is on the bid side. After
  // hours depends on the stock as well as on the time, as 600000 at 15:06 still gets 2.
  const Row rows[] = {
      {"no previous, bid below price", Tick(kShanghai, 100000, 1000, 10, 990, 1000), false, none, true, 1},
      {"no previous, at the bid", Tick(kShanghai, 100000, 990, 10, 990, 1000), false, none, false, 2},
      {"book unchanged, at the ask", Tick(kShanghai, 100001, 1000, 20, 990, 1000), true,
       Tick(kShanghai, 100000, 1000, 10, 990, 1000), true, 1},
      {"book moved, above the old bid", Tick(kShanghai, 100001, 1010, 20, 1000, 1020), true,
       Tick(kShanghai, 100000, 1000, 10, 990, 1000), true, 1},
      {"book moved, at the old bid", Tick(kShanghai, 100001, 990, 20, 980, 995), true,
       Tick(kShanghai, 100000, 1000, 10, 990, 1000), false, 2},
      {"ChiNext at 15:05:00 is after hours", Tick(kChiNext, 150500, 990, 20, 990, 1000), false, none, false, 3},
      {"ChiNext at 14:59:59 is not", Tick(kChiNext, 145959, 1000, 20, 990, 1000), false, none, true, 1},
      {"Shanghai main board has no after hours", Tick(kShanghai, 150600, 990, 20, 990, 1000), false, none,
       false, 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const THqDataRecord* p = r.with_prev ? &r.prev : nullptr;
    EXPECT_EQ(TickOnAskSide(r.tick, p), r.ask_side);
    EXPECT_EQ(TickTrend(r.tick, p), r.trend);
  }
}

TEST(IntradayTicksTest, LastTickVolumePrefersAfterHours) {
  THqData regular, after;
  SetRegularTickStore(&regular);
  SetAfterHoursTickStore(&after);
  int64_t v = 0;
  EXPECT_FALSE(LastTickVolumeOf(kChiNext, v));
  regular.Update(Tick(kChiNext, 145900, 1000, 900), -1, false, false);
  ASSERT_TRUE(LastTickVolumeOf(kChiNext, v));
  EXPECT_EQ(v, 900);  // one tick: its cumulative volume
  // With two regular ticks the answer is the last trade alone, 1000 - 900 = 100.
  regular.Update(Tick(kChiNext, 150000, 1000, 1000), -1, false, false);
  ASSERT_TRUE(LastTickVolumeOf(kChiNext, v));
  EXPECT_EQ(v, 100);
  // From here on the after-hours store has a tick for this code, and its 40 wins over the 100 of
  // the regular store.
  after.Update(Tick(kChiNext, 150600, 1000, 40), -1, false, false);
  ASSERT_TRUE(LastTickVolumeOf(kChiNext, v));
  EXPECT_EQ(v, 40);
  // The global pointers refer to the two local stores, so they are cleared before those go out of
  // scope.
  SetRegularTickStore(nullptr);
  SetAfterHoursTickStore(nullptr);
}

class FakeBook : public TBookSnapshotStore {
 public:
  std::string code = "600000";
  int32_t date = kDate;
  int32_t current = 0;
  RBookSnapshot previous;
  std::string CodeText() const override { return code; }
  int32_t Date() const override { return date; }
  int32_t CurrentTime() const override { return current; }
  // Answers true in each case, so the cases differ only in the times, the code and the quote, not
  // in whether an earlier snapshot exists.
  bool GetPrevious(RBookSnapshot& out) const override {
    out = previous;
    return true;
  }
};

RRealTimeRecord Quote() {
  RRealTimeRecord q;
  q.code = kShanghai;
  for (int i = 0; i < 5; ++i) {
    // Bids fall from 1000 to 960 with volumes 100 to 500, and asks rise from 1010 to 1050 with
    // volumes 50 to 250.
    q.bids[i] = {1000 - 10 * i, 100 * (i + 1)};
    q.asks[i] = {1010 + 10 * i, 50 * (i + 1)};
  }
  return q;
}

TEST(IntradayBookTest, LevelChangesWithinSixSeconds) {
  FakeBook book;
  book.previous.time = 100000;
  // The previous bids: level 1 had 70 at 1000; 990 stood at level 1 before (moved down).
  book.previous.bids[0] = {990, 180};
  book.previous.bids[1] = {1000, 70};
  RRealTimeRecord pre_open = Quote();
  pre_open.bids[4] = {};
  pre_open.asks[4] = {};

  struct Row {
    const char* what;
    RRealTimeRecord quote;
    int32_t current, prev_time, time;
    int32_t want[5];
  };
  // Levels are matched by price, not by position. 1000 is now first with 100 and was second with
  // 70, which gives 30; 990 is now second with 200 and was first with 180, which gives 20. The
  // prices from 980 down were not in the old book, so their whole volume counts as change. A gap
  // of 6 seconds still counts and one of 7 does not.
  const Row rows[] = {
      {"6 s apart", Quote(), 100000, 100000, 100006, {100 - 70, 200 - 180, 300, 400, 500}},
      {"7 s apart", Quote(), 100000, 100000, 100007, {0, 0, 0, 0, 0}},
      {"09:25 quote with empty fifth levels", pre_open, 0, 92459, 92500, {0, 0, 0, 0, 0}},
      {"before the current snapshot", Quote(), 100005, 100000, 100003, {0, 0, 0, 0, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    book.current = r.current;
    book.previous.time = r.prev_time;
    // Filled with 9 so that the rows expecting zeros prove that the zeros were written.
    int32_t out[5] = {9, 9, 9, 9, 9};
    LevelVolumeChanges(book, r.quote, kDate, r.time, 2, out);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(out[i], r.want[i]) << "level " << i + 1;
  }
  int32_t out[5];
  book.previous.time = 100000;
  // A snapshot of another stock must not be compared, even though its time would fit.
  book.code = "600001";
  LevelVolumeChanges(book, Quote(), kDate, 100003, 2, out);
  EXPECT_EQ(out[0], 0);
  // The seconds are dropped, and the result is too large for 32 bits.
  EXPECT_EQ(DateTimeToYmdHm(kDate, 93512), 202401030935);
}

class AfterHoursTest : public ::testing::Test {
 protected:
  // The stores are members and exist by the time this body runs, so their addresses can be handed
  // out; the destructor withdraws them before the members are destroyed.
  AfterHoursTest() {
    SetRegularTickStore(&regular_);
    SetAfterHoursTickStore(&after_);
    GetRealTimeData().SetDate(kDate);
  }
  ~AfterHoursTest() override {
    SetRegularTickStore(nullptr);
    SetAfterHoursTickStore(nullptr);
    FreeQuoteStores();
  }
  FakeClock clock_{*conv::YmdToDate(kDate) + 15.0 / 24};
  // Declared after the clock it installs, so it is destroyed before that clock.
  ScopedClock scoped_{clock_};
  THqData regular_, after_;
};

TEST_F(AfterHoursTest, MinutePointsCutUntilTheCloseThenFull) {
  TStockHqData& day = *regular_.GetOrCreate("300750");
  day.Update(Tick(kChiNext, 93000, 1000, 100), false);
  day.Update(Tick(kChiNext, 150000, 1010, 1000), false);
  // Ticks of one minute only: 15:09 (slot 8; 15:01 is slot 0).
  after_.Update(Tick(kChiNext, 150955, 1010, 30), -1, false, false);
  after_.Update(Tick(kChiNext, 150958, 1010, 30), -1, false, false);  // repeats the one before
  after_.Update(Tick(kChiNext, 150959, 1020, 50), -1, false, false);
  ASSERT_TRUE(HasAfterHoursTrading(kChiNext));

  struct Row {
    int32_t rt_time;
    size_t points;
  };
  // One second before 15:30 the line ends at the minute of the last after-hours tick, 15:09, which
  // makes nine points from 15:01. At 15:30 it is filled up to 153000, which makes thirty.
  for (const Row& r : {Row{152959, 9}, Row{153000, 30}}) {
    SCOPED_TRACE(r.rt_time);
    // The quote time and the program clock are moved together, so the two agree on whether the
    // session has ended.
    GetRealTimeData().SetTime(r.rt_time);
    clock_.SetMarketNow(*YmdHmsToDateTime(kDate, r.rt_time));
    std::unique_ptr<TStockHqData> merged = MergeAfterHoursMinutes(day);
    ASSERT_NE(merged, nullptr);
    THqDataRecordArray all;
    merged->GetTicks(all);
    ASSERT_GE(all.size(), r.points + 1);
    // The after-hours points are the last ones of the merged store, and the size check above
    // leaves room for the regular point just before them.
    const THqDataRecordArray points(all.end() - static_cast<long>(r.points), all.end());
    const THqDataRecord& last = all[all.size() - r.points - 1];
    EXPECT_EQ(last.time, 150000);
    // 15:01 to 15:08 carry the last regular point; slot 8 holds the merged tick.
    EXPECT_EQ(points[0].time, 150100);
    EXPECT_EQ(points[0].volume, 1000);
    EXPECT_EQ(points[7].time, 150800);
    EXPECT_EQ(points[7].volume, 1000);
    // After-hours volumes start again from zero, so they are added to the regular total: 1000 + 50
    // = 1050. The tick of 30 is not added as well, since 50 already includes it.
    EXPECT_EQ(points[8].volume, 1050);
    EXPECT_EQ(points[8].price, 1020);
    EXPECT_EQ(points.back().volume, 1050);
    EXPECT_EQ(points.back().time, r.points == 30 ? 153000 : 150959);
  }
  EXPECT_FALSE(HasTodayTicks(kShanghai));
  after_.UpdateDateByHq(kDate, false);
  EXPECT_TRUE(HasTodayTicks(kChiNext));
}

TEST_F(AfterHoursTest, TodayTicksJoinTheClampedLastTick) {
  TStockHqData& day = *regular_.GetOrCreate("300750");
  day.Update(Tick(kChiNext, 145958, 1000, 900), false);
  day.Update(Tick(kChiNext, 150003, 1010, 1000), false);  // clamped to 150000
  after_.Update(Tick(kChiNext, 150100, 1010, 10), -1, false, false);  // before the session: clamped
  after_.Update(Tick(kChiNext, 150600, 1020, 30), -1, false, false);
  after_.Update(Tick(kChiNext, 150700, 1020, 0, 0, 0), -1, false, false);  // no volume
  std::unique_ptr<TStockHqData> merged = MergeTodayTicks(day, true);
  ASSERT_NE(merged, nullptr);
  THqDataRecordArray all;
  merged->GetTicks(all);
  // Two regular and two after-hours ticks remain, as the one without volume is left out. The tick
  // of 150100 is moved to 150500 and has 1000 + 10 = 1010, and the next has 1000 + 30 = 1030.
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[2].time, 150500);
  EXPECT_EQ(all[2].volume, 1010);
  EXPECT_EQ(all[3].time, 150600);
  EXPECT_EQ(all[3].volume, 1030);
  EXPECT_EQ(all[3].amount, 1000 * 1010 + 30 * 1020);
}

TEST(MinuteLineTest, NearestTickDayAndTheLineOfPastDays) {
  int asked = 0;
  TTickHistorySource source;
  // Counts the questions, so the test can tell how many days were tried as well as which one was
  // found.
  source.Available = [&](int32_t, int32_t date) {
    ++asked;
    return date == 20240102 || date == 20231229;
  };
  source.LoadInto = [](int32_t code, int32_t date, TStockHqData& into) {
    // 20231229 is reported as available but cannot be loaded, which is how the line below gets a
    // blank day.
    if (date != 20240102) return false;
    into.Update(Tick(code, 93000, 1000, 100, 0, 0, date), false);
    into.Update(Tick(code, 93100, 1010, 300, 0, 0, date), false);
    return true;
  };
  SetTickHistorySource(source);
  const TDateTime saturday = *conv::YmdToDate(20240106);
  // Code 0 never asks the cache: the nearest weekday in the step's direction.
  EXPECT_EQ(DateToYmd(NearestTickDay(0, -1, saturday)), 20240105);
  EXPECT_EQ(DateToYmd(NearestTickDay(0, 1, saturday)), 20240108);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(DateToYmd(NearestTickDay(kShanghai, -1, saturday)), 20240102);
  // The five questions are for 6, 5, 4, 3 and 2 January: the start date is asked too, and so are
  // weekend days.
  EXPECT_EQ(asked, 5);
  // Nothing within 30 tries: the weekday rule from the first date.
  EXPECT_EQ(DateToYmd(NearestTickDay(kShanghai, -1, *conv::YmdToDate(20230101))), 20221230);
  // Thirty more questions without a hit, then the fallback to Friday 30 December, the nearest
  // weekday before that Sunday.
  EXPECT_EQ(asked, 35);

  std::vector<int32_t> dates;
  PreviousTickDays(kShanghai, 20240103, dates, 2);
  // The days come oldest first and leave out the given date itself.
  EXPECT_EQ(dates, (std::vector<int32_t>{20231229, 20240102}));

  TMinuteLine line;
  line.code = kShanghai;
  // The blank day takes points 0 to 241 with price 0, so the day with ticks starts at 242. Point
  // 243 holds that minute's own trade, 300 - 100 = 200, not the cumulative volume.
  BuildMultiDayMinuteLine(line, 20240103, 2, true, TradeTimeShSz());
  // The blank day has one point per session point; the day with ticks one a minute.
  ASSERT_GT(line.points.size(), 242u);
  EXPECT_EQ(line.points[0].date, 20231229);
  EXPECT_EQ(line.points[0].time, 93000);
  EXPECT_EQ(line.points[241].time, 150000);
  EXPECT_EQ(line.points[0].price, 0);
  EXPECT_EQ(line.points[242].date, 20240102);
  EXPECT_EQ(line.points[242].price, 1000);
  EXPECT_EQ(line.points[243].volume, 200);
  EXPECT_TRUE(IsValidMinuteIndex(line, 243));
  EXPECT_FALSE(IsValidMinuteIndex(line, static_cast<int>(line.points.size())));
  // The source is global and its first function refers to the local counter, so it is replaced
  // before the test returns.
  SetTickHistorySource({});
}

}  // namespace
}  // namespace intraday_helpers_test
}  // namespace qa
