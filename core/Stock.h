// TStock: one security as the whole program sees it: code, name and search
// initials, the basic (F10) values, the update state of each data kind, and
// the stock's day records.
//
// Ownership: the stock manager creates and owns every stock for the run;
// everyone else looks stocks up there and holds plain pointers. A stock owns
// its day records (heap records, ascending by key date, each key date once;
// pointers to records stay valid while other days are inserted or removed,
// until the record itself is removed) and its optional data extension.
//
// Day records are filled section by section under the merge rule of
// DayMerge.h: data of a lower source priority never replace data of a higher
// one. The merges here add the stock's code, today's market date and the
// stock's per-section changed flags.
//
// Threads: GUI thread only; a stock has no lock. LoadData, LoadAllData and
// DeleteData touch local files: the caller holds the global data lock.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/StockType.h"
#include "core/Vocabulary.h"
#include "platform/Conventions.h"

namespace qa {

class TStock;
struct TMergeResult;

// The day list of a stock; destroying it frees every record.
using TStockDataListK = TDayList;

// A companion that takes over loading and deleting the data of a stock of
// another market (the other-market data bridge derives from it). The stock
// owns its extension and tells it when its day records were cut back.
class TStockDataEx {
 public:
  TStockDataEx() = default;
  virtual ~TStockDataEx() = default;
  TStockDataEx(const TStockDataEx&) = delete;
  TStockDataEx& operator=(const TStockDataEx&) = delete;

  // The owning stock; nullptr until SetDataEx hands the extension over.
  TStock* Stock() const { return stock_; }

  // last_day_kept: true when only the last day record was kept, false when
  // day records or the base section were cleared.
  virtual void DataChanged(bool last_day_kept);
  // Loads the stock's data of `kind`; true when something was loaded.
  virtual bool LoadData(int kind);
  virtual void DeleteData(int kind);

 private:
  friend class TStock;
  TStock* stock_ = nullptr;
};

// Update state of one data kind.
struct TKindStatus {
  int32_t first_date = 0;
  int32_t last_date = 0;
  int32_t value = 0;
  TDateTime update_time = 0;  // 0 = never
  bool operator==(const TKindStatus&) const = default;
};

// The latest server-data notice of the stock: its three integers and the
// local time it arrived. Written by the notice handler, read by the
// history-request test.
struct TServerDataNotice {
  std::array<int32_t, 3> values{};
  TDateTime arrived = 0;
  bool operator==(const TServerDataNotice&) const = default;
};

// One level record of the server's calculation (32 bytes on the wire).
struct TStockLevelDataKs {
  int32_t code = 0;
  int32_t report_date = 0;
  int32_t start_date = 0;
  int32_t start_time = 0;
  int32_t start_price = 0;
  int32_t max_price = 0;
  int32_t min_price = 0;
  uint8_t region_value = 0;
  uint8_t level_value = 0;
  uint8_t star_value = 0;
  uint8_t spare = 0;
  static constexpr size_t kSize = 7 * 4 + 4;
  bool operator==(const TStockLevelDataKs&) const = default;
};
static_assert(sizeof(TStockLevelDataKs) == TStockLevelDataKs::kSize);

// The 72-byte block of basic values, as stored in "StockData.10f".
inline constexpr size_t kBasicValuesSize = 72;
// Offsets inside it (packed: the report date is not aligned).
inline constexpr size_t kBasicTotalCapital = 0;                      // double
inline constexpr size_t kBasicFloatCapital = kBasicTotalCapital + 8;  // double
inline constexpr size_t kBasicProfit = kBasicFloatCapital + 8;       // float
inline constexpr size_t kBasicReportDate = kBasicProfit + 4;         // TDateTime
inline constexpr size_t kBasicEps = kBasicReportDate + 8;            // float
inline constexpr size_t kBasicRest = kBasicEps + 4;                  // 40 bytes as received
static_assert(kBasicRest + 40 == kBasicValuesSize);
using TBasicValues = std::array<uint8_t, kBasicValuesSize>;

class TStock {
 public:
  // Create: empty day list, basic values zero, changed flags clear; the code
  // is the integer of the text (0 when the text is no number).
  TStock(std::string_view code_text, uint8_t market_group);
  // Create with FormatCode6 of the code.
  static std::unique_ptr<TStock> CreateByCode(int32_t code, uint8_t market_group);
  // Destroy: ClearAllData (the extension hears of it), then the extension and
  // the day list are freed.
  virtual ~TStock();
  TStock(const TStock&) = delete;
  TStock& operator=(const TStock&) = delete;

