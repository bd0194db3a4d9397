// The grid engine's two hot paths on a 6,000-row stock list: sorting by a
// column of number texts (sort kind 1, as a header double-click does) and a
// full refill of 6,000 x 37 cells (as a list grid's FillData does on every
// quote notification). Floors: std::sort of the same 6,000 numbers as
// doubles, and copying the same 222,000 texts into a ready vector.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "views/GridEngine.h"

namespace {

using namespace qa;

constexpr int kRows = 6000;
constexpr int kCols = 37;

std::vector<double> Numbers() {
  std::mt19937 rng(42);
  std::uniform_real_distribution<double> d(-10, 10);
  std::vector<double> v(kRows);
  for (double& x : v) x = d(rng);
  return v;
}

std::vector<std::string> Texts(const std::vector<double>& numbers) {
  std::vector<std::string> t;
  char buf[32];
  for (double x : numbers) {
    std::snprintf(buf, sizeof buf, "%.2f", x);
    t.emplace_back(buf);
  }
  return t;
}

// Sorts column 3 of a grid of kRows rows, refilled before each pass (not
// timed) by fill(cell, row).
template <class Fill>
void RunSortBench(benchmark::State& state, Fill fill) {
  TGrid grid;
  grid.SetHeaderRows(1);
  grid.SetHeader(std::vector<std::string>(kCols, "列"));
  grid.SetRowCount(kRows + 1);
  for (auto _ : state) {
    state.PauseTiming();
    for (int r = 0; r < kRows; ++r) fill(*grid.GetGridCell(r, 3), r);
    state.ResumeTiming();
    grid.SortBy(3, kSortAscending);
    benchmark::DoNotOptimize(grid.GetGridCell(0, 3));
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_SortByKind1(benchmark::State& state) {
  const std::vector<std::string> texts = Texts(Numbers());
  RunSortBench(state, [&](TCellData& c, int r) {
    c.Text = texts[r];
    c.SortKind = 1;
  });
}
BENCHMARK(BM_SortByKind1)->Unit(benchmark::kMicrosecond);

// The same rows sorted by their Value (kind 2): the sort without the
// text-to-number conversion.
void BM_SortByKind2(benchmark::State& state) {
  const std::vector<double> numbers = Numbers();
  RunSortBench(state, [&](TCellData& c, int r) {
    c.Value = numbers[r];
    c.SortKind = 2;
  });
}
BENCHMARK(BM_SortByKind2)->Unit(benchmark::kMicrosecond);

void BM_SortFloor_StdSortDoubles(benchmark::State& state) {
  const std::vector<double> numbers = Numbers();
  std::vector<double> v;
  for (auto _ : state) {
    state.PauseTiming();
    v = numbers;
    state.ResumeTiming();
    std::sort(v.begin(), v.end());
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SortFloor_StdSortDoubles)->Unit(benchmark::kMicrosecond);

void BM_Refill(benchmark::State& state) {
  const std::vector<double> numbers = Numbers();
  const std::vector<std::string> texts = Texts(numbers);
  TGrid grid;
  grid.SetHeaderRows(1);
  grid.SetHeader(std::vector<std::string>(kCols, "列"));
  for (auto _ : state) {
    grid.SetRowCount(kRows + 1);
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kCols; ++c) {
        TCellData& cell = *grid.GetGridCell(r, c);
        cell.Text = texts[(r + c) % kRows];
        cell.Value = numbers[r];
        cell.SortKind = 2;
        cell.FontColor = 0xFF;
      }
    }
    benchmark::DoNotOptimize(grid.GetGridCell(kRows - 1, kCols - 1));
  }
  state.SetItemsProcessed(state.iterations() * kRows * kCols);
}
BENCHMARK(BM_Refill)->Unit(benchmark::kMicrosecond);

void BM_RefillFloor_CopyTexts(benchmark::State& state) {
  const std::vector<std::string> texts = Texts(Numbers());
  std::vector<std::string> cells(static_cast<size_t>(kRows) * kCols);
  for (auto _ : state) {
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kCols; ++c) cells[static_cast<size_t>(r) * kCols + c] = texts[(r + c) % kRows];
    }
    benchmark::DoNotOptimize(cells.data());
  }
  state.SetItemsProcessed(state.iterations() * kRows * kCols);
}
BENCHMARK(BM_RefillFloor_CopyTexts)->Unit(benchmark::kMicrosecond);

}  // namespace
