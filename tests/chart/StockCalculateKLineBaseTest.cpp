/*
 * Checks a price chart's candle pane by feeding small bar lists through a TStockImage and reading
 * the results back from its pane. Averages, titles, value range, strip heights and the calculation
 * note all go through the chart, so settings and bars are applied there before the pane is
 * queried. Prices are integers in thousandths. The signal-clearing test needs no chart and calls a
 * static method directly.
 */
#include "chart/StockCalculateKLineBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart/DrawItemZB.h"
#include "chart/StockImage.h"
#include "platform/gfx/Fonts.h"
#include "tests/chart/ChartTestBars.h"

namespace qa {
namespace {

using testing_bars::BarsFromCloses;

class KLineTest : public ::testing::Test {
 protected:
  void SetUp() override { chart_.SetBounds(0, 0, 600, 400); }
  // Edits a copy of the current parameters and hands it back, so lines set by earlier calls keep
  // their day counts.
  void SetLine(int line, int days) {
    RDataRecord_ZBCS p = chart_.IndicatorParams();
    p.MALines.Days[line] = days;
    p.MALines.Colors[line] = 0x00FFFF;
    chart_.SetIndicatorParams(p);
  }
  std::vector<double> Line(int line) {
    std::vector<double> v;
    for (int i = 0; i < chart_.Pane()->DisplayedCount(); ++i) v.push_back(chart_.Pane()->GetLineValue(i, line));
    return v;
  }

