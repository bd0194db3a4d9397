// Stock codes, markets and the shared formatting routines.
//
// A stock code is a signed 32-bit integer. Shanghai and Shenzhen securities
// use their six exchange digits (Shanghai indexes are 490001-499999); other
// markets carry fixed offsets:
//   80000000-80999999  Beijing (six digits + 80000000; indexes 80899000-80899999)
//   91000000-91999999  derived series of a Shanghai index (index + 91000000)
//   92000000-92999999  derived series of a Shenzhen index (index + 92000000)
//   77000001-79999999  Hong Kong (main 77.., growth 78.., indexes 79..)
//   61000001-64999999  United States (indexes 61.., NYSE 62.., NASDAQ 63.., AMEX 64..)
//   50000001-50999999  global indexes
// A code text is the code formatted "%.6d"; codes served by the outside data
// library are written as a market prefix ("hk", "us", "QQ", ...) and a symbol.
//
// Market groups: 0 SH_SZ, 1 KCB, 2 CYB, 3 BJ, 4 HK, 5 USA, 6 QQ. Sets of
// groups are bit sets with bit value (1 << group).
//
// Volumes and amounts are stored in units that depend on the kind of security;
// AmountToYuan, VolumeToLots and VolumeToShares are the only conversions.
//
// Every function here is pure (no state) and may be called from any thread.
// Texts are UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Conventions.h"

