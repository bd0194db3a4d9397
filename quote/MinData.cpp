#include "quote/MinData.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <string>

#include "core/Log.h"
#include "core/TradeTime.h"
#include "platform/Coding.h"
#include "platform/Conventions.h"
#include "quote/HqData.h"
#include "quote/MinFeed.h"
#include "quote/RealTimeData.h"

namespace qa {

using conv::Format;
using conv::StrToIntDef;

bool RStockMinData::DecodeFrom(ByteReader& r) {
  if (r.remaining() < kWireSize) {
    (void)r.Skip(kWireSize);
    return false;
  }
  return r.GetI32(code) && r.GetI32(date) && r.GetI32(time) && r.GetI32(prev_close) &&
         r.GetI32(open) && r.GetI32(high) && r.GetI32(low) && r.GetI32(close) &&
         r.GetI64(volume) && r.GetI64(amount);
}

void RStockMinData::EncodeTo(ByteWriter& w) const {
  w.PutI32(code);
  w.PutI32(date);
  w.PutI32(time);
  w.PutI32(prev_close);
  w.PutI32(open);
  w.PutI32(high);
  w.PutI32(low);
  w.PutI32(close);
  w.PutI64(volume);
  w.PutI64(amount);
}

namespace {

// Volumes and amounts come from peers: their running sums and differences
// wrap around in 64 bits, as the counters themselves do, and never overflow.
int64_t WrapAdd(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
int64_t WrapSub(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

// Copies the downloaded part of a bar.
void CopyWirePart(RStockMinData& dst, const RStockMinData& src) {
  dst.code = src.code;
  dst.date = src.date;
  dst.time = src.time;
  dst.prev_close = src.prev_close;
  dst.open = src.open;
  dst.high = src.high;
  dst.low = src.low;
  dst.close = src.close;
  dst.volume = src.volume;
  dst.amount = src.amount;
}

// The run key of the minute caches' logs: the bar of the time.
int BarPeriodKey(const TTradeTime& clock, int32_t time, int minutes) {
  int t = time;
  clock.ClampToBarTime(t);
  return clock.BarNumber(clock.MinuteIndex(t), minutes);
}

}  // namespace

TMinPasses::TMinPasses(int minutes) : log(&BarPeriodKey, minutes) {}

// ---- TStockMinData ------------------------------------------------------------

TStockMinData::TStockMinData(int minutes) : minutes_(minutes), clock_(&GetTradeTime(0)) {}

TStockMinData::~TStockMinData() = default;

int TStockMinData::Count() const {
  std::lock_guard<CriticalSection> guard(lock_);
  SettleForRead();
  return static_cast<int>(bars_.size());
}

bool TStockMinData::GetBar(int i, RStockMinData& out) const {
  std::lock_guard<CriticalSection> guard(lock_);
  SettleForRead();
  if (i < 0 || static_cast<size_t>(i) >= bars_.size()) return false;
  out = bars_[static_cast<size_t>(i)];
  return true;
}

void TStockMinData::GetBars(RStockMinDatas& out) const {
  std::lock_guard<CriticalSection> guard(lock_);
  SettleForRead();
  out.assign(bars_.begin(), bars_.end());
}

void TStockMinData::Clear() {
  std::lock_guard<CriticalSection> guard(lock_);
  // What it owed is dropped with the bars; later notifications fold again.
  // Kept quotes are folded first: the quote they leave owed is the one
  // folding at each notification would have left.
  if (passes_ != nullptr && passes_->feed != nullptr) {
    Settle(passes_->Published());
  } else if (passes_ != nullptr && owes_) {
    caught_ = std::max(caught_, passes_->Published());
  }
  bars_.clear();
  if (ext_) ext_->Reset();
}

void TStockMinData::SetCodeText(std::string_view text) {
  std::lock_guard<CriticalSection> guard(lock_);
  code_text_ = std::string(text);
  code_ = StrToIntDef(text, 0);
  clock_ = &GetTradeTime(code_);
}

void TStockMinData::SetExtension(std::unique_ptr<TStockMinDataEx> ext) {
  std::lock_guard<CriticalSection> guard(lock_);
  ext_ = std::move(ext);
  if (ext_) ext_->store_ = this;
}

int TStockMinData::Locate(int32_t date, int32_t t, int m) const {
  // Live ticks land in the last bar or after it: try the end first.
  const int n = static_cast<int>(bars_.size());
  auto compare = [&](const RStockMinData& bar) {  // <0: the bar sorts before
    if (bar.date != date) return bar.date < date ? -1 : 1;
    if (clock_->IsSamePeriodBar(clock_->MinuteIndex(bar.time), m, minutes_)) return 0;
    return bar.time < t ? -1 : 1;
  };
  if (n == 0) return -1;
  int c = compare(bars_.back());
  if (c == 0) return n - 1;
  if (c < 0) return -n - 1;
  int lo = 0;
  int hi = n - 1;
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    c = compare(bars_[static_cast<size_t>(mid)]);
    if (c == 0) return mid;
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return -lo - 1;
}

void TStockMinData::CarryBefore(size_t i) {
  RStockMinData& bar = bars_[i];
  if (i > 0 && bars_[i - 1].date == bar.date) {
    const RStockMinData& prev = bars_[i - 1];
    bar.volume_before = WrapAdd(prev.volume_before, prev.volume);
    bar.amount_before = WrapAdd(prev.amount_before, prev.amount);
  } else {
    bar.volume_before = 0;
    bar.amount_before = 0;
  }
}

void TStockMinData::Settle(uint64_t upto) {
  if (caught_ >= upto) return;
  if (keyed_ && passes_ != nullptr && passes_->feed != nullptr) {
    passes_->feed->ForKept(key_, caught_, upto, [&](const RMinKept& kept) {
      FoldAt(kept.quote, kept.pass, kept.date, kept.time);
    });
  }
  Replay(upto);
  caught_ = std::max(caught_, upto);  // nothing more is kept or owed up to it
}

void TStockMinData::Replay(uint64_t upto) {
  if (!owes_ || caught_ >= upto) return;
  THqDataRecord tick;
  tick.code = quote_.code;
  tick.price = quote_.price;
  tick.volume = quote_.volume;
  tick.amount = quote_.amount;
  {
    std::lock_guard<CriticalSection> guard(passes_->lock);
    tick.date = passes_->log.Date();
    passes_->log.Replay(*clock_, caught_, upto, [&](int32_t time) {
      tick.time = time;
      (void)AddTickLocked(tick, quote_.prev_close);
    });
  }
  caught_ = upto;
}

void TStockMinData::SettleForRead() const {
  // Stores are made by their cache, never const: folding what a store owes
  // changes no value a reader can tell from folding at the notification.
  if (passes_ != nullptr) const_cast<TStockMinData*>(this)->Settle(passes_->Published());
}

void TStockMinData::FoldPass(const RQuote& quote, uint64_t pass, int32_t date, int32_t time) {
  std::lock_guard<CriticalSection> guard(lock_);
  if (owes_ && (caught_ >= pass || quote == quote_)) return;
  Settle(pass - 1);
  FoldAt(quote, pass, date, time);
}

void TStockMinData::FoldKept(std::span<const RMinKept> kept, uint64_t upto) {
  std::lock_guard<CriticalSection> guard(lock_);
  for (const RMinKept& k : kept) {
    if (k.pass > upto) break;
    if (k.pass > caught_) FoldAt(k.quote, k.pass, k.date, k.time);
  }
}

void TStockMinData::FoldAt(const RQuote& quote, uint64_t pass, int32_t date, int32_t time) {
  // A quote written again as it was stays owed (a fold would only move the
  // bar's time); so does a code written twice.
  if (owes_ && (caught_ >= pass || quote == quote_)) return;
  Replay(pass - 1);
  THqDataRecord tick;
  tick.code = quote.code;
  tick.date = date;
  tick.time = time;
  tick.price = quote.price;
  tick.volume = quote.volume;
  tick.amount = quote.amount;
  (void)AddTickLocked(tick, quote.prev_close);
  quote_ = quote;
  owes_ = true;
  caught_ = pass;
}

void TStockMinData::Retire() {
  std::lock_guard<CriticalSection> guard(lock_);
  if (passes_ != nullptr) Settle(passes_->Published());
  owes_ = false;
}

bool TStockMinData::AddTick(const THqDataRecord& tick, int32_t prev_close) {
  std::lock_guard<CriticalSection> guard(lock_);
  SettleForRead();
  return AddTickLocked(tick, prev_close);
}

bool TStockMinData::AddTickLocked(const THqDataRecord& tick, int32_t prev_close) {
  if (tick.price == 0 || tick.volume == 0 || tick.amount == 0) return true;
  int t = tick.time;
  clock_->ClampToBarTime(t);
  const int m = clock_->MinuteIndex(t);
  int i = Locate(tick.date, t, m);
  if (i < 0) {
    const size_t place = static_cast<size_t>(-i - 1);
    RStockMinData bar;
    bar.code = tick.code;
    bar.date = tick.date;
    bar.time = t;
    bar.prev_close = prev_close;
    bar.open = bar.high = bar.low = bar.close = tick.price;
    bar.volume = tick.volume;
    bar.amount = tick.amount;
    bar.first_time = bar.last_time = t;
    if (place > 0 && bars_[place - 1].date == tick.date) {
      const RStockMinData& prev = bars_[place - 1];
      bar.volume_before = WrapAdd(prev.volume_before, prev.volume);
      bar.amount_before = WrapAdd(prev.amount_before, prev.amount);
      bar.volume = WrapSub(tick.volume, bar.volume_before);
      bar.amount = WrapSub(tick.amount, bar.amount_before);
      bar.prev_close = prev.close;
    } else if (place == bars_.size()) {
      // The first bar of a new day: room for the whole day at once (242
      // one-minute bars on the Shanghai/Shenzhen clock), so the day's bars
      // grow in place instead of doubling and copying.
      const size_t day = static_cast<size_t>(clock_->MinutesPerDay() / std::max(minutes_, 1) + 2);
      if (bars_.capacity() < bars_.size() + day) bars_.reserve(bars_.size() + day);
    }
    bars_.insert(bars_.begin() + static_cast<ptrdiff_t>(place), bar);
    return true;
  }
  RStockMinData& bar = bars_[static_cast<size_t>(i)];
  if (t < bar.first_time) {
    bar.open = tick.price;
    bar.first_time = t;
  }
  const bool closes = bar.time <= t;
  if (closes) {
    bar.close = tick.price;
    bar.volume = WrapSub(tick.volume, bar.volume_before);
    bar.amount = WrapSub(tick.amount, bar.amount_before);
    bar.time = t;
    bar.last_time = t;
  }
  if (tick.price > 0) {
    if (tick.price > bar.high) bar.high = tick.price;
    if (bar.low == 0 || tick.price < bar.low) bar.low = tick.price;
    if (bar.open == 0) bar.open = tick.price;
  }
  return closes;
}

void TStockMinData::PutBar(const RStockMinData& in) {
  std::lock_guard<CriticalSection> guard(lock_);
  SettleForRead();  // the bar lands on what the notifications so far left
  int t = in.time;
  clock_->ClampToBarTime(t);
  int i = Locate(in.date, t, clock_->MinuteIndex(t));
  size_t at;
  if (i < 0) {
    at = static_cast<size_t>(-i - 1);
    RStockMinData bar;
    CopyWirePart(bar, in);
    bar.first_time = bar.last_time = in.time;
    bars_.insert(bars_.begin() + static_cast<ptrdiff_t>(at), bar);
  } else {
    at = static_cast<size_t>(i);
    CopyWirePart(bars_[at], in);
  }
  CarryBefore(at);
}

void TStockMinData::AddBar(const RStockMinData& in) {
  std::lock_guard<CriticalSection> guard(lock_);
  SettleForRead();
  int t = in.time;
  clock_->ClampToBarTime(t);
  int i = Locate(in.date, t, clock_->MinuteIndex(t));
  size_t at;
  if (i < 0) {
    at = static_cast<size_t>(-i - 1);
    RStockMinData bar;
    CopyWirePart(bar, in);
    bar.time = bar.first_time = bar.last_time = t;
    bars_.insert(bars_.begin() + static_cast<ptrdiff_t>(at), bar);
  } else {
    at = static_cast<size_t>(i);
    RStockMinData& bar = bars_[at];
    if (t < bar.first_time) {
      bar.open = in.open;
      bar.prev_close = in.prev_close;
      bar.first_time = t;
    }
    if (t > bar.last_time) {
      bar.last_time = t;
      bar.time = t;
      bar.close = in.close;
      bar.volume = WrapAdd(bar.volume, in.volume);
      bar.amount = WrapAdd(bar.amount, in.amount);
    }
    if (in.high > bar.high) bar.high = in.high;
    // A received low of 0 (no trade) never lowers the bar.
    if (in.low > 0 && (bar.low == 0 || in.low < bar.low)) bar.low = in.low;
  }
  CarryBefore(at);
}

// ---- TMinData -------------------------------------------------------------------

TMinData::TMinData(TRealTimeData* real_time, int minutes, TMinFeed* feed)
    : TObserver(real_time),
      real_time_(real_time),
      feed_(real_time != nullptr ? feed : nullptr),
      minutes_(minutes),
      passes_(minutes) {
  passes_.feed = feed_;
  if (feed_ != nullptr) feed_->AddCache(this);
}

TMinData::~TMinData() {
  if (feed_ != nullptr) feed_->RemoveCache(this);
}

void TMinData::SetMinutes(int minutes) {
  minutes_ = minutes;
  std::lock_guard<CriticalSection> guard(passes_.lock);
  passes_.log.SetParam(minutes);
}

int TMinData::Locate(std::string_view text) const {
  const int n = static_cast<int>(list_.size());
  // Passes over the real-time store go in code order: the next store is
  // usually the one after the last found, or the place right there.
  if (hint_ < list_.size()) {
    const int c = CompareTextNoCase(list_[hint_]->CodeText(), text);
    if (c == 0) return static_cast<int>(hint_);
    if (c > 0 && (hint_ == 0 || CompareTextNoCase(list_[hint_ - 1]->CodeText(), text) < 0)) {
      return -static_cast<int>(hint_) - 1;
    }
  } else if (n > 0 && CompareTextNoCase(list_.back()->CodeText(), text) < 0) {
    return -n - 1;
  }
  int lo = 0;
  int hi = n - 1;
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    int c = CompareTextNoCase(list_[static_cast<size_t>(mid)]->CodeText(), text);
    if (c == 0) return mid;
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return -lo - 1;
}

TStockMinData* TMinData::Insert(int place, std::string_view text) {
  auto made = std::make_unique<TStockMinData>(minutes_);
  made->SetCodeText(text);
  made->passes_ = &passes_;
  // A new store starts at the last notification: quotes kept before it (a
  // cache cleared since) are not its own.
  made->caught_ = passes_.Published();
  TStockMinData* p = made.get();
  list_.insert(list_.begin() + place, std::move(made));
  hint_ = static_cast<size_t>(place) + 1;
  // A store of a numeric code gets its fold entry; the passes find it by
  // the code as a number.
  char buf[16];
  if (CodeTextOf(p->Code(), buf) == text) {
    const uint32_t code = static_cast<uint32_t>(p->Code());
    auto at = std::lower_bound(folded_.begin(), folded_.end(), code,
                               [](const RFolded& e, uint32_t c) { return e.code < c; });
    RFolded entry;
    entry.code = code;
    entry.store = p;
    p->key_ = code;
    p->keyed_ = true;
    folded_hint_ = static_cast<size_t>(folded_.insert(at, entry) - folded_.begin());
  }
  return p;
}

TStockMinData* TMinData::GetOrCreate(std::string_view code_text) {
  int i = Locate(code_text);
  if (i >= 0) {
    hint_ = static_cast<size_t>(i) + 1;
    return list_[static_cast<size_t>(i)].get();
  }
  return Insert(-i - 1, code_text);
}

TStockMinData* TMinData::GetOrCreate(int32_t code) {
  char buf[16];
  return GetOrCreate(CodeTextOf(code, buf));
}

TStockMinData* TMinData::FindByCode(std::string_view code_text) const {
  int i = Locate(code_text);
  return i >= 0 ? list_[static_cast<size_t>(i)].get() : nullptr;
}

TStockMinData* TMinData::FindByIntCode(int32_t code) const {
  char buf[16];
  return FindByCode(CodeTextOf(code, buf));
}

void TMinData::Clear() {
  list_.clear();
  hint_ = 0;
  folded_.clear();
  folded_hint_ = 0;
  walk_all_ = true;
}

TMinData::RFolded* TMinData::FindFolded(uint32_t code) {
  // Passes go in code order: the entry is usually the hinted one.
  const size_t n = folded_.size();
  if (folded_hint_ < n && folded_[folded_hint_].code == code) return &folded_[folded_hint_++];
  auto at = std::lower_bound(folded_.begin(), folded_.end(), code,
                             [](const RFolded& e, uint32_t c) { return e.code < c; });
  if (at == folded_.end() || at->code != code) return nullptr;
  folded_hint_ = static_cast<size_t>(at - folded_.begin()) + 1;
  return &*at;
}

TMinData::RFolded& TMinData::FoldedOf(int32_t code) {
  const uint32_t key = static_cast<uint32_t>(code);
  if (RFolded* e = FindFolded(key)) return *e;
  TStockMinData* store = GetOrCreate(code);  // a new store makes its entry
  if (RFolded* e = FindFolded(key)) return *e;
  // A store found by the code's text whose own text reads otherwise.
  auto at = std::lower_bound(folded_.begin(), folded_.end(), key,
                             [](const RFolded& e, uint32_t c) { return e.code < c; });
  RFolded entry;
  entry.code = key;
  entry.store = store;
  {
    std::lock_guard<CriticalSection> guard(store->lock_);
    store->key_ = key;
    store->keyed_ = true;
  }
  return *folded_.insert(at, entry);
}

RMinQuote RMinQuote::Of(const RRealTimeRecord& record) {
  return {record.code, record.last, record.prev_close, record.volume, record.amount};
}

void TMinData::RetireAll() {
  for (RFolded& e : folded_) {
    e.store->Retire();
    e.owes = false;
  }
}

void TMinData::FullPass(int32_t date, int32_t time) {
  // Every store folds what it owes up to the last pass; then every record
  // folds, and the log starts over.
  RetireAll();
  walk_all_ = false;
  pass_date_ = date;
  pass_time_ = time;
  pass_ = feed_ != nullptr ? feed_->Pass() : pass_ + 1;
  {
    std::lock_guard<CriticalSection> guard(passes_.lock);
    passes_.log.Reset(date, pass_, time);
  }
  folded_hint_ = 0;
  for (const auto& record : real_time_->Records()) {
    RFolded& e = FoldedOf(record->code);
    e.quote = RMinQuote::Of(*record);
    e.owes = true;
    e.store->FoldPass(e.quote, pass_, date, time);
  }
  passes_.Publish(pass_);
}

bool TMinData::LoggedPass(int32_t date, int32_t time) {
  const uint64_t pass = feed_->Pass();
  {
    std::lock_guard<CriticalSection> guard(passes_.lock);
    if (passes_.log.Last() + 1 != pass || !passes_.log.Append(time)) return false;
  }
  pass_date_ = date;
  pass_time_ = time;
  pass_ = pass;
  // A stock written for the first time folds at once: its first bar (and
  // the room for its day) comes with the push that brought it, as without
  // a feed; the kept quote of this push is then behind it.
  for (uint32_t code : feed_->NewCodes()) {
    RFolded& e = FoldedOf(static_cast<int32_t>(code));
    if (const RRealTimeRecord* record = real_time_->FindByCode(static_cast<int32_t>(code))) {
      e.store->FoldPass(RMinQuote::Of(*record), pass_, date, time);
    }
  }
  passes_.Publish(pass_);
  return true;
}

void TMinData::FoldKept(uint32_t code, std::span<const RMinKept> kept) {
  if (RFolded* e = FindFolded(code)) e->store->FoldKept(kept, passes_.Published());
}

void TMinData::LoseFeed() {
  // The feed has brought every store up to date; no reader runs now.
  feed_ = nullptr;
  passes_.feed = nullptr;
  walk_all_ = true;
}

bool TMinData::ChangedPass(int32_t date, int32_t time) {
  {
    std::lock_guard<CriticalSection> guard(passes_.lock);
    if (!passes_.log.Append(time)) return false;
  }
  pass_date_ = date;
  pass_time_ = time;
  ++pass_;
  folded_hint_ = 0;
  real_time_->ForEachChangedRecord([&](const RRealTimeRecord& record) {
    const TStockMinData::RQuote quote = RMinQuote::Of(record);
    RFolded& e = FoldedOf(record.code);
    if (e.owes && e.quote == quote) return;  // owed as it is (or a code written twice)
    e.quote = quote;
    e.owes = true;
    e.store->FoldPass(quote, pass_, date, time);
  });
  passes_.Publish(pass_);
  return true;
}

void TMinData::Update() {
  if (real_time_ == nullptr) return;
  try {
    const int32_t date = real_time_->Date();
    const int32_t time = real_time_->Time();
    // The log's runs hold for times that do not go back within a date.
    if (real_time_->ChangedAll() || walk_all_ || date != pass_date_ || time < pass_time_ ||
        (feed_ != nullptr ? feed_->WalkedAll() || !LoggedPass(date, time) : !ChangedPass(date, time))) {
      FullPass(date, time);
    }
  } catch (const std::exception& e) {
    walk_all_ = true;  // a broken pass: fold every record next time
    passes_.Publish(pass_);
    WriteLog(Format("TMinData.Update错误信息：%s ; Minutes = %d", {e.what(), minutes_}));
  }
  TObserver::Update();
}

void TMinData::MergeBar(const RStockMinData& bar, bool aggregate) {
  // The store folds what it owes first: the bar lands on what the last pass
  // would have left, and the passes after fold the stock's quote over it.
  TStockMinData* stock = GetOrCreate(bar.code);
  if (aggregate) {
    stock->AddBar(bar);
  } else {
    stock->PutBar(bar);
  }
}

bool TMinData::GetDateRange(const TMinData& cache, int32_t code, int32_t& first, bool skip_lone,
                            int32_t& last) {
  const TStockMinData* stock = cache.FindByIntCode(code);
  if (stock == nullptr) return false;
  first = 0;
  last = 0;
  const int n = stock->Count();
  RStockMinData a, b;
  if (n == 0 || !stock->GetBar(0, a) || !stock->GetBar(n - 1, b)) return true;
  first = a.date;
  last = b.date;
  if (skip_lone && n >= 2 && stock->GetBar(1, b) && a.date != b.date) first = b.date;
  return true;
}

}  // namespace qa
