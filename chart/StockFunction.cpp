#include "chart/StockFunction.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <type_traits>
#include <vector>

namespace qa {
namespace {

// The bars a function computes: the list's length, cut to the outputs.
template <typename Bars>
size_t BarCount(const Bars& bars, std::span<RDataRecord_ZBZ> outputs) {
  return std::min(bars.size(), outputs.size());
}


int32_t OrDefault(int32_t days, int32_t def) { return days >= 1 ? days : def; }

// The bar fields the passes read, from the day list's records or from flat
// columns. Both give the same integers, so both forms compute the same
// values.
struct RecordInput {
  // How far ahead a pass asks for the day record it reads next: the records
  // lie apart on the heap, one or two lines each, and a pass that waits on
  // each in turn costs several times its arithmetic.
  static constexpr size_t kAhead = 16;
  const TDayList& bars;
  void Ahead(size_t i) const {
    if (i + kAhead < bars.size()) __builtin_prefetch(&bars[i + kAhead]->base);
  }
  int32_t Close(size_t i) const { return Base(bars, i).close; }
  int32_t PrevClose(size_t i) const { return Base(bars, i).prev_close; }
  int32_t High(size_t i) const { return Base(bars, i).high; }
  int32_t Low(size_t i) const { return Base(bars, i).low; }
  int64_t Volume(size_t i) const { return Base(bars, i).volume; }
};

struct ColumnInput {
  explicit ColumnInput(const TBarColumns& c)
      : close(c.close.data()),
        prev_close(c.prev_close.data()),
        high(c.high.data()),
        low(c.low.data()),
        volume(c.volume.data()) {}
  int32_t Close(size_t i) const { return close[i]; }
  int32_t PrevClose(size_t i) const { return prev_close[i]; }
  int32_t High(size_t i) const { return high[i]; }
  int32_t Low(size_t i) const { return low[i]; }
  int64_t Volume(size_t i) const { return volume[i]; }
  void Ahead(size_t) const {}
  const int32_t* close;
  const int32_t* prev_close;
  const int32_t* high;
  const int32_t* low;
  const int64_t* volume;
};

// The input of a pass over a day list or over its columns.
RecordInput InputOf(const TDayList& bars) { return RecordInput{bars}; }
ColumnInput InputOf(const TBarColumns& bars) { return ColumnInput(bars); }

// Division of a 64-bit integer by a divisor fixed for a whole list,
// truncated toward zero exactly as the 64-bit division gives it, without a
// division per value: a multiply by a 64-bit magic number, a shift and a
// sign step (the signed method of Hacker's Delight, section 10-1).
class TruncatingDivider {
 public:
  // d >= 1.
  explicit TruncatingDivider(int64_t d) {
    if (d == 1) return;
    constexpr uint64_t two63 = uint64_t{1} << 63;
    const uint64_t ad = static_cast<uint64_t>(d);
    const uint64_t anc = two63 - 1 - two63 % ad;  // |nc|
    int p = 63;
    uint64_t q1 = two63 / anc, r1 = two63 - q1 * anc;
    uint64_t q2 = two63 / ad, r2 = two63 - q2 * ad;
    uint64_t delta = 0;
    do {
      ++p;
      q1 *= 2;
      r1 *= 2;
      if (r1 >= anc) {
        ++q1;
        r1 -= anc;
      }
      q2 *= 2;
      r2 *= 2;
      if (r2 >= ad) {
        ++q2;
        r2 -= ad;
      }
      delta = ad - r2;
    } while (q1 < delta || (q1 == delta && r1 == 0));
    magic_ = static_cast<int64_t>(q2 + 1);
    add_mask_ = magic_ < 0 ? -1 : 0;  // the magic number overflowed: add n back
    shift_ = p - 64;
  }
  int64_t operator()(int64_t n) const {
    if (magic_ == 0) return n;
    int64_t q = static_cast<int64_t>((static_cast<__int128>(magic_) * n) >> 64);
    q += n & add_mask_;
    q >>= shift_;
    return q + static_cast<int64_t>(static_cast<uint64_t>(q) >> 63);
  }

