// Text boxes and translucent marks drawn over the charts by the signal
// overlays: fitting a text into a rectangle (whole lines, an ellipsis when
// it does not fit), drawing the fitted text, and filling a rectangle or a
// triangle with a colour blended over what is there.
//
// Sizes are measured with the canvas' current font; one "character" is the
// extent of the wide character "中". Everything draws through Canvas
// (platform/gfx/Canvas.h). GUI thread only, like every canvas.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/gfx/GfxTypes.h"

namespace qa {

class Canvas;

namespace textfit {

// The edit-control flag of DrawText: lines are broken as an edit control
// breaks them. The canvas treats it as a plain word break.
inline constexpr uint32_t kDtEditControl = 0x2000;

// Results of DrawFittedText.
enum TFitResult : int {
  kFitNothing = 0,  // empty text
  kFitWhole = 1,    // the text fits
  kFitLines = 2,    // cut to the whole lines that fit
  kFitNone = 3,     // does not fit: nothing drawn
};

// Fits text into rect and (unless measure_only) draws it there:
// - a rectangle lower than one character gives kFitNone;
// - one narrower than a character is widened around its centre to one
//   character (its left not below 1);
// - with shrink_right the right edge moves in to the text's;
// - a text taller than the rectangle is cut to its whole lines (at least
//   two, else kFitNone) and the rectangle ends after the last whole line;
// - a text lower than the rectangle moves the rectangle's bottom up to it
//   (align -1: moves its top down, the text sits at the bottom).
// The brush is left clear. Returns the result; rect holds the fitted box.
int DrawFittedText(Canvas& canvas, std::string_view text, int align, bool shrink_right, bool measure_only,
                   TRect& rect);
// Draws a text fitted by DrawFittedText with its result: kFitWhole centred
// when the box is under two characters high, else left-aligned word-broken;
// kFitLines with an end ellipsis, or, in a box only one character wide, the
// lines above the last one and "…" in the last; nothing for other results.
void DrawTextInRect(Canvas& canvas, std::string_view text, const TRect& rect, int result);

// The constant opacity of FillRectAlpha (of 255).
inline constexpr uint8_t kFillOpacity = 150;
// Shapes of FillRectAlpha.
enum TFillShape : int {
  kFillRect = 0,     // any value but 1 and 2
  kFillDown = 1,     // triangle pointing down: full width on the top line
  kFillUp = 2,       // triangle pointing up: full width on the bottom line
};
// Blends colour over rect at kFillOpacity; nothing when it is less than one
// pixel wide or high. The triangles narrow by width / height / 2 pixels
// (at least 1) at each end per line, from the full-width line inwards,
// and stop after height lines or when no width is left.
void FillRectAlpha(Canvas& canvas, const TRect& rect, TColor color, int shape);

}  // namespace textfit
}  // namespace qa
