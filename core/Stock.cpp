/*
 * Holds a stock's day list and wraps the free functions that work on it with what only the stock
 * knows: its code, its changed flags and its extension. Records enter through the Merge methods,
 * which pass the list to the merge rules and take the reported flags back through Apply, or
 * through the Append methods, which skip those rules. Loading and deleting go to the extension
 * when there is one, else to the registered store. Section calculations then work in place on the
 * same list. Lookups and merges rely on the list staying ascending by key date, which the Append
 * and Insert methods leave to their callers.
 */
#include "core/Stock.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <iterator>
#include <vector>

#include "core/DayMerge.h"
#include "core/Log.h"
#include "core/Pinyin.h"
#include "core/SignalHooks.h"
#include "core/StockCode.h"
#include "core/StockDataStore.h"
#include "platform/Clock.h"
#include "platform/Coding.h"
#include "platform/Text.h"
#include "core/HookCensus.h"

namespace qa {
namespace {

// The Shanghai composite index: the market views read its whole history, so
// it is never cut back to its last day.
constexpr int32_t kShanghaiComposite = 490001;

// The kinds LoadAllData loads, in its order (fund flow last).
constexpr int kLoadAllKinds[] = {day_kind::kRx,   day_kind::kZx,   day_kind::kDx,
                                 day_kind::kFy,   day_kind::kYjjb, day_kind::kGddd,
                                 day_kind::kGddw, day_kind::kGddm, day_kind::kZjlx};

// Only the base bar counts: a day whose other sections are filled but which has no close and no
// volume is still empty, and those sections go with it when it is dropped.
bool IsEmptyDay(const RDataRecord_STK_DAY& d) { return d.base.close == 0 && d.base.volume == 0; }

// Orders a stock's kind entries by kind, for lower_bound.
constexpr auto kKindBefore = [](const auto& entry, int kind) { return entry.kind < kind; };

// Logs a failed section calculation in the program's own wording.
void LogCalcError(std::string_view op, const std::string& code_text, std::string_view message) {
  // The operation name becomes part of the format itself, so it must hold no percent sign. The
  // code text and the message are passed as arguments and may hold anything.
  std::string fmt = "错误: ";
  fmt += op;
  fmt += " %s, %s";
  WriteLogNotify(conv::Format(fmt, {code_text, message}), true);
}

// Turns every exception of the calculation into a log line and false. The second handler is needed
// for thrown values that do not derive from std::exception and would otherwise reach the caller.
bool RunLoggedCalculation(std::string_view op, int32_t code, const std::string& code_text,
                          TDayList& days, uint8_t flags) {
  try {
    return CalculateStockSections(code, &days, flags, 0);
  } catch (const std::exception& e) {
    LogCalcError(op, code_text, e.what());
  } catch (...) {
    LogCalcError(op, code_text, "unknown error");
  }
  return false;
}

// Null until a provider is set. It is atomic so that setting it and reading it from different
// threads is no data race.
std::atomic<TMinuteBarCountFn> g_minute_bar_count{nullptr};

}  // namespace

// ---- TStockDataEx -------------------------------------------------------------

void TStockDataEx::DataChanged(bool) {}
// An extension that does not override this makes the stock load nothing, because TStock::LoadData
// does not fall back to the store once an extension is set.
bool TStockDataEx::LoadData(int) { return false; }
void TStockDataEx::DeleteData(int) {}

// ---- life ---------------------------------------------------------------------

TStock::TStock(std::string_view code_text, uint8_t market_group)
    : code_(CodeOfText(code_text)), code_text_(code_text), market_group_(market_group) {}

// The constructor parses the number back out of the formatted text, so the integer and the text of
// the code come from the same string.
std::unique_ptr<TStock> TStock::CreateByCode(int32_t code, uint8_t market_group) {
  return std::make_unique<TStock>(FormatCode6(code), market_group);
}

// The extension is told of the clearing while it still exists, and is then freed in the body,
// where all members are still alive. Left to member destruction, the day list, declared after it,
// would be gone before the extension's own destructor ran.
TStock::~TStock() {
  ClearAllData();
  SetDataEx(nullptr);
}

void TStock::SetDataEx(std::unique_ptr<TStockDataEx> ex) {
  data_ex_ = std::move(ex);
  if (data_ex_) data_ex_->stock_ = this;
}

bool TStock::SetName(std::string_view name) {
  // An unchanged name returns early, which also saves deriving the initials again.
  if (name.empty() || name == name_) return false;
  name_ = name;
  // The name is kept in UTF-8, but the pinyin lookups take GBK bytes.
  const std::string gbk = Utf8ToGbk(name_);
  initials_ = Trim(GetPinyinInitialsGbk(gbk));
  all_initials_ = Trim(GetPinyinInitialVariantsGbk(gbk));
  // Variants equal to the plain initials are dropped: MatchInitials searches the initials first,
  // so a second copy could never add a match.
  if (all_initials_ == initials_) all_initials_.clear();
  return true;
}

// ---- changed flags ------------------------------------------------------------

bool TStock::ChangedFlag(TChangedFlag f) const {
  return f >= 0 && f < kChangedFlagCount && changed_[static_cast<size_t>(f)];
}

// An out-of-range flag is ignored here and reads as false in ChangedFlag, so neither can index
// past the array.
void TStock::SetChangedFlag(TChangedFlag f, bool on) {
  if (f >= 0 && f < kChangedFlagCount) changed_[static_cast<size_t>(f)] = on;
}

// Bit f of the result stands for flag f: a value of 5 turns on flags 0 and 2. Flags are only
// turned on here; a merge that reports none leaves earlier ones standing until they are cleared
// explicitly.
bool TStock::Apply(const TMergeResult& r) {
  for (int f = 0; f < kChangedFlagCount; ++f) {
    if ((r.changed_flags >> f) & 1u) changed_[static_cast<size_t>(f)] = true;
  }
  return r.accepted;
}

// ---- day records ----------------------------------------------------------------

RDataRecord_STK_DAY* TStock::Days(int index) const {
  if (index < 0 || index >= DayCount()) return nullptr;
  return days_[static_cast<size_t>(index)].get();
}

RDataRecord_STK_DAY* TStock::FirstDay() const { return days_.empty() ? nullptr : days_.front().get(); }
RDataRecord_STK_DAY* TStock::LastDay() const { return days_.empty() ? nullptr : days_.back().get(); }

bool TStock::FindDayIndex(int32_t key_date, int& index) const {
  size_t i;
  // The qa:: prefix is required, since the member of the same name hides the free function inside
  // the class.
  const bool found = qa::FindDayIndex(days_, key_date, i);
  index = static_cast<int>(i);
  return found;
}

int TStock::IndexOfDate(int32_t key_date) const {
  int index;
  return FindDayIndex(key_date, index) ? index : -1;
}

RDataRecord_STK_DAY* TStock::DayOfDate(int32_t key_date) const { return FindDay(days_, key_date); }

// With key dates 10, 20 and 30, asking for 15 gives index 1, asking for 30 gives 2, and asking for
// 31 gives -1, because the insertion index 3 is past the end.
int TStock::IndexOfDateOrNext(int32_t key_date) const {
  int index;
  FindDayIndex(key_date, index);
  return index < DayCount() ? index : -1;
}

RDataRecord_STK_DAY* TStock::AppendDay(int32_t code, int32_t key_date) {
  return InsertDay(DayCount(), code, key_date);
}

RDataRecord_STK_DAY* TStock::InsertDay(int index, int32_t code, int32_t key_date) {
  // An index equal to DayCount() is valid and appends. Whether the key date fits between its
  // neighbours is not checked, so the caller must take the index from a search such as
  // FindDayIndex.
  if (index < 0 || index > DayCount()) return nullptr;
  auto day = std::make_unique<RDataRecord_STK_DAY>();  // value-initialised: all zero
  day->code = code;
  day->key_date = key_date;
  // The plain pointer is taken before the move empties `day`. It stays good afterwards because the
  // vector moves only the owning pointers, not the records.
  RDataRecord_STK_DAY* raw = day.get();
  days_.insert(days_.begin() + index, std::move(day));
  return raw;
}

RDataRecord_STK_DAY* TStock::AppendBaseRecord(const RDataRecords_STK_ORG_K& rec, uint8_t source,
                                              int32_t date, int32_t time) {
  // The code comes from the record, not from the stock, and no merge rule is applied: a key date
  // already in the list would get a second record.
  RDataRecord_STK_DAY* day = AppendDay(rec.code, rec.date);
  day->date = date >= 1 ? date : rec.date;
  day->time = time;
  day->base = rec.base;
  day->source[kSrcBase] = source;
  if (source > kSourceLocal) changed_[kChangedBase] = true;
  return day;
}

// Unlike AppendBaseRecord, this leaves the `date` field and the base source byte at zero and sets
// no changed flag.
RDataRecord_STK_DAY* TStock::AppendDay(int32_t key_date, int32_t time, const RBaseSection& base) {
  RDataRecord_STK_DAY* day = AppendDay(code_, key_date);
  day->time = time;
  day->base = base;
  return day;
}

bool TStock::DeleteDay(int32_t key_date) {
  int index;
  if (!FindDayIndex(key_date, index)) return false;
  days_.erase(days_.begin() + index);
  return true;
}

// Checks a single day, found by binary search, so it is cheap after a change to one date. An
// absent date is no error.
void TStock::DropEmptyDays(int32_t key_date) {
  int index;
  if (FindDayIndex(key_date, index) && IsEmptyDay(*days_[static_cast<size_t>(index)])) {
    days_.erase(days_.begin() + index);
  }
}

void TStock::DropEmptyDays() {
  std::erase_if(days_, [](const std::unique_ptr<RDataRecord_STK_DAY>& d) { return IsEmptyDay(*d); });
}

// The extension is told even when there was nothing to cut. The changed flags stay as they are, in
// contrast to ClearAllData.
void TStock::KeepLastDayOnly() {
  if (code_ == kShanghaiComposite) return;
  if (days_.size() > 1) days_.erase(days_.begin(), days_.end() - 1);
  if (data_ex_) data_ex_->DataChanged(true);
}

void TStock::ClearAllData() {
  days_.clear();
  ClearChangedFlags();
  if (data_ex_) data_ex_->DataChanged(false);
}

void TStock::ClearSection(int kind) {
  if (kind == 0) {
    ClearAllData();  // tells the extension
    return;
  }
  // This test must come before the lookup below, whose pointer is dereferenced without a null
  // check.
  if (!IsStoredDataKind(kind)) return;
  const TDaySection& sec = *DaySectionOfKind(kind);
  for (auto& d : days_) {
    std::memset(DayBytes(*d) + sec.offset, 0, sec.size);
    // The source byte must go with the data. If it kept, say, the real-time priority, a later load
    // from local files would lose against a section that is already empty.
    d->source[sec.source] = kSourceNone;
  }
  SetChangedFlag(sec.changed, false);
  if (kind == day_kind::kRx && data_ex_) data_ex_->DataChanged(false);
}

// ---- merging ----------------------------------------------------------------------

// Today's market date matters to the base rule only when a local bar meets
// the real-time bar of the last day; reading the clock costs more than the
// rest of an ordinary merge, so it is read only then.
int32_t TStock::TodayForBaseMerge(const RDataRecords_STK_ORG_K& rec, uint8_t source) const {
  const RDataRecord_STK_DAY* last = LastDay();
  const bool needed = source == kSourceLocal && last != nullptr && last->key_date == rec.date &&
                      last->source[kSrcBase] == kSourceRealTime;
  return needed ? TodayYmd() : 0;
}

bool TStock::MergeOrgRecord(const RDataRecords_STK_ORG_K& rec, uint8_t source) {
  return Apply(qa::MergeOrgRecord(days_, code_, rec, source, TodayForBaseMerge(rec, source)));
}

// Takes one of two paths: record by record, or sort, build a separate list and interleave. The
// second is chosen only when it cannot change the outcome.
size_t TStock::MergeOrgRecords(std::span<const RDataRecords_STK_ORG_K> recs, uint8_t source) {
  size_t accepted = 0;
  // Short batches, and batches that arrive in order after the last day (the
  // usual case: files and stores are sorted), gain nothing from sorting.
  const bool ascending_after_last =
      std::is_sorted(recs.begin(), recs.end(),
                     [](const auto& a, const auto& b) { return a.date < b.date; }) &&
      (recs.empty() || days_.empty() || recs.front().date > days_.back()->key_date);
  // Up to 63 records always take the simple path. A sorted batch may repeat a date and still take
  // it, since the second record then meets the day made by the first under the normal rule.
  if (recs.size() < kBatchSortThreshold || ascending_after_last) {
    for (const auto& r : recs) accepted += MergeOrgRecord(r, source) ? 1 : 0;
    return accepted;
  }
  // Sort only when every date of the batch is new and appears once: then each
  // record makes its own day whatever the order, so merging the sorted batch
  // into a fresh list and interleaving it with the old days gives exactly the
  // list that merging one by one would, without inserting in the middle.
  std::vector<const RDataRecords_STK_ORG_K*> order;
  // Pointers are sorted instead of records, because the caller's records are read-only and the
  // fallback below needs their original order.
  order.reserve(recs.size());
  for (const auto& r : recs) order.push_back(&r);
  std::sort(order.begin(), order.end(), [](const auto* a, const auto* b) { return a->date < b->date; });
  bool all_new = true;
  // Both sequences ascend, so this position only moves forward and the check costs one pass over
  // the old days, not a search for each record.
  auto old = days_.begin();
  for (size_t i = 0; i < order.size() && all_new; ++i) {
    // Two records of one date compete for the same day, so their order can decide the result, and
    // std::sort does not keep the order of equal dates.
    if (i > 0 && order[i]->date == order[i - 1]->date) all_new = false;
    while (old != days_.end() && (*old)->key_date < order[i]->date) ++old;
    if (old != days_.end() && (*old)->key_date == order[i]->date) all_new = false;
  }
  if (!all_new) {
    // Merges from `recs`, not from the sorted pointers, to keep the caller's order.
    for (const auto& r : recs) accepted += MergeOrgRecord(r, source) ? 1 : 0;
    return accepted;
  }
  // Refused records make no day, so this list can end up shorter than the batch; the reserved size
  // is only an upper bound.
  TDayList fresh;
  fresh.reserve(order.size());
  for (const auto* r : order) {
    // New days only: today's date plays no part.
    accepted += Apply(qa::MergeOrgRecord(fresh, code_, *r, source, 0)) ? 1 : 0;
  }
  TDayList merged;
  merged.reserve(days_.size() + fresh.size());
  // The move iterators hand over the owning pointers, so record addresses held elsewhere stay
  // valid. The old list is left holding nulls and must not be used before the swap below replaces
  // it.
  std::merge(std::make_move_iterator(days_.begin()), std::make_move_iterator(days_.end()),
             std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()),
             std::back_inserter(merged),
             [](const auto& a, const auto& b) { return a->key_date < b->key_date; });
  days_.swap(merged);
  return accepted;
}

