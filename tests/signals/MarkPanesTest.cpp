// The nine-count sequence, the push-back arrows it drives, the qian-kun J
// lines against an independent KDJ, and the trend channel's band pixels.
#include "signals/MarkPanes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "chart/CreateStockCalculate.h"
#include "chart/DrawItemZB.h"
#include "core/Period.h"
#include "platform/gfx/Fonts.h"
#include "signals/NineCount.h"
#include "tests/chart/ChartTestBars.h"
#include "tests/chart/PaneTestHost.h"

namespace qa {
namespace {

using testing_bars::BarsFromCloses;
using testing_pane::TestHost;

constexpr TColor kBuy = 0x0000FA;
constexpr TColor kSell = 0xFA0002;

TSignalTypes_SSXH Nine(const std::vector<int32_t>& closes) {
  const TDayList bars = BarsFromCloses(closes);
  TSignalTypes_SSXH marks;
  EXPECT_TRUE(CountNineSequence(&bars, -1, -1, marks));
  return marks;
}

std::vector<int32_t> Flat(int n, int32_t v = 1000) { return std::vector<int32_t>(static_cast<size_t>(n), v); }

TEST(NineCount, RunsWarmUpAndBreaks) {
  TSignalTypes_SSXH marks;
  EXPECT_FALSE(CountNineSequence(nullptr, -1, -1, marks));
  // Twelve rising bars: no bar before the thirteenth is ever marked.
  std::vector<int32_t> rising;
  for (int i = 0; i < 12; ++i) rising.push_back(1000 + i * 10);
  EXPECT_EQ(Nine(rising), TSignalTypes_SSXH(12, stmNONE));
  // Flat for 16 bars, then rising: the run starts at bar 16, its ninth bar is 24.
  std::vector<int32_t> c = Flat(16);
  for (int i = 0; i < 14; ++i) c.push_back(1010 + i * 10);
  marks = Nine(c);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(marks[i], i >= 24 ? stmYUAN : stmNONE) << i;
  // The mirror gives 1.
  for (int32_t& v : c) v = 3000 - v;
  marks = Nine(c);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(marks[i], i >= 24 ? stmFANG : stmNONE) << i;
  // An equal close (bar 26 = bar 22) breaks the run; it needs nine more bars.
  c = Flat(16);
  for (int i = 0; i < 20; ++i) c.push_back(1010 + i * 10);
  c[26] = c[22];
  marks = Nine(c);
  for (int i = 0; i < 36; ++i) EXPECT_EQ(marks[i], (i >= 24 && i < 26) || i >= 35 ? stmYUAN : stmNONE) << i;
}

// Any close series: bar i >= 12 is 2 when each of the nine comparisons up to
// it is "above", 1 when each is "below".
TEST(NineCount, MatchesTheWindowDefinition) {
  std::mt19937 rng(5);
  for (int round = 0; round < 50; ++round) {
    std::vector<int32_t> c;
    for (int i = 0; i < 80; ++i) c.push_back(1000 + static_cast<int32_t>(rng() % 7) + i * static_cast<int>(round % 3));
    const TSignalTypes_SSXH marks = Nine(c);
    for (int i = 0; i < 80; ++i) {
      TSignalType_SSXH want = stmNONE;
      if (i >= 12) {
        bool up = true, down = true;
        for (int j = i - 8; j <= i; ++j) {
          up = up && c[j] > c[j - 4];
          down = down && c[j] < c[j - 4];
        }
        want = up ? stmYUAN : down ? stmFANG : stmNONE;
      }
      ASSERT_EQ(marks[i], want) << "round " << round << " bar " << i;
    }
  }
}

struct Chart {
  Chart(const TDayList* bars, int id, int width = 600, int height = 300) : host(width, height) {
    InstallMarkPanes();
    SetStableFontMetrics(true);
    host.params_.BuyColor = kBuy;
    host.params_.SaleColor = kSell;
    host.params_.FlashSignals = false;
    for (int32_t& d : host.params_.MALines.Days) d = 0;
    host.source_.Data.Bars = bars;
    host.source_.Data.StockCode = "600000";
    host.source_.Data.Period = kPeriodDay;
    pane = CreateStockCalculate(host, id);
    host.pane_ = pane.get();
  }
  void Paint() {
    host.LayoutObject().EnsureRange(host, pane->DisplayedBars());
    pane->Paint();
  }
  TColor At(int x, int y) { return host.Bitmap().Pixel(x, y); }
  TestHost host;
  std::unique_ptr<TStockCalculate> pane;
};

TEST(MarkPanes, PushBackArrowsSitOnTheNineCountBars) {
  std::vector<int32_t> c = Flat(16, 10000);
  for (int i = 0; i < 12; ++i) c.push_back(10100 + i * 100);  // up run: marks from bar 24
  for (int i = 0; i < 12; ++i) c.push_back(11000 - i * 150);  // down run
  const TDayList bars = BarsFromCloses(c);
  Chart chart(&bars, 74);
  ASSERT_NE(dynamic_cast<TStockCalculate_TBT*>(chart.pane.get()), nullptr);
  EXPECT_TRUE(chart.pane->GetTitle().ends_with("推背神图 ")) << chart.pane->GetTitle();
  chart.Paint();
  auto& tbt = dynamic_cast<TStockCalculate_TBT&>(*chart.pane);
  TSignalTypes_SSXH want;
  ASSERT_TRUE(CountNineSequence(&bars, -1, -1, want));
  EXPECT_EQ(tbt.Signals(), want);
  TStockCalculate& p = *chart.pane;
  int checked = 0;
  // The first arrow of a run stands at its bar; the later ones of the run
  // would overprint it and stand apart or are left out (below).
  for (int b = std::max(p.FirstIndex(), 0); b < std::min(p.EndIndex(), int(bars.size())); ++b) {
    const int x = p.BarCenterX(b - p.FirstIndex());
    if (b > 0 && want[b - 1] == want[b]) continue;
    if (want[b] == stmYUAN) {
      EXPECT_EQ(chart.At(x, p.ValueToY(bars[b]->base.high) - 8), kSell) << b;
      ++checked;
    } else if (want[b] == stmFANG) {
      EXPECT_EQ(chart.At(x, p.ValueToY(bars[b]->base.low) + 8), kBuy) << b;
      ++checked;
    }
  }
  EXPECT_GT(checked, 0);
  const std::vector<TPlacedMark>& placed = DrawItemsOf(p)->SignalMarks.Placed();
  const TRect room = MarkArea(p);
  EXPECT_GE(placed.size(), static_cast<size_t>(checked));
  for (size_t i = 0; i < placed.size(); ++i) {
    const TPlacedMark& a = placed[i];
    EXPECT_TRUE(a.Left >= room.left && a.Right <= room.right && a.Top >= room.top && a.Bottom <= room.bottom) << a.Bar;
    for (size_t j = 0; j < i; ++j) {
      const TPlacedMark& b = placed[j];
      EXPECT_FALSE(a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom)
          << "the arrows of bars " << b.Bar << " and " << a.Bar << " overprint";
    }
  }
  // Twelve bars: no arrows at all.
  const TDayList few = BarsFromCloses(std::vector<int32_t>(c.begin() + 14, c.begin() + 26));
  Chart small(&few, 74);
  small.Paint();
  for (TSignalType_SSXH k : dynamic_cast<TStockCalculate_TBT&>(*small.pane).Signals()) EXPECT_EQ(k, stmNONE);
}

// Line i is the J of KDJ(Ni, 3, 3) with J = 3K - 2D, computed here from the
// definition.
TEST(MarkPanes, QianKunLinesAreTheJOfTheirKdj) {
  std::vector<int32_t> c;
  for (int i = 0; i < 120; ++i) c.push_back(10000 + static_cast<int32_t>(1500 * std::sin(i / 6.0)) + i * 7);
  const TDayList bars = BarsFromCloses(c);
  Chart chart(&bars, 61);
  chart.host.params_.QkxLines.Colors[0] = 0x00FFFF;
  chart.Paint();
  auto& pane = dynamic_cast<TStockCalculateMutiJ&>(*chart.pane);
  for (size_t line = 0; line < kQkxDays.size(); ++line) {
    const int n = kQkxDays[line];
    double k = 0, d = 0;
    for (int i = 0; i < 120; ++i) {
      int32_t hi = bars[i]->base.high, lo = bars[i]->base.low;
      for (int j = std::max(0, i - n + 1); j <= i; ++j) {
        hi = std::max(hi, bars[j]->base.high);
        lo = std::min(lo, bars[j]->base.low);
      }
      const double rsv = hi - lo < 0.000001 ? 50 : (bars[i]->base.close - lo) * 100.0 / (hi - lo);
      if (i == 0) {
        k = d = rsv;
      } else {
        k = k * 2 / 3 + rsv / 3;
        d = d * 2 / 3 + k / 3;
      }
      ASSERT_NEAR(pane.GetLineValue(i, static_cast<int>(line)), 3 * k - 2 * d, 1e-6) << "line " << line << " bar " << i;
    }
  }
  TDataTitles titles;
  pane.GetDataTitles(50, titles);
  ASSERT_EQ(titles.size(), 7u);
  EXPECT_EQ(titles[0].Text.rfind("Q1 ", 0), 0u);
  EXPECT_EQ(titles[6].Text.rfind("Q7 ", 0), 0u);
}

TEST(MarkPanes, BlendWhite80) {
  const struct {
    TColor back, want;
  } cases[] = {{0x000000, 0x505050}, {0xFFFFFF, 0xFFFFFF}, {0x0000FF, 0x5050FF}, {0x804020, 0xA87C66}};
  for (const auto& c : cases) EXPECT_EQ(BlendWhite80(c.back), c.want) << std::hex << c.back;
}

TEST(MarkPanes, TrendChannelBandIsBackgroundBlendedWithWhite) {
  std::vector<int32_t> c;
  for (int i = 0; i < 80; ++i) c.push_back(10000 + static_cast<int32_t>(800 * std::sin(i / 5.0)));
  const TDayList bars = BarsFromCloses(c);
  Chart chart(&bars, 78);
  chart.host.params_.ImageBackColor = 0;
  chart.Paint();
  auto& pane = dynamic_cast<TStockCalculate_QAQSTD&>(*chart.pane);
  EXPECT_TRUE(pane.GetTitle().ends_with(" 澜岳趋势通道 ")) << pane.GetTitle();
  ASSERT_EQ(pane.Channel().size(), bars.size());
  // A column between two bar centres; look for a row between the lines that
  // no candle covers.
  const int b = 40;
  const int x = (pane.BarCenterX(b - pane.FirstIndex()) + pane.BarCenterX(b + 1 - pane.FirstIndex())) / 2;
  const int up = pane.ValueToY(pane.Channel()[b].Upper), down = pane.ValueToY(pane.Channel()[b].Lower);
  ASSERT_LT(up + 4, down);
  const TColor back = chart.host.params_.ImageBackColor;
  EXPECT_EQ(chart.At(x, (up + down) / 2), BlendWhite80(back));
  EXPECT_EQ(chart.At(x, std::min(up, down) - 10), back);
  EXPECT_EQ(chart.At(x, std::max(up, down) + 10), back);

  TDayList none;
  Chart empty(&none, 78);
  empty.Paint();
  TDataTitles titles;
  empty.pane->GetDataTitles(0, titles);
  EXPECT_TRUE(titles.empty());
  EXPECT_TRUE(dynamic_cast<TStockCalculate_QAQSTD&>(*empty.pane).Channel().empty());
}

}  // namespace
}  // namespace qa
