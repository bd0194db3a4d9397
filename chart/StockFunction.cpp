#include "chart/StockFunction.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qa {
namespace {

// The bars a function computes: the list's length, cut to the outputs.
size_t BarCount(const TDayList& bars, std::span<RDataRecord_ZBZ> outputs) {
  return std::min(bars.size(), outputs.size());
}

const RBaseSection& Base(const TDayList& bars, size_t i) { return bars[i]->base; }

int32_t OrDefault(int32_t days, int32_t def) { return days >= 1 ? days : def; }

// Moving average of one 64-bit field of the base section: the running sum
// over the last `days` bars, divided with truncation toward zero.
template <typename Out, typename Field>
void MovingAverage(const TDayList& bars, int32_t days, std::vector<Out>& out, Field field) {
  out.assign(bars.size(), Out{});
  if (days < 1) return;
  const size_t n = static_cast<size_t>(days);
  int64_t sum = 0;
  for (size_t i = 0; i < bars.size(); ++i) {
    sum += field(Base(bars, i));
    if (i >= n) sum -= field(Base(bars, i - n));
    const int64_t count = i < n ? static_cast<int64_t>(i + 1) : days;
    out[i] = static_cast<Out>(sum / count);
  }
}

}  // namespace

void CalculateCloseMA(const TDayList& bars, int32_t days, TPriceArray& out) {
  MovingAverage(bars, days, out, [](const RBaseSection& b) { return int64_t{b.close}; });
}

void CalculateVolumeMA(const TDayList& bars, int32_t days, TBargainArray& out) {
  MovingAverage(bars, days, out, [](const RBaseSection& b) { return b.volume; });
}

bool CalculateRSVArray(const TDayList& bars, int32_t days, TDoubleArray& out) {
  out.clear();
  if (bars.empty() || days < 1) return false;
  out.resize(bars.size());
  const size_t n = static_cast<size_t>(days);
  for (size_t i = 0; i < bars.size(); ++i) {
    const size_t first = i + 1 >= n ? i + 1 - n : 0;
    int32_t high = Base(bars, first).high;
    int32_t low = Base(bars, first).low;
    for (size_t j = first + 1; j <= i; ++j) {
      high = std::max(high, Base(bars, j).high);
      low = std::min(low, Base(bars, j).low);
    }
    const double range = static_cast<double>(high) - low;
    out[i] = range < 0.000001 ? 50.0 : (static_cast<double>(Base(bars, i).close) - low) / range * 100;
  }
  return true;
}

void CalculateRSV(const TDayList& bars, int32_t days, std::span<RDataRecord_ZBZ> outputs) {
  TDoubleArray rsv;
  if (!CalculateRSVArray(bars, days, rsv)) return;
  const size_t count = BarCount(bars, outputs);
  for (size_t i = 0; i < count; ++i) outputs[i].Rsv = rsv[i];
}

