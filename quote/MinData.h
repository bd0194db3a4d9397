// Minute-bar stores: one TMinData cache per bar length (1, 5, 10, 15, 30, 60,
// 80, 90 and 120 minutes) holding one TStockMinData per stock. A cache
// observes the real-time store and folds every real-time record into its bars
// on each notification; the minute-bar reply puts downloaded bars into them.
//
// Cost of a notification: a stock whose quote a notification did not change
// is not folded then. Its store owes the notifications after the one that
// last folded it (their times are in the cache's log, quote/PassLog.h) and
// folds its quote at those times before anything else touches its bars: a
// read (Count, GetBar, GetBars), a downloaded bar, the next change of its
// quote. Readers therefore see the bars of folding every record at every
// notification, to the last notification that ended. A notification folds
// the written records (ChangedCodes of the real-time store) whose quote
// differs from the one their store owes, also when it starts bar periods; one
// after a clear, a new date, a clock that went back or a notification that
// wrote nothing brings every store up to date and walks every record.
//
// The program's caches share a feed (quote/MinFeed.h): the feed takes the
// changed quotes once for the nine caches, a cache's notification only logs
// its time, and a store folds its stock's kept quotes when it is touched or
// when the feed's round comes to it, with the same bars as above.
//
// Threads: writes come from the GUI thread. Each TStockMinData has one
// critical section held for every read and write of its bars (and while it
// folds what it owes, taking the cache's log lock inside its own), so GetBars
// may be called from any thread on a store pointer the GUI thread keeps
// alive. TMinData has no lock for its list of stocks: it belongs to the GUI
// thread.
//
// Ownership: a cache owns its per-stock stores and its log; a store owns its
// bars and its extension.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Observer.h"
#include "platform/Threads.h"
#include "quote/PassLog.h"

namespace qa {

class ByteReader;
class ByteWriter;
class TTradeTime;
class TRealTimeData;
struct THqDataRecord;
struct RRealTimeRecord;
class TStockMinData;
class TMinFeed;

// A cache's notifications since its last walk over every record, shared with
// its stores. Published() is the last notification that ended: readers fold
// what a store owes up to it, never into a notification still running.
class TMinPasses {
 public:
  explicit TMinPasses(int minutes);
  uint64_t Published() const { return published_.load(std::memory_order_acquire); }
  void Publish(uint64_t pass) { published_.store(pass, std::memory_order_release); }

  CriticalSection lock;  // guards log; taken inside a store's lock, never around one
  TPassLog log;
  TMinFeed* feed = nullptr;  // the quotes kept for the stores; null: they fold at once

 private:
  std::atomic<uint64_t> published_{0};
};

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

// The part of a real-time record the minute bars take.
struct RMinQuote {
  int32_t code = 0;
  int32_t price = 0;
  int32_t prev_close = 0;
  int64_t volume = 0;
  int64_t amount = 0;
  bool operator==(const RMinQuote&) const = default;
  static RMinQuote Of(const RRealTimeRecord& record);
};

// A quote a notification wrote, kept by a feed until its stores fold it.
struct RMinKept {
  uint64_t pass = 0;
  int32_t date = 0;
  int32_t time = 0;
  RMinQuote quote;
};

// The minute bars of one stock for one bar length, ordered by date and time.
class TStockMinData {
 public:
  using RQuote = RMinQuote;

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
  friend class TMinData;
  // Folds the feed's kept quotes and the quote it owes at the notifications
  // after caught_ up to `upto`. REQUIRES: lock_ held.
  void Settle(uint64_t upto);
  // Folds the quote it owes at the notifications after caught_ up to
  // `upto`. REQUIRES: lock_ held.
  void Replay(uint64_t upto);
  // Notification `pass` at (date, time) with its stock's quote: folds what
  // it owes before it, then the quote when it differs from the owed one (an
  // equal quote stays owed). REQUIRES: lock_ held.
  void FoldAt(const RQuote& quote, uint64_t pass, int32_t date, int32_t time);
  // As Settle to the last notification that ended, for the readers.
  // REQUIRES: lock_ held.
  void SettleForRead() const;
  // Notification `pass` at (date, time) with its record's quote: folds what
  // the store owes before it, then the quote when it differs from the owed
  // one (an equal quote stays owed).
  void FoldPass(const RQuote& quote, uint64_t pass, int32_t date, int32_t time);
  // Folds what it owes; owes nothing more (the cache walks every record next).
  void Retire();
  // The feed's round: folds its kept quotes (oldest first) of the
  // notifications after caught_ up to `upto`.
  void FoldKept(std::span<const RMinKept> kept, uint64_t upto);
  bool AddTickLocked(const THqDataRecord& tick, int32_t prev_close);
  // Index of the bar of `date` whose period holds minute index m, or
  // -(insert place) - 1. REQUIRES: lock_ held.
  int Locate(int32_t date, int32_t t, int m) const;
  // Carries the cumulative values from the bar before i when it has the same
  // date (else 0). REQUIRES: lock_ held.
  void CarryBefore(size_t i);

