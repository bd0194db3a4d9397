// Record lists: sorted lists of heap copies of fixed-size records, one class
// per record kind, and item lists of record lists tagged by a 32-bit key.
//
// Every record list is one template, TDataList_MR<R, Order, Rule, SortOrder>:
//   R         the record; the list stores heap copies (the caller keeps its
//             own record) and frees them on Delete, Clear and destruction;
//   Order     the key order used by Find, FindRecord and Update (NoKeyOrder:
//             the list is kept in the order its holder chooses, and has no
//             search);
//   Rule      what Update does with a record whose key is already stored
//             (OverwriteRule, KeepNewerRule<F>, AccumulateRule<F...>,
//             SkipRule, or a class's own rule; NoUpdateRule: no Update);
//   SortOrder the order of Sort (the key order unless a class names another).
// Key orders are lists of fields compared one after another: FieldAt<T, Off>
// reads a field of a plain record by byte offset (ints compare signed, bytes
// and words unsigned), MemberField<&R::m> a member of a managed record.
//
// Update keeps the list in key order: it appends at once when the record's
// key sorts after the last stored one (so loading data that are already in
// order costs one append per record), and otherwise binary-searches.
// Find answers meaningfully only on a list kept in its key order.
//
// Items(index) is the stored record itself; an index outside 0..Count-1
// throws std::out_of_range (so does Insert outside 0..Count).
//
// No locks: a list belongs to its holder's thread.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/ListBase.h"
#include "core/RecordTypes.h"