bool TStock::MergeZxRecord(const RDataRecords_STK_ZX_K& rec, uint8_t source, bool create) {
  return Apply(qa::MergeZxRecord(days_, code_, rec, source, create));
}

bool TStock::MergeDxRecord(const RDataRecords_STK_DX_K& rec, uint8_t source, bool create) {
  return Apply(qa::MergeDxRecord(days_, code_, rec, source, create));
}

bool TStock::MergeFyRecord(const RDataRecords_STK_RSI_K& rec, uint8_t source, bool create) {
  return Apply(qa::MergeFyRecord(days_, code_, rec, source, create));
}

bool TStock::MergeLevelRecord(const RDataRecords_STK_LEVEL_K& rec, uint8_t source, bool create) {
  return Apply(qa::MergeLevelRecord(days_, code_, rec, source, create));
}

bool TStock::MergeHighLowRecord(const RDataRecords_STK_DYWQ_GDD_K& rec, uint8_t source, int kind,
                                bool create) {
  return Apply(qa::MergeHighLowRecord(days_, code_, rec, source, kind, create));
}

bool TStock::MergeBsRecord(const RDataRecords_STK_BS_K& rec, uint8_t source, bool create) {
  return Apply(qa::MergeBsRecord(days_, code_, rec, source, create));
}

