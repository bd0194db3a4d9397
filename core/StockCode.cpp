/*
 * Sorts numeric security codes into markets and kinds by fixed number ranges, then builds on those
 * tests to choose price formats, limit ratios, units and display texts. Code texts come in two
 * forms: plain numbers go through CodeOfText to the integer tests, while texts that do not parse
 * as a number are judged by their first two characters. Prices often travel as whole thousandths
 * and are turned back to doubles just before formatting. The later parts are separate helpers for
 * packed dates and times, string lists, the program version and starting programs. The functions
 * here share no changing state; SortedStringList keeps its own items in order.
 */
#include "core/StockCode.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <unistd.h>

#include "core/Version.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/Text.h"

namespace qa {

namespace {

// Both ends belong to the range, so neighbouring ranges must differ by one at the border, as
// 688999 and 689000 do below.
constexpr bool InRange(int32_t code, int32_t low, int32_t high) {
  return code >= low && code <= high;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  // substr clamps to the length of s, so a text shorter than the prefix simply compares unequal.
  return s.substr(0, prefix.size()) == prefix;
}

// Names of specially treated securities start with these.
bool HasStPrefix(std::string_view name) {
  return StartsWith(name, "ST") || StartsWith(name, "*ST") || StartsWith(name, "SST") ||
         StartsWith(name, "S*ST");
}

std::string FormatInts(std::string_view format, std::initializer_list<int64_t> values) {
  std::vector<conv::FormatArg> args;
  args.reserve(values.size());
  for (int64_t v : values) args.emplace_back(v);
  return conv::Format(format, args);
}

}  // namespace

// ---- code tests ------------------------------------------------------------

bool IsShanghaiACode(int32_t code) { return InRange(code, 600000, 699999); }
bool IsShanghaiBCode(int32_t code) { return InRange(code, 900000, 937999); }
bool IsShanghaiFundCode(int32_t code) { return InRange(code, 500000, 510999); }
bool IsShanghaiWarrantCode(int32_t code) { return InRange(code, 580000, 581999); }
// The ranges are not exclusive: 9000 to 9999 is also in the Shenzhen A range, and 150000 to 199999
// is also in the Shenzhen fund range. A true result therefore does not rule out another kind, and
// callers that choose between kinds depend on the order of their tests.
bool IsShanghaiBondCode(int32_t code) { return InRange(code, 9000, 199999); }
bool IsShanghaiIndexCode(int32_t code) { return InRange(code, 490001, 499999); }
bool IsShenzhenACode(int32_t code) {
  // The gap 1001 to 1199 is cut out of the low range: 1000 and 1200 pass, 1100 does not. ChiNext
  // codes count as Shenzhen A shares, so code that treats them differently must test for them
  // first.
  return (InRange(code, 1, 9999) && !InRange(code, 1001, 1199)) || IsChiNextCode(code);
}
bool IsShenzhenBCode(int32_t code) { return InRange(code, 200000, 209999); }
bool IsShenzhenFundCode(int32_t code) { return InRange(code, 150000, 199999); }
bool IsShenzhenWarrantCode(int32_t code) { return InRange(code, 30000, 39999); }
bool IsShenzhenBondCode(int32_t code) { return InRange(code, 100000, 129999); }
bool IsShenzhenIndexCode(int32_t code) { return InRange(code, 399000, 399999); }
bool IsChiNextCode(int32_t code) { return InRange(code, 300000, 309999); }
bool IsStarCode(int32_t code) { return InRange(code, 688000, 688999); }
bool IsStarCdrCode(int32_t code) { return InRange(code, 689000, 689999); }
// Joins the two ranges above, 688000 to 688999 and 689000 to 689999. All of it also lies inside
// the Shanghai A range.
bool IsStarMarketCode(int32_t code) { return InRange(code, 688000, 689999); }
bool IsConvertibleBondCode(int32_t code) {
  return IsShConvertibleCode(code) || IsSzConvertibleCode(code);
}
bool IsShConvertibleCode(int32_t code) { return InRange(code, 110001, 119999); }
bool IsSzConvertibleCode(int32_t code) { return InRange(code, 120001, 129999); }
bool IsAShareCode(int32_t code) { return IsShanghaiACode(code) || IsShenzhenACode(code); }
bool IsBShareCode(int32_t code) { return IsShanghaiBCode(code) || IsShenzhenBCode(code); }
bool IsFundCode(int32_t code) { return IsShanghaiFundCode(code) || IsShenzhenFundCode(code); }
bool IsWarrantCode(int32_t code) {
  return IsShanghaiWarrantCode(code) || IsShenzhenWarrantCode(code);
}
bool IsExchangeIndexCode(int32_t code) {
  return IsShanghaiIndexCode(code) || IsShenzhenIndexCode(code);
}
bool IsEtfCode(int32_t code) {
  // This is not a subset of IsFundCode: 510300 passes both tests, but 513100 passes only this one
  // because the Shanghai fund range ends at 510999.
  return InRange(code, 510000, 513999) || InRange(code, 515000, 518999) ||
         InRange(code, 560000, 563999) || InRange(code, 588000, 588999) ||
         InRange(code, 159000, 159999);
}
bool IsOtherIndexCode(int32_t code) { return InRange(code, 395000, 395999); }
bool IsPlateIndexCode(int32_t code) { return InRange(code, 880000, 889999); }
bool IsIndex880005(int32_t code) { return code == 880005; }
bool IsBenchmarkIndex(int32_t code) { return code == 490001 || code == 399001; }
bool IsBjCode(int32_t code) { return InRange(code, 80000000, 80999999); }
bool IsBjIndexCode(int32_t code) { return InRange(code, 80899000, 80899999); }
// The index block 80899000 to 80899999 lies within the Beijing range and has to be taken out, or
// indexes would be treated as stocks.
bool IsBjStockCode(int32_t code) { return IsBjCode(code) && !IsBjIndexCode(code); }
bool IsDerivedIndexCode(int32_t code) { return InRange(code, 91000000, 92999999); }
bool IsHkCode(int32_t code) { return InRange(code, 77000001, 79999999); }
bool IsUsCode(int32_t code) { return InRange(code, 61000001, 64999999); }
bool IsGlobalIndexCode(int32_t code) { return InRange(code, 50000001, 50999999); }
bool IsCode511000To579999(int32_t code) { return InRange(code, 511000, 579999); }
bool IsCode582000To582999(int32_t code) { return InRange(code, 582000, 582999); }
bool IsCode360000To398999(int32_t code) { return InRange(code, 360000, 398999); }
bool IsCode938000To939999(int32_t code) { return InRange(code, 938000, 939999); }
bool IsCode609000To609999(int32_t code) { return InRange(code, 609000, 609999); }

// Text that is not a number becomes 0. The ranges tested above start higher than 0, so the text
// variants below answer false for a prefixed text such as "sh600000" instead of looking behind the
// prefix.
int32_t CodeOfText(std::string_view text) { return conv::StrToIntDef(text, 0); }

bool IsShanghaiACodeText(std::string_view t) { return IsShanghaiACode(CodeOfText(t)); }
bool IsShBShareCodeText(std::string_view t) { return IsShanghaiBCode(CodeOfText(t)); }
bool IsShanghaiIndexCodeText(std::string_view t) { return IsShanghaiIndexCode(CodeOfText(t)); }
bool IsShenzhenACodeText(std::string_view t) { return IsShenzhenACode(CodeOfText(t)); }
bool IsShenzhenBCodeText(std::string_view t) { return IsShenzhenBCode(CodeOfText(t)); }
bool IsShenzhenIndexCodeText(std::string_view t) { return IsShenzhenIndexCode(CodeOfText(t)); }
bool IsChiNextCodeText(std::string_view t) { return IsChiNextCode(CodeOfText(t)); }
bool IsStarCodeText(std::string_view t) { return IsStarCode(CodeOfText(t)); }
bool IsStarMarketCodeText(std::string_view t) { return IsStarMarketCode(CodeOfText(t)); }
bool IsAShareCodeText(std::string_view t) { return IsAShareCode(CodeOfText(t)); }
bool IsBShareCodeText(std::string_view t) { return IsBShareCode(CodeOfText(t)); }
bool IsFundCodeText(std::string_view t) { return IsFundCode(CodeOfText(t)); }
bool IsEtfCodeText(std::string_view t) { return IsEtfCode(CodeOfText(t)); }
bool IsConvertibleBondCodeText(std::string_view t) { return IsConvertibleBondCode(CodeOfText(t)); }
bool IsExchangeIndexCodeText(std::string_view t) { return IsExchangeIndexCode(CodeOfText(t)); }
bool IsPlateIndexCodeText(std::string_view t) { return IsPlateIndexCode(CodeOfText(t)); }
bool IsBjCodeText(std::string_view t) { return IsBjCode(CodeOfText(t)); }
bool IsBjStockCodeText(std::string_view t) { return IsBjStockCode(CodeOfText(t)); }
bool IsHkCodeText(std::string_view t) { return IsHkCode(CodeOfText(t)); }
bool IsUsCodeText(std::string_view t) { return IsUsCode(CodeOfText(t)); }

// Tests the code only against the kinds selected in the bit mask. An overlap with kIndexKindAll
// switches on every test here. The US and global kinds have no numeric range in this function;
// they are handled for prefixed texts in IsIndexCodeText.
bool IsIndexCode(int32_t code, int kinds) {
  const bool all = (kinds & kIndexKindAll) != 0;
  auto want = [&](int kind) { return all || (kinds & kind) != 0; };
  return (want(kIndexKindShanghai) && IsShanghaiIndexCode(code)) ||
         (want(kIndexKindShenzhen) && IsShenzhenIndexCode(code)) ||
         (want(kIndexKindBeijing) && IsBjIndexCode(code)) ||
         (want(kIndexKindPlate) && IsPlateIndexCode(code)) ||
         (want(kIndexKindDerived) && IsDerivedIndexCode(code)) ||
         (want(kIndexKindOther) && IsOtherIndexCode(code)) ||
         (want(kIndexKindHongKong) && InRange(code, 79000001, 79999999));
}

// Plain numbers go to IsIndexCode. Prefixed texts are decided by market group, and only groups 4,
// 5 and 6 can answer true, so a text starting with "sh", "sz" or "bj" is never an index here.
bool IsIndexCodeText(std::string_view text, int kinds) {
  if (!IsPrefixedCode(text)) return IsIndexCode(CodeOfText(text), kinds);
  const std::optional<int> group = MarketGroupOfCodeText(text);
  if (!group) return false;
  const bool all = (kinds & kIndexKindAll) != 0;
  switch (*group) {
    case 6:
      return all || (kinds & kIndexKindGlobal) != 0;
    case 5:
      // Group 5 has no pattern that tells an index from a stock, so only these three symbols are
      // accepted.
      return (all || (kinds & kIndexKindUs) != 0) &&
             (SameText(text, "usDJIA") || SameText(text, "usSPX") || SameText(text, "usNDX"));
    case 4: {
      if (!all && (kinds & kIndexKindHongKong) == 0) return false;
      const std::string_view symbol = StripCodePrefix(text);
      // A symbol that is not a whole number is taken as an index: "hkHSI" passes and "hk00700"
      // does not. "990001" is the one numeric symbol let through.
      return !conv::TryStrToInt64(symbol).has_value() || symbol == "990001";
    }
    default:
      return false;
  }
}

// ---- code texts and market groups -------------------------------------------

bool IsPrefixedCode(std::string_view text) {
  // The default of -1 makes unparsable text look negative, so anything non-empty that is not a
  // number of 0 or more counts as prefixed. The prefix itself is not checked;
  // MarketGroupOfCodeText does that.
  return !text.empty() && conv::StrToIntDef(text, -1) < 0;
}

bool IsValidCodeText(std::string_view text) {
  // Accepts positive numbers and any non-empty text that is not a number, even one with an unknown
  // prefix. "0" is rejected.
  return IsPrefixedCode(text) || conv::StrToIntDef(text, 0) > 0;
}

// Returns the group of a whole prefix, or nothing if the table has no match. Shanghai and Shenzhen
// share group 0, so the group alone cannot tell them apart. The group numbers double as bit
// positions in IsMarketGroupInSet, so changing one changes the meaning of the callers' masks.
std::optional<int> MarketGroupOfPrefix(std::string_view prefix) {
  struct Entry {
    std::string_view prefix;
    int group;
  };
  static constexpr Entry kPrefixes[] = {
      {"sh", 0}, {"sz", 0}, {"bj", 3},   {"hk", 4},   {"us", 5},
      {"USA", 5}, {"QQ", 6}, {"QQZS", 6}, {"zs", 6},
  };
  for (const Entry& e : kPrefixes) {
    if (SameText(prefix, e.prefix)) return e.group;
  }
  return std::nullopt;
}

std::optional<int> MarketGroupOfCodeText(std::string_view text) {
  // Only two characters are passed on, so the three- and four-letter table entries can match only
  // when MarketGroupOfPrefix is called directly.
  return MarketGroupOfPrefix(text.substr(0, 2));
}

// Drops two characters without checking that they are a prefix, so callers should test
// IsPrefixedCode first: "600000" would become "0000". The result is a view into the argument and
// must not outlive its storage.
std::string_view StripCodePrefix(std::string_view text) {
  return text.size() > 2 ? text.substr(2) : std::string_view();
}

bool IsMarketGroupInSet(std::string_view text, uint32_t set) {
  const std::optional<int> group = MarketGroupOfCodeText(text);
  // Bit n of the set stands for group n: "hk00700" is in group 4 and needs bit value 16. The check
  // for 0 to 7 keeps the shift within the low eight bits.
  return group && *group >= 0 && *group <= 7 && (set & (1u << *group)) != 0;
}

// Plain numbers are recognised for two markets only, with bits 8 and 16 matching groups 3 and 4. A
// number such as 600000 gives false whatever the set holds.
bool IsKindOfCodeText(std::string_view text, uint32_t set) {
  if (IsPrefixedCode(text)) return IsMarketGroupInSet(text, set);
  const int32_t code = CodeOfText(text);
  return ((set & 8u) != 0 && IsBjCode(code)) || ((set & 16u) != 0 && IsHkCode(code));
}

bool IsAOrBjStock(int32_t code, uint32_t set) {
  // Bit 1 is group 0 and bit 8 is group 3, the same layout as in IsMarketGroupInSet. Beijing
  // indexes are excluded on this path, unlike in IsKindOfCodeText.
  return ((set & 1u) != 0 && IsAShareCode(code)) || ((set & 8u) != 0 && IsBjStockCode(code));
}

bool IsAOrBjStockText(std::string_view text, uint32_t set) {
  return IsAOrBjStock(CodeOfText(text), set);
}

// Lifts a short code into the 80000000 block: 830799 becomes 80830799. Codes above 999999 come
// back unchanged, so applying it twice does no harm, and zero or negative input gives 0.
int32_t ToBjCode(int32_t code) {
  if (code <= 0) return 0;
  if (IsBjCode(code) || code > 999999) return code;
  return code + 80000000;
}

// Text that is not a number ends up as code 0 and so gives "000000", not an empty string.
std::string ToBjCodeText(std::string_view text) { return FormatCode6(ToBjCode(CodeOfText(text))); }

// Adds an offset for each exchange so that the original code stays readable in the low digits:
// 490001 becomes 91490001 and 399001 becomes 92399001. DisplayCodeOfInt subtracts the same
// offsets, so the two must change together. Other codes give 0.
int32_t DerivedIndexCode(int32_t code) {
  if (IsShanghaiIndexCode(code)) return code + 91000000;
  if (IsShenzhenIndexCode(code)) return code + 92000000;
  return 0;
}

std::string DerivedIndexCodeText(std::string_view text) {
  const int32_t code = DerivedIndexCode(CodeOfText(text));
  return code == 0 ? std::string() : conv::IntToStr(code);
}

// Takes the market offset off again and shows the rest with at least six digits: 91490001 becomes
// "shlx490001" and 80830799 becomes "bj830799". Without the prefix the first gives just "490001",
// the same text as the plain index, so that form does not identify the code uniquely.
std::string DisplayCodeOfInt(int32_t code, bool with_prefix) {
  std::string_view prefix;
  if (InRange(code, 91000000, 91999999)) {
    prefix = "shlx";
    code -= 91000000;
  } else if (InRange(code, 92000000, 92999999)) {
    prefix = "szlx";
    code -= 92000000;
  } else if (IsBjCode(code)) {
    prefix = "bj";
    code -= 80000000;
  }
  std::string digits = FormatCode6(code);
  if (!with_prefix || prefix.empty()) return digits;
  std::string out(prefix);
  out += digits;
  return out;
}

std::string DisplayCodeText(std::string_view text, bool with_prefix) {
  if (text.empty()) return std::string();
  if (!IsPrefixedCode(text)) return DisplayCodeOfInt(CodeOfText(text), with_prefix);
  // A prefixed text is returned as it stands or without its first two characters; its digits are
  // neither parsed nor padded.
  return std::string(with_prefix ? text : StripCodePrefix(text));
}

// Chooses one of two indexes, or 0 for markets without one here. Whatever falls through every test
// gets 399001, including code 0, so BenchmarkIndexCodeText returns "399001" for text that is not a
// number.
int32_t BenchmarkIndexCode(int32_t code) {
  // This test must come first: these codes are all above 489999 and would otherwise be given
  // 490001 by the general rule below.
  if (IsHkCode(code) || IsBjCode(code) || IsDerivedIndexCode(code)) return 0;
  if (IsShanghaiACode(code) || IsShanghaiBCode(code)) return 490001;
  if (code > 489999 && !IsShenzhenACode(code) && !IsShenzhenBCode(code)) return 490001;
  return 399001;
}

std::string BenchmarkIndexCodeText(std::string_view text) {
  const int32_t code = BenchmarkIndexCode(CodeOfText(text));
  return code == 0 ? std::string() : conv::IntToStr(code);
}

// The kind is 1 for codes 688000 to 689999 and 2 for 300000 to 309999; all others have none.
std::optional<int> GetAfterHoursKind(int32_t code) {
  if (IsStarMarketCode(code)) return 1;
  if (IsChiNextCode(code)) return 2;
  return std::nullopt;
}

bool HasAfterHoursTrading(int32_t code) { return GetAfterHoursKind(code).has_value(); }
bool HasAfterHoursTradingText(std::string_view text) {
  return HasAfterHoursTrading(CodeOfText(text));
}

// Two decimals for A shares, Shenzhen B shares, Beijing codes and indexes, three for the rest,
// which includes Shanghai B shares and funds. Code 0 falls into the rest, so prefixed texts get
// three decimals through PriceFormatOfCodeText. The view points at a literal and stays valid.
std::string_view PriceFormatOfCode(int32_t code) {
  if (IsAShareCode(code) || IsShenzhenBCode(code) || IsBjCode(code) ||
      IsIndexCode(code, kIndexKindAll)) {
    return "%.2f";
  }
  return "%.3f";
}

std::string_view PriceFormatOfCodeText(std::string_view text) {
  return PriceFormatOfCode(CodeOfText(text));
}

// Returns the daily limit as a fraction of the base price, with 0 meaning that no limit is known.
// An empty name also gives 0, because the rules below depend on the name.
double PriceLimitRatio(int32_t code, std::string_view name) {
  // A name starting with "N" marks the first day of listing: no limit.
  if (name.empty() || name.front() == 'N') return 0;
  // Must precede the A-share branch: these codes are A shares too and would otherwise get 0.05 or
  // 0.1 depending on the name.
  if (IsStarMarketCode(code) || IsChiNextCode(code)) return 0.2;
  if (IsAShareCode(code) || IsBShareCode(code)) {
    if (HasStPrefix(name)) return 0.05;
    // The exchange's rule is on the GBK name: a lead byte of a double-byte
    // character in front means an ordinary (Chinese) name.
    const std::string gbk = Utf8ToGbk(name.substr(0, 4));
    // Four bytes are enough for any first UTF-8 character, and only the first converted byte is
    // read, so cutting a second character does not matter. A name that starts with an ASCII letter
    // and is not an ST name falls through to 0.
    if (!gbk.empty() && static_cast<uint8_t>(gbk.front()) >= 0x81) return 0.1;
    return 0;
  }
  if (IsBjStockCode(code)) return 0.3;
  return 0;
}

// Wider than the prefix test used for the price limit: it also accepts "PT" in front, the
// delisting word anywhere, or its first character at the end once blanks are trimmed. The size
// check before substr keeps the subtraction from wrapping on short names.
bool IsSpecialTreatmentName(std::string_view name) {
  if (HasStPrefix(name) || StartsWith(name, "PT")) return true;
  if (name.find("退市") != std::string_view::npos) return true;
  const std::string_view trimmed = Trim(name);
  constexpr std::string_view kTui = "退";
  return trimmed.size() >= kTui.size() && trimmed.substr(trimmed.size() - kTui.size()) == kTui;
}

bool IsBuySignalValue(int32_t value) { return value == kBuySignalValue; }
bool IsSellSignalValue(int32_t value) { return value == kSellSignalValue; }

// ---- units and prices ------------------------------------------------------

namespace {

// Plate, derived and Beijing indexes are not included, so their amounts and volumes go through the
// conversions as if they were ordinary securities.
bool IsIndexUnits(int32_t code) {
  return InRange(code, 490001, 499999) || InRange(code, 399000, 399999);
}
bool IsWarrantUnits(int32_t code) {
  return InRange(code, 580000, 581999) || InRange(code, 30000, 39999);
}

}  // namespace

double AmountToYuan(int32_t code, double amount) {
  if (IsIndexUnits(code)) return amount * 1000;  // thousands of yuan
  if (IsHkCode(code)) return amount * 100;       // hundreds
  return amount;
}

// Brings a raw volume to lots, where the divisor depends on the unit in which the code's volume is
// delivered. A volume of 1000 for 600000 gives 10 lots, and 50 for 123001 gives 5. Without a valid
// code the volume stays as it is.
double VolumeToLots(int32_t code, double volume) {
  if (code <= 0) return volume;
  // Shanghai convertibles, 110001 to 119999, lie inside the Shenzhen bond range tested next. They
  // have to be caught here or they would be divided by 10.
  if (IsIndexUnits(code) || IsWarrantUnits(code) || IsShConvertibleCode(code) || IsHkCode(code)) {
    return volume;
  }
  if (IsShenzhenBondCode(code)) return volume / 10;  // units of bonds
  return volume / 100;                               // shares
}

double VolumeToShares(int32_t code, double volume) {
  if (code <= 0) return volume;
  if (IsIndexUnits(code) || IsWarrantUnits(code)) return volume * 100;  // lots
  if (IsShConvertibleCode(code)) return volume * 10;                     // tens
  return volume;
}

// Amount and volume must both be raw values, since each is converted here. For 110059 a volume of
// 20 becomes 200 and an amount of 24000 stays, giving 120. A non-positive amount or volume gives 0
// instead of a division by zero.
double AveragePrice(int32_t code, double volume, double amount) {
  const double yuan = AmountToYuan(code, amount);
  const double shares = VolumeToShares(code, volume);
  if (yuan <= 0 || shares <= 0) return 0;
  return yuan / shares;
}

// Turns a price into whole thousandths, 12.345 into 12345; UnscaleBy1000 is the way back. Finer
// digits are lost in the rounding.
int64_t ScaleBy1000(double x) { return conv::Round(x * 1000); }
double UnscaleBy1000(int64_t n) { return static_cast<double>(n) / 1000; }
double HundredsToUnits(double x) { return x * 100; }

double PercentOf(double base, double value) { return base == 0 ? 0 : value / base * 100; }

double ChangePercent(double base, double value) {
  // A value of 0 is treated as no price, so the result is 0 rather than a fall of 100 percent.
  if (base == 0 || value == 0) return 0;
  return (value - base) / base * 100;
}

double ChangePercentOf(double base, double value) { return ChangePercent(base, value); }

double SpanPercent(double base, double low, double high) {
  if (base == 0 || low == 0 || high == 0) return 0;
  // The span is measured against the base, not the low: base 10, low 9.8 and high 10.3 give 5.
  return (high - low) / base * 100;
}

double RoundToDigits(double x, int digits) {
  const double factor = std::pow(10.0, digits);
  return static_cast<double>(conv::Round((x + 1e-10) / factor)) * factor;
}

// ---- formatting ------------------------------------------------------------

std::string FormatCode6(int32_t code) { return FormatInts("%.6d", {code}); }

std::string FormatYmdDash(int32_t ymd) {
  // Splits a packed date by division: for 20240305 the remainder 305 gives month 3 and day 5, and
  // the text is "2024-03-05".
  return FormatInts("%.4d-%.2d-%.2d", {ymd / 10000, ymd % 10000 / 100, ymd % 100});
}

std::string FormatMonthDay(int32_t ymd) {
  return FormatInts("%.2d/%.2d", {ymd % 10000 / 100, ymd % 100});
}

std::string FormatHourMinute(int32_t hms) {
  // The time is packed as hhmmss, so 93005 gives "09:30"; the seconds are dropped, not rounded.
  return FormatInts("%.2d:%.2d", {hms / 10000, hms % 10000 / 100});
}

std::string FormatFloatWith(std::string_view format, double x) {
  // An empty format means the general number text, not an empty result.
  if (format.empty()) return conv::FloatToStr(x);
  // "%.2f" and its kin (the list's prices and ratios) skip the general
  // parser and its argument list: the same digits.
  if (format.size() == 4 && format[0] == '%' && format[1] == '.' && format[2] >= '0' && format[2] <= '9' &&
      (format[3] == 'f' || format[3] == 'F')) {
    return conv::FormatFixed(x, format[2] - '0');
  }
  return conv::Format(format, {x});
}

namespace {

// N of a format "%.Nf" (or "%.NF") alone, which formats as FormatFixed(x, N);
// -1 for any other.
int FixedFormatDecimals(std::string_view format) {
  return format.size() == 4 && format[0] == '%' && format[1] == '.' && format[2] >= '0' && format[2] <= '9' &&
                 (format[3] | 0x20) == 'f'
             ? format[2] - '0'
             : -1;
}

}  // namespace

// Gives the number that the formatted text would show, so that sorting or comparing agrees with
// what is displayed. Formats other than the plain fixed ones are really formatted and parsed back,
// and text that does not parse gives 0.
double FormattedFloatNumber(std::string_view format, double x) {
  const int decimals = FixedFormatDecimals(format);
  return decimals >= 0 ? conv::FixedNumber(x, decimals) : conv::StrToFloatDef(FormatFloatWith(format, x), 0);
}

double ScaledValueNumber(std::string_view format, int64_t n) {
  // n / 1000 has at most 15 digits here, so the fixed text is n / 1000
  // rounded half away from zero to the decimals: its number is found in
  // whole numbers (a quotient of exact doubles reads as its decimal text).
  const int decimals = FixedFormatDecimals(format);
  constexpr int64_t kExact = 1000000000000000;  // 10^15
  // The bounds also keep the negation below from overflowing, since the smallest int64_t never
  // reaches it.
  if (decimals < 0 || n <= -kExact || n >= kExact) return FormattedFloatNumber(format, UnscaleBy1000(n));
  // The value has just three decimals, so at three or more there is nothing to round.
  if (decimals >= 3) return static_cast<double>(n) / 1000;
  static constexpr int64_t kPow10[4] = {1, 10, 100, 1000};
  const int64_t step = kPow10[3 - decimals];
  // Adding half a step to the magnitude before dividing rounds halves away from zero. With two
  // decimals the step is 10, so 12345 gives 1235 and then 12.35, and -12345 gives -12.35.
  const int64_t m = ((n < 0 ? -n : n) + step / 2) / step;
  // Without this, a small negative such as -4 at two decimals would return negative zero.
  if (m == 0) return 0;  // "0.00" whatever the sign
  const double v = static_cast<double>(m) / static_cast<double>(kPow10[decimals]);
  return n < 0 ? -v : v;
}

std::string FormatFloatOrDash(std::string_view format, double x) {
  // Zero, negative values and NaN all fail this comparison and show as dashes.
  return x > 0 ? FormatFloatWith(format, x) : std::string("---");
}

std::string FormatScaledValue(std::string_view format, int64_t n) {
  return FormatFloatWith(format, UnscaleBy1000(n));
}

std::string FormatScaledChange(std::string_view format, int64_t base, int64_t value) {
  // If either price is 0 there is nothing to compare, so a zero change is shown. Otherwise 10000
  // and 10500 give 500, which is 0.50.
  return FormatScaledValue(format, base == 0 || value == 0 ? 0 : value - base);
}

std::string FormatPercent(double x) { return conv::Format("%.2f%%", {x}); }
std::string FormatPercentOf(double base, double value) {
  return FormatPercent(PercentOf(base, value));
}
std::string FormatChangePercent(double base, double value) {
  return FormatPercent(ChangePercentOf(base, value));
}

// Mode 1 picks unit and precision itself and ignores the three formats; any other mode uses the
// format for the size range. Values are scaled before formatting, so the large format receives
// hundred millions and the medium one ten thousands.
std::string FormatAmount(int mode, double x, std::string_view large, std::string_view medium,
                         std::string_view small) {
  if (mode == 1) {
    if (x == 0) return "0";
    const double ax = std::fabs(x);
    std::string_view unit;
    double value = x;
    // Each unit starts at a tenth of its size or lower bound of use: 1e11 is already 0.1 of 1e12,
    // and 2.5e7 shows as 0.25 of the 1e8 unit. The tests must run from large to small.
    if (ax >= 1e11) {
      unit = "万亿";
      value = x / 1e12;
    } else if (ax >= 1e7) {
      unit = "亿";
      value = x / 1e8;
    } else if (ax >= 1000) {
      unit = "万";
      value = x / 1e4;
    }
    // Rounding comes before the choice of decimals so that a value just under a whole number
    // counts as whole: 99999999 becomes 1 in the 1e8 unit and is shown without decimals.
    value = RoundToDigits(value, -2);
    const double av = std::fabs(value);
    int decimals;
    if (value == std::trunc(value)) {
      decimals = 0;
    } else if (!unit.empty()) {
      // Larger numbers get fewer decimals: 0.25 keeps two, 1.23 shows as 1.2, and 12.35 shows as
      // 12. Values without a unit switch to no decimals only from 100 on.
      decimals = av < 1 ? 2 : (av >= 10 ? 0 : 1);
    } else {
      decimals = av < 10 ? 2 : (av >= 100 ? 0 : 1);
    }
    std::string text = conv::FormatFixed(value, decimals);
    if (decimals != 0) {
      // A value that shows no fraction at the chosen precision drops it.
      const double shown = conv::StrToFloatDef(text, value);
      // For example 1.02 with one decimal reads "1.0", so it is formatted again as "1".
      if (shown == std::trunc(shown)) text = conv::FormatFixed(value, 0);
    }
    text += unit;
    return text;
  }
  const double ax = std::fabs(x);
  // The limits are exclusive: exactly 1e8 still uses the medium format, and exactly 100000 the
  // small one.
  if (ax > 1e8) return FormatFloatWith(large, x / 1e8);
  if (ax > 100000) return FormatFloatWith(medium, x / 1e4);
  return FormatFloatWith(small, x);
}

std::string FormatAmountShort(int mode, double x) {
  return FormatAmount(mode, x, "%.2f亿", "%.0f万", "%.0f");
}

std::string FormatAmountFine(int mode, double x) {
  // Differs from FormatAmountShort only in the medium range, where 123456 shows 12.3 instead of
  // 12. In mode 1 both give the same text.
  return FormatAmount(mode, x, "%.2f亿", "%.1f万", "%.0f");
}

std::string FormatAmountShortOrDash(int mode, double x) {
  return x > 0 ? FormatAmountShort(mode, x) : std::string("---");
}

std::string FormatAmountFineOrDash(int mode, double x) {
  return x > 0 ? FormatAmountFine(mode, x) : std::string("---");
}

std::string FormatAmountOfCode(int32_t code, bool with_units, int mode, double amount) {
  const double yuan = AmountToYuan(code, amount);
  return with_units ? FormatAmountShort(mode, yuan) : conv::FloatToStr(yuan);
}

std::string FormatVolumeOfCode(int32_t code, bool with_units, int mode, double volume) {
  const double lots = VolumeToLots(code, volume);
  return with_units ? FormatAmountFine(mode, lots) : conv::FormatFixed(lots, 0);
}

std::string FormatVolumeOfCodeEx(int32_t code, bool with_units, int mode, int64_t volume) {
  const double lots = VolumeToLots(code, static_cast<double>(volume));
  // Units are used only above 10000 lots, and the fraction is cut first so that it cannot round
  // the shown amount up. Smaller volumes go on to the plain form below.
  if (with_units && lots > 10000) {
    return FormatAmountFine(mode, static_cast<double>(conv::Trunc(lots)));
  }
  int decimals = 0;
  if (IsStarMarketCode(code)) {
    // STAR market volumes are whole shares, so a lot may have hundredths.
    if (volume % 10 != 0) {
      decimals = 2;
    } else if (volume % 100 != 0) {
      decimals = 1;
    }
  }
  return conv::FormatFixed(lots, decimals);
}

// Computes the limit price from a base in thousandths and a signed ratio, positive for the upper
// limit and negative for the lower one. The result is rounded to hundredths before the caller's
// format is applied.
std::string FormatLimitPrice(int32_t code, std::string_view format, double ratio, int64_t base) {
  // Rounding noise of the float products must not count as a rounding step.
  constexpr double kEpsilon = 1e-7;
  const double p = UnscaleBy1000(base);
  const double exact = (1 + ratio) * p;
  double limit = RoundToDigits(exact, -2);
  // For Beijing stocks the limit may not go beyond the exact product, so rounding the wrong way is
  // taken back by one step. With base 10.02 and ratio 0.3 the product is 13.026, and 13.03 becomes
  // 13.02; with -0.3 it is 7.014, and 7.01 becomes 7.02.
  if (IsBjStockCode(code)) {
    if (ratio > 0 && limit > exact + kEpsilon) {
      limit = RoundToDigits(limit - 0.01, -2);
    } else if (ratio < 0 && limit < exact - kEpsilon) {
      limit = RoundToDigits(limit + 0.01, -2);
    }
  }
  // On very low prices the limit can round back to the base itself. It then moves one hundredth:
  // base 0.04 with ratio 0.1 gives 0.044, rounds to 0.04 and becomes 0.05. The lower limit stops
  // at 0, and a ratio of 0 leaves the price alone.
  if (std::fabs(limit - p) < kEpsilon) {
    if (ratio > 0) {
      limit = p + 0.01;
    } else if (ratio < 0) {
      limit = std::max(0.0, p - 0.01);
    }
  }
  return FormatFloatWith(format, limit);
}

// Reads five bytes as positions 1 to 5 and returns the highest position holding 'd', or the
// negated highest position holding a zero byte. The search for 'd' runs first, so a 'd' at 2 wins
// over a zero at 5. Fewer than five bytes, or no match, gives 0.
int LastDMarkLevel(std::span<const uint8_t> letters, int32_t value) {
  if (letters.size() < 5) return 0;
  auto at = [&](int position) { return letters[static_cast<size_t>(position - 1)]; };
  for (int position = 5; position >= 2; --position) {
    if (at(position) == 'd') return position;
  }
  // Position 1 also needs the value on the right side of 5000000, above for 'd' and below for
  // zero; exactly 5000000 satisfies neither.
  if (at(1) == 'd' && value > 5000000) return 1;
  for (int position = 5; position >= 2; --position) {
    if (at(position) == 0) return -position;
  }
  if (at(1) == 0 && value < 5000000) return -1;
  return 0;
}

// ---- dates and times -----------------------------------------------------------

int32_t DateToYmd(TDateTime dt) { return conv::DateToYmd(dt); }
std::string DateToYmdText(TDateTime dt) { return conv::FormatDateTime("yyyymmdd", dt); }
std::string DateToDashText(TDateTime dt) { return conv::FormatDateTime("yyyy-mm-dd", dt); }
int32_t TimeToHms(TDateTime dt) { return conv::TimeToHns(dt); }

// Combines a packed date and a packed time into one value. It gives nothing if both are zero or
// negative, or if either part cannot be encoded.
std::optional<TDateTime> YmdHmsToDateTime(int32_t ymd, int32_t hms) {
  if (ymd <= 0 && hms <= 0) return std::nullopt;
  const std::optional<TDateTime> date =
      conv::TryEncodeDate(ymd / 10000, ymd % 10000 / 100 % 13, ymd % 100 % 32);
  if (!date) return std::nullopt;
  const std::optional<TDateTime> time =
      conv::TryEncodeTime(hms / 10000, hms % 10000 / 100 % 61, hms % 100 % 61, 0);
  if (!time) return std::nullopt;
  return *date + *time;
}

TDateTime YmdToDateOr(int32_t ymd, TDateTime fallback) {
  if (ymd < 1) return fallback;
  return conv::YmdToDate(ymd).value_or(fallback);
}

int32_t SecondsOfDay(int32_t hms) {
  // For 93005 this is 9 * 3600 + 30 * 60 + 5 = 34205. Minutes and seconds fold at 61 as in
  // YmdHmsToDateTime, so both read a time alike.
  return hms / 10000 * 3600 + (hms % 10000 / 100 % 61) * 60 + hms % 100 % 61;
}

// Moves by step until the date is not a weekend day: with 1 a Saturday becomes Monday, with -1 a
// Sunday becomes Friday. Holidays are not considered. The loop limit ends the search for steps
// such as 0 or 7 that never leave the weekend.
TDateTime SkipToWeekday(TDateTime date, int step) {
  for (int i = 0; i < 7; ++i) {
    const int dow = conv::DayOfWeek(date);
    if (dow != 1 && dow != 7) break;
    date = conv::IncDay(date, step);
  }
  return date;
}

// ---- text and list helpers -----------------------------------------------------

char DetectDelimiter(std::string_view line) {
  const std::string_view rest = line.size() > 1 ? line.substr(1) : std::string_view();
  for (char c : {'\t', ',', ';', '|'}) {
    if (rest.find(c) != std::string_view::npos) return c;
  }
  return ' ';
}

// Fills a fixed-size field, padding the rest with zero bytes. Text that takes the whole field
// leaves no terminator, so the field must be read with its size, as FixedBufToStr does.
void StrToFixedBuf(std::string_view text, char* buffer, size_t size) {
  if (buffer == nullptr || size == 0) return;
  std::fill(buffer, buffer + size, '\0');
  size_t n = std::min(text.size(), size);
  // Step back over UTF-8 continuation bytes so no character is cut.
  if (n < text.size()) {
    while (n > 0 && (static_cast<uint8_t>(text[n]) & 0xC0) == 0x80) --n;
  }
  // For a six-byte text of two three-byte characters and a field of four, n has stepped back from
  // 4 to 3, so only the first character is copied.
  std::copy(text.data(), text.data() + n, buffer);
}

std::string FixedBufToStr(const char* buffer, size_t size) {
  if (buffer == nullptr) return std::string();
  std::string_view bytes(buffer, size);
  // Without a zero byte find returns npos, and substr then keeps the whole field.
  bytes = bytes.substr(0, bytes.find('\0'));
  return std::string(Trim(bytes));
}

namespace {

// Number of entries 0..high_index that exist in a span of count entries.
size_t EntriesUpTo(int high_index, size_t count) {
  if (high_index < 0) return 0;
  // The cast comes before the addition so that the largest int cannot overflow. The index is
  // inclusive, which is why one is added.
  return std::min(static_cast<size_t>(high_index) + 1, count);
}

}  // namespace

bool TextInTable(std::span<const std::string> table, int high_index, std::string_view text,
                 bool exact) {
  const size_t n = EntriesUpTo(high_index, table.size());
  for (size_t i = 0; i < n; ++i) {
    if (exact ? table[i] == text : SameText(table[i], text)) return true;
  }
  return false;
}

std::string JoinStrings(std::span<const std::string> texts, int high_index,
                        std::string_view separator) {
  const size_t n = EntriesUpTo(high_index, texts.size());
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    // Depends on the position, not on the text so far, so empty entries keep their separators and
    // the number of fields is preserved.
    if (i > 0) out += separator;
    out += texts[i];
  }
  return out;
}

