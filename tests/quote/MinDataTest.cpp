#include "quote/MinData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/TradeTime.h"
#include "platform/Coding.h"
#include "quote/HqData.h"
#include "quote/MinFeed.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

constexpr int32_t kDate = 20240102;

// A tick with the day's cumulative volume and amount (amount = volume * 10).
THqDataRecord Tick(int32_t time, int32_t price, int64_t cum_volume, int32_t date = kDate) {
  THqDataRecord t;
  t.code = 600000;
  t.date = date;
  t.time = time;
  t.price = price;
  t.volume = cum_volume;
  t.amount = cum_volume * 10;
  return t;
}

struct Bar {
  int32_t time;
  int32_t open, high, low, close;
  int64_t volume;
  int64_t volume_before;
  bool operator==(const Bar&) const = default;
};

std::vector<Bar> BarsOf(const TStockMinData& store) {
  RStockMinDatas bars;
  store.GetBars(bars);
  std::vector<Bar> out;
  for (const auto& b : bars) {
    out.push_back({b.time, b.open, b.high, b.low, b.close, b.volume, b.volume_before});
  }
  return out;
}

// Every field of the bars, one line a bar.
std::string BarsText(const RStockMinDatas& bars) {
  std::string out;
  for (const auto& b : bars) {
    for (int64_t v : {int64_t{b.code}, int64_t{b.date}, int64_t{b.time}, int64_t{b.prev_close},
                      int64_t{b.open}, int64_t{b.high}, int64_t{b.low}, int64_t{b.close}, b.volume,
                      b.amount, int64_t{b.first_time}, int64_t{b.last_time}, b.volume_before,
                      b.amount_before}) {
      out += std::to_string(v) + ' ';
    }
    out += '\n';
  }
  return out;
}

class MinDataTest : public ::testing::Test {
 protected:
  test::TempDir dir_{/*as_program_dir=*/true};
};

TEST_F(MinDataTest, BarRecordKeepsTheDownloadedLayout) {
  RStockMinData bar{600000, kDate, 93100, 10, 11, 12, 9, 10, 500, 5000, 1, 2, 3, 4};
  std::string bytes;
  ByteWriter w(bytes);
  bar.EncodeTo(w);
  ASSERT_EQ(bytes.size(), RStockMinData::kWireSize);
  RStockMinData back;
  ByteReader r(bytes);
  ASSERT_TRUE(back.DecodeFrom(r));
  EXPECT_EQ(back.amount, 5000);
  EXPECT_EQ(back.first_time, 0);  // not part of the downloaded bar
  ByteReader shorter(std::string_view(bytes).substr(0, 47));
  EXPECT_FALSE(back.DecodeFrom(shorter));
}

TEST_F(MinDataTest, OneMinuteBarsAtTheSessionEdges) {
  TStockMinData store(1);
  store.SetCodeText("600000");
  const std::vector<THqDataRecord> ticks = {
      Tick(92500, 10, 100),   // before the open: the first bar
      Tick(93010, 11, 150),   // same minute
      Tick(112930, 12, 300),  // the morning's last minute
      Tick(113000, 13, 320),  // the close folds into 11:29:59
      Tick(120000, 14, 330),  // lunch break too
      Tick(130005, 15, 400),  // the afternoon's first minute
      Tick(145930, 16, 500),
      Tick(150000, 17, 560),  // the close folds into 14:59:59
      Tick(150500, 18, 600),  // and later ticks as well
  };
  for (const auto& t : ticks) store.AddTick(t, 9);
  const std::vector<Bar> want = {
      {93010, 10, 11, 10, 11, 150, 0},     {112959, 12, 14, 12, 14, 180, 150},
      {130005, 15, 15, 15, 15, 70, 330},   {145959, 16, 18, 16, 18, 200, 400},
  };
  EXPECT_EQ(BarsOf(store), want);
  RStockMinData first;
  ASSERT_TRUE(store.GetBar(0, first));
  EXPECT_EQ(first.prev_close, 9);
  RStockMinData second;
  ASSERT_TRUE(store.GetBar(1, second));
  EXPECT_EQ(second.prev_close, 11);  // the close of the bar before
  EXPECT_EQ(second.amount, 1800);
}

