// The strategy net-value chart and summary: growth from the first value,
// the left axis fitted over both series, the series drawn where their
// values put them, the hover line with the day's text, the summary's
// colours by sign and by the unit value.
#include "results/StrategyChartFrames.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/StockCode.h"
#include "platform/Conventions.h"
#include "platform/Text.h"
#include "platform/gfx/Fonts.h"
#include "platform/gfx/LineChart.h"
#include "platform/gfx/RecordingCanvas.h"
#include "quote/ChartRequests.h"
#include "quote/ReplyCaches.h"
#include "tests/results/ResultTestKit.h"

namespace qa::results::test {
namespace {

// Checks the strategy net-value chart and its summary pane against hand-made server records. Info,
// NetValue and IndexBar write those records field by field, and FillStrategy puts a five-day set
// into the caches of the shared DataManager. A frame takes its data from there in SetStrategy, so
// the caches must be filled first. Results are then read in two ways: from the chart's series,
// axis and label, and from the draw calls that Painted records and FindText searches.
RDataRecords_CLGPC_XX Info(int32_t key, const std::string& name, int32_t date, float net, float growth,
                           float week_return) {
  RDataRecords_CLGPC_XX r{};
  auto* p = reinterpret_cast<uint8_t*>(&r);
  std::memcpy(p, &key, 4);
  const std::string gbk = Utf8ToGbk(name);
  // At most 30 GBK bytes are copied, because the date starts right after them at offset 34. A
  // shorter name is closed by the zeros from r{}.
  std::memcpy(p + 4, gbk.data(), std::min<size_t>(30, gbk.size()));
  // Offsets 34, 38, 42 and 46 are not multiples of 4, so the numbers are copied as bytes instead
  // of being stored through a typed pointer.
  std::memcpy(p + 34, &date, 4);
  std::memcpy(p + 38, &net, 4);
  std::memcpy(p + 42, &growth, 4);
  std::memcpy(p + 46, &week_return, 4);
  return r;
}

// The unit value is stored as a whole number of ten-thousandths: 11000 is the 1.1000 that the
// hover text shows.
RDataRecords_CLGPC_JZ NetValue(int32_t date, int32_t ten_thousandths) {
  RDataRecords_CLGPC_JZ r{};
  r.key = date;
  std::memcpy(r.data, &ten_thousandths, 4);
  return r;
}

RDataRecords_STK_RX IndexBar(int32_t date, int32_t close) {
  RDataRecords_STK_RX r{};
  r.key = date;
  // The close is the field at data + 8; the bar's other fields stay zero.
  std::memcpy(r.data + 8, &close, 4);
  return r;
}

class StrategyChartFramesTest : public ResultWindowTest {
 protected:
  // Paints with the whole control as the clip and as the one dirty rectangle, so no part is left
  // out. The calls are returned by value because the canvas ends with this function.
  static std::vector<DrawCall> Painted(TControl& c) {
    RecordingCanvas canvas({c.Width(), c.Height()});
    const TRect all{0, 0, c.Width(), c.Height()};
    PaintTree(c, canvas, {0, 0}, all, {all});
    return canvas.Calls();
  }
  // Returns the first call with exactly this text, or null. The pointer leads into the caller's
  // vector, which must outlive it.
  static const DrawCall* FindText(const std::vector<DrawCall>& calls, const std::string& text) {
    for (const DrawCall& c : calls) {
      if ((c.op == DrawCall::Op::kDrawText || c.op == DrawCall::Op::kTextOut) && c.text == text) return &c;
    }
    return nullptr;
  }
  // Five days: the strategy from 1.0000 to -10 % and +35 %, the index +2 %.
  void FillStrategy(int32_t first_net) {
    DataManager().GetStockData_CLPGC_XX()->Update(
        std::vector<RDataRecords_CLGPC_XX>{Info(1, "智能马精选策略", 20240607, 1.35f, 0.0227f, 0.01f)});
    // Against a first value of 10000 these give growths of 0, -10, 10, 32 and 35 percent. Passing
    // 0 takes the base away while the later days keep their values.
    const int32_t nets[5] = {first_net, 9000, 11000, 13200, 13500};
    std::vector<RDataRecords_CLGPC_JZ> values;
    std::vector<RDataRecords_STK_RX> bars;
    for (int i = 0; i < 5; ++i) {
      values.push_back(NetValue(days_[i], nets[i]));
      // 19000 is half a percent of 3800000, so the index grows by 0.5 percent of its base a day:
      // +1 percent at index 2 and +2 percent at the end.
      bars.push_back(IndexBar(days_[i], 3800000 + 19000 * i));
    }
    DataManager().GetStockData_CLPGC_JZ()->Put(1, values);
    DataManager().GetStockData_STK_RX_A()->Put(kStrategyBenchmarkCode, bars);
  }
  const int32_t days_[5] = {20240603, 20240604, 20240605, 20240606, 20240607};
  ScopedStableFontMetrics stable_;
};

TEST_F(StrategyChartFramesTest, GrowthAndAxisFit) {
  const std::vector<double> values = {2.0, 2.2, 1.9, 2.00003};
  // 2.00003 is 0.0015 percent above 2.0 and must come out as exactly 0, so growth is expected to
  // be rounded. The exact comparison of doubles depends on that too.
  EXPECT_EQ(GrowthPercents(values), (std::vector<double>{0, 10, -5, 0}));
  EXPECT_TRUE(GrowthPercents(std::vector<double>{0, 1, 2}).empty()) << "no base";
  struct Case {
    double low, high;
    int axis_low, axis_high;
  };
  // A whole number can still move outwards: 35 becomes 36, 50 becomes 52 and -20 becomes -21,
  // while -10, -5 and 3 stay. The flat case must still give an axis with some height.
  const Case cases[] = {
      {-10, 35, -10, 36},   // the upper end rounded up, the lower one toward zero
      {0, 0, -1, 1},        // flat
      {-0.5, 0.4, -1, 1},   // within one percent
      {-20, -5, -21, -5},
      {3, 50, 3, 52},
  };
  for (const Case& c : cases) {
    int low = 0, high = 0;
    FitGrowthAxis(c.low, c.high, low, high);
    EXPECT_EQ(low, c.axis_low) << c.low << ".." << c.high;
    EXPECT_EQ(high, c.axis_high) << c.low << ".." << c.high;
  }
}

TEST_F(StrategyChartFramesTest, SeriesLieWhereTheirValuesAreAndHoverNamesTheDay) {
  FillStrategy(10000);
  TFrmCLGPC_SYT frame;
  frame.SetBounds(0, 0, 600, 330);
  frame.SetStrategy(1);
  TLineChart& chart = frame.Chart();
  EXPECT_EQ(chart.GetSeries(0).title, "智能马精选策略");
  EXPECT_EQ(chart.GetSeries(1).title, "沪深300指数");
  ASSERT_EQ(chart.GetSeries(0).values, (std::vector<double>{0, -10, 10, 32, 35}));
  ASSERT_EQ(chart.GetSeries(1).values.size(), 5u);
  // The axis label drops the century: 20240607 becomes 240607.
  EXPECT_EQ(chart.GetSeries(0).labels.back(), "240607");
  double low = 0, high = 0;
  chart.LeftRange(low, high);
  EXPECT_EQ(low, -10);
  EXPECT_EQ(high, 36);

  // Painted before any mouse move, so no hover line can be among the calls.
  const std::vector<DrawCall> calls = Painted(chart);
  std::vector<const DrawCall*> lines;
  for (const DrawCall& c : calls) {
    if (c.op == DrawCall::Op::kPolyline) lines.push_back(&c);
  }
  ASSERT_EQ(lines.size(), 2u);
  const TRect plot = chart.PlotRect();
  auto y_of = [&](double v) {
    // Maps a value to its pixel row on the fitted axis of -10 to 36, which spans 46. The value -10
    // lands on plot.bottom - 1 and 36 on plot.top; 0 lies 10/46 of the way up.
    return plot.bottom - 1 - static_cast<int>(std::lround((v + 10) / 46 * (plot.bottom - 1 - plot.top)));
  };
  EXPECT_EQ(lines[0]->pen.color, kColorRed);
  EXPECT_EQ(lines[0]->points[0], (TPoint{plot.left, y_of(0)}));
  EXPECT_EQ(lines[0]->points[4], (TPoint{plot.right - 1, y_of(35)}));
  EXPECT_EQ(lines[1]->pen.color, kColorWhite);
  EXPECT_EQ(lines[1]->points[2], (TPoint{chart.IndexToX(2), y_of(1)}));

  // The hover: the day under the mouse, one line, gone outside the plot.
  frame.ChartMouseMove(chart.IndexToX(2) + 1, (plot.top + plot.bottom) / 2);
  // The growth here is against the day before, not the first day: 11000 / 9000 is +22.22 percent,
  // where the series holds 10 for the same day.
  EXPECT_EQ(frame.ValueLabel().Caption(), "            日期 2024-06-05 单位净值 1.1000 增长率 22.22%");
  // The line stands at the mouse's own x, one pixel beside the day's point; it does not snap to
  // the day.
  EXPECT_EQ(chart.HoverX(), chart.IndexToX(2) + 1);
  frame.ChartMouseMove(chart.IndexToX(0), plot.top + 1);
  EXPECT_EQ(frame.ValueLabel().Caption(), "            日期 2024-06-03 单位净值 1.0000 增长率 0.00%");
  frame.ChartMouseMove(plot.left - 5, plot.top + 1);
  EXPECT_EQ(chart.HoverX(), -1);
  EXPECT_EQ(frame.ValueLabel().Caption(), "");
}

TEST_F(StrategyChartFramesTest, AZeroFirstValueLeavesTheStrategySeriesEmpty) {
  FillStrategy(0);
  TFrmCLGPC_SYT frame;
  frame.SetStrategy(1);
  // With a first value of 0 there is nothing to divide by, so no growth can be formed for any
  // later day.
  EXPECT_TRUE(frame.Chart().GetSeries(0).values.empty());
  EXPECT_EQ(frame.Chart().GetSeries(1).values.size(), 5u) << "the index is still drawn";
}

TEST_F(StrategyChartFramesTest, SummaryColoursFollowTheValues) {
  struct Case {
    float net, growth;
    TColor net_color, growth_color;
  };
  // The middle row pins both limits: a unit value of exactly 1 and a growth of exactly 0 count as
  // red.
  const Case cases[] = {
      {0.9876f, -0.001f, kColorLime, kColorLime},
      {1.0f, 0.0f, kColorRed, kColorRed},
      {1.2f, 0.01f, kColorRed, kColorRed},
  };
  for (const Case& c : cases) {
    DataManager().GetStockData_CLPGC_XX()->Update(
        std::vector<RDataRecords_CLGPC_XX>{Info(4, "策略四", 20240607, c.net, c.growth, -0.02f)});
    TFrmCLGPC_JZ frame;
    frame.SetBounds(0, 0, 620, 150);
    frame.SetStrategy(4);
    const std::string net = conv::FormatFloat("#0.0000", c.net);
    const std::vector<DrawCall> calls = Painted(frame.Graph());
    const DrawCall* net_text = FindText(calls, net);
    const DrawCall* growth_text = FindText(calls, conv::FormatFloat("#0.00%", c.growth * 100.0));
    ASSERT_NE(net_text, nullptr) << net;
    ASSERT_NE(growth_text, nullptr);
    EXPECT_EQ(net_text->font.color, c.net_color) << net;
    EXPECT_EQ(growth_text->font.color, c.growth_color) << net;
    EXPECT_EQ(FindText(calls, "-2.00%")->font.color, kColorLime) << "a negative return";
    EXPECT_NE(FindText(calls, "单位净值(2014-01-01 ~ 2024-06-07)"), nullptr);
  }
  TFrmCLGPC_JZ none;
  none.SetStrategy(99);
  EXPECT_EQ(none.Summary().key, 0) << "no record: all zero";
}

}  // namespace
}  // namespace qa::results::test
