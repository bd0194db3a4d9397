// The Canvas state machine and the RecordingCanvas that chart and control
// tests read their drawing from.
#include "platform/gfx/Canvas.h"

#include <gtest/gtest.h>

#include "platform/gfx/Fonts.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/RecordingCanvas.h"

namespace qa {
namespace {

using Op = DrawCall::Op;

// TColor keeps red in its low byte, so Rgb(1, 2, 3) is 0x030201, while a bitmap pixel keeps blue
// there and has 0xFF in its top byte. ColorToPixel and PixelToColor therefore swap red and blue,
// and a plain cast between the two forms would turn red into blue.
TEST(CanvasTest, ColoursAreWindowsValues) {
  EXPECT_EQ(Rgb(1, 2, 3), 0x030201u);
  EXPECT_EQ(ColorToPixel(kColorRed), 0xFFFF0000u);
  EXPECT_EQ(ColorToPixel(kColorBlue), 0xFF0000FFu);
  EXPECT_EQ(PixelToColor(0xFF123456u), Rgb(0x12, 0x34, 0x56));
  // System colours and kColorNone resolve to fixed values, not to a desktop's theme, so pictures
  // and their tests come out the same on every machine.
  const std::pair<TColor, TColor> resolved[] = {
      {kColorRed, kColorRed},
      {kColorBtnFace, Rgb(240, 240, 240)},
      {kColorWindow, kColorWhite},
      {kColorWindowText, kColorBlack},
      {kColorNone, kColorBlack},
      {0x02000000u | kColorLime, kColorLime},  // palette-relative values drop the high byte
  };
  for (auto [in, out] : resolved) EXPECT_EQ(ResolveColor(in), out) << std::hex << in;
}

// Pixels are points * 96 / 72, rounded to the nearest: 10 points give 13.33, so 13, and 14 give
// 18.67, so 19. Size() goes back the same way, 13 pixels being 9.75 points, so each listed size
// survives the round trip.
TEST(CanvasTest, FontPointSizesAt96Dpi) {
  const std::pair<int, int> sizes[] = {{9, 12}, {10, 13}, {12, 16}, {14, 19}, {21, 28}};
  for (auto [points, pixels] : sizes) {
    Font f;
    f.SetSize(points);
    EXPECT_EQ(f.height, pixels) << points;
    EXPECT_EQ(f.Size(), points) << points;
  }
  Font f;
  f.height = 18;
  EXPECT_EQ(f.Size(), 14);  // 13.5 points rounds up
}

// Each recorded call carries the pen, brush and font that were set when it was made, so changing a
// setter later leaves earlier entries as they were. MoveTo only moves the pen and records nothing,
// which leaves four calls here: two lines, a fill and a text.
TEST(CanvasTest, RecordsCallsWithTheirState) {
  RecordingCanvas cv({200, 100});
  cv.SetPen({kColorRed, 2, PenStyle::kDot, PenMode::kCopy});
  cv.MoveTo(1, 2);
  cv.LineTo(30, 2);
  cv.LineTo(30, 40);
  EXPECT_EQ(cv.PenPos(), (TPoint{30, 40}));
  cv.SetBrushColor(kColorYellow);
  cv.FillRect({0, 0, 10, 10});
  cv.SetFontColor(kColorBlue);
  cv.TextOut(5, 6, "上证");
  EXPECT_EQ(cv.PenPos(), (TPoint{5 + 24, 6}));  // text moves the pen to its end

  const auto& calls = cv.Calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].op, Op::kLine);
  EXPECT_EQ(calls[0].points, (std::vector<TPoint>{{1, 2}, {30, 2}}));
  EXPECT_EQ(calls[0].pen.style, PenStyle::kDot);
  EXPECT_EQ(calls[1].points, (std::vector<TPoint>{{30, 2}, {30, 40}}));
  EXPECT_EQ(calls[2].op, Op::kFillRect);
  EXPECT_EQ(calls[2].brush.color, kColorYellow);
  EXPECT_EQ(calls[3].text, "上证");
  EXPECT_EQ(calls[3].rect, (TRect{5, 6, 5 + 24, 6 + 14}));  // stable metrics of a 12-pixel font
  EXPECT_EQ(calls[3].font.color, kColorBlue);
  EXPECT_EQ(cv.Count(Op::kLine), 2u);
  // The text form prints the TColor value, where red is 0x0000FF, and the enumerators of PenStyle
  // and PenMode as numbers. Reordering either enum changes this string.
  EXPECT_EQ(calls[0].ToString(), "Line (1,2)-(30,2) pen 0x0000FF w2 style2 mode0");
}

