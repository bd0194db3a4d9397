// The quotes of the real-time store's notifications, kept for the minute
// caches of that store (quote/MinData.h) until each stock's stores fold them.
//
// Without a feed each cache walks the records a notification changed and
// folds each into its stock's bars at once: nine look-ups, nine locks and
// nine folds a stock a push, whether anything reads those bars or not. With
// one, a single walk copies the changed quotes (a quote a stock a push, into
// one array a notification, in code order) and the caches only log the
// notification's time. A stock's stores fold its kept quotes when something
// touches them (a read, a downloaded bar, a clear) or when the feed's round
// comes to the stock: each notification first folds the kept quotes of one
// of kSlices ranges of codes, in turn, so a stock's quotes wait at most about
// kSlices notifications, at most 2 * kSlices notifications are kept and no
// notification folds the whole market.
//
// The bars are those of folding every record at every notification: a store
// folds its kept quotes in order at their notifications' date and time, and
// the quote it owes at the notifications between them (quote/PassLog.h),
// exactly as it would have at each notification.
//
// A notification that walks every record (after a clear, one that wrote
// nothing, a new date, a clock that went back) first brings every store of
// every cache up to date, then drops the kept quotes; the caches then fold
// every record as they always do.
//
// Notification order: the feed must be attached to the real-time store
// before its caches (made before them), so that it has taken a
// notification's quotes when the caches publish it to readers.
//
// Threads: the GUI thread records and folds. Readers on other threads read
// the kept quotes of one stock under the feed's lock, which is taken inside a
// store's lock and never held around one.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <iterator>
#include <span>
#include <utility>
#include <vector>

#include "core/Observer.h"
#include "platform/Threads.h"
#include "quote/MinData.h"

namespace qa {

class TRealTimeData;

class TMinFeed : public TObserver {
 public:
  static constexpr size_t kSlices = 16;

  using RKept = RMinKept;

  explicit TMinFeed(TRealTimeData* real_time);
  ~TMinFeed() override;
  TMinFeed(const TMinFeed&) = delete;
  TMinFeed& operator=(const TMinFeed&) = delete;

  void Update() override;

  // The running (or last) notification's number. GUI thread.
  uint64_t Pass() const { return pass_; }
  // True when the running notification walks every record: every cache then
  // folds every record. GUI thread.
  bool WalkedAll() const { return walked_all_; }
  // Codes the running notification wrote for the first time since the last
  // walk over every record: the caches make their stores. GUI thread.
  const std::vector<uint32_t>& NewCodes() const { return new_codes_; }
  // Notifications whose quotes are kept. Any thread.
  size_t KeptPasses() const;

  // Calls fold(kept) for the kept quotes of `code` of the notifications after
  // `after` up to `upto`, oldest first, under the feed's lock. Any thread.
  template <class Fold>
  void ForKept(uint32_t code, uint64_t after, uint64_t upto, Fold&& fold) const {
    std::lock_guard<CriticalSection> guard(lock_);
    for (const RPush& push : kept_) {
      if (push.pass <= after) continue;
      if (push.pass > upto) break;
      const auto at = std::lower_bound(push.quotes.begin(), push.quotes.end(), code, QuoteBefore);
      if (at == push.quotes.end() || static_cast<uint32_t>(at->code) != code) continue;
      fold(RKept{push.pass, push.date, push.time, *at});
    }
  }

 private:
  friend class TMinData;

  // One notification's changed quotes, sorted by code as an unsigned number.
  struct RPush {
    uint64_t pass = 0;
    int32_t date = 0;
    int32_t time = 0;
    std::vector<TStockMinData::RQuote> quotes;
  };
  // The last quote taken of each code (written or walked), sorted by code.
  struct RLast {
    uint32_t code = 0;
    TStockMinData::RQuote quote;
  };

  static bool QuoteBefore(const TStockMinData::RQuote& q, uint32_t code) {
    return static_cast<uint32_t>(q.code) < code;
  }
  void AddCache(TMinData* cache);
  void RemoveCache(TMinData* cache);
  // Every store of every cache folds what it is owed; the kept quotes go.
  void WalkAll();
  // Takes the changed quotes of notification pass_.
  void Record(int32_t date, int32_t time);
  // Folds the kept quotes of the next range of codes; the end of a round
  // drops the notifications whose quotes every stock has folded.
  void FoldSlice();
  void DropKept(uint64_t upto);

  TRealTimeData* real_time_;
  std::vector<TMinData*> caches_;
  mutable CriticalSection lock_;  // guards kept_
  std::deque<RPush> kept_;        // by pass
  std::vector<std::vector<TStockMinData::RQuote>> spare_;  // dropped arrays, reused
  std::vector<RLast> last_;       // GUI thread
  std::vector<uint32_t> new_codes_;
  // A range's kept quotes: as gathered (by notification), then by stock.
  std::vector<std::pair<uint32_t, RKept>> staged_;
  std::vector<RKept> slice_kept_;
  std::vector<uint32_t> slice_counts_;
  uint64_t bounds_[kSlices + 1] = {};  // the ranges of codes
  size_t cut_size_ = SIZE_MAX;         // the number of codes when they were cut
  uint64_t slice_upto_[kSlices] = {};  // the notification each range last folded to
  size_t slice_ = 0;                   // the next range to fold
  uint64_t pass_ = 0;
  bool walk_all_ = true;
  bool walked_all_ = true;
  int32_t date_ = 0;
  int32_t time_ = 0;
};

}  // namespace qa
