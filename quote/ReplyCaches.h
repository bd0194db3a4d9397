// Reply data caches: for every server feature whose answer outlives the
// message that announces it, the cache its reply handler fills and its
// request and windows read. Named after the feature code (TStockData_PZYG is
// filled by the PZYG reply).
//
// Four shapes:
// - notifying: a data source (core/Observer.h) whose batch writes run as
//   inactive / change / active, so every listener runs once per reply;
// - plain: a list and nothing else; the reply's message is the only signal;
// - dated: a plain cache that also keeps the date of its data and the time
//   it was received, and says whether its data are fresh (IsFresh);
// - paced: answers NeedsRequest at most once per second per key while the
//   key's list is empty, so windows do not flood the server.
//
// Ownership: each cache owns its list and the records in it. The data
// manager owns the process-wide caches; a few windows own private ones.
// Threads: no locks; GUI thread only. An unknown key gives an empty result.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "core/Observer.h"
#include "core/SignalList.h"
#include "platform/Conventions.h"

namespace qa {

// ---- shared pieces ------------------------------------------------------------------

// Base of the notifying caches.
class TNotifyingCache : public TDataSourceE {
 protected:
  // Runs `change` between SetActive(false) and SetActive(true), so the
  // listeners run once afterwards (also when `change` throws).
  template <class F>
  void Batch(F&& change) {
    SetActive(false);
    try {
      change();
    } catch (...) {
      SetActive(true);
      throw;
    }
    SetActive(true);
  }
};

// The date and the receipt time of a dated cache.
class TDatedCacheState {
 public:
  explicit TDatedCacheState(int fresh_minutes) : fresh_minutes_(fresh_minutes) {}
  // Stores the date and stamps the receipt time when the date is not before
  // the stored one and not after the real-time store's date.
  void SetDate(int32_t date);
  int32_t Date() const { return date_; }
  TDateTime ReceivedAt() const { return received_; }
  int FreshMinutes() const { return fresh_minutes_; }
  // The real-time store's date is above 0 and equals the cache's date, fewer
  // than FreshMinutes whole minutes have passed since receipt, and
  // `has_records_of_date` (the list holds records of the cache's date).
  bool IsFreshWith(bool has_records_of_date) const;

 private:
  int fresh_minutes_;
  int32_t date_ = 0;
  TDateTime received_ = 0;
};

// Per-key request pacing on the steady clock.
class TRequestPacer {
 public:
  // True when the key never answered true or at least 1000 ms passed since
  // it last did; answering true stamps the time.
  bool Due(int32_t key);
  void Clear() { last_.clear(); }

 private:
  std::map<int32_t, int64_t> last_;
};

// ---- notifying caches ---------------------------------------------------------------

class TStockData_XWZX : public TNotifyingCache {
 public:
  // The listener's Update stays visible beside the records' one.
  using TDataSourceE::Update;
  void Update(std::span<const RStockInfos_XWZX> records);
  const TStockList_XWZX& List() const { return list_; }
  void Clear() { list_.Clear(); }

 private:
  TStockList_XWZX list_;
};

class TStockData_STKZX : public TNotifyingCache {
 public:
  // The listener's Update stays visible beside the records' one.
  using TDataSourceE::Update;
  // Empties the list when the code changes.
  void SetCode(int32_t code);
  int32_t Code() const { return code_; }
  void Update(std::span<const RStockInfos_STKZX> records);
  const TStockList_STKZX& List() const { return list_; }
  void Clear() { list_.Clear(); }

 private:
  int32_t code_ = 0;
  TStockList_STKZX list_;
};

class TStockData_SCRQ : public TNotifyingCache {
 public:
  // The listener's Update stays visible beside the records' one.
  using TDataSourceE::Update;
  // Replaces the list with the records, in the order given.
  void Update(std::span<const RStockDatas_SCRQ> records);
  const TStockList_SCRQ& List() const { return list_; }
  void Clear() { list_.Clear(); }

 private:
  TStockList_SCRQ list_;
};

class TStockData_KDJ2_JZTJ : public TNotifyingCache {
 public:
  // The listener's Update stays visible beside the records' one.
  using TDataSourceE::Update;
  void Update(std::span<const RDataRecords_KDJ2_JZTJ> records);
  const TStockList_KDJ2_JZTJ& List() const { return list_; }
  void Clear() { list_.Clear(); }

 private:
  TStockList_KDJ2_JZTJ list_;
};

// Strategy list, paced as a whole.
class TStockData_CLPGC_XX : public TNotifyingCache {
 public:
  // The listener's Update stays visible beside the records' one.
  using TDataSourceE::Update;
  void Update(std::span<const RDataRecords_CLGPC_XX> records);
  // Copies the record of the strategy id; false when unknown.
  bool FindRecord(int32_t id, RDataRecords_CLGPC_XX& out) const;
  bool NeedsRequest();
  const TDataList_CLGPC_XX& List() const { return list_; }
  void Clear() { list_.Clear(); }

