// The moving-average test of the moving-average search: up to ten averages
// of the closes or volumes of one period's bars, stacked in order and all
// rising (or the other way and all falling) on the last bar.
//
// Pure; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/StockType.h"

namespace qa::search {

using TAvgLineCounts = std::array<int32_t, 10>;

struct TAvgLineSpec {
  int32_t value_kind = 0;  // 0 closes, 1 volumes
  int32_t direction = 0;   // 0 stacked downwards and rising, 1 the other way and falling
  TAvgLineCounts counts{};
};

// The stock's day list tested on period p (0 day, 1 week, 2 month).
bool AvgLinePasses(const TDayList& days, uint8_t period, const TAvgLineSpec& spec);

// The dialog's check of one period's counts: empty when good, else the
// message ("请设置%s均线1参数。" or the ordering message) and in `edit` the
// position (1..10) of the edit concerned.
std::string AvgLineCountsError(const TAvgLineCounts& counts, const std::string& period_name, int& edit);

}  // namespace qa::search