std::string JoinStringList(std::span<const std::string> list, std::string_view separator) {
  // An empty list gives a high index of -1, which EntriesUpTo turns into no entries.
  return JoinStrings(list, static_cast<int>(list.size()) - 1, separator);
}

std::vector<std::string> CompactStrings(std::span<const std::string> texts, int high_index,
                                        bool skip_empty) {
  const size_t n = EntriesUpTo(high_index, texts.size());
  std::vector<std::string> out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    // Only zero-length entries are dropped; one made of blanks stays.
    if (skip_empty && texts[i].empty()) continue;
    out.push_back(texts[i]);
  }
  return out;
}

namespace {

bool LessText(const std::string& a, std::string_view b) { return CompareText(a, b) < 0; }

}  // namespace

// Inserts at the sorted place and returns the index. A text that is already there under SameText
// is not added again: the first spelling stays and its index is returned. An insertion shifts the
// entries behind it, so indexes obtained earlier may be out of date.
size_t SortedStringList::Add(std::string_view text) {
  auto it = std::lower_bound(items_.begin(), items_.end(), text, LessText);
  if (it != items_.end() && SameText(*it, text)) return static_cast<size_t>(it - items_.begin());
  it = items_.insert(it, std::string(text));
  return static_cast<size_t>(it - items_.begin());
}

