// Reply caches with logic of their own: they compute a derived list from
// other caches and stores, compare snapshots, group, filter or pace. The
// data manager owns the process-wide ones; a few (PZYG_PL, MM5D_A, FJTJ and
// the chart hint lists) belong to the window or chart item that makes them.
//
// Threads: GUI thread only, no locks (FJTJ copies a tick store's ticks under
// that store's lock).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Observer.h"
#include "core/RecordList.h"
#include "core/RecordTypes.h"
#include "core/SignalList.h"
#include "platform/Conventions.h"
#include "quote/RealTimeData.h"
#include "quote/RecordHelpers.h"

namespace qa {

class IRequestArgument;
class TRequestCommandSet;
class TStockHqData;

// ---- TGHD: hint codes by kind and date ------------------------------------------------

class TStockData_TGHD {
 public:
  static constexpr int kKinds = 5;
  // The pick-list reply's kind.
  static constexpr int kPickKind = 4;
  // kind is taken modulo 128; kinds above 4 have no list (false, 0, empty).
  bool Contains(int kind, int32_t date, int32_t code) const;
  int32_t LastDate(int kind) const;
  bool HasDate(int kind, int32_t date) const;
  const TDataList_TGHD* List(int kind) const;
  // Adds (date, code) for every code, in order.
  void PutCodes(int kind, int32_t date, std::span<const int32_t> codes);
  // The text of the text reply (replaces the previous one) and its kind.
  void SetText(uint8_t kind, std::string text);
  const std::string& Text() const { return text_; }
  uint8_t TextKind() const { return text_kind_; }
  void Clear();

 private:
  std::array<TDataList_TGHD, kKinds> lists_;
  uint8_t text_kind_ = 0;
  std::string text_;
};

// ---- SCLD: the market radar of one day -------------------------------------------------

class TStockData_SCLD {
 public:
  // A time on another day than the stored one stores that day and empties
  // the list; then the record is added.
  void Put(const RDataRecords_SCLD& record, TDateTime time);
  void Reset();
  // The date-time of the last record; 0 when empty.
  double LastTime() const;
  // The day of the data (whole days), 0 when none.
  TDateTime Day() const { return day_; }
  // True when a record's date-time falls on another day than `date`
  // (yyyymmdd).
  bool HoldsOtherDayThan(int32_t date) const;
  const TStockList_SCLD& List() const { return list_; }
  void Clear() { Reset(); }

 private:
  TDateTime day_ = 0;
  TStockList_SCLD list_;
};

// ---- JSZT: computation states ------------------------------------------------------------

class TStockData_JSZT : public TDataSourceE {
 public:
  // The listener's Update stays visible beside the records' one.
  using TDataSourceE::Update;
  // Mode 0: by kind.
  bool Find(uint8_t kind, RDataRecords_JSZT& out) const;
  // Mode 1: by kind and value; when missing, the 17 bytes after the kind
  // and value of out are zeroed (kind and value are kept).
  bool FindKindValue(uint8_t kind, int32_t value, RDataRecords_JSZT& out) const;
  // The text read as an integer (0 for bad text).
  bool FindKindText(uint8_t kind, std::string_view text, RDataRecords_JSZT& out) const;
  // Overwrites a record of equal key (by the mode), else inserts it at its
  // place (appends for an unknown mode).
  void Put(const RDataRecords_JSZT& record, int mode);
  // As one batch (inactive, change, active): empties first with clear.
  void Update(std::span<const RDataRecords_JSZT> records, bool clear, int mode);
  const TStockList_JSZT& List() const { return list_; }
  void Clear() { list_.Clear(); }

 private:
  TStockList_JSZT list_;
};

// ---- GPZT_CS: stock states of a date -------------------------------------------------------

class TStockData_GPZT_CS {
 public:
  // Stores the date; an empty array empties the list, otherwise the list is
  // loaded from it and sorted.
  void Set(int32_t date, std::span<const RDataRecords_GPZT_CS> records);
  // False when the date differs; otherwise all records, or (all off) only
  // those of stocks whose name is not empty and starts with none of "ST",
  // "*ST", "SST", "S*ST".
  bool Get(int32_t date, bool all, std::vector<RDataRecords_GPZT_CS>& out) const;
  bool Has(int32_t date) const { return date == date_ && list_.Count() > 0; }
  int32_t Date() const { return date_; }
  void Clear() {
    list_.Clear();
    date_ = 0;
  }

