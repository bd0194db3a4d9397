// Meridian-line conditions of the searches: condition lines and groups, and
// the tests of a bar of per-line value series against them.
//
// A value series set holds one double series per condition line, indexed by
// bar. A line is active when its position is above 0; position n asks that
// the line's value be the n-th smallest distinct value of all lines, held by
// no other line.
//
// No state; any thread. The tests allocate nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/Period.h"
#include "core/StockType.h"

namespace qa {

class ByteReader;
class ByteWriter;

#pragma pack(push, 1)
// One condition line, 21 bytes as stored.
struct RDataRecords_ZWX_DLYSS_A {
  int32_t position;    // 0: not used; n >= 1: the n-th smallest value
  uint8_t trend;       // 0 none, 1 rising, 2 not falling, 3 falling, 4 not rising, 5 flat
  uint8_t comparison;  // 0 none; low 7 bits: 1 >, 2 >=, 3 <, 4 <=, 5 =
  uint8_t reserved[7];
  double threshold;
  static constexpr size_t kSize = 4 + 1 + 1 + 7 + 8;
  [[nodiscard]] bool DecodeFrom(ByteReader& r);
  void EncodeTo(ByteWriter& w) const;
};
#pragma pack(pop)
static_assert(sizeof(RDataRecords_ZWX_DLYSS_A) == RDataRecords_ZWX_DLYSS_A::kSize &&
              RDataRecords_ZWX_DLYSS_A::kSize == 21);

// A condition group with its own number of lines.
struct RDataRecord_ZWX_DLYSS_ZDY {
  bool on = false;
  std::vector<RDataRecords_ZWX_DLYSS_A> lines;
};

// A condition group of the fixed meridian search: 23 lines inline.
inline constexpr int kFixedConditionLines = 23;
struct RDataRecord_ZWX_DLYSS_GD {
  bool on = false;
  std::array<RDataRecords_ZWX_DLYSS_A, kFixedConditionLines> lines{};
};

// Four groups: group i is tested at bar - i.
inline constexpr int kConditionGroupCount = 4;

// One series per condition line, each indexed by bar.
using TValueSeries = std::vector<TDoubleArray>;

// One RSI series per day count of counts[0..n] (CalculateRSIArray with the
// raw flag). False, with out holding the series made so far, when a day count
// is not above 0 or a calculation fails.
bool CalcIndicatorColumns(const TDayList& bars, std::span<const int32_t> counts, int n, TValueSeries& out,
                          bool raw);
// True when a line of lines[0..n] has a position above 0.
bool AnyConditionLineActive(std::span<const RDataRecords_ZWX_DLYSS_A> lines, int n);
// The test of bar b against lines[0..n]: false when b < 0, no line is
// active, or a series of the lines is missing or shorter than b + 1; else
// the trend, threshold and position rules must all hold.
bool ConditionLinesHold(const TValueSeries& series, int b, std::span<const RDataRecords_ZWX_DLYSS_A> lines,
                        int n);
// True when every group that is on holds (group i at bar b - i).
bool ConditionGroupsHold(const TValueSeries& series, int b,
                         std::span<const RDataRecord_ZWX_DLYSS_ZDY, kConditionGroupCount> groups);
bool FixedConditionGroupsHold(const TValueSeries& series, int b,
                              std::span<const RDataRecord_ZWX_DLYSS_GD, kConditionGroupCount> groups);
// True when a group is on and one of its lines is active.
bool AnyConditionGroupActive(std::span<const RDataRecord_ZWX_DLYSS_GD, kConditionGroupCount> groups);

}  // namespace qa
