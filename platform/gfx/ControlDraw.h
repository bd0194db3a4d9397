// Drawing helpers shared by the standard controls: the classic 3-D frames,
// check boxes, radio dots, push-button faces, arrows and a plain vertical
// scroll bar, plus text measuring outside painting. Pixel sizes follow the
// classic desktop theme (13 x 13 check boxes, 2-pixel sunken client edges).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/gfx/Canvas.h"

namespace qa {

// A canvas for measuring text outside painting (GUI thread).
Canvas& MeasureCanvas();
// The same canvas with `font` selected.
Canvas& MeasureCanvas(const Font& font);
// Text extent in a font, measured on MeasureCanvas.
TSize MeasureText(const Font& font, std::string_view text);
// Height of one line of text in the font.
int LineHeight(const Font& font);

// The 2-pixel sunken edge of edits, lists and trees; r shrinks inside it.
void DrawSunkenEdge(Canvas& canvas, TRect& r);
// A push-button face in r: raised (down: sunken); flat buttons show only
// their face unless down or hot. is_default adds the black outer frame.
void DrawButtonFace(Canvas& canvas, const TRect& r, bool down, bool flat = false, bool hot = false,
                    bool is_default = false);

enum class TCheckBoxState : uint8_t { kUnchecked, kChecked, kGrayed };
// A 13 x 13 check box with its top-left at (x, y).
void DrawCheckBox(Canvas& canvas, int x, int y, TCheckBoxState state, bool enabled = true);
// A 12 x 12 radio circle with its top-left at (x, y).
void DrawRadioButton(Canvas& canvas, int x, int y, bool checked, bool enabled = true);

enum class ArrowDir : uint8_t { kUp, kDown, kLeft, kRight };
// A small filled triangle centred in r.
void DrawArrow(Canvas& canvas, const TRect& r, ArrowDir dir, TColor color);

// Width of the plain scroll bars the list controls draw.
constexpr int kScrollBarSize = 16;

// A vertical scroll bar in r for a view of page rows out of total, the
// first shown row at pos.
void DrawVScrollBar(Canvas& canvas, const TRect& r, int pos, int page, int total);
// Where a press at y (relative to r.top) lands on that scroll bar: the new
// first row (arrows step by one, the track pages).
int VScrollBarHit(const TRect& r, int y, int pos, int page, int total);

}  // namespace qa
