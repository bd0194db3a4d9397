// The moving-average state statistics: every day of a stock classified by
// the order of three moving averages of the close (integer averages), the
// states chained over two and three days, and per state code how far the
// price moved within five days, counted in percentage buckets.
//
// Pure; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/StockType.h"

namespace qa::search {

struct TAverageStatDay {
  RDataRecord_STK_DAY day{};
  double ma[3] = {0, 0, 0};  // thousandths
  int32_t state = 0;         // basic state 1..6
  int32_t state2 = 0;        // two-day state
  int32_t state3 = 0;        // three-day state
  double rise = 0;           // largest rise within five days, %
  double fall = 0;           // largest fall within five days, % (<= 0)
};

struct TAverageStatRecord {
  int32_t code = 0;
  int32_t rise_count = 0;
  std::array<int32_t, 6> rise{};  // 0-2, 2-3, 3-5, 5-10, 10-20, 20+ %
  int32_t fall_count = 0;
  std::array<int32_t, 6> fall{};
  bool operator==(const TAverageStatRecord&) const = default;
};

// Sorted ascending by state code.
using TAverageStatList = std::vector<TAverageStatRecord>;

// The basic state of three averages a, b, s (all 0: 6).
int32_t AverageBasicState(double a, double b, double s);

// The working list of a day list with the three periods.
std::vector<TAverageStatDay> BuildDayStates(const TDayList& days, const int32_t (&periods)[3]);

// Adds every record's basic, two-day and three-day codes to the list.
void AccumulateStateStats(const std::vector<TAverageStatDay>& work, TAverageStatList& stats);

}  // namespace qa::search
