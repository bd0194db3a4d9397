// Hint texts of the charts and signal windows: cutting and wrapping texts
// by characters, splitting a hint into its head and rest, and the AI hint of
// a signal, which quotes the DYWQ information text of the signal's type and
// value.
//
// The information texts belong to the DYWQ information cache; this module
// reaches them through one hook (SetDywqHintTextSource) that the cache's
// owner registers when it makes the cache. Without it no signal has a text
// (SignalHintText gives an empty text, except for the stock-pool types).
//
// Texts are UTF-8; "characters" are code points, which is what the texts'
// length limits count. GUI thread only (the hook reads a GUI-thread cache).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qa {

// Cuts text into parts of width characters, each added to lines; a text of
// at most width characters (or a width below 1) is added whole.
void SplitWideText(std::string_view text, int width, std::vector<std::string>& lines);
// The text cut into lines of width characters joined by "\r\n", without a
// line break at the end; a text of at most width characters comes back
// unchanged.
std::string WrapText(std::string_view text, int width);
// Removes one final "\r\n".
void TrimTrailingLineBreak(std::string& text);
// head and rest of a hint, both empty first. With a '|': the trimmed parts
// before and after the first one. Otherwise the parts between single
// blanks (two blanks in a row make an empty part): one part is the head;
// two or three are the head, joined by blanks; of more, the first three are
// the head and the others, joined by blanks, the rest.
void SplitHintText(std::string_view text, std::string& head, std::string& rest);

// The information text of (signal type, value) in a punctuation mode (0 as
// stored, 1 and 2 as the cache describes); false and empty when there is
// none.
using TDywqHintTextFn = std::function<bool(int signal_type, int value, int mode, std::string& text)>;
// Installs the lookup (nullptr removes it). GUI thread, at start-up.
void SetDywqHintTextSource(TDywqHintTextFn fn);

// The signal types of the stock pools, whose hint is a fixed advice.
inline constexpr int kStockPoolSignalTypes[] = {141, 149, 150};
// The AI hint of a signal: for the stock-pool types "\"NAME\"提醒：..."
// without any lookup; otherwise, when the type and value have an
// information text, the display name, "\r\n" and the AI sentence quoting
// it (wrapped at 18 characters with wrap); else empty.
void SignalHintText(int signal_type, int value, bool wrap, std::string& text);

class TBitmap;

// One bar's mark record of the DYWQ overlays: what the marks of the bar
// draw and what a hint over them shows. Filled by the pane's data item.
struct RDataRecord_KXFH {
  int32_t Date = 0;                 // bar date, yyyymmdd
  int32_t Time = 0;                 // bar time, hhnnss
  uint8_t Side = 255;               // 255 marks above the bar (at the high), 1 below (at the low)
  int32_t Colour = 0;               // colour of symbol and label
  std::string Spare;                // not drawn
  std::string Label;                // sequence label; none: no symbol and no label
  std::string Hint;                 // advice text of the hint box
  std::string BoxTexts[2];          // period-hint text of the text box (the first)
  const TBitmap* Picture = nullptr; // symbol or classic-case picture; not owned
};
// Date and time 0, side 255, colour 0, empty texts, no picture.
void InitHintRecord(RDataRecord_KXFH& record);

}  // namespace qa
