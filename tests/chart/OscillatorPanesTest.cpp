/*
 * Tests the oscillator panes from their numbers to their pixels. Chart builds a pane by id on a
 * test host; the tests then compare its lines with direct calls to the calculations, its titles
 * with formatted text, and its painted bitmap with colours expected at computed points. Value
 * checks can read a pane at once, while range and pixel checks paint first, because they depend on
 * the visible bars. Bar indices count from the whole list, but x positions count from the first
 * visible bar, which is why FirstIndex is subtracted.
 */
#include "chart/OscillatorPanes.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chart/CreateStockCalculate.h"
#include "chart/StockFunction.h"
#include "platform/gfx/Fonts.h"
#include "tests/chart/ChartTestBars.h"
#include "tests/chart/PaneTestHost.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace oscillator_panes_test {
namespace {

using testing_bars::BarsFromCloses;
using testing_bars::RandomWalk;
using testing_pane::TestHost;

// Bundles a host and one pane. The bars are held by pointer and must outlive the chart.
struct Chart {
  Chart(const TDayList* bars, int id, int width = 480, int height = 260) : host(width, height) {
    // The panes have to be registered before the factory can make one by id, and the host's data
    // is filled in before the pane is created.
    RegisterOscillatorPanes();
    SetStableFontMetrics(true);
    host.source_.Data.Bars = bars;
    host.source_.Data.StockCode = "600000";
    pane = CreateStockCalculate(host, id);
    host.pane_ = pane.get();
  }
  void Paint() {
    // The layout needs its visible range for these bars before the pane paints with it.
    host.LayoutObject().EnsureRange(host, pane->DisplayedBars());
    pane->Paint();
  }
  // The energy pane's output record of a bar.
  const RDataRecord_ZBZ& Rec(int bar) {
    // The cast to a reference throws if the pane is not a TStockCalculateEx, so this suits only
    // panes of that kind. The bar index is not checked.
    return dynamic_cast<TStockCalculateEx&>(*pane).Output1()[static_cast<size_t>(bar)];
  }
  double Line(int bar, int line) { return pane->GetLineValue(bar, line); }
  TestHost host;
  // Declared after the host so that it is destroyed first, while the host it was made with still
  // exists.
  std::unique_ptr<TStockCalculate> pane;
};

// A divisor of 1000 goes with panes whose values are on the price scale, where a stored 10000
// shows as 10.00, and with the energy pane; the others show their values undivided.
TEST(OscillatorPanesTest, FactoryMakesEachClassWithItsTitleAndFormat) {
  const TDayList bars = BarsFromCloses({10000, 10100, 10200});
  struct Row {
    int id;
    const char* title;
    const char* format;
    int divisor;
  };
  const Row rows[] = {
      {3, "600000 ＭＡＣＤ曲线 ", "%.2f", 1000},     {6, "600000 ＫＤＪ指标（１） ", "%.0f", 1},
      {7, "600000 ＫＤＪ指标（２） ", "%.0f", 1},    {8, "600000 ＲＳＩ指标（１） ", "%.0f", 1},
      {9, "600000 ＲＳＩ指标（２） ", "%.0f", 1},    {5, "600000 威廉指标ＷＭＳ％ ", "%.0f", 1},
      {10, "600000(日线) ＢＯＬＬ（布林）线 ", "%.2f", 1000},
      {13, "600000 ＯＢＶ ", "%.0f", 1},             {36, "600000 价格ＯＢＶ ", "%.0f", 1},
      {37, "600000 能量值 ", "%.0f", 1000},
  };
  for (const Row& r : rows) {
    Chart c(&bars, r.id);
    EXPECT_EQ(c.pane->GetTitle(), r.title) << r.id;
    EXPECT_EQ(c.pane->ValueFormat(), r.format) << r.id;
    EXPECT_EQ(c.pane->Divisor(), r.divisor) << r.id;
    EXPECT_EQ(c.pane->GetSwitchCaption(), "") << r.id;
  }
}

// Each pane's lines at chosen bars: the indicator math with the parameters of
// the pane's block, written where the pane reads its lines.
TEST(OscillatorPanesTest, LineValuesAtChosenBars) {
  const TDayList bars = RandomWalk(300);
  // The expected values use this block, while the chart gets its parameters from the host, so the
  // two must agree.
  const RDataRecord_ZBCS p = testing_pane::TestParams();
  TOutputList want(bars.size());
  // One output list serves all panes, and some share a field: both OBV panes write Obv. Clearing
  // it keeps one pane's results from passing as the next one's.
  auto reset = [&want] { std::fill(want.begin(), want.end(), RDataRecord_ZBZ{}); };
  // Bar 0 must stay first: the expected columns are calculated when the loop reaches it and reused
  // for the later bars. Without it they would all be 0.
  const int chosen[] = {0, 1, 25, 33, 150, 299};
  for (int id : {3, 6, 7, 8, 9, 5, 10, 13, 36, 37}) {
    reset();
    Chart c(&bars, id);
    for (int b : chosen) {
      auto check = [&](int line, double expected) {
        EXPECT_DOUBLE_EQ(c.pane->GetLineValue(b, line), expected) << "id " << id << " bar " << b << " line " << line;
      };
      switch (id) {
        case 3:
          if (b == 0) CalculateMACD(bars, p.MacdFastDays, p.MacdSlowDays, p.MacdAverageDays, want);
          check(0, want[b].MacdDif);
          check(1, want[b].MacdDea);
          check(2, want[b].MacdBar);
          break;
        case 6:
        case 7:
          // The last argument selects the variant: 0 for pane 6 and 1 for pane 7, which differ in
          // J.
          if (b == 0) CalculateKDJ(bars, p.KdjDays, p.KdjKDays, p.KdjDDays, want, id - 6);
          check(0, want[b].KdjK);
          check(1, want[b].KdjD);
          check(2, want[b].KdjJ);
          break;
        case 8:
        case 9:
          if (b == 0) CalculateRSIs(bars, std::span<const int32_t, 7>(p.RsiLines.Days), want, id == 9);
          check(0, want[b].Rsi[0]);
          check(1, want[b].Rsi[1]);
          break;
        case 5:
          if (b == 0) CalculateRSV(bars, p.WmsDays, want);
          check(0, want[b].Rsv);
          break;
        case 10:
          if (b == 0) CalculateBoll(bars, p.BollDays, p.BollUpMultiple, p.BollDownMultiple, want);
          check(0, want[b].BollMid);
          check(1, want[b].BollUp);
          check(2, want[b].BollDown);
          break;
        case 13:
          if (b == 0) CalculateOBV(bars, want);
          check(0, want[b].Obv);
          break;
        case 36:
          if (b == 0) CalculatePriceOBV(bars, want);
          check(0, want[b].Obv);
          break;
        case 37:
          if (b == 0) CalculateEnergy(bars, want);
          check(0, want[b].Energy);
          break;
      }
    }
  }
}

// A pane keeps its bar columns between calculations: after new bars, an
// adjust switch and new parameters, every line of every bar must still be
// what a pane made fresh for that state shows (stale columns or lines of the
// old bars would show here).
TEST(OscillatorPanesTest, AReusedPaneShowsWhatAFreshPaneShows) {
  // The second series is shorter, 90 bars against 120, and the last step goes back to the longer
  // one, so the columns must both shrink and grow correctly.
  const TDayList first = RandomWalk(120, 3);
  const TDayList second = RandomWalk(90, 11);
  RDataRecord_ZBCS changed = testing_pane::TestParams();
  changed.MacdFastDays = 5;
  changed.KdjDays = 4;
  // Sets the third RSI line, so the number of lines in use changes along with the day counts.
  changed.RsiLines.Days[2] = 3;
  changed.WmsDays = 7;
  changed.BollDays = 8;
  // The action is applied to the reused pane on top of the earlier steps. The other fields
  // describe the complete state after it, from which the fresh pane is built.
  struct Step {
    const char* what;
    std::function<void(TStockCalculate&)> apply;
    const TDayList* bars;
    bool adjust;
    const RDataRecord_ZBCS* params;
  };
  const Step steps[] = {
      {"new bars", [&](TStockCalculate& p) { p.SetData(&second); }, &second, false, nullptr},
      {"adjusted", [](TStockCalculate& p) { p.SetAdjust(true); }, &second, true, nullptr},
      {"new parameters", [&](TStockCalculate& p) { p.SetIndicatorParams(changed); }, &second, true, &changed},
      {"unadjusted", [](TStockCalculate& p) { p.SetAdjust(false); }, &second, false, &changed},
      {"first bars again", [&](TStockCalculate& p) { p.SetData(&first); }, &first, false, &changed},
  };
  for (int id : {0, 3, 5, 6, 7, 8, 9, 10, 13, 36}) {
    Chart reused(&first, id);
    for (const Step& step : steps) {
      step.apply(*reused.pane);
      Chart fresh(step.bars, id);
      fresh.pane->SetAdjust(step.adjust);
      if (step.params != nullptr) fresh.pane->SetIndicatorParams(*step.params);
      ASSERT_EQ(reused.pane->DisplayedCount(), fresh.pane->DisplayedCount()) << id << " " << step.what;
      for (int b = 0; b < fresh.pane->DisplayedCount(); ++b) {
        // Every pane is asked for as many lines as the RSI panes can have, so the answers for
        // lines a pane lacks must agree as well.
        for (int line = 0; line < kRsiLineCount; ++line) {
          // Compared exactly, not within a tolerance: both panes run the same calculation on the
          // same input.
          ASSERT_EQ(reused.pane->GetLineValue(b, line), fresh.pane->GetLineValue(b, line))
              << "pane " << id << " after " << step.what << " bar " << b << " line " << line;
        }
      }
    }
  }
}

// A flat series leaves no price range and no rise or fall to divide by, and 50 is the value chosen
// for that case.
TEST(OscillatorPanesTest, KnownValuesOnSimpleSeries) {
  // A flat series: WMS% 50 and RSI 50 on every bar.
  const TDayList flat = BarsFromCloses(std::vector<int32_t>(40, 10000));
  for (int id : {5, 8, 9}) {
    Chart c(&flat, id);
    for (int b : {0, 5, 39}) EXPECT_DOUBLE_EQ(c.pane->GetLineValue(b, 0), 50.0) << id << " bar " << b;
  }
  // KDJ1 and KDJ2 on the same data: equal K and D, different J.
  const TDayList walk = RandomWalk(60);
  Chart k1(&walk, 6), k2(&walk, 7);
  EXPECT_DOUBLE_EQ(k1.Line(40, 0), k2.Line(40, 0));
  EXPECT_DOUBLE_EQ(k1.Line(40, 1), k2.Line(40, 1));
  EXPECT_DOUBLE_EQ(k1.Line(40, 2), 3 * k1.Line(40, 1) - 2 * k1.Line(40, 0));
  EXPECT_DOUBLE_EQ(k2.Line(40, 2), 3 * k2.Line(40, 0) - 2 * k2.Line(40, 1));
  EXPECT_NE(k1.Line(40, 2), k2.Line(40, 2));
}

TEST(OscillatorPanesTest, DataTitles) {
  const TDayList bars = RandomWalk(60);
  // Reused for all panes, so the exact sizes below also show that each call replaces the titles of
  // the one before.
  TDataTitles t;
  {
    Chart c(&bars, 8);  // default RSI lines: 6 and 12 only
    c.pane->GetDataTitles(30, t);
    ASSERT_EQ(t.size(), 2u);
    // rfind with position 0 tests whether the text starts with the prefix.
    EXPECT_EQ(t[0].Text.rfind("RSI6 ", 0), 0u);
    EXPECT_EQ(t[1].Text.rfind("RSI12 ", 0), 0u);
    EXPECT_EQ(t[0].Text.size(), 12u);
  }
  {
    Chart c(&bars, 3);
    c.pane->GetDataTitles(30, t);
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0].Text, std::to_string(bars[30]->key_date) + "  ");
    const double bar = c.Line(30, 2);
    EXPECT_EQ(t[3].Text.substr(0, 5), "BAR  ");
    // A value of exactly 0 takes the down colour.
    EXPECT_EQ(t[3].Color, bar > 0 ? kMacdUpBarColor : kMacdDownBarColor);
    EXPECT_EQ(t[2].Text.substr(0, 6), "MACD  ");
    EXPECT_EQ(t[2].Color, kMacdDeaColor);
    char dif[32];
    std::snprintf(dif, sizeof dif, "DIF  %.3f", c.Line(30, 0) / 1000);
    // Compares only the start, since the title may be padded with blanks.
    EXPECT_EQ(t[1].Text.substr(0, std::string(dif).size()), dif);
  }
  {
    Chart c(&bars, 10);
    c.pane->GetDataTitles(30, t);
    ASSERT_EQ(t.size(), 3u);
    char mb[32];
    std::snprintf(mb, sizeof mb, "MB %.2f", c.Line(30, 0) / 1000);
    EXPECT_EQ(t[0].Text.substr(0, std::string(mb).size()), mb);
    EXPECT_EQ(t[2].Text.size(), 16u);
  }
  {
    Chart c(&bars, 37);
    c.pane->GetDataTitles(30, t);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].Text.rfind("能量值: ", 0), 0u);
  }
}