int SortedStringList::IndexOf(std::string_view text) const {
  // The binary search needs the items in CompareText order, the order in which Add places them.
  auto it = std::lower_bound(items_.begin(), items_.end(), text, LessText);
  if (it != items_.end() && SameText(*it, text)) return static_cast<int>(it - items_.begin());
  return -1;
}

SortedStringList CreateSortedStringList() { return SortedStringList(); }

namespace {

// The trimmed entry at index, or nothing when index is outside the list.
std::optional<std::string_view> TrimmedAt(std::span<const std::string> list, int index) {
  if (index < 0 || static_cast<size_t>(index) >= list.size()) return std::nullopt;
  return Trim(list[static_cast<size_t>(index)]);
}

}  // namespace

int32_t ListIntAt(std::span<const std::string> list, int& index, bool advance) {
  const std::optional<std::string_view> text = TrimmedAt(list, index);
  // The index moves on even when it was outside the list, so a run of calls stays in step with the
  // field layout and missing trailing fields read as 0.
  if (advance) ++index;
  return text ? conv::StrToIntDef(*text, 0) : 0;
}

std::string ListTextAt(std::span<const std::string> list, int& index, bool advance) {
  const std::optional<std::string_view> text = TrimmedAt(list, index);
  if (advance) ++index;
  return text ? std::string(*text) : std::string();
}

