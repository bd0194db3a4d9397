/*
 * Pins down how period codes, their texts and the calculations around them behave, mostly by
 * comparing results with literal tables. A period is a small code plus a day count that matters
 * for the custom period; some tests turn that pair into names, others parse text back into a code.
 * The parsers answer through output arguments, which the tests preload with 99 to see what a
 * failed call leaves behind. Week numbers, region levels and moving averages are plain value
 * checks. The RSI test depends on order, because it registers a function globally, calls through
 * it and unregisters it at the end.
 */
#include "core/Period.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Conventions.h"

namespace qa {
namespace {

TEST(Period, NamesAndCodesOfTheCustomPeriod) {
  EXPECT_EQ(PeriodCode(kPeriodCustom, 12), "C12");
  EXPECT_EQ(PeriodName(kPeriodCustom, 12), "12日");
  EXPECT_EQ(PeriodDayName(kPeriodCustom, 12), "12天");
  EXPECT_EQ(PeriodShortName(kPeriodCustom), "自定义");
  EXPECT_EQ(PeriodDays(kPeriodCustom, 12), 12);
  // The day count passed in is ignored for a period that is not custom, so the week answers 0 even
  // when given 12.
  EXPECT_EQ(PeriodDays(kPeriodWeek, 12), 0);

  EXPECT_EQ(PeriodCode(kPeriodMin120, 0), "M120");
  EXPECT_EQ(PeriodName(kPeriodQuarter, 0), "季");
  EXPECT_EQ(PeriodLineName(kPeriodYear), "年线");
  EXPECT_EQ(PeriodEnglishName(kPeriodMin80), "Min80");
  EXPECT_EQ(ClassicPeriodId(kPeriodMonth), "月线");
  EXPECT_EQ(ClassicPeriodId(kPeriodCustom), "");
  // Code 15 is one past the year's code 14. Unknown codes give an empty text rather than an error.
  EXPECT_EQ(PeriodName(15, 0), "");
  EXPECT_EQ(PeriodCode(200, 0), "");
}

TEST(Period, MinutesOrdersAndGroups) {
  // Indexed by period code, which does not follow length: code 4 is 5 minutes while 1 minute has
  // code 9. A zero marks a day-based period, so this one table drives the three checks below.
  const int32_t minutes[kPeriodCount] = {0, 0, 0, 0, 5, 10, 15, 30, 60, 1, 90, 120, 80, 0, 0};
  for (int c = 0; c < kPeriodCount; ++c) {
    EXPECT_EQ(PeriodMinutes(static_cast<uint8_t>(c)), minutes[c]) << c;
    EXPECT_EQ(IsMinutePeriod(static_cast<uint8_t>(c)), minutes[c] > 0) << c;
    EXPECT_EQ(IsDayBasedPeriod(static_cast<uint8_t>(c)), minutes[c] == 0) << c;
    // Every code has its place in the display order.
    ASSERT_GE(PeriodOrderIndex(static_cast<uint8_t>(c)), 0);
    // The index function must be the inverse of the display table. The assertion before it ends
    // the test on -1, which would read in front of the array.
    EXPECT_EQ(kPeriodDisplayOrder[PeriodOrderIndex(static_cast<uint8_t>(c))], c);
  }
  EXPECT_EQ(PeriodMinutes(0x80 | kPeriodMin5), 5);  // the high bit does not count
  EXPECT_EQ(PeriodOrderIndex(kPeriodMin1), 0);
  // The custom period has code 3 but is shown last, so code and display position must not be mixed
  // up.
  EXPECT_EQ(PeriodOrderIndex(kPeriodCustom), 14);
  EXPECT_EQ(PeriodOrderIndex(15), -1);
  // This fits counting the minute periods by length from 0: 1, 5, 10, 15, 30, 60, 80 puts 80 at
  // place 6.
  EXPECT_EQ(MinutePeriodIndex(kPeriodMin80), 6);
  EXPECT_EQ(MinutePeriodIndex(kPeriodDay), -1);
  // A custom period of one day counts as the day period; from two days on it does not.
  EXPECT_TRUE(IsDayPeriod(kPeriodCustom, 1));
  EXPECT_FALSE(IsDayPeriod(kPeriodCustom, 2));
  EXPECT_TRUE(IsDayWeekMonthPeriod(kPeriodMonth, 0));
  EXPECT_FALSE(IsDayWeekMonthPeriod(kPeriodQuarter, 0));
}

TEST(Period, ParseCodesAndTexts) {
  struct Case {
    const char* text;
    bool ok;
    uint8_t code;
    int32_t days;
  };
  // Codes are case-sensitive. A bare "C" is accepted with 0 days, but an explicit "C0" is
  // rejected.
  const Case codes[] = {
      {"C12", true, 3, 12}, {"C", true, 3, 0},   {"c12", false, 0, 0}, {"M60", true, 8, 0},
      {"m60", false, 0, 0}, {"C0", false, 0, 0}, {"Cx", false, 0, 0},  {"", false, 0, 0},
      {"Y", true, 14, 0},
  };
  for (const Case& c : codes) {
    // A failed parse must overwrite both outputs with 0, so a leftover 99 would show that it
    // returned without setting them.
    uint8_t code = 99;
    int32_t days = 99;
    EXPECT_EQ(ParsePeriodCode(c.text, code, days), c.ok) << c.text;
    EXPECT_EQ(code, c.code) << c.text;
    EXPECT_EQ(days, c.days) << c.text;
  }
  // A bare 日 is the day period, code 0, while a number in front makes it custom: "20日" gives code
  // 3 with 20 days.
  const Case texts[] = {
      {"日", true, 0, 0},   {"周", true, 1, 0},     {"5分钟", true, 4, 0}, {"20日", true, 3, 20},
      {"日线", false, 0, 0}, {"x日", false, 0, 0},   {"0日", false, 0, 0},  {"季", true, 13, 0},
  };
  for (const Case& c : texts) {
    uint8_t code = 99;
    int32_t days = 99;
    EXPECT_EQ(ParsePeriodText(c.text, code, days), c.ok) << c.text;
    EXPECT_EQ(code, c.code) << c.text;
    EXPECT_EQ(days, c.days) << c.text;
  }
}

TEST(Period, ParsePeriodName) {
  struct Case {
    const char* text;
    // An empty optional means the parse must fail and still reset the code to 0. This parser
    // ignores letter case, accepts several spellings and returns no day count.
    std::optional<uint8_t> code;
  } cases[] = {
      {"month", 2},   {"MIN5", 4},  {"周线", 1},  {"d", 0},      {"Day", 0},  {"自定义", 3},
      {"20天", 3},    {"C7", 3},    {"季线", 13}, {"天", std::nullopt}, {"", std::nullopt},
      {"hour", std::nullopt},
  };
  for (const auto& c : cases) {
    uint8_t code = 99;
    EXPECT_EQ(ParsePeriodName(c.text, code), c.code.has_value()) << c.text;
    EXPECT_EQ(code, c.code.value_or(0)) << c.text;
  }
}

TEST(Period, WeekNumbers) {
  struct Case {
    int32_t ymd;
    int32_t week;
  } cases[] = {
      {19800106, 0}, {19800112, 0}, {19800113, 1}, {20240231, 0}, {0, 0}, {-5, 0},
      {20241301, 0}, {19800105, -1}, {19791230, -1}, {19791229, -2},
  };
  // Weeks start on Sunday and are numbered from 1980-01-06, rounding down: 19800105 is day -1 and
  // gives -1, where truncating division would give 0, and 19791229 is day -8 and gives -2.
  // Impossible dates such as 20240231 give 0, the same answer as the first week.
  for (const Case& c : cases) EXPECT_EQ(WeekNumberOfYmd(c.ymd), c.week) << c.ymd;

  // Over a long run of days the number grows by one exactly on Sundays, on
  // both sides of the origin, and agrees with the TDateTime form.
  TDateTime dt = conv::EncodeDate(1979, 6, 1);
  int32_t prev = WeekNumberOfYmd(conv::DateToYmd(dt));
  for (int i = 0; i < 4000; ++i) {
    dt = conv::IncDay(dt, 1);
    const int32_t week = WeekNumberOfYmd(conv::DateToYmd(dt));
    EXPECT_EQ(week - prev, conv::DayOfWeek(dt) == 1 ? 1 : 0) << conv::DateToYmd(dt);
    // The fraction 0.75 is 18:00 on the same day, and a time of day must not move the date into
    // another week.
    EXPECT_EQ(WeekNumberOfDate(dt + 0.75), week);
    prev = week;
  }
}

TEST(Period, RegionLevels) {
  struct Case {
    int32_t level;
    uint8_t kind, high;
    int32_t sign;
  } cases[] = {
      {0, 0, 0, 0},   {1, 2, 0, 1},   {4, 2, 0, 4},     {5, 1, 1, 5},   {10, 1, 1, 10},
      {11, 4, 0, -1}, {14, 4, 0, -4}, {15, 3, 3, -5},   {20, 3, 3, -10}, {21, 0, 0, 21},
      {-3, 0, 0, -3},
  };
  // Levels 1 to 10 keep their value, and 11 to 20 become 10 minus the level, so 14 gives -4.
  // Outside that range the number passes through unchanged and both kinds are 0. The high kind
  // repeats the kind from 5 and from 15 upward and is 0 for the levels below them.
  for (const Case& c : cases) {
    EXPECT_EQ(LevelKind(c.level), c.kind) << c.level;
    EXPECT_EQ(HighLevelKind(c.level), c.high) << c.level;
    EXPECT_EQ(SignedLevel(c.level), c.sign) << c.level;
  }
  EXPECT_EQ(LevelKindName(kLevelHighRiskDown), "高风险级别向下");
  EXPECT_EQ(LevelKindName(9), "无");
}

TEST(Period, MovingAverages) {
  // The floating-point form averages what it has until the window fills: 1, then (1+2)/2 = 1.5,
  // then full windows of three.
  EXPECT_EQ(MovingAverageD(std::vector<double>{1, 2, 3, 4}, 3), (TDoubleArray{1, 1.5, 2, 3}));
  EXPECT_EQ(MovingAverageD(std::vector<double>{2, 4}, 5), (TDoubleArray{2, 3}));
  // The integer forms leave 0 until the window is full and then drop the fraction: (20+31)/2 =
  // 25.5 becomes 25.
  EXPECT_EQ(MovingAverageI(std::vector<int32_t>{10, 20, 31}, 2), (TIntArray{0, 15, 25}));
  EXPECT_EQ(MovingAverageI(std::vector<int32_t>{10, 20}, 3), (TIntArray{0, 0}));
  EXPECT_EQ(MovingAverageI(std::vector<int32_t>{-3, -4}, 2), (TIntArray{0, -3}));  // toward zero
  const int64_t big = int64_t{1} << 40;
  EXPECT_EQ(MovingAverageI64(std::vector<int64_t>{big, big + 2}, 2), (TInt64Array{0, big + 1}));
  // Sums of int32 points are taken in 64 bits.
  EXPECT_EQ(MovingAverageI(std::vector<int32_t>{INT32_MAX, INT32_MAX}, 2), (TIntArray{0, INT32_MAX}));
}

// The registered calculation gives raw values; the hook scales them unless
// asked for raw ones.
bool g_seen_pass_through = false;
bool FakeRsi(const TDayList& bars, int32_t days, TDoubleArray& out, bool pass_through) {
  g_seen_pass_through = pass_through;
  // Returns without touching the output, so the empty array expected after a call with 0 days has
  // to come from the caller.
  if (days <= 0) return false;
  out.assign(bars.size(), 50.0);
  return true;
}

TEST(Period, RsiHook) {
  TDayList bars;
  bars.push_back(std::make_unique<RDataRecord_STK_DAY>());
  bars.push_back(std::make_unique<RDataRecord_STK_DAY>());
  TDoubleArray out{1, 2, 3};
  EXPECT_FALSE(CalculateRSIArray(bars, 6, out, true, false));  // nothing registered
  EXPECT_TRUE(out.empty());

  // Registration is global and outlasts the call, so the check without a function has to come
  // before it.
  SetRsiArrayFunction(&FakeRsi);
  ASSERT_TRUE(CalculateRSIArray(bars, 6, out, true, true));
  EXPECT_TRUE(g_seen_pass_through);
  EXPECT_EQ(out, (TDoubleArray{50, 50}));
  ASSERT_TRUE(CalculateRSIArray(bars, 6, out, false, false));
  EXPECT_FALSE(g_seen_pass_through);
  ASSERT_EQ(out.size(), 2u);
  // A raw 50 becomes 69.735 - 18.13 = 51.605 when the caller does not ask for raw values.
  EXPECT_DOUBLE_EQ(out[0], 50 * 1.3947 - 18.13);
  EXPECT_FALSE(CalculateRSIArray(bars, 0, out, false, false));
  EXPECT_TRUE(out.empty());
  // Unregisters the function so that later code in the same process does not call it.
  SetRsiArrayFunction(nullptr);
}

}  // namespace
}  // namespace qa
