/*
 * Computes the signal sections of a list of bars in place. CalculateStockSections makes one
 * TStockCalc per call, which copies the base prices, caches adjusted price series and runs the
 * flagged sections in a fixed order. The mid-line and short-line sections share one scheme: a bar
 * stores a price band worked out for the bar after it, and SignalStateStep compares the next
 * adjusted close with that band to advance the trend state. Bars must therefore be walked from
 * oldest to newest, because each reads the section written into the record before it.
 */
#include "signals/calc/StockCalc.h"

#include <algorithm>
#include <cmath>

#include "core/Period.h"
#include "core/SignalHooks.h"
#include "core/StockCode.h"
#include "platform/Conventions.h"
#include "signals/calc/DywqSection.h"

namespace qa::signals {
namespace {

// Section field positions (zx and dx alike).
constexpr int kStartDate = 0;
constexpr int kStartClose = 1;
constexpr int kUpper = 2;
constexpr int kLower = 3;
constexpr int kState = 4;
constexpr int kDayCount = 5;

constexpr int32_t kTwoDigitCap = 99;

int32_t RoundI(double x) { return static_cast<int32_t>(conv::Round(x)); }

// The selected price of a bar with the fall-backs of the price series.
int32_t FieldValue(const RBaseSection& b, uint8_t field) {
  int32_t v = b.close;
  // The top bit of the selector is ignored, and an unlisted value selects the close.
  switch (field & 0x7F) {
    case kFieldHigh: v = b.high; break;
    case kFieldLow: v = b.low; break;
    case kFieldOpen: v = b.open; break;
    case kFieldPrevClose: v = b.prev_close; break;
    default: break;
  }
  if (v == 0) v = b.close;
  if (v == 0) v = b.prev_close;
  return v;
}

// Codes whose mid-line and short-line sections only get the undecided default.
bool DefaultOnlyCode(int32_t code) { return IsIndex880005(code) || IsOtherIndexCode(code); }

void SetSection(int32_t (&s)[6], int32_t start_date, int32_t start_close, int32_t upper, int32_t lower,
                int32_t state, int32_t day_count) {
  s[kStartDate] = start_date;
  s[kStartClose] = start_close;
  s[kUpper] = upper;
  s[kLower] = lower;
  s[kState] = state;
  s[kDayCount] = day_count;
}

}  // namespace

// Splits the previous code into its digits, picks the trend from the side of the band the close is
// on, and rebuilds the code. 1020503 splits into t = 1, n = 2, m = 5 and d = 3.
TSignalState SignalStateStep(const TSignalState& prev, double c, double band_upper, double band_lower,
                             int32_t key_date) {
  const int32_t t = prev.code / 1000000;
  int32_t n = prev.code / 10000 % 100;
  int32_t m = prev.code / 100 % 100;
  int32_t d = prev.code % 100;
  int32_t trend = 0;
  bool change = false, sub_turn = false;
  if (c > band_upper) {
    trend = 1;
    change = t == 5 || t == 9;
    sub_turn = !change && t == 1 && m == 5;
  } else if (c > band_lower) {
    // Between the levels the trend stays and a confirmed sub-state turns to wavering. A close
    // equal to the upper level lands here; one equal to the lower level counts as below the band.
    trend = t;
    sub_turn = (t == 9 && m == 9) || (t == 1 && m == 1);
  } else {
    trend = 9;
    change = t == 5 || t == 1;
    sub_turn = !change && t == 9 && m == 5;
  }
  TSignalState next;
  // A break against the trend, or out of the undecided state, restarts the digits: 5000003 with a
  // close above the band becomes 1010101, which is kStateFirstBuy.
  if (change) {
    n = 1;
    m = trend;
    d = 1;
    next.start_date = key_date;
    next.start_close = c;
    next.day_count = 1;
  } else {
    if (sub_turn) {
      // N grows only when a wavering trend is confirmed again: 1020503 with a close above the band
      // becomes 1030101, while 1010103 falling into the band becomes 1010501.
      m = m == 5 ? trend : 5;
      if (m != 5) n = std::min(n + 1, kTwoDigitCap);
      d = 1;
    } else {
      d = std::min(d + 1, kTwoDigitCap);
    }
    next.start_date = prev.start_date;
    next.start_close = prev.start_close;
    next.day_count = prev.day_count + 1;
  }
  next.code = trend * 1000000 + n * 10000 + m * 100 + d;
  return next;
}

// ---- price series and work area -------------------------------------------------

TStockCalc::TStockCalc(int32_t code, TDayList& list) : code_(code), list_(list) {
  base_.reserve(list.size());
  for (const auto& d : list) base_.push_back(d->base);
}

std::vector<int32_t> TStockCalc::BuildPriceSeries(uint8_t field, int mode) const {
  const size_t n = base_.size();
  std::vector<int32_t> out(n);
  // The running adjustment starts at the neutral value of its mode: 1 for a factor, 0 for a sum.
  double x = mode == kAdjustScale ? 1.0 : 0.0;
  for (size_t i = 0; i < n; ++i) {
    const RBaseSection& b = base_[i];
    const int32_t value = FieldValue(b, field);
    if (i == 0 || (mode != kAdjustAdd && mode != kAdjustScale)) {
      out[i] = value;
      continue;
    }
    // The gap is added before bar i is priced, so it moves this bar and the later ones, and the
    // first bar keeps its own price. With a close of 1000, then a previous close of 900 and a
    // close of 920, mode 1 gives 920 + 100 = 1020 and mode 2 gives 920 * 1000 / 900, rounded to
    // 1022.
    const int32_t before = base_[i - 1].close;
    if (mode == kAdjustAdd) {
      if (before > 0) x += static_cast<double>(before) - b.prev_close;
      out[i] = RoundI(value + x);
    } else {
      if (before > 0 && b.prev_close > 0) x *= static_cast<double>(before) / b.prev_close;
      out[i] = RoundI(value * x);
    }
  }
  return out;
}

const std::vector<int32_t>& TStockCalc::PriceSeries(uint8_t field, int mode) {
  for (const TCachedSeries& c : series_) {
    if (c.field == field && c.mode == mode) return c.values;
  }
  series_.push_back({field, mode, BuildPriceSeries(field, mode)});
  return series_.back().values;
}

void TStockCalc::CalculateRSVWork(int n, int mode) {
  const std::vector<int32_t>& close = PriceSeries(kFieldClose, mode);
  const std::vector<int32_t>& high = PriceSeries(kFieldHigh, mode);
  const std::vector<int32_t>& low = PriceSeries(kFieldLow, mode);
  const int count = static_cast<int>(list_.size());
  for (int i = 0; i < count; ++i) {
    // The window is cut short at the start of the list, so bar 0 sees only itself.
    const int from = std::max(0, i - n + 1);
    int32_t hh = high[static_cast<size_t>(from)], ll = low[static_cast<size_t>(from)];
    for (int j = from + 1; j <= i; ++j) {
      hh = std::max(hh, high[static_cast<size_t>(j)]);
      ll = std::min(ll, low[static_cast<size_t>(j)]);
    }
    const double range = static_cast<double>(hh) - ll;
    // A flat window has no range to divide by and counts as the middle, 50.
    list_[static_cast<size_t>(i)]->kdj[0] =
        range < 0.000001 ? 50.0 : (static_cast<double>(close[static_cast<size_t>(i)]) - ll) / range * 100;
  }
}

void TStockCalc::CalculateKDJWork(int n, int k_days, int j_kind, int mode, int d_days) {
  CalculateRSVWork(n, mode);
  const double kd = k_days, dd = d_days;
  for (size_t i = 0; i < list_.size(); ++i) {
    double* w = list_[i]->kdj;
    // The first bar has no predecessor, so its RSV seeds K, D and J.
    if (i == 0) {
      w[1] = w[2] = w[3] = w[0];
      continue;
    }
    const double* p = list_[i - 1]->kdj;
    // With k_days = 7 and d_days = 2, a previous K and D of 50 and an RSV of 85 give K = 300 / 7 +
    // 85 / 7 = 55, then D = 25 + 27.5 = 52.5. D uses the K just computed, so these lines cannot be
    // swapped.
    w[1] = (kd - 1) / kd * p[1] + w[0] / kd;
    w[2] = (dd - 1) / dd * p[2] + w[1] / dd;
    w[3] = j_kind == 0 ? 3 * w[2] - 2 * w[1] : 3 * w[1] - 2 * w[2];
  }
}

void TStockCalc::CalculateMACDWork(int fast, int slow, int mode, int signal) {
  const std::vector<int32_t>& close = PriceSeries(kFieldClose, mode);
  double ema_fast = 0, ema_slow = 0;
  for (size_t i = 0; i < list_.size(); ++i) {
    double* w = list_[i]->macd;
    const double c = close[i];
    // Both averages start at the first close, so DIF, DEA and the bar start at 0.
    if (i == 0) {
      ema_fast = ema_slow = c;
      w[0] = w[1] = w[2] = 0;
      continue;
    }
    ema_fast = c * 2 / (fast + 1) + ema_fast * (fast - 1) / (fast + 1);
    ema_slow = c * 2 / (slow + 1) + ema_slow * (slow - 1) / (slow + 1);
    w[0] = ema_fast - ema_slow;
    // DEA continues from the value stored in the previous record, which must already be filled in
    // by this same pass.
    w[1] = w[0] * 2 / (signal + 1) + list_[i - 1]->macd[1] * (signal - 1) / (signal + 1);
    w[2] = 2 * (w[0] - w[1]);
  }
}

// ---- up-share ----------------------------------------------------------------------

void TStockCalc::CalculateUpShares(const int32_t (&table)[7], int mode) {
  const size_t n = list_.size();
  if (n == 0) return;
  const std::vector<int32_t>& close = PriceSeries(kFieldClose, mode);
  const std::vector<int32_t>& prev = PriceSeries(kFieldPrevClose, mode);
  std::vector<double> diff(n);
  for (size_t i = 0; i < n; ++i) diff[i] = static_cast<double>(close[i]) - prev[i];
  // The bytes of all windows, written into the records in one pass.
  std::vector<uint8_t> bytes(n * 7);
  bool used[7] = {};
  for (int p = 0; p < 7; ++p) {
    const int32_t w = table[p];
    if (w <= 0) continue;
    used[p] = true;
    const size_t window = static_cast<size_t>(w);
    // No window of this length leaves a bar to slide to, so the whole list gets the neutral 50.
    if (window >= n) {
      for (size_t i = 0; i < n; ++i) bytes[i * 7 + static_cast<size_t>(p)] = 50;
      continue;
    }
    double up = 0, down = 0;
    // Puts a change into the window (sign 1) or takes it out (sign -1). `down` holds the size of
    // the falls as a positive sum.
    auto add = [&](size_t i, double sign) {
      if (diff[i] > 0) up += sign * diff[i];
      else down -= sign * diff[i];
    };
    for (size_t i = 0; i < window; ++i) {
      bytes[i * 7 + static_cast<size_t>(p)] = 50;
      add(i, 1);
    }
    // Bar window - 1 already has its full window from the loop above, so only later bars slide:
    // the new change goes in and the oldest comes out.
    for (size_t i = window - 1; i < n; ++i) {
      if (i >= window) {
        add(i, 1);
        add(i - window, -1);
      }
      // The changes are whole numbers, so removing one leaves no rounding residue and a window
      // without movement really sums to 0. Changes of +3, -1 and +2 give 5 / 6, which is truncated
      // to 83.
      const double total = up + down;
      bytes[i * 7 + static_cast<size_t>(p)] =
          total != 0 ? static_cast<uint8_t>(conv::Trunc(up / total * 100)) : 50;
    }
  }
  for (size_t i = 0; i < n; ++i) {
    RDataRecord_STK_DAY& d = *list_[i];
    for (int p = 0; p < 7; ++p) {
      if (!used[p]) continue;
      const uint8_t b = bytes[i * 7 + static_cast<size_t>(p)];
      // The seven windows span two fields: the first five go to fy_status, the last two to
      // fy_level.
      if (p < 5) d.fy_status[p] = static_cast<char>(b);
      else d.fy_level[p - 5] = static_cast<int8_t>(b);
    }
  }
}

// ---- mid-line ----------------------------------------------------------------------

void TStockCalc::CalculateZx() {
  const size_t n = list_.size();
  if (n == 0) return;
  constexpr size_t kWarmUp = 15;
  const RDataRecord_STK_DAY& first = *list_[0];
  const size_t warm = std::min(n, kWarmUp);
  // These defaults also seed the loop below, which starts at bar 14 and reads the state of bar 13;
  // with 15 or more bars, bar 14 itself is then overwritten.
  for (size_t i = 0; i < warm; ++i) {
    SetSection(list_[i]->zx, first.key_date, first.base.close, 0, 0, kStateUndecided, static_cast<int32_t>(i + 1));
  }
  if (DefaultOnlyCode(code_) || n < kWarmUp) return;

  // Forward-adjusted closes A and their factors F, from the newest bar back.
  std::vector<double> a(n, 0.0), f(n, 0.0);
  double factor = 1.0;
  double ref = base_[n - 1].close;
  // Counts down without letting the unsigned index pass below 0. `ref` is the previous close of
  // the nearest newer priced bar: if that is 900 and this bar closed at 1000, the factor becomes
  // 0.9 and the adjusted close 900. A bar without a close takes over the current factor and leaves
  // `ref` as it is.
  for (size_t j = n; j-- > 0;) {
    const RBaseSection& b = base_[j];
    f[j] = factor;
    if (b.close == 0) continue;
    if (b.close != ref) factor = factor * ref / b.close;
    ref = b.prev_close;
    a[j] = b.close * factor;
    f[j] = factor;
  }
  const TDoubleArray ma10 = MovingAverageD(a, 10);

  for (size_t k = kWarmUp - 1; k < n; ++k) {
    RDataRecord_STK_DAY& bar = *list_[k];
    const RDataRecord_STK_DAY& before = *list_[k - 1];
    if (f[k] == 0) {
      // A bar before a previous close of 0 has no level of its own: it keeps
      // the undecided start.
      SetSection(bar.zx, first.key_date, first.base.close, 0, 0, kStateUndecided, static_cast<int32_t>(k + 1));
      continue;
    }
    // The sums hold the latest 4, 9 and 14 adjusted closes, this bar included, leaving one place
    // free in averages of 5, 10 and 15 for the next bar's close.
    double s4 = 0, s9 = 0, s14 = 0;
    for (size_t j = 0; j < 14; ++j) {
      const double v = a[k - j];
      if (j < 4) s4 += v;
      if (j < 9) s9 += v;
      s14 += v;
    }
    const double m = s4 / 5 / f[k];
    const double o = s9 / 10 / f[k];
    const double t = s14 / 15 / f[k];
    // The next close that equals its own 5-bar average: x = (s4 + x) / 5 gives x = s4 / 4.
    const double p1 = m * 5 / 4;
    // The next close at which the 5-bar and 10-bar averages meet. With s4 = 40, s9 = 99 and f = 1,
    // m is 8 and o is 9.9, so p2 = 19, and both averages come to 11.8.
    const double p2 = (o - m) * 10;
    // The same for the 10-bar and 15-bar averages: o + x / 10 = t + x / 15 gives x = (t - o) * 30.
    const double p3 = (t - o) * 30;
    // The next close that leaves the 10-bar average where it is now.
    const double p4 = (ma10[k] / f[k] - o) * 10;
    const double upper = std::max({p1, p2, p3, p4});
    double lower = std::min({p1, p2, p3, p4});
    if (lower < 0) lower = 0;

    // The previous bar's band decides this bar. Stored levels are in that bar's own prices, so its
    // factor f[k - 1] brings them onto the scale of a[k]; this bar's own band stands in only while
    // the previous upper level is 0.
    double band_upper = upper * f[k], band_lower = lower * f[k];
    if (before.zx[kUpper] != 0) {
      band_upper = before.zx[kUpper] * f[k - 1];
      band_lower = before.zx[kLower] * f[k - 1];
    }
    const TSignalState prev{before.zx[kState], before.zx[kStartDate], static_cast<double>(before.zx[kStartClose]),
                            before.zx[kDayCount]};
    const TSignalState next = SignalStateStep(prev, a[k], band_upper, band_lower, bar.key_date);
    SetSection(bar.zx, next.start_date, RoundI(next.start_close), RoundI(upper), RoundI(lower), next.code,
               next.day_count);
  }
}

// ---- short-line --------------------------------------------------------------------

void TStockCalc::CalculateDx() {
  const size_t n = list_.size();
  if (n == 0) return;
  if (DefaultOnlyCode(code_)) {
    // Each bar takes the date and close of the bar before it as its start; bar 0 takes its own.
    for (size_t i = 0; i < n; ++i) {
      const RDataRecord_STK_DAY& from = *list_[i == 0 ? 0 : i - 1];
      SetSection(list_[i]->dx, from.key_date, from.base.close, 0, 0, kStateUndecided, static_cast<int32_t>(i + 1));
    }
    return;
  }
  const std::vector<int32_t>& p = PriceSeries(kFieldClose, kAdjustAdd);
  const std::vector<int32_t>& h = PriceSeries(kFieldHigh, kAdjustAdd);
  const std::vector<int32_t>& l = PriceSeries(kFieldLow, kAdjustAdd);
  // O[i]: the additive adjustment of bar i, so that P[i] - O[i] is its own close.
  std::vector<int64_t> offset(n, 0);
  // Repeats the running sum of the additive price series, so it must follow the same gap rule as
  // BuildPriceSeries.
  for (size_t i = 1; i < n; ++i) {
    const int32_t before = base_[i - 1].close;
    offset[i] = offset[i - 1] + (before != 0 ? static_cast<int64_t>(before) - base_[i].prev_close : 0);
  }
  const TIntArray ma20 = MovingAverageI(p, 20);
  CalculateKDJWork(11, 7, 0, kAdjustAdd, 2);
  CalculateMACDWork(15, 20, kAdjustAdd, 3);

  RDataRecord_STK_DAY& first = *list_[0];
  SetSection(first.dx, first.key_date, p[0], 0, 0, kStateUndecided, 1);

  // Highs and lows since the latest first buy and first sell. With positive prices the lows stay
  // at 0 until such a bar resets them, which makes buy_cap and sell_cap 0 up to then.
  int64_t buy_high = 0, buy_low = 0, sell_high = 0, sell_low = 0;
  double e15 = p[0], e20 = p[0];
  for (size_t i = 1; i < n; ++i) {
    RDataRecord_STK_DAY& bar = *list_[i];
    const RDataRecord_STK_DAY& before = *list_[i - 1];
    buy_high = std::max<int64_t>(buy_high, h[i]);
    buy_low = std::min<int64_t>(buy_low, l[i]);
    sell_high = std::max<int64_t>(sell_high, h[i]);
    sell_low = std::min<int64_t>(sell_low, l[i]);
    // The same 15-bar and 20-bar averages as in CalculateMACDWork, kept here because the records
    // hold only their difference, while solving for the crossing close needs each one.
    e15 = p[i] * 2.0 / 16 + e15 * 14.0 / 16;
    e20 = p[i] * 2.0 / 21 + e20 * 19.0 / 21;

    // The close at which the next bar's DIF equals today's DEA.
    const double cross_macd =
        conv::Round((bar.macd[1] - (e15 * 14.0 / 16 - e20 * 19.0 / 21)) / (2.0 / 16 - 2.0 / 21));
    // The close at which the next bar's K equals its D.
    const size_t from = i >= 9 ? i - 9 : 0;
    // Ten bars, leaving one place in the 11-bar window for the next. K meets D when the next RSV
    // is 7D - 6K: K = 40 and D = 42 give 54, and a range of 1000 to 1100 turns that into a price
    // of 1054. This holds while the next bar stays inside the range.
    int32_t hh = h[from], ll = l[from];
    for (size_t j = from + 1; j <= i; ++j) {
      hh = std::max(hh, h[j]);
      ll = std::min(ll, l[j]);
    }
    const double cross_kdj =
        conv::Round((7 * bar.kdj[2] - 6 * bar.kdj[1]) * (static_cast<double>(hh) - ll) / 100 + ll);

    const double buy_cap = static_cast<double>(buy_high - buy_low) > static_cast<double>(buy_low) * 0.08
                               ? 0.0
                               : static_cast<double>(conv::Round(buy_low + buy_low * 0.08));
    const double sell_cap =
        static_cast<double>(sell_high - sell_low) > static_cast<double>(sell_high) * 0.1045 ? 0.0 : 100000000.0;

    double g = ma20[i];
    // The comparison admits down trends and also an undecided state that has counted at least one
    // bar, such as 5000001. A cap of 0 pulls g down to 0, so g no longer lifts the upper level
    // above a positive crossing price.
    if (before.dx[kState] > kStateUndecided && g > sell_cap) g = sell_cap;
    // A missing look-back counts as 0, so g cannot be above 0 before bar 30.
    for (size_t back : {size_t{15}, size_t{20}, size_t{30}}) g = std::min(g, i >= back ? double(p[i - back]) : 0.0);
    // The sum of the latest 19 closes divided by 19 is the next close that would equal its own
    // 20-bar average.
    if (i >= 20) {
      int64_t sum = 0;
      for (size_t j = i - 18; j <= i; ++j) sum += p[j];
      g = std::min(g, static_cast<double>(conv::Round(static_cast<double>(sum) / 19)));
    }
    const double e = ma20[i] != 0 ? ma20[i] : p[i];
    const double upper = std::max({cross_macd, cross_kdj, g});
    double lower = std::min(cross_macd, cross_kdj);
    // buy_cap is only a switch here: with a low of 1000, a high of 1070 keeps it on at 1080 and a
    // high of 1090 turns it off. While it is on, the 20-bar average may pull the lower level down.
    if (buy_cap != 0 && e < lower) lower = e;

    // Stored levels are in the previous bar's own prices. Adding that bar's offset makes them
    // comparable with p[i]: a stored 950 with an offset of 100 is tested as 1050.
    const double o_before = static_cast<double>(offset[i - 1]);
    double band_upper = upper, band_lower = lower;
    if (before.dx[kUpper] != 0) {
      band_upper = before.dx[kUpper] + o_before;
      band_lower = before.dx[kLower] + o_before;
    }
    const TSignalState prev{before.dx[kState], before.dx[kStartDate], before.dx[kStartClose] + o_before,
                            before.dx[kDayCount]};
    const TSignalState next = SignalStateStep(prev, p[i], band_upper, band_lower, bar.key_date);
    const double o = static_cast<double>(offset[i]);
    // Prices go back to this bar's own level, so a carried start close moves with each gap: 1000
    // stored at offset 0 becomes 950 once the offset is 50.
    SetSection(bar.dx, next.start_date, RoundI(next.start_close - o), RoundI(upper - o), RoundI(lower - o),
               next.code, next.day_count);
    // The reset comes after the band is stored, so the new extremes first count in the next bar's
    // levels.
    if (next.code == kStateFirstBuy) {
      buy_high = h[i];
      buy_low = l[i];
    } else if (next.code == kStateFirstSell) {
      sell_high = h[i];
      sell_low = l[i];
    }
  }
}

// ---- entries -----------------------------------------------------------------------

void CalculateStockSections(int32_t code, TDayList* list, uint8_t flags, bool only_new) {
  if (list == nullptr) return;
  {
    // One calculator serves the flagged sections so that they share its cached series; the block
    // drops it before the library section runs.
    TStockCalc calc(code, *list);
    if (flags & calc_flag::kFy) calc.CalculateUpShares(kUpShareWindows, kAdjustAdd);
    if (flags & calc_flag::kZx) calc.CalculateZx();
    if (flags & calc_flag::kDx) calc.CalculateDx();
    // Flag 16 computes nothing: the MA-level section below rewrites every
    // field its rule would leave.
    if (flags & calc_flag::kLevel8) calc.CalculateMaLevel();
  }
  // Runs last because it starts from the cross states that the MA-level section sets, and
  // overwrites some of them.
  if (flags & calc_flag::kDywq) {
    bool changed = false;  // no reader
    CalculateDywqSection(*list, changed, only_new);
  }
}

void CalculateStockSectionsByCode(std::string_view code, TDayList* list, uint8_t flags, bool only_new) {
  CalculateStockSections(conv::StrToIntDef(code, 0), list, flags, only_new);
}

void CalculateDxOfList(int32_t code, TDayList& list) { TStockCalc(code, list).CalculateDx(); }

}  // namespace qa::signals
