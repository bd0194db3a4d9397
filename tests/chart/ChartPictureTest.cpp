#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "chart/ChartPicture.h"
#include "chart/OscillatorPanes.h"
#include "chart/StockCalculate.h"
#include "chart/StockImage.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Fonts.h"
#include "tests/chart/ChartTestBars.h"
#include "tests/support/PngCheck.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

// The chart picture's PNG (the run coder of screen pictures) holds its
// pixels exactly, with real fonts and with the tests' stable ones.
TEST(ChartPictureTest, PngKeepsEveryPixel) {
  const TDayList bars = testing_bars::RandomWalk(1000);
  for (bool stable : {false, true}) {
    ScopedStableFontMetrics fonts(stable);
    TChartPictureOptions o;
    o.StockCode = "600000";
    o.Width = 1920;
    o.Height = 1080;
    TChartPicture picture(o);
    picture.SetBars(&bars);
    picture.Paint();
    std::vector<uint8_t> png;
    ASSERT_TRUE(picture.EncodePng(png));
    EXPECT_EQ(test::PngMismatch(png, {&picture.Picture()}), "") << "stable fonts " << stable;
  }
}

TEST(ChartPictureTest, BandHeights) {
  EXPECT_EQ(StackedChartHeights(600, 1), (std::vector<int>{600}));
  EXPECT_EQ(StackedChartHeights(601, 3), (std::vector<int>{300, 150, 151}));
  EXPECT_TRUE(StackedChartHeights(600, 0).empty());
}

// Candles, volume and MACD of one stock on one picture: every chart shows
// the same newest bars, and each band holds its pane's drawing.
TEST(ChartPictureTest, ThreePanesShareOneRange) {
  SetStableFontMetrics(true);
  const TDayList bars = testing_bars::RandomWalk(400);
  TChartPictureOptions o;
  o.StockCode = "600000";
  o.Width = 900;
  o.Height = 600;
  o.VisibleCount = 120;
  TChartPicture picture(o);
  picture.SetBars(&bars);
  picture.Paint();
  test::TempDir dir;
  if (const char* keep = std::getenv("QA_CHART_PNG_DIR"))
    picture.Picture().SaveToPng(std::string(keep) + "/picture.png");
  ASSERT_TRUE(picture.Picture().SaveToPng(dir.Sub("picture.png")));

  ASSERT_EQ(picture.ChartCount(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    TStockCalculate* pane = picture.Chart(i).Pane();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->FirstIndex(), 400 - 120) << i;
    EXPECT_EQ(pane->EndIndex(), 400) << i;
  }
  // The MACD zero line crosses the third band at the y of 0.
  TStockImage& macd = picture.Chart(2);
  TStockCalculate& pane = *macd.Pane();
  const int y = macd.Top() + pane.ValueToY(0);
  const int x = pane.PlotLeft() + 1;  // the zero line spans the plot, bars stand at centres
  const TColor got = picture.Picture().Pixel(x, y);
  EXPECT_EQ(got, ResolveColor(kMacdZeroLineColor));

  // The PNG written from the charts' bitmaps is the composed picture's, and
  // the picture follows the next paint.
  std::vector<uint8_t> from_bands, composed, before;
  ASSERT_TRUE(picture.EncodePng(from_bands));
  ASSERT_TRUE(picture.Picture().EncodePng(composed));
  EXPECT_EQ(from_bands, composed);
  before = composed;
  picture.Chart(0).SetVisibleCount(60);
  picture.Paint();
  ASSERT_TRUE(picture.EncodePng(from_bands));
  ASSERT_TRUE(picture.Picture().EncodePng(composed));
  EXPECT_EQ(from_bands, composed);
  EXPECT_NE(composed, before);
}

}  // namespace
}  // namespace qa