 private:
  TDataList_CLGPC_XX list_;
  TRequestPacer pacer_;
};

// A notifying cache of one record list per key (strategy id or stock code),
// paced per key.
template <class ItemList, class List, class Record>
class TPacedItemCache : public TNotifyingCache {
 public:
  bool NeedsRequest(int32_t key) {
    const List* list = items_.Find(key);
    if (list != nullptr && list->Count() > 0) return false;
    return pacer_.Due(key);
  }
  // The key's records (empty for an unknown key).
  void GetRecords(int32_t key, std::vector<Record>& out) const {
    out.clear();
    if (const List* list = items_.Find(key)) list->SaveToArray(out);
  }
  // Into the key's list (made when missing).
  void Put(int32_t key, std::span<const Record> records) {
    Batch([&] { items_.GetOrAdd(key)->UpdateArray(records); });
  }
  const ItemList& Items() const { return items_; }
  void Clear() { items_.Clear(); }

 private:
  ItemList items_;
  TRequestPacer pacer_;
};

class TStockData_CLPGC_JZ
    : public TPacedItemCache<TItemList_CLGPC_JZ, TDataList_CLGPC_JZ, RDataRecords_CLGPC_JZ> {};
class TStockData_CLPGC_CG
    : public TPacedItemCache<TItemList_CLGPC_CG, TDataList_CLGPC_CG, RDataRecords_CLGPC_CG> {};
class TStockData_CLPGC_JY
    : public TPacedItemCache<TItemList_CLGPC_JY, TDataList_CLGPC_JY, RDataRecords_CLGPC_JY> {};
class TStockData_STK_RX_A
    : public TPacedItemCache<TItemList_STK_RX_A, TDataList_STK_RX_A, RDataRecords_STK_RX> {};

// ---- plain caches ------------------------------------------------------------------

class TStockData_KPL {
 public:
  // Replaces the list with the records.
  void Put(std::span<const RDataRecords_KPL_3> records) { list_.LoadFromArray(records); }
  // A record's first field equals the code (linear).
  bool Contains(int32_t code) const;
  void GetAll(std::vector<RDataRecords_KPL_3>& out) const { list_.SaveToArray(out); }
  const TStockList_KPL& List() const { return list_; }
  void Clear() { list_.Clear(); }

 private:
  TStockList_KPL list_;
};

// The credit and smart-pick signal lists (records dated by the int32 at 11).
template <class List, class Record>
class TSignalDateCache {
 public:
  void Put(std::span<const Record> records) { list_.UpdateArray(records); }
  // The records whose date lies in [from, to], in list order.
  void GetRange(int32_t from, int32_t to, std::vector<Record>& out) const {
    out.clear();
    for (int i = FirstAtOrAfter(from); i < list_.Count(); ++i) {
      const Record& r = *list_.Items(i);
      if (I32At<11>::Get(r) > to) break;
      out.push_back(r);
    }
  }
  bool ContainsRange(int32_t from, int32_t to) const {
    const int i = FirstAtOrAfter(from);
    return from <= to && i < list_.Count() && I32At<11>::Get(*list_.Items(i)) <= to;
  }
  int32_t LastDate() const {
    return list_.Count() > 0 ? I32At<11>::Get(*list_.Items(list_.Count() - 1)) : 0;
  }
  const List& ListRef() const { return list_; }
  void Clear() { list_.Clear(); }

 private:
  int FirstAtOrAfter(int32_t date) const {
    // Binary search on the date alone: the first record not before `date`.
    return list_.SearchWith([&](const Record& r) { return date <= I32At<11>::Get(r) ? -1 : 1; }).index;
  }
  List list_;
};
class TStockData_XYJG : public TSignalDateCache<TStockList_XYJG, RDataRecords_XYJG> {};
class TStockData_ZNM : public TSignalDateCache<TStockList_ZNM, RDataRecords_ZNM> {};

class TStockData_SZXM {
 public:
  // Stores (or replaces) the records of a date (5 bytes each: code, value).
  void Put(int32_t date, std::span<const RDataRecords_SZXM> records);
  // The records of a date as hint records (date, code, value) put into `out`.
  void GetAsTS(int32_t date, TDataList_TS& out) const;
  int32_t LastDate() const;
  bool HasDate(int32_t date) const;
  const TStockList_SZXM& List() const { return list_; }
  void Clear() { list_.Clear(); }

