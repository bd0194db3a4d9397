#include "quote/MinFeed.h"

#include <exception>
#include <string>
#include <utility>

#include "core/Log.h"
#include "quote/RealTimeData.h"

namespace qa {

TMinFeed::TMinFeed(TRealTimeData* real_time) : TObserver(real_time), real_time_(real_time) {}

TMinFeed::~TMinFeed() {
  // Caches outliving their feed fold what was kept, then every record at
  // once from the next notification on.
  for (TMinData* cache : caches_) cache->RetireAll();
  for (TMinData* cache : caches_) cache->LoseFeed();
}

void TMinFeed::AddCache(TMinData* cache) { caches_.push_back(cache); }

void TMinFeed::RemoveCache(TMinData* cache) {
  caches_.erase(std::remove(caches_.begin(), caches_.end(), cache), caches_.end());
}

size_t TMinFeed::KeptPasses() const {
  std::lock_guard<CriticalSection> guard(lock_);
  return kept_.size();
}

void TMinFeed::Update() {
  if (real_time_ == nullptr) return;
  // A notification's number is taken first: the caches use it even when
  // this pass fails.
  ++pass_;
  new_codes_.clear();
  const int32_t date = real_time_->Date();
  const int32_t time = real_time_->Time();
  try {
    if (real_time_->ChangedAll() || walk_all_ || date != date_ || time < time_) {
      walked_all_ = true;
      WalkAll();
      walk_all_ = false;
    } else {
      walked_all_ = false;
      FoldSlice();
      Record(date, time);
    }
  } catch (const std::exception& e) {
    // The caches fold every record of this notification; the next one
    // starts the feed over.
    walk_all_ = true;
    walked_all_ = true;
    WriteLog(std::string("TMinFeed.Update错误信息：") + e.what());
  }
  date_ = date;
  time_ = time;
  TObserver::Update();
}

void TMinFeed::WalkAll() {
  for (TMinData* cache : caches_) cache->RetireAll();
  DropKept(UINT64_MAX);
  last_.clear();
  for (const auto& record : real_time_->Records()) {
    last_.push_back({static_cast<uint32_t>(record->code), TStockMinData::RQuote::Of(*record)});
  }
  slice_ = 0;
}

void TMinFeed::Record(int32_t date, int32_t time) {
  std::vector<TStockMinData::RQuote> quotes;
  if (!spare_.empty()) {
    quotes = std::move(spare_.back());
    spare_.pop_back();
    quotes.clear();
  }
  bool sorted = true;
  size_t at = 0;  // the written codes come mostly in code order
  real_time_->ForEachChangedRecord([&](const RRealTimeRecord& record) {
    const TStockMinData::RQuote quote = TStockMinData::RQuote::Of(record);
    const uint32_t code = static_cast<uint32_t>(record.code);
    if (at >= last_.size() || last_[at].code != code) {
      const auto it = std::lower_bound(last_.begin(), last_.end(), code,
                                       [](const RLast& e, uint32_t c) { return e.code < c; });
      at = static_cast<size_t>(it - last_.begin());
      if (it == last_.end() || it->code != code) {
        last_.insert(it, RLast{code, quote});
        new_codes_.push_back(code);
      } else if (it->quote == quote) {
        ++at;
        return;  // as taken before (or a code written twice)
      }
    } else if (last_[at].quote == quote) {
      ++at;
      return;
    }
    last_[at++].quote = quote;
    if (!quotes.empty() && static_cast<uint32_t>(quotes.back().code) >= code) sorted = false;
    quotes.push_back(quote);
  });
  if (quotes.empty()) {
    spare_.push_back(std::move(quotes));
    return;
  }
  if (!sorted) {
    std::sort(quotes.begin(), quotes.end(), [](const auto& a, const auto& b) {
      return static_cast<uint32_t>(a.code) < static_cast<uint32_t>(b.code);
    });
  }
  std::lock_guard<CriticalSection> guard(lock_);
  kept_.push_back(RPush{pass_, date, time, std::move(quotes)});
}

void TMinFeed::FoldSlice() {
  if (slice_ == 0) {
    // A new round over ranges of about as many stocks each. What is kept by
    // now is folded by the round's end: stocks written for the first time
    // later have no quote kept from before.
    const size_t n = last_.size();
    bounds_[0] = 0;
    for (size_t s = 1; s < kSlices; ++s) bounds_[s] = n == 0 ? 0 : last_[s * n / kSlices].code;
    bounds_[kSlices] = uint64_t{1} << 32;
    round_start_ = pass_ - 1;
  }
  const uint64_t lo = bounds_[slice_];
  const uint64_t hi = bounds_[slice_ + 1];
  slice_kept_.clear();
  slice_codes_.clear();
  slice_counts_.clear();
  if (lo < hi) {
    std::lock_guard<CriticalSection> guard(lock_);
    cursors_.assign(kept_.size(), 0);
    for (size_t k = 0; k < kept_.size(); ++k) {
      const auto& quotes = kept_[k].quotes;
      cursors_[k] = static_cast<size_t>(
          std::lower_bound(quotes.begin(), quotes.end(), static_cast<uint32_t>(lo), QuoteBefore) -
          quotes.begin());
    }
    auto it = std::lower_bound(last_.begin(), last_.end(), lo,
                               [](const RLast& e, uint64_t c) { return e.code < c; });
    for (; !kept_.empty() && it != last_.end() && it->code < hi; ++it) {
      uint32_t count = 0;
      for (size_t k = 0; k < kept_.size(); ++k) {
        const RPush& push = kept_[k];
        size_t& c = cursors_[k];
        while (c < push.quotes.size() && static_cast<uint32_t>(push.quotes[c].code) < it->code) ++c;
        if (c < push.quotes.size() && static_cast<uint32_t>(push.quotes[c].code) == it->code) {
          slice_kept_.push_back(RKept{push.pass, push.date, push.time, push.quotes[c]});
          ++c;
          ++count;
        }
      }
      if (count > 0) {
        slice_codes_.push_back(it->code);
        slice_counts_.push_back(count);
      }
    }
  }
  // The stores fold outside the feed's lock (they take it inside theirs).
  size_t from = 0;
  for (size_t i = 0; i < slice_codes_.size(); ++i) {
    const std::span<const RKept> kept(slice_kept_.data() + from, slice_counts_[i]);
    for (TMinData* cache : caches_) cache->FoldKept(slice_codes_[i], kept);
    from += slice_counts_[i];
  }
  if (++slice_ == kSlices) {
    slice_ = 0;
    DropKept(round_start_);
  }
}

void TMinFeed::DropKept(uint64_t upto) {
  std::lock_guard<CriticalSection> guard(lock_);
  while (!kept_.empty() && kept_.front().pass <= upto) {
    if (spare_.size() < 2 * kSlices + 2) spare_.push_back(std::move(kept_.front().quotes));
    kept_.pop_front();
  }
}

}  // namespace qa
