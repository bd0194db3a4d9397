// DYWQ signal lists and overlays. Figures:
//   BM_MergeDywqRecords  merging 100,000 signal items (shuffled dates and
//                        times) into an empty minute-period list, one by one
//                        by the merge rule (binary search and insert)
//   BM_SortDywqRecords   std::sort of the same items by date and time: the
//                        floor of building that order at all
//   BM_PaintHighPoints   painting the high-point pane (50) with 2,000 visible
//                        bars, every one marked (ring and label)
//   BM_PaintCandles      the candle pane alone over the same bars
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "chart/CreateStockCalculate.h"
#include "chart/DrawItemZB.h"
#include "chart/StockCalculate.h"
#include "core/SignalList.h"
#include "platform/gfx/Fonts.h"
#include "quote/DywqRecords.h"
#include "signals/DywqOverlayPanes.h"
#include "tests/chart/PaneTestHost.h"

namespace {

using namespace qa;

constexpr int kRecords = 100000;
constexpr int kBars = 2000;

std::vector<RDataRecord_DYWQ_ZB_A> ShuffledItems() {
  std::vector<RDataRecord_DYWQ_ZB_A> items(kRecords);
  for (int i = 0; i < kRecords; ++i) {
    items[static_cast<size_t>(i)].ReportDate = 20000101 + i / 48;
    items[static_cast<size_t>(i)].ReportTime = 93000 + (i % 48) * 100;
    items[static_cast<size_t>(i)].SignalValue = 1 + i % 199;
  }
  std::mt19937 rng(7);
  std::shuffle(items.begin(), items.end(), rng);
  return items;
}

void BM_MergeDywqRecords(benchmark::State& state) {
  const std::vector<RDataRecord_DYWQ_ZB_A> items = ShuffledItems();
  for (auto _ : state) {
    TDataList_DYWQ_ZB_A list;
    list.DateType = 4;
    MergeDywqSignalRecords(list, items, false);
    benchmark::DoNotOptimize(list.Count());
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_MergeDywqRecords)->Unit(benchmark::kMillisecond);

void BM_SortDywqRecords(benchmark::State& state) {
  const std::vector<RDataRecord_DYWQ_ZB_A> items = ShuffledItems();
  for (auto _ : state) {
    std::vector<RDataRecord_DYWQ_ZB_A> copy = items;
    std::sort(copy.begin(), copy.end(), [](const RDataRecord_DYWQ_ZB_A& a, const RDataRecord_DYWQ_ZB_A& b) {
      return a.ReportDate != b.ReportDate ? a.ReportDate < b.ReportDate : a.ReportTime < b.ReportTime;
    });
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_SortDywqRecords)->Unit(benchmark::kMillisecond);

TDayList MarkedBars() {
  TDayList list;
  for (int i = 0; i < kBars; ++i) {
    auto d = std::make_unique<RDataRecord_STK_DAY>();
    d->code = 600000;
    d->key_date = d->date = 20000101 + i;
    const int32_t wave = static_cast<int32_t>(1000 * ((i * 37) % 100) / 100);
    d->base.open = 10000 + wave;
    d->base.close = 10200 + wave;
    d->base.high = 10400 + wave;
    d->base.low = 9800 + wave;
    d->base.prev_close = 10000 + wave;
    d->base.volume = 1000;
    d->gdd_day[0] = 1 + i % 199;
    list.push_back(std::move(d));
  }
  return list;
}

void PaintPane(benchmark::State& state, int id) {
  RegisterPaneDrawItems();
  InstallDywqOverlayPanes();
  SetStableFontMetrics(true);
  const TDayList bars = MarkedBars();
  testing_pane::TestHost host(2400, 800);
  host.params_.DywqShowFlags[1] = true;  // labels
  host.source_.Data.Bars = &bars;
  host.source_.Data.StockCode = "600000";
  std::unique_ptr<TStockCalculate> pane = CreateStockCalculate(host, id);
  host.pane_ = pane.get();
  host.LayoutObject().SetVisibleCount(host, kBars);
  host.LayoutObject().EnsureRange(host, pane->DisplayedBars());
  pane->Paint();
  for (auto _ : state) pane->Paint();
  state.counters["visible"] = host.LayoutObject().VisibleCount();
}

void BM_PaintHighPoints(benchmark::State& state) { PaintPane(state, 50); }
BENCHMARK(BM_PaintHighPoints)->Unit(benchmark::kMillisecond);

void BM_PaintCandles(benchmark::State& state) { PaintPane(state, 0); }
BENCHMARK(BM_PaintCandles)->Unit(benchmark::kMillisecond);

}  // namespace