 private:
  TStockList_SZXM list_;
};

class TStockData_XYJG_SY {
 public:
  // Adds the date to the dates received and stores the records of A-share
  // and B-share codes only.
  void Put(int32_t date, std::span<const RDataRecords_XYJG_SY> records);
  // Mode 1: the first date field (at 7) equals the date; mode 2: the second
  // (at 19); mode 0: either.
  void GetRecords(int32_t date, int mode, std::vector<RDataRecords_XYJG_SY>& out) const;
  int32_t LastDate() const;
  bool HasDate(int32_t date) const { return dates_.Contains(date); }
  const TStockList_XYJG_SY& List() const { return list_; }
  void Clear() {
    list_.Clear();
    dates_.Clear();
  }

 private:
  TStockList_XYJG_SY list_;
  TDataList_INT dates_;
};

// The signal list of one DYWQ signal type.
class TStockData_DYWQ_ZB {
 public:
  explicit TStockData_DYWQ_ZB(uint8_t signal_type = 0) { SetSignalType(signal_type); }
  uint8_t SignalType() const { return signal_type_; }
  // Stored in the cache and in its list (which orders by it).
  void SetSignalType(uint8_t type) {
    signal_type_ = type;
    list_.SetSignalType(type);
  }
  void Put(std::span<const RDataRecord_DYWQ_ZB> records) { list_.UpdateArray(records); }
  // The ReportDate of the last record, 0 for an empty list.
  int32_t LastDate() const;
  // The largest ReportTime among the records of that ReportDate whose
  // ReportTime lies in [from, to]; 0 when none.
  int32_t LatestTime(int32_t date, int32_t from, int32_t to) const;
  TStockList_DYWQ_ZB& List() { return list_; }
  const TStockList_DYWQ_ZB& List() const { return list_; }
  void Clear() { list_.Clear(); }

 private:
  uint8_t signal_type_ = 0;
  TStockList_DYWQ_ZB list_;
};

// Caches that are only their list.
template <class List>
class TListCache {
 public:
  List& ListRef() { return list_; }
  const List& ListRef() const { return list_; }
  void Clear() { list_.Clear(); }

 private:
  List list_;
};
class TStockData_DYWQ_ZB_A : public TListCache<TDataList_DYWQ_ZB_A> {};
// The meridian-line picks and the two values the reply carries beside them.
class TStockData_ZWX_XG_A : public TListCache<TDataList_ZWX_XG_A> {
 public:
  int32_t First() const { return first_; }
  int32_t Second() const { return second_; }
  void SetValues(int32_t first, int32_t second) {
    first_ = first;
    second_ = second;
  }

 private:
  int32_t first_ = 0;
  int32_t second_ = 0;
};
// The traffic-light values of one stock: the list and the code it holds.
class TData_HLD : public TListCache<TDataList_HLD> {
 public:
  const std::string& Code() const { return code_; }
  void SetCode(std::string code) { code_ = std::move(code); }

 private:
  std::string code_;
};

// K-line marks of many stocks: entries of a code followed by a K-line mark.
class TStockData_KXBZ {
 public:
  // Appends the marks of a code to `out`.
  void GetForCode(int32_t code, TDataList_KXBZ& out) const;
  void Put(int32_t code, std::span<const RDataRecords_KXBZ> records);
  const TDataList_KXBZ_A& List() const { return list_; }
  void Clear() { list_.Clear(); }

 private:
  TDataList_KXBZ_A list_;
};

// Cloud-search intraday pick: the second 32-bit field is the stock code.
struct RStockDatas_YSS_PZ {
  int32_t value = 0;
  int32_t code = 0;
  static constexpr size_t kSize = 4 + 4;
};
static_assert(sizeof(RStockDatas_YSS_PZ) == RStockDatas_YSS_PZ::kSize &&
              RStockDatas_YSS_PZ::kSize == kYssPzRecordSize);

class TStockData_YSS_PZ {
 public:
  void Clear() { records_.clear(); }
  // False for codes below 1.
  bool Contains(int32_t code) const;
  void Get(std::vector<RStockDatas_YSS_PZ>& out) const { out = records_; }
  int Count() const { return static_cast<int>(records_.size()); }
  void Set(std::span<const RStockDatas_YSS_PZ> records) { records_.assign(records.begin(), records.end()); }

 private:
  std::vector<RStockDatas_YSS_PZ> records_;
};

// The after-hours volume and amount of every stock, from the real-time reply.
class TData_STK_FJXX : public TListCache<TDataList_STK_FJXX_A> {
 public:
  void Put(const RDataRecords_STK_FJXX_A& record) { ListRef().Update(record); }
};

// The call-auction records of one stock.
class TData_JHJJ : public TListCache<TDataList_JHJJ> {
 public:
  // Replaces the records.
  void Set(std::span<const RDataRecords_JHJJ> records) { ListRef().LoadFromArray(records, true); }
  // Copies the list into `out` when it holds that stock's records; false otherwise.
  bool Get(int32_t code, TDataList_JHJJ& out) const;
};

// ---- dated caches --------------------------------------------------------------------

class TStockData_PZYG {
 public:
  static constexpr int kFreshMinutes = 5;
  TStockData_PZYG() : dated_(kFreshMinutes) {}

