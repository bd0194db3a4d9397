/*
 * Merges incoming records of one stock into its sorted list of day records. MergeOrgRecord handles
 * the base prices and MergeSectionBytes the other priority-ruled sections: both find the day by
 * binary search, weigh the source byte stored for the section against the incoming one, and copy
 * through CopyBase or CopySection. The Bzt, margin, opening volume and after-hours merges compare
 * no priorities and fill only days already in the list. Such data arriving before their day exists
 * are dropped with `accepted` still true, so merges that create days have to run first.
 */
#include "core/DayMerge.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace qa {
namespace {

TMergeResult Refused() {
  TMergeResult r;
  r.accepted = false;
  return r;
}

// A negative flag yields an empty mask, since shifting by a negative count is undefined; flag 3
// yields 8.
uint16_t FlagBit(TChangedFlag f) { return f >= 0 ? static_cast<uint16_t>(1u << f) : 0; }

// A zero-filled day with code and key date, inserted at `index`.
RDataRecord_STK_DAY* InsertDay(TDayList& days, size_t index, int32_t code, int32_t key_date) {
  // `index` must be the insertion index from FindDayIndex for the same key date, or the list loses
  // its order. Elements are owned pointers, so earlier record pointers survive the insertion while
  // iterators and later indexes do not.
  auto it = days.insert(days.begin() + static_cast<std::ptrdiff_t>(index),
                        std::make_unique<RDataRecord_STK_DAY>());
  RDataRecord_STK_DAY* day = it->get();
  day->code = code;
  day->key_date = key_date;
  return day;
}

// Writes a section's bytes and sets its source byte; true when either differs.
bool CopySection(RDataRecord_STK_DAY& day, const TDaySection& sec, const uint8_t* bytes,
                 uint8_t source) {
  uint8_t* dst = DayBytes(day) + sec.offset;
  // Compared before the copy, as afterwards the bytes would always match. A new source byte over
  // equal bytes still counts as a change.
  const bool changed =
      std::memcmp(dst, bytes, sec.size) != 0 || day.source[sec.source] != source;
  std::memcpy(dst, bytes, sec.size);
  day.source[sec.source] = source;
  return changed;
}

// Copies base data: a source byte of 3 or 4 stays (hand-entered and server
// bars keep their standing when today's quote refreshes the prices), and
// missing prices are filled so that a bar with volume but no trade price
// still draws at the previous close.
void CopyBase(RDataRecord_STK_DAY& day, const RBaseSection& base, uint8_t source,
              TMergeResult& res) {
  // The old prices and source byte are kept because the change test at the end must compare
  // against the finished bar, after the zero prices are filled.
  const RBaseSection old = day.base;
  const uint8_t old_source = day.source[kSrcBase];
  RBaseSection& b = day.base;
  b = base;
  if (old_source <= kSourceLocal) day.source[kSrcBase] = source;
  // Close goes first because the other three fall back on it. With previous close 1000 and all
  // four prices 0, close becomes 1000 and then open, high and low do too; if the previous close is
  // also 0, they stay 0.
  if (b.close == 0) b.close = b.prev_close;
  if (b.open == 0) b.open = b.close;
  if (b.high == 0) b.high = b.close;
  if (b.low == 0) b.low = b.close;
  // Depends on the incoming source alone, so the flag can be raised even when `changed` stays
  // false.
  if (source > kSourceLocal) res.changed_flags |= FlagBit(kChangedBase);
  res.changed = res.changed || !(old == b) || old_source != day.source[kSrcBase];
}

RBztSlot* BztSlotOfKind(RDataRecord_STK_DAY& day, int kind) {
  switch (kind) {
    case day_kind::kBztd: return &day.bzt_day;
    case day_kind::kBztw: return &day.bzt_week;
    case day_kind::kBztm: return &day.bzt_month;
    default: return nullptr;
  }
}

// The span views the object's own storage without copying, so the object must outlive the merge
// call that uses it.
template <typename T>
std::span<const uint8_t> BytesOf(const T& v) {
  return {reinterpret_cast<const uint8_t*>(&v), sizeof v};
}

}  // namespace

bool FindDayIndex(const TDayList& days, int32_t key_date, size_t& index) {
  // Relies on the list being sorted by key date. With keys 10 and 30, a search for 20 gives false
  // and index 1; a search for 40 gives false and index 2, the list size, so the index may only be
  // dereferenced on true.
  auto it = std::lower_bound(days.begin(), days.end(), key_date,
                             [](const std::unique_ptr<RDataRecord_STK_DAY>& d, int32_t key) {
                               return d->key_date < key;
                             });
  index = static_cast<size_t>(it - days.begin());
  return it != days.end() && (*it)->key_date == key_date;
}

RDataRecord_STK_DAY* FindDay(const TDayList& days, int32_t key_date) {
  size_t index;
  return FindDayIndex(days, key_date, index) ? days[index].get() : nullptr;
}

