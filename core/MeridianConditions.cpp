#include "core/MeridianConditions.h"

#include <algorithm>
#include <cmath>

#include "platform/Coding.h"

namespace qa {

bool RDataRecords_ZWX_DLYSS_A::DecodeFrom(ByteReader& r) {
  if (r.remaining() < kSize) return r.Skip(kSize);
  int32_t p = 0;
  double t = 0;
  (void)r.GetI32(p);
  (void)r.GetU8(trend);
  (void)r.GetU8(comparison);
  (void)r.GetBytes(reserved, sizeof reserved);
  (void)r.GetDouble(t);
  position = p;
  threshold = t;
  return true;
}

void RDataRecords_ZWX_DLYSS_A::EncodeTo(ByteWriter& w) const {
  w.PutI32(position);
  w.PutU8(trend);
  w.PutU8(comparison);
  w.PutBytes(reserved, sizeof reserved);
  w.PutDouble(threshold);
}

bool CalcIndicatorColumns(const TDayList& bars, std::span<const int32_t> counts, int n, TValueSeries& out,
                          bool raw) {
  out.clear();
  if (n < 0) return true;
  if (static_cast<size_t>(n) >= counts.size()) return false;
  out.reserve(static_cast<size_t>(n) + 1);
  for (int i = 0; i <= n; ++i) {
    if (counts[static_cast<size_t>(i)] <= 0) return false;
    TDoubleArray values;
    if (!CalculateRSIArray(bars, counts[static_cast<size_t>(i)], values, raw, false)) return false;
    out.push_back(std::move(values));
  }
  return true;
}

namespace {

// The lines 0..n that exist.
std::span<const RDataRecords_ZWX_DLYSS_A> LinesUpTo(std::span<const RDataRecords_ZWX_DLYSS_A> lines, int n) {
  if (n < 0) return {};
  return lines.first(std::min(lines.size(), static_cast<size_t>(n) + 1));
}

bool Compares(int op, double v, double x) {
  switch (op) {
    case 1: return v > x;
    case 2: return v >= x;
    case 3: return v < x;
    case 4: return v <= x;
    case 5: return v == x;
    default: return false;
  }
}

// Lines of more than this many go through the heap.
constexpr size_t kStackLines = 64;

struct ValueAt {
  double value;
  int32_t line;
};

}  // namespace

bool AnyConditionLineActive(std::span<const RDataRecords_ZWX_DLYSS_A> lines, int n) {
  for (const RDataRecords_ZWX_DLYSS_A& l : LinesUpTo(lines, n)) {
    if (l.position > 0) return true;
  }
  return false;
}

bool ConditionLinesHold(const TValueSeries& series, int b, std::span<const RDataRecords_ZWX_DLYSS_A> lines,
                        int n) {
  if (b < 0) return false;
  const auto used = LinesUpTo(lines, n);
  if (!AnyConditionLineActive(used, n)) return false;
  // Every line takes part in the position rule, so every series must reach
  // b. One pass: check the length, test the active line's trend and
  // threshold, and gather the values for the position rule.
  if (series.size() < used.size()) return false;
  const size_t bar = static_cast<size_t>(b);
  const size_t count = used.size();
  ValueAt stack[kStackLines];
  std::vector<ValueAt> heap;
  ValueAt* values = stack;
  if (count > kStackLines) {
    heap.resize(count);
    values = heap.data();
  }
  bool all_numbers = true;
  for (size_t i = 0; i < count; ++i) {
    const TDoubleArray& s = series[i];
    if (s.size() <= bar) return false;
    const double v = s[bar];
    all_numbers = all_numbers && !std::isnan(v);
    values[i] = {v, static_cast<int32_t>(i)};
    const RDataRecords_ZWX_DLYSS_A& l = used[i];
    if (l.position <= 0) continue;
    // 1. trend and 2. threshold.
    if (l.trend != 0 && (b == 0 || !Compares(l.trend, v, s[bar - 1]))) return false;
    if (l.comparison != 0 && !Compares(l.comparison & 0x7F, v, l.threshold)) return false;
  }
  // 3. position: the distinct values ascending, each with its first line and
  // its count (as the value histogram keeps them).
  // Insertion sort by value, then line: a handful of lines, no allocation.
  // Hundreds of custom lines: a stable merge sort gives the same order
  // without the quadratic cost (values that are not numbers keep the
  // insertion sort's order, which no ordering of them defines).
  if (count > 32 && all_numbers) {
    std::stable_sort(values, values + count, [](const ValueAt& a, const ValueAt& b) { return a.value < b.value; });
  }
  for (size_t i = 1; i < count; ++i) {
    ValueAt x = values[i];
    size_t j = i;
    while (j > 0 && (x.value < values[j - 1].value)) {
      values[j] = values[j - 1];
      --j;
    }
    values[j] = x;
  }
  // The distinct values in order: where each starts and how many lines hold it.
  uint32_t start_stack[kStackLines], size_stack[kStackLines];
  std::vector<uint32_t> start_heap, size_heap;
  uint32_t* starts = start_stack;
  uint32_t* sizes = size_stack;
  if (count > kStackLines) {
    start_heap.resize(count);
    size_heap.resize(count);
    starts = start_heap.data();
    sizes = size_heap.data();
  }
  size_t distinct = 0;
  for (size_t k = 0; k < count; ++k) {
    if (k == 0 || values[k].value != values[k - 1].value) {
      starts[distinct] = static_cast<uint32_t>(k);
      sizes[distinct] = 0;
      ++distinct;
    }
    ++sizes[distinct - 1];
  }
  if (distinct == 0) return false;
  for (size_t i = 0; i < count; ++i) {
    const int32_t pos = used[i].position;
    if (pos <= 0) continue;
    const size_t r = static_cast<size_t>(pos) - 1;
    if (r >= distinct || sizes[r] != 1 || values[starts[r]].line != static_cast<int32_t>(i)) return false;
  }
  return true;
}

bool ConditionGroupsHold(const TValueSeries& series, int b,
                         std::span<const RDataRecord_ZWX_DLYSS_ZDY, kConditionGroupCount> groups) {
  for (int g = 0; g < kConditionGroupCount; ++g) {
    const RDataRecord_ZWX_DLYSS_ZDY& group = groups[static_cast<size_t>(g)];
    if (!group.on) continue;
    if (!ConditionLinesHold(series, b - g, group.lines, static_cast<int>(group.lines.size()) - 1)) return false;
  }
  return true;
}

bool FixedConditionGroupsHold(const TValueSeries& series, int b,
                              std::span<const RDataRecord_ZWX_DLYSS_GD, kConditionGroupCount> groups) {
  for (int g = 0; g < kConditionGroupCount; ++g) {
    const RDataRecord_ZWX_DLYSS_GD& group = groups[static_cast<size_t>(g)];
    if (!group.on) continue;
    if (!ConditionLinesHold(series, b - g, group.lines, kFixedConditionLines - 1)) return false;
  }
  return true;
}

bool AnyConditionGroupActive(std::span<const RDataRecord_ZWX_DLYSS_GD, kConditionGroupCount> groups) {
  for (const RDataRecord_ZWX_DLYSS_GD& group : groups) {
    if (group.on && AnyConditionLineActive(group.lines, kFixedConditionLines - 1)) return true;
  }
  return false;
}

}  // namespace qa
