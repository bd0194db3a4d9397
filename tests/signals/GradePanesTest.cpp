// The graded, region and level indicator panes: grades and levels of
// hand-built averages and MACDs worked out by hand from the rules, the +5
// window of the second grade pinned to where the volume scan left off, the
// region carrying cases with a stock and an index code, the L MACD by
// period, and the four panes made by their ids.
#include "signals/GradePanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "chart/CreateStockCalculate.h"
#include "chart/StockFunction.h"
#include "core/Period.h"
#include "platform/gfx/Fonts.h"
#include "signals/SignalsInstall.h"
#include "tests/chart/ChartTestBars.h"
#include "tests/chart/PaneTestHost.h"

namespace qa {
namespace {

using testing_bars::BarsFromCloses;
using testing_pane::TestHost;

// Two bars (0 before, 1 graded): averages `now` on bar 1 and `before` on
// bar 0; volumes likewise; S and L golden or dead on bar 1.
TGradeSeries TwoBars(const std::vector<double>& ma_now, const std::vector<double>& ma_before,
                     const std::vector<double>& vol_now, const std::vector<double>& vol_before, bool s_golden,
                     bool l_golden) {
  TGradeSeries s;
  for (size_t k = 0; k < ma_now.size(); ++k) s.ma.push_back({ma_before[k], ma_now[k]});
  for (size_t k = 0; k < vol_now.size(); ++k) s.vol.push_back({vol_before[k], vol_now[k]});
  s.s_dif = {0, s_golden ? 2.0 : 1.0};
  s.s_dea = {0, s_golden ? 1.0 : 2.0};
  s.l_dif = {0, l_golden ? 2.0 : 1.0};
  s.l_dea = {0, l_golden ? 1.0 : 2.0};
  s.high = {1000, 1000};
  s.low = {1000, 1000};
  s.close = {1000, 1000};
  return s;
}

// A strictly descending ladder from `top` in steps of 10; `before` is each
// value less `rise` (positive: every average rising).
std::vector<double> Ladder(size_t n, double top) {
  std::vector<double> v;
  for (size_t k = 0; k < n; ++k) v.push_back(top - 10.0 * static_cast<double>(k));
  return v;
}
std::vector<double> Minus(std::vector<double> v, double d) {
  for (double& x : v) x -= d;
  return v;
}

TEST(GradePanes, FirstGradeByHand) {
  const std::vector<double> full = Ladder(13, 500);
  const std::vector<double> vol_up = {400, 300, 200, 100}, vol_flat = {100, 100, 100, 100};
  // The ladder breaks at MA200 (position 9): MA200 above MA120.
  std::vector<double> broken = full;
  broken[8] = broken[7] + 5;
  std::vector<double> unordered = full;
  std::swap(unordered[1], unordered[2]);
  struct Case {
    const char* name;
    std::vector<double> ma;
    std::vector<double> vol, vol_before;
    bool s, l;
    int want;
  };
  const std::vector<Case> cases = {
      // 1 + 7 further averages = 8; one MACD golden: no change; volumes +1.
      {"S dead, L golden, volumes in order", full, vol_up, Minus(vol_up, 1), false, true, 9},
      {"S dead, L golden, volumes flat", full, vol_flat, vol_flat, false, true, 7},
      {"both golden", full, vol_up, Minus(vol_up, 1), true, true, 10},
      {"neither golden", full, vol_up, Minus(vol_up, 1), false, false, 7},
      // 1 + MA60 + MA120 = 3, volumes -1.
      {"ladder broken at MA200", broken, vol_flat, vol_flat, false, true, 2},
      {"first six out of order", unordered, vol_up, Minus(vol_up, 1), true, true, 0},
      // 1 - 2 - 1.
      {"one step, nothing else", std::vector<double>{60, 50, 40, 30, 20, 10, 20, 20, 20, 20, 20, 20, 20}, vol_flat,
       vol_flat, false, false, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TGradeSeries s = TwoBars(c.ma, Minus(c.ma, 1), c.vol, c.vol_before, c.s, c.l);
    EXPECT_EQ(NewClassGrade(s, 1), c.want);
  }
  // Averages not rising: no grade.
  EXPECT_EQ(NewClassGrade(TwoBars(full, full, vol_up, Minus(vol_up, 1), true, true), 1), 0);
}

TEST(GradePanes, SecondGradeByHand) {
  // Close positions: 0 MA1, 1 MA2, 2 MA3, 3 MA5, 4 MA10, 5 MA15, 6 MA20, 7
  // MA30, 8 MA60, 9 MA120, 10 MA200, 11 MA300, 12 MA360, 13 MA480.
  // MA1 > MA2 > MA3 > MA5 rising; the rest flat at 50 (not rising).
  const std::vector<double> flat_tail = {140, 130, 120, 110, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50};
  std::vector<double> before_tail = flat_tail;
  for (int k = 0; k < 4; ++k) before_tail[k] -= 1;
  const std::vector<double> vol_flat(10, 100);
  // A rising descending ladder over the given close positions.
  auto with_chain = [&](int from, int to) {
    std::vector<double> now = flat_tail, before = before_tail;
    for (int k = from; k <= to; ++k) {
      now[k] = 200 - 5.0 * (k - from);  // above MA5: no long-average points
      before[k] = now[k] - 1;
    }
    return std::make_pair(now, before);
  };
  // Six descending rising volumes from position 1.
  std::vector<double> vol_six = {900, 800, 700, 600, 500, 400, 100, 100, 100, 100};
  // Three-windows at positions 1 and 4 (1-based), position 4 above 3.
  std::vector<double> vol_two = {300, 200, 100, 600, 500, 400, 100, 100, 100, 100};
  // One three-window only, at position 1.
  std::vector<double> vol_one = {300, 200, 100, 100, 100, 100, 100, 100, 100, 100};
  auto rising = [](std::vector<double> v, int upto) {
    for (int k = 0; k < upto; ++k) v[k] -= 1;
    return v;
  };
  const auto chain1 = with_chain(4, 8);    // MA10 .. MA60 (window from position 5)
  const auto chain9 = with_chain(8, 12);   // MA60 .. MA360 (window from position 9)
  const auto chain_low = with_chain(4, 4);  // no window
  std::vector<double> six_now = flat_tail, six_before = before_tail;
  six_now[4] = 100;  // MA1 .. MA10 descending with MA10 rising: window from position 1
  six_before[4] = 99;
  struct Case {
    const char* name;
    std::vector<double> ma, ma_before, vol, vol_before;
    bool s, l;
    int want;
  };
  const std::vector<Case> cases = {
      // S dead: 0; L golden: +2.
      {"S dead, L golden, nothing else", flat_tail, before_tail, vol_flat, vol_flat, false, true, 2},
      {"S golden, L dead", flat_tail, before_tail, vol_flat, vol_flat, true, false, 1},
      // +2 (six volumes, score 2), +5 (window from position 1).
      {"six volumes, window from position 1", six_now, six_before, vol_six, rising(vol_six, 6), false, true, 9},
      // Without the MA10 step the six-window hit leaves no +5.
      {"six volumes, no window at 1", flat_tail, before_tail, vol_six, rising(vol_six, 6), false, true, 4},
      // Two three-windows (+2), the scan stopped at the second, which starts
      // at 4: the window starts at 5 (MA10 .. MA60): +5.
      {"two hits, window from 5", chain1.first, chain1.second, vol_two, rising(vol_two, 6), false, true, 9},
      // The same volumes with the ladder at 9: no +5; MA10 > MA15 ... fails.
      {"two hits, ladder at 9", chain9.first, chain9.second, vol_two, rising(vol_two, 6), false, true, 4},
      // One hit (+1): the scan runs through, the window starts at 9: +5.
      {"one hit, window from 9", chain9.first, chain9.second, vol_one, rising(vol_one, 3), false, true, 8},
      // One hit and the ladder at 5: no +5, but MA10 > MA15 > MA20 > MA30
      // rising: +3.
      {"one hit, ladder at 5: +3", chain1.first, chain1.second, vol_one, rising(vol_one, 3), false, true, 6},
      {"no ladder", chain_low.first, chain_low.second, vol_flat, vol_flat, false, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TGradeSeries s = TwoBars(c.ma, c.ma_before, c.vol, c.vol_before, c.s, c.l);
    EXPECT_EQ(NewClassGrade2(s, 1), c.want);
  }
  // The long averages below MA5 and rising add one each.
  std::vector<double> longs = flat_tail, longs_before = before_tail;
  for (int k = 9; k <= 13; ++k) {
    longs[k] = 20 + k;
    longs_before[k] = 19 + k;
  }
  EXPECT_EQ(NewClassGrade2(TwoBars(longs, longs_before, vol_flat, vol_flat, false, true), 1), 2 + 5);
  // MA120 .. MA360 falling with length, below MA5 and rising: +4 on top of
  // the window they form from position 9.
  const auto low_chain = [&] {
    std::vector<double> now = flat_tail, before = before_tail;
    for (int k = 8; k <= 12; ++k) {
      now[k] = 100 - 5.0 * (k - 8);
      before[k] = now[k] - 1;
    }
    return std::make_pair(now, before);
  }();
  EXPECT_EQ(NewClassGrade2(TwoBars(low_chain.first, low_chain.second, vol_flat, vol_flat, false, true), 1), 2 + 4 + 5);
}

TEST(GradePanes, LevelByHand) {
  // Positions: 0 MA1, 1 MA2, 2 MA3, 3 MA5, 4 MA10, 5 MA20, 6 MA30, 7 MA60,
  // 8 MA120, 9 MA250, 10 MA360, 11 MA480.
  const std::vector<double> down = Ladder(12, 500);
  std::vector<double> up = down;
  std::reverse(up.begin(), up.end());
  // Short ladder MA2 > ... > MA60 over long averages rising with length.
  const std::vector<double> short_over_rising = {400, 390, 380, 370, 360, 350, 340, 330, 100, 110, 120, 130};
  // Long averages where neither direction has three in order: 2, 1, 4, 3.
  const std::vector<double> tangled = {400, 390, 380, 370, 360, 350, 340, 330, 20, 10, 40, 30};
  // MA5 .. MA60 not in order; long averages falling with length.
  const std::vector<double> only_long = {400, 400, 400, 300, 310, 320, 330, 120, 130, 120, 110, 100};
  struct Case {
    const char* name;
    std::vector<double> ma;
    bool l;
    int want;
  };
  const std::vector<Case> cases = {
      {"golden, full ladder: k = 5", down, true, 10},
      {"golden, only the long averages: k = 10", only_long, true, 5},
      {"golden, short ladder over rising longs: last override", short_over_rising, true, 4},
      {"golden, tangled longs: 36", tangled, true, 36},
      {"dead, full rising ladder: k = 5", up, false, 20},
      {"dead, descending ladder", down, false, -1},
  };
  const std::vector<double> none;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NewClassLevel4(TwoBars(c.ma, Minus(c.ma, 1), none, none, true, c.l), 1), c.want);
  }
  // The L MACD by period.
  struct P {
    uint8_t period;
    TMacdDays want;
  } periods[] = {{kPeriodDay, {33, 34, 6}},   {kPeriodWeek, {33, 34, 4}},  {kPeriodMin30, {58, 59, 9}},
                 {kPeriodMin60, {33, 55, 7}}, {kPeriodMonth, {33, 34, 6}}, {kPeriodMin5, {33, 34, 6}}};
  for (const P& p : periods) {
    const TMacdDays d = Grade4LongMacd(p.period);
    EXPECT_EQ(d.fast, p.want.fast) << int(p.period);
    EXPECT_EQ(d.slow, p.want.slow) << int(p.period);
    EXPECT_EQ(d.average, p.want.average) << int(p.period);
  }
}

// Region series of n flat bars: every average 1000, volumes 100, S and L
// golden (DIF 2, DEA 1), prices 1000.
TGradeSeries FlatRegion(int n) {
  TGradeSeries s;
  s.ma.assign(13, std::vector<double>(static_cast<size_t>(n), 1000));
  s.vol.assign(10, std::vector<double>(static_cast<size_t>(n), 100));
  s.s_dif.assign(static_cast<size_t>(n), 2);
  s.s_dea.assign(static_cast<size_t>(n), 1);
  s.l_dif = s.s_dif;
  s.l_dea = s.s_dea;
  for (auto& r : s.rsi) r.assign(static_cast<size_t>(n), 50);
  s.high.assign(static_cast<size_t>(n), 1000);
  s.low.assign(static_cast<size_t>(n), 1000);
  s.close.assign(static_cast<size_t>(n), 1000);
  return s;
}

constexpr int kN = 30;
constexpr int kI = 29;  // the bar carried

// S dead on the last three bars, golden before them back to `dead_at`
// (dead); lows rising by 25 from 700 at kI - 16 to 1000 at kI - 4, highs 10
// above them.
void DeadAfterRise(TGradeSeries& s, int dead_at) {
  for (int b = kI - 2; b <= kI; ++b) s.s_dif[b] = 0;
  s.s_dif[dead_at] = 0;
  for (int j = 0; j <= 12; ++j) {
    s.low[kI - 16 + j] = 700 + 25 * j;
    s.high[kI - 16 + j] = s.low[kI - 16 + j] + 10;
  }
}

TEST(GradePanes, RegionCarrying) {
  // Close positions of the region pane.
  enum { A1 = 0, A2, A3, A5, A10, A15, A20, A30, A60, A120, A200, A300, A480 };
  struct Case {
    const char* name;
    int v;            // code found on bar kI
    int p;            // stored on the bar before
    std::function<void(TGradeSeries&)> set;
    int want_stock;
    int want_index;   // the same bars with an index code
  };
  auto close_down = [](TGradeSeries& s) { s.close[kI] = 990; };
  const std::vector<Case> cases = {
      {"1: carried code", 7, 3, nullptr, 7, 7},
      {"2: no code, close up", 0, 3, [](TGradeSeries& s) { s.close[kI] = 1010; }, 0, 0},
      {"3: code under MA20 with nothing before", 5, -1, [](TGradeSeries& s) { s.ma[A1][kI] = 900; }, -1, -1},
      {"3: falling close, dead S under the long ladder", 0, 3,
       [&](TGradeSeries& s) {
         close_down(s);
         s.ma[A200][kI] = 1400;
         s.ma[A60][kI] = 1300;
         s.ma[A30][kI] = 1200;
         s.ma[A20][kI] = 1100;
         s.s_dif[kI] = 0;
       },
       -1, -1},
      {"3: falling close, the four averages falling", 0, 3,
       [&](TGradeSeries& s) {
         close_down(s);
         for (int k : {A60, A30, A20, A15}) s.ma[k][kI] = 999;
       },
       -1, -1},
      {"4: new code, no rise", 5, -1, nullptr, 5, 5},
      // A 10 % rise inside the last five bars: RiseAny(0.08) holds for the
      // index only, and a code stored two bars back then stops the new one.
      {"4: new code after a small rise with a recent region", 5, -1,
       [](TGradeSeries& s) {
         s.low[kI - 2] = 950;
         s.high[kI - 1] = 1045;
       },
       5, -1},
      // S dead for three bars; before them a golden phase with a gradual
      // 44 % rise (no five bars rise 30 %, the index's 8 % they do) ending
      // at the dead bar 17 back: 14 bars counted, the rise stops the code.
      {"4: dead S after a long golden rise", 5, -1, [](TGradeSeries& s) { DeadAfterRise(s, kI - 17); }, -1, -1},
      // The golden phase only 8 bars long (9 counted): the stock's code stays.
      {"4: dead S after a short golden phase", 5, -1, [](TGradeSeries& s) { DeadAfterRise(s, kI - 12); }, 5, -1},
      {"5: no code, close unchanged", 0, 3, nullptr, 0, 0},
      {"5: no code, close down, L turning dead", 0, 3,
       [&](TGradeSeries& s) {
         close_down(s);
         s.l_dif[kI] = 0;
       },
       -1, -1},
      {"5: no code, close down, L dead widening", 0, 3,
       [&](TGradeSeries& s) {
         close_down(s);
         s.l_dif[kI - 1] = 0.5;
         s.l_dif[kI] = 0.2;
       },
       -1, -1},
      // A 10 % rise: RiseAny(0.3) fails for the stock, RiseAny(0.08) holds
      // for the index.
      {"5: no code, close down after a small rise", 0, 3,
       [&](TGradeSeries& s) {
         close_down(s);
         s.low[kI - 8] = 950;
         s.high[kI - 6] = 1045;
       },
       0, -1},
      {"5: no code, close down", 0, 3, close_down, 0, 0},
      {"6: no code, nothing before", 0, -1, nullptr, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool index : {false, true}) {
      TGradeSeries s = FlatRegion(kN);
      s.index_code = index;
      if (c.set) c.set(s);
      std::vector<int> stored(kN, -1);
      stored[kI - 1] = c.p;
      // The recent region of the rise case.
      if (std::string(c.name).find("recent region") != std::string::npos) stored[kI - 2] = 4;
      EXPECT_EQ(CarryRegion(s, kI, c.v, stored), index ? c.want_index : c.want_stock) << (index ? "index" : "stock");
    }
  }
}

TEST(GradePanes, RegionCodesOnASteadyRise) {
  // A steady rise: every average rising in order, S and L golden, volumes
  // rising in order: code 10 on every bar once the bars allow; carried.
  constexpr int kN = 12;
  TGradeSeries s = FlatRegion(kN);
  for (int b = 0; b < kN; ++b) {
    for (int k = 0; k < 13; ++k) s.ma[k][b] = 2000 - 50.0 * k + 10.0 * b;
    for (int k = 0; k < 10; ++k) s.vol[k][b] = 2000 - 100.0 * k + 10.0 * b;
    s.close[b] = 2000 + 10 * b;
    s.high[b] = s.close[b] + 5;
    s.low[b] = s.close[b] - 5;
  }
  EXPECT_EQ(NewClassRegionCode(s, 5), 10);
  const std::vector<int> stored = NewClassRegions(s);
  EXPECT_EQ(stored[0], -1) << "bar 0 never gets a value";
  for (int b = 1; b < kN; ++b) EXPECT_EQ(stored[b], 10) << b;
  // L dead with the long averages still in order: code 22 (as 2 with Long).
  s.l_dif.assign(kN, 0);
  EXPECT_EQ(NewClassRegionCode(s, 5), 22);
}

TEST(GradePanes, PanesByIdWithTitlesAndPeriods) {
  std::vector<int32_t> c;
  for (int i = 0; i < 200; ++i) c.push_back(10000 + static_cast<int32_t>(1200 * std::sin(i / 9.0)) + i * 15);
  const TDayList bars = BarsFromCloses(c);
  struct Row {
    int id;
    const char* ending;
    uint8_t period;
  } rows[] = {{43, " 分级指标", kPeriodDay},       {44, " 分级指标２", kPeriodDay},
              {45, " 澜岳区域指标图", kPeriodDay}, {46, " 澜岳级别指标", kPeriodDay},
              {46, " 澜岳级别指标", kPeriodMin60}, {46, " 澜岳级别指标", kPeriodMonth}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.id << " period " << int(r.period));
    TestHost host(800, 300);
    qa::signals::InstallSignals();
    SetStableFontMetrics(true);
    host.source_.Data.Bars = &bars;
    host.source_.Data.StockCode = "600000";
    host.source_.Data.Period = r.period;
    auto pane = CreateStockCalculate(host, r.id);
    host.pane_ = pane.get();
    ASSERT_TRUE(IsPaneTypeInstalled(r.id));
    EXPECT_TRUE(pane->GetTitle().ends_with(r.ending)) << pane->GetTitle();
    auto* g = dynamic_cast<TStockGradePane*>(pane.get());
    ASSERT_NE(g, nullptr);
    if (!g->DisplayedBars() || g->DisplayedBars()->empty()) continue;
    const size_t n = g->DisplayedBars()->size();
    ASSERT_EQ(g->Values().size(), n);
    EXPECT_LE(g->Values()[0], 0) << "bar 0 never gets a value";
    if (r.id == 46) {
      // L in output list 3 follows the period's MACD.
      const TMacdDays d = Grade4LongMacd(r.period);
      std::vector<RDataRecord_ZBZ> want(n);
      const TDayList& source = g->AdjustedBars().size() == n ? g->AdjustedBars() : *g->DisplayedBars();
      CalculateMACD(source, d.fast, d.slow, d.average, want);
      for (size_t i = 0; i < n; i += 7) EXPECT_DOUBLE_EQ(g->Output3()[i].MacdDea, want[i].MacdDea) << i;
    }
    host.LayoutObject().EnsureRange(host, pane->DisplayedBars());
    pane->Paint();
  }
}

}  // namespace
}  // namespace qa