// Neither this nor MergeMarginRecord passes the stock's code on, so the caller must already have
// picked the right stock for the record.
bool TStock::MergeBztRecord(int kind, const RStockDatas_BZT& rec, uint8_t source) {
  return Apply(qa::MergeBztRecord(days_, kind, rec, source));
}

bool TStock::MergeMarginRecord(const RStockDatas_RZRQ& rec, uint8_t source) {
  return Apply(qa::MergeMarginRecord(days_, rec, source));
}

bool TStock::MergeOpeningVolume(const RDataRecords_KPL& rec, uint8_t source) {
  return Apply(qa::MergeOpeningVolume(days_, code_, rec, source));
}

// ---- update state -------------------------------------------------------------------

void TStock::SetDataRange(int kind, int32_t first, int32_t last) {
  if (!IsDataKind(kind)) return;
  auto it = std::lower_bound(kind_status_.begin(), kind_status_.end(), kind, kKindBefore);
  // Inserting at the lower bound keeps the entries ascending by kind, which the binary search here
  // and in GetKindStatus depends on.
  if (it == kind_status_.end() || it->kind != kind) it = kind_status_.insert(it, TKindEntry{kind, {}});
  TKindStatus& s = it->status;
  s.update_time = Now();
  // The range only widens. A stored 10 to 20 given 5 and 30 becomes 5 to 30; given 12 and 0 it
  // stays, and only the update time moves. Clearing or deleting the data of a kind does not touch
  // its entry, so only ResetKindStatus makes a range shrink.
  if (first > 0 && (s.first_date <= 0 || s.first_date > first)) s.first_date = first;
  if (last > 0 && (s.last_date <= 0 || s.last_date < last)) s.last_date = last;
}

