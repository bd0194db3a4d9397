/*
 * Projects what a still-running bar's volume will be at its close: traded volume divided by the
 * session time elapsed, times the length of the whole bar. The Estimate...Of functions do this
 * arithmetic on values passed in; their namesakes without Of take the time from the real-time
 * store and call them. A second group turns one stock's auction records into one value per bar.
 * Its sums walk backwards through the list and stop at the first record outside the range, so they
 * depend on date order.
 */
#include "quote/VolumeEstimates.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/DayList.h"
#include "core/Period.h"
#include "core/RecordList.h"
#include "core/StockCode.h"
#include "core/TradeTime.h"
#include "platform/Conventions.h"
#include "quote/FeatureRoutines.h"
#include "quote/HqData.h"
#include "quote/ListHelpers.h"
#include "quote/QuoteStores.h"

namespace qa {

namespace {

constexpr int kCapLookback = 90;
constexpr double kCapFactor = 1.5;

// An infinite or NaN quotient becomes 0 here, so it never reaches the integer rounding.
int64_t RoundEstimate(double x) { return std::isfinite(x) ? conv::Round(x) : 0; }

// Days of the month of a yyyymmdd date; 0 for no valid month.
int DaysInMonthOf(int32_t ymd) {
  const int y = ymd / 10000;
  const int m = ymd / 100 % 100;
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12) return 0;
  if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
  return kDays[m - 1];
}

// Monday 1 .. Sunday 7; 0 for no valid date.
int IsoWeekday(int32_t ymd) {
  const std::optional<TDateTime> dt = conv::YmdToDate(ymd);
  if (!dt) return 0;
  // Shifts the Sunday-first numbering: Monday 2 becomes 1, Saturday 7 becomes 6, and Sunday 1
  // becomes 7.
  const int d = conv::DayOfWeek(*dt);  // 1 = Sunday
  return d == 1 ? 7 : d - 1;
}

// Any index other than 0 reads the closing auction; the value is not checked.
int64_t Field(const RDataRecords_JHJJ& r, int value_index) {
  return value_index == 0 ? r.open_volume : r.close_volume;
}

// Walks back from the record of `upper` (or where it would stand) while
// `inside` holds, summing the chosen value.
template <class Inside>
double SumBack(const TDataList_JHJJ& list, int32_t code, int32_t upper, int value_index, Inside&& inside) {
  int index = 0;
  // Without a record on that date, the index is where one would stand, so one step back gives the
  // newest older record. Before the first record this makes -1 and the sum stays 0.
  if (!list.FindByCodeDate(code, upper, index)) --index;
  double sum = 0;
  for (int i = std::min(index, list.Count() - 1); i >= 0; --i) {
    const RDataRecords_JHJJ& r = *list.Items(i);
    if (r.code != code || r.date > upper || !inside(r)) break;
    sum += static_cast<double>(Field(r, value_index));
  }
  return sum;
}

}  // namespace

// Both ends are clipped to the list, so index 3 with n = 90 scans bars 0 to 3, and an empty list
// gives 0.
int64_t MaxVolumeOfLast(const TDayList& bars, int index, int n) {
  int64_t m = 0;
  const int last = std::min(index, static_cast<int>(bars.size()) - 1);
  for (int k = std::max(0, index - n); k <= last; ++k) m = std::max(m, bars[static_cast<size_t>(k)]->base.volume);
  return m;
}

int64_t CapVolumeEstimateOf(int64_t bar_volume, int64_t max_volume, int64_t e) {
  if (e == 0 || bar_volume >= e) return 0;
  const int64_t cap = conv::Trunc(kCapFactor * static_cast<double>(max_volume));
  // With a largest volume of 1000 the cap is 1500: a bar at 400 with e = 2000 gets 1500, but with
  // e = 1200 keeps 1200. A cap at or below what has already traded is ignored, since the bar
  // cannot end lower.
  if (max_volume != 0 && bar_volume < cap && cap < e) return cap;
  return e;
}

int64_t CapVolumeEstimate(const TDayList& bars, int index, int64_t e) {
  const RDataRecord_STK_DAY* bar = nullptr;
  if (e == 0 || !TryGetListItem(bars, index, bar)) return 0;
  return CapVolumeEstimateOf(bar->base.volume, MaxVolumeOfLast(bars, index, kCapLookback), e);
}

