#include "core/MeridianConditions.h"

#include <algorithm>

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
  // Every line takes part in the position rule, so every series must reach b.
  if (series.size() < used.size()) return false;
  const size_t bar = static_cast<size_t>(b);
  for (size_t i = 0; i < used.size(); ++i) {
    if (series[i].size() <= bar) return false;
  }
  // 1. trend and 2. threshold of the active lines.
  for (size_t i = 0; i < used.size(); ++i) {
    const RDataRecords_ZWX_DLYSS_A& l = used[i];
    if (l.position <= 0) continue;
    const double v = series[i][bar];
    if (l.trend != 0) {
      if (b == 0 || !Compares(l.trend, v, series[i][bar - 1])) return false;
    }
    if (l.comparison != 0 && !Compares(l.comparison & 0x7F, v, l.threshold)) return false;
  }
  // 3. position: the distinct values ascending, each with its first line and
  // its count (as the value histogram keeps them).
  ValueAt stack[kStackLines];
  std::vector<ValueAt> heap;
  ValueAt* values = stack;
  if (used.size() > kStackLines) {
    heap.resize(used.size());
    values = heap.data();
  }
  const size_t count = used.size();
  for (size_t i = 0; i < count; ++i) values[i] = {series[i][bar], static_cast<int32_t>(i)};
  // Insertion sort by value, then line: a handful of lines, no allocation.
  for (size_t i = 1; i < count; ++i) {
    ValueAt x = values[i];
    size_t j = i;
    while (j > 0 && (x.value < values[j - 1].value)) {
      values[j] = values[j - 1];
      --j;
    }
    values[j] = x;
  }
  for (size_t i = 0; i < count; ++i) {
    const int32_t pos = used[i].position;
    if (pos <= 0) continue;
    // Walk to the pos-th distinct value.
    size_t k = 0;
    int32_t rank = 1;
    while (k < count && rank < pos) {
      size_t e = k + 1;
      while (e < count && values[e].value == values[k].value) ++e;
      k = e;
      ++rank;
    }
    if (k >= count) return false;
    size_t e = k + 1;
    while (e < count && values[e].value == values[k].value) ++e;
    if (e - k != 1 || values[k].line != static_cast<int32_t>(i)) return false;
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
