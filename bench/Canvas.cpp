// Chart painting on the canvas: a 1920x1080 K-line picture with 300 candles,
// three line series, a dotted grid with value labels and a date axis, as a
// chart pane paints it on every redraw. The floor is clearing the same
// surface. Set QA_BENCH_CANVAS_PNG to a file name to look at the picture.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gfx/Canvas.h"
#include "platform/gfx/Fonts.h"
#include "platform/gfx/Image.h"

namespace {

using namespace qa;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kBars = 300;

// Prices are whole thousandths: 10000 is labelled 10.00. The date is packed as year, month, day
// digits.
struct Bar {
  int open, high, low, close;
  int date;
};

struct ChartData {
  std::vector<Bar> bars;
  std::vector<double> lines[3];
};

// The fixed seed gives the same bars on each run, so timings can be compared.
ChartData MakeData() {
  ChartData d;
  uint32_t seed = 12345;
  auto rnd = [&seed](int range) {
    seed = seed * 1103515245u + 12345u;
    // Takes the upper bits, as the low bits of such a generator repeat quickly. The result is
    // centred on zero: rnd(200) gives -100 to 99.
    return static_cast<int>((seed >> 16) % static_cast<uint32_t>(range)) - range / 2;
  };
  int price = 10000;
  for (int i = 0; i < kBars; ++i) {
    int open = price + rnd(200);
    int close = open + rnd(400);
    int high = std::max(open, close) + std::abs(rnd(150));
    int low = std::min(open, close) - std::abs(rnd(150));
    // A new month starts every 22 bars: bar 25 gets 20240101 + 100 + 3 = 20240204.
    d.bars.push_back({open, high, low, close, 20240101 + (i / 22) * 100 + i % 22});
    price = close;
  }
  const int days[3] = {5, 10, 20};
  for (int k = 0; k < 3; ++k) {
    for (int i = 0; i < kBars; ++i) {
      double sum = 0;
      int n = 0;
      // The window is cut short at the start: for 5 days at i = 2 it covers bars 0 to 2 and
      // divides by 3. It holds at least bar i, so n is never zero.
      for (int j = std::max(0, i - days[k] + 1); j <= i; ++j, ++n) sum += d.bars[j].close;
      d.lines[k].push_back(sum / n);
    }
  }
  return d;
}

// What a candle pane does per paint: background, grid with labels, candles,
// moving-average lines, frame, date axis.
void PaintChart(Canvas& cv, const ChartData& d) {
  // The margins leave room for value labels on the left and month numbers below.
  const TRect pane{70, 20, kWidth - 30, kHeight - 20};
  cv.SetPen({kColorBlack, 1, PenStyle::kSolid, PenMode::kCopy});
  cv.SetBrushColor(kColorBlack);
  cv.FillRect({0, 0, kWidth, kHeight});
  int lo = d.bars[0].low, hi = d.bars[0].high;
  // The average lines need no scan of their own: a mean of closes cannot leave the range of lows
  // and highs.
  for (const Bar& b : d.bars) lo = std::min(lo, b.low), hi = std::max(hi, b.high);
  const double scale = double(pane.Height()) / (hi - lo);
  // Screen y grows downwards, so lo lands on pane.bottom and hi on pane.top. Adding 0.5 rounds to
  // the nearest pixel, as v is never below lo.
  auto y_of = [&](double v) { return pane.bottom - static_cast<int>((v - lo) * scale + 0.5); };
  const double pitch = double(pane.Width()) / kBars;

  // Grid: dotted lines every 50 pixels with right-aligned value labels.
  cv.SetFontName("宋体");
  cv.SetFontHeight(12);
  cv.SetFontColor(kColorRed);
  cv.SetBrushStyle(BrushStyle::kClear);
  cv.SetPen({Rgb(128, 0, 0), 1, PenStyle::kDot, PenMode::kCopy});
  char label[32];
  for (int y = pane.top; y < pane.bottom; y += 50) {
    // Inverts y_of to find the price at this grid line, then turns thousandths into units.
    std::snprintf(label, sizeof label, "%.2f", (lo + (pane.bottom - y) / scale) / 1000.0);
    cv.TextOut(pane.left - 2 - cv.TextWidth(label), y - 6, label);
    cv.MoveTo(pane.left, y);
    cv.LineTo(pane.right, y);
  }

  // Candles.
  cv.SetPenStyle(PenStyle::kSolid);
  for (int i = 0; i < kBars; ++i) {
    const Bar& b = d.bars[i];
    // The body leaves about a sixth of the slot free on each side. With a pitch of 1820 / 300 =
    // 6.07, bar 0 runs from x = 71 to 75 with its wick at 73. The max keeps a body at least one
    // pixel wide when the pitch is small.
    int x1 = pane.left + static_cast<int>(i * pitch + pitch / 6 + 0.5);
    int x2 = std::max(x1 + 1, pane.left + static_cast<int>((i + 0.8333) * pitch + 0.5));
    int xc = (x1 + x2) / 2;
    bool down = b.close < b.open;
    TColor c = down ? Rgb(0, 255, 255) : kColorRed;
    cv.SetPenColor(c);
    cv.SetBrushColor(c);
    int y1 = y_of(std::max(b.open, b.close)), y2 = y_of(std::min(b.open, b.close));
    // Open and close can fall on the same pixel row; a rectangle would then have no height, so a
    // line is drawn instead.
    if (y1 == y2) {
      cv.MoveTo(x1, y1);
      cv.LineTo(x2, y1);
    } else if (down) {
      cv.FillRect({x1, y1, x2, y2});
    } else {
      cv.FrameRect({x1, y1, x2, y2});
    }
    // The wick is drawn in two parts, above and below the body, because one stroke would show
    // through the hollow body of a rising candle.
    cv.MoveTo(xc, y_of(b.high));
    cv.LineTo(xc, y1);
    cv.MoveTo(xc, y2);
    cv.LineTo(xc, y_of(b.low));
  }

  // Three line series.
  const TColor colors[3] = {kColorWhite, kColorYellow, kColorFuchsia};
  for (int k = 0; k < 3; ++k) {
    cv.SetPenColor(colors[k]);
    // Line points sit at the middle of each bar's slot, hence i + 0.5.
    cv.MoveTo(pane.left + static_cast<int>(0.5 * pitch), y_of(d.lines[k][0]));
    for (int i = 1; i < kBars; ++i) cv.LineTo(pane.left + static_cast<int>((i + 0.5) * pitch), y_of(d.lines[k][i]));
  }

  // Frame and date axis.
  cv.SetBrushColor(Rgb(128, 0, 0));
  cv.FrameRect(pane);
  cv.SetBrushStyle(BrushStyle::kClear);
  cv.SetFontColor(kColorSilver);
  int month = -1;
  for (int i = 0; i < kBars; ++i) {
    // 20240204 % 10000 = 204, and 204 / 100 = 2. Only the first bar of a month gets past the next
    // test; starting from -1 makes bar 0 count as one.
    int m = (d.bars[i].date % 10000) / 100;
    if (m == month) continue;
    month = m;
    int xc = pane.left + static_cast<int>((i + 0.5) * pitch);
    cv.TextOut(xc + 2, pane.bottom + 2, std::to_string(m));
    cv.SetPenColor(Rgb(255, 50, 50));
    cv.MoveTo(xc, pane.bottom);
    cv.LineTo(xc, pane.bottom + 5);
  }
}

void BM_ClearFloor(benchmark::State& state) {
  TBitmap bmp(kWidth, kHeight);
  for (auto _ : state) {
    std::fill(bmp.Bits(), bmp.Bits() + size_t(kWidth) * kHeight, 0xFF000000u);
    // Together with the clobber this makes the compiler treat the pixels as read, so the fill
    // cannot be dropped.
    benchmark::DoNotOptimize(bmp.Bits());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ClearFloor)->Unit(benchmark::kMillisecond);

void BM_PaintChart(benchmark::State& state) {
  // Set before the first paint, so the warm-up fills the caches in the same font mode that is then
  // timed.
  ScopedStableFontMetrics metrics(state.range(0) == 1);
  ChartData data = MakeData();
  TBitmap bmp(kWidth, kHeight);
  Canvas& cv = bmp.GetCanvas();
  PaintChart(cv, data);  // warm the font caches
  for (auto _ : state) {
    PaintChart(cv, data);
    benchmark::ClobberMemory();
  }
  // Saving comes after the timed loop and so adds nothing to the figures; only the run with real
  // fonts writes the picture.
  if (const char* path = std::getenv("QA_BENCH_CANVAS_PNG"); path && state.range(0) == 0) {
    if (!bmp.SaveToPng(path)) state.SkipWithError("cannot write the PNG");
  }
}
// 0: real fonts (Pango); 1: stable metrics (no shaping: the drawing alone).
BENCHMARK(BM_PaintChart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Times one short mixed Chinese and digit string alone. The clear brush leaves the background
// unpainted, so each pass draws over the last.
void BM_TextOut(benchmark::State& state) {
  TBitmap bmp(200, 40);
  Canvas& cv = bmp.GetCanvas();
  cv.SetBrushStyle(BrushStyle::kClear);
  for (auto _ : state) cv.TextOut(2, 2, "上证指数 3245.67");
}
BENCHMARK(BM_TextOut)->Unit(benchmark::kMicrosecond);

}  // namespace
