// The interval report of a chart's right-drag selection: open, close, high
// and low of the bars between the two marked points, volume and amount,
// change and amplitude, turnover, average price, the largest and smallest
// single-bar change, and counts of bars, day bars, calendar days and rising,
// falling and flat bars, as the texts the interval window shows.
//
// Pure; any thread. The caller passes the chart's bar lists (not owned).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "core/StockType.h"

namespace qa::search {

// The window's fields in its order.
enum TIntervalField : int {
  kIvStartTime, kIvEndTime, kIvOpen, kIvClose, kIvHigh, kIvLow, kIvVolume, kIvMoney, kIvAveragePrice,
  kIvMaxVolume, kIvMinVolume, kIvChange, kIvAmplitude, kIvTurnover, kIvMaxChange, kIvMinChange, kIvBars,
  kIvDayBars, kIvNaturalDays, kIvYang, kIvYin, kIvPing, kIvUp, kIvDown, kIvFlat, kIvFieldCount
};

struct TIntervalInput {
  const TDayList* pane_bars = nullptr;  // the pane's bars (after period conversion)
  const TDayList* day_list = nullptr;   // the chart's day records (before it)
  int32_t code = 0;
  uint8_t period = 0;
  int32_t custom_days = 0;
  int32_t start_date = 0, start_time = 0, end_date = 0, end_time = 0;
  // TStock.TurnoverRate of a volume; empty when the stock is unknown or has
  // no floating shares.
  std::function<double(double volume)> turnover;
};

using TIntervalTexts = std::array<std::string, kIvFieldCount>;

// Week, month, quarter, year, or custom with more than one day.
bool IsMultiDayPeriod(uint8_t period, int32_t custom_days);

// Day bars and calendar days covered by the pane bars first..last
// (indexes of pane_bars).
int32_t CountDayBars(const TIntervalInput& in, int32_t first, int32_t last);
int32_t CountNaturalDays(const TIntervalInput& in, int32_t first, int32_t last);

// The texts; fields stay empty where an input is missing.
TIntervalTexts BuildIntervalReport(const TIntervalInput& in);

}  // namespace qa::search
