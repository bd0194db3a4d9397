// The K-line analysis view: loading a stock of 1,000 day bars into its three
// panes (candles, amount, MACD) and repainting them, on a 1920x1080 form.
// Figures:
//   BM_ViewLoad         the view's Load: every shown pane takes the bars,
//                       computes and repaints (as after a code change)
//   BM_ViewRepaint      the view's Refresh alone (the shown charts repaint)
//   BM_ChartPaintFloor  the floor: the chart picture of the chart command
//                       computing and painting the same three panes of the
//                       same bars at the same size
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "bench/BenchFolder.h"
#include "bench/ChartWalkBars.h"
#include "chart/ChartLibrary.h"
#include "chart/ChartPicture.h"
#include "chart/StockImage.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "platform/Files.h"
#include "platform/Heap.h"
#include "platform/Loop.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Screen.h"
#include "views/ImageView.h"

namespace {

using namespace qa;

const bool kHeapTuned = (qa::TuneHeapForLongRun(), true);

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kBars = 1000;

// The chart benchmark's bars, so the figures stand beside its floor.
void FillBars(TDayList& list) { qa::bench::AppendChartWalkBars(list, kBars); }

// A program folder of its own (the view reads and writes its pane layout).
struct Setup {
  Setup() {
    dir = qa::bench::ProcessFolder("kline");
    SetProgramDir(dir);
    InitChartLibrary();
    TStock* stock = GetStockManager().AddStockByCode(600000, "浦发银行", 1);
    FillBars(stock->DayList());
  }
  std::string dir;
};

Setup& TheSetup() {
  static Setup s;
  return s;
}

struct ViewRig {
  ViewRig() : form(&screen) {
    (void)TheSetup();
    form.SetBounds(0, 0, kWidth, kHeight);
    form.Show();
    view = CreateView<TImageDisplayView>(&form, 3);
    view->SetVisible(true);
    view->SetBarCount(kBars);
    view->Load("600000");
    view->SetBarCount(kBars);
    view->Refresh();  // bitmaps sized, font caches warm
  }
  ~ViewRig() { view.reset(); }
  MessageLoop loop;
  TScreen screen{kWidth, kHeight};
  TForm form;
  std::unique_ptr<TImageDisplayView> view;
};

void BM_ViewLoad(benchmark::State& state) {
  ViewRig rig;
  for (auto _ : state) {
    rig.view->Load("600000");
    benchmark::DoNotOptimize(rig.view->Chart(0).Bitmap().Width());
  }
  state.counters["visible"] = rig.view->Chart(0).VisibleCount();
}
BENCHMARK(BM_ViewLoad)->Unit(benchmark::kMillisecond);

void BM_ViewRepaint(benchmark::State& state) {
  ViewRig rig;
  for (auto _ : state) {
    rig.view->Refresh();
    benchmark::DoNotOptimize(rig.view->Chart(0).Bitmap().Width());
  }
}
BENCHMARK(BM_ViewRepaint)->Unit(benchmark::kMillisecond);

void BM_ChartPaintFloor(benchmark::State& state) {
  (void)TheSetup();
  const TDayList& bars = GetStockManager().FindStockByIntCode(600000)->DayList();
  TChartPictureOptions o;
  o.StockCode = "600000";
  o.Width = kWidth;
  o.Height = kHeight;
  o.PaneTypes = {0, 2, 3};
  o.VisibleCount = kBars;
  TChartPicture picture(o);
  picture.SetBars(&bars);
  picture.Paint();
  for (auto _ : state) {
    picture.SetBars(&bars);
    picture.Paint();
    benchmark::DoNotOptimize(picture.Picture().Width());
  }
}
BENCHMARK(BM_ChartPaintFloor)->Unit(benchmark::kMillisecond);

}  // namespace
