// The price distribution of a day of 4,800 ticks (filled and sorted by
// price, as the distribution page does on every tick update) against the
// floor of one pass over the same ticks; and nine three-pane K-line panels
// (a multi-stock view of 3 x 3) reloading their stocks of 600 day bars after
// a quote change, with and without painting, against the floor of one pass
// over every shown chart's bars.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "chart/StockImage.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "platform/Clock.h"
#include "platform/Loop.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Screen.h"
#include "quote/HqData.h"
#include "quote/LogicCaches.h"
#include "views/StockGraphFxtx.h"

namespace qa {
namespace {

constexpr int kTicks = 4800;
constexpr int kPanels = 9;
constexpr int kPanes = 3;
constexpr int kBars = 600;

// One tick every 3 seconds of a session, prices within +-1 yuan in fen.
const TStockHqData& DistributionTicks() {
  static THqData hq;
  static const TStockHqData* store = [] {
    int64_t volume = 0;
    int t = 93000;
    uint32_t seed = 7;
    for (int i = 0; i < kTicks; ++i) {
      seed = seed * 1103515245u + 12345u;
      THqDataRecord tick;
      tick.code = 600000;
      tick.date = 20240105;
      tick.time = t;
      tick.price = 10000 + static_cast<int32_t>((seed >> 16) % 201) * 10 - 1000;
      volume += 100 + (seed >> 8) % 5000;
      tick.volume = volume;
      tick.amount = volume * 10;
      tick.bid = tick.price - ((seed >> 4) % 2 == 0 ? 10 : 0);
      tick.ask = tick.bid + 10;
      (void)hq.Update(tick, 10000, false, false);
      t += 3;
      if (t % 100 >= 60) t += 40;
      if (t % 10000 >= 6000) t += 4000;
    }
    return hq.FindByCode(600000);
  }();
  return *store;
}

void BM_DistributionFillSort(benchmark::State& state) {
  const TStockHqData& store = DistributionTicks();
  TStockData_FJTJ distribution;
  for (auto _ : state) {
    distribution.Build(store);
    distribution.SortByPrice();
    benchmark::DoNotOptimize(distribution.List().Count());
  }
  state.counters["levels"] = distribution.List().Count();
}
BENCHMARK(BM_DistributionFillSort);

void BM_DistributionFloor(benchmark::State& state) {
  const TStockHqData& store = DistributionTicks();
  THqDataRecordArray ticks;
  for (auto _ : state) {
    store.GetTicks(ticks);
    int64_t sum = 0;
    for (const THqDataRecord& tick : ticks) sum += tick.volume ^ tick.price;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_DistributionFloor);

// Nine panels on a shown form, each bound to its own stock.
struct PanelRig {
  FakeClock clock{0, 1000};
  ScopedClock scoped{clock};
  MessageLoop loop;
  TScreen screen{1400, 900};
  TForm form{&screen};
  std::vector<TStockGraph_FXTX*> panels;

  PanelRig() {
    form.SetBounds(0, 0, 1350, 900);
    form.Show();
    for (int p = 0; p < kPanels; ++p) {
      const int32_t code = 600000 + p;
      TStock* stock = GetStockManager().AddStockByCode(code, "S", 0);
      int32_t close = 10000;
      uint32_t seed = static_cast<uint32_t>(code);
      for (int i = 0; i < kBars; ++i) {
        seed = seed * 1103515245u + 12345u;
        RDataRecord_STK_DAY* day = stock->AppendDay(code, 20200000 + (1 + i / 28 % 12) * 100 + 1 + i % 28 + i / 336 * 10000);
        if (day == nullptr) continue;
        const int32_t prev = close;
        close = std::max(100, prev + static_cast<int32_t>((seed >> 16) % 301) - 150);
        day->base.prev_close = prev;
        day->base.open = prev;
        day->base.close = close;
        day->base.high = std::max(prev, close) + 30;
        day->base.low = std::max(std::min(prev, close) - 30, 1);
        day->base.volume = 100000 + (seed >> 8) % 900000;
        day->base.amount = day->base.volume * close / 1000;
      }
      TStockGraph_FXTX& panel = form.Add<TStockGraph_FXTX>();
      panel.SettingsItem().SetEnabled(false);
      panel.SetBounds((p % 3) * 450, (p / 3) * 300, 450, 300);
      panel.Setup(kPanes);
      panel.StockItem().BindCode(FormatCode6(code));
      panels.push_back(&panel);
    }
  }
  ~PanelRig() {
    while (form.ControlCount() > 0) std::unique_ptr<TControl> gone = form.RemoveControl(form.Controls(0));
    GetStockManager().ClearStocks();
  }
};

void BM_NinePanelsReload(benchmark::State& state) {
  PanelRig rig;
  for (auto _ : state) {
    for (TStockGraph_FXTX* panel : rig.panels) panel->StockItem().Reload();
  }
}
BENCHMARK(BM_NinePanelsReload)->Unit(benchmark::kMillisecond);

// The same without painting: the panes take the bars and compute.
void BM_NinePanelsReloadNoPaint(benchmark::State& state) {
  PanelRig rig;
  for (auto _ : state) {
    BeginSuspendChartRedraws();
    for (TStockGraph_FXTX* panel : rig.panels) panel->StockItem().Reload();
    EndSuspendChartRedraws();
  }
}
BENCHMARK(BM_NinePanelsReloadNoPaint)->Unit(benchmark::kMillisecond);

void BM_NinePanelsFloor(benchmark::State& state) {
  PanelRig rig;
  for (auto _ : state) {
    int64_t sum = 0;
    for (TStockGraph_FXTX* panel : rig.panels) {
      for (TStockImage* chart : panel->ShownCharts()) {
        const TDayList* bars = chart->Bars();
        if (bars == nullptr) continue;
        for (const auto& bar : *bars) sum += bar->base.close;
      }
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_NinePanelsFloor)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qa
