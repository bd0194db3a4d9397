// ConditionGroupsHold over 5,000 stocks x 250 bars x 4 groups of 23 lines,
// in the worst case: every line is active (position, rising trend and a
// threshold) and every group holds, so nothing is cut short. The series of
// 100 stocks are reused 50 times each. Floor: reading the same values once
// (the 23 values of each group's bar, summed).
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "core/MeridianConditions.h"

namespace {

constexpr int kStocks = 5000;
constexpr int kDistinct = 100;
constexpr int kBars = 250;
constexpr int kLines = qa::kFixedConditionLines;

// Line i of stock s: i + s / 1000 + bar / 10000: ordered by line, rising.
std::vector<qa::TValueSeries> MakeSeries() {
  std::vector<qa::TValueSeries> all(kDistinct);
  for (int s = 0; s < kDistinct; ++s) {
    all[s].resize(kLines);
    for (int i = 0; i < kLines; ++i) {
      all[s][i].resize(kBars);
      for (int b = 0; b < kBars; ++b) all[s][i][b] = i + s / 1000.0 + b / 10000.0;
    }
  }
  return all;
}

std::array<qa::RDataRecord_ZWX_DLYSS_ZDY, 4> MakeGroups() {
  std::array<qa::RDataRecord_ZWX_DLYSS_ZDY, 4> groups;
  for (auto& g : groups) {
    g.on = true;
    g.lines.resize(kLines);
    for (int i = 0; i < kLines; ++i) {
      g.lines[i] = {};
      g.lines[i].position = i + 1;
      g.lines[i].trend = 1;
      g.lines[i].comparison = 1;
      g.lines[i].threshold = -1;
    }
  }
  return groups;
}

void BM_ConditionGroupsHold(benchmark::State& state) {
  const auto series = MakeSeries();
  const auto groups = MakeGroups();
  for (auto _ : state) {
    int64_t held = 0;
    for (int s = 0; s < kStocks; ++s) {
      const qa::TValueSeries& v = series[s % kDistinct];
      for (int b = 0; b < kBars; ++b) held += qa::ConditionGroupsHold(v, b, groups);
    }
    if (held != int64_t{kStocks} * (kBars - 4)) state.SkipWithError("unexpected result");
    benchmark::DoNotOptimize(held);
  }
  state.SetItemsProcessed(state.iterations() * kStocks * kBars);
}

void BM_FloorReadValues(benchmark::State& state) {
  const auto series = MakeSeries();
  for (auto _ : state) {
    double sum = 0;
    for (int s = 0; s < kStocks; ++s) {
      const qa::TValueSeries& v = series[s % kDistinct];
      for (int b = 0; b < kBars; ++b) {
        for (int g = 0; g < 4 && b - g >= 0; ++g) {
          for (int i = 0; i < kLines; ++i) sum += v[i][b - g];
        }
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kStocks * kBars);
}

BENCHMARK(BM_ConditionGroupsHold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorReadValues)->Unit(benchmark::kMillisecond);

}  // namespace
