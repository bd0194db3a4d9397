// One real-time push of 100 stocks into the shown real-time list of 5,000
// stocks (37 columns, on a 1280 x 800 form): the store's batch of 100
// records, its notification to the list, and the form's repaint of what it
// damaged, as the program runs them on the GUI thread (the store's other
// observers are left out).
//  - BM_ListPush100: the list as it runs now (the pushed rows marked, the
//    shown ones written again and repainted);
//  - BM_ListPush100Shown: the worst case, all 100 pushed stocks on screen
//    (the 30-odd rows shown, each pushed three times in the batch);
//  - BM_ListPush100ShownRead: as Shown, then every cell of the shown rows
//    read (an export or a sort after each push writes what the push left
//    for later: the columns off screen);
//  - BM_ListPush100WholeRefill: what a push cost before, every row written
//    again and the whole grid repainted;
//  - BM_ListPushMarket: a push of every one of the 5,000 stocks, as the
//    whole market's push at the open or a busy minute brings it, and the
//    window's one repaint of every shown row.
// Floor: formatting 100 rows (32 number formats each into a ready row).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/Stock.h"
#include "core/StockCode.h"
#include "platform/Heap.h"
#include "platform/Loop.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Screen.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "views/GridData.h"
#include "views/GridDrawEx.h"
#include "views/RealTimeGrid.h"

namespace {

using namespace qa;

const bool kHeapTuned = (qa::TuneHeapForLongRun(), true);

constexpr int kStocks = 5000;
constexpr int kPushed = 100;

RRealTimeRecord QuoteOf(int32_t code, int n) {
  RRealTimeRecord q;
  q.code = code;
  q.prev_close = 10000;
  q.open = 10100;
  q.high = 10600;
  q.low = 9500;
  q.last = 9800 + (code * 7 + n * 13) % 700;
  for (int k = 0; k < 5; ++k) {
    q.bids[k] = {q.last - 10 * (k + 1), 100 * (k + 1) + n % 50};
    q.asks[k] = {q.last + 10 * (k + 1), 120 * (k + 1)};
  }
  q.volume = 1234500 + int64_t{n} * 300 + code % 97;
  q.amount = q.volume * q.last / 100;
  return q;
}

struct PushBench {
  MessageLoop loop;
  TScreen screen{1280, 800};
  TForm form{&screen};
  std::vector<std::unique_ptr<TStock>> stocks;
  TStockPtrList list;
  TStockRealTimeGrid grid;
  std::mt19937 rng{5};
  int n = 0;

  PushBench() {
    (void)kHeapTuned;
    GetRealTimeData().SetActive(false);  // the first quotes: one notification
    for (int i = 0; i < kStocks; ++i) {
      stocks.push_back(TStock::CreateByCode(600000 + i, 0));
      stocks.back()->SetName("股票" + std::to_string(i));
      list.push_back(stocks.back().get());
      GetRealTimeData().Update(QuoteOf(600000 + i, 0), false);
    }
    GetRealTimeData().SetActive(true);
    form.SetBounds(0, 0, 1280, 800);
    grid.SetParent(&form);
    grid.SetAlign(TAlign::kClient);
    form.Show();
    grid.SetStockList(&list);
    form.UpdateSurface();
    // The list alone: the store's other observers (the nine minute caches
    // fold every record on each push) are measured in RealTimeUpdate.
    TRealTimeData& store = GetRealTimeData();
    for (size_t i = store.ObserverCount(); i-- > 0;) {
      if (store.ObserverAt(i) != &grid) store.Detach(store.ObserverAt(i));
    }
  }
  ~PushBench() { FreeQuoteStores(); }

  // One batch of every stock's record.
  void PushAll() {
    ++n;
    TRealTimeData& store = GetRealTimeData();
    store.SetActive(false);
    for (int i = 0; i < kStocks; ++i) store.Update(QuoteOf(600000 + i, n), false);
    store.SetActive(true);
  }

  // One batch of 100 records: random stocks, or the shown ones.
  void Push(bool shown_only) {
    ++n;
    TRealTimeData& store = GetRealTimeData();
    store.SetActive(false);
    const int top = grid.GetGridControl()->TopRow() - 1;
    const int shown = grid.GetGridControl()->VisibleRowCount();
    for (int k = 0; k < kPushed; ++k) {
      const int i = shown_only ? top + k % shown : static_cast<int>(rng() % kStocks);
      store.Update(QuoteOf(600000 + i, n), false);
    }
    store.SetActive(true);
  }
};

void BM_ListPush100(benchmark::State& state) {
  PushBench b;
  for (auto _ : state) {
    b.Push(false);
    b.form.UpdateSurface();
  }
  state.counters["rows_out_of_date"] = b.grid.OutOfDateRowCount();
  state.SetItemsProcessed(state.iterations() * kPushed);
}
BENCHMARK(BM_ListPush100)->Unit(benchmark::kMicrosecond);

void BM_ListPush100Shown(benchmark::State& state) {
  PushBench b;
  for (auto _ : state) {
    b.Push(true);
    b.form.UpdateSurface();
  }
  // The columns on screen: a pushed row on screen is written in these.
  const TDrawGridEx& g = *b.grid.GetGridControl();
  int shown = 0;
  for (int col = 0; col < g.ColCount(); ++col) shown += g.CellRect(col, 0).right > g.CellRect(col, 0).left;
  state.counters["columns_shown"] = shown;
  state.SetItemsProcessed(state.iterations() * kPushed);
}
BENCHMARK(BM_ListPush100Shown)->Unit(benchmark::kMicrosecond);

void BM_ListPush100ShownRead(benchmark::State& state) {
  PushBench b;
  const TGridData& cells = b.grid.Cells;
  for (auto _ : state) {
    b.Push(true);
    b.form.UpdateSurface();
    const int top = b.grid.GetGridControl()->TopRow() - 1;
    for (int r = top; r < top + b.grid.GetGridControl()->VisibleRowCount(); ++r) {
      for (int c = 0; c < cells.ColCount(); ++c) benchmark::DoNotOptimize(cells.Cell(r, c)->Text.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kPushed);
}
BENCHMARK(BM_ListPush100ShownRead)->Unit(benchmark::kMicrosecond);

void BM_ListPush100WholeRefill(benchmark::State& state) {
  PushBench b;
  for (auto _ : state) {
    b.Push(false);
    b.grid.FillData();  // the refill every notification ran before
    b.form.UpdateSurface();
  }
  state.SetItemsProcessed(state.iterations() * kPushed);
}
BENCHMARK(BM_ListPush100WholeRefill)->Unit(benchmark::kMicrosecond);

void BM_ListPushMarket(benchmark::State& state) {
  PushBench b;
  for (auto _ : state) {
    b.PushAll();
    b.form.UpdateSurface();
  }
  state.SetItemsProcessed(state.iterations() * kStocks);
}
BENCHMARK(BM_ListPushMarket)->Unit(benchmark::kMicrosecond);

// Floor: 100 rows of 32 number formats into a ready row.
void BM_ListPush100Floor(benchmark::State& state) {
  std::vector<std::string> row(32);
  int n = 0;
  for (auto _ : state) {
    ++n;
    for (int r = 0; r < kPushed; ++r) {
      for (int c = 0; c < 32; ++c) row[static_cast<size_t>(c)] = FormatScaledValue("%.2f", 10000 + r + c + n);
    }
    benchmark::DoNotOptimize(row.data());
  }
  state.SetItemsProcessed(state.iterations() * kPushed);
}
BENCHMARK(BM_ListPush100Floor)->Unit(benchmark::kMicrosecond);

}  // namespace