TMergeResult MergeOrgRecord(TDayList& days, int32_t stock_code, const RDataRecords_STK_ORG_K& rec,
                            uint8_t source, int32_t today) {
  if (rec.code != stock_code) return Refused();
  // Both must be 0: a bar with volume but no close passes and gets its close from CopyBase.
  if (rec.base.close == 0 && rec.base.volume == 0) return Refused();
  TMergeResult res;
  size_t index;
  if (!FindDayIndex(days, rec.date, index)) {
    RDataRecord_STK_DAY* day = InsertDay(days, index, stock_code, rec.date);
    res.changed = true;
    CopyBase(*day, rec.base, source, res);
    return res;
  }
  RDataRecord_STK_DAY& day = *days[index];
  const uint8_t stored = day.source[kSrcBase];
  // "Last" is the position in the list, not a comparison with `today`.
  const bool last = index + 1 == days.size();
  bool take;
  if (last && stored == kSourceRealTime && source == kSourceLocal) {
    // Today's bar built from the quote stays until the day is over; on a
    // later day the bar read from the files wins.
    take = day.key_date != today;
  } else if (last) {
    // A quote over a local last bar lowers its source byte from 2 to 1, which is what lets the
    // branch above hold off local bars for the rest of the day. Over a stored 4, the quote
    // refreshes the prices and the byte stays 4.
    take = source >= stored || source == kSourceRealTime;
  } else {
    // A quote (1) cannot touch an older local bar (2), while a day made by another section still
    // has base source 0 and takes whatever comes.
    take = source >= stored;
  }
  if (!take) return res;
  // Compares the raw record with the stored, already filled bar. A reloaded record with zero
  // prices therefore goes on to CopyBase, which fills it the same way and then finds no change.
  if (stored == kSourceLocal && day.base == rec.base) return res;
  CopyBase(day, rec.base, source, res);
  return res;
}

TMergeResult MergeRxWjRecord(TDayList& days, int32_t stock_code, const RDataRecords_STK_RX_WJ& bar,
                             int32_t today) {
  return MergeOrgRecord(days, stock_code, RxWjToOrgRecord(stock_code, bar), kSourceLocal, today);
}

TMergeResult MergeSectionBytes(TDayList& days, int32_t stock_code, int kind, int32_t rec_code,
                               int32_t date, std::span<const uint8_t> bytes, uint8_t source,
                               bool create) {
  // The size test below also protects memory: the later compare and copy read `sec->size` bytes
  // from a bare pointer.
  const TDaySection* sec = DaySectionOfKind(kind);
  // Only the prioritised sections besides the base come this way.
  if (sec == nullptr || sec->kind == day_kind::kRx || sec->changed == kNoChangedFlag ||
      bytes.size() != sec->size) {
    return Refused();
  }
  if (rec_code != stock_code) return Refused();
  TMergeResult res;
  size_t index;
  RDataRecord_STK_DAY* day;
  if (FindDayIndex(days, date, index)) {
    day = days[index].get();
    const uint8_t stored = day->source[sec->source];
    // Strictly lower priority loses; an equal one overwrites, so the newest data of the same
    // source win.
    if (source < stored) return res;
    // Equal local data are left alone, so a reload does not count as a change.
    if (stored == kSourceLocal &&
        std::memcmp(DayBytes(*day) + sec->offset, bytes.data(), sec->size) == 0) {
      return res;
    }
  } else {
    if (!create) return res;
    day = InsertDay(days, index, stock_code, date);
    res.changed = true;
  }
  // CopySection must stand left of the `||`: for a new day `res.changed` is already true, and the
  // other order would skip the copy.
  res.changed = CopySection(*day, *sec, bytes.data(), source) || res.changed;
  if (source > kSourceLocal) res.changed_flags |= FlagBit(sec->changed);
  return res;
}

TMergeResult MergeZxRecord(TDayList& days, int32_t stock_code, const RDataRecords_STK_ZX_K& rec,
                           uint8_t source, bool create) {
  return MergeSectionBytes(days, stock_code, day_kind::kZx, rec.code, rec.date,
                           BytesOf(rec.values), source, create);
}

TMergeResult MergeDxRecord(TDayList& days, int32_t stock_code, const RDataRecords_STK_DX_K& rec,
                           uint8_t source, bool create) {
  return MergeSectionBytes(days, stock_code, day_kind::kDx, rec.code, rec.date,
                           BytesOf(rec.values), source, create);
}