 private:
  int64_t magic_ = 0;
  int64_t add_mask_ = 0;
  int shift_ = 0;
};

// Moving average of a 64-bit value of bars 0..count-1 (value(i)): the
// running sum over the last `days` bars, truncated toward zero, into
// out[i]. The first days - 1 bars divide by their own count; the rest go
// through one divider.
template <typename Out, typename Value>
void MovingAverage(size_t count, int32_t days, Out* out, Value value) {
  if (days < 1) {
    std::fill(out, out + count, Out{});
    return;
  }
  const size_t n = static_cast<size_t>(days);
  int64_t sum = 0;
  size_t i = 0;
  for (; i < count && i < n; ++i) {
    sum += value(i);
    out[i] = static_cast<Out>(sum / static_cast<int64_t>(i + 1));
  }
  const TruncatingDivider divide(days);
  for (; i < count; ++i) {
    sum += value(i) - value(i - n);
    out[i] = static_cast<Out>(divide(sum));
  }
}

// The ring of the last values of a window of n (n >= 1) bars: a pass over a
// day list reads each bar through its record once and takes the value
// leaving the window from here, not through that bar's record again.
class WindowRing {
 public:
  explicit WindowRing(size_t n) {
    size_t size = 1;
    while (size < n) size <<= 1;
    values_.resize(size);
    mask_ = size - 1;
  }
  // The value put for bar i, while i is one of the last n bars put.
  int64_t operator[](size_t i) const { return values_[i & mask_]; }
  void Put(size_t i, int64_t value) { values_[i & mask_] = value; }

 private:
  std::vector<int64_t> values_;
  size_t mask_ = 0;
};

}  // namespace

namespace {

template <typename Bars>
void CloseMAOf(const Bars& bars, int32_t days, TPriceArray& out) {
  out.resize(bars.size());
  const auto in = InputOf(bars);
  MovingAverage(bars.size(), days, out.data(), [&in](size_t i) {
    in.Ahead(i);
    return int64_t{in.Close(i)};
  });
}

template <typename Bars>
void VolumeMAOf(const Bars& bars, int32_t days, TBargainArray& out) {
  out.resize(bars.size());
  const auto in = InputOf(bars);
  MovingAverage(bars.size(), days, out.data(), [&in](size_t i) {
    in.Ahead(i);
    return in.Volume(i);
  });
}

}  // namespace

void CalculateCloseMA(const TDayList& bars, int32_t days, TPriceArray& out) { CloseMAOf(bars, days, out); }
void CalculateCloseMA(const TBarColumns& bars, int32_t days, TPriceArray& out) { CloseMAOf(bars, days, out); }
void CalculateVolumeMA(const TDayList& bars, int32_t days, TBargainArray& out) { VolumeMAOf(bars, days, out); }
void CalculateVolumeMA(const TBarColumns& bars, int32_t days, TBargainArray& out) { VolumeMAOf(bars, days, out); }

void TakeBarColumns(const TDayList& bars, TBarColumns& out) {
  const size_t n = bars.size();
  out.close.resize(n);
  out.prev_close.resize(n);
  out.high.resize(n);
  out.low.resize(n);
  out.volume.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const RBaseSection& b = Base(bars, i);
    out.close[i] = b.close;
    out.prev_close[i] = b.prev_close;
    out.high[i] = b.high;
    out.low[i] = b.low;
    out.volume[i] = b.volume;
  }
}

void CloseMAKernel(std::span<const int32_t> close, int32_t days, std::span<int32_t> out) {
  const int32_t* c = close.data();
  MovingAverage(std::min(close.size(), out.size()), days, out.data(), [c](size_t i) { return int64_t{c[i]}; });
}

void VolumeMAKernel(std::span<const int64_t> volume, int32_t days, std::span<double> out) {
  const int64_t* v = volume.data();
  MovingAverage(std::min(volume.size(), out.size()), days, out.data(), [v](size_t i) { return v[i]; });
}

void CandleMAKernel(std::span<const int32_t> close, int32_t days, std::span<int32_t> out) {
  const size_t count = std::min(close.size(), out.size());
  if (days <= 0 || count == 0) return;
  const size_t n = static_cast<size_t>(days);
  if (n >= count) {
    std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(count), 0);
    return;
  }
  const int32_t* c = close.data();
  int64_t sum = 0;
  for (size_t k = 0; k + 1 < n; ++k) {
    sum += c[k];
    out[k] = 0;
  }
  const TruncatingDivider divide(days);
  sum += c[n - 1];
  out[n - 1] = static_cast<int32_t>(divide(sum));
  for (size_t k = n; k < count; ++k) {
    sum += c[k] - c[k - n];
    out[k] = static_cast<int32_t>(divide(sum));
  }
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
template <typename In, typename Sink>
void RsvPass(const In& in, size_t count, int32_t days, Sink sink) {
  const size_t n = static_cast<size_t>(days);
  const size_t window = std::min(n, count);
  SlidingExtreme<KeepGreater> highs(n, window);
  SlidingExtreme<KeepLess> lows(n, window);
  for (size_t i = 0; i < count; ++i) {
    in.Ahead(i);
    highs.Push(i, in.High(i));
    lows.Push(i, in.Low(i));
    const int32_t low = lows.Extreme();
    const double range = static_cast<double>(highs.Extreme()) - low;
    sink(i, range < 0.000001 ? 50.0 : (static_cast<double>(in.Close(i)) - low) / range * 100);
  }
}

