/*
 * Works out where a mark sits on a bar, draws the outline shapes and prepares the canvas for them.
 * The shape functions set just the pen colour, so they rely on the pen width and brush that
 * DrawOnMarkSurface sets before it runs its callback.
 */
#include "signals/MarkGeometry.h"

#include <algorithm>
#include <cmath>

#include "chart/PaneHost.h"
#include "chart/StockCalculate.h"
#include "platform/gfx/Canvas.h"

namespace qa {

bool BarMarkOf(const TStockCalculate& pane, int bar, TBarMark& out) {
  const RDataRecord_STK_DAY* d = pane.GetBar(bar, false);
  if (d == nullptr) return false;
  const int column = bar - pane.FirstIndex();
  const RBaseSection& b = d->base;
  const int32_t high = b.high != 0 ? b.high : std::max(b.open, b.close);
  const int32_t low = b.low != 0 ? b.low : std::min(b.open, b.close);
  out.x = pane.BarCenterX(column);
  out.y_high = pane.ValueToY(high);
  out.y_low = pane.ValueToY(low);
  out.w = pane.BarBodyRight(column) - pane.BarBodyLeft(column);
  // A body 9 px wide gives h = 4 and r = round(4.8) = 5; a 1 px body gives h = 2 and r = 2.
  out.h = std::max(2, out.w / 2);
  out.r = static_cast<int>(std::lround(1.2 * out.h));
  return true;
}

void DrawDoubleCircle(Canvas& c, int x, int y, int r, TColor color) {
  c.SetPenColor(color);
  c.Ellipse(TRect{x - r, y - r, x + r, y + r});
  c.Ellipse(TRect{x - r + 1, y - r + 1, x + r - 1, y + r - 1});
}

void DrawDoubleSquare(Canvas& c, int x, int y, int r, TColor color) {
  c.SetPenColor(color);
  c.Rectangle(x - r, y - r, x + r, y + r);
  c.Rectangle(x - r + 1, y - r + 1, x + r - 1, y + r - 1);
}

void DrawOnMarkSurface(TStockCalculate& pane, bool on_parent, const std::function<void(Canvas&)>& draw) {
  if (!pane.Chart().IsShowing()) return;
  const auto on = [&](Canvas& c) {
    c.Save();
    c.IntersectClipRect(pane.PaneRect());
    c.SetPen(Pen{0, 1});
    c.SetBrushColor(pane.IndicatorParams().ImageBackColor);
    // If the callback throws, the canvas is restored before the exception travels on, so the clip
    // does not outlast this call.
    try {
      draw(c);
    } catch (...) {
      c.Restore();
      throw;
    }
    c.SetPenWidth(1);
    c.Restore();
  };
  if (on_parent) {
    pane.DrawOnParentCanvas(on);
  } else {
    on(pane.ImageCanvas());
  }
}

}  // namespace qa
