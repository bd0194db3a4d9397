// A whole simulated trading day through the quote stores, as the program
// keeps it: 500 stocks pushed every 3 seconds from 09:30 to 15:00 (4,800
// pushes, every stock trading in each), each push through the real-time
// store's batch (the nine minute caches and the five-minute store fold it)
// and a tick per record into the tick store.
//
// Reported per day: the ticks and minute bars kept, the heap they hold
// (mallinfo2 in-use bytes after the day minus before it) in bytes per tick,
// and the peak resident size of the process. Floor: the bytes of the
// records themselves (40 a tick, 72 a minute bar). The tick store's own
// heap a tick (its blocks) is given beside them.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/Observer.h"
#include "core/TradeTime.h"
#include "platform/Heap.h"
#include "quote/HqData.h"
#include "quote/MinData.h"
#include "quote/QuoteStores.h"
#include "quote/RankingStores.h"
#include "quote/RealTimeData.h"

namespace qa {
namespace {

const bool kHeapTuned = (qa::TuneHeapForLongRun(), true);

constexpr int kStocks = 500;
constexpr int kPushes = 4800;  // a push every 3 s over the 240 trading minutes
constexpr int32_t kDate = 20240102;

size_t HeapInUse() { return mallinfo2().uordblks; }

void BM_TradingDay(benchmark::State& state) {
  (void)kHeapTuned;
  double bytes_per_tick = 0, floor_per_tick = 0, tick_bytes_per_tick = 0, ticks = 0, bars = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<RRealTimeRecord> recs(kStocks);
    for (int i = 0; i < kStocks; ++i) {
      recs[static_cast<size_t>(i)].code = 600000 + i;
      recs[static_cast<size_t>(i)].prev_close = 10000;
    }
    const size_t heap0 = HeapInUse();
    state.ResumeTiming();
    {
      TRealTimeData rt;
      THqData hq;
      TLastFiveMinuteHqData five(&rt);
      std::vector<std::unique_ptr<TMinData>> caches;
      for (int minutes : kMinDataMinutes) caches.push_back(std::make_unique<TMinData>(&rt, minutes));
      const TTradeTime& clock = TradeTimeShSz();
      for (int n = 1; n <= kPushes; ++n) {
        const int second = (n - 1) * 3;
        const int32_t time = clock.MinuteIndexToTime(second / 60) + second % 60;
        for (size_t i = 0; i < recs.size(); ++i) {
          RRealTimeRecord& r = recs[i];
          r.last = 10000 + static_cast<int32_t>((n * 7 + i) % 300);
          r.open = r.open == 0 ? r.last : r.open;
          r.high = std::max(r.high, r.last);
          r.low = r.low == 0 ? r.last : std::min(r.low, r.last);
          r.bids[0] = {r.last - 10, 100};
          r.asks[0] = {r.last + 10, 120};
          r.volume += 100 + static_cast<int64_t>(i % 13);
          r.amount += (100 + static_cast<int64_t>(i % 13)) * r.last;
        }
        rt.SetDate(kDate);
        rt.SetTime(time);
        rt.SetActive(false);
        for (const auto& r : recs) rt.Update(r, false);
        rt.SetActive(true);
        hq.SetActive(false);
        for (const auto& r : recs) hq.UpdateFromRealTime(kDate, time, r);
        hq.SetActive(true);
      }
      state.PauseTiming();
      const size_t heap1 = HeapInUse();
      ticks = 0;
      double tick_store_bytes = 0;
      for (const auto& r : recs) {
        if (const TStockHqData* s = hq.FindByCode(r.code)) {
          ticks += s->TickCount();
          tick_store_bytes += static_cast<double>(s->TickHeapBytes());
        }
      }
      tick_bytes_per_tick = tick_store_bytes / ticks;
      bars = 0;
      for (const auto& cache : caches) {
        for (const auto& r : recs) {
          if (const TStockMinData* s = cache->FindByIntCode(r.code)) bars += s->Count();
        }
      }
      bytes_per_tick = static_cast<double>(heap1 - heap0) / ticks;
      floor_per_tick = (ticks * sizeof(THqDataRecord) + bars * sizeof(RStockMinData)) / ticks;
    }
    state.ResumeTiming();
  }
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  state.counters["ticks"] = ticks;
  state.counters["minute_bars"] = bars;
  state.counters["heap_bytes_per_tick"] = bytes_per_tick;
  state.counters["floor_bytes_per_tick"] = floor_per_tick;
  state.counters["tick_store_bytes_per_tick"] = tick_bytes_per_tick;
  state.counters["peak_rss_MB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_TradingDay)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace qa
