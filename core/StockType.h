// Stock records: the 424-byte day record that holds everything the program
// knows about one bar of one stock, and the packed history and supplementary
// records whose data are merged into its sections.
//
// Layout rules shared by every record here: fields follow one another without
// gaps, integers are little-endian, codes are int32, dates int32 yyyymmdd,
// times int32 hhnnss, prices int32 in thousandths, volumes and amounts int64.
// The in-memory structs mirror the stored layout byte for byte (each size and
// the day record's offsets are checked at compile time), but files and wire
// always go through EncodeTo/DecodeFrom, never through the struct's memory.
// DecodeFrom needs the whole record: on short input it returns false, leaves
// the record untouched and fails the reader.
//
// Plain values; no thread rules of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace qa {

class ByteReader;
class ByteWriter;

// Data kinds that reach a day record (numbers of the data-kind table).
namespace day_kind {
inline constexpr int kRx = 1;     // base section (".org")
inline constexpr int kZx = 2;     // mid-term
inline constexpr int kDx = 3;     // short-term
inline constexpr int kFy = 4;     // square/circle
inline constexpr int kYjjb = 5;   // region level
inline constexpr int kGddd = 6;   // high/low day
inline constexpr int kZjlx = 8;   // fund flow
inline constexpr int kBztd = 9;   // eight-array day
inline constexpr int kGddw = 10;  // high/low week
inline constexpr int kGddm = 11;  // high/low month
inline constexpr int kBztw = 12;  // eight-array week
inline constexpr int kBztm = 13;  // eight-array month
inline constexpr int kRzrq = 48;  // margin trading
inline constexpr int kKpl = 64;   // opening volume
inline constexpr int kFjxx = 75;  // after-hours volume and amount
}  // namespace day_kind

// Source priority of a day-record section (the value of its source byte).
// Data of a lower priority never replace data of a higher one; see DayMerge.h.
enum TDataSource : uint8_t {
  kSourceNone = 0,      // nothing stored yet
  kSourceRealTime = 1,  // today's bar from the real-time quote; opening-volume reply
  kSourceLocal = 2,     // local files, block stores, day files, one-stock replies
  kSourceManual = 3,    // entered by hand
  kSourceServer = 4,    // server history replies for many stocks, BZT/RZRQ/KPL/level
};

// Index of each section's source byte inside RDataRecord_STK_DAY::source.
// The order is the stored one (fund flow comes after the eight-array slots
// here, although its section sits before them).
enum TSourceIndex : uint8_t {
  kSrcBase = 0,
  kSrcZx = 1,
  kSrcDx = 2,
  kSrcFy = 3,
  kSrcLevel = 4,
  kSrcGddDay = 5,
  kSrcGddWeek = 6,
  kSrcGddMonth = 7,
  kSrcBztDay = 8,
  kSrcBztWeek = 9,
  kSrcBztMonth = 10,
  kSrcZjlx = 11,
  kSrcRzrq = 12,
  kSrcKpl = 13,
};
inline constexpr size_t kSourceByteCount = 14;

// Index of a stock's "changed" flag per section; a flag is set when data of a
// priority above kSourceLocal enter the section. Sections without a flag
// (eight-array, margin, opening volume) use kNoChangedFlag.
enum TChangedFlag : int8_t {
  kNoChangedFlag = -1,
  kChangedBase = 0,
  kChangedZx = 1,
  kChangedDx = 2,
  kChangedFy = 3,
  kChangedLevel = 4,
  kChangedGddDay = 5,
  kChangedGddWeek = 6,
  kChangedGddMonth = 7,
  kChangedZjlx = 8,
};
inline constexpr int kChangedFlagCount = 9;

// Base section: previous close to amount, 40 bytes. Byte for byte the payload
// of RDataRecords_STK_ORG_K after its code and date.
struct RBaseSection {
  int32_t prev_close;
  int32_t open;
  int32_t close;
  int32_t high;
  int32_t low;
  int32_t carried;  // taken unchanged from the base record
  int64_t volume;
  int64_t amount;
  bool operator==(const RBaseSection&) const = default;
};
inline constexpr size_t kBaseSectionSize = 6 * 4 + 2 * 8;