// Looks up in two steps: index selects an entry of positions, and that entry selects the text.
// With positions 3 and 0, index 0 reads the fourth text. The default applies only when one of the
// steps is out of range; a text that is present but not a number gives 0.
int32_t ArrayIntAt(std::span<const std::string> texts, std::span<const int> positions, int32_t def,
                   bool advance, int& index) {
  int32_t result = def;
  if (index >= 0 && static_cast<size_t>(index) < positions.size()) {
    const std::optional<std::string_view> text =
        TrimmedAt(texts, positions[static_cast<size_t>(index)]);
    if (text) result = conv::StrToIntDef(*text, 0);
  }
  if (advance) ++index;
  return result;
}

int64_t Int64FromHalves(uint32_t low, int32_t high) {
  // The high half passes through uint32_t so that its sign is not extended before the shift. High
  // 1 and low 5 give 4294967301, and high -1 with all low bits set gives -1.
  return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | low);
}

// ---- program helpers -----------------------------------------------------------

// The version note CMake compiles into each program (section ".qa_version":
// "QAVERSN", a zero byte, four 16-bit parts little-endian). The updater
// reads it from the file; the program reads it where its file is mapped, so
// both see one version, also in a copy whose note was rewritten. Weak: a
// binary built without a note has none.
extern "C" __attribute__((weak)) const unsigned char qa_version_note[16];

