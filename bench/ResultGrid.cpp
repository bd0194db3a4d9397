// The result windows' grid fill: FillGrid of 5,000 result rows (code text
// and stock name looked up per row, date, period name) into the base's
// five-column grid of a headless window. Floor: copying the same 5,000 x 4
// ready cell texts into a table of strings, as the least a fill must do.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/Period.h"
#include "core/StockManager.h"
#include "platform/Loop.h"
#include "platform/gfx/Screen.h"
#include "results/FrmJG.h"
#include "views/StockGrid.h"

namespace {

using namespace qa;

constexpr int kRows = 5000;

class BenchWindow : public results::TFrmJG {
 public:
  explicit BenchWindow(TScreen* screen) : TFrmJG(screen) {}
  bool RequestData() override { return false; }
  void GetRecords(int32_t date, results::RDataRecords_TS_& rows) override {
    rows.resize(kRows);
    for (int i = 0; i < kRows; ++i) rows[i] = {date, 600000 + i, static_cast<uint8_t>(i % 3)};
  }
};

void MakeStocks() {
  static bool made = false;
  if (made) return;
  made = true;
  for (int i = 0; i < kRows; ++i) (void)GetStockManager().AddStockByCode(600000 + i, "股票" + std::to_string(i), 0);
}

void BM_FillGrid5000(benchmark::State& state) {
  MakeStocks();
  MessageLoop loop;
  TScreen screen(1280, 800);
  BenchWindow form(&screen);
  form.Create();
  for (auto _ : state) {
    form.FillGrid(20240628);
    benchmark::DoNotOptimize(form.Grid()->GetRowCount());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_FillGrid5000)->Unit(benchmark::kMillisecond);

void BM_CopyCells5000(benchmark::State& state) {
  std::vector<std::string> ready;
  for (int i = 0; i < kRows; ++i) {
    ready.push_back(std::to_string(600000 + i));
    ready.push_back("股票" + std::to_string(i));
    ready.push_back("20240628");
    ready.push_back(std::string(PeriodShortName(static_cast<uint8_t>(i % 3))));
  }
  std::vector<std::string> table(ready.size());
  for (auto _ : state) {
    for (size_t k = 0; k < ready.size(); ++k) table[k] = ready[k];
    benchmark::DoNotOptimize(table.data());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_CopyCells5000)->Unit(benchmark::kMillisecond);

}  // namespace