  // Stores (or replaces) the records of a date.
  void Put(int32_t date, std::span<const RDataRecords_PZYG> group);
  // A record of the date carries the code (its int32 at byte 5).
  bool Contains(int32_t date, int32_t code) const;
  // The records of the date, ordered and without duplicates.
  void GetRecords(int32_t date, std::vector<RDataRecords_PZYG>& out) const;
  void GetRecordsOfCode(int32_t date, int32_t code, std::vector<RDataRecords_PZYG>& out) const;
  int32_t LastDate() const;
  bool HasDate(int32_t date) const;
  void DeleteDate(int32_t date);
  void SetDate(int32_t date) { dated_.SetDate(date); }
  int32_t Date() const { return dated_.Date(); }
  bool IsFresh() const { return dated_.IsFreshWith(HasDate(dated_.Date())); }
  const TStockList_PZYG_A& List() const { return list_; }
  void Clear() { list_.Clear(); }

 private:
  TDatedCacheState dated_;
  TStockList_PZYG_A list_;
};

// Hints of one kind ('C', 'D' or 'E'): records (date, code, byte).
class TStockData_TS {
 public:
  static constexpr int kFreshMinutes = 10;
  explicit TStockData_TS(char kind) : kind_(kind), dated_(kFreshMinutes) {}
  char Kind() const { return kind_; }

  // With `replace`, DeleteDate(date) first; then every record is stored.
  void Put(int32_t date, std::span<const RDataRecords_TS> records, bool replace);
  bool Contains(int32_t date, int32_t code) const;
  void GetRecords(int32_t date, std::vector<RDataRecords_TS>& out) const;
  int32_t LastDate() const;
  bool HasDate(int32_t date) const;
  void DeleteDate(int32_t date);
  void SetDate(int32_t date) { dated_.SetDate(date); }
  int32_t Date() const { return dated_.Date(); }
  bool IsFresh() const { return dated_.IsFreshWith(HasDate(dated_.Date())); }
  const TDataList_TS& List() const { return list_; }
  void Clear() { list_.Clear(); }

 private:
  char kind_;
  TDatedCacheState dated_;
  TDataList_TS list_;
};

// Life/death signals by date and code.
class TStockData_SSXH {
 public:
  static constexpr int kFreshMinutes = 5;
  TStockData_SSXH() : dated_(kFreshMinutes) {}

  // With `replace`, DeleteDate(date) first; then each signal is merged.
  void Put(int32_t date, std::span<const RDataRecords_SSXH> signals, bool replace);
  // Looks the record's (date, code) up and copies the stored record back.
  bool Find(RDataRecords_SSXH_B& record) const;
  int32_t LastDate() const;
  bool HasDate(int32_t date) const { return list_.ContainsDate(date); }
  void DeleteDate(int32_t date) { list_.DeleteDate(date); }
  void SetDate(int32_t date) { dated_.SetDate(date); }
  int32_t Date() const { return dated_.Date(); }
  bool IsFresh() const { return dated_.IsFreshWith(HasDate(dated_.Date())); }
  const TStockList_SSXH_B& List() const { return list_; }
  void Clear() { list_.Clear(); }

 private:
  TDatedCacheState dated_;
  TStockList_SSXH_B list_;
};

// Limit-up boards by date (the first int32 of a record).
class TStockData_ZTB {
 public:
  static constexpr int kFreshMinutes = 5;
  TStockData_ZTB() : dated_(kFreshMinutes) {}

  void Put(int32_t date, std::span<const RDataRecords_ZTB> records, bool replace);
  void GetRange(int32_t from, int32_t to, std::vector<RDataRecords_ZTB>& out) const;
  bool ContainsRange(int32_t from, int32_t to) const;
  // A single date when both are equal, else ContainsRange.
  bool Contains(int32_t from, int32_t to) const { return ContainsRange(from, to); }
  int32_t LastDate() const;
  bool HasDate(int32_t date) const { return ContainsRange(date, date); }
  void DeleteDate(int32_t date);
  void SetDate(int32_t date) { dated_.SetDate(date); }
  int32_t Date() const { return dated_.Date(); }
  bool IsFresh() const { return dated_.IsFreshWith(HasDate(dated_.Date())); }
  const TStockList_ZTB& List() const { return list_; }
  void Clear() { list_.Clear(); }

 private:
  int FirstAtOrAfter(int32_t date) const;
  TDatedCacheState dated_;
  TStockList_ZTB list_;
};

// Activated after a reply stored market date statistics (kinds 72 to 74),
// a stock's call-auction volumes (79) or its traffic lights, so that the
// panes showing them compute again. GUI thread only.
TDataSourceE& MarketStatisticsSource();

}  // namespace qa
