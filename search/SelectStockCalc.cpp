/*
 * Computes two indicators over a bar list and tests a stock's last bar against a set of optional
 * conditions. TestSelectStock fills both series, keeps their last values in the result, collects
 * one true or false per enabled condition and joins them by AND or OR. Both series have one entry
 * per bar, so a bar index is valid in either.
 */
#include "search/SelectStockCalc.h"

#include <algorithm>

namespace qa::search {

void SelectStockWms(const TDayList& bars, int32_t m, std::vector<double>& out) {
  const size_t n = bars.size();
  out.assign(n, 0);
  const size_t span = m > 0 ? static_cast<size_t>(m) : 1;
  for (size_t i = 0; i < n; ++i) {
    // Early bars use a shorter window: with m = 5, bar 2 looks at bars 0 to 2 and bar 6 at bars 2
    // to 6.
    const size_t first = i + 1 >= span ? i + 1 - span : 0;
    int32_t hh = bars[first]->base.high, ll = bars[first]->base.low;
    for (size_t k = first + 1; k <= i; ++k) {
      hh = std::max(hh, bars[k]->base.high);
      ll = std::min(ll, bars[k]->base.low);
    }
    const double range = static_cast<double>(hh) - ll;
    // With high 1200, low 1000 and close 1150 the result is 150 / 200 * 100 = 75. A flat window
    // would divide by zero, so it gives 50.
    out[i] = range < 0.000001 ? 50.0 : (static_cast<double>(bars[i]->base.close) - ll) / range * 100;
  }
}

// Keeps running sums of rises and falls over n bars. Entries before bar n - 1 stay 0, and so does
// the whole series unless there are more than n bars.
void SelectStockRsi(const TDayList& bars, int32_t n, std::vector<double>& out) {
  const size_t count = bars.size();
  out.assign(count, 0);
  if (n <= 0 || count <= static_cast<size_t>(n)) return;
  // The step of a bar against its own previous close (the record's field).
  const auto step = [&](size_t i) -> int64_t {
    return static_cast<int64_t>(bars[i]->base.close) - bars[i]->base.prev_close;
  };
  const auto value = [](int64_t up, int64_t down) {
    // Rises of 5 and falls of 1 give 5 / 6 * 100, about 83.3; a window without movement gives 50.
    return up + down == 0 ? 50.0 : static_cast<double>(up) / static_cast<double>(up + down) * 100;
  };
  int64_t up = 0, down = 0;
  const auto add = [&](int64_t d, int sign) {
    if (d >= 1) {
      up += sign * d;
    } else {
      down += sign * (d < 0 ? -d : d);
    }
  };
  const size_t window = static_cast<size_t>(n);
  for (size_t i = 0; i < window; ++i) add(step(i), 1);
  out[window - 1] = value(up, down);
  for (size_t i = window; i < count; ++i) {
    add(step(i), 1);
    // Takes out the bar that left the window, using the same step as when it was added. The sums
    // are integers, so no rounding error builds up.
    add(step(i - window), -1);
    out[i] = value(up, down);
  }
}

TSelectStockResult TestSelectStock(const TDayList& bars, const TSelectStockConditions& c) {
  TSelectStockResult out;
  std::vector<bool> tests;
  const int32_t count = static_cast<int32_t>(bars.size());
  std::vector<double> wms, rsi;
  if (count > 0) {
    SelectStockWms(bars, c.WmsDays, wms);
    SelectStockRsi(bars, c.RsiDays, rsi);
    out.w = wms.back();
    out.r = rsi.back();
  }
  const RDataRecord_STK_DAY* d = count > 0 ? bars.back().get() : nullptr;
  const int32_t signal = d != nullptr ? d->zx[4] : 0;
  if (c.MaxWmsChecked) tests.push_back(out.w >= c.MaxWms);
  if (c.MinWmsChecked) tests.push_back(out.w <= c.MinWms);
  if (c.MaxRsiChecked) tests.push_back(out.r >= c.MaxRsi);
  if (c.MinRsiChecked) tests.push_back(out.r <= c.MinRsi);
  if (c.DownPriceZero) tests.push_back(d != nullptr && d->zx[3] == 0);
  // A signal of exactly 5000000 meets neither this test nor the next.
  if (c.SaleTrend) tests.push_back(d != nullptr && signal > 5000000);
  if (c.BuyTrend) tests.push_back(d != nullptr && signal < 5000000);
  // Divergence at distance k: the price moved one way over k bars while the
  // indicator moved the other.
  const auto divergence = [&](const std::vector<double>& values, double now, int32_t k) {
    // d is not null here, because a distance is tested only when 0 < k < count.
    const int32_t K = d->base.close;
    const int32_t L = bars[static_cast<size_t>(count - 1 - k)]->base.close;
    const double before = values[static_cast<size_t>(count - 1 - k)];
    return (L < K && now < before) || (K < L && now > before);
  };
  for (int32_t k : c.DeviationRsi) {
    // A distance that reaches past the first bar adds no test, so it neither fails an AND nor
    // helps an OR. With 10 bars and k = 3, bar 9 is compared with bar 6; a close up from 1000 to
    // 1100 while the indicator drops from 70 to 60 is a divergence.
    if (k > 0 && k < count) tests.push_back(divergence(rsi, out.r, k));
  }
  for (int32_t k : c.DeviationWms) {
    if (k > 0 && k < count) tests.push_back(divergence(wms, out.w, k));
  }
  // With no test collected, AND passes the stock and OR rejects it.
  if (c.And) {
    out.passes = std::all_of(tests.begin(), tests.end(), [](bool b) { return b; });
  } else {
    out.passes = std::any_of(tests.begin(), tests.end(), [](bool b) { return b; });
  }
  return out;
}

}  // namespace qa::search
