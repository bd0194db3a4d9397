// The smaller quote stores: the ranking data of the quote lists, the
// market's up/down counts, the ticks of the last five minutes of every stock,
// the minute signs of the intraday chart, and the date helpers of the quote
// stores.
//
// Threads: the ranking, up/down and sign stores have no lock and belong to
// the GUI thread (the replies fill them there, the grids and charts read them
// there). TLastFiveMinuteHqData has one critical section held during a
// notification's folds, while it is emptied and by its readers (GetItem, which
// any thread may call, and Items), which fold what the stock owes first.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Observer.h"
#include "platform/Conventions.h"
#include "platform/Threads.h"
#include "quote/PassLog.h"
#include "quote/RealTimeData.h"

namespace qa {

class ByteReader;
class ByteWriter;

#pragma pack(push, 1)
// One ranking item (its fields are read and written by value only).
struct TStockSortItem {
  int32_t code = 0;
  int32_t ref_price = 0;
  int32_t price = 0;
  int64_t value = 0;  // the ranking value; its meaning is the server's
  static constexpr size_t kSize = 4 + 4 + 4 + 8;
  [[nodiscard]] bool DecodeFrom(ByteReader& r);
  void EncodeTo(ByteWriter& w) const;
  bool operator==(const TStockSortItem&) const = default;
};
// One entry of a row ranking: the row number and the stock code.
struct TStockData6x {
  uint16_t row = 0;
  int32_t code = 0;
  static constexpr size_t kSize = 2 + 4;
  bool operator==(const TStockData6x&) const = default;
};
#pragma pack(pop)
static_assert(sizeof(TStockSortItem) == TStockSortItem::kSize && TStockSortItem::kSize == 20);
static_assert(sizeof(TStockData6x) == TStockData6x::kSize && TStockData6x::kSize == 6);
using TStockData6xs = std::vector<TStockData6x>;

// The ranking store of one kind (81 to 84): nine lists of ten items.
class TStockSortData : public TSubjectData {
 public:
  static constexpr int kLists = 9;
  static constexpr int kPositions = 10;
  explicit TStockSortData(int32_t kind) : kind_(kind) {}

  // Position outside 0..9: std::runtime_error("股票综合排名最多10只"); list
  // outside 0..8: std::out_of_range.
  TStockSortItem GetEntry(int position, int list) const;
  // Stores the item and notifies; the same errors as GetEntry.
  void SetEntry(int position, int list, const TStockSortItem& item);
  int32_t Kind() const { return kind_; }

 private:
  static size_t Slot(int position, int list);
  int32_t kind_;
  std::array<TStockSortItem, kLists * kPositions> items_{};
};

// A row ranking of kind 31 or 60 to 64: a total and an array of entries.
class TStockUpSortData : public TSubjectData {
 public:
  explicit TStockUpSortData(int32_t kind) : kind_(kind) {}
  // False outside 0..Count-1.
  bool GetEntry(int i, TStockData6x& entry) const;
  // Stores the entry and notifies; false (nothing stored) outside 0..Count-1.
  bool SetEntry(int i, const TStockData6x& entry);
  int Count() const { return static_cast<int>(entries_.size()); }
  void SetCount(int n) { entries_.resize(n > 0 ? static_cast<size_t>(n) : 0); }
  int32_t Kind() const { return kind_; }

  int32_t total_ = 0;  // rows of the whole ranking, as the reply states

 private:
  int32_t kind_;
  TStockData6xs entries_;
};

// The market's up/down counts as the reply carries them: six 32-bit counts
// whose meaning is the server's.
struct RStockUpDownCounts {
  int32_t counts[6] = {};
  static constexpr size_t kSize = 6 * 4;
  [[nodiscard]] bool DecodeFrom(ByteReader& r);
  void EncodeTo(ByteWriter& w) const;
  bool operator==(const RStockUpDownCounts&) const = default;
};
static_assert(sizeof(RStockUpDownCounts) == RStockUpDownCounts::kSize);

class TStockUpDownCount : public TSubjectData {
 public:
  // Copies the record and notifies.
  void SetCounts(const RStockUpDownCounts& record);
  const RStockUpDownCounts& Counts() const { return counts_; }

 private:
  RStockUpDownCounts counts_;
};

// A feed of ticks for the five-minute store.
class TQuickUpDownSortUpdateDataSource {
 public:
  virtual ~TQuickUpDownSortUpdateDataSource() = default;
  virtual int Count() const = 0;
  virtual int32_t Date() const = 0;
  virtual int32_t PrevClose(int i) const = 0;
  virtual void GetTickOf(int i, int j, THqDataRecord& tick) const = 0;
  virtual void GetTick(int i, THqDataRecord& tick) const = 0;
  virtual int TickCount(int i) const = 0;
};

// The feed over a real-time store: one tick per stock, made from its record
// with the store's date and time. GUI thread only (it reads the store's
// records directly).
class TQuickUpDownSortUpdateDataSource_RealTime final : public TQuickUpDownSortUpdateDataSource {
 public:
  explicit TQuickUpDownSortUpdateDataSource_RealTime(const TRealTimeData& store) : store_(store) {}
  int Count() const override { return static_cast<int>(store_.Records().size()); }
  int32_t Date() const override { return store_.Date(); }
  int32_t PrevClose(int i) const override;
  void GetTickOf(int i, int j, THqDataRecord& tick) const override;
  void GetTick(int i, THqDataRecord& tick) const override;
  int TickCount(int) const override { return 1; }

