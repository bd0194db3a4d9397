/*
 * Paints the hint windows of the charts and registers their classes. Each Paint first fills the
 * client area through PaintHintBack, which draws the frame when Border() is set, and then writes
 * the caption inside the rectangle it returns. THintWindow_DYWQ_TSXX draws the caption as one
 * wrapped block; the others go line by line through DrawHintLine, most of them by way of
 * DrawHintLines.
 */
#include "views/HintWindowA.h"

#include <memory>

#include "core/SignalTypeSets.h"
#include "platform/Text.h"

namespace qa {
namespace {

constexpr int kSignalTypeJjdb = 114;
constexpr uint32_t kHintTextFlags = kDtLeft | kDtWordBreak | kDtNoPrefix;

// Background and, for framed classes, the one-pixel frame; returns the area
// inside the frame.
TRect PaintHintBack(THintWindow& w, Canvas& canvas) {
  TRect r = w.ClientRect();
  canvas.SetBrushColor(w.Color());
  canvas.FillRect(r);
  if (w.Border()) {
    canvas.SetBrushColor(kColorWindowFrame);
    canvas.FrameRect(r);
    r = r.Inflate(-1, -1);
  }
  // Left set for the caller, so the text drawn next does not paint a box over the fill.
  canvas.SetBrushStyle(BrushStyle::kClear);
  return r;
}

}  // namespace

// Empty lines in the middle are kept, but a final line break adds none: "a\r\n\nb" gives "a", "",
// "b", and "a\n" gives just "a".
std::vector<std::string> SplitHintLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines.emplace_back(text.substr(start, i - start));
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = ++i;
    } else {
      ++i;
    }
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

void DrawHintLine(Canvas& canvas, TRect& r, std::string_view text, int line_height) {
  // Drawing works on a copy, so r changes only by the step below.
  TRect box = r;
  canvas.DrawText(text, box, kHintTextFlags);
  r.top += line_height;
}

void DrawHintLines(Canvas& canvas, const TRect& client, const Font& font, std::string_view text,
                   TColor first_color, TColor other_color, const std::vector<std::string>& titles) {
  TRect r{client.left + 2, client.top + 2, client.right, client.bottom};
  const std::vector<std::string> lines = SplitHintLines(text);
  if (lines.empty()) return;
  // The trimmed text serves the comparison only; the line is drawn with its blanks.
  const std::string_view first = Trim(lines[0]);
  bool title = false;
  for (const std::string& t : titles) {
    if (first == t) title = true;
  }
  Font f = font;
  if (title) {
    f.SetSize(font.Size() + 1);
    f.bold = true;
  }
  f.color = first_color;
  canvas.SetFont(f);
  int line_height = canvas.TextHeight("中");
  DrawHintLine(canvas, r, lines[0], line_height);
  // The title has moved r down by its own, larger height; the plain font is measured again so the
  // other lines are not spaced for the title font.
  if (title) {
    canvas.SetFont(font);
    line_height = canvas.TextHeight("中");
  }
  // Set after SetFont, because a font brings its own colour and would replace other_color.
  canvas.SetFontColor(other_color);
  for (size_t i = 1; i < lines.size(); ++i) DrawHintLine(canvas, r, lines[i], line_height);
}

void THintWindow_DYWQ_ZB::Paint(Canvas& canvas) {
  const TRect inner = PaintHintBack(*this, canvas);
  TRect r{inner.left + 2, inner.top + 2, inner.right, inner.bottom};
  canvas.SetFont(GetFont());
  const int line_height = canvas.TextHeight("中");
  for (const std::string& line : SplitHintLines(Caption())) {
    canvas.SetFontColor(line.find("电话") != std::string::npos ? kHintPhoneColor : kColorWindow);
    DrawHintLine(canvas, r, line, line_height);
  }
}

void THintWindow_KXBZ::Paint(Canvas& canvas) {
  const TRect inner = PaintHintBack(*this, canvas);
  DrawHintLines(canvas, inner, GetFont(), Caption(), kColorYellow, kColorWindow, {});
}

void THintWindow_DYWQ_ZB_NEW::Paint(Canvas& canvas) {
  const TRect inner = PaintHintBack(*this, canvas);
  const TColor color = GetFont().color;  // the screen's hint font colour
  DrawHintLines(canvas, inner, GetFont(), Caption(), color, color,
                {std::string(GetSignalName(kSignalTypeJjdb, false))});
}

// The derived classes inherit this constructor, so PaintHintBack skips the frame for them too.
THintWindow_WBK::THintWindow_WBK(TScreen* screen) : THintWindow(screen) { SetBorder(false); }

// Grows the inherited size to the right and bottom: a hint of 100 by 20 at the origin becomes 106
// by 24.
TRect THintWindow_DYWQ_TSXX::CalcHintRect(int max_width, const std::string& hint, const void* data) {
  TRect r = THintWindow_WBK::CalcHintRect(max_width, hint, data);
  r.right += kHintTsxxExtraWidth;
  r.bottom += kHintTsxxExtraHeight;
  return r;
}

void THintWindow_DYWQ_TSXX::Paint(Canvas& canvas) {
  const TRect inner = PaintHintBack(*this, canvas);
  // With no frame, a client area of 106 by 24 leaves the text the area from (6, 4) to (100, 22).
  TRect r{inner.left + 6, inner.top + 4, inner.right - 6, inner.bottom - 2};
  Font f = GetFont();
  f.color = kHintTsxxColor;
  canvas.SetFont(f);
  canvas.DrawText(Caption(), r, kHintTextFlags);
}

void THintWindow_DYWQ_TSXX_A::Paint(Canvas& canvas) {
  const TRect inner = PaintHintBack(*this, canvas);
  DrawHintLines(canvas, inner, GetFont(), Caption(), kColorYellow, kColorWindow, {});
}

// Classes are found by these strings, so a renamed or added class must be changed here and in
// kChartHintWindowClasses alike.
void RegisterChartHintWindows() {
  RegisterHintWindowClass("THintWindow_DYWQ_ZB",
                          [](TScreen* s) { return std::make_unique<THintWindow_DYWQ_ZB>(s); });
  RegisterHintWindowClass("THintWindow_KXBZ", [](TScreen* s) { return std::make_unique<THintWindow_KXBZ>(s); });
  RegisterHintWindowClass("THintWindow_DYWQ_ZB_NEW",
                          [](TScreen* s) { return std::make_unique<THintWindow_DYWQ_ZB_NEW>(s); });
  RegisterHintWindowClass("THintWindow_WBK", [](TScreen* s) { return std::make_unique<THintWindow_WBK>(s); });
  RegisterHintWindowClass("THintWindow_DYWQ_TSXX",
                          [](TScreen* s) { return std::make_unique<THintWindow_DYWQ_TSXX>(s); });
  RegisterHintWindowClass("THintWindow_DYWQ_TSXX_A",
                          [](TScreen* s) { return std::make_unique<THintWindow_DYWQ_TSXX_A>(s); });
}

}  // namespace qa
