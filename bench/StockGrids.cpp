// The list grids' refills, as every quote notification runs them:
//  - the real-time quote list of 5,000 stocks (37 columns),
//  - the main stock list of 5,000 stocks on a style showing all 58 columns,
//  - the trade list of one stock with 4,800 ticks.
// Floor of each: the number formats the refill makes for a row with data,
// alone (FormatScaledValue of a price for each, std::to_string for each
// integer text) into a ready row of texts: 32 formats a quote row, 32
// formats and 12 integers a main-list row of 58 columns, 8 formats a trade.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchFolder.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "quote/HqData.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "views/ExchangeDataGrid.h"
#include "views/GridStyles.h"
#include "views/RealTimeGrid.h"
#include "views/StockDataGrid.h"

namespace {

using namespace qa;

constexpr int kStocks = 5000;
constexpr int kTicks = 4800;

struct Market {
  std::vector<std::unique_ptr<TStock>> stocks;
  TStockPtrList list;
  Market() {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> move(-500, 500);
    for (int i = 0; i < kStocks; ++i) {
      stocks.push_back(TStock::CreateByCode(600000 + i, 0));
      TStock& s = *stocks.back();
      s.SetName("股票" + std::to_string(i));
      for (int d = 0; d < 3; ++d) {
        RDataRecord_STK_DAY* day = s.AppendDay(s.Code(), 20240626 + d);
        day->base.prev_close = 10000;
        day->base.open = 10000 + move(rng);
        day->base.high = 10600;
        day->base.low = 9500;
        day->base.close = 10000 + move(rng);
        day->base.volume = 1000000 + i;
        day->base.amount = 10000000 + i;
        day->zx[4] = 1010101;
        day->dx[4] = 9010901;
        day->level[1] = 1 + i % 20;
      }
      RRealTimeRecord q;
      q.code = s.Code();
      q.prev_close = 10000;
      q.open = 10100;
      q.high = 10600;
      q.low = 9500;
      q.last = 10000 + move(rng);
      for (int k = 0; k < 5; ++k) {
        q.bids[k] = {q.last - 10 * (k + 1), 100 * (k + 1)};
        q.asks[k] = {q.last + 10 * (k + 1), 120 * (k + 1)};
      }
      q.volume = 1234500 + i;
      q.amount = 12900000 + i;
      GetRealTimeData().Update(q, false);
      list.push_back(&s);
    }
  }
};

Market& TheMarket() {
  static Market m;
  return m;
}

// The floor: `formats` price formats and `ints` integer texts per row into
// a ready row.
void FormatFloor(benchmark::State& state, int rows, int formats, int ints = 0) {
  std::vector<std::string> row(static_cast<size_t>(formats + ints));
  for (auto _ : state) {
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < formats; ++c) row[static_cast<size_t>(c)] = FormatScaledValue("%.2f", 10000 + r + c);
      for (int c = 0; c < ints; ++c) row[static_cast<size_t>(formats + c)] = std::to_string(20240101 + r + c);
    }
    benchmark::DoNotOptimize(row.data());
  }
  state.SetItemsProcessed(state.iterations() * rows);
}

void BM_RealTimeFill(benchmark::State& state) {
  Market& m = TheMarket();
  TStockRealTimeGrid grid;
  grid.SetStockList(&m.list);
  for (auto _ : state) grid.FillData();
  state.SetItemsProcessed(state.iterations() * kStocks);
}
BENCHMARK(BM_RealTimeFill)->Unit(benchmark::kMillisecond);

void BM_RealTimeFloor(benchmark::State& state) { FormatFloor(state, kStocks, 32); }
BENCHMARK(BM_RealTimeFloor)->Unit(benchmark::kMillisecond);

void BM_ColligateFill(benchmark::State& state) {
  Market& m = TheMarket();
  static const std::string folder = qa::bench::ProcessFolder("styles");
  TXMLGridStyleDataSet& doc = LoadProcessGridStyles(folder, nullptr);
  TGridHeadRecords all;
  InitGridHeadRecords(all);
  for (int k = 0; k < kGridColumnKinds; ++k) {
    all[k].Visable = true;
    all[k].DataColIndex = k;
  }
  TXMLGridStyleNode style = doc.AddStyle();
  style.SetName("全部");
  style.SetRecords(all);
  TStockColligateGrid grid;
  grid.SetGridStyle(doc.StyleCount() - 1);
  grid.SetStockList(&m.list);
  if (state.range(0) == 0) {
    // The whole refill, as the floor counts it: every deferred row written
    // (what a sort or an export reads).
    for (auto _ : state) {
      grid.FillData();
      grid.Cells.WriteDeferredRows();
    }
  } else {
    // The refill alone: code and name, the other cells left to the first
    // reading of their row.
    for (auto _ : state) grid.FillData();
  }
  state.SetItemsProcessed(state.iterations() * kStocks);
}
BENCHMARK(BM_ColligateFill)->ArgName("deferred")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ColligateFloor(benchmark::State& state) { FormatFloor(state, kStocks, 32, 12); }
BENCHMARK(BM_ColligateFloor)->Unit(benchmark::kMillisecond);

void BM_TradeListFill(benchmark::State& state) {
  THqData hq;
  int64_t volume = 0, amount = 0;
  for (int i = 0; i < kTicks; ++i) {
    THqDataRecord t;
    t.code = 600000;
    t.date = 20240628;
    t.time = 93000 + (i / 20) % 60 * 100 + i % 20 + (i / 1200) * 10000;
    t.price = 10000 + i % 50;
    t.bid = t.price - 10 * (i % 2);
    t.ask = t.price + 10;
    volume += 100 + i % 7 * 100;
    amount += (100 + i % 7 * 100) * 10;
    t.volume = volume;
    t.amount = amount;
    hq.Update(t, 10000, false, false);
  }
  TExchangeDataGrid grid(&hq);
  grid.SetCode("600000");
  for (auto _ : state) grid.FillData();
  state.SetItemsProcessed(state.iterations() * kTicks);
}
BENCHMARK(BM_TradeListFill)->Unit(benchmark::kMillisecond);

void BM_TradeListFloor(benchmark::State& state) { FormatFloor(state, kTicks, 8); }
BENCHMARK(BM_TradeListFloor)->Unit(benchmark::kMillisecond);

}  // namespace