// One eight-array slot of a day record.
struct RBztSlot {
  int32_t value;
  uint8_t first_mark;
  uint8_t second_mark;
  uint8_t reserved[2];
};
inline constexpr size_t kBztSlotSize = 4 + 1 + 1 + 2;

// Section widths of the day record.
inline constexpr size_t kZxSectionSize = 6 * 4;
inline constexpr size_t kDxSectionSize = 6 * 4;
inline constexpr size_t kFySectionSize = 5 + 2;  // five status letters, two level bytes
inline constexpr size_t kLevelSectionSize = 6 * 4;
inline constexpr size_t kGddSectionSize = 2 * 4;
inline constexpr size_t kZjlxSectionSize = 20 * 4;
inline constexpr size_t kRzrqSectionSize = 4 * 4;
inline constexpr size_t kKplSectionSize = 24;

// The day record of a stock, 424 bytes. The day list of a stock is sorted by
// key_date and holds each key date once.
struct RDataRecord_STK_DAY {
  int32_t code;
  int32_t key_date;  // yyyymmdd, or the minute key mmddhhnn of a minute bar
  int32_t date;      // calendar date; 0 means the same as key_date
  int32_t time;      // hhnnss, 0 for day bars
  RBaseSection base;
  int32_t zx[6];        // mid-term; values 2-4 are prices, value 5 the signal value
  int32_t dx[6];        // short-term, laid out like zx
  char fy_status[5];    // square/circle status letters
  int8_t fy_level[2];   // square/circle levels
  uint8_t reserved1;
  int32_t level[6];     // region level; the first two bytes of level[5] hold
                        // the signal calculation's two signed state bytes
  int32_t gdd_day[2];   // high/low day
  int32_t gdd_week[2];  // high/low week
  int32_t gdd_month[2]; // high/low month
  int32_t zjlx[20];     // fund flow, as received
  RBztSlot bzt_day;
  RBztSlot bzt_week;
  RBztSlot bzt_month;
  int32_t rzrq[4];      // margin trading
  uint8_t kpl[24];      // opening volume
  uint8_t source[kSourceByteCount];  // indexed by TSourceIndex
  uint8_t reserved2[18];
  int32_t dywq_value;   // written by the indicator library bridge
  uint8_t reserved3[4];
  double kdj[4];        // RSV, K, D, J working values
  double macd[3];       // DIF, DEA, bar working values
  int32_t calc_work[2]; // cleared before each signal calculation
  int64_t after_hours_volume;
  int64_t after_hours_amount;

  static constexpr size_t kSize = 424;
  [[nodiscard]] bool DecodeFrom(ByteReader& r);
  void EncodeTo(ByteWriter& w) const;
};

// Offsets of the day record's fields and sections, as arithmetic of widths.
inline constexpr size_t kDayOffsetCode = 0;
inline constexpr size_t kDayOffsetKeyDate = kDayOffsetCode + 4;
inline constexpr size_t kDayOffsetDate = kDayOffsetKeyDate + 4;
inline constexpr size_t kDayOffsetTime = kDayOffsetDate + 4;
inline constexpr size_t kDayOffsetBase = kDayOffsetTime + 4;
inline constexpr size_t kDayOffsetZx = kDayOffsetBase + kBaseSectionSize;
inline constexpr size_t kDayOffsetDx = kDayOffsetZx + kZxSectionSize;
inline constexpr size_t kDayOffsetFy = kDayOffsetDx + kDxSectionSize;
inline constexpr size_t kDayOffsetLevel = kDayOffsetFy + kFySectionSize + 1;  // 1 reserved
inline constexpr size_t kDayOffsetGddDay = kDayOffsetLevel + kLevelSectionSize;
inline constexpr size_t kDayOffsetGddWeek = kDayOffsetGddDay + kGddSectionSize;
inline constexpr size_t kDayOffsetGddMonth = kDayOffsetGddWeek + kGddSectionSize;
inline constexpr size_t kDayOffsetZjlx = kDayOffsetGddMonth + kGddSectionSize;
inline constexpr size_t kDayOffsetBztDay = kDayOffsetZjlx + kZjlxSectionSize;
inline constexpr size_t kDayOffsetBztWeek = kDayOffsetBztDay + kBztSlotSize;
inline constexpr size_t kDayOffsetBztMonth = kDayOffsetBztWeek + kBztSlotSize;
inline constexpr size_t kDayOffsetRzrq = kDayOffsetBztMonth + kBztSlotSize;
inline constexpr size_t kDayOffsetKpl = kDayOffsetRzrq + kRzrqSectionSize;
inline constexpr size_t kDayOffsetSource = kDayOffsetKpl + kKplSectionSize;
inline constexpr size_t kDayOffsetDywqValue = kDayOffsetSource + kSourceByteCount + 18;
inline constexpr size_t kDayOffsetKdj = kDayOffsetDywqValue + 4 + 4;
inline constexpr size_t kDayOffsetMacd = kDayOffsetKdj + 4 * 8;
inline constexpr size_t kDayOffsetCalcWork = kDayOffsetMacd + 3 * 8;
inline constexpr size_t kDayOffsetAfterHoursVolume = kDayOffsetCalcWork + 2 * 4;
inline constexpr size_t kDayOffsetAfterHoursAmount = kDayOffsetAfterHoursVolume + 8;
// The signal calculation's two state bytes, from the start of the region-level section.
inline constexpr size_t kLevelStateByteOffset = 5 * 4;

