#include "chart/DxSignalMath.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "chart/StockFunction.h"
#include "tests/chart/ChartTestBars.h"

namespace qa {
namespace {

using testing_bars::Bar;
using testing_bars::BarsFromCloses;
using testing_bars::MakeBars;
using testing_bars::RandomWalk;

TDayList Head(const TDayList& bars, size_t n) {
  TDayList out;
  for (size_t i = 0; i < n; ++i) out.push_back(std::make_unique<RDataRecord_STK_DAY>(*bars[i]));
  return out;
}

// The list's first n bars and one more closing at `close` (open, high and
// low the close too).
TDayList HeadPlus(const TDayList& bars, size_t n, int32_t close) {
  TDayList out = Head(bars, n);
  auto d = std::make_unique<RDataRecord_STK_DAY>(*bars[n - 1]);
  d->key_date += 1;
  d->base.prev_close = bars[n - 1]->base.close;
  d->base.open = d->base.high = d->base.low = d->base.close = close;
  out.push_back(std::move(d));
  return out;
}

TEST(DxSignalMath, StateTransitions) {
  struct Row {
    int32_t from;
    int32_t close;  // against upper 2000 and lower 1000
    int32_t to;
    bool opens;
  };
  const Row rows[] = {
      // From none yet.
      {5000000, 2001, 1010101, true},
      {5000000, 1500, 5000001, false},
      {5000000, 1000, 9010901, true},
      // Buy phase, confirmed and neutral.
      {1010105, 2001, 1010106, false},
      {1010105, 2000, 1010501, false},
      {1010105, 900, 9010901, true},
      {1020503, 2500, 1030101, false},
      {1020503, 1500, 1020504, false},
      // Sell phase, confirmed and neutral.
      {9010903, 2001, 1010101, true},
      {9010903, 1001, 9010501, false},
      {9010903, 1000, 9010904, false},
      {9010502, 500, 9020901, false},
      {9010502, 1500, 9010503, false},
      // Runs and run length stop at 99.
      {1990199, 3000, 1990199, false},
      {9990599, 800, 9990901, false},
      {1990599, 1500, 1990599, false},
  };
  for (const Row& r : rows) {
    bool opens = !r.opens;
    EXPECT_EQ(DxNextState(r.from, r.close, 2000, 1000, opens), r.to) << r.from << " close " << r.close;
    EXPECT_EQ(opens, r.opens) << r.from << " close " << r.close;
  }
}

TEST(DxSignalMath, FirstPassAndTwoBars) {
  const RDataRecord_XHCS p = DefaultSignalParams();
  const TDayList bars = MakeBars({{20240101, 1000, 1000, 1050, 950, 1000, 100},
                                  {20240102, 1000, 1000, 1600, 1000, 1600, 100}});
  TOutputList out(2);
  out[0].DxMark = 7;
  CalculateDxSignal(bars, p, out);
  EXPECT_EQ(out[0].DxMark, 0);
  EXPECT_EQ(out[0].DxState, kDxStateNone);
  EXPECT_EQ(out[0].DxCount, 1);
  EXPECT_EQ(out[0].DxPhaseDate, 20240101);
  EXPECT_EQ(out[0].DxPhaseClose, 1000);
  CalculateDxSignal2(bars, p, out);
  EXPECT_EQ(out[0].DxUpperPrice, 0);
  // Bar 0's upper price is 0, so bar 1 is judged by its own prices.
  EXPECT_LT(out[1].DxUpperPrice, 1600);
  EXPECT_EQ(out[1].DxState, kDxStateNewBuy);
  EXPECT_EQ(out[1].DxCount, 1);
  EXPECT_EQ(out[1].DxPhaseDate, 20240102);
  EXPECT_EQ(out[1].DxPhaseClose, 1600);
  EXPECT_EQ(out[1].DxAverage2, (1000 + 1600) / 2);
}

// C fed as the next close makes the next DIF this bar's DEA; G fed as the
// next close makes the next K this bar's D (checked where G lies inside the
// window's range, so that the new bar does not widen it).
TEST(DxSignalMath, TriggersAreTheClosesThatMeetTheLines) {
  const RDataRecord_XHCS p = DefaultSignalParams();
  const TDayList bars = RandomWalk(200);
  TOutputList out(bars.size());
  std::vector<TDxTriggers> trig;
  CalculateDxSignal(bars, p, out);
  CalculateDxSignal2(bars, p, out, &trig);
  ASSERT_EQ(trig.size(), bars.size());
  const double af = 2.0 / (p.MacdFastDays + 1), as = 2.0 / (p.MacdSlowDays + 1);
  int g_checked = 0;
  for (size_t i = 20; i < bars.size(); i += 9) {
    EXPECT_EQ(out[i].DxUpperPrice, std::max({trig[i].Macd, trig[i].Kdj, out[i].DxUpperPrice}));
    TOutputList next(i + 2);
    CalculateMACD(HeadPlus(bars, i + 1, trig[i].Macd), p.MacdFastDays, p.MacdSlowDays, p.MacdAverageDays, next);
    EXPECT_NEAR(next[i + 1].MacdDif, out[i].MacdDea, (af - as) * 0.5 + 1e-9) << "bar " << i;

    int32_t hh = bars[i]->base.high, ll = bars[i]->base.low;
    for (size_t k = i + 2 - static_cast<size_t>(p.KdjDays); k < i; ++k) {
      hh = std::max(hh, bars[k]->base.high);
      ll = std::min(ll, bars[k]->base.low);
    }
    const int32_t g = trig[i].Kdj;
    if (g < ll || g > hh || hh == ll) continue;
    ++g_checked;
    TOutputList kdj(i + 2);
    CalculateKDJ(HeadPlus(bars, i + 1, g), p.KdjDays, p.KdjKDays, p.KdjDDays, kdj, 0);
    EXPECT_NEAR(kdj[i + 1].KdjK, out[i].KdjD, 0.5 / (hh - ll) * 100 / p.KdjKDays + 1e-9) << "bar " << i;
  }
  EXPECT_GT(g_checked, 3);
  // Nothing looks ahead: the first 100 bars alone give the same prices.
  TOutputList head(100);
  CalculateDxSignal(Head(bars, 100), p, head);
  CalculateDxSignal2(Head(bars, 100), p, head);
  for (size_t i = 0; i < 100; ++i) {
    EXPECT_EQ(head[i].DxUpperPrice, out[i].DxUpperPrice);
    EXPECT_EQ(head[i].DxState, out[i].DxState);
  }
}

// Fast = slow gives no MACD trigger (and no NaN); a KDJ window of under two
// bars is the bar itself.
TEST(DxSignalMath, DegenerateParameters) {
  RDataRecord_XHCS p = DefaultSignalParams();
  p.MacdFastDays = p.MacdSlowDays = 12;
  p.KdjDays = 1;
  const TDayList bars = RandomWalk(120);
  TOutputList out(bars.size());
  std::vector<TDxTriggers> trig;
  CalculateDxSignal(bars, p, out);
  CalculateDxSignal2(bars, p, out, &trig);
  const double m1 = p.KdjKDays;
  for (size_t i = 1; i < bars.size(); ++i) {
    EXPECT_EQ(trig[i].Macd, 0) << i;
    const RBaseSection& b = bars[i]->base;
    const double g = (m1 * out[i].KdjD - (m1 - 1) * out[i].KdjK) * (b.high - b.low) / 100.0 + b.low;
    EXPECT_NEAR(trig[i].Kdj, g, 0.5) << i;
    const int32_t phase = out[i].DxState / 1000000;
    EXPECT_TRUE(phase == 1 || phase == 5 || phase == 9) << out[i].DxState;
  }
}

TEST(DxSignalMath, ReadjustAndForwardFactors) {
  // No gap: factors 1, prices unchanged, channel = plain averages.
  const TDayList plain = BarsFromCloses({1000, 1100, 1050, 1200, 1150});
  const TDoubleArray ones(5, 1.0);
  EXPECT_EQ(ForwardFactors(plain, false), ones);
  EXPECT_EQ(ForwardFactors(plain, true), ones);
  TOutputList out(5);
  for (int i = 0; i < 5; ++i) out[i].DxPhaseClose = out[i].DxUpperPrice = out[i].DxLowerPrice = 1001 + i;
  ReadjustSignalPrices(plain, out, true);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(out[i].DxUpperPrice, 1001 + i);
  RDataRecords_QAQSTD band;
  CalculateQAQSTD(plain, 2, band);
  ASSERT_EQ(band.size(), 5u);
  EXPECT_DOUBLE_EQ(band[3].Upper, (plain[2]->base.high + plain[3]->base.high) / 2.0);
  EXPECT_DOUBLE_EQ(band[3].Lower, (plain[2]->base.low + plain[3]->base.low) / 2.0);
  CalculateQAQSTD(TDayList{}, 2, band);
  EXPECT_TRUE(band.empty());

  // A 2:1 split at bar 2: previous close 500 after a close of 1000.
  const TDayList split = MakeBars({{1, 1000, 1000, 1000, 1000, 1000, 1},
                                   {2, 1000, 1000, 1000, 1000, 1000, 1},
                                   {3, 500, 500, 500, 500, 500, 1},
                                   {4, 500, 500, 500, 500, 500, 1}});
  EXPECT_EQ(ForwardFactors(split, false), (TDoubleArray{0.5, 0.5, 1, 1}));
  TOutputList prices(4);
  for (auto& o : prices) o.DxPhaseClose = o.DxUpperPrice = o.DxLowerPrice = 1001;
  ReadjustSignalPrices(split, prices, true);
  EXPECT_EQ(prices[1].DxUpperPrice, 1001);
  EXPECT_EQ(prices[2].DxUpperPrice, 500);  // 500.5 rounds to even
  EXPECT_EQ(prices[3].DxLowerPrice, 500);
  for (auto& o : prices) o.DxPhaseClose = o.DxUpperPrice = o.DxLowerPrice = 1001;
  ReadjustSignalPrices(split, prices, false);
  EXPECT_EQ(prices[2].DxPhaseClose, 501);
  TOutputList short_list(3);
  ReadjustSignalPrices(split, short_list, true);  // lengths differ: nothing
  EXPECT_EQ(short_list[2].DxUpperPrice, 0);

  // The rainbow on split bars stays in unadjusted prices.
  TOutputList rainbow(4);
  const int32_t days[6] = {1, 1, 1, 1, 1, 1};
  CalculateRainbow(split, days, rainbow);
  EXPECT_DOUBLE_EQ(rainbow[0].BollUp, 1000);
  EXPECT_DOUBLE_EQ(rainbow[3].BollDown, 500);
  const int32_t two[6] = {2, 2, 2, 2, 2, 2};
  CalculateRainbow(split, two, rainbow);
  EXPECT_DOUBLE_EQ(rainbow[2].BollUp, 500);  // adjusted 500 and 500
  EXPECT_DOUBLE_EQ(rainbow[1].BollUp, 1000);
}

TEST(DxSignalMath, MainForceRetailLine) {
  TDayList flat = BarsFromCloses({1000, 1100, 1050, 1200, 1150, 1300});
  for (auto& d : flat) d->base.volume = 500;
  TOutputList out(flat.size());
  CalculateZhuLiSanHu(flat, out);
  for (const auto& o : out) {
    for (int k = 0; k < 4; ++k) EXPECT_EQ(o.Rsi[k], 0);
  }
  // Rising volume feeds PVI: bar 1 close/prev = 1.1, value 2 = (1.1 - 1.05) /
  // 1.05 * 50.
  TDayList up = BarsFromCloses({1000, 1100});
  TOutputList two(2);
  CalculateZhuLiSanHu(up, two);
  EXPECT_NEAR(two[1].Rsi[1], (1.1 - 1.05) / 1.05 * 50, 1e-12);
  EXPECT_EQ(two[1].Rsi[0], 0);
  EXPECT_NEAR(two[1].Rsi[3], (0 + two[1].Rsi[2]) / 2, 1e-12);
}

}  // namespace
}  // namespace qa