 private:
  const TRealTimeData& store_;
};

// One stock of the five-minute store: slot k holds the last tick seen in the
// minute 4 - k minutes before the newest tick's minute (slot 4 the newest).
struct TStockLastFiveMinuteHqData {
  int32_t code = 0;
  int32_t prev_close = 0;
  int32_t last_price = 0;
  std::array<THqDataRecord, 5> slots{};
  void AddTick(const THqDataRecord& tick, int32_t prev_close);
};

// The last five minutes of every stock of the real-time store.
//
// Each notification folds every record of the real-time store as a tick of
// the store's date and time, as SortData6x over the real-time feed would; but
// a stock whose quote the notification did not change is not folded then: it
// owes the notifications since the one that last folded it (their times are
// in the store's log, quote/PassLog.h) and folds its quote at their times when
// it is read (Items, GetItem), changed, or before another feed is folded in.
// Readers see the stocks of a whole walk at every notification. A
// notification after a clear, a new date or one that wrote nothing walks
// every record.
class TLastFiveMinuteHqData : public TObserver {
 public:
  // Observes the real-time store (may be null: then Update does nothing).
  explicit TLastFiveMinuteHqData(TRealTimeData* real_time);
  ~TLastFiveMinuteHqData() override;

  // The real-time store notified: its records folded in (see above); a
  // store of another date empties the store first. Errors are logged
  // ("TLastFiveMinuteHqData.SortData6x出现错误：") and the next notification
  // walks every record.
  void Update() override;
  // Folds the feed's ticks in; a feed of another date empties the store
  // first. Errors are logged ("TLastFiveMinuteHqData.SortData6x出现错误：").
  void SortData6x(const TQuickUpDownSortUpdateDataSource& feed);
  int Count() const;
  // GUI thread only; valid until the store is cleared.
  const TStockLastFiveMinuteHqData* Items(int i) const;
  // Copies the stock's entry out; any thread.
  bool GetItem(int32_t code, TStockLastFiveMinuteHqData& out) const;
  void Clear();
  int32_t Date() const;

 private:
  // A stock and the real-time quote it owes.
  struct RItem {
    TStockLastFiveMinuteHqData data;
    THqDataRecord quote;    // the tick last folded from the real-time store (its time aside)
    int32_t quote_prev = 0; // and its previous close
    uint64_t caught = 0;    // the last notification folded in
    bool owes = false;      // quote is folded at every notification after caught
  };

  int Locate(int32_t code) const;  // REQUIRES: lock_ held
  // The stock's place, made when missing. REQUIRES: lock_ held.
  RItem& Place(int32_t code);
  // Folds what the stock owes up to notification `upto`. REQUIRES: lock_ held.
  void Settle(RItem& item, uint64_t upto) const;
  // Folds record's tick at notification pass_ (date, time). REQUIRES: lock_ held.
  void FoldRecord(RItem& item, const RRealTimeRecord& record, int32_t date, int32_t time);
  void WalkAll(int32_t date, int32_t time);     // REQUIRES: lock_ held
  void FoldChanged(int32_t date, int32_t time);  // REQUIRES: lock_ held

  TRealTimeData* real_time_;
  mutable CriticalSection lock_;
  int32_t date_ = 0;
  std::vector<std::unique_ptr<RItem>> list_;
  size_t hint_ = 0;
  TPassLog log_;
  uint64_t pass_ = 0;     // notifications folded so far
  bool walk_all_ = true;  // the next notification walks every record
};

// A minute sign of the intraday chart.
struct TMinSignItem {
  int32_t date = 0;
  int32_t time = 0;  // hhnnss
  int32_t code = 0;
  int32_t bits = 0;  // the chart draws the lowest five bits
  bool operator==(const TMinSignItem&) const = default;
};
static_assert(sizeof(TMinSignItem) == 16);

class TMinSign {
 public:
  // Joins the bits into an entry of the same code and date whose time / 500
  // equals time / 500; otherwise appends a new entry.
  void Add(int32_t date, int32_t time, int32_t bits, int32_t code);
  int Count() const { return static_cast<int>(items_.size()); }
  const TMinSignItem& Items(int i) const { return items_[static_cast<size_t>(i)]; }

 private:
  std::vector<TMinSignItem> items_;
};

// ---- date helpers ---------------------------------------------------------------

// The real-time store's date as a date when it is at least 1 and converts,
// else today's market date.
TDateTime RealTimeDate();
// A span in days as seconds.
double DaysToSeconds(double span);
// The date n days after a yyyymmdd date. A value of at most 9999999 is
// logged ("GetDay出现错误：") and returned unchanged; a day that does not exist
// in its month is logged and moved up to the next day that does (after day
// 31, day 1 of the next month; after month 12, month 1 of the next year).
int32_t GetDay(int32_t date, int n);
// The next Monday-to-Friday date after it; a value of at most 9999999 is
// logged ("GetNextDay出现错误：") and returned unchanged.
int32_t GetNextDay(int32_t date);

}  // namespace qa
