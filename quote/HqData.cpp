/*
 * Keeps each stock's ticks of the running day in time order and turns them into inner and outer
 * volume, minute lines and copies. THqData finds or makes the stock's store by its code text and
 * hands it the tick, which is put at the end when it is the newest and otherwise placed by binary
 * search or refused. A tick of another date empties both levels before anything is stored. Minute
 * lines are built on copied arrays in three steps: times moved into the sessions, the last tick of
 * each minute kept, gaps filled from the point before. The list order by code text must hold,
 * because the lookup relies on it.
 */
#include "quote/HqData.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <mutex>
#include <stdexcept>

#include "core/Log.h"
#include "platform/Conventions.h"
#include "core/StockCode.h"
#include "core/TradeTime.h"

namespace qa {

using conv::Format;
using conv::StrToIntDef;

namespace {

// Only the store with this code logs its day change, so that a new day does not write a line for
// every stock.
constexpr int32_t kLogDateChangeCode = 490001;

// A tick is not newer than another when its cumulative volume is lower, or
// when volume and price are both equal.
bool NotNewer(const THqDataRecord& a, const THqDataRecord& b) {
  // Time plays no part. After volume 500 at 1010, another 500 at 1010 is not newer, while 500 at
  // 1020 or 600 at 1010 is.
  return a.volume < b.volume || (a.volume == b.volume && a.price == b.price);
}

// Changes A-Z only, so the result does not depend on the locale and other bytes stay as they are.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// The view points into buf, lives only as long as it and has no terminating zero. Code 1 gives
// "000001", -5 gives "-000005"; the longest result, a sign and ten digits, fits the 16 bytes.
std::string_view CodeTextOf(int32_t code, char (&buf)[16]) {
  // "%.6d": at least six digits, a minus sign in front of negative values.
  char digits[16];
  // Negated as unsigned, because the lowest int32_t has no positive counterpart and a signed
  // negation would overflow.
  uint32_t mag = code < 0 ? 0u - static_cast<uint32_t>(code) : static_cast<uint32_t>(code);
  auto r = std::to_chars(digits, digits + sizeof digits, mag);
  size_t n = static_cast<size_t>(r.ptr - digits);
  size_t pos = 0;
  if (code < 0) buf[pos++] = '-';
  for (size_t k = n; k < 6; ++k) buf[pos++] = '0';
  for (size_t k = 0; k < n; ++k) buf[pos++] = digits[k];
  return {buf, pos};
}

// This is the order of THqData's list. It is text order, not number order: "1000000" comes before
// "600000". Bytes compare unsigned, and a text that is the start of a longer one comes first.
int CompareTextNoCase(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    char x = LowerAscii(a[i]);
    char y = LowerAscii(b[i]);
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// ---- TStockHqDataEx -----------------------------------------------------------

std::unique_ptr<TStockHqData> TStockHqDataEx::MakeCopy(int, bool, bool) {
  return std::make_unique<TStockHqData>();
}

// ---- TStockHqData ---------------------------------------------------------------

TStockHqData::TStockHqData() : code_text_(FormatCode6(0)), clock_(&GetTradeTime(0)) {}

TStockHqData::~TStockHqData() = default;

// Code, text and clock change together. A store already in THqData's list must keep its text, or
// the binary search over the list misses stocks.
void TStockHqData::SetCode(int32_t code) {
  std::lock_guard<CriticalSection> guard(lock_);
  code_ = code;
  code_text_ = FormatCode6(code);
  clock_ = &GetTradeTime(code);
}

void TStockHqData::SetCodeText(std::string_view text) {
  std::lock_guard<CriticalSection> guard(lock_);
  code_text_ = std::string(text);
  code_ = StrToIntDef(text, 0);
  clock_ = &GetTradeTime(code_);
}

// The cheap path for ticks that arrive in order. False only means that the tick does not belong at
// the end; Update then tries InsertInOrder.
bool TStockHqData::Append(const THqDataRecord& tick) {
  if (tick.price == 0 && tick.volume == 0) return false;
  if (!ticks_.empty()) {
    const THqDataRecord& last = ticks_.back();
    // A tick of the same time is still taken when its volume grew: after time 93005 with volume
    // 500, 93005 with 700 is appended, and 93004 with 700 is not.
    if (tick.time < last.time || NotNewer(tick, last)) return false;
  }
  ticks_.push_back(tick);
  return true;
}

// Finds the place by binary search over (time, volume), then checks both neighbours, so that the
// cumulative volume never falls as time goes on.
TStockHqData::TInsert TStockHqData::InsertInOrder(const THqDataRecord& tick) {
  if (tick.price == 0 && tick.volume == 0) return TInsert::kRefused;
  // Place of (time, volume): the first tick not before it.
  size_t lo = 0, hi = ticks_.size();
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    const THqDataRecord& a = ticks_[mid];
    if (a.time != tick.time ? a.time < tick.time : a.volume < tick.volume) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  const size_t at = lo;
  // The tick already held at this time and volume wins, even when the new one has another price.
  if (at < ticks_.size() && ticks_[at].time == tick.time && ticks_[at].volume == tick.volume) {
    return TInsert::kRefused;
  }
  if (at == ticks_.size()) {
    if (!ticks_.empty() && NotNewer(tick, ticks_.back())) return TInsert::kRefused;
    ticks_.push_back(tick);
    return TInsert::kStored;
  }
  if (at > 0 && NotNewer(tick, ticks_[at - 1])) return TInsert::kRefused;
  THqDataRecord& next = ticks_[at];
  // Example: the next tick is 93010 with volume 500. A tick 93005 with volume 800 is refused, as
  // the volume would fall after it; 93005 with 500 at the same price only moves the next tick's
  // time to 93005.
  if (NotNewer(next, tick)) {
    // The same trade seen again, earlier: keep the earlier time.
    if (next.volume == tick.volume && next.price == tick.price && next.date == tick.date &&
        tick.time < next.time) {
      // The order survives this change in place, because the search showed that the tick before
      // lies before the new time and volume.
      next.time = tick.time;
      return TInsert::kMovedEarlier;
    }
    return TInsert::kRefused;
  }
  ticks_.insert(at, tick);
  return TInsert::kStored;
}

// None of Update's checks run here, neither for order nor for date or zero values. The caller must
// pass points that follow the last tick, since InsertInOrder searches the list as sorted.
void TStockHqData::AppendPoints(const THqDataRecordArray& points) {
  std::lock_guard<CriticalSection> guard(lock_);
  ticks_.append(points);
  if (!points.empty()) counted_ = false;
}

// Adds the volume traded since the tick before to the inner sum (sold into the bid) or the outer
// sum. It accumulates, so each tick may pass through once only, after the tick before it is in its
// final place.
void TStockHqData::Classify(size_t i) {
  const THqDataRecord& t = ticks_[i];
  // With no tick before it, the whole cumulative volume of the first tick goes to one side, chosen
  // by its own bid.
  if (i == 0) {
    (t.price <= t.bid ? inner_ : outer_) += static_cast<double>(t.volume);
    return;
  }
  const THqDataRecord& p = ticks_[i - 1];
  // The volumes are a peer's: their difference is taken without overflow.
  const double v = t.volume > p.volume
                      ? static_cast<double>(static_cast<uint64_t>(t.volume) - static_cast<uint64_t>(p.volume))
                      : 0.0;
  bool inner;
  // The previous tick had no quotes on either side, so its bid says nothing and the tick's own bid
  // decides.
  if (!(p.bid > 0 || p.ask > 0)) {
    inner = t.price <= t.bid;
  } else {
    // With the book unchanged on one side, the tick's own quote decides
    // when it trades at it; otherwise the previous bid does.
    const bool same_book = t.ask == p.ask || t.bid == p.bid;
    if (same_book && t.price <= t.bid) {
      inner = true;
    } else if (same_book && t.price >= t.ask) {
      inner = false;
    } else {
      // Example: bid/ask go from 1000/1001 to 1001/1002 and the trade is at 1001. Both sides
      // moved, so the previous bid decides: 1001 is above 1000 and the volume is outer, although
      // it equals the new bid.
      inner = t.price <= p.bid;
    }
  }
  (inner ? inner_ : outer_) += v;
}

// The sums start from zero because Classify adds to them. The cost grows with the ticks of the
// day.
void TStockHqData::Recount() {
  inner_ = 0;
  outer_ = 0;
  for (size_t i = 0; i < ticks_.size(); ++i) Classify(i);
  counted_ = true;
}

// REQUIRES: lock_ held, also while the extension's Reset runs. Code, previous close and date stay,
// so the next tick of the same date is no day change. Zero sums are exact for an empty list, hence
// counted_ is true.
void TStockHqData::ClearLocked() {
  ticks_.clear();
  inner_ = 0;
  outer_ = 0;
  counted_ = true;
  if (ext_) ext_->Reset();
}

bool TStockHqData::Update(const THqDataRecord& tick, bool count) {
  std::lock_guard<CriticalSection> guard(lock_);
  try {
    if (tick.date != date_) {
      // A new trading day. The first date of the run is no day change.
      if (code_ == kLogDateChangeCode && date_ != 0) {
        WriteLog(Format("跨天运行,清空数据!新记录日期%d当日日期%d", {tick.date, date_}));
      }
      date_ = tick.date;
      ClearLocked();
    }
    // Checked after the date step on purpose of order: a first quote of a new day with volume 0 is
    // refused, yet it has already emptied the old day.
    if (tick.price == 0 || tick.volume == 0) return false;
    if (Append(tick)) {
      // Classifying the appended tick adds to the sums what a recount
      // would, in the same order.
      if (count) {
        Classify(ticks_.size() - 1);
      } else {
        // The sums now lack this tick. A later counted call that reaches InsertInOrder sees the
        // flag and recounts the whole list.
        counted_ = false;
      }
      return true;
    }
    const TInsert done = InsertInOrder(tick);
    // A refused tick, or one moving an equal tick earlier, leaves every
    // classification as it was (time plays no part in it): a recount is
    // owed only when the sums are stale. A live push refused as not newer
    // thus costs the same late in the day as at the open.
    if (done == TInsert::kStored) counted_ = false;
    if (count && !counted_) Recount();
    return done != TInsert::kRefused;
  } catch (const std::exception& e) {
    WriteLog(std::string("TStockHqData.Update出现错误：") + e.what());
    return false;
  }
}

void TStockHqData::Clear() {
  std::lock_guard<CriticalSection> guard(lock_);
  ClearLocked();
}

int TStockHqData::TickCount() const {
  std::lock_guard<CriticalSection> guard(lock_);
  return static_cast<int>(ticks_.size());
}

size_t TStockHqData::TickHeapBytes() const {
  std::lock_guard<CriticalSection> guard(lock_);
  return ticks_.HeapBytes();
}

// The index is tested under the same lock as the copy, so a store emptied since TickCount gives
// false instead of a read past the end.
bool TStockHqData::GetTick(int i, THqDataRecord& out) const {
  std::lock_guard<CriticalSection> guard(lock_);
  if (i < 0 || static_cast<size_t>(i) >= ticks_.size()) return false;
  out = ticks_[static_cast<size_t>(i)];
  return true;
}

void TStockHqData::GetTicks(THqDataRecordArray& out) const {
  std::lock_guard<CriticalSection> guard(lock_);
  ticks_.CopyTo(out);
}

void TStockHqData::GetNormalizedTicks(THqDataRecordArray& out) const {
  std::lock_guard<CriticalSection> guard(lock_);
  ticks_.CopyTo(out);
  // Only the copy's times are moved; the stored ticks keep the times they came with.
  for (THqDataRecord& t : out) clock_->ClampToSession(t.time);
}

// A tick is kept when the next one lies in another minute (time / 100). From 93005, 93040 and
// 93102 the last two remain. `out` must not be the input array, because it is emptied first.
void TStockHqData::GetMinuteHq(const TTradeTime& clock, const THqDataRecordArray& ticks,
                               THqDataRecordArray& out) {
  out.clear();
  if (ticks.empty()) return;
  const int limit = clock.PointsPerDay();
  int kept = 0;
  for (size_t i = 0; i + 1 < ticks.size(); ++i) {
    if (ticks[i].time / 100 == ticks[i + 1].time / 100) continue;
    // Leaving the loop still adds the last tick below, so up to limit + 1 ticks come out.
    // MinutePointsOf recognises the overrun by that extra one.
    if (kept >= limit) {
      WriteLog("TStockHqData.GetMinuteHq出现Minutes >= BarginMinute错误, Minutes=：" +
               std::to_string(kept));
      break;
    }
    out.push_back(ticks[i]);
    ++kept;
  }
  out.push_back(ticks.back());
}

void TStockHqData::MinutePointsOf(const TTradeTime& clock, const THqDataRecordArray& normalized,
                                  int32_t code, int32_t date, int32_t prev_close, bool extend,
                                  THqDataRecordArray& out) {
  THqDataRecordArray minutes;
  GetMinuteHq(clock, normalized, minutes);
  const int points = clock.PointsPerDay();
  // Time 0 marks a slot without a trade; the filling loop below relies on it.
  out.assign(static_cast<size_t>(points), THqDataRecord{});
  // Starting from the number of minutes makes an overrun visible: with 240 points, 241 minutes
  // give top 240 and the throw below. Without ticks top is -1, and the result is empty unless
  // `extend` is set.
  int top = static_cast<int>(minutes.size()) - 1;
  for (const THqDataRecord& m : minutes) {
    int i = clock.PointIndex(m.time);
    if (i < 0 || i >= points) continue;
    out[static_cast<size_t>(i)] = m;
    top = std::max(top, i);
  }
  if (top >= points) {
    // Emptied before the throw, so a caller that catches it holds no half-filled line.
    out.clear();
    throw std::runtime_error("时间索引定位错误！");
  }
  // The first point has nothing before it to carry. Without this one, the slots up to the first
  // trade would copy a price of 0.
  if (out[0].time == 0) {
    THqDataRecord& open = out[0];
    open.code = code;
    open.date = date;
    open.time = clock.SessionOpen(1);
    open.price = prev_close;
  }
  if (extend) top = std::max(top, clock.PointIndex(clock.SessionClose(2)));
  for (int i = 1; i <= top; ++i) {
    THqDataRecord& slot = out[static_cast<size_t>(i)];
    if (slot.time != 0) continue;
    // The whole record is carried, cumulative volume included, so a minute without trades shows no
    // volume of its own. Going upwards lets a gap of several slots fill in a chain.
    slot = out[static_cast<size_t>(i - 1)];
    clock.NextMinute(slot.time);
  }
  out.resize(static_cast<size_t>(top + 1));
}

// Copies what it needs under the lock and computes outside it, so a writer of this store waits
// only for the copy.
void TStockHqData::GetMinutePoints(THqDataRecordArray& out, bool extend) const {
  THqDataRecordArray normalized;
  int32_t code, date, prev_close;
  const TTradeTime* clock;
  {
    std::lock_guard<CriticalSection> guard(lock_);
    ticks_.CopyTo(normalized);
    code = code_;
    date = date_;
    prev_close = prev_close_;
    clock = clock_;
  }
  for (THqDataRecord& t : normalized) clock->ClampToSession(t.time);
  MinutePointsOf(*clock, normalized, code, date, prev_close, extend, out);
}

std::unique_ptr<TStockHqData> TStockHqData::MinuteCopy(bool extend) const {
  if (ext_) return ext_->MakeCopy(1, false, extend);
  auto copy = std::make_unique<TStockHqData>();
  copy->SetCode(Code());
  THqDataRecordArray points;
  // Takes the lock by itself, so it is called before the guard below.
  GetMinutePoints(points, extend);
  std::lock_guard<CriticalSection> guard(lock_);
  copy->prev_close_ = prev_close_;
  copy->date_ = date_;
  copy->ticks_.assign(points);
  copy->counted_ = false;  // the points were never classified
  return copy;
}

std::unique_ptr<TStockHqData> TStockHqData::Clone(bool flag) const {
  if (ext_) return ext_->MakeCopy(0, flag, false);
  try {
    auto copy = std::make_unique<TStockHqData>();
    std::lock_guard<CriticalSection> guard(lock_);
    copy->code_ = code_;
    copy->code_text_ = code_text_;
    copy->clock_ = clock_;
    copy->prev_close_ = prev_close_;
    copy->date_ = date_;
    copy->inner_ = inner_;
    copy->counted_ = false;  // the sums are the source store's, over ticks left out here too
    copy->outer_ = outer_;
    for (size_t i = 0; i < ticks_.size(); ++i) {
      // Points joined by AppendPoints or a minute copy may repeat volume and price; of such a run
      // only the first is kept.
      if (i > 0 && ticks_[i].volume == ticks_[i - 1].volume &&
          ticks_[i].price == ticks_[i - 1].price) {
        continue;
      }
      copy->ticks_.push_back(ticks_[i]);
    }
    return copy;
  } catch (const std::exception& e) {
    WriteLog(std::string("TStockHqData.Clone出现错误：") + e.what());
    return nullptr;
  }
}

void TStockHqData::SetMinuteStamp(TDateTime time) {
  std::lock_guard<CriticalSection> guard(lock_);
  minute_stamp_ = time;
}

TDateTime TStockHqData::MinuteStamp() const {
  std::lock_guard<CriticalSection> guard(lock_);
  return minute_stamp_;
}

// Null is allowed and leaves the store without an extension. The plain back pointer holds because
// the store owns the extension.
void TStockHqData::SetExtension(std::unique_ptr<TStockHqDataEx> ext) {
  std::lock_guard<CriticalSection> guard(lock_);
  ext_ = std::move(ext);
  if (ext_) ext_->store_ = this;
}

std::string_view TStockHqData::PriceFormat() const { return PriceFormatOfCode(Code()); }

int32_t TStockHqData::Code() const {
  std::lock_guard<CriticalSection> guard(lock_);
  return code_;
}

// Returned by value, since a reference would be read after the lock is released.
std::string TStockHqData::CodeText() const {
  std::lock_guard<CriticalSection> guard(lock_);
  return code_text_;
}

int32_t TStockHqData::PrevClose() const {
  std::lock_guard<CriticalSection> guard(lock_);
  return prev_close_;
}

void TStockHqData::SetPrevClose(int32_t prev_close) {
  std::lock_guard<CriticalSection> guard(lock_);
  prev_close_ = prev_close;
}

int32_t TStockHqData::Date() const {
  std::lock_guard<CriticalSection> guard(lock_);
  return date_;
}

// Ticks stored without counting are missing from this sum, and from OuterVolume, until a recount.
double TStockHqData::InnerVolume() const {
  std::lock_guard<CriticalSection> guard(lock_);
  return inner_;
}

double TStockHqData::OuterVolume() const {
  std::lock_guard<CriticalSection> guard(lock_);
  return outer_;
}

int32_t TStockHqData::DisplayDate() const {
  std::lock_guard<CriticalSection> guard(lock_);
  return display_date_;
}

// Independent of the ticks' date: neither Update nor Clear touches it.
void TStockHqData::SetDisplayDate(int32_t date) {
  std::lock_guard<CriticalSection> guard(lock_);
  display_date_ = date;
}

int TStockHqData::CompareCodeText(std::string_view text) const {
  return CompareTextNoCase(code_text_, text);
}

// ---- THqData ----------------------------------------------------------------------

THqData::THqData() = default;
THqData::~THqData() = default;

// The place is coded as -place - 1 so that place 0 (-1) differs from index 0: a text that belongs
// at place 2 gives -3. The hint is only a guess confirmed by comparing, so a stale one costs a
// search and never a wrong answer.
int THqData::Locate(std::string_view text) const {
  const int n = static_cast<int>(list_.size());
  // Replies go in code order: try the place after the last stock first.
  if (hint_ < list_.size()) {
    const int c = list_[hint_]->CompareCodeText(text);
    if (c == 0) return static_cast<int>(hint_++);
    // The text lies between two neighbours, so it is missing and its place is known without a
    // search.
    if (c > 0 && (hint_ == 0 || list_[hint_ - 1]->CompareCodeText(text) < 0)) {
      return -static_cast<int>(hint_) - 1;
    }
  } else if (n > 0 && list_.back()->CompareCodeText(text) < 0) {
    // Codes loaded in rising order take this way and go to the end after one comparison.
    return -n - 1;
  }
  int lo = 0;
  int hi = n - 1;
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    int c = list_[static_cast<size_t>(mid)]->CompareCodeText(text);
    if (c == 0) {
      hint_ = static_cast<size_t>(mid) + 1;
      return mid;
    }
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return -lo - 1;
}

void THqData::ClearLocked() {
  // Freed one by one so that one failure does not keep the others.
  for (auto& stock : list_) {
    try {
      stock.reset();
    } catch (const std::exception& e) {
      WriteLog(std::string("THqData.Clear出现错误：") + e.what());
    }
  }
  list_.clear();
  hint_ = 0;
}

void THqData::UpdateDateByHq(int32_t date, bool notify) {
  bool changed = false;
  {
    std::lock_guard<CriticalSection> guard(lock_);
    if (date != date_) {
      date_ = date;
      ClearLocked();
      changed = true;
    }
  }
  // Sent after the lock is released, so that observers can read the store.
  if (changed && notify) Changed();
}

bool THqData::Update(const THqDataRecord& tick, int32_t prev_close, bool notify, bool count) {
  if (tick.date == 0 || tick.time == 0) return false;
  bool stored = false;
  {
    std::lock_guard<CriticalSection> guard(lock_);
    try {
      if (tick.date != date_) {
        date_ = tick.date;
        ClearLocked();
      }
      char buf[16];
      std::string_view text = CodeTextOf(tick.code, buf);
      int i = Locate(text);
      TStockHqData* stock;
      if (i >= 0) {
        stock = list_[static_cast<size_t>(i)].get();
      } else {
        auto made = std::make_unique<TStockHqData>();
        made->SetCode(tick.code);
        stock = made.get();
        // The code was set before, because the place depends on its text. `stock` stays good when
        // the vector grows: only the owning pointers move, not the stores.
        list_.insert(list_.begin() + (-i - 1), std::move(made));
        hint_ = static_cast<size_t>(-i - 1) + 1;
      }
      // Only -1 means "not known"; a previous close of 0 is written.
      if (prev_close != -1) stock->SetPrevClose(prev_close);
      stored = stock->Update(tick, count);
    } catch (const std::exception& e) {
      WriteLog(std::string("THqData.Update出现错误：") + e.what());
    }
  }
  // Sent even when the tick was refused, since the date or the previous close may have changed all
  // the same.
  if (notify) Changed();
  return stored;
}

bool THqData::UpdateFromRealTime(int32_t date, int32_t time, const RRealTimeRecord& record) {
  return Update(RealTimeToTick(record, date, time), record.prev_close, true, true);
}

// The text is kept as given, so callers should pass six digits: a store made as "1" is not found
// by Update or FindByCode, which look for "000001".
TStockHqData* THqData::GetOrCreate(std::string_view code_text) {
  std::lock_guard<CriticalSection> guard(lock_);
  int i = Locate(code_text);
  if (i >= 0) return list_[static_cast<size_t>(i)].get();
  auto made = std::make_unique<TStockHqData>();
  made->SetCodeText(code_text);
  TStockHqData* p = made.get();
  list_.insert(list_.begin() + (-i - 1), std::move(made));
  hint_ = static_cast<size_t>(-i - 1) + 1;
  return p;
}

TStockHqData* THqData::FindByCodeText(std::string_view text) const {
  std::lock_guard<CriticalSection> guard(lock_);
  int i = Locate(text);
  return i >= 0 ? list_[static_cast<size_t>(i)].get() : nullptr;
}

TStockHqData* THqData::FindByCode(int32_t code) const {
  char buf[16];
  return FindByCodeText(CodeTextOf(code, buf));
}

int THqData::Count() const {
  std::lock_guard<CriticalSection> guard(lock_);
  return static_cast<int>(list_.size());
}

// The index follows code-text order and shifts when a stock with a smaller code is inserted.
TStockHqData* THqData::Items(int i) const {
  std::lock_guard<CriticalSection> guard(lock_);
  if (i < 0 || static_cast<size_t>(i) >= list_.size()) return nullptr;
  return list_[static_cast<size_t>(i)].get();
}

void THqData::Clear() {
  std::lock_guard<CriticalSection> guard(lock_);
  ClearLocked();
}

// A code without a store is passed over; none is made for it.
void THqData::SetMinuteStamp(int32_t code, TDateTime time) {
  std::lock_guard<CriticalSection> guard(lock_);
  char buf[16];
  int i = Locate(CodeTextOf(code, buf));
  if (i >= 0) list_[static_cast<size_t>(i)]->SetMinuteStamp(time);
}

int32_t THqData::Date() const {
  std::lock_guard<CriticalSection> guard(lock_);
  return date_;
}

// The store's lock spans both reads, so no THqData::Update comes between the ticks and the
// previous close. For an unknown code *prev_close keeps its value.
bool THqData::CopyTicks(int32_t code, THqDataRecordArray& out, int32_t* prev_close) const {
  std::lock_guard<CriticalSection> guard(lock_);
  char buf[16];
  int i = Locate(CodeTextOf(code, buf));
  if (i < 0) {
    out.clear();
    return false;
  }
  const TStockHqData& stock = *list_[static_cast<size_t>(i)];
  stock.GetTicks(out);
  if (prev_close) *prev_close = stock.PrevClose();
  return true;
}

// The lock is held while the whole minute line is built, so updates through THqData wait for it.
// The guard also releases it when the build throws.
bool THqData::CopyMinutePoints(int32_t code, bool extend, THqDataRecordArray& out) const {
  std::lock_guard<CriticalSection> guard(lock_);
  char buf[16];
  int i = Locate(CodeTextOf(code, buf));
  if (i < 0) {
    out.clear();
    return false;
  }
  list_[static_cast<size_t>(i)]->GetMinutePoints(out, extend);
  return true;
}

}  // namespace qa