  // ---- identity ----
  int32_t Code() const { return code_; }
  const std::string& CodeText() const { return code_text_; }
  const std::string& Name() const { return name_; }
  const std::string& Initials() const { return initials_; }
  const std::string& AllInitials() const { return all_initials_; }
  // Ignored (false) for an empty name or the current name; otherwise sets the
  // name and derives the initials and the initial variants from it.
  bool SetName(std::string_view name);
  uint8_t MarketGroup() const { return market_group_; }

  // ---- code-list attributes (kept by the stock manager) ----
  int32_t ListValue() const { return list_value_; }
  void SetListValue(int32_t v) { list_value_ = v; }
  const std::string& KindText() const { return kind_text_; }
  void SetKindText(std::string_view t) { kind_text_ = t; }
  const std::string& ShortName() const { return short_name_; }
  void SetShortName(std::string_view t) { short_name_ = t; }
  uint8_t ListFlags() const { return list_flags_; }
  void SetListFlags(uint8_t f) { list_flags_ = f; }
  // Boards of the other-market stock lists (bit 1 << board, boards 0..15).
  uint16_t OtherBoards() const { return other_boards_; }
  void AddOtherBoard(int board) {
    if (board >= 0 && board < 16) other_boards_ = static_cast<uint16_t>(other_boards_ | (1u << board));
  }
  const TServerDataNotice& ServerDataNotice() const { return notice_; }
  void SetServerDataNotice(const TServerDataNotice& n) { notice_ = n; }
  // The level records the server computed for the stock, with the source
  // priority they came with. A lower source never replaces a higher one.
  const std::vector<TStockLevelDataKs>& ServerLevels() const { return server_levels_; }
  uint8_t ServerLevelsSource() const { return server_levels_source_; }
  bool SetServerLevels(std::vector<TStockLevelDataKs> records, uint8_t source) {
    if (source < server_levels_source_) return false;
    server_levels_ = std::move(records);
    server_levels_source_ = source;
    return true;
  }

  // ---- data extension ----
  TStockDataEx* DataEx() const { return data_ex_.get(); }
  // Frees the current extension, takes the new one (may be null) and makes
  // this stock its owner.
  void SetDataEx(std::unique_ptr<TStockDataEx> ex);

  // ---- changed flags (one per section, set when data of a priority above
  // local files enter it) ----
  bool ChangedFlag(TChangedFlag f) const;
  void SetChangedFlag(TChangedFlag f, bool on);
  void ClearChangedFlags() { changed_.fill(false); }

  // ---- day records ----
  int DayCount() const { return static_cast<int>(days_.size()); }
  // nullptr outside 0..DayCount()-1.
  RDataRecord_STK_DAY* Days(int index) const;
  RDataRecord_STK_DAY* FirstDay() const;
  RDataRecord_STK_DAY* LastDay() const;
  const TStockDataListK& DayList() const { return days_; }
  // For the day-list operations that work on the stock's own records; the
  // caller keeps the list sorted by key date with each key date once.
  TStockDataListK& DayList() { return days_; }

  // Binary search: true and the index when found, else false and the
  // insertion index.
  bool FindDayIndex(int32_t key_date, int& index) const;
  int IndexOfDate(int32_t key_date) const;  // -1 when absent
  RDataRecord_STK_DAY* DayOfDate(int32_t key_date) const;
  // The index of that key date or of the first later one; -1 when none.
  int IndexOfDateOrNext(int32_t key_date) const;

  // A new zero-filled record with code and key date, appended or inserted at
  // `index` (nullptr for an index outside 0..DayCount()).
  RDataRecord_STK_DAY* AppendDay(int32_t code, int32_t key_date);
  RDataRecord_STK_DAY* InsertDay(int index, int32_t code, int32_t key_date);
  // Appends a record made from a base history record: its code and key date,
  // its 40 base bytes with `source` as the base source byte, date = `date`
  // when >= 1 else the key date, and `time`. A source above 2 sets the base
  // changed flag. REQUIRES: the caller appends in ascending key order after
  // the last day (bulk loading); the order is not checked.
  RDataRecord_STK_DAY* AppendBaseRecord(const RDataRecords_STK_ORG_K& rec, uint8_t source,
                                        int32_t date, int32_t time);
  // Appends a record with this stock's code, the key date, the time and the
  // base bytes. REQUIRES as AppendBaseRecord.
  RDataRecord_STK_DAY* AppendDay(int32_t key_date, int32_t time, const RBaseSection& base);
  // Removes and frees the record of that key date; false when absent.
  bool DeleteDay(int32_t key_date);
  // Removes the record of that key date when its close and volume are both 0.
  void DropEmptyDays(int32_t key_date);
  // Removes every record whose close and volume are both 0.
  void DropEmptyDays();
  // Every stock but 490001 (whose history the market views always need):
  // frees all records but the last and tells the extension DataChanged(true).
  void KeepLastDayOnly();
  // Frees all records, clears the changed flags, tells the extension
  // DataChanged(false).
  void ClearAllData();
  // Kind 0: ClearAllData. Kinds 1, 2, 3, 4, 5, 6, 8, 10, 11: zeroes that
  // section and its source byte in every record and clears its changed flag
  // (the records stay); kind 1 then tells the extension DataChanged(false).
  // Other kinds: nothing.
  void ClearSection(int kind);