TEST(CanvasTest, SaveRestoreStacksTheWholeState) {
  RecordingCanvas cv({100, 100});
  cv.SetPenColor(kColorRed);
  EXPECT_EQ(cv.Save(), 1);
  cv.SetPenColor(kColorBlue);
  cv.SetBrushStyle(BrushStyle::kClear);
  cv.SetFontName("Tahoma");
  // The origin is set before the clip because clip rectangles are given relative to it: {0, 0, 50,
  // 50} at origin (10, 20) becomes {10, 20, 60, 70} on the device.
  cv.SetOrigin({10, 20});
  cv.IntersectClipRect({0, 0, 50, 50});
  EXPECT_EQ(cv.DeviceClip(), (TRect{10, 20, 60, 70}));
  EXPECT_EQ(cv.ClipRect(), (TRect{0, 0, 50, 50}));
  // A clip can only shrink until Restore: the part of this rectangle outside the old clip is cut
  // off, leaving {0, 0, 5, 5}.
  cv.IntersectClipRect({-100, -100, 5, 5});
  EXPECT_EQ(cv.ClipRect(), (TRect{0, 0, 5, 5}));
  cv.FrameRect({1, 1, 4, 4});
  EXPECT_EQ(cv.Calls().back().clip, (TRect{0, 0, 5, 5}));
  EXPECT_EQ(cv.Calls().back().origin, (TPoint{10, 20}));
  // Taken while Tahoma is set. Restore brings back another face, so the serial has to move again,
  // or whatever is kept under it would go on using Tahoma.
  uint32_t serial = cv.FontSerial();
  cv.Restore();
  EXPECT_NE(cv.FontSerial(), serial);
  EXPECT_EQ(cv.GetPen().color, kColorRed);
  EXPECT_EQ(cv.GetBrush().style, BrushStyle::kSolid);
  EXPECT_EQ(cv.GetFont().name, "宋体");
  EXPECT_EQ(cv.Origin(), (TPoint{0, 0}));
  EXPECT_EQ(cv.ClipRect(), (TRect{0, 0, 100, 100}));
  cv.Restore();  // unmatched: nothing happens
  EXPECT_EQ(cv.GetPen().color, kColorRed);
}

// A new canvas already has 宋体 at 12 pixels, so the first two setters write values that are there
// and must leave the serial alone. Ten points are 13 pixels, which is a different face.
TEST(CanvasTest, FontSettersChangeTheSerialOnlyOnChange) {
  RecordingCanvas cv;
  uint32_t s = cv.FontSerial();
  cv.SetFontName("宋体");
  cv.SetFontHeight(12);
  cv.SetFontColor(kColorRed);  // the colour is not part of the face
  EXPECT_EQ(cv.FontSerial(), s);
  cv.SetFontSize(10);
  EXPECT_EQ(cv.GetFont().height, 13);
  EXPECT_NE(cv.FontSerial(), s);
}

