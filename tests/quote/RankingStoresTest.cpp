#include "quote/RankingStores.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/Log.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Files.h"
#include "quote/QuoteStores.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

class RankingStoresTest : public ::testing::Test {
 protected:
  test::TempDir dir_{/*as_program_dir=*/true};
  std::string LogText() const {
    std::string path = ProgramLogPath();
    return dir_.Read(path.substr(path.rfind('/') + 1));
  }
};

TEST_F(RankingStoresTest, GetDayAndGetNextDay) {
  struct Row {
    int32_t date;
    int n;
    int32_t want;
  };
  const Row days[] = {
      {20240131, 1, 20240201}, {20241231, 1, 20250101}, {20240228, 1, 20240229},
      {20240101, -1, 20231231}, {20240230, 0, 20240301},  // no such day: the next that exists
      {20231331, 0, 20240101},  // no such month: on into the next year
      {1234567, 1, 1234567},    // no date: unchanged
  };
  for (const Row& r : days) EXPECT_EQ(GetDay(r.date, r.n), r.want) << r.date << " " << r.n;
  EXPECT_NE(LogText().find("GetDay出现错误：1234567"), std::string::npos);

  const Row next[] = {{20240105, 0, 20240108},  // Friday -> Monday
                      {20240106, 0, 20240108},  // Saturday -> Monday
                      {20240103, 0, 20240104},
                      {9999999, 0, 9999999}};
  for (const Row& r : next) EXPECT_EQ(GetNextDay(r.date), r.want) << r.date;
  EXPECT_NE(LogText().find("GetNextDay出现错误：9999999"), std::string::npos);
  EXPECT_EQ(DaysToSeconds(0.5), 43200.0);
}

TEST_F(RankingStoresTest, RealTimeDateFallsBackToToday) {
  FakeClock clock(conv::EncodeDate(2024, 3, 5) + 0.5);
  ScopedClock use(clock);
  EXPECT_EQ(RealTimeDate(), conv::EncodeDate(2024, 3, 5));
  GetRealTimeData().SetDate(20240301);
  EXPECT_EQ(RealTimeDate(), conv::EncodeDate(2024, 3, 1));
  GetRealTimeData().SetDate(20241399);  // no date
  EXPECT_EQ(RealTimeDate(), conv::EncodeDate(2024, 3, 5));
  FreeQuoteStores();
}

TEST_F(RankingStoresTest, MinuteSignsMergeWithinFiveMinuteSlots) {
  struct Row {
    int32_t t1, t2;
    int32_t code2;
    int count;
  };
  const Row rows[] = {{100100, 100459, 1, 1},  // same slot: merged
                      {100459, 100500, 1, 2},  // next slot
                      {100100, 100200, 2, 2}};  // another code
  for (const Row& r : rows) {
    TMinSign signs;
    signs.Add(20240102, r.t1, 1, 1);
    signs.Add(20240102, r.t2, 4, r.code2);
    ASSERT_EQ(signs.Count(), r.count) << r.t1 << " " << r.t2;
    if (r.count == 1) {
      EXPECT_EQ(signs.Items(0).bits, 5);
    }
  }
}

TEST_F(RankingStoresTest, RankingItemsHaveTenPositionsInNineLists) {
  TStockSortData store(81);
  int notified = 0;
  TObserver observer(&store);
  observer.on_update_ = [&](TObserver*) { ++notified; };
  TStockSortItem item{600000, 10, 11, 123456789012LL};
  store.SetEntry(9, 8, item);
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(store.GetEntry(9, 8), item);
  EXPECT_EQ(store.GetEntry(0, 0), TStockSortItem{});
  try {
    store.SetEntry(10, 0, item);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "股票综合排名最多10只");
  }
  EXPECT_THROW(store.GetEntry(-1, 0), std::runtime_error);
  EXPECT_THROW(store.SetEntry(0, 9, item), std::out_of_range);
  EXPECT_EQ(notified, 1);
}

