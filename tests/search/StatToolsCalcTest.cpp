// The statistics tools' calculations on small day lists worked by hand: the
// swing counts and their range, the trade calculator, the FFT against a
// direct transform, the moving-average states and buckets, the interval
// report, the signal-yield trades and export, and the moving-average test.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/DayList.h"
#include "core/Period.h"
#include "platform/Conventions.h"
#include "search/AverageStatCalc.h"
#include "search/AvgLineCalc.h"
#include "search/CalCalc.h"
#include "search/IntervalReport.h"
#include "search/KkFft.h"
#include "search/SignalYield.h"
#include "search/StockSwingCalc.h"

namespace qa::search {
namespace stat_tools_calc_test {
namespace {

// Hand-written form of one day record, converted by Days(). The swing, average and interval tests
// give prices in thousandths of a yuan (10100 prints as "10.10"); the yield tests use bare numbers
// such as 10 and 11, since only ratios matter there. The defaults let a case leave out volume and
// amount.
struct Bar {
  int32_t date;
  int32_t prev, open, high, low, close;
  int64_t volume = 1000;
  int64_t amount = 0;
};

// Builds one heap record per bar and keeps the given order. Nothing is sorted, so the bars must be
// listed by rising date. Fields that Bar lacks, such as zx and level, are filled in afterwards by
// the tests that need them.
TDayList Days(const std::vector<Bar>& bars, int32_t code = 600000) {
  TDayList out;
  for (const Bar& b : bars) {
    auto r = std::make_unique<RDataRecord_STK_DAY>();
    r->code = code;
    r->key_date = b.date;
    r->base.prev_close = b.prev;
    r->base.open = b.open;
    r->base.high = b.high;
    r->base.low = b.low;
    r->base.close = b.close;
    r->base.volume = b.volume;
    r->base.amount = b.amount;
    out.push_back(std::move(r));
  }
  return out;
}

// Comparing two-decimal text lets the expected values be worked out by hand and keeps
// floating-point noise out of the checks.
std::string F2(double v) { return conv::FormatFixed(v, 2); }

// ---- swing ------------------------------------------------------------------------------------

// Mon 5th .. Fri 9th January 2026; the 10th/11th is a weekend.
TDayList SwingWeek() {
  // The first previous close, 10000, is the base for the whole interval: the last close 10400
  // gives a change of 4.00%, and the highest high 11000 gives 10.00%.
  return Days({
      {20260105, 10000, 10000, 10800, 9900, 10500},  // rise 5%, amplitude 9%, upper 3%, lower 1%
      {20260106, 10500, 10500, 10500, 10500, 10500},  // flat, no shadows
      {20260107, 10500, 10400, 11000, 10000, 10200},  // fall; amplitude 9.52%, upper 5.71%, lower 1.90%
      {20260108, 10200, 10300, 10400, 10300, 10400},  // rise; amplitude 0.98%, no upper shadow
      {20260109, 10400, 10400, 10400, 10400, 10400},  // flat
  });
}

TEST(StockSwingTest, RangesAndCounts) {
  const TDayList days = SwingWeek();
  // Thresholds are whole percents, while the results are fractions that the checks multiply by
  // 100. A ratio equal to its threshold does not count: the first day's upper shadow is exactly
  // 3%, so with a threshold of 3 only the 5.71% day adds to the up count.
  struct Case {
    const char* name;
    int32_t start, end;
    TStockSwingThresholds t;
    bool kept;
    int32_t bars, rise, swing, up, down;
    const char* change;
    const char* highest;
  };
  const Case cases[] = {
      {"whole week, defaults", 20260105, 20260109, {6, 3, 3}, true, 5, 2, 2, 1, 0, "4.00", "10.00"},
      {"end on a Sunday uses Friday", 20260105, 20260111, {6, 3, 3}, true, 5, 2, 2, 1, 0, "4.00", "10.00"},
      {"start on a Saturday before", 20260103, 20260106, {6, 3, 3}, true, 2, 1, 1, 0, 0, "5.00", "8.00"},
      {"start after the last bar", 20260110, 20260120, {6, 3, 3}, false, 0, 0, 0, 0, 0, "", ""},
      {"end before the first bar", 20260101, 20260102, {6, 3, 3}, false, 0, 0, 0, 0, 0, "", ""},
      // Thresholds 0: every day with a positive ratio counts; the flat days
      // have none (an open equal to the close and the high: no upper shadow).
      {"thresholds 0", 20260105, 20260109, {0, 0, 0}, true, 5, 2, 3, 2, 2, "4.00", "10.00"},
      {"one day", 20260107, 20260107, {0, 0, 0}, true, 1, 0, 1, 1, 1, "-2.86", "4.76"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStockSwingResult r;
    ASSERT_EQ(CalcStockSwing(days, c.start, c.end, c.t, r), c.kept);
    // A range without bars returns false, and the contents of the result are not checked for it.
    if (!c.kept) continue;
    EXPECT_EQ(r.bars, c.bars);
    EXPECT_EQ(r.rise_days, c.rise);
    EXPECT_EQ(r.swing_days, c.swing);
    EXPECT_EQ(r.up_days, c.up);
    EXPECT_EQ(r.down_days, c.down);
    // Measured from the previous close of the first bar in the range, not from its open. For the
    // single day of the 7th that is 10200 / 10500 - 1 = -2.86%, and the high gives 11000 / 10500 -
    // 1 = 4.76%.
    EXPECT_EQ(F2(r.interval_change * 100), c.change);
    EXPECT_EQ(F2(r.highest_rise * 100), c.highest);
  }
}

TEST(StockSwingTest, ZeroPreviousCloseCountsNothingAndThresholdsClamp) {
  // The previous close is the divisor of every ratio. With 0 the bar is still counted, but its
  // ratios must be left out, although the day plainly moved between 9000 and 12000.
  const TDayList days = Days({{20260105, 0, 10000, 12000, 9000, 11000}});
  TStockSwingResult r;
  ASSERT_TRUE(CalcStockSwing(days, 20260101, 20260131, {0, 0, 0}, r));
  EXPECT_EQ(r.bars, 1);
  EXPECT_EQ(r.rise_days + r.swing_days + r.up_days + r.down_days, 0);
  EXPECT_EQ(r.interval_change, 0);
  EXPECT_EQ(r.highest_rise, 0);
  // A value outside 0 to 100 becomes 0 rather than the nearer bound, so 101 gives 0 and not 100.
  for (auto [in, out] : std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {100, 100}, {101, 0}, {-5, 0}}) {
    EXPECT_EQ(ClampSwingThreshold(in), out) << in;
  }
}

// ---- calculator -----------------------------------------------------------------------------

TEST(CalCalcTest, WorkedCases) {
  struct Case {
    const char* name;
    // In order: code, buy price, count, sale price, current price, and the B rates. The first four
    // are text, as typed, so empty and unreadable entries can be tested.
    TCalInput in;
    int64_t count;
    const char* balance;
    const char* sale;
    const char* buy_fee;
    const char* sale_fee;
    const char* paid;
    const char* received;
    const char* profit;
    const char* percent;
  };
  const Case cases[] = {
      {"Shanghai A example", {"600000", "10", "100", "11", 0, {}}, 100, "10.11", "11.00", "12.10", "12.30", "1012.10",
       "1087.70", "75.60", "7.56"},
      // Shenzhen A: minimum commission 5, no transfer add-on.
      {"Shenzhen A", {"000001", "10", "100", "11", 0, {}}, 100, "10.11", "11.00", "7.00", "7.20", "1007.00", "1092.80",
       "85.80", "8.58"},
      // A Shanghai B code with an empty count trades 1000 shares at the B rates.
      {"B share, empty count", {"900901", "1", "", "1.1", 0, {0.35, 0.5, 0.20, 0.1}}, 1000, "1.01", "1.10", "6.00",
       "6.60", "1006.00", "1093.40", "87.40", "8.74"},
      {"other code, empty count", {"000002", "10", "", "11", 0, {}}, 100, "10.11", "11.00", "7.00", "7.20", "1007.00",
       "1092.80", "85.80", "8.58"},
      // The sale price falls back to the current price, then to break-even.
      {"empty sale: current price", {"000001", "10", "100", "", 12.5, {}}, 100, "10.11", "12.50", "7.00", "7.50",
       "1007.00", "1242.50", "235.50", "23.55"},
      {"bad sale: break-even", {"000001", "10", "100", "x", 0, {}}, 100, "10.11", "10.11", "7.00", "7.02", "1007.00",
       "1004.04", "-2.96", "-0.30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TCalResult r = CalRecalculate(c.in);
    ASSERT_TRUE(r.computed);
    EXPECT_EQ(r.count, c.count);
    EXPECT_EQ(F2(r.balance_price), c.balance);
    EXPECT_EQ(F2(r.sale_price), c.sale);
    // The Shenzhen fees show the rule: the minimum 5 plus 0.2% of the amount, so buying for 1000
    // costs 5 + 2 = 7.00 and selling for 1100 costs 5 + 2.20 = 7.20. The Shanghai example adds
    // 5.10 to each side.
    EXPECT_EQ(F2(r.buy_fee), c.buy_fee);
    EXPECT_EQ(F2(r.sale_fee), c.sale_fee);
    // The fee is added to what is paid and taken from what is received: 1000 + 12.10 = 1012.10 and
    // 1100 - 12.30 = 1087.70 in the first case.
    EXPECT_EQ(F2(r.buy_amount), c.paid);
    EXPECT_EQ(F2(r.sale_amount), c.received);
    EXPECT_EQ(F2(r.profit), c.profit);
    // The percentage is taken on the buy amount before fees: 75.60 / 1000 = 7.56%. Dividing by the
    // 1012.10 paid would give 7.47%.
    EXPECT_EQ(F2(r.profit_percent), c.percent);
  }
}

TEST(CalCalcTest, NoBuyPriceComputesNothingAndRatesFollowTheCode) {
  // An empty text, a lone point, zero and letters all count as having no buy price, and then the
  // other valid inputs do not matter.
  for (const char* p : {"", ".", "0", "abc"}) {
    EXPECT_FALSE(CalRecalculate({"600000", p, "100", "11", 0, {}}).computed) << p;
  }
  // The flag is true when the A rates apply. The last six digits do not decide alone: 830001 is
  // not an A code, but 80830001 is. An empty code takes the A rates.
  struct RateCase {
    const char* code;
    bool a;
  };
  for (const RateCase& c : {RateCase{"", true}, RateCase{"600000", true}, RateCase{"000001", true},
                            RateCase{"830001", false}, RateCase{"80830001", true}, RateCase{"80899001", false},
                            RateCase{"900901", false}, RateCase{"200002", false}}) {
    EXPECT_EQ(CalUsesARates(c.code), c.a) << c.code;
  }
}

// ---- FFT --------------------------------------------------------------------------------------

TEST(KkFftTest, MatchesDirectTransformAndRoundTrips) {
  constexpr int n = kKkFftPoints;
  // The fixed seed makes each run on one library repeat the same input. The expected spectrum is
  // computed from that input, so no stored numbers depend on the generator.
  std::mt19937 rng(20261215);
  std::uniform_real_distribution<double> dist(-1, 1);
  std::vector<double> xr(n), xi(n);
  for (int i = 0; i < n; ++i) {
    xr[i] = dist(rng);
    xi[i] = dist(rng);
  }
  // The transform gets copies because its first two arrays are also outputs in modulus mode. The
  // originals in xr and xi are still needed for the direct sum and for the round trip.
  std::vector<double> pr = xr, pi = xi, fr(n), fi(n);
  ASSERT_TRUE(KkFft(pr, pi, n, kKkFftOrder, fr, fi, false, false));
  double err = 0;
  double norm = 0;
  for (int k = 0; k < n; ++k) {
    double sr = 0;
    double si = 0;
    for (int j = 0; j < n; ++j) {
      // The product j * k is widened to 64 bits and reduced modulo n before the cosine. The angle
      // then stays within one turn, and the reference sum does not lose precision at large
      // indexes.
      const double a = -2 * M_PI * static_cast<double>((static_cast<int64_t>(j) * k) % n) / n;
      // Complex product of the input with cos a + j sin a; the minus sign in the angle makes this
      // the forward direction.
      sr += xr[j] * std::cos(a) - xi[j] * std::sin(a);
      si += xr[j] * std::sin(a) + xi[j] * std::cos(a);
    }
    err = std::max(err, std::hypot(fr[k] - sr, fi[k] - si));
    norm = std::max(norm, std::hypot(sr, si));
  }
  // The largest error is divided by the largest spectrum value, so the limit does not depend on
  // the number of points or the scale of the input.
  EXPECT_LT(err / norm, 1e-9);
  // Inverse of the spectrum gives the input back.
  std::vector<double> br = fr, bi = fi, yr(n), yi(n);
  // The flag before the last selects the inverse. The input comes back without further scaling, so
  // the division by n is already part of the inverse.
  ASSERT_TRUE(KkFft(br, bi, n, kKkFftOrder, yr, yi, true, false));
  for (int i = 0; i < n; ++i) {
    ASSERT_NEAR(yr[i], xr[i], 1e-12) << i;
    ASSERT_NEAR(yi[i], xi[i], 1e-12) << i;
  }
}

TEST(KkFftTest, ModulusAndPhaseBranches) {
  // Four points whose spectrum is known: x = (a, b, c, d).
  struct Case {
    // The phase is not what atan2 gives. When the real part is tiny, its sign matters too: f[1] =
    // -1e-9 + 2j expects -π/2, and +1e-9 + 2j expects +π/2. Otherwise it is the arctan of the
    // ratio, as with 1 - j, where arctan(-1) = -π/4.
    const char* name;
    std::vector<double> x;
    double mod1;
    double phase1;  // of f[1]
  };
  // f[1] = (x0 - x2) - j(x1 - x3).
  const Case cases[] = {
      {"real", {1, 0, 0, 0}, 1, 0},
      {"negative imaginary: -π/2", {0, 1, 0, 0}, 1, -M_PI / 2},
      {"tiny negative real: -π/2", {-1e-9, -2, 0, 0}, 2, -M_PI / 2},
      {"tiny positive real: +π/2", {1e-9, -2, 0, 0}, 2, M_PI / 2},
      {"both: arctan", {1, 1, 0, 0}, std::sqrt(2.0), -M_PI / 4},
      {"nothing: phase 0", {0, 0, 0, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> pr = c.x, pi(4), fr(4), fi(4);
    // With the last flag set, pr and pi come back holding modulus and phase. The fourth argument
    // is the power of two, so 4 points go with 2.
    ASSERT_TRUE(KkFft(pr, pi, 4, 2, fr, fi, false, true));
    EXPECT_NEAR(pr[1], c.mod1, 1e-12);
    EXPECT_NEAR(pi[1], c.phase1, 1e-12);
    // Bin 0 has no imaginary part here, and for the all-zero input the real part is 0 as well,
    // where a plain division would be 0 / 0.
    EXPECT_FALSE(std::isnan(pi[0]));
  }
  std::vector<double> a(6), b(6), c(6), d(6);
  EXPECT_FALSE(KkFft(a, b, 6, 2, c, d, false, false));  // not a power of two
}

TEST(KkFftTest, LowPassFollowsASlowWaveInTime) {
  constexpr int n = kKkFftPoints;
  std::vector<double> x(n);
  // A slow wave plus a fast one that the low pass drops.
  for (int i = 0; i < n; ++i) x[i] = 10 + std::sin(2 * M_PI * 3 * i / n + 0.5) + 0.3 * std::sin(2 * M_PI * 400 * i / n);
  std::vector<double> pr = x, pi(n), fr(n), fi(n);
  ASSERT_TRUE(KkFft(pr, pi, n, kKkFftOrder, fr, fi, false, true));
  // The filter works on the complex spectrum in fr and fi, not on the modulus and phase left in pr
  // and pi. The wave of 3 cycles must pass and the one of 400 must go, so the cutoff has to lie
  // between them.
  const std::vector<double> r = KkFftLowPass(fr, fi);
  ASSERT_EQ(r.size(), static_cast<size_t>(n));
  // A stride of 97 samples the whole length without checking each point; the expected value leaves
  // out the 0.3 wave, so a noticeable remainder of it would fail.
  for (int i = 0; i < n; i += 97) {
    const double slow = 10 + std::sin(2 * M_PI * 3 * i / n + 0.5);
    // The tool's 2π (6.283185306) is off by 1e-10: a few millionths late in the series.
    EXPECT_NEAR(r[i], slow, 1e-5) << i;
  }
}

// ---- moving-average states -------------------------------------------------------------------------

TEST(AverageStatTest, BasicStates) {
  struct Case {
    double a, b, s;
    int32_t state;
  };
  // The state gives the order of the three averages: 1 is a > b > s, 2 is a > s > b, 3 is b > a >
  // s, 4 is b > s > a, 5 is a > b with s on top, 6 is the rest. Ties matter: a equal to s with b
  // below gives 5, and three equal values give 6.
  const Case cases[] = {{3, 2, 1, 1}, {3, 1, 2, 2}, {3, 1, 3, 5}, {2, 1, 3, 5}, {2, 3, 1, 3},
                        {1, 3, 2, 4}, {1, 2, 3, 6}, {1, 1, 1, 6}, {0, 0, 0, 6}};
  for (const Case& c : cases) {
    EXPECT_EQ(AverageBasicState(c.a, c.b, c.s), c.state) << c.a << " " << c.b << " " << c.s;
  }
}

TEST(AverageStatTest, IntegerAveragesChainsAndFiveDayRange) {
  // Closes 10, 11, 13, 12, 14 (yuan × 1000, 1 added to show the integer
  // division), highs close + 500, lows close - 500.
  std::vector<Bar> bars;
  const int32_t closes[] = {10001, 11001, 13001, 12001, 14001, 9001};
  // Adding i to the date works only because all six days stay inside January.
  for (int i = 0; i < 6; ++i) bars.push_back({20260105 + i, 0, closes[i], closes[i] + 500, closes[i] - 500, closes[i]});
  const TDayList days = Days(bars);
  const std::vector<TAverageStatDay> w = BuildDayStates(days, {3, 4, 5});
  ASSERT_EQ(w.size(), 6u);
  // 3-day: (10001+11001+13001) div 3 = 11334; then 12001, 13001, 11667.
  EXPECT_EQ(w[1].ma[0], 0);
  EXPECT_EQ(w[2].ma[0], 11334);
  EXPECT_EQ(w[3].ma[0], 12001);
  // (12001 + 14001 + 9001) = 35003, and 35003 div 3 drops the remainder, giving 11667 where
  // rounding would give 11668.
  EXPECT_EQ(w[5].ma[0], 11667);
  EXPECT_EQ(w[3].ma[1], 11501);  // 46004 div 4
  EXPECT_EQ(w[4].ma[2], 12001);  // 60005 div 5
  // Day 2: only the 3-day average (a > b = s = 0); day 5: 11667, 12001, 11801.
  const int32_t states[] = {6, 6, 2, 1, 1, 4};
  // Day 3 compares 12001, 11501 and 0, and day 4 compares 13001, 12501 and 12001; both fall in
  // order, so both are state 1. Days 0 and 1 have no averages, and three zeros give 6.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(w[i].state, states[i]) << i;
  EXPECT_EQ(w[0].state2, 0);
  EXPECT_EQ(w[0].state3, 0);
  EXPECT_EQ(w[1].state2, 66);
  EXPECT_EQ(w[1].state3, 6);  // day 1: the basic state again
  // Digits run from the oldest day to the newest: day 1 was 6 and day 2 is 2, so the pair is 62.
  // Day 3 adds its 1 to make 621. Without a day before it, day 0 has 0 for both codes.
  EXPECT_EQ(w[2].state2, 62);
  EXPECT_EQ(w[3].state3, 621);
  EXPECT_EQ(w[5].state2, 14);
  EXPECT_EQ(w[5].state3, 114);
  // Day 0: highest high over days 0-4 is 14501, lowest low 9501.
  EXPECT_EQ(F2(w[0].rise), F2((14501.0 - 10001) / 10001 * 100));
  // The window is the day itself and the four after it. The sixth bar's low of 8501 lies outside;
  // counting it would turn -5.00 into -15.00.
  EXPECT_EQ(F2(w[0].fall), F2((9501.0 - 10001) / 10001 * 100));
  // The last day sees only itself.
  EXPECT_EQ(F2(w[5].rise), F2(500.0 / 9001 * 100));

  // Fewer than four days: only the 3-day average.
  const TDayList three = Days({bars[0], bars[1], bars[2], bars[3]});
  // The length of the list matters here, not just the day's position: with four bars in all, day 3
  // has no 4-day average, although the same four closes gave 11501 in the six-bar list.
  const std::vector<TAverageStatDay> w4 = BuildDayStates(three, {3, 4, 5});
  EXPECT_EQ(w4[3].ma[0], 12001);
  EXPECT_EQ(w4[3].ma[1], 0);
  EXPECT_EQ(w4[3].ma[2], 0);
}

TEST(AverageStatTest, BucketsAndTieGoesToTheFallSide) {
  std::vector<TAverageStatDay> work(1);
  struct Case {
    double rise, fall;
    bool rise_side;
    int bucket;
  };
  // The side with the larger absolute move wins, and equal moves, even 0 and 0, go to the fall
  // side. Bounds differ between the sides: a rise of exactly 5 is already in bucket 3, while a
  // fall of exactly 5 is still in bucket 2 and 5.1 is in bucket 3.
  const Case cases[] = {{1.9, -1, true, 0},   {2, -1, true, 1},     {4.99, -1, true, 2},  {5, 0, true, 3},
                        {19.9, 0, true, 4},   {20, 0, true, 5},     {3, -3, false, 1},    {1, -1.5, false, 0},
                        {1, -2.5, false, 1},  {0, -5, false, 2},    {0, -5.1, false, 3},  {0, -10.5, false, 4},
                        {0, -20.5, false, 5}, {0, 0, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rise << " / " << c.fall);
    work[0].state = 1;
    work[0].state2 = 11;
    work[0].state3 = 111;
    work[0].rise = c.rise;
    work[0].fall = c.fall;
    TAverageStatList stats;
    AccumulateStateStats(work, stats);
    // One day feeds three records, one for each of its codes 1, 11 and 111, and all three get the
    // same side and bucket.
    ASSERT_EQ(stats.size(), 3u);
    EXPECT_EQ(stats[0].code, 1);
    EXPECT_EQ(stats[2].code, 111);
    for (const TAverageStatRecord& r : stats) {
      EXPECT_EQ(r.rise_count, c.rise_side ? 1 : 0);
      EXPECT_EQ(r.fall_count, c.rise_side ? 0 : 1);
      EXPECT_EQ(c.rise_side ? r.rise[c.bucket] : r.fall[c.bucket], 1);
    }
  }
  // Codes of the three kinds share one sorted list and add up.
  work[0].state = 5;
  // Rise and fall still hold 0 and 0 from the last case above, which puts this day on the fall
  // side; the fall count checked below depends on that.
  work[0].state2 = 55;
  work[0].state3 = 0;
  TAverageStatList stats;
  AccumulateStateStats(work, stats);
  // The second call adds to the same list instead of starting over, so code 5 reaches a count of 2
  // without a duplicate record. Code 0 is listed like the others and sorts first.
  AccumulateStateStats(work, stats);
  ASSERT_EQ(stats.size(), 3u);
  EXPECT_EQ(stats[0].code, 0);
  EXPECT_EQ(stats[1].code, 5);
  EXPECT_EQ(stats[1].fall_count, 2);
}

// ---- interval report ------------------------------------------------------------------------

TEST(IntervalReportTest, DayChartFields) {
  const TDayList days = Days({
      {20260105, 10000, 10100, 10500, 10000, 10400, 1000, 1040000},
      {20260106, 10400, 10400, 10400, 10200, 10300, 3000, 3090000},
      {20260107, 10300, 10300, 11000, 10300, 10900, 2000, 2180000},
  });
  TIntervalInput in;
  in.pane_bars = &days;
  in.day_list = &days;
  in.code = 600000;
  in.start_date = 20260105;
  in.end_date = 20260107;
  // The callback receives the summed volume, 1000 + 3000 + 2000 = 6000, and returns a percentage:
  // 6000 / 100000 * 100 = 6.00.
  in.turnover = [](double v) { return v / 100000 * 100; };
  const TIntervalTexts t = BuildIntervalReport(in);
  EXPECT_EQ(t[kIvStartTime], "2026-01-05");
  EXPECT_EQ(t[kIvEndTime], "2026-01-07");
  EXPECT_EQ(t[kIvOpen], "10.10");
  EXPECT_EQ(t[kIvClose], "10.90");
  EXPECT_EQ(t[kIvHigh], "11.00");
  EXPECT_EQ(t[kIvLow], "10.00");
  // Both change and amplitude are based on the previous close before the range, 10.00: 10.90 -
  // 10.00 = 0.90, and 11.00 - 10.00 = 1.00. Starting from the first open, 10.10, would give 0.80.
  EXPECT_EQ(t[kIvChange], "0.90(9.00%)");
  EXPECT_EQ(t[kIvAmplitude], "1.00(10.00%)");
  EXPECT_EQ(t[kIvTurnover], "6.00%");
  // The extremes are day changes from close to previous close: 10900 / 10300 gives 5.83% and 10300
  // / 10400 gives -0.96%.
  EXPECT_EQ(t[kIvMaxChange], "5.83%");
  EXPECT_EQ(t[kIvMinChange], "-0.96%");
  EXPECT_EQ(t[kIvBars], "3");
  EXPECT_EQ(t[kIvDayBars], "3");
  EXPECT_EQ(t[kIvNaturalDays], "3");
  // Yang and yin compare the close with the same day's open, while up and down compare it with the
  // previous close. The two sets of counts agree on these bars but are separate rules.
  EXPECT_EQ(t[kIvYang], "2");
  EXPECT_EQ(t[kIvYin], "1");
  EXPECT_EQ(t[kIvPing], "0");
  EXPECT_EQ(t[kIvUp], "2");
  EXPECT_EQ(t[kIvDown], "1");
  EXPECT_EQ(t[kIvFlat], "0");
  EXPECT_FALSE(t[kIvAveragePrice].empty());
  EXPECT_FALSE(t[kIvVolume].empty());

  // One bar: its own open and close, one day bar and one calendar day.
  in.start_date = in.end_date = 20260106;
  const TIntervalTexts one = BuildIntervalReport(in);
  EXPECT_EQ(one[kIvOpen], "10.40");
  EXPECT_EQ(one[kIvClose], "10.30");
  EXPECT_EQ(one[kIvBars], "1");
  EXPECT_EQ(one[kIvDayBars], "1");
  EXPECT_EQ(one[kIvNaturalDays], "1");

  // A fund code has no average price; no turnover without the stock.
  in.code = 510050;
  // An empty callback is a valid input and leaves the turnover text empty; the rest of the report
  // is still built for the one-bar range set above.
  in.turnover = nullptr;
  const TIntervalTexts fund = BuildIntervalReport(in);
  EXPECT_EQ(fund[kIvAveragePrice], "");
  EXPECT_EQ(fund[kIvTurnover], "");
  EXPECT_EQ(fund[kIvBars], "1");

  // Bad dates and dates outside the bars leave the fields empty.
  struct Bad {
    int32_t s, e;
    bool dates_shown;
  };
  // A zero date or a reversed range blanks the dates too. A valid range after the last bar still
  // shows its dates, but the values stay empty.
  for (const Bad& b : {Bad{0, 20260107, false}, Bad{20260107, 20260105, false}, Bad{20260108, 20260109, true}}) {
    in.start_date = b.s;
    in.end_date = b.e;
    const TIntervalTexts t2 = BuildIntervalReport(in);
    EXPECT_EQ(t2[kIvStartTime].empty(), !b.dates_shown);
    EXPECT_EQ(t2[kIvOpen], "");
    EXPECT_EQ(t2[kIvBars], "");
  }
}

TEST(IntervalReportTest, WeekChartFromThePanesSecondBar) {
  // Days: Thu 1st, Fri 2nd; Mon 5th .. Fri 9th; Mon 12th, Tue 13th.
  std::vector<Bar> d;
  for (int32_t ymd : {20260101, 20260102, 20260105, 20260106, 20260107, 20260108, 20260109, 20260112, 20260113}) {
    // Prices are flat because only the counts of bars and days are checked.
    d.push_back({ymd, 10000, 10000, 10000, 10000, 10000});
  }
  const TDayList days = Days(d);
  // Week bars carry the key date of their last day.
  const TDayList weeks = Days({{20260102, 10000, 10000, 10000, 10000, 10000},
                               {20260109, 10000, 10000, 10000, 10000, 10000},
                               {20260113, 10000, 10000, 10000, 10000, 10000}});
  TIntervalInput in;
  in.pane_bars = &weeks;
  in.day_list = &days;
  in.code = 600000;
  in.period = kPeriodWeek;
  in.start_date = 20260109;
  in.end_date = 20260113;
  const TIntervalTexts t = BuildIntervalReport(in);
  EXPECT_EQ(t[kIvBars], "2");
  // From Monday 5th (the day after the first bar's Friday) to Tuesday 13th.
  EXPECT_EQ(t[kIvDayBars], "7");
  EXPECT_EQ(t[kIvNaturalDays], "9");
  // From the pane's first bar the counts start at the selection's start.
  in.start_date = 20260102;
  const TIntervalTexts first = BuildIntervalReport(in);
  // There is no earlier week bar to start after, so the 1st is left out although it belongs to the
  // first week: 2nd, 5th to 9th, 12th and 13th make 8 trading days, and 2nd to 13th is 12 calendar
  // days.
  EXPECT_EQ(first[kIvDayBars], "8");
  EXPECT_EQ(first[kIvNaturalDays], "12");
  // A custom period spans several days only when its length, the second argument, is above 1.
  EXPECT_TRUE(IsMultiDayPeriod(kPeriodCustom, 2));
  EXPECT_FALSE(IsMultiDayPeriod(kPeriodCustom, 1));
  EXPECT_FALSE(IsMultiDayPeriod(kPeriodDay, 0));
  EXPECT_TRUE(IsMultiDayPeriod(kPeriodYear, 0));
}

// ---- signal yield --------------------------------------------------------------------------

TDayList YieldDays(const std::vector<int32_t>& opens, const std::vector<int32_t>& zx) {
  std::vector<Bar> bars;
  for (size_t i = 0; i < opens.size(); ++i) {
    bars.push_back({20260105 + static_cast<int32_t>(i), opens[i], opens[i], opens[i], opens[i], opens[i]});
  }
  TDayList days = Days(bars);
  // zx may be shorter than opens, which leaves the later days as created, but must not be longer,
  // since it indexes the days directly.
  for (size_t i = 0; i < zx.size(); ++i) days[i]->zx[4] = zx[i];
  return days;
}

TEST(SignalYieldTest, TradesAndYield) {
  constexpr int32_t B = 1010101;
  constexpr int32_t S = 9010901;
  struct Case {
    const char* name;
    std::vector<int32_t> opens;
    std::vector<int32_t> zx;
    TYieldKind kind;
    int32_t first, last;
    // Day indexes in pairs of entry and exit. A signal trades at the next day's open: a buy on day
    // 0 and a sale on day 2 give {1, 3}, and 13 / 11 is a yield of 18.18%. A group still open is
    // closed on the last day of the range.
    std::vector<int32_t> trades;
    const char* yield;
  };
  const Case cases[] = {
      {"buy then sell", {10, 11, 12, 13, 14}, {B, 0, S, 0, 0}, kYieldMidLine, 0, 4, {1, 3}, "18.18"},
      {"sell first is ignored", {10, 11, 12, 13, 14}, {S, B, 0, 0, 0}, kYieldMidLine, 0, 4, {2, 4}, "16.67"},
      {"buy on the last day places nothing", {10, 11, 12}, {0, 0, B}, kYieldMidLine, 0, 2, {}, "0.00"},
      {"two buys: the second is the exit", {10, 11, 12, 13, 15}, {B, B, 0, 0, 0}, kYieldMidLine, 0, 4, {1, 2},
       "9.09"},
      {"open group closed on the end day", {10, 11, 12, 13, 16}, {0, B, 0, 0, 0}, kYieldMidLine, 0, 3, {2, 3},
       "8.33"},
      {"short line reads its own section", {10, 11, 12}, {B, 0, 0}, kYieldShortLine, 0, 2, {}, "0.00"},
      {"period: start day in, end day out", {10, 11, 12, 13}, {}, kYieldPeriod, 1, 3, {1, 3}, "18.18"},
      {"period after the last day: flat", {10, 11, 12}, {}, kYieldPeriod, 2, 2, {2, 2}, "0.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TDayList days = YieldDays(c.opens, c.zx);
    const std::vector<int32_t> trades = BuildYieldTrades(days, c.kind, c.first, c.last);
    EXPECT_EQ(trades, c.trades);
    const TYieldResult r = YieldOfTrades(days, trades, "600000", nullptr);
    // The factor is the product of the groups' ratios, so no trades leave it at 1 and the yield at
    // 0.00.
    EXPECT_EQ(F2((r.factor - 1) * 100), c.yield);
    EXPECT_EQ(r.groups, static_cast<int32_t>(c.trades.size() / 2));
  }
}

TEST(SignalYieldTest, RegionFlagsZeroOpensAndDayIndexes) {
  TDayList days = YieldDays({10, 11, 12, 13, 14, 15}, {});
  const int8_t flags[] = {-1, -1, 0, 2, -3, -3};
  // The flags are signed but the record stores an unsigned byte, so -3 is kept as 253 and has to
  // be read back as signed.
  for (size_t i = 0; i < 6; ++i) days[i]->level[4] = static_cast<uint8_t>(flags[i]);
  EXPECT_EQ(YieldRegionFlag(*days[4]), -3);
  // Day 2 moves from -1 to 0, which counts as entering, so the buy is at the open of day 3. Day 4
  // falls to -3, and the sale is at the open of day 5.
  EXPECT_EQ(BuildYieldTrades(days, kYieldRegion, 0, 5), (std::vector<int32_t>{3, 5}));
  // Entering on the range's first day does not count: no day before it.
  EXPECT_EQ(BuildYieldTrades(days, kYieldRegion, 2, 5), (std::vector<int32_t>{}));

  // The entry open of the first group becomes 0, which cannot be a divisor. That group is logged
  // and leaves the factor alone, so only 12 / 11 = 1.09 remains, yet both groups are counted.
  days[3]->base.open = 0;
  std::vector<std::string> log;
  const TYieldResult r = YieldOfTrades(days, {3, 5, 1, 2}, "600000", [&](const std::string& s) { log.push_back(s); });
  EXPECT_EQ(F2(r.factor), "1.09");
  EXPECT_EQ(r.groups, 2);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "出错：600000日期:20260108");

  // A date before the list gives the first index and one after it the last; an empty list gives
  // -1, which callers must not use as an index.
  EXPECT_EQ(YieldDayIndex(days, 20260101), 0);
  EXPECT_EQ(YieldDayIndex(days, 20260107), 2);
  EXPECT_EQ(YieldDayIndex(days, 20270101), 5);
  EXPECT_EQ(YieldDayIndex(TDayList{}, 20270101), -1);
}

TEST(SignalYieldTest, ExportTextAndPath) {
  const std::string text =
      YieldExportText({{"600000", "浦发银行", "12.50", "3"}, {"000001", "平安", "-1.00", "10"}}, "1", "1", "0", "0.5");
  // Names are padded by display width, a Chinese character counting as two columns: four
  // characters take 6 spaces and two take 10, for 14 columns each. Group counts are right-aligned
  // in four columns, and lines end in \r\n.
  const std::string expected = std::string("代  码      名    称      ") + "                       收益率%      " +
                               "信号组数  \r\n" + "600000      浦发银行      " + std::string(25, ' ') + "12.50      " +
                               "   3      \r\n" + "000001          平安      " + std::string(25, ' ') + "-1.00      " +
                               "  10      \r\n" + "\r\n涨：1\r\n跌：1\r\n平：0\r\n准确率：0.5\r\n";
  EXPECT_EQ(text, expected);
  struct Case {
    const char* chosen;
    const char* path;
  };
  // Only the file name is put in capitals; the directory keeps its case, which matters on a
  // case-sensitive file system. The extension is added only when the name has none, so a.Txt.bak
  // gains nothing.
  for (const Case& c : {Case{"/home/user/out/result", "/home/user/out/RESULT.TXT"},
                        Case{"/home/user/out/result.txt", "/home/user/out/RESULT.TXT"},
                        Case{"/tmp/MixedCase/a.Txt.bak", "/tmp/MixedCase/A.TXT.BAK"}, Case{"r", "R.TXT"}}) {
    EXPECT_EQ(YieldExportPath(c.chosen), c.path) << c.chosen;
  }
}

// ---- moving-average test -----------------------------------------------------------------

TDayList Rising(int n, int32_t step, int32_t first_date = 20240101) {
  std::vector<Bar> bars;
  TDateTime d = *conv::YmdToDate(first_date);
  for (int i = 0; i < n; ++i) {
    const int32_t c = 10000 + i * step;
    const int32_t prev = i == 0 ? c : c - step;
    // Volume grows by 10 a day whatever the sign of step, so the volume cases do not depend on the
    // price direction. The date moves one calendar day at a time, weekends included.
    bars.push_back({conv::DateToYmd(d), prev, c, c, c, c, 1000 + i * 10});
    d += 1;
  }
  return Days(bars);
}

TEST(AvgLineTest, StackedAndSloped) {
  // Every calendar day from a Monday to a Saturday: the last week is whole.
  const TDayList up = Rising(398, 10);
  // With 398 bars the last close is 10000 - 3970 = 6030, so the falling prices stay positive.
  const TDayList down = Rising(398, -10);
  struct Case {
    const char* name;
    const TDayList* days;
    uint8_t period;
    // First price or volume, then upward or downward, then the counts. A 0 ends the counts: in {5,
    // 10, 0, 500} the 500 is ignored, although it exceeds the 398 bars. The bars touch 14 months,
    // enough for a count of 10 but not 20.
    TAvgLineSpec spec;
    bool passes;
  };
  const Case cases[] = {
      {"rising, upward", &up, 0, {0, 0, {5, 10, 20, 30, 60}}, true},
      {"rising, downward", &up, 0, {0, 1, {5, 10, 20, 30, 60}}, false},
      {"falling, downward", &down, 0, {0, 1, {5, 10, 20, 30, 60}}, true},
      {"counts 5, 10, 0, 20: 20 unused", &up, 0, {0, 0, {5, 10, 0, 500}}, true},
      {"too few bars for the largest count", &up, 0, {0, 0, {5, 10, 399}}, false},
      {"week", &up, 1, {0, 0, {5, 10, 20}}, true},
      {"month", &up, 2, {0, 0, {2, 5, 10}}, true},
      {"month with too few months", &up, 2, {0, 0, {5, 10, 20}}, false},
      {"volumes rise too", &up, 0, {1, 0, {5, 10}}, true},
      {"volumes of week bars", &up, 1, {1, 0, {5, 10}}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AvgLinePasses(*c.days, c.period, c.spec), c.passes) << c.name;
  }
}

TEST(AvgLineTest, CountChecks) {
  struct Case {
    TAvgLineCounts counts;
    const char* message;
    int edit;
  };
  const Case cases[] = {
      {{5, 10, 20, 30, 60}, "", 0},
      {{0, 10}, "请设置日均线1参数。", 1},
      {{5, 5}, "日均线设置必须由小到大，均线1不能大于或等于均线2。", 1},
      {{5, 10, 8}, "日均线设置必须由小到大，均线2不能大于或等于均线3。", 2},
      // A 0 ends the list; the count after it is not compared with it.
      {{5, 10, 0, 8}, "", 0},
  };
  for (const Case& c : cases) {
    int edit = 0;
    // Counts must rise strictly, so equal neighbours are an error as well. The edit number names
    // the first of the offending pair: 10 before 8 reports 2. It stays 0 when there is no message.
    EXPECT_EQ(AvgLineCountsError(c.counts, "日", edit), c.message);
    EXPECT_EQ(edit, c.edit);
  }
}

}  // namespace
}  // namespace stat_tools_calc_test
}  // namespace qa::search
