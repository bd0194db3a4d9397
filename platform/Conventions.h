// Number, date and text routines with the fixed semantics that our stored
// files, protocol texts and displayed values depend on: day-number dates,
// half-away rounding and truncation, the formats of numbers and dates, the
// comma-text lists. Pure functions, thread-safe.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qa {

// Days since 1899-12-30, fraction = time of day.
using TDateTime = double;

namespace conv {

// Round half to even (banker's rounding); a value
// outside the 64-bit range is clamped to it and NaN gives 0. Inline: the
// signal sections call it for every bar.
int64_t Round(double x);
// Truncate toward zero; clamped and NaN as Round.
int64_t Trunc(double x);

// Fixed-point text of x with `decimals` digits, as Format("%.Nf") gives it:
// the value is taken at 15 significant decimal digits and ties round half away
// from zero ("%.2f" of 1.005 is "1.01", of 0.125 is "0.13"). No thousands
// separator; '.' as decimal separator; "-0.00" is never produced.
std::string FormatFixed(double x, int decimals);
// The number StrToFloatDef reads back from FormatFixed(x, decimals), found
// without writing the text (0 for a value that is not finite): a list
// sorts the numbers it would show by this.
double FixedNumber(double x, int decimals);

// printf-like Format for the subset the program uses: %d %u %s %x %X %f %.Nf %e %g
// %n %% with optional index ("%1:s"), width, '-' flag, '*' and zero padding
// ("%.6d"; there is no '0' flag: "%06d" pads with blanks). Hex is
// upper case; %s widths and precisions count GBK bytes. Arguments are given
// as a list of values; a conversion without a fitting argument is copied
// into the result as it stands.
struct FormatArg {
  enum Kind { kInt, kFloat, kText } kind;
  int64_t i = 0;
  double f = 0;
  std::string s;
  FormatArg(int v) : kind(kInt), i(v) {}
  FormatArg(int64_t v) : kind(kInt), i(v) {}
  FormatArg(uint32_t v) : kind(kInt), i(v) {}
  FormatArg(uint64_t v) : kind(kInt), i(static_cast<int64_t>(v)) {}  // sizes, counts
  FormatArg(double v) : kind(kFloat), f(v) {}
  FormatArg(std::string_view v) : kind(kText), s(v) {}
  FormatArg(const char* v) : kind(kText), s(v) {}
  FormatArg(const std::string& v) : kind(kText), s(v) {}
};
std::string Format(std::string_view fmt, const std::vector<FormatArg>& args);

// FormatFloat with patterns such as "0.00", "#,##0.00", "0.###",
// "0%"; ties round half away from zero at 15 significant digits. '%' is a
// literal (the value is not scaled); sections "pos;neg;zero",
// quoted literals and "E+00" exponents are understood.
std::string FormatFloat(std::string_view pattern, double x);

// Shortest general text of a double, FloatToStr (15 significant
// digits, no trailing zeros, exponent form for very large or small values).
std::string FloatToStr(double x);

std::string IntToStr(int64_t v);

// Integer parsing of StrToIntDef/StrToInt64Def: leading blanks are
// skipped (trailing ones are not), optional sign, decimal digits, or hex with
// "$", "0x" or "0X"; hex wraps to the target width ("$FFFFFFFF" is -1 for
// StrToIntDef); anything else (or decimal overflow) gives `def`.
int32_t StrToIntDef(std::string_view s, int32_t def);
int64_t StrToInt64Def(std::string_view s, int64_t def);
std::optional<int64_t> TryStrToInt64(std::string_view s);
// Float parsing with '.' as decimal separator; `def` on any error.
double StrToFloatDef(std::string_view s, double def);

// TDateTime conversions.
bool IsValidDate(int year, int month, int day);
std::optional<TDateTime> TryEncodeDate(int year, int month, int day);
std::optional<TDateTime> TryEncodeTime(int hour, int minute, int second, int ms);
TDateTime EncodeDate(int year, int month, int day);  // REQUIRES: valid date
// A value outside years 1..9999 (or NaN) decodes to all zeros, and DayOfWeek
// gives 0 for it. A time that rounds to 24:00 counts as 00:00 of the next day.
void DecodeDate(TDateTime dt, int& year, int& month, int& day);
void DecodeTime(TDateTime dt, int& hour, int& minute, int& second, int& ms);
int DayOfWeek(TDateTime dt);  // 1 = Sunday ... 7 = Saturday

// yyyymmdd / hhnnss integer helpers.
int DateToYmd(TDateTime dt);
int TimeToHns(TDateTime dt);
std::optional<TDateTime> YmdToDate(int ymd);
TDateTime IncDay(TDateTime dt, int days);

// FormatDateTime for the patterns the program uses: yyyy yy mm m dd d hh h
// nn n ss s zzz, with any literal characters between them.
std::string FormatDateTime(std::string_view pattern, TDateTime dt);

// TStringList.CommaText: items containing blanks, commas or quotes are
// double-quoted with embedded quotes doubled; reading splits on commas and
// blanks outside quotes.
std::string ToCommaText(const std::vector<std::string>& items);
std::vector<std::string> FromCommaText(std::string_view text);

// ---- inline definitions ----

namespace detail {
inline constexpr double kTwo52 = 4503599627370496.0;
inline constexpr double kTwo63 = 9223372036854775808.0;
// x outside (-2^52, 2^52) or NaN: an integer already, or clamped.
inline int64_t WholeOrClamped(double x) {
  if (x >= -kTwo63 && x < kTwo63) return static_cast<int64_t>(x);
  if (std::isnan(x)) return 0;
  return x > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}
}  // namespace detail

inline int64_t Round(double x) {
  if (std::fabs(x) < detail::kTwo52) [[likely]] {
    // x + 2^52 lies where doubles are whole numbers, so the addition rounds
    // x half to even in the current (nearest) mode; the subtraction is exact.
    // Strict floating point keeps the two steps (no -ffast-math here).
    const double shift = std::copysign(detail::kTwo52, x);
    return static_cast<int64_t>((x + shift) - shift);
  }
  return detail::WholeOrClamped(x);
}

inline int64_t Trunc(double x) {
  if (x > -detail::kTwo63 && x < detail::kTwo63) [[likely]] return static_cast<int64_t>(x);
  return detail::WholeOrClamped(x);
}

}  // namespace conv
}  // namespace qa