TKindStatus TStock::GetKindStatus(int kind) const {
  auto it = std::lower_bound(kind_status_.begin(), kind_status_.end(), kind, kKindBefore);
  return it != kind_status_.end() && it->kind == kind ? it->status : TKindStatus{};
}

void TStock::ResetKindStatus() {
  kind_status_.clear();
  // clear() alone would keep the buffer of every stock allocated.
  kind_status_.shrink_to_fit();
}

// ---- local data ---------------------------------------------------------------------

bool TStock::LoadData(int kind) {
  // The extension's answer is final: when it returns false, the local store is not tried.
  if (data_ex_) return data_ex_->LoadData(kind);
  IStockDataStore* store = GetStockDataStore();
  if (store == nullptr || !IsStoredDataKind(kind)) return false;
  // Two separate statements, because both sources must be read. Joined directly by ||, a hit in
  // the blocks would skip the file.
  const bool from_blocks = store->LoadStoreBlocks(*this, kind);
  const bool from_file = store->LoadStkFile(*this, kind);
  return from_blocks || from_file;
}

bool TStock::LoadAllData() {
  bool any = false;
  // LoadData stands on the left of || so that it runs for every kind, even after one has
  // succeeded.
  for (int kind : kLoadAllKinds) any = LoadData(kind) || any;
  // Done once after the last kind, so no day is judged before all kinds had their chance to fill
  // it. LoadData alone does not drop empty days.
  DropEmptyDays();
  return any;
}

