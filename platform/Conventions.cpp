#include "platform/Conventions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/Text.h"

namespace qa::conv {
namespace {

// ---------------------------------------------------------------------------
// Decimal digits of a double, the one source of every number text below.
//
// The value is taken at 15 significant digits (from an 18-digit correctly
// rounded text, rounded half up, as the formatting functions read a value through
// its 18-digit decimal form), and every later rounding (to a number of
// decimals or of digits) is half away from zero on that text. This is why
// "%.2f" of 1.005 (stored as 1.00499999999999989...) is "1.01" here.

constexpr int kPrecision = 15;
constexpr int kMaxDecimals = 18;

struct Decimal {
  bool negative = false;
  // value = 0.d1 d2 d3 ... x 10^exponent; count == 0 means zero.
  int exponent = 0;
  int count = 0;
  char digits[20];
};

void StripZeros(Decimal& d) {
  while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
  if (d.count == 0) d.exponent = 0;
}

// Keeps `keep` leading digits, rounding half away from zero.
void RoundDigits(Decimal& d, int keep) {
  if (keep >= d.count) return;
  if (keep < 0) {
    d.count = 0;
    d.exponent = 0;
    return;
  }
  const bool up = d.digits[keep] >= '5';
  d.count = keep;
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
    if (i >= 0) {
      ++d.digits[i];
    } else {  // 0.999.. -> 1.0: one digit more before the point
      d.digits[0] = '1';
      d.count = 1;
      ++d.exponent;
      return;
    }
  }
  StripZeros(d);
}

// REQUIRES: x is finite.
Decimal ToDecimal(double x) {
  Decimal d;
  d.negative = std::signbit(x);
  if (x == 0) return d;
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, 17);
  // buf holds "d.ddddddddddddddddde[+-]xx".
  const char* p = buf;
  d.digits[0] = *p++;
  ++p;  // '.'
  int n = 1;
  while (p < r.ptr && *p != 'e') d.digits[n++] = *p++;
  int e = 0;
  std::from_chars(p + (p[1] == '+' ? 2 : 1), r.ptr, e);
  d.count = n;
  d.exponent = e + 1;
  RoundDigits(d, kPrecision);
  return d;
}

bool IsZero(const Decimal& d) { return d.count == 0; }

char DigitAt(const Decimal& d, int index) {
  return (index >= 0 && index < d.count) ? d.digits[index] : '0';
}

std::string NonFinite(double x) {
  if (std::isnan(x)) return "NAN";
  return x < 0 ? "-INF" : "INF";
}

// Fixed text of an already rounded decimal with `decimals` digits.
void AppendFixed(std::string& out, const Decimal& d, int decimals, bool thousands) {
  if (d.negative && !IsZero(d)) out += '-';
  if (d.exponent <= 0) {
    out += '0';
  } else {
    for (int i = 0; i < d.exponent; ++i) {
      if (thousands && i > 0 && (d.exponent - i) % 3 == 0) out += ',';
      out += DigitAt(d, i);
    }
  }
  if (decimals > 0) {
    out += '.';
    for (int k = 0; k < decimals; ++k) out += DigitAt(d, d.exponent + k);
  }
}

void AppendExponent(std::string& out, int e, int min_digits, bool plus) {
  if (e < 0) {
    out += '-';
  } else if (plus) {
    out += '+';
  }
  char buf[12];
  auto r = std::to_chars(buf, buf + sizeof buf, std::abs(e));
  for (int k = static_cast<int>(r.ptr - buf); k < min_digits; ++k) out += '0';
  out.append(buf, r.ptr);
}

constexpr double kPow10[kMaxDecimals + 1] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                             1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};