  // ---- merging (rule of DayMerge.h) ----
  // The first seven return false when they refuse the record (another stock's
  // code; base records with close and volume 0; high/low records with both
  // values set); losing on priority is no refusal. MergeOrgRecord always
  // creates a missing day; the others only with `create` (block-store loads).
  bool MergeOrgRecord(const RDataRecords_STK_ORG_K& rec, uint8_t source);
  // MergeOrgRecord of every record, in order; returns how many were
  // accepted. The result is the one of merging one by one; a long batch in
  // random order whose dates are all new and distinct is sorted once instead
  // of inserting each day in the middle of the list.
  size_t MergeOrgRecords(std::span<const RDataRecords_STK_ORG_K> recs, uint8_t source);
  bool MergeZxRecord(const RDataRecords_STK_ZX_K& rec, uint8_t source, bool create);
  bool MergeDxRecord(const RDataRecords_STK_DX_K& rec, uint8_t source, bool create);
  bool MergeFyRecord(const RDataRecords_STK_RSI_K& rec, uint8_t source, bool create);
  bool MergeLevelRecord(const RDataRecords_STK_LEVEL_K& rec, uint8_t source, bool create);
  // kind 6 (day), 10 (week) or 11 (month); any other kind goes to the day section.
  bool MergeHighLowRecord(const RDataRecords_STK_DYWQ_GDD_K& rec, uint8_t source, int kind,
                          bool create);
  bool MergeBsRecord(const RDataRecords_STK_BS_K& rec, uint8_t source, bool create);
  // These three change only an existing day. False for a refused record (an
  // eight-array kind other than 9, 12, 13; another stock's opening volume).
  bool MergeBztRecord(int kind, const RStockDatas_BZT& rec, uint8_t source);
  bool MergeMarginRecord(const RStockDatas_RZRQ& rec, uint8_t source);
  bool MergeOpeningVolume(const RDataRecords_KPL& rec, uint8_t source);

  // ---- update state of data kinds (-1..79) ----
  // Stamps the kind's update time with now; a positive first replaces a
  // stored first that is not positive or later; a positive last replaces a
  // stored last that is not positive or earlier. Other kinds: nothing.
  void SetDataRange(int kind, int32_t first, int32_t last);
  // A copy of the kind's entry (a zero entry for kinds never set and for
  // kinds outside -1..79).
  TKindStatus GetKindStatus(int kind) const;
  // Every kind back to the zero entry; frees the entries.
  void ResetKindStatus();
  int32_t StatusDate() const { return status_date_; }
  void SetStatusDate(int32_t ymd) { status_date_ = ymd; }

  // ---- local data (REQUIRES: the global data lock is held) ----
  // With an extension: its LoadData. Otherwise the kind's block store (source
  // 2, create set), then the per-stock file (source 2, create clear). True
  // when anything was found; false for kinds without a store and while no
  // store is registered (StockDataStore.h).
  bool LoadData(int kind);
  // LoadData of kinds 1, 2, 3, 4, 5, 6, 10, 11 and 8, then DropEmptyDays().
  // True when any kind was found.
  bool LoadAllData();
  // ClearSection(kind); then the extension's DeleteData, or the per-stock
  // files and store blocks of the kind (kind 0: all nine kinds).
  void DeleteData(int kind);

  // ---- calculated sections ----
  // The signal calculation (SignalHooks.h) over the day list with flag 1, 2
  // or 4. A failure is written to the program log ("错误: CalculateZx <code
  // text>, <message>") and leaves the sections as far as it got. False when
  // it failed or no calculation is registered.
  bool CalculateZx();
  bool CalculateDx();
  bool CalculateFy();
  // The calculation with flags 56 and the argument; errors reach the caller.
  // False when no calculation is registered.
  bool CalculateSignals(int32_t argument);
  // The two level bytes of the square/circle section: LastDMarkLevel of the
  // five letters with the fifth mid-term value, and with the fifth
  // short-term value.
  static void SetFyLevels(RDataRecord_STK_DAY& day);

