/*
 * Works out where a text starts inside its rectangle, and picks one of three indicator colours by
 * comparing a value with its reference. The text is measured with the canvas's font, so callers
 * set the font before drawing.
 */
#include "views/GraphText.h"

#include "chart/IndicatorParams.h"

namespace qa {

void DrawAlignedText(Canvas& canvas, const TRect& rect, std::string_view text, int alignment, TColor color) {
  canvas.SetFontColor(color);
  const TSize extent = canvas.TextExtent(text);
  int x = rect.left;
  int y = rect.top;
  if (extent.cy < rect.Height()) y += (rect.Height() - extent.cy) / 2;
  // A text as wide as the rectangle or wider keeps its left edge, so clipping cuts its end.
  // Centred, a 41-pixel text in 60 pixels starts 9 from the left.
  if (extent.cx < rect.Width()) {
    switch (alignment) {
      case kTextAlignLeft:
        x = rect.left + 2;
        break;
      case kTextAlignCenter:
        x = rect.left + (rect.Width() - extent.cx) / 2;
        break;
      case kTextAlignRight:
        x = rect.right - extent.cx - 2;
        break;
      default:
        break;
    }
  }
  canvas.TextRect(rect, x, y, text);
}

namespace {

// Shared by the integer and floating-point versions. A NaN is neither above nor below, so it gets
// the flat colour.
template <typename T>
TColor PickUpDownColor(const RDataRecord_ZBCS& block, T value, T reference) {
  if (value > reference) return block.UpFontColor;
  if (value < reference) return block.DownFontColor;
  return block.LastCloseFontColor;
}

}  // namespace

TColor GetUpDownColor(int32_t value, int32_t reference) {
  return PickUpDownColor(GlobalIndicatorParams(), value, reference);
}

TColor GetUpDownColor(const RDataRecord_ZBCS& block, int32_t value, int32_t reference) {
  return PickUpDownColor(block, value, reference);
}

TColor GetUpDownColorF(double value, double reference) {
  return PickUpDownColor(GlobalIndicatorParams(), value, reference);
}

TColor GetUpDownColorF(const RDataRecord_ZBCS& block, double value, double reference) {
  return PickUpDownColor(block, value, reference);
}

}  // namespace qa