// The fixed text of the values a list shows (below 10^9, at most six
// decimals) without the decimal expansion: false, and nothing written, for
// any other value and for one so near a rounding tie that the double
// product cannot settle its last digit (the decimal path takes those).
//
// Why the digits are those of the decimal path: that path rounds x to 15
// significant digits, which moves it by at most 0.51 * 10^(e - 15) where e
// counts its integer digits (1 below 10), and then rounds half away from
// zero at `decimals`. t = |x| * 10^decimals is off by at most t * 2^-52. When
// t lies more than 10^(e - 14 + decimals), more than both together, from the
// nearest half, x and its 15-digit value round to the same whole number.
bool FastFixed(double x, int decimals, std::string& out) {
  const double ax = std::fabs(x);
  if (!(ax < 1e9) || decimals > 6) return false;
  int e = 1;
  while (ax >= kPow10[e]) ++e;
  const int margin_exponent = e - 14 + decimals;  // -13 .. 1
  if (margin_exponent >= 0) return false;
  const double t = ax * kPow10[decimals];
  const double whole = std::floor(t);
  const double frac = t - whole;  // exact below 2^52
  if (std::fabs(frac - 0.5) <= 1.0 / kPow10[-margin_exponent]) return false;
  const uint64_t m = static_cast<uint64_t>(whole) + (frac > 0.5 ? 1 : 0);
  // At most 9 + 1 + 6 digits and a sign, written from the end.
  char buf[24];
  char* p = buf + sizeof buf;
  uint64_t v = m;
  for (int k = 0; k < decimals; ++k) {
    *--p = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  if (decimals > 0) *--p = '.';
  do {
    *--p = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  if (x < 0 && m != 0) *--p = '-';
  out.assign(p, static_cast<size_t>(buf + sizeof buf - p));
  return true;
}

// The general format: the shortest of fixed and scientific notation at
// `precision` significant digits, scientific when the value has more integer
// digits than the precision or is below 0.0001.
std::string General(double x, int precision, int exp_digits, bool exp_plus) {
  if (!std::isfinite(x)) return NonFinite(x);
  Decimal d = ToDecimal(x);
  RoundDigits(d, std::clamp(precision, 1, kPrecision));
  if (IsZero(d)) return "0";
  std::string out;
  if (d.negative) out += '-';
  if (d.exponent > precision || d.exponent < -3) {
    out += d.digits[0];
    if (d.count > 1) {
      out += '.';
      out.append(d.digits + 1, d.count - 1);
    }
    out += 'E';
    AppendExponent(out, d.exponent - 1, exp_digits, exp_plus);
  } else if (d.exponent <= 0) {
    out += "0.";
    out.append(static_cast<size_t>(-d.exponent), '0');
    out.append(d.digits, d.count);
  } else {
    for (int i = 0; i < d.exponent; ++i) out += DigitAt(d, i);
    if (d.count > d.exponent) {
      out += '.';
      out.append(d.digits + d.exponent, d.count - d.exponent);
    }
  }
  return out;
}

// "%e": d.ddd...E+ddd with `precision` digits in all.
std::string Scientific(double x, int precision) {
  if (!std::isfinite(x)) return NonFinite(x);
  precision = std::clamp(precision, 1, kMaxDecimals);
  Decimal d = ToDecimal(x);
  RoundDigits(d, precision);
  std::string out;
  if (d.negative && !IsZero(d)) out += '-';
  out += DigitAt(d, 0);
  if (precision > 1) {
    out += '.';
    for (int i = 1; i < precision; ++i) out += DigitAt(d, i);
  }
  out += 'E';
  AppendExponent(out, IsZero(d) ? 0 : d.exponent - 1, 3, true);
  return out;
}

// ---------------------------------------------------------------------------
// Format

// Integers as %u and %x see them: a negative value that fits 32 bits
// is taken as the 32-bit pattern (the Integer case), others as 64 bits.
uint64_t AsUnsigned(int64_t v) {
  if (v < 0 && v >= std::numeric_limits<int32_t>::min()) {
    return static_cast<uint32_t>(static_cast<int32_t>(v));
  }
  return static_cast<uint64_t>(v);
}

void AppendDigits(std::string& out, uint64_t v, int base, int min_digits) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v, base);
  for (int k = static_cast<int>(r.ptr - buf); k < min_digits; ++k) out += '0';
  for (char* p = buf; p < r.ptr; ++p) out += (*p >= 'a' && *p <= 'f') ? static_cast<char>(*p - 32) : *p;
}