// Covers three kinds of range: RSI fixed at 0 to 100 with five grid steps, energy equally far
// above and below 0, and BOLL wide enough for both candles and bands.
TEST(OscillatorPanesTest, RangesFixedSymmetricAndCovering) {
  const TDayList bars = RandomWalk(150);
  {
    Chart c(&bars, 8);
    c.Paint();
    EXPECT_EQ(c.pane->MinValue(), 0);
    EXPECT_NEAR(c.pane->MaxValue(), 100, 1e-9);
    EXPECT_NEAR(c.pane->GridSpacing(), c.pane->PlotHeight() / 5.0, 1e-9);
  }
  {
    Chart c(&bars, 37);
    c.Paint();
    EXPECT_GT(c.pane->MaxValue(), 0);
    EXPECT_NEAR(c.pane->MaxValue(), -c.pane->MinValue(), 1e-6);
    // The largest energy on either side among the visible bars; EndIndex is one past the last of
    // them.
    double m = 0;
    for (int b = c.pane->FirstIndex(); b < c.pane->EndIndex(); ++b) m = std::max(m, std::fabs(c.Rec(b).Energy));
    EXPECT_GE(c.pane->MaxValue() + 1e-6, m);
  }
  {
    Chart c(&bars, 10);
    c.Paint();
    for (int b = c.pane->FirstIndex(); b < c.pane->EndIndex(); ++b) {
      // Both the high and the upper band must fit, as either may be the larger.
      EXPECT_GE(c.pane->MaxValue() + 1e-6, std::max<double>(bars[b]->base.high, c.Line(b, 1)));
      EXPECT_LE(c.pane->MinValue() - 1e-6, std::min<double>(bars[b]->base.low, c.Line(b, 2)));
    }
  }
}

