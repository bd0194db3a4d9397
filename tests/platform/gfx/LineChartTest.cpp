// The small line chart: the shared value range of its series, the mapping
// of values and indexes into the plot, and one polyline per non-empty
// series in its colour through those positions.
#include <gtest/gtest.h>

#include "platform/gfx/LineChart.h"
#include "platform/gfx/RecordingCanvas.h"

namespace qa {
namespace {

class PaintedChart : public TLineChart {
 public:
  using TLineChart::Paint;
};

TEST(LineChartTest, RangeMappingAndPolylines) {
  PaintedChart chart;
  chart.SetBounds(0, 0, 256, 112);
  const int a = chart.AddSeries(kColorRed);
  const int b = chart.AddSeries(kColorBlue);
  const int empty = chart.AddSeries(kColorBlack);
  double low = 1, high = 1;
  chart.Range(low, high);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 0);
  for (double v : {2.0, 4.0, 3.0}) chart.Add(a, v);
  for (double v : {1.0, 5.0}) chart.Add(b, v);
  chart.Add(99, 100.0);  // no such series: ignored
  chart.Range(low, high);
  EXPECT_EQ(low, 1);
  EXPECT_EQ(high, 5);
  const TRect plot = chart.PlotRect();
  // The bounds of the range on the plot's inner edges, the middle between.
  EXPECT_EQ(chart.ValueY(1), plot.bottom - 1);
  EXPECT_EQ(chart.ValueY(5), plot.top + 1);
  EXPECT_EQ(chart.IndexX(0, 3), plot.left + 1);
  EXPECT_EQ(chart.IndexX(2, 3), plot.right - 1);

  RecordingCanvas canvas({256, 112});
  chart.Paint(canvas);
  std::vector<const DrawCall*> lines;
  for (const DrawCall& c : canvas.Calls()) {
    if (c.op == DrawCall::Op::kPolyline) lines.push_back(&c);
  }
  ASSERT_EQ(lines.size(), 2u) << "the empty series draws nothing";
  EXPECT_EQ(lines[0]->pen.color, kColorRed);
  ASSERT_EQ(lines[0]->points.size(), 3u);
  EXPECT_EQ(lines[0]->points[1], (TPoint{chart.IndexX(1, 3), chart.ValueY(4)}));
  EXPECT_EQ(lines[1]->pen.color, kColorBlue);
  EXPECT_EQ(lines[1]->points[1], (TPoint{chart.IndexX(1, 2), chart.ValueY(5)}));
  chart.Clear(a);
  chart.Clear(empty);
  EXPECT_TRUE(chart.GetSeries(a).values.empty());
  EXPECT_EQ(chart.GetSeries(b).values.size(), 2u);
}

}  // namespace
}  // namespace qa