  // Declared before the chart so that the stable metrics are in force while it is built and until
  // it is destroyed.
  ScopedStableFontMetrics stable_;
  TStockImage chart_;
};

TEST_F(KLineTest, MovingAveragesTruncateAndNeedMoreBarsThanTheirDays) {
  TDayList bars = BarsFromCloses({10000, 10010, 10030, 10050});
  SetLine(0, 3);
  SetLine(1, 4);
  chart_.SetBars(&bars);
  // Bar 2 averages 30040 / 3 = 10013.33, stored as 10013; bar 3 gives 30090 / 3 = 10030. Zero
  // marks a bar without a value.
  EXPECT_EQ(Line(0), (std::vector<double>{0, 0, 10013, 10030}));
  EXPECT_EQ(Line(1), (std::vector<double>{0, 0, 0, 0}));  // 4 days over 4 bars

  TDayList six = BarsFromCloses({10000, 10000, 10000, 10000, 10000, 10600});
  SetLine(1, 5);
  chart_.SetBars(&six);
  // The last window holds four closes of 10000 and one of 10600: 50600 / 5 = 10120.
  EXPECT_EQ(Line(1), (std::vector<double>{0, 0, 0, 0, 10000, 10120}));
}

TEST_F(KLineTest, LineTitlesShowEveryLineWithADayCount) {
  TDayList bars = BarsFromCloses({10000, 10010, 10030, 10050});
  SetLine(0, 3);
  SetLine(2, -4);  // neither computed nor drawn, but titled
  SetLine(3, 120);  // more days than bars: not filled yet
  chart_.SetStockCode("600000");
  chart_.SetBars(&bars);
  TDataTitles titles;
  chart_.Pane()->GetLineTitles(2, titles);
  ASSERT_EQ(titles.size(), 3u);
  EXPECT_EQ(titles[0].Text, "MA3 10.01     ");
  EXPECT_EQ(titles[0].Color, 0x00FFFFu);
  EXPECT_EQ(titles[1].Text.substr(0, 4), "MA-4");
  // An unfilled average is named without a value (no "0.00").
  EXPECT_EQ(titles[2].Text, "MA120         ");
  // Before its first full window MA3 has no value either.
  chart_.Pane()->GetLineTitles(1, titles);
  EXPECT_EQ(titles[0].Text, "MA3           ");
  chart_.Pane()->GetLineTitles(99, titles);
  EXPECT_TRUE(titles.empty());
}

TEST_F(KLineTest, DataTitlesLeaveOutTurnoverAndAfterHoursWithoutThem) {
  TDayList bars = testing_bars::MakeBars({{20240102, 10000, 10000, 10300, 9900, 10200, 123400}}, 300001);
  chart_.SetStockCode("300001");
  chart_.SetBars(&bars);
  TDataTitles titles;
  chart_.Pane()->GetDataTitles(0, titles);
  ASSERT_EQ(titles.size(), 1u);
  const std::string& t = titles[0].Text;
  EXPECT_EQ(t.substr(0, 12), "20240102    ");
  EXPECT_NE(t.find("开:10.00"), std::string::npos);
  // Both percentages are relative to the previous close of 10000: the change is 10200 - 10000 =
  // 200, the swing 10300 - 9900 = 400.
  EXPECT_NE(t.find("涨:0.20(2.00%)"), std::string::npos);
  EXPECT_NE(t.find("振:0.40(4.00%)"), std::string::npos);
  EXPECT_EQ(t.find("换手:"), std::string::npos);
  EXPECT_EQ(t.find("盘后量:"), std::string::npos);
  bars[0]->after_hours_volume = 5000;
  chart_.SetBars(&bars);
  chart_.Pane()->GetDataTitles(0, titles);
  EXPECT_NE(titles[0].Text.find("盘后量:"), std::string::npos);
}

TEST_F(KLineTest, ABarWithoutALowDoesNotPullTheRangeToZero) {
  TDayList bars = testing_bars::MakeBars({{20240102, 10000, 10000, 10300, 9900, 10200, 1000},
                                          {20240103, 10200, 10200, 10400, 0, 10300, 1000}});
  chart_.SetBars(&bars);
  chart_.Redraw();
  // The second bar's low of 0 counts as missing, so the minimum comes from the first bar.
  EXPECT_DOUBLE_EQ(chart_.MinValue(), 9900);
  EXPECT_GT(chart_.Scale(), 0);
}

TEST_F(KLineTest, TwoRowTitlesMakeATallerStrip) {
  auto* items = DrawItemsOf(*chart_.Pane());
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(items->LineTitleStrip.Height(), 13);
  // The switch is global and is read when a pane is created: the new pane keeps two rows after the
  // reset. The items pointer must be fetched again because the pane was replaced.
  SetPriceLineTitlesTwoRows(true);
  chart_.SetPaneType(0);
  SetPriceLineTitlesTwoRows(false);
  items = DrawItemsOf(*chart_.Pane());
  EXPECT_EQ(items->LineTitleStrip.Rows, 2);
  EXPECT_EQ(items->LineTitleStrip.Height(), 26);
  RDataRecord_ZBCS p = chart_.IndicatorParams();
  p.FontBold = true;
  chart_.SetIndicatorParams(p);
  EXPECT_EQ(items->LineTitleStrip.Height(), 32);
  chart_.SetShowLineTitles(false);
  EXPECT_EQ(items->LineTitleStrip.Height(), 0);
  EXPECT_GE(chart_.Pane()->BottomMargin(), kMarkBandHeight);
}

TEST_F(KLineTest, CalculationStateIsAppendedOnItsDate) {
  TDayList bars = BarsFromCloses({10000, 10010});
  chart_.SetBars(&bars);
  auto& pane = dynamic_cast<TStockCalculateKLineBase&>(*chart_.Pane());
  TDataTitles titles{{"title", 0}};
  // The note carries a date, and only the bar with that key date gets it, added to the first title
  // after two spaces.
  pane.CalcStateText() = {bars[1]->key_date, "收盘数据"};
  pane.AppendCalcState(0, titles);
  EXPECT_EQ(titles[0].Text, "title");
  pane.AppendCalcState(1, titles);
  EXPECT_EQ(titles[0].Text, "title  收盘数据");
}

TEST(KLineSignalsTest, ClearLastBarSignalsOnlyForABarWithoutPrices) {
  TDayList bars = BarsFromCloses({10000, 10010});
  bars[1]->zx[5] = 1010101;
  bars[1]->level[0] = 7;
  TStockCalculateKLineBase::ClearLastBarSignals(bars);
  EXPECT_EQ(bars[1]->zx[5], 1010101);
  // An open of 0 alone marks the bar as lacking prices; its signals are wiped while the close
  // stays.
  bars[1]->base.open = 0;
  TStockCalculateKLineBase::ClearLastBarSignals(bars);
  EXPECT_EQ(bars[1]->zx[5], 0);
  EXPECT_EQ(bars[1]->level[0], 0);
  EXPECT_EQ(bars[1]->base.close, 10010);
}

}  // namespace
}  // namespace qa
