/*
 * Turns cumulative ticks into minute points and trade sizes, and joins after-hours ticks to the
 * regular day. Tick volumes and amounts are running totals, so sizes are differences between
 * neighbouring ticks, while an after-hours tick is added onto the last regular total.
 * BuildMultiDayMinuteLine picks its dates through PreviousTickDays and appends each day as ticks
 * or blanks; both after-hours merges filter their ticks through ForTakenTicks. The hooks and store
 * pointers at the top are shared state without a lock, and the functions fall back to a default
 * while they are unset.
 */
#include "quote/IntradayHelpers.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "core/Globals.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "core/TradeTime.h"
#include "platform/Clock.h"
#include "platform/Threads.h"
#include "quote/DataManager.h"
#include "quote/HqData.h"
#include "quote/QuoteStores.h"
#include "core/HookCensus.h"

namespace qa {

namespace {

TTickHistorySource g_tick_history;
TAverageLineProvider g_average_line;
THqData* g_after_hours_store = nullptr;
THqData* g_regular_store = nullptr;

constexpr int kNearestTickDayTries = 30;
constexpr int kBookWindowSeconds = 6;

// Keeps the low 32 bits and reads them as signed: 4294967301 gives 5, 4294967295 gives -1.
int32_t Low32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

}  // namespace

void SetTickHistorySource(TTickHistorySource source) { g_tick_history = std::move(source); }
const TTickHistorySource& TickHistorySource() { return g_tick_history; }
void SetAverageLineProvider(TAverageLineProvider provider) { g_average_line = std::move(provider); }

// Only the pointer is kept, so a store set here must outlive its use. The same holds for
// SetRegularTickStore.
void SetAfterHoursTickStore(THqData* store) { g_after_hours_store = store; }
THqData* AfterHoursTickStore() {
  if (g_after_hours_store != nullptr) return g_after_hours_store;
  // With no data manager the result is nullptr, so callers must test it; RegularTickStore returns
  // a reference and needs no such test.
  TDataManager* dm = DataManagerIfAny();
  return dm != nullptr ? dm->GetHqData() : nullptr;
}
void SetRegularTickStore(THqData* store) { g_regular_store = store; }
THqData& RegularTickStore() { return g_regular_store != nullptr ? *g_regular_store : GetHqDataStore(); }

// ---- multi-day minute line ---------------------------------------------------------

TDateTime NearestTickDay(int32_t code, int step, TDateTime d) {
  if (code > 0 && g_tick_history.Available) {
    TDateTime t = d;
    // The date d itself is tried first, so a caller that wants an earlier day must pass d - 1.
    for (int i = 0; i < kNearestTickDayTries; ++i, t += step) {
      if (g_tick_history.Available(code, DateToYmd(t))) return t;
    }
  }
  return SkipToWeekday(d, step);
}

void PreviousTickDays(int32_t code, int32_t date, std::vector<int32_t>& dates, int count) {
  // A negative count gives an empty list, and the loop below then does not run.
  dates.assign(static_cast<size_t>(std::max(0, count)), 0);
  TDateTime start = YmdToDateOr(date, Now());
  start = static_cast<double>(static_cast<int64_t>(start));  // 00:00
  // Filled from the back, each search starting one day before the last hit. With count 3, slot 2
  // gets the nearest day before the date and slot 0 the oldest. A slot can hold a plain weekday
  // without ticks when NearestTickDay falls back.
  for (int i = count - 1; i >= 0; --i) {
    start = NearestTickDay(code, -1, start - 1);
    dates[static_cast<size_t>(i)] = DateToYmd(start);
  }
}

void AddBlankMinuteDay(TMinuteLine& line, int32_t date, const TTradeTime& clock) {
  int t = clock.SessionOpen(1);
  for (int i = 0; i < clock.PointsPerDay(); ++i) {
    RMinutePoint p;
    p.date = date;
    p.time = t;
    line.points.push_back(p);
    clock.NextMinute(t);
  }
}

void MinutePointFromTick(const THqDataRecord& tick, const THqDataRecord* previous, int32_t date,
                         RMinutePoint& out, bool with_average) {
  out = RMinutePoint{};
  // A tick without a date of its own takes the caller's date.
  out.date = tick.date >= 1 ? tick.date : date;
  out.time = tick.time;
  out.price = tick.price;
  if (with_average) {
    // With no volume there is nothing to divide the amount by, so the price stands in for the
    // average.
    out.average = tick.volume > 0
                      ? static_cast<int32_t>(ScaleBy1000(AveragePrice(tick.code, static_cast<double>(tick.volume),
                                                                      static_cast<double>(tick.amount))))
                      : tick.price;
  }
  if (previous == nullptr) {
    out.volume = tick.volume;
    out.amount = static_cast<double>(tick.amount);
  } else {
    // Running totals 500 and then 800 give 300 for this point; a total that fell gives 0, not a
    // negative volume.
    out.volume = tick.volume < previous->volume ? 0 : tick.volume - previous->volume;
    out.amount = tick.amount < previous->amount ? 0.0 : static_cast<double>(tick.amount - previous->amount);
  }
}

void AppendDayMinutePoints(const TStockHqData& store, TMinuteLine& line, bool& with_average) {
  THqDataRecordArray ticks;
  store.GetTicks(ticks);
  if (ticks.empty()) return;
  // Funds of other markets keep an average line of their own, one entry per
  // point of the day.
  std::vector<int32_t> averages;
  bool own_line = false;
  // The extension's line is matched to ticks by position, so it is used only when the clock's
  // points, the ticks and the averages agree in number. The provider is called last, after the
  // cheaper tests.
  if (store.Extension() != nullptr && g_average_line && IsPrefixedCode(store.CodeText()) &&
      store.Clock().PointsPerDay() == static_cast<int>(ticks.size()) &&
      g_average_line(*store.Extension(), averages) && averages.size() == ticks.size()) {
    own_line = true;
  }
  line.points.reserve(line.points.size() + ticks.size());
  for (size_t i = 0; i < ticks.size(); ++i) {
    RMinutePoint p;
    MinutePointFromTick(ticks[i], i == 0 ? nullptr : &ticks[i - 1], store.DisplayDate(), p, with_average);
    // An entry of 0 or less leaves the average from MinutePointFromTick in place.
    if (own_line && averages[i] > 0) p.average = averages[i];
    line.points.push_back(p);
  }
  // Tells the caller that the line now carries averages even if none were asked for. It is set
  // after the loop, so the points above were made with the caller's own flag.
  if (own_line) with_average = true;
}

void BuildMultiDayMinuteLine(TMinuteLine& line, int32_t date, int days, bool with_average,
                             const TTradeTime& clock) {
  std::vector<int32_t> dates;
  PreviousTickDays(line.code, date, dates, days);
  for (int32_t d : dates) {
    TStockHqData day;
    day.SetCode(line.code);
    day.SetDisplayDate(d);
    // The result is ignored because the tick count below decides whether the day has data.
    if (g_tick_history.LoadInto) (void)g_tick_history.LoadInto(line.code, d, day);
    if (day.TickCount() == 0) {
      AddBlankMinuteDay(line, d, clock);
      continue;
    }
    std::unique_ptr<TStockHqData> minutes;
    try {
      // A past day is over: its line runs to the close, so every day holds
      // the clock's points and the days stay aligned.
      minutes = day.MinuteCopy(true);
    } catch (const std::exception&) {
      minutes.reset();
    }
    if (minutes == nullptr) {
      AddBlankMinuteDay(line, d, clock);
      continue;
    }
    // Points whose ticks carry no date take the store's display date, so the copy needs it before
    // its points are appended.
    minutes->SetDisplayDate(d);
    // A fresh copy for each day: AppendDayMinutePoints may set it, and one day with its own
    // average line must not change the next.
    bool flag = with_average;
    AppendDayMinutePoints(*minutes, line, flag);
  }
}

// ---- ticks ----------------------------------------------------------------------------

int32_t TickVolumeDelta(const THqDataRecord& tick, const THqDataRecord* previous) {
  // Both totals are cut to 32 bits but subtracted in 64, so the difference cannot overflow before
  // it is capped at INT32_MAX.
  const int64_t d = static_cast<int64_t>(Low32(tick.volume)) - (previous ? Low32(previous->volume) : 0);
  return d < 0 ? 0 : static_cast<int32_t>(std::min<int64_t>(d, INT32_MAX));
}

double TickAmountDelta(const THqDataRecord& tick, const THqDataRecord* previous) {
  const double d = static_cast<double>(tick.amount) - (previous ? static_cast<double>(previous->amount) : 0.0);
  return d < 0 ? 0.0 : d;
}

bool TickOnAskSide(const THqDataRecord& tick, const THqDataRecord* previous) {
  if (previous == nullptr) return tick.bid < tick.price;
  // Both sides must have moved; a change of the ask alone or of the bid alone does not count.
  const bool book_changed = tick.ask != previous->ask && tick.bid != previous->bid;
  // After a book change only the previous bid decides: a price of 1000 is on the ask side if that
  // bid was 999, not if it was 1000. With an unchanged book the price must be above the current
  // bid, and also either reach the ask or be above the previous bid.
  return (tick.bid < tick.price || book_changed) &&
         ((tick.price >= tick.ask && !book_changed) || previous->bid < tick.price);
}

int TickTrend(const THqDataRecord& tick, const THqDataRecord* previous) {
  if (const std::optional<int> kind = GetAfterHoursKind(tick.code)) {
    // From the opening of the after-hours session on, the side of the trade is not looked at.
    if (tick.time >= SessionOpenTimeOfKind(*kind)) return 3;
  }
  return TickOnAskSide(tick, previous) ? 1 : 2;
}

bool LastTickVolume(const THqData& stores, int32_t code, int64_t& out) {
  THqDataRecordArray ticks;
  if (!stores.CopyTicks(code, ticks) || ticks.empty()) return false;
  // A single tick has no predecessor, so its running total is the volume. When the function
  // returns false, out is left untouched.
  if (ticks.size() == 1) {
    out = ticks[0].volume;
  } else {
    out = static_cast<int64_t>(Low32(ticks.back().volume)) - Low32(ticks[ticks.size() - 2].volume);
  }
  return true;
}

bool LastTickVolumeOf(int32_t code, int64_t& out) {
  if (HasAfterHoursTrading(code)) {
    if (const THqData* after = AfterHoursTickStore()) {
      int64_t v = 0;
      // An after-hours volume of 0 or less is passed over, and the answer then comes from the
      // regular store.
      if (LastTickVolume(*after, code, v) && v > 0) {
        out = v;
        return true;
      }
    }
  }
  return LastTickVolume(RegularTickStore(), code, out);
}

// ---- the order book -------------------------------------------------------------------

bool IsPreOpenQuote(const RRealTimeRecord& quote, int32_t time) {
  // Judged by the fifth level, which must be empty on both sides, and by a time before the first
  // session opens.
  return time < GetTradeTime(quote.code).SessionOpen(1) && quote.bids[4].price == 0 &&
         quote.bids[4].volume == 0 && quote.asks[4].price == 0 && quote.asks[4].volume == 0;
}

void BookSideLevels(const RRealTimeRecord& quote, int side, RBookLevel (&out)[5]) {
  std::memcpy(out, side == 1 ? quote.asks : quote.bids, sizeof(out));
}

int32_t PreviousLevelVolume(const RBookSnapshot& snapshot, int side, int level, int32_t price) {
  const RBookLevel* levels = side == 1 ? snapshot.asks : snapshot.bids;
  // The same level is tried first, as a price often keeps its place; the loop then finds a price
  // that moved to another level. A price not found gives 0, so its whole volume counts as growth.
  if (level >= 1 && level <= 5 && levels[level - 1].price == price) return levels[level - 1].volume;
  for (int i = 0; i < 5; ++i) {
    if (levels[i].price == price) return levels[i].volume;
  }
  return 0;
}

void LevelVolumeChanges(const TBookSnapshotStore& store, const RRealTimeRecord& quote, int32_t date,
                        int32_t time, int side, int32_t (&out)[5]) {
  std::fill(std::begin(out), std::end(out), 0);
  if (IsPreOpenQuote(quote, time)) return;
  char buf[16];
  // The snapshot store follows one stock and one day; a quote for another would be compared with
  // an unrelated book.
  if (CompareTextNoCase(store.CodeText(), CodeTextOf(quote.code, buf)) != 0 || store.Date() != date) return;
  if (time < store.CurrentTime()) return;
  RBookLevel levels[5];
  BookSideLevels(quote, side, levels);
  RBookSnapshot prev;
  if (!store.GetPrevious(prev) || prev.time <= 0 || time < prev.time) return;
  // Times are hhnnss, so they are turned into seconds first: 93058 and 93100 differ by 42 as
  // numbers but by 2 seconds. A gap of 6 seconds still counts, 7 does not.
  if (SecondsOfDay(time) - SecondsOfDay(prev.time) > kBookWindowSeconds) return;
  for (int level = 1; level <= 5; ++level) {
    const RBookLevel& l = levels[level - 1];
    if (l.volume == 0) continue;
    // Matched by price, not by level: 500 now against 300 before at the same price gives 200, and
    // a shrinking level gives a negative number.
    out[level - 1] = l.volume - PreviousLevelVolume(prev, side, level, l.price);
  }
}

// Integer division drops the seconds: 20240105 and 93015 give 202401050930, which needs 64 bits.
int64_t DateTimeToYmdHm(int32_t date, int32_t time) { return static_cast<int64_t>(date) * 10000 + time / 100; }

bool IsValidMinuteIndex(const TMinuteLine& line, int index) {
  return index >= 0 && index < static_cast<int>(line.points.size());
}

// ---- after-hours session ----------------------------------------------------------------

bool HasTodayTicks(int32_t code) {
  const std::optional<int> kind = GetAfterHoursKind(code);
  if (!kind) return false;
  const TRealTimeData& rt = GetRealTimeData();
  const THqData* after = AfterHoursTickStore();
  if (rt.Date() <= 0 || rt.Time() < SessionOpenTimeOfKind(*kind) || after == nullptr) return false;
  // The store may still hold an earlier day, so its date must equal the real-time date before its
  // ticks count as today's.
  if (after->Date() != rt.Date() || after->Count() < 1) return false;
  const TStockHqData* s = after->FindByCode(code);
  return s != nullptr && s->TickCount() > 0;
}

bool HasFewDays(int32_t code) {
  if (!GetAfterHoursKind(code)) return false;
  const TStock* s = GetStockManager().FindStockByIntCode(code);
  return s != nullptr && s->DayCount() < 6;
}

void EnsureDaysLoaded(int32_t code) {
  if (!HasAfterHoursTrading(code)) return;
  TStock* s = GetStockManager().FindStockByIntCode(code);
  // Tested before the lock is taken, so a stock that already holds its days does not wait for the
  // save thread.
  if (s == nullptr || s->DayCount() >= 2) return;
  // The save thread rewrites the per-stock files under this lock.
  std::lock_guard<CriticalSection> hold(GlobalDataLock());
  (void)s->LoadAllData();
}

void MergeAfterHoursTick(int kind, const THqDataRecord& tick, const THqDataRecord& base, THqDataRecord& out,
                         bool clamp) {
  out = tick;
  // Added as unsigned, so an overflow wraps instead of being undefined. A base of 1000000 and a
  // tick of 500 give 1000500.
  out.volume = static_cast<int64_t>(static_cast<uint64_t>(tick.volume) + static_cast<uint64_t>(base.volume));
  out.amount = static_cast<int64_t>(static_cast<uint64_t>(tick.amount) + static_cast<uint64_t>(base.amount));
  if (clamp) ClampToKindOpenClose(kind, out.time);
}

namespace {

// Walks the after-hours ticks that join the regular day after `base`.
template <class F>
void ForTakenTicks(const THqDataRecordArray& ticks, const THqDataRecord& base, F&& take) {
  const THqDataRecord* before = nullptr;
  for (const THqDataRecord& t : ticks) {
    // Keeps ticks of the base's date that are later than the base and have volume.
    if (t.volume <= 0 || t.date != base.date || t.time <= base.time) continue;
    // Compared with the last tick taken, not the last one seen, so a run of equal ticks is taken
    // once. The pointer refers into the array, which take must therefore not change.
    if (before != nullptr && before->volume == t.volume && before->price == t.price) continue;
    take(t);
    before = &t;
  }
}

bool AfterHoursTicksOf(int32_t code, THqDataRecordArray& ticks) {
  const THqData* after = AfterHoursTickStore();
  return after != nullptr && after->CopyTicks(code, ticks) && !ticks.empty();
}

}  // namespace

std::unique_ptr<TStockHqData> MergeTodayTicks(const TStockHqData& store, bool flag) {
  std::unique_ptr<TStockHqData> clone = store.Clone(flag);
  if (clone == nullptr) return clone;
  const std::optional<int> kind = GetAfterHoursKind(store.Code());
  THqDataRecordArray after;
  if (!kind || !AfterHoursTicksOf(store.Code(), after) || clone->TickCount() == 0) return clone;
  THqDataRecord base;
  (void)clone->GetTick(clone->TickCount() - 1, base);
  // Done before the walk, because ForTakenTicks compares each tick's time with base.time.
  clone->Clock().ClampToSession(base.time);
  // Each tick is added to the same base, not to the tick merged before it, since after-hours
  // totals already accumulate among themselves. The flag that went to Clone also decides whether
  // times are clamped.
  ForTakenTicks(after, base, [&](const THqDataRecord& t) {
    THqDataRecord merged;
    MergeAfterHoursTick(*kind, t, base, merged, flag);
    (void)clone->Update(merged, false);
  });
  return clone;
}

std::unique_ptr<TStockHqData> MergeAfterHoursMinutes(const TStockHqData& store) {
  const int32_t rt_time = GetRealTimeData().Time();
  std::unique_ptr<TStockHqData> copy = store.MinuteCopy(rt_time >= 150000);
  if (copy == nullptr) return copy;
  const std::optional<int> kind = GetAfterHoursKind(store.Code());
  THqDataRecordArray after;
  if (!kind || !AfterHoursTicksOf(store.Code(), after) || copy->TickCount() == 0) return copy;
  THqDataRecord last;
  (void)copy->GetTick(copy->TickCount() - 1, last);
  THqDataRecordArray points;
  // Gaps are filled up to the end of the session only once the real-time clock has reached its
  // close; until then the line stops at the last traded minute.
  AfterHoursMinutePoints(*kind, after, last, points, rt_time >= SessionCloseTimeOfKind(*kind));
  copy->AppendPoints(points);
  return copy;
}

void AfterHoursMinutePoints(int kind, const THqDataRecordArray& ticks, const THqDataRecord& last,
                            THqDataRecordArray& out, bool full) {
  out.clear();
  if (ticks.empty() || last.date <= 0 || last.time <= 0) return;
  const int slots = PointsPerDayOfKind(kind);
  // One slot per minute of the session; slot 0 is used without a test below, so the kind must have
  // at least one point.
  out.assign(static_cast<size_t>(slots), THqDataRecord{});
  std::vector<bool> filled(static_cast<size_t>(slots), false);
  int last_filled = -1;
  ForTakenTicks(ticks, last, [&](const THqDataRecord& t) {
    THqDataRecord merged;
    MergeAfterHoursTick(kind, t, last, merged, true);
    const int slot = PointIndexOfKind(kind, merged.time);
    if (slot < 0 || slot >= slots) return;
    // A later tick of the same minute replaces the earlier one, which is right for running totals.
    out[static_cast<size_t>(slot)] = merged;
    filled[static_cast<size_t>(slot)] = true;
    last_filled = std::max(last_filled, slot);
  });
  // Without a trade in the first minute the line starts from the last regular totals, giving the
  // loop below something to carry forward.
  if (!filled[0]) {
    out[0] = last;
    out[0].time = FirstMinuteOfKind(kind);
  }
  for (int i = 1; i < slots; ++i) {
    if (filled[static_cast<size_t>(i)]) continue;
    // A minute without trades repeats the totals before it, so its difference is 0. With slots 0
    // and 3 filled, slots 1 and 2 copy slot 0, each one minute later.
    out[static_cast<size_t>(i)] = out[static_cast<size_t>(i) - 1];
    AddOneMinute(out[static_cast<size_t>(i)].time);
  }
  // With no slot filled last_filled is -1, so the result is empty.
  if (!full) out.resize(static_cast<size_t>(last_filled + 1));
}

}  // namespace qa

// The hook slots of this file (see core/HookCensus.h).
namespace qa {
namespace {
// The variable exists only so that registration runs during static initialisation. The lambdas
// test the hooks when called, so a hook set later is still seen.
[[maybe_unused]] const bool kHookSlotsOfIntradayHelpers = RegisterHookSlots({
    {"TickHistorySource.Available", THookOwner::kStartUp, +[] { return static_cast<bool>(g_tick_history.Available); }, ""},
    {"TickHistorySource.LoadInto", THookOwner::kStartUp, +[] { return static_cast<bool>(g_tick_history.LoadInto); }, ""},
    {"AverageLineProvider", THookOwner::kStartUp, +[] { return static_cast<bool>(g_average_line); }, "the other-market data library (its average line, when the library is installed)"},
});
}  // namespace
}  // namespace qa
