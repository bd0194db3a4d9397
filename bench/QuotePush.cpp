// A simulated trading day of real-time pushes through the quote stores, as
// the real-time reply runs them on the GUI thread: each push writes its
// records into the real-time store under one notification (folded by the
// nine minute caches and the five-minute store, with a view observer
// attached), then a tick per record into the tick store under one
// notification. The market has 5,014 stocks, all in the stores before the
// day is timed (the open's whole-market push runs outside the timing).
//
// One iteration is one day from 09:30 to 15:00:
//   BM_PushDay/changed:100       a push every 3 s (4,800 pushes) of 100
//                                stocks that traded, the market's codes in
//                                turn;
//   BM_PushDay/changed:5014      a push every 30 s (480 pushes) of the whole
//                                market, every stock traded;
//   BM_PushDayWholeMarketSent/changed:100
//                                a push every 30 s of the whole market of
//                                which 100 stocks traded; the others are
//                                sent again as they were (their ticks are
//                                refused as not newer);
//   BM_PushDayBusyResent/changed:100
//                                a push every 3 s of the same 200 busy
//                                stocks, 100 of them traded in turn and the
//                                other 100 sent again as they were: each
//                                busy stock gathers 2,400 ticks through the
//                                day, and a refused tick once cost a recount
//                                of all of them.
// Counters: push_us is the mean wall time of one push; first_hour_us and
// last_hour_us the mean over the pushes of the day's first and last hour
// (the same when a push costs the same through the day); max_push_us the
// slowest push of all the days run; median_push_us the median push of all
// the days and day_max_push_us the slowest push of a day, the mean over the
// days run.
//
// Floor: BM_PushDayFloor, the plain work of the same bytes over the same
// day: each pushed record copied into its stock's slot, its 40-byte tick
// appended to its stock's array, and one 72-byte bar written per minute
// cache.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "core/Observer.h"
#include "core/TradeTime.h"
#include "platform/Heap.h"
#include "quote/HqData.h"
#include "quote/MinData.h"
#include "quote/MinFeed.h"
#include "quote/QuoteStores.h"
#include "quote/RankingStores.h"
#include "quote/RealTimeData.h"

