/*
 * Exercises the free functions that classify numeric and textual stock codes, convert them, and
 * format the prices, volumes and amounts that depend on the code. Further tests cover rounding,
 * dates, text tables and the starting of programs. Nearly all tests are tables of input and
 * expected output, with the failing input streamed into the message. The functions take their
 * input as arguments, except that program starts go through a replaceable starter, which the last
 * test swaps for a recorder and takes out again.
 */
#include "core/StockCode.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/Version.h"
#include "platform/Conventions.h"
#include "platform/Process.h"

namespace qa {
namespace {

using CodeTest = bool (*)(int32_t);

// A code, the predicate to call, the predicate's name for the failure message, and the answer
// expected.
struct CodeCase {
  int32_t code;
  CodeTest test;
  const char* name;
  bool expected;
};

// Expands to two initialisers, the function pointer and its spelled name, so a row cannot report a
// different function from the one it calls.
#define T(fn) fn, #fn

// Codes just outside and at both ends of every range, and the holes inside
// the composite ones.
const CodeCase kCodeCases[] = {
    {599999, T(IsShanghaiACode), false}, {600000, T(IsShanghaiACode), true},
    {699999, T(IsShanghaiACode), true},  {700000, T(IsShanghaiACode), false},
    {899999, T(IsShanghaiBCode), false}, {900000, T(IsShanghaiBCode), true},
    {937999, T(IsShanghaiBCode), true},  {938000, T(IsShanghaiBCode), false},
    {499999, T(IsShanghaiFundCode), false}, {500000, T(IsShanghaiFundCode), true},
    {510999, T(IsShanghaiFundCode), true},  {511000, T(IsShanghaiFundCode), false},
    {579999, T(IsShanghaiWarrantCode), false}, {580000, T(IsShanghaiWarrantCode), true},
    {581999, T(IsShanghaiWarrantCode), true},  {582000, T(IsShanghaiWarrantCode), false},
    {8999, T(IsShanghaiBondCode), false},  {9000, T(IsShanghaiBondCode), true},
    {150000, T(IsShanghaiBondCode), true}, {199999, T(IsShanghaiBondCode), true},
    {200000, T(IsShanghaiBondCode), false},
    {490000, T(IsShanghaiIndexCode), false}, {490001, T(IsShanghaiIndexCode), true},
    {499999, T(IsShanghaiIndexCode), true},  {500000, T(IsShanghaiIndexCode), false},
    {0, T(IsShenzhenACode), false},     {1, T(IsShenzhenACode), true},
    {1000, T(IsShenzhenACode), true},   {1001, T(IsShenzhenACode), false},
    {1199, T(IsShenzhenACode), false},  {1200, T(IsShenzhenACode), true},
    {9999, T(IsShenzhenACode), true},   {10000, T(IsShenzhenACode), false},
    {299999, T(IsShenzhenACode), false}, {300000, T(IsShenzhenACode), true},
    {309999, T(IsShenzhenACode), true},  {310000, T(IsShenzhenACode), false},
    {199999, T(IsShenzhenBCode), false}, {200000, T(IsShenzhenBCode), true},
    {209999, T(IsShenzhenBCode), true},  {210000, T(IsShenzhenBCode), false},
    {149999, T(IsShenzhenFundCode), false}, {150000, T(IsShenzhenFundCode), true},
    {199999, T(IsShenzhenFundCode), true},  {200000, T(IsShenzhenFundCode), false},
    {29999, T(IsShenzhenWarrantCode), false}, {30000, T(IsShenzhenWarrantCode), true},
    {39999, T(IsShenzhenWarrantCode), true},  {40000, T(IsShenzhenWarrantCode), false},
    {99999, T(IsShenzhenBondCode), false}, {100000, T(IsShenzhenBondCode), true},
    {129999, T(IsShenzhenBondCode), true}, {130000, T(IsShenzhenBondCode), false},
    {398999, T(IsShenzhenIndexCode), false}, {399000, T(IsShenzhenIndexCode), true},
    {399999, T(IsShenzhenIndexCode), true},  {400000, T(IsShenzhenIndexCode), false},
    {299999, T(IsChiNextCode), false}, {300000, T(IsChiNextCode), true},
    {309999, T(IsChiNextCode), true},  {310000, T(IsChiNextCode), false},
    {687999, T(IsStarCode), false}, {688000, T(IsStarCode), true},
    {688999, T(IsStarCode), true},  {689000, T(IsStarCode), false},
    {688999, T(IsStarCdrCode), false}, {689000, T(IsStarCdrCode), true},
    {689999, T(IsStarCdrCode), true},  {690000, T(IsStarCdrCode), false},
    {687999, T(IsStarMarketCode), false}, {688000, T(IsStarMarketCode), true},
    {689999, T(IsStarMarketCode), true},  {690000, T(IsStarMarketCode), false},
    {110000, T(IsConvertibleBondCode), false}, {110001, T(IsConvertibleBondCode), true},
    {119999, T(IsConvertibleBondCode), true},  {120000, T(IsConvertibleBondCode), false},
    {120001, T(IsConvertibleBondCode), true},  {129999, T(IsConvertibleBondCode), true},
    {130000, T(IsConvertibleBondCode), false},
    {110000, T(IsShConvertibleCode), false}, {110001, T(IsShConvertibleCode), true},
    {119999, T(IsShConvertibleCode), true},  {120001, T(IsShConvertibleCode), false},
    {120000, T(IsSzConvertibleCode), false}, {120001, T(IsSzConvertibleCode), true},
    {129999, T(IsSzConvertibleCode), true},  {130000, T(IsSzConvertibleCode), false},
    {600000, T(IsAShareCode), true}, {1000, T(IsAShareCode), true}, {1100, T(IsAShareCode), false},
    {300001, T(IsAShareCode), true}, {900000, T(IsAShareCode), false},
    {900000, T(IsBShareCode), true}, {200000, T(IsBShareCode), true}, {210000, T(IsBShareCode), false},
    {510999, T(IsFundCode), true}, {150000, T(IsFundCode), true}, {511000, T(IsFundCode), false},
    {581999, T(IsWarrantCode), true}, {30000, T(IsWarrantCode), true}, {582000, T(IsWarrantCode), false},
    {490001, T(IsExchangeIndexCode), true}, {399000, T(IsExchangeIndexCode), true},
    {880001, T(IsExchangeIndexCode), false},
    {509999, T(IsEtfCode), false}, {510000, T(IsEtfCode), true}, {513999, T(IsEtfCode), true},
    {514000, T(IsEtfCode), false}, {515000, T(IsEtfCode), true}, {518999, T(IsEtfCode), true},
    {519000, T(IsEtfCode), false}, {559999, T(IsEtfCode), false}, {560000, T(IsEtfCode), true},
    {563999, T(IsEtfCode), true},  {564000, T(IsEtfCode), false}, {587999, T(IsEtfCode), false},
    {588000, T(IsEtfCode), true},  {588999, T(IsEtfCode), true},  {589000, T(IsEtfCode), false},
    {158999, T(IsEtfCode), false}, {159000, T(IsEtfCode), true},  {159999, T(IsEtfCode), true},
    {160000, T(IsEtfCode), false},
    {394999, T(IsOtherIndexCode), false}, {395000, T(IsOtherIndexCode), true},
    {395999, T(IsOtherIndexCode), true},  {396000, T(IsOtherIndexCode), false},
    {879999, T(IsPlateIndexCode), false}, {880000, T(IsPlateIndexCode), true},
    {889999, T(IsPlateIndexCode), true},  {890000, T(IsPlateIndexCode), false},
    {880005, T(IsIndex880005), true}, {880004, T(IsIndex880005), false},
    {490001, T(IsBenchmarkIndex), true}, {399001, T(IsBenchmarkIndex), true},
    {399006, T(IsBenchmarkIndex), false},
    {79999999, T(IsBjCode), false}, {80000000, T(IsBjCode), true},
    {80999999, T(IsBjCode), true},  {81000000, T(IsBjCode), false},
    {80898999, T(IsBjIndexCode), false}, {80899000, T(IsBjIndexCode), true},
    {80899999, T(IsBjIndexCode), true},  {80900000, T(IsBjIndexCode), false},
    {80898999, T(IsBjStockCode), true}, {80899000, T(IsBjStockCode), false},
    {80900000, T(IsBjStockCode), true}, {430001, T(IsBjStockCode), false},
    {90999999, T(IsDerivedIndexCode), false}, {91000000, T(IsDerivedIndexCode), true},
    {92999999, T(IsDerivedIndexCode), true},  {93000000, T(IsDerivedIndexCode), false},
    {77000000, T(IsHkCode), false}, {77000001, T(IsHkCode), true},
    {79999999, T(IsHkCode), true},  {80000000, T(IsHkCode), false},
    {61000000, T(IsUsCode), false}, {61000001, T(IsUsCode), true},
    {64999999, T(IsUsCode), true},  {65000000, T(IsUsCode), false},
    {50000000, T(IsGlobalIndexCode), false}, {50000001, T(IsGlobalIndexCode), true},
    {50999999, T(IsGlobalIndexCode), true},  {51000000, T(IsGlobalIndexCode), false},
    {510999, T(IsCode511000To579999), false}, {511000, T(IsCode511000To579999), true},
    {579999, T(IsCode511000To579999), true},  {580000, T(IsCode511000To579999), false},
    {581999, T(IsCode582000To582999), false}, {582000, T(IsCode582000To582999), true},
    {582999, T(IsCode582000To582999), true},  {583000, T(IsCode582000To582999), false},
    {359999, T(IsCode360000To398999), false}, {360000, T(IsCode360000To398999), true},
    {398999, T(IsCode360000To398999), true},  {399000, T(IsCode360000To398999), false},
    {937999, T(IsCode938000To939999), false}, {938000, T(IsCode938000To939999), true},
    {939999, T(IsCode938000To939999), true},  {940000, T(IsCode938000To939999), false},
    {608999, T(IsCode609000To609999), false}, {609000, T(IsCode609000To609999), true},
    {609999, T(IsCode609000To609999), true},  {610000, T(IsCode609000To609999), false},
};

#undef T

// The predicates see only the number, so they are not exclusive: 150000 is both a Shanghai bond
// code and a Shenzhen fund code. Code that needs one answer must pick the order of its questions.
// Ranges can also have holes, as IsShenzhenACode accepts 1000 and 1200 but neither 1001 nor 1199.
TEST(StockCodeTest, CodeRangesAtTheirEdges) {
  for (const CodeCase& c : kCodeCases) {
    EXPECT_EQ(c.test(c.code), c.expected) << c.name << "(" << c.code << ")";
  }
}

TEST(StockCodeTest, TextVariantsConvertWithDefaultZero) {
  EXPECT_TRUE(IsShBShareCodeText("900901"));
  EXPECT_TRUE(IsStarCodeText("688001"));
  EXPECT_TRUE(IsChiNextCodeText("300750"));
  EXPECT_TRUE(IsBjCodeText("80430001"));
  EXPECT_TRUE(IsShenzhenACodeText("000001"));
  // Code 0 lies outside the Shenzhen A range, which starts at 1, so text that cannot be converted
  // is rejected without a check of its own.
  EXPECT_FALSE(IsShenzhenACodeText("hk00001"));  // not a number: code 0
  EXPECT_FALSE(IsShenzhenACodeText(""));
}

TEST(StockCodeTest, IndexKinds) {
  // The kinds are bits that can be joined with |. A code passes when its own kind is among them,
  // so 399001 fails for Shanghai or Plate and passes for Shanghai or Shenzhen.
  struct Case {
    int32_t code;
    int kinds;
    bool expected;
  } cases[] = {
      {490001, kIndexKindAll, true},      {490001, kIndexKindShanghai, true},
      {490001, kIndexKindShenzhen, false}, {399001, kIndexKindShenzhen, true},
      {80899001, kIndexKindBeijing, true}, {80430001, kIndexKindAll, false},
      {880001, kIndexKindPlate, true},     {880001, kIndexKindShanghai, false},
      {91490001, kIndexKindDerived, true}, {395001, kIndexKindOther, true},
      {79000001, kIndexKindHongKong, true}, {79000000, kIndexKindHongKong, false},
      {77000001, kIndexKindAll, false},     {600000, kIndexKindAll, false},
      {399001, kIndexKindShanghai | kIndexKindPlate, false},
      {399001, kIndexKindShanghai | kIndexKindShenzhen, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsIndexCode(c.code, c.kinds), c.expected) << c.code << " kinds " << c.kinds;
  }

  // Text with letters is judged by prefix and name: usSPX is an index and usAAPL is not, hk990001
  // is one and hk00700 is not. The kind mask applies here too, so usNDX fails when only Hong Kong
  // is asked for.
  struct TextCase {
    const char* text;
    int kinds;
    bool expected;
  } texts[] = {
      {"490001", kIndexKindShanghai, true}, {"600000", kIndexKindAll, false},
      {"QQZS001", kIndexKindAll, true},     {"QQ001", kIndexKindGlobal, true},
      {"QQ001", kIndexKindHongKong, false}, {"usdjia", kIndexKindUs, true},
      {"usSPX", kIndexKindAll, true},       {"usAAPL", kIndexKindAll, false},
      {"usNDX", kIndexKindHongKong, false}, {"hkHSI", kIndexKindHongKong, true},
      {"hk990001", kIndexKindAll, true},    {"hk00700", kIndexKindAll, false},
      {"sh000001", kIndexKindAll, false},   {"xx123", kIndexKindAll, false},
  };
  for (const TextCase& c : texts) {
    EXPECT_EQ(IsIndexCodeText(c.text, c.kinds), c.expected) << c.text << " kinds " << c.kinds;
  }
}

TEST(StockCodeTest, PrefixesAndMarketGroups) {
  EXPECT_TRUE(IsPrefixedCode("hk00700"));
  // A minus sign counts as a prefix just as letters do, while a lone 0 does not.
  EXPECT_TRUE(IsPrefixedCode("-1"));
  EXPECT_FALSE(IsPrefixedCode("000001"));
  EXPECT_FALSE(IsPrefixedCode("0"));
  EXPECT_FALSE(IsPrefixedCode(""));
  EXPECT_TRUE(IsValidCodeText("000001"));
  EXPECT_TRUE(IsValidCodeText("usAAPL"));
  // The text 0 is not a valid code although it is a number, whereas 000001 is.
  EXPECT_FALSE(IsValidCodeText("0"));
  EXPECT_FALSE(IsValidCodeText(""));

  // Letter case is ignored, and Shanghai and Shenzhen share group 0. An unknown prefix gives no
  // value rather than 0, since 0 is a real group.
  struct Case {
    const char* prefix;
    std::optional<int> group;
  } prefixes[] = {
      {"sh", 0}, {"SZ", 0}, {"bj", 3}, {"Hk", 4}, {"us", 5}, {"usa", 5},
      {"QQ", 6}, {"qqzs", 6}, {"zs", 6}, {"xx", std::nullopt}, {"", std::nullopt},
  };
  for (const Case& c : prefixes) EXPECT_EQ(MarketGroupOfPrefix(c.prefix), c.group) << c.prefix;

  // The longer prefixes match through their first two letters only.
  EXPECT_EQ(MarketGroupOfCodeText("QQZS000001"), 6);
  EXPECT_EQ(MarketGroupOfCodeText("USAAPL"), 5);
  EXPECT_EQ(MarketGroupOfCodeText("usa"), 5);
  EXPECT_EQ(MarketGroupOfCodeText("600000"), std::nullopt);
  // The first two characters go, whatever they are. Text shorter than that yields an empty string
  // instead of reading past its end.
  EXPECT_EQ(StripCodePrefix("hk00700"), "00700");
  EXPECT_EQ(StripCodePrefix("h"), "");

  // The set is a bit mask indexed by group number: hk is group 4, so bit 4 has to be set.
  EXPECT_TRUE(IsMarketGroupInSet("hk00700", 1u << 4));
  EXPECT_FALSE(IsMarketGroupInSet("hk00700", 1u << 5));
  // 600000 has no prefix and so no group, which means that even a mask with eight bits set cannot
  // match.
  EXPECT_FALSE(IsMarketGroupInSet("600000", 0xFFu));
  EXPECT_TRUE(IsKindOfCodeText("usAAPL", 1u << 5));
  // Numeric codes are placed by their range here: 80430001 belongs to group 3, which is mask 8,
  // and 77000700 to group 4, which is mask 16.
  EXPECT_TRUE(IsKindOfCodeText("80430001", 8));
  EXPECT_TRUE(IsKindOfCodeText("77000700", 16));
  EXPECT_FALSE(IsKindOfCodeText("77000700", 8));
  EXPECT_FALSE(IsKindOfCodeText("600000", 0xFFu));
  EXPECT_TRUE(IsAOrBjStock(600000, 1));
  EXPECT_FALSE(IsAOrBjStock(600000, 8));
  EXPECT_TRUE(IsAOrBjStockText("80430001", 8));
  // The Beijing bit is set, but 80899001 is an index and not a stock.
  EXPECT_FALSE(IsAOrBjStock(80899001, 8));
}

TEST(StockCodeTest, CodeConversions) {
  // Adds 80000000 to a code of up to six digits: 430001 becomes 80430001. Larger codes pass
  // through unchanged, so converting twice does no harm, and zero or negative input gives 0.
  struct Case {
    int32_t code;
    int32_t expected;
  } bj[] = {{430001, 80430001}, {80430001, 80430001}, {1234567, 1234567}, {0, 0}, {-5, 0},
            {999999, 80999999}};
  for (const Case& c : bj) EXPECT_EQ(ToBjCode(c.code), c.expected) << c.code;
  EXPECT_EQ(ToBjCodeText("430001"), "80430001");
  // The text does not convert, so the code is 0, which is written with six digits.
  EXPECT_EQ(ToBjCodeText("x"), "000000");

  // Shanghai indexes are moved up by 91000000 and Shenzhen ones by 92000000: 490001 becomes
  // 91490001. A code that is not an index gives 0, and its text form gives an empty string.
  EXPECT_EQ(DerivedIndexCode(490001), 91490001);
  EXPECT_EQ(DerivedIndexCode(399006), 92399006);
  EXPECT_EQ(DerivedIndexCode(600000), 0);
  EXPECT_EQ(DerivedIndexCodeText("399006"), "92399006");
  EXPECT_EQ(DerivedIndexCodeText("600000"), "");

  // Display reverses those offsets: 91490001 shows as 490001, with shlx in front when a prefix is
  // wanted. A plain code such as 1 has no prefix to show and is only padded to six digits.
  struct Display {
    int32_t code;
    bool with_prefix;
    const char* expected;
  } display[] = {
      {91490001, true, "shlx490001"}, {91490001, false, "490001"}, {92399006, true, "szlx399006"},
      {80430001, true, "bj430001"},   {80430001, false, "430001"}, {1, true, "000001"},
  };
  for (const Display& d : display) {
    EXPECT_EQ(DisplayCodeOfInt(d.code, d.with_prefix), d.expected) << d.code;
  }
  EXPECT_EQ(DisplayCodeText("80430001", true), "bj430001");
  // Text that already carries a prefix keeps it or loses it according to the flag.
  EXPECT_EQ(DisplayCodeText("hk00700", true), "hk00700");
  EXPECT_EQ(DisplayCodeText("hk00700", false), "00700");
  EXPECT_EQ(DisplayCodeText("", true), "");

  // Indexes and funds map to the benchmark of their own exchange, so 399006 gives 399001. A result
  // of 0 means no benchmark, and the text variant turns it into an empty string. Code 0 as input
  // still gives 399001, so it must be caught earlier if it means no code.
  struct Bench {
    int32_t code;
    int32_t expected;
  } bench[] = {
      {600000, 490001}, {900901, 490001}, {1, 399001},       {300750, 399001}, {200001, 399001},
      {510050, 490001}, {399006, 399001}, {490002, 490001},  {77000700, 0},    {80430001, 0},
      {91490001, 0},    {0, 399001},      {159915, 399001},
  };
  for (const Bench& b : bench) EXPECT_EQ(BenchmarkIndexCode(b.code), b.expected) << b.code;
  EXPECT_EQ(BenchmarkIndexCodeText("600000"), "490001");
  EXPECT_EQ(BenchmarkIndexCodeText("77000700"), "");

  // Both STAR ranges give 1 and ChiNext gives 2. Other codes have no value, so the result must be
  // tested before it is read.
  EXPECT_EQ(GetAfterHoursKind(688001), 1);
  EXPECT_EQ(GetAfterHoursKind(689001), 1);
  EXPECT_EQ(GetAfterHoursKind(300750), 2);
  EXPECT_EQ(GetAfterHoursKind(600000), std::nullopt);
  EXPECT_TRUE(HasAfterHoursTradingText("300750"));
}

TEST(StockCodeTest, UnitsOfVolumesAndAmounts) {
  // The factors say what one stored unit is worth. For a share the volume is in shares, and 0.01
  // lots per unit means a lot of 100. For 120001 the factor 0.1 means a lot of 10.
  struct Case {
    int32_t code;
    double yuan_per_unit, lots_per_unit, shares_per_unit;
  } cases[] = {
      {490001, 1000, 1, 100},   // Shanghai index
      {399001, 1000, 1, 100},   // Shenzhen index
      {580001, 1, 1, 100},      // warrant
      {30001, 1, 1, 100},       // warrant
      {110001, 1, 1, 10},       // Shanghai convertible
      {120001, 1, 0.1, 1},      // other bond
      {77000700, 100, 1, 1},    // Hong Kong
      {600000, 1, 0.01, 1},     // share
      {0, 1, 1, 1},             // no code
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(AmountToYuan(c.code, 1000), 1000 * c.yuan_per_unit) << c.code;
    EXPECT_DOUBLE_EQ(VolumeToLots(c.code, 1000), 1000 * c.lots_per_unit) << c.code;
    EXPECT_DOUBLE_EQ(VolumeToShares(c.code, 1000), 1000 * c.shares_per_unit) << c.code;
  }
  // Amount over volume, both converted first: 10500 yuan / 1000 shares is 10.5.
  EXPECT_DOUBLE_EQ(AveragePrice(600000, 1000, 10500), 10.5);
  EXPECT_DOUBLE_EQ(AveragePrice(490001, 100, 1000), 100);  // 1e6 yuan / 10000 shares
  // A zero volume gives 0 instead of a division by zero, and a negative amount gives 0 as well.
  EXPECT_EQ(AveragePrice(600000, 0, 10500), 0);
  EXPECT_EQ(AveragePrice(600000, 100, -1), 0);

  // 1.0625 and 1.1875 are exact in binary, so the products 1062.5 and 1187.5 are true ties: one
  // goes down to 1062, the other up to 1188.
  EXPECT_EQ(ScaleBy1000(1.0625), 1062);  // ties go to even
  EXPECT_EQ(ScaleBy1000(1.1875), 1188);
  EXPECT_DOUBLE_EQ(UnscaleBy1000(10500), 10.5);
  // The low half is unsigned and the high half carries the sign: 1 * 2^32 + 0xFFFFFFFF, and -1 *
  // 2^32 + 0.
  EXPECT_EQ(Int64FromHalves(0xFFFFFFFFu, 1), 0x1FFFFFFFFLL);
  EXPECT_EQ(Int64FromHalves(0, -1), -(int64_t{1} << 32));
}

TEST(StockCodeTest, Percentages) {
  // The whole comes first and the part second: 50 of 200 is 25 percent. A whole of 0 gives 0, so
  // nothing is divided by it.
  EXPECT_DOUBLE_EQ(PercentOf(200, 50), 25);
  EXPECT_EQ(PercentOf(0, 50), 0);
  EXPECT_DOUBLE_EQ(ChangePercent(10, 11), 10);
  EXPECT_EQ(ChangePercentOf(10, 0), 0);
  EXPECT_EQ(ChangePercentOf(0, 5), 0);
  // The distance from low to high, as a percentage of the base: (11 - 9) / 10 is 20 percent. A low
  // of 0 makes the result 0.
  EXPECT_DOUBLE_EQ(SpanPercent(10, 9, 11), 20);
  EXPECT_EQ(SpanPercent(10, 0, 11), 0);
  // The second argument is a power of ten: -2 rounds to hundredths and 2 to hundreds. The double
  // nearest 1.005 lies slightly below it, so plain scaling and rounding could give 1.00, and the
  // test demands 1.01.
  EXPECT_DOUBLE_EQ(RoundToDigits(1.005, -2), 1.01);
  // Halves go up here, unlike in ScaleBy1000, which would send such a tie to the even neighbour 2.
  EXPECT_DOUBLE_EQ(RoundToDigits(2.5, 0), 3);
  EXPECT_DOUBLE_EQ(RoundToDigits(1234, 2), 1200);
  EXPECT_EQ(FormatPercent(12.345), "12.35%");
  EXPECT_EQ(FormatPercentOf(3, 1), "33.33%");
  EXPECT_EQ(FormatChangePercent(10, 9), "-10.00%");
}

TEST(StockCodeTest, AmountFormats) {
  // 万 is ten thousand and 亿 a hundred million. Mode 1 gives fewer decimals as the number grows, as
  // in 5.50, 55.5 and 556, and drops zeros after a scaled value. Rounding can lengthen the number:
  // 99999 is 9.9999万 and shows as 10万. In mode 0 exactly 100000 stays plain and exactly 100000000
  // stays in 万, so the next unit starts only above those values.
  struct Case {
    int mode;
    double x;
    const char* expected;
  } cases[] = {
      {1, 0, "0"},
      {1, 12345678, "0.12亿"},
      {1, 150000000, "1.5亿"},
      {1, 99999, "10万"},
      {1, 999, "999"},
      {1, 5.5, "5.50"},
      {1, 55.5, "55.5"},
      {1, 555.5, "556"},
      {1, 12345, "1.2万"},
      {1, 123456, "12万"},
      {1, 1234567, "123万"},
      {1, 2.5e12, "2.5万亿"},
      {1, -150000000, "-1.5亿"},
      {1, 10.001, "10"},
      {0, 250000000, "2.50亿"},
      {0, 100000000, "10000万"},
      {0, 150000, "15万"},
      {0, 100000, "100000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatAmountShort(c.mode, c.x), c.expected) << c.mode << " " << c.x;
  }
  // Keeps one decimal where the short form writes 15万.
  EXPECT_EQ(FormatAmountFine(0, 150000), "15.0万");
  EXPECT_EQ(FormatAmountShortOrDash(0, 0), "---");
  // The dashes replace negative amounts too, not just zero.
  EXPECT_EQ(FormatAmountFineOrDash(0, -5), "---");
  EXPECT_EQ(FormatFloatOrDash("%.2f", 0), "---");
  EXPECT_EQ(FormatFloatWith("", 1.5), "1.5");
  EXPECT_EQ(FormatFloatWith("%.3f", 1.5), "1.500");

  // An index amount counts thousands, so 250000 is first multiplied to 250000000 and only then
  // given its unit.
  EXPECT_EQ(FormatAmountOfCode(490001, true, 0, 250000), "2.50亿");  // thousands of yuan
  EXPECT_EQ(FormatAmountOfCode(600000, false, 0, 1234.5), "1234.5");
  // 10125 stands for 10.125, an exact tie in binary, and it must go up to 10.13 instead of to the
  // even 10.12.
  EXPECT_EQ(FormatScaledValue("%.2f", 10125), "10.13");
  EXPECT_EQ(FormatScaledChange("%.2f", 10000, 10500), "0.50");
  // Without a base price there is no change to show, so the result is zero and not the full 10.50.
  EXPECT_EQ(FormatScaledChange("%.2f", 0, 10500), "0.00");
}

// The list's fixed formats take a short way; its digits are the general
// formatter's, roundings, signs and odd values included.
TEST(StockCodeTest, FixedFormatsWriteWhatTheGeneralFormatterWrites) {
  // Values where a short way could go wrong: exact ties such as 0.125, decimals whose double lies
  // beside the tie such as 1.005, negatives that round to zero, the smallest subnormal, numbers
  // beyond 64-bit integers, and NaN and the infinities.
  const double values[] = {0.0,    -0.0,         1.005,   2.675,    -2.5,    0.125,          10.125, 123456789.987654,
                           1e-12,  -0.004999999, 9.995,   1e21,     -1e300,  0.1 + 0.2,      5e-324, 12.3456789012345,
                           NAN,    INFINITY,     -INFINITY};
  for (const char* format : {"%.0f", "%.1f", "%.2f", "%.3f", "%.4f", "%.9f", "%.2F"}) {
    for (double x : values) {
      // The expected text comes from conv::Format rather than from literals, so a change in the
      // general formatter's rounding must be followed by the short way.
      EXPECT_EQ(FormatFloatWith(format, x), conv::Format(format, {x})) << format << " " << x;
    }
  }
  // Formats with more than a precision go the general way.
  EXPECT_EQ(FormatFloatWith("%8.2f", 1.5), "    1.50");
  EXPECT_EQ(FormatFloatWith("%.2f%%", 1.5), "1.50%");
}

TEST(StockCodeTest, VolumeFormats) {
  // 123456 shares are 1234.56 lots and round to 1235. The index volume below is already in lots
  // and stays at 1500.
  EXPECT_EQ(FormatVolumeOfCode(600000, false, 0, 123456), "1235");
  EXPECT_EQ(FormatVolumeOfCode(600000, true, 0, 123456789), "123.5万");
  EXPECT_EQ(FormatVolumeOfCode(490001, true, 0, 1500), "1500");

  // Ordinary shares are cut to whole lots, so 1234 shares show as 12. STAR codes show 12.34 with
  // or without units and drop trailing zeros. The unit 万 starts above 10000 lots, so 1000000
  // shares still show as 10000.
  struct Case {
    int32_t code;
    bool with_units;
    int64_t volume;
    const char* expected;
  } cases[] = {
      {688001, true, 1234, "12.34"},  // STAR volumes keep hundredths of a lot
      {688001, true, 1230, "12.3"},
      {688001, true, 1200, "12"},
      {689001, false, 1234, "12.34"},
      {600000, true, 1234, "12"},
      {600000, true, 1000000, "10000"},       // not above 10000 lots
      {600000, true, 123456789, "123.5万"},  // lots truncated first
      {688001, true, 123456789, "123.5万"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatVolumeOfCodeEx(c.code, c.with_units, 0, c.volume), c.expected)
        << c.code << " " << c.volume;
  }
}

TEST(StockCodeTest, PriceFormatsAndLimits) {
  // Two decimals are the rule for these codes. The Shanghai B share and the fund below need three,
  // while the Shenzhen B share 200001 has two.
  EXPECT_EQ(PriceFormatOfCode(600000), "%.2f");
  EXPECT_EQ(PriceFormatOfCode(200001), "%.2f");
  EXPECT_EQ(PriceFormatOfCode(80430001), "%.2f");
  EXPECT_EQ(PriceFormatOfCode(880001), "%.2f");
  EXPECT_EQ(PriceFormatOfCode(900901), "%.3f");
  EXPECT_EQ(PriceFormatOfCode(510050), "%.3f");
  EXPECT_EQ(PriceFormatOfCodeText("000001"), "%.2f");

  // Code and name decide together. A mark in the name can override the range: 600000 gives 0.1
  // with its plain name, 0.05 with ST and 0 with a leading N or XD. An empty name also gives 0, so
  // a caller without the name gets no limit.
  struct Ratio {
    int32_t code;
    const char* name;
    double expected;
  } ratios[] = {
      {600000, "", 0},           {600000, "N浦发", 0},      {688001, "华兴源创", 0.2},
      {300750, "宁德时代", 0.2}, {600000, "浦发银行", 0.1}, {600000, "XD浦发银", 0},
      {600000, "ST浦发", 0.05},  {600000, "*ST浦发", 0.05}, {1, "S*ST平安", 0.05},
      {900901, "云赛B股", 0.1},  {80430001, "同辉信息", 0.3}, {80899050, "北证50", 0},
      {510050, "50ETF", 0},      {77000700, "腾讯控股", 0},
  };
  for (const Ratio& r : ratios) {
    EXPECT_DOUBLE_EQ(PriceLimitRatio(r.code, r.name), r.expected) << r.code << " " << r.name;
  }

  // The base is in thousandths, so 10050 is 10.05, and the sign of the ratio selects the upper or
  // the lower limit. For 10.03 and -0.3 the exact limit is 7.021: the Shanghai code rounds to the
  // nearest cent, 7.02, while the Beijing code must not go below the limit and gives 7.03.
  struct Limit {
    int32_t code;
    double ratio;
    int64_t base;
    const char* expected;
  } limits[] = {
      {600000, 0.1, 10000, "11.00"},
      {600000, -0.1, 10000, "9.00"},
      {600000, 0.1, 10050, "11.06"},     // 11.055 rounds half up
      {600000, 0.3, 10050, "13.07"},
      {80430001, 0.3, 10050, "13.06"},   // never above the exact limit
      {80430001, -0.3, 10030, "7.03"},   // never below it
      {600000, -0.3, 10030, "7.02"},
      {80430001, 0.3, 10000, "13.00"},   // exact limits stay
      {80430001, -0.3, 10000, "7.00"},
      {600000, 0.1, 10, "0.02"},         // a limit equal to the price moves a cent
      {600000, -0.1, 10, "0.00"},        // but not below 0
      {600000, 0.1, 0, "0.01"},
  };
  for (const Limit& l : limits) {
    EXPECT_EQ(FormatLimitPrice(l.code, "%.2f", l.ratio, l.base), l.expected)
        << l.code << " " << l.ratio << " " << l.base;
  }
}

// The number a sort reads from a scaled value's text, found without the
// text: the parse of the text, for prices in every format the lists use
// (and others, through the text), halves, negatives and the largest values.
TEST(StockCodeTest, ScaledValueNumberIsTheTextsNumber) {
  // Holds zero, values around half a cent such as 4 and 5, the ends of the 32-bit range and
  // numbers of 15 and 16 digits, where the precision of a double becomes tight.
  const std::vector<int64_t> edges = {0,          1,           -1,          4,           5,          -5,
                                      -4,         995,         -995,        999995,      2147483647, -2147483648LL,
                                      999999999999999, -999999999999999, 1000000000000000, -1000000000000005};
  for (const char* format : {"%.2f", "%.3f", "%.0f", "%.1f", "%.4f", "%.2F", "", "%.2f%%", "%8.2f"}) {
    auto check = [format](int64_t n) {
      // The parsed text defines the right answer, with 0 as the default for text that is not a
      // number, such as one ending in a percent sign.
      const double want = conv::StrToFloatDef(FormatScaledValue(format, n), 0);
      const double got = ScaledValueNumber(format, n);
      // 0.0 == -0.0 is true, so the sign bit is compared separately. It matters for small
      // negatives that round to zero.
      EXPECT_TRUE(got == want && std::signbit(got) == std::signbit(want))
          << format << " of " << n << ": " << got << " against " << want;
    };
    for (int64_t n : edges) check(n);
    // A step of 7 shares no factor with 10, so the loop runs through every last digit, the halves
    // at 5 included, with far fewer values than a step of 1.
    for (int64_t n = -30000; n <= 30000; n += 7) check(n);
  }
}

TEST(StockCodeTest, NamesAndSignalValues) {
  // Letter case matters, so st is not a mark. The character 退 counts at the end of the name, even
  // with a space after it, and 退市 counts at any place, but 退 alone at the front does not.
  struct Case {
    const char* name;
    bool expected;
  } cases[] = {
      {"ST浦发", true}, {"*ST浦发", true}, {"SST浦发", true}, {"S*ST浦发", true},
      {"PT水仙", true}, {"退市海润", true}, {"海润退市A", true}, {"海润退 ", true},
      {"浦发银行", false}, {"st浦发", false}, {"退海润", false}, {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSpecialTreatmentName(c.name), c.expected) << c.name;
  EXPECT_TRUE(IsBuySignalValue(1010101));
  EXPECT_TRUE(IsSellSignalValue(9010901));
  EXPECT_FALSE(IsBuySignalValue(9010901));
}

TEST(StockCodeTest, LastDMarkLevel) {
  // The result is the position, counted from 1, of the last 'd', or the negative position of the
  // last 0 when there is no 'd'. Position 1 also depends on the value: 'd' needs more than 5000000
  // and 0 needs less, so exactly 5000000 gives 0 in both cases.
  struct Case {
    std::array<uint8_t, 5> letters;
    int32_t value;
    int expected;
  } cases[] = {
      {{1, 1, 1, 1, 'd'}, 0, 5},
      {{'d', 'd', 'd', 'd', 1}, 0, 4},
      {{1, 'd', 1, 1, 0}, 0, 2},         // a circle wins over a square
      {{'d', 1, 1, 1, 1}, 5000001, 1},
      {{'d', 1, 1, 1, 1}, 5000000, 0},
      {{1, 1, 1, 1, 0}, 0, -5},
      {{1, 0, 1, 1, 1}, 0, -2},
      {{0, 1, 1, 1, 1}, 4999999, -1},
      {{0, 1, 1, 1, 1}, 5000000, 0},
      {{1, 1, 1, 1, 1}, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LastDMarkLevel(c.letters, c.value), c.expected) << c.value;
  }
  // Fewer than five letters give 0, even though each one here is a 'd' and the last would
  // otherwise count as 3.
  const uint8_t short_letters[3] = {'d', 'd', 'd'};
  EXPECT_EQ(LastDMarkLevel(short_letters, 0), 0);
}

TEST(StockCodeTest, DatesAndTimes) {
  EXPECT_EQ(FormatCode6(1), "000001");
  // The sign comes in addition to the six digits, so negative numbers are seven characters long.
  EXPECT_EQ(FormatCode6(-5), "-000005");
  EXPECT_EQ(FormatYmdDash(20240105), "2024-01-05");
  EXPECT_EQ(FormatMonthDay(20240105), "01/05");
  EXPECT_EQ(FormatHourMinute(93005), "09:30");

  // A TDateTime counts days, with the time as a fraction. 34205 / 86400 has no exact binary form,
  // so TimeToHms must round to the second to return 93005 and not 93004.
  const TDateTime dt = conv::EncodeDate(2024, 1, 5) + (9 * 3600 + 30 * 60 + 5) / 86400.0;
  EXPECT_EQ(DateToYmd(dt), 20240105);
  EXPECT_EQ(DateToYmdText(dt), "20240105");
  EXPECT_EQ(DateToDashText(dt), "2024-01-05");
  EXPECT_EQ(TimeToHms(dt), 93005);

  // Each part is checked against the calendar and the clock: 30 February, month 13, minute 60,
  // second 60 and hour 24 all fail. A date of 0 fails with or without a time.
  struct Case {
    int32_t ymd, hms;
    bool ok;
  } cases[] = {
      {20240105, 93005, true}, {20240105, 0, true},   {0, 0, false},
      {20240230, 0, false},    {20241305, 0, false},  {20240132, 0, false},
      {20240105, 96000, false}, {20240105, 93060, false}, {20240105, 240000, false},
      {0, 93000, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(YmdHmsToDateTime(c.ymd, c.hms).has_value(), c.ok) << c.ymd << " " << c.hms;
  }
  EXPECT_DOUBLE_EQ(*YmdHmsToDateTime(20240105, 93005), dt);

  EXPECT_DOUBLE_EQ(YmdToDateOr(20240105, -1), conv::EncodeDate(2024, 1, 5));
  // The fallback is returned for a missing date and also for one that does not exist.
  EXPECT_EQ(YmdToDateOr(0, -1), -1);
  EXPECT_EQ(YmdToDateOr(20240230, -1), -1);
  EXPECT_EQ(SecondsOfDay(93005), 9 * 3600 + 30 * 60 + 5);

  const TDateTime saturday = conv::EncodeDate(2024, 1, 6);
  // The sign gives the direction: from Saturday the 6th, 1 leads to Monday the 8th and -1 to
  // Friday the 5th. A day that is already a weekday stays where it is.
  EXPECT_EQ(SkipToWeekday(saturday, 1), conv::EncodeDate(2024, 1, 8));
  EXPECT_EQ(SkipToWeekday(saturday, -1), conv::EncodeDate(2024, 1, 5));
  EXPECT_EQ(SkipToWeekday(saturday - 1, 1), saturday - 1);
  EXPECT_EQ(SkipToWeekday(saturday, 0), saturday);  // gives up after 7 steps
}

TEST(StockCodeTest, TextHelpers) {
  // A delimiter at the very start does not count, so the leading tab is passed over for the comma.
  // A line without a usable delimiter gives a space.
  struct Delim {
    const char* line;
    char expected;
  } delims[] = {{"a\tb,c", '\t'}, {"\ta,b", ','}, {"a;b|c", ';'}, {"a|b", '|'}, {"ab", ' '},
                {",", ' '},       {"", ' '}};
  for (const Delim& d : delims) EXPECT_EQ(DetectDelimiter(d.line), d.expected) << d.line;

  char buf[8];
  StrToFixedBuf("600000", buf, sizeof buf);
  // The length is given because the text contains zero bytes. buf starts uninitialised, so the two
  // zeros at the end must come from the call.
  EXPECT_EQ(std::string(buf, sizeof buf), std::string("600000\0\0", 8));
  EXPECT_EQ(FixedBufToStr(buf, sizeof buf), "600000");
  // In UTF-8 the text takes 2 + 3 + 3 bytes. After the first Chinese character one of the six
  // bytes is left, which is zeroed instead of receiving part of the next character.
  StrToFixedBuf("ab浦发", buf, 6);  // the second character does not fit whole
  EXPECT_EQ(std::string(buf, 6), std::string("ab浦\0", 6));
  // Reading stops at the zero byte, so the z characters are ignored, and the spaces around x are
  // trimmed.
  const char padded[6] = {' ', 'x', ' ', '\0', 'z', 'z'};
  EXPECT_EQ(FixedBufToStr(padded, 6), "x");

  const std::vector<std::string> table = {"SH", "sz", "", "bj"};
  // The number is the last index searched, not a count: bj at index 3 is found with 3 and missed
  // with 2. The flag asks for matching letter case.
  EXPECT_TRUE(TextInTable(table, 3, "BJ", false));
  EXPECT_FALSE(TextInTable(table, 3, "BJ", true));
  EXPECT_FALSE(TextInTable(table, 2, "bj", false));
  EXPECT_TRUE(TextInTable(table, 99, "bj", true));  // clamped to the table
  EXPECT_EQ(JoinStrings(table, 1, ","), "SH,sz");
  // With -1 as the last index no entry is included.
  EXPECT_EQ(JoinStrings(table, -1, ","), "");
  EXPECT_EQ(JoinStringList(table, "|"), "SH|sz||bj");
  // The flag drops empty entries. Without it the range 0 to 2 keeps its three entries, the empty
  // one among them.
  EXPECT_EQ(CompactStrings(table, 3, true), (std::vector<std::string>{"SH", "sz", "bj"}));
  EXPECT_EQ(CompactStrings(table, 2, false).size(), 3u);

  SortedStringList list = CreateSortedStringList();
  list.Add("b");
  list.Add("A");
  // Differs from the stored A only in case, so it is dropped and the first spelling stays. Sorting
  // ignores case too: a byte order would put b after C.
  list.Add("a");
  list.Add("C");
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"A", "b", "C"}));
  EXPECT_EQ(list.IndexOf("c"), 2);
  EXPECT_EQ(list.IndexOf("d"), -1);

  const std::vector<std::string> lines = {" 12 ", "abc", " x "};
  int index = 0;
  // The flag tells whether the index moves on after the read. The next call passes false, so the
  // index stays at 1 although the text there is not a number and gives 0.
  EXPECT_EQ(ListIntAt(lines, index, true), 12);
  EXPECT_EQ(ListIntAt(lines, index, false), 0);
  EXPECT_EQ(index, 1);
  index = 2;
  EXPECT_EQ(ListTextAt(lines, index, true), "x");
  // Reading past the end gives an empty string, yet the index still advances from 3 to 4, so a run
  // of reads keeps its column count.
  EXPECT_EQ(ListTextAt(lines, index, true), "");
  EXPECT_EQ(index, 4);

  // Each read goes through two steps: the index picks a position and the position picks a line.
  // Position 5 has no line and gives the default -1, while position 2 holds a line that is no
  // number and gives 0.
  const int positions[] = {0, 5, 2};
  index = 0;
  EXPECT_EQ(ArrayIntAt(lines, positions, -1, true, index), 12);
  EXPECT_EQ(ArrayIntAt(lines, positions, -1, true, index), -1);  // position beyond the array
  EXPECT_EQ(ArrayIntAt(lines, positions, -1, true, index), 0);
  EXPECT_EQ(ArrayIntAt(lines, positions, -1, true, index), -1);  // index beyond the positions
}

// RecordStart is a plain function without an object to write to, so it leaves its calls here. The
// test clears the list before it uses it.
std::vector<std::vector<std::string>> g_started;

// Stores the program followed by its arguments as one entry and starts nothing. With the returned
// 4242 the callers below report success.
int RecordStart(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> call = {program};
  call.insert(call.end(), args.begin(), args.end());
  g_started.push_back(std::move(call));
  return 4242;
}

TEST(StockCodeTest, ProgramHelpers) {
  const std::optional<FileVersion> version = GetExeFileVersion();
  ASSERT_TRUE(version.has_value());
  EXPECT_EQ(version->major, QA_VERSION_MAJOR);
  EXPECT_FALSE(IsWin9x());

  g_started.clear();
  SetProcessStarter(&RecordStart);
  // Quotes keep two words together and are removed, and the double space before x does not create
  // an empty argument.
  EXPECT_TRUE(RunProgram("/opt/qa/QaUpdate.exe", "-u \"two words\"  x"));
  // A web address is not started as a program but handed to xdg-open, the same route OpenDocument
  // takes.
  EXPECT_TRUE(RunProgram("https://example.com/a", ""));
  EXPECT_TRUE(OpenDocument("https://example.com/b", true));
  // The recorder is taken out before the assertions, because a failing ASSERT leaves the function
  // at once and would keep it installed for later tests.
  SetProcessStarter(nullptr);
  ASSERT_EQ(g_started.size(), 3u);
  EXPECT_EQ(g_started[0],
            (std::vector<std::string>{"/opt/qa/QaUpdate.exe", "-u", "two words", "x"}));
  EXPECT_EQ(g_started[1], (std::vector<std::string>{"xdg-open", "https://example.com/a"}));
  EXPECT_EQ(g_started[2], (std::vector<std::string>{"xdg-open", "https://example.com/b"}));
}

}  // namespace
}  // namespace qa