TEST_F(MinDataTest, FiveMinuteBarsAtTheSessionEdges) {
  TStockMinData store(5);
  store.SetCodeText("600000");
  const std::vector<THqDataRecord> ticks = {
      Tick(93000, 10, 100),   // opens bar 09:30-09:34 with the whole day's volume
      Tick(93459, 11, 120),
      Tick(93500, 12, 200),   // the next bar: volume less everything before
      Tick(112500, 13, 300),
      Tick(113000, 14, 350),  // into the 11:25 bar
      Tick(130000, 15, 400),  // the afternoon opens a bar of its own
      Tick(150000, 16, 500),  // into the 14:55 bar
  };
  for (const auto& t : ticks) store.AddTick(t, 9);
  const std::vector<Bar> want = {
      {93459, 10, 11, 10, 11, 120, 0},       {93500, 12, 12, 12, 12, 80, 120},
      {112959, 13, 14, 13, 14, 150, 200},    {130000, 15, 15, 15, 15, 50, 350},
      {145959, 16, 16, 16, 16, 100, 400},
  };
  EXPECT_EQ(BarsOf(store), want);
}

TEST_F(MinDataTest, TicksWithoutTradeAreIgnoredAndDaysAreSeparate) {
  TStockMinData store(1);
  store.SetCodeText("600000");
  THqDataRecord no_amount = Tick(93000, 10, 100);
  no_amount.amount = 0;
  store.AddTick(no_amount, 9);
  store.AddTick(Tick(93000, 0, 100), 9);
  EXPECT_EQ(store.Count(), 0);
  store.AddTick(Tick(93000, 10, 100, kDate + 1), 9);
  store.AddTick(Tick(93000, 10, 100, kDate), 9);  // an earlier day goes in front
  store.AddTick(Tick(93100, 11, 150, kDate + 1), 9);
  RStockMinDatas bars;
  store.GetBars(bars);
  ASSERT_EQ(bars.size(), 3u);
  EXPECT_EQ(bars[0].date, kDate);
  EXPECT_EQ(bars[1].volume, 100);  // a new day starts from zero
  EXPECT_EQ(bars[2].volume, 50);
}

TEST_F(MinDataTest, DownloadedBarsReplaceOrAggregate) {
  TStockMinData store(5);
  store.SetCodeText("600000");
  RStockMinData a{600000, kDate, 93059, 9, 10, 12, 9, 11, 100, 1000, 0, 0, 0, 0};
  RStockMinData b{600000, kDate, 93159, 11, 11, 14, 8, 13, 50, 600, 0, 0, 0, 0};
  store.AddBar(a);
  store.AddBar(b);
  ASSERT_EQ(store.Count(), 1);
  RStockMinData bar;
  ASSERT_TRUE(store.GetBar(0, bar));
  EXPECT_EQ(bar.open, 10);
  EXPECT_EQ(bar.high, 14);
  EXPECT_EQ(bar.low, 8);
  EXPECT_EQ(bar.close, 13);
  EXPECT_EQ(bar.volume, 150);
  EXPECT_EQ(bar.time, 93159);

  RStockMinData c{600000, kDate, 93559, 13, 13, 13, 13, 13, 70, 900, 0, 0, 0, 0};
  store.PutBar(c);
  store.PutBar(b);  // replaces the first bar's downloaded part
  ASSERT_EQ(store.Count(), 2);
  ASSERT_TRUE(store.GetBar(0, bar));
  EXPECT_EQ(bar.volume, 50);
  ASSERT_TRUE(store.GetBar(1, bar));
  EXPECT_EQ(bar.volume_before, 150);  // carried when the bar was put
}