namespace qa {

// ---- key fields and orders ------------------------------------------------------

// -1, 0 or 1 by operator<. Numbers are taken by value, so fields of packed
// records can be passed directly.
template <class T>
  requires std::is_arithmetic_v<T>
constexpr int Compare3(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}
template <class T>
  requires(!std::is_arithmetic_v<T>)
constexpr int Compare3(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// A field of type T at byte offset Off of a plain record.
template <class T, size_t Off>
struct FieldAt {
  using Value = T;
  template <class R>
  static T Get(const R& r) noexcept {
    static_assert(std::is_trivially_copyable_v<R> && Off + sizeof(T) <= sizeof(R));
    T v;
    std::memcpy(&v, reinterpret_cast<const unsigned char*>(&r) + Off, sizeof(T));
    return v;
  }
  template <class R>
  static void Set(R& r, T v) noexcept {
    static_assert(std::is_trivially_copyable_v<R> && Off + sizeof(T) <= sizeof(R));
    std::memcpy(reinterpret_cast<unsigned char*>(&r) + Off, &v, sizeof(T));
  }
  template <class R>
  static int Compare(const R& a, const R& b) noexcept {
    return Compare3(Get(a), Get(b));
  }
};
template <size_t Off> using I32At = FieldAt<int32_t, Off>;
template <size_t Off> using U32At = FieldAt<uint32_t, Off>;
template <size_t Off> using U16At = FieldAt<uint16_t, Off>;
template <size_t Off> using U8At = FieldAt<uint8_t, Off>;
template <size_t Off> using F64At = FieldAt<double, Off>;
template <size_t Off> using F32At = FieldAt<float, Off>;

// A member of a record (managed records). Strings compare byte-wise.
template <auto M>
struct MemberField {
  template <class R>
  static const auto& Get(const R& r) noexcept {
    return r.*M;
  }
  template <class R, class V>
  static void Set(R& r, V&& v) {
    r.*M = std::forward<V>(v);
  }
  template <class R>
  static int Compare(const R& a, const R& b) noexcept {
    const auto& x = a.*M;
    const auto& y = b.*M;
    if constexpr (std::is_same_v<std::decay_t<decltype(x)>, std::string>) {
      int c = x.compare(y);
      return c < 0 ? -1 : (c > 0 ? 1 : 0);
    } else {
      return Compare3(x, y);
    }
  }
};

// The field compared in descending order.
template <class F>
struct Descending {
  template <class R>
  static int Compare(const R& a, const R& b) noexcept {
    return F::Compare(b, a);
  }
};

// Fields compared one after another; the first that differs decides.
template <class... F>
struct KeyOrder {
  template <class R>
  int operator()(const R& key, const R& stored) const noexcept {
    int c = 0;
    (void)((c = F::Compare(key, stored), c == 0) && ...);
    return c;
  }
};

// The list has no key order: no Find, FindRecord, Update or Sort.
struct NoKeyOrder {};

// ---- rules on equal keys --------------------------------------------------------------

// The stored record is replaced by the new one.
struct OverwriteRule {
  template <class R>
  void operator()(R& stored, const R& in) const {
    stored = in;
  }
};

// The new record is dropped.
struct SkipRule {
  template <class R>
  void operator()(R&, const R&) const noexcept {}
};

// The stored record is replaced only when the new one's field F is not
// smaller than the stored one's.
template <class F>
struct KeepNewerRule {
  template <class R>
  void operator()(R& stored, const R& in) const {
    if (!(F::Get(in) < F::Get(stored))) stored = in;
  }
};

// The named integer fields of the new record are added to the stored one's
// (wrapping as 32-bit arithmetic does); its other fields stay.
template <class... F>
struct AccumulateRule {
  template <class R>
  void operator()(R& stored, const R& in) const noexcept {
    (Add<F>(stored, in), ...);
  }

 private:
  template <class G, class R>
  static void Add(R& stored, const R& in) noexcept {
    using T = typename G::Value;
    using U = std::make_unsigned_t<T>;
    G::Set(stored, static_cast<T>(static_cast<U>(G::Get(stored)) + static_cast<U>(G::Get(in))));
  }
};

// The list has no Update.
struct NoUpdateRule {};

// ---- the record list ------------------------------------------------------------------

template <class R, class Order = NoKeyOrder, class Rule = NoUpdateRule, class SortOrder = Order>
class TDataList_MR : public TCustomDataList<R> {
  static constexpr bool kKeyed = !std::is_same_v<Order, NoKeyOrder>;
  static constexpr bool kUpdates = kKeyed && !std::is_same_v<Rule, NoUpdateRule>;

 public:
  using Record = R;

  TDataList_MR() = default;
  explicit TDataList_MR(Order order) : order_(std::move(order)) {}

  // Binary search by the key of `key`: found and an equal record's index, or
  // not found and the index that keeps the order (0 on an empty list, Count
  // after every stored key).
  SearchResult Search(const R& key) const
    requires kKeyed
  {
    return SearchWith([&](const R& stored) { return order_(key, stored); });
  }
  bool Find(const R& key, int& index) const
    requires kKeyed
  {
    SearchResult s = Search(key);
    index = s.index;
    return s.found;
  }
  // The stored record with an equal key, or nullptr.
  R* FindRecord(const R& key) const
    requires kKeyed
  {
    SearchResult s = Search(key);
    return s.found ? this->Entries()[static_cast<size_t>(s.index)] : nullptr;
  }

  // Binary search with a compare function of the stored record (negative
  // when the searched key sorts before it). For searches by part of the key.
  template <class Cmp>
  SearchResult SearchWith(Cmp&& cmp) const {
    const auto& e = this->Entries();
    return BinarySearchIndex(static_cast<int>(e.size()),
                             [&](int i) { return cmp(*e[static_cast<size_t>(i)]); });
  }

  // Insert-or-update. Returns the stored record (updated, inserted or
  // appended; for a dropped record, the stored one that kept its place).
  R* Update(const R& record)
    requires kUpdates
  {
    const auto& e = this->Entries();
    if (e.empty() || order_(record, *e.back()) > 0) {
      ++fast_appends_;
      return this->Items(this->Add(record));
    }
    SearchResult s = Search(record);
    if (s.found) {
      R* stored = e[static_cast<size_t>(s.index)];
      rule_(*stored, record);
      return stored;
    }
    this->Insert(s.index, record);
    return e[static_cast<size_t>(s.index)];
  }
  // Update with every element, first to last. Elements that sort after the
  // last stored key are appended at once; when many elements remain at the
  // first one that does not, the rest are sorted (stably, so equal keys meet
  // the rule in array order) and merged with the list in one pass, which
  // gives the same list as updating one by one without moving the pointers
  // behind each insert.
  void UpdateArray(std::span<const R> records)
    requires kUpdates
  {
    if (records.empty()) return;
    const auto& e = this->Entries();
    size_t i = 0;
    for (; i < records.size(); ++i) {
      if (!e.empty() && order_(records[i], *e.back()) <= 0) break;
      ++fast_appends_;
      this->Add(records[i]);
    }
    std::span<const R> rest = records.subspan(i);
    if (rest.size() >= kBulkMergeMin) {
      MergeUnordered(rest);
    } else {
      for (const R& r : rest) Update(r);
    }
  }
  // Clear first when `clear`; then UpdateArray.
  void LoadFromArray(std::span<const R> records, bool clear)
    requires kUpdates
  {
    if (clear) this->Clear();
    UpdateArray(records);
  }
  // Add every element in array order, whatever its key.
  void AddArray(std::span<const R> records) {
    this->entries().items().reserve(this->entries().items().size() + records.size());
    for (const R& r : records) this->Add(r);
  }
  // Every stored record, in list order.
  void SaveToArray(std::vector<R>& out) const {
    out.clear();
    out.reserve(this->Entries().size());
    for (const R* r : this->Entries()) out.push_back(*r);
  }
  std::vector<R> SaveToArray() const {
    std::vector<R> out;
    SaveToArray(out);
    return out;
  }
  // Sorts by SortOrder (records of equal sort key keep their order).
  void Sort()
    requires(!std::is_same_v<SortOrder, NoKeyOrder>)
  {
    SortOrder order{};
    std::stable_sort(this->MutableEntries().begin(), this->MutableEntries().end(),
                     [&](const R* a, const R* b) { return order(*a, *b) < 0; });
  }

  // Number of Update calls that took the append fast path.
  size_t FastAppends() const noexcept { return fast_appends_; }

 protected:
  Order& order() noexcept { return order_; }
  const Order& order() const noexcept { return order_; }

 private:
  // Below this many elements one-by-one updates are cheaper than a merge.
  static constexpr size_t kBulkMergeMin = 64;

  void MergeUnordered(std::span<const R> records) {
    std::vector<uint32_t> idx(records.size());
    for (uint32_t k = 0; k < idx.size(); ++k) idx[k] = k;
    std::stable_sort(idx.begin(), idx.end(),
                     [&](uint32_t a, uint32_t b) { return order_(records[a], records[b]) < 0; });
    std::vector<R*>& old = this->MutableEntries();
    std::vector<R*> merged;
    merged.reserve(old.size() + records.size());
    std::vector<R*> made;  // new records, freed again if an allocation fails
    try {
      size_t i = 0;
      for (size_t g = 0; g < idx.size();) {
        const R& first = records[idx[g]];
        while (i < old.size() && order_(first, *old[i]) > 0) merged.push_back(old[i++]);
        size_t k = g;
        R* stored;
        if (i < old.size() && order_(first, *old[i]) == 0) {
          stored = old[i++];
        } else {
          stored = new R(first);
          made.push_back(stored);
          ++k;
        }
        for (; k < idx.size() && order_(records[idx[k]], first) == 0; ++k) rule_(*stored, records[idx[k]]);
        merged.push_back(stored);
        g = k;
      }
      while (i < old.size()) merged.push_back(old[i++]);
    } catch (...) {
      for (R* p : made) delete p;
      throw;
    }
    old.swap(merged);
  }

  [[no_unique_address]] Order order_{};
  [[no_unique_address]] Rule rule_{};
  size_t fast_appends_ = 0;
};

// ---- item lists -----------------------------------------------------------------------

// An owning list of record lists of class L, each tagged with a 32-bit key
// (L::ItemKey / L::SetItemKey), in ascending key order, one list per key.
template <class L>
class TItemList : public TCustomItemList<L> {
 public:
  // The list tagged with `key`, or nullptr.
  L* Find(int32_t key) const {
    SearchResult s = Search(key);
    return s.found ? this->Entries()[static_cast<size_t>(s.index)] : nullptr;
  }
  // The list tagged with `key`; a new empty one, tagged and inserted at its
  // sorted place, when there is none.
  L* GetOrAdd(int32_t key) {
    const auto& e = this->Entries();
    int index = this->Count();
    if (!e.empty() && key <= e.back()->ItemKey()) {
      SearchResult s = Search(key);
      if (s.found) return e[static_cast<size_t>(s.index)];
      index = s.index;
    }
    auto list = std::make_unique<L>();
    list->SetItemKey(key);
    L* p = list.get();
    this->Insert(index, std::move(list));
    return p;
  }

 private:
  SearchResult Search(int32_t key) const {
    const auto& e = this->Entries();
    return BinarySearchIndex(static_cast<int>(e.size()), [&](int i) {
      return Compare3(key, e[static_cast<size_t>(i)]->ItemKey());
    });
  }
};

// ---- members ----------------------------------------------------------------------------

// Ascending set of 32-bit integers without duplicates (codes, ids).
class TDataList_INT {
 public:
  int Count() const noexcept { return static_cast<int>(values_.size()); }
  // Throws std::out_of_range outside 0..Count-1.
  int32_t Items(int index) const;
  bool Contains(int32_t value) const;
  // The text's integer value (0 when it is no integer).
  bool Contains(std::string_view text) const;
  // Inserts at the sorted place unless present.
  void AddValue(int32_t value);
  void AddValues(std::span<const int32_t> values);
  void SaveToArray(std::vector<int32_t>& out) const { out = values_; }
  void Clear() noexcept { values_.clear(); }
  const std::vector<int32_t>& Values() const noexcept { return values_; }

 private:
  std::vector<int32_t> values_;
};

// News lists: records in ascending date-time order with unique ids. Update
// drops a record whose id is stored (linear test), else inserts it at the
// binary-search place of its date-time (in front of an equal one).
template <class R>
class TNewsList : public TDataList_MR<R, KeyOrder<F64At<54>>> {
 public:
  // Index of the record with that id, -1 when absent (linear).
  int IndexOfKey(int32_t id) const {
    const auto& e = this->Entries();
    for (size_t i = 0; i < e.size(); ++i) {
      if (e[i]->id == id) return static_cast<int>(i);
    }
    return -1;
  }
  // The stored record, or nullptr when the id was known and the record dropped.
  R* Update(const R& record) {
    if (IndexOfKey(record.id) >= 0) return nullptr;
    SearchResult s = this->Search(record);
    this->Insert(s.index, record);
    return this->Entries()[static_cast<size_t>(s.index)];
  }
  void UpdateArray(std::span<const R> records) {
    for (const R& r : records) Update(r);
  }
};
class TStockList_XWZX : public TNewsList<RStockInfos_XWZX> {};
class TStockList_STKZX : public TNewsList<RStockInfos_STKZX> {
 public:
  // Throws std::out_of_range on an empty list.
  RStockInfos_STKZX* Last() const { return Items(Count() - 1); }
};

class TStockList_SCRQ : public TDataList_MR<RStockDatas_SCRQ, KeyOrder<I32At<0>>> {
 public:
  using TDataList_MR::Find;
  bool Find(int32_t key, int& index) const;
  RStockDatas_SCRQ* FindRecord(int32_t key) const;
  // Clears, then appends every element in array order (no search).
  void LoadFromArray(std::span<const RStockDatas_SCRQ> records) {
    Clear();
    AddArray(records);
  }
};

class TStockList_DX_QS
    : public TDataList_MR<RDataRecords_DX_QS, KeyOrder<I32At<0>, I32At<4>>, OverwriteRule> {};

class TStockList_KPL : public TDataList_MR<RDataRecords_KPL_3> {
 public:
  void LoadFromArray(std::span<const RDataRecords_KPL_3> records) {
    Clear();
    AddArray(records);
  }
};

// Loaded in key order, then sorted for display (value descending, then code),
// after which Find no longer applies.
class TDataList_GPZT_CS
    : public TDataList_MR<RDataRecords_GPZT_CS, KeyOrder<I32At<0>>, OverwriteRule,
                          KeyOrder<Descending<I32At<4>>, I32At<0>>> {};

class TDataList_STK_FJXX_A
    : public TDataList_MR<RDataRecords_STK_FJXX_A, KeyOrder<I32At<0>, I32At<4>>, OverwriteRule> {};

class TDataList_STK_RX_B
    : public TDataList_MR<RDataRecord_STK_DAY, KeyOrder<I32At<0>, I32At<4>, I32At<12>>,
                          OverwriteRule> {};

class TDataList_STK_RX_A
    : public TDataList_MR<RDataRecords_STK_RX, KeyOrder<I32At<0>>, OverwriteRule> {
 public:
  int32_t StockCode = 0;
  double LastRequest = 0;  // date-time; 0 = never
  int32_t ItemKey() const noexcept { return StockCode; }
  void SetItemKey(int32_t key) noexcept { StockCode = key; }
};
class TItemList_STK_RX_A : public TItemList<TDataList_STK_RX_A> {};

class TDataList_JHJJ
    : public TDataList_MR<RDataRecords_JHJJ, KeyOrder<I32At<0>, I32At<4>>, OverwriteRule> {
 public:
  // The search by code and date: true and the index when found, else false
  // and the index that keeps the order.
  bool FindByCodeDate(int32_t code, int32_t date, int& index) const {
    RDataRecords_JHJJ key{};
    key.code = code;
    key.date = date;
    return Find(key, index);
  }
};

class TStockList_ZTB
    : public TDataList_MR<RDataRecords_ZTB, KeyOrder<I32At<0>, I32At<4>>, OverwriteRule> {};

// Price distribution: prices compare unsigned; equal prices add their volumes.
class TDataList_FJTJ : public TDataList_MR<RDataRecords_FJTJ, KeyOrder<U32At<0>>,
                                           AccumulateRule<I32At<4>, I32At<8>>> {};

class TDataList_HQ_FST : public TDataList_MR<RDataRecords_HQ_FST> {
 public:
  int32_t StockCode = 0;
  std::string CodeText;
  std::string Text2;
  bool Flag = false;
  int32_t Value = 0;
  // Stores the text and its integer value (0 when it is no integer).
  void SetCodeText(std::string_view text);
};

class TDataList_CQCX
    : public TDataList_MR<RDataRecords_CQCX, KeyOrder<I32At<0>, I32At<4>, I32At<12>>, OverwriteRule> {
 public:
  using TDataList_MR::LoadFromArray;
  // Clears, then updates with each element (duplicates in the array collapse).
  void LoadFromArray(std::span<const RDataRecords_CQCX> records) { TDataList_MR::LoadFromArray(records, true); }
};

class TDataList_MNSJ : public TDataList_MR<RDataRecords_MNSJ> {
 public:
  void LoadFromArray(std::span<const RDataRecords_MNSJ> records) {
    Clear();
    AddArray(records);
  }
  // Highest index whose double is not 0; -1 when none.
  int LastNonZero() const;
  // Sum of the int32 values of the records 0..LastNonZero (0 when none).
  int64_t SumToLastNonZero() const;
};

class TDataList_GPBK
    : public TDataList_MR<RDataRecord_GPBK, KeyOrder<MemberField<&RDataRecord_GPBK::code>>,
                          OverwriteRule> {
 public:
  using TDataList_MR::Find;
  bool Find(int32_t code, int& index) const;
};

class TDataList_GXHSJTB_XMCS : public TDataList_MR<RDataRecords_GXHSJTB_XMCS> {};

class TDataList_CLGPC_XX
    : public TDataList_MR<RDataRecords_CLGPC_XX, KeyOrder<I32At<0>>, OverwriteRule> {};

class TDataList_CLGPC_JZ
    : public TDataList_MR<RDataRecords_CLGPC_JZ, KeyOrder<I32At<0>>, OverwriteRule> {
 public:
  double LastRequest = 0;  // date-time; 0 = never
  int32_t StrategyId = 0;
  int32_t ItemKey() const noexcept { return StrategyId; }
  void SetItemKey(int32_t key) noexcept { StrategyId = key; }
};
class TItemList_CLGPC_JZ : public TItemList<TDataList_CLGPC_JZ> {};

// The integer value of a fixed text field of N characters (up to its first
// zero byte); 0 when it is no integer.
int32_t FixedTextToInt(const char* text, size_t n);

// Key field: the integer value of the 8 characters at Off.
template <size_t Off>
struct CodeTextAt {
  template <class R>
  static int32_t Get(const R& r) noexcept {
    static_assert(std::is_trivially_copyable_v<R> && Off + 8 <= sizeof(R));
    return FixedTextToInt(reinterpret_cast<const char*>(&r) + Off, 8);
  }
  template <class R>
  static int Compare(const R& a, const R& b) noexcept {
    return Compare3(Get(a), Get(b));
  }
};

class TDataList_CLGPC_CG
    : public TDataList_MR<RDataRecords_CLGPC_CG, KeyOrder<CodeTextAt<4>>, OverwriteRule> {
 public:
  double LastRequest = 0;
  int32_t StrategyId = 0;
  int32_t ItemKey() const noexcept { return StrategyId; }
  void SetItemKey(int32_t key) noexcept { StrategyId = key; }
};
class TItemList_CLGPC_CG : public TItemList<TDataList_CLGPC_CG> {};

class TDataList_CLGPC_JY
    : public TDataList_MR<RDataRecords_CLGPC_JY, KeyOrder<I32At<0>, I32At<4>, CodeTextAt<8>, U8At<26>>,
                          OverwriteRule> {
 public:
  double LastRequest = 0;
  int32_t StrategyId = 0;
  int32_t ItemKey() const noexcept { return StrategyId; }
  void SetItemKey(int32_t key) noexcept { StrategyId = key; }
};
class TItemList_CLGPC_JY : public TItemList<TDataList_CLGPC_JY> {};

class TDataList_CLGPC_JZ_B : public TDataList_MR<RDataRecords_CLGPC_JZ_B, KeyOrder<I32At<0>>> {
 public:
  using TDataList_MR::Find;
  bool Find(int32_t key, int& index) const;
};

class TDataList_KXBZ
    : public TDataList_MR<RDataRecords_KXBZ, KeyOrder<I32At<0>, U8At<4>>, OverwriteRule> {
 public:
  using TDataList_MR::Find;
  // By the int32 at 0 alone (any record of that code).
  bool Find(int32_t code, int& index) const;
  // Every record of the code, in list order.
  std::vector<RDataRecords_KXBZ> RecordsOf(int32_t code) const;
};

class TDataList_KXBZ_A
    : public TDataList_MR<RDataRecords_KXBZ_A, KeyOrder<I32At<0>, I32At<4>, U8At<8>>, OverwriteRule> {};

class TDataList_KXHX : public TDataList_MR<RDataRecords_KXHX> {};

class TDataList_TXXH
    : public TDataList_MR<RDataRecord_TXXH,
                          KeyOrder<MemberField<&RDataRecord_TXXH::date>, MemberField<&RDataRecord_TXXH::time>,
                                   MemberField<&RDataRecord_TXXH::signal_code>>,
                          OverwriteRule> {};

class TDataList_TXXH_A
    : public TDataList_MR<RDataRecords_TXXH_A, KeyOrder<I32At<0>, I32At<4>>, OverwriteRule> {};

class TDataList_TXXH_B : public TDataList_MR<RDataRecords_TXXH_B> {};

// Key: the flag byte, then the code text case-insensitively (ASCII).
struct NcqlOrder {
  int operator()(const RDataRecord_NCQL& key, const RDataRecord_NCQL& stored) const noexcept;
};
// The caller inserts at the index that Find gives.
class TDataList_NCQL : public TDataList_MR<RDataRecord_NCQL, NcqlOrder> {};

class TDataList_HLD : public TDataList_MR<RDataRecords_HLD> {};

class TDataList_ZQKJ : public TDataList_MR<RDataRecords_ZQKJ> {
 public:
  int32_t CurrentIndex = 0;
  // The record at CurrentIndex; nullptr when that index is outside 0..Count-1.
  RDataRecords_ZQKJ* Current() const {
    return this->IsValidIndex(CurrentIndex) ? Items(CurrentIndex) : nullptr;
  }
};

// Value histogram: the distinct values of a series, ascending, each with the
// index of its first occurrence and its number of occurrences.
class TDataList_ZWX_DLYSS_B : public TDataList_MR<RDataRecords_ZWX_DLYSS_B, KeyOrder<F64At<8>>> {
 public:
  void AddValue(int32_t index, double value);
};

}  // namespace qa
