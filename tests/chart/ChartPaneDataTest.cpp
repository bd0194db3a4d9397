/*
 * Puts a stock chart on a shown form, wraps it in a pane list and asks through the pane interface
 * whether it needs more bars: with no bars, with too few and with enough.
 */
#include "chart/ChartPaneData.h"

#include <gtest/gtest.h>

#include <vector>

#include "chart/StockImage.h"
#include "platform/Loop.h"
#include "platform/gfx/Fonts.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Screen.h"
#include "tests/chart/ChartTestBars.h"

namespace qa {
namespace {

// A chart control as the request routines see it: the bars it shows against
// the bars it wants to show, its first visible bar, its period.
TEST(ChartPaneDataTest, AChartAnswersTheRequestRoutines) {
  ScopedStableFontMetrics stable;
  MessageLoop loop;
  TScreen screen{1200, 800};
  TForm& form = screen.CreateForm<TForm>();
  form.SetBounds(0, 0, 900, 600);
  form.Show();
  TStockImage& chart = form.Add<TStockImage>(nullptr);
  chart.SetBounds(0, 0, 800, 500);
  chart.SetStockCode("600000");
  TStockImage* const charts[] = {&chart};
  const TChartPaneList list(charts);
  ASSERT_EQ(list.Panes().size(), 1u);
  IChartPaneData& pane = *list.Panes()[0];
  EXPECT_EQ(pane.PaneType(), 0);
  EXPECT_FALSE(pane.HasBars());
  // With no bar list set, the pane does not ask for more.
  EXPECT_FALSE(PaneNeedsMoreBars(&pane));

  std::vector<int32_t> closes(60);
  for (size_t i = 0; i < closes.size(); ++i) closes[i] = 1000 + static_cast<int32_t>(i % 7) * 10;
  const TDayList bars = testing_bars::BarsFromCloses(closes);
  chart.SetBars(&bars);
  chart.SetVisibleCount(100);
  EXPECT_TRUE(pane.HasBars());
  EXPECT_EQ(pane.BarCount(), 60);
  EXPECT_EQ(pane.BarDate(5), bars[5]->key_date);
  // Bar 60 is one past the last; its date reads as 0.
  EXPECT_EQ(pane.BarDate(60), 0);
  EXPECT_EQ(pane.NeededBars(), 100);
  // The view wants 100 bars and 60 are loaded, so 40 are lacking.
  EXPECT_TRUE(PaneNeedsMoreBars(&pane));

  chart.SetVisibleCount(40);
  chart.ShowLastBars();
  // With 40 of the 60 bars in view, showing the last ones starts at 60 - 40 = 20.
  EXPECT_EQ(pane.FirstVisibleBar(), 20);
  EXPECT_FALSE(PaneNeedsMoreBars(&pane));

  chart.SetPeriod(1);
  EXPECT_EQ(pane.PeriodClass(), 1);
}

}  // namespace
}  // namespace qa
