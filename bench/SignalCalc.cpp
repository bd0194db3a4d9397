// The signal calculator over whole markets and over one long list.
//   - BM_SignalSectionsMarket: up-share, mid-line and short-line sections
//     (flags 1 + 2 + 4) of 5,000 stocks of 4,000 bars each, one pass a
//     round; beside it BM_ReadClosesMarket, one pass reading the closes of
//     the same lists (the floor of any whole-market scan), and
//     BM_SectionArithmeticFloor, the sections' arithmetic in plain loops
//     over flat columns (see there).
//   - BM_SignalSections10000: the recompute of one 10,000-bar list, as a
//     signal pane runs it on every Calculate.
// The 5,000 stocks cycle through 16 distinct lists, so the working set stays
// in memory (5,000 distinct lists would need 8 GB of day records). The heap
// is tuned as the programs tune it at start-up.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "bench/RandomWalkBars.h"
#include "core/SignalHooks.h"
#include "platform/Conventions.h"
#include "platform/Heap.h"
#include "signals/calc/StockCalc.h"

namespace qa::bench {
namespace {

constexpr int kStocks = 5000;
constexpr int kStockBars = 4000;
constexpr int kDistinct = 16;

std::vector<TDayList>& MarketLists() {
  static std::vector<TDayList> lists = [] {
    std::vector<TDayList> out = RandomWalkMarket(kDistinct, kStockBars, 11, TWalkVolume::kNone);
    return out;
  }();
  return lists;
}

[[maybe_unused]] const bool kHeapTuned = [] {
  TuneHeapForLongRun();
  return true;
}();

constexpr uint8_t kFlags = calc_flag::kZx | calc_flag::kDx | calc_flag::kFy;

void BM_SignalSectionsMarket(benchmark::State& state) {
  std::vector<TDayList>& lists = MarketLists();
  for (auto _ : state) {
    for (int s = 0; s < kStocks; ++s) {
      TDayList& list = lists[static_cast<size_t>(s % kDistinct)];
      signals::CalculateStockSections(list.front()->code, &list, kFlags, false);
      benchmark::DoNotOptimize(list.back()->dx[4]);
    }
  }
  state.SetItemsProcessed(state.iterations() * kStocks * kStockBars);
}
BENCHMARK(BM_SignalSectionsMarket)->Unit(benchmark::kMillisecond);

void BM_ReadClosesMarket(benchmark::State& state) {
  std::vector<TDayList>& lists = MarketLists();
  for (auto _ : state) {
    int64_t sum = 0;
    for (int s = 0; s < kStocks; ++s) {
      for (const auto& d : lists[static_cast<size_t>(s % kDistinct)]) sum += d->base.close;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kStocks * kStockBars);
}
BENCHMARK(BM_ReadClosesMarket)->Unit(benchmark::kMillisecond);

// The floor of the sections: the same arithmetic per bar in plain loops
// over flat columns taken once per stock, each series built once, the
// values written to flat arrays instead of the day records:
//   - the additively adjusted close, high, low and previous close (a
//     rounding each);
//   - up-share: the five windows' sums of rises and falls, a truncated
//     percentage per window and bar;
//   - mid-line: the forward factors, the 4-, 9-, 10- and 14-bar sums of the
//     adjusted closes, the four candidate levels, the band and three
//     roundings;
//   - short-line: the 20-bar average, RSV over 11 bars with K and D, the
//     EMAs 15 and 20 with DIF and DEA, the 10-bar extremes, the 19-bar sum,
//     the two crossing prices and the caps, six roundings.
// It skips the signal states' digit arithmetic and the record layout: the
// least these sections can cost, not the same values.
struct FloorColumns {
  std::vector<int32_t> close, high, low, prev;
  std::vector<int32_t> adj_close, adj_high, adj_low, adj_prev;
  std::vector<double> a, f, rsv;
  std::vector<int32_t> out;  // 6 values a bar
  std::vector<uint8_t> bytes;
};

int64_t SectionArithmetic(const TDayList& list, FloorColumns& c) {
  const size_t n = list.size();
  c.close.resize(n);
  c.high.resize(n);
  c.low.resize(n);
  c.prev.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const RBaseSection& b = list[i]->base;
    c.close[i] = b.close;
    c.high[i] = b.high;
    c.low[i] = b.low;
    c.prev[i] = b.prev_close;
  }
  c.adj_close.resize(n);
  c.adj_high.resize(n);
  c.adj_low.resize(n);
  c.adj_prev.resize(n);
  double x = 0;
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && c.close[i - 1] > 0) x += static_cast<double>(c.close[i - 1]) - c.prev[i];
    c.adj_close[i] = static_cast<int32_t>(conv::Round(c.close[i] + x));
    c.adj_high[i] = static_cast<int32_t>(conv::Round(c.high[i] + x));
    c.adj_low[i] = static_cast<int32_t>(conv::Round(c.low[i] + x));
    c.adj_prev[i] = static_cast<int32_t>(conv::Round(c.prev[i] + x));
  }
  // Up-share.
  c.bytes.resize(n * 7);
  for (int p = 0; p < 5; ++p) {
    const size_t w = static_cast<size_t>(signals::kUpShareWindows[p]);
    double up = 0, down = 0;
    for (size_t i = 0; i < n; ++i) {
      const double d = static_cast<double>(c.adj_close[i]) - c.adj_prev[i];
      up += d > 0 ? d : 0;
      down -= d > 0 ? 0 : d;
      if (i >= w) {
        const double o = static_cast<double>(c.adj_close[i - w]) - c.adj_prev[i - w];
        up -= o > 0 ? o : 0;
        down += o > 0 ? 0 : o;
      }
      const double total = up + down;
      c.bytes[i * 7 + static_cast<size_t>(p)] =
          total != 0 ? static_cast<uint8_t>(conv::Trunc(up / total * 100)) : 50;
    }
  }
  // Mid-line.
  c.a.resize(n);
  c.f.resize(n);
  double factor = 1.0, ref = n > 0 ? c.close[n - 1] : 0;
  for (size_t j = n; j-- > 0;) {
    if (c.close[j] != 0 && c.close[j] != ref) factor = factor * ref / c.close[j];
    ref = c.prev[j];
    c.a[j] = c.close[j] * factor;
    c.f[j] = factor;
  }
  c.out.resize(n * 6);
  int64_t check = 0;
  for (size_t k = 14; k < n; ++k) {
    double s4 = 0, s9 = 0, s10 = 0, s14 = 0;
    for (size_t j = 0; j < 14; ++j) {
      const double v = c.a[k - j];
      if (j < 4) s4 += v;
      if (j < 9) s9 += v;
      if (j < 10) s10 += v;
      s14 += v;
    }
    const double m = s4 / 5 / c.f[k], o = s9 / 10 / c.f[k], t = s14 / 15 / c.f[k];
    const double p1 = m * 5 / 4, p2 = (o - m) * 10, p3 = (t - o) * 30, p4 = (s10 / 10 / c.f[k] - o) * 10;
    const double upper = std::max({p1, p2, p3, p4});
    const double lower = std::max(0.0, std::min({p1, p2, p3, p4}));
    int32_t* w = &c.out[k * 6];
    w[0] = static_cast<int32_t>(conv::Round(c.a[k] / c.f[k]));
    w[1] = static_cast<int32_t>(conv::Round(upper));
    w[2] = static_cast<int32_t>(conv::Round(lower));
    check += w[1];
  }
  // Short-line.
  c.rsv.resize(n);
  double k_line = 50, d_line = 50, e15 = n > 0 ? c.adj_close[0] : 0, e20 = e15, f15 = e15, f20 = e15, dea = 0;
  int64_t sum20 = 0;
  for (size_t i = 0; i < n; ++i) {
    sum20 += c.adj_close[i];
    if (i >= 20) sum20 -= c.adj_close[i - 20];
    const double ma20 = static_cast<double>(sum20) / static_cast<double>(std::min<size_t>(i + 1, 20));
    int32_t hh = c.adj_high[i], ll = c.adj_low[i], h10 = hh, l10 = ll;
    for (size_t j = i >= 10 ? i - 10 : 0; j < i; ++j) {
      hh = std::max(hh, c.adj_high[j]);
      ll = std::min(ll, c.adj_low[j]);
      if (j + 9 >= i) {
        h10 = std::max(h10, c.adj_high[j]);
        l10 = std::min(l10, c.adj_low[j]);
      }
    }
    const double range = static_cast<double>(hh) - ll;
    const double rsv = range < 0.000001 ? 50.0 : (static_cast<double>(c.adj_close[i]) - ll) / range * 100;
    k_line = 6.0 / 7 * k_line + rsv / 7;
    d_line = 1.0 / 2 * d_line + k_line / 2;
    f15 = c.adj_close[i] * 2.0 / 16 + f15 * 14.0 / 16;
    f20 = c.adj_close[i] * 2.0 / 21 + f20 * 19.0 / 21;
    dea = (f15 - f20) * 2 / 4 + dea * 2 / 4;
    e15 = c.adj_close[i] * 2.0 / 16 + e15 * 14.0 / 16;
    e20 = c.adj_close[i] * 2.0 / 21 + e20 * 19.0 / 21;
    const double cross_macd = conv::Round((dea - (e15 * 14.0 / 16 - e20 * 19.0 / 21)) / (2.0 / 16 - 2.0 / 21));
    const double cross_kdj =
        conv::Round((7 * d_line - 6 * k_line) * (static_cast<double>(h10) - l10) / 100 + l10);
    const double cap = static_cast<double>(conv::Round(l10 + l10 * 0.08));
    double g = std::min(ma20, cap);
    if (i >= 20) {
      int64_t sum = 0;
      for (size_t j = i - 18; j <= i; ++j) sum += c.adj_close[j];
      g = std::min(g, static_cast<double>(conv::Round(static_cast<double>(sum) / 19)));
    }
    const double upper = std::max({cross_macd, cross_kdj, g});
    const double lower = std::min(cross_macd, cross_kdj);
    const double o = static_cast<double>(c.adj_close[i]) - c.close[i];
    int32_t* w = &c.out[i * 6];
    w[3] = static_cast<int32_t>(conv::Round(c.adj_close[i] - o));
    w[4] = static_cast<int32_t>(conv::Round(upper - o));
    w[5] = static_cast<int32_t>(conv::Round(lower - o));
    c.rsv[i] = rsv;
    check += w[4];
  }
  return check;
}

void BM_SectionArithmeticFloor(benchmark::State& state) {
  std::vector<TDayList>& lists = MarketLists();
  FloorColumns columns;
  for (auto _ : state) {
    int64_t check = 0;
    for (int s = 0; s < kStocks; ++s) check += SectionArithmetic(lists[static_cast<size_t>(s % kDistinct)], columns);
    benchmark::DoNotOptimize(check);
  }
  state.SetItemsProcessed(state.iterations() * kStocks * kStockBars);
}
BENCHMARK(BM_SectionArithmeticFloor)->Unit(benchmark::kMillisecond);

void BM_SignalSections10000(benchmark::State& state) {
  TDayList list;
  for (const auto& d : RandomWalkBars()) list.push_back(std::make_unique<RDataRecord_STK_DAY>(*d));
  for (auto _ : state) {
    signals::CalculateStockSections(600000, &list, kFlags, false);
    benchmark::DoNotOptimize(list.back()->zx[4]);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(list.size()));
}
BENCHMARK(BM_SignalSections10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qa::bench
