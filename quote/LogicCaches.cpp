/*
 * Keeps market lists delivered by replies, read from files or worked out from ticks, and answers
 * look-ups from memory. A store is tied to a date, kind, key or set of search parameters, and data
 * for another one either empties it or is turned away. Readers report through a bool, null or 0
 * that nothing is held, so a caller can tell a miss from a hit. The alert store works differently:
 * timer ticks drive it, and a pass gathers findings from the other stores through the data manager
 * and adds the new ones. The chart lists copy data out of shared stores for one stock.
 */
#include "quote/LogicCaches.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/RegionLevelSignals.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "core/Vocabulary.h"
#include "core/files/DataPaths.h"
#include "core/files/FeatureFiles.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Loop.h"
#include "quote/DataManager.h"
#include "quote/DywqRecords.h"
#include "quote/HqData.h"
#include "quote/IntradayHelpers.h"
#include "quote/ListHelpers.h"
#include "quote/QuoteStores.h"
#include "quote/ReplyCaches.h"
#include "quote/RequestCommandSet.h"
#include "quote/RequestCommands.h"
#include "quote/SignalTextSource.h"

namespace qa {
namespace {

// Kinds wrap at 128, so 130 addresses the same list as 2. The remainder of a negative kind stays
// negative (-1 gives -1), which is why users of the result also test for k >= 0.
int KindIndex(int kind) { return kind % 128; }

// Whole minutes from `from` to now (market time).
int64_t MinutesSince(TDateTime from) { return conv::Trunc((Now() - from) * 24 * 60 + 1e-9); }

}  // namespace

// ---- TStockData_TGHD ------------------------------------------------------------------------

const TDataList_TGHD* TStockData_TGHD::List(int kind) const {
  const int k = KindIndex(kind);
  return k >= 0 && k < kKinds ? &lists_[static_cast<size_t>(k)] : nullptr;
}

bool TStockData_TGHD::Contains(int kind, int32_t date, int32_t code) const {
  const TDataList_TGHD* list = List(kind);
  if (list == nullptr) return false;
  int index = 0;
  return list->Find(RDataRecords_TGHD{date, code}, index);
}

// Reads the date of the last item, so it relies on the list being in ascending date order. An
// empty list and a kind without a list both give 0.
int32_t TStockData_TGHD::LastDate(int kind) const {
  const TDataList_TGHD* list = List(kind);
  return list != nullptr && list->Count() > 0 ? list->Items(list->Count() - 1)->key1 : 0;
}

bool TStockData_TGHD::HasDate(int kind, int32_t date) const {
  const TDataList_TGHD* list = List(kind);
  int index = 0;
  return list != nullptr && list->FindFirst(date, index);
}

// Adds to what is held and clears nothing, so codes from earlier calls for the same date or other
// dates stay. A kind without a list is ignored.
void TStockData_TGHD::PutCodes(int kind, int32_t date, std::span<const int32_t> codes) {
  const int k = KindIndex(kind);
  if (k < 0 || k >= kKinds) return;
  TDataList_TGHD& list = lists_[static_cast<size_t>(k)];
  for (int32_t code : codes) list.Update(RDataRecords_TGHD{date, code});
}

// There is one text for the whole store, not one per kind: a new text replaces the last one, and
// text_kind_ tells which kind it belongs to.
void TStockData_TGHD::SetText(uint8_t kind, std::string text) {
  text_kind_ = kind;
  text_ = std::move(text);
}

// Empties the code lists only; the text and its kind stay.
void TStockData_TGHD::Clear() {
  for (TDataList_TGHD& list : lists_) list.Clear();
}

// ---- TStockData_SCLD ------------------------------------------------------------------------

void TStockData_SCLD::Put(const RDataRecords_SCLD& record, TDateTime time) {
  // The whole part of a TDateTime is the day. The list holds one day at a time, so a record whose
  // time falls on any other day, earlier or later, empties it first. The day comes from the time
  // argument, not from the record.
  const TDateTime day = std::floor(time);
  if (day != day_) {
    day_ = day;
    list_.Clear();
  }
  list_.Update(record);
}

void TStockData_SCLD::Reset() {
  // With the day at 0, the next Put for a real date starts a new day.
  day_ = 0;
  list_.Clear();
}

double TStockData_SCLD::LastTime() const {
  return list_.Count() > 0 ? list_.Items(list_.Count() - 1)->date_time : 0;
}

// Stops at the first record of a different day; an empty list gives false, as there is nothing
// that disagrees with the date.
bool TStockData_SCLD::HoldsOtherDayThan(int32_t date) const {
  // A store without a valid date says nothing about the day.
  const std::optional<TDateTime> day = YmdHmsToDateTime(date, 0);
  if (!day) return false;
  for (const RDataRecords_SCLD* r : list_) {
    const double t = r->date_time;
    if (std::floor(t) != *day) return true;
  }
  return false;
}

// ---- TStockData_JSZT ------------------------------------------------------------------------

bool TStockData_JSZT::Find(uint8_t kind, RDataRecords_JSZT& out) const {
  RDataRecords_JSZT key{};
  key.kind = kind;
  int index = 0;
  if (!list_.Find(key, index, 0)) return false;
  out = *list_.Items(index);
  return true;
}

bool TStockData_JSZT::FindKindValue(uint8_t kind, int32_t value, RDataRecords_JSZT& out) const {
  RDataRecords_JSZT key{};
  key.kind = kind;
  key.key = value;
  int index = 0;
  if (list_.Find(key, index, 1)) {
    out = *list_.Items(index);
    return true;
  }
  // On a miss only these fields are zeroed; the others keep what the caller had in them. Find
  // above leaves its output wholly untouched on a miss.
  out.value2 = out.value3 = out.value4 = out.value5 = 0;
  out.state = 0;
  return false;
}

// Text that is no number becomes 0, so the look-up is then made for key 0.
bool TStockData_JSZT::FindKindText(uint8_t kind, std::string_view text, RDataRecords_JSZT& out) const {
  return FindKindValue(kind, conv::StrToIntDef(text, 0), out);
}

void TStockData_JSZT::Put(const RDataRecords_JSZT& record, int mode) {
  // On a miss the search leaves in index the place where the record belongs. Inserting there keeps
  // the order that later searches under the same mode need; a place past the end means appending.
  int index = 0;
  if (list_.Find(record, index, mode)) {
    *list_.Items(index) = record;
  } else if (index >= 0 && index < list_.Count()) {
    list_.Insert(index, record);
  } else {
    list_.Add(record);
  }
}

void TStockData_JSZT::Update(std::span<const RDataRecords_JSZT> records, bool clear, int mode) {
  SetActive(false);
  // Without clear the records merge into the held ones: Put replaces a record that matches under
  // the mode and inserts the rest.
  if (clear) list_.Clear();
  for (const RDataRecords_JSZT& r : records) Put(r, mode);
  SetActive(true);
}

// ---- TStockData_GPZT_CS ---------------------------------------------------------------------

void TStockData_GPZT_CS::Set(int32_t date, std::span<const RDataRecords_GPZT_CS> records) {
  // The date is kept even when there are no records. Get for that date then returns true with an
  // empty result, which differs from the false given for a date that is not held.
  date_ = date;
  if (records.empty()) {
    list_.Clear();
    return;
  }
  list_.LoadFromArray(records, true);
  list_.Sort();
}

bool TStockData_GPZT_CS::Get(int32_t date, bool all, std::vector<RDataRecords_GPZT_CS>& out) const {
  out.clear();
  if (date != date_) return false;
  const TStockManager& manager = GetStockManager();
  for (const RDataRecords_GPZT_CS* r : list_) {
    // Unless all is set, stocks without a known name and those with one of the ST prefixes are
    // left out, so the result can be empty although the date is held.
    if (!all) {
      const std::string& name = manager.GetStockNameByIntCode(r->code);
      if (name.empty()) continue;
      bool st = false;
      // The comparison is made at the start of the name only, so "ST" does not match a name
      // starting with "*ST" and each form needs its own entry. A name shorter than the prefix does
      // not match.
      for (std::string_view prefix : {"ST", "*ST", "SST", "S*ST"}) {
        if (name.compare(0, prefix.size(), prefix) == 0) st = true;
      }
      if (st) continue;
    }
    out.push_back(*r);
  }
  return true;
}

// ---- TStockData_DX_QS -----------------------------------------------------------------------

void TStockData_DX_QS::Load(int kind, int32_t date) {
  if (date == date_) return;
  // Noted before collecting, so a date that yields no records is not collected again by the next
  // call.
  date_ = date;
  SetActive(false);
  list_.Clear();
  CollectShortTermStats(list_, kind, date);
  SetActive(true);
}

// Copies in statistics that were built elsewhere. As the date is taken over too, a later Load for
// it returns at once and keeps these records.
void TStockData_DX_QS::Take(int32_t date, const TStockList_DX_QS& list) {
  date_ = date;
  SetActive(false);
  list_.Clear();
  for (const RDataRecords_DX_QS* r : list.Entries()) list_.Update(*r);
  SetActive(true);
}

void TStockData_DX_QS::Reset() {
  // Forgetting the date as well makes the next Load collect again, even for the date held until
  // now.
  date_ = 0;
  list_.Clear();
}

bool TStockData_DX_QS::FindRecord(int32_t key1, int32_t key2, RDataRecords_DX_QS& out) const {
  RDataRecords_DX_QS key{};
  key.values[0] = key1;
  key.values[1] = key2;
  const RDataRecords_DX_QS* found = list_.FindRecord(key);
  if (found == nullptr) return false;
  out = *found;
  return true;
}

bool TStockData_DX_QS::GetTop(int kind, int count, std::vector<int32_t>& out) const {
  return TopCodes(list_, kind, count, out);
}

// ---- TStockData_SLTJ_ZDF / _A -----------------------------------------------------------------

void TStockData_SLTJ_ZDF::Set(const RDataRecords_SLTJ_ZDF& record) {
  SetActive(false);
  record_ = record;
  SetActive(true);
}

bool TStockData_SLTJ_ZDF::Get(int32_t date, RDataRecords_SLTJ_ZDF& out) const {
  if (record_.date != date) return false;
  out = record_;
  return true;
}

void TStockData_SLTJ_ZDF_A::Set(int32_t date, int index, std::span<const int32_t> values) {
  // All arrays belong to one date. The first call for a new date empties every one of them, so a
  // range not yet refilled reads as empty instead of showing the old date's codes.
  if (date != date_) {
    for (auto& a : arrays_) a.clear();
    date_ = date;
  }
  if (index < 0 || index >= kArrays) return;
  arrays_[static_cast<size_t>(index)].assign(values.begin(), values.end());
}

bool TStockData_SLTJ_ZDF_A::Get(int32_t date, int index, std::vector<int32_t>& out) const {
  // For the held date a range that was not filled still returns true, with an empty result.
  if (date != date_ || index < 0 || index >= kArrays) return false;
  out = arrays_[static_cast<size_t>(index)];
  return true;
}

void TStockData_SLTJ_ZDF_A::Clear() {
  for (auto& a : arrays_) a.clear();
  date_ = 0;
}

// ---- TStockData_PZYG_PL ---------------------------------------------------------------------

void TStockData_PZYG_PL::Build(int32_t date, std::span<const RDataRecords_PZYG> records) {
  // Keeps only the codes that occur more than once among the records. For codes 11, 22, 11 the
  // counts are 2, 1, 2, so 11 is stored and 22 is not. Each record triggers a count over all
  // records, so the cost grows with the square of their number.
  list_.Clear();
  for (const RDataRecords_PZYG& r : records) {
    const int32_t code = r.value;
    if (CountOfCode(records, code) > 1) list_.Update(RDataRecords_PZYG_B{date, code});
  }
}

bool TStockData_PZYG_PL::Contains(int32_t date, int32_t code) const {
  int index = 0;
  return list_.Find(RDataRecords_PZYG_B{date, code}, index);
}

int TStockData_PZYG_PL::CountOfCode(std::span<const RDataRecords_PZYG> records, int32_t code) {
  int n = 0;
  for (const RDataRecords_PZYG& r : records) {
    if (r.value == code) ++n;
  }
  return n;
}

// ---- TStockData_TPGP ------------------------------------------------------------------------

void TStockData_TPGP::Set(int32_t date, std::span<const int32_t> codes) {
  date_ = date;
  list_.AddValues(codes);
}

bool TStockData_TPGP::IsSuspended(int32_t code) const { return IsSuspendedIn(GetRealTimeData(), code); }

bool TStockData_TPGP::IsSuspendedIn(const TRealTimeData& store, int32_t code) const {
  RRealTimeRecord quote;
  // A stock without any quote counts as suspended, whether or not it is on the list.
  if (!store.GetRecord(code, quote)) return true;
  // The list speaks for its own date only; with quotes of another date it proves nothing, and the
  // answer is false.
  if (quote.code == 0 || store.Date() != date_) return false;
  // Being listed is not enough: best bid, best ask, volume and amount must all be 0 too. A listed
  // stock that shows a price or a trade is therefore not reported as suspended.
  return quote.bids[0].price == 0 && quote.asks[0].price == 0 && quote.volume == 0 && quote.amount == 0 &&
         list_.Contains(code);
}

// The same test on values the caller already has, with the last price added. Unlike IsSuspendedIn
// it has no case for a missing quote: code 0 gives false.
bool TStockData_TPGP::ListedWithoutTrade(int32_t code, int32_t quote_date, int32_t last, int32_t bid, int32_t ask,
                                         int64_t volume, int64_t amount) const {
  return code != 0 && quote_date == date_ && last == 0 && bid == 0 && ask == 0 && volume == 0 && amount == 0 &&
         list_.Contains(code);
}

// ---- TStockData_MM5D_A ----------------------------------------------------------------------

RMm5dSnapshot RMm5dSnapshot::Of(int32_t time, const RRealTimeRecord& quote) {
  RMm5dSnapshot s;
  s.time = time;
  // Each level takes two neighbouring places, price then volume: level index 2 puts its price at 4
  // and its volume at 5.
  for (int i = 0; i < 5; ++i) {
    s.bids[2 * i] = quote.bids[i].price;
    s.bids[2 * i + 1] = quote.bids[i].volume;
    s.asks[2 * i] = quote.asks[i].price;
    s.asks[2 * i + 1] = quote.asks[i].volume;
  }
  return s;
}

void TStockData_MM5D_A::Update(std::string_view code_text, int32_t date, int32_t time, const RRealTimeRecord& quote) {
  const RMm5dSnapshot now = RMm5dSnapshot::Of(time, quote);
  // Keeps the current snapshot and the last different one. A new stock or date starts afresh, a
  // time running backwards drops the previous snapshot, and a change moves the current one to
  // previous. An unchanged snapshot moves nothing: after A, B, B the previous one is still A, so
  // repeated quotes do not wipe out the difference.
  if (code_text != code_text_ || date != date_) {
    code_text_.assign(code_text);
    date_ = date;
    // Set only when the stock or date changes, not on each update: GetPrevious measures from here
    // how long this stock has been followed.
    stamp_ms_ = TickCountMs();
    previous_ = {};
  } else if (time < current_.time) {
    previous_ = {};
  } else if (!(now == current_)) {
    previous_ = current_;
  }
  current_ = now;
}

void TStockData_MM5D_A::GetPrevious(int32_t time, const RRealTimeRecord& quote, RMm5dSnapshot& out) const {
  out = {};
  if (time < current_.time) return;
  // Whole seconds are compared, so nothing is returned until 3000 ms after the stock or date
  // changed: 2999 / 1000 gives 2, which is still too early.
  if ((TickCountMs() - stamp_ms_) / 1000 <= 2) return;
  const RMm5dSnapshot now = RMm5dSnapshot::Of(time, quote);
  // Works whether the quote went through Update before or not. If it is already the current
  // snapshot, the one before it is previous_; if it is newer, the current snapshot is the one
  // before it.
  out = now == current_ ? previous_ : current_;
}

// ---- TStockData_FJTJ ------------------------------------------------------------------------

void TStockData_FJTJ::Build(const TStockHqData& store) {
  THqDataRecordArray ticks;
  store.GetTicks(ticks);
  BuildFromTicks(ticks);
}

void TStockData_FJTJ::BuildFromTicks(std::span<const THqDataRecord> ticks) {
  list_.Clear();
  const THqDataRecord* previous = nullptr;
  for (const THqDataRecord& tick : ticks) {
    // Tick volumes are running totals, so a tick's own volume is its difference from the tick
    // before; the first counts in full. Totals of 500, 800, 800 and 700 give 500, 300, 0 and 0,
    // because a falling total is taken as no trade.
    int64_t volume = tick.volume;
    if (previous != nullptr) {
      // The low 32 bits of each as a signed integer, as the other tick
      // volumes of the intraday helpers take them.
      volume = int64_t{static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(tick.volume)))} -
               static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(previous->volume)));
      if (volume < 0) volume = 0;
    }
    // The first tick's volume has not been cut to 32 bits, so it is limited here before the
    // narrowing cast.
    const int32_t v = static_cast<int32_t>(std::clamp<int64_t>(volume, 0, INT32_MAX));
    RDataRecords_FJTJ level{static_cast<uint32_t>(tick.price), 0, 0};
    // A tick's volume goes to one side only and the other stays 0. The side is judged against the
    // tick before, so previous must move on after every tick, also after one without volume.
    if (TickOnAskSide(tick, previous)) {
      level.volume1 = v;
    } else {
      level.volume2 = v;
    }
    list_.Update(level);
    previous = &tick;
  }
}

