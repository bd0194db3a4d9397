#include "quote/MinData.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <string>

#include "core/Log.h"
#include "core/TradeTime.h"
#include "platform/Coding.h"
#include "platform/Delphi.h"
#include "quote/HqData.h"
#include "quote/RealTimeData.h"

namespace qa {

using delphi::Format;
using delphi::StrToIntDef;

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

}  // namespace

// ---- TStockMinData ------------------------------------------------------------

TStockMinData::TStockMinData(int minutes) : clock_(&GetTradeTime(0)), minutes_(minutes) {}

TStockMinData::~TStockMinData() = default;

int TStockMinData::Count() const {
  std::lock_guard<CriticalSection> guard(lock_);
  return static_cast<int>(bars_.size());
}

bool TStockMinData::GetBar(int i, RStockMinData& out) const {
  std::lock_guard<CriticalSection> guard(lock_);
  if (i < 0 || static_cast<size_t>(i) >= bars_.size()) return false;
  out = bars_[static_cast<size_t>(i)];
  return true;
}

void TStockMinData::GetBars(RStockMinDatas& out) const {
  std::lock_guard<CriticalSection> guard(lock_);
  out.assign(bars_.begin(), bars_.end());
}

void TStockMinData::Clear() {
  std::lock_guard<CriticalSection> guard(lock_);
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

void TStockMinData::AddTick(const THqDataRecord& tick, int32_t prev_close) {
  if (tick.price == 0 || tick.volume == 0 || tick.amount == 0) return;
  std::lock_guard<CriticalSection> guard(lock_);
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
    return;
  }
  RStockMinData& bar = bars_[static_cast<size_t>(i)];
  if (t < bar.first_time) {
    bar.open = tick.price;
    bar.first_time = t;
  }
  if (bar.time <= t) {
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
}

void TStockMinData::PutBar(const RStockMinData& in) {
  std::lock_guard<CriticalSection> guard(lock_);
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

TMinData::TMinData(TRealTimeData* real_time, int minutes)
    : TObserver(real_time), real_time_(real_time), minutes_(minutes) {}

TMinData::~TMinData() = default;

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
  TStockMinData* p = made.get();
  list_.insert(list_.begin() + place, std::move(made));
  hint_ = static_cast<size_t>(place) + 1;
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

void TMinData::Update() {
  if (real_time_ == nullptr) return;
  try {
    const int32_t date = real_time_->Date();
    const int32_t time = real_time_->Time();
    for (const auto& record : real_time_->Records()) {
      THqDataRecord tick = RealTimeToTick(*record, date, time);
      GetOrCreate(record->code)->AddTick(tick, record->prev_close);
    }
  } catch (const std::exception& e) {
    WriteLog(Format("TMinData.Update错误信息：%s ; Minutes = %d", {e.what(), minutes_}));
  }
  TObserver::Update();
}

void TMinData::MergeBar(const RStockMinData& bar, bool aggregate) {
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
