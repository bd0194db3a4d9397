#include "chart/StockFunction.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace qa {
namespace {

// The bars a function computes: the list's length, cut to the outputs.
size_t BarCount(const TDayList& bars, std::span<RDataRecord_ZBZ> outputs) {
  return std::min(bars.size(), outputs.size());
}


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

namespace {

// Sliding extreme of an integer series over the last n values: a monotonic
// queue of (value, index) in a ring buffer, so each value enters and leaves
// once. Keep(a, b) is true when a, already queued, still beats or ties b
// (greater-or-equal for a maximum, less-or-equal for a minimum).
template <typename Keep>
class SlidingExtreme {
 public:
  SlidingExtreme(size_t window, size_t capacity) : window_(window) {
    size_t size = 1;
    while (size < capacity + 1) size <<= 1;
    ring_.resize(size);
    mask_ = size - 1;
  }
  // Adds value i; the extreme is then that of values i - window + 1 .. i.
  void Push(size_t i, int32_t value) {
    if (head_ != tail_ && ring_[head_ & mask_].index + window_ <= i) ++head_;
    while (tail_ != head_ && !Keep{}(ring_[(tail_ - 1) & mask_].value, value)) --tail_;
    ring_[tail_++ & mask_] = {value, i};
  }
  int32_t Extreme() const { return ring_[head_ & mask_].value; }

