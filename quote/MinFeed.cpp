#include "quote/MinFeed.h"

#include <algorithm>
#include <exception>
#include <iterator>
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
  cut_size_ = SIZE_MAX;  // new ranges for the new set of codes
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
  const size_t n = last_.size();
  if (slice_ == 0) {
    // A new round. The ranges of about as many stocks each are cut again
    // only when codes came since: a range then folds only the notifications
    // after the ones it folded in the round before.
    if (n != cut_size_) {
      bounds_[0] = 0;
      for (size_t s = 1; s < kSlices; ++s) bounds_[s] = n == 0 ? 0 : last_[s * n / kSlices].code;
      bounds_[kSlices] = uint64_t{1} << 32;
      std::fill(std::begin(slice_upto_), std::end(slice_upto_), 0);
      cut_size_ = n;
    }
  }
  const uint64_t lo = bounds_[slice_];
  const uint64_t hi = bounds_[slice_ + 1];
  const auto code_less = [](const RLast& e, uint64_t c) { return e.code < c; };
  const size_t first = static_cast<size_t>(std::lower_bound(last_.begin(), last_.end(), lo, code_less) - last_.begin());
  const size_t end = static_cast<size_t>(std::lower_bound(last_.begin(), last_.end(), hi, code_less) - last_.begin());
  // The pass every cache has published: what the stores fold up to.
  uint64_t upto = pass_ - 1;
  for (const TMinData* cache : caches_) upto = std::min(upto, cache->passes_.Published());
  slice_counts_.assign(end - first, 0);
  staged_.clear();
  if (lo < hi && first < end) {
    std::lock_guard<CriticalSection> guard(lock_);
    for (const RPush& push : kept_) {
      if (push.pass <= slice_upto_[slice_] || push.pass > upto) continue;
      auto q = std::lower_bound(push.quotes.begin(), push.quotes.end(), static_cast<uint32_t>(lo), QuoteBefore);
      size_t at = first;  // both in code order
      for (; q != push.quotes.end() && static_cast<uint32_t>(q->code) < hi; ++q) {
        const uint32_t code = static_cast<uint32_t>(q->code);
        while (at < end && last_[at].code < code) ++at;
        if (at == end) break;
        ++slice_counts_[at - first];
        staged_.push_back({static_cast<uint32_t>(at - first), RKept{push.pass, push.date, push.time, *q}});
      }
    }
  }
  // By stock, each stock's quotes in notification order.
  slice_kept_.resize(staged_.size());
  uint32_t from = 0;
  for (uint32_t& count : slice_counts_) {
    const uint32_t c = count;
    count = from;  // now where the stock's quotes start
    from += c;
  }
  for (const auto& [index, kept] : staged_) slice_kept_[slice_counts_[index]++] = kept;
  // The stores fold outside the feed's lock (they take it inside theirs);
  // slice_counts_[i] is now where stock i's quotes end. Cache by cache, in
  // code order: a cache's stores were made in code order, and walking them
  // so touches its memory in order.
  for (TMinData* cache : caches_) {
    size_t begin = 0;
    for (size_t i = 0; i < slice_counts_.size(); ++i) {
      const size_t stop = slice_counts_[i];
      if (stop == begin) continue;
      cache->FoldKept(last_[first + i].code, std::span<const RKept>(slice_kept_.data() + begin, stop - begin));
      begin = stop;
    }
  }
  slice_upto_[slice_] = std::max(slice_upto_[slice_], upto);
  if (++slice_ == kSlices) {
    // Every stock has folded what the notifications up to the least of the
    // ranges' passes kept: a stock written for the first time since its
    // range folded has nothing kept from before it came.
    slice_ = 0;
    DropKept(*std::min_element(std::begin(slice_upto_), std::end(slice_upto_)));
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
