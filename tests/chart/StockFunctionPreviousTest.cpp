// Every indicator against the forms it had before its passes were reworked
// (running sums, sliding extremes, factors worked out once): the values may
// differ in the last bits, never by more than 1e-9 relative.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "chart/StockFunction.h"
#include "tests/chart/ChartTestBars.h"

namespace qa {
namespace previous {

// The bars a function computes: the list's length, cut to the outputs.
size_t BarCount(const TDayList& bars, std::span<RDataRecord_ZBZ> outputs) {
  // Both lists are indexed below this count, so the shorter one has to set it: 10 bars into 4
  // records gives 4, and an empty list gives 0, on which the callers stop.
  return std::min(bars.size(), outputs.size());
}

// Zero and negative counts take the default, which also keeps the divisions by a day count away
// from zero.
int32_t OrDefault(int32_t days, int32_t def) { return days >= 1 ? days : def; }

// Scans the whole window again for each bar, so no state carries over from one bar to the next.
// The array is cleared before the checks, which leaves it empty on failure, unlike
// CalculateRSILine, which then leaves its array alone.
bool CalculateRSVArray(const TDayList& bars, int32_t days, TDoubleArray& out) {
  out.clear();
  if (bars.empty() || days < 1) return false;
  out.resize(bars.size());
  const size_t n = static_cast<size_t>(days);
  for (size_t i = 0; i < bars.size(); ++i) {
    // The comparison comes before the subtraction because size_t would wrap. With 9 days, bar 3
    // starts its window at 0 and bar 10 starts at 2, covering bars 2 to 10.
    const size_t first = i + 1 >= n ? i + 1 - n : 0;
    int32_t high = Base(bars, first).high;
    int32_t low = Base(bars, first).low;
    for (size_t j = first + 1; j <= i; ++j) {
      high = std::max(high, Base(bars, j).high);
      low = std::min(low, Base(bars, j).low);
    }
    // One operand is widened before the subtraction, so the difference is not formed in 32 bits. A
    // flat window has range 0 and takes the neutral 50 below instead of dividing by zero.
    const double range = static_cast<double>(high) - low;
    out[i] = range < 0.000001 ? 50.0 : (static_cast<double>(Base(bars, i).close) - low) / range * 100;
  }
  return true;
}

void CalculateRSV(const TDayList& bars, int32_t days, std::span<RDataRecord_ZBZ> outputs) {
  TDoubleArray rsv;
  // The qualifier pins the call to the reference form; argument-dependent lookup could otherwise
  // bring in the function of the same name from the tested header.
  if (!previous::CalculateRSVArray(bars, days, rsv)) return;
  const size_t count = BarCount(bars, outputs);
  for (size_t i = 0; i < count; ++i) outputs[i].Rsv = rsv[i];
}

// Seeds K, D and J with the RSV of bar 0, then smooths bar by bar, so every later value depends on
// all bars before it.
void CalculateKDJ(const TDayList& bars, int32_t days, int32_t k_days, int32_t d_days,
                  std::span<RDataRecord_ZBZ> outputs, int variant) {
  const size_t count = BarCount(bars, outputs);
  if (count == 0) return;
  days = OrDefault(days, 9);
  const double m1 = OrDefault(k_days, 3);
  const double m2 = OrDefault(d_days, 3);
  // Has to run before the loop, which reads the Rsv fields back from the records. It cannot fail
  // here: the list has bars and days is at least 1 by now.
  previous::CalculateRSV(bars, days, outputs);
  double k = outputs[0].Rsv;
  double d = k;
  outputs[0].KdjK = outputs[0].KdjD = outputs[0].KdjJ = k;
  for (size_t i = 1; i < count; ++i) {
    RDataRecord_ZBZ& o = outputs[i];
    k = k * (m1 - 1) / m1 + o.Rsv / m1;
    // Uses the K just updated, not the one of the bar before. With both counts 3, K = D = 50 and
    // an RSV of 100, K becomes 66.67 and D becomes 50 * 2 / 3 + 66.67 / 3 = 55.56.
    d = d * (m2 - 1) / m2 + k / m2;
    o.KdjK = k;
    o.KdjD = d;
    // Variant 0 gives 3D - 2K and any other value 3K - 2D. For K 66.67 and D 55.56 that is 33.33
    // against 88.89.
    o.KdjJ = variant == 0 ? 3 * d - 2 * k : 3 * k - 2 * d;
  }
}

void CalculateMACD(const TDayList& bars, int32_t fast, int32_t slow, int32_t dea_days,
                   std::span<RDataRecord_ZBZ> outputs) {
  const size_t count = BarCount(bars, outputs);
  if (count == 0) return;
  const double f = OrDefault(fast, 12);
  const double s = OrDefault(slow, 26);
  const double m = OrDefault(dea_days, 9);
  double ema_fast = Base(bars, 0).close;
  // Both averages start at the first close, so their difference is zero on bar 0 and the three
  // MACD fields are written as 0 there.
  double ema_slow = ema_fast;
  double dea = 0;
  outputs[0].MacdDif = outputs[0].MacdDea = outputs[0].MacdBar = 0;
  for (size_t i = 1; i < count; ++i) {
    const double close = Base(bars, i).close;
    // The new close weighs 2 / (f + 1) and the old average the rest: with f = 2, a close of 1300
    // after an average of 1000 gives 1200.
    ema_fast = close * 2 / (f + 1) + ema_fast * (f - 1) / (f + 1);
    ema_slow = close * 2 / (s + 1) + ema_slow * (s - 1) / (s + 1);
    const double dif = ema_fast - ema_slow;
    dea = dif * 2 / (m + 1) + dea * (m - 1) / (m + 1);
    RDataRecord_ZBZ& o = outputs[i];
    o.MacdDif = dif;
    o.MacdDea = dea;
    o.MacdBar = (dif - dea) * 2;
  }
}

// Plain form: the share of the rises in all changes of the last `days` bars. Smoothed form: the
// same ratio of two running averages. Bars before the window fills stay at 50, and on false `out`
// is not touched.
bool CalculateRSILine(const TDayList& bars, int32_t days, TDoubleArray& out, bool smoothed) {
  if (bars.empty() || days <= 0) return false;
  const size_t count = bars.size();
  out.assign(count, 50.0);
  const size_t n = static_cast<size_t>(days);
  if (n >= count) return true;
  auto change = [&](size_t i) {
    const RBaseSection& b = Base(bars, i);
    // Widened to 64 bits, so the difference of two 32-bit prices cannot overflow.
    return static_cast<int64_t>(b.close) - b.prev_close;
  };
  if (!smoothed) {
    int64_t up = 0;
    int64_t down = 0;
    for (size_t i = 0; i < count; ++i) {
      const int64_t d = change(i);
      if (d > 0) up += d; else down -= d;
      // The window holds n changes: with n = 2, bar 2 adds its own change and drops that of bar 0.
      // The old change leaves by the same sign test that let it in, so the integer sums stay
      // exact.
      if (i >= n) {
        const int64_t old = change(i - n);
        if (old > 0) up -= old; else down += old;
      }
      if (i + 1 >= n && up + down != 0) {
        out[i] = static_cast<double>(up) / static_cast<double>(up + down) * 100;
      }
    }
    return true;
  }
  double up = 0;
  double abs = 0;
  for (size_t i = 0; i < count; ++i) {
    const double d = static_cast<double>(change(i));
    if (i == 0) {
      // Bar 0 has no average to move from, so its own change seeds both; later bars move each
      // average by 1 / days of the distance to the new value.
      up = std::max(d, 0.0);
      abs = std::fabs(d);
    } else {
      up += (std::max(d, 0.0) - up) / days;
      abs += (std::fabs(d) - abs) / days;
    }
    if (i + 1 >= n && abs > 0) out[i] = up / abs * 100;
  }
  return true;
}

void CalculateRSIs(const TDayList& bars, std::span<const int32_t, kRsiLineCount> days,
                   std::span<RDataRecord_ZBZ> outputs, bool smoothed) {
  const size_t count = BarCount(bars, outputs);
  if (count == 0) return;
  TDoubleArray line;
  for (int k = 0; k < kRsiLineCount; ++k) {
    // A line without a day count keeps what its field held. `line` can be shared by the passes
    // because each successful call assigns it anew.
    if (days[k] <= 0 || !previous::CalculateRSILine(bars, days[k], line, smoothed)) continue;
    for (size_t i = 0; i < count; ++i) outputs[i].Rsi[k] = line[i];
  }
}

void CalculateBoll(const TDayList& bars, int32_t days, double up, double down,
                   std::span<RDataRecord_ZBZ> outputs) {
  const size_t count = BarCount(bars, outputs);
  const size_t n = static_cast<size_t>(OrDefault(days, 20));
  int64_t sum = 0;  // of the window's closes: exact, so the mean is too
  for (size_t i = 0; i < count; ++i) {
    sum += Base(bars, i).close;
    // From bar n on the close that left the window is taken off, so the sum covers at most n
    // closes. Before that the mean is over the bars so far.
    if (i >= n) sum -= Base(bars, i - n).close;
    const size_t first = i + 1 >= n ? i + 1 - n : 0;
    const double c = static_cast<double>(i + 1 - first);
    const double mid = static_cast<double>(sum) / c;
    // The squares are summed afresh around each window's mean, and the divisor is the number of
    // bars, not one less: closes 1000 and 2000 give a mean of 1500 and a deviation of 500.
    double squares = 0;
    for (size_t j = first; j <= i; ++j) {
      const double diff = Base(bars, j).close - mid;
      squares += diff * diff;
    }
    const double sd = std::sqrt(squares / c);
    RDataRecord_ZBZ& o = outputs[i];
    o.BollMid = mid;
    o.BollUp = mid + sd * up;
    o.BollDown = mid - sd * down;
  }
}

// Both OBV forms share this pass and differ only in `step`, the signed amount a bar adds. Bar 0
// never reaches `step`: its volume / 10000 starts both the total and the average.
template <typename Step>
void ObvPass(const TDayList& bars, std::span<RDataRecord_ZBZ> outputs, Step step) {
  const size_t count = BarCount(bars, outputs);
  if (count == 0) return;
  double obv = static_cast<double>(Base(bars, 0).volume) / 10000;
  double average = obv;
  outputs[0].Obv = obv;
  outputs[0].ObvAverage = average;
  for (size_t i = 1; i < count; ++i) {
    obv += step(Base(bars, i));
    // Four parts old average, one part new total: an average of 0.1 with a total of -0.1 gives
    // 0.06.
    average = (average * 4 + obv) / 5;
    outputs[i].Obv = obv;
    outputs[i].ObvAverage = average;
  }
}

void CalculateOBV(const TDayList& bars, std::span<RDataRecord_ZBZ> outputs) {
  ObvPass(bars, outputs, [](const RBaseSection& b) {
    const double v = static_cast<double>(b.volume) / 10000;
    // Only a fall subtracts; an unchanged close adds its volume like a rise.
    return b.close < b.prev_close ? -v : v;
  });
}

void CalculatePriceOBV(const TDayList& bars, std::span<RDataRecord_ZBZ> outputs) {
  ObvPass(bars, outputs, [](const RBaseSection& b) {
    // The price change scales the volume: a fall of 10 on 2000 volume adds 2000 * -0.05 / 10000 =
    // -0.01, and an unchanged close adds nothing.
    const double change = (static_cast<double>(b.close) - b.prev_close) / 200;
    return static_cast<double>(b.volume) * change / 10000;
  });
}

}  // namespace previous

namespace {

using testing_bars::Bar;
using testing_bars::MakeBars;

// Within 1e-9 of the value, or of `scale` where the value is a small
// difference of large ones: the MACD lines subtract averages of the closes,
// so both forms carry a rounding of the closes' size.
void ExpectNear(double want, double got, const std::string& what, double scale = 1) {
  // The floor of 1 keeps the tolerance from vanishing near zero. A scale of 9,000,000 allows
  // 0.009. A failed ASSERT leaves only this helper, so the caller goes on with its next
  // comparison.
  ASSERT_NEAR(want, got, 1e-9 * std::max({1.0, std::fabs(want), scale})) << what;
}

// Bars with an ex-rights split at bar 5 (previous close halved) and high
// prices, where the squares of the closes are large.
TDayList SplitBars() {
  std::vector<Bar> rows;
  int32_t close = 9'000'000;
  for (int i = 0; i < 40; ++i) {
    // On bar 5 prev_close no longer equals the close of the bar before, so a form that took its
    // changes from neighbouring closes would differ here.
    const int32_t prev = i == 5 ? close / 2 : close;
    // Steps lie between -5000 and +6000, with 23 possible sizes, so the series both rises and
    // falls.
    const int32_t c = prev + (i * 7919 % 23) * 500 - 5000;
    rows.push_back({20240101 + i, prev, prev, std::max(prev, c) + 300, std::min(prev, c) - 200, c,
                    1000 + (i * 104729 % 977) * 1000});
    close = c;
  }
  return MakeBars(rows);
}

// Equal closes, highs and lows throughout (zero ranges and deviations),
// then a single rise.
TDayList EqualCloseBars() {
  std::vector<Bar> rows;
  for (int i = 0; i < 30; ++i) rows.push_back({20240101 + i, 12345, 12345, 12345, 12345, 12345, 800});
  // The last bar ends the flat run: its high and close of 12400 against lows of 12345 take the RSV
  // from the neutral 50 to 100.
  rows.push_back({20240131, 12345, 12345, 12400, 12345, 12400, 900});
  return MakeBars(rows);
}

// Volumes and closes that swing around so the OBV passes through zero.
TDayList SeesawBars() {
  std::vector<Bar> rows;
  for (int i = 0; i < 50; ++i) {
    // Even bars rise from 5000 to 5010 and odd bars fall back. The volumes grow by 1 per bar, so
    // the total swings between about 300 and just below zero and does not cancel exactly.
    const int32_t prev = 5000 + (i % 2) * 10;
    const int32_t c = 5000 + ((i + 1) % 2) * 10;
    rows.push_back({20240101 + i, prev, prev, std::max(prev, c), std::min(prev, c), c, 3'000'000 + i});
  }
  return MakeBars(rows);
}

struct BarSet {
  const char* name;
  TDayList bars;
};

std::vector<BarSet> BarSets() {
  // The lengths run from 1 to 700 bars, so the test's day counts fall inside, at and past the ends
  // of the lists.
  std::vector<BarSet> sets;
  sets.push_back({"walk", testing_bars::RandomWalk(700)});
  sets.push_back({"split", SplitBars()});
  sets.push_back({"equal closes", EqualCloseBars()});
  sets.push_back({"seesaw", SeesawBars()});
  sets.push_back({"one bar", testing_bars::BarsFromCloses({4321})});
  sets.push_back({"three bars", testing_bars::BarsFromCloses({1000, 990, 1010})});
  return sets;
}

// Both output lists through one function, every indicator field compared.
template <typename Fn, typename Old>
void CompareOutputs(const BarSet& set, const std::string& what, Fn fn, Old old) {
  // Both lists start zeroed: fields that neither form writes compare equal, and a nonzero value
  // written by only one form shows as a difference.
  TOutputList want(set.bars.size(), RDataRecord_ZBZ{}), got(set.bars.size(), RDataRecord_ZBZ{});
  old(std::span<RDataRecord_ZBZ>(want));
  fn(std::span<RDataRecord_ZBZ>(got));
  for (size_t i = 0; i < want.size(); ++i) {
    const std::string at = std::string(set.name) + " " + what + " bar " + std::to_string(i);
    const RDataRecord_ZBZ& w = want[i];
    const RDataRecord_ZBZ& g = got[i];
    const std::array<std::pair<double, double>, 14> fields = {{
        {w.Rsv, g.Rsv}, {w.KdjK, g.KdjK}, {w.KdjD, g.KdjD}, {w.KdjJ, g.KdjJ},
        {w.MacdDif, g.MacdDif}, {w.MacdDea, g.MacdDea}, {w.MacdBar, g.MacdBar},
        {w.BollMid, g.BollMid}, {w.BollUp, g.BollUp}, {w.BollDown, g.BollDown},
        {w.Obv, g.Obv}, {w.ObvAverage, g.ObvAverage}, {w.Rsi[0], g.Rsi[0]}, {w.Rsi[6], g.Rsi[6]}}};
    const double close = set.bars[i]->base.close;
    for (size_t f = 0; f < fields.size(); ++f) {
      // Tied to the order of the table above: entries 4 to 6 are the MACD fields, so inserting a
      // field before them means moving this range.
      const bool macd = f >= 4 && f <= 6;
      ExpectNear(fields[f].first, fields[f].second, at + " field " + std::to_string(f), macd ? close : 1);
    }
    for (int k = 1; k < 6; ++k) ExpectNear(w.Rsi[k], g.Rsi[k], at + " RSI " + std::to_string(k));
  }
}

TEST(StockFunctionAgainstPrevious, EveryIndicatorOnEveryBarSet) {
  for (const BarSet& set : BarSets()) {
    const TDayList& bars = set.bars;
    for (int32_t days : {1, 2, 9, 20, 60, 1000}) {
      const std::string d = std::to_string(days);
      TDoubleArray want, got;
      ASSERT_EQ(previous::CalculateRSVArray(bars, days, want), CalculateRSVArray(bars, days, got));
      ASSERT_EQ(want, got) << set.name << " RSV array " << d;  // integer extremes: the same bits
      CompareOutputs(set, "RSV " + d, [&](auto o) { CalculateRSV(bars, days, o); },
                     [&](auto o) { previous::CalculateRSV(bars, days, o); });
      for (int variant : {0, 1}) {
        // `days % 5` is 0 for 20, 60 and 1000, which sends D's day count through its default,
        // while 1, 2 and 9 give 1, 2 and 4.
        CompareOutputs(set, "KDJ " + d, [&](auto o) { CalculateKDJ(bars, days, 3, days % 5, o, variant); },
                       [&](auto o) { previous::CalculateKDJ(bars, days, 3, days % 5, o, variant); });
      }
      CompareOutputs(set, "MACD " + d, [&](auto o) { CalculateMACD(bars, days, days * 2, 9, o); },
                     [&](auto o) { previous::CalculateMACD(bars, days, days * 2, 9, o); });
      CompareOutputs(set, "BOLL " + d, [&](auto o) { CalculateBoll(bars, days, 2.0, 1.5, o); },
                     [&](auto o) { previous::CalculateBoll(bars, days, 2.0, 1.5, o); });
      for (bool smoothed : {false, true}) {
        TDoubleArray line_want, line_got;
        ASSERT_EQ(previous::CalculateRSILine(bars, days, line_want, smoothed),
                  CalculateRSILine(bars, days, line_got, smoothed));
        ASSERT_EQ(line_want.size(), line_got.size());
        for (size_t i = 0; i < line_want.size(); ++i)
          ExpectNear(line_want[i], line_got[i], std::string(set.name) + " RSI line " + d + " bar " + std::to_string(i));
        // Slots 1 and 3 hold counts that must be skipped, and `days + 5` puts a second line with a
        // longer window beside the first.
        const std::array<int32_t, kRsiLineCount> lines = {days, 0, 6, -1, days + 5, 12, 24};
        CompareOutputs(set, "RSIs " + d, [&](auto o) { CalculateRSIs(bars, lines, o, smoothed); },
                       [&](auto o) { previous::CalculateRSIs(bars, lines, o, smoothed); });
      }
    }
    CompareOutputs(set, "OBV", [&](auto o) { CalculateOBV(bars, o); },
                   [&](auto o) { previous::CalculateOBV(bars, o); });
    CompareOutputs(set, "price OBV", [&](auto o) { CalculatePriceOBV(bars, o); },
                   [&](auto o) { previous::CalculatePriceOBV(bars, o); });
  }
}

}  // namespace
}  // namespace qa
