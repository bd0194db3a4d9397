/*
 * Computes technical indicators over a day list, one result per bar, with each bar's predecessor
 * just before it. The functions that take bars first fill their output with zeros, so bars without
 * enough history, unusable day counts and zero divisors simply keep 0. They derive a term per bar
 * and smooth it with CalculateEMA, MovingAverageD or sums that add the new bar and drop the one
 * leaving the window. Price terms are in thousandths and mostly widened to double before they are
 * combined. Nothing is kept between calls.
 */
#include "chart/IndicatorArrays.h"

#include <algorithm>
#include <cmath>

#include "core/StockCode.h"
#include "platform/Conventions.h"

namespace qa {
namespace {


// Closes as doubles (thousandths).
TDoubleArray Closes(const TDayList& bars) {
  TDoubleArray v(bars.size());
  for (size_t i = 0; i < bars.size(); ++i) v[i] = Base(bars, i).close;
  return v;
}

// First index of the window of bar i over `days` bars (bar i and up to
// days - 1 before it).
size_t WindowStart(size_t i, int32_t days) {
  const size_t n = static_cast<size_t>(days);
  // Compared as i + 1 >= n because i - n would wrap around in unsigned arithmetic. For 3 days, bar
  // 4 starts at 2 and bar 1 at 0. `days` must be at least 1.
  return i + 1 >= n ? i + 1 - n : 0;
}

}  // namespace

// `out` may be the same array as `values`: each element is read before its slot is written, and
// the previous average is held in a local. CalculateDMI and CalculateTRIX smooth in place this
// way.
void CalculateEMA(const TDoubleArray& values, int32_t days, TDoubleArray& out) {
  const size_t count = values.size();
  if (&out != &values) out.resize(count);
  if (count == 0) return;
  if (days < 1) {
    std::fill(out.begin(), out.end(), 0.0);
    return;
  }
  const double a = 2.0 / (days + 1);
  const double b = static_cast<double>(days - 1) / (days + 1);
  // The first value seeds the average, so there are no empty bars at the start, but early results
  // lean heavily on that value.
  double prev = values[0];
  out[0] = prev;
  for (size_t i = 1; i < count; ++i) {
    prev = a * values[i] + b * prev;
    out[i] = prev;
  }
}

void MeanDeviation(const TDoubleArray& values, TDoubleArray& out, int32_t days) {
  const size_t count = values.size();
  // Unlike in CalculateEMA, `out` must be a different array from `values`, because this clears it
  // before the values are read.
  out.assign(count, 0.0);
  if (days < 1 || count < static_cast<size_t>(days)) return;
  const size_t n = static_cast<size_t>(days);
  double sum = 0;
  // Preloads all but the last value of the first window, so that the loop below can add one value
  // per bar from the start.
  for (size_t i = 0; i < n - 1; ++i) sum += values[i];
  for (size_t j = n - 1; j < count; ++j) {
    sum += values[j];
    if (j >= n) sum -= values[j - n];
    const double mean = sum / days;
    double dev = 0;
    // The mean moves with each bar, so the deviations cannot be slid along like the sum and are
    // added up afresh. For 1, 2, 6 the mean is 3 and the result (2 + 1 + 3) / 3 = 2.
    for (size_t k = j + 1 - n; k <= j; ++k) dev += std::fabs(values[k] - mean);
    out[j] = dev / days;
  }
}

void CalculateCCI(const TDayList& bars, int32_t days, TDoubleArray& out) {
  const size_t count = bars.size();
  out.assign(count, 0.0);
  if (count == 0 || days < 1 || count < static_cast<size_t>(days)) return;
  // Where the mean deviation exists (from bar N - 1 on) the moving average
  // is the full-window mean, so one pass gives both.
  TDoubleArray tp(count);
  for (size_t i = 0; i < count; ++i) {
    const RBaseSection& b = Base(bars, i);
    // The cast makes the whole sum a double, so three large prices cannot overflow an integer.
    tp[i] = (static_cast<double>(b.close) + b.high + b.low) / 3;
  }
  const size_t n = static_cast<size_t>(days);
  double sum = 0;
  for (size_t i = 0; i + 1 < n; ++i) sum += tp[i];
  for (size_t j = n - 1; j < count; ++j) {
    sum += tp[j];
    if (j >= n) sum -= tp[j - n];
    const double mean = sum / days;
    double dev = 0;
    for (size_t k = j + 1 - n; k <= j; ++k) dev += std::fabs(tp[k] - mean);
    const double md = dev / days;
    // Typical prices 1, 2, 6 over 3 days give (6 - 3) / (2 * 0.015) = 100. A flat window has no
    // deviation and stays 0.
    if (md != 0) out[j] = (tp[j] - mean) / (md * 0.015);
  }
}

void CalculateBIAS(const TDayList& bars, const int32_t (&days)[3], TBIASArray& out) {
  const size_t count = bars.size();
  out.assign(count, TBIASRecord{});
  if (count == 0) return;
  const TDoubleArray close = Closes(bars);
  const TDoubleArray ma1 = MovingAverageD(close, days[0]);
  const TDoubleArray ma2 = MovingAverageD(close, days[1]);
  const TDoubleArray ma3 = MovingAverageD(close, days[2]);
  for (size_t i = 0; i < count; ++i) {
    // One zero average blanks the whole bar, so a bar gets all three values or none. A close of
    // 11000 against an average of 10000 gives 10.
    if (ma1[i] == 0 || ma2[i] == 0 || ma3[i] == 0) continue;
    out[i].Bias1 = (close[i] - ma1[i]) / ma1[i] * 100;
    out[i].Bias2 = (close[i] - ma2[i]) / ma2[i] * 100;
    out[i].Bias3 = (close[i] - ma3[i]) / ma3[i] * 100;
  }
}

void CalculateEMV(const TDayList& bars, int32_t days, int32_t average_days, TEMVArray& out) {
  const size_t count = bars.size();
  out.assign(count, TEMVRecord{});
  if (count == 0) return;
  const int32_t code = bars[0]->code;
  // The scale follows the code of the first bar, so the list has to belong to a single security.
  const double unit = IsShanghaiIndexCode(code) || IsShenzhenIndexCode(code) ? 1.0 : 10000.0;
  TDoubleArray raw(count, 0.0);
  for (size_t i = 1; i < count; ++i) {
    const RBaseSection& b = Base(bars, i);
    const RBaseSection& p = Base(bars, i - 1);
    const double move = (static_cast<double>(b.high) + b.low) / 2 - (static_cast<double>(p.high) + p.low) / 2;
    const double range = static_cast<double>(b.high) - b.low;
    // A bar without range or without turnover has box 0 and keeps a raw value of 0, which still
    // enters the averages.
    const double box = range == 0 ? 0 : static_cast<double>(b.amount) / range;
    // A midpoint rising by 100 over a range of 200 with an amount of 1000000 gives box 5000 and
    // 100 / 5000 * 10000 = 200.
    if (box != 0) raw[i] = move / box * unit;
  }
  const TDoubleArray emv = MovingAverageD(raw, days);
  const TDoubleArray avg = MovingAverageD(emv, average_days);
  for (size_t i = 0; i < count; ++i) out[i] = {emv[i], avg[i]};
}

void CalculateDMI(const TDayList& bars, int32_t days, int32_t average_days, TDMIArray& out) {
  const size_t count = bars.size();
  out.assign(count, TDMIRecord{});
  if (count == 0) return;
  TDoubleArray tr(count), pdm(count, 0.0), mdm(count, 0.0);
  // The first bar has no previous close, so its own range stands in for the true range.
  tr[0] = static_cast<double>(Base(bars, 0).high) - Base(bars, 0).low;
  for (size_t i = 1; i < count; ++i) {
    const RBaseSection& b = Base(bars, i);
    const RBaseSection& p = Base(bars, i - 1);
    const double pc = p.close;
    tr[i] = std::max({std::fabs(pc - b.high), std::fabs(pc - b.low), std::fabs(static_cast<double>(b.high) - b.low)});
    const double up = static_cast<double>(b.high) - p.high;
    const double down = static_cast<double>(p.low) - b.low;
    // Only the larger of the two moves counts: a high up by 300 with a low down by 100 gives 300
    // and 0. Equal moves count for neither side.
    if (up > 0 && up > down) pdm[i] = up;
    if (down > 0 && down > up) mdm[i] = down;
  }
  // Smoothed in place, so from here on the three arrays hold averages and not the terms of single
  // bars.
  CalculateEMA(tr, days, tr);
  CalculateEMA(pdm, days, pdm);
  CalculateEMA(mdm, days, mdm);
  TDoubleArray dx(count, 0.0);
  for (size_t i = 0; i < count; ++i) {
    if (tr[i] != 0) {
      out[i].Pdi = pdm[i] / tr[i] * 100;
      out[i].Mdi = mdm[i] / tr[i] * 100;
    }
    const double sum = out[i].Pdi + out[i].Mdi;
    // The gap between the two lines as a share of their sum: 30 and 10 give 20 / 40 * 100 = 50.
    // Two zero lines leave 0.
    if (sum != 0) dx[i] = std::fabs(out[i].Pdi - out[i].Mdi) / sum * 100;
  }
  TDoubleArray adx, adxr;
  CalculateEMA(dx, average_days, adx);
  // Adxr is the average applied once more to Adx, with the same day count.
  CalculateEMA(adx, average_days, adxr);
  for (size_t i = 0; i < count; ++i) {
    out[i].Adx = adx[i];
    out[i].Adxr = adxr[i];
  }
}

void CalculateROC(const TDayList& bars, int32_t days, int32_t average_days, TROCArray& out) {
  const size_t count = bars.size();
  out.assign(count, TROCRecord{});
  if (count == 0) return;
  TDoubleArray roc(count, 0.0);
  if (days >= 1) {
    const size_t n = static_cast<size_t>(days);
    // The first `days` bars have no reference close and stay 0; the average below takes in those
    // zeros.
    for (size_t i = n; i < count; ++i) {
      const double ref = Base(bars, i - n).close;
      if (ref > 0) roc[i] = (Base(bars, i).close - ref) / ref * 100;
    }
  }
  const TDoubleArray avg = MovingAverageD(roc, average_days);
  for (size_t i = 0; i < count; ++i) out[i] = {roc[i], avg[i]};
}

void CalculateBRAR(const TDayList& bars, int32_t days, TBRARArray& out) {
  const size_t count = bars.size();
  out.assign(count, TBRARRecord{});
  if (count == 0 || days < 1) return;
  // Per-bar terms (bar 0 has none), then window sums.
  std::vector<double> ar_up(count, 0.0), ar_down(count, 0.0), br_up(count, 0.0), br_down(count, 0.0);
  for (size_t i = 1; i < count; ++i) {
    const RBaseSection& b = Base(bars, i);
    const double pc = Base(bars, i - 1).close;
    // The Ar terms measure from the bar's own open, the Br terms from the close of the bar before.
    // A move to the wrong side counts as 0, not as a negative amount.
    ar_up[i] = std::max(static_cast<double>(b.high) - b.open, 0.0);
    ar_down[i] = std::max(static_cast<double>(b.open) - b.low, 0.0);
    br_up[i] = std::max(b.high - pc, 0.0);
    br_down[i] = std::max(pc - b.low, 0.0);
  }
  const size_t n = static_cast<size_t>(days);
  double au = 0, ad = 0, bu = 0, bd = 0;
  for (size_t i = 1; i < count; ++i) {
    au += ar_up[i];
    ad += ar_down[i];
    bu += br_up[i];
    bd += br_down[i];
    if (i >= n + 1) {  // bar i - n leaves the window (never bar 0: its terms are 0)
      au -= ar_up[i - n];
      ad -= ar_down[i - n];
      bu -= br_up[i - n];
      bd -= br_down[i - n];
    }
    // Values begin at bar 1 with whatever part of the window exists. A window without any downward
    // term stays 0 instead of repeating the last ratio.
    if (ad != 0) out[i].Ar = au / ad * 100;
    if (bd != 0) out[i].Br = bu / bd * 100;
  }
}

void CalculateVR(const TDayList& bars, int32_t days, int32_t average_days, TVRArray& out) {
  const size_t count = bars.size();
  out.assign(count, TVRRecord{});
  if (count == 0) return;
  if (days >= 1) {
    // Sliding sums of the up, down and flat volumes of the window.
    const size_t n = static_cast<size_t>(days);
    double sums[3] = {0, 0, 0};  // up, down, flat
    // Picks the slot of `sums` from the bar's own prev_close field and not from the bar before it,
    // so bar 0 can be classed as well.
    auto side = [&bars](size_t k) {
      const RBaseSection& b = Base(bars, k);
      return b.close > b.prev_close ? 0 : b.close < b.prev_close ? 1 : 2;
    };
    for (size_t i = 0; i < count; ++i) {
      sums[side(i)] += static_cast<double>(Base(bars, i).volume);
      // The side is worked out again for the leaving bar, so its volume comes out of the same slot
      // it went into.
      if (i >= n) sums[side(i - n)] -= static_cast<double>(Base(bars, i - n).volume);
      const double den = sums[2] + 2 * sums[1];
      // Flat volume counts half to each side, here doubled to avoid fractions. Up 300, down 100
      // and flat 100 give 700 / 300 * 100 = 233.3.
      if (den != 0) out[i].Vr = (sums[2] + 2 * sums[0]) / den * 100;
    }
  }
  if (average_days < 1) return;
  const size_t m = static_cast<size_t>(average_days);
  // The average starts late. For 5 days the start is 5 + 2 = bar 7, whose window is bars 3 to 7;
  // earlier bars keep 0.
  const size_t start = m + static_cast<size_t>(conv::Round(average_days / 2.5));
  if (start >= count) return;
  double sum = 0;
  for (size_t k = start + 1 - m; k <= start; ++k) sum += out[k].Vr;
  out[start].VrAverage = sum / average_days;
  for (size_t i = start + 1; i < count; ++i) {
    // Bar i enters and bar i - m leaves in one step, so the window keeps its m bars.
    sum += out[i].Vr - out[i - m].Vr;
    out[i].VrAverage = sum / average_days;
  }
}

void CalculateTRIX(const TDayList& bars, int32_t days, int32_t average_days, TTRIXArray& out) {
  const size_t count = bars.size();
  out.assign(count, TTRIXRecord{});
  if (count == 0) return;
  TDoubleArray e = Closes(bars);
  // Three passes over the same array, each smoothing the result of the one before. The first
  // output value is this smoothed close itself, still in thousandths.
  CalculateEMA(e, days, e);
  CalculateEMA(e, days, e);
  CalculateEMA(e, days, e);
  const TDoubleArray avg = MovingAverageD(e, average_days);
  for (size_t i = 0; i < count; ++i) out[i] = {e[i], avg[i]};
}

void CalculateWR(const TDayList& bars, int32_t days, TDoubleArray& out) {
  const size_t count = bars.size();
  out.assign(count, 0.0);
  if (count == 0 || days < 1) return;
  // Begins at the first bar with a full window; with more days than bars the loop does not run at
  // all.
  for (size_t i = static_cast<size_t>(days) - 1; i < count; ++i) {
    int32_t hh = Base(bars, i).high, ll = Base(bars, i).low;
    for (size_t k = i + 1 - static_cast<size_t>(days); k < i; ++k) {
      hh = std::max(hh, Base(bars, k).high);
      ll = std::min(ll, Base(bars, k).low);
    }
    // The distance of the close below the window's high, as a percentage of its range: high 12000,
    // low 10000 and close 11500 give 25, and a close at the high gives 0. A window without range
    // stays 0.
    if (hh != ll) out[i] = (static_cast<double>(hh) - Base(bars, i).close) / (static_cast<double>(hh) - ll) * 100;
  }
}

void CalculateWVAD(const TDayList& bars, int32_t days, int32_t average_days, TWVADArray& out) {
  const size_t count = bars.size();
  out.assign(count, TWVADRecord{});
  if (count == 0) return;
  TDoubleArray wvad(count, 0.0);
  if (days >= 1) {
    TDoubleArray v(count, 0.0);
    for (size_t i = 0; i < count; ++i) {
      const RBaseSection& b = Base(bars, i);
      if (b.high != b.low) {
        // The body's share of the bar's range, times its volume: a rise of 100 in a range of 200
        // on volume 5000 gives 2500. A bar without range is skipped, as it would divide by 0.
        v[i] = (static_cast<double>(b.close) - b.open) / (static_cast<double>(b.high) - b.low) * b.volume;
      }
    }
    const size_t n = static_cast<size_t>(days);
    double sum = 0;
    for (size_t i = 0; i < count; ++i) {
      sum += v[i];
      // The first `days` bars are running totals over fewer bars, so values exist from bar 0 on.
      if (i >= n) sum -= v[i - n];
      wvad[i] = sum / 1000;
    }
  }
  const TDoubleArray avg = MovingAverageD(wvad, average_days);
  for (size_t i = 0; i < count; ++i) out[i] = {wvad[i], avg[i]};
}

void CalculateDMA(const TDayList& bars, int32_t short_days, int32_t long_days, int32_t average_days,
                  TDMAArray& out) {
  const size_t count = bars.size();
  out.assign(count, TDMARecord{});
  if (count == 0) return;
  const TDoubleArray close = Closes(bars);
  const TDoubleArray s = MovingAverageD(close, short_days);
  const TDoubleArray l = MovingAverageD(close, long_days);
  TDoubleArray dma(count);
  for (size_t i = 0; i < count; ++i) dma[i] = s[i] - l[i];
  // The average is taken over the differences, so it has to wait until all of them are filled in.
  const TDoubleArray ama = MovingAverageD(dma, average_days);
  for (size_t i = 0; i < count; ++i) out[i] = {dma[i], ama[i]};
}

// Bars s >= N pair each bar of s-N+1..s with the mid of the bar before it.
// Bars s < N (only with at least N bars) pair each bar k of 0..s-1 with the
// mid of the bar after it, k + 1.
void CalculateCR(const TDayList& bars, const int32_t (&days)[5], TCRArray& out) {
  const size_t count = bars.size();
  out.assign(count, TCRRecord{});
  if (count == 0 || days[0] < 1) return;
  const size_t n = static_cast<size_t>(days[0]);
  TDoubleArray mid(count);
  for (size_t i = 0; i < count; ++i) mid[i] = (static_cast<double>(Base(bars, i).high) + Base(bars, i).low) / 2;
  // How far the high of bar k rises above the midpoint of bar m. The pairing is left to the
  // caller, because the two loops below pair bars differently.
  auto up_of = [&](size_t k, size_t m) { return std::max(Base(bars, k).high - mid[m], 0.0); };
  auto down_of = [&](size_t k, size_t m) { return std::max(mid[m] - Base(bars, k).low, 0.0); };
  if (count >= n) {
    double up = 0, down = 0;
    for (size_t s = 0; s < n; ++s) {
      // Bar 0 has no pair yet, so it keeps 0.
      if (s >= 1) {
        up += up_of(s - 1, s);
        down += down_of(s - 1, s);
      }
      if (down != 0) out[s].Cr = up / down * 100;
    }
  }
  if (count > n) {
    // The sums start from zero again because the pairs added above do not belong to this window.
    // Bars 1 to n, each with the midpoint before it, form the window of bar n.
    double up = 0, down = 0;
    for (size_t k = 1; k <= n; ++k) {
      up += up_of(k, k - 1);
      down += down_of(k, k - 1);
    }
    for (size_t s = n; s < count; ++s) {
      if (s > n) {
        // The leaving pair is the one added n bars ago. As s is above n here, s - n - 1 does not
        // go below 0.
        up += up_of(s, s - 1) - up_of(s - n, s - n - 1);
        down += down_of(s, s - 1) - down_of(s - n, s - n - 1);
      }
      if (down != 0) out[s].Cr = up / down * 100;
    }
  }
  double TCRRecord::*const fields[4] = {&TCRRecord::CrAverage1, &TCRRecord::CrAverage2, &TCRRecord::CrAverage3,
                                        &TCRRecord::CrAverage4};
  for (int j = 0; j < 4; ++j) {
    const int32_t m = days[j + 1];
    if (m < 1) continue;
    // The first three shifts are rounded and the fourth is cut off: for 62 days, 24.8 becomes 25
    // in the first three and 24 in the last.
    const size_t shift = static_cast<size_t>(j < 3 ? conv::Round(m / 2.5) : conv::Trunc(m / 2.5));
    const size_t mm = static_cast<size_t>(m);
    if (mm + shift >= count) continue;
    double sum = 0;
    // Sums bars 0 to m - 1, the window of the first bar that gets an average. For 10 days the
    // shift is 4, so bar 14 gets the mean of bars 0 to 9.
    for (size_t k = 0; k < mm; ++k) sum += out[k].Cr;
    for (size_t i = mm + shift; i < count; ++i) {
      // Window i-shift-m .. i-shift-1.
      if (i > mm + shift) sum += out[i - shift - 1].Cr - out[i - shift - 1 - mm].Cr;
      out[i].*fields[j] = sum / m;
    }
  }
}

void CalculateASI(const TDayList& bars, TDoubleArray& out) {
  const size_t count = bars.size();
  out.assign(count, 0.0);
  double asi = 0;
  for (size_t i = 1; i < count; ++i) {
    const RBaseSection& b = Base(bars, i);
    const RBaseSection& p = Base(bars, i - 1);
    const double pc = p.close;
    const double a = std::fabs(b.high - pc);
    const double bb = std::fabs(b.low - pc);
    const double c = std::fabs(static_cast<double>(b.high) - p.low);
    const double d = std::fabs(pc - p.open);
    // Half of today's body, the change of the close and the whole body of the day before, each
    // with its sign.
    const double x = (static_cast<double>(b.close) - b.open) * 0.5 + (b.close - pc) + (pc - p.open);
    double r;
    // The largest of the three distances decides the formula for r. When c is the largest, neither
    // a nor bb enters r.
    if (a > bb) {
      r = a > c ? a + 0.5 * bb + 0.25 * d : c + 0.25 * d;
    } else {
      r = bb > c ? bb + 0.5 * a + 0.25 * d : c + 0.25 * d;
    }
    const double k = std::max(a, bb);
    // The result is a running total, and a bar with r = 0 repeats it. With a = 200, bb = 50, c =
    // 350, d = 100 and x = 250: r = 350 + 25 = 375, k = 200, and the bar adds 16.67 * 250 / 375 *
    // 200 = 2222.
    if (r != 0) asi += 50.0 / 3 * x / r * k;
    out[i] = asi;
  }
}

void CalculateMIKE(const TDayList& bars, int32_t days, TMIKEArray& out) {
  const size_t count = bars.size();
  out.assign(count, TMIKERecord{});
  if (count == 0 || days < 1) return;
  const size_t n = static_cast<size_t>(days);
  for (size_t i = 0; i < count; ++i) {
    // Slots not yet filled hold 0.
    double hv = i + 1 < n ? 0.0 : Base(bars, i).high;
    // For 3 days and positive prices, bars 0 and 1 therefore keep a lowest low of 0, while the
    // highest high is already the real one; from bar 2 on both are real.
    double lv = i + 1 < n ? 0.0 : Base(bars, i).low;
    for (size_t k = WindowStart(i, days); k <= i; ++k) {
      hv = std::max(hv, static_cast<double>(Base(bars, k).high));
      lv = std::min(lv, static_cast<double>(Base(bars, k).low));
    }
    const RBaseSection& b = Base(bars, i);
    const double typ = (static_cast<double>(b.high) + b.low + b.close) / 3;
    // Three levels from the nearest upper one outward, then three lower ones. High 12000, low
    // 10000 and a typical price of 11000 give 12000, 13000, 14000 and 10000, 9000, 8000.
    out[i] = {typ + (typ - lv), typ + (hv - lv), 2 * hv - lv, typ - (hv - typ), typ - (hv - lv), 2 * lv - hv};
  }
}

void CalculateSAR(const TDayList& bars, TSARDataArray& out, int32_t days) {
  const size_t count = bars.size();
  out.assign(count, TSARRecord{});
  // At least one bar must follow the first `days` bars, which only supply the starting extremes.
  if (count == 0 || days < 1 || static_cast<size_t>(days) >= count) return;
  const size_t n = static_cast<size_t>(days);
  double hh = Base(bars, 0).high, ll = Base(bars, 0).low;
  for (size_t i = 1; i < n; ++i) {
    hh = std::max(hh, static_cast<double>(Base(bars, i).high));
    ll = std::min(ll, static_cast<double>(Base(bars, i).low));
  }
  // The run is assumed to start rising, with the lowest low so far as its stop. This record is the
  // `prev` of the first loop pass.
  out[n - 1].Sar = ll;
  double af = 0.02;
  bool rising = true;
  for (size_t i = n; i < count; ++i) {
    const RBaseSection& b = Base(bars, i);
    const double prev = out[i - 1].Sar;
    double sar;
    if (rising) {
      sar = prev + af * (Base(bars, i - 1).high - prev);
      // The step grows after the stop of this bar has been computed, so a new high speeds up only
      // the next bar. Nine new highs take it from 0.02 to the limit of 0.2.
      if (b.high > hh) af += 0.02;
      af = std::clamp(af, 0.02, 0.2);
      if (b.close < sar) {
        // On a reversal the stop jumps to the highest high of the trend that ended; hh does not
        // yet include this bar.
        sar = hh;
        af = 0.02;
        // These extremes give way to any real price, so the updates at the end of the loop restart
        // both from the reversal bar.
        hh = 0;
        ll = 1e20;
        rising = false;
      }
    } else {
      sar = prev + af * (ll - prev);
      if (ll > b.low) af += 0.02;
      af = std::clamp(af, 0.02, 0.2);
      if (b.close > sar) {
        sar = ll;
        af = 0.02;
        hh = 0;
        ll = 1e20;
        rising = true;
      }
    }
    // Updated last, because the tests above compare this bar with the extremes of the bars before
    // it.
    ll = std::min(ll, static_cast<double>(b.low));
    hh = std::max(hh, static_cast<double>(b.high));
    out[i] = {sar, static_cast<int8_t>(rising ? 1 : -1)};
  }
}

}  // namespace qa