 private:
  int32_t date_ = 0;
  TDataList_GPZT_CS list_;
};

// ---- DX_QS: short-term statistics of a date --------------------------------------------------

class TStockData_DX_QS : public TDataSourceE {
 public:
  // kind: 0 day, 1 week, 2 month statistics.
  explicit TStockData_DX_QS(int kind = 0) : kind_(kind) {}
  int Kind() const { return kind_; }
  // A new date is stored and the list rebuilt from the local day records of
  // every listed stock for that date (listeners run once).
  void Load(int kind, int32_t date);
  void Reset();
  // A list collected elsewhere (CollectShortTermStatsOf) becomes the
  // cache's, for that date (listeners run once). GUI thread.
  void Take(int32_t date, const TStockList_DX_QS& list);
  // Stores one entry (an entry of the same code and date is overwritten).
  void Put(const RDataRecords_DX_QS& record) { list_.Update(record); }
  bool FindRecord(int32_t key1, int32_t key2, RDataRecords_DX_QS& out) const;
  // The first `count` codes of the ranking kind (0 buy counts, 1 sell
  // counts, 2 rising ratio, 3 falling ratio).
  bool GetTop(int kind, int count, std::vector<int32_t>& out) const;
  int32_t Date() const { return date_; }
  const TStockList_DX_QS& List() const { return list_; }
  void Clear() { Reset(); }

 private:
  int kind_;
  int32_t date_ = 0;
  TStockList_DX_QS list_;
};

// ---- SLTJ_ZDF: up/down statistics ---------------------------------------------------------

#pragma pack(push, 1)
struct RDataRecords_SLTJ_ZDF {
  int32_t date;
  int32_t values[5];
  static constexpr size_t kSize = 4 + 5 * 4;
};
#pragma pack(pop)
static_assert(sizeof(RDataRecords_SLTJ_ZDF) == RDataRecords_SLTJ_ZDF::kSize && RDataRecords_SLTJ_ZDF::kSize == 24);

class TStockData_SLTJ_ZDF : public TSubjectData {
 public:
  // Copies it as one batch (observers are told once).
  void Set(const RDataRecords_SLTJ_ZDF& record);
  bool Get(int32_t date, RDataRecords_SLTJ_ZDF& out) const;
  void Clear() { record_ = {}; }

 private:
  RDataRecords_SLTJ_ZDF record_{};
};

class TStockData_SLTJ_ZDF_A {
 public:
  static constexpr int kArrays = 10;
  // A new date empties all arrays and is stored; then the index's array is
  // replaced. An index outside 0..9 is ignored.
  void Set(int32_t date, int index, std::span<const int32_t> values);
  bool Get(int32_t date, int index, std::vector<int32_t>& out) const;
  int32_t Date() const { return date_; }
  void Clear();

 private:
  int32_t date_ = 0;
  std::array<std::vector<int32_t>, kArrays> arrays_;
};

// ---- PZYG_PL: codes picked more than once ----------------------------------------------------

class TStockData_PZYG_PL {
 public:
  // Empties the list, then adds (date, c) for every code c that occurs in
  // more than one record (one entry per pair).
  void Build(int32_t date, std::span<const RDataRecords_PZYG> records);
  bool Contains(int32_t date, int32_t code) const;
  static int CountOfCode(std::span<const RDataRecords_PZYG> records, int32_t code);
  const TStockList_PZYG_B& List() const { return list_; }