// UTF-8 prefix of s that takes at most max_bytes in GBK (whole characters).
std::string_view CutToGbkWidth(std::string_view s, size_t max_bytes) {
  size_t width = 0;
  size_t i = 0;
  while (i < s.size()) {
    size_t len = 1;
    while (i + len < s.size() && (static_cast<uint8_t>(s[i + len]) & 0xC0) == 0x80) ++len;
    size_t w = static_cast<uint8_t>(s[i]) < 0x80 ? 1 : GbkByteWidth(s.substr(i, len));
    if (width + w > max_bytes) break;
    width += w;
    i += len;
  }
  return s.substr(0, i);
}

constexpr int kMaxWidth = 4096;  // a width or precision beyond this is a caller's bug

bool ReadNumber(std::string_view fmt, size_t& i, const std::vector<FormatArg>& args, size_t& next_arg,
                int& value) {
  if (i < fmt.size() && fmt[i] == '*') {
    ++i;
    if (next_arg < args.size() && args[next_arg].kind == FormatArg::kInt) {
      value = static_cast<int>(std::clamp<int64_t>(args[next_arg].i, -kMaxWidth, kMaxWidth));
    } else {
      value = 0;
    }
    ++next_arg;
    return true;
  }
  if (i >= fmt.size() || fmt[i] < '0' || fmt[i] > '9') return false;
  int v = 0;
  while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') {
    v = std::min(v * 10 + (fmt[i] - '0'), kMaxWidth);
    ++i;
  }
  value = v;
  return true;
}

// ---------------------------------------------------------------------------
// Integer parsing of Val: leading blanks, a sign, then decimal
// digits or hex after "$", "0x" or "0X". Hex wraps to the target width
// ("$FFFFFFFF" is -1 as a 32-bit value); decimal overflow fails.
std::optional<int64_t> ParseInt(std::string_view s, int bits) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n && s[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  bool hex = false;
  if (i < n && s[i] == '$') {
    hex = true;
    ++i;
  } else if (i + 1 < n && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  if (i == n) return std::nullopt;
  const uint64_t mask = bits == 64 ? ~0ull : (1ull << bits) - 1;
  uint64_t v = 0;
  if (hex) {
    for (; i < n; ++i) {
      char c = s[i];
      int digit;
      if (c >= '0' && c <= '9') {
        digit = c - '0';
      } else if (c >= 'a' && c <= 'f') {
        digit = c - 'a' + 10;
      } else if (c >= 'A' && c <= 'F') {
        digit = c - 'A' + 10;
      } else {
        return std::nullopt;
      }
      if (v > (mask >> 4)) return std::nullopt;
      v = v << 4 | static_cast<uint64_t>(digit);
    }
    if (negative) v = (0 - v) & mask;
    if (bits == 32) return static_cast<int32_t>(static_cast<uint32_t>(v));
    return static_cast<int64_t>(v);
  }
  const uint64_t limit = (mask >> 1) + (negative ? 1 : 0);
  for (; i < n; ++i) {
    char c = s[i];
    if (c < '0' || c > '9') return std::nullopt;
    uint64_t digit = static_cast<uint64_t>(c - '0');
    if (v > (limit - digit) / 10) return std::nullopt;
    v = v * 10 + digit;
  }
  if (negative) return static_cast<int64_t>(0 - v);
  return static_cast<int64_t>(v);
}

// ---------------------------------------------------------------------------
// Dates

constexpr int64_t kDateDelta = 693594;   // day number of 1899-12-30 counted from 0001-01-01 as 1
constexpr int64_t kUnixDelta = 25569;    // 1970-01-01 as TDateTime
constexpr int64_t kMsPerDay = 86400000;
constexpr double kMinDay = -693593;      // 0001-01-01
constexpr double kMaxDay = 2958465;      // 9999-12-31

// Splits dt into its day and the time of day in whole milliseconds. A
// negative value counts days back from 1899-12-30 and its fraction is the
// time of day by absolute value (-1.25 is 1899-12-29 06:00). A time that
// rounds up to 24:00 belongs to the next day. False outside years 1..9999.
bool Split(TDateTime dt, int64_t& day, int64_t& ms) {
  if (!(dt > kMinDay - 1 && dt < kMaxDay + 1)) return false;
  const double whole = std::trunc(dt);
  day = static_cast<int64_t>(whole);
  ms = static_cast<int64_t>(std::nearbyint(std::fabs(dt - whole) * kMsPerDay));
  if (ms >= kMsPerDay) {
    ms -= kMsPerDay;
    day += dt < 0 ? -1 : 1;
  }
  return day >= kMinDay && day <= kMaxDay;
}

// Proleptic Gregorian calendar conversions (days relative to 1970-01-01).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return (m == 2 && IsLeapYear(y)) ? 29 : kDays[m - 1];
}