TEST_F(RankingStoresTest, RowRankingBatchNotifiesOnce) {
  TStockUpSortData store(60);
  int notified = 0;
  TObserver observer(&store);
  observer.on_update_ = [&](TObserver*) { ++notified; };
  store.SetActive(false);
  store.total_ = 4000;
  store.SetCount(2);
  EXPECT_TRUE(store.SetEntry(0, {1, 600000}));
  EXPECT_TRUE(store.SetEntry(1, {2, 1}));
  EXPECT_FALSE(store.SetEntry(2, {3, 2}));
  store.SetActive(true);
  EXPECT_EQ(notified, 1);
  TStockData6x e;
  ASSERT_TRUE(store.GetEntry(1, e));
  const int32_t code = e.code;  // packed: read by value
  EXPECT_EQ(code, 1);
  EXPECT_FALSE(store.GetEntry(2, e));

  TStockUpDownCount counts;
  TObserver counter(&counts);
  counter.on_update_ = [&](TObserver*) { ++notified; };
  counts.SetCounts({{1, 2, 3, 4, 5, 6}});
  EXPECT_EQ(notified, 2);
  EXPECT_EQ(counts.Counts().counts[5], 6);
}

THqDataRecord Tick(int32_t time, int32_t price) {
  THqDataRecord t;
  t.code = 600000;
  t.date = 20240102;
  t.time = time;
  t.price = price;
  t.volume = price * 10;
  return t;
}

TEST_F(RankingStoresTest, FiveMinuteSlotsFollowTheMinutes) {
  TStockLastFiveMinuteHqData s;
  s.AddTick(Tick(93010, 10), 9);
  EXPECT_EQ(s.slots[4].time, 93010);
  EXPECT_EQ(s.slots[0].time, 93000);  // not before the open
  s.AddTick(Tick(93020, 11), 9);      // same minute: the newest tick only
  EXPECT_EQ(s.slots[4].price, 11);
  s.AddTick(Tick(93230, 12), 9);
  EXPECT_EQ(s.slots[4].price, 12);
  EXPECT_EQ(s.slots[3].time, 93100);  // a minute without trade repeats the last tick
  EXPECT_EQ(s.slots[3].price, 11);
  EXPECT_EQ(s.slots[2].time, 93020);  // the old newest moved two slots back
  EXPECT_EQ(s.last_price, 12);
  EXPECT_EQ(s.prev_close, 9);
  s.AddTick(Tick(130010, 13), 9);  // across the lunch break
  EXPECT_EQ(s.slots[3].time, 112900);  // the clock counts trading minutes
  EXPECT_EQ(s.slots[3].price, 12);
  THqDataRecord other = Tick(93010, 20);
  other.code = 1;
  s.AddTick(other, 19);  // another stock starts afresh
  EXPECT_EQ(s.code, 1);
  EXPECT_EQ(s.slots[3].price, 20);
}

TEST_F(RankingStoresTest, FiveMinuteStoreFollowsTheRealTimeStore) {
  TRealTimeData rt;
  TLastFiveMinuteHqData store(&rt);
  rt.SetDate(20240102);
  rt.SetTime(93100);
  for (int32_t code : {600000, 1}) {
    RRealTimeRecord r;
    r.code = code;
    r.prev_close = 9;
    r.last = 10;
    rt.Update(r, false);
  }
  rt.Changed();
  ASSERT_EQ(store.Count(), 2);
  EXPECT_EQ(store.Items(0)->code, 1);
  TStockLastFiveMinuteHqData item;
  ASSERT_TRUE(store.GetItem(600000, item));
  EXPECT_EQ(item.slots[4].time, 93100);
  EXPECT_FALSE(store.GetItem(2, item));
  rt.Clear();
  rt.SetDate(20240103);
  rt.Changed();  // a new date empties the store
  EXPECT_EQ(store.Count(), 0);
  EXPECT_EQ(store.Date(), 20240103);
}

// Every field a reader sees, one line a stock.
std::string FiveMinuteText(const TStockLastFiveMinuteHqData& s) {
  std::string out = std::to_string(s.code) + ' ' + std::to_string(s.prev_close) + ' ' +
                    std::to_string(s.last_price) + ':';
  for (const THqDataRecord& t : s.slots) {
    for (int64_t v : {int64_t{t.code}, int64_t{t.date}, int64_t{t.time}, int64_t{t.price}, t.volume,
                      t.amount, int64_t{t.bid}, int64_t{t.ask}}) {
      out += ' ' + std::to_string(v);
    }
    out += ';';
  }
  return out;
}