void CalculateKDJ(const TDayList& bars, int32_t days, int32_t k_days, int32_t d_days,
                  std::span<RDataRecord_ZBZ> outputs, int variant) {
  const size_t count = BarCount(bars, outputs);
  if (count == 0) return;
  days = OrDefault(days, 9);
  const double m1 = OrDefault(k_days, 3);
  const double m2 = OrDefault(d_days, 3);
  CalculateRSV(bars, days, outputs);
  double k = outputs[0].Rsv;
  double d = k;
  outputs[0].KdjK = outputs[0].KdjD = outputs[0].KdjJ = k;
  for (size_t i = 1; i < count; ++i) {
    RDataRecord_ZBZ& o = outputs[i];
    k = k * (m1 - 1) / m1 + o.Rsv / m1;
    d = d * (m2 - 1) / m2 + k / m2;
    o.KdjK = k;
    o.KdjD = d;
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
  double ema_slow = ema_fast;
  double dea = 0;
  outputs[0].MacdDif = outputs[0].MacdDea = outputs[0].MacdBar = 0;
  for (size_t i = 1; i < count; ++i) {
    const double close = Base(bars, i).close;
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

bool CalculateRSILine(const TDayList& bars, int32_t days, TDoubleArray& out, bool smoothed) {
  if (bars.empty() || days <= 0) return false;
  const size_t count = bars.size();
  out.assign(count, 50.0);
  const size_t n = static_cast<size_t>(days);
  if (n >= count) return true;
  auto change = [&](size_t i) {
    const RBaseSection& b = Base(bars, i);
    return static_cast<int64_t>(b.close) - b.prev_close;
  };
  if (!smoothed) {
    int64_t up = 0;
    int64_t down = 0;
    for (size_t i = 0; i < count; ++i) {
      const int64_t d = change(i);
      if (d > 0) up += d; else down -= d;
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
    if (days[k] <= 0 || !CalculateRSILine(bars, days[k], line, smoothed)) continue;
    for (size_t i = 0; i < count; ++i) outputs[i].Rsi[k] = line[i];
  }
}

void CalculateRSIArrays(const TDayList& bars, std::span<const int32_t> days, int32_t high_index,
                        bool raw, bool smoothed, TDoubleArrays& out) {
  out.assign(static_cast<size_t>(std::max(high_index + 1, 0)), TDoubleArray{});
  const size_t lines = std::min(out.size(), days.size());
  for (size_t k = 0; k < lines; ++k) {
    (void)CalculateRSIArray(bars, days[k], out[k], raw, smoothed);
  }
}

void CalculateBoll(const TDayList& bars, int32_t days, double up, double down,
                   std::span<RDataRecord_ZBZ> outputs) {
  const size_t count = BarCount(bars, outputs);
  const size_t n = static_cast<size_t>(OrDefault(days, 20));
  int64_t sum = 0;  // of the window's closes: exact, so the mean is too
  for (size_t i = 0; i < count; ++i) {
    sum += Base(bars, i).close;
    if (i >= n) sum -= Base(bars, i - n).close;
    const size_t first = i + 1 >= n ? i + 1 - n : 0;
    const double c = static_cast<double>(i + 1 - first);
    const double mid = static_cast<double>(sum) / c;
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

namespace {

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
    average = (average * 4 + obv) / 5;
    outputs[i].Obv = obv;
    outputs[i].ObvAverage = average;
  }
}

}  // namespace

void CalculateOBV(const TDayList& bars, std::span<RDataRecord_ZBZ> outputs) {
  ObvPass(bars, outputs, [](const RBaseSection& b) {
    const double v = static_cast<double>(b.volume) / 10000;
    return b.close < b.prev_close ? -v : v;
  });
}

void CalculatePriceOBV(const TDayList& bars, std::span<RDataRecord_ZBZ> outputs) {
  ObvPass(bars, outputs, [](const RBaseSection& b) {
    const double change = (static_cast<double>(b.close) - b.prev_close) / 200;
    return static_cast<double>(b.volume) * change / 10000;
  });
}

void CalculateEnergy(const TDayList& bars, std::span<RDataRecord_ZBZ> outputs) {
  const size_t count = BarCount(bars, outputs);
  constexpr size_t kDecayBars = 60;
  for (size_t i = 0; i < count; ++i) {
    double e = 0;
    if (i > 0) {
      const double prev_close = Base(bars, i - 1).close;
      const RBaseSection& b = Base(bars, i);
      e = (2 * prev_close - b.close) * static_cast<double>(b.volume) / 10000;
    }
    outputs[i].EnergyShare = e * 0.05;
    for (size_t j = i > kDecayBars ? i - kDecayBars : 0; j < i; ++j) {
      outputs[j].EnergyShare *= 0.95;
      e -= outputs[j].EnergyShare;
    }
    outputs[i].Energy = e;
  }
}

}  // namespace qa
