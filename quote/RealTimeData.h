// The real-time store: the newest real-time quote of every stock for the
// running day, and the tick record shared by the tick stores, the tick
// replies and the intraday charts.
//
// TRealTimeData keeps one heap copy of the first 144 bytes of each received
// real-time record (the after-hours volume and amount at 144-159 are not
// kept), sorted by the code taken as an unsigned number. It is a subject:
// the real-time reply writes a batch on the GUI thread and the store notifies
// its observers (the minute caches, the five-minute store, views) once per
// batch.
//
// Threads: every write comes from the GUI thread. One critical section guards
// the list and is held for every read and write of it, so that other threads
// may read through the copying readers (GetRecord, GetRecordByText, Count).
// Records() and the pointers of FindByCode/Items are for the GUI thread only
// (the only writer): they stay valid until the store is cleared. Date and
// time are atomic. Notifications run after the lock is released.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/Observer.h"
#include "core/StockType.h"
#include "platform/Threads.h"

namespace qa {

class ByteReader;
class ByteWriter;

// One tick: the trade state of a stock at one moment. Same layout in the
// bodies of the tick replies.
struct THqDataRecord {
  int32_t code = 0;    // 0
  int32_t date = 0;    // 4, yyyymmdd
  int32_t time = 0;    // 8, hhnnss
  int32_t price = 0;   // 12, thousandths
  int64_t volume = 0;  // 16, cumulative volume of the day
  int64_t amount = 0;  // 24, cumulative amount of the day
  int32_t bid = 0;     // 32, best bid price
  int32_t ask = 0;     // 36, best ask price
  static constexpr size_t kSize = 4 + 4 + 4 + 4 + 8 + 8 + 4 + 4;
  [[nodiscard]] bool DecodeFrom(ByteReader& r);
  void EncodeTo(ByteWriter& w) const;
  bool operator==(const THqDataRecord&) const = default;
};
static_assert(sizeof(THqDataRecord) == THqDataRecord::kSize &&
              THqDataRecord::kSize == kHqDataRecordSize);
static_assert(offsetof(THqDataRecord, volume) == 16 && offsetof(THqDataRecord, bid) == 32);
using THqDataRecordArray = std::vector<THqDataRecord>;

// One price level of the order book.
struct RBookLevel {
  int32_t price = 0;
  int32_t volume = 0;
};

// The part of a real-time record that the store keeps.
struct RRealTimeRecord {
  int32_t code = 0;          // 0
  char name[8] = {};         // 4, GBK short name, no terminator
  int32_t prev_close = 0;    // 12
  int32_t open = 0;          // 16
  int32_t high = 0;          // 20
  int32_t low = 0;           // 24
  int32_t last = 0;          // 28
  RBookLevel bids[5] = {};   // 32, levels 1 to 5
  RBookLevel asks[5] = {};   // 72
  int64_t volume = 0;        // 112, cumulative volume of the day
  int64_t amount = 0;        // 120, cumulative amount of the day
  int64_t inner_volume = 0;  // 128
  int64_t outer_volume = 0;  // 136
  static constexpr size_t kSize = 4 + 8 + 5 * 4 + 2 * 5 * 8 + 4 * 8;
  [[nodiscard]] bool DecodeFrom(ByteReader& r);
  void EncodeTo(ByteWriter& w) const;
  // A quote is there: a last price above 0, or a bid 1 or ask 1 price.
  bool HasQuotes() const { return last > 0 || bids[0].price != 0 || asks[0].price != 0; }
};
static_assert(sizeof(RRealTimeRecord) == RRealTimeRecord::kSize && RRealTimeRecord::kSize == 144);
static_assert(offsetof(RRealTimeRecord, last) == 28 && offsetof(RRealTimeRecord, bids) == 32 &&
              offsetof(RRealTimeRecord, asks) == 72 && offsetof(RRealTimeRecord, volume) == 112);

// The whole 160-byte real-time record of the real-time replies.
struct RDataRecords_RT_FJXX {
  RRealTimeRecord quote;
  int64_t after_hours_volume = 0;  // 144
  int64_t after_hours_amount = 0;  // 152
  static constexpr size_t kSize = RRealTimeRecord::kSize + 8 + 8;
  [[nodiscard]] bool DecodeFrom(ByteReader& r);
  void EncodeTo(ByteWriter& w) const;
};
static_assert(sizeof(RDataRecords_RT_FJXX) == RDataRecords_RT_FJXX::kSize &&
              RDataRecords_RT_FJXX::kSize == kRtFjxxRecordSize);

// The tick of a real-time record: code, last price, bid 1, ask 1, day volume
// and amount; date and time are those of the real-time reply.
THqDataRecord RealTimeToTick(const RRealTimeRecord& record, int32_t date, int32_t time);

// The twelve index codes whose quotes are asked for after login.
inline constexpr std::string_view kIndexCodes[12] = {
    "490001", "490010", "490002", "490003", "490011", "399001",
    "399002", "399003", "399005", "399006", "399106", "399300"};
// The six kinds of stock information in display order.
inline constexpr std::string_view kStockInfoKinds[6] = {"传闻", "实时解盘", "各股股评",
                                                        "新闻", "公告",     "研报"};

class TRealTimeData : public TSubjectData {
 public:
  TRealTimeData() = default;
  ~TRealTimeData() override;

