// Reference rules of the DYWQ library's search kinds, written from its
// documentation apart from the library, for the search tests: what a
// search over given day bars must find.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/StockType.h"

namespace qa::search::reference {

// Works out signals and figures from plain price bars, so that a test can compare them with what a
// search finds. BarsOf reduces day records to bars in the same order, and the other functions take
// an index r into them, which the caller must keep within the vector. Staircase rests on Lines and
// Under and looks back two bars; the rest work on the bars directly.
struct Bar {
  int32_t open, high, low, close;
};

inline std::vector<Bar> BarsOf(const TDayList& days) {
  std::vector<Bar> out;
  for (const auto& d : days) out.push_back({d->base.open, d->base.high, d->base.low, d->base.close});
  return out;
}

inline std::array<int64_t, 7> Lines(const std::vector<Bar>& b, int r) {
  std::array<int64_t, 7> l{};
  for (int k = 0; k < 7; ++k) {
    // Close 10, high 12 and low 9 give 11 * 3 + 0 + 3 = 36 for k = 0, so 13 after the remainder.
    // Widening to 64 bits first keeps the product from overflowing.
    int64_t v = ((static_cast<int64_t>(b[r].close) + 1) * (2 * k + 3) + 7 * k +
                 (static_cast<int64_t>(b[r].high) - b[r].low)) % 23;
    // The remainder of a negative number is negative in C++; adding 23 brings each line into 0 to
    // 22.
    l[k] = v < 0 ? v + 23 : v;
  }
  return l;
}

// line x below the lines [from, to) other than itself
inline bool Under(const std::array<int64_t, 7>& l, int x, int from, int to) {
  // The comparison is strict, so a tie fails, and an empty range holds.
  for (int k = from; k < to; ++k)
    if (k != x && l[x] >= l[k]) return false;
  return true;
}

// Does staircase code c (1..11) hold at r?
inline bool Staircase(const std::vector<Bar>& b, int r, int c) {
  if (r < 2) return false;
  const auto t = Lines(b, r), y = Lines(b, r - 1), z = Lines(b, r - 2);
  if (c == 1) return y[0] == 0 && t[0] > y[0] && t[1] < y[1];
  if (c <= 6) {
    const int x = c, p = c - 1, q = c - 2;
    if (!Under(t, x, 0, 7) || !Under(y, p, 0, 7) || !Under(z, q, q + 1, 7)) return false;
    bool zero_case = true;
    if (c == 3 || c == 4) {
      for (int k = 0; k <= q; ++k) zero_case = zero_case && z[k] == 0;
      if (!zero_case && !(z[q] != 0 && Under(z, q, 0, q))) return false;
    } else if (c >= 5) {
      if (!(z[q] == 0 || Under(z, q, 0, q))) return false;
    }
    return t[x] > y[p] && y[p] > z[q];
  }
  const int x = c - 5, p = x - 1, q = x - 2;
  const bool early = c == 7 ? Under(z, q, q + 1, 7) : Under(z, q, 0, 7);
  return Under(t, x, 0, 7) && Under(y, p, 0, 7) && early && t[x] > y[p];
}

inline int32_t Level(const Bar& b) {
  // Unsigned sums wrap instead of overflowing; the result lies in 1 to 374.
  const uint32_t v = static_cast<uint32_t>(b.close) + 7u * static_cast<uint32_t>(b.open) +
                     13u * static_cast<uint32_t>(b.high) + 17u * static_cast<uint32_t>(b.low);
  return 1 + static_cast<int32_t>(v % 374u);
}

inline int Strength(const std::vector<Bar>& b, int r) {
  int n = 0;
  while (n < 7 && r - n >= 1 && b[r - n].close > b[r - n - 1].close) ++n;
  return n;
}

inline double Wr(const std::vector<Bar>& b, int r, int n) {
  int32_t hi = b[r].high, lo = b[r].low;
  for (int k = std::max(0, r - n + 1); k <= r; ++k) {
    hi = std::max(hi, b[k].high);
    lo = std::min(lo, b[k].low);
  }
  // A flat range returns 0, which avoids a division by zero.
  return hi == lo ? 0.0 : 100.0 * (hi - b[r].close) / (hi - lo);
}

inline double Average(const std::vector<Bar>& b, int r, int n) {
  double s = 0;
  int c = 0;
  for (int k = r; k >= 0 && k > r - n; --k, ++c) s += b[k].close;
  // Near the start fewer than n bars exist, so the sum is divided by the bars taken: r = 1 with n
  // = 5 averages two closes. n must be at least 1.
  return s / c;
}

}  // namespace qa::search::reference