void TStock::DeleteData(int kind) {
  // Memory is cleared first, so for kind 0 and the base kind an extension receives
  // DataChanged(false) before its DeleteData.
  ClearSection(kind);
  if (data_ex_) {
    data_ex_->DeleteData(kind);
    return;
  }
  IStockDataStore* store = GetStockDataStore();
  // Kind 0 is let through on its own because it means all kinds here, not one stored kind.
  if (store == nullptr || (kind != 0 && !IsStoredDataKind(kind))) return;
  store->DeleteStkFiles(*this, kind);
  store->ClearStoreBlocks(code_, kind);
}

// ---- calculated sections ---------------------------------------------------------------

bool TStock::CalculateZx() {
  return RunLoggedCalculation("CalculateZx", code_, code_text_, days_, calc_flag::kZx);
}

bool TStock::CalculateDx() {
  return RunLoggedCalculation("CalculateDx", code_, code_text_, days_, calc_flag::kDx);
}

bool TStock::CalculateFy() {
  return RunLoggedCalculation("CalculateFy", code_, code_text_, days_, calc_flag::kFy);
}

bool TStock::CalculateSignals(int32_t argument) {
  return CalculateStockSections(code_, &days_, calc_flag::kSignals, argument);
}

// Reads the letters and the fifth value of both the zx and dx sections, so those must be filled
// before the call; later changes to them do not update the levels.
void TStock::SetFyLevels(RDataRecord_STK_DAY& day) {
  const std::span<const uint8_t> letters(reinterpret_cast<const uint8_t*>(day.fy_status),
                                         sizeof day.fy_status);
  day.fy_level[0] = static_cast<int8_t>(LastDMarkLevel(letters, day.zx[4]));
  day.fy_level[1] = static_cast<int8_t>(LastDMarkLevel(letters, day.dx[4]));
}

