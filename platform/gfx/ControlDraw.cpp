/*
 * Paints the parts of classic 3-D controls on a caller's Canvas and measures text on a small
 * bitmap kept per thread. Edges, button faces and boxes are nested Frame3D calls: each one shrinks
 * the rectangle it is given, so the next frame or the fill lands just inside it. The scroll bar's
 * painting and its hit test both get the thumb from ThumbSpan and must go on sharing it, or
 * presses would no longer match what is drawn. The drawing helpers leave their pen and brush
 * settings in the canvas.
 */
#include "platform/gfx/ControlDraw.h"

#include <algorithm>

#include "platform/gfx/Control.h"
#include "platform/gfx/Fonts.h"
#include "platform/gfx/Image.h"

namespace qa {

Canvas& MeasureCanvas() {
  // Built on the thread's first call and kept until the thread ends, so the returned reference
  // stays usable between calls.
  thread_local TBitmap picture(1, 1);
  return picture.GetCanvas();
}

Canvas& MeasureCanvas(const Font& font) {
  Canvas& c = MeasureCanvas();
  // The font stays selected on the shared canvas: a later call with another font, or MeasureText,
  // changes it for a caller still holding the reference.
  c.SetFont(font);
  return c;
}

TSize MeasureText(const Font& font, std::string_view text) {
  Canvas& c = MeasureCanvas();
  c.SetFont(font);
  return c.TextExtent(text);
}

int LineHeight(const Font& font) {
  // Controls ask for it per row while painting: keep the last answer.
  thread_local Font last;
  thread_local bool last_stable = false;
  thread_local int last_height = -1;
  bool stable = StableFontMetrics();
  // A one-entry cache, empty while last_height is -1. The StableFontMetrics answer is part of the
  // key, so a height measured under one setting is not returned under the other; colour is left
  // out because it does not affect height.
  if (last_height < 0 || stable != last_stable || last.name != font.name || last.height != font.height ||
      last.bold != font.bold || last.italic != font.italic) {
    last = font;
    last_stable = stable;
    last_height = MeasureText(font, "Wg").cy;
  }
  return last_height;
}

void DrawSunkenEdge(Canvas& canvas, TRect& r) {
  Frame3D(canvas, r, kColorBtnShadow, kColorBtnHighlight, 1);
  Frame3D(canvas, r, kColor3DDkShadow, kColor3DLight, 1);
}

void DrawButtonFace(Canvas& canvas, const TRect& rect, bool down, bool flat, bool hot, bool is_default) {
  TRect r = rect;
  if (is_default) {
    Frame3D(canvas, r, kColor3DDkShadow, kColor3DDkShadow, 1);
  }
  // An idle flat button gets no frame, so the face fills the whole rectangle, or what the default
  // frame left of it.
  if (flat && !down && !hot) {
  } else if (flat) {
    Frame3D(canvas, r, down ? kColorBtnShadow : kColorBtnHighlight, down ? kColorBtnHighlight : kColorBtnShadow, 1);
  } else if (down) {
    Frame3D(canvas, r, kColor3DDkShadow, kColorBtnHighlight, 1);
    Frame3D(canvas, r, kColorBtnShadow, kColor3DLight, 1);
  } else {
    Frame3D(canvas, r, kColorBtnHighlight, kColor3DDkShadow, 1);
    Frame3D(canvas, r, kColor3DLight, kColorBtnShadow, 1);
  }
  canvas.SetBrushColor(kColorBtnFace);
  canvas.FillRect(r);
}

void DrawCheckBox(Canvas& canvas, int x, int y, TCheckBoxState state, bool enabled) {
  TRect r = Bounds(x, y, 13, 13);
  Frame3D(canvas, r, kColorBtnShadow, kColorBtnHighlight, 1);
  Frame3D(canvas, r, kColor3DDkShadow, kColor3DLight, 1);
  // The 13-pixel box loses two pixels on each side to the frames, leaving a 9-pixel interior at
  // offsets 2 to 10.
  canvas.SetBrushColor(enabled && state != TCheckBoxState::kGrayed ? kColorWindow : kColorBtnFace);
  canvas.FillRect(r);
  if (state == TCheckBoxState::kUnchecked) return;
  // A grayed box falls through to here too: it shows the tick, but in the shadow colour, as a
  // disabled checked box does.
  canvas.SetPenColor(enabled && state == TCheckBoxState::kChecked ? kColorWindowText : kColorBtnShadow);
  canvas.SetPenWidth(1);
  canvas.SetPenMode(PenMode::kCopy);
  canvas.SetPenStyle(PenStyle::kSolid);
  // The tick: three rows of a short stroke down and a long stroke up.
  for (int i = 0; i < 3; ++i) {
    // With x = y = 0 the first pass runs (3,5), (5,7), (10,2); the next two repeat it one and two
    // pixels lower.
    canvas.Polyline({TPoint{x + 3, y + 5 + i}, TPoint{x + 5, y + 7 + i}, TPoint{x + 10, y + 2 + i}});
  }
}

void DrawRadioButton(Canvas& canvas, int x, int y, bool checked, bool enabled) {
  canvas.SetPenColor(kColorBtnShadow);
  canvas.SetPenWidth(1);
  canvas.SetBrushColor(enabled ? kColorWindow : kColorBtnFace);
  canvas.Ellipse(Bounds(x, y, 12, 12));
  if (!checked) return;
  canvas.SetPenColor(enabled ? kColorWindowText : kColorBtnShadow);
  canvas.SetBrushColor(enabled ? kColorWindowText : kColorBtnShadow);
  // Offset 4 plus size 4 leaves 4 pixels on the far side, which centres the dot in the 12-pixel
  // circle.
  canvas.Ellipse(Bounds(x + 4, y + 4, 4, 4));
}

void DrawArrow(Canvas& canvas, const TRect& r, ArrowDir dir, TColor color) {
  // In a 16 x 16 rectangle at the origin the centre is (8,8), so a down arrow has its base from
  // (5,7) to (11,7) and its tip at (8,10).
  int cx = r.left + r.Width() / 2;
  int cy = r.top + r.Height() / 2;
  canvas.SetPenColor(color);
  canvas.SetBrushColor(color);
  switch (dir) {
    case ArrowDir::kDown: canvas.Polygon({TPoint{cx - 3, cy - 1}, TPoint{cx + 3, cy - 1}, TPoint{cx, cy + 2}}); break;
    case ArrowDir::kUp: canvas.Polygon({TPoint{cx - 3, cy + 1}, TPoint{cx + 3, cy + 1}, TPoint{cx, cy - 2}}); break;
    case ArrowDir::kLeft: canvas.Polygon({TPoint{cx + 1, cy - 3}, TPoint{cx + 1, cy + 3}, TPoint{cx - 2, cy}}); break;
    case ArrowDir::kRight: canvas.Polygon({TPoint{cx - 1, cy - 3}, TPoint{cx - 1, cy + 3}, TPoint{cx + 2, cy}}); break;
  }
}

namespace {

// The thumb's span within the track (top, bottom), in pixels from r.top.
void ThumbSpan(const TRect& r, int pos, int page, int total, int* top, int* bottom) {
  // A bar shorter than two full arrows splits its height between them: at height 20 each gets 10
  // and the track is 0.
  int arrow = std::min(kScrollBarSize, r.Height() / 2);
  int track = std::max(r.Height() - 2 * arrow, 0);
  // With nothing to scroll the span is empty (top equals bottom), which DrawVScrollBar takes as no
  // thumb. It also keeps total = 0 out of the division below.
  if (total <= 0 || page >= total) {
    *top = *bottom = arrow;
    return;
  }
  // The thumb is at least 8 pixels long but never longer than the track. Height 200, page 10,
  // total 40 give arrow 16, track 168 and length 42; pos 15 of range 30 then puts the top at 16 +
  // 126 * 15 / 30 = 79 and the bottom at 121.
  int len = std::max(track * page / total, 8);
  len = std::min(len, track);
  int range = total - page;
  int t = arrow + (range > 0 ? (track - len) * std::clamp(pos, 0, range) / range : 0);
  *top = t;
  *bottom = t + len;
}

}  // namespace

void DrawVScrollBar(Canvas& canvas, const TRect& r, int pos, int page, int total) {
  canvas.SetBrushColor(kColor3DLight);
  canvas.FillRect(r);
  int arrow = std::min(kScrollBarSize, r.Height() / 2);
  DrawButtonFace(canvas, Bounds(r.left, r.top, r.Width(), arrow), false);
  DrawArrow(canvas, Bounds(r.left, r.top, r.Width(), arrow), ArrowDir::kUp, kColorBtnText);
  DrawButtonFace(canvas, {r.left, r.bottom - arrow, r.right, r.bottom}, false);
  DrawArrow(canvas, {r.left, r.bottom - arrow, r.right, r.bottom}, ArrowDir::kDown, kColorBtnText);
  int t, b;
  ThumbSpan(r, pos, page, total, &t, &b);
  if (b > t) DrawButtonFace(canvas, {r.left, r.top + t, r.right, r.top + b}, false);
}

int VScrollBarHit(const TRect& r, int y, int pos, int page, int total) {
  int arrow = std::min(kScrollBarSize, r.Height() / 2);
  int range = std::max(total - page, 0);
  int t, b;
  ThumbSpan(r, pos, page, total, &t, &b);
  // A press on the thumb itself matches no branch and keeps pos, apart from the clamp at the end.
  int np = pos;
  if (y < arrow) {
    np = pos - 1;
  } else if (y >= r.Height() - arrow) {
    np = pos + 1;
  } else if (y < t) {
    // Paging moves at least one row, even when page is 0.
    np = pos - std::max(page, 1);
  } else if (y >= b) {
    np = pos + std::max(page, 1);
  }
  // Pulls a step past either end back into range: pos 28 with page 10 of 40 pages down to 38 and
  // returns 30.
  return std::clamp(np, 0, range);
}

}  // namespace qa
