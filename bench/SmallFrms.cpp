// The two big lists of the small windows: the level-visibility tree of the
// low side (18,779 levels in 188 lettered groups) built, ticked from the
// flags and painted, and the stock code list filled with 20,000 stocks (half
// with a day bar) and painted. The floors build the same texts into a plain
// array.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "app/OptionFrms.h"
#include "app/SmallFrms.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "core/settings/LevelSignalShow.h"
#include "platform/gfx/Control.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ListView.h"
#include "platform/gfx/TreeView.h"

namespace {

using namespace qa;

constexpr int kStocks = 20000;

void BM_LevelTreeBuildAndPaint(benchmark::State& state) {
  TLevelSignalFlags& flags = LevelSignalShowFlags(2);
  for (int i = 0; i < kLevelSignalFlagCount; ++i) flags[i] = i % 7 != 0;
  TBitmap out;
  for (auto _ : state) {
    app::TFrmDYWQ_SZJB form;
    form.SetSide(2);
    form.LoadFlags();
    RenderControl(form.TreeView1(), out);
    benchmark::DoNotOptimize(out.Bits());
  }
  state.counters["leaves"] = app::kLowLevelCount;
}
BENCHMARK(BM_LevelTreeBuildAndPaint)->Unit(benchmark::kMillisecond);

// Floor: the same captions and ticks in a plain vector.
void BM_LevelTreeFloor(benchmark::State& state) {
  const TLevelSignalFlags& flags = LevelSignalShowFlags(2);
  struct Leaf {
    std::string text;
    bool checked;
  };
  for (auto _ : state) {
    std::vector<Leaf> leaves;
    leaves.reserve(app::kLowLevelCount);
    for (int first = 0, group = 0; first < app::kLowLevelCount; first += 100, ++group) {
      const std::string caption = app::LevelGroupCaption(group);
      for (int level = first; level < std::min(first + 100, app::kLowLevelCount); ++level) {
        leaves.push_back({caption + std::to_string(level - first + 1), flags[level] != 0});
      }
    }
    benchmark::DoNotOptimize(leaves.data());
  }
}
BENCHMARK(BM_LevelTreeFloor)->Unit(benchmark::kMillisecond);

void MakeStocks() {
  TStockManager& manager = GetStockManager();
  if (manager.Count() == kStocks) return;
  manager.ClearStocks();
  for (int i = 0; i < kStocks; ++i) {
    TStock* s = manager.AddStockByCode(300000 + i, "股票" + std::to_string(i), 0);
    if (i % 2 == 0) continue;
    RDataRecords_STK_ORG_K bar{};
    bar.code = s->Code();
    bar.date = 20260105;
    bar.base.close = 10000 + i;
    bar.base.volume = 100;
    (void)s->MergeOrgRecord(bar, 3);
  }
}

void BM_StockListFillAndPaint(benchmark::State& state) {
  MakeStocks();
  app::TStockMsgFrm form;
  TBitmap out;
  for (auto _ : state) {
    form.Fill();
    RenderControl(form.ListView1(), out);
    benchmark::DoNotOptimize(out.Bits());
  }
  state.counters["rows"] = kStocks;
}
BENCHMARK(BM_StockListFillAndPaint)->Unit(benchmark::kMillisecond);

// Floor: the same five texts a row in a plain vector.
void BM_StockListFloor(benchmark::State& state) {
  MakeStocks();
  const TStockManager& manager = GetStockManager();
  for (auto _ : state) {
    std::vector<std::array<std::string, 5>> rows;
    rows.reserve(kStocks);
    for (int i = 0; i < manager.Count(); ++i) {
      const TStock* s = manager.Items(i);
      std::array<std::string, 5> row{FormatCode6(s->Code()), FormatCode6(s->Code()), s->Name(), {}, {}};
      if (s->DayCount() > 0) {
        row[3] = std::to_string(s->DayList().back()->base.close);
        row[4] = std::to_string(s->DayList().back()->key_date);
      }
      rows.push_back(std::move(row));
    }
    benchmark::DoNotOptimize(rows.data());
  }
}
BENCHMARK(BM_StockListFloor)->Unit(benchmark::kMillisecond);

}  // namespace
