// Where the bar-mark panes put a mark on a bar, and the two outline shapes
// they draw.
//
// x is the centre of the bar's column; y_high the y of its high (of the
// higher of open and close when the high is 0), y_low the y of its low (the
// lower of open and close when the low is 0). w is the candle body width,
// h = max(2, w / 2) and the mark radius r = round(1.2 h). An upper mark is
// centred 10 px above y_high, a lower mark 10 px below y_low.
//
// Marks go to the pane's bitmap while [Signal] Flash is off; while it is on,
// onto the chart's parent surface (chart coordinates), where the 500 ms
// blink redraws them, white in phase 1. Nothing is drawn while the chart is
// not showing. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/gfx/GfxTypes.h"

namespace qa {

class Canvas;
class TStockCalculate;

struct TBarMark {
  int x = 0;
  int y_high = 0;
  int y_low = 0;
  int w = 0;
  int h = 0;
  int r = 0;
  int UpperY() const { return y_high - 10; }
  int LowerY() const { return y_low + 10; }
};

inline constexpr TColor kMarkWhite = 16777215;
inline TColor MarkPhaseColor(TColor c, bool phase) { return phase ? kMarkWhite : c; }

// The geometry of displayed bar `bar`; false when the pane has no such bar.
bool BarMarkOf(const TStockCalculate& pane, int bar, TBarMark& out);

// Two outlines one pixel apart, the outer of radius r, centred on (x, y);
// pen width 1, brush ImageBackColor as set by the caller.
void DrawDoubleCircle(Canvas& canvas, int x, int y, int r, TColor color);
void DrawDoubleSquare(Canvas& canvas, int x, int y, int r, TColor color);

// Runs `draw` on the mark surface: the parent's surface shifted to chart
// coordinates when `on_parent`, else the pane's canvas; pen width 1 and the
// brush ImageBackColor; nothing while the chart is not showing.
void DrawOnMarkSurface(TStockCalculate& pane, bool on_parent, const std::function<void(Canvas&)>& draw);

}  // namespace qa
