// The projected volume of a bar that is still open, the opening-volume
// column of the bars and the call-auction volumes of each bar.
//
// The estimates come in two layers: the arithmetic (the ...Of functions,
// given the clock's time and the volumes), which the volume panes call with
// what their own sources know, and the forms that read the real-time store
// and the tick store themselves. Every estimate is rounded half to even.
//
// GUI thread.
#pragma once

#include <cstdint>
#include <vector>

#include "core/StockType.h"
#include "platform/Conventions.h"

namespace qa {

class TTradeTime;
class TDataList_JHJJ;

// Bars of the panes: a day list (core/StockType.h).
// The largest volume of the bars index - n .. index (the first not below 0).
int64_t MaxVolumeOfLast(const TDayList& bars, int index, int n);
// 0 for e = 0, no bar at index, or a bar whose volume is at least e. Else e
// cut to trunc(1.5 x the largest volume of the bar and the 90 before it)
// when that lies strictly between the bar's volume and e.
int64_t CapVolumeEstimate(const TDayList& bars, int index, int64_t e);
int64_t CapVolumeEstimateOf(int64_t bar_volume, int64_t max_volume, int64_t e);
bool TryGetListItem(const TDayList& bars, int index, const RDataRecord_STK_DAY*& out);

// ---- the arithmetic ------------------------------------------------------------------
// E: the clock's minute ordinal of the time, 1 when that is 0.
int32_t ElapsedSessionMinutesAt(const TTradeTime& clock, int32_t time);
int64_t EstimateDayVolumeOf(const TTradeTime& clock, int32_t time, int64_t volume, int64_t pre_open);
// 0 for a date that is no valid date.
int64_t EstimateWeekVolumeOf(const TTradeTime& clock, int32_t time, int32_t date, int64_t volume);
int64_t EstimateMonthVolumeOf(const TTradeTime& clock, int32_t time, int32_t date, int64_t volume);
// n days a bar, the running day is the k-th of its bar (0 for k < 1).
int64_t EstimateMultiDayVolumeOf(const TTradeTime& clock, int32_t time, int32_t n, int32_t k, int64_t volume);
// Minute periods (not one minute) on the Shanghai/Shenzhen clock; the
// pre-open volume is taken off (not below 0) when above 0.
int64_t EstimateMinuteBarVolumeOf(const TTradeTime& clock, int32_t time, uint8_t period, int64_t volume,
                                  int64_t pre_open);

// ---- the forms over the stores ---------------------------------------------------------
int32_t ElapsedSessionMinutes(const TTradeTime& clock);
// The opening-auction volume of the bar's code from the tick store (see
// OpeningAuctionVolume): 0 without ticks of the bar's date.
int64_t PreOpenVolume(const TTradeTime& clock, const RDataRecord_STK_DAY& bar);
// The bar is today's: its date equals the real-time date (above 0) and the
// real-time time is above 0; out is that date-time.
bool RealTimeStampOfBar(const RDataRecord_STK_DAY& bar, TDateTime& out);
bool NeedsVolumeEstimate(const TTradeTime& clock, uint8_t period, int32_t custom_days, TDateTime date_time);
bool IsFirstBarOfDay(const TDayList& bars, int index);
int64_t EstimateDayVolume(const TTradeTime& clock, const RDataRecord_STK_DAY& bar);
int64_t EstimateWeekVolume(const TTradeTime& clock, const RDataRecord_STK_DAY& bar, int32_t date);
int64_t EstimateMonthVolume(const TTradeTime& clock, const RDataRecord_STK_DAY& bar, int32_t date);
int64_t EstimateMultiDayVolume(const TTradeTime& clock, int32_t period_days, int32_t day_of_bar,
                               const RDataRecord_STK_DAY& bar);
int64_t EstimateMinuteBarVolume(const TTradeTime& clock, uint8_t period, const RDataRecord_STK_DAY& bar,
                                bool without_pre_open);
// The column-th (0..2) value of each bar's opening-volume section.
void OpeningVolumeColumn(const TDayList* bars, int column, std::vector<double>& out);

// ---- call-auction volumes ---------------------------------------------------------------
// value_index 0: the opening auction, 1: the closing auction. The lists hold
// one stock's records in date order.
double JhjjValueOf(const TDataList_JHJJ& list, int32_t code, int32_t date, int value_index);
// Sum over the records dated lower..upper.
double JhjjSumBetween(const TDataList_JHJJ& list, int32_t code, int32_t upper, int32_t lower, int value_index);
// The record of the date and the n - 1 before it; 0 when the date has none.
double JhjjSumLastN(const TDataList_JHJJ& list, int32_t code, int32_t date, int n, int value_index);
// The records back from the date in the date's period (week, month, quarter, year).
double JhjjSumSamePeriod(const TDataList_JHJJ& list, int32_t code, uint8_t period, int32_t date,
                         int value_index);
void JhjjDailyValues(const TDataList_JHJJ& list, int32_t code, const TDayList& bars, int value_index,
                     std::vector<double>& out);
void JhjjPeriodValues(const TDataList_JHJJ& list, int32_t code, uint8_t period, int32_t custom_days,
                      const TDayList& bars, int value_index, std::vector<double>& out);
// The call-auction pane's series: the code's records (LoadJhjjOfCode) by bar.
void JhjjValuesOfBars(int32_t code, uint8_t period, int32_t custom_days, std::vector<double>& out,
                      int value_index, const TDayList* bars);

}  // namespace qa