// RSV, K, D and J of bars 0..count-1 in one pass, each bar handed to
// sink(i, rsv, k, d, j).
template <typename In, typename Sink>
void KdjPass(const In& in, size_t count, int32_t days, int32_t k_days, int32_t d_days, int variant, Sink sink) {
  const double m1 = OrDefault(k_days, 3);
  const double m2 = OrDefault(d_days, 3);
  // K = K' * (M1 - 1) / M1 + RSV / M1, with the factors worked out once.
  const double k_keep = (m1 - 1) / m1, k_take = 1 / m1;
  const double d_keep = (m2 - 1) / m2, d_take = 1 / m2;
  double k = 0;
  double d = 0;
  RsvPass(in, count, OrDefault(days, 9), [&](size_t i, double rsv) {
    if (i == 0) {
      k = d = rsv;
      sink(i, rsv, rsv, rsv, rsv);
      return;
    }
    k = k * k_keep + rsv * k_take;
    d = d * d_keep + k * d_take;
    sink(i, rsv, k, d, variant == 0 ? 3 * d - 2 * k : 3 * k - 2 * d);
  });
}

}  // namespace

namespace {

template <typename Bars>
bool RsvArrayOf(const Bars& bars, int32_t days, TDoubleArray& out) {
  out.clear();
  if (bars.size() == 0 || days < 1) return false;
  out.resize(bars.size());
  double* values = out.data();
  RsvPass(InputOf(bars), bars.size(), days, [values](size_t i, double rsv) { values[i] = rsv; });
  return true;
}

template <typename Bars>
void RsvOf(const Bars& bars, int32_t days, std::span<RDataRecord_ZBZ> outputs) {
  const size_t count = BarCount(bars, outputs);
  if (count == 0 || days < 1) return;
  RsvPass(InputOf(bars), count, days, [outputs](size_t i, double rsv) { outputs[i].Rsv = rsv; });
}

template <typename Bars>
void KdjOf(const Bars& bars, int32_t days, int32_t k_days, int32_t d_days, std::span<RDataRecord_ZBZ> outputs,
           int variant) {
  const size_t count = BarCount(bars, outputs);
  if (count == 0) return;
  KdjPass(InputOf(bars), count, days, k_days, d_days, variant,
          [outputs](size_t i, double rsv, double k, double d, double j) {
            RDataRecord_ZBZ& o = outputs[i];
            o.Rsv = rsv;
            o.KdjK = k;
            o.KdjD = d;
            o.KdjJ = j;
          });
}

}  // namespace

bool CalculateRSVArray(const TDayList& bars, int32_t days, TDoubleArray& out) {
  return RsvArrayOf(bars, days, out);
}
bool CalculateRSVArray(const TBarColumns& bars, int32_t days, TDoubleArray& out) {
  return RsvArrayOf(bars, days, out);
}

void CalculateRSV(const TDayList& bars, int32_t days, std::span<RDataRecord_ZBZ> outputs) {
  RsvOf(bars, days, outputs);
}
void CalculateRSV(const TBarColumns& bars, int32_t days, std::span<RDataRecord_ZBZ> outputs) {
  RsvOf(bars, days, outputs);
}

void RsvKernel(const TBarColumns& bars, int32_t days, std::span<double> out) {
  const size_t count = std::min(bars.size(), out.size());
  if (count == 0 || days < 1) return;
  double* values = out.data();
  RsvPass(ColumnInput(bars), count, days, [values](size_t i, double rsv) { values[i] = rsv; });
}

void CalculateKDJ(const TDayList& bars, int32_t days, int32_t k_days, int32_t d_days,
                  std::span<RDataRecord_ZBZ> outputs, int variant) {
  KdjOf(bars, days, k_days, d_days, outputs, variant);
}
void CalculateKDJ(const TBarColumns& bars, int32_t days, int32_t k_days, int32_t d_days,
                  std::span<RDataRecord_ZBZ> outputs, int variant) {
  KdjOf(bars, days, k_days, d_days, outputs, variant);
}