  // Replaces the stored record of the same code or inserts a copy at its
  // sorted place; notifies after the lock when `notify` is set. Errors are
  // logged ("TRealTimeData.Update出现错误：") and the store stays usable.
  void Update(const RRealTimeRecord& record, bool notify);
  // The stored record or nullptr. GUI thread only.
  const RRealTimeRecord* FindByCode(int32_t code) const;
  // The text read as an integer (-1 for bad text).
  const RRealTimeRecord* FindByCodeText(std::string_view text) const;
  // Copies the stored record out under the lock; true when found. Any thread.
  bool GetRecord(int32_t code, RRealTimeRecord& dest) const;
  bool GetRecordByText(std::string_view text, RRealTimeRecord& dest) const;
  int Count() const;
  // The i-th record (0..Count-1), GUI thread only.
  const RRealTimeRecord* Items(int i) const { return list_[static_cast<size_t>(i)].get(); }
  // The sorted records, for passes on the GUI thread (no lock needed there:
  // the GUI thread is the only writer).
  const std::vector<std::unique_ptr<RRealTimeRecord>>& Records() const { return list_; }
  // Frees every record. Errors are logged ("TRealTimeData.Clear出现错误：").
  void Clear();

  // What the running notification is about, for observers that redraw only
  // what changed: the codes written since the previous notification (write
  // order, a code may repeat). ChangedAll is true when the store was cleared
  // or nothing was written (a notification of something else): the
  // observers then take everything as changed. GUI thread only, during the
  // notification; both are reset after it.
  bool ChangedAll() const { return changed_all_ || changed_codes_.empty(); }
  const std::vector<int32_t>& ChangedCodes() const { return changed_codes_; }
  // The codes of ChangedCodes whose record differs from the one it
  // replaced, or was new (a quote sent again alike is left out): what a
  // view of the records alone redraws.
  const std::vector<int32_t>& ChangedRecordCodes() const { return changed_record_codes_; }
  // The records written before the next notification that tells of any
  // count as changed, alike or not: what the views show beside the quotes
  // changed (company figures), and the next push writes it.
  void MarkNextWrittenChanged();
  // Calls fn(record) for the record of each code in ChangedCodes (a code
  // without a record is passed over; a repeated code comes again). The
  // written codes come mostly in code order: each is looked for after the
  // last one found before a search. GUI thread only, during the
  // notification.
  template <class Fn>
  void ForEachChangedRecord(Fn&& fn) const {
    size_t at = 0;
    for (int32_t code : changed_codes_) {
      const uint32_t key = static_cast<uint32_t>(code);
      if (at >= list_.size() || static_cast<uint32_t>(list_[at]->code) != key) {
        const int i = Locate(key);
        if (i < 0) continue;  // no quote
        at = static_cast<size_t>(i);
      }
      fn(*list_[at++]);
    }
  }
  void Notify() override;

  // Date (yyyymmdd) and time (hhnnss) of the last real-time reply. The reply
  // writes them before its batch (clearing the store first on a new date).
  int32_t Date() const { return date_.load(std::memory_order_acquire); }
  int32_t Time() const { return time_.load(std::memory_order_acquire); }
  void SetDate(int32_t date) { date_.store(date, std::memory_order_release); }
  void SetTime(int32_t time) { time_.store(time, std::memory_order_release); }

 private:
  // Index of the code, or -(insert place) - 1. REQUIRES: lock_ held (or GUI thread).
  int Locate(uint32_t code) const;

  mutable CriticalSection lock_;
  std::vector<std::unique_ptr<RRealTimeRecord>> list_;
  static constexpr size_t kMaxChangedCodes = 1 << 16;
  std::vector<int32_t> changed_codes_;  // kept storage: a push allocates nothing
  std::vector<int32_t> changed_record_codes_;  // likewise
  bool next_written_changed_ = false;
  bool changed_all_ = false;
  std::atomic<int32_t> date_{0};
  std::atomic<int32_t> time_{0};
};

}  // namespace qa