int32_t TStockData_FJTJ::MaxVolume() const {
  int64_t best = 0;
  // Added in 64 bits because two 32-bit volumes can exceed the range: 2,000,000,000 on both sides
  // makes 4,000,000,000, which is returned as INT32_MAX.
  for (const RDataRecords_FJTJ* r : list_) best = std::max<int64_t>(best, int64_t{r->volume1} + r->volume2);
  return static_cast<int32_t>(std::min<int64_t>(best, INT32_MAX));
}

int64_t TStockData_FJTJ::TotalVolume() const {
  int64_t total = 0;
  for (const RDataRecords_FJTJ* r : list_) total += int64_t{r->volume1} + r->volume2;
  return total;
}

// Highest price first. The held entries themselves are reordered, so every later walk over the
// list sees this order until it is sorted or built again.
void TStockData_FJTJ::SortByPrice() {
  auto& e = list_.MutableEntries();
  std::stable_sort(e.begin(), e.end(), [](const RDataRecords_FJTJ* a, const RDataRecords_FJTJ* b) {
    const uint32_t pa = a->price, pb = b->price;
    return pa > pb;
  });
}

// Smallest total first, the opposite direction to SortByPrice. The sort is stable: after
// SortByPrice, levels of equal volume stay in falling price order.
void TStockData_FJTJ::SortByVolume() {
  auto& e = list_.MutableEntries();
  std::stable_sort(e.begin(), e.end(), [](const RDataRecords_FJTJ* a, const RDataRecords_FJTJ* b) {
    return int64_t{a->volume1} + a->volume2 < int64_t{b->volume1} + b->volume2;
  });
}