// On failure out keeps its old value, so callers must test the result before using it.
bool TryGetListItem(const TDayList& bars, int index, const RDataRecord_STK_DAY*& out) {
  if (index < 0 || index >= static_cast<int>(bars.size()) || bars[static_cast<size_t>(index)] == nullptr) return false;
  out = bars[static_cast<size_t>(index)].get();
  return true;
}

// ---- the arithmetic ------------------------------------------------------------------

int32_t ElapsedSessionMinutesAt(const TTradeTime& clock, int32_t time) {
  // The estimates divide by this value, so the minimum of 1 keeps the divisor above zero before
  // the first counted minute.
  const int e = clock.MinuteOrdinal(time);
  return e == 0 ? 1 : e;
}

int64_t EstimateDayVolumeOf(const TTradeTime& clock, int32_t time, int64_t volume, int64_t pre_open) {
  const int64_t rest = volume - pre_open;
  if (rest <= 0) return 0;
  const double d = clock.MinutesPerDay();
  // Only the volume after the auction is scaled; the auction happens once and is added back
  // unchanged. With a 240-minute day, 60 minutes elapsed, volume 1300 and pre-open 100, this gives
  // 100 + 240 * 1200 / 60 = 4900.
  return pre_open + RoundEstimate(d * static_cast<double>(rest) / ElapsedSessionMinutesAt(clock, time));
}

int64_t EstimateWeekVolumeOf(const TTradeTime& clock, int32_t time, int32_t date, int64_t volume) {
  const int weekday = IsoWeekday(date);
  if (weekday == 0) return 0;
  const double d = clock.MinutesPerDay();
  // Earlier weekdays count as full sessions and the week as five, holidays included. On Wednesday,
  // 120 minutes into a 240-minute day, 600 of 1200 minutes have passed, so 3000 becomes 6000.
  return RoundEstimate(static_cast<double>(volume) / ((weekday - 1) * d + ElapsedSessionMinutesAt(clock, time)) *
                       5 * d);
}

int64_t EstimateMonthVolumeOf(const TTradeTime& clock, int32_t time, int32_t date, int64_t volume) {
  const int days = DaysInMonthOf(date);
  const int day = date % 100;
  if (days == 0 || day < 1) return 0;
  const double d = clock.MinutesPerDay();
  // Calendar days stand in for sessions on both sides of the ratio, weekends included. On the 10th
  // of a 30-day month, 120 minutes into a 240-minute day, the factor is 7200 / 2280.
  return RoundEstimate(static_cast<double>(volume) / ((day - 1) * d + ElapsedSessionMinutesAt(clock, time)) *
                       days * d);
}

int64_t EstimateMultiDayVolumeOf(const TTradeTime& clock, int32_t time, int32_t n, int32_t k, int64_t volume) {
  if (k < 1) return 0;
  const double d = clock.MinutesPerDay();
  // For n = 5 and k = 2, 120 minutes into a 240-minute day, 360 of 1200 minutes have passed, so a
  // volume of 900 becomes 3000.
  return RoundEstimate(static_cast<double>(volume) / (d * (k - 1) + ElapsedSessionMinutesAt(clock, time)) * n * d);
}

int64_t EstimateMinuteBarVolumeOf(const TTradeTime& clock, int32_t time, uint8_t period, int64_t volume,
                                  int64_t pre_open) {
  int m = PeriodMinutes(period);
  // The clock is compared by address, so even an equal copy of the Shanghai/Shenzhen clock gets 0.
  if (m <= 0 || &clock != &TradeTimeShSz()) return 0;
  const int s = clock.SecondsIntoBar(time, m);
  if (s <= 0 || m <= 0) return 0;
  const int64_t v = pre_open > 0 ? std::max<int64_t>(0, volume - pre_open) : volume;
  // Volume per second scaled to the whole bar: 2000 after 100 seconds of a 5-minute bar gives 2000
  // / 100 * 60 * 5 = 6000.
  return RoundEstimate(static_cast<double>(v) / s * 60 * m);
}

// ---- the forms over the stores ---------------------------------------------------------

