/*
 * Moves records from server replies into in-memory lists and answers lookups on them by date, code
 * or range. Writes to the notifying caches go through Batch, which holds listeners back until the
 * list is complete; the other caches change their lists silently. In the dated caches, Put stores
 * records while SetDate separately stamps the date and receipt time, so IsFresh can be true only
 * after both have been called for the real-time store's current date. The date lookups and the
 * LastDate methods rely on lists staying in ascending date order.
 */
#include "quote/ReplyCaches.h"

#include <cmath>
#include <cstring>

#include "core/StockCode.h"
#include "platform/Clock.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"

namespace qa {

// ---- shared pieces ------------------------------------------------------------------

void TDatedCacheState::SetDate(int32_t date) {
  // An equal date passes, so a repeated reply for the same day renews the receipt time. With 5
  // stored and a real-time date of 7, dates 4 and 8 change nothing, while 5, 6 and 7 are accepted.
  if (date < date_ || date > GetRealTimeData().Date()) return;
  date_ = date;
  received_ = Now();
}

bool TDatedCacheState::IsFreshWith(bool has_records_of_date) const {
  const int32_t rt = GetRealTimeData().Date();
  // Before any date is known both sides are 0 and would match, hence the separate test for a
  // real-time date above 0.
  if (rt <= 0 || rt != date_ || !has_records_of_date) return false;
  // Whole minutes between receipt and now, counted in rounded milliseconds
  // so that an exact minute is not lost to floating error.
  const int64_t ms = static_cast<int64_t>(std::llround(std::fabs(Now() - received_) * 86400000.0));
  // The division drops the part minute: with a limit of 5, 299999 ms gives 4 and is fresh, 300000
  // ms gives 5 and is not.
  return ms / 60000 < fresh_minutes_;
}

bool TRequestPacer::Due(int32_t key) {
  const int64_t now = TickCountMs();
  auto it = last_.find(key);
  // A refusal leaves the stamp alone, so asking repeatedly does not prolong the wait: after a true
  // at 5000 ms, 5999 is refused and 6000 succeeds.
  if (it != last_.end() && now - it->second < 1000) return false;
  last_[key] = now;
  return true;
}

// ---- notifying caches ---------------------------------------------------------------

void TStockData_XWZX::Update(std::span<const RStockInfos_XWZX> records) {
  Batch([&] { list_.UpdateArray(records); });
}

void TStockData_STKZX::SetCode(int32_t code) {
  // Setting the same code again must keep the records already received. For a new code the list is
  // cleared outside Batch, so listeners are not activated until the next Update.
  if (code == code_) return;
  code_ = code;
  list_.Clear();
}

void TStockData_STKZX::Update(std::span<const RStockInfos_STKZX> records) {
  Batch([&] { list_.UpdateArray(records); });
}

void TStockData_SCRQ::Update(std::span<const RStockDatas_SCRQ> records) {
  Batch([&] { list_.LoadFromArray(records); });
}

void TStockData_KDJ2_JZTJ::Update(std::span<const RDataRecords_KDJ2_JZTJ> records) {
  Batch([&] { list_.UpdateArray(records); });
}

void TStockData_CLPGC_XX::Update(std::span<const RDataRecords_CLGPC_XX> records) {
  Batch([&] { list_.UpdateArray(records); });
}

bool TStockData_CLPGC_XX::FindRecord(int32_t id, RDataRecords_CLGPC_XX& out) const {
  RDataRecords_CLGPC_XX key{};
  key.id = id;
  const RDataRecords_CLGPC_XX* r = list_.FindRecord(key);
  // On a miss `out` keeps whatever the caller had in it.
  if (r == nullptr) return false;
  out = *r;
  return true;
}

// The order of the tests matters: Due stamps the time when it answers true, so it is asked only
// when the list is empty. The constant key 0 makes the whole cache share one pace.
bool TStockData_CLPGC_XX::NeedsRequest() { return list_.Count() == 0 && pacer_.Due(0); }

// ---- plain caches ------------------------------------------------------------------

bool TStockData_KPL::Contains(int32_t code) const {
  for (const RDataRecords_KPL_3* r : list_.Entries()) {
    if (r->values[0] == code) return true;
  }
  return false;
}

void TStockData_SZXM::Put(int32_t date, std::span<const RDataRecords_SZXM> records) {
  RDataRecord_SZXM_A entry;
  entry.key = date;
  entry.records.assign(records.begin(), records.end());
  list_.Update(entry);
}

void TStockData_SZXM::GetAsTS(int32_t date, TDataList_TS& out) const {
  RDataRecord_SZXM_A key;
  key.key = date;
  const RDataRecord_SZXM_A* entry = list_.FindRecord(key);
  // `out` is not cleared here, so hints from several dates can be gathered in one list, and an
  // unknown date adds nothing.
  if (entry == nullptr) return;
  for (const RDataRecords_SZXM& r : entry->records) {
    RDataRecords_TS ts{};
    ts.key1 = date;
    // The code fills bytes 0 to 3 of the 5-byte record, which leaves byte 4 for the value.
    ts.key2 = I32At<0>::Get(r);
    ts.kind = r.data[4];
    out.Update(ts);
  }
}

int32_t TStockData_SZXM::LastDate() const {
  return list_.Count() > 0 ? list_.Items(list_.Count() - 1)->key : 0;
}

bool TStockData_SZXM::HasDate(int32_t date) const {
  RDataRecord_SZXM_A key;
  key.key = date;
  return list_.FindRecord(key) != nullptr;
}

void TStockData_XYJG_SY::Put(int32_t date, std::span<const RDataRecords_XYJG_SY> records) {
  // Noted before the filter below, so HasDate is true even for a date whose reply was empty or
  // held no A-share or B-share codes.
  dates_.AddValue(date);
  for (const RDataRecords_XYJG_SY& r : records) {
    const int32_t code = r.code;
    if (IsAShareCode(code) || IsBShareCode(code)) list_.Update(r);
  }
}

void TStockData_XYJG_SY::GetRecords(int32_t date, int mode,
                                    std::vector<RDataRecords_XYJG_SY>& out) const {
  out.clear();
  for (const RDataRecords_XYJG_SY* r : list_.Entries()) {
    const bool first = I32At<7>::Get(*r) == date;
    const bool second = I32At<19>::Get(*r) == date;
    // A record matching on both fields is still added once in mode 0; a mode other than 0, 1 or 2
    // selects nothing.
    if ((mode == 1 && first) || (mode == 2 && second) || (mode == 0 && (first || second))) {
      out.push_back(*r);
    }
  }
}

int32_t TStockData_XYJG_SY::LastDate() const {
  return list_.Count() > 0 ? I32At<7>::Get(*list_.Items(list_.Count() - 1)) : 0;
}

int32_t TStockData_DYWQ_ZB::LastDate() const {
  return list_.Count() > 0 ? list_.Items(list_.Count() - 1)->ReportDate : 0;
}

int32_t TStockData_DYWQ_ZB::LatestTime(int32_t date, int32_t from, int32_t to) const {
  // Starting from 0 with a strict comparison means a ReportTime of 0 cannot be told apart from no
  // match.
  int32_t best = 0;
  for (const RDataRecord_DYWQ_ZB* r : list_.Entries()) {
    if (r->ReportDate == date && r->ReportTime >= from && r->ReportTime <= to &&
        r->ReportTime > best) {
      best = r->ReportTime;
    }
  }
  return best;
}

void TStockData_KXBZ::GetForCode(int32_t code, TDataList_KXBZ& out) const {
  // Both copies below treat an entry as a 4-byte code directly followed by the mark; any padding
  // or size change would break that layout, so it is checked at compile time.
  static_assert(RDataRecords_KXBZ_A::kSize == 4 + RDataRecords_KXBZ::kSize);
  for (const RDataRecords_KXBZ_A* e : list_.Entries()) {
    if (I32At<0>::Get(*e) != code) continue;
    RDataRecords_KXBZ mark;
    std::memcpy(&mark, reinterpret_cast<const unsigned char*>(e) + 4, sizeof mark);
    out.Add(mark);
  }
}

void TStockData_KXBZ::Put(int32_t code, std::span<const RDataRecords_KXBZ> records) {
  RDataRecords_KXBZ_A entry;
  // One entry serves all marks: the code and the mark together overwrite all its bytes on each
  // pass, so nothing carries over from the previous mark.
  for (const RDataRecords_KXBZ& mark : records) {
    I32At<0>::Set(entry, code);
    std::memcpy(reinterpret_cast<unsigned char*>(&entry) + 4, &mark, sizeof mark);
    list_.Update(entry);
  }
}

bool TStockData_YSS_PZ::Contains(int32_t code) const {
  if (code < 1) return false;
  for (const RStockDatas_YSS_PZ& r : records_) {
    if (r.code == code) return true;
  }
  return false;
}

bool TData_JHJJ::Get(int32_t code, TDataList_JHJJ& out) const {
  const TDataList_JHJJ& list = ListRef();
  // The list holds one stock at a time, so the first record's code speaks for all of them. `out`
  // is cleared only after this test and stays intact on false.
  if (list.Count() == 0 || I32At<0>::Get(*list.Items(0)) != code) return false;
  out.Clear();
  for (const RDataRecords_JHJJ* r : list.Entries()) out.Add(*r);
  return true;
}

// ---- dated caches --------------------------------------------------------------------

void TStockData_PZYG::Put(int32_t date, std::span<const RDataRecords_PZYG> group) {
  list_.SetRecords(date, group);
}

bool TStockData_PZYG::Contains(int32_t date, int32_t code) const {
  int i;
  if (!list_.Find(date, i)) return false;
  for (const RDataRecords_PZYG& r : list_.Items(i)->records) {
    if (I32At<5>::Get(r) == code) return true;
  }
  return false;
}

void TStockData_PZYG::GetRecords(int32_t date, std::vector<RDataRecords_PZYG>& out) const {
  out.clear();
  int i;
  if (!list_.Find(date, i)) return;
  // Loading into a temporary list does the ordering and the removal of duplicates, leaving the
  // stored group as it was.
  TStockList_PZYG ordered;
  ordered.LoadFromArray(list_.Items(i)->records);
  ordered.SaveToArray(out);
}

void TStockData_PZYG::GetRecordsOfCode(int32_t date, int32_t code,
                                       std::vector<RDataRecords_PZYG>& out) const {
  out.clear();
  int i;
  if (!list_.Find(date, i)) return;
  // The code is part of the order's key, so ordering the code's records
  // alone gives what filtering the whole ordered date would.
  std::vector<RDataRecords_PZYG> of_code;
  for (const RDataRecords_PZYG& r : list_.Items(i)->records) {
    if (I32At<5>::Get(r) == code) of_code.push_back(r);
  }
  if (of_code.empty()) return;
  TStockList_PZYG ordered;
  ordered.LoadFromArray(of_code);
  ordered.SaveToArray(out);
}

int32_t TStockData_PZYG::LastDate() const {
  // Groups are keyed by date in this cache, so the field named `code` holds a date here.
  return list_.Count() > 0 ? list_.Items(list_.Count() - 1)->code : 0;
}

bool TStockData_PZYG::HasDate(int32_t date) const {
  int i;
  return list_.Find(date, i);
}

void TStockData_PZYG::DeleteDate(int32_t date) {
  int i;
  if (list_.Find(date, i)) list_.Delete(i);
}

void TStockData_TS::Put(int32_t date, std::span<const RDataRecords_TS> records, bool replace) {
  // Without this step, records of the date that are absent from the new reply would remain. The
  // date argument governs only the deletion; records are stored under the date they carry
  // themselves.
  if (replace) DeleteDate(date);
  list_.UpdateArray(records);
}

bool TStockData_TS::Contains(int32_t date, int32_t code) const {
  int i;
  return list_.FindPair(date, code, i);
}

void TStockData_TS::GetRecords(int32_t date, std::vector<RDataRecords_TS>& out) const {
  out.clear();
  int i;
  if (!list_.FindFirst(date, i)) return;
  // FindFirst gives the start of the date's run, and records of one date are adjacent, so the loop
  // can stop at the first different date.
  for (; i < list_.Count() && list_.Items(i)->key1 == date; ++i) out.push_back(*list_.Items(i));
}

int32_t TStockData_TS::LastDate() const {
  return list_.Count() > 0 ? list_.Items(list_.Count() - 1)->key1 : 0;
}

bool TStockData_TS::HasDate(int32_t date) const {
  int i;
  return list_.FindFirst(date, i);
}

void TStockData_TS::DeleteDate(int32_t date) {
  int i;
  // The index stays fixed in the loop below because each deletion brings the next record to the
  // same position.
  if (!list_.FindFirst(date, i)) return;
  while (i < list_.Count() && list_.Items(i)->key1 == date) list_.Delete(i);
}

void TStockData_SSXH::Put(int32_t date, std::span<const RDataRecords_SSXH> signals, bool replace) {
  if (replace) DeleteDate(date);
  for (const RDataRecords_SSXH& s : signals) (void)list_.UpdateSignal(date, s);
}

bool TStockData_SSXH::Find(RDataRecords_SSXH_B& record) const {
  // The argument serves as both key and result: its date and code select the stored record, which
  // then overwrites it whole. On a miss it is unchanged.
  const RDataRecords_SSXH_B* stored = list_.FindRecord(record);
  if (stored == nullptr) return false;
  record = *stored;
  return true;
}

int32_t TStockData_SSXH::LastDate() const {
  return list_.Count() > 0 ? I32At<0>::Get(*list_.Items(list_.Count() - 1)) : 0;
}

int TStockData_ZTB::FirstAtOrAfter(int32_t date) const {
  // The comparison never reports equality, so the search cannot stop in the middle of a run of
  // equal dates and narrows to its start. For dates 3, 5, 5, 8, asking for 5 gives index 1, 6
  // gives 3, and 9 gives 4, the count, so callers must check the index before use.
  return list_.SearchWith([&](const RDataRecords_ZTB& r) { return date <= r.key1 ? -1 : 1; }).index;
}

void TStockData_ZTB::Put(int32_t date, std::span<const RDataRecords_ZTB> records, bool replace) {
  if (replace) DeleteDate(date);
  list_.UpdateArray(records);
}

void TStockData_ZTB::GetRange(int32_t from, int32_t to, std::vector<RDataRecords_ZTB>& out) const {
  out.clear();
  for (int i = FirstAtOrAfter(from); i < list_.Count() && list_.Items(i)->key1 <= to; ++i) {
    out.push_back(*list_.Items(i));
  }
}

bool TStockData_ZTB::ContainsRange(int32_t from, int32_t to) const {
  const int i = FirstAtOrAfter(from);
  // Only the first candidate needs testing, since later records have equal or later dates. For
  // dates 3 and 8, the range 4 to 6 lands on 8 and is false.
  return from <= to && i < list_.Count() && list_.Items(i)->key1 <= to;
}

int32_t TStockData_ZTB::LastDate() const {
  return list_.Count() > 0 ? list_.Items(list_.Count() - 1)->key1 : 0;
}

void TStockData_ZTB::DeleteDate(int32_t date) {
  const int i = FirstAtOrAfter(date);
  while (i < list_.Count() && list_.Items(i)->key1 == date) list_.Delete(i);
}

TDataSourceE& MarketStatisticsSource() {
  // Built on the first call and shared by all callers, so whoever activates it reaches the
  // listeners that others attached.
  static TDataSourceE source;
  return source;
}

}  // namespace qa