// ---- TStockData_ZXSS / TStockData_ZWX_DLYSS -----------------------------------------------------

namespace {

// Asks only whether the group is present, or any group when all are selected; it does not count
// codes. QueryHasData below does that.
bool QueryHas(const TDataList_GPSSJG_A* list, const TSearchQuery& q) {
  if (list == nullptr) return false;
  if (q.selection.all_groups) return list->Count() > 0;
  return HasSearchGroup(list, q.selection.kind, q.selection.value);
}

bool QueryHasData(const TDataList_GPSSJG_A* list, const TSearchQuery& q) {
  if (list == nullptr) return false;
  const int n = q.selection.all_groups ? CountAllGroupCodes(*list, q.all)
                                       : CountGroupCodesOf(*list, q.selection.kind, q.selection.value, q.all);
  // At least one code is needed even when min_count is 0. With min_count 5, four codes are not
  // enough and five are.
  return n > 0 && n >= q.min_count;
}

bool QueryGet(const TDataList_GPSSJG_A* list, const TSearchQuery& q, std::vector<RDataRecords_ZWX_XG_A>& out) {
  out.clear();
  if (list == nullptr) return false;
  ZwxRecordsOfSelection(*list, q.selection, q.all, out);
  return !out.empty();
}

}  // namespace

