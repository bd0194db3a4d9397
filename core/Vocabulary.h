// The vocabulary of the program: the small integers by which it names kinds
// of data, signals, server calculations, boards and markets, each with a short
// code and a Chinese display name.
//
// Codes are the keys of settings, the folder names of per-stock files, parts
// of request texts and names shown in lists; display names are what windows
// show. A code table and its name table are parallel: one number gives both.
// Every table is fixed at build time and read-only, so any thread may use it.
// Texts are UTF-8. A number outside a table gives an empty text; a lookup by
// text that finds nothing gives an empty optional (or the documented default).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace qa {

// A fixed-size bit set stored as bytes, bit n in byte n / 8 at bit n % 8 (the
// layout of the stored and exchanged sets). Bits outside 0..Bits-1 are never
// set and test false.
template <int Bits>
class ByteBitSet {
 public:
  static constexpr int kBits = Bits;
  static constexpr size_t kBytes = (Bits + 7) / 8;

  constexpr void Include(int bit) {
    if (bit >= 0 && bit < Bits) bytes_[bit / 8] |= static_cast<uint8_t>(1u << (bit % 8));
  }
  constexpr void Exclude(int bit) {
    if (bit >= 0 && bit < Bits) bytes_[bit / 8] &= static_cast<uint8_t>(~(1u << (bit % 8)));
  }
  constexpr bool Contains(int bit) const {
    return bit >= 0 && bit < Bits && (bytes_[bit / 8] >> (bit % 8) & 1u) != 0;
  }
  constexpr bool IsEmpty() const {
    for (uint8_t b : bytes_) {
      if (b != 0) return false;
    }
    return true;
  }
  constexpr void Clear() { bytes_ = {}; }
  constexpr const std::array<uint8_t, kBytes>& Bytes() const { return bytes_; }
  constexpr std::array<uint8_t, kBytes>& Bytes() { return bytes_; }
  constexpr bool operator==(const ByteBitSet&) const = default;

 private:
  std::array<uint8_t, kBytes> bytes_{};
};

// ---- data kinds -------------------------------------------------------------
//
// A data kind (signed 8-bit, -1..79) names one kind of per-stock or market
// data: the section of a day record, the history-file extension and the folder
// under "STK\" (the code is the folder name), a stock's per-kind update range
// and the kind of a history request. -1 ("None") is a valid kind.
inline constexpr int kDataKindMin = -1;
inline constexpr int kDataKindMax = 79;
inline constexpr int kDataKindCount = kDataKindMax - kDataKindMin + 1;

bool IsDataKind(int kind);
std::string_view DataKindCode(int kind);  // "RX" for 1; empty outside -1..79
std::string_view DataKindName(int kind);  // "日线" for 1; empty outside -1..79
// By code, ASCII letter case ignored ("rx" finds 1).
std::optional<int> DataKindOfCode(std::string_view code);
// By display name, exact.
std::optional<int> DataKindOfName(std::string_view name);