// A simulated trading day of pushes every 3 seconds, 09:30 to 15:00, then
// an hour of pushes after the close: each store keeps one bar per period of
// the day (242 one-minute bars), the tick store one tick per push that
// traded, and nothing grows after the close.
TEST_F(MinDataTest, ASimulatedDayKeepsOneBarPerPeriodAndLevelsOffAfterTheClose) {
  TRealTimeData rt;
  THqData ticks;
  std::vector<std::unique_ptr<TMinData>> caches;
  for (int minutes : kMinDataMinutes) caches.push_back(std::make_unique<TMinData>(&rt, minutes));
  RRealTimeRecord r;
  r.code = 600000;
  r.prev_close = 10000;
  const TTradeTime& clock = TradeTimeShSz();
  auto push = [&](int32_t time, bool trade) {
    if (trade) {
      r.last = 10000 + (time / 7) % 300;
      r.volume += 100;
      r.amount += 100 * int64_t{r.last};
    }
    rt.SetDate(kDate);
    rt.SetTime(time);
    rt.Update(r, true);
    (void)ticks.UpdateFromRealTime(kDate, time, r);
  };
  constexpr int kPushes = 240 * 60 / 3;
  for (int n = 0; n < kPushes; ++n) {
    const int second = n * 3 + 1;
    push(clock.MinuteIndexToTime(second / 60) + second % 60, true);
  }
  const TStockHqData* stock_ticks = ticks.FindByCode(600000);
  ASSERT_NE(stock_ticks, nullptr);
  EXPECT_EQ(stock_ticks->TickCount(), kPushes);
  std::vector<int> day_bars;
  for (const auto& cache : caches) day_bars.push_back(cache->FindByIntCode(600000)->Count());
  // 1, 5, 10, 15, 30, 60, 80, 90 and 120 minutes: at most the day's 242
  // points of one minute.
  EXPECT_GE(day_bars[0], 239);
  EXPECT_LE(day_bars[0], 242);
  for (size_t k = 1; k < caches.size(); ++k) {
    EXPECT_LE(day_bars[k], 240 / caches[k]->Minutes() + 2) << caches[k]->Minutes();
  }
  // After the close: the same quote pushed for an hour adds nothing.
  for (int s = 0; s < 3600; s += 3) push(150000 + s / 60 * 100 + s % 60, false);
  EXPECT_EQ(stock_ticks->TickCount(), kPushes);
  for (size_t k = 0; k < caches.size(); ++k) {
    EXPECT_EQ(caches[k]->FindByIntCode(600000)->Count(), day_bars[k]) << caches[k]->Minutes();
  }
}

TEST_F(MinDataTest, CacheFoldsTheRealTimeStoreOnNotify) {
  TRealTimeData rt;
  TMinData cache(&rt, 5);
  rt.SetDate(kDate);
  rt.SetTime(93100);
  rt.SetActive(false);
  for (int32_t code : {600000, 1}) {
    RRealTimeRecord r;
    r.code = code;
    r.prev_close = 9;
    r.last = 10;
    r.volume = 100;
    r.amount = 1000;
    rt.Update(r, false);
  }
  EXPECT_EQ(cache.Count(), 0);
  rt.SetActive(true);  // one notification for the batch
  ASSERT_EQ(cache.Count(), 2);
  EXPECT_EQ(cache.Items(0)->CodeText(), "000001");
  TStockMinData* stock = cache.FindByIntCode(600000);
  ASSERT_NE(stock, nullptr);
  EXPECT_EQ(stock->Minutes(), 5);
  EXPECT_EQ(cache.FindByCode("600000"), stock);
  ASSERT_EQ(stock->Count(), 1);

  int32_t first = -1, last = -1;
  EXPECT_FALSE(TMinData::GetDateRange(cache, 2, first, false, last));
  ASSERT_TRUE(TMinData::GetDateRange(cache, 600000, first, false, last));
  EXPECT_EQ(first, kDate);
  EXPECT_EQ(last, kDate);
  cache.MergeBar({600000, kDate + 1, 93059, 9, 10, 10, 10, 10, 5, 50, 0, 0, 0, 0}, false);
  cache.MergeBar({600000, kDate + 1, 93159, 9, 10, 10, 10, 10, 5, 50, 0, 0, 0, 0}, false);
  ASSERT_TRUE(TMinData::GetDateRange(cache, 600000, first, true, last));
  EXPECT_EQ(first, kDate + 1);  // the lone first day is passed over
  EXPECT_EQ(last, kDate + 1);
}