TDateTime TStockData_ZXSS::StampOf(int32_t key) const {
  for (const auto& [k, t] : stamps_) {
    if (k == key) return t;
  }
  // A key never stamped reads as TDateTime 0, more than a century back, so it counts as stale and
  // its age in minutes is huge, not 0.
  return 0;
}

void TStockData_ZXSS::SetStamp(int32_t key, TDateTime t) {
  for (auto& [k, stamp] : stamps_) {
    if (k == key) {
      stamp = t;
      return;
    }
  }
  stamps_.emplace_back(key, t);
}

void TStockData_ZXSS::Update(int32_t id, int32_t key, const RDataRecord_GPSSJG_A& record) {
  // An answer to another request than the one being waited for is dropped, as is a key that is not
  // positive.
  if (id != id_ || key <= 0) return;
  // Must come before the new stamp, which would hide the age of the old data. Groups past the
  // limit are cleared so that they do not mix with the new record; within the limit records add
  // up, and each one renews the stamp.
  ResetIfStale(key);
  items_.GetOrAdd(key)->Update(record);
  SetStamp(key, Now());
}

void TStockData_ZXSS::ResetIfStale(int32_t key) {
  if (MinutesSince(StampOf(key)) > kStaleMinutes) Reset(key);
}

void TStockData_ZXSS::Reset(int32_t key) {
  if (TDataList_ZXSS* list = items_.Find(key)) list->Clear();
  // The entry for the key stays in place, only emptied; stamp 0 makes it count as stale.
  SetStamp(key, 0);
}

