/*
 * Drives the trading-clock functions through one table of integer rows. Each row names an
 * operation, a clock, its arguments and the expected result; Evaluate turns the row into a library
 * call and reduces the answer to an int, and OpName labels a mismatch. Times travel as HHMMSS
 * integers, so 93000 is half past nine. The later tests install a fake clock and move the host's
 * time zone, because those calls read the current moment instead of taking it as an argument.
 */
#include "core/TradeTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/Clock.h"

namespace qa {
namespace {

// The order is tied to the name table in OpName, which is indexed by the enumerator's value. A new
// operation needs its name at the same position there and a case in Evaluate.
enum class Op {
  // Both ends of the lunch break have a point of their own: on the Shanghai clock 113000 is 120
  // and 130000 is 121, which puts the close at 241. A time outside the sessions gives -1, even one
  // second late, as 113001 does.
  kPointIndex,
  // Here 113000 and 130000 share index 120, so the Shanghai close is 240, one less than its point
  // index.
  kMinuteIndex,
  // Counts from 1 and clamps instead of rejecting: 91500 gives 1, 120000 stays at 120 and 153000
  // at 240.
  kMinuteOrdinal,
  // Seconds don't matter here: 150030 still gives 241, where PointIndex answers -1.
  kPointIndexOfMinutes,
  // The result is minutes since midnight: point 120 is 11 * 60 + 30 = 690, and point 121 jumps to
  // 13 * 60 = 780.
  kPointToMinutes,
  // Holds the last point reached during the break and after the close, but a time before the open
  // still gives -1.
  kPointIndexClamped,
  // Index 120 stands for two times and resolves to the morning's end, 113000; index 121 is then
  // 130100, not 130000.
  kMinuteIndexToTime,
  // Drops the seconds and skips the break: 93015 becomes 93100, and 113000 becomes 130000.
  kNextMinute,
  // Only trading minutes count. On the Shanghai clock 130500 less 10 would be 125500, inside the
  // break, so another 90 minutes come off and give 112500; Hong Kong's break takes 60. The result
  // stops at the open, and a negative n moves forward.
  kSubtractMinutes,   // a = t, b = n
  // A session's end is pulled back one second, 113000 to 112959, so that the result falls within a
  // bar's last minute.
  kClampToBarTime,
  // Unlike ClampToBarTime, this keeps the closing instants: 113000 and 150000 are valid results.
  kClampToSession,
  // With one-minute bars, index 29 covers 95900 to 95959 and is labelled 95959. Index 240 is the
  // close itself and gets 150000; 0 means that there is no label.
  kBarEndLabel,       // a = minute index, b = period
  // Index divided by period, except for 90-minute bars on the Shanghai clock: 240 minutes don't
  // split evenly, so the middle bar holds only 60.
  kBarNumber,
  // Labels the bar after the one holding the index: index 0 with period 30 gives the end of
  // minutes 30 to 59, 102959. After the last bar it gives 0.
  kNextBarEndLabel,
  kBarEndLabelAt,
  // The close belongs to the last bar here: 150000 with period 30 gives 145959.
  kBarLabelOfTime,    // a = t, b = period
  // Break time is left out. At 130130 the middle 90-minute bar has run 30 minutes before lunch and
  // 1:30 after it, 31 * 60 + 30 seconds.
  kSecondsIntoBar,    // a = t, b = period
  kSecondsIntoBarPeriod,  // the period after SecondsIntoBar
  // The lunch break counts as trading time for this call: Monday 120000 gives 1 on the Shanghai
  // clock, while IsTradingNow is expected to be false at that moment.
  kIsTradingTime,     // a = ymd, b = hms
  // A minute ending in 4 or 9 moves up to the next five-minute mark, 94400 to 94500, while 94300
  // stays. Times after the close come back to 150000.
  kNormalizeFive,
  // Groups 1 and 2 count from 150100 as point 0, so 152959 is 28; 153000 is already outside.
  kPointIndexOfKind,  // a = group, b = t
  kIsInKindSession,   // a = group, b = t
  // For group 1 the lower bound is 150500, later than the first after-hours point at 150100.
  kClampToKindOpenClose,
  kMarketCloseTime,   // a = group
  // Group 0 has 121 points in each half of the day, 242 in all.
  kPointsPerDayOfKind,
  kAddOneMinute,
  // The code picks the limits: 153500 becomes 153000 for 688001 but 150000 for 600000. Before the
  // after-hours minutes the ordinary break still applies, so 300750 at 120000 goes to 113000.
  kClampTimeOfCode,   // code, a = t
  kIsTradingAt,       // code, a = ymd, b = hms
  // The rows pin the upper edge of the Hong Kong code range: 79999999 has 330 minutes, 80000000
  // has 240.
  kMinutesPerDayOfCode,  // code
};

const char* OpName(Op op) {
  // The array takes its size from the list, so a forgotten name still compiles; the names after
  // the gap would shift and the last operation would read past the end.
  static const char* const kNames[] = {
      "PointIndex", "MinuteIndex", "MinuteOrdinal", "PointIndexOfMinutes", "PointToMinutes",
      "PointIndexClamped", "MinuteIndexToTime", "NextMinute", "SubtractMinutes",
      "ClampToBarTime", "ClampToSession", "BarEndLabel", "BarNumber", "NextBarEndLabel",
      "BarEndLabelAt", "BarLabelOfTime", "SecondsIntoBar", "SecondsIntoBar period",
      "IsTradingTime", "NormalizeFiveMinuteTime", "PointIndexOfKind", "IsInKindSession",
      "ClampToKindOpenClose", "MarketCloseTime", "PointsPerDayOfKind", "AddOneMinute",
      "ClampTimeOfCode", "IsTradingAt", "MinutesPerDay of code"};
  return kNames[static_cast<int>(op)];
}

// Splits 93015 into 9, 30 and 15. Both conversions are dereferenced unchecked, so callers must
// pass a real date and time; the invalid moments tested further down go straight to IsTradingAt as
// integers.
TDateTime At(int ymd, int hms) {
  return *conv::YmdToDate(ymd) +
         *conv::TryEncodeTime(hms / 10000, hms / 100 % 100, hms % 100, 0);
}

struct Case {
  Op op;
  char clock;  // 'S' Shanghai/Shenzhen, 'H' Hong Kong, '-' none
  int a;
  int b;
  // Boolean results are written as 1 and 0.
  int want;
  // Stands last with a default, so rows that need no code can stop at want.
  int code = 0;
};

constexpr int kMonday = 20240603;
constexpr int kSaturday = 20240608;

int Evaluate(const Case& c) {
  // A '-' row also gets the Shanghai clock, which does no harm because the operations used with
  // '-' don't read k.
  const TTradeTime& k = c.clock == 'H' ? TradeTimeHk() : TradeTimeShSz();
  // Several calls rewrite their time argument in place, so they work on this copy and the copy is
  // returned.
  int t = c.a;
  int period = c.b;
  switch (c.op) {
    case Op::kPointIndex: return k.PointIndex(c.a);
    case Op::kMinuteIndex: return k.MinuteIndex(c.a);
    case Op::kMinuteOrdinal: return k.MinuteOrdinal(c.a);
    case Op::kPointIndexOfMinutes: return k.PointIndexOfMinutes(c.a);
    case Op::kPointToMinutes: return k.PointToMinutes(c.a);
    case Op::kPointIndexClamped: return k.PointIndexClamped(c.a);
    case Op::kMinuteIndexToTime: return k.MinuteIndexToTime(c.a);
    case Op::kNextMinute: k.NextMinute(t); return t;
    case Op::kSubtractMinutes: k.SubtractMinutes(t, c.b); return t;
    case Op::kClampToBarTime: k.ClampToBarTime(t); return t;
    case Op::kClampToSession: k.ClampToSession(t); return t;
    case Op::kBarEndLabel: return k.BarEndLabel(c.a, c.b);
    case Op::kBarNumber: return k.BarNumber(c.a, c.b);
    case Op::kNextBarEndLabel: return k.NextBarEndLabel(c.a, c.b);
    case Op::kBarEndLabelAt: return k.BarEndLabelAt(c.a, c.b);
    case Op::kBarLabelOfTime: return k.BarLabelOfTime(c.a, c.b);
    case Op::kSecondsIntoBar: return k.SecondsIntoBar(c.a, period);
    // The seconds are dropped: the row checks what the call leaves in period, such as 60 for the
    // short middle bar when 90 was asked for.
    case Op::kSecondsIntoBarPeriod: k.SecondsIntoBar(c.a, period); return period;
    case Op::kIsTradingTime: return k.IsTradingTime(At(c.a, c.b));
    case Op::kNormalizeFive: return NormalizeFiveMinuteTime(c.a);
    case Op::kPointIndexOfKind: return PointIndexOfKind(c.a, c.b);
    case Op::kIsInKindSession: return IsInKindSession(c.a, c.b);
    // Here a holds the group, so the time has to come from b.
    case Op::kClampToKindOpenClose: t = c.b; ClampToKindOpenClose(c.a, t); return t;
    case Op::kMarketCloseTime: return MarketCloseTime(c.a);
    case Op::kPointsPerDayOfKind: return PointsPerDayOfKind(c.a);
    case Op::kAddOneMinute: AddOneMinute(t); return t;
    case Op::kClampTimeOfCode: ClampTimeOfCode(c.code, t); return t;
    case Op::kIsTradingAt: return IsTradingAt(c.code, c.a, c.b);
    case Op::kMinutesPerDayOfCode: return GetTradeTime(c.code).MinutesPerDay();
  }
  // Reached only by an operation without a case. No row expects this value, so such a row fails
  // instead of passing by chance.
  return -999;
}

TEST(TradeTimeTest, EdgeCases) {
  const Case kCases[] = {
      // Point and minute indexes at the session edges.
      {Op::kPointIndex, 'S', 93000, 0, 0},
      {Op::kPointIndex, 'S', 92959, 0, -1},
      {Op::kPointIndex, 'S', 113000, 0, 120},
      {Op::kPointIndex, 'S', 113001, 0, -1},
      {Op::kPointIndex, 'S', 120000, 0, -1},
      {Op::kPointIndex, 'H', 120000, 0, 150},
      {Op::kPointIndex, 'S', 130000, 0, 121},
      {Op::kPointIndex, 'H', 130000, 0, 151},
      {Op::kPointIndex, 'S', 150000, 0, 241},
      {Op::kPointIndex, 'S', 150030, 0, -1},
      {Op::kPointIndex, 'H', 160000, 0, 331},
      {Op::kMinuteIndex, 'S', 113000, 0, 120},
      {Op::kMinuteIndex, 'S', 130000, 0, 120},
      {Op::kMinuteIndex, 'S', 150000, 0, 240},
      {Op::kMinuteIndex, 'H', 160000, 0, 330},
      {Op::kMinuteIndex, 'S', 125959, 0, -1},
      {Op::kPointIndexOfMinutes, 'S', 150030, 0, 241},
      {Op::kPointIndexOfMinutes, 'S', 120000, 0, -1},
      {Op::kPointToMinutes, 'S', 119, 0, 689},
      {Op::kPointToMinutes, 'S', 120, 0, 690},
      {Op::kPointToMinutes, 'S', 121, 0, 780},
      {Op::kPointToMinutes, 'H', 151, 0, 780},
      {Op::kPointIndexClamped, 'S', 92959, 0, -1},
      {Op::kPointIndexClamped, 'S', 120000, 0, 120},
      {Op::kPointIndexClamped, 'S', 150000, 0, 241},
      {Op::kPointIndexClamped, 'S', 150001, 0, 241},  // never falls back after the close
      {Op::kPointIndexClamped, 'H', 170000, 0, 331},
      {Op::kMinuteOrdinal, 'S', 91500, 0, 1},
      {Op::kMinuteOrdinal, 'S', 93100, 0, 1},
      {Op::kMinuteOrdinal, 'S', 113000, 0, 120},
      {Op::kMinuteOrdinal, 'S', 120000, 0, 120},
      {Op::kMinuteOrdinal, 'S', 130100, 0, 121},
      {Op::kMinuteOrdinal, 'S', 150000, 0, 240},
      {Op::kMinuteOrdinal, 'S', 153000, 0, 240},
      {Op::kMinuteOrdinal, 'H', 123000, 0, 150},
      {Op::kMinuteOrdinal, 'H', 170000, 0, 330},
      {Op::kMinuteIndexToTime, 'S', 0, 0, 93000},
      {Op::kMinuteIndexToTime, 'S', 120, 0, 113000},
      {Op::kMinuteIndexToTime, 'S', 121, 0, 130100},
      {Op::kMinuteIndexToTime, 'H', 150, 0, 120000},
      {Op::kMinuteIndexToTime, 'H', 330, 0, 160000},
      // Lunch break, minute steps and clamps.
      {Op::kNextMinute, 'S', 113000, 0, 130000},
      {Op::kNextMinute, 'S', 145900, 0, 150000},
      {Op::kNextMinute, 'S', 93015, 0, 93100},
      {Op::kNextMinute, 'H', 120000, 0, 130000},
      {Op::kSubtractMinutes, 'S', 130500, 10, 112500},
      {Op::kSubtractMinutes, 'S', 93500, 10, 93000},
      {Op::kSubtractMinutes, 'S', 130500, 5, 130000},
      {Op::kSubtractMinutes, 'S', 133000, 120, 100000},  // jumps over the whole break
      {Op::kSubtractMinutes, 'S', 120000, 10, 112000},   // a start in the break
      {Op::kSubtractMinutes, 'S', 112800, -5, 130300},
      {Op::kSubtractMinutes, 'H', 130500, 10, 115500},
      {Op::kClampToBarTime, 'S', 92000, 0, 93000},
      {Op::kClampToBarTime, 'S', 100000, 0, 100000},
      {Op::kClampToBarTime, 'S', 113000, 0, 112959},
      {Op::kClampToBarTime, 'S', 125959, 0, 112959},
      {Op::kClampToBarTime, 'S', 150000, 0, 145959},
      {Op::kClampToBarTime, 'H', 120000, 0, 115959},
      {Op::kClampToBarTime, 'H', 160500, 0, 155959},
      {Op::kClampToSession, 'S', 90000, 0, 93000},
      {Op::kClampToSession, 'S', 113000, 0, 113000},
      {Op::kClampToSession, 'S', 120000, 0, 113000},
      {Op::kClampToSession, 'S', 153000, 0, 150000},
      {Op::kClampToSession, 'H', 153000, 0, 153000},
      {Op::kIsTradingTime, 'S', kMonday, 120000, 1},
      {Op::kIsTradingTime, 'H', kMonday, 120000, 1},
      {Op::kIsTradingTime, 'S', kMonday, 153000, 0},
      {Op::kIsTradingTime, 'H', kMonday, 153000, 1},
      {Op::kIsTradingTime, 'S', kMonday, 92959, 0},
      {Op::kIsTradingTime, 'S', kSaturday, 100000, 0},
      // Bar-end labels: the last second of a bar's last minute.
      {Op::kBarEndLabel, 'S', 0, 1, 93059},
      {Op::kBarEndLabel, 'S', 29, 1, 95959},
      {Op::kBarEndLabel, 'S', 30, 1, 100059},
      {Op::kBarEndLabel, 'S', 119, 1, 112959},
      {Op::kBarEndLabel, 'S', 120, 1, 130059},
      {Op::kBarEndLabel, 'S', 239, 1, 145959},
      {Op::kBarEndLabel, 'S', 240, 1, 150000},
      {Op::kBarEndLabel, 'S', 241, 1, 0},
      {Op::kBarEndLabel, 'S', 0, 5, 93459},
      {Op::kBarEndLabel, 'S', 119, 60, 112959},
      {Op::kBarEndLabel, 'S', 10, 0, 0},  // no period, no label
      {Op::kBarNumber, 'S', 10, 0, 0},
      {Op::kBarEndLabel, 'H', 0, 1, 0},   // Hong Kong bars have no labels
      {Op::kNextBarEndLabel, 'S', 0, 30, 102959},
      {Op::kBarLabelOfTime, 'S', 93000, 5, 93459},
      {Op::kBarLabelOfTime, 'S', 150000, 30, 145959},
      // The uneven 90-minute bars: 0-89, 90-149, 150-239.
      {Op::kBarNumber, 'S', 89, 90, 0},
      {Op::kBarNumber, 'S', 90, 90, 1},
      {Op::kBarNumber, 'S', 149, 90, 1},
      {Op::kBarNumber, 'S', 150, 90, 2},
      {Op::kBarNumber, 'S', 239, 90, 2},
      {Op::kBarNumber, 'H', 180, 90, 2},  // plain division
      {Op::kBarEndLabelAt, 'S', 0, 90, 105959},
      {Op::kBarEndLabelAt, 'S', 89, 90, 105959},
      {Op::kBarEndLabelAt, 'S', 90, 90, 132959},
      {Op::kBarEndLabelAt, 'S', 149, 90, 132959},
      {Op::kBarEndLabelAt, 'S', 150, 90, 145959},
      {Op::kNextBarEndLabel, 'S', 0, 90, 132959},
      {Op::kNextBarEndLabel, 'S', 90, 90, 145959},
      {Op::kNextBarEndLabel, 'S', 150, 90, 0},
      {Op::kBarLabelOfTime, 'S', 100000, 90, 105959},
      {Op::kBarLabelOfTime, 'S', 120000, 90, 132959},  // lunch break: the middle bar
      {Op::kBarLabelOfTime, 'S', 133000, 90, 145959},
      {Op::kSecondsIntoBar, 'S', 93230, 5, 150},
      {Op::kSecondsIntoBar, 'S', 100000, 0, 0},
      {Op::kSecondsIntoBar, 'S', 105930, 90, 89 * 60 + 30},
      {Op::kSecondsIntoBar, 'S', 130130, 90, 31 * 60 + 30},  // middle bar, 60 minutes long
      {Op::kSecondsIntoBarPeriod, 'S', 130130, 90, 60},
      {Op::kSecondsIntoBarPeriod, 'S', 140000, 90, 90},
      {Op::kSecondsIntoBar, 'S', 133000, 90, 0},
      {Op::kSecondsIntoBar, 'S', 153000, 90, 90 * 60},
      // Five-minute times.
      {Op::kNormalizeFive, '-', 94400, 0, 94500},
      {Op::kNormalizeFive, '-', 112900, 0, 113000},
      {Op::kNormalizeFive, '-', 145900, 0, 150000},
      {Op::kNormalizeFive, '-', 94300, 0, 94300},
      {Op::kNormalizeFive, '-', 150400, 0, 150000},
      // After-hours sessions of the STAR market (1) and ChiNext (2).
      {Op::kPointIndexOfKind, '-', 1, 150100, 0},
      {Op::kPointIndexOfKind, '-', 2, 152959, 28},
      {Op::kPointIndexOfKind, '-', 1, 153000, -1},
      {Op::kPointIndexOfKind, '-', 1, 150059, -1},
      {Op::kPointIndexOfKind, '-', 0, 130000, 121},
      {Op::kIsInKindSession, '-', 2, 150100, 1},
      {Op::kIsInKindSession, '-', 2, 153000, 0},
      {Op::kIsInKindSession, '-', 0, 120000, 1},
      {Op::kClampToKindOpenClose, '-', 1, 150100, 150500},
      {Op::kClampToKindOpenClose, '-', 2, 154000, 153000},
      {Op::kClampToKindOpenClose, '-', 0, 91000, 93000},
      {Op::kMarketCloseTime, '-', 1, 0, 153000},
      {Op::kMarketCloseTime, '-', 4, 0, 160000},
      {Op::kMarketCloseTime, '-', 0, 0, 150000},
      {Op::kPointsPerDayOfKind, '-', 2, 0, 30},
      {Op::kPointsPerDayOfKind, '-', 0, 0, 242},
      {Op::kAddOneMinute, '-', 145930, 0, 150000},
      {Op::kClampTimeOfCode, '-', 153500, 0, 153000, 688001},
      {Op::kClampTimeOfCode, '-', 153500, 0, 150000, 600000},
      {Op::kClampTimeOfCode, '-', 120000, 0, 113000, 300750},  // before the after-hours minutes
      {Op::kClampTimeOfCode, '-', 163000, 0, 160000, 77000001},
      {Op::kIsTradingAt, '-', kMonday, 151000, 1, 300750},
      {Op::kIsTradingAt, '-', kMonday, 151000, 0, 600000},
      {Op::kIsTradingAt, '-', kMonday, 153000, 0, 688001},
      {Op::kIsTradingAt, '-', kSaturday, 151000, 0, 300750},
      {Op::kIsTradingAt, '-', kMonday, 153000, 1, 77000001},
      // The clock of a code.
      {Op::kMinutesPerDayOfCode, '-', 0, 0, 330, 77000001},
      {Op::kMinutesPerDayOfCode, '-', 0, 0, 330, 79999999},
      {Op::kMinutesPerDayOfCode, '-', 0, 0, 240, 80000000},
      {Op::kMinutesPerDayOfCode, '-', 0, 0, 240, 600000},
  };
  for (const Case& c : kCases) {
    // EXPECT lets the loop go on after a mismatch, so one run reports every wrong row.
    EXPECT_EQ(Evaluate(c), c.want) << OpName(c.op) << " clock " << c.clock << " (" << c.a << ", "
                              << c.b << ") code " << c.code;
  }
}

// The market's calendar and sessions come from the installed clock's market
// time alone: a host zone 19 hours away changes nothing.
class TradingNowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    // Copied into a string because the pointer from getenv may no longer be valid once setenv
    // changes the variable.
    if (tz) old_tz_ = tz;
    // POSIX reverses the sign: +11 means eleven hours behind UTC.
    setenv("TZ", "XST+11", 1);  // UTC-11
    // Makes the C library take up the changed variable; TearDown needs the same call after
    // restoring it.
    tzset();
  }
  void TearDown() override {
    if (old_tz_) {
      setenv("TZ", old_tz_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  // Empty means TZ was not set, which TearDown restores by unsetting it; an empty TZ is a
  // different setting.
  std::optional<std::string> old_tz_;
};

TEST_F(TradingNowTest, IsTradingNowFollowsMarketTime) {
  struct {
    int ymd, hms;
    // The window spans both markets' breaks: at 123000 neither market trades, yet window is true.
    bool sh_sz, hk, window;
  } const kCases[] = {
      {kSaturday, 140000, false, false, false},
      {kMonday, 100000, true, true, true},
      {kMonday, 140000, true, true, true},
      {kMonday, 120000, false, true, true},  // Shanghai's lunch break, Hong Kong's morning
      {kMonday, 123000, false, false, true},
      {kMonday, 153000, false, true, true},
      {kMonday, 90000, false, false, false},
  };
  for (const auto& c : kCases) {
    FakeClock clock(At(c.ymd, c.hms));
    // Declared after clock and so destroyed first; the fake clock outlives its installation.
    ScopedClock installed(clock);
    EXPECT_EQ(TradeTimeShSz().IsTradingNow(), c.sh_sz) << c.ymd << " " << c.hms;
    EXPECT_EQ(TradeTimeHk().IsTradingNow(), c.hk) << c.ymd << " " << c.hms;
    EXPECT_EQ(IsTradingWindowNow(), c.window) << c.ymd << " " << c.hms;
  }
}

TEST_F(TradingNowTest, IsTradingAtFallsBackToNowForAnInvalidMoment) {
  FakeClock clock(At(kMonday, 100000));
  ScopedClock installed(clock);
  EXPECT_TRUE(IsTradingAt(600000, 20240230, 100000));  // no such date
  // The date given is a Saturday, so a true result shows that the whole moment is replaced by now,
  // not just its time.
  EXPECT_TRUE(IsTradingAt(600000, kSaturday, 996000));  // no such time
  // Moving the clock to a Saturday turns the same fallback false, so the answers above did come
  // from the clock.
  clock.SetMarketNow(At(kSaturday, 100000));
  EXPECT_FALSE(IsTradingAt(600000, 0, 0));
}

}  // namespace
}  // namespace qa
