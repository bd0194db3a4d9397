// Readers on other threads against the GUI-thread writer of the quote stores.
// Built also under ThreadSanitizer (QA_TSAN) to prove the locking.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "core/StockCode.h"
#include "core/TradeTime.h"
#include "quote/HqData.h"
#include "quote/MinData.h"
#include "quote/MinFeed.h"
#include "quote/QuoteStores.h"
#include "quote/RankingStores.h"
#include "quote/RealTimeData.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

constexpr int kStocks = 20;
constexpr int kUpdates = 1000;
constexpr int32_t kDate = 20240102;

int32_t CodeOf(int i) { return 600000 + i; }

TEST(QuoteStoresThreadTest, ReadersGetConsistentCopiesWhileTheGuiThreadWrites) {
  test::TempDir dir(/*as_program_dir=*/true);
  TRealTimeData rt;
  THqData hq;
  TLastFiveMinuteHqData five(&rt);
  TMinFeed feed(&rt);  // the caches share a feed, as the program's do
  std::vector<std::unique_ptr<TMinData>> caches;
  for (int minutes : kMinDataMinutes) caches.push_back(std::make_unique<TMinData>(&rt, minutes, &feed));

  // Stores the readers hold on to, made before they start.
  std::vector<TStockMinData*> bars;
  std::vector<TStockHqData*> ticks;
  for (int i = 0; i < kStocks; ++i) {
    bars.push_back(caches[static_cast<size_t>(i) % caches.size()]->GetOrCreate(CodeOf(i)));
    ticks.push_back(hq.GetOrCreate(FormatCode6(CodeOf(i))));
  }
  hq.UpdateDateByHq(kDate, false);  // frees them again: take them afresh below
  ticks.clear();
  for (int i = 0; i < kStocks; ++i) {
    THqDataRecord first{CodeOf(i), kDate, 92500, 1000, 1, 1000, 999, 1001};
    hq.Update(first, 1000, false, true);
    ticks.push_back(hq.FindByCode(CodeOf(i)));
  }

  std::atomic<bool> done{false};
  std::atomic<int> started{0};
  std::atomic<int> bad{0};
  std::atomic<int64_t> reads{0};
  auto reader = [&](int seed) {
    started.fetch_add(1);
    THqDataRecordArray copy;
    RStockMinDatas bar_copy;
    RRealTimeRecord record;
    TStockLastFiveMinuteHqData last;
    int64_t n = 0;
    for (int round = seed; !done.load(std::memory_order_acquire) || round < seed + kStocks; ++round) {
      const int i = round % kStocks;
      if (rt.GetRecord(CodeOf(i), record) && record.code != CodeOf(i)) ++bad;
      if (hq.CopyTicks(CodeOf(i), copy)) {
        for (size_t k = 1; k < copy.size(); ++k) {
          if (copy[k].time < copy[k - 1].time || copy[k].volume < copy[k - 1].volume) ++bad;
        }
      }
      if (round % 16 == 0) {
        THqDataRecordArray points;
        if (hq.CopyMinutePoints(CodeOf(i), false, points) && points.empty()) ++bad;
      }
      ticks[static_cast<size_t>(i)]->GetTicks(copy);
      if (ticks[static_cast<size_t>(i)]->InnerVolume() < 0) ++bad;
      bars[static_cast<size_t>(i)]->GetBars(bar_copy);
      for (const auto& b : bar_copy) {
        if (b.volume < 0 || b.low > b.high) ++bad;
      }
      if (five.GetItem(CodeOf(i), last) && last.code != CodeOf(i)) ++bad;
      (void)rt.Count();
      ++n;
      std::this_thread::yield();  // leave the writer room
    }
    reads.fetch_add(n);
  };
  std::vector<std::thread> readers;
  for (int r = 0; r < 4; ++r) readers.emplace_back(reader, r * 11);
  while (started.load() < 4) std::this_thread::yield();

  // The GUI thread: 1,000 real-time replies, each a batch over every stock
  // with one notification, feeding the tick store as the reply does.
  const TTradeTime& clock = TradeTimeShSz();
  for (int u = 0; u < kUpdates; ++u) {
    const int32_t time = clock.MinuteIndexToTime(u / 10) + (u % 10) * 5;
    rt.SetDate(kDate);
    rt.SetTime(time);
    rt.SetActive(false);
    for (int i = 0; i < kStocks; ++i) {
      RRealTimeRecord r;
      r.code = CodeOf(i);
      r.prev_close = 1000;
      r.last = 1000 + (u * 7 + i) % 50;
      r.bids[0].price = r.last - 1;
      r.asks[0].price = r.last + 1;
      r.volume = 10 + int64_t{u} * 100 + i;
      r.amount = r.volume * r.last;
      rt.Update(r, false);
      hq.UpdateFromRealTime(kDate, time, r);
    }
    rt.SetActive(true);
  }
  done.store(true, std::memory_order_release);
  for (auto& t : readers) t.join();

  EXPECT_EQ(bad.load(), 0);
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(rt.Count(), kStocks);
  // Every update was a new tick for every stock (plus the one before the open).
  for (int i = 0; i < kStocks; ++i) EXPECT_EQ(ticks[static_cast<size_t>(i)]->TickCount(), kUpdates + 1);
  // 1,000 updates five seconds apart, ten per minute: 100 one-minute bars.
  TStockMinData* one = caches[0]->FindByIntCode(CodeOf(0));
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->Count(), kUpdates / 10);
  RStockMinData bar;
  ASSERT_TRUE(one->GetBar(1, bar));
  EXPECT_EQ(bar.volume, 1000);  // ten updates of 100 each
  EXPECT_EQ(five.Count(), kStocks);
}

}  // namespace
}  // namespace qa
