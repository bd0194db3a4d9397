// One real-time reply of 8,000 records through the quote stores, as the
// reply handler runs it on the GUI thread: the real-time store's batch (one
// notification, folded by the nine minute caches and the five-minute store,
// with a view observer attached) and a tick per record into the tick store.
// The first reply fills the stores before the timing; each iteration is the
// next reply, three seconds later, so the stores grow as they do during a
// trading day (ticks are appended, minute bars fold). bench/QuotePush.cpp has the
// whole day.
//
// Floors: copying the 8,000 kept records (memcpy), and the real-time store's
// batch alone.
#include <benchmark/benchmark.h>

#include <cstring>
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

// The heap as the programs set it up (platform/Heap.h): freed pages are kept,
// so the figures do not pay this machine's page faults again every iteration.
const bool kHeapTuned = (qa::TuneHeapForLongRun(), true);

constexpr int kRecords = 8000;
constexpr int32_t kDate = 20240102;

// Codes of a whole market: Shanghai 600000.., Shenzhen 000001.., ChiNext 300001...
std::vector<RRealTimeRecord> Records() {
  std::vector<RRealTimeRecord> recs(kRecords);
  for (int i = 0; i < kRecords; ++i) {
    RRealTimeRecord& r = recs[static_cast<size_t>(i)];
    r.code = i < 3000 ? 1 + i : (i < 4500 ? 300001 + i - 3000 : 600000 + i - 4500);
    r.prev_close = 10000;
  }
  return recs;  // in code order, as the server sends them
}

// Moves the records to reply n: new prices and higher day volumes.
void Advance(std::vector<RRealTimeRecord>& recs, int n) {
  for (size_t i = 0; i < recs.size(); ++i) {
    RRealTimeRecord& r = recs[i];
    r.last = 10000 + static_cast<int32_t>((n * 7 + i) % 200);
    r.bids[0].price = r.last - 10;
    r.asks[0].price = r.last + 10;
    r.volume = 100 + int64_t{n} * 50 + static_cast<int64_t>(i % 13);
    r.amount = r.volume * r.last;
  }
}

int32_t TimeOf(int n) {
  int t = TradeTimeShSz().MinuteIndexToTime((n * 3 / 60) % 240);
  return t + (n * 3) % 60;
}

void BM_Floor_CopyRecords(benchmark::State& state) {
  std::vector<RRealTimeRecord> recs = Records();
  std::vector<RRealTimeRecord> dst(recs.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), recs.data(), recs.size() * sizeof(RRealTimeRecord));
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_Floor_CopyRecords);

void BM_RealTimeStoreOnly(benchmark::State& state) {
  std::vector<RRealTimeRecord> recs = Records();
  TRealTimeData rt;
  int n = 0;
  auto reply = [&] {
    Advance(recs, ++n);
    rt.SetDate(kDate);
    rt.SetTime(TimeOf(n));
    rt.SetActive(false);
    for (const auto& r : recs) rt.Update(r, false);
    rt.SetActive(true);
  };
  reply();  // the first fill, untimed
  for (auto _ : state) reply();
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_RealTimeStoreOnly)->Unit(benchmark::kMicrosecond);

void BM_RealTimeUpdate(benchmark::State& state) {
  std::vector<RRealTimeRecord> recs = Records();
  TRealTimeData rt;
  THqData hq;
  TLastFiveMinuteHqData five(&rt);
  std::vector<std::unique_ptr<TMinData>> caches;
  for (int minutes : kMinDataMinutes) caches.push_back(std::make_unique<TMinData>(&rt, minutes));
  int repaints = 0;
  TObserver view(&rt, &hq);
  view.on_update_ = [&](TObserver*) { ++repaints; };
  int n = 0;
  auto reply = [&] {
    Advance(recs, ++n);
    const int32_t time = TimeOf(n);
    rt.SetDate(kDate);
    rt.SetTime(time);
    rt.SetActive(false);
    for (const auto& r : recs) rt.Update(r, false);
    rt.SetActive(true);
    hq.SetActive(false);
    for (const auto& r : recs) hq.UpdateFromRealTime(kDate, time, r);
    hq.SetActive(true);
  };
  reply();  // the first fill, untimed
  for (auto _ : state) reply();
  benchmark::DoNotOptimize(repaints);
  state.SetItemsProcessed(state.iterations() * kRecords);
  state.counters["minute_caches"] = static_cast<double>(caches.size());
}
BENCHMARK(BM_RealTimeUpdate)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qa
