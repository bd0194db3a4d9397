/*
 * Pins the number, text and date conventions of qa::conv, chiefly with tables of inputs and the
 * exact results expected. Other tests hold one function against another: FormatFixed against
 * Format, FixedNumber against the parse of FormatFixed's text, and encoding against decoding for
 * dates and comma text, so such a pair has to change together. Round sends ties to the even side
 * while the text formatters send them away from zero, and both rules are fixed here on
 * purpose-built ties. Dates are day counts in a double, with the time of day as the fraction.
 */
#include "platform/Conventions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ios>
#include <limits>
#include <string>
#include <vector>

namespace qa::conv {
namespace {

// NaN compares unequal even to itself, so the tables use it as an input and expect a plain number
// or text for it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Round takes 0.5 to 0 but 1.5 to 2, and Trunc cuts toward zero, so -1.7 rounds to -2 and
// truncates to -1. Values outside int64 clamp to its limits and NaN gives 0; a bare cast of either
// would be undefined behaviour.
TEST(RoundTest, HalfToEvenAndTrunc) {
  struct Case {
    double x;
    int64_t round, trunc;
  };
  const std::vector<Case> cases = {
      {0.5, 0, 0},   {1.5, 2, 1},    {2.5, 2, 2},    {3.5, 4, 3},     {-0.5, 0, 0},
      {-1.5, -2, -1}, {-2.5, -2, -2}, {2.4999, 2, 2}, {2.5001, 3, 2},  {-1.7, -2, -1},
      {123456789012.5, 123456789012, 123456789012},
      {1e30, std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max()},
      {-1e30, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::min()},
      {kNaN, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Round(c.x), c.round) << c.x;
    EXPECT_EQ(Trunc(c.x), c.trunc) << c.x;
  }
}

// The edges of the inline fast path: the neighbours of 0.5, the last
// fractions below 2^52, whole numbers up to the clamp, the clamp itself,
// infinities, NaN, signed zero and the smallest doubles.
TEST(RoundTest, EdgesOfTheRanges) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  // Adding 0.5 to this value gives exactly 1.0 in double arithmetic, so rounding by floor(x + 0.5)
  // would return 1 where 0 is right.
  const double below_half = std::nextafter(0.5, 0.0);   // 0.49999999999999994
  const double above_half = std::nextafter(0.5, 1.0);
  // From 2^52 on doubles have no fraction, and from 2^53 on they are at least 2 apart. 2^63 is one
  // more than int64 can hold and must clamp, while -2^63 is exactly the minimum. The largest
  // double below 2^63 is 1024 less, 9223372036854774784, and must still convert exactly.
  const double two52 = 4503599627370496.0, two53 = 9007199254740992.0, two63 = 9223372036854775808.0;
  struct Case {
    double x;
    int64_t round, trunc;
  };
  const std::vector<Case> cases = {
      {0.0, 0, 0},
      {-0.0, 0, 0},
      {below_half, 0, 0},
      {-below_half, 0, 0},
      {above_half, 1, 0},
      {-above_half, -1, 0},
      {std::nextafter(1.5, 0.0), 1, 1},
      {std::nextafter(-2.5, -3.0), -3, -2},
      {1e-300, 0, 0},
      {std::numeric_limits<double>::denorm_min(), 0, 0},
      {-std::numeric_limits<double>::denorm_min(), 0, 0},
      {4503599627370495.5, 4503599627370496, 4503599627370495},    // 2^52 - 0.5: odd below, even above
      {4503599627370494.5, 4503599627370494, 4503599627370494},    // even below
      {-4503599627370495.5, -4503599627370496, -4503599627370495},
      {two52, 4503599627370496, 4503599627370496},
      {two52 + 1, 4503599627370497, 4503599627370497},             // odd whole number past 2^52
      {-(two52 + 1), -4503599627370497, -4503599627370497},
      {two53 + 2, 9007199254740994, 9007199254740994},
      {std::nextafter(two63, 0.0), 9223372036854774784, 9223372036854774784},
      {-std::nextafter(two63, 0.0), -9223372036854774784, -9223372036854774784},
      {two63, kMax, kMax},
      {-two63, kMin, kMin},
      {std::nextafter(-two63, -1e300), kMin, kMin},
      {kInf, kMax, kMax},
      {-kInf, kMin, kMin},
      {-kNaN, 0, 0},
      {std::numeric_limits<double>::max(), kMax, kMax},
      {std::numeric_limits<double>::lowest(), kMin, kMin},
  };
  for (const auto& c : cases) {
    // The hexadecimal form prints every bit of x; in the default six digits a value and its
    // neighbour would look the same.
    EXPECT_EQ(Round(c.x), c.round) << std::hexfloat << c.x;
    EXPECT_EQ(Trunc(c.x), c.trunc) << std::hexfloat << c.x;
  }
}

// Every tie from -2048.5 to 2048.5 and its neighbours go to the even side
// (the C library's rounding in the default mode is the reference).
TEST(RoundTest, TiesGoToEvenAcrossARange) {
  for (int k = -2049; k <= 2048; ++k) {
    const double tie = k + 0.5;
    // The neighbours show that only the exact tie gets the even rule: 2.5 gives 2, the next double
    // above it gives 3 and the next below gives 2.
    for (double x : {tie, std::nextafter(tie, -1e9), std::nextafter(tie, 1e9)}) {
      ASSERT_EQ(Round(x), static_cast<int64_t>(std::nearbyint(x))) << std::hexfloat << x;
      ASSERT_EQ(Trunc(x), static_cast<int64_t>(std::trunc(x))) << std::hexfloat << x;
    }
  }
}

// The value is first taken to fifteen significant digits and only then rounded at the shown
// decimals. The double nearest 1.005 lies a little below it, so rounding the exact binary value
// would print 1.00; at fifteen digits it is 1.00500000000000, a tie, and becomes 1.01.
TEST(FormatFixedTest, TiesRoundAwayFromZeroAtFifteenDigits) {
  struct Case {
    double x;
    int decimals;
    const char* text;
  };
  // A result that rounds to zero loses its minus sign, so -0.004999 prints 0.00 while -0.005
  // prints -0.01. Negative decimals count as 0, and places past the fifteenth digit are filled
  // with zeros, as 1/3 at 18 decimals shows.
  const std::vector<Case> cases = {
      {1.005, 2, "1.01"},   {2.675, 2, "2.68"},   {0.125, 2, "0.13"},   {-0.125, 2, "-0.13"},
      {0.5, 0, "1"},        {1.5, 0, "2"},        {2.5, 0, "3"},        {-0.5, 0, "-1"},
      {0.045, 2, "0.05"},   {1.115, 2, "1.12"},   {9.995, 2, "10.00"},  {99.5, 0, "100"},
      {0.124, 2, "0.12"},   {10.0, 3, "10.000"},  {0, 2, "0.00"},       {-0.0, 2, "0.00"},
      {-0.001, 2, "0.00"},  {-0.004999, 2, "0.00"}, {-0.005, 2, "-0.01"}, {1e-20, 2, "0.00"},
      {0.1 + 0.2, 2, "0.30"}, {1234567.891, 2, "1234567.89"}, {123.456, -1, "123"},
      {1e20, 2, "100000000000000000000.00"}, {0.000123456, 6, "0.000123"},
      {1.0 / 3, 18, "0.333333333333333000"},
      {kNaN, 2, "NAN"},     {kInf, 2, "INF"},     {-kInf, 2, "-INF"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatFixed(c.x, c.decimals), c.text) << c.x;
}

// FormatFixed's quick path for the values a list shows gives the digits of
// Format's decimal path: prices in thousandths, values at, beside and near
// every kind of tie, and values of every size and sign.
TEST(FormatFixedTest, QuickDigitsAreTheDecimalPathsDigits) {
  // Format serves as the reference here. The assertion returns from this lambda only, so one
  // mismatch does not end the sweep.
  auto check = [](double x, int decimals) {
    const std::string spec = "%." + std::to_string(decimals) + "f";
    ASSERT_EQ(FormatFixed(x, decimals), Format(spec, {x})) << std::hexfloat << x << " decimals " << decimals;
  };
  // Covers -300 to 300. The step of 7 shares no factor with 10, so the last digit takes every
  // value, including the 5 that makes a tie at two decimals.
  for (int64_t n = -300000; n <= 300000; n += 7) {
    for (int decimals : {0, 1, 2, 3}) check(static_cast<double>(n) / 1000, decimals);
  }
  // A fixed start makes each run test the same values, so a failure can be repeated.
  uint64_t seed = 0x2545F4914F6CDD1Dull;
  auto next = [&seed] {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    // Keeps the upper 53 bits, as many as a double holds exactly; the low bits of such a generator
    // are its least random ones.
    return seed >> 11;
  };
  for (int i = 0; i < 40000; ++i) {
    const int decimals = i % 7;
    // A tie at the shown digits, at the fifteenth digit and at the
    // seventeenth, each with its neighbours; then a plain value.
    const double scale = std::pow(10.0, static_cast<double>(next() % 9));
    const double k = static_cast<double>(next() % 1000000);
    // With k = 267 and two decimals the first of these is 267.5 / 100 = 2.675.
    for (double tie : {(k + 0.5) / std::pow(10.0, decimals), (k + 0.5) / 1e14 * scale,
                       (k * 100 + 50) / 1e16 * scale}) {
      for (double x : {tie, std::nextafter(tie, 0.0), std::nextafter(tie, 1e300), -tie}) check(x, decimals);
    }
    // Dividing a 53-bit number by 2^53 gives a value from 0 up to, but not including, 1.
    const double unit = static_cast<double>(next()) / 9007199254740992.0;
    // The powers run from 10^-14 to 10^9. As 24 and 7 share no factor, each power meets each count
    // of decimals from 0 to 6.
    check((i % 2 == 0 ? 1 : -1) * unit * std::pow(10.0, i % 24 - 14), decimals);
  }
}

// The number read back from a fixed text, found without the text: the same
// double as the parse of the text, for the awkward values above, a sweep of
// prices in thousandths and values of every size.
TEST(FormatFixedTest, FixedNumberIsTheTextsNumber) {
  auto check = [](double x, int decimals) {
    // A NaN here would fail the equality below, so the text NAN has to read as the default 0, and
    // FixedNumber has to return 0 for it as well.
    const double want = StrToFloatDef(FormatFixed(x, decimals), 0);
    const double got = FixedNumber(x, decimals);
    // Equality alone takes 0.0 and -0.0 as the same, hence the sign check: -0.004999 at two
    // decimals has the text 0.00, so the number must be positive zero.
    EXPECT_TRUE(got == want && std::signbit(got) == std::signbit(want))
        << std::hexfloat << x << " decimals " << decimals << ": " << got << " against " << want;
  };
  for (double x : {1.005, 2.675, 0.125, -0.125, 0.5, 2.5, -0.5, 0.045, 9.995, 99.5, -0.004999, -0.005, 1e-20,
                   0.1 + 0.2, 1234567.891, 1e20, -1e20, 0.000123456, 1.0 / 3, 0.0, -0.0, kNaN, kInf, -kInf}) {
    // -1 takes the path of negative decimals, and 18 and 30 ask for more places than fifteen
    // digits can fill.
    for (int decimals : {-1, 0, 1, 2, 3, 6, 18, 30}) check(x, decimals);
  }
  for (int64_t n = -300000; n <= 300000; n += 3) {
    check(static_cast<double>(n) / 1000, 2);
    check(static_cast<double>(n) / 1000, 3);
  }
  uint64_t seed = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    const double unit = static_cast<double>(seed >> 11) / 9007199254740992.0;  // [0, 1)
    const double x = (i % 2 == 0 ? 1 : -1) * unit * std::pow(10.0, i % 40 - 20);
    check(x, i % 7);
  }
}

// For integers the precision pads with zeros and the width with blanks, so %.6d of 12 gives
// 000012. A missing argument, one of the wrong kind or an unknown letter leaves the specifier in
// the text instead of failing.
TEST(FormatTest, Conversions) {
  struct Case {
    const char* fmt;
    std::vector<FormatArg> args;
    const char* text;
  };
  // An index also moves the place of the next plain specifier: after %0:s the following %s takes
  // argument 1, giving "b a b". A star reads its width from the arguments, so 4 and 7 print 7 in
  // four columns. The two Chinese characters are four GBK bytes, so a width of 8 adds four blanks,
  // and a precision of 3 keeps one character rather than half of the second.
  const std::vector<Case> cases = {
      {"%.6d", {12}, "000012"},
      {"%.6d", {-12}, "-000012"},
      {"%d", {int64_t{-9000000000}}, "-9000000000"},
      {"%5d|%-5d|", {42, 42}, "   42|42   |"},
      {"%06d", {7}, "     7"},  // no zero flag: the 0 is part of the width
      {"%d%%", {5}, "5%"},
      {"%x", {255}, "FF"},
      {"%.4X", {255}, "00FF"},
      {"%x", {-1}, "FFFFFFFF"},
      {"%u", {-1}, "4294967295"},
      {"%u", {uint32_t{4000000000u}}, "4000000000"},
      {"%.2f", {1.005}, "1.01"},
      {"%5.1f", {2.25}, "  2.3"},
      {"%f", {1.0}, "1.00"},
      {"%.0f", {2.5}, "3"},
      {"%.2f", {7}, "7.00"},
      {"%n", {1234567.5}, "1,234,567.50"},
      {"%.0n", {1234567.5}, "1,234,568"},
      {"%.0n", {999.4}, "999"},
      {"%0.2f%%", {12.345}, "12.35%"},
      {"%.2d:%.2d", {9, 5}, "09:05"},
      {"%d", {size_t{42}}, "42"},
      {"%e", {1234.5}, "1.23450000000000E+003"},
      {"%.3e", {-0.00012345}, "-1.23E-004"},
      {"%g", {0.1}, "0.1"},
      {"%s=%s", {"code", std::string("600036")}, "code=600036"},
      {"%1:s %0:s %s", {"a", "b"}, "b a b"},
      {"%*d|%-*d|", {4, 7, 3, 8}, "   7|8  |"},
      {"%-8s|", {"银行"}, "银行    |"},  // widths count GBK bytes
      {"%.3s", {"银行"}, "银"},
      {"%s", {12}, "12"},
      {"%d", {2.9}, "2"},
      {"%d and %d", {1}, "1 and %d"},  // missing argument stays visible
      {"%q", {1}, "%q"},
      {"%d", {"text"}, "%d"},
      {"100%", {}, "100%"},
      {"", {}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Format(c.fmt, c.args), c.text) << c.fmt;
}

// A 0 in the pattern forces a digit and a # shows one only where needed, so zero under #.## prints
// nothing at all. Rounding follows FormatFixed's rule, fifteen digits and ties away from zero.
TEST(FormatFloatTest, Patterns) {
  struct Case {
    const char* pattern;
    double x;
    const char* text;
  };
  // Sections stand for positive, negative and zero. The zero section is chosen after rounding, so
  // 0.001 under two decimals prints "zero". A negative section brings its own marks and gets no
  // minus, giving (1.50); an empty one falls back to the first section with a minus, giving -2.00.
  const std::vector<Case> cases = {
      {"0.00", 1.005, "1.01"},
      {"0.00", 2.675, "2.68"},
      {"0.00", -0.125, "-0.13"},
      {"0.00", -0.001, "0.00"},
      {"0.00", 0.5, "0.50"},
      {"#,##0.00", 1234567.891, "1,234,567.89"},
      {"#,##0.00", -1234.5, "-1,234.50"},
      {"#,##0.00", 0.5, "0.50"},
      {"#,##0.00", 999.999, "1,000.00"},
      {"#,##0", 999.5, "1,000"},
      {"#,##0", 123, "123"},
      {"0.###", 1.5, "1.5"},
      {"0.###", 2, "2"},
      {"0.###", 1.23456, "1.235"},
      {"0.###", 0.0004, "0"},
      {"0", 2.5, "3"},
      {"0", 0.5, "1"},
      {"0", -0.4, "0"},
      {"00000", 42, "00042"},
      {"#0.0%", 12.345, "12.3%"},  // '%' is a literal: no scaling
      {"#0.0%", 0.05, "0.1%"},
      {"#.##", 0, ""},
      {"#.##", 0.5, ".5"},
      {"0.00;(0.00)", -1.5, "(1.50)"},
      {"0.00;(0.00);zero", 0.001, "zero"},
      {"0.00;;zero", -2, "-2.00"},
      {"0.00E+00", 1234.5, "1.23E+03"},
      {"0.00E-00", 0.00012, "1.20E-04"},
      {"0.00E+00", 0, "0.00E+00"},
      {"\"$\"0.00", -5, "-$5.00"},
      {"0.0 'pts'", 3.25, "3.3 pts"},
      {"", 0.1, "0.1"},
      {"0.00", kNaN, "NAN"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatFloat(c.pattern, c.x), c.text) << c.pattern << " " << c.x;
}

// Fifteen digits hide binary noise, so 0.1 + 0.2 prints 0.3, and the text need not read back as
// the same double. The exponent form starts at 1E15 upward and below 0.0001.
TEST(FloatToStrTest, ShortestAtFifteenDigits) {
  struct Case {
    double x;
    const char* text;
  };
  const std::vector<Case> cases = {
      {0, "0"},
      {-0.0, "0"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.3"},
      {1.005, "1.005"},
      {-2.5, "-2.5"},
      {100, "100"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {123456789012345, "123456789012345"},
      {1e15, "1E15"},
      {1e20, "1E20"},
      {1.5e-7, "1.5E-7"},
      {0.0001, "0.0001"},
      {0.00001, "1E-5"},
      {-1.25e-10, "-1.25E-10"},
      {kNaN, "NAN"},
      {-kInf, "-INF"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.x), c.text);
  // The minimum has no positive counterpart in int64, so it cannot be written by negating it
  // first.
  EXPECT_EQ(IntToStr(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(IntToStr(0), "0");
}

TEST(StrToIntTest, DecimalHexAndErrors) {
  // No valid case below has this value, so a refusal cannot pass for a parsed number.
  constexpr int32_t kDef = -77;
  struct Case {
    const char* s;
    int32_t value;
  };
  // Hex fills the 32 bits and may come out negative, so $FFFFFFFF is -1, while decimal 2147483648
  // is refused as too large. Leading zeros do not count toward the size: $000000010 is 16, but
  // $100000000 needs a 33rd bit. Blanks are accepted in front and refused behind.
  const std::vector<Case> cases = {
      {"123", 123},          {"-123", -123},         {"+5", 5},
      {"  7", 7},            {"7 ", kDef},           {"", kDef},
      {"-", kDef},           {"$FF", 255},           {"$ff", 255},
      {"0x1F", 31},          {"0X1f", 31},           {"$FFFFFFFF", -1},
      {"$80000000", std::numeric_limits<int32_t>::min()},
      {"$000000010", 16},    {"$100000000", kDef},   {"-$10", -16},
      {"2147483647", 2147483647},                    {"2147483648", kDef},
      {"-2147483648", std::numeric_limits<int32_t>::min()},
      {"-2147483649", kDef}, {"12a", kDef},          {"$", kDef},
      {"0x", kDef},          {"$G", kDef},           {"1.5", kDef},
      {"0", 0},              {"007", 7},
  };
  for (const auto& c : cases) EXPECT_EQ(StrToIntDef(c.s, kDef), c.value) << c.s;

  // The same digits that give -1 in 32 bits are a positive number here; the wrap to -1 comes only
  // with all 64 bits set, and a 17th significant digit is refused.
  EXPECT_EQ(StrToInt64Def("$FFFFFFFF", 0), 4294967295);
  EXPECT_EQ(StrToInt64Def("$FFFFFFFFFFFFFFFF", 0), -1);
  EXPECT_EQ(StrToInt64Def("$10000000000000000", 5), 5);
  EXPECT_EQ(StrToInt64Def("9223372036854775807", 0), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(StrToInt64Def("9223372036854775808", 5), 5);
  EXPECT_EQ(StrToInt64Def("-9223372036854775808", 0), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(TryStrToInt64("20240609"), 20240609);
  EXPECT_EQ(TryStrToInt64("x"), std::nullopt);
}

// Blanks are accepted on both sides, unlike for integers. The words inf and nan, hex, and a value
// past the range of double, such as 1e400, give the default, although C's strtod would take the
// words and the hex.
TEST(StrToFloatTest, AcceptsPlainDecimalsOnly) {
  constexpr double kDef = -1;
  struct Case {
    const char* s;
    double value;
  };
  const std::vector<Case> cases = {
      {"1.5", 1.5},   {" 2.5 ", 2.5}, {"-0.25", -0.25}, {"+3", 3},    {".5", 0.5},
      {"1e3", 1000},  {"1E-2", 0.01}, {"abc", kDef},    {"", kDef},   {"-", kDef},
      {"inf", kDef},  {"nan", kDef},  {"1,5", kDef},    {"1e", kDef}, {"1e400", kDef},
      {"0x10", kDef},
  };
  for (const auto& c : cases) EXPECT_EQ(StrToFloatDef(c.s, kDef), c.value) << c.s;
}

TEST(DateTest, EncodeKnownDays) {
  struct Case {
    int y, m, d;
    double serial;
  };
  // Day 0 is 1899-12-30 and earlier days are negative. The last two rows are the ends of the
  // accepted range, years 1 to 9999.
  const std::vector<Case> cases = {
      {1899, 12, 30, 0},     {1899, 12, 29, -1},    {1900, 1, 1, 2},
      {2000, 2, 29, 36585},  {2000, 3, 1, 36586},   {2024, 6, 9, 45452},
      {1, 1, 1, -693593},    {9999, 12, 31, 2958465},
  };
  for (const auto& c : cases) {
    auto dt = TryEncodeDate(c.y, c.m, c.d);
    ASSERT_TRUE(dt.has_value()) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(*dt, c.serial);
    EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.serial);
  }
}

TEST(DateTest, InvalidDatesRefused) {
  struct Case {
    int y, m, d;
  };
  // 1900 and 2100 divide by 100 but not by 400, so they have no 29 February, whereas 2000 does.
  for (const Case& c : {Case{1900, 2, 29}, Case{2001, 2, 29}, Case{2100, 2, 29}, Case{2000, 13, 1},
                        Case{2000, 0, 1}, Case{2000, 4, 31}, Case{2000, 1, 0}, Case{0, 1, 1},
                        Case{10000, 1, 1}, Case{-5, 1, 1}}) {
    EXPECT_FALSE(IsValidDate(c.y, c.m, c.d));
    EXPECT_FALSE(TryEncodeDate(c.y, c.m, c.d).has_value());
  }
  EXPECT_TRUE(IsValidDate(2000, 2, 29));
  EXPECT_TRUE(IsValidDate(2024, 2, 29));
  EXPECT_EQ(YmdToDate(20010229), std::nullopt);
  EXPECT_EQ(YmdToDate(0), std::nullopt);
  EXPECT_EQ(YmdToDate(-20000101), std::nullopt);
  EXPECT_EQ(YmdToDate(20000229), 36585);
}

TEST(DateTest, DecodeRoundTripsAcrossTheWholeRange) {
  // A step of 997 days samples about 3,660 dates over the range, landing on varied months, month
  // ends and leap years.
  for (int64_t day = -693593; day <= 2958465; day += 997) {
    int y, m, d;
    DecodeDate(static_cast<double>(day), y, m, d);
    auto back = TryEncodeDate(y, m, d);
    ASSERT_TRUE(back.has_value()) << day;
    ASSERT_EQ(*back, static_cast<double>(day));
  }
}

TEST(DateTest, TimeOfDayAndNegativeValues) {
  struct Case {
    double dt;
    int ymd, hns, ms;
  };
  // The whole part names the day and the fraction's size the time, so -1.25 is 06:00 on
  // 1899-12-29. Values go to the nearest millisecond before the split: 36585.99999999999 is under
  // a microsecond short of midnight and becomes 2000-03-01. NaN and days outside years 1 to 9999
  // give 0 throughout.
  const std::vector<Case> cases = {
      {0, 18991230, 0, 0},
      {0.5, 18991230, 120000, 0},
      {-0.5, 18991230, 120000, 0},   // fraction taken by absolute value
      {-1.25, 18991229, 60000, 0},
      {36585.75, 20000229, 180000, 0},
      {36585 + (13 * 3600 + 5 * 60 + 9.123) / 86400.0, 20000229, 130509, 123},
      {36585.99999999999, 20000301, 0, 0},  // rounds up to the next midnight
      {-0.99999999999, 18991229, 0, 0},
      {kNaN, 0, 0, 0},
      {1e9, 0, 0, 0},
      {-693594.5, 0, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DateToYmd(c.dt), c.ymd) << c.dt;
    EXPECT_EQ(TimeToHns(c.dt), c.hns) << c.dt;
    int h, n, s, ms;
    DecodeTime(c.dt, h, n, s, ms);
    EXPECT_EQ(ms, c.ms) << c.dt;
  }
  // The fallback of -1 is no time of day, so a refused time fails the comparison.
  EXPECT_EQ(TryEncodeTime(23, 59, 59, 999).value_or(-1), 86399999.0 / 86400000.0);
  EXPECT_EQ(TryEncodeTime(12, 0, 0, 0).value_or(-1), 0.5);
  EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0).has_value());
  EXPECT_FALSE(TryEncodeTime(0, 60, 0, 0).has_value());
  EXPECT_FALSE(TryEncodeTime(0, 0, 0, 1000).has_value());
  EXPECT_FALSE(TryEncodeTime(-1, 0, 0, 0).has_value());
  EXPECT_EQ(IncDay(36585, 1), 36586);
}

// The fraction is cut toward zero before the day is named: -1.75 is day -1, a Friday, where
// rounding down would give Thursday. Day 0 is a Saturday and must give 7, since 0 is kept for
// values that are no date.
TEST(DateTest, DayOfWeekSundayIsOne) {
  struct Case {
    double dt;
    int dow;
  };
  const std::vector<Case> cases = {
      {0, 7},            // 1899-12-30 Saturday
      {-1, 6},           // Friday
      {-1.75, 6},
      {36526, 7},        // 2000-01-01 Saturday
      {45452, 1},        // 2024-06-09 Sunday
      {45453.9, 2},      // Monday evening
      {-693593, 2},      // 0001-01-01 Monday
      {kNaN, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(DayOfWeek(c.dt), c.dow) << c.dt;
}

TEST(FormatDateTimeTest, Patterns) {
  const double dt = 36585 + (13 * 3600 + 5 * 60 + 9.045) / 86400.0;  // 2000-02-29 13:05:09.045
  struct Case {
    const char* pattern;
    const char* text;
  };
  // A single z drops leading zeros, so 45 ms prints as 45, while zzz prints 045. Quoted text and
  // unknown letters are copied as they stand.
  const std::vector<Case> cases = {
      {"yyyy-mm-dd hh:nn:ss", "2000-02-29 13:05:09"},
      {"yymmdd", "000229"},
      {"yyyymmdd", "20000229"},
      {"m/d/yy", "2/29/00"},
      {"h:n:s.zzz", "13:5:9.045"},
      {"hh:nn:ss.z", "13:05:09.45"},
      {"hh:mm", "13:05"},  // "m" right after "h" means minutes
      {"hh时mm分", "13时05分"},
      {"yyyy\"年\"m\"月\"d\"日\"", "2000年2月29日"},
      {"'yyyy' yyyy", "yyyy 2000"},
      {"dd.mm.yyyy", "29.02.2000"},
      {"[hh]", "[13]"},
      {"QX", "QX"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.pattern, dt), c.text) << c.pattern;
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", -1.25), "1899-12-29 06:00:00");
}

TEST(CommaTextTest, RoundTrips) {
  // The empty list and the list of one empty string have to be written differently, or reading
  // could not tell them apart.
  const std::vector<std::vector<std::string>> lists = {
      {},
      {""},
      {"", ""},
      {"a", ""},
      {"", "a"},
      {"a", "", "b"},
      {"a b", "c,d", "e\"f", " lead", "trail ", "\t"},
      {"银行", "澜岳丰盈 A"},
      {"\"", "\"\"", ",", " "},
  };
  for (const auto& items : lists) {
    const std::string text = ToCommaText(items);
    EXPECT_EQ(FromCommaText(text), items) << text;
  }
}

// An empty item is left bare between commas and is quoted only when it is the sole item. Blanks,
// commas and quotes inside an item force quotes around it, with inner quotes doubled.
TEST(CommaTextTest, WritesLikeTheOriginal) {
  EXPECT_EQ(ToCommaText({}), "");
  EXPECT_EQ(ToCommaText({""}), "\"\"");
  EXPECT_EQ(ToCommaText({"a", "", "b"}), "a,,b");
  EXPECT_EQ(ToCommaText({"a b", "c"}), "\"a b\",c");
  EXPECT_EQ(ToCommaText({"e\"f", "x,y"}), "\"e\"\"f\",\"x,y\"");
}

TEST(CommaTextTest, ReadsLikeTheOriginal) {
  using V = std::vector<std::string>;
  struct Case {
    const char* text;
    V items;
  };
  // A closing quote ends its item, so "ab"cd reads as two. A comma at the very end adds an empty
  // item, but a blank after that comma takes it away again. A quote left open runs to the end of
  // the text.
  const std::vector<Case> cases = {
      {"", {}},
      {"   ", {}},
      {"a b", {"a", "b"}},  // blanks outside quotes split too
      {" a , b ", {"a", "b"}},
      {"a,", {"a", ""}},
      {"a, ", {"a"}},
      {",a", {"", "a"}},
      {"\"ab\"cd", {"ab", "cd"}},
      {"\"a\"\"b\",c", {"a\"b", "c"}},
      {"\"unterminated", {"unterminated"}},
      {"\"\"", {""}},
  };
  for (const auto& c : cases) EXPECT_EQ(FromCommaText(c.text), c.items) << c.text;
}

}  // namespace
}  // namespace qa::conv
