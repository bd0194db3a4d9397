// Trading-session clocks: turn clock times into positions within a trading day
// and back, for one market's sessions.
//
// Times are integers hhnnss in market time (UTC+8, platform/Clock.h). The
// minutes of day of a time t are m(t) = hh * 60 + nn (seconds ignored); T(m)
// is the time hh:nn:00 of m minutes after midnight.
//
//                      Shanghai/Shenzhen        Hong Kong
//   morning session    09:30-11:30 (570-690)    09:30-12:00 (570-720)
//   afternoon session  13:00-15:00 (780-900)    13:00-16:00 (780-960)
//   minutes a day      240                      330
//   points a day       242                      332
//
// Three ways to count within a day:
//   point index    both session opens included: 09:30 is 0, the morning close
//                  120 (150), 13:00 is 121 (151), the afternoon close 241 (331).
//   minute index   minutes already traded: 09:30 is 0, the morning close and
//                  13:00 are both 120 (150), the afternoon close 240 (330).
//   minute ordinal the minute a time completes: 09:31 is 1, 11:30 is 120,
//                  13:01 is 121, 15:00 is 240.
//
// The clocks hold no data: every operation is arithmetic, and the shared
// instances (GetTradeTime) may be used from any thread. Only the operations
// that ask for "now" read the installed clock (platform/Clock.h), never the
// host's time zone.
#pragma once

#include <cstdint>

#include "platform/Conventions.h"

namespace qa {

// One market's trading sessions. The first 17 operations are the market's own;
// the four bar-label operations have a plain default here (no labels, bar
// number by division) that the Shanghai/Shenzhen clock replaces.
class TTradeTime {
 public:
  virtual ~TTradeTime() = default;

  // 130000 for n = 2 (afternoon), 093000 otherwise.
  virtual int SessionOpen(int n) const = 0;
  // The afternoon close for n = 2, the morning close otherwise.
  virtual int SessionClose(int n) const = 0;
  virtual int MinutesPerDay() const = 0;
  virtual int PointsPerDay() const = 0;
  // Moves t onto the last second of a trading minute: before 09:30 to 093000,
  // the lunch break to the last second of the morning's last minute (112959),
  // the close and later to the last second of the day's last minute (145959).
  virtual void ClampToBarTime(int& t) const = 0;
  // Moves t into the sessions: before 09:30 to 093000, the lunch break to the
  // morning close, after the close to the close.
  virtual void ClampToSession(int& t) const = 0;
  // Moves t back by n trading minutes (the lunch break does not count); not
  // before 09:30; the result has no seconds. A t inside the lunch break counts
  // as the morning close. A negative n moves forward.
  virtual void SubtractMinutes(int& t, int n) const = 0;
  // The next minute (no seconds); the morning close is followed by 13:00.
  virtual void NextMinute(int& t) const = 0;
  // Minute index of t; -1 outside the sessions (ends included, seconds count).
  virtual int MinuteIndex(int t) const = 0;
  // Point index of t; -1 outside the sessions (ends included, seconds count).
  virtual int PointIndex(int t) const = 0;
  // Minute ordinal of t: 1 up to 093000, the morning's count in the lunch
  // break, the day's count after the close. 09:30:xx gives 0.
  virtual int MinuteOrdinal(int t) const = 0;
  // Point index from m(t) alone (seconds ignored); -1 outside the sessions.
  virtual int PointIndexOfMinutes(int t) const = 0;
  // Minutes of day of point index i (the inverse of PointIndexOfMinutes).
  virtual int PointToMinutes(int i) const = 0;
  // Point index of t kept inside the day: -1 before 09:30, the morning close's
  // point in the lunch break, the last point after the close.
  virtual int PointIndexClamped(int t) const = 0;
  // Market date Monday to Friday and market time inside a session (ends
  // included): at the market time t, and now on the installed clock.
  virtual bool InSessionAt(TDateTime t) const = 0;
  bool IsTradingNow() const;
  // Monday to Friday and 093000 <= time <= the close; the lunch break counts
  // as trading.
  virtual bool IsTradingTime(TDateTime date_time) const = 0;
  // Time (no seconds) of minute index i; i equal to the morning's minutes
  // gives the morning close.
  virtual int MinuteIndexToTime(int i) const = 0;

  // Bar labels of minute bars of `period` minutes (i is a minute index). A
  // label is the last second of the bar's last minute (hhnnss), 0 for none.
  // The defaults give no label; a period of 0 or less gives label 0 and bar 0.
  virtual int BarEndLabel(int i, int period) const;
  virtual int BarNumber(int i, int period) const;
  // Label of the bar after the one holding i.
  virtual int NextBarEndLabel(int i, int period) const;
  // Label of the bar holding i.
  virtual int BarEndLabelAt(int i, int period) const;