namespace qa {
namespace {

// The heap as the programs set it up (platform/Heap.h): freed pages are kept.
const bool kHeapTuned = (qa::TuneHeapForLongRun(), true);

constexpr int kMarket = 5014;
constexpr int32_t kDate = 20240102;
constexpr int kDaySeconds = 240 * 60;

// Codes of a whole market, in code order: Shenzhen 000001.., ChiNext
// 300001.., Shanghai 600000...
std::vector<RRealTimeRecord> Market() {
  std::vector<RRealTimeRecord> recs(kMarket);
  for (int i = 0; i < kMarket; ++i) {
    RRealTimeRecord& r = recs[static_cast<size_t>(i)];
    r.code = i < 2000 ? 1 + i : (i < 3300 ? 300001 + i - 2000 : 600000 + i - 3300);
    r.prev_close = 10000;
  }
  return recs;
}

// The record's next trade: a new price and more volume.
void Trade(RRealTimeRecord& r, int n) {
  r.last = 10000 + static_cast<int32_t>((n * 7 + r.code) % 200);
  r.high = std::max(r.high, r.last);
  r.low = r.low == 0 ? r.last : std::min(r.low, r.last);
  r.bids[0].price = r.last - 10;
  r.asks[0].price = r.last + 10;
  r.volume += 100 + r.code % 13;
  r.amount += int64_t{100} * r.last;
}

// hhnnss of second s of the trading day (0 = 09:30:00).
int32_t TimeOf(int s) { return TradeTimeShSz().MinuteIndexToTime(s / 60) + s % 60; }

// The stores as the program makes them, and the view that observes them.
struct Stores {
  TRealTimeData rt;
  THqData hq;
  TLastFiveMinuteHqData five{&rt};
  TMinFeed feed{&rt};
  std::vector<std::unique_ptr<TMinData>> caches;
  int repaints = 0;
  TObserver view{&rt, &hq};
  Stores() {
    for (int minutes : kMinDataMinutes) caches.push_back(std::make_unique<TMinData>(&rt, minutes, &feed));
    view.on_update_ = [this](TObserver*) { ++repaints; };
  }
  // One push, as the real-time reply stores it.
  void Push(int32_t time, const RRealTimeRecord* const* records, size_t n) {
    rt.SetActive(false);
    if (rt.Date() != kDate) rt.Clear();
    rt.SetDate(kDate);
    rt.SetTime(time);
    for (size_t i = 0; i < n; ++i) rt.Update(*records[i], false);
    rt.SetActive(true);
    hq.SetActive(false);
    for (size_t i = 0; i < n; ++i) (void)hq.UpdateFromRealTime(kDate, time, *records[i]);
    hq.SetActive(true);
  }
};

enum class TSent {
  kTraded,  // the traded stocks alone, the market's codes in turn
  kMarket,  // the whole market; the traded stocks the market's codes in turn
  kBusy,    // the same busy stocks (every 25th code), half of them traded in turn
};
constexpr int kBusyEvery = 25;

struct DayShape {
  int every;    // seconds between pushes
  int traded;   // stocks that traded in each push
  TSent sent;
};

void RunDay(benchmark::State& state, const DayShape shape) {
  std::vector<RRealTimeRecord> market = Market();
  std::vector<const RRealTimeRecord*> sent;
  sent.reserve(kMarket);
  const int pushes = kDaySeconds / shape.every;
  double first_hour = 0, last_hour = 0, all = 0, slowest = 0, day_max_sum = 0;
  int first_n = 0, last_n = 0, all_n = 0, days = 0;
  std::vector<double> times;  // every push of every day, for the median
  times.reserve(static_cast<size_t>(pushes) * 4);
  for (auto _ : state) {
    state.PauseTiming();
    auto stores = std::make_unique<Stores>();
    for (auto& r : market) {
      r.volume = r.amount = 0;
      r.high = r.low = 0;
      Trade(r, 0);
    }
    sent.clear();
    for (const auto& r : market) sent.push_back(&r);
    stores->Push(TimeOf(0), sent.data(), sent.size());  // the open fills the stores
    state.ResumeTiming();
    size_t turn = 0;
    double day_max = 0;
    for (int p = 1; p < pushes; ++p) {
      const int second = p * shape.every;
      sent.clear();
      if (shape.sent == TSent::kBusy) {
        for (int k = 0; k < 2 * shape.traded; ++k) {
          RRealTimeRecord& r = market[static_cast<size_t>(k) * kBusyEvery];
          if ((k + p) % 2 == 0) Trade(r, p);  // the other half is sent again as it was
          sent.push_back(&r);
        }
      } else {
        if (shape.sent == TSent::kMarket) {
          for (const auto& r : market) sent.push_back(&r);
        }
        for (int k = 0; k < shape.traded; ++k) Trade(market[(turn + static_cast<size_t>(k)) % kMarket], p);
        if (shape.sent == TSent::kTraded) {  // in code order, the part past the last code first
          const size_t end = turn + static_cast<size_t>(shape.traded);
          for (size_t i = 0; end > kMarket && i < end - kMarket; ++i) sent.push_back(&market[i]);
          for (size_t i = turn; i < std::min<size_t>(end, kMarket); ++i) sent.push_back(&market[i]);
        }
        turn = (turn + static_cast<size_t>(shape.traded)) % kMarket;
      }
      const auto t0 = std::chrono::steady_clock::now();
      stores->Push(TimeOf(second), sent.data(), sent.size());
      const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
      all += us;
      ++all_n;
      slowest = std::max(slowest, us);
      day_max = std::max(day_max, us);
      times.push_back(us);
      if (second < 3600) {
        first_hour += us;
        ++first_n;
      } else if (second >= kDaySeconds - 3600) {
        last_hour += us;
        ++last_n;
      }
    }
    state.PauseTiming();
    day_max_sum += day_max;
    ++days;
    benchmark::DoNotOptimize(stores->repaints);
    stores.reset();
    state.ResumeTiming();
  }
  state.counters["pushes"] = pushes - 1;
  state.counters["push_us"] = all / std::max(all_n, 1);
  state.counters["first_hour_us"] = first_hour / std::max(first_n, 1);
  state.counters["last_hour_us"] = last_hour / std::max(last_n, 1);
  state.counters["max_push_us"] = slowest;
  state.counters["day_max_push_us"] = day_max_sum / std::max(days, 1);
  if (!times.empty()) {
    auto mid = times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2);
    std::nth_element(times.begin(), mid, times.end());
    state.counters["median_push_us"] = *mid;
  }
  state.SetItemsProcessed(state.iterations() * (pushes - 1));
}

void BM_PushDay(benchmark::State& state) {
  const int changed = static_cast<int>(state.range(0));
  RunDay(state, {changed >= kMarket ? 30 : 3, changed, TSent::kTraded});
}
BENCHMARK(BM_PushDay)->ArgName("changed")->Arg(100)->Arg(kMarket)->Unit(benchmark::kMillisecond);

void BM_PushDayWholeMarketSent(benchmark::State& state) {
  RunDay(state, {30, static_cast<int>(state.range(0)), TSent::kMarket});
}
BENCHMARK(BM_PushDayWholeMarketSent)->ArgName("changed")->Arg(100)->Unit(benchmark::kMillisecond);

void BM_PushDayBusyResent(benchmark::State& state) {
  RunDay(state, {3, static_cast<int>(state.range(0)), TSent::kBusy});
}
BENCHMARK(BM_PushDayBusyResent)->ArgName("changed")->Arg(100)->Unit(benchmark::kMillisecond);

void BM_PushDayFloor(benchmark::State& state) {
  const int changed = static_cast<int>(state.range(0));
  const int every = changed >= kMarket ? 30 : 3;
  const int pushes = kDaySeconds / every;
  std::vector<RRealTimeRecord> market = Market();
  std::vector<RRealTimeRecord> kept(kMarket);
  std::vector<THqDataRecordArray> ticks(kMarket);
  std::vector<RStockMinData> bars(static_cast<size_t>(kMarket) * std::size(kMinDataMinutes));
  for (auto _ : state) {
    state.PauseTiming();
    for (auto& t : ticks) {
      t.clear();
      t.shrink_to_fit();
    }
    state.ResumeTiming();
    size_t turn = 0;
    for (int p = 1; p < pushes; ++p) {
      const int32_t time = TimeOf(p * every);
      for (int k = 0; k < changed; ++k) {
        const size_t i = (turn + static_cast<size_t>(k)) % kMarket;
        RRealTimeRecord& r = market[i];
        Trade(r, p);
        std::memcpy(&kept[i], &r, sizeof r);
        ticks[i].push_back(RealTimeToTick(r, kDate, time));
        for (size_t c = 0; c < std::size(kMinDataMinutes); ++c) {
          RStockMinData& bar = bars[i * std::size(kMinDataMinutes) + c];
          bar.code = r.code;
          bar.date = kDate;
          bar.time = time;
          bar.close = r.last;
          bar.volume = r.volume;
          bar.amount = r.amount;
        }
      }
      turn = (turn + static_cast<size_t>(changed)) % kMarket;
      benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(kept.data());
    benchmark::DoNotOptimize(bars.data());
  }
  state.counters["pushes"] = pushes - 1;
  state.SetItemsProcessed(state.iterations() * (pushes - 1));
}
BENCHMARK(BM_PushDayFloor)->ArgName("changed")->Arg(100)->Arg(kMarket)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qa