 private:
  TStockList_PZYG_B list_;
};

// ---- TPGP: suspended stocks -------------------------------------------------------------------

class TStockData_TPGP {
 public:
  // Stores the date and adds the codes (sorted, no duplicates).
  void Set(int32_t date, std::span<const int32_t> codes);
  // True without a real-time quote (kept as the program always answered).
  // Otherwise false when the quote's code is 0 or its store's date differs
  // from the list's; true when bid, ask, volume and amount are all 0 and the
  // code is listed; false otherwise.
  bool IsSuspended(int32_t code) const;
  bool IsSuspendedIn(const TRealTimeData& store, int32_t code) const;
  // A listed stock that has not traded today: the quote has a code, its date
  // is the list's date, last, bid, ask, volume and amount are all 0 and the
  // code is listed. GetQuote (quote/outside/TpgpQuote.h) answers false then.
  bool ListedWithoutTrade(int32_t code, int32_t quote_date, int32_t last, int32_t bid, int32_t ask,
                          int64_t volume, int64_t amount) const;
  int32_t Date() const { return date_; }
  const TDataList_INT& List() const { return list_; }
  void Clear() {
    list_.Clear();
    date_ = 0;
  }

 private:
  int32_t date_ = 0;
  TDataList_INT list_;
};

// ---- MM5D_A: the five-level book before the last change --------------------------------------

// time, then the ten bid values and the ten ask values (price and volume of
// five levels each).
struct RMm5dSnapshot {
  int32_t time = 0;
  int32_t bids[10] = {};
  int32_t asks[10] = {};
  static constexpr size_t kSize = 4 + 10 * 4 + 10 * 4;
  bool operator==(const RMm5dSnapshot&) const = default;
  static RMm5dSnapshot Of(int32_t time, const RRealTimeRecord& quote);
};
static_assert(RMm5dSnapshot::kSize == 84);

class TStockData_MM5D_A {
 public:
  // The quote of (code text, date) at its time.
  void Update(std::string_view code_text, int32_t date, int32_t time, const RRealTimeRecord& quote);
  // Zeroes unless the quote is not before the current snapshot and more than
  // 2 whole seconds (steady clock) passed since the code was set; then the
  // current snapshot when the quote differs from it, else the previous one.
  void GetPrevious(int32_t time, const RRealTimeRecord& quote, RMm5dSnapshot& out) const;
  int32_t CurrentTime() const { return current_.time; }

 private:
  std::string code_text_;
  int32_t date_ = 0;
  int64_t stamp_ms_ = 0;
  RMm5dSnapshot current_;
  RMm5dSnapshot previous_;
};

// ---- FJTJ: volume by price ------------------------------------------------------------------------

class TStockData_FJTJ {
 public:
  // Empties the list; each tick adds its own volume (the cumulative volume
  // less the previous tick's, low 32 bits, not below 0; the first tick's own
  // cumulative volume) to its price: outer when on the ask side
  // (TickOnAskSide), else inner.
  void Build(const TStockHqData& store);
  // The same over ticks in store order.
  void BuildFromTicks(std::span<const THqDataRecord> ticks);
  int32_t MaxVolume() const;
  int64_t TotalVolume() const;
  // Highest price first (unsigned).
  void SortByPrice();
  // Smallest level total first.
  void SortByVolume();
  const TDataList_FJTJ& List() const { return list_; }

 private:
  // The display sorts reorder the levels in place.
  class Levels : public TDataList_FJTJ {
   public:
    using TDataList_FJTJ::MutableEntries;
  };
  Levels list_;
};

// ---- ZXSS and ZWX_DLYSS: online search results ---------------------------------------------------

// One question to the search results: which groups, all codes or only the
// listed non-ST ones, a minimum count.
struct TSearchQuery {
  TGroupSelection selection;
  bool all = false;
  int min_count = 0;
};

class TStockData_ZXSS {
 public:
  static constexpr int kStaleMinutes = 10;
  explicit TStockData_ZXSS(uint8_t type = 0) : type_(type) {}
  uint8_t Type() const { return type_; }
  void SetRequestId(int32_t id) { id_ = id; }
  int32_t RequestId() const { return id_; }
  // Only for the cache's id and a key above 0: a list older than 10 minutes
  // is emptied first; the record goes into the key's list, stamped now.
  void Update(int32_t id, int32_t key, const RDataRecord_GPSSJG_A& record);
  void ResetIfStale(int32_t key);
  void Reset(int32_t key);
  bool Has(const TSearchQuery& query, int32_t key) const;
  bool HasData(const TSearchQuery& query, int32_t key) const;
  bool Get(const TSearchQuery& query, int32_t key, std::vector<RDataRecords_ZWX_XG_A>& out) const;
  // How many period lists the key's entry holds (0 without an entry).
  int GroupCount(int32_t key) const;
  // Whole minutes since the key's entry was last filled (a large number
  // when it never was).
  int64_t AgeMinutes(int32_t key) const;
  void Clear() { items_.Clear(); }