namespace qa {

// ---- code tests (inclusive ranges) -----------------------------------------

bool IsShanghaiACode(int32_t code);        // 600000-699999
bool IsShanghaiBCode(int32_t code);        // 900000-937999
bool IsShanghaiFundCode(int32_t code);     // 500000-510999
bool IsShanghaiWarrantCode(int32_t code);  // 580000-581999
// 9000-199999; overlaps the Shenzhen fund and bond ranges on purpose: board
// tests rely on this exact range.
bool IsShanghaiBondCode(int32_t code);
bool IsShanghaiIndexCode(int32_t code);    // 490001-499999
bool IsShenzhenACode(int32_t code);        // 1-9999 except 1001-1199, or ChiNext
bool IsShenzhenBCode(int32_t code);        // 200000-209999
bool IsShenzhenFundCode(int32_t code);     // 150000-199999
bool IsShenzhenWarrantCode(int32_t code);  // 30000-39999
bool IsShenzhenBondCode(int32_t code);     // 100000-129999
bool IsShenzhenIndexCode(int32_t code);    // 399000-399999
bool IsChiNextCode(int32_t code);          // 300000-309999
bool IsStarCode(int32_t code);             // 688000-688999
bool IsStarCdrCode(int32_t code);          // 689000-689999
bool IsStarMarketCode(int32_t code);       // 688000-689999
bool IsConvertibleBondCode(int32_t code);  // 110001-119999 or 120001-129999
bool IsShConvertibleCode(int32_t code);    // 110001-119999
bool IsSzConvertibleCode(int32_t code);    // 120001-129999
bool IsAShareCode(int32_t code);
bool IsBShareCode(int32_t code);
bool IsFundCode(int32_t code);
bool IsWarrantCode(int32_t code);
bool IsExchangeIndexCode(int32_t code);
// 510000-513999, 515000-518999, 560000-563999, 588000-588999, 159000-159999
bool IsEtfCode(int32_t code);
bool IsOtherIndexCode(int32_t code);       // 395000-395999
bool IsPlateIndexCode(int32_t code);       // 880000-889999
bool IsIndex880005(int32_t code);
bool IsBenchmarkIndex(int32_t code);       // 490001 or 399001
bool IsBjCode(int32_t code);               // 80000000-80999999
bool IsBjIndexCode(int32_t code);          // 80899000-80899999
bool IsBjStockCode(int32_t code);          // Beijing but not an index
bool IsDerivedIndexCode(int32_t code);     // 91000000-92999999
bool IsHkCode(int32_t code);               // 77000001-79999999
bool IsUsCode(int32_t code);               // 61000001-64999999
bool IsGlobalIndexCode(int32_t code);      // 50000001-50999999
// Ranges left out of statistics and used to choose a reference index.
bool IsCode511000To579999(int32_t code);
bool IsCode582000To582999(int32_t code);
bool IsCode360000To398999(int32_t code);
bool IsCode938000To939999(int32_t code);
bool IsCode609000To609999(int32_t code);

// The integer of a code text (StrToIntDef with default 0).
int32_t CodeOfText(std::string_view text);

// Text variants: the test applied to CodeOfText(text).
bool IsShanghaiACodeText(std::string_view text);
bool IsShBShareCodeText(std::string_view text);  // IsShanghaiBCode
bool IsShanghaiIndexCodeText(std::string_view text);
bool IsShenzhenACodeText(std::string_view text);
bool IsShenzhenBCodeText(std::string_view text);
bool IsShenzhenIndexCodeText(std::string_view text);
bool IsChiNextCodeText(std::string_view text);
bool IsStarCodeText(std::string_view text);
bool IsStarMarketCodeText(std::string_view text);
bool IsAShareCodeText(std::string_view text);
bool IsBShareCodeText(std::string_view text);
bool IsFundCodeText(std::string_view text);
bool IsEtfCodeText(std::string_view text);
bool IsConvertibleBondCodeText(std::string_view text);
bool IsExchangeIndexCodeText(std::string_view text);
bool IsPlateIndexCodeText(std::string_view text);
bool IsBjCodeText(std::string_view text);
bool IsBjStockCodeText(std::string_view text);
bool IsHkCodeText(std::string_view text);
bool IsUsCodeText(std::string_view text);

// Index kinds of IsIndexCode / IsIndexCodeText (bit values).
constexpr int kIndexKindAll = 1;
constexpr int kIndexKindShanghai = 2;    // 490001-499999
constexpr int kIndexKindShenzhen = 4;    // 399000-399999
constexpr int kIndexKindBeijing = 8;     // 80899000-80899999
constexpr int kIndexKindPlate = 16;      // 880000-889999
constexpr int kIndexKindDerived = 32;    // 91000000-92999999
constexpr int kIndexKindOther = 64;      // 395000-395999
constexpr int kIndexKindHongKong = 128;  // 79000001-79999999
constexpr int kIndexKindUs = 256;        // prefixed "usDJIA", "usSPX", "usNDX"
constexpr int kIndexKindGlobal = 512;    // prefixed texts of market group 6

bool IsIndexCode(int32_t code, int kinds);
// Numeric texts as IsIndexCode; prefixed texts by their market group
// (6: every such text; 5: the three US index texts; 4: a symbol that is not a
// number or is "990001"). Other groups are not indexes.
bool IsIndexCodeText(std::string_view text, int kinds);

// ---- code texts and market groups -----------------------------------------

// Not empty and not the text of a non-negative integer.
bool IsPrefixedCode(std::string_view text);
// Prefixed, or the text of a positive integer.
bool IsValidCodeText(std::string_view text);
// The group of a market prefix ("sh", "sz", "bj", "hk", "us", "USA", "QQ",
// "QQZS", "zs"; letter case ignored); nothing for any other text.
std::optional<int> MarketGroupOfPrefix(std::string_view prefix);
// MarketGroupOfPrefix of the first two characters of a code text.
std::optional<int> MarketGroupOfCodeText(std::string_view text);
// The text from its third character ("" for shorter texts).
std::string_view StripCodePrefix(std::string_view text);
// The market group of a code text is in the set (bit value 1 << group).
bool IsMarketGroupInSet(std::string_view text, uint32_t set);
// Prefixed: as IsMarketGroupInSet. Numeric: set has 8 and IsBjCode, or 16 and IsHkCode.
bool IsKindOfCodeText(std::string_view text, uint32_t set);
// Set has 1 and IsAShareCode, or 8 and IsBjStockCode.
bool IsAOrBjStock(int32_t code, uint32_t set);
bool IsAOrBjStockText(std::string_view text, uint32_t set);

// 0 for codes <= 0; Beijing codes and values above 999999 unchanged; else
// code + 80000000.
int32_t ToBjCode(int32_t code);
std::string ToBjCodeText(std::string_view text);  // FormatCode6 of the result
// Shanghai index + 91000000, Shenzhen index + 92000000, else 0.
int32_t DerivedIndexCode(int32_t code);
// The decimal text of DerivedIndexCode(CodeOfText(text)); "" for 0.
std::string DerivedIndexCodeText(std::string_view text);
// "%.6d" of the exchange number; with_prefix adds "shlx", "szlx" or "bj" for
// derived Shanghai, derived Shenzhen and Beijing codes.
std::string DisplayCodeOfInt(int32_t code, bool with_prefix);
// Numeric texts as DisplayCodeOfInt; prefixed texts unchanged with_prefix,
// else without their prefix. An empty text stays empty.
std::string DisplayCodeText(std::string_view text, bool with_prefix);
// 0 for Hong Kong, Beijing and derived codes; 490001 for Shanghai A and B
// shares and codes above 489999 that are no Shenzhen A or B share; else 399001.
int32_t BenchmarkIndexCode(int32_t code);
std::string BenchmarkIndexCodeText(std::string_view text);  // "" for 0
// 1 for the STAR market, 2 for ChiNext, nothing for codes without an
// after-hours session.
std::optional<int> GetAfterHoursKind(int32_t code);
bool HasAfterHoursTrading(int32_t code);
bool HasAfterHoursTradingText(std::string_view text);

// "%.2f" for A shares, Shenzhen B shares, Beijing codes and indexes; "%.3f"
// otherwise. The view has static storage.
std::string_view PriceFormatOfCode(int32_t code);
std::string_view PriceFormatOfCodeText(std::string_view text);
// The daily price-limit ratio (0 = no limit) of a security with this name.
double PriceLimitRatio(int32_t code, std::string_view name);
// "ST", "*ST", "SST", "S*ST" or "PT" in front, "退市" anywhere, or "退" as
// the last character of the trimmed name.
bool IsSpecialTreatmentName(std::string_view name);
// Buy and sell values of the fifth value of a mid-term or short-term section.
constexpr int32_t kBuySignalValue = 1010101;
constexpr int32_t kSellSignalValue = 9010901;
bool IsBuySignalValue(int32_t value);
bool IsSellSignalValue(int32_t value);

// ---- units and prices -----------------------------------------------------

double AmountToYuan(int32_t code, double amount);
double VolumeToLots(int32_t code, double volume);
double VolumeToShares(int32_t code, double volume);
// Yuan per share; 0 unless both converted values are positive.
double AveragePrice(int32_t code, double volume, double amount);
int64_t ScaleBy1000(double x);  // x * 1000 rounded (half to even)
double UnscaleBy1000(int64_t n);
double HundredsToUnits(double x);

double PercentOf(double base, double value);      // 0 when base is 0
double ChangePercent(double base, double value);  // 0 when either is 0
double ChangePercentOf(double base, double value);
double SpanPercent(double base, double low, double high);  // 0 when any is 0
// Rounds x + 1e-10 to the decimal digit 10^digits (-2 = hundredths).
double RoundToDigits(double x, int digits);

// ---- formatting -----------------------------------------------------------

std::string FormatCode6(int32_t code);        // "%.6d"
std::string FormatYmdDash(int32_t ymd);       // "yyyy-mm-dd"
std::string FormatMonthDay(int32_t ymd);      // "mm/dd"
std::string FormatHourMinute(int32_t hms);    // "hh:nn" of hhnnss
// The Format pattern applied to x; the shortest general text when empty.
std::string FormatFloatWith(std::string_view format, double x);
// "---" when x is not positive.
std::string FormatFloatOrDash(std::string_view format, double x);
// The format applied to n / 1000.
std::string FormatScaledValue(std::string_view format, int64_t n);
// The number StrToFloatDef reads from FormatFloatWith(format, x): without
// the text for a fixed format ("%.2f"), through it for any other.
double FormattedFloatNumber(std::string_view format, double x);
// The same of FormatScaledValue(format, n).
double ScaledValueNumber(std::string_view format, int64_t n);
// FormatScaledValue of value - base, of 0 when either is 0.
std::string FormatScaledChange(std::string_view format, int64_t base, int64_t value);
std::string FormatPercent(double x);  // "%.2f%%"
std::string FormatPercentOf(double base, double value);
std::string FormatChangePercent(double base, double value);
// Mode 1 chooses the unit (万亿, 亿, 万) and the decimals itself; any other
// mode uses large above 1e8 (of x / 1e8), medium above 100000 (of x / 1e4),
// else small.
std::string FormatAmount(int mode, double x, std::string_view large, std::string_view medium,
                         std::string_view small);
std::string FormatAmountShort(int mode, double x);  // "%.2f亿", "%.0f万", "%.0f"
std::string FormatAmountFine(int mode, double x);   // "%.2f亿", "%.1f万", "%.0f"
std::string FormatAmountShortOrDash(int mode, double x);
std::string FormatAmountFineOrDash(int mode, double x);
// The stored amount in yuan; FormatAmountShort with units, else the shortest
// general text.
std::string FormatAmountOfCode(int32_t code, bool with_units, int mode, double amount);
// The stored volume in lots; FormatAmountFine with units, else "%.0f".
std::string FormatVolumeOfCode(int32_t code, bool with_units, int mode, double volume);
// As FormatVolumeOfCode, but only above 10000 lots with units, and STAR
// market volumes keep the hundredths of a lot they hold.
std::string FormatVolumeOfCodeEx(int32_t code, bool with_units, int mode, int64_t volume);
// The limit price of base (a price scaled by 1000) for a signed ratio
// (positive: upper limit, negative: lower), formatted.
std::string FormatLimitPrice(int32_t code, std::string_view format, double ratio, int64_t base);

// The signed level of the five status letters of a square/circle section
// ('d' marks a circle, 0 a square) and a mid-term or short-term value.
// Fewer than five letters give 0.
int LastDMarkLevel(std::span<const uint8_t> letters, int32_t value);

// ---- dates and times (market-time TDateTime) ---------------------------------

int32_t DateToYmd(TDateTime dt);
std::string DateToYmdText(TDateTime dt);   // "yyyymmdd"
std::string DateToDashText(TDateTime dt);  // "yyyy-mm-dd"
int32_t TimeToHms(TDateTime dt);
// Nothing when both are <= 0 or the parts form no valid date and time; the
// month, day, minute and second are taken modulo 13, 32, 61 and 61 so that a
// bad value fails instead of spilling into the next unit.
std::optional<TDateTime> YmdHmsToDateTime(int32_t ymd, int32_t hms);
TDateTime YmdToDateOr(int32_t ymd, TDateTime fallback);
int32_t SecondsOfDay(int32_t hms);
// Adds step days while the date is a Saturday or Sunday, at most 7 times.
TDateTime SkipToWeekday(TDateTime date, int step);

// ---- text and list helpers ------------------------------------------------

// Tab, ',', ';', '|' (the first found after the first character), else ' '.
char DetectDelimiter(std::string_view line);
// Zero-fills the buffer and copies at most size bytes of the text, never
// splitting a UTF-8 character.
void StrToFixedBuf(std::string_view text, char* buffer, size_t size);
// The bytes up to the first NUL, trimmed.
std::string FixedBufToStr(const char* buffer, size_t size);
// Entries 0..high_index (clamped to the table) contain the text.
bool TextInTable(std::span<const std::string> table, int high_index, std::string_view text,
                 bool exact);
std::string JoinStrings(std::span<const std::string> texts, int high_index,
                        std::string_view separator);
std::string JoinStringList(std::span<const std::string> list, std::string_view separator);
std::vector<std::string> CompactStrings(std::span<const std::string> texts, int high_index,
                                        bool skip_empty);

// A sorted list of texts that ignores ASCII letter case and duplicates.
class SortedStringList {
 public:
  // Adds the text unless an equal one (case ignored) is there; returns its index.
  size_t Add(std::string_view text);
  // Index of the text, or -1.
  int IndexOf(std::string_view text) const;
  bool Contains(std::string_view text) const { return IndexOf(text) >= 0; }
  size_t Count() const { return items_.size(); }
  const std::string& operator[](size_t i) const { return items_[i]; }
  const std::vector<std::string>& Items() const { return items_; }
  void Clear() { items_.clear(); }