std::optional<FileVersion> GetExeFileVersion() {
  const unsigned char* note = qa_version_note;
  // The weak symbol has a null address when no note is linked in, so that is tested before
  // reading. Eight bytes are compared because the literal's closing zero is part of the mark.
  if (note != nullptr && std::memcmp(note, "QAVERSN", 8) == 0) {
    // Joins two bytes with the lower one first: 0x02 followed by 0x01 gives 258.
    auto part = [note](int i) { return static_cast<int>(note[8 + 2 * i] | (note[9 + 2 * i] << 8)); };
    return FileVersion{part(0), part(1), part(2), part(3)};
  }
  // Without a valid note the version constants compiled into this file are used, so the result
  // always holds a value.
  return FileVersion{QA_VERSION_MAJOR, QA_VERSION_MINOR, QA_VERSION_RELEASE, QA_VERSION_BUILD};
}

bool IsWin9x() { return false; }

namespace {

// Splits a parameter line on blanks; double quotes group blanks into one
// argument and are removed.
std::vector<std::string> SplitParameters(std::string_view line) {
  std::vector<std::string> args;
  std::string current;
  bool in_quotes = false;
  bool have = false;
  for (char c : line) {
    if (c == '"') {
      in_quotes = !in_quotes;
      // A quote alone starts an argument, so a pair of quotes with nothing inside yields an empty
      // one. Quotes may also sit within a word: "b c"d becomes the single argument b cd.
      have = true;
    } else if ((c == ' ' || c == '\t') && !in_quotes) {
      if (have) args.push_back(std::move(current));
      // A moved-from string has no guaranteed content, so it is cleared before the next argument
      // is collected.
      current.clear();
      have = false;
    } else {
      current += c;
      have = true;
    }
  }
  if (have) args.push_back(std::move(current));
  return args;
}

bool IsUrl(std::string_view s) {
  return StartsWithText(s, "http://") || StartsWithText(s, "https://");
}

}  // namespace

// Returns whether the program or document could be started. An empty file name is refused first,
// which the call to front() below relies on.
bool RunProgram(std::string_view file, std::string_view parameters, intptr_t /*window*/) {
  if (file.empty()) return false;
  std::string path(file);
  if (!IsUrl(file) && path.front() != '/') {
    const std::string local = ProgramPath(file);
    // A relative name is replaced only if that file exists under the program path; otherwise it
    // goes on unchanged to StartProgram.
    if (FileExists(local)) path = local;
  }
  const std::vector<std::string> args = SplitParameters(parameters);
  // Without parameters a URL or a document (a file that is not executable)
  // opens with the desktop's handler, as the shell's "open" verb did.
  if (args.empty() &&
      (IsUrl(path) || (FileExists(path) && ::access(path.c_str(), X_OK) != 0))) {
    return OpenDocument(path);
  }
  return StartProgram(path, args) >= 0;
}

bool OpenDocument(std::string_view path, bool /*via_command*/) {
  // An empty path is refused before any handler is asked. The second parameter has no effect here.
  if (path.empty()) return false;
  return OpenDocument(std::string(path));
}

}  // namespace qa
