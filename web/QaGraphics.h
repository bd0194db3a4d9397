// The painters of the stock-pool windows' owner-drawn lists: text measured
// and drawn at fractional point sizes with word wrapping, alpha lines, the
// flash gradient, and the recurring cells (row number with its check box,
// name over code, plate, price), the header and the row and empty-list
// backgrounds. Every painter draws with the colours it is given and never
// changes the list's state.
//
// Wrapped-text heights are kept per (text, face, size, width): a list that
// measures its rows for every sort or column change lays each text out once.
// GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gfx/GfxTypes.h"

namespace qa {
class Canvas;
class TBitmap;
struct Font;
}  // namespace qa

namespace qa::web {

// The lists' face and colours.
inline constexpr const char* kQaFontName = "微软雅黑";
inline constexpr TColor kQaTextColor = Rgb(51, 51, 51);
inline constexpr TColor kQaUpColor = Rgb(255, 0, 0);
inline constexpr TColor kQaDownColor = Rgb(0, 128, 0);
inline constexpr TColor kQaLineColor = Rgb(211, 209, 208);
inline constexpr TColor kQaHeaderColor = Rgb(255, 250, 235);
inline constexpr TColor kQaSelectedRowColor = Rgb(255, 242, 212);
inline constexpr TColor kQaOddRowColor = Rgb(244, 244, 244);

enum THAlign : uint8_t { kQaLeft = 0, kQaRight = 1, kQaHCenter = 2 };
enum TVAlign : uint8_t { kQaTop = 0, kQaBottom = 1, kQaVCenter = 2 };

// The face at a size in points (fractional; pixels rounded half to even).
Font QaFont(std::string_view name, double points, bool bold = false, bool italic = false);
// Width and height of the single-line text, each rounded up.
TSize QaMeasureText(std::string_view text, std::string_view font, double points, bool bold = false,
                    bool italic = false);
// Height of the text wrapped at width (words wrap, as QaDrawText draws it).
int QaWrappedHeight(std::string_view text, std::string_view font, double points, int width);
// How many wrapped-text layouts were made (the cache's misses) and dropped.
int64_t QaLayoutsMade();
void QaClearLayoutCache();

// The text in r: words wrap at r's width; aligned as asked.
void QaDrawText(Canvas& canvas, std::string_view text, const TRect& r, THAlign h, TVAlign v, double points,
                std::string_view font, TColor color);
// A solid line of the width, in the colour at the alpha (255 opaque).
void QaDrawLine(Canvas& canvas, TPoint from, TPoint to, uint8_t alpha, int width, TColor color);
// From the left edge (start colour) to the right edge (end colour).
void QaGradientFill(Canvas& canvas, const TRect& r, TColor start, TColor end);

// ---- cells ----

// The check picture for the state at x = 8 (vertically centred) and the
// number (index + 1) 4 pixels right of it; without a check box the number
// is centred.
void QaDrawRowNumberCell(Canvas& canvas, const TRect& r, int index, const TBitmap& unchecked, const TBitmap& checked,
                         bool is_checked, bool has_check_box, TColor color, double points, std::string_view font);
// The name over the code's display text (one point smaller), the block
// centred (at least 60 wide); the badge 2 pixels in front of the code when
// the code is open for margin trading.
void QaDrawNameCell(Canvas& canvas, int32_t code, std::string_view name, TColor color, double points,
                    std::string_view font, const TRect& r, const TBitmap& badge, TColor code_color = kQaTextColor);
// The same from a code text; nothing when the text is not a number above 0.
void QaDrawNameCellText(Canvas& canvas, std::string_view code_text, std::string_view name, TColor color,
                        double points, std::string_view font, const TRect& r, const TBitmap& badge,
                        TColor code_color = kQaTextColor);
// Whether the code is open for margin trading (the data manager's list).
bool QaIsMarginStock(int32_t code);
// "(+1.23%)" for a change fraction of 0.0123; "+" for changes >= 0.
std::string QaChangeText(double change);
// The plate's name over its change (0.5 point smaller).
void QaDrawPlateCell(Canvas& canvas, std::string_view name, TColor down, TColor up, TColor name_color, double points,
                     std::string_view font, const TRect& r, double change, double price);
// The price with two decimals over its change.
void QaDrawPriceCell(Canvas& canvas, const TRect& r, std::string_view font, TColor down, TColor up, double points,
                     double change, double price);

// ---- header and backgrounds ----

struct TQaHeaderCell {
  std::string caption;
  bool first_column = false;   // the check-box column
  bool sorted = false;
  const TBitmap* sort_picture = nullptr;
  const TBitmap* check_picture = nullptr;
  bool has_check_box = false;
  bool last_column = false;
  bool filler = false;         // the space right of the last column
};
void QaDrawHeaderCell(Canvas& canvas, const TRect& r, const TQaHeaderCell& cell, TColor background, TColor text,
                      TColor line, double points);
// The erase colour of a row.
TColor QaRowBackground(bool selected, int index);
// The 1-pixel line along the bottom of the last row.
void QaDrawLastRowLine(Canvas& canvas, const TRect& row);
// The picture centred, the text centred below it with the gap between, the
// pair centred vertically and raised by lift; without a text the picture
// alone, centred.
void QaDrawEmptyBackground(Canvas& canvas, const TRect& r, int gap, int lift, double points, std::string_view font,
                           TColor color, std::string_view text, const TBitmap& picture);

}  // namespace qa::web
