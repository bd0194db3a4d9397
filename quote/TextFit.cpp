/*
 * Measures a text with the canvas' current font, adjusts the caller's box to whole lines and draws
 * it; also blends translucent rectangles and triangles. Fitting yields a result code and a changed
 * rectangle, and drawing takes both, so a caller can measure first and draw later with the same
 * pair. The font must stay the same in between, because drawing measures a character again.
 */
#include "quote/TextFit.h"

#include <algorithm>

#include "platform/gfx/Canvas.h"

namespace qa::textfit {

namespace {

constexpr std::string_view kWideChar = "中";
constexpr std::string_view kEllipsis = "…";
constexpr uint32_t kWrapFlags = kDtEditControl | kDtWordBreak;

}  // namespace

int DrawFittedText(Canvas& canvas, std::string_view text, int align, bool shrink_right, bool measure_only,
                   TRect& rect) {
  if (text.empty()) return kFitNothing;
  canvas.SetBrushStyle(BrushStyle::kClear);
  const TSize ch = canvas.TextExtent(kWideChar);
  if (rect.Height() < ch.cy) return kFitNone;
  if (rect.Width() < ch.cx) {
    // With a 12-pixel character, a box from 10 to 14 becomes 6 to 18.
    rect.left = std::max(1, rect.left - (ch.cx - rect.Width()) / 2);
    rect.right = rect.left + ch.cx;
  }
  TRect measured = rect;
  canvas.DrawText(text, measured, kDtCenter | kWrapFlags | kDtCalcRect);
  if (shrink_right && measured.right < rect.right) rect.right = measured.right;

  int result = kFitWhole;
  if (measured.bottom > rect.bottom) {
    result = kFitLines;
    // With 16-pixel characters a box 50 high keeps 3 lines and shrinks to 48, while one 30 high
    // holds a single line and is refused.
    const int lines = ch.cy > 0 ? rect.Height() / ch.cy : 0;
    if (lines < 2) return kFitNone;
    rect.bottom = rect.top + ch.cy * lines;
  } else if (measured.bottom != rect.bottom) {
    if (align == -1) rect.top = rect.bottom - measured.Height();
    else rect.bottom = measured.bottom;
  }
  if (!measure_only) DrawTextInRect(canvas, text, rect, result);
  return result;
}

void DrawTextInRect(Canvas& canvas, std::string_view text, const TRect& rect, int result) {
  if (result != kFitWhole && result != kFitLines) return;
  canvas.SetBrushStyle(BrushStyle::kClear);
  const TSize ch = canvas.TextExtent(kWideChar);
  if (result == kFitWhole) {
    const uint32_t flags = rect.Height() < 2 * ch.cy ? kDtCenter | kWrapFlags : kWrapFlags;
    canvas.DrawText(text, rect, flags);
    return;
  }
  if (rect.Width() > ch.cx) {
    canvas.DrawText(text, rect, kWrapFlags | kDtEndEllipsis);
    return;
  }
  // There is no room for an ellipsis beside the text, so the last line is given up to it: of a box
  // 48 high with 16-pixel lines, the text gets the upper 32.
  TRect above = rect;
  above.bottom = rect.bottom - ch.cy;
  canvas.DrawText(text, above, kWrapFlags);
  TRect last = rect;
  last.top = above.bottom;
  canvas.DrawText(kEllipsis, last, kDtSingleLine | kDtTop);
}

void FillRectAlpha(Canvas& canvas, const TRect& rect, TColor color, int shape) {
  const int width = rect.Width();
  const int height = rect.Height();
  if (width < 1 || height < 1) return;
  if (shape != kFillDown && shape != kFillUp) {
    canvas.AlphaFill(rect, color, kFillOpacity);
    return;
  }
  const int step = std::max(1, width / height / 2);
  int left = rect.left;
  int right = rect.right;
  int y = shape == kFillDown ? rect.top : rect.bottom - 1;
  const int dy = shape == kFillDown ? 1 : -1;
  for (int line = 0; line < height && right > left; ++line, y += dy) {
    canvas.AlphaFill({left, y, right, y + 1}, color, kFillOpacity);
    left += step;
    right -= step;
  }
}

}  // namespace qa::textfit
