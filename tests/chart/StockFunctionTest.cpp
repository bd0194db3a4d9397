/*
 * Checks the chart indicators in three ways: short series with results worked out by hand, a long
 * random walk against plain recomputation, and the column kernels against the day-list functions
 * bit for bit. Most tests build bars, hand a list of output records to a function and read the
 * fields back; the kernel tests first copy the bars into columns and pass spans instead. Values
 * placed in outputs beforehand show what a call leaves alone. The test of the RSI array hook
 * changes state shared by the whole process, so it clears the hook itself before relying on its
 * absence.
 */
#include "chart/StockFunction.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "chart/ChartLibrary.h"
#include "tests/chart/ChartTestBars.h"

namespace qa {
namespace {

using testing_bars::Bar;
using testing_bars::BarsFromCloses;
using testing_bars::MakeBars;
using testing_bars::RandomWalk;

// An absolute tolerance for the short series, whose expected values are small enough for it; the
// long series use the relative one in ExpectClose.
constexpr double kEps = 1e-9;

TOutputList Outputs(const TDayList& bars) { return TOutputList(bars.size(), RDataRecord_ZBZ{}); }

const RBaseSection& B(const TDayList& bars, size_t i) { return bars[i]->base; }

// Relative comparison for the long series, whose values reach 1e5 and more.
void ExpectClose(double expected, double actual, size_t i, const char* what) {
  // Values below 1 in size keep an absolute 1e-9, while 1e5 allows 1e-4. EXPECT lets the loop go
  // on, so one run reports every bar that differs.
  EXPECT_NEAR(expected, actual, 1e-9 * std::max(1.0, std::fabs(expected))) << what << " at bar " << i;
}

// ---- hand-checked short series -------------------------------------------

TEST(StockFunction, MovingAveragesStartWithTheMeanSoFarAndTruncate) {
  TPriceArray ma;
  // Five days never fill over three bars, so each mean divides by the bars so far: 21000 / 2 =
  // 10500, then 33000 / 3 = 11000.
  CalculateCloseMA(BarsFromCloses({10000, 11000, 12000}), 5, ma);
  EXPECT_EQ(ma, (TPriceArray{10000, 10500, 11000}));
  // Now the window slides: the last value leaves out the first bar, (11000 + 12000) / 2 = 11500.
  CalculateCloseMA(BarsFromCloses({10000, 11000, 12000}), 2, ma);
  EXPECT_EQ(ma, (TPriceArray{10000, 10500, 11500}));
  CalculateCloseMA(BarsFromCloses({10001, 10002}), 2, ma);
  EXPECT_EQ(ma, (TPriceArray{10001, 10001}));  // 20003 / 2 truncated

  TBargainArray vma;
  // The last value drops the first bar: (2000 + 3000 + 4000) / 3 = 3000, after means over one, two
  // and three bars.
  CalculateVolumeMA(BarsFromCloses({1, 1, 1, 1}), 3, vma);  // volumes 1000..4000
  EXPECT_EQ(vma, (TBargainArray{1000, 1500, 2000, 3000}));
  CalculateVolumeMA(MakeBars({{1, 0, 0, 0, 0, 0, 3}, {2, 0, 0, 0, 0, 0, 4}}), 2, vma);
  EXPECT_EQ(vma, (TBargainArray{3, 3}));  // 7 / 2 truncated, held as a double
}

TEST(StockFunction, RsvAndKdjOfThreeBars) {
  const TDayList bars = MakeBars({{1, 11000, 11000, 12000, 10000, 11000, 1},
                                  {2, 11000, 11000, 13000, 11000, 13000, 1},
                                  {3, 13000, 12000, 12000, 12000, 12000, 1}});
  TDoubleArray rsv;
  ASSERT_TRUE(CalculateRSVArray(bars, 2, rsv));
  ASSERT_EQ(rsv.size(), 3u);
  EXPECT_DOUBLE_EQ(rsv[0], 50);   // (11 - 10) / (12 - 10)
  EXPECT_DOUBLE_EQ(rsv[1], 100);  // (13 - 10) / (13 - 10)
  EXPECT_DOUBLE_EQ(rsv[2], 50);   // (12 - 11) / (13 - 11)

  TOutputList out = Outputs(bars);
  CalculateKDJ(bars, 2, 3, 3, out, 0);
  EXPECT_DOUBLE_EQ(out[0].KdjK, 50);
  EXPECT_DOUBLE_EQ(out[0].KdjD, 50);
  EXPECT_DOUBLE_EQ(out[0].KdjJ, 50);
  // K moves from 50 toward the RSV of 100 by a third, and D moves from 50 toward the new K by a
  // third: 66.67 and 55.56.
  EXPECT_NEAR(out[1].KdjK, 200.0 / 3, kEps);
  EXPECT_NEAR(out[1].KdjD, 500.0 / 9, kEps);
  EXPECT_NEAR(out[1].KdjJ, 3 * 500.0 / 9 - 2 * 200.0 / 3, kEps);  // 3D - 2K
  // K = 66.67 * 2 / 3 + 50 / 3 = 61.11, D = 55.56 * 2 / 3 + 61.11 / 3 = 57.41, and J = 3D - 2K
  // comes back to 50.
  EXPECT_NEAR(out[2].KdjK, 550.0 / 9, kEps);
  EXPECT_NEAR(out[2].KdjD, 1550.0 / 27, kEps);
  EXPECT_NEAR(out[2].KdjJ, 50, kEps);
  EXPECT_DOUBLE_EQ(out[2].Rsv, 50);

  // Same records, other variant: K and D come out as before and only the J formula changes, to 200
  // - 111.11 = 88.89 on bar 1.
  CalculateKDJ(bars, 2, 3, 3, out, 1);
  EXPECT_DOUBLE_EQ(out[0].KdjJ, 50);
  EXPECT_NEAR(out[1].KdjJ, 3 * 200.0 / 3 - 2 * 500.0 / 9, kEps);  // 3K - 2D
}

TEST(StockFunction, OneFlatBarGivesNeutralRsvKdjAndMacd) {
  const TDayList bars = MakeBars({{1, 5000, 5000, 5000, 5000, 5000, 10}});
  TOutputList out = Outputs(bars);
  // Preset to a nonzero value so that the zeros expected below must have been written by the call.
  out[0].MacdDif = out[0].MacdDea = out[0].MacdBar = 7;
  CalculateKDJ(bars, 9, 3, 3, out, 0);
  CalculateMACD(bars, 12, 26, 9, out);
  EXPECT_DOUBLE_EQ(out[0].Rsv, 50);
  EXPECT_DOUBLE_EQ(out[0].KdjK, 50);
  EXPECT_DOUBLE_EQ(out[0].KdjD, 50);
  EXPECT_DOUBLE_EQ(out[0].KdjJ, 50);
  EXPECT_DOUBLE_EQ(out[0].MacdDif, 0);
  EXPECT_DOUBLE_EQ(out[0].MacdDea, 0);
  EXPECT_DOUBLE_EQ(out[0].MacdBar, 0);
}

TEST(StockFunction, MacdOfThreeBars) {
  const TDayList bars = BarsFromCloses({1000, 1300, 1000});
  TOutputList out = Outputs(bars);
  CalculateMACD(bars, 2, 3, 2, out);
  // EMA2: 1000, 1200, 1066.67; EMA3: 1000, 1150, 1075.
  EXPECT_NEAR(out[1].MacdDif, 50, kEps);
  // DEA starts at 0 and its two-day weight is 2/3: 50 * 2 / 3 = 33.33. The bar is twice the gap,
  // (50 - 33.33) * 2.
  EXPECT_NEAR(out[1].MacdDea, 100.0 / 3, kEps);
  EXPECT_NEAR(out[1].MacdBar, 100.0 / 3, kEps);
  EXPECT_NEAR(out[2].MacdDif, -25.0 / 3, 1e-9);
  // DIF is 1066.67 - 1075 = -8.33, so DEA = -8.33 * 2 / 3 + 33.33 / 3 = 5.56.
  EXPECT_NEAR(out[2].MacdDea, 50.0 / 9, 1e-9);
  EXPECT_NEAR(out[2].MacdBar, (-25.0 / 3 - 50.0 / 9) * 2, 1e-9);
}

TEST(StockFunction, RsiPlainAndSmoothedOfFiveBars) {
  // Changes: 0, +10, -5, 0, +15 (previous close is the close before).
  const TDayList bars = BarsFromCloses({100, 110, 105, 105, 120});
  TDoubleArray plain;
  ASSERT_TRUE(CalculateRSILine(bars, 2, plain, false));
  ASSERT_EQ(plain.size(), 5u);
  // Bar 0 is before the first full window and stays neutral. After it each value covers two
  // changes: bar 2 has +10 and -5, giving 10 / 15; bar 3 has -5 and 0, giving 0.
  EXPECT_DOUBLE_EQ(plain[0], 50);
  EXPECT_DOUBLE_EQ(plain[1], 100);
  EXPECT_NEAR(plain[2], 200.0 / 3, kEps);
  EXPECT_DOUBLE_EQ(plain[3], 0);
  EXPECT_DOUBLE_EQ(plain[4], 100);

  TDoubleArray smooth;
  ASSERT_TRUE(CalculateRSILine(bars, 2, smooth, true));
  EXPECT_DOUBLE_EQ(smooth[0], 50);
  EXPECT_DOUBLE_EQ(smooth[1], 100);         // U 5, A 5
  EXPECT_DOUBLE_EQ(smooth[2], 50);          // U 2.5, A 5
  EXPECT_DOUBLE_EQ(smooth[3], 50);          // U 1.25, A 2.5
  // U = (1.25 + 15) / 2 = 8.125 and A = (2.5 + 15) / 2 = 8.75.
  EXPECT_NEAR(smooth[4], 8.125 / 8.75 * 100, kEps);
}

TEST(StockFunction, RsiNeutralValuesAndFailures) {
  TDoubleArray line;
  // Six days over six or fewer bars: 50 everywhere.
  ASSERT_TRUE(CalculateRSILine(BarsFromCloses({1, 5, 2, 8, 3, 9}), 6, line, false));
  // The last bar is 50 as well, although its window of six is just full: a day count equal to the
  // list length counts as too long.
  EXPECT_EQ(line, TDoubleArray(6, 50));
  // Over more bars: bars 0..4 are 50.
  ASSERT_TRUE(CalculateRSILine(BarsFromCloses({1, 5, 2, 8, 3, 9, 4, 10}), 6, line, false));
  for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(line[i], 50) << i;
  // The first full window: changes 0, +4, -3, +6, -5, +6 give 16 / 24, or 66.67.
  EXPECT_NE(line[5], 50);
  // Unchanged closes: U + A = 0.
  ASSERT_TRUE(CalculateRSILine(BarsFromCloses(std::vector<int32_t>(10, 700)), 3, line, false));
  EXPECT_EQ(line, TDoubleArray(10, 50));
  ASSERT_TRUE(CalculateRSILine(BarsFromCloses(std::vector<int32_t>(10, 700)), 3, line, true));
  EXPECT_EQ(line, TDoubleArray(10, 50));

  // Filled beforehand to show that a refusal leaves the array as it was; CalculateRSVArray empties
  // its array instead.
  line = {1, 2};
  EXPECT_FALSE(CalculateRSILine(TDayList{}, 6, line, false));
  EXPECT_FALSE(CalculateRSILine(BarsFromCloses({1, 2, 3}), 0, line, false));
  EXPECT_EQ(line, (TDoubleArray{1, 2}));  // untouched
}

TEST(StockFunction, RsiLinesIntoOutputsSkipLinesWithoutDays) {
  const TDayList bars = BarsFromCloses({100, 110, 105, 105, 120});
  TOutputList out = Outputs(bars);
  // A value no RSI can take, so a line that should be skipped shows at once if it was written.
  for (auto& o : out) o.Rsi[1] = -1;
  const std::array<int32_t, kRsiLineCount> days = {2, 0, 6, 0, 0, 0, -3};
  CalculateRSIs(bars, days, out, false);
  EXPECT_NEAR(out[2].Rsi[0], 200.0 / 3, kEps);
  EXPECT_DOUBLE_EQ(out[2].Rsi[1], -1);  // day count 0: untouched
  EXPECT_DOUBLE_EQ(out[4].Rsi[2], 50);  // 6 days over 5 bars
}

TEST(StockFunction, RsiArrayGoesThroughCoresHookOnceRegistered) {
  const TDayList flat = BarsFromCloses(std::vector<int32_t>(8, 500));
  TDoubleArray out;
  // The hook outlives a test, and an earlier one may have registered it. Clearing it makes the
  // refusal below independent of the order the tests run in.
  SetRsiArrayFunction(nullptr);
  EXPECT_FALSE(CalculateRSIArray(flat, 6, out, false, false));

  InitChartLibrary();
  ASSERT_TRUE(CalculateRSIArray(flat, 6, out, false, false));
  ASSERT_EQ(out.size(), 8u);
  // With the fourth argument false, eight unchanged closes give 51.605 on every bar; with true,
  // below, they give 50.
  for (double v : out) EXPECT_NEAR(v, 51.605, 1e-12);
  ASSERT_TRUE(CalculateRSIArray(flat, 6, out, true, false));
  EXPECT_EQ(out, TDoubleArray(8, 50));

  TDoubleArrays arrays;
  // Three day counts go in but four arrays come back, so the fourth must be empty, as must the one
  // whose count is 0.
  const int32_t days[] = {2, 0, 6};
  CalculateRSIArrays(BarsFromCloses({100, 110, 105, 105, 120}), days, 3, true, false, arrays);
  ASSERT_EQ(arrays.size(), 4u);
  ASSERT_EQ(arrays[0].size(), 5u);
  EXPECT_NEAR(arrays[0][2], 200.0 / 3, kEps);
  EXPECT_TRUE(arrays[1].empty());  // the calculation refuses 0 days
  EXPECT_EQ(arrays[2], TDoubleArray(5, 50));
  EXPECT_TRUE(arrays[3].empty());  // no day count given
}

TEST(StockFunction, BollOfThreeBars) {
  const TDayList bars = BarsFromCloses({1000, 2000, 4000});
  TOutputList out = Outputs(bars);
  CalculateBoll(bars, 2, 2.0, 1.0, out);
  // A window of one bar has no deviation, so the three lines meet.
  EXPECT_DOUBLE_EQ(out[0].BollMid, 1000);
  EXPECT_DOUBLE_EQ(out[0].BollUp, 1000);
  EXPECT_DOUBLE_EQ(out[0].BollDown, 1000);
  // Mean of 1000 and 2000; the deviation divides by the two bars, giving 500, so up is 1500 + 2 *
  // 500 and down 1500 - 1 * 500. The different multipliers would expose swapped bands.
  EXPECT_DOUBLE_EQ(out[1].BollMid, 1500);
  EXPECT_DOUBLE_EQ(out[1].BollUp, 2500);  // SD 500
  EXPECT_DOUBLE_EQ(out[1].BollDown, 1000);
  EXPECT_DOUBLE_EQ(out[2].BollMid, 3000);
  EXPECT_DOUBLE_EQ(out[2].BollUp, 5000);  // SD 1000
  EXPECT_DOUBLE_EQ(out[2].BollDown, 2000);
}

TEST(StockFunction, ObvPriceObvAndEnergyOfThreeBars) {
  const TDayList bars = BarsFromCloses({100, 90, 90});  // volumes 1000, 2000, 3000
  TOutputList out = Outputs(bars);
  CalculateOBV(bars, out);
  EXPECT_DOUBLE_EQ(out[0].Obv, 0.1);
  EXPECT_DOUBLE_EQ(out[0].ObvAverage, 0.1);
  // The fall subtracts 0.2 from 0.1; the average is then (0.1 * 4 - 0.1) / 5 = 0.06. On bar 2 the
  // total gains 0.3 and the average becomes (0.24 + 0.2) / 5.
  EXPECT_NEAR(out[1].Obv, -0.1, kEps);
  EXPECT_NEAR(out[1].ObvAverage, 0.06, kEps);
  EXPECT_NEAR(out[2].Obv, 0.2, kEps);  // unchanged close counts as a rise
  EXPECT_NEAR(out[2].ObvAverage, 0.088, kEps);

  CalculatePriceOBV(bars, out);
  EXPECT_NEAR(out[1].Obv, 0.09, kEps);  // 2000 * (-10 / 200) / 10000
  EXPECT_NEAR(out[2].Obv, 0.09, kEps);
  // The average on bar 1 is (0.4 + 0.09) / 5 = 0.098, so here it is (0.392 + 0.09) / 5.
  EXPECT_NEAR(out[2].ObvAverage, 0.0964, kEps);

  CalculateEnergy(bars, out);
  EXPECT_DOUBLE_EQ(out[0].Energy, 0);
  EXPECT_DOUBLE_EQ(out[1].Energy, 22);  // (200 - 90) * 2000 / 10000
  // Bar 2 has (180 - 90) * 3000 / 10000 = 27 of its own. Bar 1 left a share of 5%, 22 * 0.05 =
  // 1.1, which decays by 0.95 before it is taken off.
  EXPECT_NEAR(out[2].Energy, 27 - 1.1 * 0.95, kEps);
  EXPECT_NEAR(out[1].EnergyShare, 1.1 * 0.95, kEps);  // decayed once by bar 2
  EXPECT_NEAR(out[2].EnergyShare, 1.35, kEps);
}

TEST(StockFunction, ObvOfAFlatStockRisesByItsVolume) {
  const TDayList bars = BarsFromCloses(std::vector<int32_t>(5, 800));
  TOutputList out = Outputs(bars);
  CalculateOBV(bars, out);
  double expected = 0;
  for (size_t i = 0; i < bars.size(); ++i) {
    // Bar 0 contributes its volume as the starting total and the later bars as unchanged closes,
    // so one running sum describes all of them.
    expected += static_cast<double>(B(bars, i).volume) / 10000;
    EXPECT_NEAR(out[i].Obv, expected, kEps);
  }
}

// ---- empty input, bad day counts, short outputs ---------------------------

TEST(StockFunction, EmptyListsWriteNothing) {
  const TDayList none;
  TOutputList out(2, RDataRecord_ZBZ{});
  // One field of each function's results is preset. The output list is not empty, so it is the
  // empty bar list alone that must stop the writes.
  out[0].KdjK = out[0].MacdDif = out[0].BollMid = out[0].Obv = out[0].Energy = out[0].Rsi[0] = 3;
  CalculateKDJ(none, 9, 3, 3, out, 0);
  CalculateMACD(none, 12, 26, 9, out);
  CalculateBoll(none, 20, 2, 2, out);
  CalculateOBV(none, out);
  CalculatePriceOBV(none, out);
  CalculateEnergy(none, out);
  const std::array<int32_t, kRsiLineCount> days = {6, 12, 0, 0, 0, 0, 0};
  CalculateRSIs(none, days, out, false);
  EXPECT_EQ(out[0].KdjK, 3);
  EXPECT_EQ(out[0].MacdDif, 3);
  EXPECT_EQ(out[0].BollMid, 3);
  EXPECT_EQ(out[0].Obv, 3);
  EXPECT_EQ(out[0].Energy, 3);
  EXPECT_EQ(out[0].Rsi[0], 3);
  // Starts with an element because this function, unlike the record forms, must clear its output
  // even when it refuses.
  TDoubleArray rsv{1};
  EXPECT_FALSE(CalculateRSVArray(none, 9, rsv));
  EXPECT_TRUE(rsv.empty());
}

TEST(StockFunction, DayCountsBelowOneNeverDivide) {
  const TDayList bars = RandomWalk(60);
  // The wrong size and nonzero values on purpose: the call must resize to one entry per bar and
  // fill it with zeros.
  TPriceArray ma{1, 2};
  CalculateCloseMA(bars, 0, ma);
  EXPECT_EQ(ma, TPriceArray(60, 0));  // no line
  TBargainArray vma;
  CalculateVolumeMA(bars, -4, vma);
  EXPECT_EQ(vma, TBargainArray(60, 0));

  // KDJ, MACD and BOLL take their defaults for missing day counts.
  TOutputList a = Outputs(bars), b = Outputs(bars);
  // One record list takes the bad counts and the other the defaults written out: 9, 3, 3 for KDJ,
  // 12, 26, 9 for MACD and 20 for BOLL. The results must then be exactly equal, with no tolerance.
  CalculateKDJ(bars, 0, 0, 0, a, 0);
  CalculateKDJ(bars, 9, 3, 3, b, 0);
  CalculateMACD(bars, 0, -1, 0, a);
  CalculateMACD(bars, 12, 26, 9, b);
  CalculateBoll(bars, 0, 2, 2, a);
  CalculateBoll(bars, 20, 2, 2, b);
  for (size_t i = 0; i < bars.size(); ++i) {
    EXPECT_EQ(a[i].KdjJ, b[i].KdjJ);
    EXPECT_EQ(a[i].MacdBar, b[i].MacdBar);
    EXPECT_EQ(a[i].BollUp, b[i].BollUp);
    EXPECT_TRUE(std::isfinite(a[i].KdjJ) && std::isfinite(a[i].BollDown));
  }
}

TEST(StockFunction, ShortOutputListsLimitTheBarsComputed) {
  const TDayList bars = RandomWalk(10);
  // Four records for ten bars: the bar count is cut to the shorter list, so bars 4 to 9 must not
  // be written.
  TOutputList out(4, RDataRecord_ZBZ{});
  CalculateKDJ(bars, 9, 3, 3, out, 0);
  CalculateMACD(bars, 12, 26, 9, out);
  CalculateBoll(bars, 20, 2, 2, out);
  CalculateOBV(bars, out);
  CalculateEnergy(bars, out);
  const std::array<int32_t, kRsiLineCount> days = {6, 0, 0, 0, 0, 0, 0};
  CalculateRSIs(bars, days, out, true);
  EXPECT_NE(out[3].BollMid, 0);  // the four records were written, nothing beyond
}

// ---- long series against straightforward reference computations ----------

class StockFunctionLong : public ::testing::Test {
 protected:
  // Google Test builds a new fixture object for each TEST_F, so every test has its own bars, and
  // the const keeps a test from changing them halfway.
  const TDayList bars_ = RandomWalk(700);
  size_t n() const { return bars_.size(); }
  // Returned as double, so the sums and divisions in the reference loops are not done in integers.
  double Close(size_t i) const { return B(bars_, i).close; }
};

TEST_F(StockFunctionLong, MovingAverages) {
  for (int32_t days : {1, 5, 30, 120}) {
    TPriceArray ma;
    TBargainArray vma;
    CalculateCloseMA(bars_, days, ma);
    CalculateVolumeMA(bars_, days, vma);
    for (size_t i = 0; i < n(); ++i) {
      // The first bar of the window, found by comparing before subtracting since the index is
      // unsigned: 5 days at bar 2 gives 0, at bar 6 gives 2.
      const size_t first = i + 1 >= static_cast<size_t>(days) ? i + 1 - days : 0;
      int64_t sum = 0, vsum = 0;
      for (size_t j = first; j <= i; ++j) {
        sum += B(bars_, j).close;
        vsum += B(bars_, j).volume;
      }
      // Divides by the bars in the window, not by `days`, and in integers. The volume mean is
      // truncated first and only then turned into a double.
      const int64_t c = static_cast<int64_t>(i - first + 1);
      ASSERT_EQ(ma[i], sum / c) << days << " " << i;
      ASSERT_EQ(vma[i], static_cast<double>(vsum / c)) << days << " " << i;
    }
  }
}

TEST_F(StockFunctionLong, KdjBothVariants) {
  const int N = 9;
  // The two smoothing counts differ, so a function that mixed up K's and D's would not pass.
  const double m1 = 3, m2 = 4;
  for (int variant : {0, 1}) {
    TOutputList out = Outputs(bars_);
    CalculateKDJ(bars_, N, 3, 4, out, variant);
    double k = 0, d = 0;
    for (size_t i = 0; i < n(); ++i) {
      // Starting values beyond any 32-bit price. The window always contains bar i, so both are
      // replaced before use.
      double hh = -1e18, ll = 1e18;
      for (size_t j = i >= N - 1 ? i - (N - 1) : 0; j <= i; ++j) {
        hh = std::max<double>(hh, B(bars_, j).high);
        ll = std::min<double>(ll, B(bars_, j).low);
      }
      const double rsv = hh - ll < 0.000001 ? 50 : (Close(i) - ll) / (hh - ll) * 100;
      double j;
      if (i == 0) {
        // Bar 0 seeds all three lines with its RSV; from then on D takes the K of its own bar.
        k = d = j = rsv;
      } else {
        k = k * (m1 - 1) / m1 + rsv / m1;
        d = d * (m2 - 1) / m2 + k / m2;
        j = variant == 0 ? 3 * d - 2 * k : 3 * k - 2 * d;
      }
      ExpectClose(rsv, out[i].Rsv, i, "RSV");
      ExpectClose(k, out[i].KdjK, i, "K");
      ExpectClose(d, out[i].KdjD, i, "D");
      ExpectClose(j, out[i].KdjJ, i, "J");
    }
  }
}

TEST_F(StockFunctionLong, Macd) {
  TOutputList out = Outputs(bars_);
  CalculateMACD(bars_, 12, 26, 9, out);
  // Both averages start at the first close and DEA at zero. The loop begins at bar 1 since bar 0
  // is only this seed.
  double ef = Close(0), es = Close(0), dea = 0;
  for (size_t i = 1; i < n(); ++i) {
    // The factors for 12, 26 and 9 days written out: 2/13 and 11/13, 2/27 and 25/27, 2/10 and
    // 8/10.
    ef = Close(i) * 2 / 13 + ef * 11 / 13;
    es = Close(i) * 2 / 27 + es * 25 / 27;
    const double dif = ef - es;
    dea = dif * 2 / 10 + dea * 8 / 10;
    ExpectClose(dif, out[i].MacdDif, i, "DIF");
    ExpectClose(dea, out[i].MacdDea, i, "DEA");
    ExpectClose((dif - dea) * 2, out[i].MacdBar, i, "BAR");
  }
}

TEST_F(StockFunctionLong, RsiBothForms) {
  for (int32_t days : {6, 12, 24}) {
    TDoubleArray plain, smooth;
    ASSERT_TRUE(CalculateRSILine(bars_, days, plain, false));
    ASSERT_TRUE(CalculateRSILine(bars_, days, smooth, true));
    // These averages run from bar 0, though a value is compared with them only once `days` bars
    // have passed. Starting them later would give other values for the whole series.
    double su = 0, sa = 0;
    for (size_t i = 0; i < n(); ++i) {
      const double d = Close(i) - B(bars_, i).prev_close;
      if (i == 0) {
        su = std::max(d, 0.0);
        sa = std::fabs(d);
      } else {
        su = su + (std::max(d, 0.0) - su) / days;
        sa = sa + (std::fabs(d) - sa) / days;
      }
      double expected_plain = 50, expected_smooth = 50;
      if (i + 1 >= static_cast<size_t>(days)) {
        double u = 0, a = 0;
        // The plain form is summed anew for each bar, so a mistake in adding or dropping changes
        // in the tested function cannot be repeated here.
        for (size_t j = i + 1 - days; j <= i; ++j) {
          const double dj = Close(j) - B(bars_, j).prev_close;
          if (dj > 0) u += dj; else a += -dj;
        }
        // A window without any change keeps the 50 set above and avoids 0 / 0.
        if (u + a != 0) expected_plain = u / (u + a) * 100;
        if (sa > 0) expected_smooth = su / sa * 100;
      }
      ExpectClose(expected_plain, plain[i], i, "plain RSI");
      ExpectClose(expected_smooth, smooth[i], i, "smoothed RSI");
    }
  }
}

TEST_F(StockFunctionLong, Boll) {
  TOutputList out = Outputs(bars_);
  CalculateBoll(bars_, 20, 2.0, 1.5, out);
  for (size_t i = 0; i < n(); ++i) {
    // Twenty bars once bar 19 is reached, and the bars so far before that.
    const size_t first = i >= 19 ? i - 19 : 0;
    const double c = static_cast<double>(i - first + 1);
    double mean = 0;
    for (size_t j = first; j <= i; ++j) mean += Close(j);
    mean /= c;
    double var = 0;
    // Around the window's own mean, in a second pass; the division by c below makes it the
    // deviation of the whole window, not of a sample.
    for (size_t j = first; j <= i; ++j) var += (Close(j) - mean) * (Close(j) - mean);
    const double sd = std::sqrt(var / c);
    ExpectClose(mean, out[i].BollMid, i, "MB");
    ExpectClose(mean + sd * 2.0, out[i].BollUp, i, "UP");
    ExpectClose(mean - sd * 1.5, out[i].BollDown, i, "DOWN");
  }
}

TEST_F(StockFunctionLong, ObvAndPriceObv) {
  TOutputList obv = Outputs(bars_), pobv = Outputs(bars_);
  CalculateOBV(bars_, obv);
  CalculatePriceOBV(bars_, pobv);
  double o = 0, oa = 0, p = 0, pa = 0;
  for (size_t i = 0; i < n(); ++i) {
    const double v = static_cast<double>(B(bars_, i).volume) / 10000;
    if (i == 0) {
      // Both totals and both averages start from the first bar's volume, whatever its price did.
      o = oa = p = pa = v;
    } else {
      o += Close(i) < B(bars_, i).prev_close ? -v : v;
      oa = (oa * 4 + o) / 5;
      // The closes are doubles here, so a change of 10 gives 0.05 and is not truncated to 0.
      p += v * ((Close(i) - B(bars_, i).prev_close) / 200);
      pa = (pa * 4 + p) / 5;
    }
    ExpectClose(o, obv[i].Obv, i, "OBV");
    ExpectClose(oa, obv[i].ObvAverage, i, "OBV average");
    ExpectClose(p, pobv[i].Obv, i, "price OBV");
    ExpectClose(pa, pobv[i].ObvAverage, i, "price OBV average");
  }
}

// Closed form: at bar i the share of an earlier bar j (i - j <= 60) has
// decayed i - j times, so Energy(i) = E(i) - sum of 0.05 E(j) 0.95^(i-j).
TEST_F(StockFunctionLong, EnergyAgainstItsClosedForm) {
  TOutputList out = Outputs(bars_);
  CalculateEnergy(bars_, out);
  // Entry 0 stays zero: the formula needs the close before, which the first bar lacks.
  std::vector<double> e(n(), 0);
  for (size_t i = 1; i < n(); ++i) {
    e[i] = (2 * Close(i - 1) - Close(i)) * static_cast<double>(B(bars_, i).volume) / 10000;
  }
  for (size_t i = 0; i < n(); ++i) {
    double expected = e[i];
    // At bar 100 this takes off the shares of bars 40 to 99, at most 60 of them; a share that is
    // one bar old has decayed once. In the three-bar test it gives 27 - 0.05 * 22 * 0.95.
    for (size_t j = i > 60 ? i - 60 : 0; j < i; ++j) expected -= 0.05 * e[j] * std::pow(0.95, double(i - j));
    // Looser than elsewhere: pow and a sum of up to 60 terms round differently from shares decayed
    // step by step.
    EXPECT_NEAR(expected, out[i].Energy, 1e-7 * std::max(1.0, std::fabs(e[i]))) << i;
  }
}

// ---- the flat kernels give the list forms' values, bit for bit ----------

// Scaled copies of a walk: every price times `scale` (high prices reach the
// BOLL sums past 64 bits), volumes times `volume_scale`.
TDayList Scaled(const TDayList& from, int32_t scale, int64_t volume_scale) {
  TDayList to;
  for (const auto& d : from) {
    // Copies the record, so `from` keeps its prices and volumes.
    auto r = std::make_unique<RDataRecord_STK_DAY>(*d);
    // Multiplied in 32 bits, so the caller must choose a scale that fits: closes near 10000 times
    // 20000 give 2e8.
    for (int32_t* p : {&r->base.prev_close, &r->base.open, &r->base.high, &r->base.low, &r->base.close}) *p *= scale;
    r->base.volume *= volume_scale;
    to.push_back(std::move(r));
  }
  return to;
}

void ExpectSameBits(std::span<const double> want, std::span<const double> got, const char* what) {
  ASSERT_EQ(want.size(), got.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) {
    // Compares bit patterns, which tells 0.0 from -0.0 and accepts equal NaNs, where == would do
    // the opposite on both.
    ASSERT_EQ(std::bit_cast<uint64_t>(want[i]), std::bit_cast<uint64_t>(got[i]))
        << what << " at bar " << i << ": " << want[i] << " against " << got[i];
  }
}

TEST(StockFunctionKernels, GiveTheListFormsValuesBitForBit) {
  const TDayList walk = RandomWalk(700);
  struct Case {
    const char* name;
    TDayList bars;
  };
  Case cases[] = {
      {"walk", RandomWalk(700)},
      {"high prices, large volumes", Scaled(walk, 20000, 1000000000)},  // closes near 2e8
      {"equal closes", BarsFromCloses(std::vector<int32_t>(300, 12345))},
      {"one bar", BarsFromCloses({10000})},
      {"three bars", BarsFromCloses({10000, 9000, 9000})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TDayList& bars = c.bars;
    const size_t n = bars.size();
    TBarColumns columns;
    // Filled with other bars first, so entries left over from a longer list, or a size not
    // updated, would show in the cases of one and three bars.
    TakeBarColumns(RandomWalk(50, 7), columns);  // storage reused
    TakeBarColumns(bars, columns);
    ASSERT_EQ(columns.size(), n);
    TOutputList out = Outputs(bars);
    // Buffers shared by the kernels below. Each result is compared before the next call overwrites
    // it.
    std::vector<double> a(n), b(n), d(n), e(n);
    // Gathers one field of all records through a pointer to member, since the kernels write
    // separate lines and the list forms write records.
    auto field = [&out](auto member) {
      std::vector<double> v;
      for (const RDataRecord_ZBZ& o : out) v.push_back(o.*member);
      return v;
    };
    // Includes counts that need a default, one equal to a single-bar list, and 1000, which is past
    // the longest list.
    for (int32_t days : {-1, 0, 1, 2, 5, 30, 250, 1000}) {
      SCOPED_TRACE(days);
      TPriceArray ma;
      CalculateCloseMA(bars, days, ma);
      // Preset to -7 because the kernel must write every entry: for a day count below 1 the list
      // form gives zeros, and so must this.
      std::vector<int32_t> kma(n, -7);
      CloseMAKernel(columns.close, days, kma);
      EXPECT_EQ(ma, kma);
      TBargainArray vma;
      CalculateVolumeMA(bars, days, vma);
      VolumeMAKernel(columns.volume, days, a);
      ExpectSameBits(vma, a, "volume MA");

      for (int variant : {0, 1}) {
        CalculateKDJ(bars, days, days / 3, days / 2, out, variant);
        // The quotients are integers: days 2 gives 0 and 1, so K falls back to its default while D
        // does not. The spans are passed in the order K, D, J, RSV.
        KdjKernel(columns, days, days / 3, days / 2, variant, {a, b, d, e});
        ExpectSameBits(field(&RDataRecord_ZBZ::KdjK), a, "K");
        ExpectSameBits(field(&RDataRecord_ZBZ::KdjD), b, "D");
        ExpectSameBits(field(&RDataRecord_ZBZ::KdjJ), d, "J");
        ExpectSameBits(field(&RDataRecord_ZBZ::Rsv), e, "RSV");
      }
      CalculateMACD(bars, days, days * 2, days / 2, out);
      MacdKernel(columns.close, days, days * 2, days / 2, {a, b, d});
      ExpectSameBits(field(&RDataRecord_ZBZ::MacdDif), a, "DIF");
      ExpectSameBits(field(&RDataRecord_ZBZ::MacdDea), b, "DEA");
      ExpectSameBits(field(&RDataRecord_ZBZ::MacdBar), d, "MACD bar");
      for (bool smoothed : {false, true}) {
        TDoubleArray line;
        // Marks the line so that the case where the list form refuses can check that the kernel
        // wrote nothing either.
        std::fill(a.begin(), a.end(), -7.0);
        RsiKernel(columns, days, smoothed, a);
        if (CalculateRSILine(bars, days, line, smoothed)) {
          ExpectSameBits(line, a, "RSI");
        } else {
          EXPECT_EQ(a, std::vector<double>(n, -7.0));  // nothing written
        }
      }
      // The RSV line of the WMS pane: nothing written for days < 1.
      out = Outputs(bars);
      std::fill(a.begin(), a.end(), 0.0);
      CalculateRSV(bars, days, out);
      RsvKernel(columns, days, a);
      ExpectSameBits(field(&RDataRecord_ZBZ::Rsv), a, "RSV line");
      // The candle pane's average lines: 0 before the window fills.
      std::vector<int32_t> candle(n, -7);
      CandleMAKernel(columns.close, days, candle);
      for (size_t i = 0; i < n; ++i) {
        if (days < 1) {
          ASSERT_EQ(candle[i], -7) << i;  // nothing written
          continue;
        }
        int64_t sum = 0;
        for (size_t j = i + 1 >= static_cast<size_t>(days) ? i + 1 - days : 0; j <= i; ++j) sum += Base(bars, j).close;
        // A day count that reaches the list length gives no line at all, not even on the last bar.
        // Five days over 300 bars give 0 on bars 0 to 3 and means from bar 4; 1000 days over 700
        // bars give only zeros.
        const bool full = i + 1 >= static_cast<size_t>(days) && static_cast<size_t>(days) < n;
        ASSERT_EQ(candle[i], full ? static_cast<int32_t>(sum / days) : 0) << "candle MA bar " << i;
      }
      CalculateBoll(bars, days, 2.0, 1.5, out);
      BollKernel(columns.close, days, 2.0, 1.5, {a, b, d});
      ExpectSameBits(field(&RDataRecord_ZBZ::BollMid), a, "BOLL mid");
      ExpectSameBits(field(&RDataRecord_ZBZ::BollUp), b, "BOLL up");
      ExpectSameBits(field(&RDataRecord_ZBZ::BollDown), d, "BOLL down");
    }
    CalculateOBV(bars, out);
    ObvKernel(columns, {a, b});
    ExpectSameBits(field(&RDataRecord_ZBZ::Obv), a, "OBV");
    ExpectSameBits(field(&RDataRecord_ZBZ::ObvAverage), b, "OBV average");
    CalculatePriceOBV(bars, out);
    PriceObvKernel(columns, {a, b});
    ExpectSameBits(field(&RDataRecord_ZBZ::Obv), a, "price OBV");
    ExpectSameBits(field(&RDataRecord_ZBZ::ObvAverage), b, "price OBV average");
    // Every RSI line of a set in one pass; lines without a day count or
    // without a span keep what they held.
    for (bool smoothed : {false, true}) {
      // Mixes counts of 0 and -3 with one equal to the list length, which gives 50 throughout, and
      // a one-day line in slot 4 whose span is taken away below.
      const int32_t set[kRsiLineCount] = {6, 0, 12, static_cast<int32_t>(n), 1, -3, 24};
      out = Outputs(bars);
      CalculateRSIs(bars, set, out, smoothed);
      // Zeros, like the fresh records, so a line that both forms skip compares equal.
      std::vector<std::vector<double>> lines(kRsiLineCount, std::vector<double>(n, 0.0));
      std::array<std::span<double>, kRsiLineCount> spans;
      for (int k = 0; k < kRsiLineCount; ++k) spans[k] = lines[k];
      spans[4] = {};
      RsiLinesKernel(columns, set, smoothed, spans);
      for (int k = 0; k < kRsiLineCount; ++k) {
        SCOPED_TRACE(k);
        std::vector<double> want;
        // Slot 4 has a valid day count, so the record form fills it; the kernel got no span there
        // and its line must still hold zeros.
        for (const RDataRecord_ZBZ& o : out) want.push_back(k == 4 ? 0.0 : o.Rsi[k]);
        ExpectSameBits(want, lines[k], smoothed ? "smoothed RSI set" : "RSI set");
      }
    }
  }
}

// CalculateRSIs keeps one to three lines' sums in registers and more lines
// in memory: every count of lines, in any slots, gives each line the values
// it has alone (CalculateRSILine).
TEST(StockFunctionKernels, RsiSetsOfEveryLineCountGiveTheLinesAlone) {
  const TDayList bars = RandomWalk(700);
  const int32_t days[kRsiLineCount] = {6, 12, 24, 3, 50, 9, 2};
  for (int count = 1; count <= kRsiLineCount; ++count) {
    for (bool smoothed : {false, true}) {
      SCOPED_TRACE(testing::Message() << count << " lines, smoothed " << smoothed);
      std::array<int32_t, kRsiLineCount> set{};
      // Steps of 3 over seven slots visit 0, 3, 6, 2, 5, 1, 4 without repeating, so the used slots
      // are scattered: three lines sit in slots 0, 3 and 6.
      for (int j = 0; j < count; ++j) set[static_cast<size_t>(j * 3 % kRsiLineCount)] = days[j];
      TOutputList out = Outputs(bars);
      CalculateRSIs(bars, set, out, smoothed);
      for (int k = 0; k < kRsiLineCount; ++k) {
        // Zero marks a slot this round did not use.
        if (set[static_cast<size_t>(k)] == 0) continue;
        TDoubleArray line;
        ASSERT_TRUE(CalculateRSILine(bars, set[static_cast<size_t>(k)], line, smoothed));
        std::vector<double> got;
        for (const RDataRecord_ZBZ& o : out) got.push_back(o.Rsi[k]);
        ExpectSameBits(line, got, "RSI line of a set");
      }
    }
  }
}

// BOLL sums in 64 bits while the closes allow and runs again in 128 bits
// when a close needs it: the early bars of such a list keep the values they
// have alone, and the late ones get the exact deviation.
TEST(StockFunctionKernels, BollTurnsToWideSumsWithoutChangingAValue) {
  std::vector<int32_t> closes;
  for (int i = 0; i < 300; ++i) closes.push_back(10000 + i * 37 % 500);
  // Copied before the high closes are added, so it is the same beginning without the part that
  // needs wide sums.
  const std::vector<int32_t> early = closes;
  for (int i = 0; i < 100; ++i) closes.push_back(400000000 + i * 7919 % 100000);  // 4e8 x 20 bars > 2^32
  const TDayList mixed = BarsFromCloses(closes), alone = BarsFromCloses(early);
  TOutputList a = Outputs(mixed), b = Outputs(alone);
  CalculateBoll(mixed, 20, 2.0, 1.5, a);
  CalculateBoll(alone, 20, 2.0, 1.5, b);
  const auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
  // A window looks only backward, so the high closes at the end must not change a bit of these
  // bars.
  for (size_t i = 0; i < early.size(); ++i) {
    ASSERT_EQ(bits(a[i].BollMid), bits(b[i].BollMid)) << i;
    ASSERT_EQ(bits(a[i].BollUp), bits(b[i].BollUp)) << i;
    ASSERT_EQ(bits(a[i].BollDown), bits(b[i].BollDown)) << i;
  }
  for (size_t i = early.size(); i < closes.size(); ++i) {
    // A close of 4e8 squares to 1.6e17; twenty of them times 20 come to 6.4e19, past what 64 bits
    // hold.
    __int128 sum = 0, squares = 0;
    // Bars 300 to 318 have windows that mix low and high closes; from bar 319 on all twenty are
    // high.
    for (size_t j = i + 1 - 20; j <= i; ++j) {
      sum += closes[j];
      squares += static_cast<__int128>(closes[j]) * closes[j];
    }
    const double mid = static_cast<double>(sum) / 20;
    // The variance as (n * sum of squares - square of the sum) / n^2, exact in integers until the
    // conversion. For closes 1000 and 2000 it is (2 * 5000000 - 9000000) / 4 = 250000, a deviation
    // of 500.
    const double sd = std::sqrt(static_cast<double>(squares * 20 - sum * sum) / 400);
    ASSERT_EQ(bits(a[i].BollMid), bits(mid)) << i;
    ASSERT_EQ(bits(a[i].BollUp), bits(mid + sd * 2.0)) << i;
    ASSERT_EQ(bits(a[i].BollDown), bits(mid - sd * 1.5)) << i;
  }
}

// Moving averages of sums near the 64-bit limit, odd day counts and
// negative values: every quotient truncated toward zero as the division
// gives it.
TEST(StockFunctionKernels, MovingAveragesTruncateExactlyAtTheExtremes) {
  // Ordered so that no window's sum leaves 64 bits, since large values of opposite sign come
  // between the positive ones. The -1 and -2 side by side test the rounding: over two days -3 / 2
  // must be -1, not -2.
  const std::vector<int64_t> volumes = {INT64_MAX / 4, INT64_MAX / 4 - 1, 3, -5, -INT64_MAX / 4, 7, INT64_MAX / 5,
                                        -1,           -2,                 1, INT64_MAX / 3, -INT64_MAX / 3};
  const std::vector<int32_t> closes = {INT32_MAX, INT32_MAX - 1, -3, -INT32_MAX, 5, 7, 1, -1, 2, 3, INT32_MAX, 0};
  // The list forms too, over the same values.
  TDayList bars = BarsFromCloses(closes);
  // Replaces the volumes BarsFromCloses gave the bars, so the list forms see the same values as
  // the kernels.
  for (size_t i = 0; i < bars.size(); ++i) bars[i]->base.volume = volumes[i];
  // Twelve values, so 12 days fill the window only on the last bar and 13 never do.
  for (int32_t days : {1, 2, 3, 4, 7, 8, 10, 11, 12, 13}) {
    std::vector<double> vma(volumes.size());
    std::vector<int32_t> ma(closes.size());
    VolumeMAKernel(volumes, days, vma);
    CloseMAKernel(closes, days, ma);
    TPriceArray list_ma;
    TBargainArray list_vma;
    CalculateCloseMA(bars, days, list_ma);
    CalculateVolumeMA(bars, days, list_vma);
    ASSERT_EQ(list_ma.size(), closes.size());
    ASSERT_EQ(list_vma.size(), volumes.size());
    for (size_t i = 0; i < volumes.size(); ++i) {
      const size_t first = i + 1 >= static_cast<size_t>(days) ? i + 1 - days : 0;
      int64_t vsum = 0, sum = 0;
      for (size_t j = first; j <= i; ++j) {
        vsum += volumes[j];
        sum += closes[j];
      }
      const int64_t c = static_cast<int64_t>(i - first + 1);
      EXPECT_EQ(vma[i], static_cast<double>(vsum / c)) << days << " " << i;
      EXPECT_EQ(ma[i], sum / c) << days << " " << i;
      EXPECT_EQ(list_vma[i], static_cast<double>(vsum / c)) << days << " " << i;
      EXPECT_EQ(list_ma[i], sum / c) << days << " " << i;
    }
  }
}

// The list forms over a list's columns write the records the day-list forms
// write, byte for byte (every field, written or not), and the same arrays:
// random walks, prices high enough for BOLL's wide sums and a list that
// turns to them, equal closes, one and three bars, day counts from below 1
// to past the list, and outputs shorter and longer than the list.
TEST(StockFunctionKernels, ListFormsOverColumnsWriteWhatTheDayListFormsWrite) {
  std::vector<int32_t> turning;
  // The first 250 closes are low and the last 50 near 4e8, so the change to wide sums comes
  // partway through the list.
  for (int i = 0; i < 300; ++i) turning.push_back(i < 250 ? 10000 + i * 37 % 500 : 400000000 + i * 7919 % 100000);
  const TDayList walk = RandomWalk(700);
  struct Case {
    const char* name;
    TDayList bars;
  };
  Case cases[] = {
      {"walk", RandomWalk(700)},
      {"high prices, large volumes", Scaled(walk, 20000, 1000000000)},
      {"turning to wide BOLL sums", BarsFromCloses(turning)},
      {"equal closes", BarsFromCloses(std::vector<int32_t>(300, 12345))},
      {"one bar", BarsFromCloses({10000})},
      {"three bars", BarsFromCloses({10000, 9000, 9000})},
  };
  // Every record starts as the same non-zero bytes, so a field written by
  // one form and not the other shows.
  const auto records = [](size_t n) {
    TOutputList out(n);
    if (n > 0) std::memset(static_cast<void*>(out.data()), 0x5A, n * sizeof(RDataRecord_ZBZ));
    return out;
  };
  const auto same_bytes = [](const TOutputList& a, const TOutputList& b) {
    // The comparison covers padding bytes too, which works because both lists start from the same
    // fill. The empty check keeps memcmp away from pointers that may be null.
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(RDataRecord_ZBZ)) == 0);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TDayList& bars = c.bars;
    const size_t n = bars.size();
    TBarColumns columns;
    TakeBarColumns(bars, columns);
    // Half of a one-bar list is 0, so this also covers empty outputs; with `n + 3` the three extra
    // records must keep their fill.
    for (size_t outputs : {n, n / 2, n + 3}) {
      SCOPED_TRACE(outputs);
      // Runs one generic lambda on the day list and on the columns, which is why the forms below
      // take `const auto& in`: the same arguments pick a different overload each time.
      const auto same = [&](const char* what, const auto& form) {
        TOutputList from_list = records(outputs), from_columns = records(outputs);
        form(bars, std::span<RDataRecord_ZBZ>(from_list));
        form(columns, std::span<RDataRecord_ZBZ>(from_columns));
        ASSERT_TRUE(same_bytes(from_list, from_columns)) << what;
      };
      for (int32_t days : {-1, 0, 1, 2, 5, 20, 30, 250, 1000}) {
        SCOPED_TRACE(days);
        same("RSV", [days](const auto& in, std::span<RDataRecord_ZBZ> out) { CalculateRSV(in, days, out); });
        for (int variant : {0, 1}) {
          same("KDJ", [days, variant](const auto& in, std::span<RDataRecord_ZBZ> out) {
            CalculateKDJ(in, days, days / 3, days / 2, out, variant);
          });
        }
        same("MACD", [days](const auto& in, std::span<RDataRecord_ZBZ> out) {
          CalculateMACD(in, days, days * 2, days / 2, out);
        });
        same("BOLL", [days](const auto& in, std::span<RDataRecord_ZBZ> out) {
          CalculateBoll(in, days, 2.0, 1.5, out);
        });
        for (bool smoothed : {false, true}) {
          // The first slot follows the day count of the loop, and the others stay fixed to keep
          // skipped, full-length and ordinary lines in every set.
          const int32_t set[kRsiLineCount] = {days, 0, 12, static_cast<int32_t>(n), 1, -3, 24};
          same("RSI set", [&set, smoothed](const auto& in, std::span<RDataRecord_ZBZ> out) {
            CalculateRSIs(in, set, out, smoothed);
          });
          // Where both forms refuse, both arrays must still hold this one element; a form that
          // cleared or resized its array would fail the size check.
          TDoubleArray list_line = {-7.0}, column_line = {-7.0};
          EXPECT_EQ(CalculateRSILine(bars, days, list_line, smoothed),
                    CalculateRSILine(columns, days, column_line, smoothed));
          ExpectSameBits(list_line, column_line, "RSI line");
        }
        TPriceArray list_ma, column_ma;
        CalculateCloseMA(bars, days, list_ma);
        CalculateCloseMA(columns, days, column_ma);
        EXPECT_EQ(list_ma, column_ma);
        TBargainArray list_vma, column_vma;
        CalculateVolumeMA(bars, days, list_vma);
        CalculateVolumeMA(columns, days, column_vma);
        ExpectSameBits(list_vma, column_vma, "volume MA");
        // For day counts below 1 both must return false and drop this element, since the RSV array
        // is cleared even on failure.
        TDoubleArray list_rsv = {-7.0}, column_rsv = {-7.0};
        EXPECT_EQ(CalculateRSVArray(bars, days, list_rsv), CalculateRSVArray(columns, days, column_rsv));
        ExpectSameBits(list_rsv, column_rsv, "RSV array");
      }
      same("OBV", [](const auto& in, std::span<RDataRecord_ZBZ> out) { CalculateOBV(in, out); });
      same("price OBV", [](const auto& in, std::span<RDataRecord_ZBZ> out) { CalculatePriceOBV(in, out); });
    }
  }
  // Empty columns write nothing and fail where the day-list forms fail.
  TBarColumns none;
  TOutputList out = records(3);
  // Never passed to a function, so it keeps the fill that `out` is compared with after all the
  // calls.
  const TOutputList untouched = records(3);
  CalculateKDJ(none, 9, 3, 3, out, 0);
  CalculateMACD(none, 12, 26, 9, out);
  CalculateBoll(none, 20, 2, 2, out);
  CalculateOBV(none, out);
  CalculatePriceOBV(none, out);
  CalculateRSV(none, 9, out);
  const int32_t set[kRsiLineCount] = {6, 12, 24, 0, 0, 0, 0};
  CalculateRSIs(none, set, out, false);
  EXPECT_TRUE(same_bytes(out, untouched));
  TDoubleArray line;
  EXPECT_FALSE(CalculateRSILine(none, 6, line, false));
  EXPECT_FALSE(CalculateRSVArray(none, 6, line));
}

// A short output line limits the bars computed; nothing past it is written.
TEST(StockFunctionKernels, ShortOutputsLimitTheBarsComputed) {
  TBarColumns columns;
  TakeBarColumns(RandomWalk(40), columns);
  // One entry more than the 40 bars, so the last one also shows a write past the bars.
  std::vector<double> a(41, -7.0), b(41, -7.0), d(41, -7.0);
  // Each kernel gets its own stretch of `a`, here entries 0 to 9, so the three can be checked
  // together at the end.
  MacdKernel(columns.close, 12, 26, 9, {std::span(a).first(10), std::span(b).first(10), std::span(d).first(10)});
  // Only the first span is short, at entries 20 to 24. Entry 25 must stay unwritten although the
  // other two spans have room for all the bars.
  BollKernel(columns.close, 20, 2, 2, {std::span(a).subspan(20, 5), b, d});
  ObvKernel(columns, {std::span(a).subspan(30, 3), b});
  EXPECT_NE(a[9], -7.0);
  EXPECT_EQ(a[10], -7.0);
  EXPECT_NE(a[24], -7.0);
  EXPECT_EQ(a[25], -7.0);
  EXPECT_NE(a[32], -7.0);
  EXPECT_EQ(a[33], -7.0);
  EXPECT_EQ(a[40], -7.0);
}

}  // namespace
}  // namespace qa
