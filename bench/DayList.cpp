// Day-list building over a long history: period bars (week, month) with
// ex-rights adjustment, adjustment alone, and a plain copy of the records as
// the floor every operation that makes a new list pays.
#include "core/DayList.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>
#include <random>
#include <vector>

#include "core/Period.h"

namespace qa {
namespace {

constexpr int kDays = 8000;

// kDays weekdays from 1994-01-03 on, a random walk with an ex-rights gap
// about every 250 days.
const TDayList& History() {
  static const TDayList days = [] {
    // Keep freed heap pages, as the heap of a long-running program does;
    // otherwise glibc hands the top of the heap back after every iteration
    // and the figures measure this machine's page faults.
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    mallopt(M_MMAP_THRESHOLD, 512 << 20);
    TDayList list;
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> step(-150, 150);
    std::uniform_int_distribution<int> gap(0, 249);
    static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int y = 1994, m = 1, d = 3, dow = 1;
    int32_t close = 10000;
    while (static_cast<int>(list.size()) < kDays) {
      if (dow <= 5) {
        auto r = std::make_unique<RDataRecord_STK_DAY>();
        r->code = 600000;
        r->key_date = y * 10000 + m * 100 + d;
        int32_t prev = close;
        if (gap(rng) == 0) prev = prev * 7 / 10;
        close = std::max(100, prev + step(rng));
        r->base = {prev, prev,    close,    std::max(prev, close) + 50, std::min(prev, close) - 50,
                   0,    1000000, 100000000};
        r->zx[1] = close;
        r->dx[2] = prev;
        list.push_back(std::move(r));
      }
      dow = dow % 7 + 1;
      const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
      if (++d > kMonthDays[m - 1] + (m == 2 && leap)) {
        d = 1;
        if (++m > 12) {
          m = 1;
          ++y;
        }
      }
    }
    return list;
  }();
  return days;
}

void BM_CopyDayRecords(benchmark::State& state) {
  const TDayList& days = History();
  for (auto _ : state) {
    TDayList copy;
    CopyDayRecords(days, copy, -1);
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetItemsProcessed(state.iterations() * kDays);
}
BENCHMARK(BM_CopyDayRecords)->Unit(benchmark::kMicrosecond);

// The bytes alone: the records copied into one flat block that is kept.
void BM_FlatCopy(benchmark::State& state) {
  const TDayList& days = History();
  std::vector<RDataRecord_STK_DAY> flat(days.size());
  for (auto _ : state) {
    for (size_t i = 0; i < days.size(); ++i) flat[i] = *days[i];
    benchmark::DoNotOptimize(flat.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kDays);
}
BENCHMARK(BM_FlatCopy)->Unit(benchmark::kMicrosecond);

// Args: period (1 week, 2 month), forward adjustment.
void BM_BuildPeriodList(benchmark::State& state) {
  const TDayList& days = History();
  const auto period = static_cast<uint8_t>(state.range(0));
  const bool forward = state.range(1) != 0;
  for (auto _ : state) {
    TDayList bars = BuildPeriodList(days, period, 0, forward, false, false);
    benchmark::DoNotOptimize(bars.data());
  }
  state.SetItemsProcessed(state.iterations() * kDays);
}
BENCHMARK(BM_BuildPeriodList)
    ->ArgNames({"period", "forward"})
    ->Args({kPeriodWeek, 0})
    ->Args({kPeriodWeek, 1})
    ->Args({kPeriodMonth, 0})
    ->Args({kPeriodMonth, 1})
    ->Unit(benchmark::kMicrosecond);

// The same bars made the long way: an adjusted copy, then the merge.
void BM_AdjustThenMerge(benchmark::State& state) {
  const TDayList& days = History();
  const auto period = static_cast<uint8_t>(state.range(0));
  for (auto _ : state) {
    TDayList adjusted, bars;
    AdjustExRights(days, adjusted, true, true);
    MergeDaysToPeriod(adjusted, bars, period, 0, false, 0);
    benchmark::DoNotOptimize(bars.data());
  }
  state.SetItemsProcessed(state.iterations() * kDays);
}
BENCHMARK(BM_AdjustThenMerge)
    ->ArgName("period")
    ->Arg(kPeriodWeek)
    ->Arg(kPeriodMonth)
    ->Unit(benchmark::kMicrosecond);

// Args: mode (0 forward, 1 backward proportional, 2 backward additive),
// fresh target (1) or a target of the same size whose records are reused (0).
void BM_AdjustExRights(benchmark::State& state) {
  const TDayList& days = History();
  const int mode = static_cast<int>(state.range(0));
  const bool fresh = state.range(1) != 0;
  TDayList reused;
  CopyDayRecords(days, reused, -1);
  for (auto _ : state) {
    if (fresh) {
      TDayList target;
      AdjustExRights(days, target, mode != 2, mode == 0);
      benchmark::DoNotOptimize(target.data());
    } else {
      AdjustExRights(days, reused, mode != 2, mode == 0);
      benchmark::DoNotOptimize(reused.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kDays);
}
BENCHMARK(BM_AdjustExRights)
    ->ArgNames({"mode", "fresh"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qa
