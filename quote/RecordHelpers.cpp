/*
 * Picks, counts and reshapes the records behind the result windows and chart panes, and answers
 * which overlay item lies at a point. The array filters share one copying loop and differ in their
 * test; the range filters all go through one replaceable stock test, the only state kept here.
 * Search groups are looked up by kind and value, then flattened into one record per code. The
 * net-value list is built in two steps: the fill writes the dates and net values, and a later pass
 * over the day rows writes the index values. Overlay hits stay sorted by position, on which the
 * binary searches rely.
 */
#include "quote/RecordHelpers.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>

#include "core/Period.h"
#include "core/RecordList.h"
#include "core/SignalList.h"
#include "core/files/FeatureFiles.h"
#include "quote/DywqRecords.h"
#include "quote/ListHelpers.h"
#include "core/HookCensus.h"

namespace qa {

namespace {

template <class R, class Keep>
std::vector<R> KeepIf(const std::vector<R>& records, Keep&& keep) {
  std::vector<R> out;
  for (const R& r : records) {
    if (keep(r)) out.push_back(r);
  }
  return out;
}

// Compares the name built from the two kind bytes, so a name must match exactly. ZNM records are
// passed here too and convert to the parameter type.
bool NameListed(const std::vector<std::string>& names, const RDataRecords_XYJG& r) {
  const std::string name = PeriodName(r.kind1, r.kind2);
  return std::find(names.begin(), names.end(), name) != names.end();
}

// On success out runs parallel to bar_dates: out[i] belongs to bar i, which is why a bar without a
// record still gets an entry. With three bars and a record for the second alone, out has three
// entries, the outer two zero but for their date.
template <class R, class List>
void AlignWithBars(const std::vector<int32_t>& bar_dates, const List& list, std::vector<R>& out) {
  out.clear();
  if (bar_dates.empty() || list.Count() == 0) return;
  bool any = false;
  out.reserve(bar_dates.size());
  for (int32_t d : bar_dates) {
    // The zeroed record serves twice: as the search key and, when the search fails, as the filler
    // for this bar.
    R key{};
    key.date = d;
    int index = 0;
    if (list.Find(key, index)) {
      out.push_back(*list.Items(index));
      any = true;
    } else {
      out.push_back(key);
    }
  }
  // Nothing but fillers was collected, so the caller gets an empty array it can test instead of a
  // row of zeros.
  if (!any) out.clear();
}

// Offsets count from the start of the record, whose first 4 bytes are the key and lie outside
// data: offset 8 is data + 4. The bytes are copied with memcpy because such a place need not be
// aligned for a double.
void PutDouble(RDataRecords_CLGPC_JZ_B& e, size_t offset, double v) { std::memcpy(e.data + offset - 4, &v, 8); }
double GetDouble(const RDataRecords_CLGPC_JZ_B& e, size_t offset) {
  double v = 0;
  std::memcpy(&v, e.data + offset - 4, 8);
  return v;
}

}  // namespace

// ---- filters and counters -----------------------------------------------------------

namespace {
TStockRangeTest g_range_test;
}  // namespace

void SetStockRangeTest(TStockRangeTest test) { g_range_test = std::move(test); }
// The two tests take their arguments in opposite order. Both arguments are integers, so a swapped
// call would still compile.
bool CodePassesRange(int32_t code, uint8_t range) {
  return g_range_test ? g_range_test(code, range) : StockPassesRange(range, code);
}

std::vector<RDataRecords_ZNM> FilterZnmByRange(uint8_t range, const std::vector<RDataRecords_ZNM>& records) {
  return KeepIf(records, [&](const RDataRecords_ZNM& r) { return CodePassesRange(r.code, range); });
}

// In PZYG records the stock code sits in value; the other PZYG helpers below read it from there as
// well.
std::vector<RDataRecords_PZYG> FilterPzygByRange(uint8_t range, const std::vector<RDataRecords_PZYG>& records) {
  return KeepIf(records, [&](const RDataRecords_PZYG& r) { return CodePassesRange(r.value, range); });
}

std::vector<RDataRecords_ZTB> FilterZtbByRange(uint8_t range, const std::vector<RDataRecords_ZTB>& records) {
  return KeepIf(records, [&](const RDataRecords_ZTB& r) { return CodePassesRange(r.key2, range); });
}

std::vector<RDataRecords_ZNM> FilterZnmByPeriodName(const std::vector<std::string>& names,
                                                    const std::vector<RDataRecords_ZNM>& records) {
  return KeepIf(records, [&](const RDataRecords_ZNM& r) { return NameListed(names, r); });
}

std::vector<RDataRecords_XYJG> FilterXyjgByPeriodName(const std::vector<std::string>& names,
                                                      const std::vector<RDataRecords_XYJG>& records) {
  return KeepIf(records, [&](const RDataRecords_XYJG& r) { return NameListed(names, r); });
}

std::vector<RDataRecords_DJGZ> FilterDjgzAtLeast(int32_t n, const std::vector<RDataRecords_DJGZ>& records) {
  return KeepIf(records, [&](const RDataRecords_DJGZ& r) { return r.count >= n; });
}

std::vector<RDataRecords_DJGZ> FilterDjgzEqual(int32_t n, const std::vector<RDataRecords_DJGZ>& records) {
  return KeepIf(records, [&](const RDataRecords_DJGZ& r) { return r.count == n; });
}

// One more than the number of commas, so empty pieces count too: "a,b" gives 2 and "a," also gives
// 2.
int CountCommaItems(const std::string& text) {
  if (text.empty()) return 0;
  return static_cast<int>(std::count(text.begin(), text.end(), ',')) + 1;
}

// A record with an empty text is kept with count 0, so the result has as many entries as the
// input. The value field of the input is not carried over.
std::vector<RDataRecords_DJGZ> DjgzFromTextCounts(const std::vector<RCodeText>& records) {
  std::vector<RDataRecords_DJGZ> out;
  out.reserve(records.size());
  for (const RCodeText& r : records) out.push_back({r.code, CountCommaItems(r.text)});
  return out;
}

std::vector<RDataRecords_PZYG> FilterPzygByCode(int32_t code, const std::vector<RDataRecords_PZYG>& records) {
  return KeepIf(records, [&](const RDataRecords_PZYG& r) { return r.value == code; });
}

// Needs two passes, since a record can be judged only once the whole array is counted. Codes 5, 7,
// 5 with n = 2 keep both records of 5 and drop 7; with n of 1 or less everything stays.
std::vector<RDataRecords_PZYG> FilterPzygByRepeat(int n, const std::vector<RDataRecords_PZYG>& records) {
  std::map<int32_t, int> counts;
  for (const RDataRecords_PZYG& r : records) ++counts[int32_t{r.value}];
  return KeepIf(records, [&](const RDataRecords_PZYG& r) { return counts[int32_t{r.value}] >= n; });
}

bool HasPzygCode(const std::vector<RDataRecords_PZYG>& records, int32_t code) {
  return CountPzygCode(records, code) > 0;
}

int CountPzygCode(const std::vector<RDataRecords_PZYG>& records, int32_t code) {
  return static_cast<int>(
      std::count_if(records.begin(), records.end(), [&](const RDataRecords_PZYG& r) { return r.value == code; }));
}

// The ascending order comes from walking the map, so no separate sort is needed.
std::vector<RDataRecords_DJGZ> PzygCodeCounts(const std::vector<RDataRecords_PZYG>& records) {
  std::map<int32_t, int32_t> counts;
  for (const RDataRecords_PZYG& r : records) ++counts[int32_t{r.value}];
  std::vector<RDataRecords_DJGZ> out;
  for (auto [code, n] : counts) out.push_back({code, n});
  return out;
}

// Records with the same key merge in the local list, so the result can be shorter than the input.
std::vector<RDataRecords_PZYG> PzygRecordsSorted(const std::vector<RDataRecords_PZYG>& records) {
  TStockList_PZYG list;
  for (const RDataRecords_PZYG& r : records) list.Update(r);
  return list.SaveToArray();
}

// Note the crossing of names: the raw code goes into value, while the raw value is dropped. Order
// and duplicates are kept.
std::vector<RDataRecords_PZYG> ConvertPzygRecords(const std::vector<RRawPzyg>& raw) {
  std::vector<RDataRecords_PZYG> out;
  out.reserve(raw.size());
  for (const RRawPzyg& r : raw) {
    RDataRecords_PZYG p{};
    p.kind = r.kind;
    p.value = r.code;
    out.push_back(p);
  }
  return out;
}

// Walks the whole list and returns copies, which stay valid when the list is changed afterwards.
std::vector<RDataRecords_TS> TsRecordsOfKey(const TDataList_TS& list, int32_t key) {
  std::vector<RDataRecords_TS> out;
  for (const RDataRecords_TS* r : list.Entries()) {
    if (r->key1 == key) out.push_back(*r);
  }
  return out;
}

int CountTsOfKey(const TDataList_TS& list, int32_t key) { return static_cast<int>(TsRecordsOfKey(list, key).size()); }

void RemoveTsOfKey(TDataList_TS& list, int32_t key) {
  // From the end down, because a deletion shifts the entries behind it. Going up, the entry that
  // slides into place i would be skipped.
  for (int i = list.Count() - 1; i >= 0; --i) {
    if (list.Items(i)->key1 == key) list.Delete(i);
  }
}

void AddTsRecords(TDataList_TS& list, int32_t key, const std::vector<RTsPart>& parts) {
  // The braces fill the record by position, so this depends on its fields being declared in the
  // order key, value, kind.
  for (const RTsPart& p : parts) list.Update({key, p.value, p.kind});
}

std::vector<RDataRecords_SCLD> LatestScldSince(const std::vector<RDataRecords_SCLD>& records, double date_time) {
  TStockList_SCLD list;
  // Set while the list is still empty, so that all records are filed under the same key order.
  list.SetKeyMode(1);
  for (const RDataRecords_SCLD& r : records) {
    // Older records are dropped before they reach the list, so they cannot take part in the choice
    // per key. A record exactly at the limit counts.
    if (r.date_time >= date_time) list.Update(r);
  }
  return list.SaveToArray();
}

// Both ends are included; a from above to gives an empty result.
std::vector<RDataRecords_ZTB> ZtbRecordsInDates(const TStockList_ZTB& list, int32_t from, int32_t to) {
  std::vector<RDataRecords_ZTB> out;
  for (const RDataRecords_ZTB* r : list.Entries()) {
    if (r->key1 >= from && r->key1 <= to) out.push_back(*r);
  }
  return out;
}

bool HasZtbInDates(const TStockList_ZTB& list, int32_t from, int32_t to) {
  for (const RDataRecords_ZTB* r : list.Entries()) {
    if (r->key1 >= from && r->key1 <= to) return true;
  }
  return false;
}

void RemoveZtbOfDate(TStockList_ZTB& list, int32_t date) {
  // Downwards for the same reason as in RemoveTsOfKey: deleting must not move entries still to be
  // checked.
  for (int i = list.Count() - 1; i >= 0; --i) {
    if (list.Items(i)->key1 == date) list.Delete(i);
  }
}

bool IntArrayContains(const std::vector<int32_t>& values, int32_t value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

// ---- search groups and meridian picks ---------------------------------------------------

bool FindSearchGroup(const TDataList_GPSSJG_A* list, uint8_t kind, int32_t value, int& index) {
  // This value stands when the list is null. Past that point Find gets index by reference, so
  // callers must go by the return value, not by index.
  index = -1;
  if (list == nullptr) return false;
  RDataRecord_GPSSJG_A key;
  key.kind = kind;
  key.value = value;
  return list->Find(key, index);
}

bool HasSearchGroup(const TDataList_GPSSJG_A* list, uint8_t kind, int32_t value) {
  int index = 0;
  return FindSearchGroup(list, kind, value, index);
}

int CountGroupCodes(const std::vector<int32_t>& codes, bool all) {
  if (all) return static_cast<int>(codes.size());
  return static_cast<int>(std::count_if(codes.begin(), codes.end(), [](int32_t c) { return IsListedNonSt(c); }));
}

// Sums group by group: a code that belongs to two groups counts twice.
int CountAllGroupCodes(const TDataList_GPSSJG_A& list, bool all) {
  int n = 0;
  for (const RDataRecord_GPSSJG_A* g : list.Entries()) n += CountGroupCodes(g->codes, all);
  return n;
}

// -1 keeps a missing group apart from a group that exists but has no code to count, which gives 0.
int CountGroupCodesOf(const TDataList_GPSSJG_A& list, uint8_t kind, int32_t value, bool all) {
  int index = 0;
  if (!FindSearchGroup(&list, kind, value, index)) return -1;
  return CountGroupCodes(list.Items(index)->codes, all);
}

// Appends without clearing out, which lets ZwxRecordsOfAllGroups collect several groups in one
// array. Callers that want one group alone clear it first.
void GroupToZwxRecords(const RDataRecord_GPSSJG_A& group, bool all, std::vector<RDataRecords_ZWX_XG_A>& out) {
  for (int32_t c : group.codes) {
    if (!all && !IsListedNonSt(c)) continue;
    RDataRecords_ZWX_XG_A r{};
    r.code = c;
    r.kind1 = group.kind;
    // Only the low byte of the group value fits the record: 300 becomes 44.
    r.kind2 = static_cast<uint8_t>(group.value & 0xFF);
    out.push_back(r);
  }
}

bool ZwxRecordsOfGroup(const TDataList_GPSSJG_A& list, uint8_t kind, int32_t value,
                       std::vector<RDataRecords_ZWX_XG_A>& out, bool all) {
  out.clear();
  int index = 0;
  // A group without codes is reported like a missing one. When codes exist but the filter rejects
  // them all, the result is still true with out empty.
  if (!FindSearchGroup(&list, kind, value, index) || list.Items(index)->codes.empty()) return false;
  GroupToZwxRecords(*list.Items(index), all, out);
  return true;
}

bool ZwxRecordsOfAllGroups(const TDataList_GPSSJG_A& list, bool all, std::vector<RDataRecords_ZWX_XG_A>& out) {
  out.clear();
  for (const RDataRecord_GPSSJG_A* g : list.Entries()) GroupToZwxRecords(*g, all, out);
  // Tells whether there are groups, not whether out received a record.
  return list.Count() > 0;
}

void ZwxRecordsOfSelection(const TDataList_GPSSJG_A& list, const TGroupSelection& selection, bool all,
                           std::vector<RDataRecords_ZWX_XG_A>& out) {
  // Both branches clear out before filling it. Their return values are dropped, so the caller sees
  // a missing group merely as an empty out.
  if (selection.all_groups) {
    (void)ZwxRecordsOfAllGroups(list, all, out);
  } else {
    (void)ZwxRecordsOfGroup(list, selection.kind, selection.value, out, all);
  }
}

// ---- records aligned with bars -----------------------------------------------------------

void BuildZxrqRecords(const std::vector<int32_t>& bar_dates, const TDataList_ZXRQ& list,
                      std::vector<RDataRecords_ZXRQ>& out) {
  AlignWithBars(bar_dates, list, out);
}

void BuildGddrqRecords(const std::vector<int32_t>& bar_dates, const TDataList_DYWQ_GDDRQ& list,
                       std::vector<RDataRecords_DYWQ_GDDRQ>& out) {
  AlignWithBars(bar_dates, list, out);
}

bool LoadGddrqFile(const std::string& path, TDataList_DYWQ_GDDRQ& list) {
  // Cleared before the checks, so a missing or unreadable file leaves an empty list, not the
  // previous contents. The error code keeps exists from throwing.
  list.Clear();
  std::error_code ec;
  if (path.empty() || !std::filesystem::exists(path, ec)) return false;
  std::vector<RDataRecords_DYWQ_GDDRQ> records;
  if (!ReadGddrqFile(path, records)) return false;
  for (const RDataRecords_DYWQ_GDDRQ& r : records) list.Update(r);
  return true;
}

double NetValueOf(const RDataRecords_CLGPC_JZ_B& e) { return GetDouble(e, 8); }
double IndexValueOf(const RDataRecords_CLGPC_JZ_B& e) { return GetDouble(e, 16); }

void FillNetValueList(TDataList_CLGPC_JZ_B& list, const std::vector<RDataRecords_CLGPC_JZ>& records) {
  list.Clear();
  for (const RDataRecords_CLGPC_JZ& r : records) {
    RDataRecords_CLGPC_JZ_B e{};
    e.key = r.key;
    int32_t second = 0;
    std::memcpy(&second, r.data, 4);
    PutDouble(e, 8, second);
    // The index value stays 0.0 for entries to which SetIndexValues finds no row.
    PutDouble(e, 16, 0.0);
    list.Add(e);
  }
}

// The list must already be filled, since its first and last entries set the date limits. Both list
// and rows are expected in ascending key order. With entries from 10 to 20 and rows 5, 10, 15, 25,
// lo is 1 and hi is 2, so rows 10 and 15 are looked up.
void SetIndexValues(TDataList_CLGPC_JZ_B& list, const std::vector<RDataRecords_STK_RX>& rows) {
  if (list.Count() == 0 || rows.empty()) return;
  const int32_t first = list.Items(0)->key;
  const int32_t last = list.Items(list.Count() - 1)->key;
  int lo = -1, hi = -1;
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    if (rows[static_cast<size_t>(i)].key >= first) {
      lo = i;
      break;
    }
  }
  for (int i = static_cast<int>(rows.size()) - 1; i >= 0; --i) {
    if (rows[static_cast<size_t>(i)].key <= last) {
      hi = i;
      break;
    }
  }
  // All rows lie before the list or all lie after it. If rows exist only on both sides, lo ends
  // above hi and the loop below does not run.
  if (lo < 0 || hi < 0) return;
  for (int i = lo; i <= hi; ++i) {
    const RDataRecords_STK_RX& row = rows[static_cast<size_t>(i)];
    int index = 0;
    // A row whose date has no entry is skipped; rows change entries but do not add any.
    if (!list.Find(row.key, index)) continue;
    int32_t v = 0;
    std::memcpy(&v, row.data + 8, 4);  // the int32 at offset 12 of the row
    PutDouble(*list.Items(index), 16, v);
  }
}

// ---- overlay hits ----------------------------------------------------------------------

void THitList::Add(const RHitEntry& e) {
  // upper_bound gives the place behind all entries of equal position, which keeps them in the
  // order added. FindHitOfItem relies on this to meet the newest first.
  auto it = std::upper_bound(entries_.begin(), entries_.end(), e.position,
                             [](int32_t p, const RHitEntry& x) { return p < x.position; });
  entries_.insert(it, e);
}

void MakeDrawItemHit(int32_t position, int32_t top, int32_t bottom, const void* item, RHitEntry& out,
                     int32_t value) {
  out = {position, top, bottom, item, value};
}

// Lower bound search. In positions 3, 5, 5, 8, looking for 5 gives index 1. Looking for 6 fails
// with index 3, the place it would take; for 9 that is 4, equal to Count(), so index must not be
// used unchecked.
bool FindFirstHit(const THitList& list, int32_t position, int& index) {
  int lo = 0, hi = list.Count();
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (list.Items(mid).position < position) lo = mid + 1; else hi = mid;
  }
  index = lo;
  return lo < list.Count() && list.Items(lo).position == position;
}

