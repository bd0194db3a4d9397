// The hint windows of the charts, tool buttons and panels. The program's
// hint display picks one of these classes by name (a chart's Tag names the
// hint kind) and sets its colour and text; the classes only decide the
// frame and how the text is painted:
//
//   THintWindow_DYWQ_ZB      framed; line by line, lines with "电话" in teal
//   THintWindow_KXBZ         framed; first line yellow, the rest in the window colour
//   THintWindow_DYWQ_ZB_NEW  framed; hint font colour, a first line that is the
//                            name of signal type 114 one point larger and bold
//   THintWindow_WBK          no border; the standard text
//   THintWindow_DYWQ_TSXX    no border, 6 wider and 4 higher; the whole text
//                            wrapped in light grey with margins
//   THintWindow_DYWQ_TSXX_A  no border; as THintWindow_KXBZ
//
// RegisterChartHintWindows puts all six into the platform's hint-window
// registry under those names; the program calls it at start-up.
//
// GUI thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/HintWindow.h"

namespace qa {

inline constexpr TColor kHintPhoneColor = 12238671;  // red 79, green 192, blue 186
inline constexpr TColor kHintTsxxColor = 15198183;   // grey 231
inline constexpr int kHintTsxxExtraWidth = 6;
inline constexpr int kHintTsxxExtraHeight = 4;

// The hint's lines (CR LF, LF or CR end a line); none for an empty text.
std::vector<std::string> SplitHintLines(std::string_view text);

// Draws text into r with word breaks and no prefix characters, then moves
// r's top down by one line height (also when the text wrapped).
void DrawHintLine(Canvas& canvas, TRect& r, std::string_view text, int line_height);

// The client area less 2 at the left and top: the first line in first_color
// (one point larger and bold when, trimmed, it equals one of titles), the
// others in other_color. Nothing for an empty text.
void DrawHintLines(Canvas& canvas, const TRect& client, const Font& font, std::string_view text,
                   TColor first_color, TColor other_color, const std::vector<std::string>& titles);

class THintWindow_DYWQ_ZB : public THintWindow {
 public:
  using THintWindow::THintWindow;

 protected:
  void Paint(Canvas& canvas) override;
};

class THintWindow_KXBZ : public THintWindow {
 public:
  using THintWindow::THintWindow;

 protected:
  void Paint(Canvas& canvas) override;
};

class THintWindow_DYWQ_ZB_NEW : public THintWindow {
 public:
  using THintWindow::THintWindow;

 protected:
  void Paint(Canvas& canvas) override;
};

class THintWindow_WBK : public THintWindow {
 public:
  explicit THintWindow_WBK(TScreen* screen = nullptr);
};

class THintWindow_DYWQ_TSXX : public THintWindow_WBK {
 public:
  using THintWindow_WBK::THintWindow_WBK;
  TRect CalcHintRect(int max_width, const std::string& hint, const void* data) override;

 protected:
  void Paint(Canvas& canvas) override;
};

class THintWindow_DYWQ_TSXX_A : public THintWindow_WBK {
 public:
  using THintWindow_WBK::THintWindow_WBK;

 protected:
  void Paint(Canvas& canvas) override;
};

// The six class names, in the order above.
inline constexpr std::string_view kChartHintWindowClasses[6] = {
    "THintWindow_DYWQ_ZB", "THintWindow_KXBZ",      "THintWindow_DYWQ_ZB_NEW",
    "THintWindow_WBK",     "THintWindow_DYWQ_TSXX", "THintWindow_DYWQ_TSXX_A"};

// Registers the six classes with the platform's hint-window registry.
void RegisterChartHintWindows();

}  // namespace qa