constexpr size_t DaySourceOffset(TSourceIndex index) { return kDayOffsetSource + index; }

// One section of the day record as the merge and the section clearing see it.
struct TDaySection {
  int kind;            // data kind
  uint16_t offset;     // from the start of the day record
  uint16_t size;       // bytes
  TSourceIndex source;
  TChangedFlag changed;
};
// The section that data kind `kind` fills: 1, 2, 3, 4, 5, 6, 8, 9, 10, 11,
// 12, 13, 48 and 64. nullptr for every other kind (75 has no source byte).
const TDaySection* DaySectionOfKind(int kind);

// Raw byte view of a day record (sections are compared and copied as bytes).
inline uint8_t* DayBytes(RDataRecord_STK_DAY& d) { return reinterpret_cast<uint8_t*>(&d); }
inline const uint8_t* DayBytes(const RDataRecord_STK_DAY& d) {
  return reinterpret_cast<const uint8_t*>(&d);
}

// A day list: heap day records in ascending order of key_date, each key date
// once. The list owns its records; pointers to records stay valid while
// others are inserted or removed.
using TDayList = std::vector<std::unique_ptr<RDataRecord_STK_DAY>>;

// The price section of bar i.
inline const RBaseSection& Base(const TDayList& bars, size_t i) { return bars[i]->base; }

// MaxKLineNumber: the largest visible-bar setting the chart views allow, and
// the bars a chart's data request asks at least.
inline constexpr int32_t kMaxKLineNumber = 300;

// ---- History record kinds (history files, block stores, history replies) ----
// Each begins with the stock code at 0 and the date at 4.

// Kind 1 (".org"): base section.
struct RDataRecords_STK_ORG_K {
  int32_t code;
  int32_t date;
  RBaseSection base;
  static constexpr size_t kSize = 4 + 4 + kBaseSectionSize;
  [[nodiscard]] bool DecodeFrom(ByteReader& r);
  void EncodeTo(ByteWriter& w) const;
};

// Kinds 2 (".zx"), 3 (".dx") and 5 (".l01"): six int32 values.
struct RSixValueRecord {
  int32_t code;
  int32_t date;
  int32_t values[6];
  static constexpr size_t kSize = 4 + 4 + 6 * 4;
  [[nodiscard]] bool DecodeFrom(ByteReader& r);
  void EncodeTo(ByteWriter& w) const;
};
struct RDataRecords_STK_ZX_K : RSixValueRecord {};
struct RDataRecords_STK_DX_K : RSixValueRecord {};
struct RDataRecords_STK_LEVEL_K : RSixValueRecord {};

// Kind 4 (".fy"): the seven square/circle bytes.
struct RDataRecords_STK_RSI_K {
  int32_t code;
  int32_t date;
  char status[5];
  int8_t level[2];
  uint8_t reserved;
  static constexpr size_t kSize = 4 + 4 + kFySectionSize + 1;
  [[nodiscard]] bool DecodeFrom(ByteReader& r);
  void EncodeTo(ByteWriter& w) const;
};

