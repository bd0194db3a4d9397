/*
 * Derives per-bar signal values from a bar list: a phase signal with its upper and lower prices,
 * price bands and volume-driven indices. CalculateDxSignal fills the indicators and sets up bar 0.
 * CalculateDxSignal2 refills the indicators, then walks forward and hands each close, with the
 * previous bar's prices, to DxNextState. It reads the phase fields of bar 0 without setting them,
 * so they must be filled beforehand. ReadjustSignalPrices rescales finished prices in place, and
 * the band functions average on the scale given by ForwardFactors.
 */
#include "chart/DxSignalMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "chart/StockFunction.h"
#include "platform/Conventions.h"

namespace qa {
namespace {


int32_t OrDefault(int32_t days, int32_t def) { return days >= 1 ? days : def; }

// Nearest integer, halves to even; 0 for a value that is not finite, the
// int32 limits beyond them.
int32_t RoundPrice(double v) {
  // Casting NaN or a value outside int32 to an integer is undefined in C++, so these cases return
  // before the cast.
  if (!std::isfinite(v)) return 0;
  constexpr double kMax = std::numeric_limits<int32_t>::max();
  constexpr double kMin = std::numeric_limits<int32_t>::min();
  if (v >= kMax) return std::numeric_limits<int32_t>::max();
  if (v <= kMin) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(conv::Round(v));
}

// Averages, KDJ and MACD shared by both passes.
size_t FillIndicators(const TDayList& bars, const RDataRecord_XHCS& p, std::span<RDataRecord_ZBZ> outputs) {
  const size_t count = std::min(bars.size(), outputs.size());
  if (count == 0) return 0;
  TPriceArray avg;
  int32_t RDataRecord_ZBZ::*const fields[3] = {&RDataRecord_ZBZ::DxAverage1, &RDataRecord_ZBZ::DxAverage2,
                                               &RDataRecord_ZBZ::DxAverage3};
  for (int k = 0; k < 3; ++k) {
    CalculateCloseMA(bars, p.AverageDays[k], avg);
    for (size_t i = 0; i < count; ++i) outputs[i].*fields[k] = avg[i];
  }
  CalculateKDJ(bars, p.KdjDays, p.KdjKDays, p.KdjDDays, outputs, 0);
  CalculateMACD(bars, p.MacdFastDays, p.MacdSlowDays, p.MacdAverageDays, outputs);
  return count;
}

// Bars that open no phase copy this date and close onward and count up from this 1. Needs at least
// one bar.
void InitFirst(const TDayList& bars, RDataRecord_ZBZ& o) {
  o.DxPhaseDate = bars[0]->key_date;
  o.DxPhaseClose = Base(bars, 0).close;
  o.DxUpperPrice = 0;
  o.DxLowerPrice = 0;
  o.DxState = kDxStateNone;
  o.DxCount = 1;
}

// The state packed in decimal digits: 1020503 is phase 1, runs 2, sub 5, length 3.
struct DxDigits {
  int32_t phase, runs, sub, length;
  static DxDigits Of(int32_t state) {
    return {state / 1000000, (state / 10000) % 100, (state / 100) % 100, state % 100};
  }
  int32_t State() const {
    // A counter above 99 would spill into its neighbour's digits, hence the cap when packing.
    return phase * 1000000 + std::min(runs, kDxCountCap) * 10000 + sub * 100 + std::min(length, kDxCountCap);
  }
};

}  // namespace

// A close above upper opens phase 1, one at or below lower opens phase 9; a close in between keeps
// the phase. With upper 1050 and lower 1000, closes 1060, 1020, 1055 and 990 lead from state 0 to
// 1010101, 1010501, 1020101 and 9010901.
int32_t DxNextState(int32_t prev_state, int32_t close, int32_t upper, int32_t lower, bool& opens) {
  DxDigits d = DxDigits::Of(prev_state);
  opens = false;
  auto open = [&](int32_t phase) {
    d = {phase, 1, phase, 1};
    opens = true;
  };
  if (close > upper) {
    if (d.phase != 1) {
      open(1);
    } else if (d.sub == 5) {
      d.sub = 1;
      d.runs += 1;
      d.length = 1;
    } else {
      d.length += 1;
    }
  } else if (close > lower) {
    // Runs stays unchanged here; it rises when the close leaves the middle on the phase's own
    // side.
    if ((d.phase == 1 && d.sub == 1) || (d.phase == 9 && d.sub == 9)) {
      d.sub = 5;
      d.length = 1;
    } else {
      d.length += 1;
    }
  } else if (d.phase != 9) {
    open(9);
  } else if (d.sub == 5) {
    d.sub = 9;
    d.runs += 1;
    d.length = 1;
  } else {
    d.length += 1;
  }
  return d.State();
}

void CalculateDxSignal(const TDayList& bars, const RDataRecord_XHCS& params, std::span<RDataRecord_ZBZ> outputs) {
  const size_t count = FillIndicators(bars, params, outputs);
  if (count == 0) return;
  for (size_t i = 0; i < count; ++i) outputs[i].DxMark = 0;
  InitFirst(bars, outputs[0]);
}

void CalculateDxSignal2(const TDayList& bars, const RDataRecord_XHCS& params, std::span<RDataRecord_ZBZ> outputs,
                        std::vector<TDxTriggers>* triggers) {
  const size_t count = FillIndicators(bars, params, outputs);
  // Done before the empty check so that old triggers vanish even without bars; entry 0 keeps its
  // defaults.
  if (triggers != nullptr) triggers->assign(count, TDxTriggers{});
  if (count == 0) return;
  // A zero upper price makes bar 1 be judged by its own prices.
  outputs[0].DxUpperPrice = 0;
  outputs[0].DxLowerPrice = 0;
  const double f = OrDefault(params.MacdFastDays, 12);
  const double s = OrDefault(params.MacdSlowDays, 26);
  const int32_t n = OrDefault(params.KdjDays, 9);
  const double m1 = OrDefault(params.KdjKDays, 3);
  const int32_t a2 = params.AverageDays[1];
  // The KDJ trigger's window: the bar and the n - 2 bars before it.
  const size_t window = n >= 2 ? static_cast<size_t>(n - 1) : 1;
  // Weight of the coming close in fast minus slow EMA. Trigger c is the next close at which that
  // difference equals this bar's MacdDea. For 12 and 26 days, both EMAs at 1000 and a DEA of 0, it
  // is 79.77 / 0.07977 = 1000.
  const double macd_den = 2 / (f + 1) - 2 / (s + 1);

  double ema_f = Base(bars, 0).close;
  double ema_s = ema_f;
  // Low and high since the last new buy (lb, hb) and new sell (ls, hs). With positive prices lb
  // stays 0 until the first buy, so the UpLimit test cannot hold before it.
  int32_t lb = 0, hb = 0, ls = 0, hs = 0;
  for (size_t i = 1; i < count; ++i) {
    const RBaseSection& b = Base(bars, i);
    RDataRecord_ZBZ& o = outputs[i];
    const RDataRecord_ZBZ& prev = outputs[i - 1];
    o.DxMark = 0;
    lb = std::min(lb, b.low);
    hb = std::max(hb, b.high);
    ls = std::min(ls, b.low);
    hs = std::max(hs, b.high);
    ema_f = 2 / (f + 1) * b.close + (f - 1) / (f + 1) * ema_f;
    ema_s = 2 / (s + 1) * b.close + (s - 1) / (s + 1) * ema_s;

    int32_t hh = b.high, ll = b.low;
    // The guard keeps the unsigned start from wrapping on early bars. The window is one short of n
    // because the coming bar is the nth.
    for (size_t k = i + 1 >= window ? i + 1 - window : 0; k < i; ++k) {
      hh = std::max(hh, Base(bars, k).high);
      ll = std::min(ll, Base(bars, k).low);
    }

    // Trigger C: none when the two EMAs weigh a close alike (fast = slow).
    const int32_t c =
        macd_den == 0 ? 0 : RoundPrice((o.MacdDea - ((f - 1) / (f + 1) * ema_f - (s - 1) / (s + 1) * ema_s)) / macd_den);
    // The next close at which K would equal this bar's D, if the range holds. With m1 3, K 60, D
    // 50, hh 1100 and ll 1000, the raw value is 150 - 120 = 30 and g is 1030.
    const int32_t g = RoundPrice((m1 * o.KdjD - (m1 - 1) * o.KdjK) * (static_cast<double>(hh) - ll) / 100 + ll);

    if (triggers != nullptr) (*triggers)[i] = {c, g};

    // Support.
    int32_t t = o.DxAverage2;
    // With DownLimit 0.2, hs 1000 and ls 750, 250 > 200 drops the support to 0; the steps below
    // can only lower it.
    if (prev.DxState > kDxStateNone && hs - ls > hs * params.DownLimit) t = 0;
    for (int k = 0; k < 3; ++k) {
      const int64_t back = static_cast<int64_t>(i) - params.AverageDays[k];
      const int32_t close = back >= 0 && back < static_cast<int64_t>(count) ? Base(bars, static_cast<size_t>(back)).close : 0;
      t = std::min(t, close);
    }
    if (a2 >= 2 && static_cast<int64_t>(i) >= a2) {
      double sum = 0;
      // Mean of the last a2 - 1 closes: the next close beats its own a2-bar average exactly when
      // it beats this mean.
      for (size_t k = i + 2 - static_cast<size_t>(a2); k <= i; ++k) sum += Base(bars, k).close;
      t = std::min(t, RoundPrice(sum / (a2 - 1)));
    }

    o.DxUpperPrice = std::max({c, g, t});
    o.DxLowerPrice = std::min(c, g);
    // With lb 1000, hb 1080 and UpLimit 0.1, 80 <= 100 holds and the second average becomes the
    // lower price.
    if (hb - lb <= lb * params.UpLimit) o.DxLowerPrice = o.DxAverage2 != 0 ? o.DxAverage2 : b.close;

    // Phase step against the previous bar's prices (this bar's own while
    // the previous upper price is 0).
    const int32_t upper = prev.DxUpperPrice != 0 ? prev.DxUpperPrice : o.DxUpperPrice;
    const int32_t lower = prev.DxUpperPrice != 0 ? prev.DxLowerPrice : o.DxLowerPrice;
    bool opens = false;
    o.DxState = DxNextState(prev.DxState, b.close, upper, lower, opens);
    if (opens) {
      o.DxCount = 1;
      o.DxPhaseDate = bars[i]->key_date;
      o.DxPhaseClose = b.close;
    } else {
      o.DxCount = prev.DxCount + 1;
      o.DxPhaseDate = prev.DxPhaseDate;
      o.DxPhaseClose = prev.DxPhaseClose;
    }
    // Restarted after the prices are set, so the new range first counts on the next bar.
    if (o.DxState == kDxStateNewBuy) {
      lb = b.low;
      hb = b.high;
    } else if (o.DxState == kDxStateNewSell) {
      ls = b.low;
      hs = b.high;
    }
  }
}

// Takes prices continuous with bar 0 to each bar's own scale. A close of 1000 followed by a
// prev_close of 500 gives a divisor of 2 or an offset of 500. A second call would shift the prices
// again.
void ReadjustSignalPrices(const TDayList& bars, std::span<RDataRecord_ZBZ> outputs, bool proportional) {
  if (bars.size() != outputs.size()) return;
  double factor = proportional ? 1 : 0;
  for (size_t i = 1; i < bars.size(); ++i) {
    const double before = Base(bars, i - 1).close;
    const double prev = Base(bars, i).prev_close;
    if (proportional) {
      if (before != 0 && prev != 0) factor = factor * before / prev;
    } else if (before != 0) {
      factor += before - prev;
    }
    RDataRecord_ZBZ& o = outputs[i];
    for (int32_t* v : {&o.DxPhaseClose, &o.DxUpperPrice, &o.DxLowerPrice}) {
      *v = RoundPrice(proportional ? *v / factor : *v - factor);
    }
  }
}

// Walks back from the last bar, whose factor is 1. If its prev_close is 500 and the close before
// is 1000, earlier bars get 0.5 until the next gap. A zero reference makes the factor 0 from there
// back, so callers test it before dividing.
TDoubleArray ForwardFactors(const TDayList& bars, bool open_fallback) {
  TDoubleArray factors(bars.size(), 1.0);
  if (bars.empty()) return factors;
  double factor = 1;
  double ref = Base(bars, bars.size() - 1).close;
  for (size_t k = bars.size(); k-- > 0;) {
    const RBaseSection& b = Base(bars, k);
    if (b.close != 0 && b.close != ref) factor = factor * ref / b.close;
    factors[k] = factor;
    ref = open_fallback && b.prev_close == 0 ? b.open : b.prev_close;
  }
  return factors;
}

// Averages on the adjusted scale so that gaps between close and prev_close do not bend the bands,
// then divides back: a mean of 500 at factor 0.5 gives 1000.
void CalculateRainbow(const TDayList& bars, const int32_t (&days)[6], std::span<RDataRecord_ZBZ> outputs) {
  const size_t count = std::min(bars.size(), outputs.size());
  if (count == 0) return;
  const TDoubleArray factor = ForwardFactors(bars, false);
  TDoubleArray highs(bars.size()), lows(bars.size());
  for (size_t i = 0; i < bars.size(); ++i) {
    const RBaseSection& b = Base(bars, i);
    highs[i] = b.close == 0 ? 0 : b.high * factor[i];
    lows[i] = b.close == 0 ? 0 : b.low * factor[i];
  }
  TDoubleArray hm(bars.size(), 0.0), lm(bars.size(), 0.0);
  for (int k = 0; k < 6; ++k) {
    const TDoubleArray h = MovingAverageD(highs, days[k]);
    const TDoubleArray l = MovingAverageD(lows, days[k]);
    for (size_t i = 0; i < bars.size(); ++i) {
      hm[i] += h[i];
      lm[i] += l[i];
    }
  }
  for (size_t i = 0; i < count; ++i) {
    outputs[i].BollUp = factor[i] != 0 ? hm[i] / 6 / factor[i] : 0;
    outputs[i].BollDown = factor[i] != 0 ? lm[i] / 6 / factor[i] : 0;
  }
}

void CalculateZhuLiSanHu(const TDayList& bars, std::span<RDataRecord_ZBZ> outputs) {
  const size_t count = std::min(bars.size(), outputs.size());
  if (count == 0) return;
  TDoubleArray pvi(bars.size()), nvi(bars.size());
  pvi[0] = nvi[0] = 1.0;
  for (size_t i = 1; i < bars.size(); ++i) {
    const RBaseSection& b = Base(bars, i);
    const RBaseSection& p = Base(bars, i - 1);
    const bool prices = b.close > 0 && b.prev_close > 0;
    // Measured from prev_close, not the close of bar i - 1, so a gap between the two does not move
    // the indices.
    const double ratio = prices ? static_cast<double>(b.close) / b.prev_close : 1;
    pvi[i] = b.volume > p.volume && prices ? pvi[i - 1] * ratio : pvi[i - 1];
    nvi[i] = b.volume < p.volume && prices ? nvi[i - 1] * ratio : nvi[i - 1];
  }
  const TDoubleArray pa = MovingAverageD(pvi, 24);
  const TDoubleArray na = MovingAverageD(nvi, 24);
  TDoubleArray v3(bars.size());
  for (size_t i = 0; i < bars.size(); ++i) {
    // An nvi of 1.1 over an average of 1.0 gives 10; the same pvi gives 5, as it weighs half.
    const double v1 = na[i] > 0 ? (nvi[i] - na[i]) / na[i] * 100 : 0;
    const double v2 = pa[i] > 0 ? (pvi[i] - pa[i]) / pa[i] * 50 : 0;
    v3[i] = v1 + v2;
    if (i < count) {
      outputs[i].Rsi[0] = v1;
      outputs[i].Rsi[1] = v2;
      outputs[i].Rsi[2] = v3[i];
    }
  }
  const TDoubleArray v4 = MovingAverageD(v3, 18);
  for (size_t i = 0; i < count; ++i) outputs[i].Rsi[3] = v4[i];
}

// One-period bands by the same scaling, but a zero prev_close falls back on the open. The result
// has one entry per bar.
void CalculateQAQSTD(const TDayList& bars, int32_t days, RDataRecords_QAQSTD& out) {
  out.clear();
  if (bars.empty()) return;
  const TDoubleArray factor = ForwardFactors(bars, true);
  TDoubleArray highs(bars.size()), lows(bars.size());
  for (size_t i = 0; i < bars.size(); ++i) {
    highs[i] = Base(bars, i).high * factor[i];
    lows[i] = Base(bars, i).low * factor[i];
  }
  const TDoubleArray h = MovingAverageD(highs, days);
  const TDoubleArray l = MovingAverageD(lows, days);
  out.resize(bars.size());
  for (size_t i = 0; i < bars.size(); ++i) {
    // At factor 0 the average is kept undivided.
    out[i].Upper = factor[i] != 0 ? h[i] / factor[i] : h[i];
    out[i].Lower = factor[i] != 0 ? l[i] / factor[i] : l[i];
  }
}

}  // namespace qa