struct DateParts {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
};

DateParts Decode(TDateTime dt) {
  DateParts p;
  int64_t day;
  int64_t ms;
  if (!Split(dt, day, ms)) return p;
  CivilFromDays(day - kUnixDelta, p.year, p.month, p.day);
  p.hour = static_cast<int>(ms / 3600000);
  p.minute = static_cast<int>(ms / 60000 % 60);
  p.second = static_cast<int>(ms / 1000 % 60);
  p.ms = static_cast<int>(ms % 1000);
  return p;
}

void AppendPadded(std::string& out, int v, int min_digits) {
  char buf[12];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  for (int k = static_cast<int>(r.ptr - buf); k < min_digits; ++k) out += '0';
  out.append(buf, r.ptr);
}

// ---------------------------------------------------------------------------
// FormatFloat

struct Section {
  std::string_view text;
  int int_places = 0;    // '0' and '#' before the point
  int min_int = 0;       // places from the first '0' before the point
  int frac_places = 0;   // '0' and '#' after the point
  int min_frac = 0;      // places up to the last '0' after the point
  bool thousands = false;
  bool scientific = false;
};

// Splits the pattern on ';' outside quotes into at most three sections.
int SplitSections(std::string_view pattern, std::string_view (&out)[3]) {
  int count = 0;
  size_t start = 0;
  char quote = 0;
  for (size_t i = 0; i <= pattern.size(); ++i) {
    if (i < pattern.size()) {
      char c = pattern[i];
      if (quote) {
        if (c == quote) quote = 0;
        continue;
      }
      if (c == '"' || c == '\'') {
        quote = c;
        continue;
      }
      if (c != ';') continue;
    }
    if (count < 3) out[count++] = pattern.substr(start, i - start);
    start = i + 1;
  }
  return count;
}

bool IsExponentAt(std::string_view t, size_t i) {
  return (t[i] == 'E' || t[i] == 'e') && i + 1 < t.size() && (t[i + 1] == '+' || t[i + 1] == '-');
}

Section Analyse(std::string_view text) {
  Section s;
  s.text = text;
  bool point = false;
  int first_zero = -1;
  char quote = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
    } else if (IsExponentAt(text, i)) {
      s.scientific = true;
      break;
    } else if (c == '0' || c == '#') {
      if (point) {
        ++s.frac_places;
        if (c == '0') s.min_frac = s.frac_places;
      } else {
        if (c == '0' && first_zero < 0) first_zero = s.int_places;
        ++s.int_places;
      }
    } else if (c == '.') {
      point = true;
    } else if (c == ',') {
      s.thousands = true;
    }
  }
  if (first_zero >= 0) s.min_int = s.int_places - first_zero;
  return s;
}

// Rounds x for the section; the result tells whether it shows as zero.
Decimal RoundForSection(const Section& s, double x, int& exponent) {
  Decimal d = ToDecimal(x);
  exponent = 0;
  if (s.scientific) {
    const int int_digits = std::max(s.int_places, 1);
    RoundDigits(d, int_digits + s.frac_places);
    if (!IsZero(d)) exponent = d.exponent - int_digits;
    d.exponent = IsZero(d) ? 0 : int_digits;
  } else {
    RoundDigits(d, d.exponent + s.frac_places);
  }
  return d;
}

