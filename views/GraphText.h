// Drawing helpers shared by graphs and grids: a text aligned in a cell and
// the rise / fall / flat colours of a value against its reference.
//
// GUI thread only (the colour helpers without a block read the process-wide
// indicator block).
#pragma once

#include <cstdint>
#include <string_view>

#include "core/IndicatorBlocks.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/GfxTypes.h"

namespace qa {

// Text alignments of DrawAlignedText (grid cells use the same numbers).
inline constexpr int kTextAlignLeft = 0;
inline constexpr int kTextAlignCenter = 1;
inline constexpr int kTextAlignRight = 2;

// Draws `text` in `color` inside `rect`, clipped to it, with the canvas's
// current font and brush (a solid brush fills the rectangle). The text is
// centred vertically when it is lower than the rectangle (the top moved down
// by half the difference, rounded down). Narrower than the rectangle, it
// starts 2 pixels from the left edge (kTextAlignLeft), is centred
// (kTextAlignCenter) or ends 2 pixels from the right edge
// (kTextAlignRight); otherwise, or with another alignment, it starts at the
// left edge.
void DrawAlignedText(Canvas& canvas, const TRect& rect, std::string_view text, int alignment, TColor color);

// UpFontColor when value > reference, DownFontColor when below,
// LastCloseFontColor when equal, of the process-wide indicator block.
TColor GetUpDownColor(int32_t value, int32_t reference);
// The same with the colours of `block` (graphs drawing with their own copy).
TColor GetUpDownColor(const RDataRecord_ZBCS& block, int32_t value, int32_t reference);
// GetUpDownColor on floating-point values.
TColor GetUpDownColorF(double value, double reference);
TColor GetUpDownColorF(const RDataRecord_ZBCS& block, double value, double reference);

}  // namespace qa
