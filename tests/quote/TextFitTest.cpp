// Fitting text into overlay boxes with stable metrics (the recording canvas
// measures with them), and translucent fills probed pixel by pixel.
#include "quote/TextFit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/Canvas.h"
#include "platform/gfx/Fonts.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/RecordingCanvas.h"

namespace qa::textfit {
namespace {

// The drawing calls (measuring left out).
std::vector<DrawCall> Drawn(const RecordingCanvas& canvas) {
  std::vector<DrawCall> out;
  for (const DrawCall& c : canvas.Calls()) {
    // A measuring DrawText is recorded under the same op as a real one, so only the kDtCalcRect
    // flag tells them apart.
    if (c.op == DrawCall::Op::kDrawText && !(c.flags & kDtCalcRect)) out.push_back(c);
  }
  return out;
}

TEST(TextFitTest, FittedTextResultsAndRectangles) {
  RecordingCanvas canvas;
  const TSize ch = canvas.TextExtent("中");
  // The widening cases below use boxes 4 and 2 pixels wide. They only count as too narrow while
  // one character is wider than 4.
  ASSERT_GT(ch.cx, 4);
  const int w = ch.cx, h = ch.cy;
  const std::string two_lines = "中中中中";           // 4 characters in a box 2 wide
  const std::string four_lines = "中中中中中中中中";  // 8 characters
  // Every expectation is built from the measured w and h. Eight characters in a box 2w wide need
  // four lines; a height of 3h + 5 holds three, so the bottom drops to 10 + 3h and the 5 spare
  // pixels go. Widening keeps the centre: with w = 16 the box 40..44 becomes 34..50, both centred
  // on 42. The box 0..2 would start at -7 in the same way, so it is held at 1 and ends at 1 + w.
  struct Case {
    const char* what;
    std::string text;
    int align;
    bool shrink_right;
    TRect rect;
    int result;
    TRect fitted;
    uint32_t flags;  // of the one DrawText; 0: nothing drawn
  } cases[] = {
      {"empty", "", 0, false, {10, 10, 10 + 2 * w, 10 + h}, kFitNothing, {10, 10, 10 + 2 * w, 10 + h}, 0},
      {"lower than a character", "中", 0, false, {10, 10, 10 + 2 * w, 9 + h}, kFitNone,
       {10, 10, 10 + 2 * w, 9 + h}, 0},
      {"one line high, two lines of text", two_lines, 0, false, {10, 10, 10 + 2 * w, 10 + h + 3}, kFitNone,
       {10, 10, 10 + 2 * w, 10 + h + 3}, 0},
      {"three lines high, four lines of text: whole lines", four_lines, 0, false,
       {10, 10, 10 + 2 * w, 10 + 3 * h + 5}, kFitLines, {10, 10, 10 + 2 * w, 10 + 3 * h},
       kDtEditControl | kDtWordBreak | kDtEndEllipsis},
      {"fits: the bottom comes up", two_lines, 0, false, {10, 10, 10 + 2 * w, 10 + 4 * h}, kFitWhole,
       {10, 10, 10 + 2 * w, 10 + 2 * h}, kDtEditControl | kDtWordBreak},
      {"fits, align -1: the top goes down", two_lines, -1, false, {10, 10, 10 + 2 * w, 10 + 4 * h}, kFitWhole,
       {10, 10 + 2 * h, 10 + 2 * w, 10 + 4 * h}, kDtEditControl | kDtWordBreak},
      {"one line: centred, right edge shrunk", "中", 0, true, {10, 10, 10 + 5 * w, 10 + h}, kFitWhole,
       {10, 10, 10 + w, 10 + h}, kDtCenter | kDtEditControl | kDtWordBreak},
      {"too narrow: widened around the centre", "中", 0, false, {40, 10, 44, 10 + h}, kFitWhole,
       {40 - (w - 4) / 2, 10, 40 - (w - 4) / 2 + w, 10 + h}, kDtCenter | kDtEditControl | kDtWordBreak},
      {"too narrow at the left edge: not left of 1", "中", 0, false, {0, 10, 2, 10 + h}, kFitWhole,
       {1, 10, 1 + w, 10 + h}, kDtCenter | kDtEditControl | kDtWordBreak},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    canvas.Clear();
    // DrawFittedText rewrites the rectangle in place, so each case works on a copy and c.rect
    // keeps the input.
    TRect r = c.rect;
    EXPECT_EQ(DrawFittedText(canvas, c.text, c.align, c.shrink_right, false, r), c.result);
    EXPECT_EQ(r, c.fitted);
    const std::vector<DrawCall> drawn = Drawn(canvas);
    if (c.flags == 0) {
      EXPECT_TRUE(drawn.empty());
      continue;
    }
    // Fatal, because the checks below index drawn[0].
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].flags, c.flags);
    // The rectangle handed back must be the one the text was really drawn in, so that a caller can
    // place a frame or background by it.
    EXPECT_EQ(drawn[0].rect, c.fitted);
    EXPECT_EQ(drawn[0].brush.style, BrushStyle::kClear);
  }

