// Indicator math over 10,000 bars. The kernels (flat columns of the bars in,
// flat arrays out) beside their floors: each indicator's formula in a plain
// single pass over the same flat columns into the same flat arrays, which is
// what the same arithmetic costs at best. Then the list forms the panes call
// (day list in, 640-byte output records out), all of them in one pane-like
// pass, and what walking the list and storing into the records cost alone.
#include "chart/StockFunction.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <ctime>
#include <memory>
#include <random>
#include <vector>

#include "bench/RandomWalkBars.h"
#include "chart/ChartLibrary.h"
#include "chart/IndicatorArrays.h"
#include "chart/OutputRecord.h"

namespace qa {
namespace {

using bench::kBars;
const TDayList& Bars() { return bench::RandomWalkBars(); }

TOutputList& Outputs() {
  static TOutputList out(kBars, RDataRecord_ZBZ{});
  return out;
}

void BM_FloorSumCloses(benchmark::State& state) {
  const TDayList& bars = Bars();
  for (auto _ : state) {
    int64_t sum = 0;
    for (const auto& b : bars) sum += b->base.close;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_FloorSumCloses);

// The same over the volumes: the floor of OBV, whose core is a volume sum.
void BM_FloorSumVolumes(benchmark::State& state) {
  const TDayList& bars = Bars();
  for (auto _ : state) {
    int64_t sum = 0;
    for (const auto& b : bars) sum += b->base.volume;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_FloorSumVolumes);

// ---- floors: the formulas on plain arrays ----

// The flat columns every kernel and floor reads, taken once.
const TBarColumns& Plain() {
  static const TBarColumns columns = [] {
    TBarColumns c;
    TakeBarColumns(Bars(), c);
    return c;
  }();
  return columns;
}

// Plain result arrays, one per output line.
std::array<std::vector<double>, 4>& PlainOut() {
  static std::array<std::vector<double>, 4> out = {std::vector<double>(kBars), std::vector<double>(kBars),
                                                   std::vector<double>(kBars), std::vector<double>(kBars)};
  return out;
}

// SMA 30: a running sum of the closes and one multiply a bar.
void BM_FloorSmaPlain(benchmark::State& state) {
  const TBarColumns& p = Plain();
  auto& out = PlainOut();
  constexpr int n = 30;
  const double inverse = 1.0 / n;
  for (auto _ : state) {
    int64_t sum = 0;
    int i = 0;
    for (; i < n; ++i) {
      sum += p.close[i];
      out[0][i] = double(sum) / (i + 1);
    }
    for (; i < kBars; ++i) {
      sum += p.close[i] - p.close[i - n];
      out[0][i] = double(sum) * inverse;
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_FloorSmaPlain);

// SMA 30 with the kernels' own result: a running sum and the sum divided
// by 30 truncating toward zero, the divisor a constant the compiler turns
// into a multiply (what the kernels' divider does for any day count). The
// plain floor above rounds a double instead: other values, a cheaper step.
// Checked once against the kernels; a difference skips the floor.
template <typename Out, typename In>
void SmaTruncating(const std::vector<In>& in, std::vector<Out>& out) {
  constexpr int n = 30;
  int64_t sum = 0;
  int i = 0;
  for (; i < n; ++i) {
    sum += in[i];
    out[i] = static_cast<Out>(sum / (i + 1));
  }
  for (; i < kBars; ++i) {
    sum += int64_t{in[i]} - in[i - n];
    out[i] = static_cast<Out>(sum / n);
  }
}

void BM_FloorSmaTruncating(benchmark::State& state) {
  const TBarColumns& p = Plain();
  const bool volumes = state.range(0) != 0;
  std::vector<int32_t> prices(kBars), kernel_prices(kBars);
  std::vector<double> amounts(kBars), kernel_amounts(kBars);
  if (volumes) {
    SmaTruncating(p.volume, amounts);
    VolumeMAKernel(p.volume, 30, kernel_amounts);
    if (amounts != kernel_amounts) state.SkipWithError("floor differs from VolumeMAKernel");
  } else {
    SmaTruncating(p.close, prices);
    CloseMAKernel(p.close, 30, kernel_prices);
    if (prices != kernel_prices) state.SkipWithError("floor differs from CloseMAKernel");
  }
  for (auto _ : state) {
    if (volumes) {
      SmaTruncating(p.volume, amounts);
      benchmark::DoNotOptimize(amounts.data());
    } else {
      SmaTruncating(p.close, prices);
      benchmark::DoNotOptimize(prices.data());
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_FloorSmaTruncating)->ArgName("volumes")->Arg(0)->Arg(1);

// MACD: three divide-free exponential averages.
void BM_FloorMacdPlain(benchmark::State& state) {
  const TBarColumns& p = Plain();
  auto& out = PlainOut();
  const double ft = 2.0 / 13, fk = 11.0 / 13, st = 2.0 / 27, sk = 25.0 / 27, mt = 2.0 / 10, mk = 8.0 / 10;
  for (auto _ : state) {
    double ef = p.close[0], es = ef, dea = 0;
    for (int i = 1; i < kBars; ++i) {
      const double c = p.close[i];
      ef = c * ft + ef * fk;
      es = c * st + es * sk;
      const double dif = ef - es;
      dea = dif * mt + dea * mk;
      out[0][i] = dif;
      out[1][i] = dea;
      out[2][i] = (dif - dea) * 2;
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_FloorMacdPlain);

// The same averages two bars per step, as the library computes them
// (previous * keep^2 + the two bars' terms: half as long a chain).
void BM_FloorMacdPlainPaired(benchmark::State& state) {
  const TBarColumns& p = Plain();
  auto& out = PlainOut();
  const double ft = 2.0 / 13, fk = 11.0 / 13, st = 2.0 / 27, sk = 25.0 / 27, mt = 2.0 / 10, mk = 8.0 / 10;
  const double fk2 = fk * fk, sk2 = sk * sk, mk2 = mk * mk;
  for (auto _ : state) {
    double ef = p.close[0], es = ef, dea = 0;
    int i = 1;
    for (; i + 1 < kBars; i += 2) {
      const double c1 = p.close[i], c2 = p.close[i + 1];
      const double tf1 = c1 * ft, ts1 = c1 * st;
      const double f1 = tf1 + ef * fk, s1 = ts1 + es * sk;
      ef = (c2 * ft + tf1 * fk) + ef * fk2;
      es = (c2 * st + ts1 * sk) + es * sk2;
      const double dif1 = f1 - s1, dif2 = ef - es;
      const double tm1 = dif1 * mt;
      const double dea1 = tm1 + dea * mk;
      dea = (dif2 * mt + tm1 * mk) + dea * mk2;
      out[0][i] = dif1;
      out[1][i] = dea1;
      out[2][i] = (dif1 - dea1) * 2;
      out[0][i + 1] = dif2;
      out[1][i + 1] = dea;
      out[2][i + 1] = (dif2 - dea) * 2;
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_FloorMacdPlainPaired);

// KDJ: a 9-bar sliding high/low (monotonic queues of values and indices
// in small rings) and two divide-free averages.
void BM_FloorKdjPlain(benchmark::State& state) {
  const TBarColumns& p = Plain();
  auto& out = PlainOut();
  constexpr int n = 9;
  const double keep = 2.0 / 3, take = 1.0 / 3;
  struct Entry {
    int32_t value;
    int index;
  };
  for (auto _ : state) {
    Entry hq[16], lq[16];
    unsigned hh = 0, ht = 0, lh = 0, lt = 0;
    double k = 50, d = 50;
    for (int i = 0; i < kBars; ++i) {
      const int32_t high = p.high[i], low = p.low[i];
      if (hh != ht && hq[hh & 15].index + n <= i) ++hh;
      while (hh != ht && hq[(ht - 1) & 15].value <= high) --ht;
      hq[ht++ & 15] = {high, i};
      if (lh != lt && lq[lh & 15].index + n <= i) ++lh;
      while (lh != lt && lq[(lt - 1) & 15].value >= low) --lt;
      lq[lt++ & 15] = {low, i};
      const double lowest = lq[lh & 15].value;
      const double range = hq[hh & 15].value - lowest;
      const double rsv = range < 0.000001 ? 50.0 : (p.close[i] - lowest) / range * 100;
      k = k * keep + rsv * take;
      d = d * keep + k * take;
      out[0][i] = rsv;
      out[1][i] = k;
      out[2][i] = d;
      out[3][i] = 3 * d - 2 * k;
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_FloorKdjPlain);

// RSI 6, 12, 24 (plain form): running sums of rises and falls per line.
void BM_FloorRsiPlain(benchmark::State& state) {
  const TBarColumns& p = Plain();
  auto& out = PlainOut();
  const int days[3] = {6, 12, 24};
  for (auto _ : state) {
    for (int k = 0; k < 3; ++k) {
      const int n = days[k];
      int64_t up = 0, down = 0;
      double* o = out[k].data();
      for (int i = 0; i < kBars; ++i) {
        const int64_t d = int64_t{p.close[i]} - p.prev_close[i];
        const int64_t rise = std::max<int64_t>(d, 0);
        up += rise;
        down += rise - d;
        if (i >= n) {
          const int64_t old = int64_t{p.close[i - n]} - p.prev_close[i - n];
          const int64_t old_rise = std::max<int64_t>(old, 0);
          up -= old_rise;
          down -= old_rise - old;
        }
        o[i] = i + 1 >= n && up + down != 0 ? double(up) / double(up + down) * 100 : 50.0;
      }
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_FloorRsiPlain);

// RSI 6, 12, 24 (smoothed form): per line the averages of the rises and
// of |change| with weight 1 / days, one division a bar and line: the same
// formula as the list form, each line's chain in registers.
void BM_FloorRsiSmoothedPlain(benchmark::State& state) {
  const TBarColumns& p = Plain();
  auto& out = PlainOut();
  for (auto _ : state) {
    double su[3] = {}, sa[3] = {};
    const double w[3] = {1.0 / 6, 1.0 / 12, 1.0 / 24};
    const size_t n[3] = {6, 12, 24};
    double* o[3] = {out[0].data(), out[1].data(), out[2].data()};
    for (int i = 0; i < kBars; ++i) {
      const double d = static_cast<double>(int64_t{p.close[i]} - p.prev_close[i]);
      for (int k = 0; k < 3; ++k) {
        if (i == 0) {
          su[k] = std::max(d, 0.0);
          sa[k] = std::fabs(d);
        } else {
          su[k] += (std::max(d, 0.0) - su[k]) * w[k];
          sa[k] += (std::fabs(d) - sa[k]) * w[k];
        }
        o[k][i] = static_cast<size_t>(i) + 1 >= n[k] && sa[k] > 0 ? su[k] / sa[k] * 100 : 50.0;
      }
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_FloorRsiSmoothedPlain);

// BOLL 20: running 64-bit sums of the closes and their squares.
void BM_FloorBollPlain(benchmark::State& state) {
  const TBarColumns& p = Plain();
  auto& out = PlainOut();
  constexpr int n = 20;
  for (auto _ : state) {
    int64_t sum = 0, squares = 0;
    for (int i = 0; i < kBars; ++i) {
      const int64_t c = p.close[i];
      sum += c;
      squares += c * c;
      if (i >= n) {
        const int64_t old = p.close[i - n];
        sum -= old;
        squares -= old * old;
      }
      const int64_t count = std::min(i + 1, n);
      const double mid = double(sum) / double(count);
      const double sd = std::sqrt(double(squares * count - sum * sum) / double(count * count));
      out[0][i] = mid;
      out[1][i] = mid + sd * 2;
      out[2][i] = mid - sd * 2;
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_FloorBollPlain);

// OBV's core: one pass summing the signed volumes into a flat array.
void BM_FloorObvPlain(benchmark::State& state) {
  const TBarColumns& p = Plain();
  auto& out = PlainOut();
  for (auto _ : state) {
    int64_t sum = 0;
    for (int i = 0; i < kBars; ++i) {
      sum += p.close[i] < p.prev_close[i] ? -p.volume[i] : p.volume[i];
      out[0][i] = double(sum);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_FloorObvPlain);

// OBV with its average, the list form's formula: the signed volumes summed
// exactly, each bar's sum divided by 10000, and the average (average * 4/5
// + OBV / 5), a multiply and an add that the next bar waits on.
void BM_FloorObvAveragePlain(benchmark::State& state) {
  const TBarColumns& p = Plain();
  auto& out = PlainOut();
  for (auto _ : state) {
    int64_t sum = p.volume[0];
    double average = double(sum) / 10000;
    out[0][0] = out[1][0] = average;
    for (int i = 1; i < kBars; ++i) {
      sum += p.close[i] < p.prev_close[i] ? -p.volume[i] : p.volume[i];
      const double obv = double(sum) / 10000;
      average = average * (4.0 / 5) + obv * (1.0 / 5);
      out[0][i] = obv;
      out[1][i] = average;
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_FloorObvAveragePlain);

// What the output records' layout costs alone: three doubles stored into
// every 640-byte record of the list the indicators write (one cache line
// fetched per bar), the closes read from the bars, no arithmetic.
void BM_FloorStoreRecords(benchmark::State& state) {
  const TDayList& bars = Bars();
  TOutputList& out = Outputs();
  for (auto _ : state) {
    for (int i = 0; i < kBars; ++i) {
      const double c = bars[i]->base.close;
      out[i].MacdDif = c;
      out[i].MacdDea = c;
      out[i].MacdBar = c;
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_FloorStoreRecords);

// ---- floors of the list forms: the same formulas in plain loops over the
// day list's records into the 640-byte output records, the bytes the list
// forms must read and write ----

// BOLL 20 as BM_FloorBollPlain, from and into the records.
void BM_FloorBollRecords(benchmark::State& state) {
  const TDayList& bars = Bars();
  TOutputList& out = Outputs();
  constexpr int n = 20;
  for (auto _ : state) {
    int64_t sum = 0, squares = 0;
    for (int i = 0; i < kBars; ++i) {
      const int64_t c = bars[i]->base.close;
      sum += c;
      squares += c * c;
      if (i >= n) {
        const int64_t old = bars[i - n]->base.close;
        sum -= old;
        squares -= old * old;
      }
      const int64_t count = std::min(i + 1, n);
      const double mid = double(sum) / double(count);
      const double sd = std::sqrt(double(squares * count - sum * sum) / double(count * count));
      out[i].BollMid = mid;
      out[i].BollUp = mid + sd * 2;
      out[i].BollDown = mid - sd * 2;
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_FloorBollRecords);

// RSI 6, 12, 24 smoothed as BM_FloorRsiSmoothedPlain, from and into the
// records.
void BM_FloorRsiSmoothedRecords(benchmark::State& state) {
  const TDayList& bars = Bars();
  TOutputList& out = Outputs();
  for (auto _ : state) {
    double su[3] = {}, sa[3] = {};
    const double w[3] = {1.0 / 6, 1.0 / 12, 1.0 / 24};
    const size_t n[3] = {6, 12, 24};
    for (int i = 0; i < kBars; ++i) {
      const RBaseSection& b = bars[i]->base;
      const double d = static_cast<double>(int64_t{b.close} - b.prev_close);
      for (int k = 0; k < 3; ++k) {
        if (i == 0) {
          su[k] = std::max(d, 0.0);
          sa[k] = std::fabs(d);
        } else {
          su[k] += (std::max(d, 0.0) - su[k]) * w[k];
          sa[k] += (std::fabs(d) - sa[k]) * w[k];
        }
        out[i].Rsi[k] = static_cast<size_t>(i) + 1 >= n[k] && sa[k] > 0 ? su[k] / sa[k] * 100 : 50.0;
      }
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_FloorRsiSmoothedRecords);

// OBV with its average as BM_FloorObvAveragePlain, from and into the
// records.
void BM_FloorObvRecords(benchmark::State& state) {
  const TDayList& bars = Bars();
  TOutputList& out = Outputs();
  for (auto _ : state) {
    int64_t sum = bars[0]->base.volume;
    double average = double(sum) / 10000;
    out[0].Obv = out[0].ObvAverage = average;
    for (int i = 1; i < kBars; ++i) {
      const RBaseSection& b = bars[i]->base;
      sum += b.close < b.prev_close ? -b.volume : b.volume;
      const double obv = double(sum) / 10000;
      average = average * (4.0 / 5) + obv * (1.0 / 5);
      out[i].Obv = obv;
      out[i].ObvAverage = average;
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_FloorObvRecords);

// ---- the kernels: flat columns in, flat arrays out ----

// Taking the columns from the day list, once per data change.
void BM_TakeBarColumns(benchmark::State& state) {
  TBarColumns columns;
  for (auto _ : state) {
    TakeBarColumns(Bars(), columns);
    benchmark::DoNotOptimize(columns.close.data());
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_TakeBarColumns);

void BM_CloseMAKernel(benchmark::State& state) {
  std::vector<int32_t> out(kBars);
  for (auto _ : state) {
    CloseMAKernel(Plain().close, 30, out);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_CloseMAKernel);

void BM_VolumeMAKernel(benchmark::State& state) {
  auto& out = PlainOut();
  for (auto _ : state) {
    VolumeMAKernel(Plain().volume, 30, out[0]);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_VolumeMAKernel);

void BM_MacdKernel(benchmark::State& state) {
  auto& out = PlainOut();
  for (auto _ : state) {
    MacdKernel(Plain().close, 12, 26, 9, {out[0], out[1], out[2]});
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_MacdKernel);

void BM_KdjKernel(benchmark::State& state) {
  auto& out = PlainOut();
  for (auto _ : state) {
    KdjKernel(Plain(), 9, 3, 3, 0, {out[1], out[2], out[3], out[0]});
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_KdjKernel);

// RSI 6, 12 and 24, as the floor.
void BM_RsiKernel(benchmark::State& state) {
  auto& out = PlainOut();
  const bool smoothed = state.range(0) != 0;
  for (auto _ : state) {
    RsiKernel(Plain(), 6, smoothed, out[0]);
    RsiKernel(Plain(), 12, smoothed, out[1]);
    RsiKernel(Plain(), 24, smoothed, out[2]);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_RsiKernel)->Arg(0)->Arg(1)->ArgName("smoothed");

void BM_BollKernel(benchmark::State& state) {
  auto& out = PlainOut();
  for (auto _ : state) {
    BollKernel(Plain().close, 20, 2.0, 2.0, {out[0], out[1], out[2]});
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_BollKernel);

void BM_ObvKernel(benchmark::State& state) {
  auto& out = PlainOut();
  for (auto _ : state) {
    ObvKernel(Plain(), {out[0], out[1]});
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_ObvKernel);

// The six indicators of the outside comparison (SMA, EMA, BOLL, RSI in the
// smoothed (Wilder) form, OBV, MACD) through our code, with the day counts
// of the kernels above: SMA 30 and EMA 30 of the close, BOLL 20 (2, 2), RSI
// 6, 12 and 24, OBV with its average, MACD 12/26/9. The columns (and the
// closes as doubles, which the EMA reads) are taken once an iteration.
struct SixKernels {
  std::vector<int32_t> ma = std::vector<int32_t>(kBars);
  TDoubleArray closes = TDoubleArray(kBars), ema = TDoubleArray(kBars);
  TBarColumns columns;

  void Run() {
    auto& out = PlainOut();
    TakeBarColumns(Bars(), columns);
    for (size_t i = 0; i < columns.close.size(); ++i) closes[i] = columns.close[i];
    CloseMAKernel(columns.close, 30, ma);
    CalculateEMA(closes, 30, ema);
    BollKernel(columns.close, 20, 2.0, 2.0, {out[0], out[1], out[2]});
    RsiKernel(columns, 6, true, out[0]);
    RsiKernel(columns, 12, true, out[1]);
    RsiKernel(columns, 24, true, out[2]);
    ObvKernel(columns, {out[0], out[1]});
    MacdKernel(columns.close, 12, 26, 9, {out[0], out[1], out[2]});
  }
};

void BM_SixKernels(benchmark::State& state) {
  SixKernels six;
  for (auto _ : state) {
    six.Run();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_SixKernels);

// BM_SixKernels with the three RSI lines in one pass (RsiLinesKernel), as
// the list form computes them, writing each line into the array `line`
// gives it (lines 0-2 BOLL, 3-5 the RSI set, 6-7 OBV, 8-10 MACD).
template <typename LineOf>
void SixKernelsRsiSet(benchmark::State& state, LineOf line) {
  std::vector<int32_t> ma(kBars);
  TDoubleArray closes(kBars), ema(kBars);
  TBarColumns columns;
  const std::array<int32_t, kRsiLineCount> days = {6, 12, 24, 0, 0, 0, 0};
  const std::array<std::span<double>, kRsiLineCount> rsi = {line(3), line(4), line(5), {}, {}, {}, {}};
  for (auto _ : state) {
    TakeBarColumns(Bars(), columns);
    for (size_t i = 0; i < columns.close.size(); ++i) closes[i] = columns.close[i];
    CloseMAKernel(columns.close, 30, ma);
    CalculateEMA(closes, 30, ema);
    BollKernel(columns.close, 20, 2.0, 2.0, {line(0), line(1), line(2)});
    RsiLinesKernel(columns, days, true, rsi);
    ObvKernel(columns, {line(6), line(7)});
    MacdKernel(columns.close, 12, 26, 9, {line(8), line(9), line(10)});
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}

// Each indicator's lines over the same three arrays, which stay in the
// core's cache: the stricter floor of the list form.
void BM_SixKernelsRsiSet(benchmark::State& state) {
  auto& out = PlainOut();
  static constexpr size_t kArrayOf[11] = {0, 1, 2, 0, 1, 2, 0, 1, 0, 1, 2};
  SixKernelsRsiSet(state, [&out](int i) { return std::span<double>(out[kArrayOf[i]]); });
}
BENCHMARK(BM_SixKernelsRsiSet);

// Every line in an array of its own (BOLL's three, the RSI set's three,
// OBV's two, MACD's three), as a pane keeping flat lines holds them.
void BM_SixKernelsOwnLines(benchmark::State& state) {
  static std::vector<std::vector<double>> lines(11, std::vector<double>(kBars));
  SixKernelsRsiSet(state, [](int i) { return std::span<double>(lines[static_cast<size_t>(i)]); });
}
BENCHMARK(BM_SixKernelsOwnLines);

// The same six through the list forms a chart pane calls, with the same day
// counts: the averages from the day list, the four record-writing ones into
// the pane's 640-byte output records, the EMA over the closes as doubles
// taken from the list (as a pane builds them). Its floor is BM_SixKernels.
void BM_SixLists(benchmark::State& state) {
  const std::array<int32_t, kRsiLineCount> days = {6, 12, 24, 0, 0, 0, 0};
  TPriceArray ma;
  TDoubleArray closes, ema(kBars);
  for (auto _ : state) {
    const TDayList& bars = Bars();
    closes.resize(bars.size());
    for (size_t i = 0; i < bars.size(); ++i) closes[i] = Base(bars, i).close;
    CalculateCloseMA(bars, 30, ma);
    CalculateEMA(closes, 30, ema);
    CalculateBoll(bars, 20, 2.0, 2.0, Outputs());
    CalculateRSIs(bars, days, Outputs(), true);
    CalculateOBV(bars, Outputs());
    CalculateMACD(bars, 12, 26, 9, Outputs());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_SixLists);

// The same six list forms as a pane calls them now: over the pane's bar
// columns (DisplayedColumns, taken once per data change: here once an
// iteration, as BM_SixKernels takes them), the four record-writing ones into
// the pane's 640-byte output records. Its floor is BM_SixKernels.
struct SixListsOverColumns {
  std::array<int32_t, kRsiLineCount> days = {6, 12, 24, 0, 0, 0, 0};
  TPriceArray ma;
  TDoubleArray closes = TDoubleArray(kBars), ema = TDoubleArray(kBars);
  TBarColumns columns;

  void Run() {
    TakeBarColumns(Bars(), columns);
    for (size_t i = 0; i < columns.close.size(); ++i) closes[i] = columns.close[i];
    CalculateCloseMA(columns, 30, ma);
    CalculateEMA(closes, 30, ema);
    CalculateBoll(columns, 20, 2.0, 2.0, Outputs());
    CalculateRSIs(columns, days, Outputs(), true);
    CalculateOBV(columns, Outputs());
    CalculateMACD(columns, 12, 26, 9, Outputs());
  }
};

void BM_SixListsOverColumns(benchmark::State& state) {
  SixListsOverColumns six;
  for (auto _ : state) {
    six.Run();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_SixListsOverColumns);

// The thread's CPU time in nanoseconds.
int64_t ThreadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

double Median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// BM_SixListsOverColumns over BM_SixKernels with the two run in turn in
// every iteration (which goes first alternates), each timed by the thread's
// CPU clock, so that both see the same speed of a shared machine whose speed
// swings from one second to the next. Counters: the median of the
// iterations' ratios and each side's median time; the iteration's time is
// the two together.
void BM_SixListsOverKernelsInTurn(benchmark::State& state) {
  SixKernels kernels;
  SixListsOverColumns lists;
  std::vector<double> kernel_ns, list_ns, ratio;
  bool lists_first = false;
  // Runs one side and gives the thread's CPU clock after it.
  const auto run = [&](bool the_lists) {
    if (the_lists) {
      lists.Run();
    } else {
      kernels.Run();
    }
    benchmark::ClobberMemory();
    return ThreadCpuNs();
  };
  for (auto _ : state) {
    const int64_t t0 = ThreadCpuNs();
    const int64_t t1 = run(lists_first);
    const int64_t t2 = run(!lists_first);
    const double first = static_cast<double>(t1 - t0), second = static_cast<double>(t2 - t1);
    kernel_ns.push_back(lists_first ? second : first);
    list_ns.push_back(lists_first ? first : second);
    ratio.push_back(list_ns.back() / kernel_ns.back());
    lists_first = !lists_first;
  }
  state.counters["ratio"] = Median(ratio);
  state.counters["kernels_us"] = Median(kernel_ns) / 1000;
  state.counters["lists_us"] = Median(list_ns) / 1000;
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_SixListsOverKernelsInTurn);

// The classic panes' set: four close averages (5, 10, 20, 30), MACD 12/26/9,
// KDJ 9/3/3, RSI 6, 12 and 24 (plain), BOLL 20 (2, 2) and OBV with its
// average; kernels over columns taken once an iteration, then the same
// through the list forms.
constexpr std::array<int32_t, 4> kPaneAverages = {5, 10, 20, 30};

void BM_PaneKernels(benchmark::State& state) {
  auto& out = PlainOut();
  std::vector<int32_t> ma(kBars);
  TBarColumns columns;
  const std::array<int32_t, kRsiLineCount> days = {6, 12, 24, 0, 0, 0, 0};
  for (auto _ : state) {
    TakeBarColumns(Bars(), columns);
    for (int32_t n : kPaneAverages) CloseMAKernel(columns.close, n, ma);
    MacdKernel(columns.close, 12, 26, 9, {out[0], out[1], out[2]});
    KdjKernel(columns, 9, 3, 3, 0, {out[0], out[1], out[2], out[3]});
    const std::array<std::span<double>, kRsiLineCount> rsi = {out[0], out[1], out[2], {}, {}, {}, {}};
    RsiLinesKernel(columns, days, false, rsi);
    BollKernel(columns.close, 20, 2.0, 2.0, {out[0], out[1], out[2]});
    ObvKernel(columns, {out[0], out[1]});
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_PaneKernels);

void BM_PaneLists(benchmark::State& state) {
  const std::array<int32_t, kRsiLineCount> days = {6, 12, 24, 0, 0, 0, 0};
  TPriceArray ma;
  for (auto _ : state) {
    for (int32_t n : kPaneAverages) CalculateCloseMA(Bars(), n, ma);
    CalculateMACD(Bars(), 12, 26, 9, Outputs());
    CalculateKDJ(Bars(), 9, 3, 3, Outputs(), 0);
    CalculateRSIs(Bars(), days, Outputs(), false);
    CalculateBoll(Bars(), 20, 2.0, 2.0, Outputs());
    CalculateOBV(Bars(), Outputs());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_PaneLists);

// BM_PaneLists over the columns taken once an iteration.
void BM_PaneListsOverColumns(benchmark::State& state) {
  const std::array<int32_t, kRsiLineCount> days = {6, 12, 24, 0, 0, 0, 0};
  TPriceArray ma;
  TBarColumns columns;
  for (auto _ : state) {
    TakeBarColumns(Bars(), columns);
    for (int32_t n : kPaneAverages) CalculateCloseMA(columns, n, ma);
    CalculateMACD(columns, 12, 26, 9, Outputs());
    CalculateKDJ(columns, 9, 3, 3, Outputs(), 0);
    CalculateRSIs(columns, days, Outputs(), false);
    CalculateBoll(columns, 20, 2.0, 2.0, Outputs());
    CalculateOBV(columns, Outputs());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_PaneListsOverColumns);

// Each of the four record-writing list forms over columns taken once (the
// pane's columns), beside its kernel above: what the records cost a form.
void BM_ListOverColumns(benchmark::State& state) {
  const std::array<int32_t, kRsiLineCount> days = {6, 12, 24, 0, 0, 0, 0};
  const TBarColumns& columns = Plain();
  for (auto _ : state) {
    switch (state.range(0)) {
      case 0: CalculateMACD(columns, 12, 26, 9, Outputs()); break;
      case 1: CalculateRSIs(columns, days, Outputs(), true); break;
      case 2: CalculateBoll(columns, 20, 2.0, 2.0, Outputs()); break;
      default: CalculateOBV(columns, Outputs()); break;
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_ListOverColumns)->ArgName("macd_rsis_boll_obv")->DenseRange(0, 3);

// The smoothed RSI set's kernel in one pass, the floor of the form above.
void BM_RsiLinesKernel(benchmark::State& state) {
  auto& out = PlainOut();
  const std::array<int32_t, kRsiLineCount> days = {6, 12, 24, 0, 0, 0, 0};
  const std::array<std::span<double>, kRsiLineCount> rsi = {out[0], out[1], out[2], {}, {}, {}, {}};
  for (auto _ : state) {
    RsiLinesKernel(Plain(), days, true, rsi);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_RsiLinesKernel);

// ---- the library ----

void BM_CloseMA(benchmark::State& state) {
  TPriceArray out;
  for (auto _ : state) {
    CalculateCloseMA(Bars(), 30, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_CloseMA);

void BM_VolumeMA(benchmark::State& state) {
  TBargainArray out;
  for (auto _ : state) {
    CalculateVolumeMA(Bars(), 30, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_VolumeMA);

void BM_KDJ(benchmark::State& state) {
  for (auto _ : state) {
    CalculateKDJ(Bars(), 9, 3, 3, Outputs(), 0);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_KDJ);

void BM_MACD(benchmark::State& state) {
  for (auto _ : state) {
    CalculateMACD(Bars(), 12, 26, 9, Outputs());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_MACD);

void BM_RSIs(benchmark::State& state) {
  const std::array<int32_t, kRsiLineCount> days = {6, 12, 24, 0, 0, 0, 0};
  const bool smoothed = state.range(0) != 0;
  for (auto _ : state) {
    CalculateRSIs(Bars(), days, Outputs(), smoothed);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_RSIs)->Arg(0)->Arg(1)->ArgName("smoothed");

void BM_RSIArrayMapped(benchmark::State& state) {
  InitChartLibrary();
  TDoubleArray out;
  for (auto _ : state) {
    CalculateRSIArray(Bars(), 6, out, false, false);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_RSIArrayMapped);

void BM_Boll(benchmark::State& state) {
  for (auto _ : state) {
    CalculateBoll(Bars(), 20, 2.0, 2.0, Outputs());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_Boll);

void BM_OBV(benchmark::State& state) {
  for (auto _ : state) {
    CalculateOBV(Bars(), Outputs());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_OBV);

void BM_PriceOBV(benchmark::State& state) {
  for (auto _ : state) {
    CalculatePriceOBV(Bars(), Outputs());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_PriceOBV);

void BM_Energy(benchmark::State& state) {
  for (auto _ : state) {
    CalculateEnergy(Bars(), Outputs());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_Energy);

// Everything a set of classic panes computes for one chart.
void BM_AllIndicators(benchmark::State& state) {
  const std::array<int32_t, kRsiLineCount> days = {6, 12, 24, 0, 0, 0, 0};
  TPriceArray ma;
  TBargainArray vma;
  for (auto _ : state) {
    CalculateCloseMA(Bars(), 30, ma);
    CalculateVolumeMA(Bars(), 30, vma);
    CalculateKDJ(Bars(), 9, 3, 3, Outputs(), 0);
    CalculateMACD(Bars(), 12, 26, 9, Outputs());
    CalculateRSIs(Bars(), days, Outputs(), false);
    CalculateBoll(Bars(), 20, 2.0, 2.0, Outputs());
    CalculateOBV(Bars(), Outputs());
    CalculatePriceOBV(Bars(), Outputs());
    CalculateEnergy(Bars(), Outputs());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_AllIndicators);

}  // namespace
}  // namespace qa