 private:
  uint8_t type_;
  int32_t id_ = 0;
  TItemList_ZXSS items_;
  std::vector<std::pair<int32_t, TDateTime>> stamps_;
  TDateTime StampOf(int32_t key) const;
  void SetStamp(int32_t key, TDateTime t);
};

class TStockData_ZWX_DLYSS {
 public:
  static constexpr size_t kParamsSize = 1936;
  using Params = std::array<uint8_t, kParamsSize>;
  void Store(const Params& params, const RDataRecord_GPSSJG_A& record);
  void ResetIfStale();
  bool Has(const Params& params, const TSearchQuery& query) const;
  bool HasData(const Params& params, const TSearchQuery& query) const;
  bool Get(const Params& params, const TSearchQuery& query, std::vector<RDataRecords_ZWX_XG_A>& out) const;
  int Count() const { return list_.Count(); }
  // The period lists held for `params` (0 for other parameters).
  int GroupCount(const Params& params) const { return params == params_ ? list_.Count() : 0; }
  void Clear();

 private:
  Params params_{};
  TDataList_GPSSJG_A list_;
  TDateTime stored_ = 0;
};

// ---- ZXGLD: alerts of the watched stocks ----------------------------------------------------------

class TStockData_ZXGLD : public TDataSourceE {
 public:
  static constexpr int kPassEvery = 6;
  // One pass every sixth tick of the timer source (TicksElapsed counted),
  // from the first real-time reply of the day on.
  void Update(TDataSourceE* source) override;
  // The ticks to the next pass while something happened in the program
  // since the last pass began (the loop's WorkCount moved: a reply, input);
  // otherwise a pass would find what the last one found, and only a change
  // calls for a tick.
  int64_t TicksToWait() const override;
  // One pass now (what every sixth Update runs).
  void RunPass();
  // The alert texts for a region level (level, stars).
  static std::string RegionLevelText(int32_t level, int32_t stars);
  const TStockList_ZXGLD& List() const { return list_; }
  int32_t PassDate() const { return date_; }
  int32_t PassTime() const { return time_; }
  TDateTime PassDateTime() const { return date_time_; }
  void Clear() { list_.Clear(); }

 private:
  void CollectAlerts(int32_t code, std::vector<RDataRecord_ZXGLD>& out) const;
  TStockList_ZXGLD list_;
  int64_t counter_ = 0;
  uint64_t pass_work_ = UINT64_MAX;  // the loop's WorkCount when the last pass began
  int32_t date_ = 0;
  int32_t time_ = 0;
  TDateTime date_time_ = 0;
};

// ---- chart hint lists -----------------------------------------------------------------------------

// The signal items of one signal type for a chart item.
class TData_DYWQ_ZB_TX {
 public:
  explicit TData_DYWQ_ZB_TX(uint8_t signal_type) { list_.SignalType = signal_type; }
  // Brings the list up to date for the code and period (RefreshDywqItemList)
  // and copies its items to out; false when it has none.
  bool GetItems(std::string_view code_text, uint8_t period, bool by_code_only, std::vector<RDataRecord_DYWQ_ZB_A>& out,
                int32_t days = 0);
  const TDataList_DYWQ_ZB_A& List() const { return list_; }
  // The list's mode: with several records per date and time (the vov
  // numbers) or one.
  void SetMultiRecord(bool on) { list_.MultiRecord = on; }
  // DywqSignalValueAt on the list.
  int32_t SignalValueAt(int32_t date, int32_t time) const;
  // CollectDywqDateSignals on the list.
  bool CollectDateSignals(int32_t date, int32_t time_from, std::vector<std::string>* period_names,
                          uint16_t& period_set, RDataRecord_DYWQ_ZB_A& out, int32_t time_to) const;
  // Empties the list (the next GetItems loads it again).
  void Clear();
  int64_t state[2] = {};  // the drawing state of the type (the chart's)

