/*
 * Implements the searches, merges and mode-dependent orders of the signal lists. The binary
 * searches compare a key with stored records and return an index that is either the hit or the
 * insert place, so the entries must already be sorted by the compared fields. LowerBound serves
 * searches by a leading part of a key, where the first of several matches is wanted; unsorted
 * lists are scanned from the front. The DYWQ item comparisons are picked by key mode, and
 * SortByKeyMode puts the items back in order after a mode change.
 */
#include "core/SignalList.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/Log.h"
#include "core/Vocabulary.h"
#include "platform/Text.h"

namespace qa {

namespace {

// The first record for which cmp(stored) is not positive (lower bound) over a
// list sorted by the searched field; found when that record compares equal.
template <class List, class Cmp>
SearchResult LowerBound(const List& list, Cmp&& cmp) {
  const auto& e = list.Entries();
  int low = 0;
  int high = static_cast<int>(e.size());
  while (low < high) {
    int mid = low + (high - low) / 2;
    // An equal record becomes the new high, so the search closes in on the first of several
    // equals. Searching 5 in 3, 5, 5, 8: mid 2 gives high 2, mid 1 gives high 1, mid 0 gives low
    // 1, and the result is index 1.
    if (cmp(*e[static_cast<size_t>(mid)]) > 0) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  // low equals the size when the list is empty or its records are all smaller than the key, so the
  // bound is tested before the record is read.
  bool found = low < static_cast<int>(e.size()) && cmp(*e[static_cast<size_t>(low)]) == 0;
  return {found, low};
}

}  // namespace

// ---- TStockList_SSXH_B ----

bool TStockList_SSXH_B::UpdateSignal(int32_t date, const RDataRecords_SSXH& signal) {
  const uint8_t slot = signal.slot;
  // Tested first because both the merge and the insert below index the slots array with it.
  if (slot >= kSignalSlotCount) {
    WriteLog("UpdateSignal: slot " + std::to_string(slot) + " out of range 0-14, signal of code " +
             std::to_string(signal.code) + " dropped");
    return false;
  }
  const int32_t code = signal.code;
  const int32_t time = signal.time;
  SearchResult s = SearchWith([&](const RDataRecords_SSXH_B& r) {
    if (int c = Compare3(date, r.date)) return c;
    return Compare3(code, static_cast<int32_t>(r.code));
  });
  if (s.found) {
    RDataRecords_SSXH_B* stored = Items(s.index);
    RSignalSlot& target = stored->slots[slot];
    // Equal times pass this test, so of two signals with the same time the later call wins.
    if (time < target.time) return false;
    target.time = time;
    target.kind = signal.kind;
    target.extra = signal.extra;
    return true;
  }
  // Value-initialized, so the slots not written below hold defined values.
  RDataRecords_SSXH_B record{};
  record.date = date;
  record.code = code;
  record.slots[slot].time = time;
  record.slots[slot].kind = signal.kind;
  record.slots[slot].extra = signal.extra;
  // The failed search left the sorted place of (date, code) in s.index; it stays valid because the
  // list is not changed in between.
  Insert(s.index, record);
  return true;
}

bool TStockList_SSXH_B::ContainsDate(int32_t date) const {
  // Several codes may share a date, but one hit is enough here, so no lower bound is needed.
  return SearchWith([&](const RDataRecords_SSXH_B& r) { return Compare3(date, static_cast<int32_t>(r.date)); })
      .found;
}

std::vector<RDataRecords_SSXH_B> TStockList_SSXH_B::RecordsOf(int32_t date) const {
  std::vector<RDataRecords_SSXH_B> out;
  // The loop below only walks forward, so it must start at the first record of the date. For an
  // absent date the index names the next later date or the end, and the result is empty.
  SearchResult s =
      LowerBound(*this, [&](const RDataRecords_SSXH_B& r) { return Compare3(date, static_cast<int32_t>(r.date)); });
  for (int i = s.index; i < Count() && Items(i)->date == date; ++i) out.push_back(*Items(i));
  return out;
}

void TStockList_SSXH_B::DeleteDate(int32_t date) {
  // One compacting pass instead of deleting entry by entry from the end:
  // the same records go, the others keep their order.
  auto& e = MutableEntries();
  // kept never passes i, so a pointer is overwritten only after it was read. Deleting date 2 from
  // dates 1, 2, 2, 3 leaves kept at 1 until the last entry moves to index 1, and the list shrinks
  // to 2.
  size_t kept = 0;
  for (size_t i = 0; i < e.size(); ++i) {
    if (e[i]->date == date) {
      delete e[i];
    } else {
      e[kept++] = e[i];
    }
  }
  // The tail holds only pointers that were deleted or moved forward. Deleting them here would free
  // records twice or free records still in the list.
  e.resize(kept);
}

// ---- TStockList_PZYG_A ----

bool TStockList_PZYG_A::Find(int32_t code, int& index) const {
  SearchResult s = SearchWith([&](const RDataRecord_PZYG_A& r) { return Compare3(code, r.code); });
  index = s.index;
  return s.found;
}

// An empty span does not remove the code: its entry stays, or is created, with no records.
void TStockList_PZYG_A::SetRecords(int32_t code, std::span<const RDataRecords_PZYG> records) {
  int index = 0;
  // On a miss Find leaves the insert place in index, which InsertOwned uses below.
  if (Find(code, index)) {
    Items(index)->records.assign(records.begin(), records.end());
    return;
  }
  RDataRecord_PZYG_A r;
  r.code = code;
  r.records.assign(records.begin(), records.end());
  InsertOwned(index, std::make_unique<RDataRecord_PZYG_A>(std::move(r)));
}

// ---- TDataList_TGHD, TDataList_TS ----

bool TDataList_TGHD::FindFirst(int32_t value, int& index) const {
  SearchResult s = LowerBound(*this, [&](const RDataRecords_TGHD& r) { return Compare3(value, I32At<0>::Get(r)); });
  index = s.index;
  return s.found;
}

int TDataList_TGHD::CountOf(int32_t value) const {
  int n = 0;
  // A full scan, so the count does not depend on the sort order.
  for (const RDataRecords_TGHD* r : Entries()) n += I32At<0>::Get(*r) == value ? 1 : 0;
  return n;
}

std::vector<RDataRecords_TGHD> TDataList_TGHD::RecordsOf(int32_t value) const {
  std::vector<RDataRecords_TGHD> out;
  for (const RDataRecords_TGHD* r : Entries()) {
    if (I32At<0>::Get(*r) == value) out.push_back(*r);
  }
  return out;
}

bool TDataList_TS::FindFirst(int32_t key1, int& index) const {
  SearchResult s = LowerBound(*this, [&](const RDataRecords_TS& r) { return Compare3(key1, I32At<0>::Get(r)); });
  index = s.index;
  return s.found;
}

bool TDataList_TS::FindPair(int32_t key1, int32_t key2, int& index) const {
  // The byte at 8, the last field of the list's key, is left out, so several records can match and
  // the lower bound picks the first.
  SearchResult s = LowerBound(*this, [&](const RDataRecords_TS& r) {
    if (int c = Compare3(key1, I32At<0>::Get(r))) return c;
    return Compare3(key2, I32At<4>::Get(r));
  });
  index = s.index;
  return s.found;
}

// ---- TDataList_GJXF ----

bool TDataList_GJXF::DeleteKey(int32_t key) {
  SearchResult s = SearchWith([&](const RDataRecords_GJXF& r) { return Compare3(key, I32At<0>::Get(r)); });
  // On a miss the index is only an insert place and may name another key's record, so found guards
  // the deletion.
  return s.found && Delete(s.index);
}

// ---- TStockList_JSZT ----

bool TStockList_JSZT::Find(const RDataRecords_JSZT& key, int& index, int mode) const {
  // The search needs entries sorted by the fields of the mode asked for. An order fit for mode 1
  // also serves mode 0, because both begin with the byte at 0.
  SearchResult s{false, Count()};
  if (mode == 0) {
    s = SearchWith([&](const RDataRecords_JSZT& r) { return U8At<0>::Compare(key, r); });
  } else if (mode == 1) {
    s = SearchWith([&](const RDataRecords_JSZT& r) { return KeyOrder<U8At<0>, I32At<4>>{}(key, r); });
  }
  index = s.index;
  return s.found;
}

// ---- TDataList_JGXH ----

int TDataList_JGXH::IndexOf(const RDataRecord_JGXH& record) const {
  const auto& e = Entries();
  for (size_t i = 0; i < e.size(); ++i) {
    if (e[i]->group == record.group && e[i]->signal == record.signal && e[i]->kind == record.kind) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

bool TDataList_JGXH::ContainsGroup(std::string_view group) const {
  for (const RDataRecord_JGXH* r : Entries()) {
    if (r->group == group) return true;
  }
  return false;
}

bool TDataList_JGXH::HasKind(uint8_t kind) const {
  if (kind == 0) return true;
  for (const RDataRecord_JGXH* r : Entries()) {
    if (r->kind == kind) return true;
  }
  return false;
}

int TDataList_JGXH::CountKind(uint8_t kind) const {
  if (kind == 0) return Count();
  int n = 0;
  for (const RDataRecord_JGXH* r : Entries()) n += r->kind == kind ? 1 : 0;
  return n;
}

// ---- TStockList_ZXGLD ----

int PeriodDisplayIndex(uint8_t period) {
  // The array position is the result: period 9 gives 0, period 0 gives 9 and period 3 gives 14.
  // Reordering the entries therefore changes the sort order of ZxgldOrder.
  static constexpr std::array<uint8_t, 15> kOrder = {9, 4, 5, 6, 7, 8, 12, 10, 11, 0, 1, 2, 13, 14, 3};
  for (size_t i = 0; i < kOrder.size(); ++i) {
    if (kOrder[i] == period) return static_cast<int>(i);
  }
  return -1;
}

int ZxgldOrder::operator()(const RDataRecord_ZXGLD& key, const RDataRecord_ZXGLD& stored) const noexcept {
  if (int c = Compare3(key.time, stored.time)) return c;
  if (int c = Compare3(key.code, stored.code)) return c;
  int t = CompareText(key.text, stored.text);
  if (t != 0) return t < 0 ? -1 : 1;
  // Periods outside the display table all give -1, so they compare equal to one another and sort
  // before the listed ones.
  if (int c = Compare3(PeriodDisplayIndex(key.period), PeriodDisplayIndex(stored.period))) return c;
  // Reached only with equal display positions, and only period 3 has position 14, so the stored
  // record has period 3 too.
  if (key.period == 3) return Compare3(key.days, stored.days);
  return 0;
}

bool TStockList_ZXGLD::AddUnique(const RDataRecord_ZXGLD& record) {
  int index = 0;
  // Find uses ZxgldOrder, so a text differing only in letter case counts as already stored. On a
  // miss it yields the insert place.
  if (Find(record, index)) return false;
  Insert(index, record);
  return true;
}

// Scans because a time below 1 matches any time, and time leads the sort key, so matches may lie
// anywhere in the list.
bool TStockList_ZXGLD::Contains(const RDataRecord_ZXGLD& record) const {
  for (const RDataRecord_ZXGLD* r : Entries()) {
    if (r->code != record.code || r->text != record.text || r->period != record.period) continue;
    if (record.period == 3 && r->days != record.days) continue;
    if (record.time < 1 || record.time == r->time) return true;
  }
  return false;
}

// ---- TDataList_DYWQ_ZB_A ----

int CompareDywqDate(const RDataRecord_DYWQ_ZB_A& key, const RDataRecord_DYWQ_ZB_A& r) noexcept {
  return Compare3(key.ReportDate, r.ReportDate);
}

int CompareDywqDateTime(const RDataRecord_DYWQ_ZB_A& key, const RDataRecord_DYWQ_ZB_A& r) noexcept {
  if (int c = Compare3(key.ReportDate, r.ReportDate)) return c;
  // Makes the comparison one-sided: key time 0 against stored time 930 gives 0, while the swapped
  // arguments give 1. It therefore suits searching but not sorting.
  if (key.ReportTime <= 0) return 0;
  return Compare3(key.ReportTime, r.ReportTime);
}

int CompareDywqSignalKey(const RDataRecord_DYWQ_ZB_A& key, const RDataRecord_DYWQ_ZB_A& r) noexcept {
  if (int c = Compare3(key.SignalSign, r.SignalSign)) return c;
  if (int c = Compare3(key.SignalType, r.SignalType)) return c;
  if (int c = Compare3(key.SignalValue, r.SignalValue)) return c;
  if (int c = Compare3(key.DateType, r.DateType)) return c;
  return Compare3(key.DateDays, r.DateDays);
}

int CompareDywqFullKey(const RDataRecord_DYWQ_ZB_A& key, const RDataRecord_DYWQ_ZB_A& r) noexcept {
  if (int c = CompareDywqDateTime(key, r)) return c;
  return CompareDywqSignalKey(key, r);
}

bool IsDywqDayOrLongerPeriod(uint8_t date_type) noexcept {
  return date_type <= 3 || date_type == 13 || date_type == 14;
}

TDywqKeyMode DywqKeyMode(bool multi_record, uint8_t date_type) noexcept {
  // The flag outranks the period: with it period 3 gives kFull, without it kDate, and period 5
  // without it gives kDateTime.
  if (multi_record) return TDywqKeyMode::kFull;
  return IsDywqDayOrLongerPeriod(date_type) ? TDywqKeyMode::kDate : TDywqKeyMode::kDateTime;
}

int CompareDywqByMode(TDywqKeyMode mode, const RDataRecord_DYWQ_ZB_A& key, const RDataRecord_DYWQ_ZB_A& r) noexcept {
  switch (mode) {
    case TDywqKeyMode::kFull:
      return CompareDywqFullKey(key, r);
    case TDywqKeyMode::kDate:
      return CompareDywqDate(key, r);
    case TDywqKeyMode::kDateTime:
      break;
  }
  return CompareDywqDateTime(key, r);
}

void TDataList_DYWQ_ZB_A::SortByKeyMode() {
  const TDywqKeyMode mode = KeyMode();
  // A stored time of 0 is a real key here: order every field, not the
  // search rule's wildcard.
  auto less = [mode](const RDataRecord_DYWQ_ZB_A* a, const RDataRecord_DYWQ_ZB_A* b) {
    // Tests the same fields as the search of the mode and stops where that key ends, so items
    // equal under the mode tie.
    if (int c = Compare3(a->ReportDate, b->ReportDate)) return c < 0;
    if (mode == TDywqKeyMode::kDate) return false;
    if (int c = Compare3(a->ReportTime, b->ReportTime)) return c < 0;
    if (mode == TDywqKeyMode::kDateTime) return false;
    return CompareDywqSignalKey(*a, *b) < 0;
  };
  std::vector<RDataRecord_DYWQ_ZB_A*>& e = MutableEntries();
  // Stability matters when the key gets shorter: after a change to kDate, items of one date tie
  // and keep their earlier order.
  std::stable_sort(e.begin(), e.end(), less);
}

// ---- TStockList_DYWQ_ZB ----

int DywqZbOrder::operator()(const RDataRecord_DYWQ_ZB& a, const RDataRecord_DYWQ_ZB& b) const noexcept {
  if (int c = Compare3(a.ReportDate, b.ReportDate)) return c;
  // For other signal types the time is no part of the key, so records differing only in time meet
  // as equals and the list's update rule decides between them.
  if (signal_type == stSS4) {
    if (int c = Compare3(a.ReportTime, b.ReportTime)) return c;
  }
  if (int c = Compare3(a.StockCode, b.StockCode)) return c;
  if (int c = Compare3(a.DateType, b.DateType)) return c;
  if (int c = Compare3(a.DateDays, b.DateDays)) return c;
  // Sign and value join the key here, so one stock can hold several records for the same date and
  // period.
  if (signal_type == stHNT) {
    if (int c = Compare3(a.SignalSign, b.SignalSign)) return c;
    return Compare3(a.SignalValue, b.SignalValue);
  }
  return 0;
}

}  // namespace qa
