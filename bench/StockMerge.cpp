// Merging a stock's history into its day list: 6,000 base records (about 25
// years of trading days) into an empty stock, in ascending and in random
// order, one by one and as one batch, against the floor of building the same
// sorted list directly; and 6,000 mid-term records into the days that exist.
//
// glibc returns the freed top of the heap to the system after each
// iteration by default, and the page faults of taking it back can cost more
// than the merge itself: the heap is set up as the programs set it up
// (platform/Heap.h), so the figures are the merge alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "core/Stock.h"
#include "platform/Heap.h"

namespace qa {
namespace {

constexpr int32_t kCode = 600519;
constexpr int kCount = 6000;

std::vector<RDataRecords_STK_ORG_K> BaseRecords(bool shuffled) {
  TuneHeapForLongRun();  // see the top of the file
  std::vector<RDataRecords_STK_ORG_K> recs(kCount);
  for (int i = 0; i < kCount; ++i) {
    RDataRecords_STK_ORG_K& r = recs[static_cast<size_t>(i)];
    r.code = kCode;
    r.date = 19900000 + (i / 240) * 10000 + (i % 240 / 20 + 1) * 100 + i % 20 + 1;
    r.base = {1000 + i, 1001 + i, 1002 + i, 1010 + i, 990 + i, 0, 100000 + i, 5000000 + i};
  }
  if (shuffled) std::shuffle(recs.begin(), recs.end(), std::mt19937(7));
  return recs;
}

void MergeBase(benchmark::State& state, bool shuffled) {
  const std::vector<RDataRecords_STK_ORG_K> recs = BaseRecords(shuffled);
  for (auto _ : state) {
    TStock stock("600519", 0);
    for (const auto& r : recs) stock.MergeOrgRecord(r, kSourceLocal);
    benchmark::DoNotOptimize(stock.LastDay());
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_MergeBaseAscending(benchmark::State& state) { MergeBase(state, false); }
void BM_MergeBaseRandom(benchmark::State& state) { MergeBase(state, true); }

// The same records handed over as one batch.
void MergeBaseBatch(benchmark::State& state, bool shuffled) {
  const std::vector<RDataRecords_STK_ORG_K> recs = BaseRecords(shuffled);
  for (auto _ : state) {
    TStock stock("600519", 0);
    benchmark::DoNotOptimize(stock.MergeOrgRecords(recs, kSourceLocal));
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_MergeBaseBatchAscending(benchmark::State& state) { MergeBaseBatch(state, false); }
void BM_MergeBaseBatchRandom(benchmark::State& state) { MergeBaseBatch(state, true); }

// The floor: the same sorted day list built directly, one heap record each.
void BM_BuildSortedListFloor(benchmark::State& state) {
  const std::vector<RDataRecords_STK_ORG_K> recs = BaseRecords(false);
  for (auto _ : state) {
    TDayList days;
    days.reserve(recs.size());
    for (const auto& r : recs) {
      auto d = std::make_unique<RDataRecord_STK_DAY>();
      d->code = r.code;
      d->key_date = r.date;
      d->base = r.base;
      d->source[kSrcBase] = kSourceLocal;
      days.push_back(std::move(d));
    }
    benchmark::DoNotOptimize(days.back().get());
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

// A section merged into existing days (the per-stock file after the block store).
void BM_MergeMidTermIntoExistingDays(benchmark::State& state) {
  const std::vector<RDataRecords_STK_ORG_K> base = BaseRecords(false);
  std::vector<RDataRecords_STK_ZX_K> zx(base.size());
  for (size_t i = 0; i < base.size(); ++i) {
    zx[i].code = kCode;
    zx[i].date = base[i].date;
    std::fill(std::begin(zx[i].values), std::end(zx[i].values), static_cast<int32_t>(i));
  }
  TStock stock("600519", 0);
  for (const auto& r : base) stock.MergeOrgRecord(r, kSourceLocal);
  uint8_t source = kSourceLocal;
  for (auto _ : state) {
    source = source == kSourceLocal ? kSourceServer : kSourceLocal;
    stock.ClearSection(day_kind::kZx);
    for (const auto& r : zx) stock.MergeZxRecord(r, source, false);
    benchmark::DoNotOptimize(stock.LastDay()->zx[0]);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

BENCHMARK(BM_MergeBaseAscending)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MergeBaseRandom)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MergeBaseBatchAscending)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MergeBaseBatchRandom)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildSortedListFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MergeMidTermIntoExistingDays)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qa