int32_t ElapsedSessionMinutes(const TTradeTime& clock) {
  return ElapsedSessionMinutesAt(clock, GetRealTimeData().Time());
}

int64_t PreOpenVolume(const TTradeTime& clock, const RDataRecord_STK_DAY& bar) {
  return OpeningAuctionVolume(GetHqDataStore().FindByCode(bar.code), DayRecordDate(bar), clock.SessionOpen(1));
}

bool RealTimeStampOfBar(const RDataRecord_STK_DAY& bar, TDateTime& out) {
  const TRealTimeData& rt = GetRealTimeData();
  const int32_t date = rt.Date();
  const int32_t time = rt.Time();
  if (date <= 0 || time <= 0 || DayRecordDate(bar) != date) return false;
  const std::optional<TDateTime> dt = YmdHmsToDateTime(date, time);
  if (!dt) return false;
  out = *dt;
  return true;
}

// Bars spanning several days stay open overnight, so they need an estimate at any hour; the other
// periods need one only while the clock is trading.
bool NeedsVolumeEstimate(const TTradeTime& clock, uint8_t period, int32_t custom_days, TDateTime date_time) {
  if (period == kPeriodWeek || period == kPeriodMonth || period == kPeriodQuarter || period == kPeriodYear) {
    return true;
  }
  if (period == kPeriodCustom && custom_days >= 2) return true;
  return clock.IsTradingTime(date_time);
}

bool IsFirstBarOfDay(const TDayList& bars, int index) {
  if (index <= 0) return true;
  if (index >= static_cast<int>(bars.size())) return false;
  return DayRecordDate(*bars[static_cast<size_t>(index)]) != DayRecordDate(*bars[static_cast<size_t>(index) - 1]);
}

int64_t EstimateDayVolume(const TTradeTime& clock, const RDataRecord_STK_DAY& bar) {
  return EstimateDayVolumeOf(clock, GetRealTimeData().Time(), bar.base.volume, PreOpenVolume(clock, bar));
}

int64_t EstimateWeekVolume(const TTradeTime& clock, const RDataRecord_STK_DAY& bar, int32_t date) {
  return EstimateWeekVolumeOf(clock, GetRealTimeData().Time(), date, bar.base.volume);
}

int64_t EstimateMonthVolume(const TTradeTime& clock, const RDataRecord_STK_DAY& bar, int32_t date) {
  return EstimateMonthVolumeOf(clock, GetRealTimeData().Time(), date, bar.base.volume);
}

int64_t EstimateMultiDayVolume(const TTradeTime& clock, int32_t period_days, int32_t day_of_bar,
                               const RDataRecord_STK_DAY& bar) {
  return EstimateMultiDayVolumeOf(clock, GetRealTimeData().Time(), period_days, day_of_bar, bar.base.volume);
}

int64_t EstimateMinuteBarVolume(const TTradeTime& clock, uint8_t period, const RDataRecord_STK_DAY& bar,
                                bool without_pre_open) {
  // Passing 0 as the pre-open volume leaves the bar's whole volume to be scaled.
  return EstimateMinuteBarVolumeOf(clock, GetRealTimeData().Time(), period, bar.base.volume,
                                   without_pre_open ? PreOpenVolume(clock, bar) : 0);
}

void OpeningVolumeColumn(const TDayList* bars, int column, std::vector<double>& out) {
  out.clear();
  if (bars == nullptr || column < 0 || column > 2) return;
  out.reserve(bars->size());
  for (const auto& d : *bars) {
    const uint8_t* p = d->kpl + column * 8;
    uint64_t v = 0;
    // Values are stored low byte first, eight bytes per column, so the loop starts at the highest
    // byte. Bytes 44, 1 and six zeros give 1 * 256 + 44 = 300.
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    out.push_back(static_cast<double>(static_cast<int64_t>(v)));
  }
}

// ---- call-auction volumes ---------------------------------------------------------------

double JhjjValueOf(const TDataList_JHJJ& list, int32_t code, int32_t date, int value_index) {
  int index = 0;
  // A date without a record gives 0, which callers cannot tell from a recorded volume of 0.
  if (!list.FindByCodeDate(code, date, index)) return 0;
  return static_cast<double>(Field(*list.Items(index), value_index));
}

