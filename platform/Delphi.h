// Number, date and text routines with the fixed semantics that our stored
// files, protocol texts and displayed values depend on: day-number dates,
// half-away rounding and truncation, the formats of numbers and dates, the
// comma-text lists. Pure functions, thread-safe.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qa {

// Days since 1899-12-30, fraction = time of day.
using TDateTime = double;

namespace delphi {

// Round half to even (banker's rounding), as Delphi's Round.
int64_t Round(double x);
// Truncate toward zero, as Delphi's Trunc.
int64_t Trunc(double x);

// Fixed-point text of x with `decimals` digits, as Delphi's Format('%.Nf'):
// the value is taken at 15 significant decimal digits and ties round half away
// from zero ("%.2f" of 1.005 is "1.01", of 0.125 is "0.13"). No thousands
// separator; '.' as decimal separator; "-0.00" is never produced.
std::string FormatFixed(double x, int decimals);

// Delphi's Format for the subset the program uses: %d %u %s %x %X %f %.Nf %e %g
// %n %% with optional index ("%1:s"), width, '-' flag, '*' and zero padding
// ("%.6d"; as in Delphi there is no '0' flag: "%06d" pads with blanks). Hex is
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

// Delphi's FormatFloat with patterns such as "0.00", "#,##0.00", "0.###",
// "0%"; ties round half away from zero at 15 significant digits. As in
// Delphi, '%' is a literal (the value is not scaled); sections "pos;neg;zero",
// quoted literals and "E+00" exponents are understood.
std::string FormatFloat(std::string_view pattern, double x);

// Shortest general text of a double as Delphi's FloatToStr (15 significant
// digits, no trailing zeros, exponent form for very large or small values).
std::string FloatToStr(double x);

std::string IntToStr(int64_t v);

// Integer parsing as Delphi's StrToIntDef/StrToInt64Def: leading blanks are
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
int DayOfWeek(TDateTime dt);  // 1 = Sunday ... 7 = Saturday, as Delphi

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
// blanks outside quotes, as Delphi does.
std::string ToCommaText(const std::vector<std::string>& items);
std::vector<std::string> FromCommaText(std::string_view text);

}  // namespace delphi
}  // namespace qa