// The search ends one past the last entry not above position, hence the step back. In 3, 5, 5, 8,
// position 5 gives index 2, while position 2 gives -1 and false.
bool FindLastHit(const THitList& list, int32_t position, int& index) {
  int lo = 0, hi = list.Count();
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (list.Items(mid).position <= position) lo = mid + 1; else hi = mid;
  }
  index = lo - 1;
  return index >= 0 && list.Items(index).position == position;
}

// Checks every entry of the position, since one item may have several there. The item is compared
// by address, and top and bottom both belong to the hit area.
bool HitTest(const THitList& list, int32_t position, int32_t y, const void* item) {
  int i = 0;
  if (!FindFirstHit(list, position, i)) return false;
  for (; i < list.Count() && list.Items(i).position == position; ++i) {
    const RHitEntry& e = list.Items(i);
    if (e.item == item && e.value != 0 && e.top <= y && y <= e.bottom) return true;
  }
  return false;
}

int32_t MaxHitBottom(const THitList& list, int32_t position) {
  int i = 0;
  if (!FindFirstHit(list, position, i)) return -1;
  // Starts from the first entry, not from 0, so negative coordinates compare correctly; MinHitTop
  // does the same.
  int32_t m = list.Items(i).bottom;
  for (; i < list.Count() && list.Items(i).position == position; ++i) m = std::max(m, list.Items(i).bottom);
  return m;
}

