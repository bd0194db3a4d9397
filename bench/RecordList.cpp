// UpdateArray of 100,000 history records into an empty K-line list, in
// ascending and in random order, against floors on the same records: a plain
// copy, one heap copy per record, and a sort.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "core/KLineList.h"
#include "platform/Heap.h"

namespace {

using qa::RDataRecords_STK_ORG_K;

// The heap as the programs set it up (platform/Heap.h): freed pages are kept,
// so the figures do not pay this machine's page faults again every iteration.
const bool kHeapTuned = (qa::TuneHeapForLongRun(), true);

constexpr int kCount = 100000;

std::vector<RDataRecords_STK_ORG_K> MakeRecords(bool shuffled) {
  std::vector<RDataRecords_STK_ORG_K> v(kCount);
  for (int i = 0; i < kCount; ++i) {
    v[i] = {};
    v[i].code = 600000 + i / 2000;
    v[i].date = 20000101 + i % 2000;
    v[i].base.close = i;
  }
  if (shuffled) std::shuffle(v.begin(), v.end(), std::mt19937(42));
  return v;
}

void BM_UpdateArray(benchmark::State& state, bool shuffled) {
  const auto records = MakeRecords(shuffled);
  for (auto _ : state) {
    qa::TDataList_STK_ORG_K list;
    list.UpdateArray(records);
    benchmark::DoNotOptimize(list.Count());
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

// Update one record at a time: each out-of-order record is a binary search
// and a sorted insert that moves the pointers behind it.
void BM_UpdateOneByOne(benchmark::State& state, bool shuffled) {
  const auto records = MakeRecords(shuffled);
  for (auto _ : state) {
    qa::TDataList_STK_ORG_K list;
    for (const auto& r : records) list.Update(r);
    benchmark::DoNotOptimize(list.Count());
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

// The append-only floor: the same records copied as one block.
void BM_FloorMemcpy(benchmark::State& state) {
  const auto records = MakeRecords(false);
  std::vector<RDataRecords_STK_ORG_K> out(records.size());
  for (auto _ : state) {
    std::memcpy(out.data(), records.data(), records.size() * sizeof(RDataRecords_STK_ORG_K));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

// What the owning design costs at least: one heap copy per record.
void BM_FloorHeapCopies(benchmark::State& state) {
  const auto records = MakeRecords(false);
  for (auto _ : state) {
    std::vector<std::unique_ptr<RDataRecords_STK_ORG_K>> out;
    out.reserve(records.size());
    for (const auto& r : records) out.push_back(std::make_unique<RDataRecords_STK_ORG_K>(r));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

// The ordering floor for random input: std::sort of the records by code and date.
void BM_FloorSort(benchmark::State& state) {
  const auto records = MakeRecords(true);
  for (auto _ : state) {
    auto v = records;
    std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) {
      return a.code != b.code ? a.code < b.code : a.date < b.date;
    });
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

BENCHMARK_CAPTURE(BM_UpdateArray, Ascending, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_UpdateArray, Random, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_UpdateOneByOne, Random, true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorHeapCopies)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorSort)->Unit(benchmark::kMillisecond);

}  // namespace