// The caches fold only the records a notification changed (written, with a
// quote other than the one last folded); the other stocks fold their quote at
// the notifications they missed when they are read or changed, or take a
// downloaded bar. Their bars are those of folding every record of the store
// on every notification, which the reference caches here do. Pushes of a
// random part of the market (traded, sent again unchanged or not sent),
// whole-market pushes, pushes at the times where several bar periods start
// at once (10:30 starts the 1, 5, 10, 15, 30 and 60-minute bars), downloaded
// bars merged between pushes, notifications that write nothing, a clock going
// back, the sessions' edges and a new day. One set of caches is read after
// every push; the other only now and then, so that its stores owe many
// pushes, across many bar periods, when they are read. Three more sets share
// a feed, as the program's caches do: their stores fold the kept quotes when
// read (every push, now and then, or only when nothing was written) or when
// the feed's round reaches them, and must hold the same bars.
TEST_F(MinDataTest, PushesFoldWhatChangedAsIfEveryRecordWereFolded) {
  TRealTimeData rt;
  TMinFeed feed(&rt);
  std::vector<std::unique_ptr<TMinData>> caches;
  std::vector<std::unique_ptr<TMinData>> quiet;
  std::vector<std::unique_ptr<TMinData>> fed;
  std::vector<std::unique_ptr<TMinData>> fed_quiet;
  std::vector<std::unique_ptr<TMinData>> fed_unread;
  std::vector<std::unique_ptr<TMinData>> refs;
  for (int minutes : kMinDataMinutes) {
    caches.push_back(std::make_unique<TMinData>(&rt, minutes));
    quiet.push_back(std::make_unique<TMinData>(&rt, minutes));
    fed.push_back(std::make_unique<TMinData>(&rt, minutes, &feed));
    fed_quiet.push_back(std::make_unique<TMinData>(&rt, minutes, &feed));
    fed_unread.push_back(std::make_unique<TMinData>(&rt, minutes, &feed));
    refs.push_back(std::make_unique<TMinData>(nullptr, minutes));
  }
  size_t most_kept = 0;
  const int32_t codes[] = {1, 2, 300001, 300750, 600000, 600519, 688001, 77000700};
  std::vector<RRealTimeRecord> recs;
  for (int32_t code : codes) {
    RRealTimeRecord r;
    r.code = code;
    r.prev_close = 1000;
    recs.push_back(r);
  }
  uint32_t seed = 20240102;
  auto next = [&](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  // Compares every bar of every store of the caches with the reference.
  auto compare = [&](const std::vector<std::unique_ptr<TMinData>>& set, const std::string& when) {
    for (size_t k = 0; k < set.size(); ++k) {
      ASSERT_EQ(set[k]->Count(), refs[k]->Count()) << when;
      for (int i = 0; i < refs[k]->Count(); ++i) {
        const TStockMinData* ref = refs[k]->Items(i);
        const TStockMinData* got = set[k]->FindByIntCode(ref->Code());
        ASSERT_NE(got, nullptr) << when;
        RStockMinDatas want, have;
        ref->GetBars(want);
        got->GetBars(have);
        if (have != want) {
          ASSERT_EQ(BarsText(have), BarsText(want))
              << when << " code " << ref->Code() << " minutes " << refs[k]->Minutes();
        }
      }
    }
  };
  auto fold_all = [&] {
    for (auto& ref : refs) {
      for (const auto& r : rt.Records()) {
        ref->GetOrCreate(r->code)->AddTick(RealTimeToTick(*r, rt.Date(), rt.Time()), r->prev_close);
      }
    }
  };
  auto push = [&](int32_t date, int32_t time, bool whole_market) {
    const std::string when = std::to_string(date) + " " + std::to_string(time);
    if (date != rt.Date()) rt.Clear();  // as the real-time reply does on a new day
    rt.SetDate(date);
    rt.SetTime(time);
    rt.SetActive(false);
    for (RRealTimeRecord& r : recs) {
      if (!whole_market && next(3) != 0) continue;
      if (next(2) == 0) {  // a trade; else the quote is sent again as it was
        r.last = 990 + static_cast<int32_t>(next(40));
        r.volume += 1 + next(500);
        r.amount += (r.volume % 97 + 1) * r.last;
      }
      rt.Update(r, false);
    }
    rt.SetActive(true);
    fold_all();
    most_kept = std::max(most_kept, feed.KeptPasses());
    compare(caches, when);
    compare(fed, "fed, " + when);
    if (next(15) == 0) {
      compare(quiet, "now and then at " + when);
      compare(fed_quiet, "fed, now and then at " + when);
    }
  };
  auto merge = [&](int32_t date, int32_t before) {
    const RRealTimeRecord& r = recs[next(static_cast<uint32_t>(recs.size()))];
    const TTradeTime& clock = TradeTimeShSz();
    clock.ClampToBarTime(before);
    const int now = clock.MinuteIndex(before);  // half of them into the open bar
    const int32_t t = clock.MinuteIndexToTime(
        next(2) == 0 ? now : static_cast<int>(next(static_cast<uint32_t>(now + 1))));
    const RStockMinData bar{r.code, date, t + 59, 1000, 1001, 1010, 990, 1005, 50, 50000, 0, 0, 0, 0};
    const bool aggregate = next(2) == 0;
    for (size_t k = 0; k < caches.size(); ++k) {
      caches[k]->MergeBar(bar, aggregate);
      quiet[k]->MergeBar(bar, aggregate);
      fed[k]->MergeBar(bar, aggregate);
      fed_quiet[k]->MergeBar(bar, aggregate);
      fed_unread[k]->MergeBar(bar, aggregate);
      TStockMinData* ref = refs[k]->GetOrCreate(bar.code);
      aggregate ? ref->AddBar(bar) : ref->PutBar(bar);
    }
  };
  auto notify_alone = [&](const std::string& when) {
    rt.SetActive(false);
    rt.SetActive(true);
    fold_all();
    compare(caches, "nothing written at " + when);
    compare(quiet, "nothing written at " + when);
    compare(fed, "fed, nothing written at " + when);
    compare(fed_quiet, "fed, nothing written at " + when);
    compare(fed_unread, "fed, read only here, nothing written at " + when);
  };
  // Times where bars of several lengths start together; each is pushed when
  // the random steps pass it.
  const int32_t period_starts[] = {100000, 102959, 103000, 103001, 112959, 113000,
                                   130000, 130001, 140000, 145959, 150000};
  for (int32_t date : {kDate, kDate + 1}) {
    int32_t time = 91500;  // before the open
    bool went_back = false;
    while (time < 150600 && !HasFatalFailure()) {
      push(date, time, next(10) == 0);
      if (next(10) == 0) merge(date, time);
      if (next(40) == 0) notify_alone(std::to_string(time));
      int s = time / 10000 * 3600 + time / 100 % 100 * 60 + time % 100;
      if (!went_back && time > 103000) {
        s -= 150;  // a reply stamped earlier than the one before
        went_back = true;
      } else {
        s += next(8) == 0 ? 60 * static_cast<int>(1 + next(25)) : static_cast<int>(1 + next(75));
      }
      const int32_t after = s / 3600 * 10000 + s / 60 % 60 * 100 + s % 60;
      for (int32_t start : period_starts) {
        if (start > time && start < after && !HasFatalFailure()) {
          push(date, start, next(4) == 0);
          time = start;
        }
      }
      time = after;
    }
    if (date == kDate) notify_alone("the close");
  }
  notify_alone("the end");
  RStockMinData first, last;  // bars of both days
  const TStockMinData* held = caches[0]->FindByIntCode(600000);
  ASSERT_TRUE(held->GetBar(0, first) && held->GetBar(held->Count() - 1, last));
  EXPECT_EQ(first.date, kDate);
  EXPECT_EQ(last.date, kDate + 1);
  // The feed keeps a bounded number of pushes, and did keep some.
  EXPECT_GT(most_kept, 1u);
  EXPECT_LE(most_kept, 2 * TMinFeed::kSlices + 1);
}

TEST_F(MinDataTest, CacheOfPeriodCodesAndMinutes) {
  struct Row {
    int code;
    int minutes;  // 0: no cache
  };
  const Row rows[] = {{4, 5},   {5, 10},  {6, 15},  {7, 30},  {8, 60},       {9, 1},  {10, 90},
                      {11, 120}, {12, 80}, {3, 0},   {0, 0},   {128 + 9, 1}, {13, 0}};
  for (const Row& r : rows) {
    TMinData* cache = GetMinData(r.code);
    if (r.minutes == 0) {
      EXPECT_EQ(cache, nullptr) << r.code;
    } else {
      ASSERT_NE(cache, nullptr) << r.code;
      EXPECT_EQ(cache->Minutes(), r.minutes) << r.code;
      EXPECT_EQ(GetMinDataByMinutes(r.minutes), cache);
    }
  }
  EXPECT_EQ(GetMinDataByMinutes(2), nullptr);
  FreeQuoteStores();
}

}  // namespace
}  // namespace qa