TMergeResult MergeFyRecord(TDayList& days, int32_t stock_code, const RDataRecords_STK_RSI_K& rec,
                           uint8_t source, bool create) {
  // Status and level are joined in the section's stored order, status first. Both arrays together
  // must fill kFySectionSize, as the whole buffer is handed on.
  uint8_t bytes[kFySectionSize];
  std::memcpy(bytes, rec.status, sizeof rec.status);
  std::memcpy(bytes + sizeof rec.status, rec.level, sizeof rec.level);
  return MergeSectionBytes(days, stock_code, day_kind::kFy, rec.code, rec.date, bytes, source,
                           create);
}

TMergeResult MergeLevelRecord(TDayList& days, int32_t stock_code,
                              const RDataRecords_STK_LEVEL_K& rec, uint8_t source, bool create) {
  return MergeSectionBytes(days, stock_code, day_kind::kYjjb, rec.code, rec.date,
                           BytesOf(rec.values), source, create);
}

TMergeResult MergeHighLowRecord(TDayList& days, int32_t stock_code,
                                const RDataRecords_STK_DYWQ_GDD_K& rec, uint8_t source, int kind,
                                bool create) {
  // Both values 0 is accepted, and can overwrite stored values with zeros if the priority allows.
  if (rec.values[0] != 0 && rec.values[1] != 0) return Refused();
  if (kind != day_kind::kGddw && kind != day_kind::kGddm) kind = day_kind::kGddd;
  return MergeSectionBytes(days, stock_code, kind, rec.code, rec.date, BytesOf(rec.values), source,
                           create);
}

TMergeResult MergeBsRecord(TDayList& days, int32_t stock_code, const RDataRecords_STK_BS_K& rec,
                           uint8_t source, bool create) {
  return MergeSectionBytes(days, stock_code, day_kind::kZjlx, rec.code, rec.date,
                           BytesOf(rec.values), source, create);
}

// Takes no stock code, so the caller must pass the list of the stock the record belongs to.
TMergeResult MergeBztRecord(TDayList& days, int kind, const RStockDatas_BZT& rec, uint8_t source) {
  if (kind != day_kind::kBztd && kind != day_kind::kBztw && kind != day_kind::kBztm) {
    return Refused();
  }
  const TDaySection& sec = *DaySectionOfKind(kind);
  TMergeResult res;
  RDataRecord_STK_DAY* day = FindDay(days, rec.date);
  if (day == nullptr) return res;
  // Cannot be null: the kind check above admits exactly the three kinds BztSlotOfKind knows.
  RBztSlot& slot = *BztSlotOfKind(*day, kind);
  bool changed = true;
  // Example on an empty slot: value 5 with mark 1 gives marks (1, 0); then, with the same value,
  // mark 2 gives (1, 2), mark 3 gives (3, 0) and mark 4 gives (3, 4).
  if (rec.value != slot.value) {
    slot.value = rec.value;
    slot.first_mark = rec.mark;
    slot.second_mark = 0;
  } else if (rec.mark == slot.first_mark || rec.mark == slot.second_mark) {
    changed = false;
  } else if (slot.first_mark == 0) {
    // Reached when the value was stored with mark 0 and a real mark follows.
    slot.first_mark = rec.mark;
  } else if (slot.second_mark != 0) {
    slot.first_mark = rec.mark;
    slot.second_mark = 0;
  } else {
    slot.second_mark = rec.mark;
  }
  if (changed) day->source[sec.source] = source;
  res.changed = changed;
  return res;
}

TMergeResult MergeMarginRecord(TDayList& days, const RStockDatas_RZRQ& rec, uint8_t source) {
  TMergeResult res;
  RDataRecord_STK_DAY* day = FindDay(days, rec.date);
  if (day == nullptr) return res;
  // CopySection gets no length, so `rec.values` must be at least as large as the section. No
  // changed flag is raised here, whatever the source.
  res.changed = CopySection(*day, *DaySectionOfKind(day_kind::kRzrq),
                            BytesOf(rec.values).data(), source);
  return res;
}

TMergeResult MergeOpeningVolume(TDayList& days, int32_t stock_code, const RDataRecords_KPL& rec,
                                uint8_t source) {
  if (rec.code != stock_code) return Refused();
  TMergeResult res;
  RDataRecord_STK_DAY* day = FindDay(days, rec.date);
  if (day == nullptr) return res;
  res.changed = CopySection(*day, *DaySectionOfKind(day_kind::kKpl), rec.data, source);
  return res;
}

TMergeResult MergeAfterHours(TDayList& days, int32_t stock_code,
                             const RDataRecords_STK_FJXX_A& rec) {
  if (rec.code != stock_code) return Refused();
  TMergeResult res;
  RDataRecord_STK_DAY* day = FindDay(days, rec.date);
  // A day whose time is not 0 is left alone, and the record still counts as accepted.
  if (day == nullptr || day->time != 0) return res;
  res.changed = day->after_hours_volume != rec.volume || day->after_hours_amount != rec.amount;
  day->after_hours_volume = rec.volume;
  day->after_hours_amount = rec.amount;
  return res;
}

}  // namespace qa
