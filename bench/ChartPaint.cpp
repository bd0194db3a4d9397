// Chart painting end to end: a three-pane chart (candles, volume, MACD) of
// 1,000 day bars at 1920x1080, as the chart command draws it, after a first
// paint (bitmap sizes and font caches are set up once). Figures:
//   BM_LoadComputePaint  copying the bars in, every pane computing, painting
//   BM_ComputeOnly       handing the bars to the three panes (lists + math)
//   BM_PaintOnly         painting the three charts and composing the picture
//   BM_ClearFloor        filling the 1920x1080 surface once (the floor)
// Set QA_BENCH_CHART_PNG to a file name to look at the picture.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "chart/ChartPicture.h"
#include "core/StockType.h"
#include "platform/Heap.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Image.h"

namespace {

using namespace qa;

// The heap as the programs set it up (platform/Heap.h): freed pages are kept,
// so the figures do not pay this machine's page faults again every iteration.
const bool kHeapTuned = (qa::TuneHeapForLongRun(), true);

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kBars = 1000;

// A deterministic walk of day bars around 10.000.
TDayList MakeBars() {
  TDayList list;
  uint32_t s = 12345;
  auto next = [&s]() {
    s = s * 1664525u + 1013904223u;
    return s >> 8;
  };
  int32_t close = 10000;
  for (int i = 0; i < kBars; ++i) {
    auto d = std::make_unique<RDataRecord_STK_DAY>();
    d->code = 600000;
    d->key_date = d->date = 20200101 + (i / 20) % 12 * 100 + i % 20 + (i / 240) * 10000;
    const int32_t prev = close;
    close = std::max<int32_t>(100, prev + static_cast<int32_t>(next() % 601) - 300);
    const int32_t open = prev + static_cast<int32_t>(next() % 201) - 100;
    d->base.prev_close = prev;
    d->base.open = open;
    d->base.close = close;
    d->base.high = std::max(open, close) + static_cast<int32_t>(next() % 150);
    d->base.low = std::min(open, close) - static_cast<int32_t>(next() % 150);
    d->base.volume = 100000 + static_cast<int64_t>(next() % 5000000);
    d->base.amount = d->base.volume * 10;
    list.push_back(std::move(d));
  }
  return list;
}

TDayList CopyBars(const TDayList& from) {
  TDayList to;
  to.reserve(from.size());
  for (const auto& d : from) to.push_back(std::make_unique<RDataRecord_STK_DAY>(*d));
  return to;
}

TChartPictureOptions Options() {
  TChartPictureOptions o;
  o.StockCode = "600000";
  o.Width = kWidth;
  o.Height = kHeight;
  o.PaneTypes = {0, 2, 3};
  o.VisibleCount = kBars;
  return o;
}

void BM_LoadComputePaint(benchmark::State& state) {
  const TDayList source = MakeBars();
  TChartPicture picture(Options());
  {
    TDayList bars = CopyBars(source);  // the first paint sizes the bitmaps and warms the font caches
    picture.SetBars(&bars);
    picture.Paint();
    picture.SetBars(nullptr);
  }
  for (auto _ : state) {
    TDayList bars = CopyBars(source);
    picture.SetBars(&bars);
    picture.Paint();
    benchmark::DoNotOptimize(picture.Picture().Width());
    picture.SetBars(nullptr);
  }
  if (const char* png = std::getenv("QA_BENCH_CHART_PNG")) {
    TDayList bars = CopyBars(source);
    picture.SetBars(&bars);
    picture.Paint();
    picture.Picture().SaveToPng(png);
    picture.SetBars(nullptr);
  }
}
BENCHMARK(BM_LoadComputePaint)->Unit(benchmark::kMillisecond);

void BM_ComputeOnly(benchmark::State& state) {
  const TDayList bars = MakeBars();
  TChartPicture picture(Options());
  for (auto _ : state) {
    picture.SetBars(&bars);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ComputeOnly)->Unit(benchmark::kMillisecond);

void BM_PaintOnly(benchmark::State& state) {
  const TDayList bars = MakeBars();
  TChartPicture picture(Options());
  picture.SetBars(&bars);
  picture.Paint();  // the first paint sizes the bitmaps and warms the font caches
  for (auto _ : state) {
    picture.Paint();
    benchmark::DoNotOptimize(picture.Picture().Width());
  }
}
BENCHMARK(BM_PaintOnly)->Unit(benchmark::kMillisecond);

void BM_ClearFloor(benchmark::State& state) {
  TBitmap bitmap;
  bitmap.SetSize(kWidth, kHeight);
  Canvas& c = bitmap.GetCanvas();
  for (auto _ : state) {
    c.SetBrushColor(kColorBlack);
    c.FillRect({0, 0, kWidth, kHeight});
    benchmark::DoNotOptimize(bitmap.Width());
  }
}
BENCHMARK(BM_ClearFloor)->Unit(benchmark::kMillisecond);

}  // namespace
