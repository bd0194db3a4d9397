/*
 * Implements the ranking, count and sign stores, the store of each stock's last five minutes, and
 * date helpers on yyyymmdd numbers. The simple stores check the index, write and notify their
 * observers. The five-minute store keeps stocks sorted by code and works lazily: a notification
 * folds in only changed quotes, while the other stocks owe it. Settle later replays the logged
 * times with the old quote, and it must run before a quote is replaced, an entry is read or the
 * log is reset. The counter pass_ numbers the notifications and has to stay in step with the log.
 */
#include "quote/RankingStores.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <string>

#include "core/Log.h"
#include "platform/Conventions.h"
#include "core/TradeTime.h"
#include "platform/Clock.h"
#include "platform/Coding.h"
#include "quote/QuoteStores.h"

namespace qa {

using conv::DayOfWeek;
using conv::EncodeDate;
using conv::IsValidDate;
using conv::Trunc;
using conv::YmdToDate;

// ---- records ----------------------------------------------------------------------

bool TStockSortItem::DecodeFrom(ByteReader& r) {
  if (r.remaining() < kSize) {
    (void)r.Skip(kSize);
    return false;
  }
  // Read into locals because the struct is packed: value lies at offset 12, where a reference to
  // an int64_t could be misaligned. It also leaves the item as it was when a read fails.
  int32_t c, rp, p;
  int64_t v;
  if (!(r.GetI32(c) && r.GetI32(rp) && r.GetI32(p) && r.GetI64(v))) return false;
  code = c;
  ref_price = rp;
  price = p;
  value = v;
  return true;
}

void TStockSortItem::EncodeTo(ByteWriter& w) const {
  w.PutI32(code);
  w.PutI32(ref_price);
  w.PutI32(price);
  w.PutI64(value);
}

bool RStockUpDownCounts::DecodeFrom(ByteReader& r) {
  if (r.remaining() < kSize) {
    (void)r.Skip(kSize);
    return false;
  }
  for (int32_t& c : counts) {
    if (!r.GetI32(c)) return false;
  }
  return true;
}

void RStockUpDownCounts::EncodeTo(ByteWriter& w) const {
  for (int32_t c : counts) w.PutI32(c);
}

// ---- ranking stores -------------------------------------------------------------

size_t TStockSortData::Slot(int position, int list) {
  if (position < 0 || position >= kPositions) throw std::runtime_error("股票综合排名最多10只");
  if (list < 0 || list >= kLists) throw std::out_of_range("ranking list out of range");
  // The lists lie one after another: list 2, position 3 is slot 23, and the last slot is 8 * 10 +
  // 9 = 89.
  return static_cast<size_t>(list * kPositions + position);
}

TStockSortItem TStockSortData::GetEntry(int position, int list) const {
  return items_[Slot(position, list)];
}

void TStockSortData::SetEntry(int position, int list, const TStockSortItem& item) {
  // Slot throws before the assignment, so a bad position or list neither changes the store nor
  // notifies.
  items_[Slot(position, list)] = item;
  Changed();
}

bool TStockUpSortData::GetEntry(int i, TStockData6x& entry) const {
  if (i < 0 || i >= Count()) return false;
  entry = entries_[static_cast<size_t>(i)];
  return true;
}

bool TStockUpSortData::SetEntry(int i, const TStockData6x& entry) {
  // The valid range is what SetCount last set, so the array must be sized before entries are
  // stored. SetCount itself does not notify.
  if (i < 0 || i >= Count()) return false;
  entries_[static_cast<size_t>(i)] = entry;
  Changed();
  return true;
}

void TStockUpDownCount::SetCounts(const RStockUpDownCounts& record) {
  counts_ = record;
  Changed();
}

// ---- five-minute store ------------------------------------------------------------

int32_t TQuickUpDownSortUpdateDataSource_RealTime::PrevClose(int i) const {
  // The index is not checked here; callers stay within 0..Count()-1.
  return store_.Records()[static_cast<size_t>(i)]->prev_close;
}

void TQuickUpDownSortUpdateDataSource_RealTime::GetTickOf(int i, int, THqDataRecord& tick) const {
  // The tick number is ignored, as this feed has exactly one tick per stock.
  GetTick(i, tick);
}

void TQuickUpDownSortUpdateDataSource_RealTime::GetTick(int i, THqDataRecord& tick) const {
  tick = RealTimeToTick(*store_.Records()[static_cast<size_t>(i)], store_.Date(), store_.Time());
}

// Takes one tick into the five slots. A tick in the newest slot's minute replaces that slot; one
// in another minute rebuilds the window so that it ends at the tick.
void TStockLastFiveMinuteHqData::AddTick(const THqDataRecord& in, int32_t prev) {
  if (in.code != code) {
    code = 0;
    prev_close = 0;
    last_price = 0;
    // Time 0 marks a slot as empty; the other fields of such a slot are not used.
    for (THqDataRecord& s : slots) s.time = 0;
  }
  code = in.code;
  prev_close = prev;
  last_price = in.price;

  const TTradeTime& clock = GetTradeTime(in.code);
  THqDataRecord tick = in;
  // The clamped time decides the minute, so ticks that clamp to the same session minute share a
  // slot.
  clock.ClampToSession(tick.time);
  if (slots[4].time != 0 && MinutesOfDay(tick.time) == MinutesOfDay(slots[4].time)) {
    slots[4] = tick;
    return;
  }
  const int p = clock.PointIndex(tick.time);
  // A time without a point in the trading day leaves the slots alone, though the code, previous
  // close and last price above are already updated.
  if (p < 0) return;
  std::array<THqDataRecord, 5> fresh;
  // Minutes without a tick repeat the previous newest quote, or the tick itself when the window
  // was empty.
  const THqDataRecord& base = slots[4].time != 0 ? slots[4] : tick;
  for (int k = 0; k < 4; ++k) {
    fresh[static_cast<size_t>(k)] = base;
    int t = tick.time;
    // Slot 0 is set 4 minutes back and slot 3 one minute back, counted on the stock's trading
    // clock.
    clock.SubtractMinutes(t, 4 - k);
    fresh[static_cast<size_t>(k)].time = t;
  }
  fresh[4] = tick;
  for (const THqDataRecord& old : slots) {
    // Empty slots carry nothing (their time has no point of the day).
    if (old.time == 0) continue;
    const int q = clock.PointIndex(old.time);
    if (q < 0) continue;
    // Old slots move by their distance in trading points. With the old newest at point 10 and the
    // tick at 13, d is 3 and it lands in slot 1; the slot of point 9 lands in slot 0, and slots 2
    // and 3 keep the repeated quote. Slots more than 4 points back drop out.
    const int d = p - q;
    if (d >= 1 && d <= 4) fresh[static_cast<size_t>(4 - d)] = old;
  }
  slots = fresh;
}

namespace {

// The run key of the five-minute store's log: the minute of the day the
// stock's slots take the time as.
int SessionMinuteKey(const TTradeTime& clock, int32_t time, int) {
  int t = time;
  clock.ClampToSession(t);
  return MinutesOfDay(t);
}

bool SameFiveMinuteQuote(const THqDataRecord& a, const THqDataRecord& b) {
  // Date and time are left out on purpose: they move with the notifications, and comparing them
  // would make an unchanged quote look new. The previous close is compared by the caller.
  return a.price == b.price && a.volume == b.volume && a.amount == b.amount && a.bid == b.bid &&
         a.ask == b.ask;
}

}  // namespace

TLastFiveMinuteHqData::TLastFiveMinuteHqData(TRealTimeData* real_time)
    : TObserver(real_time), real_time_(real_time), log_(&SessionMinuteKey, 0) {}

TLastFiveMinuteHqData::~TLastFiveMinuteHqData() = default;

void TLastFiveMinuteHqData::Update() {
  if (real_time_ != nullptr) {
    std::lock_guard<CriticalSection> guard(lock_);
    try {
      const int32_t date = real_time_->Date();
      const int32_t time = real_time_->Time();
      // Slots of another day must not mix with the new ones. The walk that follows also restarts
      // the log under the new date.
      if (date != date_) {
        list_.clear();
        hint_ = 0;
        walk_all_ = true;
      }
      date_ = date;
      // The order of the tests matters: Append runs only when no walk is due already. A walk
      // enters the time through the log's Reset instead, so it is not logged twice.
      if (walk_all_ || real_time_->ChangedAll() || !log_.Append(time)) {
        WalkAll(date, time);
      } else {
        FoldChanged(date, time);
      }
    } catch (const std::exception& e) {
      // A fold broken off midway can leave stocks, pass_ and the log out of step; a full walk
      // resets the log and folds each record again.
      walk_all_ = true;
      WriteLog(std::string("TLastFiveMinuteHqData.SortData6x出现错误：") + e.what());
    }
  }
  // Called after lock_ is released, and also when the fold failed.
  TObserver::Update();
}

// Returns the index of the code, or -(place to insert) - 1 when it is missing: -1 means insert at
// 0, -4 at 3, so a miss is never confused with index 0. Relies on list_ being in ascending code
// order.
int TLastFiveMinuteHqData::Locate(int32_t code) const {
  const int n = static_cast<int>(list_.size());
  // Feeds come in code order: try the place after the last stock first.
  if (hint_ < list_.size()) {
    const int32_t c = list_[hint_]->data.code;
    if (c == code) return static_cast<int>(hint_);
    // The code falls between the hinted stock and the one before it, so it is missing and belongs
    // exactly here.
    if (c > code && (hint_ == 0 || list_[hint_ - 1]->data.code < code)) return -static_cast<int>(hint_) - 1;
  } else if (n > 0 && list_.back()->data.code < code) {
    return -n - 1;
  }
  int lo = 0;
  int hi = n - 1;
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    int32_t c = list_[static_cast<size_t>(mid)]->data.code;
    if (c == code) return mid;
    if (c < code) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return -lo - 1;
}

TLastFiveMinuteHqData::RItem& TLastFiveMinuteHqData::Place(int32_t code) {
  int at = Locate(code);
  if (at < 0) {
    // Turns the miss back into the place to insert, -4 into 3, which keeps the list sorted.
    // Insertion moves only the pointers, so references to other items stay valid.
    at = -at - 1;
    auto made = std::make_unique<RItem>();
    made->data.code = code;
    list_.insert(list_.begin() + at, std::move(made));
  }
  // Points past this stock, so the next higher code of an ordered feed is found without a search.
  hint_ = static_cast<size_t>(at) + 1;
  return *list_[static_cast<size_t>(at)];
}

// Brings a stock up to date by folding its unchanged quote once more at each time the log replays
// after `caught`. It is const so that readers can call it: the list's constness does not extend to
// the items its pointers own.
void TLastFiveMinuteHqData::Settle(RItem& item, uint64_t upto) const {
  if (!item.owes || item.caught >= upto) return;
  THqDataRecord tick = item.quote;
  tick.date = log_.Date();
  log_.Replay(GetTradeTime(tick.code), item.caught, upto, [&](int32_t time) {
    tick.time = time;
    item.data.AddTick(tick, item.quote_prev);
  });
  item.caught = upto;
}

void TLastFiveMinuteHqData::FoldRecord(RItem& item, const RRealTimeRecord& record, int32_t date,
                                       int32_t time) {
  const THqDataRecord tick = RealTimeToTick(record, date, time);
  // A quote written again as it was stays owed (a fold would only move its
  // times); so does a code written twice.
  if (item.owes && (item.caught >= pass_ || (item.quote_prev == record.prev_close &&
                                             SameFiveMinuteQuote(item.quote, tick)))) {
    return;
  }
  // The old quote still held for the notifications before this one. If it was folded at 7 and
  // changes at 10, it is replayed for 8 and 9 first, and then the new tick is folded at 10.
  Settle(item, pass_ - 1);
  item.data.AddTick(tick, record.prev_close);
  item.quote = tick;
  item.quote_prev = record.prev_close;
  item.owes = true;
  item.caught = pass_;
}

void TLastFiveMinuteHqData::WalkAll(int32_t date, int32_t time) {
  for (auto& item : list_) {
    // Must come before the log's Reset, which drops the times still owed. Clearing `owes` then
    // makes FoldRecord take each record, even one with an unchanged quote. A stock no longer in
    // the real-time store keeps its slots but owes nothing more.
    Settle(*item, pass_);
    item->owes = false;
  }
  ++pass_;
  log_.Reset(date, pass_, time);
  walk_all_ = false;
  for (const auto& record : real_time_->Records()) FoldRecord(Place(record->code), *record, date, time);
}

// Handles only the records written since the last notification. The others are not touched and
// simply owe one more, since their `caught` now lags further behind pass_.
void TLastFiveMinuteHqData::FoldChanged(int32_t date, int32_t time) {
  ++pass_;  // the log's Last()
  real_time_->ForEachChangedRecord(
      [&](const RRealTimeRecord& record) { FoldRecord(Place(record.code), record, date, time); });
}

void TLastFiveMinuteHqData::SortData6x(const TQuickUpDownSortUpdateDataSource& feed) {
  std::lock_guard<CriticalSection> guard(lock_);
  try {
    if (feed.Date() != date_) {
      list_.clear();
      hint_ = 0;
      // The log still belongs to the old date, so the next notification has to walk and restart
      // it.
      walk_all_ = true;
    }
    date_ = feed.Date();
    // The feed's ticks land on what the notifications so far left.
    for (auto& item : list_) Settle(*item, pass_);
    const int n = feed.Count();
    THqDataRecord tick;
    for (int i = 0; i < n; ++i) {
      const int ticks = feed.TickCount(i);
      if (ticks < 1) continue;
      // Fetched first because its code finds the stock. With several ticks the same record is then
      // overwritten by each of them in turn.
      feed.GetTick(i, tick);
      TStockLastFiveMinuteHqData& stock = Place(tick.code).data;
      const int32_t prev = feed.PrevClose(i);
      if (ticks == 1) {
        // Changes the slots only. The item's quote and what it owes stay as they were, so later
        // notifications go on replaying the real-time quote.
        stock.AddTick(tick, prev);
      } else {
        for (int j = 0; j < ticks; ++j) {
          feed.GetTickOf(i, j, tick);
          stock.AddTick(tick, prev);
        }
      }
    }
  } catch (const std::exception& e) {
    WriteLog(std::string("TLastFiveMinuteHqData.SortData6x出现错误：") + e.what());
  }
}

int TLastFiveMinuteHqData::Count() const {
  std::lock_guard<CriticalSection> guard(lock_);
  return static_cast<int>(list_.size());
}

const TStockLastFiveMinuteHqData* TLastFiveMinuteHqData::Items(int i) const {
  std::lock_guard<CriticalSection> guard(lock_);
  if (i < 0 || static_cast<size_t>(i) >= list_.size()) return nullptr;
  RItem& item = *list_[static_cast<size_t>(i)];
  // Folds what is owed before the pointer is handed out. The pointer leads to the item itself, so
  // adding other stocks does not move it.
  Settle(item, pass_);
  return &item.data;
}

bool TLastFiveMinuteHqData::GetItem(int32_t code, TStockLastFiveMinuteHqData& out) const {
  std::lock_guard<CriticalSection> guard(lock_);
  int lo = 0;
  int hi = static_cast<int>(list_.size()) - 1;
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    RItem& item = *list_[static_cast<size_t>(mid)];
    const int32_t c = item.data.code;
    if (c == code) {
      // Settled and copied under one lock, so the caller gets a consistent entry. `out` is not
      // touched when the code is missing.
      Settle(item, pass_);
      out = item.data;
      return true;
    }
    if (c < code) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return false;
}

void TLastFiveMinuteHqData::Clear() {
  std::lock_guard<CriticalSection> guard(lock_);
  list_.clear();
  hint_ = 0;
  // With an empty list, folding only the changed records would leave the unchanged stocks out. The
  // date and the pass counter stay.
  walk_all_ = true;
}

int32_t TLastFiveMinuteHqData::Date() const {
  std::lock_guard<CriticalSection> guard(lock_);
  return date_;
}

// ---- minute signs -----------------------------------------------------------------

void TMinSign::Add(int32_t date, int32_t time, int32_t bits, int32_t code) {
  for (TMinSignItem& item : items_) {
    // Dividing hhnnss by 500 groups five minutes: 93000 to 93499 give 186, and 93500 gives 187. A
    // joined entry keeps its first time.
    if (item.code == code && item.date == date && item.time / 500 == time / 500) {
      item.bits |= bits;
      return;
    }
  }
  items_.push_back(TMinSignItem{date, time, code, bits});
}

// ---- date helpers -----------------------------------------------------------------

TDateTime RealTimeDate() {
  // The date is 0 after ResetQuoteData, which leads to today's date below.
  const int32_t date = GetRealTimeData().Date();
  if (date >= 1) {
    if (auto d = YmdToDate(date)) return *d;
  }
  return static_cast<TDateTime>(Trunc(Now()));
}

double DaysToSeconds(double span) { return span * 86400.0; }

int32_t GetDay(int32_t date, int n) {
  // Fewer than eight digits, so not a full yyyymmdd date.
  if (date <= 9999999) {
    WriteLog("GetDay出现错误：" + std::to_string(date));
    return date;
  }
  int y = date / 10000;
  int m = date / 100 % 100;
  int d = date % 100;
  if (y < 1 || y > 9999) {
    WriteLog("GetDay出现错误：" + std::to_string(date));
    return date;
  }
  if (!IsValidDate(y, m, d)) {
    WriteLog("GetDay出现错误：" + std::to_string(date) + " 不是有效日期");
    // The first existing day from there on: day up, past 31 the next month.
    while (!IsValidDate(y, m, d)) {
      // 20230230 tries the 31st and then becomes 20230301. 20231345 passes day 31 and month 12 and
      // becomes 20240101. The n days are added after that.
      if (++d > 31) {
        d = 1;
        if (++m > 12) {
          m = 1;
          ++y;
        }
      }
      if (y > 9999) return date;
    }
  }
  // Adding to the day number takes care of month ends and leap years: 20230228 plus 1 is 20230301.
  return conv::DateToYmd(EncodeDate(y, m, d) + n);
}

int32_t GetNextDay(int32_t date) {
  if (date <= 9999999) {
    WriteLog("GetNextDay出现错误：" + std::to_string(date));
    return date;
  }
  int32_t next = date;
  // From Friday 20240105 it steps over the 6th and 7th to Monday 20240108, so three moves are
  // enough and the bound is only a stop. Holidays are not considered.
  for (int guard = 0; guard < 8; ++guard) {
    int32_t moved = GetDay(next, 1);
    if (moved == next) return date;  // no date to move on from
    next = moved;
    auto dt = YmdToDate(next);
    if (!dt) return date;
    const int dow = DayOfWeek(*dt);  // 1 Sunday .. 7 Saturday
    if (dow != 1 && dow != 7) return next;
  }
  return next;
}

}  // namespace qa
