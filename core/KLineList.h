// K-line record lists: the history records of one kind (code and date first)
// in ascending order of code and date, each (code, date) once; a new record
// replaces the stored one of the same day. Used to merge downloaded history
// into a per-stock file and, grouped in an item list per stock code, to split
// a whole-market date file into per-stock files.
//
// The lists live inside one merge or grouping operation; no locks.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/ListBase.h"
#include "core/RecordList.h"
#include "core/StockType.h"

namespace qa {

// Base of the seven kind lists: the stock code whose records a list holds
// (0 when the list serves one file and nothing reads it).
class TDataList_STK_K {
 public:
  TDataList_STK_K() = default;
  TDataList_STK_K(const TDataList_STK_K&) = delete;
  TDataList_STK_K& operator=(const TDataList_STK_K&) = delete;
  virtual ~TDataList_STK_K() = default;

  virtual int RecordCount() const = 0;
  virtual void ClearRecords() = 0;

  int32_t Code = 0;
};

using KLineOrder = KeyOrder<I32At<0>, I32At<4>>;

// A kind list over history record R.
template <class R>
class TKLineList : public TDataList_STK_K, public TDataList_MR<R, KLineOrder, OverwriteRule> {
 public:
  int RecordCount() const override { return this->Count(); }
  void ClearRecords() override { this->Clear(); }
};

class TDataList_STK_ORG_K : public TKLineList<RDataRecords_STK_ORG_K> {};
class TDataList_STK_ZX_K : public TKLineList<RDataRecords_STK_ZX_K> {};
class TDataList_STK_DX_K : public TKLineList<RDataRecords_STK_DX_K> {};
class TDataList_STK_RSI_K : public TKLineList<RDataRecords_STK_RSI_K> {};
class TDataList_STK_LEVEL_K : public TKLineList<RDataRecords_STK_LEVEL_K> {};
class TDataList_STK_BS_K : public TKLineList<RDataRecords_STK_BS_K> {};
class TDataList_STK_DYWQ_GDD_K : public TKLineList<RDataRecords_STK_DYWQ_GDD_K> {};

// Base of the seven item lists: an owning list of kind lists in ascending
// order of their codes, at most one per code.
class TItemList_STK_K : public TCustomItemList<TDataList_STK_K> {
 public:
  // The list of `code`: found by binary search, or a new list of kind L with
  // its code set, inserted at its sorted place. nullptr when the list found
  // for the code is of another kind than L.
  template <class L>
  L* GetOrAdd(int32_t code) {
    SearchResult s = Search(code);
    if (s.found) return dynamic_cast<L*>(Items(s.index));
    auto list = std::make_unique<L>();
    list->Code = code;
    L* p = list.get();
    Insert(s.index, std::unique_ptr<TDataList_STK_K>(std::move(list)));
    return p;
  }
  // The list of `code`, or nullptr.
  TDataList_STK_K* Find(int32_t code) const {
    SearchResult s = Search(code);
    return s.found ? Items(s.index) : nullptr;
  }

 private:
  SearchResult Search(int32_t code) const;
};

// The item list of kind list L.
template <class L>
class TKLineItemList : public TItemList_STK_K {
 public:
  using Kind = L;
  // Throws std::out_of_range outside 0..Count-1.
  L* Items(int index) const { return static_cast<L*>(TItemList_STK_K::Items(index)); }
  L* GetOrAdd(int32_t code) { return TItemList_STK_K::GetOrAdd<L>(code); }
  // Grouping: the record goes into the list of its code, there by Update.
  void AddRecord(const typename L::Record& record) { GetOrAdd(record.code)->Update(record); }
  void AddRecords(std::span<const typename L::Record> records) {
    for (const auto& r : records) AddRecord(r);
  }
};

class TItemList_STK_ORG_K : public TKLineItemList<TDataList_STK_ORG_K> {};
class TItemList_STK_ZX_K : public TKLineItemList<TDataList_STK_ZX_K> {};
class TItemList_STK_DX_K : public TKLineItemList<TDataList_STK_DX_K> {};
class TItemList_STK_RSI_K : public TKLineItemList<TDataList_STK_RSI_K> {};
class TItemList_STK_LEVEL_K : public TKLineItemList<TDataList_STK_LEVEL_K> {};
class TItemList_STK_BS_K : public TKLineItemList<TDataList_STK_BS_K> {};
class TItemList_STK_DYWQ_GDD_K : public TKLineItemList<TDataList_STK_DYWQ_GDD_K> {};

// The merge rule of history records: every (code, date) of either input
// once, ascending; the new record wins over the old one, and of two new
// records of one (code, date) the later. Old data already in order cost one
// append per record.
template <class L>
void MergeKLineRecords(std::span<const typename L::Record> old_records,
                       std::span<const typename L::Record> new_records,
                       std::vector<typename L::Record>& out) {
  L list;
  list.LoadFromArray(old_records, true);
  list.LoadFromArray(new_records, false);
  list.SaveToArray(out);
}

}  // namespace qa