bool TStockData_ZXSS::Has(const TSearchQuery& query, int32_t key) const { return QueryHas(items_.Find(key), query); }
bool TStockData_ZXSS::HasData(const TSearchQuery& query, int32_t key) const {
  return QueryHasData(items_.Find(key), query);
}
bool TStockData_ZXSS::Get(const TSearchQuery& query, int32_t key, std::vector<RDataRecords_ZWX_XG_A>& out) const {
  return QueryGet(items_.Find(key), query, out);
}

int TStockData_ZXSS::GroupCount(int32_t key) const {
  const TDataList_ZXSS* list = items_.Find(key);
  return list != nullptr ? list->Count() : 0;
}

int64_t TStockData_ZXSS::AgeMinutes(int32_t key) const { return MinutesSince(StampOf(key)); }

void TStockData_ZWX_DLYSS::Store(const Params& params, const RDataRecord_GPSSJG_A& record) {
  // Holds the result of one search only. Clear has to run before the assignment, since it also
  // zeroes params_; the other way round the new parameters would be lost.
  if (params != params_) {
    Clear();
    params_ = params;
  }
  list_.Update(record);
  stored_ = Now();
}

void TStockData_ZWX_DLYSS::ResetIfStale() {
  if (MinutesSince(stored_) > TStockData_ZXSS::kStaleMinutes) Clear();
}

bool TStockData_ZWX_DLYSS::Has(const Params& params, const TSearchQuery& query) const {
  return params == params_ && QueryHas(&list_, query);
}
bool TStockData_ZWX_DLYSS::HasData(const Params& params, const TSearchQuery& query) const {
  return params == params_ && QueryHasData(&list_, query);
}
bool TStockData_ZWX_DLYSS::Get(const Params& params, const TSearchQuery& query,
                               std::vector<RDataRecords_ZWX_XG_A>& out) const {
  // Needed here because differing parameters skip QueryGet, which would otherwise do the clearing.
  out.clear();
  return params == params_ && QueryGet(&list_, query, out);
}

void TStockData_ZWX_DLYSS::Clear() {
  list_.Clear();
  stored_ = 0;
  params_.fill(0);
}

// ---- TStockData_ZXGLD -----------------------------------------------------------------------

namespace {

// A time of day as HHMMSS, the form in which the quote store gives it; later times are cut to it.
constexpr int32_t kSessionClose = 150000;
constexpr int kPzygSignalType = 45;
constexpr int kDywqAlertSignalType = 114;
constexpr int32_t kAlertIndexes[] = {490001, 399001, 399005, 399006};

// The period and days fields carry whatever pair of numbers the source has, such as a pick's kind
// and number or a signal's slot and 1. They are part of what makes two alerts equal.
RDataRecord_ZXGLD Alert(int32_t time, int32_t code, std::string text, uint8_t kind, int32_t value) {
  RDataRecord_ZXGLD a;
  a.time = time;
  a.code = code;
  a.text = std::move(text);
  a.period = kind;
  a.days = value;
  return a;
}

}  // namespace