std::string ApplySection(const Section& s, const Decimal& d, int exponent, bool sign) {
  // Integer digits, padded to the minimum and grouped by thousands.
  std::string int_text;
  const int int_count = std::max(d.exponent, 0);
  const int shown = std::max(int_count, s.min_int);
  for (int i = 0; i < shown; ++i) {
    const int index = int_count - shown + i;
    if (s.thousands && i > 0 && (shown - i) % 3 == 0) int_text += ',';
    int_text += DigitAt(d, index);
  }
  // Fraction digits, trailing zeros dropped down to the minimum.
  std::string frac_text;
  for (int k = 0; k < s.frac_places; ++k) frac_text += DigitAt(d, d.exponent + k);
  while (static_cast<int>(frac_text.size()) > s.min_frac && frac_text.back() == '0') frac_text.pop_back();

  std::string out;
  if (sign) out += '-';
  const std::string_view t = s.text;
  bool int_done = false;
  auto emit_int = [&] {
    // All integer digits go out at the first integer place (or the point).
    if (!int_done) out += int_text;
    int_done = true;
  };
  bool point = false;
  size_t frac_pos = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (c == '"' || c == '\'') {
      size_t end = t.find(c, i + 1);
      if (end == std::string_view::npos) end = t.size();
      out.append(t.substr(i + 1, end - i - 1));
      i = end;
    } else if (IsExponentAt(t, i)) {
      emit_int();
      out += c;
      size_t j = i + 2;
      int digits = 0;
      while (j < t.size() && t[j] == '0') ++digits, ++j;
      AppendExponent(out, exponent, digits, t[i + 1] == '+');
      i = j - 1;
    } else if ((c == '0' || c == '#') && !point) {
      emit_int();
    } else if (c == '0' || c == '#') {
      if (frac_pos < frac_text.size()) out += frac_text[frac_pos];
      ++frac_pos;
    } else if (c == '.' && !point) {
      point = true;
      emit_int();
      if (!frac_text.empty()) out += '.';
    } else if (c == ',' && !point) {
      // grouping flag, no text of its own
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------

std::string FormatFixed(double x, int decimals) {
  if (!std::isfinite(x)) return NonFinite(x);
  decimals = std::clamp(decimals, 0, kMaxDecimals);
  std::string fast;
  if (FastFixed(x, decimals, fast)) return fast;
  Decimal d = ToDecimal(x);
  RoundDigits(d, d.exponent + decimals);
  std::string out;
  out.reserve(static_cast<size_t>(std::max(d.exponent, 1) + decimals + 2));
  AppendFixed(out, d, decimals, false);
  return out;
}

double FixedNumber(double x, int decimals) {
  if (!std::isfinite(x)) return 0;
  decimals = std::clamp(decimals, 0, kMaxDecimals);
  Decimal d = ToDecimal(x);
  RoundDigits(d, d.exponent + decimals);
  if (IsZero(d)) return 0;  // the text is "0.00" whatever the sign
  // The text's digits read as one whole number m, the text m / 10^decimals.
  // Both are exact doubles below 10^15, and a division of exact doubles
  // rounds the quotient as the parse of its decimal text does.
  const int first = std::min(d.exponent, 0);
  const int end = d.exponent + decimals;
  if (end - first > kPrecision) {
    std::string text;
    AppendFixed(text, d, decimals, false);
    return StrToFloatDef(text, 0);
  }
  int64_t m = 0;
  for (int i = first; i < end; ++i) m = m * 10 + (DigitAt(d, i) - '0');
  const double v = static_cast<double>(m) / kPow10[decimals];
  return d.negative ? -v : v;
}

std::string Format(std::string_view fmt, const std::vector<FormatArg>& args) {
  std::string out;
  out.reserve(fmt.size() + 16);
  size_t next_arg = 0;
  size_t i = 0;
  const size_t n = fmt.size();
  while (i < n) {
    const size_t pct = fmt.find('%', i);
    if (pct == std::string_view::npos) {
      out.append(fmt.substr(i));
      break;
    }
    out.append(fmt.substr(i, pct - i));
    i = pct + 1;
    if (i < n && fmt[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // "%" [index ":"] ["-"] [width] ["." precision] type
    int number = 0;
    bool have_number = ReadNumber(fmt, i, args, next_arg, number);
    if (have_number && i < n && fmt[i] == ':') {
      next_arg = static_cast<size_t>(std::max(number, 0));
      ++i;
      have_number = false;
    }
    bool left = false;
    if (!have_number && i < n && fmt[i] == '-') {
      left = true;
      ++i;
    }
    int width = 0;
    if (have_number) {
      width = number;
    } else {
      ReadNumber(fmt, i, args, next_arg, width);
    }
    int precision = -1;
    if (i < n && fmt[i] == '.') {
      ++i;
      precision = 0;
      ReadNumber(fmt, i, args, next_arg, precision);
    }
    if (i >= n || next_arg >= args.size()) {
      // A broken or unfed conversion stays visible in the text.
      out.append(fmt.substr(pct, std::min(i + 1, n) - pct));
      i = std::min(i + 1, n);
      continue;
    }
    const char type = static_cast<char>(fmt[i] | 0x20);  // the type letter's case does not matter
    const FormatArg& arg = args[next_arg];
    std::string text;
    bool ok = true;
    switch (type) {
      case 'd':
      case 'u':
      case 'x': {
        int64_t v = 0;
        if (arg.kind == FormatArg::kInt) {
          v = arg.i;
        } else if (arg.kind == FormatArg::kFloat) {
          v = Trunc(arg.f);
        } else {
          ok = false;
          break;
        }
        if (type == 'd') {
          if (v < 0) text += '-';
          const uint64_t mag = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
          AppendDigits(text, mag, 10, precision);
        } else {
          AppendDigits(text, AsUnsigned(v), type == 'u' ? 10 : 16, precision);
        }
        break;
      }
      case 'f':
      case 'n':
      case 'e':
      case 'g': {
        double v;
        if (arg.kind == FormatArg::kFloat) {
          v = arg.f;
        } else if (arg.kind == FormatArg::kInt) {
          v = static_cast<double>(arg.i);
        } else {
          ok = false;
          break;
        }
        if (type == 'e') {
          text = Scientific(v, precision < 0 ? kPrecision : precision);
        } else if (type == 'g') {
          text = General(v, precision < 0 ? kPrecision : precision, 0, false);
        } else if (!std::isfinite(v)) {
          text = NonFinite(v);
        } else {
          const int decimals = std::min(precision < 0 ? 2 : precision, kMaxDecimals);
          Decimal d = ToDecimal(v);
          RoundDigits(d, d.exponent + decimals);
          AppendFixed(text, d, decimals, type == 'n');
        }
        break;
      }
      case 's': {
        std::string_view s;
        if (arg.kind == FormatArg::kText) {
          s = arg.s;
        } else {
          text = arg.kind == FormatArg::kInt ? IntToStr(arg.i) : FloatToStr(arg.f);
          s = text;
        }
        // Width and precision count GBK bytes, as the texts were laid out
        // for a double-byte code page.
        if (precision >= 0) s = CutToGbkWidth(s, static_cast<size_t>(precision));
        const size_t w = GbkByteWidth(s);
        const size_t pad = width > 0 && static_cast<size_t>(width) > w ? width - w : 0;
        if (!left) out.append(pad, ' ');
        out.append(s);
        if (left) out.append(pad, ' ');
        ++next_arg;
        ++i;
        continue;
      }
      default:
        ok = false;
    }
    if (!ok) {
      out.append(fmt.substr(pct, i + 1 - pct));
      ++i;
      continue;
    }
    ++next_arg;
    ++i;
    const size_t pad = width > 0 && static_cast<size_t>(width) > text.size() ? width - text.size() : 0;
    if (!left) out.append(pad, ' ');
    out += text;
    if (left) out.append(pad, ' ');
  }
  return out;
}

std::string FormatFloat(std::string_view pattern, double x) {
  if (!std::isfinite(x)) return NonFinite(x);
  std::string_view texts[3];
  const int count = SplitSections(pattern, texts);
  if (count == 0 || (count == 1 && texts[0].empty())) return FloatToStr(x);
  // A negative value uses the second section (without a sign) when there is
  // one; a value that shows as zero uses the third when there is one.
  // '%' is a literal: the value is not scaled.
  const bool negative = std::signbit(x) && x != 0;
  int index = (negative && count >= 2 && !texts[1].empty()) ? 1 : 0;
  Section s = Analyse(texts[index]);
  int exponent;
  Decimal d = RoundForSection(s, x, exponent);
  if (IsZero(d) && count >= 3 && !texts[2].empty()) {
    s = Analyse(texts[2]);
    d = RoundForSection(s, 0.0, exponent);
    return ApplySection(s, d, exponent, false);
  }
  return ApplySection(s, d, exponent, negative && index == 0 && !IsZero(d));
}

std::string FloatToStr(double x) { return General(x, kPrecision, 0, false); }

std::string IntToStr(int64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

int32_t StrToIntDef(std::string_view s, int32_t def) {
  auto v = ParseInt(s, 32);
  return v ? static_cast<int32_t>(*v) : def;
}

int64_t StrToInt64Def(std::string_view s, int64_t def) { return ParseInt(s, 64).value_or(def); }

std::optional<int64_t> TryStrToInt64(std::string_view s) { return ParseInt(s, 64); }

double StrToFloatDef(std::string_view s, double def) {
  // Blanks around the number are allowed (TextToFloat).
  size_t b = 0;
  size_t e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  bool negative = false;
  if (b < e && (s[b] == '+' || s[b] == '-')) negative = s[b++] == '-';
  // Only digits or a point may start the number (no "inf", "nan" or hex).
  if (b == e || !((s[b] >= '0' && s[b] <= '9') || s[b] == '.')) return def;
  double v = 0;
  auto r = std::from_chars(s.data() + b, s.data() + e, v, std::chars_format::general);
  if (r.ec != std::errc() || r.ptr != s.data() + e) return def;
  return negative ? -v : v;
}

bool IsValidDate(int year, int month, int day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month);
}

std::optional<TDateTime> TryEncodeDate(int year, int month, int day) {
  if (!IsValidDate(year, month, day)) return std::nullopt;
  return static_cast<TDateTime>(DaysFromCivil(year, month, day) + kUnixDelta);
}

std::optional<TDateTime> TryEncodeTime(int hour, int minute, int second, int ms) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || ms < 0 ||
      ms > 999) {
    return std::nullopt;
  }
  const int64_t total = hour * 3600000LL + minute * 60000LL + second * 1000LL + ms;
  return static_cast<TDateTime>(total) / kMsPerDay;
}

TDateTime EncodeDate(int year, int month, int day) {
  // An invalid date gives 0 (1899-12-30) instead of raising.
  return TryEncodeDate(year, month, day).value_or(0);
}

void DecodeDate(TDateTime dt, int& year, int& month, int& day) {
  const DateParts p = Decode(dt);
  year = p.year;
  month = p.month;
  day = p.day;
}

void DecodeTime(TDateTime dt, int& hour, int& minute, int& second, int& ms) {
  const DateParts p = Decode(dt);
  hour = p.hour;
  minute = p.minute;
  second = p.second;
  ms = p.ms;
}

int DayOfWeek(TDateTime dt) {
  int64_t day;
  int64_t ms;
  if (!Split(dt, day, ms)) return 0;
  return static_cast<int>((day + kDateDelta) % 7) + 1;
}

int DateToYmd(TDateTime dt) {
  const DateParts p = Decode(dt);
  return p.year * 10000 + p.month * 100 + p.day;
}

int TimeToHns(TDateTime dt) {
  const DateParts p = Decode(dt);
  return p.hour * 10000 + p.minute * 100 + p.second;
}

std::optional<TDateTime> YmdToDate(int ymd) {
  if (ymd <= 0) return std::nullopt;
  return TryEncodeDate(ymd / 10000, ymd / 100 % 100, ymd % 100);
}

TDateTime IncDay(TDateTime dt, int days) { return dt + days; }

std::string FormatDateTime(std::string_view pattern, TDateTime dt) {
  const DateParts p = Decode(dt);
  std::string out;
  out.reserve(pattern.size() + 8);
  char last = 0;  // last specifier letter, for "m" after "h" meaning minutes
  size_t i = 0;
  const size_t n = pattern.size();
  while (i < n) {
    const char c = pattern[i];
    if (c == '"' || c == '\'') {
      size_t end = pattern.find(c, i + 1);
      if (end == std::string_view::npos) end = n;
      out.append(pattern.substr(i + 1, end - i - 1));
      i = end + 1;
      continue;
    }
    char token = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    if (token < 'A' || token > 'Z') {
      out += c;
      ++i;
      continue;
    }
    size_t run = 1;  // repeats of exactly the same character
    while (i + run < n && pattern[i + run] == c) ++run;
    if (token == 'M' && last == 'H') token = 'N';
    last = token;
    switch (token) {
      case 'Y':
        if (run <= 2) {
          AppendPadded(out, p.year % 100, 2);
        } else {
          AppendPadded(out, p.year, 4);
        }
        break;
      case 'M':
        AppendPadded(out, p.month, run == 1 ? 1 : 2);
        break;
      case 'D':
        AppendPadded(out, p.day, run == 1 ? 1 : 2);
        break;
      case 'H':
        AppendPadded(out, p.hour, run == 1 ? 1 : 2);
        break;
      case 'N':
        AppendPadded(out, p.minute, run == 1 ? 1 : 2);
        break;
      case 'S':
        AppendPadded(out, p.second, run == 1 ? 1 : 2);
        break;
      case 'Z':
        AppendPadded(out, p.ms, run <= 2 ? 1 : 3);
        break;
      default:
        out.append(pattern.substr(i, run));  // not a specifier: literal text
    }
    i += run;
  }
  return out;
}

std::string ToCommaText(const std::vector<std::string>& items) {
  if (items.size() == 1 && items[0].empty()) return "\"\"";
  std::string out;
  for (size_t k = 0; k < items.size(); ++k) {
    if (k > 0) out += ',';
    const std::string& s = items[k];
    const bool quote = std::any_of(s.begin(), s.end(), [](char c) {
      return static_cast<uint8_t>(c) <= ' ' || c == '"' || c == ',';
    });
    if (!quote) {
      out += s;
      continue;
    }
    out += '"';
    for (char c : s) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  return out;
}

std::vector<std::string> FromCommaText(std::string_view text) {
  // The text ends at a NUL: the lists come from fixed-size fields and C strings.
  text = text.substr(0, std::min(text.find('\0'), text.size()));
  std::vector<std::string> items;
  const size_t n = text.size();
  auto blank = [&](size_t k) { return k < n && static_cast<uint8_t>(text[k]) <= ' '; };
  size_t i = 0;
  while (blank(i)) ++i;
  while (i < n) {
    std::string item;
    if (text[i] == '"') {
      // Quoted: doubled quotes stand for one; an unclosed quote runs to the end.
      ++i;
      while (i < n) {
        if (text[i] == '"') {
          if (i + 1 < n && text[i + 1] == '"') {
            item += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += text[i++];
      }
    } else {
      const size_t start = i;
      while (i < n && static_cast<uint8_t>(text[i]) > ' ' && text[i] != ',') ++i;
      item.assign(text.substr(start, i - start));
    }
    items.push_back(std::move(item));
    while (blank(i)) ++i;
    if (i < n && text[i] == ',') {
      if (i + 1 == n) items.emplace_back();  // a trailing comma ends with an empty item
      do {
        ++i;
      } while (blank(i));
    }
  }
  return items;
}

}  // namespace qa::conv