void KdjKernel(const TBarColumns& bars, int32_t days, int32_t k_days, int32_t d_days, int variant,
               const TKdjLines& out) {
  const size_t count = std::min(bars.size(), out.k.size());
  if (count == 0) return;
  double* rsv_out = out.rsv.data();
  double* k_out = out.k.data();
  double* d_out = out.d.data();
  double* j_out = out.j.data();
  KdjPass(ColumnInput(bars), count, days, k_days, d_days, variant,
          [=](size_t i, double rsv, double k, double d, double j) {
            rsv_out[i] = rsv;
            k_out[i] = k;
            d_out[i] = d;
            j_out[i] = j;
          });
}

namespace {

// MACD of bars 0..count-1 (count >= 1), each bar handed to
// store(i, dif, dea); bar 0 gets 0, 0.
template <typename In, typename Store>
void MacdPass(const In& in, size_t count, int32_t fast, int32_t slow, int32_t dea_days, Store store) {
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
  double ema_fast = in.Close(0);
  double ema_slow = ema_fast;
  double dea = 0;
  store(0, 0.0, 0.0);
  // Two bars per step: the second bar's averages come from the first's
  // predecessors (previous * keep^2 + the two bars' terms), so each chain of
  // dependent multiply-adds is half as long.
  const double f2 = f.keep * f.keep, s2 = s.keep * s.keep, m2 = m.keep * m.keep;
  size_t i = 1;
  for (; i + 1 < count; i += 2) {
    in.Ahead(i);
    in.Ahead(i + 1);
    const double c1 = in.Close(i);
    const double c2 = in.Close(i + 1);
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
    const double close = in.Close(i);
    ema_fast = close * f.take + ema_fast * f.keep;
    ema_slow = close * s.take + ema_slow * s.keep;
    const double dif = ema_fast - ema_slow;
    dea = dif * m.take + dea * m.keep;
    store(i, dif, dea);
  }
}

}  // namespace

namespace {

template <typename Bars>
void MacdOf(const Bars& bars, int32_t fast, int32_t slow, int32_t dea_days, std::span<RDataRecord_ZBZ> outputs) {
  const size_t count = BarCount(bars, outputs);
  if (count == 0) return;
  MacdPass(InputOf(bars), count, fast, slow, dea_days, [outputs](size_t i, double dif, double dea) {
    RDataRecord_ZBZ& o = outputs[i];
    o.MacdDif = dif;
    o.MacdDea = dea;
    o.MacdBar = (dif - dea) * 2;
  });
}

}  // namespace

void CalculateMACD(const TDayList& bars, int32_t fast, int32_t slow, int32_t dea_days,
                   std::span<RDataRecord_ZBZ> outputs) {
  MacdOf(bars, fast, slow, dea_days, outputs);
}
void CalculateMACD(const TBarColumns& bars, int32_t fast, int32_t slow, int32_t dea_days,
                   std::span<RDataRecord_ZBZ> outputs) {
  MacdOf(bars, fast, slow, dea_days, outputs);
}

void MacdKernel(std::span<const int32_t> close, int32_t fast, int32_t slow, int32_t dea_days,
                const TMacdLines& out) {
  const size_t count = std::min(close.size(), out.dif.size());
  if (count == 0) return;
  double* dif_out = out.dif.data();
  double* dea_out = out.dea.data();
  double* bar_out = out.bar.data();
  const int32_t* c = close.data();
  struct CloseOnly {
    const int32_t* close;
    int32_t Close(size_t i) const { return close[i]; }
    void Ahead(size_t) const {}
  };
  MacdPass(CloseOnly{c}, count, fast, slow, dea_days, [=](size_t i, double dif, double dea) {
    dif_out[i] = dif;
    dea_out[i] = dea;
    bar_out[i] = (dif - dea) * 2;
  });
}