// The sign of the level picks the wording, and the number is shown without it: level -3 with 2
// stars gives the risk text with 3 and 2. Level 0 takes the risk text.
std::string TStockData_ZXGLD::RegionLevelText(int32_t level, int32_t stars) {
  if (level > 0) return conv::Format("搜2上涨级别(%d级%d星)", {level, stars});
  return conv::Format("搜2风险级别(%d级%d星)", {level < 0 ? -level : level, stars});
}

void TStockData_ZXGLD::Update(TDataSourceE* source) {
  TDataSourceE::Update(source);
  const auto* timer = dynamic_cast<const TDataSource_Timer*>(source);
  // A timer may report several ticks at once; any other source counts as one. The remainder is
  // kept: if a pass were due every 10 ticks, 8 plus 5 makes 13, which runs one pass and goes on
  // from 3.
  counter_ += timer != nullptr ? timer->TicksElapsed() : 1;
  if (counter_ < kPassEvery) return;
  counter_ %= kPassEvery;
  RunPass();
}

int64_t TStockData_ZXGLD::TicksToWait() const {
  const MessageLoop* loop = MessageLoop::Current();
  // If the loop has done no work since the last pass, there is nothing new to collect and the
  // timer need not wake this store until something changes. Otherwise the ticks left to the next
  // pass are returned.
  if (loop != nullptr && loop->WorkCount() == pass_work_) return kUntilChange;
  return kPassEvery - counter_;
}

// Appends the findings for one stock. It reads date_ and date_time_, so RunPass must have set
// them. Time 0 marks an alert whose source gives no time; RunPass replaces it.
void TStockData_ZXGLD::CollectAlerts(int32_t code, std::vector<RDataRecord_ZXGLD>& out) const {
  // 1. The day's signal tests.
  if (const TDaySignalTextsFn& texts = DaySignalTextsSource()) {
    std::vector<std::string> found;
    texts(code, date_time_, found);
    for (std::string& t : found) out.push_back(Alert(0, code, std::move(t), 0, 1));
  }
  TDataManager& dm = DataManager();
  // 2. Intraday cloud picks of the date.
  std::vector<RDataRecords_PZYG> picks;
  dm.GetStockData_PZYG()->GetRecordsOfCode(date_, code, picks);
  for (const RDataRecords_PZYG& p : picks) {
    out.push_back(Alert(0, code, std::string(SignalTypeName(kPzygSignalType)), p.kind, p.number));
  }
  // 3. Life/death signals of the date, slot by slot.
  RDataRecords_SSXH_B ssxh{};
  ssxh.date = date_;
  ssxh.code = code;
  if (dm.GetStockData_SSXH()->Find(ssxh)) {
    for (int slot = 0; slot < kSignalSlotCount; ++slot) {
      const RSignalSlot s = ssxh.slots[slot];
      if (s.kind == 0) continue;
      // A kind beyond the label table still gives an alert, with an empty text. The slot number
      // goes into the alert's period, which keeps equal labels in different slots apart.
      const std::string_view label = s.kind < kNewLifeDeathSignals.size() ? kNewLifeDeathSignals[s.kind] : "";
      out.push_back(Alert(s.time, code, std::string(label), static_cast<uint8_t>(slot), 1));
    }
  }
  // 4. The region level of the date.
  if (const TStockRegionLevelSignal* holder = GetRegionLevelSignalManager().FindHolder(code)) {
    TRegionLevelSignal last;
    // Only the stock's latest signal is looked at, so one from an earlier date adds nothing.
    if (holder->LastSignal(last) && last.date == date_) {
      out.push_back(Alert(last.time, code, RegionLevelText(last.value1, last.value2), 0, 1));
    }
  }
  // 5. DYWQ alert signals of the date.
  // The list is kept by date, then code: the code's run is found by search.
  if (const TStockData_DYWQ_ZB* zb = dm.GetStockData_DYWQ_ZB(kDywqAlertSignalType)) {
    const TStockList_DYWQ_ZB& list = zb->List();
    int i = 0;
    if (FindDywqRecordByDateAndCode(list, date_, code, i)) {
      for (; i < list.Count() && list.Items(i)->ReportDate == date_ && list.Items(i)->StockCode == code; ++i) {
        const RDataRecord_DYWQ_ZB& r = *list.Items(i);
        out.push_back(Alert(r.ReportTime, code, std::string(SignalTypeName(kDywqAlertSignalType)), r.DateType,
                            r.DateDays));
      }
    }
  }
}

