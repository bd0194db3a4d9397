// The chart engine's math as the signal panes use it, checked against the
// description the panes rely on (a direct computation of each rule here),
// with the differences of the engine's own forms pinned:
//   - the long/short lines (CalculateZhuLiSanHu) start their price indexes
//     at 1 instead of 100: every output is a ratio of an index to its own
//     average, so the start cancels and the values are equal;
//   - the trend channel (CalculateQAQSTD) takes the open as the reference
//     before a previous close of 0;
//   - the WR array (CalculateWR) gives 0 before bar N - 1 and for a flat range;
//   - the period display names are the period short-name table;
//   - the levels adjusted from the first bar on go back into a bar's own
//     prices by ReadjustSignalPrices (additive or proportional).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "chart/DxSignalMath.h"
#include "chart/IndicatorArrays.h"
#include "chart/OutputRecord.h"
#include "core/Period.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/SyntheticSections.h"

namespace qa {
namespace {

TDayList Market(int32_t code_index, size_t days) {
  test::SyntheticQuotes::Options o;
  o.seed = 17;
  o.stock_count = 4;
  o.day_count = static_cast<int>(days);
  const test::SyntheticQuotes q(o);
  const int32_t code = q.Stocks()[static_cast<size_t>(code_index)].code;
  return test::DayListOfBars(q.DayBars(code, 0, 0, 0, 150000));
}

TDoubleArray Average(const TDoubleArray& v, size_t n) {
  TDoubleArray out(v.size());
  for (size_t i = 0; i < v.size(); ++i) {
    const size_t from = i + 1 >= n ? i + 1 - n : 0;
    double s = 0;
    for (size_t j = from; j <= i; ++j) s += v[j];
    out[i] = s / static_cast<double>(i + 1 - from);
  }
  return out;
}

TEST(ChartMathServicesTest, LongShortLinesEqualIndexesStartingAtAHundred) {
  for (int stock = 0; stock < 3; ++stock) {
    TDayList bars = Market(stock, 90);
    // Flat volume on some bars: neither index moves there.
    bars[10]->base.volume = bars[9]->base.volume;
    std::vector<RDataRecord_ZBZ> out(bars.size());
    CalculateZhuLiSanHu(bars, out);
    TDoubleArray a(bars.size(), 100.0), b(bars.size(), 100.0);
    for (size_t i = 1; i < bars.size(); ++i) {
      const RBaseSection& x = bars[i]->base;
      const RBaseSection& p = bars[i - 1]->base;
      const bool prices = x.close > 0 && x.prev_close > 0;
      const double r = prices ? static_cast<double>(x.close) / x.prev_close : 1;
      a[i] = x.volume > p.volume && prices ? a[i - 1] * r : a[i - 1];
      b[i] = x.volume < p.volume && prices ? b[i - 1] * r : b[i - 1];
    }
    const TDoubleArray aa = Average(a, 24), ba = Average(b, 24);
    TDoubleArray total(bars.size());
    for (size_t i = 0; i < bars.size(); ++i) {
      const double main_force = ba[i] > 0 ? (b[i] - ba[i]) / ba[i] * 100 : 0;
      const double hot_money = aa[i] > 0 ? (a[i] - aa[i]) / aa[i] * 50 : 0;
      total[i] = main_force + hot_money;
      EXPECT_NEAR(out[i].Rsi[0], main_force, 1e-9) << i;
      EXPECT_NEAR(out[i].Rsi[1], hot_money, 1e-9) << i;
      EXPECT_NEAR(out[i].Rsi[2], total[i], 1e-9) << i;
    }
    const TDoubleArray avg = Average(total, 18);
    for (size_t i = 0; i < bars.size(); ++i) EXPECT_NEAR(out[i].Rsi[3], avg[i], 1e-9) << i;
  }
}

TEST(ChartMathServicesTest, TrendChannelFollowsForwardFactorsWithTheOpenBeforeAZeroPreviousClose) {
  TDayList bars = Market(1, 60);
  bars[40]->base.prev_close = 0;  // the open is the next reference
  RDataRecords_QAQSTD out;
  CalculateQAQSTD(bars, 10, out);
  ASSERT_EQ(out.size(), bars.size());
  TDoubleArray f(bars.size());
  double factor = 1, ref = bars.back()->base.close;
  for (size_t k = bars.size(); k-- > 0;) {
    const RBaseSection& b = bars[k]->base;
    if (b.close != 0 && b.close != ref) factor = factor * ref / b.close;
    f[k] = factor;
    ref = b.prev_close == 0 ? b.open : b.prev_close;
  }
  TDoubleArray h(bars.size()), l(bars.size());
  for (size_t i = 0; i < bars.size(); ++i) {
    h[i] = bars[i]->base.high * f[i];
    l[i] = bars[i]->base.low * f[i];
  }
  const TDoubleArray ha = Average(h, 10), la = Average(l, 10);
  for (size_t i = 0; i < bars.size(); ++i) {
    EXPECT_NEAR(out[i].Upper, ha[i] / f[i], 1e-6) << i;
    EXPECT_NEAR(out[i].Lower, la[i] / f[i], 1e-6) << i;
  }
  CalculateQAQSTD(TDayList{}, 10, out);
  EXPECT_TRUE(out.empty());
}

TEST(ChartMathServicesTest, WrArrayIsZeroBeforeTheWindowAndOnAFlatRange) {
  TDayList bars = Market(2, 40);
  for (size_t i = 20; i < 30; ++i) {
    bars[i]->base.high = bars[i]->base.low = bars[i]->base.close = 5000;
  }
  TDoubleArray out;
  CalculateWR(bars, 10, out);
  ASSERT_EQ(out.size(), bars.size());
  for (size_t i = 0; i < bars.size(); ++i) {
    double want = 0;
    if (i >= 9) {
      int32_t hh = bars[i]->base.high, ll = bars[i]->base.low;
      for (size_t k = i - 9; k <= i; ++k) {
        hh = std::max(hh, bars[k]->base.high);
        ll = std::min(ll, bars[k]->base.low);
      }
      if (hh != ll) want = (static_cast<double>(hh) - bars[i]->base.close) / (static_cast<double>(hh) - ll) * 100;
    }
    EXPECT_DOUBLE_EQ(out[i], want) << i;
  }
  EXPECT_EQ(out[29], 0.0);  // ten flat bars
}

TEST(ChartMathServicesTest, PeriodDisplayNamesAreTheShortNameTable) {
  const char* names[] = {"日",     "周",     "月",     "自定义",  "5分钟",  "10分钟", "15分钟", "30分钟",
                         "60分钟", "1分钟", "90分钟", "120分钟", "80分钟", "季",     "年"};
  for (uint8_t code = 0; code < 15; ++code) EXPECT_EQ(PeriodShortName(code), names[code]) << int(code);
  EXPECT_EQ(PeriodShortName(15), "");
}

TEST(ChartMathServicesTest, AdjustedLevelsGoBackIntoEachBarsOwnPrices) {
  // Bar 2 opens at half the close before (proportional gap), bar 3 100 lower.
  std::vector<test::QuoteBar> q(4);
  const int32_t closes[4] = {10000, 10200, 5200, 5000};
  const int32_t prevs[4] = {10000, 10000, 5100, 5100};
  for (int i = 0; i < 4; ++i) {
    q[static_cast<size_t>(i)].date = 20240101 + i;
    q[static_cast<size_t>(i)].close = closes[i];
    q[static_cast<size_t>(i)].prev_close = prevs[i];
  }
  const TDayList bars = test::DayListOfBars(q);
  struct Case {
    bool proportional;
    int32_t adjusted;  // the same level on every bar, in first-bar terms
    int32_t want[4];   // back in each bar's own prices
  };
  const Case cases[] = {
      {false, 12000, {12000, 12000, 6900, 6800}},  // minus the gaps 5100, then 100 more
      {true, 12000, {12000, 12000, 6000, 5885}},   // over 2, then over 2 * 5200 / 5100
  };
  for (const Case& c : cases) {
    std::vector<RDataRecord_ZBZ> out(4);
    for (auto& o : out) o.DxPhaseClose = o.DxUpperPrice = o.DxLowerPrice = c.adjusted;
    ReadjustSignalPrices(bars, out, c.proportional);
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(testing::Message() << c.proportional << " bar " << i);
      EXPECT_EQ(out[static_cast<size_t>(i)].DxUpperPrice, c.want[i]);
    }
  }
}

}  // namespace
}  // namespace qa
