// Bar periods: the one-byte period code every chart, view, request and
// setting uses (TStockPeriod), its names, letter codes, minute lengths and
// display orders; the Sunday-based week numbering that groups day bars into
// weeks; the region-level classification shared by the signal panes; moving
// averages of plain series; and the hook through which the chart engine
// provides the RSI series that the record converters need.
//
// Pure functions over constant tables, safe on any thread. The RSI hook is
// registered once at start-up (before other threads use it) and read
// atomically.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/StockType.h"

namespace qa {

// The period codes. The custom period always goes with a day count N (a
// separate integer, N >= 1; the views keep 2..99).
enum TStockPeriod : uint8_t {
  kPeriodDay = 0,
  kPeriodWeek = 1,
  kPeriodMonth = 2,
  kPeriodCustom = 3,  // N days
  kPeriodMin5 = 4,
  kPeriodMin10 = 5,
  kPeriodMin15 = 6,
  kPeriodMin30 = 7,
  kPeriodMin60 = 8,
  kPeriodMin1 = 9,
  kPeriodMin90 = 10,
  kPeriodMin120 = 11,
  kPeriodMin80 = 12,
  kPeriodQuarter = 13,
  kPeriodYear = 14,
};
inline constexpr int kPeriodCount = 15;

// Orders of periods. The plus and minus keys of the chart views step through
// the display order.
inline constexpr uint8_t kMinutePeriodOrder[] = {9, 4, 5, 6, 7, 8, 12, 10, 11};
inline constexpr uint8_t kPeriodDisplayOrder[] = {9, 4, 5, 6, 7, 8, 12, 10, 11, 0, 1, 2, 13, 14, 3};
// The display order without quarter and custom periods.
inline constexpr uint8_t kPeriodOrderNoQuarterCustom[] = {9, 4, 5, 6, 7, 8, 12, 10, 11, 0, 1, 2, 14};

// ---- Names and codes. A code outside 0..14 has empty names. ----

std::string_view PeriodShortName(uint8_t code);    // "日", "周", ..., custom "自定义"
std::string_view PeriodLineName(uint8_t code);     // "日线", "周线", ..., custom "天"
std::string_view PeriodEnglishName(uint8_t code);  // "Day", "Week", ..., "Min5", ...
std::string_view PeriodLetterCode(uint8_t code);   // "D", "W", "M", "C", "M5", ...
// The name; the custom period reads as N followed by "日".
std::string PeriodName(uint8_t code, int32_t days);
// The name; the custom period reads as N followed by "天".
std::string PeriodDayName(uint8_t code, int32_t days);
// The letter code; the custom period reads as "C" followed by N.
std::string PeriodCode(uint8_t code, int32_t days);
// The identifier of the three classic periods: 0 "日线", 1 "周线", 2 "月线";
// empty for the others.
std::string_view ClassicPeriodId(uint8_t code);

int32_t PeriodDays(uint8_t code, int32_t days);  // N for the custom period, else 0
int32_t PeriodMinutes(uint8_t code);             // bar length of a minute period, else 0;
                                                 // only the low 7 bits of the code count
int32_t MinutePeriodIndex(uint8_t code);         // position in kMinutePeriodOrder, or -1
int32_t PeriodOrderIndex(uint8_t code);          // position in kPeriodDisplayOrder, or -1
bool IsMinutePeriod(uint8_t code);               // 4..12
bool IsDayBasedPeriod(uint8_t code);             // 0, 1, 2, 3, 13, 14: fed with day bars
bool IsDayPeriod(uint8_t code, int32_t days);    // day, or custom with N = 1
bool IsDayWeekMonthPeriod(uint8_t code, int32_t days);

// ---- Parsing. On failure code and days are 0 and the result is false. ----

// The code whose letter code equals the text exactly; "C" alone gives 3 (N 0).
bool ParseLetterCode(std::string_view text, uint8_t& code, int32_t& days);
// "C" followed by a number N > 0 gives 3 and N.
bool ParseCustomCode(std::string_view text, uint8_t& code, int32_t& days);
// ParseLetterCode (N 0), else ParseCustomCode.
bool ParsePeriodCode(std::string_view text, uint8_t& code, int32_t& days);
// The first code whose name (custom entry "日") equals the text, ASCII case
// ignored; "日" gives 0.
bool ParseShortName(std::string_view text, uint8_t& code, int32_t& days);
// A number N > 0 followed by "日" gives 3 and N.
bool ParseCustomDayName(std::string_view text, uint8_t& code, int32_t& days);
// ParseShortName, else ParseCustomDayName.
bool ParsePeriodText(std::string_view text, uint8_t& code, int32_t& days);
// The first code other than 3 whose letter code, English name, short name or
// line name equals the text (ASCII case ignored); else 3 for a text that
// starts with "C" or "自定义" or holds "天" after its first character. False
// (code 0) for an empty text or any other text.
bool ParsePeriodName(std::string_view text, uint8_t& code);

// ---- Week numbers: weeks run Sunday to Saturday; week 0 begins on Sunday
// 1980-01-06, earlier weeks are negative. ----

int32_t WeekNumberOfDate(double date_time);  // a TDateTime
// 0 for the date 0 and for a value that is no valid yyyymmdd date.
int32_t WeekNumberOfYmd(int32_t ymd);

// ---- Region levels (1..20 from the signal data) ----

enum TLevelKind : uint8_t {
  kLevelNone = 0,
  kLevelHighSafeUp = 1,   // "高安全级别向上"
  kLevelLowSafeUp = 2,    // "低安全级别向上"
  kLevelHighRiskDown = 3, // "高风险级别向下"
  kLevelLowRiskDown = 4,  // "低风险级别向下"
};
std::string_view LevelKindName(uint8_t kind);  // "无" for 0 and unknown kinds
// 1..4 -> 2, 5..10 -> 1, 11..14 -> 4, 15..20 -> 3, else 0.
uint8_t LevelKind(int32_t level);
// 5..10 -> 1, 15..20 -> 3, else 0.
uint8_t HighLevelKind(int32_t level);
// Levels 11..20 become -1..-10; every other value is returned unchanged.
int32_t SignedLevel(int32_t level);

// ---- Series ----

using TDoubleArray = std::vector<double>;
using TIntArray = std::vector<int32_t>;
using TInt64Array = std::vector<int64_t>;

// A new series of the input's length. The first N - 1 points are the mean of
// the points so far, later ones the mean of the last N points.
// REQUIRES: n >= 1 (a smaller n gives all zeros).
TDoubleArray MovingAverageD(std::span<const double> values, int32_t n);
// All zeros when there are fewer than N points; otherwise points 0..N-2 are 0
// and later points the sum of the last N points divided by N, truncated.
// REQUIRES: n >= 1 (a smaller n gives all zeros).
TIntArray MovingAverageI(std::span<const int32_t> values, int32_t n);
TInt64Array MovingAverageI64(std::span<const int64_t> values, int32_t n);

// ---- RSI series of a bar list ----

// The chart engine's RSI calculation: one raw RSI value per bar of `bars`
// (a day list or its period bars) over `days` days, into `out`; false when it
// fails. `pass_through` is the engine's own option, handed on unchanged.
using TRsiArrayFn = bool (*)(const TDayList& bars, int32_t days, TDoubleArray& out,
                             bool pass_through);
// Registers the calculation (nullptr unregisters). Call at start-up.
void SetRsiArrayFunction(TRsiArrayFn fn);

// The meridian scale of an RSI value: v * 1.3947 - 18.13 (RSI 0 gives
// -18.13, 50 gives 51.605, 100 gives 121.34 up to rounding).
inline double RescaleRsi(double v) { return v * 1.3947 - 18.13; }

// Fills `out` with one RSI value per bar through the registered calculation;
// unless `raw` is set every value v becomes RescaleRsi(v). False (out
// cleared) when no calculation is registered or it fails.
bool CalculateRSIArray(const TDayList& bars, int32_t days, TDoubleArray& out, bool raw,
                       bool pass_through);

}  // namespace qa