 private:
  struct Entry {
    int32_t value;
    size_t index;
  };
  size_t window_;
  size_t mask_ = 0;
  size_t head_ = 0;
  size_t tail_ = 0;
  std::vector<Entry> ring_;
};

struct KeepGreater {
  bool operator()(int32_t queued, int32_t value) const { return queued > value; }
};
struct KeepLess {
  bool operator()(int32_t queued, int32_t value) const { return queued < value; }
};

// RSV of bars 0..count-1 over `days` (>= 1), each handed to sink(i, rsv).
template <typename Sink>
void RsvPass(const TDayList& bars, size_t count, int32_t days, Sink sink) {
  const size_t n = static_cast<size_t>(days);
  const size_t window = std::min(n, count);
  SlidingExtreme<KeepGreater> highs(n, window);
  SlidingExtreme<KeepLess> lows(n, window);
  for (size_t i = 0; i < count; ++i) {
    const RBaseSection& b = Base(bars, i);
    highs.Push(i, b.high);
    lows.Push(i, b.low);
    const int32_t low = lows.Extreme();
    const double range = static_cast<double>(highs.Extreme()) - low;
    sink(i, range < 0.000001 ? 50.0 : (static_cast<double>(b.close) - low) / range * 100);
  }
}

}  // namespace

bool CalculateRSVArray(const TDayList& bars, int32_t days, TDoubleArray& out) {
  out.clear();
  if (bars.empty() || days < 1) return false;
  out.resize(bars.size());
  double* values = out.data();
  RsvPass(bars, bars.size(), days, [values](size_t i, double rsv) { values[i] = rsv; });
  return true;
}

void CalculateRSV(const TDayList& bars, int32_t days, std::span<RDataRecord_ZBZ> outputs) {
  const size_t count = BarCount(bars, outputs);
  if (count == 0 || days < 1) return;
  RsvPass(bars, count, days, [outputs](size_t i, double rsv) { outputs[i].Rsv = rsv; });
}

void CalculateKDJ(const TDayList& bars, int32_t days, int32_t k_days, int32_t d_days,
                  std::span<RDataRecord_ZBZ> outputs, int variant) {
  const size_t count = BarCount(bars, outputs);
  if (count == 0) return;
  const double m1 = OrDefault(k_days, 3);
  const double m2 = OrDefault(d_days, 3);
  // K = K' * (M1 - 1) / M1 + RSV / M1, with the factors worked out once.
  const double k_keep = (m1 - 1) / m1, k_take = 1 / m1;
  const double d_keep = (m2 - 1) / m2, d_take = 1 / m2;
  double k = 0;
  double d = 0;
  RsvPass(bars, count, OrDefault(days, 9), [&](size_t i, double rsv) {
    RDataRecord_ZBZ& o = outputs[i];
    o.Rsv = rsv;
    if (i == 0) {
      k = d = rsv;
      o.KdjK = o.KdjD = o.KdjJ = rsv;
      return;
    }
    k = k * k_keep + rsv * k_take;
    d = d * d_keep + k * d_take;
    o.KdjK = k;
    o.KdjD = d;
    o.KdjJ = variant == 0 ? 3 * d - 2 * k : 3 * k - 2 * d;
  });
}

void CalculateMACD(const TDayList& bars, int32_t fast, int32_t slow, int32_t dea_days,
                   std::span<RDataRecord_ZBZ> outputs) {
  const size_t count = BarCount(bars, outputs);
  if (count == 0) return;
  // Each average: value * 2 / (n + 1) + previous * (n - 1) / (n + 1).
  struct Weights {
    double take, keep;
  };
  auto weights = [](int32_t days, int32_t def) {
    const double n = OrDefault(days, def);
    return Weights{2 / (n + 1), (n - 1) / (n + 1)};
  };
  const Weights f = weights(fast, 12);
  const Weights s = weights(slow, 26);
  const Weights m = weights(dea_days, 9);
  double ema_fast = Base(bars, 0).close;
  double ema_slow = ema_fast;
  double dea = 0;
  outputs[0].MacdDif = outputs[0].MacdDea = outputs[0].MacdBar = 0;
  auto store = [&outputs](size_t i, double dif, double dea_i) {
    RDataRecord_ZBZ& o = outputs[i];
    o.MacdDif = dif;
    o.MacdDea = dea_i;
    o.MacdBar = (dif - dea_i) * 2;
  };
  // Two bars per step: the second bar's averages come from the first's
  // predecessors (previous * keep^2 + the two bars' terms), so each chain of
  // dependent multiply-adds is half as long.
  const double f2 = f.keep * f.keep, s2 = s.keep * s.keep, m2 = m.keep * m.keep;
  size_t i = 1;
  for (; i + 1 < count; i += 2) {
    const double c1 = Base(bars, i).close;
    const double c2 = Base(bars, i + 1).close;
    const double tf1 = c1 * f.take, ts1 = c1 * s.take;
    const double fast1 = tf1 + ema_fast * f.keep;
    const double slow1 = ts1 + ema_slow * s.keep;
    ema_fast = (c2 * f.take + tf1 * f.keep) + ema_fast * f2;
    ema_slow = (c2 * s.take + ts1 * s.keep) + ema_slow * s2;
    const double dif1 = fast1 - slow1;
    const double dif2 = ema_fast - ema_slow;
    const double tm1 = dif1 * m.take;
    const double dea1 = tm1 + dea * m.keep;
    dea = (dif2 * m.take + tm1 * m.keep) + dea * m2;
    store(i, dif1, dea1);
    store(i + 1, dif2, dea);
  }
  for (; i < count; ++i) {
    const double close = Base(bars, i).close;
    ema_fast = close * f.take + ema_fast * f.keep;
    ema_slow = close * s.take + ema_slow * s.keep;
    const double dif = ema_fast - ema_slow;
    dea = dif * m.take + dea * m.keep;
    store(i, dif, dea);
  }
}

namespace {

int64_t CloseChange(const TDayList& bars, size_t i) {
  const RBaseSection& b = Base(bars, i);
  return static_cast<int64_t>(b.close) - b.prev_close;
}

// One RSI line over bars 0..count-1 into sink(i, value); `all_bars` is the
// length of the whole list (every value is 50 when days reaches it).
template <typename Sink>
void RsiPass(const TDayList& bars, size_t count, size_t all_bars, int32_t days, bool smoothed, Sink sink) {
  const size_t n = static_cast<size_t>(days);
  if (n >= all_bars) {
    for (size_t i = 0; i < count; ++i) sink(i, 50.0);
    return;
  }
  if (!smoothed) {
    int64_t up = 0;
    int64_t down = 0;
    // Rises and falls are split without branches: their signs are random.
    for (size_t i = 0; i < count; ++i) {
      const int64_t d = CloseChange(bars, i);
      const int64_t rise = std::max<int64_t>(d, 0);
      up += rise;
      down += rise - d;
      if (i >= n) {
        const int64_t old = CloseChange(bars, i - n);
        const int64_t old_rise = std::max<int64_t>(old, 0);
        up -= old_rise;
        down -= old_rise - old;
      }
      sink(i, i + 1 >= n && up + down != 0
                  ? static_cast<double>(up) / static_cast<double>(up + down) * 100
                  : 50.0);
    }
    return;
  }
  // Moving averages with weight 1 / days: x' + (x - x') / days.
  const double weight = 1.0 / days;
  double up = 0;
  double abs = 0;
  for (size_t i = 0; i < count; ++i) {
    const double d = static_cast<double>(CloseChange(bars, i));
    if (i == 0) {
      up = std::max(d, 0.0);
      abs = std::fabs(d);
    } else {
      up += (std::max(d, 0.0) - up) * weight;
      abs += (std::fabs(d) - abs) * weight;
    }
    sink(i, i + 1 >= n && abs > 0 ? up / abs * 100 : 50.0);
  }
}

}  // namespace

bool CalculateRSILine(const TDayList& bars, int32_t days, TDoubleArray& out, bool smoothed) {
  if (bars.empty() || days <= 0) return false;
  out.resize(bars.size());
  double* values = out.data();
  RsiPass(bars, bars.size(), bars.size(), days, smoothed, [values](size_t i, double v) { values[i] = v; });
  return true;
}

namespace {

// The state of one line of CalculateRSIs.
struct RsiLineState {
  int k;           // index into Rsi
  size_t n;        // day count
  bool flat;       // the day count reaches the list's length: all 50
  int64_t up = 0;  // plain form: sums of the rises and falls in the window
  int64_t down = 0;
  double su = 0;  // smoothed form: averages of the rises and of |change|
  double sa = 0;
  double weight = 0;
};

// Every line in one pass: each bar's change is read once and each record
// written once (a record's lines share a cache line). The plain form keeps
// the changes of the longest window in a ring.
template <bool kSmoothed>
void RsiLinesPass(const TDayList& bars, size_t count, std::span<RsiLineState> lines, size_t longest,
                  std::span<RDataRecord_ZBZ> outputs) {
  std::vector<int64_t> ring;
  size_t mask = 0;
  if (!kSmoothed && longest > 0) {
    size_t size = 1;
    while (size < longest + 1) size <<= 1;
    ring.resize(size);
    mask = size - 1;
  }
  for (size_t i = 0; i < count; ++i) {
    const int64_t d = CloseChange(bars, i);
    if (!kSmoothed && !ring.empty()) ring[i & mask] = d;
    RDataRecord_ZBZ& o = outputs[i];
    for (RsiLineState& line : lines) {
      if (line.flat) {
        o.Rsi[line.k] = 50.0;
        continue;
      }
      if constexpr (!kSmoothed) {
        // Rises and falls are split without branches: their signs are random.
        const int64_t rise = std::max<int64_t>(d, 0);
        line.up += rise;
        line.down += rise - d;
        if (i >= line.n) {
          const int64_t old = ring[(i - line.n) & mask];
          const int64_t old_rise = std::max<int64_t>(old, 0);
          line.up -= old_rise;
          line.down -= old_rise - old;
        }
        const int64_t total = line.up + line.down;
        o.Rsi[line.k] = i + 1 >= line.n && total != 0
                            ? static_cast<double>(line.up) / static_cast<double>(total) * 100
                            : 50.0;
      } else {
        const double dd = static_cast<double>(d);
        if (i == 0) {
          line.su = std::max(dd, 0.0);
          line.sa = std::fabs(dd);
        } else {
          line.su += (std::max(dd, 0.0) - line.su) * line.weight;
          line.sa += (std::fabs(dd) - line.sa) * line.weight;
        }
        o.Rsi[line.k] = i + 1 >= line.n && line.sa > 0 ? line.su / line.sa * 100 : 50.0;
      }
    }
  }
}

}  // namespace

void CalculateRSIs(const TDayList& bars, std::span<const int32_t, kRsiLineCount> days,
                   std::span<RDataRecord_ZBZ> outputs, bool smoothed) {
  const size_t count = BarCount(bars, outputs);
  if (count == 0) return;
  std::array<RsiLineState, kRsiLineCount> lines{};
  size_t active = 0;
  size_t longest = 0;
  for (int k = 0; k < kRsiLineCount; ++k) {
    if (days[k] <= 0) continue;
    RsiLineState& line = lines[active++];
    line.k = k;
    line.n = static_cast<size_t>(days[k]);
    line.flat = line.n >= bars.size();
    line.weight = 1.0 / days[k];
    if (!line.flat) longest = std::max(longest, line.n);
  }
  if (active == 0) return;
  const std::span<RsiLineState> used(lines.data(), active);
  if (smoothed) {
    RsiLinesPass<true>(bars, count, used, longest, outputs);
  } else {
    RsiLinesPass<false>(bars, count, used, longest, outputs);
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
  // Exact running sums of the window's closes and of their squares. With c
  // closes, sum of (close - MB)^2 = (c * squares - sum^2) / c: an exact
  // integer over c, so the deviation is rounded once instead of per bar.
  int64_t sum = 0;
  unsigned __int128 squares = 0;
  for (size_t i = 0; i < count; ++i) {
    const int64_t close = Base(bars, i).close;
    sum += close;
    squares += static_cast<uint64_t>(close * close);
    if (i >= n) {
      const int64_t old = Base(bars, i - n).close;
      sum -= old;
      squares -= static_cast<uint64_t>(old * old);
    }
    const uint64_t c = std::min(i + 1, n);
    const double mid = static_cast<double>(sum) / static_cast<double>(c);
    const unsigned __int128 spread =
        squares * c - static_cast<unsigned __int128>(static_cast<__int128>(sum) * sum);
    const double spread_d = static_cast<uint64_t>(spread >> 64) == 0
                                ? static_cast<double>(static_cast<uint64_t>(spread))
                                : static_cast<double>(spread);
    const double cd = static_cast<double>(c);
    const double sd = std::sqrt(spread_d / (cd * cd));
    RDataRecord_ZBZ& o = outputs[i];
    o.BollMid = mid;
    o.BollUp = mid + sd * up;
    o.BollDown = mid - sd * down;
  }
}

namespace {

// The OBV average: (average' * 4 + obv) / 5, its factors worked out once.
constexpr double kObvKeep = 4.0 / 5;
constexpr double kObvTake = 1.0 / 5;

}  // namespace

void CalculateOBV(const TDayList& bars, std::span<RDataRecord_ZBZ> outputs) {
  const size_t count = BarCount(bars, outputs);
  if (count == 0) return;
  // The signed volumes are summed exactly; each bar's OBV is the sum scaled
  // once, so no rounding builds up along the list.
  int64_t volume_sum = Base(bars, 0).volume;
  double average = static_cast<double>(volume_sum) / 10000;
  outputs[0].Obv = average;
  outputs[0].ObvAverage = average;
  for (size_t i = 1; i < count; ++i) {
    const RBaseSection& b = Base(bars, i);
    volume_sum += b.close < b.prev_close ? -b.volume : b.volume;
    const double obv = static_cast<double>(volume_sum) / 10000;
    average = average * kObvKeep + obv * kObvTake;
    outputs[i].Obv = obv;
    outputs[i].ObvAverage = average;
  }
}

void CalculatePriceOBV(const TDayList& bars, std::span<RDataRecord_ZBZ> outputs) {
  const size_t count = BarCount(bars, outputs);
  if (count == 0) return;
  double obv = static_cast<double>(Base(bars, 0).volume) / 10000;
  double average = obv;
  outputs[0].Obv = obv;
  outputs[0].ObvAverage = average;
  for (size_t i = 1; i < count; ++i) {
    const RBaseSection& b = Base(bars, i);
    const double change = (static_cast<double>(b.close) - b.prev_close) / 200;
    obv += static_cast<double>(b.volume) * change / 10000;
    average = average * kObvKeep + obv * kObvTake;
    outputs[i].Obv = obv;
    outputs[i].ObvAverage = average;
  }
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