// Kinds 6 (".hl"), 10 (".hlw"), 11 (".hlm"): two high/low values.
struct RDataRecords_STK_DYWQ_GDD_K {
  int32_t code;
  int32_t date;
  int32_t values[2];
  static constexpr size_t kSize = 4 + 4 + 2 * 4;
  [[nodiscard]] bool DecodeFrom(ByteReader& r);
  void EncodeTo(ByteWriter& w) const;
};

// Kind 8 (".bs"): the 80 fund-flow bytes (twenty int32).
struct RDataRecords_STK_BS_K {
  int32_t code;
  int32_t date;
  int32_t values[20];
  static constexpr size_t kSize = 4 + 4 + kZjlxSectionSize;
  [[nodiscard]] bool DecodeFrom(ByteReader& r);
  void EncodeTo(ByteWriter& w) const;
};

// ---- Further records that reach the day record ----

// Eight-array element (kinds 9, 12, 13). No stock code.
struct RStockDatas_BZT {
  int32_t date;
  uint8_t mark;
  uint8_t reserved[3];
  int32_t value;
  static constexpr size_t kSize = 4 + 1 + 3 + 4;
  [[nodiscard]] bool DecodeFrom(ByteReader& r);
  void EncodeTo(ByteWriter& w) const;
};

// Margin-trading element (kind 48). No stock code.
struct RStockDatas_RZRQ {
  int32_t date;
  int32_t values[4];
  static constexpr size_t kSize = 4 + kRzrqSectionSize;
  [[nodiscard]] bool DecodeFrom(ByteReader& r);
  void EncodeTo(ByteWriter& w) const;
};

// Opening-volume element (kind 64).
struct RDataRecords_KPL {
  int32_t code;
  int32_t date;
  uint8_t data[24];
  static constexpr size_t kSize = 4 + 4 + kKplSectionSize;
  [[nodiscard]] bool DecodeFrom(ByteReader& r);
  void EncodeTo(ByteWriter& w) const;
};

// After-hours volume and amount (kind 75).
struct RDataRecords_STK_FJXX_A {
  int32_t code;
  int32_t date;
  int32_t time;  // the real-time path writes the reply time here
  int32_t reserved;
  int64_t volume;
  int64_t amount;
  static constexpr size_t kSize = 4 + 4 + 4 + 4 + 8 + 8;
  [[nodiscard]] bool DecodeFrom(ByteReader& r);
  void EncodeTo(ByteWriter& w) const;
};

// The two records below put int64 fields at offsets that are not multiples of
// eight, so their structs are packed; read their fields by value only.
#pragma pack(push, 1)
// Bar of the ".day" files of other markets. No stock code.
struct RDataRecords_STK_RX_WJ {
  int32_t date;
  int32_t open;
  int32_t high;
  int32_t low;
  int32_t close;
  int64_t volume;
  int64_t amount;
  int32_t prev_close;
  static constexpr size_t kSize = 5 * 4 + 8 + 8 + 4;
  [[nodiscard]] bool DecodeFrom(ByteReader& r);
  void EncodeTo(ByteWriter& w) const;
};

// Minute or day bar without a stock code.
struct RDataRecords_MIN_STK {
  int32_t date;
  int32_t time;
  int32_t prev_close;
  int32_t open;
  int32_t high;
  int32_t low;
  int32_t close;
  int64_t volume;
  int64_t amount;
  static constexpr size_t kSize = 7 * 4 + 8 + 8;
  [[nodiscard]] bool DecodeFrom(ByteReader& r);
  void EncodeTo(ByteWriter& w) const;
};
#pragma pack(pop)

// ---- Other record families whose layout is fixed here ----

// Record of "StockData.10f": code and the 72-byte block of basic values.
struct RDatarecords_F10 {
  int32_t code;
  uint8_t basic[72];
  static constexpr size_t kSize = 4 + 72;
  [[nodiscard]] bool DecodeFrom(ByteReader& r);
  void EncodeTo(ByteWriter& w) const;
};

