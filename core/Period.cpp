/*
 * Turns one-byte period codes into names, letter codes and minute lengths by indexing a constant
 * table, and scans the same table to parse text back into a code. Compound parsers try exact table
 * names first and the form with a day count second. Dates become week numbers through a day offset
 * from a fixed Sunday, whether they arrive as a TDateTime or as yyyymmdd. The rest classifies
 * region levels, averages series with a running sum, and produces RSI series through a function
 * pointer. That pointer is the one piece of mutable state here and must be set before RSI values
 * can be had.
 */
#include "core/Period.h"

#include <atomic>
#include <cmath>

#include "platform/Conventions.h"
#include "platform/Text.h"
#include "core/HookCensus.h"

namespace qa {

namespace {

// One row per period code. name_ri and name_tian differ only in the custom row; minutes is 0 where
// the period has no minute length.
struct PeriodNames {
  std::string_view short_name;
  std::string_view line_name;
  std::string_view name_ri;    // custom entry "日"
  std::string_view name_tian;  // custom entry "天"
  std::string_view letter;
  std::string_view english;
  int32_t minutes;
};

// The row position is the period code, so rows must stay in the order of TStockPeriod. Scans take
// the first match, which is why "日" resolves to row 0 although the custom row holds it too.
constexpr PeriodNames kPeriods[kPeriodCount] = {
    {"日", "日线", "日", "日", "D", "Day", 0},
    {"周", "周线", "周", "周", "W", "Week", 0},
    {"月", "月线", "月", "月", "M", "Month", 0},
    {"自定义", "天", "日", "天", "C", "Day", 0},
    {"5分钟", "5分钟", "5分钟", "5分钟", "M5", "Min5", 5},
    {"10分钟", "10分钟", "10分钟", "10分钟", "M10", "Min10", 10},
    {"15分钟", "15分钟", "15分钟", "15分钟", "M15", "Min15", 15},
    {"30分钟", "30分钟", "30分钟", "30分钟", "M30", "Min30", 30},
    {"60分钟", "60分钟", "60分钟", "60分钟", "M60", "Min60", 60},
    {"1分钟", "1分钟", "1分钟", "1分钟", "M1", "Min1", 1},
    {"90分钟", "90分钟", "90分钟", "90分钟", "M90", "Min90", 90},
    {"120分钟", "120分钟", "120分钟", "120分钟", "M120", "Min120", 120},
    {"80分钟", "80分钟", "80分钟", "80分钟", "M80", "Min80", 80},
    {"季", "季线", "季", "季", "Q", "Quarter", 0},
    {"年", "年线", "年", "年", "Y", "Year", 0},
};

constexpr std::string_view kRi = "日";
constexpr std::string_view kTian = "天";

// The bounds check for table lookups: a code of 15 or more gives nullptr, which the callers turn
// into an empty name or 0.
const PeriodNames* Names(uint8_t code) { return code < kPeriodCount ? &kPeriods[code] : nullptr; }

template <size_t N>
int32_t IndexIn(const uint8_t (&order)[N], uint8_t code) {
  for (size_t i = 0; i < N; ++i) {
    if (order[i] == code) return static_cast<int32_t>(i);
  }
  return -1;
}

// Shared failure exit of the parsers. The code 0 it leaves behind is also the day period, so
// callers must test the result rather than the code.
bool Fail(uint8_t& code, int32_t& days) {
  code = 0;
  days = 0;
  return false;
}

// Days since 1970-01-01 of a proleptic Gregorian date (valid dates only).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // January and February count as months 10 and 11 of the previous year, which puts the leap day
  // at the end of the counted year.
  y -= m <= 2;
  // Eras are 400-year blocks of 146097 days. The shift by 399 makes the division round down for
  // negative years, keeping yoe within 0..399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Day of a year that starts on 1 March. For 1980-01-06 this is (153 * 10 + 2) / 5 + 5 = 311, and
  // the function returns 3657.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Weeks count from Sunday 1980-01-06. Floor division, so that a week before
// that day also runs Sunday to Saturday (truncation would make one 13-day
// week around the origin).
int32_t WeekOfDayOffset(int64_t days_since_origin) {
  int64_t q = days_since_origin / 7;
  // Offset -1 has quotient 0 and remainder -1, so it becomes week -1; offset -7 divides evenly and
  // stays in week -1.
  if (days_since_origin % 7 < 0) --q;
  return static_cast<int32_t>(q);
}

const int64_t kWeekOriginCivil = DaysFromCivil(1980, 1, 6);
constexpr double kWeekOriginDateTime = 29226.0;  // 1980-01-06 as a TDateTime

// Null until a calculation is registered. The release store and acquire load let a reader that
// sees the pointer also see what was written before its registration.
std::atomic<TRsiArrayFn> g_rsi_fn{nullptr};

}  // namespace

std::string_view PeriodShortName(uint8_t code) {
  const PeriodNames* p = Names(code);
  return p ? p->short_name : std::string_view();
}
std::string_view PeriodLineName(uint8_t code) {
  const PeriodNames* p = Names(code);
  return p ? p->line_name : std::string_view();
}
std::string_view PeriodEnglishName(uint8_t code) {
  const PeriodNames* p = Names(code);
  return p ? p->english : std::string_view();
}
std::string_view PeriodLetterCode(uint8_t code) {
  const PeriodNames* p = Names(code);
  return p ? p->letter : std::string_view();
}

// The day count matters only for the custom period: code 3 with 5 days gives "5日", while code 1
// gives "周" whatever days holds.
std::string PeriodName(uint8_t code, int32_t days) {
  if (code == kPeriodCustom) return std::to_string(days).append(kRi);
  const PeriodNames* p = Names(code);
  return p ? std::string(p->name_ri) : std::string();
}

std::string PeriodDayName(uint8_t code, int32_t days) {
  if (code == kPeriodCustom) return std::to_string(days).append(kTian);
  const PeriodNames* p = Names(code);
  return p ? std::string(p->name_tian) : std::string();
}

std::string PeriodCode(uint8_t code, int32_t days) {
  if (code == kPeriodCustom) return "C" + std::to_string(days);
  return std::string(PeriodLetterCode(code));
}

std::string_view ClassicPeriodId(uint8_t code) {
  return code <= kPeriodMonth ? kPeriods[code].line_name : std::string_view();
}

int32_t PeriodDays(uint8_t code, int32_t days) { return code == kPeriodCustom ? days : 0; }

int32_t PeriodMinutes(uint8_t code) {
  // The top bit is masked off before the lookup, so 0x84 reads as code 4 and gives 5 minutes. The
  // name lookups don't mask and return empty text for such a code.
  const PeriodNames* p = Names(code & 0x7F);
  return p ? p->minutes : 0;
}

int32_t MinutePeriodIndex(uint8_t code) { return IndexIn(kMinutePeriodOrder, code); }
int32_t PeriodOrderIndex(uint8_t code) { return IndexIn(kPeriodDisplayOrder, code); }

bool IsMinutePeriod(uint8_t code) { return code >= kPeriodMin5 && code <= kPeriodMin80; }

bool IsDayBasedPeriod(uint8_t code) {
  // Codes 0..3 are contiguous, but quarter and year come after the minute block and need their own
  // tests.
  return code <= kPeriodCustom || code == kPeriodQuarter || code == kPeriodYear;
}

bool IsDayPeriod(uint8_t code, int32_t days) {
  return code == kPeriodDay || (code == kPeriodCustom && days == 1);
}

bool IsDayWeekMonthPeriod(uint8_t code, int32_t days) {
  return code == kPeriodWeek || code == kPeriodMonth || IsDayPeriod(code, days);
}

bool ParseLetterCode(std::string_view text, uint8_t& code, int32_t& days) {
  for (uint8_t c = 0; c < kPeriodCount; ++c) {
    // Whole-text, case-sensitive comparison, so "M" is the month and "M5" the five-minute period.
    // "C" alone matches the custom row and leaves days at 0.
    if (kPeriods[c].letter == text) {
      code = c;
      days = 0;
      return true;
    }
  }
  return Fail(code, days);
}

bool ParseCustomCode(std::string_view text, uint8_t& code, int32_t& days) {
  if (text.size() >= 2 && text[0] == 'C') {
    // The fallback 0 fails the n > 0 test, so text that yields it is rejected together with zero
    // and negative counts.
    const int32_t n = conv::StrToIntDef(text.substr(1), 0);
    if (n > 0) {
      code = kPeriodCustom;
      days = n;
      return true;
    }
  }
  return Fail(code, days);
}

bool ParsePeriodCode(std::string_view text, uint8_t& code, int32_t& days) {
  // The second parser overwrites the zeros left by the first. "C5" matches no letter code and then
  // gives the custom period with 5 days.
  return ParseLetterCode(text, code, days) || ParseCustomCode(text, code, days);
}

bool ParseShortName(std::string_view text, uint8_t& code, int32_t& days) {
  for (uint8_t c = 0; c < kPeriodCount; ++c) {
    if (SameText(kPeriods[c].name_ri, text)) {
      code = c;
      days = 0;
      return true;
    }
  }
  return Fail(code, days);
}

bool ParseCustomDayName(std::string_view text, uint8_t& code, int32_t& days) {
  const size_t pos = text.find(kRi);
  // Position 0 would leave no digits before "日". Text after the character is not examined.
  if (pos != std::string_view::npos && pos > 0) {
    const int32_t n = conv::StrToIntDef(text.substr(0, pos), 0);
    if (n > 0) {
      code = kPeriodCustom;
      days = n;
      return true;
    }
  }
  return Fail(code, days);
}

bool ParsePeriodText(std::string_view text, uint8_t& code, int32_t& days) {
  return ParseShortName(text, code, days) || ParseCustomDayName(text, code, days);
}

bool ParsePeriodName(std::string_view text, uint8_t& code) {
  code = 0;
  if (text.empty()) return false;
  for (uint8_t c = 0; c < kPeriodCount; ++c) {
    // The custom row is left to the looser tests below. Its line name "天" is therefore not matched
    // here, and a text of just "天" is rejected.
    if (c == kPeriodCustom) continue;
    const PeriodNames& p = kPeriods[c];
    if (SameText(text, p.letter) || SameText(text, p.english) || SameText(text, p.short_name) ||
        SameText(text, p.line_name)) {
      code = c;
      return true;
    }
  }
  // "天" after the first character: the first character of a UTF-8 text may
  // take several bytes, so look from its end.
  size_t first_len = 1;
  // UTF-8 continuation bytes have the form 10xxxxxx. For "5天" the search starts at byte 1 and
  // succeeds; for "天" alone it starts at byte 3, the end of the text.
  while (first_len < text.size() && (static_cast<uint8_t>(text[first_len]) & 0xC0) == 0x80) {
    ++first_len;
  }
  if (StartsWithText(text, "C") || text.starts_with("自定义") ||
      text.find(kTian, first_len) != std::string_view::npos) {
    code = kPeriodCustom;
    return true;
  }
  return false;
}

int32_t WeekNumberOfDate(double date_time) {
  const double diff = date_time - kWeekOriginDateTime;
  // Written as a negated range test because comparisons with NaN are false. The bound also keeps
  // the cast to int64_t and the week number within range. The 0 returned is also the number of a
  // real week.
  if (!(diff > -1e9 && diff < 1e9)) return 0;  // NaN or far outside the calendar
  // The day of a time before the origin is the one below it, not toward it.
  return WeekOfDayOffset(static_cast<int64_t>(std::floor(diff)));
}

int32_t WeekNumberOfYmd(int32_t ymd) {
  if (ymd <= 0) return 0;
  const int y = ymd / 10000;
  const int m = ymd / 100 % 100;
  const int d = ymd % 100;
  if (!conv::IsValidDate(y, m, d)) return 0;
  // Both terms count from 1970-01-01, so their difference is the offset from the origin: 19800113
  // gives 7 days and week 1.
  return WeekOfDayOffset(DaysFromCivil(y, m, d) - kWeekOriginCivil);
}

std::string_view LevelKindName(uint8_t kind) {
  switch (kind) {
    case kLevelHighSafeUp: return "高安全级别向上";
    case kLevelLowSafeUp: return "低安全级别向上";
    case kLevelHighRiskDown: return "高风险级别向下";
    case kLevelLowRiskDown: return "低风险级别向下";
    default: return "无";
  }
}

uint8_t LevelKind(int32_t level) {
  if (level >= 1 && level <= 4) return kLevelLowSafeUp;
  if (level >= 5 && level <= 10) return kLevelHighSafeUp;
  if (level >= 11 && level <= 14) return kLevelLowRiskDown;
  if (level >= 15 && level <= 20) return kLevelHighRiskDown;
  return kLevelNone;
}

// Agrees with LevelKind on the high kinds but reports the low ones, 1..4 and 11..14, as none.
uint8_t HighLevelKind(int32_t level) {
  if (level >= 5 && level <= 10) return kLevelHighSafeUp;
  if (level >= 15 && level <= 20) return kLevelHighRiskDown;
  return kLevelNone;
}

// Level 11 gives 10 - 11 = -1 and level 20 gives -10, so the sign carries the direction.
int32_t SignedLevel(int32_t level) { return level >= 11 && level <= 20 ? 10 - level : level; }

TDoubleArray MovingAverageD(std::span<const double> values, int32_t n) {
  TDoubleArray out(values.size(), 0.0);
  if (n < 1) return out;
  const size_t window = static_cast<size_t>(n);
  double sum = 0;
  for (size_t j = 0; j < values.size(); ++j) {
    sum += values[j];
    // Drops the point that has just left the window, so each step costs the same whatever n is.
    if (j >= window) sum -= values[j - window];
    // The divisor grows until the window is full: 3, 6, 9, 12 with n = 3 gives 3, 4.5, 6, 9.
    out[j] = sum / static_cast<double>(j + 1 < window ? j + 1 : window);
  }
  return out;
}

namespace {
template <class T>
std::vector<T> MovingAverageInt(std::span<const T> values, int32_t n) {
  std::vector<T> out(values.size(), 0);
  // Testing n < 1 first matters, since a negative n cast to size_t would become huge.
  if (n < 1 || values.size() < static_cast<size_t>(n)) return out;
  const size_t window = static_cast<size_t>(n);
  // Summed in 64 bits so that a window of large int32_t values doesn't overflow.
  int64_t sum = 0;
  for (size_t k = 0; k < values.size(); ++k) {
    sum += static_cast<int64_t>(values[k]);
    if (k >= window) sum -= static_cast<int64_t>(values[k - window]);
    // Integer division drops the fraction toward zero: 1, 2, 4 with n = 3 gives 0, 0, 2.
    if (k + 1 >= window) out[k] = static_cast<T>(sum / n);
  }
  return out;
}
}  // namespace

TIntArray MovingAverageI(std::span<const int32_t> values, int32_t n) {
  return MovingAverageInt(values, n);
}
TInt64Array MovingAverageI64(std::span<const int64_t> values, int32_t n) {
  return MovingAverageInt(values, n);
}

void SetRsiArrayFunction(TRsiArrayFn fn) { g_rsi_fn.store(fn, std::memory_order_release); }

bool CalculateRSIArray(const TDayList& bars, int32_t days, TDoubleArray& out, bool raw,
                       bool pass_through) {
  // Loaded once, so the null test and the call use the same pointer even if the registration
  // changes in between.
  const TRsiArrayFn fn = g_rsi_fn.load(std::memory_order_acquire);
  if (fn == nullptr || !fn(bars, days, out, pass_through)) {
    // Discards whatever a failed calculation may have written, so callers don't see a partial
    // series.
    out.clear();
    return false;
  }
  if (!raw) {
    for (double& v : out) v = RescaleRsi(v);
  }
  return true;
}

}  // namespace qa

// The hook slots of this file (see core/HookCensus.h).
namespace qa {
namespace {
// The constant exists so that its initialiser performs the registration. The lambda reads the
// pointer when it is called, so it reflects the hook's state at that moment.
[[maybe_unused]] const bool kHookSlotsOfPeriod = RegisterHookSlots({
    {"RsiArrayFunction", THookOwner::kStartUp, +[] { return (g_rsi_fn.load()) != nullptr; }, ""},
});
}  // namespace
}  // namespace qa