// A whole font set again (as grid cells and labels do for every text) keeps
// the face unless a part of the face differs; its colour is taken either way.
TEST(CanvasTest, SetFontChangesTheSerialOnlyForAnotherFace) {
  // Each change edits one field of a copy of the base font, so a failure names the field that is
  // compared wrongly.
  struct Case {
    const char* what;
    void (*change)(Font&);
    bool new_face;
  } cases[] = {
      {"colour only", [](Font& f) { f.color = kColorRed; }, false},
      {"the same font", [](Font&) {}, false},
      {"name", [](Font& f) { f.name = "Tahoma"; }, true},
      {"height", [](Font& f) { f.height = 16; }, true},
      {"bold", [](Font& f) { f.bold = true; }, true},
      {"italic", [](Font& f) { f.italic = true; }, true},
      {"underline", [](Font& f) { f.underline = true; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingCanvas cv;
    Font base;
    base.SetSize(9);
    base.color = kColorBlue;
    cv.SetFont(base);
    const uint32_t s = cv.FontSerial();
    Font next = base;
    c.change(next);
    cv.SetFont(next);
    EXPECT_EQ(cv.FontSerial() != s, c.new_face);
    EXPECT_EQ(cv.GetFont(), next);
    // Restoring the state saved before the change: the same rule.
    cv.SetFont(base);
    cv.Save();
    cv.SetFont(next);
    // Read after the second SetFont, so the comparison below sees only what Restore itself does to
    // the serial.
    const uint32_t before_restore = cv.FontSerial();
    cv.Restore();
    EXPECT_EQ(cv.FontSerial() != before_restore, c.new_face);
    EXPECT_EQ(cv.GetFont(), base);
  }
}

TEST(CanvasTest, RecordedDrawTextMeasuresWithStableMetrics) {
  RecordingCanvas cv;
  cv.SetFontHeight(10);  // 5 per letter, 10 per Chinese character, lines of 12
  TRect r{0, 0, 30, 0};
  // "ab cd" is 25 wide and fits into 30, the whole text would be 40, so it breaks at the second
  // space into two lines of 12. The rectangle then shrinks to the widest line, 25, and grows to
  // the height of 24.
  EXPECT_EQ(cv.DrawText("ab cd ef", r, kDtWordBreak | kDtCalcRect), 24);  // "ab cd" and "ef"
  EXPECT_EQ(r, (TRect{0, 0, 25, 24}));
  EXPECT_EQ(cv.Calls().size(), 0u);     // measuring draws nothing
  TRect box{0, 0, 100, 40};
  // The result is the text's bottom measured from the rectangle's top: a line of 12 centred in 40
  // starts at (40 - 12) / 2 = 14 and ends at 26.
  EXPECT_EQ(cv.DrawText("x", box, kDtSingleLine | kDtVCenter), 14 + 12);
  ASSERT_EQ(cv.Calls().size(), 1u);
  EXPECT_EQ(cv.Calls()[0].flags, kDtSingleLine | kDtVCenter);
}

// Wrapping prefers spaces, cuts a word that is too long by itself, and may break beside any
// Chinese character: in "ab上证" at width 15, "ab" takes 10 and the next character would make it 20.
// With an ellipsis the dots count towards the width, so "abcde..." is 25 + 15 = 40 and just fits.
TEST(CanvasTest, StableTextLines) {
  struct Case {
    const char* text;
    bool single, wrap, ellipsis;
    int width;
    std::vector<std::string> lines;
  };
  // Height 10: letters 5 wide, Chinese characters 10.
  const Case cases[] = {
      {"ab\ncd", false, false, false, 100, {"ab", "cd"}},
      {"ab\r\ncd", true, false, false, 100, {"ab\r\ncd"}},
      {"ab cd ef", false, true, false, 25, {"ab cd", "ef"}},
      {"abcdefgh", false, true, false, 20, {"abcd", "efgh"}},
      {"上证指数", false, true, false, 25, {"上证", "指数"}},
      {"ab上证", false, true, false, 15, {"ab", "上", "证"}},
      {"abcdefghij", true, false, true, 40, {"abcde..."}},
      {"abc", true, false, true, 40, {"abc"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StableTextLines(c.text, c.single, c.wrap, c.ellipsis, c.width, 10), c.lines) << c.text;
  }
}

// Right and bottom are exclusive, so a rectangle of 2 to 10 is 8 wide and does not contain x 10.
// Rectangles that don't meet intersect to the default TRect, not to one with its edges swapped.
// Bounds takes a width and a height, not a second corner.
TEST(CanvasTest, RectHelpers) {
  TRect r{2, 3, 10, 8};
  EXPECT_EQ(r.Width(), 8);
  EXPECT_TRUE(r.Contains({2, 3}));
  EXPECT_FALSE(r.Contains({10, 3}));
  EXPECT_FALSE(r.Contains({2, 8}));
  EXPECT_EQ(r.Intersect({5, 0, 20, 5}), (TRect{5, 3, 10, 5}));
  EXPECT_EQ(r.Intersect({20, 20, 30, 30}), TRect{});
  EXPECT_EQ(Bounds(1, 2, 3, 4), (TRect{1, 2, 4, 6}));
}

}  // namespace
}  // namespace qa