// Saves the picture in the temporary directory and returns that path for use in failure messages.
// If QA_CHART_PNG_DIR is set, a second copy goes there for looking at later; a failure to write
// that copy is ignored, while the temporary one must succeed.
std::string KeepPng(const TBitmap& picture, const test::TempDir& dir, const std::string& name) {
  if (const char* keep = std::getenv("QA_CHART_PNG_DIR")) picture.SaveToPng(std::string(keep) + "/" + name);
  const std::string path = dir.Sub(name);
  EXPECT_TRUE(picture.SaveToPng(path)) << path;
  return path;
}

// Pixel probes where the lines must pass: the start of every segment (bar
// centre at the value's y) carries the line's colour, the MACD histogram and
// the energy bars their sign's colour.
TEST(OscillatorPanesTest, PaintedLinesPassWhereTheyMust) {
  const TDayList bars = RandomWalk(120);
  test::TempDir dir;
  struct Row {
    int id;
    int line;  // the line drawn last, so nothing covers its pixels
    TColor color;
  };
  const RDataRecord_ZBCS p = testing_pane::TestParams();
  const Row rows[] = {{3, 1, kMacdDeaColor}, {6, 2, p.KdjJColor},       {8, 1, p.RsiLines.Colors[1]},
                      {5, 0, kWmsLineColor}, {13, 0, kObvLineColor}, {36, 0, kObvLineColor}};
  for (const Row& r : rows) {
    Chart c(&bars, r.id);
    c.Paint();
    const std::string path = KeepPng(c.host.Bitmap(), dir, "pane_" + std::to_string(r.id) + ".png");
    Canvas& canvas = c.host.Bitmap().GetCanvas();
    int hits = 0, probes = 0;
    // The last visible bar is left out because no segment starts there. Every seventh bar is
    // enough of a sample.
    for (int b = c.pane->FirstIndex(); b + 1 < c.pane->EndIndex(); b += 7) {
      const int x = c.pane->BarCenterX(b - c.pane->FirstIndex());
      const int y = c.pane->ValueToY(c.pane->GetLineValue(b, r.line));
      // Points at the plot's edge could show the frame's colour instead of the line's.
      if (y <= c.pane->PlotTop() || y >= c.pane->PlotBottom() - 1) continue;  // on the frame
      ++probes;
      if (canvas.GetPixel(x, y) == ResolveColor(r.color)) ++hits;
    }
    // Without this a pane whose probes were all skipped would pass with 0 hits out of 0.
    EXPECT_GT(probes, 5) << path;
    EXPECT_EQ(hits, probes) << path;
  }
  {
    Chart c(&bars, 3);
    c.Paint();
    KeepPng(c.host.Bitmap(), dir, "pane_3_histogram.png");
    Canvas& canvas = c.host.Bitmap().GetCanvas();
    const int y0 = c.pane->ValueToY(0);
    for (int b = c.pane->FirstIndex(); b < c.pane->EndIndex(); b += 5) {
      const double v = c.Line(b, 2);
      const int y = c.pane->ValueToY(v);
      // A bar under 4 pixels high is too short for a clear probe halfway between its end and the
      // zero line.
      if (std::abs(y - y0) < 4) continue;
      const int x = c.pane->BarCenterX(b - c.pane->FirstIndex());
      const TColor got = canvas.GetPixel(x, (y + y0) / 2);
      // DIF and DEA may cross the bar; the probe must show the bar or a line.
      EXPECT_TRUE(got == ResolveColor(v > 0 ? kMacdUpBarColor : kMacdDownBarColor) || got == kMacdDifColor ||
                  got == kMacdDeaColor)
          << "bar " << b;
    }
  }
  {
    Chart c(&bars, 37);
    c.Paint();
    KeepPng(c.host.Bitmap(), dir, "pane_37.png");
    Canvas& canvas = c.host.Bitmap().GetCanvas();
    // Energy bars start from the middle of the plot. The same rounding is used for the middle and
    // for the bar's height, so the probe stays within the bar; nearbyint by default rounds halves
    // to the even number, so 50.5 gives 50.
    const int middle = c.pane->PlotTop() + static_cast<int>(std::nearbyint(c.pane->PlotHeight() / 2.0));
    for (int b = c.pane->FirstIndex(); b < c.pane->EndIndex(); b += 3) {
      const double e = c.Rec(b).Energy;
      // Screen y grows downwards, so positive energy is subtracted and ends above the middle.
      const int top = middle - static_cast<int>(std::nearbyint(e * c.pane->Scale()));
      if (std::abs(top - middle) < 3) continue;
      // The expected colour comes from the bar's close against its open, not from the energy
      // itself; an equal close and open counts as up.
      const TColor want = bars[b]->base.close < bars[b]->base.open ? c.host.params_.DownKline : c.host.params_.UpKline;
      EXPECT_EQ(canvas.GetPixel(c.pane->BarBodyLeft(b - c.pane->FirstIndex()), (top + middle) / 2), want)
          << "bar " << b;
    }
  }
}

TEST(OscillatorPanesTest, OneVisibleBarDrawsBarsButNoSegments) {
  const TDayList bars = RandomWalk(1);
  for (int id : {3, 37}) {
    // Built by hand instead of through Chart, because the host must record its draw calls.
    TestHost host(300, 200, /*recording=*/true);
    RegisterOscillatorPanes();
    host.source_.Data.Bars = &bars;
    host.source_.Data.StockCode = "600000";
    std::unique_ptr<TStockCalculate> pane = CreateStockCalculate(host, id);
    host.pane_ = pane.get();
    host.LayoutObject().EnsureRange(host, pane->DisplayedBars());
    pane->Paint();
    int colored_segments = 0;
    for (const DrawCall& call : host.Recorder()->Calls()) {
      // Only lines drawn with the DIF or DEA colour count. A segment needs two bars, so with one
      // bar there must be none; frame and grid lines in other colours are ignored.
      if (call.op == DrawCall::Op::kLine && (call.pen.color == kMacdDifColor || call.pen.color == kMacdDeaColor)) {
        ++colored_segments;
      }
    }
    EXPECT_EQ(colored_segments, 0) << id;
  }
}

}  // namespace
}  // namespace oscillator_panes_test
}  // namespace qa
