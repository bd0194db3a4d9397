/*
 * Converts fixed-size stock records between stored bytes and structs, and turns single bars into
 * fuller records. Each record type has one Layout naming its fields in stored order; DecodeRecord
 * and EncodeRecord walk that list, while ReadField and WriteField pick the form of each field from
 * its type. Decoding takes the whole record from the reader before it touches a field, so short
 * input changes nothing. A separate table describes sections inside the day record. A new record
 * needs its Layout and the two one-line members that call the templates.
 */
#include "core/StockType.h"

#include <cstring>
#include <span>

#include <type_traits>
#include "platform/Coding.h"

namespace qa {
namespace {

// Takes the whole record from the reader or nothing: on short input the
// reader is failed (the Skip fails) and the caller leaves its record as is.
bool TakeRecord(ByteReader& r, size_t size, const uint8_t*& p) {
  std::span<const uint8_t> s;
  if (!r.GetSpan(size, s)) return false;
  p = s.data();
  return true;
}

// Field cursor over a record already known to be complete.
class FieldReader {
 public:
  // No bounds are tested here: TakeRecord has supplied kSize bytes, and the static_assert in
  // DecodeRecord makes the field list add up to exactly that many.
  explicit FieldReader(const uint8_t* p) : p_(p) {}
  int32_t I32() { int32_t v = DecodeInt32(p_); p_ += 4; return v; }
  int64_t I64() { int64_t v = DecodeInt64(p_); p_ += 8; return v; }
  double F64() { double v = DecodeDouble(p_); p_ += 8; return v; }
  uint8_t U8() { return *p_++; }
  void Bytes(void* dst, size_t n) { std::memcpy(dst, p_, n); p_ += n; }
  void I32s(int32_t* dst, size_t n) { for (size_t i = 0; i < n; ++i) dst[i] = I32(); }
 private:
  const uint8_t* p_;
};

// Every record's stored layout is one list of its fields in stored order.
// The same list drives reading and writing, so the two directions cannot
// drift apart, and its byte total is checked against the record's kSize.
template <auto... Fields>
struct FieldList {};

// Declared but not defined, so using a record type without a field list stops the build.
template <class T>
struct Layout;  // : FieldList<&T::first, ...>, one per record below

// Picks the stored form from the field's type. double is tested first because it has the same 8
// bytes as int64_t. Single-byte types are cast. 4-byte types pass through int32_t by value, so a
// float would be converted as a number and must not be listed. A 2-byte type reaches the
// static_assert and stops the build.
template <class V>
V ReadScalar(FieldReader& f) {
  if constexpr (std::is_same_v<V, double>) {
    return f.F64();
  } else if constexpr (sizeof(V) == 1) {
    return static_cast<V>(f.U8());
  } else if constexpr (sizeof(V) == 4) {
    return f.I32();
  } else {
    static_assert(std::is_same_v<V, int64_t>);
    return f.I64();
  }
}

template <class V>
void WriteScalar(ByteWriter& w, V v) {
  if constexpr (std::is_same_v<V, double>) {
    w.PutDouble(v);
  } else if constexpr (sizeof(V) == 1) {
    w.PutU8(static_cast<uint8_t>(v));
  } else if constexpr (sizeof(V) == 4) {
    w.PutI32(v);
  } else {
    static_assert(std::is_same_v<V, int64_t>);
    w.PutI64(v);
  }
}

template <class T>
void ReadRecordFields(FieldReader& f, T& rec);
template <class T>
void WriteRecordFields(ByteWriter& w, const T& rec);

// Scalars are moved with memcpy: an int64 field of a packed record may sit at
// an address its type does not allow. The packed records hold neither
// arrays nor sections, so the other branches only meet aligned fields.
template <class V>
void StoreField(V* field, V v) {
  std::memcpy(static_cast<void*>(field), &v, sizeof v);
}

template <class V>
V LoadField(const V* field) {
  V v;
  std::memcpy(&v, static_cast<const void*>(field), sizeof v);
  return v;
}

// Byte arrays are copied whole, as they have no byte order; other arrays go element by element
// through ReadScalar. A section such as Day::base is a class, so its own Layout is walked in
// place, from prev_close, open and close on to amount, before the day record's next field is read.
template <class T, class V>
void ReadField(FieldReader& f, T& rec, V T::*m) {
  if constexpr (std::is_array_v<V>) {
    using E = std::remove_extent_t<V>;
    if constexpr (sizeof(E) == 1) {
      f.Bytes(rec.*m, sizeof(V));
    } else {
      for (E& v : rec.*m) v = ReadScalar<E>(f);
    }
  } else if constexpr (std::is_class_v<V>) {
    ReadRecordFields(f, rec.*m);
  } else {
    StoreField(&(rec.*m), ReadScalar<V>(f));
  }
}

// Has the same branches in the same order as ReadField; a new kind of field needs a branch in
// both, or written bytes would not read back.
template <class T, class V>
void WriteField(ByteWriter& w, const T& rec, V T::*m) {
  if constexpr (std::is_array_v<V>) {
    using E = std::remove_extent_t<V>;
    if constexpr (sizeof(E) == 1) {
      w.PutBytes(rec.*m, sizeof(V));
    } else {
      for (E v : rec.*m) WriteScalar(w, v);
    }
  } else if constexpr (std::is_class_v<V>) {
    WriteRecordFields(w, rec.*m);
  } else {
    WriteScalar(w, LoadField(&(rec.*m)));
  }
}

// The pointer only lets the compiler deduce V; no object is read. A section counts by its sizeof,
// so its own list has to cover every byte of it, or the cursor and the total would disagree.
template <class T, class V>
constexpr size_t FieldSize(V T::*) {
  return sizeof(V);
}

// A Layout converts to its FieldList base, from which the compiler deduces M. The comma fold runs
// left to right, and that order matches each value to its stored place.
template <class T, auto... M>
void ReadList(FieldReader& f, T& rec, FieldList<M...>) {
  (ReadField(f, rec, M), ...);
}

template <class T, auto... M>
void WriteList(ByteWriter& w, const T& rec, FieldList<M...>) {
  (WriteField(w, rec, M), ...);
}

template <auto... M>
constexpr size_t StoredSize(FieldList<M...>) {
  return (FieldSize(M) + ...);
}

template <class T>
void ReadRecordFields(FieldReader& f, T& rec) {
  ReadList(f, rec, Layout<T>{});
}

template <class T>
void WriteRecordFields(ByteWriter& w, const T& rec) {
  WriteList(w, rec, Layout<T>{});
}

template <class T>
bool DecodeRecord(ByteReader& r, T& rec) {
  // Compares totals only. A field left out fails the build, but two fields of equal size listed in
  // the wrong order pass, so the order needs care when a list is edited.
  static_assert(StoredSize(Layout<T>{}) == T::kSize, "field list does not cover the record");
  const uint8_t* p;
  // The only way to fail. It comes before the first store, so on false rec keeps its earlier
  // values.
  if (!TakeRecord(r, T::kSize, p)) return false;
  FieldReader f(p);
  ReadRecordFields(f, rec);
  return true;
}

template <class T>
void EncodeRecord(ByteWriter& w, const T& rec) {
  WriteRecordFields(w, rec);
}

using Day = RDataRecord_STK_DAY;
using Base = RBaseSection;
using Bzt = RBztSlot;
using OrgK = RDataRecords_STK_ORG_K;
using SixK = RSixValueRecord;
using RsiK = RDataRecords_STK_RSI_K;
using GddK = RDataRecords_STK_DYWQ_GDD_K;
using BsK = RDataRecords_STK_BS_K;
using BztE = RStockDatas_BZT;
using RzrqE = RStockDatas_RZRQ;
using Kpl = RDataRecords_KPL;
using FjxxA = RDataRecords_STK_FJXX_A;
using RxWj = RDataRecords_STK_RX_WJ;
using MinStk = RDataRecords_MIN_STK;
using F10 = RDatarecords_F10;
using Cqcx = RDataRecords_CQCX;
using Hld = RDataRecords_HLD;
using Xmcs = RDataRecords_GXHSJTB_XMCS;

// close stands before high and low here, whereas RxWj and MinStk keep it after them.
template <>
struct Layout<Base> : FieldList<&Base::prev_close, &Base::open, &Base::close, &Base::high, &Base::low,
                                &Base::carried, &Base::volume, &Base::amount> {};
// Reserved fields are listed like the others, so their bytes survive a read and write and the
// fields after them keep their places.
template <>
struct Layout<Bzt> : FieldList<&Bzt::value, &Bzt::first_mark, &Bzt::second_mark, &Bzt::reserved> {};
// The offsets in kSections must match this list: moving a field here without its kDayOffset
// constant would point users of the table at other bytes.
template <>
struct Layout<Day>
    : FieldList<&Day::code, &Day::key_date, &Day::date, &Day::time, &Day::base, &Day::zx, &Day::dx,
                &Day::fy_status, &Day::fy_level, &Day::reserved1, &Day::level, &Day::gdd_day,
                &Day::gdd_week, &Day::gdd_month, &Day::zjlx, &Day::bzt_day, &Day::bzt_week,
                &Day::bzt_month, &Day::rzrq, &Day::kpl, &Day::source, &Day::reserved2,
                &Day::dywq_value, &Day::reserved3, &Day::kdj, &Day::macd, &Day::calc_work,
                &Day::after_hours_volume, &Day::after_hours_amount> {};
template <>
struct Layout<OrgK> : FieldList<&OrgK::code, &OrgK::date, &OrgK::base> {};
template <>
struct Layout<SixK> : FieldList<&SixK::code, &SixK::date, &SixK::values> {};
template <>
struct Layout<RsiK>
    : FieldList<&RsiK::code, &RsiK::date, &RsiK::status, &RsiK::level, &RsiK::reserved> {};
template <>
struct Layout<GddK> : FieldList<&GddK::code, &GddK::date, &GddK::values> {};
template <>
struct Layout<BsK> : FieldList<&BsK::code, &BsK::date, &BsK::values> {};
// Unlike the slot in the day record, value comes last here. The record holds no stock code, so the
// caller has to keep track of whose it is.
template <>
struct Layout<BztE> : FieldList<&BztE::date, &BztE::mark, &BztE::reserved, &BztE::value> {};
template <>
struct Layout<RzrqE> : FieldList<&RzrqE::date, &RzrqE::values> {};
template <>
struct Layout<Kpl> : FieldList<&Kpl::code, &Kpl::date, &Kpl::data> {};
template <>
struct Layout<FjxxA> : FieldList<&FjxxA::code, &FjxxA::date, &FjxxA::time, &FjxxA::reserved,
                                 &FjxxA::volume, &FjxxA::amount> {};
template <>
struct Layout<RxWj> : FieldList<&RxWj::date, &RxWj::open, &RxWj::high, &RxWj::low, &RxWj::close,
                                &RxWj::volume, &RxWj::amount, &RxWj::prev_close> {};
template <>
struct Layout<MinStk>
    : FieldList<&MinStk::date, &MinStk::time, &MinStk::prev_close, &MinStk::open, &MinStk::high,
                &MinStk::low, &MinStk::close, &MinStk::volume, &MinStk::amount> {};
template <>
struct Layout<F10> : FieldList<&F10::code, &F10::basic> {};
template <>
struct Layout<Cqcx> : FieldList<&Cqcx::code, &Cqcx::date, &Cqcx::close, &Cqcx::next_date,
                                &Cqcx::next_prev_close> {};
template <>
struct Layout<Hld> : FieldList<&Hld::report_date, &Hld::value1, &Hld::value2, &Hld::value3> {};
template <>
struct Layout<Xmcs> : FieldList<&Xmcs::section, &Xmcs::key, &Xmcs::value> {};

// One row per section: kind, offset, size, source flag, changed flag. The bzt, rzrq and kpl rows
// have kNoChangedFlag, so a caller must allow for a section without a changed flag.
constexpr TDaySection kSections[] = {
    {day_kind::kRx, kDayOffsetBase, kBaseSectionSize, kSrcBase, kChangedBase},
    {day_kind::kZx, kDayOffsetZx, kZxSectionSize, kSrcZx, kChangedZx},
    {day_kind::kDx, kDayOffsetDx, kDxSectionSize, kSrcDx, kChangedDx},
    {day_kind::kFy, kDayOffsetFy, kFySectionSize, kSrcFy, kChangedFy},
    {day_kind::kYjjb, kDayOffsetLevel, kLevelSectionSize, kSrcLevel, kChangedLevel},
    {day_kind::kGddd, kDayOffsetGddDay, kGddSectionSize, kSrcGddDay, kChangedGddDay},
    {day_kind::kGddw, kDayOffsetGddWeek, kGddSectionSize, kSrcGddWeek, kChangedGddWeek},
    {day_kind::kGddm, kDayOffsetGddMonth, kGddSectionSize, kSrcGddMonth, kChangedGddMonth},
    {day_kind::kZjlx, kDayOffsetZjlx, kZjlxSectionSize, kSrcZjlx, kChangedZjlx},
    {day_kind::kBztd, kDayOffsetBztDay, kBztSlotSize, kSrcBztDay, kNoChangedFlag},
    {day_kind::kBztw, kDayOffsetBztWeek, kBztSlotSize, kSrcBztWeek, kNoChangedFlag},
    {day_kind::kBztm, kDayOffsetBztMonth, kBztSlotSize, kSrcBztMonth, kNoChangedFlag},
    {day_kind::kRzrq, kDayOffsetRzrq, kRzrqSectionSize, kSrcRzrq, kNoChangedFlag},
    {day_kind::kKpl, kDayOffsetKpl, kKplSectionSize, kSrcKpl, kNoChangedFlag},
};

}  // namespace

// Searches the 14 rows in turn. The pointer leads into a constant table, stays valid for the whole
// run and is not to be freed. A kind without a row gives nullptr, which the caller has to test.
const TDaySection* DaySectionOfKind(int kind) {
  for (const TDaySection& s : kSections) {
    if (s.kind == kind) return &s;
  }
  return nullptr;
}

// These members are defined here because the Layouts are visible only in this file. The answer is
// false when the reader cannot supply kSize bytes.
bool RDataRecord_STK_DAY::DecodeFrom(ByteReader& r) { return DecodeRecord(r, *this); }
void RDataRecord_STK_DAY::EncodeTo(ByteWriter& w) const { EncodeRecord(w, *this); }

// ---- History records ----

bool RDataRecords_STK_ORG_K::DecodeFrom(ByteReader& r) { return DecodeRecord(r, *this); }
void RDataRecords_STK_ORG_K::EncodeTo(ByteWriter& w) const { EncodeRecord(w, *this); }

bool RSixValueRecord::DecodeFrom(ByteReader& r) { return DecodeRecord(r, *this); }
void RSixValueRecord::EncodeTo(ByteWriter& w) const { EncodeRecord(w, *this); }

bool RDataRecords_STK_RSI_K::DecodeFrom(ByteReader& r) { return DecodeRecord(r, *this); }
void RDataRecords_STK_RSI_K::EncodeTo(ByteWriter& w) const { EncodeRecord(w, *this); }

bool RDataRecords_STK_DYWQ_GDD_K::DecodeFrom(ByteReader& r) { return DecodeRecord(r, *this); }
void RDataRecords_STK_DYWQ_GDD_K::EncodeTo(ByteWriter& w) const { EncodeRecord(w, *this); }

bool RDataRecords_STK_BS_K::DecodeFrom(ByteReader& r) { return DecodeRecord(r, *this); }
void RDataRecords_STK_BS_K::EncodeTo(ByteWriter& w) const { EncodeRecord(w, *this); }

// ---- Further records ----

bool RStockDatas_BZT::DecodeFrom(ByteReader& r) { return DecodeRecord(r, *this); }
void RStockDatas_BZT::EncodeTo(ByteWriter& w) const { EncodeRecord(w, *this); }

bool RStockDatas_RZRQ::DecodeFrom(ByteReader& r) { return DecodeRecord(r, *this); }
void RStockDatas_RZRQ::EncodeTo(ByteWriter& w) const { EncodeRecord(w, *this); }

bool RDataRecords_KPL::DecodeFrom(ByteReader& r) { return DecodeRecord(r, *this); }
void RDataRecords_KPL::EncodeTo(ByteWriter& w) const { EncodeRecord(w, *this); }

bool RDataRecords_STK_FJXX_A::DecodeFrom(ByteReader& r) { return DecodeRecord(r, *this); }
void RDataRecords_STK_FJXX_A::EncodeTo(ByteWriter& w) const { EncodeRecord(w, *this); }

bool RDataRecords_STK_RX_WJ::DecodeFrom(ByteReader& r) { return DecodeRecord(r, *this); }
void RDataRecords_STK_RX_WJ::EncodeTo(ByteWriter& w) const { EncodeRecord(w, *this); }

bool RDataRecords_MIN_STK::DecodeFrom(ByteReader& r) { return DecodeRecord(r, *this); }
void RDataRecords_MIN_STK::EncodeTo(ByteWriter& w) const { EncodeRecord(w, *this); }

// ---- Other families ----

bool RDatarecords_F10::DecodeFrom(ByteReader& r) { return DecodeRecord(r, *this); }
void RDatarecords_F10::EncodeTo(ByteWriter& w) const { EncodeRecord(w, *this); }

bool RDataRecords_CQCX::DecodeFrom(ByteReader& r) { return DecodeRecord(r, *this); }
void RDataRecords_CQCX::EncodeTo(ByteWriter& w) const { EncodeRecord(w, *this); }

bool RDataRecords_HLD::DecodeFrom(ByteReader& r) { return DecodeRecord(r, *this); }
void RDataRecords_HLD::EncodeTo(ByteWriter& w) const { EncodeRecord(w, *this); }

bool RDataRecords_GXHSJTB_XMCS::DecodeFrom(ByteReader& r) { return DecodeRecord(r, *this); }
void RDataRecords_GXHSJTB_XMCS::EncodeTo(ByteWriter& w) const { EncodeRecord(w, *this); }

// ---- Conversions ----

namespace {

// The prices, volume and amount of a bar without a stock code (either bar
// record) into a base section; the carried value is left as it is.
template <class Bar>
void SetBaseFromBar(RBaseSection& base, const Bar& bar) {
  // Copied by name because the bars and the section keep the prices in different orders. One
  // template serves both bar types, as they share these field names.
  base.prev_close = bar.prev_close;
  base.open = bar.open;
  base.close = bar.close;
  base.high = bar.high;
  base.low = bar.low;
  base.volume = bar.volume;
  base.amount = bar.amount;
}

}  // namespace

RDataRecords_STK_ORG_K RxWjToOrgRecord(int32_t code, const RDataRecords_STK_RX_WJ& bar) {
  // The braces give each field a starting value, so carried, which the bar does not supply, is not
  // left undefined.
  RDataRecords_STK_ORG_K org{};
  org.code = code;
  org.date = bar.date;
  SetBaseFromBar(org.base, bar);
  return org;
}

void MinStkToDayRecord(int32_t code, const RDataRecords_MIN_STK& bar, RDataRecord_STK_DAY& out) {
  // Resets the whole record first, so nothing from an earlier use of out remains in the fields a
  // bar cannot fill, such as kdj and macd.
  out = RDataRecord_STK_DAY{};
  out.code = code;
  // The bar has a single date, which fills both key_date and date.
  out.key_date = bar.date;
  out.date = bar.date;
  out.time = bar.time;
  SetBaseFromBar(out.base, bar);
}

}  // namespace qa
