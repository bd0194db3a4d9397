// Filtering and sorting 20,000 signal rows newest first, as the result
// windows do, against the floor: std::sort of the same rows by date alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "core/RecordTypes.h"
#include "quote/DywqRecords.h"

namespace {

// Builds one repeatable set of signal rows and times three jobs on it: filtering then sorting,
// sorting alone, and a plain sort by date. The generator's seed is fixed, so each benchmark gets
// the same rows in the same order and the times can be compared. About a quarter of the rows have
// their first code, 600000 to 603999, replaced by one from 900900 to 900949, which gives the
// filter something to drop.
std::vector<qa::RDataRecord_DYWQ_ZB> Rows(size_t n) {
  std::mt19937 rng(7);
  std::vector<qa::RDataRecord_DYWQ_ZB> rows(n);
  const uint8_t periods[] = {0, 1, 2, 3, 5, 13};
  for (auto& r : rows) {
    r.StockCode = static_cast<int32_t>(600000 + rng() % 4000);
    if (rng() % 4 == 0) r.StockCode = 900900 + static_cast<int32_t>(rng() % 50);  // B shares, filtered out
    r.ReportDate = 20240101 + static_cast<int32_t>(rng() % 28);
    r.ReportTime = 93000 + static_cast<int32_t>(rng() % 60000);
    r.DateType = periods[rng() % 6];
    r.DateDays = r.DateType == 3 ? 30 : 0;
    r.SignalValue = 1 + static_cast<int32_t>(rng() % 3);
    r.SignalSign = static_cast<uint8_t>(1 + rng() % 2);
  }
  return rows;
}

void BM_FilterAndSortNewestFirst(benchmark::State& state) {
  const auto rows = Rows(20000);
  for (auto _ : state) {
    auto kept = qa::FilterDywqRecordsByStock(1, rows);
    qa::SortDywqRecords(kept, true);
    benchmark::DoNotOptimize(kept.data());
  }
  state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(BM_FilterAndSortNewestFirst)->Unit(benchmark::kMicrosecond);

void BM_SortOnly(benchmark::State& state) {
  const auto rows = Rows(20000);
  for (auto _ : state) {
    state.PauseTiming();
    // The sort works in place, so each pass needs a fresh unsorted copy; without it, later passes
    // would time rows already in order.
    auto copy = rows;
    state.ResumeTiming();
    qa::SortDywqRecords(copy, true);
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_SortOnly)->Unit(benchmark::kMicrosecond);

// The floor: the same array sorted by date alone.
void BM_FloorStdSortByDate(benchmark::State& state) {
  const auto rows = Rows(20000);
  for (auto _ : state) {
    state.PauseTiming();
    auto copy = rows;
    state.ResumeTiming();
    // With 28 dates for 20,000 rows, some 700 rows share each date and end in no set order.
    std::sort(copy.begin(), copy.end(), [](const qa::RDataRecord_DYWQ_ZB& a, const qa::RDataRecord_DYWQ_ZB& b) {
      return a.ReportDate > b.ReportDate;
    });
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_FloorStdSortByDate)->Unit(benchmark::kMicrosecond);

}  // namespace