  // Measuring only draws nothing but fits the same.
  canvas.Clear();
  // The same box as the whole-lines case, so the bottom must again lose its 5 spare pixels
  // although no text is drawn.
  TRect r{10, 10, 10 + 2 * w, 10 + 3 * h + 5};
  EXPECT_EQ(DrawFittedText(canvas, four_lines, 0, false, true, r), kFitLines);
  EXPECT_EQ(r.bottom, 10 + 3 * h);
  EXPECT_TRUE(Drawn(canvas).empty());
}

// Five characters need five lines in this box, and it holds three. The wider box above leaves the
// cut to kDtEndEllipsis in a single call; here the text gets the upper two lines without that
// flag, and a second call puts the ellipsis alone on the third.
TEST(TextFitTest, CutTextInABoxOneCharacterWideEndsWithAnEllipsisLine) {
  RecordingCanvas canvas;
  const TSize ch = canvas.TextExtent("中");
  const TRect box{0, 0, ch.cx, 3 * ch.cy};
  DrawTextInRect(canvas, "中中中中中", box, kFitLines);
  const std::vector<DrawCall> drawn = Drawn(canvas);
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].rect, (TRect{0, 0, ch.cx, 2 * ch.cy}));
  EXPECT_EQ(drawn[0].flags, kDtEditControl | kDtWordBreak);
  EXPECT_EQ(drawn[1].text, "…");
  EXPECT_EQ(drawn[1].rect, (TRect{0, 2 * ch.cy, ch.cx, 3 * ch.cy}));
  EXPECT_EQ(drawn[1].flags, kDtSingleLine | kDtTop);

  // The character would fit this box easily. The fit result passed in decides whether anything is
  // drawn; the text is not judged again.
  canvas.Clear();
  DrawTextInRect(canvas, "中", box, kFitNone);
  DrawTextInRect(canvas, "中", box, kFitNothing);
  EXPECT_TRUE(Drawn(canvas).empty());
}

// Every pixel of a white picture after the fill: blended or untouched.
TEST(TextFitTest, FillRectAlphaBlendsRectanglesAndTriangles) {
  const TColor blue = 0xFF0000;  // Windows colour: blue
  // Weighted mean of colour and screen per channel; the 127 makes the integer division round to
  // nearest. On white, a channel the colour lacks drops to 255 - kFillOpacity, while blue stays
  // 255 because both ends of the mix are 255.
  auto blended = [](int screen, int colour) { return (colour * kFillOpacity + screen * (255 - kFillOpacity) + 127) / 255; };
  // Red sits in the low byte, green in the second and blue in the third, matching the blue
  // constant above.
  const TColor tinted = static_cast<TColor>(blended(255, 0) | blended(255, 0) << 8 | blended(255, 255) << 16);
  struct Case {
    const char* what;
    // 1 is a triangle pointing down and 2 one pointing up; 0 and the unassigned 7 both give the
    // plain rectangle.
    int shape;
    TRect rect;
    // Right and bottom are exclusive: {2, 1, 6, 3} covers columns 2 to 5 of rows 1 and 2. A
    // triangle loses the same step on both sides per line. Ten wide and two high gives widths 10
    // and 6; three wide and five high gives 3 and 1, then nothing is left and the remaining lines
    // stay untouched.
    std::vector<std::string> rows;  // '#' blended, '.' untouched, rows 0.. of a 10 x 6 picture
  } cases[] = {
      {"rectangle", 0, {2, 1, 6, 3}, {"..........", "..####....", "..####....", "..........", "..........",
                                      ".........."}},
      {"shape 7 is a rectangle", 7, {0, 0, 1, 1}, {"#.........", "..........", "..........", "..........",
                                                   "..........", ".........."}},
      {"down: full width on top, 1 in per line", 1, {1, 1, 9, 5}, {"..........", ".########.", "..######..",
                                                                  "...####...", "....##....", ".........."}},
      {"up: full width at the bottom", 2, {1, 1, 9, 5}, {"..........", "....##....", "...####...",
                                                         "..######..", ".########.", ".........."}},
      {"wide: step 2, stops without width", 1, {0, 0, 10, 2}, {"##########", "..######..", "..........",
                                                              "..........", "..........", ".........."}},
      {"no width left before the last line", 1, {2, 0, 5, 5}, {"..###.....", "...#......", "..........",
                                                               "..........", "..........", ".........."}},
      {"empty", 1, {3, 3, 3, 6}, {"..........", "..........", "..........", "..........", "..........",
                                  ".........."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh picture for each case, since a fill mixes with the pixels already there and a second
    // one would tint them twice.
    TBitmap picture(10, 6, kColorWhite);
    FillRectAlpha(picture.GetCanvas(), c.rect, blue, c.shape);
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 10; ++x) {
        const TColor want = c.rows[y][x] == '#' ? tinted : kColorWhite;
        EXPECT_EQ(picture.Pixel(x, y), want) << "pixel " << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace qa::textfit