double JhjjSumBetween(const TDataList_JHJJ& list, int32_t code, int32_t upper, int32_t lower, int value_index) {
  return SumBack(list, code, upper, value_index, [&](const RDataRecords_JHJJ& r) { return r.date >= lower; });
}

double JhjjSumLastN(const TDataList_JHJJ& list, int32_t code, int32_t date, int n, int value_index) {
  int index = 0;
  // Unlike the walks through SumBack, this needs a record on the exact date. It then counts
  // records, not calendar days: index 9 with n = 3 adds records 9, 8 and 7.
  if (!list.FindByCodeDate(code, date, index)) return 0;
  double sum = 0;
  for (int i = index; i >= 0 && i > index - n; --i) {
    const RDataRecords_JHJJ& r = *list.Items(i);
    if (r.code != code) break;
    sum += static_cast<double>(Field(r, value_index));
  }
  return sum;
}

double JhjjSumSamePeriod(const TDataList_JHJJ& list, int32_t code, uint8_t period, int32_t date,
                         int value_index) {
  const int32_t key = PeriodKeyOfDate(period, date);
  return SumBack(list, code, date, value_index,
                 [&](const RDataRecords_JHJJ& r) { return PeriodKeyOfDate(period, r.date) == key; });
}

void JhjjDailyValues(const TDataList_JHJJ& list, int32_t code, const TDayList& bars, int value_index,
                     std::vector<double>& out) {
  out.assign(bars.size(), 0.0);
  if (list.Count() == 0) return;
  const int32_t first = list.Items(0)->date;
  for (size_t i = bars.size(); i-- > 0;) {
    const int32_t key = bars[i]->key_date;
    // Bars run from old to new, so once one predates the first record the rest do too and keep
    // their 0.
    if (key < first) break;
    out[i] = JhjjValueOf(list, code, key, value_index);
  }
}

void JhjjPeriodValues(const TDataList_JHJJ& list, int32_t code, uint8_t period, int32_t custom_days,
                      const TDayList& bars, int value_index, std::vector<double>& out) {
  out.assign(bars.size(), 0.0);
  if (list.Count() == 0 || bars.empty()) return;
  const int32_t first = list.Items(0)->date;
  size_t i = bars.size() - 1;
  for (; i >= 1; --i) {
    const int32_t date = DayRecordDate(*bars[i]);
    if (date < first) return;
    // Each bar covers the day after the previous bar's date up to its own: bars dated 20240105 and
    // 20240112 give 20240106 to 20240112. At a month end the + 1 may form no real date, such as
    // 20240132, but it serves only as a numeric bound.
    out[i] = JhjjSumBetween(list, code, date, DayRecordDate(*bars[i - 1]) + 1, value_index);
  }
  // The first bar has no predecessor to mark its start, so its range comes from the period itself
  // or from the custom day count.
  const int32_t date = DayRecordDate(*bars[0]);
  if (date < first) return;
  if (period == kPeriodWeek || period == kPeriodMonth || period == kPeriodQuarter || period == kPeriodYear) {
    out[0] = JhjjSumSamePeriod(list, code, period, date, value_index);
  } else if (period == kPeriodCustom && custom_days > 1) {
    out[0] = JhjjSumLastN(list, code, date, custom_days, value_index);
  }
}

void JhjjValuesOfBars(int32_t code, uint8_t period, int32_t custom_days, std::vector<double>& out,
                      int value_index, const TDayList* bars) {
  out.clear();
  if (code <= 0 || bars == nullptr || bars->empty()) return;
  TDataList_JHJJ list;
  // From here out stays empty when nothing loads or the period is not handled below, as with
  // minute periods; otherwise it holds one value per bar.
  if (!LoadJhjjOfCode(code, list) || list.Count() == 0) return;
  if (period == kPeriodDay || (period == kPeriodCustom && custom_days <= 1)) {
    JhjjDailyValues(list, code, *bars, value_index, out);
  } else if (period == kPeriodWeek || period == kPeriodMonth || period == kPeriodQuarter ||
             period == kPeriodYear || period == kPeriodCustom) {
    JhjjPeriodValues(list, code, period, custom_days, *bars, value_index, out);
  }
}

}  // namespace qa