// ---- signal kinds -------------------------------------------------------------
//
// The signal and stock-picking kinds of the DYWQ indicator system and of the
// server's stock searches. They key the signal settings, the signal requests
// and the result windows.
enum THLSignalType : uint8_t {
  stHigh = 0,
  stLow = 1,
  stBZT = 2,
  stHighLow = 3,
  stYSS_A = 4,
  stYSS_B = 5,
  stYSS_C = 6,
  stYSS_D = 7,
  stYSS_E = 8,
  stYSS_F = 9,
  stYSS_G = 10,
  stYSS_M = 11,
  stYSS_N = 12,
  stYSS_V = 13,
  stYSS_W = 14,
  stYSS_H = 15,
  stYSS_K = 16,
  stYSS_Q = 17,
  stYSS_Z = 18,
  stYSS_P = 19,
  stYSS_R = 20,
  stYSS_S = 21,
  stYSS_U = 22,
  stYSS_X = 23,
  stYSS_Y = 24,
  stYSS_Q1 = 25,
  stYSS_V1 = 26,
  stYSS_N1 = 27,
  stYSS_M1 = 28,
  stYSS_M2 = 29,
  stYSS_Q2 = 30,
  stYSS_T = 31,
  stYSS_T1 = 32,
  stYSS_T2 = 33,
  stYSS_T3 = 34,
  stYSS_L = 35,
  stYSS_L1 = 36,
  stYSS_L2 = 37,
  stYSS_L3 = 38,
  stYSS_L4 = 39,
  stYSS_L5 = 40,
  stYSS_L6 = 41,
  stYSS_L7 = 42,
  stYSS_T4 = 43,
  stQC = 44,
  stPZYG = 45,
  stYSS_T6 = 46,
  stFXTS = 47,
  stJHTS = 48,
  stDXCX = 49,
  stQSSS = 50,
  stJC = 51,
  stSMXH = 52,
  stSWXH = 53,
  stZNM = 54,
  stJJKQ = 55,
  stCSJY = 56,
  stHXMT = 57,
  stQLZY = 58,
  stWLCK = 59,
  stFRCS = 60,
  stYMDX = 61,
  stZZT = 62,
  stHBDF = 63,
  stFMTK = 64,
  stHKED = 65,
  stSPBW = 66,
  stZDN = 67,
  stSGYX = 68,
  stKZJY = 69,
  stYZQT = 70,
  stCJKJ = 71,
  stSS4 = 72,
  stCSZJ = 73,
  stSZDT = 74,
  stJDFJ = 75,
  stFYSS = 76,
  stJNZB = 77,
  stHNT = 78,
  stKJKC = 79,
  stFYSS_A = 80,
  stFYSS_B = 81,
  stFYSS_K = 82,
  stFYSS_M = 83,
  stFYSS_W = 84,
  stGSS_A = 85,
  stFYSS_WPlus = 86,
  stGSS_B = 87,
  stGSS_C = 88,
  stGSS_D = 89,
  stGSS_E = 90,
  stGSS_F = 91,
  stGSS_G = 92,
  stGSS_H = 93,
  stGSS_I = 94,
  stGSS_J = 95,
  stGSS_N = 96,
  stGSS_O = 97,
  stGSS_P = 98,
  stGSS_K = 99,
  stGSS_L = 100,
  stGSS_M = 101,
  stGSS_Q = 102,
  stGSS_T = 103,
  stGSS_W = 104,
  stGSS_X = 105,
  stGSS_Y = 106,
  stGSS_Z = 107,
  stGSS_APlus = 108,
  stNGSS_MPlus = 109,
  stGSS_MPlus = 110,
  stFYSS_QPlus = 111,
  stFYSS_VPlus = 112,
  stFYSS_KPlus = 113,
  stJJDB = 114,
  stNGSS_QPlus = 115,
  stNGSS_WPlus = 116,
  stNGSS_D = 117,
  stNGSS_X = 118,
  stNGSS_Y = 119,
  stNGSS_DPlus = 120,
  stNGSS_N = 121,
  stJYTS = 122,
  stNLTX = 123,
  stNLTX_B = 124,
  stNLTX_C = 125,
  stNLTX_V = 126,
  stBWSS = 127,
  stDXYX = 128,
  stBBCY = 129,
  stBWSS_LZ = 130,
  stYJJB_AQQ_XZTJ = 131,
  stCFQ = 132,
  stXJC = 133,
  stZDYXG = 134,
  stDDJG = 135,
  stYJJB_AQQ_DD = 136,
  stCKMM = 137,
  stLMD = 138,
  stAIJG = 139,
  stJJZF_NGGZ = 140,
  stYJJB_GPC_B = 141,
  stYJJB_AQQ_GDXZ = 142,
  stYJJB_AQQ_DDXZ = 143,
  stQC_A = 144,
  stQAAI = 145,
  stNLTX_D = 146,
  stJJGC = 147,
  stNLTX_H = 148,
  stYJJB_GPC_C = 149,
  stYJJB_GPC_A = 150,
  stNLTX_G = 151,
  stNLTX_E = 152,
  stNLTX_M = 153,
  stNLTX_Z = 154,
  stNLTX_Q = 155,
};
inline constexpr int kSignalTypeCount = 156;
// A list of signal kinds (a dynamic array of bytes).
using TSignalTypes_DYWQ_ZB = std::vector<THLSignalType>;
// A set of signal kinds: 160 bits, 20 bytes.
using SignalTypeSet = ByteBitSet<160>;

bool IsSignalType(int value);
std::string_view SignalTypeCode(int type);  // "FXTS" for 47; empty outside 0..155
std::string_view SignalTypeName(int type);  // "风险提示" for 47; empty outside 0..155
// By code, ASCII letter case ignored ("fxts" finds stFXTS).
std::optional<THLSignalType> SignalTypeOfCode(std::string_view code);
// By display name, ASCII letter case ignored ("DIDUB" finds stNLTX_B).
std::optional<THLSignalType> SignalTypeOfName(std::string_view name);
// The strategy-pool key of a signal kind of the branded-indicator group
// (54 -> 1, 55 -> 3, ... 129 -> 25); 0 for every other kind.
int32_t GetCLGPCStrategyKey(int type);

// ---- calculation-state kinds ----------------------------------------------------
//
// The calculations the server runs and whose state the calculation-state
// window shows. The code is the kind's key in the settings section "QAJSZT";
// a state record names its kind by display name.
inline constexpr int kCalcStateKindCount = 131;

std::string_view CalcStateKindCode(int kind);  // empty outside 0..130
std::string_view CalcStateKindName(int kind);  // empty outside 0..130
// By code (a settings key), ASCII letter case ignored.
std::optional<int> CalcStateKindOfCode(std::string_view code);
// By display name, exact (letter case counts); the first match.
std::optional<int> CalcStateKindOfName(std::string_view name);

// ---- board kinds ----------------------------------------------------------------
//
// Boards and markets chosen by name in plate definitions and stock filters.
// A stock belongs to a kind when the kind's code test holds for its integer
// code. Kind 0 ("无") and kind 13 ("中小企业") have no test and hold no stock.
inline constexpr int kBoardKindCount = 37;
// A set of board kinds: 40 bits, five bytes, bit n for kind n.
using BoardKindSet = ByteBitSet<40>;