// ---- basic values ---------------------------------------------------------------------

void TStock::SetBasicData(const RDatarecords_F10& rec) {
  // The block is copied as raw bytes and decoded again on each read, so the getters below follow a
  // new block at once.
  std::memcpy(basic_.data(), rec.basic, kBasicValuesSize);
}

double TStock::TotalShareCapital() const { return DecodeDouble(basic_.data() + kBasicTotalCapital); }
double TStock::FloatShareCapital() const { return DecodeDouble(basic_.data() + kBasicFloatCapital); }
TDateTime TStock::ReportDate() const { return DecodeDouble(basic_.data() + kBasicReportDate); }

// The bytes are copied into a float because the block is a plain byte array, with no guarantee
// that a float may be read in place.
float TStock::Profit() const {
  float v;
  std::memcpy(&v, basic_.data() + kBasicProfit, sizeof v);
  return v;
}

float TStock::EarningsPerShare() const {
  float v;
  std::memcpy(&v, basic_.data() + kBasicEps, sizeof v);
  return v;
}

double TStock::TurnoverRate(double volume) const { return PercentOf(FloatShares(), volume); }

// A price of 12500 with earnings of 0.5 gives 12.5 / 0.5 = 25.
double TStock::PERatio(double price) const {
  const double eps = EarningsPerShare();
  return eps > 0 ? (price / 1000) / eps : 0;
}

// Scales the profit of the quarters reported so far to a full year. Price 10000, profit 1.5 and a
// report in month 9 give quarter (9 + 2) / 3 = 3, yearly profit 1.5 / 3 * 4 = 2 and a ratio of 10
// / 2 = 5.
double TStock::DynamicPERatio(double price) const {
  const double profit = Profit();
  // Written as a negated comparison so that a NaN profit also returns 0.
  if (!(profit > 0)) return 0;
  int year, month, day;
  conv::DecodeDate(ReportDate(), year, month, day);  // all zero for a bad value
  const int quarter = month >= 1 && month <= 12 ? (month + 2) / 3 : 1;
  return (price / 1000) / (profit / quarter * 4);
}

// ---- kind tests -------------------------------------------------------------------------

bool TStock::IsAShare() const { return IsAShareCode(code_); }
// The tests from here to IsExcludedRange look only at the integer code, which is fixed at
// construction; the name and the market group play no part. IsIndexKind works on the code text
// instead.
bool TStock::IsBShare() const { return IsBShareCode(code_); }
bool TStock::IsShBShare() const { return IsShanghaiBCode(code_); }
bool TStock::IsFund() const { return IsFundCode(code_); }
bool TStock::IsShFund() const { return IsShanghaiFundCode(code_); }
bool TStock::IsSzFund() const { return IsShenzhenFundCode(code_); }
bool TStock::IsWarrant() const { return IsWarrantCode(code_); }
bool TStock::IsShWarrant() const { return IsShanghaiWarrantCode(code_); }
bool TStock::IsSzWarrant() const { return IsShenzhenWarrantCode(code_); }
bool TStock::IsBond() const { return IsShenzhenBondCode(code_) || IsShanghaiBondCode(code_); }
bool TStock::IsShBond() const { return IsShanghaiBondCode(code_); }
bool TStock::IsSzBond() const { return IsShenzhenBondCode(code_); }
bool TStock::IsConvertibleBond() const { return IsConvertibleBondCode(code_); }
bool TStock::IsShConvertible() const { return IsShConvertibleCode(code_); }
bool TStock::IsSzConvertible() const { return IsSzConvertibleCode(code_); }
bool TStock::IsShA() const { return IsShanghaiACode(code_); }
bool TStock::IsSzA() const { return IsShenzhenACode(code_); }
bool TStock::IsSzB() const { return IsShenzhenBCode(code_); }
bool TStock::IsShIndex() const { return IsShanghaiIndexCode(code_); }
bool TStock::IsSzIndex() const { return IsShenzhenIndexCode(code_); }
bool TStock::IsOtherIndex() const { return IsOtherIndexCode(code_); }
bool TStock::IsPlateIndex() const { return IsPlateIndexCode(code_); }
bool TStock::IsDerivedIndex() const { return IsDerivedIndexCode(code_); }
bool TStock::IsChiNext() const { return IsChiNextCode(code_); }
bool TStock::IsStar() const { return IsStarCode(code_); }
bool TStock::IsStarCdr() const { return IsStarCdrCode(code_); }
bool TStock::IsEtf() const { return IsEtfCode(code_); }
bool TStock::IsBj() const { return IsBjCode(code_); }
bool TStock::IsBjStock() const { return IsBjStockCode(code_); }
bool TStock::IsExcludedFund() const { return IsCode511000To579999(code_); }
bool TStock::IsExcludedWarrant() const { return IsCode582000To582999(code_); }
bool TStock::IsExcludedRange() const {
  return IsCode938000To939999(code_) || IsCode360000To398999(code_);
}
bool TStock::IsIndexKind(int kinds) const { return IsIndexCodeText(code_text_, kinds); }