namespace {

// One RSI line over bars 0..count-1 into sink(i, value); `all_bars` is the
// length of the whole list (every value is 50 when days reaches it).
template <typename In, typename Sink>
void RsiPass(const In& in, size_t count, size_t all_bars, int32_t days, bool smoothed, Sink sink) {
  const size_t n = static_cast<size_t>(days);
  if (n >= all_bars) {
    for (size_t i = 0; i < count; ++i) sink(i, 50.0);
    return;
  }
  auto change = [&in](size_t i) { return static_cast<int64_t>(in.Close(i)) - in.PrevClose(i); };
  if (!smoothed) {
    int64_t up = 0;
    int64_t down = 0;
    // Rises and falls are split without branches: their signs are random.
    size_t i = 0;
    auto value = [&](size_t bar) {
      sink(bar, bar + 1 >= n && up + down != 0
                    ? static_cast<double>(up) / static_cast<double>(up + down) * 100
                    : 50.0);
    };
    for (; i < count && i < n; ++i) {
      const int64_t d = change(i);
      const int64_t rise = std::max<int64_t>(d, 0);
      up += rise;
      down += rise - d;
      value(i);
    }
    for (; i < count; ++i) {
      in.Ahead(i);
      const int64_t d = change(i);
      const int64_t rise = std::max<int64_t>(d, 0);
      const int64_t old = change(i - n);
      const int64_t old_rise = std::max<int64_t>(old, 0);
      up += rise - old_rise;
      down += (rise - d) - (old_rise - old);
      value(i);
    }
    return;
  }
  // Moving averages with weight 1 / days: x' + (x - x') / days.
  const double weight = 1.0 / days;
  double up = 0;
  double abs = 0;
  for (size_t i = 0; i < count; ++i) {
    in.Ahead(i);
    const double d = static_cast<double>(change(i));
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

namespace {

template <typename Bars>
bool RsiLineOf(const Bars& bars, int32_t days, TDoubleArray& out, bool smoothed) {
  if (bars.size() == 0 || days <= 0) return false;
  out.resize(bars.size());
  double* values = out.data();
  RsiPass(InputOf(bars), bars.size(), bars.size(), days, smoothed, [values](size_t i, double v) { values[i] = v; });
  return true;
}

}  // namespace

bool CalculateRSILine(const TDayList& bars, int32_t days, TDoubleArray& out, bool smoothed) {
  return RsiLineOf(bars, days, out, smoothed);
}
bool CalculateRSILine(const TBarColumns& bars, int32_t days, TDoubleArray& out, bool smoothed) {
  return RsiLineOf(bars, days, out, smoothed);
}

void RsiKernel(const TBarColumns& bars, int32_t days, bool smoothed, std::span<double> out) {
  const size_t count = std::min(bars.size(), out.size());
  if (count == 0 || days <= 0) return;
  double* values = out.data();
  RsiPass(ColumnInput(bars), count, bars.size(), days, smoothed, [values](size_t i, double v) { values[i] = v; });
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

// Every line in one pass: each bar's change is read once and each bar's
// values stored together (a record's lines share a cache line). The plain
// form keeps the changes of the longest window in a ring. store(i, k, value)
// takes line k's value of bar i.
//
// Lines is a std::array of a fixed count (the usual one to three lines: the
// loop over them unrolls and the states stay in registers; through memory,
// each bar's sums would wait on a store and a load) or a span of any count.
template <bool kSmoothed, typename In, typename Lines, typename Store>
void RsiLinesPass(const In& in, size_t count, Lines& lines, size_t longest, Store store) {
  std::vector<int64_t> ring;
  size_t mask = 0;
  if (!kSmoothed && longest > 0) {
    size_t size = 1;
    while (size < longest + 1) size <<= 1;
    ring.resize(size);
    mask = size - 1;
  }
  for (size_t i = 0; i < count; ++i) {
    in.Ahead(i);
    const int64_t d = static_cast<int64_t>(in.Close(i)) - in.PrevClose(i);
    if (!kSmoothed && !ring.empty()) ring[i & mask] = d;
    for (RsiLineState& line : lines) {
      if (line.flat) {
        store(i, line.k, 50.0);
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
        store(i, line.k,
              i + 1 >= line.n && total != 0 ? static_cast<double>(line.up) / static_cast<double>(total) * 100
                                            : 50.0);
      } else {
        const double dd = static_cast<double>(d);
        if (i == 0) {
          line.su = std::max(dd, 0.0);
          line.sa = std::fabs(dd);
        } else {
          line.su += (std::max(dd, 0.0) - line.su) * line.weight;
          line.sa += (std::fabs(dd) - line.sa) * line.weight;
        }
        store(i, line.k, i + 1 >= line.n && line.sa > 0 ? line.su / line.sa * 100 : 50.0);
      }
    }
  }
}

// The lines of `days` with a day count (and, when `has_line` says so, an
// output); false when there is none.
template <typename Has>
bool RsiLineStates(std::span<const int32_t, kRsiLineCount> days, size_t all_bars, Has has_line,
                   std::array<RsiLineState, kRsiLineCount>& lines, std::span<RsiLineState>& used,
                   size_t& longest) {
  size_t active = 0;
  longest = 0;
  for (int k = 0; k < kRsiLineCount; ++k) {
    if (days[k] <= 0 || !has_line(k)) continue;
    RsiLineState& line = lines[active++];
    line.k = k;
    line.n = static_cast<size_t>(days[k]);
    line.flat = line.n >= all_bars;
    line.weight = 1.0 / days[k];
    if (!line.flat) longest = std::max(longest, line.n);
  }
  used = std::span<RsiLineState>(lines.data(), active);
  return active > 0;
}

// The pass over a local copy of exactly N line states.
template <size_t N, bool kSmoothed, typename In, typename Store>
void RsiFixedLinesPass(const In& in, size_t count, std::span<const RsiLineState> used, size_t longest,
                       Store store) {
  std::array<RsiLineState, N> local;
  std::copy_n(used.begin(), N, local.begin());
  RsiLinesPass<kSmoothed>(in, count, local, longest, store);
}

template <bool kSmoothed, typename In, typename Store>
void RsiLinesOfCount(const In& in, size_t count, std::span<RsiLineState> used, size_t longest, Store store) {
  switch (used.size()) {
    case 1: RsiFixedLinesPass<1, kSmoothed>(in, count, used, longest, store); break;
    case 2: RsiFixedLinesPass<2, kSmoothed>(in, count, used, longest, store); break;
    case 3: RsiFixedLinesPass<3, kSmoothed>(in, count, used, longest, store); break;
    default: RsiLinesPass<kSmoothed>(in, count, used, longest, store); break;
  }
}

template <typename In, typename Has, typename Store>
void RsiLines(const In& in, size_t count, size_t all_bars, std::span<const int32_t, kRsiLineCount> days,
              bool smoothed, Has has_line, Store store) {
  std::array<RsiLineState, kRsiLineCount> lines{};
  std::span<RsiLineState> used;
  size_t longest = 0;
  if (!RsiLineStates(days, all_bars, has_line, lines, used, longest)) return;
  if (smoothed) {
    RsiLinesOfCount<true>(in, count, used, longest, store);
  } else {
    RsiLinesOfCount<false>(in, count, used, longest, store);
  }
}

}  // namespace

namespace {

template <typename Bars>
void RsisOf(const Bars& bars, std::span<const int32_t, kRsiLineCount> days, std::span<RDataRecord_ZBZ> outputs,
            bool smoothed) {
  const size_t count = BarCount(bars, outputs);
  if (count == 0) return;
  RsiLines(InputOf(bars), count, bars.size(), days, smoothed, [](int) { return true; },
           [outputs](size_t i, int k, double v) { outputs[i].Rsi[k] = v; });
}

}  // namespace

void CalculateRSIs(const TDayList& bars, std::span<const int32_t, kRsiLineCount> days,
                   std::span<RDataRecord_ZBZ> outputs, bool smoothed) {
  RsisOf(bars, days, outputs, smoothed);
}
void CalculateRSIs(const TBarColumns& bars, std::span<const int32_t, kRsiLineCount> days,
                   std::span<RDataRecord_ZBZ> outputs, bool smoothed) {
  RsisOf(bars, days, outputs, smoothed);
}

void RsiLinesKernel(const TBarColumns& bars, std::span<const int32_t, kRsiLineCount> days, bool smoothed,
                    std::span<const std::span<double>, kRsiLineCount> out) {
  size_t count = bars.size();
  for (int k = 0; k < kRsiLineCount; ++k) {
    if (days[k] > 0 && !out[k].empty()) count = std::min(count, out[k].size());
  }
  if (count == 0) return;
  std::array<double*, kRsiLineCount> lines{};
  for (int k = 0; k < kRsiLineCount; ++k) lines[k] = out[k].data();
  RsiLines(ColumnInput(bars), count, bars.size(), days, smoothed, [&out](int k) { return !out[k].empty(); },
           [&lines](size_t i, int k, double v) { lines[k][i] = v; });
}

void CalculateRSIArrays(const TDayList& bars, std::span<const int32_t> days, int32_t high_index,
                        bool raw, bool smoothed, TDoubleArrays& out) {
  out.assign(static_cast<size_t>(std::max(high_index + 1, 0)), TDoubleArray{});
  const size_t lines = std::min(out.size(), days.size());
  for (size_t k = 0; k < lines; ++k) {
    (void)CalculateRSIArray(bars, days[k], out[k], raw, smoothed);
  }
}

namespace {

// BOLL of bars 0..count-1 into store(i, mid, up, down). Exact running sums
// of the window's closes and of their squares in Wide (64 bits when the
// closes are small enough for the window, else 128). With c closes, sum of
// (close - MB)^2 = (c * squares - sum^2) / c: an exact integer over c, so
// the deviation is rounded once instead of per bar.
//
// With a `limit` (64-bit sums only), the pass stops at the first close
// whose magnitude is above it and returns false; the caller then runs the
// 128-bit pass over all bars.
template <typename Wide, typename In, typename Store>
bool BollPass(const In& in, size_t count, size_t n, double up, double down, Store store,
              uint64_t limit = UINT64_MAX) {
  int64_t sum = 0;
  Wide squares = 0;
  // Over a day list, the close leaving the window comes from a ring.
  constexpr bool kRing = std::is_same_v<In, RecordInput>;
  std::optional<WindowRing> ring;
  if constexpr (kRing) ring.emplace(std::min(n, count));
  for (size_t i = 0; i < count; ++i) {
    in.Ahead(i);
    const int64_t close = in.Close(i);
    if (static_cast<uint64_t>(close < 0 ? -close : close) > limit) [[unlikely]] return false;
    sum += close;
    squares += static_cast<uint64_t>(close * close);
    if (i >= n) {
      int64_t old;
      if constexpr (kRing) {
        old = (*ring)[i - n];
      } else {
        old = in.Close(i - n);
      }
      sum -= old;
      squares -= static_cast<uint64_t>(old * old);
    }
    const uint64_t c = std::min(i + 1, n);
    const double mid = static_cast<double>(sum) / static_cast<double>(c);
    const Wide spread = squares * c - static_cast<Wide>(sum) * static_cast<Wide>(sum);
    double spread_d;
    if constexpr (sizeof(Wide) == sizeof(uint64_t)) {
      spread_d = static_cast<double>(spread);
    } else {
      spread_d = static_cast<uint64_t>(spread >> 64) == 0 ? static_cast<double>(static_cast<uint64_t>(spread))
                                                          : static_cast<double>(spread);
    }
    const double cd = static_cast<double>(c);
    const double sd = std::sqrt(spread_d / (cd * cd));
    if constexpr (kRing) ring->Put(i, close);
    store(i, mid, mid + sd * up, mid - sd * down);
  }
  return true;
}

// The largest |close| for which the 64-bit sums of BollPass are exact: c *
// squares and sum^2 stay below 2^64 while the largest |close| times the
// window (n, or fewer bars) is below 2^32.
uint64_t BollLimit64(size_t n, size_t count) {
  const uint64_t window = std::max<uint64_t>(1, std::min<uint64_t>(n, count));
  return ((uint64_t{1} << 32) - 1) / window;
}

template <typename Bars>
void BollOf(const Bars& bars, int32_t days, double up, double down, std::span<RDataRecord_ZBZ> outputs) {
  const size_t count = BarCount(bars, outputs);
  const size_t n = static_cast<size_t>(OrDefault(days, 20));
  const auto store = [outputs](size_t i, double mid, double upper, double lower) {
    RDataRecord_ZBZ& o = outputs[i];
    o.BollMid = mid;
    o.BollUp = upper;
    o.BollDown = lower;
  };
  // 64-bit sums while the closes allow (the values are the same), else all
  // bars again with 128-bit sums.
  const auto in = InputOf(bars);
  if (!BollPass<uint64_t>(in, count, n, up, down, store, BollLimit64(n, count))) {
    (void)BollPass<unsigned __int128>(in, count, n, up, down, store);
  }
}

}  // namespace

void CalculateBoll(const TDayList& bars, int32_t days, double up, double down,
                   std::span<RDataRecord_ZBZ> outputs) {
  BollOf(bars, days, up, down, outputs);
}
void CalculateBoll(const TBarColumns& bars, int32_t days, double up, double down,
                   std::span<RDataRecord_ZBZ> outputs) {
  BollOf(bars, days, up, down, outputs);
}

void BollKernel(std::span<const int32_t> close, int32_t days, double up, double down, const TBollLines& out) {
  const size_t count = std::min(close.size(), out.mid.size());
  if (count == 0) return;
  const size_t n = static_cast<size_t>(OrDefault(days, 20));
  double* mid_out = out.mid.data();
  double* up_out = out.up.data();
  double* down_out = out.down.data();
  auto store = [=](size_t i, double mid, double upper, double lower) {
    mid_out[i] = mid;
    up_out[i] = upper;
    down_out[i] = lower;
  };
  struct CloseOnly {
    const int32_t* close;
    int32_t Close(size_t i) const { return close[i]; }
    void Ahead(size_t) const {}
  };
  if (!BollPass<uint64_t>(CloseOnly{close.data()}, count, n, up, down, store, BollLimit64(n, count))) {
    (void)BollPass<unsigned __int128>(CloseOnly{close.data()}, count, n, up, down, store);
  }
}

namespace {

// The OBV average: (average' * 4 + obv) / 5, its factors worked out once.
constexpr double kObvKeep = 4.0 / 5;
constexpr double kObvTake = 1.0 / 5;

// OBV of bars 0..count-1 (count >= 1) into store(i, obv, average). The
// signed volumes are summed exactly; each bar's OBV is the sum scaled once,
// so no rounding builds up along the list.
template <typename In, typename Store>
void ObvPass(const In& in, size_t count, Store store) {
  int64_t volume_sum = in.Volume(0);
  double average = static_cast<double>(volume_sum) / 10000;
  store(0, average, average);
  for (size_t i = 1; i < count; ++i) {
    in.Ahead(i);
    volume_sum += in.Close(i) < in.PrevClose(i) ? -in.Volume(i) : in.Volume(i);
    const double obv = static_cast<double>(volume_sum) / 10000;
    average = average * kObvKeep + obv * kObvTake;
    store(i, obv, average);
  }
}

}  // namespace

namespace {

template <typename Bars>
void ObvOf(const Bars& bars, std::span<RDataRecord_ZBZ> outputs) {
  const size_t count = BarCount(bars, outputs);
  if (count == 0) return;
  ObvPass(InputOf(bars), count, [outputs](size_t i, double obv, double average) {
    outputs[i].Obv = obv;
    outputs[i].ObvAverage = average;
  });
}

}  // namespace

void CalculateOBV(const TDayList& bars, std::span<RDataRecord_ZBZ> outputs) { ObvOf(bars, outputs); }
void CalculateOBV(const TBarColumns& bars, std::span<RDataRecord_ZBZ> outputs) { ObvOf(bars, outputs); }

void ObvKernel(const TBarColumns& bars, const TObvLines& out) {
  const size_t count = std::min(bars.size(), out.obv.size());
  if (count == 0) return;
  double* obv_out = out.obv.data();
  double* average_out = out.average.data();
  ObvPass(ColumnInput(bars), count, [=](size_t i, double obv, double average) {
    obv_out[i] = obv;
    average_out[i] = average;
  });
}

namespace {

// The price OBV of bars 0..count-1 (count >= 1) into store(i, obv, average).
template <typename In, typename Store>
void PriceObvPass(const In& in, size_t count, Store store) {
  double obv = static_cast<double>(in.Volume(0)) / 10000;
  double average = obv;
  store(0, obv, average);
  for (size_t i = 1; i < count; ++i) {
    in.Ahead(i);
    const double change = (static_cast<double>(in.Close(i)) - in.PrevClose(i)) / 200;
    obv += static_cast<double>(in.Volume(i)) * change / 10000;
    average = average * kObvKeep + obv * kObvTake;
    store(i, obv, average);
  }
}

}  // namespace

namespace {

template <typename Bars>
void PriceObvOf(const Bars& bars, std::span<RDataRecord_ZBZ> outputs) {
  const size_t count = BarCount(bars, outputs);
  if (count == 0) return;
  PriceObvPass(InputOf(bars), count, [outputs](size_t i, double obv, double average) {
    outputs[i].Obv = obv;
    outputs[i].ObvAverage = average;
  });
}

}  // namespace

void CalculatePriceOBV(const TDayList& bars, std::span<RDataRecord_ZBZ> outputs) { PriceObvOf(bars, outputs); }
void CalculatePriceOBV(const TBarColumns& bars, std::span<RDataRecord_ZBZ> outputs) { PriceObvOf(bars, outputs); }

void PriceObvKernel(const TBarColumns& bars, const TObvLines& out) {
  const size_t count = std::min(bars.size(), out.obv.size());
  if (count == 0) return;
  double* obv_out = out.obv.data();
  double* average_out = out.average.data();
  PriceObvPass(ColumnInput(bars), count, [=](size_t i, double obv, double average) {
    obv_out[i] = obv;
    average_out[i] = average;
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