std::string_view BoardKindName(int kind);  // empty outside 0..36
// By name, exact (no trimming, letter case counts); 0 when not in the table.
int BoardKindOfName(std::string_view name);
// True when `code` passes the test of board kind `kind`; false for kinds
// without a test and outside the table.
bool IsCodeInBoardKind(int kind, int32_t code);
// True when `code` belongs to any kind of the set; an empty set matches no code.
bool IsCodeInBoardKinds(const BoardKindSet& kinds, int32_t code);

// ---- market groups -----------------------------------------------------------------
//
// The groups by which codes are sorted into data folders and trading
// sessions: 0 SH_SZ, 1 KCB (STAR after-hours), 2 CYB (ChiNext after-hours),
// 3 BJ, 4 HK, 5 USA, 6 QQ (global indexes). The code is the market's
// sub-folder name and, for groups 4 to 6, a stock's kind text.
inline constexpr int kMarketGroupCount = 7;

std::string_view MarketGroupCode(int group);  // empty outside 0..6
// By code, ASCII letter case ignored.
std::optional<int> MarketGroupOfCode(std::string_view code);

// ---- boards of the other-market stock lists --------------------------------------
//
// The boards of the outside data library's stock lists: 0 未知 (no code),
// 1 NYSE ... 11 QT.
inline constexpr int kOtherBoardCount = 12;

std::string_view OtherBoardCode(int board);  // empty for 0 and outside 0..11
std::string_view OtherBoardName(int board);  // empty outside 0..11
// By code or display name, ASCII letter case ignored; an empty text finds nothing.
std::optional<int> OtherBoardOfText(std::string_view text);

// ---- square/circle marks -------------------------------------------------------------

enum TSignalType_SSXH : uint8_t { stmNONE = 0, stmFANG = 1, stmYUAN = 2 };
using TSignalTypes_SSXH = std::vector<TSignalType_SSXH>;

// ---- small tables -----------------------------------------------------------------------

// A code with its display name (or short mark).
struct VocabPair {
  std::string_view code;
  std::string_view name;
};

// Line keys of the meridian indicator: Z1..Z10, W1..W10, A, B, C.
extern const std::array<std::string_view, 23> kMeridianLineCodes;
// Opening-volume pane kinds.
extern const std::array<std::string_view, 3> kOpeningVolumeKinds;
// Call-auction pane captions (opening, closing).
extern const std::array<std::string_view, 2> kCallAuctionCaptions;
// Life/death marks of the signal windows.
extern const std::array<std::string_view, 3> kLifeDeathMarks;
// New life/death signals (signal labels and the ZXGLD cache).
extern const std::array<std::string_view, 3> kNewLifeDeathSignals;
// Day offsets of the meridian search windows (0 = the day itself).
extern const std::array<std::string_view, 4> kDayOffsetNames;
// Signal levels of the DYWQ profit window.
extern const std::array<std::string_view, 11> kSignalLevelNames;
// Date ranges of the intraday DYWQ high/low reply.
extern const std::array<VocabPair, 7> kDateRanges;
// Index of the date range whose code or name equals the text, ASCII letter
// case ignored.
std::optional<int> DateRangeOfText(std::string_view text);
// Trend conditions and comparisons of the custom meridian search.
extern const std::array<std::string_view, 6> kTrendConditions;
extern const std::array<std::string_view, 6> kComparisons;
// Stock events of the K-line marks: code = the one-character mark.
extern const std::array<VocabPair, 10> kStockEvents;
// Groups of the personal-settings exchange: five named groups, then the codes
// "Whitelist" and "Blacklist" (no names).
extern const std::array<std::string_view, 5> kSyncSettingGroupNames;
extern const std::array<std::string_view, 7> kSyncSettingGroupCodes;
// Ranges of the rise/fall statistics graph, limit-up first.
extern const std::array<std::string_view, 10> kRiseFallRanges;
// Buy/sell of the DYWQ signal window.
extern const std::array<std::string_view, 3> kBuySellNames;
// Popularity periods of the DYWQ popularity settings and pane.
extern const std::array<VocabPair, 4> kPopularityPeriods;
// Codes of the DYWQ hint items (display settings).
extern const std::array<std::string_view, 9> kDywqHintCodes;
// Codes of the DYWQ calculation types (signal calculation-type settings).
extern const std::array<std::string_view, 5> kDywqCalcTypeCodes;
// Kinds of the mid-term search window.
extern const std::array<std::string_view, 3> kMidTermSearchKinds;
// Flag texts of the text code lists.
extern const std::array<std::string_view, 2> kCodeListFlags;
// Kinds of the region-level stock-pool requests.
extern const std::array<std::string_view, 5> kStockPoolKinds;

// Formation idents of the eight-array signal: value, name, short name.
struct FormationIdent {
  int value;
  std::string_view name;
  std::string_view short_name;
};
extern const std::array<FormationIdent, 8> kFormationIdents;
// The name (or short name) of a formation value; empty for other values.
std::string_view FormationName(int value, bool short_name = false);

}  // namespace qa
