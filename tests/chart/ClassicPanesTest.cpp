/*
 * Checks the indicator panes with ids 15 to 30: their titles, line values, level lines, value
 * ranges and drawn pixels. Each test builds a Chart, which fills a test host with bars and
 * parameters and then creates the pane by its id. Text and line values are read straight from the
 * pane, while tests of ranges and drawing call Chart::Paint first. Drawing is checked either by
 * pixels of the host's bitmap or by the calls a recording canvas has kept. Expected line values
 * come from the same indicator functions run on the same bars.
 */
#include "chart/ClassicPanes.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chart/CreateStockCalculate.h"
#include "chart/DrawItemZB.h"
#include "platform/gfx/Fonts.h"
#include "tests/chart/ChartTestBars.h"
#include "tests/chart/PaneTestHost.h"

namespace qa {
namespace {

using testing_bars::Bar;
using testing_bars::MakeBars;
using testing_bars::RandomWalk;
using testing_pane::TestHost;

// Holds one pane and the host it is created with. The host is declared first and so destroyed
// last, which keeps it alive as long as the pane. The bars are only pointed to, so the caller's
// list must outlive the Chart.
struct Chart {
  Chart(const TDayList* bars, int id, bool recording = false, RDataRecord_ZBCS params = testing_pane::TestParams())
      : host(480, 260, recording) {
    // Draw items and pane classes are registered before the pane is created by id. Each Chart
    // registers them again, so a test needs no setup of its own.
    RegisterPaneDrawItems();
    RegisterClassicPanes();
    SetStableFontMetrics(true);
    host.params_ = params;
    host.source_.Data.Bars = bars;
    host.source_.Data.StockCode = "600000";
    // Created after the host has its parameters, bars and code, so the pane finds them in place
    // from the start.
    pane = CreateStockCalculate(host, id);
    host.pane_ = pane.get();
  }
  void Paint() {
    // The range is settled from the pane's bar count before painting. Tests that use FirstIndex,
    // EndIndex or the scale rely on this having run.
    host.LayoutObject().EnsureRange(host, pane->DisplayedBars());
    pane->Paint();
  }
  TestHost host;
  std::unique_ptr<TStockCalculate> pane;
};

TEST(ClassicPanesTest, TitlesWithTheDefaultParameters) {
  const TDayList bars = RandomWalk(30);
  struct Row {
    int id;
    const char* class_name;
    const char* title;
    int divisor;
  };
  // Titles are compared whole, so spaces count: id 30 ends in two and id 28 in none. Ids 17, 21
  // and 28 also name the period after the code.
  const Row rows[] = {
      {15, "TStockCalculateTrix", "600000 ＴＲＩＸ(12,9) ", 1000},
      {16, "TStockCalculateDma", "600000 ＤＭＡ曲线(10,50,10) ", 1000},
      {17, "TStockCalculateEXPMA", "600000(日线) ＥＸＰＭＡ ", 1000},
      {18, "TStockCalculateEMV", "600000 ＥＭＶ曲线(14,9) ", 1},
      {19, "TStockCalculateCCI", "600000 ＣＣＩ曲线(14) ", 1},
      {20, "TStockCalculateROC", "600000 ＲＯＣ曲线(12,6) ", 1},
      {21, "TStockCalculateSAR", "600000(日线) ＳＡＲ曲线（4） ", 1000},
      {22, "TStockCalculateDmi", "600000 ＤＭＩ曲线(7,6) ", 1},
      {23, "TStockCalculateVR", "600000 ＶＲ曲线(26,6) ", 1},
      {24, "TStockCalculateCR", "600000 ＣＲ曲线(26,10,20,40,62) ", 1},
      {25, "TStockCalculateASI", "600000 ＡＳＩ ", 1000},
      {26, "TStockCalculateBIAS", "600000 ＢＩＡＳ曲线(6,12,24) ", 1},
      {27, "TStockCalculateWvad", "600000 ＷＶＡＤ曲线(24,6) ", 1000},
      {28, "TStockCalculateMIKE", "600000(日线) ＭＩＫＥ曲线(12)", 1000},
      {29, "TStockCalculateBRAR", "600000 ＢＲＡＲ曲线(26) ", 1},
      {30, "TStockCalculateWR", "600000 ＷＲ曲线(10,6)  ", 1},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(PaneClassName(r.id), r.class_name);
    Chart c(&bars, r.id);
    EXPECT_EQ(c.pane->GetTitle(), r.title) << r.id;
    EXPECT_EQ(c.pane->ValueFormat(), "%.2f") << r.id;
    EXPECT_EQ(c.pane->Divisor(), r.divisor) << r.id;
  }
}

// Data titles at one bar: the date (eight digits for 23, 24, 25, 28, 29,
// 30), then one title per line in the line's colour with its name.
TEST(ClassicPanesTest, DataTitlesNameEachLine) {
  TDayList bars = RandomWalk(120);
  // Bar 100 gets the key date 240101 + 100 = 240201, which has six digits. Panes that print eight
  // digits must pad it to 00240201, so the two formats can be told apart.
  for (size_t i = 0; i < bars.size(); ++i) bars[i]->key_date = static_cast<int32_t>(240101 + i);
  struct Row {
    int id;
    std::vector<std::string> starts;  // after the date
    std::vector<TColor> colors;
  };
  // Id 17 is absent here; its line titles are read through GetLineTitles in
  // ExpmaLinesThroughTheCandleSlots. Leading spaces in the names are part of the comparison.
  const Row rows[] = {
      {15, {"TRIX ", "TMA "}, {0xFFFFFF, 0xFFFF}},
      {16, {"DMA ", "AMA "}, {0xFFFF, 0xFF}},
      {18, {"EMV ", "MA "}, {0xFFFFFF, 0xFFFF}},
      {19, {"CCI "}, {0xFFFFFF}},
      {20, {"ROC ", "ROCMA "}, {0xFFFFFF, 0xFFFF}},
      {21, {"SAR "}, {0xFFFFFF}},
      {22, {"+DMI ", "-DMI ", "ADX ", "ADXR "}, {0xFFFFFF, 0xFF00FF, 0xFFFF, 0xFF}},
      {23, {" VR  ", " MA  "}, {0xFFFFFF, 0xFFFF}},
      {24, {" CR ", " MA1 ", " MA2 ", " MA3 ", " MA4 "}, {0xFFFFFF, 0xFFFF, 0xFF, 0xFF00, 0xFF0000}},
      {25, {" ASI  "}, {0xFFFFFF}},
      {26, {"BIAS1 ", "BIAS2 ", "BIAS3 "}, {0xFFFFFF, 0xFFFF, 0xFF}},
      {27, {"WVAD ", "MA "}, {0xFF, 0xFFFF}},
      {28, {" WR ", " MR ", " SR ", " WS ", " MS ", " SS "}, {0xFFFF, 0xFF00FF, 0xFF00, 0xFFFFFF, 0xFF0000, 0xFF}},
      {29, {" BR  ", " AR  "}, {0xFFFFFF, 0xFFFF}},
      {30, {" WR10  ", " WR6  "}, {0xFFFFFF, 0xFFFF}},
  };
  const std::set<int> eight = {23, 24, 25, 28, 29, 30};
  for (const Row& r : rows) {
    Chart c(&bars, r.id);
    TDataTitles titles;
    c.pane->GetDataTitles(100, titles);
    // One title more than there are lines, because the date comes first.
    ASSERT_EQ(titles.size(), r.starts.size() + 1) << r.id;
    const std::string date = eight.count(r.id) ? "00240201" : "240201";
    EXPECT_EQ(titles[0].Text.substr(0, date.size()), date) << r.id;
    // The date title has a fixed length including what follows the digits: 10 characters, or 12
    // for id 22.
    EXPECT_EQ(titles[0].Text.size(), r.id == 22 ? 12u : 10u) << r.id;
    for (size_t i = 0; i < r.starts.size(); ++i) {
      EXPECT_EQ(titles[i + 1].Text.substr(0, r.starts[i].size()), r.starts[i]) << r.id << " line " << i;
      EXPECT_EQ(titles[i + 1].Color, r.colors[i]) << r.id << " line " << i;
    }
  }
}

// Each pane's lines at chosen bars are its function's values with the
// pane's day counts.
TEST(ClassicPanesTest, LinesAreTheFunctionsValues) {
  const TDayList bars = RandomWalk(300);
  // The same parameters a Chart takes by default, so the arrays below are computed with the pane's
  // own day counts.
  const RDataRecord_ZBCS p = testing_pane::TestParams();
  using Want = std::function<std::vector<double>(size_t bar)>;
  TTRIXArray trix; CalculateTRIX(bars, p.TrixDays, p.TrixAverageDays, trix);
  TDMAArray dma; CalculateDMA(bars, p.DmaShortDays, p.DmaLongDays, p.DmaAverageDays, dma);
  TDMIArray dmi; CalculateDMI(bars, p.DmiDays, p.DmiAverageDays, dmi);
  TCRArray cr; CalculateCR(bars, p.CrDays, cr);
  TMIKEArray mike; CalculateMIKE(bars, p.MikeDays, mike);
  TDoubleArray wr1, wr2; CalculateWR(bars, p.WrDays, wr1); CalculateWR(bars, p.WrDays2, wr2);
  // The 4 is the day count shown in the SAR pane's title.
  TSARDataArray sar; CalculateSAR(bars, sar, 4);
  TDoubleArray close, ema12;
  // The closes go in undivided, so the pane's line values must be in the bars' own units even
  // though its divisor is 1000.
  for (const auto& d : bars) close.push_back(d->base.close);
  CalculateEMA(close, p.ExpmaLines.Days[0], ema12);
  // The functions capture the arrays by reference, so the arrays have to stay alive and unchanged
  // until the loop below is done. For id 17 only the first line, the 12 day one, is compared.
  const std::vector<std::pair<int, Want>> rows = {
      {15, [&](size_t b) { return std::vector<double>{trix[b].Trix, trix[b].TrixAverage}; }},
      {16, [&](size_t b) { return std::vector<double>{dma[b].Dma, dma[b].Ama}; }},
      {17, [&](size_t b) { return std::vector<double>{ema12[b]}; }},
      {21, [&](size_t b) { return std::vector<double>{sar[b].Sar}; }},
      {22, [&](size_t b) { return std::vector<double>{dmi[b].Pdi, dmi[b].Mdi, dmi[b].Adx, dmi[b].Adxr}; }},
      {24, [&](size_t b) { return std::vector<double>{cr[b].Cr, cr[b].CrAverage1, cr[b].CrAverage2, cr[b].CrAverage3, cr[b].CrAverage4}; }},
      {28, [&](size_t b) { return std::vector<double>{mike[b].Wr, mike[b].Mr, mike[b].Sr, mike[b].Ws, mike[b].Ms, mike[b].Ss}; }},
      {30, [&](size_t b) { return std::vector<double>{wr1[b], wr2[b]}; }},
  };
  for (const auto& [id, want] : rows) {
    Chart c(&bars, id);
    // Bar 5 comes before most day counts are filled and bar 299 is the last one, so both ends of
    // the arrays are covered.
    for (size_t b : {5u, 60u, 150u, 299u}) {
      const std::vector<double> w = want(b);
      for (size_t line = 0; line < w.size(); ++line) {
        EXPECT_DOUBLE_EQ(c.pane->GetLineValue(static_cast<int>(b), static_cast<int>(line)), w[line])
            << id << " bar " << b << " line " << line;
      }
    }
  }
}

// Rows of the plot that hold a level-line pixel.
int LevelRows(Chart& c) {
  Canvas& canvas = c.host.Bitmap().GetCanvas();
  int rows = 0;
  // The bottom row is included, so a level line drawn on the plot's lower edge would be counted
  // and fail the cases that forbid it.
  for (int y = c.pane->PlotTop(); y <= c.pane->PlotBottom(); ++y) {
    for (int x = c.pane->PlotLeft(); x < c.pane->PlotRight(); ++x) {
      if (canvas.GetPixel(x, y) == ResolveColor(kLevelLineColor)) {
        ++rows;
        // One pixel is enough for a row, so a line counts once however many of its pixels are set.
        break;
      }
    }
  }
  return rows;
}

TEST(ClassicPanesTest, LevelLinesOnlyStrictlyInsideThePlot) {
  const TDayList bars = RandomWalk(60);
  struct Row {
    int id;
    double min, max;
    int rows;
  };
  const Row rows[] = {
      {19, -50, 50, 1},    // CCI: only the zero line
      {19, -150, 150, 3},  // 0, 100 and -100
      {19, 0, 100, 0},     // 0 and 100 on the plot's edges
      {18, -5, 5, 1},      // EMV zero line
      {20, 1, 5, 0},       // ROC: 0 outside
  };
  for (const Row& r : rows) {
    Chart c(&bars, r.id);
    c.Paint();
    // Paint has laid out the pane; the fill then wipes its drawing, so that level pixels can only
    // come from the DrawGrid call below.
    c.host.Bitmap().GetCanvas().FillRect({0, 0, 480, 260});
    c.pane->SetMinValue(r.min);
    c.pane->SetMaxValue(r.max);
    // The scale has to be worked out again after the range is set by hand, or the grid would be
    // placed by the range that Paint found.
    c.pane->UpdateScale();
    c.pane->DrawGrid();
    EXPECT_EQ(LevelRows(c), r.rows) << r.id << " " << r.min << ".." << r.max;
  }
}

// Counts the recorded calls of one kind drawn with one pen colour.
size_t Count(RecordingCanvas& rec, DrawCall::Op op, TColor pen) {
  return static_cast<size_t>(std::count_if(rec.Calls().begin(), rec.Calls().end(), [&](const DrawCall& d) {
    return d.op == op && d.pen.color == pen;
  }));
}

TEST(ClassicPanesTest, SarDrawsCandlesAndDotsOnlyWithADirection) {
  // Every bar closes at or above its open and the highs keep rising, so the walk has one
  // direction.
  const std::vector<Bar> rising = {{20240101, 1000, 1000, 1100, 900, 1000, 10},
                                   {20240102, 1000, 1000, 1200, 950, 1100, 10},
                                   {20240103, 1100, 1100, 1300, 1000, 1200, 10},
                                   {20240104, 1200, 1200, 1400, 1100, 1300, 10},
                                   {20240105, 1300, 1300, 1500, 1300, 1450, 10}};
  const RDataRecord_ZBCS p = testing_pane::TestParams();
  // With four bars there is no dot yet; the fifth bar brings the first one. The candles are drawn
  // in both cases.
  for (size_t n : {4u, 5u}) {
    const TDayList bars = MakeBars({rising.begin(), rising.begin() + static_cast<long>(n)});
    Chart c(&bars, 21, /*recording=*/true);
    c.Paint();
    RecordingCanvas& rec = *c.host.Recorder();
    // These point into the recorder's own list, so nothing may be drawn on this chart while they
    // are in use.
    std::vector<const DrawCall*> dots;
    for (const DrawCall& d : rec.Calls()) {
      if (d.op == DrawCall::Op::kEllipse) dots.push_back(&d);
    }
    // A candle may be recorded as a rectangle, as lines or as both, so the number of bars is only
    // a lower bound.
    EXPECT_GE(Count(rec, DrawCall::Op::kRectangle, p.UpKline) + Count(rec, DrawCall::Op::kLine, p.UpKline), n)
        << "candles of " << n << " bars";
    if (n == 4) {
      EXPECT_TRUE(dots.empty());
    } else {
      ASSERT_EQ(dots.size(), 1u);
      const TRect& r = dots[0]->rect;
      EXPECT_EQ(dots[0]->brush.color, p.UpKline);
      EXPECT_EQ(r.Width(), 2 * kSarDotRadius + 1);
      // The right edge is exclusive, so the middle of the dot is (left + right - 1) / 2. It must
      // be the centre of bar 4, the fifth bar.
      EXPECT_EQ((r.left + r.right - 1) / 2, c.pane->BarCenterX(4 - c.pane->FirstIndex()));
      // The first value is the lowest low of the first four bars plus 0.02 of their range: 900 +
      // 0.02 * (1400 - 900) = 910.
      EXPECT_EQ((r.top + r.bottom - 1) / 2, c.pane->ValueToY(900 + 0.02 * (1400 - 900)));
    }
  }
}

TEST(ClassicPanesTest, VrAverageLineStartsAtBarEight) {
  const TDayList bars = RandomWalk(40);
  Chart c(&bars, 23, /*recording=*/true);
  c.Paint();
  int first_x = 1 << 30;
  size_t segments = 0;
  for (const DrawCall& d : c.host.Recorder()->Calls()) {
    // Among the recorded lines, this pen colour picks out the average line.
    if (d.op != DrawCall::Op::kLine || d.pen.color != 0xFFFF) continue;
    ++segments;
    first_x = std::min(first_x, d.points[0].x);
  }
  // The line joins bars 8 to 39. These are 32 points and so 31 segments, which is 40 - 8 - 1.
  EXPECT_EQ(segments, 40u - 8 - 1);
  EXPECT_EQ(first_x, c.pane->BarCenterX(8 - c.pane->FirstIndex()));
}

TEST(ClassicPanesTest, MikeWithoutDaysAndBiasNumbers) {
  const TDayList bars = RandomWalk(40);
  RDataRecord_ZBCS p = testing_pane::TestParams();
  // Zero days switch the MIKE lines off: no data titles come back, not even the date, and painting
  // must still work.
  p.MikeDays = 0;
  p.BiasDays[0] = 5;
  p.BiasDays[1] = 10;
  p.BiasDays[2] = 20;
  Chart mike(&bars, 28, false, p);
  TDataTitles titles;
  mike.pane->GetDataTitles(30, titles);
  EXPECT_TRUE(titles.empty());
  mike.Paint();  // candles only
  Chart bias(&bars, 26, false, p);
  bias.pane->GetDataTitles(30, titles);
  ASSERT_EQ(titles.size(), 4u);
  // The lines are named by their number and not by their days, while the pane's title does list 5,
  // 10 and 20.
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(titles[i].Text.substr(0, 6), "BIAS" + std::to_string(i) + " ");
  EXPECT_EQ(bias.pane->GetTitle(), "600000 ＢＩＡＳ曲线(5,10,20) ");
}

// Every pane paints over a long walk and over no bars; a line's colour is at
// its value's y at bar centres (the line drawn last).
TEST(ClassicPanesTest, EveryPanePaints) {
  const TDayList bars = RandomWalk(200);
  const TDayList none;
  for (int id = 15; id <= 30; ++id) {
    Chart empty(&none, id);
    empty.Paint();
    TDataTitles titles;
    empty.pane->GetDataTitles(0, titles);
    // Without bars even the date title is missing, so asking for bar 0 must be harmless.
    EXPECT_TRUE(titles.empty()) << id;
    Chart c(&bars, id);
    c.Paint();
    if (const char* keep = std::getenv("QA_CHART_PNG_DIR")) {
      c.host.Bitmap().SaveToPng(std::string(keep) + "/pane_" + std::to_string(id) + ".png");
    }
  }
  struct Row {
    int id, line;
    TColor color;
  };
  // Each row names the line its pane draws last, since an earlier line could be painted over at a
  // crossing.
  for (const Row& r : {Row{15, 1, 0xFFFF}, Row{22, 3, 0xFF}, Row{26, 2, 0xFF}, Row{29, 1, 0xFFFF}}) {
    Chart c(&bars, r.id);
    c.Paint();
    Canvas& canvas = c.host.Bitmap().GetCanvas();
    int hits = 0, probes = 0;
    for (int b = c.pane->FirstIndex() + 30; b + 1 < c.pane->EndIndex(); b += 7) {
      const int y = c.pane->ValueToY(c.pane->GetLineValue(b, r.line));
      // Values on or beyond the plot's edges are left out, as their pixel need not show the line.
      if (y <= c.pane->PlotTop() || y >= c.pane->PlotBottom() - 1) continue;
      ++probes;
      if (canvas.GetPixel(c.pane->BarCenterX(b - c.pane->FirstIndex()), y) == ResolveColor(r.color)) ++hits;
    }
    // Without a minimum of probes, zero hits out of zero probes would pass the next check.
    EXPECT_GT(probes, 5) << r.id;
    EXPECT_EQ(hits, probes) << r.id;
  }
}

TEST(ClassicPanesTest, ExpmaLinesThroughTheCandleSlots) {
  const TDayList bars = RandomWalk(80);
  Chart c(&bars, 17);
  TDataTitles titles;
  c.pane->GetLineTitles(50, titles);
  ASSERT_EQ(titles.size(), 2u);  // 12 and 50 days by default
  EXPECT_EQ(titles[0].Text.substr(0, 6), "EMA12 ");
  EXPECT_EQ(titles[0].Text.size(), 18u);
  EXPECT_EQ(c.pane->GetLineCaption(1), "EMA50");
  // Only two of the line slots are in use by default; the unused third one reads 0.
  EXPECT_EQ(c.pane->GetLineValue(50, 2), 0);
  EXPECT_EQ(c.pane->Overlays().LineTitlePrefix(), "EMA");
  c.Paint();
}

TEST(ClassicPanesTest, WrRangeWidenedByOne) {
  const TDayList bars = RandomWalk(60);
  Chart c(&bars, 30);
  c.Paint();
  double lo = 1e9, hi = -1e9;
  // Only bars in view count for the range, and the indices are clamped to the 60 that exist.
  for (int b = std::max(c.pane->FirstIndex(), 0); b < std::min<int>(c.pane->EndIndex(), 60); ++b) {
    for (int line = 0; line < 2; ++line) {
      lo = std::min(lo, c.pane->GetLineValue(b, line));
      hi = std::max(hi, c.pane->GetLineValue(b, line));
    }
  }
  // The range covers both lines together and is then widened by 1 at each end.
  EXPECT_DOUBLE_EQ(c.pane->MaxValue(), hi + 1);
  EXPECT_DOUBLE_EQ(c.pane->MinValue(), lo - 1);
}

}  // namespace
}  // namespace qa
