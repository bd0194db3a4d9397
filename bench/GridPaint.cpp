// The draw grid after a scroll: a 5,000 x 40 grid on a 1280 x 800 form
// moves its top row and repaints every visible cell (default drawing, plus
// a short text per cell from the draw handler, as the stock grids draw).
// The floor fills the same cell rectangles on the same surface.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/Loop.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Grids.h"
#include "platform/gfx/Screen.h"

namespace {

using namespace qa;

constexpr int kRows = 5000;
constexpr int kCols = 40;

struct GridBench {
  MessageLoop loop;
  TScreen screen{1280, 800};
  TForm form{&screen};
  TDrawGrid& grid = form.Add<TDrawGrid>();
  std::vector<std::string> texts;  // made once: the handler draws, never formats

  explicit GridBench(bool with_text) {
    form.SetBounds(0, 0, 1280, 800);
    grid.SetAlign(TAlign::kClient);
    grid.SetColCount(kCols);
    grid.SetRowCount(kRows);
    for (int i = 0; i < 100; ++i) texts.push_back(std::to_string(1000 + i * 37) + ".25");
    if (with_text) {
      grid.SetOnDrawCell([this](TCustomDrawGrid&, Canvas& c, int col, int row, const TRect& r, TGridDrawState) {
        c.SetBrushStyle(BrushStyle::kClear);
        c.TextRect(r, r.left + 2, r.top + 4, texts[(col * 7 + row) % texts.size()]);
      });
    }
    form.Show();
    form.UpdateSurface();
  }
};

void Scroll(benchmark::State& state, bool with_text) {
  GridBench b(with_text);
  int top = 1;
  int cells = 0;
  for (auto _ : state) {
    top = top + 37 > kRows - 40 ? 1 : top + 37;
    b.grid.SetTopRow(top);
    b.form.UpdateSurface();
    cells = (b.grid.VisibleColCount() + 2) * (b.grid.VisibleRowCount() + 2);
  }
  state.counters["cells"] = cells;
}

void BM_GridScrollPaint(benchmark::State& state) { Scroll(state, true); }
void BM_GridScrollPaintNoText(benchmark::State& state) { Scroll(state, false); }

// Floor: the same cell rectangles filled on the same surface.
void BM_GridFillFloor(benchmark::State& state) {
  GridBench b(false);
  Canvas& c = const_cast<TBitmap&>(b.form.Surface()).GetCanvas();
  std::vector<TRect> rects;
  for (int row = 0; row < kRows; ++row) {
    TRect r = b.grid.CellRect(0, row);
    if (r.IsEmpty()) continue;
    for (int col = 0; col < kCols; ++col) {
      TRect cr = b.grid.CellRect(col, row);
      if (!cr.IsEmpty()) rects.push_back(cr);
    }
  }
  int k = 0;
  for (auto _ : state) {
    c.SetBrushColor((++k & 1) ? kColorWhite : kColorSilver);
    for (const TRect& r : rects) c.FillRect(r);
    benchmark::ClobberMemory();
  }
  state.counters["cells"] = static_cast<double>(rects.size());
}

BENCHMARK(BM_GridScrollPaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridScrollPaintNoText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridFillFloor)->Unit(benchmark::kMicrosecond);

}  // namespace
