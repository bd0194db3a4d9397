// The line panes' own rules: the band lightening over a pixel buffer and
// the eight-trigram lines' edge cases, and the square/circle statistics
// pane over the day table.
#include "signals/LinePanes.h"

#include "chart/CreateStockCalculate.h"
#include "core/FyStats.h"
#include "platform/gfx/Fonts.h"
#include "platform/gfx/RecordingCanvas.h"
#include "tests/chart/ChartTestBars.h"
#include "tests/chart/PaneTestHost.h"

#include <gtest/gtest.h>

#include <memory>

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

namespace qa {
namespace {

// The square/circle statistics pane on four bars whose third date the day
// table lacks: the records follow the table by date, the lines skip the gap,
// a visible level line and its title join the totals.
TEST(FyPaneTest, CountsFollowTheDayTableAndSkipDaysWithout) {
  constexpr int32_t kDays[4] = {20240102, 20240103, 20240104, 20240105};
  std::vector<testing_bars::Bar> rows;
  for (int32_t d : kDays) rows.push_back({d, 10000, 10100, 10300, 9900, 10200, 5000});
  const TDayList bars = testing_bars::MakeBars(rows);
  TFyStatistic& table = *GetFyStatistic(kFyPeriodDay);
  table.Clear();
  for (int i : {0, 1, 3}) {
    TFyStatRecord r;
    r.date = kDays[i];
    r.square_total = static_cast<uint16_t>(10 + i);
    r.circle_total = static_cast<uint16_t>(40 - i);
    r.circles[1] = static_cast<uint16_t>(7 + i);
    table.Merge(r, true);
  }
  InstallLinePanes();
  SetStableFontMetrics(true);
  testing_pane::TestHost host(600, 320, true);
  host.source_.Data.Bars = &bars;
  host.source_.Data.StockCode = "600000";
  host.params_.FyColors.FangColor = 0x00FF00;
  host.params_.FyColors.YuanColor = 0x0000FF;
  host.params_.FyColors.Lines[6] = {true, 0xFF00FF};  // 圆2
  std::unique_ptr<TStockCalculate> made = CreateStockCalculate(host, 54);
  host.pane_ = made.get();
  auto& pane = dynamic_cast<TStockCalculateFy&>(*made);
  pane.SetIndicatorParams(host.params_);
  EXPECT_EQ(pane.GetTitle(), " dozu图 ");
  EXPECT_EQ(pane.RecordAt(0).square_total, 10);
  EXPECT_EQ(pane.RecordAt(3).circle_total, 37);
  EXPECT_EQ(pane.RecordAt(2).date, 0) << "no record of that date";
  EXPECT_EQ(TStockCalculateFy::CountOf(pane.RecordAt(1), 7), 8);

  host.LayoutObject().EnsureRange(host, made->DisplayedBars());
  made->Paint();
  auto lines_in = [&](TColor color) {
    int n = 0;
    for (const DrawCall& c : host.Recorder()->Calls()) n += c.op == DrawCall::Op::kLine && c.pen.color == color;
    return n;
  };
  EXPECT_EQ(lines_in(0x00FF00), 1) << "squares: only bars 0-1 both have records";
  EXPECT_EQ(lines_in(0x0000FF), 1);
  EXPECT_EQ(lines_in(0xFF00FF), 1);
  EXPECT_DOUBLE_EQ(pane.MinValue(), 0);

  TDataTitles titles;
  pane.GetDataTitles(3, titles);
  ASSERT_EQ(titles.size(), 3u);
  EXPECT_EQ(titles[0].Text, "方: 13    ");
  EXPECT_EQ(titles[1].Text, "圆: 37    ");
  EXPECT_EQ(titles[2].Text.rfind("圆2: 10", 0), 0u) << titles[2].Text;
  table.Clear();
}

}  // namespace
}  // namespace qa