// Both results are string literals, so the view never dangles and its data end in a null
// character.
std::string_view TStock::PriceFormat() const {
  return IsShanghaiBCode(code_) || IsFundCode(code_) || IsWarrantCode(code_) ? "%.3f" : "%.2f";
}

// Searches anywhere in the initials, not just at the start, and is case-sensitive. `matched` is
// left untouched when nothing fits.
bool TStock::MatchInitials(std::string_view text, std::string& matched) const {
  if (text.empty() || initials_.find(text) != std::string::npos) {
    matched = initials_;
    return true;
  }
  std::string_view rest = all_initials_;
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    // Without a comma, the count is npos and the entry is the whole remainder. With variants
    // "ab,ac", the text "c" skips "ab" and matches "ac".
    const std::string_view entry = rest.substr(0, comma);
    if (entry.find(text) != std::string_view::npos) {
      matched = entry;
      return true;
    }
    // Needed to end the loop: npos + 1 wraps to 0, so the remainder would never get shorter.
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return false;
}

// ---- free helpers --------------------------------------------------------------------------

void SetMinuteBarCountProvider(TMinuteBarCountFn fn) { g_minute_bar_count.store(fn); }

int MinuteBarCount(int period, std::string_view code_text) {
  // Loaded once into a local, so the null test and the call use the same pointer even if the
  // provider is replaced in between.
  const TMinuteBarCountFn fn = g_minute_bar_count.load();
  return fn != nullptr ? fn(period, code_text) : 0;
}

int64_t SumOfFiveVolumes(TFiveLevels levels) {
  int64_t sum = 0;
  // Volumes sit at the odd positions 1, 3, 5, 7 and 9, after their prices. The 64-bit sum cannot
  // overflow from five 32-bit values.
  for (size_t i = 1; i < levels.size(); i += 2) sum += levels[i];
  return sum;
}

double BidAskRatio(TFiveLevels bids, TFiveLevels asks) {
  const double b = static_cast<double>(SumOfFiveVolumes(bids));
  const double a = static_cast<double>(SumOfFiveVolumes(asks));
  // Volume sums of 300 bid and 100 ask give 200 / 400 * 100 = 50. The test also keeps an empty
  // book from dividing by zero.
  return b + a <= 0 ? 0 : (b - a) / (b + a) * 100;
}

int64_t BidAskDifference(int32_t code, TFiveLevels bids, TFiveLevels asks) {
  // The subtraction is done in integers, and only the difference is converted to lots, so rounding
  // happens once.
  const double diff = static_cast<double>(SumOfFiveVolumes(bids) - SumOfFiveVolumes(asks));
  return conv::Trunc(VolumeToLots(code, diff));
}

}  // namespace qa

// The hook slots of this file (see core/HookCensus.h).
namespace qa {
namespace {
// The variable exists for its initialiser, which registers the slot during static initialisation.
// The lambda captures nothing, so + can turn it into a function pointer, and it reads the provider
// when it is called, not when it is registered.
[[maybe_unused]] const bool kHookSlotsOfStock = RegisterHookSlots({
    {"MinuteBarCountProvider", THookOwner::kStartUp, +[] { return (g_minute_bar_count.load()) != nullptr; }, ""},
});
}  // namespace
}  // namespace qa
