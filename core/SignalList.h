// Record lists of signals and picks: the server's signal calculations, stock
// picks, alert lists and the DYWQ indicator system, on the record-list design
// of core/RecordList.h (heap copies owned by the list, a key order and a rule
// on equal keys per class). Here are the classes whose order depends on a
// mode or a signal type, whose records merge slot by slot, keep the newer
// record, or append texts.
//
// No locks: each list lives on its holder's thread (the GUI thread for every
// cache that holds one).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/RecordList.h"
#include "core/RecordTypes.h"

namespace qa {

// Credit and smart-pick signal lists: date (int32 at 11), code, two bytes;
// a record of equal key replaces the stored one unless its int32 at 6 is
// smaller.
template <class R>
class TSignalDateList
    : public TDataList_MR<R, KeyOrder<I32At<11>, I32At<0>, U8At<4>, U8At<5>>, KeepNewerRule<I32At<6>>> {
 public:
  // True when a record of that date is stored (binary search by the date).
  bool ContainsDate(int32_t date) const {
    return this->SearchWith([&](const R& r) { return Compare3(date, I32At<11>::Get(r)); }).found;
  }
  // Binary search by date, then stock code.
  bool FindDateCode(int32_t date, int32_t code, int& index) const {
    SearchResult s = this->SearchWith([&](const R& r) {
      if (int c = Compare3(date, I32At<11>::Get(r))) return c;
      return Compare3(code, I32At<0>::Get(r));
    });
    index = s.index;
    return s.found;
  }
};
class TStockList_XYJG : public TSignalDateList<RDataRecords_XYJG> {};
class TStockList_ZNM : public TSignalDateList<RDataRecords_ZNM> {};

class TStockList_XYJG_SY
    : public TDataList_MR<RDataRecords_XYJG_SY, KeyOrder<I32At<7>, I32At<0>, U8At<4>, U8At<5>>,
                          KeepNewerRule<I32At<11>>> {};

// Life/death signals: one 98-byte record per date and stock code, whose 15
// slots are filled by single signal elements, each slot keeping its newer
// signal.
class TStockList_SSXH_B : public TDataList_MR<RDataRecords_SSXH_B, KeyOrder<I32At<0>, I32At<4>>> {
 public:
  // Merges the element into the record of (date, its code): a new record
  // when none is stored; otherwise the slot is written unless the element's
  // time is smaller than the slot's. A slot number above 14 has no room in
  // the record: the element is dropped and logged, and false is returned.
  bool UpdateSignal(int32_t date, const RDataRecords_SSXH& signal);
  bool ContainsDate(int32_t date) const;
  // The records of a date, in list order.
  std::vector<RDataRecords_SSXH_B> RecordsOf(int32_t date) const;
  // Deletes every record of the date.
  void DeleteDate(int32_t date);
};

class TStockList_SSXH_PLTJ : public TDataList_MR<RDataRecord_SSXH_PLTJ> {};

class TStockList_PZYG
    : public TDataList_MR<RDataRecords_PZYG, KeyOrder<U8At<0>, U16At<1>, I32At<5>>, OverwriteRule> {
 public:
  using TDataList_MR::LoadFromArray;
  // Clears, then updates with each element.
  void LoadFromArray(std::span<const RDataRecords_PZYG> records) { TDataList_MR::LoadFromArray(records, true); }
};

class TStockList_PZYG_A
    : public TDataList_MR<RDataRecord_PZYG_A, KeyOrder<MemberField<&RDataRecord_PZYG_A::code>>, OverwriteRule> {
 public:
  using TDataList_MR::Find;
  bool Find(int32_t code, int& index) const;
  // Stores a deep copy of the array as the code's records (overwrite or insert).
  void SetRecords(int32_t code, std::span<const RDataRecords_PZYG> records);
};

class TStockList_PZYG_B
    : public TDataList_MR<RDataRecords_PZYG_B, KeyOrder<I32At<0>, I32At<4>>, OverwriteRule> {};

class TStockList_SZXM
    : public TDataList_MR<RDataRecord_SZXM_A, KeyOrder<MemberField<&RDataRecord_SZXM_A::key>>, OverwriteRule> {};

// Market radar key: mode 0 by date-time, kind and code; other modes by kind
// and code.
struct ScldOrder {
  uint8_t mode = 0;
  int operator()(const RDataRecords_SCLD& key, const RDataRecords_SCLD& stored) const noexcept {
    return mode == 0 ? KeyOrder<F64At<0>, U8At<8>, I32At<9>>{}(key, stored)
                     : KeyOrder<U8At<8>, I32At<9>>{}(key, stored);
  }
};
// Keeps the stored record when its date-time is greater than the new one's.
class TStockList_SCLD : public TDataList_MR<RDataRecords_SCLD, ScldOrder, KeepNewerRule<F64At<0>>> {
 public:
  // Set by the holder before the list is filled.
  uint8_t KeyMode() const noexcept { return order().mode; }
  void SetKeyMode(uint8_t mode) noexcept { order().mode = mode; }
};

// Ranking of a statistics dialog: sorted by the single at 4, descending;
// never searched.
class TDataList_GPPX
    : public TDataList_MR<RDataRecords_GPPX, NoKeyOrder, NoUpdateRule, KeyOrder<Descending<F32At<4>>>> {};

class TDataList_TGHD
    : public TDataList_MR<RDataRecords_TGHD, KeyOrder<I32At<0>, I32At<4>>, OverwriteRule> {
 public:
  // By the int32 at 0 alone: the first record of that value.
  bool FindFirst(int32_t value, int& index) const;
  int CountOf(int32_t value) const;
  std::vector<RDataRecords_TGHD> RecordsOf(int32_t value) const;
};

class TDataList_TS
    : public TDataList_MR<RDataRecords_TS, KeyOrder<I32At<0>, I32At<4>, U8At<8>>, OverwriteRule> {
 public:
  // By the int32 at 0 alone: the first record of that value.
  bool FindFirst(int32_t key1, int& index) const;
  // By the int32 at 0 and at 4: the first record of that pair.
  bool FindPair(int32_t key1, int32_t key2, int& index) const;
};

class TDataList_GJXF : public TDataList_MR<RDataRecords_GJXF, KeyOrder<I32At<0>>, OverwriteRule> {
 public:
  // True when a record with the key was found and deleted.
  bool DeleteKey(int32_t key);
};

class TStockList_JSZT : public TDataList_MR<RDataRecords_JSZT> {
 public:
  // Mode 0: by the byte at 0; mode 1: by the byte at 0 and the int32 at 4;
  // any other mode: false with index Count.
  bool Find(const RDataRecords_JSZT& key, int& index, int mode) const;
};

// Signal labels, unsorted, in collection order.
class TDataList_JGXH : public TDataList_MR<RDataRecord_JGXH> {
 public:
  // First record with equal group, signal and kind; -1 when none.
  int IndexOf(const RDataRecord_JGXH& record) const;
  bool ContainsGroup(std::string_view group) const;
  // Kind 0: true. Else true when a record of that kind exists.
  bool HasKind(uint8_t kind) const;
  // Kind 0: Count. Else the number of records of that kind.
  int CountKind(uint8_t kind) const;
};

class TDataList_DJGZ : public TDataList_MR<RDataRecords_DJGZ, KeyOrder<I32At<0>>, AccumulateRule<I32At<4>>> {};

class TStockList_KDJ2_JZTJ
    : public TDataList_MR<RDataRecords_KDJ2_JZTJ, KeyOrder<I32At<0>>, OverwriteRule> {};

// Position of a period code in the display order of periods (9, 4, 5, 6, 7,
// 8, 12, 10, 11, 0, 1, 2, 13, 14, 3); -1 for any other code.
int PeriodDisplayIndex(uint8_t period);

// Alert key: time, code, text case-insensitively, period by display order,
// and the day count only when the searched record's period is custom (3).
struct ZxgldOrder {
  int operator()(const RDataRecord_ZXGLD& key, const RDataRecord_ZXGLD& stored) const noexcept;
};
class TStockList_ZXGLD : public TDataList_MR<RDataRecord_ZXGLD, ZxgldOrder, SkipRule> {
 public:
  // Inserts at the sorted place unless the key is stored; true when inserted.
  bool AddUnique(const RDataRecord_ZXGLD& record);
  // Linear: a stored record with the same code, byte-equal text, the same
  // period (and day count for period 3), and the same time unless the given
  // time is below 1.
  bool Contains(const RDataRecord_ZXGLD& record) const;
};

class TDataList_GPSSJG_A
    : public TDataList_MR<RDataRecord_GPSSJG_A,
                          KeyOrder<MemberField<&RDataRecord_GPSSJG_A::kind>, MemberField<&RDataRecord_GPSSJG_A::value>>,
                          OverwriteRule> {};
class TDataList_ZXSS : public TDataList_GPSSJG_A {
 public:
  int32_t Key = 0;
  int32_t ItemKey() const noexcept { return Key; }
  void SetItemKey(int32_t key) noexcept { Key = key; }
};
class TItemList_ZXSS : public TItemList<TDataList_ZXSS> {};

class TDataList_ZWX_XG_A
    : public TDataList_MR<RDataRecords_ZWX_XG_A, KeyOrder<I32At<0>, U8At<4>, U8At<5>>, OverwriteRule> {
 public:
  using TDataList_MR::LoadFromArray;
  // Clears, then updates with each element.
  void LoadFromArray(std::span<const RDataRecords_ZWX_XG_A> records) { TDataList_MR::LoadFromArray(records, true); }
};

// On an equal key the new text is appended after a comma.
struct AppendTextRule {
  void operator()(RDataRecord_ZWX_XG_A_XS& stored, const RDataRecord_ZWX_XG_A_XS& in) const {
    stored.text.reserve(stored.text.size() + 1 + in.text.size());
    stored.text += ',';
    stored.text += in.text;
  }
};
class TDataList_ZWX_XG_A_XS
    : public TDataList_MR<RDataRecord_ZWX_XG_A_XS, KeyOrder<MemberField<&RDataRecord_ZWX_XG_A_XS::key>>,
                          AppendTextRule> {};

class TDataList_ZWX_SSJG : public TDataList_MR<RDataRecords_ZWX_SSJG> {};

// DYWQ signal key, chosen by the list's signal type: date, (time for stSS4),
// code, period, day count, (sign and value for stHNT).
struct DywqZbOrder {
  uint8_t signal_type = 0;
  int operator()(const RDataRecord_DYWQ_ZB& key, const RDataRecord_DYWQ_ZB& stored) const noexcept;
};
class TStockList_DYWQ_ZB
    : public TDataList_MR<RDataRecord_DYWQ_ZB, DywqZbOrder, KeepNewerRule<MemberField<&RDataRecord_DYWQ_ZB::ReportTime>>> {
 public:
  // Set by the data manager when it makes the list, before it is filled.
  uint8_t SignalType() const noexcept { return order().signal_type; }
  void SetSignalType(uint8_t type) noexcept { order().signal_type = type; }
};

// The orders of DYWQ signal items (key first; -1, 0, 1).
// By ReportDate alone.
int CompareDywqDate(const RDataRecord_DYWQ_ZB_A& key, const RDataRecord_DYWQ_ZB_A& r) noexcept;
// By ReportDate; on equal dates 0 when the key's time is 0 or less (a key
// time of 0 matches every time of the date), else by ReportTime.
int CompareDywqDateTime(const RDataRecord_DYWQ_ZB_A& key, const RDataRecord_DYWQ_ZB_A& r) noexcept;
// By SignalSign, SignalType, SignalValue, DateType, DateDays.
int CompareDywqSignalKey(const RDataRecord_DYWQ_ZB_A& key, const RDataRecord_DYWQ_ZB_A& r) noexcept;
// CompareDywqDateTime, then CompareDywqSignalKey.
int CompareDywqFullKey(const RDataRecord_DYWQ_ZB_A& key, const RDataRecord_DYWQ_ZB_A& r) noexcept;

// How a DYWQ item list is keyed: several items a date (full key), one item
// a date (day-or-longer periods), or one item a date and time (minutes).
enum class TDywqKeyMode : uint8_t { kFull, kDate, kDateTime };
// Day, week, month, custom days, quarter and year.
bool IsDywqDayOrLongerPeriod(uint8_t date_type) noexcept;
TDywqKeyMode DywqKeyMode(bool multi_record, uint8_t date_type) noexcept;
int CompareDywqByMode(TDywqKeyMode mode, const RDataRecord_DYWQ_ZB_A& key, const RDataRecord_DYWQ_ZB_A& r) noexcept;

class TDataList_DYWQ_ZB_A;

// An attribute of the list that decides its key mode: assigning a new value
// to a non-empty list sorts the list again under the new mode, so that the
// binary searches of the merge keep finding what the list holds. Reads like
// the plain value.
template <class T>
class TDywqKeyAttr {
 public:
  TDywqKeyAttr(TDataList_DYWQ_ZB_A& owner, T value) : owner_(owner), value_(value) {}
  TDywqKeyAttr(const TDywqKeyAttr&) = delete;
  TDywqKeyAttr& operator=(const TDywqKeyAttr& other) { return *this = other.value_; }
  TDywqKeyAttr& operator=(T value);
  operator T() const noexcept { return value_; }
  T Get() const noexcept { return value_; }