// The store folds only the records a notification changed; the other stocks
// fold their quote at the notifications they missed when they are read or
// changed. What readers see is what folding every record on every
// notification gives, as the reference store here does (SortData6x over the
// real-time store after each push). Legs of pushes through two days: before
// the open, a few seconds apart, a minute apart, longer apart than the five
// minutes, over the lunch break and the close, a clock going back,
// whole-market pushes, notifications that write nothing, a store cleared and
// refilled on the same date, a new day. One store is read after every push
// (Items), the other now and then (GetItem), so that it owes many pushes.
TEST_F(RankingStoresTest, FiveMinuteStoreFoldsWhatChangedAsIfEveryRecordWereFolded) {
  enum class Sent { kSome, kWhole, kNothing, kRefilled };
  struct Leg {
    int32_t date;
    int32_t start;  // hhnnss of the first push
    int every;      // seconds between pushes
    int pushes;
    Sent sent;
  };
  constexpr int32_t kDay = 20240102;
  const Leg legs[] = {
      {kDay, 91500, 20, 50, Sent::kSome},         // before the open and into it
      {kDay, 93500, 3, 100, Sent::kSome},         // seconds apart
      {kDay, 94000, 60, 12, Sent::kSome},         // a minute apart
      {kDay, 95500, 61, 6, Sent::kWhole},         // the whole market
      {kDay, 100500, 400, 5, Sent::kSome},        // longer apart than the five minutes
      {kDay, 101000, 30, 6, Sent::kNothing},      // notifications that write nothing
      {kDay, 101300, 7, 30, Sent::kSome},
      {kDay, 101000, 13, 20, Sent::kSome},        // the clock went back
      {kDay, 112700, 40, 12, Sent::kSome},        // over the lunch break
      {kDay, 130100, 9, 20, Sent::kRefilled},     // cleared and refilled in part
      {kDay, 131000, 45, 10, Sent::kSome},
      {kDay, 145600, 50, 12, Sent::kSome},        // over the close
      {kDay + 1, 93000, 11, 40, Sent::kSome},     // a new day
      {kDay + 1, 93800, 170, 10, Sent::kWhole},
  };
  TRealTimeData rt;
  TLastFiveMinuteHqData store(&rt);
  TLastFiveMinuteHqData quiet(&rt);
  TLastFiveMinuteHqData ref(nullptr);
  const int32_t codes[] = {1, 2, 300001, 600000, 600519, 688001, 77000700};
  std::vector<RRealTimeRecord> recs;
  for (int32_t code : codes) {
    RRealTimeRecord r;
    r.code = code;
    r.prev_close = 1000;
    recs.push_back(r);
  }
  uint32_t seed = 7;
  auto next = [&](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  auto compare = [&](const TLastFiveMinuteHqData& got, bool by_code, const std::string& when) {
    ASSERT_EQ(got.Count(), ref.Count()) << when;
    for (int i = 0; i < ref.Count(); ++i) {
      const TStockLastFiveMinuteHqData& want = *ref.Items(i);
      TStockLastFiveMinuteHqData have;
      if (by_code) {
        ASSERT_TRUE(got.GetItem(want.code, have)) << when;
      } else {
        have = *got.Items(i);
      }
      ASSERT_EQ(FiveMinuteText(have), FiveMinuteText(want)) << when;
    }
  };
  for (const Leg& leg : legs) {
    int s = leg.start / 10000 * 3600 + leg.start / 100 % 100 * 60 + leg.start % 100;
    for (int p = 0; p < leg.pushes && !HasFatalFailure(); ++p, s += leg.every) {
      const int32_t time = s / 3600 * 10000 + s / 60 % 60 * 100 + s % 60;
      const std::string when = std::to_string(leg.date) + " " + std::to_string(time);
      rt.SetActive(false);
      if (leg.date != rt.Date() || (leg.sent == Sent::kRefilled && p == 0)) rt.Clear();
      rt.SetDate(leg.date);
      rt.SetTime(time);
      for (RRealTimeRecord& r : recs) {
        if (leg.sent == Sent::kNothing) break;
        if (leg.sent != Sent::kWhole && next(3) != 0) continue;
        switch (next(4)) {
          case 0:  // a trade
            r.last = 990 + static_cast<int32_t>(next(40));
            r.volume += 1 + next(500);
            r.amount += (r.volume % 97 + 1) * r.last;
            break;
          case 1:  // the book moved alone
            r.bids[0].price = r.last - 1 - static_cast<int32_t>(next(3));
            break;
          default:  // sent again as it was
            break;
        }
        rt.Update(r, false);
      }
      rt.SetActive(true);
      ref.SortData6x(TQuickUpDownSortUpdateDataSource_RealTime(rt));
      compare(store, false, when);
      if (next(12) == 0) compare(quiet, true, "now and then at " + when);
    }
    compare(quiet, true, "the end of the leg at " + std::to_string(leg.start));
  }
  EXPECT_EQ(store.Date(), kDay + 1);
}

}  // namespace
}  // namespace qa
