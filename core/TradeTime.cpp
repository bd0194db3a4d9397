/*
 * Turns clock times into positions, bar numbers and bar labels of a trading day, and back, by
 * integer arithmetic. One two-session class counts from the close times its subclass passes in;
 * the Shanghai/Shenzhen subclass adds bar labels and uneven 90-minute bars. Times in hhnnss are
 * compared as they stand, since they sort in time order, while interval arithmetic such as
 * SubtractMinutes runs in minutes of day. The free functions at the end choose a clock by stock
 * code, or the after-hours window once the time has reached it.
 */
#include "core/TradeTime.h"

#include "core/StockCode.h"
#include "platform/Clock.h"

namespace qa {

namespace {

constexpr int kOpenMinutes = 570;            // 09:30
constexpr int kAfternoonOpenMinutes = 780;   // 13:00
constexpr int kMorningOpen = 93000;
constexpr int kAfternoonOpen = 130000;

bool IsAfterHoursGroup(int group) { return group == 1 || group == 2; }

// Monday to Friday (DayOfWeek counts 1 = Sunday ... 7 = Saturday).
bool IsWeekday(TDateTime dt) {
  const int dow = conv::DayOfWeek(dt);
  return dow >= 2 && dow <= 6;
}

// The time hh:nn:59 of the minute before the time (hh:nn:00 of) m.
int LastSecondBefore(int m) { return MinutesToTime(m - 1) + 59; }

}  // namespace

int MinutesOfDay(int t) { return t / 10000 * 60 + t / 100 % 100; }

int MinutesToTime(int m) { return m / 60 * 10000 + m % 60 * 100; }

// ---- TTradeTime -------------------------------------------------------------

int TTradeTime::BarEndLabel(int, int) const { return 0; }

int TTradeTime::BarNumber(int i, int period) const {
  return period > 0 ? i / period : 0;
}

int TTradeTime::NextBarEndLabel(int i, int period) const {
  return BarEndLabel(i + period, period);
}

int TTradeTime::BarEndLabelAt(int i, int period) const { return BarEndLabel(i, period); }

int TTradeTime::BarLabelOfTime(int t, int period) const {
  // Without the clamp a time in the lunch break would have index -1 and the close would land past
  // the last bar. With period 5, 113000 becomes 112959, index 119, and on the Shanghai/Shenzhen
  // clock the label 112959.
  ClampToBarTime(t);
  return BarEndLabelAt(MinuteIndex(t), period);
}

double TTradeTime::TradingHours() const { return MinutesPerDay() / 60.0; }

bool TTradeTime::IsSamePeriodBar(int a, int b, int period) const {
  return BarNumber(a, period) == BarNumber(b, period);
}

int TTradeTime::SecondsIntoBar(int t, int& period) const {
  if (period <= 0) return 0;
  ClampToSession(t);
  const int r = MinuteOrdinal(t);
  const int s = t % 100;
  int start;
  if (period != 90) {
    // 09:42:30 with period 5 has ordinal 12, so the bar starts at 10 and the result is 2 * 60 + 30
    // = 150.
    start = r / period * period;
  } else if (r < 90) {
    start = 0;
  } else if (r >= 150) {
    start = 150;
  } else {
    period = 60;  // the middle 90-minute bar holds 60 trading minutes
    start = 90;
  }
  return (r - start) * 60 + s;
}

// ---- TTradeTime_TwoSessions -------------------------------------------------

TTradeTime_TwoSessions::TTradeTime_TwoSessions(int morning_close_minutes,
                                               int afternoon_close_minutes)
    : morning_close_m_(morning_close_minutes),
      afternoon_close_m_(afternoon_close_minutes),
      morning_close_(MinutesToTime(morning_close_minutes)),
      afternoon_close_(MinutesToTime(afternoon_close_minutes)),
      morning_minutes_(morning_close_minutes - kOpenMinutes),
      day_minutes_(morning_close_minutes - kOpenMinutes + afternoon_close_minutes -
                   kAfternoonOpenMinutes) {}

int TTradeTime_TwoSessions::SessionOpen(int n) const {
  return n == 2 ? kAfternoonOpen : kMorningOpen;
}

int TTradeTime_TwoSessions::SessionClose(int n) const {
  return n == 2 ? afternoon_close_ : morning_close_;
}

int TTradeTime_TwoSessions::MinutesPerDay() const { return day_minutes_; }

// Each session counts both its ends, one point more than its minutes: 121 + 121 = 242 for
// Shanghai/Shenzhen.
int TTradeTime_TwoSessions::PointsPerDay() const { return day_minutes_ + 2; }

// A close must not open a bar of its own: 113000 shares minute index 120 with 13:00, so it is
// pulled back to 112959, index 119. ClampToSession keeps the closes, hence >= here and > there.
void TTradeTime_TwoSessions::ClampToBarTime(int& t) const {
  if (t < kMorningOpen) {
    t = kMorningOpen;
  } else if (t >= morning_close_ && t < kAfternoonOpen) {
    t = LastSecondBefore(morning_close_m_);
  } else if (t >= afternoon_close_) {
    t = LastSecondBefore(afternoon_close_m_);
  }
}

void TTradeTime_TwoSessions::ClampToSession(int& t) const {
  if (t < kMorningOpen) {
    t = kMorningOpen;
  } else if (t > morning_close_ && t < kAfternoonOpen) {
    t = morning_close_;
  } else if (t > afternoon_close_) {
    t = afternoon_close_;
  }
}

void TTradeTime_TwoSessions::SubtractMinutes(int& t, int n) const {
  const int lunch = kAfternoonOpenMinutes - morning_close_m_;
  int start = MinutesOfDay(t);
  // A start inside the lunch break stands at the morning close, so that the
  // break never counts as trading minutes.
  if (start > morning_close_m_ && start < kAfternoonOpenMinutes) start = morning_close_m_;
  int m = start - n;
  if (start >= kAfternoonOpenMinutes && m < kAfternoonOpenMinutes) {
    m -= lunch;  // crossed the break backwards (13:05 - 10 -> 11:25)
  } else if (start <= morning_close_m_ && m > morning_close_m_) {
    m += lunch;  // crossed it forwards
  }
  if (m < kOpenMinutes) m = kOpenMinutes;
  t = MinutesToTime(m);
}

void TTradeTime_TwoSessions::NextMinute(int& t) const {
  const int m = MinutesOfDay(t);
  t = MinutesToTime(m == morning_close_m_ ? kAfternoonOpenMinutes : m + 1);
}

int TTradeTime_TwoSessions::MinuteIndex(int t) const {
  const int m = MinutesOfDay(t);
  // The bounds use t with its seconds, so 113001 is outside although its minute is still 690. In
  // the afternoon 780 - 120 = 660 is taken off, which puts 13:00 at 120 again.
  if (t >= kMorningOpen && t <= morning_close_) return m - kOpenMinutes;
  if (t >= kAfternoonOpen && t <= afternoon_close_)
    return m - (kAfternoonOpenMinutes - morning_minutes_);
  return -1;
}

int TTradeTime_TwoSessions::PointIndex(int t) const {
  const int m = MinutesOfDay(t);
  if (t >= kMorningOpen && t <= morning_close_) return m - kOpenMinutes;
  // The offset is one smaller than in MinuteIndex, so 13:00 is 780 - 659 = 121, apart from the
  // morning close at 120.
  if (t >= kAfternoonOpen && t <= afternoon_close_)
    return m - (kAfternoonOpenMinutes - morning_minutes_ - 1);
  return -1;
}

// The tests run in time order and each relies on those before it. 13:00:00 still completes the
// morning's last minute and gives 120; 13:01 gives 781 - 780 + 120 = 121.
int TTradeTime_TwoSessions::MinuteOrdinal(int t) const {
  if (t <= kMorningOpen) return 1;
  if (t <= morning_close_) return MinutesOfDay(t) - kOpenMinutes;
  if (t <= kAfternoonOpen) return morning_minutes_;
  if (t > afternoon_close_) return day_minutes_;
  return MinutesOfDay(t) - kAfternoonOpenMinutes + morning_minutes_;
}

int TTradeTime_TwoSessions::PointIndexOfMinutes(int t) const {
  const int m = MinutesOfDay(t);
  // Only minutes are compared, so 113030 is point 120 here but -1 in PointIndex.
  if (m >= kOpenMinutes && m <= morning_close_m_) return m - kOpenMinutes;
  if (m >= kAfternoonOpenMinutes && m <= afternoon_close_m_)
    return m - (kAfternoonOpenMinutes - morning_minutes_ - 1);
  return -1;
}

int TTradeTime_TwoSessions::PointToMinutes(int i) const {
  if (i < morning_minutes_) return i + kOpenMinutes;
  if (i == morning_minutes_) return morning_close_m_;
  return i + (kAfternoonOpenMinutes - morning_minutes_ - 1);
}

int TTradeTime_TwoSessions::PointIndexClamped(int t) const {
  if (t < kMorningOpen) return -1;
  if (t <= morning_close_) return MinutesOfDay(t) - kOpenMinutes;
  if (t < kAfternoonOpen) return morning_minutes_;
  // After the close the day's last point, the close's own point: the index
  // never falls back as time goes on.
  if (t > afternoon_close_) return day_minutes_ + 1;
  return MinutesOfDay(t) - (kAfternoonOpenMinutes - morning_minutes_ - 1);
}

bool TTradeTime::IsTradingNow() const { return InSessionAt(Now()); }

bool TTradeTime_TwoSessions::InSessionAt(TDateTime at) const {
  if (!IsWeekday(at)) return false;
  const int t = conv::TimeToHns(at);
  return (t >= kMorningOpen && t <= morning_close_) ||
         (t >= kAfternoonOpen && t <= afternoon_close_);
}

bool TTradeTime_TwoSessions::IsTradingTime(TDateTime date_time) const {
  if (!IsWeekday(date_time)) return false;
  const int t = conv::TimeToHns(date_time);
  return t >= kMorningOpen && t <= afternoon_close_;
}

int TTradeTime_TwoSessions::MinuteIndexToTime(int i) const {
  if (i < morning_minutes_) return MinutesToTime(i + kOpenMinutes);
  // Index 120 stands for both 11:30 and 13:00; the morning close is chosen, so 13:00 is never
  // returned and 121 gives 13:01.
  if (i == morning_minutes_) return morning_close_;
  return MinutesToTime(i + kAfternoonOpenMinutes - morning_minutes_);
}

// ---- TTradeTime_SH_SZ -------------------------------------------------------

TTradeTime_SH_SZ::TTradeTime_SH_SZ() : TTradeTime_TwoSessions(690, 900) {}

int TTradeTime_SH_SZ::BarEndLabel(int i, int period) const {
  if (period <= 0) return 0;
  // Ordinal of the last minute of the bar holding minute index i.
  const int c = (i / period + 1) * period;
  // The ranges break at full hours and at lunch because adding 100 per minute does not carry at
  // 60. Index 7 with period 5 gives c = 10 and 9 * 100 + 93059 = 93959. An end past 241 has no
  // label.
  if (c >= 1 && c <= 30) return (c - 1) * 100 + 93059;
  if (c >= 31 && c <= 90) return (c - 31) * 100 + 100059;
  if (c >= 91 && c <= 120) return (c - 91) * 100 + 110059;
  if (c >= 121 && c <= 180) return (c - 121) * 100 + 130059;
  if (c >= 181 && c <= 240) return (c - 181) * 100 + 140059;
  if (c == 241) return 150000;
  return 0;
}

int TTradeTime_SH_SZ::BarNumber(int i, int period) const {
  // The short middle bar ends 30 minutes early, so 30 is added back: (150 + 30) / 90 = 2, where
  // plain division would repeat bar 1 up to index 179.
  if (period == 90 && i >= 150) return (i + 30) / 90;
  return TTradeTime::BarNumber(i, period);
}

int TTradeTime_SH_SZ::NextBarEndLabel(int i, int period) const {
  if (period != 90) return TTradeTime::NextBarEndLabel(i, period);
  // The bar ends 90, 150 and 240 are all multiples of 30, so a period of 30 with an index in the
  // last 30 minutes of the wanted bar gives its label.
  if (i < 90) return BarEndLabel(149, 30);  // 13:29:59
  if (i < 150) return BarEndLabel(239, 30);  // 14:59:59
  return BarEndLabel(i + 90, 30);  // past the day: 0
}

int TTradeTime_SH_SZ::BarEndLabelAt(int i, int period) const {
  if (period != 90) return TTradeTime::BarEndLabelAt(i, period);
  if (i < 90) return BarEndLabel(0, 90);    // 10:59:59
  if (i < 150) return BarEndLabel(0, 150);  // 13:29:59
  return BarEndLabel(0, 240);               // 14:59:59
}

// ---- TTradeTime_HK ----------------------------------------------------------

TTradeTime_HK::TTradeTime_HK() : TTradeTime_TwoSessions(720, 960) {}

// ---- shared clocks and free functions ---------------------------------------

TTradeTime& TradeTimeShSz() {
  static TTradeTime_SH_SZ clock;
  return clock;
}

TTradeTime& TradeTimeHk() {
  static TTradeTime_HK clock;
  return clock;
}

TTradeTime& GetTradeTime(int32_t code) {
  return IsHkCode(code) ? TradeTimeHk() : TradeTimeShSz();
}

// The digit tested is the last one of the minute. 13:04 has ordinal 124, and minute index 125 is
// 13:05; seconds are lost on the way.
int NormalizeFiveMinuteTime(int t) {
  const int last_digit = t / 100 % 10;
  if (last_digit != 4 && last_digit != 9) return t;
  const TTradeTime& clock = TradeTimeShSz();
  const int next = clock.MinuteIndexToTime(clock.MinuteOrdinal(t) + 1);
  // 15:04 has the day's last ordinal, 240, and would come out as 15:01 without this limit.
  return next > 150000 ? 150000 : next;
}

bool IsTradingWindowNow() {
  const TDateTime now = Now();
  if (!IsWeekday(now)) return false;
  const int t = conv::TimeToHns(now);
  return t > 90000 && t < 161500;
}

int SessionOpenTimeOfKind(int group) { return IsAfterHoursGroup(group) ? 150500 : 93000; }

int SessionCloseTimeOfKind(int group) { return IsAfterHoursGroup(group) ? 153000 : 150000; }

int MarketCloseTime(int group) {
  if (IsAfterHoursGroup(group)) return 153000;
  return group == 4 ? 160000 : 150000;
}

int FirstMinuteOfKind(int group) { return IsAfterHoursGroup(group) ? 150100 : 93000; }

int LastMinuteOfKind(int group) { return IsAfterHoursGroup(group) ? 153000 : 150000; }

int PointsPerDayOfKind(int group) { return IsAfterHoursGroup(group) ? 30 : 242; }

// Differs from ClampToKindSession only in the start for groups 1 and 2: 15:03 becomes 15:05 here
// and is kept there.
void ClampToKindOpenClose(int group, int& t) {
  const int open = SessionOpenTimeOfKind(group);
  const int close = SessionCloseTimeOfKind(group);
  if (t < open) {
    t = open;
  } else if (t > close) {
    t = close;
  }
}

void ClampToKindSession(int group, int& t) {
  const int first = FirstMinuteOfKind(group);
  const int last = LastMinuteOfKind(group);
  if (t < first) {
    t = first;
  } else if (t > last) {
    t = last;
  }
}

bool IsInKindSession(int group, int t) {
  return t >= FirstMinuteOfKind(group) && t < LastMinuteOfKind(group);
}

int PointIndexOfKind(int group, int t) {
  if (!IsAfterHoursGroup(group)) return TradeTimeShSz().PointIndex(t);
  return IsInKindSession(group, t) ? MinutesOfDay(t) - 901 : -1;
}

// Knows no lunch break, unlike NextMinute: 113000 becomes 113100. The hour carries (95900 to
// 100000), but midnight does not wrap: 235900 becomes 240000.
void AddOneMinute(int& t) { t = MinutesToTime(MinutesOfDay(t) + 1); }

bool IsKindTradingAt(int group, TDateTime date_time) {
  return IsWeekday(date_time) && IsInKindSession(group, conv::TimeToHns(date_time));
}

// There is no upper bound: for group 1 or 2, 16:00 still counts as after hours, and the two
// callers below apply the window's end themselves. group is written only on true, so a caller's
// value survives a false.
bool IsAfterHoursTime(int32_t code, int t, int& group) {
  const std::optional<int> g = GetAfterHoursKind(code);
  if (!g || t < FirstMinuteOfKind(*g)) return false;
  group = *g;
  return true;
}

void ClampTimeOfCode(int32_t code, int& t) {
  int group = 0;
  // For a code of group 1, 15:00:30 is before 15:01 and goes back to the regular close 150000,
  // while 15:40 becomes 15:30.
  if (IsAfterHoursTime(code, t, group)) {
    ClampToKindSession(group, t);
  } else {
    GetTradeTime(code).ClampToSession(t);
  }
}

bool IsTradingTimeOfCode(int32_t code, TDateTime date_time) {
  int group = 0;
  if (IsAfterHoursTime(code, conv::TimeToHns(date_time), group))
    return IsKindTradingAt(group, date_time);
  return GetTradeTime(code).IsTradingTime(date_time);
}

bool IsTradingAt(int32_t code, int ymd, int hms) {
  const auto date = conv::YmdToDate(ymd);
  const auto time = hms >= 0 ? conv::TryEncodeTime(hms / 10000, hms / 100 % 100, hms % 100, 0)
                             : std::nullopt;
  // Either part missing replaces the whole moment: a valid date with an invalid time is not joined
  // with the clock's time.
  const TDateTime at = date && time ? *date + *time : Now();
  return IsTradingTimeOfCode(code, at);
}

}  // namespace qa
