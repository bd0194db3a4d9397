/*
 * Turns a day list into one record per day and sums those records up by state code. BuildDayStates
 * fills the averages first, then in a second pass the codes and the price moves that depend on
 * them. AccumulateStateStats files each record under its three codes in a single sorted list. The
 * caller owns that list, so several stocks can be added to it in turn.
 */
#include "search/AverageStatCalc.h"

#include <algorithm>
#include <cmath>

namespace qa::search {

int32_t AverageBasicState(double a, double b, double s) {
  if (a == 0 && b == 0 && s == 0) return 6;
  // From highest to lowest the codes mean: 1 a b s, 2 a s b, 3 b a s, 4 b s a, 5 s a b, 6 s b a.
  // Equal values fail the strict tests, so a = b = s ends at 6.
  if (a > b) {
    if (a > s) return b > s ? 1 : 2;
    return 5;
  }
  if (a > s) return 3;
  return b > s ? 4 : 6;
}

std::vector<TAverageStatDay> BuildDayStates(const TDayList& days, const int32_t (&periods)[3]) {
  std::vector<TAverageStatDay> work(days.size());
  const size_t n = days.size();
  for (size_t i = 0; i < n; ++i) work[i].day = *days[i];
  for (int k = 0; k < 3; ++k) {
    const int32_t p = periods[k];
    if (p < 1 || n <= static_cast<size_t>(p)) continue;
    int64_t sum = 0;
    for (int32_t i = 0; i < p; ++i) sum += days[static_cast<size_t>(i)]->base.close;
    work[static_cast<size_t>(p - 1)].ma[k] = static_cast<double>(sum / p);
    for (size_t i = static_cast<size_t>(p); i < n; ++i) {
      // Sliding window: the new close enters and the one p days back leaves. Days before index p -
      // 1 keep an average of 0.
      sum += days[i]->base.close - days[i - static_cast<size_t>(p)]->base.close;
      work[i].ma[k] = static_cast<double>(sum / p);
    }
  }
  for (size_t i = 0; i < n; ++i) {
    TAverageStatDay& w = work[i];
    w.state = AverageBasicState(w.ma[0], w.ma[1], w.ma[2]);
    if (i >= 1) {
      // Reads the previous day's finished codes, so days must run in order. States 6, 2, 1 give
      // the third day state2 21 and state3 621.
      w.state2 = work[i - 1].state * 10 + w.state;
      w.state3 = work[i - 1].state2 * 10 + w.state;
    }
    int32_t high = w.day.base.high;
    int32_t low = w.day.base.low;
    // The window is the day itself and up to four later ones; it shrinks at the end of the list.
    for (size_t j = i + 1; j < std::min(n, i + 5); ++j) {
      high = std::max(high, work[j].day.base.high);
      low = std::min(low, work[j].day.base.low);
    }
    const double c = w.day.base.close;
    if (c > 0) {
      w.rise = (high - c) / c * 100;
      w.fall = (low - c) / c * 100;
    }
  }
  return work;
}

namespace {

// The insert keeps the order that lower_bound relies on. The reference holds only until the next
// insert.
TAverageStatRecord& AverageStatFindOrAdd(TAverageStatList& stats, int32_t code) {
  auto it = std::lower_bound(stats.begin(), stats.end(), code,
                             [](const TAverageStatRecord& r, int32_t c) { return r.code < c; });
  if (it == stats.end() || it->code != code) {
    TAverageStatRecord r;
    r.code = code;
    it = stats.insert(it, r);
  }
  return *it;
}

}  // namespace

void AccumulateStateStats(const std::vector<TAverageStatDay>& work, TAverageStatList& stats) {
  for (int kind = 0; kind < 3; ++kind) {
    for (const TAverageStatDay& w : work) {
      const int32_t code = kind == 0 ? w.state : kind == 1 ? w.state2 : w.state3;
      TAverageStatRecord& r = AverageStatFindOrAdd(stats, code);
      // A day counts once per code, on the side of the larger move; a tie, 0 and 0 included, goes
      // to the falls.
      if (std::fabs(w.rise) > std::fabs(w.fall)) {
        ++r.rise_count;
        const double v = w.rise;
        ++r.rise[v < 2 ? 0 : v < 3 ? 1 : v < 5 ? 2 : v < 10 ? 3 : v < 20 ? 4 : 5];
      } else {
        ++r.fall_count;
        const double v = w.fall;
        ++r.fall[v < -20 ? 5 : v < -10 ? 4 : v < -5 ? 3 : v < -3 ? 2 : v < -2 ? 1 : 0];
      }
    }
  }
}

}  // namespace qa::search
