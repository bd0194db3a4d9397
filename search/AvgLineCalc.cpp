/*
 * Decides whether a stock's averages are stacked and moving the way a search asks for, and checks
 * the typed counts beforehand. The test first reduces the day list to one series of closes or
 * volumes for the chosen period, then takes the last two values of each average and compares them.
 * It keeps no state.
 */
#include "search/AvgLineCalc.h"

#include <vector>

#include "core/DayList.h"
#include "core/Period.h"
#include "platform/Conventions.h"

namespace qa::search {

bool AvgLinePasses(const TDayList& days, uint8_t period, const TAvgLineSpec& spec) {
  std::vector<double> values;
  if (spec.value_kind == 0) {
    TPeriodCloses closes;
    MakePeriodCloses(days, period == 0 ? kPeriodDay : period == 1 ? kPeriodWeek : kPeriodMonth, closes);
    values.assign(closes.close.begin(), closes.close.end());
  } else if (period == 0) {
    // Daily volumes need no merging; weeks and months are first combined into bars.
    values.reserve(days.size());
    for (const auto& d : days) values.push_back(static_cast<double>(d->base.volume));
  } else {
    TDayList bars;
    MergeDaysToPeriod(days, bars, period == 1 ? kPeriodWeek : kPeriodMonth, 0, false, 0);
    values.reserve(bars.size());
    for (const auto& d : bars) values.push_back(static_cast<double>(d->base.volume));
  }
  double last[10] = {};
  double prev[10] = {};
  int used = 0;
  // The first 0 ends the list; counts behind it are not read.
  for (int i = 0; i < 10 && spec.counts[static_cast<size_t>(i)] != 0; ++i) {
    const int32_t n = spec.counts[static_cast<size_t>(i)];
    // Too short a history for one average fails the whole stock.
    if (n < 0 || values.size() < static_cast<size_t>(n)) return false;
    const TDoubleArray ma = MovingAverageD(values, n);
    if (ma.size() >= 2) {
      last[i] = ma[ma.size() - 1];
      prev[i] = ma[ma.size() - 2];
    }
    used = i + 1;
  }
  for (int i = 0; i < used && i < 9; ++i) {
    const bool has_next = i + 1 < used;
    if (spec.direction == 0) {
      // Only a strict step the wrong way fails, so a flat average or two equal neighbours pass.
      // Last values 12, 11, 10 after 11.8, 10.9, 10 pass for direction 0.
      if (last[i] < prev[i]) return false;
      if (has_next && last[i] < last[i + 1]) return false;
    } else {
      if (last[i] > prev[i]) return false;
      if (has_next && last[i] > last[i + 1]) return false;
    }
  }
  return true;
}

std::string AvgLineCountsError(const TAvgLineCounts& counts, const std::string& period_name, int& edit) {
  if (counts[0] == 0) {
    edit = 1;
    return conv::Format("请设置%s均线1参数。", {period_name});
  }
  for (int j = 1; j <= 9; ++j) {
    // Index j holds average j + 1. Counts 5, 10, 10 fail at j = 2, so edit is 2 and the message
    // names averages 2 and 3.
    if (counts[static_cast<size_t>(j)] != 0 && counts[static_cast<size_t>(j - 1)] >= counts[static_cast<size_t>(j)]) {
      edit = j;
      return conv::Format("%s均线设置必须由小到大，均线%d不能大于或等于均线%d。", {period_name, j, j + 1});
    }
  }
  return {};
}

}  // namespace qa::search
