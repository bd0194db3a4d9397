#include "chart/ChartScale.h"

#include <gtest/gtest.h>

namespace qa {
namespace {

TEST(ChartScaleTest, ColumnGeometry) {
  struct Case {
    double pitch;
    int column;
    int column_x, body_left, body_right, center_x;
  };
  const Case cases[] = {
      // 500 pixels over 100 columns: the first and the last column.
      {5.0, 0, 70, 71, 74, 72},
      {5.0, 99, 565, 566, 569, 567},
      {5.0, 100, 570, 571, 574, 572},
      // Half a pixel per bar: halves round to even, a body is one pixel.
      {0.5, 0, 70, 70, 71, 70},
      {0.5, 1, 70, 71, 72, 71},
      {0.5, 3, 72, 72, 73, 72},
      {0.5, 5, 72, 73, 74, 73},
      // A negative column has no centre.
      {5.0, -1, 65, 66, 69, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " column " << c.column);
    EXPECT_EQ(ColumnLeftX(70, c.pitch, c.column), c.column_x);
    EXPECT_EQ(BodyLeftX(70, c.pitch, c.column), c.body_left);
    EXPECT_EQ(BodyRightX(70, c.pitch, c.column), c.body_right);
    EXPECT_EQ(CenterXOf(70, c.pitch, c.column), c.center_x);
  }
}

TEST(ChartScaleTest, ColumnAtX) {
  struct Case {
    double pitch;
    int x, column;
  };
  const Case cases[] = {
      {5.0, 70, 0},  {5.0, 74, 0},  {5.0, 75, 1}, {5.0, 569, 99},
      {5.0, 600, 99},  // right of the plot: the last visible column
      {5.0, 68, 0},    // truncated toward zero
      {5.0, 65, -1},   {0.0, 100, -1},  // no pitch
  };
  for (const Case& c : cases) EXPECT_EQ(ColumnAtXOf(70, c.pitch, 100, c.x), c.column) << c.x;
}

TEST(ChartScaleTest, IndexAndValueMapping) {
  TChartScale s;
  s.SetColumns(70, 5.0, 20);
  s.SetPlot(20, 360);
  s.SetRange(10, 190);
  EXPECT_DOUBLE_EQ(s.Scale(), 2);
  EXPECT_DOUBLE_EQ(s.MaxValue(), 190);

  EXPECT_EQ(s.IndexToX(20), 72);   // first visible bar
  EXPECT_EQ(s.IndexToX(119), 567);  // last of 100
  struct Case {
    double value;
    int y;
  };
  const Case cases[] = {
      {10, 380},     // minimum on the plot's bottom edge
      {190, 20},     // maximum on its top edge
      {100, 200},
      {10.25, 380},  // 0.5 pixel rounds to even
      {10.75, 378},  // 1.5 pixels rounds to even
      {-40, 480},    // below the range: below the plot
  };
  for (const Case& c : cases) {
    EXPECT_EQ(s.ValueToY(c.value), c.y) << c.value;
  }
  EXPECT_DOUBLE_EQ(s.YToValue(20), 190);
  EXPECT_DOUBLE_EQ(s.YToValue(380), 10);
  EXPECT_DOUBLE_EQ(s.YToValue(200), 100);
}

TEST(ChartScaleTest, EmptyRangeOrPlotHasNoScale) {
  struct Case {
    int plot_height;
    double min, max;
  };
  const Case cases[] = {{360, 5, 5}, {360, 5, 5 + 1e-9}, {0, 0, 10}, {-4, 0, 10}};
  for (const Case& c : cases) {
    TChartScale s;
    s.SetPlot(20, c.plot_height);
    s.SetRange(c.min, c.max);
    EXPECT_EQ(s.Scale(), 0) << c.plot_height << " " << c.max;
    EXPECT_EQ(s.MaxValue(), s.MinValue());
    EXPECT_EQ(s.ValueToY(1234), 20 + c.plot_height);
    EXPECT_EQ(s.YToValue(0), c.min);
  }
}

TEST(ChartScaleTest, MaxFollowsThePlotTopAndWildValuesStayBounded) {
  TChartScale s;
  s.SetPlot(0, 100);
  s.SetRange(0, 3);
  EXPECT_NEAR(s.MaxValue(), 3, 1e-12);
  EXPECT_EQ(s.ValueToY(3), 0);
  EXPECT_EQ(s.ValueToY(1e30), -kMaxChartCoordinate);
  EXPECT_EQ(s.ValueToY(-1e30), kMaxChartCoordinate);
}

}  // namespace
}  // namespace qa
