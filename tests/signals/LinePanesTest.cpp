// The line panes' own rules: the band lightening over a pixel buffer and
// the eight-trigram lines' edge cases.
#include "signals/LinePanes.h"

#include <gtest/gtest.h>

#include <vector>

namespace qa {
namespace {

TEST(LightenBandTest, EachByteRisesBy80OrSaturatesFrom176) {
  struct Case {
    uint8_t in, out;
  } cases[] = {{0, 80}, {95, 175}, {175, 255}, {176, 255}, {255, 255}};
  for (const Case& c : cases) EXPECT_EQ(LightenByte(c.in), c.out) << int(c.in);
}

TEST(LightenBandTest, OnlyPixelsStrictlyBetweenTheSegmentsInsideTheClipChange) {
  constexpr int kW = 12, kH = 12;
  std::vector<uint32_t> px(kW * kH, 0xFF102030u);
  TRasterAccess r{px.data(), kW, kH};
  // UP from y 2 to y 4, DOWN from y 8 to y 10, columns 1..8; clip cuts column 8 and row 9.
  LightenBand(r, {0, 0, 8, 9}, 1, 2, 8, 9, 4, 10);
  auto lit = [&](int x, int y) { return px[static_cast<size_t>(y * kW + x)] == 0xFF607080u; };
  auto untouched = [&](int x, int y) { return px[static_cast<size_t>(y * kW + x)] == 0xFF102030u; };
  EXPECT_TRUE(untouched(0, 5));   // before the first column
  EXPECT_TRUE(untouched(1, 2));   // the UP line itself
  EXPECT_TRUE(lit(1, 3));
  EXPECT_TRUE(lit(1, 7));
  EXPECT_TRUE(untouched(1, 8));   // the DOWN line itself
  EXPECT_TRUE(lit(5, 4));         // column 5: UP at y 3 (2 + 2 * 4 / 8), DOWN at y 9
  EXPECT_TRUE(untouched(5, 3));
  EXPECT_TRUE(lit(5, 8));
  EXPECT_TRUE(untouched(7, 9));   // row 9 is outside the clip
  EXPECT_TRUE(untouched(8, 5));   // column 8 is outside the clip
  EXPECT_TRUE(untouched(9, 5));   // the next bar's column
  // Lines that cross (DOWN above UP) leave nothing between them.
  std::vector<uint32_t> before = px;
  LightenBand(r, {0, 0, kW, kH}, 0, 9, 3, 4, 9, 3);
  EXPECT_EQ(px, before);
}

TEST(BgxLinesTest, LinesAreCloseDifferencesFlatWhenTooFewBars) {
  const std::vector<int32_t> close = {100, 130, 90, 160, 170, 120};
  const int32_t days[7] = {5, 1, 3, 7, 0, 2, -1};
  std::array<std::vector<double>, 7> lines;
  TStockCalculate_BGX::ComputeLines(close, days, lines);
  EXPECT_EQ(lines[0], (std::vector<double>{0, 0, 0, 0, 70, -10}));  // c[i] - c[i - 4]
  EXPECT_EQ(lines[1], std::vector<double>(6, 0.0));                  // days 1: the close minus itself
  EXPECT_EQ(lines[2], (std::vector<double>{0, 0, -10, 30, 80, -40}));
  EXPECT_EQ(lines[3], std::vector<double>(6, 0.0));                  // 7 days over 6 bars
  EXPECT_EQ(lines[4], std::vector<double>(6, 0.0));                  // off
  EXPECT_EQ(lines[5], (std::vector<double>{0, 30, -40, 70, 10, -50}));
}

}  // namespace
}  // namespace qa
