// The main window's typed-code list over 20,000 stocks as the user types a
// code one character at a time ("6" ... "600000"): the wizard's lines are
// filled and put into the list box, which is shown above the status area.
// Against the floor of one pass over the stocks comparing their code texts
// with the typed text.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "core/SampleStockList.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "platform/Heap.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/Screen.h"
#include "quote/KeyboardWizard.h"

namespace qa {
namespace {

constexpr int kTypedCodesStocks = 20000;
constexpr std::string_view kTypedCodesText = "600000";

void TypedCodesEnsureStocks() {
  TStockManager& m = GetStockManager();
  if (m.Count() >= kTypedCodesStocks) return;
  TuneHeapForLongRun();
  m.ClearStocks();
  for (const TSampleStock& s : MakeSampleStocks(kTypedCodesStocks, 1)) m.AddStockByCode(s.code, s.name, 0);
}

void BM_TypedCodeList(benchmark::State& state) {
  TypedCodesEnsureStocks();
  const std::string_view text = kTypedCodesText.substr(0, static_cast<size_t>(state.range(0)));
  TScreen screen(1280, 800);
  TForm form(&screen);
  form.SetBounds(0, 0, 1024, 740);
  TListBox& list = form.Add<TListBox>();
  list.SetBounds(800, 0, 220, 300);
  form.Show();
  for (auto _ : state) {
    UpdateWizardList(list, text, 700);
    benchmark::DoNotOptimize(list.Items().Count());
  }
  state.counters["lines"] = list.Items().Count();
}
BENCHMARK(BM_TypedCodeList)->DenseRange(1, 6)->Unit(benchmark::kMicrosecond);

// Floor: one pass comparing each code text with the typed text (starts or
// ends), counting the matches.
void BM_TypedCodesFloor(benchmark::State& state) {
  TypedCodesEnsureStocks();
  const std::string_view text = kTypedCodesText.substr(0, static_cast<size_t>(state.range(0)));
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
BENCHMARK(BM_TypedCodesFloor)->DenseRange(1, 6)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qa
