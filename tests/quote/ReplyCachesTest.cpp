/*
 * Checks the caches that hold server replies by putting small hand-made batches in and reading
 * them back through the caches' own queries. Whether data is fresh depends on three things
 * together: the date set on the cache, the process-wide real-time date and the time since the data
 * was put. The fixture therefore fixes that date and runs on a fake clock that moves only when a
 * test moves it. Later tests cover request throttling, one notification per batch, and how each
 * cache orders, replaces and drops records.
 */
#include "quote/ReplyCaches.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"

namespace qa {
namespace {

constexpr int32_t kToday = 20240102;
// TDateTime counts in days, so one minute is 1/1440.
constexpr double kMinute = 1.0 / 1440;

class ReplyCachesTest : public ::testing::Test {
 protected:
  ReplyCachesTest() { GetRealTimeData().SetDate(kToday); }
  ~ReplyCachesTest() override { FreeQuoteStores(); }

  // Starts at 10:00. It is declared before use_, which refers to it, so it also outlives use_ on
  // destruction.
  FakeClock clock_{conv::EncodeDate(2024, 1, 2) + 10.0 / 24};
  ScopedClock use_{clock_};
};

RDataRecords_TS Ts(int32_t date, int32_t code, uint8_t kind = 1) { return {date, code, kind}; }

TEST_F(ReplyCachesTest, DatedCacheIsFreshOnlyForTodaysRecentData) {
  TStockData_TS cache('C');
  const std::vector<RDataRecords_TS> records = {Ts(kToday, 600000), Ts(kToday, 1)};
  cache.Put(kToday, records, true);
  // The records are there and were received just now, but the cache's own date is still 0.
  EXPECT_FALSE(cache.IsFresh());  // no date set yet
  cache.SetDate(kToday);
  EXPECT_TRUE(cache.IsFresh());

  struct Row {
    const char* name;
    double minutes_later;
    int32_t real_time_date;
    bool fresh;
  };
  // The limit of ten minutes is exclusive: 599 seconds are fresh, 600 are not. The last two rows
  // have no age at all, so only the real-time date can make them stale.
  const Row rows[] = {
      {"just received", 0, kToday, true},
      {"nine minutes and 59 seconds", 9 + 59.0 / 60, kToday, true},
      {"ten whole minutes", 10, kToday, false},
      {"before the first real-time reply", 0, 0, false},
      {"another trading day", 0, kToday + 1, false},
  };
  // The clock has not moved since Put, so this is the time of receipt. Each row is set from it,
  // not from the row before.
  const TDateTime received = clock_.MarketNow();
  for (const Row& r : rows) {
    clock_.SetMarketNow(received + r.minutes_later * kMinute);
    GetRealTimeData().SetDate(r.real_time_date);
    EXPECT_EQ(cache.IsFresh(), r.fresh) << r.name;
  }
  // The last row left the real-time date a day ahead. With date and clock restored, the missing
  // records are the only reason left for a stale answer.
  GetRealTimeData().SetDate(kToday);
  clock_.SetMarketNow(received);
  cache.DeleteDate(kToday);  // no records of the date: not fresh
  EXPECT_FALSE(cache.IsFresh());

  TStockData_PZYG five;  // five minutes for this one
  const RDataRecords_PZYG g[] = {{1, 2, {0, 0}, 600000}};
  five.Put(kToday, g);
  five.SetDate(kToday);
  // 4.9 minutes are 294 seconds, still under the 300 that end freshness here.
  clock_.SetMarketNow(received + 4.9 * kMinute);
  EXPECT_TRUE(five.IsFresh());
  clock_.SetMarketNow(received + 5 * kMinute);
  EXPECT_FALSE(five.IsFresh());
}

TEST_F(ReplyCachesTest, SetDateKeepsWithinTheRealTimeDate) {
  TStockData_SSXH cache;
  // The date may only move up from the stored one, and no further than the real-time date.
  cache.SetDate(kToday + 1);  // after the real-time date: nothing changes
  EXPECT_EQ(cache.Date(), 0);
  cache.SetDate(kToday);
  EXPECT_EQ(cache.Date(), kToday);
  cache.SetDate(kToday - 1);  // before the stored date: nothing changes
  EXPECT_EQ(cache.Date(), kToday);
}

TEST_F(ReplyCachesTest, NeedsRequestAtMostOncePerSecondWhileEmpty) {
  // NeedsRequest is more than a query: a true answer starts a one-second wait for that key. A
  // false answer does not restart it, so the call at 999 ms leaves key 7 due at 1000 ms.
  TStockData_CLPGC_JZ cache;
  EXPECT_TRUE(cache.NeedsRequest(7));
  EXPECT_FALSE(cache.NeedsRequest(7));
  EXPECT_TRUE(cache.NeedsRequest(8));  // per key
  clock_.Advance(999);
  EXPECT_FALSE(cache.NeedsRequest(7));
  clock_.Advance(1);
  EXPECT_TRUE(cache.NeedsRequest(7));
  // Five seconds are well past the wait, so only the stored record can explain the false that
  // follows.
  clock_.Advance(5000);
  const RDataRecords_CLGPC_JZ r{1, {}};
  cache.Put(7, std::span(&r, 1));
  EXPECT_FALSE(cache.NeedsRequest(7));  // never once it holds records
  std::vector<RDataRecords_CLGPC_JZ> out;
  cache.GetRecords(7, out);
  EXPECT_EQ(out.size(), 1u);
  // out still holds the record of key 7; an unknown key must empty it.
  cache.GetRecords(9, out);
  EXPECT_TRUE(out.empty());

  TStockData_CLPGC_XX whole;
  EXPECT_TRUE(whole.NeedsRequest());
  EXPECT_FALSE(whole.NeedsRequest());
}

TEST_F(ReplyCachesTest, NotifyingCacheRunsListenersOncePerBatch) {
  {
    // Declared before the listener, so the listener is destroyed first.
    TStockData_XWZX cache;
    TDataSourceE listener;
    int runs = 0;
    listener.on_update_ = [&](TDataSourceE*) { ++runs; };
    listener.AddSource(&cache);
    std::vector<RStockInfos_XWZX> news(3);
    for (int i = 0; i < 3; ++i) {
      std::memset(&news[static_cast<size_t>(i)], 0, sizeof(RStockInfos_XWZX));
      news[static_cast<size_t>(i)].id = i + 1;
      news[static_cast<size_t>(i)].date_time = 45000.0 + i;
    }
    cache.Update(news);
    // Three records in one Update give one run, not three.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(cache.List().Count(), 3);
  }
  FreeDataSourceManager();

  TStockData_STKZX stock;
  stock.SetCode(600000);
  std::vector<RStockInfos_STKZX> items(1);
  std::memset(items.data(), 0, sizeof(RStockInfos_STKZX));
  items[0].id = 5;
  stock.Update(items);
  // Setting the same code again keeps the list.
  stock.SetCode(600000);
  EXPECT_EQ(stock.List().Count(), 1);
  stock.SetCode(1);  // another stock empties the list
  EXPECT_EQ(stock.List().Count(), 0);
}

TEST_F(ReplyCachesTest, DatedListsByDate) {
  TStockData_TS ts('D');
  // The last argument chooses between adding (false) and replacing the records of that date
  // (true).
  ts.Put(kToday, std::vector<RDataRecords_TS>{Ts(kToday, 600000), Ts(kToday, 1)}, false);
  ts.Put(kToday - 1, std::vector<RDataRecords_TS>{Ts(kToday - 1, 2)}, false);
  EXPECT_TRUE(ts.Contains(kToday, 1));
  EXPECT_FALSE(ts.Contains(kToday, 2));
  std::vector<RDataRecords_TS> out;
  ts.GetRecords(kToday, out);
  ASSERT_EQ(out.size(), 2u);
  // The records went in as 600000, 1 and come back ordered by key2.
  EXPECT_EQ(int32_t{out[0].key2}, 1);
  EXPECT_EQ(ts.LastDate(), kToday);
  ts.Put(kToday, std::vector<RDataRecords_TS>{Ts(kToday, 3)}, true);  // replace the date
  ts.GetRecords(kToday, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(int32_t{out[0].key2}, 3);
  EXPECT_TRUE(ts.HasDate(kToday - 1));

  TStockData_PZYG pzyg;
  // The third record repeats the first in each field, so three go in and two come out.
  const RDataRecords_PZYG g[] = {{2, 1, {0, 0}, 600000}, {1, 1, {0, 0}, 1}, {2, 1, {0, 0}, 600000}};
  pzyg.Put(kToday, g);
  EXPECT_TRUE(pzyg.Contains(kToday, 1));
  EXPECT_FALSE(pzyg.Contains(kToday - 1, 1));
  std::vector<RDataRecords_PZYG> rows;
  pzyg.GetRecords(kToday, rows);
  ASSERT_EQ(rows.size(), 2u);  // ordered, the duplicate folded
  EXPECT_EQ(rows[0].kind, 1);
  pzyg.GetRecordsOfCode(kToday, 600000, rows);
  EXPECT_EQ(rows.size(), 1u);
  EXPECT_EQ(pzyg.LastDate(), kToday);
  pzyg.DeleteDate(kToday);
  EXPECT_FALSE(pzyg.HasDate(kToday));

  TStockData_ZTB ztb;
  std::vector<RDataRecords_ZTB> boards(3);
  std::memset(boards.data(), 0, boards.size() * sizeof(RDataRecords_ZTB));
  // kToday - 2 is 20240100, which is no calendar day; the dates here serve as plain numbers.
  boards[0].key1 = kToday - 2;
  boards[1].key1 = kToday;
  boards[1].key2 = 1;
  boards[2].key1 = kToday;
  boards[2].key2 = 2;
  ztb.Put(kToday, boards, false);
  EXPECT_TRUE(ztb.Contains(kToday, kToday));
  EXPECT_FALSE(ztb.Contains(kToday - 1, kToday - 1));
  // One date within the range is enough: nothing is stored for kToday - 1.
  EXPECT_TRUE(ztb.ContainsRange(kToday - 1, kToday));
  std::vector<RDataRecords_ZTB> range;
  ztb.GetRange(kToday - 2, kToday - 1, range);
  EXPECT_EQ(range.size(), 1u);
  ztb.DeleteDate(kToday);
  EXPECT_EQ(ztb.LastDate(), kToday - 2);
}

TEST_F(ReplyCachesTest, PlainCaches) {
  TStockData_SZXM szxm;
  RDataRecords_SZXM kittens[2];
  for (int i = 0; i < 2; ++i) {
    int32_t code = 600000 + i;
    // The code fills bytes 0 to 3 and the kind is byte 4. GetAsTS turns these raw bytes into key2
    // and kind, so the second record reads 600001 and 8.
    std::memcpy(kittens[i].data, &code, 4);
    kittens[i].data[4] = static_cast<uint8_t>(7 + i);
  }
  szxm.Put(kToday, kittens);
  TDataList_TS hints;
  szxm.GetAsTS(kToday, hints);
  ASSERT_EQ(hints.Count(), 2);
  EXPECT_EQ(int32_t{hints.Items(1)->key2}, 600001);
  EXPECT_EQ(hints.Items(1)->kind, 8);
  EXPECT_TRUE(szxm.HasDate(kToday));
  EXPECT_EQ(szxm.LastDate(), kToday);

  TStockData_XYJG_SY sy;
  RDataRecords_XYJG_SY rec[2];
  std::memset(rec, 0, sizeof rec);
  rec[0].code = 600000;
  rec[0].date = kToday;
  rec[1].code = 510050;  // a fund: not stored
  rec[1].date = kToday;
  sy.Put(kToday, rec);
  EXPECT_TRUE(sy.HasDate(kToday));
  std::vector<RDataRecords_XYJG_SY> got;
  sy.GetRecords(kToday, 1, got);
  // Two records were put, but the fund was dropped on the way in.
  EXPECT_EQ(got.size(), 1u);
  sy.GetRecords(kToday, 2, got);
  EXPECT_TRUE(got.empty());

  TStockData_YSS_PZ yss;
  const RStockDatas_YSS_PZ picks[] = {{1, 600000}, {2, 0}};
  yss.Set(picks);
  EXPECT_TRUE(yss.Contains(600000));
  EXPECT_FALSE(yss.Contains(0));  // codes below 1 never match
  // The entry with code 0 still counts, although Contains does not find it.
  EXPECT_EQ(yss.Count(), 2);

  TStockData_KXBZ kxbz;
  RDataRecords_KXBZ mark;
  std::memset(&mark, 0, sizeof mark);
  mark.date = kToday;
  mark.kind = 3;
  kxbz.Put(600000, std::span(&mark, 1));
  TDataList_KXBZ marks;
  kxbz.GetForCode(600000, marks);
  ASSERT_EQ(marks.Count(), 1);
  EXPECT_EQ(marks.Items(0)->kind, 3);
  // A code without marks leaves the caller's list as it was, unlike the GetRecords calls above,
  // which empty it.
  kxbz.GetForCode(1, marks);
  EXPECT_EQ(marks.Count(), 1);

  TData_JHJJ jhjj;
  RDataRecords_JHJJ auction;
  std::memset(&auction, 0, sizeof auction);
  auction.code = 600000;
  jhjj.Set(std::span(&auction, 1));
  TDataList_JHJJ copy;
  EXPECT_FALSE(jhjj.Get(1, copy));
  EXPECT_TRUE(jhjj.Get(600000, copy));
  EXPECT_EQ(copy.Count(), 1);

  TStockData_DYWQ_ZB zb(5);
  RDataRecord_DYWQ_ZB s;
  s.StockCode = 1;
  s.ReportDate = kToday;
  s.ReportTime = 100000;
  RDataRecord_DYWQ_ZB t = s;
  t.StockCode = 2;
  t.ReportTime = 143000;
  zb.Put(std::vector<RDataRecord_DYWQ_ZB>{s, t});
  EXPECT_EQ(zb.LastDate(), kToday);
  // LatestTime looks only inside the given window of HHMMSS times. 143000 lies past 113000, so
  // 100000 wins; the wider window finds 143000, and a date without records gives 0.
  EXPECT_EQ(zb.LatestTime(kToday, 90000, 113000), 100000);
  EXPECT_EQ(zb.LatestTime(kToday, 90000, 150000), 143000);
  EXPECT_EQ(zb.LatestTime(kToday - 1, 0, 240000), 0);
  EXPECT_EQ(zb.List().SignalType(), 5);
}

}  // namespace
}  // namespace qa