 private:
  TDataList_DYWQ_ZB_A& owner_;
  T value_;
};

// Its users search it and choose insert places. The attributes say whose
// items it holds: the stock, the period (code and custom day count), the
// signal type, and whether one date may hold several items (set for lists
// of every period of a stock and for signal types with several items a day).
// The multi-record flag and the period code give the key mode (DywqKeyMode);
// changing either keeps the items sorted under the mode in force.
class TDataList_DYWQ_ZB_A : public TDataList_MR<RDataRecord_DYWQ_ZB_A> {
 public:
  uint8_t SignalType = 1;
  TDywqKeyAttr<uint8_t> DateType{*this, 0};
  int32_t DateDays = 0;
  int32_t StockCode = 0;
  TDywqKeyAttr<bool> MultiRecord{*this, false};

  TDywqKeyMode KeyMode() const noexcept { return DywqKeyMode(MultiRecord.Get(), DateType.Get()); }
  // Sorts the items (stable) under the key mode in force.
  void SortByKeyMode();
};

template <class T>
TDywqKeyAttr<T>& TDywqKeyAttr<T>::operator=(T value) {
  if (value == value_) return *this;
  const TDywqKeyMode before = owner_.KeyMode();
  value_ = value;
  if (owner_.Count() > 1 && owner_.KeyMode() != before) owner_.SortByKeyMode();
  return *this;
}

class TDataList_DYWQ_ZB_C : public TDataList_MR<RDataRecords_DYWQ_ZB_C> {};

class TDataList_DYWQ_ZQTS_B
    : public TDataList_MR<RDataRecord_DYWQ_ZQTS_B, KeyOrder<MemberField<&RDataRecord_DYWQ_ZQTS_B::key>>,
                          OverwriteRule> {
 public:
  uint8_t SignalType = 0;
  int32_t StockCode = 0;  // whose hints the list holds; users empty the list when it changes
};

class TDataList_DYWQ_XX
    : public TDataList_MR<RDataRecords_DYWQ_XX, KeyOrder<U8At<0>, U16At<1>>, OverwriteRule> {};

class TDataList_DYWQ_GDDRQ
    : public TDataList_MR<RDataRecords_DYWQ_GDDRQ, KeyOrder<I32At<0>>, OverwriteRule> {};

class TDataList_ZXRQ : public TDataList_MR<RDataRecords_ZXRQ, KeyOrder<I32At<0>>, OverwriteRule> {};

}  // namespace qa
