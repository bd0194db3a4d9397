// Minute-bar stores: one TMinData cache per bar length (1, 5, 10, 15, 30, 60,
// 80, 90 and 120 minutes) holding one TStockMinData per stock. A cache
// observes the real-time store and folds every real-time record into its bars
// on each notification; the minute-bar reply puts downloaded bars into them.
//
// Cost of a notification: folding a quote that did not change again, at a
// later time of the same bar, moves only the bar's time (the same quote
// folded at several times of one bar ends as if folded at the first and the
// last of them). So a notification inside the
// bar period of the one before folds the written records only (ChangedCodes
// of the real-time store), and of those only the ones whose quote differs
// from the one last folded; the records left out are folded at the time of the
// last notification when the period ends (the first notification of the next
// period walks every record), and before a downloaded bar is merged into
// their store. A stock whose bar is stamped after the time of its fold (a
// downloaded bar, a clock that went back) folds on every notification until
// the time reaches its bar. Between those points the open bar of a stock
// left out shows the time of the notification that last folded it (the
// period's first, or the last that changed its quote), not of the newest
// one; every other field is the same.
//
// Threads: writes come from the GUI thread. Each TStockMinData has one
// critical section held for every read and write of its bars, so GetBars may
// be called from any thread on a store pointer the GUI thread keeps alive.
// TMinData has no lock: its list of stocks belongs to the GUI thread.
//
// Ownership: a cache owns its per-stock stores; a store owns its bars and
// its extension.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Observer.h"
#include "platform/Threads.h"

namespace qa {

class ByteReader;
class ByteWriter;
class TTradeTime;
class TRealTimeData;
struct THqDataRecord;
struct RRealTimeRecord;
class TStockMinData;

// One minute bar. The first ten fields (48 bytes) are the layout of a
// downloaded bar.
struct RStockMinData {
  int32_t code = 0;
  int32_t date = 0;        // yyyymmdd
  int32_t time = 0;        // hhnnss of the newest tick or bar folded in
  int32_t prev_close = 0;
  int32_t open = 0;
  int32_t high = 0;
  int32_t low = 0;
  int32_t close = 0;
  int64_t volume = 0;      // of the bar
  int64_t amount = 0;      // of the bar
  int32_t first_time = 0;  // earliest time folded in
  int32_t last_time = 0;   // latest time folded in
  int64_t volume_before = 0;  // the day's volume up to the bar before
  int64_t amount_before = 0;
  static constexpr size_t kSize = 8 * 4 + 8 + 8 + 4 + 4 + 8 + 8;
  static constexpr size_t kWireSize = 8 * 4 + 8 + 8;  // the downloaded part
  // The downloaded part only; the other fields are left alone.
  [[nodiscard]] bool DecodeFrom(ByteReader& r);
  void EncodeTo(ByteWriter& w) const;
  bool operator==(const RStockMinData&) const = default;
};
static_assert(sizeof(RStockMinData) == RStockMinData::kSize && RStockMinData::kSize == 72);
static_assert(offsetof(RStockMinData, first_time) == RStockMinData::kWireSize);
using RStockMinDatas = std::vector<RStockMinData>;

// The companion of a minute store of another market; empty in the base.
class TStockMinDataEx {
 public:
  virtual ~TStockMinDataEx() = default;
  virtual void Reset() {}
  virtual void Load() {}
  TStockMinData* Store() const { return store_; }

 private:
  friend class TStockMinData;
  TStockMinData* store_ = nullptr;
};

// The minute bars of one stock for one bar length, ordered by date and time.
class TStockMinData {
 public:
  explicit TStockMinData(int minutes = 1);
  ~TStockMinData();
  TStockMinData(const TStockMinData&) = delete;
  TStockMinData& operator=(const TStockMinData&) = delete;

  int Count() const;
  // Copies the i-th bar; false outside 0..Count-1.
  bool GetBar(int i, RStockMinData& out) const;
  void GetBars(RStockMinDatas& out) const;
  // Frees the bars, then resets the extension.
  void Clear();
  // Code text, code (0 for bad text) and the code's clock.
  void SetCodeText(std::string_view text);
  void SetExtension(std::unique_ptr<TStockMinDataEx> ext);
  TStockMinDataEx* Extension() const { return ext_.get(); }

  // Folds a live tick into its bar (ticks with price, volume or amount 0 are
  // ignored); volumes of a bar are the tick's day values less everything
  // before the bar. False when the bar's time stays after the tick's (a
  // downloaded bar, a clock that went back): the bar then keeps its close.
  bool AddTick(const THqDataRecord& tick, int32_t prev_close);
  // A downloaded bar that replaces the stored one of its period.
  void PutBar(const RStockMinData& bar);
  // A downloaded bar folded into a longer bar.
  void AddBar(const RStockMinData& bar);