int32_t MinHitTop(const THitList& list, int32_t position) {
  int i = 0;
  if (!FindFirstHit(list, position, i)) return -1;
  int32_t m = list.Items(i).top;
  for (; i < list.Count() && list.Items(i).position == position; ++i) m = std::min(m, list.Items(i).top);
  return m;
}

// entry is both question and answer: position and item are read, and on success the whole entry is
// overwritten. On failure it stays as it was. If the item was added more than once at this
// position, the newest entry wins.
bool FindHitOfItem(const THitList& list, RHitEntry& entry) {
  int i = 0;
  if (!FindLastHit(list, entry.position, i)) return false;
  for (; i >= 0 && list.Items(i).position == entry.position; --i) {
    if (list.Items(i).item == entry.item) {
      entry = list.Items(i);
      return true;
    }
  }
  return false;
}

}  // namespace qa

// The hook slots of this file (see core/HookCensus.h).
namespace qa {
namespace {
// Registration happens as a side effect of initialising this constant. The lambda looks at
// g_range_test when it is called, so it reports whether a replacement is set at that moment.
[[maybe_unused]] const bool kHookSlotsOfRecordHelpers = RegisterHookSlots({
    {"StockRangeTest", THookOwner::kOverride, +[] { return static_cast<bool>(g_range_test); }, ""},
});
}  // namespace
}  // namespace qa
