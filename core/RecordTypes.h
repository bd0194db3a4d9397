// Records held by the program's record lists (core/RecordList.h,
// core/SignalList.h) that no other unit defines yet.
//
// Plain records mirror their wire or file layout byte for byte: they are
// packed, every size is checked at compile time, and the record lists compare
// their key fields by byte offset. Fields whose meaning belongs to the unit
// that fills the record are kept as raw bytes (`data`, `rest`) until that unit
// names them; a list never looks into them. Packed fields must be read and
// written by value (no references or pointers to them).
//
// Records that hold owned texts or arrays ("managed") are ordinary C++ types
// without a size check; their lists compare them member by member.
//
// Plain values; no thread rules of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "core/StockType.h"

namespace qa {

class ByteReader;
class ByteWriter;
class TButton;  // platform/gfx/Buttons.h
class TLabel;   // platform/gfx/StdControls.h

#pragma pack(push, 1)

// News item of the market news list: id, 50 bytes of payload, date-time.
struct RStockInfos_XWZX {
  int32_t id;
  uint8_t data[50];
  double date_time;  // TDateTime, the sort key
  static constexpr size_t kSize = 4 + 50 + 8;
};

// News item of a stock: as RStockInfos_XWZX, then four more bytes.
struct RStockInfos_STKZX {
  int32_t id;
  uint8_t data[50];
  double date_time;
  uint8_t tail[4];
  static constexpr size_t kSize = 4 + 50 + 8 + 4;
};

struct RStockDatas_SCRQ {
  int32_t key;
  uint8_t data[12];
  static constexpr size_t kSize = 4 + 12;
};

// Short-term trend record: five int32, keyed by the first two.
struct RDataRecords_DX_QS {
  int32_t values[5];
  static constexpr size_t kSize = 5 * 4;
};

struct RDataRecords_KPL_3 {
  int32_t values[2];
  static constexpr size_t kSize = 2 * 4;
};

struct RDataRecords_GPZT_CS {
  int32_t code;
  int32_t value;  // the display order sorts on it, descending
  static constexpr size_t kSize = 4 + 4;
};

struct RDataRecords_STK_RX {
  int32_t key;
  uint8_t data[40];
  static constexpr size_t kSize = 4 + 40;
};

// Call-auction volumes of one stock on one date (".jhjj" files).
struct RDataRecords_JHJJ {
  int32_t code;
  int32_t date;
  int64_t open_volume;   // opening call auction
  int64_t close_volume;  // closing call auction
  static constexpr size_t kSize = 4 + 4 + 8 + 8;
  [[nodiscard]] bool DecodeFrom(ByteReader& r);
  void EncodeTo(ByteWriter& w) const;
};

struct RDataRecords_ZTB {
  int32_t key1;
  int32_t key2;
  uint8_t data[1000];
  static constexpr size_t kSize = 4 + 4 + 1000;
};

// Price distribution element: price (unsigned) and two volumes that add up
// when a price repeats.
struct RDataRecords_FJTJ {
  uint32_t price;
  int32_t volume1;
  int32_t volume2;
  static constexpr size_t kSize = 4 + 4 + 4;
};

struct RDataRecords_HQ_FST {
  uint8_t data[28];
  static constexpr size_t kSize = 28;
};

struct RDataRecords_CLGPC_XX {
  int32_t id;
  uint8_t data[74];
  static constexpr size_t kSize = 4 + 74;
};

struct RDataRecords_CLGPC_JZ {
  int32_t key;
  uint8_t data[8];
  static constexpr size_t kSize = 4 + 8;
};

// The key is the integer value of the eight code characters at 4.
struct RDataRecords_CLGPC_CG {
  int32_t value0;
  char code_text[8];
  uint8_t data[38];
  static constexpr size_t kSize = 4 + 8 + 38;
};

struct RDataRecords_CLGPC_JY {
  int32_t key1;
  int32_t key2;
  char code_text[8];
  uint8_t data1[10];
  uint8_t kind;  // offset 26
  uint8_t data2[24];
  static constexpr size_t kSize = 4 + 4 + 8 + 10 + 1 + 24;
};

struct RDataRecords_CLGPC_JZ_B {
  int32_t key;
  uint8_t data[20];
  static constexpr size_t kSize = 4 + 20;
};

// K-line mark of one stock (".kxbz" files). Texts are GBK, zero-padded.
struct RDataRecords_KXBZ {
  int32_t date;
  uint8_t kind;  // 0 ex-rights ... 9 floating shares changed
  uint8_t short_text[4];
  int32_t color;  // a Windows colour
  uint8_t title[30];
  uint8_t description[100];
  uint8_t reserved[50];  // kept as received
  static constexpr size_t kSize = 4 + 1 + 4 + 4 + 30 + 100 + 50;
  [[nodiscard]] bool DecodeFrom(ByteReader& r);
  void EncodeTo(ByteWriter& w) const;
};

struct RDataRecords_KXBZ_A {
  int32_t code;
  int32_t date;
  uint8_t kind;
  uint8_t data[188];
  static constexpr size_t kSize = 4 + 4 + 1 + 188;
};

struct RDataRecords_KXHX {
  uint8_t data[40];
  static constexpr size_t kSize = 40;
};

struct RDataRecords_TXXH_A {
  int32_t values[5];
  static constexpr size_t kSize = 5 * 4;
};

struct RDataRecords_TXXH_B {
  int32_t values[4];
  static constexpr size_t kSize = 4 * 4;
};


// Signal record of the credit and smart-pick lists (XYJG, ZNM).
struct RDataRecords_XYJG {
  int32_t code;
  uint8_t kind1;
  uint8_t kind2;
  int32_t time;  // offset 6, compared to keep the newer record
  uint8_t flag;
  int32_t date;  // offset 11, first key field
  static constexpr size_t kSize = 4 + 1 + 1 + 4 + 1 + 4;
};
// The wire layout: code, period, day count, time, profit period, date.
static_assert(RDataRecords_XYJG::kSize == 15);
struct RDataRecords_ZNM : RDataRecords_XYJG {};

struct RDataRecords_XYJG_SY {
  int32_t code;
  uint8_t kind1;
  uint8_t kind2;
  uint8_t flag;
  int32_t date;  // offset 7, first key field
  int32_t time;  // offset 11, compared to keep the newer record
  uint8_t data[20];
  static constexpr size_t kSize = 4 + 1 + 1 + 1 + 4 + 4 + 20;
};
// The wire layout: code, period, day count, profit period, buy date and
// time, then in `data` buy price, sell date, sell time, sell price (int32
// each) and the return rate (float).
static_assert(RDataRecords_XYJG_SY::kSize == 35 && sizeof(RDataRecords_XYJG_SY::data) == 4 * 4 + 4);

// One signal element of the life/death signal reply.
struct RDataRecords_SSXH {
  uint8_t slot;  // 0..14
  uint8_t kind;
  int32_t code;
  int32_t time;
  uint8_t extra;
  static constexpr size_t kSize = 1 + 1 + 4 + 4 + 1;
};

struct RSignalSlot {
  int32_t time;  // compared to keep the newer signal
  uint8_t kind;
  uint8_t extra;
};
inline constexpr size_t kSignalSlotSize = 4 + 1 + 1;
inline constexpr int kSignalSlotCount = 15;

// The life/death signals of one stock on one date, slot by slot.
struct RDataRecords_SSXH_B {
  int32_t date;
  int32_t code;
  RSignalSlot slots[kSignalSlotCount];
  static constexpr size_t kSize = 4 + 4 + kSignalSlotCount * kSignalSlotSize;
};

struct RDataRecords_PZYG {
  uint8_t kind;
  uint16_t number;  // offset 1
  uint8_t data[2];
  int32_t value;    // offset 5
  static constexpr size_t kSize = 1 + 2 + 2 + 4;
};

struct RDataRecords_PZYG_B {
  int32_t key1;
  int32_t key2;
  static constexpr size_t kSize = 4 + 4;
};

struct RDataRecords_SZXM {
  uint8_t data[5];
  static constexpr size_t kSize = 5;
};

// Market radar record.
struct RDataRecords_SCLD {
  double date_time;  // offset 0
  uint8_t kind;      // offset 8
  int32_t code;      // offset 9
  uint8_t data[16];
  static constexpr size_t kSize = 8 + 1 + 4 + 16;
};

struct RDataRecords_GPPX {
  int32_t code;
  float value;  // sorted descending
  static constexpr size_t kSize = 4 + 4;
};

struct RDataRecords_TGHD {
  int32_t key1;
  int32_t key2;
  static constexpr size_t kSize = 4 + 4;
};

struct RDataRecords_TS {
  int32_t key1;
  int32_t key2;
  uint8_t kind;
  static constexpr size_t kSize = 4 + 4 + 1;
};

struct RDataRecords_GJXF {
  int32_t key;
  uint8_t value;
  static constexpr size_t kSize = 4 + 1;
};

// The state record of one server calculation: the kind byte, five 32-bit
// values (the first is the list key) and a closing state byte. Which values a
// source fills is the source's business; the saved task state keeps value2
// and state.
struct RDataRecords_JSZT {
  uint8_t kind;   // offset 0
  uint8_t pad1[3];
  int32_t key;    // offset 4
  int32_t value2;
  int32_t value3;
  int32_t value4;
  int32_t value5;
  uint8_t state;  // offset 24
  uint8_t pad2[3];
  static constexpr size_t kSize = 1 + 3 + 5 * 4 + 1 + 3;
  bool operator==(const RDataRecords_JSZT&) const = default;
};

struct RDataRecords_DJGZ {
  int32_t key;
  int32_t count;  // adds up on equal keys
  static constexpr size_t kSize = 4 + 4;
};

struct RDataRecords_KDJ2_JZTJ {
  int32_t code;
  uint8_t data[22];
  static constexpr size_t kSize = 4 + 22;
};

// Meridian pick: code and two bytes.
struct RDataRecords_ZWX_XG_A {
  int32_t code;
  uint8_t kind1;
  uint8_t kind2;
  static constexpr size_t kSize = 4 + 1 + 1;
};

struct RDataRecords_ZWX_SSJG {
  uint8_t data[10];
  static constexpr size_t kSize = 10;
};

// DYWQ signal point (".gdd" files, "Qadywqal.dat").
struct RDataRecords_DYWQ_ZB_C {
  uint8_t signal_type;    // THLSignalType
  uint16_t signal_value;  // offset 1
  int32_t code;           // offset 3
  uint8_t period;         // offset 7, period code
  uint8_t days;           // offset 8, custom day count (period code 3)
  int32_t date;           // offset 9
  int32_t time;           // offset 13
  static constexpr size_t kSize = 1 + 2 + 4 + 1 + 1 + 4 + 4;
  [[nodiscard]] bool DecodeFrom(ByteReader& r);
  void EncodeTo(ByteWriter& w) const;
};

// DYWQ information text ("Qadywqxx.dat"): GBK, zero-padded.
struct RDataRecords_DYWQ_XX {
  uint8_t kind;     // offset 0, signal type
  uint16_t number;  // offset 1, entry number
  uint8_t data[400];
  static constexpr size_t kSize = 1 + 2 + 400;
  [[nodiscard]] bool DecodeFrom(ByteReader& r);
  void EncodeTo(ByteWriter& w) const;
};

// DYWQ high/low popularity of one date (".gddrq"): the stock total (0 marks a
// date without data), then high and low counts for DAY, DAY2, DAY3, MIN120.
struct RDataRecords_DYWQ_GDDRQ {
  int32_t date;
  uint16_t total;
  int16_t counts[8];
  static constexpr size_t kSize = 4 + 2 + 8 * 2;
  [[nodiscard]] bool DecodeFrom(ByteReader& r);
  void EncodeTo(ByteWriter& w) const;
};

// Popularity of one date (".zxrq", ".yjrq"): stock total (0 marks a date
// without data) and two counts.
struct RDataRecords_ZXRQ {
  int32_t date;
  uint16_t total;
  uint16_t first;
  uint16_t second;
  static constexpr size_t kSize = 4 + 2 + 2 + 2;
  [[nodiscard]] bool DecodeFrom(ByteReader& r);
  void EncodeTo(ByteWriter& w) const;
};

// DYWQ cycle hint (".zqts"): value and a GBK text, zero-padded.
struct RDataRecords_DYWQ_ZQTS {
  int32_t value;
  uint8_t text[200];
  static constexpr size_t kSize = 4 + 200;
  [[nodiscard]] bool DecodeFrom(ByteReader& r);
  void EncodeTo(ByteWriter& w) const;
};

#pragma pack(pop)

// Period-button entry of the signal result windows: a period (0 with day
// count -1 is the all-periods entry), its button and count label (owned by
// the buttons' parent control) and the count shown (-1: not counted). An
// in-memory entry: never stored or sent.
struct RDataRecords_ZQKJ {
  uint8_t period = 0;
  int32_t days = 0;      // N of a custom period, else 0
  TButton* button = nullptr;
  TLabel* label = nullptr;
  int32_t count = -1;
};

// One simulated-bar entry of a view: a day count (value) and a change in
// percent (amount); the double sits at 8 (natural alignment).
struct RDataRecords_MNSJ {
  int32_t value;
  int32_t reserved;
  double amount;
  static constexpr size_t kSize = 4 + 4 + 8;
  bool operator==(const RDataRecords_MNSJ&) const = default;
};

// Value histogram entry (natural alignment: 4 + 4 padding + 8 + 4 + 4 padding).
struct RDataRecords_ZWX_DLYSS_B {
  int32_t first_index;
  double value;
  int32_t count;
  static constexpr size_t kSize = 24;
};

// ---- Managed records (owned texts and arrays) ----

// Industry of a stock in the plate map.
struct RDataRecord_GPBK {
  int32_t code = 0;
  std::string industry;
};

// Hint mark of the intraday chart. `picture` is not owned (a shared picture
// of the signal tables).
struct RDataRecord_TXXH {
  int32_t date = 0;
  int32_t time = 0;
  std::string signal_code;  // third key field, compared byte-wise
  const void* picture = nullptr;
  std::string hint_text;
  bool show_box = false;
  uint32_t hint_color = 0;
  uint8_t place = 0;
  std::string title;
};

// Keep-in-memory entry: flag byte and stock code text.
struct RDataRecord_NCQL {
  uint8_t flag = 0;
  std::string code_text;  // compared case-insensitively
};

// Signal statistics row of the search tools.
struct RDataRecord_SSXH_PLTJ {
  int32_t code = 0;
  std::string name;
  int32_t life_count = 0;
};

struct RDataRecord_PZYG_A {
  int32_t code = 0;
  std::vector<RDataRecords_PZYG> records;
};

struct RDataRecord_SZXM_A {
  int32_t key = 0;
  std::vector<RDataRecords_SZXM> records;
};

// Signal label of a result window.
struct RDataRecord_JGXH {
  std::string group;
  std::string signal;
  uint8_t kind = 0;  // 1 long/buy, 2 short/sell, 3 neutral
};

// Own-stock radar alert.
struct RDataRecord_ZXGLD {
  int32_t time = 0;
  int32_t code = 0;
  std::string text;
  uint8_t period = 0;  // period code; 3 is the custom period
  int32_t days = 0;    // day count of a custom period
};

// Search group: kind, group value and the codes found.
struct RDataRecord_GPSSJG_A {
  uint8_t kind = 0;
  int32_t value = 0;
  std::vector<int32_t> codes;
};

struct RDataRecord_ZWX_XG_A_XS {
  int32_t key = 0;
  std::string text;
};

// DYWQ signal record of the whole-market signal lists.
struct RDataRecord_DYWQ_ZB {
  int32_t StockCode = 0;
  uint8_t DateType = 0;
  int32_t DateDays = 0;
  int32_t ReportDate = 0;
  int32_t ReportTime = 0;
  uint8_t SignalSign = 0;
  uint8_t SignalType = 1;
  int32_t SignalValue = 0;
  int32_t FirstTime = 0;
  int32_t SellDate = 0;
  int32_t SellTime = 0;
  std::string SellProfit;
  std::string TotalProfit;
  std::string DayProfit;
  uint8_t SignalTypeA = 1;
  int32_t SignalValueA = 0;
  std::string ShowSignalValue;
};

// DYWQ signal item of a known stock.
struct RDataRecord_DYWQ_ZB_A {
  int32_t ReportDate = 0;
  int32_t ReportTime = 0;
  uint8_t SignalSign = 0;
  int32_t SignalValue = 0;
  uint8_t SignalType = 1;
  int32_t SellDate = 0;
  int32_t SellTime = 0;
  uint8_t DateType = 0;
  int32_t DateDays = 0;
  std::string ShowSignalValue;
};

// Hint text of a DYWQ period hint.
struct RDataRecord_DYWQ_ZQTS_B {
  int32_t key = 0;
  std::string text;
};

// ---- Layout checks ----

#define QA_CHECK_LIST_RECORD(T, n)                                             \
  static_assert(sizeof(T) == (n) && sizeof(T) == T::kSize, #T " size");         \
  static_assert(std::is_trivially_copyable_v<T> && std::is_standard_layout_v<T>, \
                #T " must be a plain record")
QA_CHECK_LIST_RECORD(RStockInfos_XWZX, kXwzxRecordSize);
QA_CHECK_LIST_RECORD(RStockInfos_STKZX, kStkzxRecordSize);
QA_CHECK_LIST_RECORD(RStockDatas_SCRQ, kScrqRecordSize);
QA_CHECK_LIST_RECORD(RDataRecords_DX_QS, kDxQsRecordSize);
QA_CHECK_LIST_RECORD(RDataRecords_KPL_3, kKpl3RecordSize);
QA_CHECK_LIST_RECORD(RDataRecords_GPZT_CS, kGpztCsRecordSize);
QA_CHECK_LIST_RECORD(RDataRecords_STK_RX, kStkRxRecordSize);
QA_CHECK_LIST_RECORD(RDataRecords_JHJJ, kJhjjRecordSize);
QA_CHECK_LIST_RECORD(RDataRecords_ZTB, kZtbRecordSize);
QA_CHECK_LIST_RECORD(RDataRecords_FJTJ, kFjtjRecordSize);
QA_CHECK_LIST_RECORD(RDataRecords_HQ_FST, kHqFstRecordSize);
QA_CHECK_LIST_RECORD(RDataRecords_CLGPC_XX, kClgpcXxRecordSize);
QA_CHECK_LIST_RECORD(RDataRecords_CLGPC_JZ, kClgpcJzRecordSize);
QA_CHECK_LIST_RECORD(RDataRecords_CLGPC_CG, kClgpcCgRecordSize);
QA_CHECK_LIST_RECORD(RDataRecords_CLGPC_JY, kClgpcJyRecordSize);
QA_CHECK_LIST_RECORD(RDataRecords_CLGPC_JZ_B, kClgpcJzBRecordSize);
QA_CHECK_LIST_RECORD(RDataRecords_KXBZ, kKxbzRecordSize);
QA_CHECK_LIST_RECORD(RDataRecords_KXBZ_A, kKxbzARecordSize);
QA_CHECK_LIST_RECORD(RDataRecords_KXHX, kKxhxRecordSize);
QA_CHECK_LIST_RECORD(RDataRecords_TXXH_A, kTxxhARecordSize);
QA_CHECK_LIST_RECORD(RDataRecords_TXXH_B, kTxxhBRecordSize);
QA_CHECK_LIST_RECORD(RDataRecords_MNSJ, kMnsjRecordSize);
QA_CHECK_LIST_RECORD(RDataRecords_ZWX_DLYSS_B, kZwxDlyssBRecordSize);
QA_CHECK_LIST_RECORD(RDataRecords_XYJG, kXyjgRecordSize);
QA_CHECK_LIST_RECORD(RDataRecords_ZNM, kZnmRecordSize);
QA_CHECK_LIST_RECORD(RDataRecords_XYJG_SY, kXyjgSyRecordSize);
QA_CHECK_LIST_RECORD(RDataRecords_SSXH, kSsxhRecordSize);
QA_CHECK_LIST_RECORD(RDataRecords_SSXH_B, kSsxhBRecordSize);
QA_CHECK_LIST_RECORD(RDataRecords_PZYG, kPzygRecordSize);
QA_CHECK_LIST_RECORD(RDataRecords_PZYG_B, kPzygBRecordSize);
QA_CHECK_LIST_RECORD(RDataRecords_SZXM, kSzxmRecordSize);
QA_CHECK_LIST_RECORD(RDataRecords_SCLD, kScldRecordSize);
QA_CHECK_LIST_RECORD(RDataRecords_GPPX, kGppxRecordSize);
QA_CHECK_LIST_RECORD(RDataRecords_TGHD, kTghdRecordSize);
QA_CHECK_LIST_RECORD(RDataRecords_TS, kTsRecordSize);
QA_CHECK_LIST_RECORD(RDataRecords_GJXF, kGjxfRecordSize);
QA_CHECK_LIST_RECORD(RDataRecords_JSZT, kJsztRecordSize);
QA_CHECK_LIST_RECORD(RDataRecords_DJGZ, kDjgzRecordSize);
QA_CHECK_LIST_RECORD(RDataRecords_KDJ2_JZTJ, kKdj2JztjRecordSize);
QA_CHECK_LIST_RECORD(RDataRecords_ZWX_XG_A, kZwxXgARecordSize);
QA_CHECK_LIST_RECORD(RDataRecords_ZWX_SSJG, kZwxSsjgRecordSize);
QA_CHECK_LIST_RECORD(RDataRecords_DYWQ_ZB_C, kDywqZbCRecordSize);
QA_CHECK_LIST_RECORD(RDataRecords_DYWQ_XX, kDywqXxRecordSize);
QA_CHECK_LIST_RECORD(RDataRecords_DYWQ_GDDRQ, kDywqGddrqRecordSize);
QA_CHECK_LIST_RECORD(RDataRecords_ZXRQ, kZxrqRecordSize);
QA_CHECK_LIST_RECORD(RDataRecords_DYWQ_ZQTS, kDywqZqtsRecordSize);
#undef QA_CHECK_LIST_RECORD

static_assert(offsetof(RStockInfos_XWZX, date_time) == 54 && offsetof(RStockInfos_STKZX, date_time) == 54);
static_assert(offsetof(RDataRecords_CLGPC_CG, code_text) == 4);
static_assert(offsetof(RDataRecords_CLGPC_JY, code_text) == 8 && offsetof(RDataRecords_CLGPC_JY, kind) == 26);
static_assert(offsetof(RDataRecords_XYJG, time) == 6 && offsetof(RDataRecords_XYJG, date) == 11);
static_assert(offsetof(RDataRecords_XYJG_SY, date) == 7 && offsetof(RDataRecords_XYJG_SY, time) == 11);
static_assert(offsetof(RDataRecords_SSXH, code) == 2 && offsetof(RDataRecords_SSXH, time) == 6 &&
              offsetof(RDataRecords_SSXH, extra) == 10);
static_assert(sizeof(RSignalSlot) == kSignalSlotSize && offsetof(RDataRecords_SSXH_B, slots) == 8);
static_assert(offsetof(RDataRecords_PZYG, number) == 1 && offsetof(RDataRecords_PZYG, value) == 5);
static_assert(offsetof(RDataRecords_SCLD, kind) == 8 && offsetof(RDataRecords_SCLD, code) == 9);
static_assert(offsetof(RDataRecords_JSZT, key) == 4);
static_assert(offsetof(RDataRecords_MNSJ, amount) == 8);
static_assert(offsetof(RDataRecords_KXBZ, color) == 9 && offsetof(RDataRecords_KXBZ, title) == 13 &&
              offsetof(RDataRecords_KXBZ, description) == 43 && offsetof(RDataRecords_KXBZ, reserved) == 143);
static_assert(offsetof(RDataRecords_DYWQ_ZB_C, code) == 3 && offsetof(RDataRecords_DYWQ_ZB_C, date) == 9 &&
              offsetof(RDataRecords_DYWQ_ZB_C, time) == 13);
static_assert(offsetof(RDataRecords_DYWQ_GDDRQ, counts) == 6 && offsetof(RDataRecords_JHJJ, close_volume) == 16);
static_assert(offsetof(RDataRecords_ZWX_DLYSS_B, value) == 8 && offsetof(RDataRecords_ZWX_DLYSS_B, count) == 16);

}  // namespace qa
