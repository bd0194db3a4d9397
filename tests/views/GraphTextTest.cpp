// Aligned cell text, the text rows of a graph picture (pixel probes at
// width 250, stable metrics) and the rise / fall colours.
#include "views/GraphText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart/IndicatorParams.h"
#include "platform/gfx/Fonts.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/RecordingCanvas.h"
#include "views/StockGraph.h"

namespace qa {
namespace {

constexpr TColor kBack = 0x101010;
constexpr TColor kRed = 0x0000FF;
constexpr TColor kGreen = 0x00FF00;
constexpr TColor kBlue = 0xFF0000;
constexpr TColor kYellow = 0x00FFFF;

TEST(DrawAlignedTextTest, PlacesTheTextByAlignmentAndHeight) {
  // Default font: 12 pixels; stable metrics give 6 pixels per Latin
  // character and a 14-pixel line.
  struct Case {
    TRect rect;
    std::string text;
    int alignment;
    TPoint at;
  };
  const TRect cell{10, 20, 110, 50};  // 100 x 30
  const std::string wide(17, 'W');    // 102 pixels
  const std::vector<Case> cases = {
      {cell, "AB", kTextAlignLeft, {12, 28}},
      {cell, "AB", kTextAlignCenter, {54, 28}},
      {cell, "AB", kTextAlignRight, {96, 28}},
      {cell, "AB", 7, {10, 28}},  // unknown alignment: the left edge
      {cell, wide, kTextAlignLeft, {10, 28}},
      {cell, wide, kTextAlignCenter, {10, 28}},
      {cell, wide, kTextAlignRight, {10, 28}},
      {{10, 20, 110, 30}, "AB", kTextAlignRight, {96, 20}},  // lower than the text: top stays
      {{10, 20, 110, 35}, "AB", kTextAlignLeft, {12, 20}},   // one spare pixel: rounded down
  };
  for (const Case& c : cases) {
    RecordingCanvas canvas;
    DrawAlignedText(canvas, c.rect, c.text, c.alignment, kRed);
    ASSERT_EQ(canvas.Calls().size(), 1u);
    const DrawCall& call = canvas.Calls()[0];
    EXPECT_EQ(call.op, DrawCall::Op::kTextRect);
    EXPECT_EQ(call.rect, c.rect);
    ASSERT_FALSE(call.points.empty());
    EXPECT_EQ(call.points[0], c.at) << c.text << " " << c.alignment;
    EXPECT_EQ(call.font.color, kRed);
  }
}

TEST(DrawAlignedTextTest, WideTextIsClippedAtTheRightEdge) {
  ScopedStableFontMetrics stable;
  TBitmap picture(100, 40, kBack);
  Canvas& canvas = picture.GetCanvas();
  canvas.SetBrushStyle(BrushStyle::kClear);
  // 60 pixels of text in a 50-pixel cell: starts at the left edge; the 9th
  // character's block (59..62) is cut at x = 60.
  DrawAlignedText(canvas, {10, 10, 60, 30}, "ABCDEFGHIJ", kTextAlignRight, kGreen);
  EXPECT_EQ(picture.Pixel(11, 20), kGreen);
  EXPECT_EQ(picture.Pixel(10, 20), kBack);
  EXPECT_EQ(picture.Pixel(59, 20), kGreen);
  EXPECT_EQ(picture.Pixel(60, 20), kBack);
  EXPECT_EQ(picture.Pixel(62, 20), kBack);
  EXPECT_EQ(picture.Pixel(20, 14), kBack);  // the text top moved down by 3
  EXPECT_EQ(picture.Pixel(20, 15), kGreen);
}

// Pixel probes of the two row helpers on a 250-pixel picture: font 12
// points (16 pixels: 8 per Latin character, blocks from the 2nd to the 7th
// pixel of a character, rows 3..15 of the 19-pixel line, cut by the band).
TEST(GraphRowsTest, RowHelpersPlaceLabelsAndValuesAtWidth250) {
  ScopedStableFontMetrics stable;
  TStockGraph graph;
  RDataRecord_ZBCS style = DefaultIndicatorParams();
  style.ImageBackColor = kBack;
  graph.SetStyle(style);
  graph.SetWidth(250);
  graph.SetHeight(60);
  graph.Redraw();
  ASSERT_EQ(graph.Image().Bitmap().Width(), 250);

  graph.DrawPairRow(1, "AB", "12", "CD", "34", kRed, kGreen, kBlue, kYellow);
  graph.DrawTripleRow(3, "AB", "12", "34", kRed, kGreen);
  const TBitmap& p = graph.Image().Bitmap();

  struct Probe {
    int x, y;
    TColor color;
    const char* what;
  };
  const std::vector<Probe> probes = {
      // pair row 1: band 15..30, text blocks from y = 18
      {4, 20, kRed, "label1 starts at x = 3"},
      {3, 20, kBack, "label1 block gap"},
      {107, 20, kGreen, "value1 first block (text 106..122)"},
      {120, 20, kGreen, "value1 ends at width/2 - 3"},
      {121, 20, kBack, "right of value1"},
      {129, 20, kBlue, "label2 starts at width/2 + 3"},
      {128, 20, kBack, "label2 block gap"},
      {232, 20, kYellow, "value2 (text 231..247)"},
      {245, 20, kYellow, "value2 ends at width - 3"},
      {246, 20, kBack, "right of value2"},
      {4, 17, kBack, "above the blocks"},
      {4, 18, kRed, "first text row"},
      {4, 29, kRed, "last row of the band"},
      {4, 5, kBack, "row 0 untouched"},
      // triple row 3: band 45..60
      {4, 50, kRed, "label"},
      {148, 50, kGreen, "value1 right-aligned at 2*width/3 - 3 (text 147..163)"},
      {161, 50, kGreen, "value1 last block"},
      {162, 50, kBack, "right of value1"},
      {232, 50, kGreen, "value2 (text 231..247)"},
      {245, 50, kGreen, "value2 last block"},
  };
  for (const Probe& pr : probes) EXPECT_EQ(p.Pixel(pr.x, pr.y), pr.color) << pr.what;

  // Paint clears the picture again.
  graph.Redraw();
  EXPECT_EQ(graph.Image().Bitmap().Pixel(4, 20), kBack);
}

TEST(UpDownColorTest, ComparesWithTheGlobalOrTheGivenBlock) {
  RDataRecord_ZBCS& global = GlobalIndicatorParams();
  const RDataRecord_ZBCS saved = global;
  global.UpFontColor = kRed;
  global.DownFontColor = kGreen;
  global.LastCloseFontColor = kYellow;
  RDataRecord_ZBCS own = global;
  own.UpFontColor = 1;
  own.DownFontColor = 2;
  own.LastCloseFontColor = 3;

  struct Case {
    double value, reference;
    TColor global_color, own_color;
  };
  const std::vector<Case> cases = {
      {6, 5, kRed, 1}, {4, 5, kGreen, 2}, {5, 5, kYellow, 3}, {-3, 0, kGreen, 2}, {0, 0, kYellow, 3},
  };
  for (const Case& c : cases) {
    const auto v = static_cast<int32_t>(c.value), r = static_cast<int32_t>(c.reference);
    EXPECT_EQ(GetUpDownColor(v, r), c.global_color) << c.value;
    EXPECT_EQ(GetUpDownColor(own, v, r), c.own_color) << c.value;
    EXPECT_EQ(GetUpDownColorF(c.value, c.reference), c.global_color) << c.value;
    EXPECT_EQ(GetUpDownColorF(own, c.value, c.reference), c.own_color) << c.value;
  }
  // Fractions count in the floating-point form.
  EXPECT_EQ(GetUpDownColorF(0.001, 0), kRed);
  EXPECT_EQ(GetUpDownColorF(-0.001, 0), kGreen);
  global = saved;
}

}  // namespace
}  // namespace qa
