// The small line chart: the shared value range of its series, the mapping
// of values and indexes into the plot, and one polyline per non-empty
// series in its colour through those positions; the axis look: fixed and
// automatic ranges, pixel margins, formatted labels, point labels on the
// bottom axis, the after-draw hook, the hover line over everything and the
// mouse x back to a point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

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

// An axis chart of 400 x 240 with margins and two labelled series.
class AxisChartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    chart_.SetBounds(0, 0, 400, 240);
    chart_.SetColor(kColorBlack);
    chart_.SetAxisMode(true);
    chart_.SetMargins({16, 0, 16, 8});
    chart_.LeftAxis().format = "#0.0%";
    chart_.BottomAxis().format = "#####0";
    red_ = chart_.AddSeries(kColorRed);
    white_ = chart_.AddSeries(kColorWhite);
    chart_.MutableSeries(red_).pen_width = 2;
    const double reds[] = {0, 10, -5, 20, 35};
    const double whites[] = {0, 2, 4, 6, 8};
    for (int i = 0; i < 5; ++i) {
      chart_.Add(red_, reds[i], "2401" + std::to_string(10 + i));
      chart_.Add(white_, whites[i], "2401" + std::to_string(10 + i));
    }
  }
  std::vector<const DrawCall*> Polylines() const {
    std::vector<const DrawCall*> out;
    for (const DrawCall& c : canvas_.Calls()) {
      if (c.op == DrawCall::Op::kPolyline) out.push_back(&c);
    }
    return out;
  }
  bool HasText(const std::string& text) const {
    return std::any_of(canvas_.Calls().begin(), canvas_.Calls().end(),
                       [&](const DrawCall& c) { return c.op == DrawCall::Op::kDrawText && c.text == text; });
  }

  PaintedChart chart_;
  RecordingCanvas canvas_{{400, 240}};
  int red_ = 0, white_ = 0;
};

TEST_F(AxisChartTest, FixedRangePutsPointsWhereTheValuesAre) {
  chart_.SetLeftRange(-10, 36);
  const TRect plot = chart_.PlotRect();
  // The margins lie outside the plot and its labels.
  EXPECT_GT(plot.left, 16);
  EXPECT_LE(plot.right, 400 - 16);
  EXPECT_LE(plot.bottom, 240 - 8);
  EXPECT_EQ(chart_.ValueToY(36), plot.top);
  EXPECT_EQ(chart_.ValueToY(-10), plot.bottom - 1);
  EXPECT_EQ(chart_.IndexToX(0), plot.left);
  EXPECT_EQ(chart_.IndexToX(4), plot.right - 1);
  chart_.Paint(canvas_);
  const auto lines = Polylines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]->pen.color, kColorRed);
  EXPECT_EQ(lines[0]->pen.width, 2);
  ASSERT_EQ(lines[0]->points.size(), 5u);
  // 20 of -10..36 lies 30/46 of the height up from the bottom.
  const int expect_y = plot.bottom - 1 - static_cast<int>(std::lround(30.0 / 46 * (plot.bottom - 1 - plot.top)));
  EXPECT_EQ(lines[0]->points[3], (TPoint{chart_.IndexToX(3), expect_y}));
  EXPECT_EQ(lines[0]->clip, plot) << "series are clipped to the plot";
  // Labels in the axis formats: "%" is literal, the bottom shows the point labels.
  EXPECT_TRUE(HasText("0.0%")) << canvas_.Dump();
  EXPECT_TRUE(HasText("240110"));
  EXPECT_FALSE(HasText("0")) << "point labels replace the index numbers";
}

TEST_F(AxisChartTest, AutomaticRangesFollowTheDataAndHiddenSeries) {
  double low = 0, high = 0;
  chart_.LeftRange(low, high);
  EXPECT_EQ(low, -5);
  EXPECT_EQ(high, 35);
  chart_.MutableSeries(red_).visible = false;
  chart_.LeftRange(low, high);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 8);
  chart_.BottomRange(low, high);
  EXPECT_EQ(high, 4);
  chart_.SetBottomRange(0, 100);
  chart_.BottomRange(low, high);
  EXPECT_EQ(high, 100);
  chart_.Paint(canvas_);
  EXPECT_EQ(Polylines().size(), 1u) << "a hidden series is not drawn";
  // Without point labels the bottom axis writes its numbers.
  chart_.Clear(red_);
  chart_.Clear(white_);
  chart_.Add(white_, 1);
  chart_.Add(white_, 2);
  chart_.SetBottomRange(0, 1);
  canvas_.Clear();
  chart_.Paint(canvas_);
  EXPECT_TRUE(HasText("1"));
}

TEST_F(AxisChartTest, HoverLineIsDrawnLastAndMouseXMapsToPoints) {
  chart_.SetLeftRange(-10, 36);
  bool hook_ran = false;
  size_t calls_at_hook = 0;
  chart_.SetOnAfterDraw([&](TLineChart&, Canvas&) {
    hook_ran = true;
    calls_at_hook = canvas_.Calls().size();
  });
  const TRect plot = chart_.PlotRect();
  chart_.SetHoverX(chart_.IndexToX(2));
  chart_.Paint(canvas_);
  ASSERT_TRUE(hook_ran);
  ASSERT_EQ(canvas_.Calls().size(), calls_at_hook + 1) << "only the hover line follows the hook";
  const DrawCall& hover = canvas_.Calls().back();
  EXPECT_EQ(hover.pen.color, kColorWhite);
  EXPECT_EQ(hover.pen.width, 2);
  EXPECT_EQ(hover.pen.mode, PenMode::kCopy) << "an overlay redraw, never an inverted line";
  EXPECT_EQ(hover.points[0], (TPoint{chart_.IndexToX(2), plot.top}));
  EXPECT_EQ(hover.points[1], (TPoint{chart_.IndexToX(2), plot.bottom}));

  struct Case {
    int x;
    int point;
  };
  const Case cases[] = {
      {plot.left, 0},
      {chart_.IndexToX(2), 2},
      {chart_.IndexToX(2) + 3, 2},  // nearest point
      {plot.right - 1, 4},
      {plot.left - 1, -1},  // on the axis labels
      {plot.right, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(chart_.PointAtX(c.x), c.point) << c.x;

  // Removing the line: the next paint has none after the hook.
  chart_.SetHoverX(-1);
  canvas_.Clear();
  chart_.Paint(canvas_);
  EXPECT_EQ(canvas_.Calls().size(), calls_at_hook);
}

}  // namespace
}  // namespace qa
