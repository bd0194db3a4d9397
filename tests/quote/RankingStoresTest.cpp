#include "quote/RankingStores.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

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

}  // namespace
}  // namespace qa
