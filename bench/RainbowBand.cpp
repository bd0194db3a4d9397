// The rainbow pane's band on a 1920 x 1080 chart bitmap: every column of a
// band 800 rows high lightened pixel by pixel, beside a plain fill of the
// same bitmap through its canvas (the floor of touching every pixel).
#include <benchmark/benchmark.h>

#include "platform/gfx/Canvas.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Raster.h"
#include "signals/LinePanes.h"

namespace qa::bench {
namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

void BM_RainbowBand(benchmark::State& state) {
  TBitmap bitmap(kWidth, kHeight, 0);
  TRasterAccess raster;
  if (!RasterOf(bitmap.GetCanvas(), raster)) {
    state.SkipWithError("no raster");
    return;
  }
  // One segment pair every 8 px, the band from y 140..160 to y 940..960.
  for (auto _ : state) {
    for (int x = 0; x < kWidth; x += 8) {
      LightenBand(raster, {0, 0, kWidth, kHeight}, x, 140 + (x / 8) % 20, 940 + (x / 8) % 20, x + 8,
                  140 + (x / 8 + 1) % 20, 940 + (x / 8 + 1) % 20);
    }
    benchmark::DoNotOptimize(raster.bits[kWidth * 500 + 500]);
  }
  state.SetItemsProcessed(state.iterations() * kWidth * 800);
}
BENCHMARK(BM_RainbowBand)->Unit(benchmark::kMicrosecond);

void BM_PlainFill(benchmark::State& state) {
  TBitmap bitmap(kWidth, kHeight, 0);
  Canvas& c = bitmap.GetCanvas();
  int i = 0;
  for (auto _ : state) {
    c.SetBrushColor(static_cast<TColor>(0x101010 * (++i & 7)));
    c.FillRect({0, 0, kWidth, kHeight});
    TRasterAccess raster;
    benchmark::DoNotOptimize(RasterOf(c, raster));
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_PlainFill)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qa::bench