  int32_t Code() const { return code_; }
  const std::string& CodeText() const { return code_text_; }
  int Minutes() const { return minutes_; }

 private:
  // Index of the bar of `date` whose period holds minute index m, or
  // -(insert place) - 1. REQUIRES: lock_ held.
  int Locate(int32_t date, int32_t t, int m) const;
  // Carries the cumulative values from the bar before i when it has the same
  // date (else 0). REQUIRES: lock_ held.
  void CarryBefore(size_t i);

  mutable CriticalSection lock_;
  std::string code_text_;
  std::unique_ptr<TStockMinDataEx> ext_;
  const TTradeTime* clock_;
  int32_t code_ = 0;
  int minutes_;
  RStockMinDatas bars_;
};

// One cache of minute bars of one length for every stock.
class TMinData : public TObserver {
 public:
  // Observes the real-time store (may be null: then Update does nothing).
  explicit TMinData(TRealTimeData* real_time, int minutes = 1);
  ~TMinData() override;

  // Set right after creation.
  void SetMinutes(int minutes) { minutes_ = minutes; }
  int Minutes() const { return minutes_; }

  TStockMinData* GetOrCreate(std::string_view code_text);
  TStockMinData* GetOrCreate(int32_t code);
  TStockMinData* FindByCode(std::string_view code_text) const;
  TStockMinData* FindByIntCode(int32_t code) const;
  int Count() const { return static_cast<int>(list_.size()); }
  TStockMinData* Items(int i) const { return list_[static_cast<size_t>(i)].get(); }
  void Clear();

  // The real-time store notified: every record becomes a tick of the store's
  // date and time folded into its stock's bars (the written ones only inside
  // the bar period of the previous notification; see the top of this file).
  // An error ends the pass and is logged ("TMinData.Update错误信息：%s ;
  // Minutes = %d"); the next notification then walks every record.
  void Update() override;
  // The stock's store (made when missing) takes a downloaded bar: AddBar
  // when `aggregate`, else PutBar.
  void MergeBar(const RStockMinData& bar, bool aggregate);

  // False when the cache holds no store for the code; else the dates of the
  // first and the last bar (0 without bars). With skip_lone and two bars or
  // more, a first bar whose date differs from the second's is passed over.
  static bool GetDateRange(const TMinData& cache, int32_t code, int32_t& first, bool skip_lone,
                           int32_t& last);

 private:
  // What the cache last folded for a stock of a numeric code (whose code
  // text is the six-digit text of the code): the tick less its date and time.
  struct RFolded {
    uint32_t code = 0;  // the key, compared as unsigned like the real-time store
    TStockMinData* store = nullptr;
    int32_t price = 0;
    int32_t prev_close = 0;
    int64_t volume = 0;
    int64_t amount = 0;
    uint64_t pass = 0;      // the pass that last folded it; 0: never
    bool in_store = false;  // its record was in the real-time store then
    bool held = false;      // its bar's time is after that pass's: in held_
  };

  int Locate(std::string_view text) const;
  TStockMinData* Insert(int place, std::string_view text);
  // The entry of a code, or nullptr (the one after the last found is tried
  // first: passes go in code order).
  RFolded* FindFolded(uint32_t code);
  // The entry of a real-time record's code, its store made when missing.
  RFolded& FoldedOf(int32_t code);
  void Fold(RFolded& entry, const RRealTimeRecord& record, int32_t date, int32_t time);
  // Folds an entry not folded by the last pass at the last pass's date and
  // time, as that pass would have.
  void CatchUp(RFolded& entry);
  // True when a notification at (date, time) falls in the bar period of the
  // last pass, on every clock, not earlier than it.
  bool InLastPeriod(int32_t date, int32_t time) const;
  void FullPass(int32_t date, int32_t time);
  void ChangedPass(int32_t date, int32_t time);

  TRealTimeData* real_time_;
  int minutes_;
  std::vector<std::unique_ptr<TStockMinData>> list_;
  size_t hint_ = 0;  // index after the last store found by code
  std::vector<RFolded> folded_;  // sorted by code; GUI thread
  size_t folded_hint_ = 0;
  uint64_t pass_ = 0;        // passes so far
  bool walk_all_ = true;     // the next pass folds every record
  int32_t pass_date_ = 0;    // the store's date and time at the last pass
  int32_t pass_time_ = 0;
  static constexpr size_t kMaxMerged = 1 << 16;
  std::vector<int32_t> merged_;  // codes given downloaded bars since the last pass
  // Codes whose bar kept its close at their last fold (AddTick false): a
  // later time may still take it, so every pass folds them.
  std::vector<int32_t> held_;
  std::vector<int32_t> scratch_;  // kept storage for a pass over held_
};

}  // namespace qa