// Ex-rights event.
struct RDataRecords_CQCX {
  int32_t code;
  int32_t date;
  int32_t close;
  int32_t next_date;
  int32_t next_prev_close;
  static constexpr size_t kSize = 5 * 4;
  [[nodiscard]] bool DecodeFrom(ByteReader& r);
  void EncodeTo(ByteWriter& w) const;
};

// Traffic-light values (stored as text lines; the binary form is the reply's).
struct RDataRecords_HLD {
  int32_t report_date;
  int32_t value1;
  int32_t value2;
  int32_t value3;
  static constexpr size_t kSize = 4 * 4;
  [[nodiscard]] bool DecodeFrom(ByteReader& r);
  void EncodeTo(ByteWriter& w) const;
};

// Settings-exchange record: zero-filled GBK texts of 30 bytes each.
struct RDataRecords_GXHSJTB_XMCS {
  char section[30];
  char key[30];
  char value[30];
  static constexpr size_t kSize = 3 * 30;
  [[nodiscard]] bool DecodeFrom(ByteReader& r);
  void EncodeTo(ByteWriter& w) const;
};

// Sizes of the shared record families whose fields are defined by the units
// that read and write them; each of those units gets a static_assert against
// its constant here.
inline constexpr size_t kGpdmRecordSize = 32;            // RDataRecord_GPDM / RDataRecords_GPDM
inline constexpr size_t kGpdmARecordSize = 12;           // RDataRecords_GPDM_A
inline constexpr size_t kStkRxRecordSize = 44;           // RDataRecords_STK_RX
inline constexpr size_t kRtARecordSize = 152;            // RDataRecord_RT_A
inline constexpr size_t kRtFjxxRecordSize = 40 * 4;      // RDataRecords_RT_FJXX
inline constexpr size_t kHqDataRecordSize = 40;          // THqDataRecordArray element
inline constexpr size_t kHqStkRecordSize = 25;           // RDataRecords_HQ_STK
inline constexpr size_t kStkXxRecordSize = 64;           // RDataRecord_STK_XX
inline constexpr size_t kDywqZbRecordSize = 64;          // RDataRecord_DYWQ_ZB
inline constexpr size_t kDywqZbARecordSize = 40;         // RDataRecord_DYWQ_ZB_A
inline constexpr size_t kDywqZbBRecordSize = 18;         // RDataRecords_DYWQ_ZB_B
inline constexpr size_t kDywqZbCRecordSize = 17;         // RDataRecords_DYWQ_ZB_C
inline constexpr size_t kDywqGddrqRecordSize = 22;       // RDataRecords_DYWQ_GDDRQ
inline constexpr size_t kDywqXxRecordSize = 403;         // RDataRecords_DYWQ_XX
inline constexpr size_t kDywqZqtsRecordSize = 204;       // RDataRecords_DYWQ_ZQTS
inline constexpr size_t kDywqZqtsBRecordSize = 8;        // RDataRecord_DYWQ_ZQTS_B
inline constexpr size_t kZxrqRecordSize = 10;            // RDataRecords_ZXRQ
inline constexpr size_t kScrqRecordSize = 16;            // RStockDatas_SCRQ
inline constexpr size_t kKpl3RecordSize = 8;             // RDataRecords_KPL_3
inline constexpr size_t kJhjjRecordSize = 24;            // RDataRecords_JHJJ
inline constexpr size_t kXyjgRecordSize = 15;            // RDataRecords_XYJG
inline constexpr size_t kXyjgSyRecordSize = 35;          // RDataRecords_XYJG_SY
inline constexpr size_t kZnmRecordSize = 15;             // RDataRecords_ZNM
inline constexpr size_t kSsxhRecordSize = 11;            // RDataRecords_SSXH
inline constexpr size_t kSsxhBRecordSize = 98;           // RDataRecords_SSXH_B
inline constexpr size_t kSsxhCRecordSize = 17;           // RDataRecords_SSXH_C
inline constexpr size_t kSsxhDzqRecordSize = 12;         // RDataRecords_SSXH_DZQ
inline constexpr size_t kPzygRecordSize = 9;             // RDataRecords_PZYG
inline constexpr size_t kPzygARecordSize = 8;            // RDataRecord_PZYG_A
inline constexpr size_t kYssPzRecordSize = 8;            // RStockDatas_YSS_PZ
inline constexpr size_t kSzxmARecordSize = 8;            // RDataRecord_SZXM_A
inline constexpr size_t kSzxmRecordSize = 5;             // RDataRecords_SZXM
inline constexpr size_t kJsztRecordSize = 28;            // RDataRecords_JSZT
inline constexpr size_t kJsztBjRecordSize = 24;          // RDataRecord_JSZT_BJ
inline constexpr size_t kClgpcXxRecordSize = 78;         // RDataRecords_CLGPC_XX
inline constexpr size_t kClgpcJzRecordSize = 12;         // RDataRecords_CLGPC_JZ
inline constexpr size_t kClgpcCgRecordSize = 50;         // RDataRecords_CLGPC_CG
inline constexpr size_t kClgpcJyRecordSize = 51;         // RDataRecords_CLGPC_JY
inline constexpr size_t kZtbRecordSize = 1008;           // RDataRecords_ZTB
inline constexpr size_t kKxbzRecordSize = 193;           // RDataRecords_KXBZ
inline constexpr size_t kKdj2JztjRecordSize = 26;        // RDataRecords_KDJ2_JZTJ
inline constexpr size_t kGxhsjtbZdxsRecordSize = 11;     // RDataRecords_GXHSJTB_ZDXS
inline constexpr size_t kGxhsjtbZxgRecordSize = 4;       // RDataRecords_GXHSJTB_ZXG
inline constexpr size_t kGxhsjtbZxbkRecordSize = 34;     // RDataRecords_GXHSJTB_ZXBK
inline constexpr size_t kMnsjRecordSize = 16;            // RDataRecords_MNSJ
inline constexpr size_t kFxtxRecordSize = 12;            // RDataRecord_FXTX
inline constexpr size_t kKxqjtjRecordSize = 36;          // RDataRecord_KXQJTJ
inline constexpr size_t kJgxhRecordSize = 12;            // RDataRecord_JGXH
inline constexpr size_t kGpztCsRecordSize = 8;           // RDataRecords_GPZT_CS
inline constexpr size_t kRegionLevelSignalSize = 5 * 4;  // TRegionLevelSignals element
inline constexpr size_t kFyStatsRecordSize = 28;         // TFyStats element
inline constexpr size_t kServerRecordSize = 152;         // TServerRecords element
inline constexpr size_t kFileDownloadMsgSize = 16;       // TFileDownloadMsg
inline constexpr size_t kXwzxRecordSize = 62;            // RStockInfos_XWZX
inline constexpr size_t kStkzxRecordSize = 66;           // RStockInfos_STKZX
inline constexpr size_t kDxQsRecordSize = 20;            // RDataRecords_DX_QS
inline constexpr size_t kFjtjRecordSize = 12;            // RDataRecords_FJTJ
inline constexpr size_t kHqFstRecordSize = 28;           // RDataRecords_HQ_FST
inline constexpr size_t kClgpcJzBRecordSize = 24;        // RDataRecords_CLGPC_JZ_B
inline constexpr size_t kKxbzARecordSize = 197;          // RDataRecords_KXBZ_A
inline constexpr size_t kKxhxRecordSize = 40;            // RDataRecords_KXHX
inline constexpr size_t kTxxhARecordSize = 20;           // RDataRecords_TXXH_A
inline constexpr size_t kTxxhBRecordSize = 16;           // RDataRecords_TXXH_B
inline constexpr size_t kZwxDlyssBRecordSize = 24;       // RDataRecords_ZWX_DLYSS_B
inline constexpr size_t kPzygBRecordSize = 8;            // RDataRecords_PZYG_B
inline constexpr size_t kScldRecordSize = 29;            // RDataRecords_SCLD
inline constexpr size_t kGppxRecordSize = 8;             // RDataRecords_GPPX
inline constexpr size_t kTghdRecordSize = 8;             // RDataRecords_TGHD
inline constexpr size_t kTsRecordSize = 9;               // RDataRecords_TS
inline constexpr size_t kGjxfRecordSize = 5;             // RDataRecords_GJXF
inline constexpr size_t kDjgzRecordSize = 8;             // RDataRecords_DJGZ
inline constexpr size_t kZwxXgARecordSize = 6;           // RDataRecords_ZWX_XG_A
inline constexpr size_t kZwxSsjgRecordSize = 10;         // RDataRecords_ZWX_SSJG