 private:
  TDataList_DYWQ_ZB_A list_;
  int64_t stamp_a_ = 0;
  int64_t stamp_b_ = 0;
};

// Signal items of many types for a chart pane.
class TData_DYWQ_ZB_TX_N {
 public:
  static constexpr int kTypes = 156;
  // A list for every type in the set (types 0..155).
  explicit TData_DYWQ_ZB_TX_N(const std::vector<uint8_t>& types);
  void ClearAll();
  TData_DYWQ_ZB_TX* List(int type) const;
  bool HasAny() const;
  // For every type with a list, its items of the code, appended to out.
  void Build(std::string_view code_text, uint8_t period, std::vector<RDataRecord_DYWQ_ZB_A>& out);
  // The types that have a list.
  std::vector<uint8_t> Types() const;
  // Arms the signal-item request command of every type that has a list for
  // the pane.
  void Arm(TRequestCommandSet& commands, const IRequestArgument* pane) const;

 private:
  std::array<std::unique_ptr<TData_DYWQ_ZB_TX>, kTypes> lists_;
};

// The data manager's cycle hints of one stock and signal type.
class TData_DYWQ_ZQTS {
 public:
  void Replace(uint8_t type, int32_t code, const std::vector<RDataRecords_DYWQ_ZQTS>& records);
  const TDataList_DYWQ_ZQTS_B& List() const { return list_; }
  void Clear() { list_.Clear(); }

 private:
  TDataList_DYWQ_ZQTS_B list_;
};

// Cycle hints of one signal type for a chart item.
class TData_DYWQ_ZQTS_TX {
 public:
  explicit TData_DYWQ_ZQTS_TX(uint8_t signal_type) { list_.SignalType = signal_type; }
  // With reset the state is zeroed and the list emptied; else the list is
  // rebuilt for the code (files and the data manager's list).
  void Update(std::string_view code_text, bool reset);
  // The text of the record keyed by `key`; false when none.
  static bool GetText(const TDataList_DYWQ_ZQTS_B& list, int32_t key, std::string& out);
  const TDataList_DYWQ_ZQTS_B& List() const { return list_; }
  uint8_t state[16] = {};

 private:
  TDataList_DYWQ_ZQTS_B list_;
  TDateTime stamp1_ = 0;
  TDateTime stamp2_ = 0;
};

// Traffic-light values of a stock for a chart item.
class TData_HLD_TX {
 public:
  // The values of the ".hld" file of the name (lasting, else temporary),
  // into the list and out; false when there are none.
  bool GetItems(std::string_view name, std::vector<RDataRecords_HLD>& out);
  const TDataList_HLD& List() const { return list_; }
  int64_t state = 0;

 private:
  TDataList_HLD list_;
};

// Keep-in-memory entries of two kinds.
class TData_NCQL {
 public:
  // A record of an equal key is overwritten only when the new record's flag
  // is set; a new one is inserted at its place. Kinds other than 0 and 1
  // are ignored.
  void Add(int kind, const RDataRecord_NCQL& record);
  const TDataList_NCQL* List(int kind) const;
  void Clear();

 private:
  std::array<TDataList_NCQL, 2> lists_;
};

// ---- signal texts of a result window ----------------------------------------------------------------

// The signal texts of the entry, comma-separated, without quote characters;
// false for an index outside the list.
bool JoinSignalTexts(const TDataList_JGXH& list, int index, std::string& out);
// The texts of the code's labels on the newest data date (one per label),
// of the kind (0 all). Empty without a label source.
void GetSignalTexts(int32_t code, std::vector<std::string>& out, uint8_t kind);

}  // namespace qa