void TStockData_ZXGLD::RunPass() {
  // Noted before the early returns, so a pass that finds no quote date or time also waits for new
  // work in the loop.
  if (const MessageLoop* loop = MessageLoop::Current()) pass_work_ = loop->WorkCount();
  const TRealTimeData& rt = GetRealTimeData();
  const int32_t rt_date = rt.Date();
  const int32_t rt_time = rt.Time();
  if (rt_date <= 0 || rt_time <= 0) return;
  // Alerts are kept for one quote date; the count for the final comparison is taken after this
  // clearing.
  if (rt_date != date_) list_.Clear();
  date_ = rt_date;
  time_ = std::min(rt_time, kSessionClose);
  date_time_ = YmdHmsToDateTime(date_, time_).value_or(0);
  if (date_time_ <= 0) return;

  const int before = list_.Count();
  std::vector<int32_t> codes;
  if (const TWatchListFn& watch = WatchListSource()) watch(codes);
  const TStockManager& manager = GetStockManager();
  for (int32_t index : kAlertIndexes) {
    if (std::find(codes.begin(), codes.end(), index) == codes.end() && manager.FindStockByIntCode(index) != nullptr) {
      codes.push_back(index);
    }
  }
  // The held alerts by code, so that the test for an equal alert (the list's
  // Contains rule: code, text, period and a custom period's day count) looks
  // at the alerts of one stock only; the alerts this pass adds for the stock
  // join them.
  auto by_code = [](const RDataRecord_ZXGLD* x, const RDataRecord_ZXGLD* y) { return x->code < y->code; };
  std::vector<const RDataRecord_ZXGLD*> held(list_.begin(), list_.end());
  std::sort(held.begin(), held.end(), by_code);
  auto same = [](const RDataRecord_ZXGLD& x, const RDataRecord_ZXGLD& y) {
    return x.code == y.code && x.text == y.text && x.period == y.period && (x.period != 3 || x.days == y.days);
  };
  std::vector<RDataRecord_ZXGLD> alerts;
  std::vector<const RDataRecord_ZXGLD*> added;
  for (int32_t code : codes) {
    alerts.clear();
    added.clear();
    CollectAlerts(code, alerts);
    RDataRecord_ZXGLD probe;
    probe.code = code;
    // The probe needs only its code, as by_code compares nothing else; held must be sorted by the
    // same rule for this search to work.
    const auto [lo, hi] = std::equal_range(held.begin(), held.end(), &probe, by_code);
    for (RDataRecord_ZXGLD& a : alerts) {
      // An alert without a time is compared first and stamped afterwards, so a finding that comes
      // up in every pass keeps the time of the first. Found at 93105 and again at 93135, it stays
      // in the list once, with 93105. Alerts with their own time go straight to AddUnique.
      if (a.time == 0) {
        const auto equal = [&](const RDataRecord_ZXGLD* h) { return same(*h, a); };
        if (std::any_of(lo, hi, equal) || std::any_of(added.begin(), added.end(), equal)) continue;
        a.time = time_;
      }
      if (list_.AddUnique(a)) added.push_back(list_.FindRecord(a));
    }
  }
  SetActive(list_.Count() != before);
}

// ---- chart hint lists ---------------------------------------------------------------------------

bool TData_DYWQ_ZB_TX::GetItems(std::string_view code_text, uint8_t period, bool by_code_only,
                                std::vector<RDataRecord_DYWQ_ZB_A>& out, int32_t days) {
  // Refreshes the kept list and hands out copies. SignalValueAt and CollectDateSignals read the
  // list as this call left it, so it has to come before them.
  RefreshDywqItemList(list_, code_text, period, by_code_only, stamp_a_, stamp_b_, days);
  out.clear();
  for (const RDataRecord_DYWQ_ZB_A* r : list_) out.push_back(*r);
  return !out.empty();
}

int32_t TData_DYWQ_ZB_TX::SignalValueAt(int32_t date, int32_t time) const {
  return DywqSignalValueAt(list_, date, time);
}

bool TData_DYWQ_ZB_TX::CollectDateSignals(int32_t date, int32_t time_from, std::vector<std::string>* period_names,
                                          uint16_t& period_set, RDataRecord_DYWQ_ZB_A& out, int32_t time_to) const {
  return CollectDywqDateSignals(list_, date, time_from, period_names, period_set, out, time_to);
}

void TData_DYWQ_ZB_TX::Clear() {
  list_.Clear();
  stamp_a_ = 0;
  stamp_b_ = 0;
}

TData_DYWQ_ZB_TX_N::TData_DYWQ_ZB_TX_N(const std::vector<uint8_t>& types) {
  for (uint8_t t : types) {
    // Types beyond the range are ignored, and a type given twice makes one list.
    if (t < kTypes && !lists_[t]) lists_[t] = std::make_unique<TData_DYWQ_ZB_TX>(t);
  }
}

void TData_DYWQ_ZB_TX_N::ClearAll() {
  // Destroys the lists, not just their contents: pointers obtained from List are dead afterwards,
  // and Types is empty.
  for (auto& l : lists_) l.reset();
}

TData_DYWQ_ZB_TX* TData_DYWQ_ZB_TX_N::List(int type) const {
  return type >= 0 && type < kTypes ? lists_[static_cast<size_t>(type)].get() : nullptr;
}