  // Label of the bar holding time t (ClampToBarTime first).
  int BarLabelOfTime(int t, int period) const;
  // MinutesPerDay / 60 (4.0 and 5.5).
  double TradingHours() const;
  bool IsSamePeriodBar(int a, int b, int period) const;
  // Seconds from the start of the bar of `period` minutes holding t (t moved
  // into the sessions first); 0 for a period of 0 or less. Made for the
  // Shanghai/Shenzhen clock, whose 90-minute bars are uneven: inside the
  // middle bar (minute ordinals 90-149) the bar is 60 trading minutes long
  // and `period` is changed to 60.
  int SecondsIntoBar(int t, int& period) const;
};

// A market of two sessions, 09:30 to a morning close and 13:00 to an
// afternoon close. The shape is fixed by the subclass.
class TTradeTime_TwoSessions : public TTradeTime {
 public:
  int SessionOpen(int n) const override;
  int SessionClose(int n) const override;
  int MinutesPerDay() const override;
  int PointsPerDay() const override;
  void ClampToBarTime(int& t) const override;
  void ClampToSession(int& t) const override;
  void SubtractMinutes(int& t, int n) const override;
  void NextMinute(int& t) const override;
  int MinuteIndex(int t) const override;
  int PointIndex(int t) const override;
  int MinuteOrdinal(int t) const override;
  int PointIndexOfMinutes(int t) const override;
  int PointToMinutes(int i) const override;
  int PointIndexClamped(int t) const override;
  bool InSessionAt(TDateTime t) const override;
  bool IsTradingTime(TDateTime date_time) const override;
  int MinuteIndexToTime(int i) const override;

 protected:
  // Morning and afternoon closes in minutes of day.
  TTradeTime_TwoSessions(int morning_close_minutes, int afternoon_close_minutes);

 private:
  int morning_close_m_;    // M: 690 or 720
  int afternoon_close_m_;  // 900 or 960
  int morning_close_;      // h: 113000 or 120000
  int afternoon_close_;    // c: 150000 or 160000
  int morning_minutes_;    // P: 120 or 150
  int day_minutes_;        // L: 240 or 330
};

// Shanghai and Shenzhen: 09:30-11:30 and 13:00-15:00. Labels minute bars;
// its 90-minute bars are uneven: minute indexes 0-89 (09:30-11:00), 90-149
// (11:00-11:30 and 13:00-13:30) and 150-239 (13:30-15:00).
class TTradeTime_SH_SZ final : public TTradeTime_TwoSessions {
 public:
  TTradeTime_SH_SZ();
  int BarEndLabel(int i, int period) const override;
  int BarNumber(int i, int period) const override;
  int NextBarEndLabel(int i, int period) const override;
  int BarEndLabelAt(int i, int period) const override;
};

// Hong Kong: 09:30-12:00 and 13:00-16:00. Its minute bars get no labels
// (BarEndLabel and friends give 0) and plain bar numbers.
class TTradeTime_HK final : public TTradeTime_TwoSessions {
 public:
  TTradeTime_HK();
};

// The shared clock of a stock code: Hong Kong codes get the Hong Kong clock,
// every other code the Shanghai/Shenzhen clock. Made on first use.
TTradeTime& GetTradeTime(int32_t code);
TTradeTime& TradeTimeShSz();
TTradeTime& TradeTimeHk();

// Five-minute store times: a minute ending in 4 or 9 becomes the next minute
// on the Shanghai/Shenzhen clock (09:44 -> 09:45, 11:29 -> 11:30), never later
// than 150000; other times are unchanged.
int NormalizeFiveMinuteTime(int t);
// m(t) and T(m).
int MinutesOfDay(int t);
int MinutesToTime(int m);
// Monday to Friday and 090000 < market time < 161500, on the installed clock.
bool IsTradingWindowNow();

// ---- after-hours sessions ---------------------------------------------------
// The STAR market (group 1) and ChiNext (group 2) trade after hours from 15:05
// to 15:30; minute points run from 15:01 to 15:30 (30 points, 15:01 is point
// 0). Other groups answer with the regular Shanghai/Shenzhen day.

int SessionOpenTimeOfKind(int group);   // 150500 / 093000
int SessionCloseTimeOfKind(int group);  // 153000 / 150000
int MarketCloseTime(int group);         // 153000 / 160000 for group 4 / 150000
int FirstMinuteOfKind(int group);       // 150100 / 093000
int LastMinuteOfKind(int group);        // 153000 / 150000
int PointsPerDayOfKind(int group);      // 30 / 242
// t kept within [SessionOpenTimeOfKind, SessionCloseTimeOfKind].
void ClampToKindOpenClose(int group, int& t);
// t kept within [FirstMinuteOfKind, LastMinuteOfKind].
void ClampToKindSession(int group, int& t);
// FirstMinuteOfKind <= t < LastMinuteOfKind.
bool IsInKindSession(int group, int t);
// Groups 1 and 2: m(t) - 901 inside the kind's session, else -1; other groups:
// the Shanghai/Shenzhen point index.
int PointIndexOfKind(int group, int t);
// t = T(m(t) + 1).
void AddOneMinute(int& t);
// Monday to Friday and IsInKindSession of the time.
bool IsKindTradingAt(int group, TDateTime date_time);
// True, with the code's after-hours group, when the code trades after hours
// and t is at or after the group's first minute.
bool IsAfterHoursTime(int32_t code, int t, int& group);
// An after-hours time is kept in the after-hours session; any other time in
// the sessions of the code's clock.
void ClampTimeOfCode(int32_t code, int& t);
bool IsTradingTimeOfCode(int32_t code, TDateTime date_time);
// IsTradingTimeOfCode at ymd/hms, or at the market time now when they do not
// form a valid date and time.
bool IsTradingAt(int32_t code, int ymd, int hms);

}  // namespace qa
