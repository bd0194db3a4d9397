// The quote test server's own writers and readers of the market data bodies:
// the stock list, real-time records, ticks, day bars, minute bars, per-day
// signal values and margin codes, and the request bodies a client sends for
// them. Written from the wire tables, apart from the client's record types,
// so that a misreading on either side shows up as a disagreement in the
// end-to-end tests instead of cancelling out.
//
// All values are little-endian and packed. Every reader is bounds-checked:
// a count or length that reaches past the payload makes it return false.
// Plain functions; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/SampleStockList.h"
#include "tests/support/SyntheticQuotes.h"

namespace qa::test {

// Record body header: version, mode, record count, record size, extension
// length X (uint16 each), then X bytes of extension, then the records.
inline constexpr size_t kBodyHeaderSize = 2 + 2 + 2 + 2 + 2;
// Text body header: version, mode (uint16), byte count (uint32), record
// size 1, extension length Y (uint16 each), then Y bytes, then the text.
inline constexpr size_t kBodyHeaderExSize = 2 + 2 + 4 + 2 + 2;

inline constexpr size_t kStockListEntrySize = 4 + 8;  // code, GBK name
inline constexpr size_t kDayBarWireSize = 4 * 8 + 8 + 8;  // code, date, pc, open, close, high, low, carried; volume, amount
inline constexpr size_t kRealTimeWireSize = 4 + 8 + 5 * 4 + 10 * 8 + 6 * 8;
inline constexpr size_t kTickWireSize = 4 * 4 + 8 + 8 + 4 + 4;
inline constexpr size_t kMinuteBarWireSize = 4 * 7 + 8 + 8;              // without the code
inline constexpr size_t kCodedMinuteBarWireSize = 4 + kMinuteBarWireSize;  // code first
inline constexpr size_t kSignalWireSize = 4 + 1 + 3 + 4;                  // date, flag, pad, value
inline constexpr size_t kMarginCodeWireSize = 4;
// The request kind (the extension's one byte) that asks for the margin codes.
inline constexpr uint8_t kMarginKind = 49;
inline constexpr size_t kMinuteReplyHeader = 4 * 5;  // minutes, count, version, form, code
inline constexpr size_t kMinuteRequestSize = 4 * 6;
inline constexpr size_t kSignalRequestSize = kBodyHeaderSize + 1 + 4 + 4 + 4 + 2;
static_assert(kDayBarWireSize == 48 && kRealTimeWireSize == 160 && kTickWireSize == 40);
static_assert(kMinuteBarWireSize == 44 && kCodedMinuteBarWireSize == 48 && kSignalWireSize == 12);
static_assert(kSignalRequestSize == 25 && kMinuteRequestSize == 24);

// Body versions the server writes.
inline constexpr uint16_t kRealTimeBodyVersion = 4;
inline constexpr uint16_t kTickBodyVersion = 1;
inline constexpr uint16_t kHistoryBodyVersion = 4;
inline constexpr uint16_t kSignalBodyVersion = 3;
inline constexpr int32_t kMinuteBodyVersion = 2;
// Body modes.
inline constexpr uint16_t kModePushed = 0;
inline constexpr uint16_t kModeAnswer = 1;

// ---- generic bodies --------------------------------------------------------

// A record body of `count` records of record_size bytes each (records holds
// exactly count * record_size bytes).
std::string EncodeRecordBody(uint16_t version, uint16_t mode, uint16_t count, uint16_t record_size,
                             std::string_view extension, std::string_view records);

struct BodyView {
  uint16_t version = 0;
  uint16_t mode = 0;
  uint16_t count = 0;
  uint16_t record_size = 0;
  std::string_view extension;
  std::string_view records;  // count * record_size bytes
};
// False when the header, extension or records reach past the payload.
[[nodiscard]] bool DecodeRecordBody(std::string_view payload, BodyView& out);

struct TextBody {
  uint16_t version = 0;
  uint16_t mode = 0;
  std::string_view extension;
  std::string_view text;
};
// A text body with extension int32 1 (the form of the text requests).
std::string EncodeTextBody(uint16_t version, uint16_t mode, std::string_view text);
[[nodiscard]] bool DecodeTextBody(std::string_view payload, TextBody& out);
// The items of a comma-delimited list; an item in double quotes may hold
// commas, and a doubled quote inside it is one quote. Items are not trimmed.
std::vector<std::string> SplitDelimited(std::string_view text);
// The decimal integer of a text (blanks around it allowed); def otherwise.
int32_t ParseInt(std::string_view text, int32_t def = 0);

// ---- frame 130: stock list -------------------------------------------------
// int32 n, then n entries: code (int32), name (8 bytes GBK, zero-padded).
std::string EncodeStockListBody(std::span<const TSampleStock> stocks);
// Names come back in UTF-8; code_text is left empty.
[[nodiscard]] bool DecodeStockListBody(std::string_view payload, std::vector<TSampleStock>& out);

// ---- frames 18 and 206: real-time records ----------------------------------
// Record body, version 4; extension date (int32 yyyymmdd), time (int32 hhnnss).
std::string EncodeRealTimeBody(uint16_t mode, int32_t date, int32_t time,
                               std::span<const QuoteSnapshot> records);
[[nodiscard]] bool DecodeRealTimeBody(std::string_view payload, uint16_t& mode, int32_t& date,
                                      int32_t& time, std::vector<QuoteSnapshot>& out);

// ---- frames 19 and 21: ticks ------------------------------------------------
// Record body, version 1; extension: the tick kind byte.
std::string EncodeTickBody(uint16_t mode, uint8_t tick_kind, std::span<const QuoteTick> ticks);
[[nodiscard]] bool DecodeTickBody(std::string_view payload, uint8_t& tick_kind, std::vector<QuoteTick>& out);

// ---- frames 81 and 80: history ------------------------------------------------
// Record body, version 4; extension: the data kind byte. Kind 1 records are
// 48-byte day bars; any other kind is written with no records (size 0).
std::string EncodeHistoryBody(uint16_t mode, uint8_t kind, std::span<const QuoteBar> bars);
[[nodiscard]] bool DecodeHistoryBody(std::string_view payload, uint16_t& mode, uint8_t& kind,
                                     std::vector<QuoteBar>& out);

// ---- frame 180: signal values and margin codes ------------------------------
// Record body, version 3; extension: kind byte, then for kinds 9, 12 and 13
// the stock code (int32). Records: date, flag, 3 zero bytes, value (12
// bytes), or for kind 49 one code (4 bytes).
std::string EncodeSignalBody(uint16_t mode, uint8_t kind, int32_t code, std::span<const SignalValue> values);
std::string EncodeMarginBody(uint16_t mode, std::span<const int32_t> codes);
// An answer of a kind the server has no data for: kind byte only, no records.
std::string EncodeEmptySignalBody(uint16_t mode, uint8_t kind);
struct SignalBody {
  uint16_t mode = 0;
  uint8_t kind = 0;
  int32_t code = 0;  // kinds 9, 12, 13
  std::vector<SignalValue> values;  // kinds 9, 12, 13
  std::vector<int32_t> codes;       // kind 49
};
[[nodiscard]] bool DecodeSignalBody(std::string_view payload, SignalBody& out);

// ---- frame 136: minute bars ----------------------------------------------------
// No body header: minutes, count, version 2, form, code (int32 each), then
// 44-byte bars without code (code > 0), or 48-byte bars with their code first
// (code 0).
std::string EncodeMinuteBody(int32_t minutes, int32_t form, bool with_codes, int32_t code,
                             std::span<const QuoteBar> bars);
struct MinuteBody {
  int32_t minutes = 0;
  int32_t version = 0;
  int32_t form = 0;
  int32_t code = 0;
  std::vector<QuoteBar> bars;  // codes filled in for the one-stock form
};
[[nodiscard]] bool DecodeMinuteBody(std::string_view payload, MinuteBody& out);

// ---- frame 207: one past day's ticks ----------------------------------------------
// Record body, extension code, date, last date (int32 each); 25-byte records:
// time, price (int32), volume mantissa (uint32), amount (float32), bid, ask
// (int32), volume scale (uint8: volume = mantissa * 10^scale, scale 0..5).
// Volumes and amounts are the day's running totals.
inline constexpr size_t kPastTickWireSize = 4 * 6 + 1;
std::string EncodePastTickBody(uint16_t mode, int32_t code, int32_t date, int32_t last,
                               std::span<const QuoteTick> ticks);
// The request: record body with no records, extension code, first date,
// last date (int32 each) and days (uint16).
struct PastTickRequest {
  int32_t code = 0;
  int32_t first = 0;
  int32_t last = 0;
  uint16_t days = 0;
};
[[nodiscard]] bool DecodePastTickRequest(std::string_view payload, PastTickRequest& out);

// ---- request bodies ------------------------------------------------------------
struct SignalRequest {
  uint16_t version = 0;
  uint16_t mode = 0;
  uint8_t kind = 0;
  int32_t code = 0;
  int32_t first = 0;
  int32_t second = 0;
  int16_t third = 0;
};
// Record header (version 3, mode 1, no records, extension 15 bytes) and the
// extension: kind, code, first, second (int32), third (int16).
std::string EncodeSignalRequest(const SignalRequest& r);
[[nodiscard]] bool DecodeSignalRequest(std::string_view payload, SignalRequest& out);

struct MinuteRequest {
  int32_t minutes = 0;
  int32_t code = 0;
  int32_t first = 0;
  int32_t second = 0;
  int32_t version = kMinuteBodyVersion;
  int32_t form = 0;
};
std::string EncodeMinuteRequest(const MinuteRequest& r);
[[nodiscard]] bool DecodeMinuteRequest(std::string_view payload, MinuteRequest& out);

}  // namespace qa::test
