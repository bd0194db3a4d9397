// The texts a quote list writes on every push: a price in thousandths as
// "%.2f" (FormatFixed), for 1,000 prices of a market. Against the floor of
// the standard library's own fixed conversion of the same doubles, which
// rounds the binary value and so differs from the list's digits on ties.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Conventions.h"

namespace qa {
namespace {

std::vector<double> Prices() {
  std::vector<double> prices;
  uint64_t seed = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < 1000; ++i) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    prices.push_back(static_cast<double>(1000 + (seed >> 33) % 200000) / 1000);  // 1.000 .. 200.999
  }
  return prices;
}

void BM_PriceTextFormatFixed(benchmark::State& state) {
  const std::vector<double> prices = Prices();
  size_t bytes = 0;
  for (auto _ : state) {
    for (double p : prices) {
      const std::string text = conv::FormatFixed(p, 2);
      bytes += text.size();
    }
  }
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(prices.size()));
}
BENCHMARK(BM_PriceTextFormatFixed);

void BM_PriceTextFloor_ToChars(benchmark::State& state) {
  const std::vector<double> prices = Prices();
  size_t bytes = 0;
  for (auto _ : state) {
    for (double p : prices) {
      char buf[32];
      const auto r = std::to_chars(buf, buf + sizeof buf, p, std::chars_format::fixed, 2);
      const std::string text(buf, r.ptr);
      bytes += text.size();
    }
  }
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(prices.size()));
}
BENCHMARK(BM_PriceTextFloor_ToChars);

}  // namespace
}  // namespace qa
