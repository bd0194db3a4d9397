// The meridian pane on a test chart: the fixed range with its two bands,
// lines through the values recomputed from the closes, a line longer than
// the list flat at RSI 50, the pen widths of the bold modes, and the line
// titles.
#include "search/ZwxPane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "chart/CreateStockCalculate.h"
#include "chart/StockFunction.h"
#include "platform/gfx/Fonts.h"
#include "quote/GlobalAccessors.h"
#include "tests/chart/ChartTestBars.h"
#include "tests/chart/PaneTestHost.h"
#include "tests/search/ZwxReference.h"
#include "tests/support/TempDir.h"

namespace qa::search {
namespace zwx_pane_test {
namespace {

using testing_pane::TestHost;

constexpr TColor kUp = 0x102030;
constexpr TColor kDown = 0x302010;
constexpr TColor kZ1 = 0x00F0F0;
constexpr TColor kZ3 = 0xF000F0;

// 60 bars: rises and falls of different sizes, so that the short lines
// move a lot.
TDayList Walk() {
  std::vector<int32_t> closes;
  int32_t c = 10000;
  for (int i = 0; i < 60; ++i) {
    c += (i % 7 < 4 ? 150 : -230) + (i % 3) * 20;
    closes.push_back(c);
  }
  return testing_bars::BarsFromCloses(closes);
}

// The pane reads the title layout from the program's settings: a program
// folder of the chart's own, its settings closed before the folder goes.
struct ZwxChart {
  ZwxChart(const TDayList* bars, bool recording, int bold, bool only_z1)
      : fonts(true), host(600, 300, recording) {
    FreeGlobalConfigs();
    SetRsiArrayFunction(&CalculateRSILine);
    InstallZwxPane();
    host.params_.ZwxRectColorUp = kUp;
    host.params_.ZwxRectColorDown = kDown;
    host.params_.ZwxLineBold = bold;
    host.params_.ZwxLines.Colors[0] = kZ1;
    host.params_.ZwxLines.Colors[2] = kZ3;
    if (only_z1) {
      for (int i = 1; i < kZwxLines; ++i) {
        if (i != 2) host.params_.ZwxLines.Days[i] = 0;
      }
    }
    host.source_.Data.Bars = bars;
    host.source_.Data.StockCode = "600000";
    pane = CreateStockCalculate(host, kZwxPaneTypeId);
    host.pane_ = pane.get();
    host.LayoutObject().EnsureRange(host, pane->DisplayedBars());
    pane->Paint();
  }
  ~ZwxChart() {
    pane.reset();
    SetRsiArrayFunction(nullptr);
    FreeGlobalConfigs();
  }
  TStockCalculateZWX& Zwx() { return dynamic_cast<TStockCalculateZWX&>(*pane); }
  static constexpr int kZwxPaneTypeId = 59;
  test::TempDir folder{true};
  ScopedStableFontMetrics fonts;
  TestHost host;
  std::unique_ptr<TStockCalculate> pane;
};

TEST(ZwxPaneTest, FixedRangeBandsAndLinesWhereTheClosesPutThem) {
  const TDayList bars = Walk();
  ZwxChart chart(&bars, false, 0, true);
  TStockCalculateZWX& z = chart.Zwx();
  EXPECT_EQ(z.GetTitle(), "子午线");
  EXPECT_DOUBLE_EQ(z.MaxValue(), 121.34);
  EXPECT_DOUBLE_EQ(z.MinValue(), -18.13);
  const int x = (z.PlotLeft() + z.PlotRight()) / 2;
  const int up_y = (z.ValueToY(121.34) + z.ValueToY(100)) / 2;
  const int down_y = (z.ValueToY(0) + z.ValueToY(-18.13)) / 2;
  // Probe beside the line: a column where Z1 is not in the band.
  TBitmap& bmp = chart.host.Bitmap();
  int band_hits = 0;
  for (int dx = -20; dx <= 20; dx += 10) {
    band_hits += bmp.Pixel(x + dx, up_y) == kUp && bmp.Pixel(x + dx, down_y) == kDown;
  }
  EXPECT_GE(band_hits, 3);
  // Between the bands the background.
  EXPECT_NE(bmp.Pixel(z.PlotLeft() + 2, z.ValueToY(60)), kUp);

  const int32_t first = z.FirstIndex();
  const size_t n = bars.size();
  auto near = [&](int x0, int y0, TColor color) {
    for (int dx = -1; dx <= 1; ++dx) {
      for (int dy = -1; dy <= 1; ++dy) {
        if (bmp.Pixel(x0 + dx, y0 + dy) == color) return true;
      }
    }
    return false;
  };
  // Z3 (5 days) inside the range at three bars.
  for (size_t i : {n - 1, n - 10, n - 25}) {
    const double v = testing_zwx::ReferenceZwx(bars, 5, i);
    EXPECT_NEAR(z.Line(2)[i], v, 1e-9) << i;
    EXPECT_TRUE(near(z.BarCenterX(static_cast<int>(i) - first), z.ValueToY(v), kZ3)) << "Z3 at bar " << i;
  }
  // Z1 (1 day) is at 121.34 or -18.13, on the frame: probe the middle of
  // three segments where it turns.
  int turns = 0;
  for (size_t i = n - 30; i + 1 < n && turns < 3; ++i) {
    const double a = testing_zwx::ReferenceZwx(bars, 1, i);
    const double b = testing_zwx::ReferenceZwx(bars, 1, i + 1);
    EXPECT_NEAR(z.Line(0)[i], a, 1e-9) << i;
    if (a == b) continue;
    ++turns;
    const int mx = (z.BarCenterX(static_cast<int>(i) - first) + z.BarCenterX(static_cast<int>(i) + 1 - first)) / 2;
    const int my = (z.ValueToY(a) + z.ValueToY(b)) / 2;
    EXPECT_TRUE(near(mx, my, kZ1)) << "Z1 between bars " << i << " and " << i + 1;
  }
  EXPECT_EQ(turns, 3);
}

TEST(ZwxPaneTest, LineLongerThanTheListIsFlatAtRsi50) {
  const TDayList bars = Walk();
  ZwxChart chart(&bars, false, 0, false);
  const TDoubleArray& a = chart.Zwx().Line(20);  // "A": 200 days over 60 bars
  ASSERT_EQ(a.size(), bars.size());
  for (double v : a) EXPECT_DOUBLE_EQ(v, 51.605000000000004);
  // Every line is there; one whose day count is 0 is empty.
  chart.host.params_.ZwxLines.Days[3] = 0;
  chart.pane->SetIndicatorParams(chart.host.params_);
  EXPECT_TRUE(chart.Zwx().Line(3).empty());
  EXPECT_EQ(chart.Zwx().Line(4).size(), bars.size());
}

TEST(ZwxPaneTest, PenWidthsOfTheBoldModes) {
  const TDayList bars = Walk();
  struct Row {
    int bold, base;
  };
  for (const Row r : {Row{0, 1}, Row{1, 2}, Row{2, 3}}) {
    ZwxChart chart(&bars, true, r.bold, false);
    std::vector<int> widths;
    for (const DrawCall& call : chart.host.Recorder()->Calls()) {
      if (call.op == DrawCall::Op::kPolyline) widths.push_back(call.pen.width);
    }
    ASSERT_EQ(widths.size(), 23u) << r.bold;
    for (int line = 0; line < 23; ++line) {
      EXPECT_EQ(widths[static_cast<size_t>(line)], line == 1 || line == 5 ? 2 * r.base : r.base)
          << "mode " << r.bold << " line " << line;
    }
    // Restored afterwards.
    EXPECT_NE(chart.host.Recorder()->GetPen().width, 6);
  }
}

TEST(ZwxPaneTest, LineTitlesPaddedToFourteen) {
  const TDayList bars = Walk();
  ZwxChart chart(&bars, false, 0, false);
  chart.host.params_.ZwxLines.Days[22] = 0;
  chart.pane->SetIndicatorParams(chart.host.params_);
  TDataTitles titles;
  chart.pane->GetLineTitles(59, titles);
  ASSERT_EQ(titles.size(), 23u);
  EXPECT_EQ(titles[0].Text.size(), 14u);
  EXPECT_EQ(titles[0].Text.rfind("Z1 ", 0), 0u);
  EXPECT_EQ(titles[0].Color, kZ1);
  EXPECT_EQ(titles[20].Text, "A 51.61 " + std::string(6, ' '));
  EXPECT_EQ(titles[22].Text, "C             ");
  TDataTitles none;
  chart.pane->GetDataTitles(59, none);
  EXPECT_TRUE(none.empty());
  // Five grid bands.
  EXPECT_NEAR(chart.pane->GridSpacing(), chart.pane->PlotHeight() / 5.0, 1e-9);
}

}  // namespace
}  // namespace zwx_pane_test
}  // namespace qa::search