  // What a fold touches first, together.
  mutable CriticalSection lock_;
  TMinPasses* passes_ = nullptr;  // the cache's notifications; null without a cache
  uint64_t caught_ = 0;           // the last notification folded in
  uint32_t key_ = 0;              // the code of the real-time records it folds
  bool keyed_ = false;            // key_ is set
  bool owes_ = false;             // quote_ is folded at every notification after caught_
  int minutes_;
  const TTradeTime* clock_;
  RStockMinDatas bars_;
  RQuote quote_;
  int32_t code_ = 0;
  std::string code_text_;
  std::unique_ptr<TStockMinDataEx> ext_;
};

// One cache of minute bars of one length for every stock.
class TMinData : public TObserver {
 public:
  // Observes the real-time store (may be null: then Update does nothing).
  // With a feed (attached to the same store before the cache, and outliving
  // it or telling it when it goes) the stores fold the feed's kept quotes
  // (see the top of this file).
  explicit TMinData(TRealTimeData* real_time, int minutes = 1, TMinFeed* feed = nullptr);
  ~TMinData() override;

  // Set right after creation.
  void SetMinutes(int minutes);
  int Minutes() const { return minutes_; }

  TStockMinData* GetOrCreate(std::string_view code_text);
  TStockMinData* GetOrCreate(int32_t code);
  TStockMinData* FindByCode(std::string_view code_text) const;
  TStockMinData* FindByIntCode(int32_t code) const;
  int Count() const { return static_cast<int>(list_.size()); }
  TStockMinData* Items(int i) const { return list_[static_cast<size_t>(i)].get(); }
  void Clear();

  // The real-time store notified: every record becomes a tick of the store's
  // date and time folded into its stock's bars (the changed ones at once, the
  // others when their store is next touched; see the top of this file). An
  // error ends the pass and is logged ("TMinData.Update错误信息：%s ; Minutes =
  // %d"); the next notification then walks every record.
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
  // The store of a numeric code (whose code text is the six-digit text of
  // the code), found by the code as a number, with the quote it owes (a copy
  // of its own, which only the GUI thread writes: a quote written again as it
  // was is passed over without taking the store's lock).
  struct RFolded {
    uint32_t code = 0;  // the key, compared as unsigned like the real-time store
    TStockMinData* store = nullptr;
    TStockMinData::RQuote quote;
    bool owes = false;
  };

  int Locate(std::string_view text) const;
  TStockMinData* Insert(int place, std::string_view text);
  // The entry of a code, or nullptr (the one after the last found is tried
  // first: passes go in code order).
  RFolded* FindFolded(uint32_t code);
  // The entry of a real-time record's code, its store made when missing.
  RFolded& FoldedOf(int32_t code);
  void FullPass(int32_t date, int32_t time);
  // False (nothing done) when the log takes no more notifications.
  bool ChangedPass(int32_t date, int32_t time);

  friend class TMinFeed;
  // With a feed: logs the notification and makes the stores of the codes
  // written for the first time. False (nothing done) when the log does not
  // take it.
  bool LoggedPass(int32_t date, int32_t time);
  // For the feed: every store folds what it owes and owes nothing more.
  void RetireAll();
  // For the feed's round: the stock's store folds its kept quotes.
  void FoldKept(uint32_t code, std::span<const RMinKept> kept);
  // The feed is going: every record folds at once from the next
  // notification on.
  void LoseFeed();

  TRealTimeData* real_time_;
  TMinFeed* feed_;
  int minutes_;
  TMinPasses passes_;  // before list_: the stores point to it
  std::vector<std::unique_ptr<TStockMinData>> list_;
  size_t hint_ = 0;  // index after the last store found by code
  std::vector<RFolded> folded_;  // sorted by code; GUI thread
  size_t folded_hint_ = 0;
  uint64_t pass_ = 0;        // passes so far
  bool walk_all_ = true;     // the next pass folds every record
  int32_t pass_date_ = 0;    // the store's date and time at the last pass
  int32_t pass_time_ = 0;
};

}  // namespace qa