  // ---- basic values (prices in thousandths) ----
  const TBasicValues& BasicData() const { return basic_; }
  void SetBasicData(const RDatarecords_F10& rec);
  double TotalShareCapital() const;
  double FloatShareCapital() const;
  float Profit() const;
  TDateTime ReportDate() const;
  float EarningsPerShare() const;
  double TotalShares() const { return TotalShareCapital() * 100; }
  double FloatShares() const { return FloatShareCapital() * 100; }
  double TurnoverRate(double volume) const;
  double FloatMarketValue(double price) const { return FloatShares() * price / 1000; }
  double TotalMarketValue(double price) const { return TotalShares() * price / 1000; }
  // (price / 1000) / earnings per share; 0 unless that is above 0.
  double PERatio(double price) const;
  // (price / 1000) / (profit / q * 4), q the quarter of the report month
  // (1 for no valid month); 0 unless the profit is above 0.
  double DynamicPERatio(double price) const;

  // ---- kind tests on the code ----
  bool IsAShare() const;
  bool IsBShare() const;
  bool IsShBShare() const;
  bool IsFund() const;
  bool IsShFund() const;
  bool IsSzFund() const;
  bool IsWarrant() const;
  bool IsShWarrant() const;
  bool IsSzWarrant() const;
  bool IsBond() const;
  bool IsShBond() const;
  bool IsSzBond() const;
  bool IsConvertibleBond() const;
  bool IsShConvertible() const;
  bool IsSzConvertible() const;
  bool IsShA() const;
  bool IsSzA() const;
  bool IsSzB() const;
  bool IsShIndex() const;
  bool IsSzIndex() const;
  bool IsOtherIndex() const;
  bool IsPlateIndex() const;
  bool IsDerivedIndex() const;
  bool IsChiNext() const;
  bool IsStar() const;
  bool IsStarCdr() const;
  bool IsEtf() const;
  bool IsBj() const;
  bool IsBjStock() const;
  bool IsExcludedFund() const;     // 511000-579999
  bool IsExcludedWarrant() const;  // 582000-582999
  bool IsExcludedRange() const;    // 938000-939999 or 360000-398999
  // IsIndexCodeText of the code text with the index kinds (StockCode.h).
  bool IsIndexKind(int kinds) const;

  // "%.3f" for Shanghai B shares, funds and warrants, else "%.2f".
  std::string_view PriceFormat() const;
  // True with the initials when `text` is empty or occurs in them; otherwise
  // true with the first comma-separated initial variant that contains it;
  // false when none does.
  bool MatchInitials(std::string_view text, std::string& matched) const;

 private:
  // Sets the changed flags a merge reports; returns whether it was accepted.
  bool Apply(const TMergeResult& r);
  int32_t TodayForBaseMerge(const RDataRecords_STK_ORG_K& rec, uint8_t source) const;
  // Below this many records a batch is merged one by one.
  static constexpr size_t kBatchSortThreshold = 64;

  // The entry of one data kind that has been set.
  struct TKindEntry {
    int32_t kind;
    TKindStatus status;
  };

  int32_t code_;
  std::string code_text_;
  std::string name_;
  std::string initials_;
  std::string all_initials_;
  std::array<bool, kChangedFlagCount> changed_{};
  TServerDataNotice notice_;
  std::vector<TStockLevelDataKs> server_levels_;
  uint8_t server_levels_source_ = 0;
  TBasicValues basic_{};
  // Only the kinds that were set, ascending by kind: most stocks of a run
  // never have a kind set, and a full table of all kinds would make the
  // stock list many times larger.
  std::vector<TKindEntry> kind_status_;
  int32_t status_date_ = 0;
  uint8_t market_group_;
  int32_t list_value_ = 0;
  std::unique_ptr<TStockDataEx> data_ex_;
  std::string kind_text_;
  std::string short_name_;
  uint8_t list_flags_ = 0;
  uint16_t other_boards_ = 0;
  TStockDataListK days_;
};

// A stock made by the minute-data searches, with one value of their own.
class TMinStock : public TStock {
 public:
  using TStock::TStock;
  int32_t Tag() const { return tag_; }
  void SetTag(int32_t v) { tag_ = v; }

 private:
  int32_t tag_ = 0;
};

// ---- free helpers ----

// The number of minute bars of the stock in the minute-bar store of a minute
// period; 0 when the store or the stock is missing. The quote layer that owns
// the minute-bar stores registers the count at start-up; 0 until then.
using TMinuteBarCountFn = int (*)(int period, std::string_view code_text);
void SetMinuteBarCountProvider(TMinuteBarCountFn fn);
int MinuteBarCount(int period, std::string_view code_text);

// Five (price, volume) pairs of an order book side.
using TFiveLevels = std::span<const int32_t, 10>;
// The sum of the five volumes (the second, fourth, ..., tenth values).
int64_t SumOfFiveVolumes(TFiveLevels levels);
// (b - a) / (b + a) * 100 of the two volume sums; 0 when b + a <= 0.
double BidAskRatio(TFiveLevels bids, TFiveLevels asks);
// VolumeToLots(code, b - a) truncated.
int64_t BidAskDifference(int32_t code, TFiveLevels bids, TFiveLevels asks);

}  // namespace qa