// ---- Conversions ----

// A base record of `code` from a ".day" bar (carried value 0).
RDataRecords_STK_ORG_K RxWjToOrgRecord(int32_t code, const RDataRecords_STK_RX_WJ& bar);
// A zero-filled day record of `code`: key date and date both the bar's date,
// its time, prices, volume and amount. Source bytes stay 0.
void MinStkToDayRecord(int32_t code, const RDataRecords_MIN_STK& bar, RDataRecord_STK_DAY& out);

// ---- Layout checks ----

#define QA_CHECK_RECORD(T, n)                                                  \
  static_assert(sizeof(T) == (n) && sizeof(T) == T::kSize, #T " size");         \
  static_assert(std::is_trivially_copyable_v<T> && std::is_standard_layout_v<T>, \
                #T " must be a plain record")
QA_CHECK_RECORD(RDataRecord_STK_DAY, 424);
QA_CHECK_RECORD(RDataRecords_STK_ORG_K, 48);
QA_CHECK_RECORD(RDataRecords_STK_ZX_K, 32);
QA_CHECK_RECORD(RDataRecords_STK_DX_K, 32);
QA_CHECK_RECORD(RDataRecords_STK_RSI_K, 16);
QA_CHECK_RECORD(RDataRecords_STK_LEVEL_K, 32);
QA_CHECK_RECORD(RDataRecords_STK_DYWQ_GDD_K, 16);
QA_CHECK_RECORD(RDataRecords_STK_BS_K, 88);
QA_CHECK_RECORD(RStockDatas_BZT, 12);
QA_CHECK_RECORD(RStockDatas_RZRQ, 20);
QA_CHECK_RECORD(RDataRecords_KPL, 32);
QA_CHECK_RECORD(RDataRecords_STK_FJXX_A, 32);
QA_CHECK_RECORD(RDataRecords_STK_RX_WJ, 40);
QA_CHECK_RECORD(RDataRecords_MIN_STK, 44);
QA_CHECK_RECORD(RDatarecords_F10, 76);
QA_CHECK_RECORD(RDataRecords_CQCX, 20);
QA_CHECK_RECORD(RDataRecords_HLD, 16);
QA_CHECK_RECORD(RDataRecords_GXHSJTB_XMCS, 90);
#undef QA_CHECK_RECORD
static_assert(sizeof(RBaseSection) == kBaseSectionSize && sizeof(RBztSlot) == kBztSlotSize);
static_assert(kDayOffsetAfterHoursAmount + 8 == RDataRecord_STK_DAY::kSize);

static_assert(offsetof(RDataRecord_STK_DAY, code) == 0);
static_assert(offsetof(RDataRecord_STK_DAY, key_date) == kDayOffsetKeyDate && kDayOffsetKeyDate == 4);
static_assert(offsetof(RDataRecord_STK_DAY, date) == kDayOffsetDate && kDayOffsetDate == 8);
static_assert(offsetof(RDataRecord_STK_DAY, time) == kDayOffsetTime && kDayOffsetTime == 12);
static_assert(offsetof(RDataRecord_STK_DAY, base) == kDayOffsetBase && kDayOffsetBase == 16);
static_assert(offsetof(RDataRecord_STK_DAY, zx) == kDayOffsetZx && kDayOffsetZx == 56);
static_assert(offsetof(RDataRecord_STK_DAY, dx) == kDayOffsetDx && kDayOffsetDx == 80);
static_assert(offsetof(RDataRecord_STK_DAY, fy_status) == kDayOffsetFy && kDayOffsetFy == 104);
static_assert(offsetof(RDataRecord_STK_DAY, fy_level) == kDayOffsetFy + 5);
static_assert(offsetof(RDataRecord_STK_DAY, level) == kDayOffsetLevel && kDayOffsetLevel == 112);
static_assert(offsetof(RDataRecord_STK_DAY, gdd_day) == kDayOffsetGddDay && kDayOffsetGddDay == 136);
static_assert(offsetof(RDataRecord_STK_DAY, gdd_week) == kDayOffsetGddWeek && kDayOffsetGddWeek == 144);
static_assert(offsetof(RDataRecord_STK_DAY, gdd_month) == kDayOffsetGddMonth && kDayOffsetGddMonth == 152);
static_assert(offsetof(RDataRecord_STK_DAY, zjlx) == kDayOffsetZjlx && kDayOffsetZjlx == 160);
static_assert(offsetof(RDataRecord_STK_DAY, bzt_day) == kDayOffsetBztDay && kDayOffsetBztDay == 240);
static_assert(offsetof(RDataRecord_STK_DAY, bzt_week) == kDayOffsetBztWeek && kDayOffsetBztWeek == 248);
static_assert(offsetof(RDataRecord_STK_DAY, bzt_month) == kDayOffsetBztMonth && kDayOffsetBztMonth == 256);
static_assert(offsetof(RDataRecord_STK_DAY, rzrq) == kDayOffsetRzrq && kDayOffsetRzrq == 264);
static_assert(offsetof(RDataRecord_STK_DAY, kpl) == kDayOffsetKpl && kDayOffsetKpl == 280);
static_assert(offsetof(RDataRecord_STK_DAY, source) == kDayOffsetSource && kDayOffsetSource == 304);
static_assert(offsetof(RDataRecord_STK_DAY, reserved2) == kDayOffsetSource + kSourceByteCount);
static_assert(offsetof(RDataRecord_STK_DAY, dywq_value) == kDayOffsetDywqValue && kDayOffsetDywqValue == 336);
static_assert(offsetof(RDataRecord_STK_DAY, kdj) == kDayOffsetKdj && kDayOffsetKdj == 344);
static_assert(offsetof(RDataRecord_STK_DAY, macd) == kDayOffsetMacd && kDayOffsetMacd == 376);
static_assert(offsetof(RDataRecord_STK_DAY, calc_work) == kDayOffsetCalcWork && kDayOffsetCalcWork == 400);
static_assert(offsetof(RDataRecord_STK_DAY, after_hours_volume) == kDayOffsetAfterHoursVolume &&
              kDayOffsetAfterHoursVolume == 408);
static_assert(offsetof(RDataRecord_STK_DAY, after_hours_amount) == kDayOffsetAfterHoursAmount &&
              kDayOffsetAfterHoursAmount == 416);
static_assert(DaySourceOffset(kSrcBase) == 304 && DaySourceOffset(kSrcZx) == 305 &&
              DaySourceOffset(kSrcDx) == 306 && DaySourceOffset(kSrcFy) == 307 &&
              DaySourceOffset(kSrcLevel) == 308 && DaySourceOffset(kSrcGddDay) == 309 &&
              DaySourceOffset(kSrcGddWeek) == 310 && DaySourceOffset(kSrcGddMonth) == 311 &&
              DaySourceOffset(kSrcBztDay) == 312 && DaySourceOffset(kSrcBztWeek) == 313 &&
              DaySourceOffset(kSrcBztMonth) == 314 && DaySourceOffset(kSrcZjlx) == 315 &&
              DaySourceOffset(kSrcRzrq) == 316 && DaySourceOffset(kSrcKpl) == 317 &&
              kSrcKpl + 1 == kSourceByteCount);
static_assert(offsetof(RDataRecords_STK_ORG_K, base) == 8);
static_assert(offsetof(RDataRecords_STK_RSI_K, status) == 8 &&
              offsetof(RDataRecords_STK_RSI_K, reserved) == 15);
static_assert(offsetof(RStockDatas_BZT, mark) == 4 && offsetof(RStockDatas_BZT, value) == 8);
static_assert(offsetof(RDataRecords_STK_FJXX_A, volume) == 16 &&
              offsetof(RDataRecords_STK_FJXX_A, amount) == 24);
static_assert(offsetof(RDataRecords_STK_RX_WJ, volume) == 20 &&
              offsetof(RDataRecords_STK_RX_WJ, prev_close) == 36);
static_assert(offsetof(RDataRecords_MIN_STK, close) == 24 && offsetof(RDataRecords_MIN_STK, volume) == 28 &&
              offsetof(RDataRecords_MIN_STK, amount) == 36);

}  // namespace qa
