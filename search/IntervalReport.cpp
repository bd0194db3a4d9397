/*
 * Turns a marked stretch of a chart into the texts of the interval window. BuildIntervalReport
 * looks both marked points up in the pane's bars, folds the bars between them into extremes, sums
 * and counters in one pass, then formats the results. The two counting functions look the same
 * points up in the day records instead, because one pane bar can stand for several days. A failed
 * lookup leaves texts empty or a count at 0, and no state is kept between calls.
 */
#include "search/IntervalReport.h"

#include <algorithm>
#include <cmath>

#include "core/DayList.h"
#include "core/Period.h"
#include "core/StockCode.h"
#include "platform/Conventions.h"

namespace qa::search {
namespace {

bool IntervalFind(const TDayList* list, int32_t date, int32_t time, int32_t& index) {
  return list != nullptr && !list->empty() && FindDayByDateTime(*list, date, time, index);
}

// The previous pane bar of a multi-day interval that does not start at the
// pane's first bar: its date, else 0.
int32_t IntervalPreviousBarDate(const TIntervalInput& in, int32_t first) {
  // With first at 0 there is no bar before it and first - 1 would index outside the list. Callers
  // test the answer for > 0, so 0 means none.
  if (!IsMultiDayPeriod(in.period, in.custom_days) || first <= 0) return 0;
  return DayRecordDate(*(*in.pane_bars)[static_cast<size_t>(first - 1)]);
}

std::string IntervalDateText(const TIntervalInput& in, int32_t date, int32_t time) {
  std::string s = FormatYmdDash(date);
  if (IsMinutePeriod(in.period)) s += " " + FormatHourMinute(time);
  return s;
}

}  // namespace

bool IsMultiDayPeriod(uint8_t period, int32_t custom_days) {
  return period == kPeriodWeek || period == kPeriodMonth || period == kPeriodQuarter || period == kPeriodYear ||
         (period == kPeriodCustom && custom_days > 1);
}

// Without a previous bar both ends count: start at index 10 and end at 14 give 14 - 10 + 1 = 5.
// With a previous bar at index 9 the days after it count, 14 - 9 = 5, so the whole first multi-day
// bar is covered wherever in it the start point lies.
int32_t CountDayBars(const TIntervalInput& in, int32_t first, int32_t /*last*/) {
  int32_t s = 0;
  int32_t e = 0;
  if (!IntervalFind(in.day_list, in.start_date, in.start_time, s) ||
      !IntervalFind(in.day_list, in.end_date, in.end_time, e)) {
    return 0;
  }
  if (const int32_t prev = IntervalPreviousBarDate(in, first); prev > 0) {
    int32_t p = 0;
    if (IntervalFind(in.day_list, prev, 0, p)) return e - p;
  }
  return e - s + 1;
}

// Both end dates count. Take a previous bar dated Friday the 5th, the next day record on Monday
// the 8th and the end on Friday the 12th: the result is 12 - 8 + 1 = 5. If no next record can be
// had, the count runs from the day after the previous bar, 12 - 5 = 7.
int32_t CountNaturalDays(const TIntervalInput& in, int32_t first, int32_t /*last*/) {
  const auto start = conv::YmdToDate(in.start_date);
  const auto end = conv::YmdToDate(in.end_date);
  if (!start || !end) return 0;
  if (const int32_t prev = IntervalPreviousBarDate(in, first); prev > 0) {
    int32_t p = 0;
    // The previous bar may match the last day record, so p + 1 is checked before it is used as an
    // index.
    if (IntervalFind(in.day_list, prev, 0, p) && static_cast<size_t>(p + 1) < in.day_list->size()) {
      const auto next = conv::YmdToDate(DayRecordDate(*(*in.day_list)[static_cast<size_t>(p + 1)]));
      if (next) return static_cast<int32_t>(conv::Trunc(*end - *next)) + 1;
    }
    const auto before = conv::YmdToDate(prev);
    if (before) return static_cast<int32_t>(conv::Trunc(*end - *before));
  }
  return static_cast<int32_t>(conv::Trunc(*end - *start)) + 1;
}

TIntervalTexts BuildIntervalReport(const TIntervalInput& in) {
  TIntervalTexts t;
  // An unset or reversed pair of dates leaves every text empty. Equal dates with reversed times
  // get past this test and are left to the last < first check below.
  if (in.start_date <= 0 || in.end_date <= 0 || in.end_date < in.start_date) return t;
  t[kIvStartTime] = IntervalDateText(in, in.start_date, in.start_time);
  t[kIvEndTime] = IntervalDateText(in, in.end_date, in.end_time);
  int32_t first = 0;
  int32_t last = 0;
  // The two time texts are already set here, so they survive even when the bars are not found.
  if (!IntervalFind(in.pane_bars, in.start_date, in.start_time, first) ||
      !IntervalFind(in.pane_bars, in.end_date, in.end_time, last) || last < first) {
    return t;
  }
  const TDayList& bars = *in.pane_bars;
  const std::string format(PriceFormatOfCode(in.code));
  const RBaseSection& head = bars[static_cast<size_t>(first)]->base;
  const RBaseSection& tail = bars[static_cast<size_t>(last)]->base;
  // Change and amplitude are both measured from the close before the first bar, not from its open.
  const int64_t base = head.prev_close;
  // The extremes start from the first bar rather than 0, otherwise the lowest price and smallest
  // volume could never rise above 0.
  int32_t high = head.high;
  int32_t low = head.low;
  int64_t volume = 0;
  int64_t amount = 0;
  int64_t max_volume = head.volume;
  int64_t min_volume = head.volume;
  // Until a change has been seen, the zeros below are placeholders. Without the flag an interval
  // with changes of -1% and -2% would report a largest change of 0% instead of -1%.
  bool change_seen = false;
  double max_change = 0;
  double min_change = 0;
  int32_t yang = 0, yin = 0, ping = 0, up = 0, down = 0, flat = 0;
  for (int32_t i = first; i <= last; ++i) {
    const RBaseSection& b = bars[static_cast<size_t>(i)]->base;
    high = std::max(high, b.high);
    low = std::min(low, b.low);
    volume += b.volume;
    amount += b.amount;
    max_volume = std::max(max_volume, b.volume);
    min_volume = std::min(min_volume, b.volume);
    // A bar without a previous close would divide by zero, so it is left out of the change
    // extremes but still enters the sums and counters. The cast comes before the division: 1050
    // after 1000 gives 5, where integer division would give 0.
    if (b.prev_close != 0) {
      const double change = static_cast<double>(b.close - b.prev_close) / b.prev_close * 100;
      max_change = change_seen ? std::max(max_change, change) : change;
      min_change = change_seen ? std::min(min_change, change) : change;
      change_seen = true;
    }
    // Each comparison adds 0 or 1. A bar falls into exactly one of yang, yin and ping and one of
    // up, down and flat, so each group of three adds up to the number of bars.
    yang += b.open < b.close;
    yin += b.close < b.open;
    ping += b.close == b.open;
    up += b.prev_close < b.close;
    down += b.close < b.prev_close;
    flat += b.close == b.prev_close;
  }
  t[kIvOpen] = FormatScaledValue(format, head.open);
  t[kIvClose] = FormatScaledValue(format, tail.close);
  t[kIvHigh] = FormatScaledValue(format, high);
  t[kIvLow] = FormatScaledValue(format, low);
  t[kIvVolume] = FormatVolumeOfCode(in.code, true, 0, static_cast<double>(volume));
  t[kIvMoney] = FormatAmountOfCode(in.code, true, 0, static_cast<double>(amount));
  // For other kinds of code, or without both volume and amount, the average price text stays
  // empty.
  if ((IsAShareCode(in.code) || IsBShareCode(in.code)) && volume > 0 && amount > 0) {
    // Yuan per share, whatever units the code's records keep.
    const double shares = VolumeToShares(in.code, static_cast<double>(volume));
    if (shares > 0) {
      t[kIvAveragePrice] = conv::Format(format, {AmountToYuan(in.code, static_cast<double>(amount)) / shares});
    }
  }
  t[kIvMaxVolume] = FormatVolumeOfCode(in.code, true, 0, static_cast<double>(max_volume));
  t[kIvMinVolume] = FormatVolumeOfCode(in.code, true, 0, static_cast<double>(min_volume));
  t[kIvChange] = FormatScaledChange(format, base, tail.close) + "(" +
                 FormatChangePercent(static_cast<double>(base), tail.close) + ")";
  t[kIvAmplitude] =
      FormatScaledValue(format, int64_t{high} - low) + "(" + FormatPercentOf(static_cast<double>(base), high - low) + ")";
  // Calling an empty std::function would throw, so the field stays empty when no turnover function
  // was given.
  if (in.turnover) t[kIvTurnover] = conv::Format("%.2f%%", {in.turnover(static_cast<double>(volume))});
  t[kIvMaxChange] = conv::Format("%.2f%%", {max_change});
  t[kIvMinChange] = conv::Format("%.2f%%", {min_change});
  t[kIvBars] = std::to_string(last - first + 1);
  t[kIvDayBars] = std::to_string(CountDayBars(in, first, last));
  t[kIvNaturalDays] = std::to_string(CountNaturalDays(in, first, last));
  t[kIvYang] = std::to_string(yang);
  t[kIvYin] = std::to_string(yin);
  t[kIvPing] = std::to_string(ping);
  t[kIvUp] = std::to_string(up);
  t[kIvDown] = std::to_string(down);
  t[kIvFlat] = std::to_string(flat);
  return t;
}

}  // namespace qa::search