bool TData_DYWQ_ZB_TX_N::HasAny() const {
  for (const auto& l : lists_) {
    if (l && l->List().Count() > 0) return true;
  }
  return false;
}

void TData_DYWQ_ZB_TX_N::Build(std::string_view code_text, uint8_t period, std::vector<RDataRecord_DYWQ_ZB_A>& out) {
  std::vector<RDataRecord_DYWQ_ZB_A> items;
  for (auto& l : lists_) {
    if (!l) continue;
    (void)l->GetItems(code_text, period, false, items);
    // Adds to out without clearing it, type by type in rising order. GetItems empties items each
    // time, so a type without signals adds nothing and its result need not be tested.
    out.insert(out.end(), items.begin(), items.end());
  }
}

std::vector<uint8_t> TData_DYWQ_ZB_TX_N::Types() const {
  std::vector<uint8_t> types;
  for (int t = 0; t < kTypes; ++t) {
    if (lists_[static_cast<size_t>(t)]) types.push_back(static_cast<uint8_t>(t));
  }
  return types;
}

void TData_DYWQ_ZB_TX_N::Arm(TRequestCommandSet& commands, const IRequestArgument* pane) const {
  for (uint8_t t : Types()) commands.DYWQ_ZB_A(t).Arm(pane, false);
}

void TData_DYWQ_ZQTS::Replace(uint8_t type, int32_t code, const std::vector<RDataRecords_DYWQ_ZQTS>& records) {
  SetZqtsList(list_, type, code, true, records);
}

void TData_DYWQ_ZQTS_TX::Update(std::string_view code_text, bool reset) {
  // A reset only empties the state and the list; filling them again takes a further call without
  // reset.
  if (reset) {
    std::memset(state, 0, sizeof(state));
    list_.Clear();
    return;
  }
  RefreshZqtsList(list_, std::string(code_text), stamp1_, stamp2_, &DataManager().GetData_DYWQ_ZQTS()->List());
}

bool TData_DYWQ_ZQTS_TX::GetText(const TDataList_DYWQ_ZQTS_B& list, int32_t key, std::string& out) {
  RDataRecord_DYWQ_ZQTS_B probe;
  probe.key = key;
  const RDataRecord_DYWQ_ZQTS_B* found = list.FindRecord(probe);
  if (found == nullptr) {
    out.clear();
    return false;
  }
  out = found->text;
  return true;
}

bool TData_HLD_TX::GetItems(std::string_view name, std::vector<RDataRecords_HLD>& out) {
  out.clear();
  // Emptied before the file is read, so after a failed read the list does not go on showing the
  // items of the name before.
  list_.Clear();
  const std::string path = PickFeatureFile(GetHldFileName(name, false), GetHldFileName(name, true));
  if (!ReadHldFile(path, out)) return false;
  list_.AddArray(out);
  return true;
}

void TData_NCQL::Add(int kind, const RDataRecord_NCQL& record) {
  if (kind != 0 && kind != 1) return;
  TDataList_NCQL& list = lists_[static_cast<size_t>(kind)];
  int index = 0;
  if (list.Find(record, index)) {
    // A record already held is replaced only by one whose flag is not 0; with flag 0 the held one
    // stays. A new record goes in where the search ended, which keeps the order.
    if (record.flag != 0) *list.Items(index) = record;
    return;
  }
  list.Insert(index, record);
}

const TDataList_NCQL* TData_NCQL::List(int kind) const {
  return kind == 0 || kind == 1 ? &lists_[static_cast<size_t>(kind)] : nullptr;
}

void TData_NCQL::Clear() {
  for (auto& l : lists_) l.Clear();
}

// ---- signal texts ---------------------------------------------------------------------------------

bool JoinSignalTexts(const TDataList_JGXH& list, int index, std::string& out) {
  out.clear();
  if (index < 0 || index >= list.Count()) return false;
  const RDataRecord_JGXH& r = *list.Items(index);
  // The comma is written only between two non-empty parts: "A" and "B" give "A,B", an empty group
  // gives just "B". Quote marks are stripped afterwards. The result is true for any valid index,
  // even if the text ends up empty.
  for (const std::string* part : {&r.group, &r.signal}) {
    if (part->empty()) continue;
    if (!out.empty()) out += ',';
    out += *part;
  }
  out.erase(std::remove_if(out.begin(), out.end(), [](char c) { return c == '"' || c == '\''; }), out.end());
  return true;
}

void GetSignalTexts(int32_t code, std::vector<std::string>& out, uint8_t kind) {
  out.clear();
  const TSignalLabelsFn& labels = SignalLabelsSource();
  if (!labels) return;
  TDataList_JGXH list;
  // The labels are those of the latest data date as worked out from today. Without a label source
  // the result stays empty.
  labels(code, LatestDataDate(TodayYmd()), kind, list);
  std::string text;
  for (int i = 0; i < list.Count(); ++i) {
    if (JoinSignalTexts(list, i, text)) out.push_back(text);
  }
}

}  // namespace qa