 private:
  std::vector<std::string> items_;
};
SortedStringList CreateSortedStringList();

// The trimmed line at index as an integer (0 when missing) or text ("" when
// missing); the index moves on by one when advance is set.
int32_t ListIntAt(std::span<const std::string> list, int& index, bool advance);
std::string ListTextAt(std::span<const std::string> list, int& index, bool advance);
// The trimmed text at texts[positions[index]] as an integer, or def when the
// position (or the index) is beyond its array.
int32_t ArrayIntAt(std::span<const std::string> texts, std::span<const int> positions, int32_t def,
                   bool advance, int& index);
int64_t Int64FromHalves(uint32_t low, int32_t high);

// ---- program helpers ------------------------------------------------------

struct FileVersion {
  int major = 0;
  int minor = 0;
  int release = 0;
  int build = 0;
  bool operator==(const FileVersion&) const = default;
};
// The version the program was built with.
std::optional<FileVersion> GetExeFileVersion();
// Always false: there is no such system family here.
bool IsWin9x();
// Starts the file with the blank-separated parameters (double quotes group);
// a document or URL without parameters opens with the desktop's handler.
// window is accepted for callers and not used. False when nothing started.
bool RunProgram(std::string_view file, std::string_view parameters, intptr_t window = 0);
// Opens a document or URL; both ways (direct or through a command) go to the
// desktop's handler.
bool OpenDocument(std::string_view path, bool via_command);

}  // namespace qa
