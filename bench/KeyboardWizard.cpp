// The keyboard wizard over 12,000 stocks: typing "6" (digits: the commands,
// then every code that starts or ends with 6, about half the market) and
// "ZGPA" (letters: the pinyin initials of every name), against the floor of
// one pass over the stocks comparing their code texts with the typed text.
// The lines are reused from one call to the next, as the wizard does while
// the user types.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "core/SampleStockList.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "platform/Heap.h"
#include "quote/KeyboardWizard.h"

namespace qa {
namespace {

constexpr int kStocks = 12000;

void EnsureStocks() {
  TStockManager& m = GetStockManager();
  if (m.Count() >= kStocks) return;
  TuneHeapForLongRun();
  m.ClearStocks();
  for (const TSampleStock& s : MakeSampleStocks(kStocks, 1)) m.AddStockByCode(s.code, s.name, 0);
  m.AddStockByCode(601318, "中国平安", 0);
}

void BM_FillKeyboardWizard(benchmark::State& state, std::string_view text) {
  EnsureStocks();
  TWizardLines lines;
  for (auto _ : state) {
    FillKeyboardWizard(lines, text, false);
    benchmark::DoNotOptimize(lines.count);
  }
  state.counters["lines"] = static_cast<double>(lines.count);
  state.counters["stocks"] = GetStockManager().Count();
}
BENCHMARK_CAPTURE(BM_FillKeyboardWizard, digits_6, std::string_view("6"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FillKeyboardWizard, letters_ZGPA, std::string_view("ZGPA"))->Unit(benchmark::kMicrosecond);

// Floor: one pass comparing each code text with the typed text (starts or
// ends), counting the matches.
void BM_FloorCompareCodeTexts(benchmark::State& state, std::string_view text) {
  EnsureStocks();
  size_t matches = 0;
  for (auto _ : state) {
    matches = 0;
    for (const auto& stock : GetStockManager().Stocks()) {
      const std::string_view code = stock->CodeText();
      if (text.size() <= code.size() && (code.starts_with(text) || code.ends_with(text))) ++matches;
    }
    benchmark::DoNotOptimize(matches);
  }
  state.counters["matches"] = static_cast<double>(matches);
}
BENCHMARK_CAPTURE(BM_FloorCompareCodeTexts, digits_6, std::string_view("6"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FloorCompareCodeTexts, letters_ZGPA, std::string_view("ZGPA"))->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qa
