#include "core/StockType.h"

#include <cstring>
#include <span>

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

void PutI32s(ByteWriter& w, const int32_t* v, size_t n) {
  for (size_t i = 0; i < n; ++i) w.PutI32(v[i]);
}

void ReadBase(FieldReader& f, RBaseSection& b) {
  b.prev_close = f.I32();
  b.open = f.I32();
  b.close = f.I32();
  b.high = f.I32();
  b.low = f.I32();
  b.carried = f.I32();
  b.volume = f.I64();
  b.amount = f.I64();
}

void PutBase(ByteWriter& w, const RBaseSection& b) {
  w.PutI32(b.prev_close);
  w.PutI32(b.open);
  w.PutI32(b.close);
  w.PutI32(b.high);
  w.PutI32(b.low);
  w.PutI32(b.carried);
  w.PutI64(b.volume);
  w.PutI64(b.amount);
}

void ReadBzt(FieldReader& f, RBztSlot& s) {
  s.value = f.I32();
  s.first_mark = f.U8();
  s.second_mark = f.U8();
  f.Bytes(s.reserved, sizeof s.reserved);
}

void PutBzt(ByteWriter& w, const RBztSlot& s) {
  w.PutI32(s.value);
  w.PutU8(s.first_mark);
  w.PutU8(s.second_mark);
  w.PutBytes(s.reserved, sizeof s.reserved);
}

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

const TDaySection* DaySectionOfKind(int kind) {
  for (const TDaySection& s : kSections) {
    if (s.kind == kind) return &s;
  }
  return nullptr;
}

// ---- Day record ----

bool RDataRecord_STK_DAY::DecodeFrom(ByteReader& r) {
  const uint8_t* p;
  if (!TakeRecord(r, kSize, p)) return false;
  FieldReader f(p);
  code = f.I32();
  key_date = f.I32();
  date = f.I32();
  time = f.I32();
  ReadBase(f, base);
  f.I32s(zx, 6);
  f.I32s(dx, 6);
  f.Bytes(fy_status, sizeof fy_status);
  f.Bytes(fy_level, sizeof fy_level);
  reserved1 = f.U8();
  f.I32s(level, 6);
  f.I32s(gdd_day, 2);
  f.I32s(gdd_week, 2);
  f.I32s(gdd_month, 2);
  f.I32s(zjlx, 20);
  ReadBzt(f, bzt_day);
  ReadBzt(f, bzt_week);
  ReadBzt(f, bzt_month);
  f.I32s(rzrq, 4);
  f.Bytes(kpl, sizeof kpl);
  f.Bytes(source, sizeof source);
  f.Bytes(reserved2, sizeof reserved2);
  dywq_value = f.I32();
  f.Bytes(reserved3, sizeof reserved3);
  for (double& v : kdj) v = f.F64();
  for (double& v : macd) v = f.F64();
  f.I32s(calc_work, 2);
  after_hours_volume = f.I64();
  after_hours_amount = f.I64();
  return true;
}

void RDataRecord_STK_DAY::EncodeTo(ByteWriter& w) const {
  w.PutI32(code);
  w.PutI32(key_date);
  w.PutI32(date);
  w.PutI32(time);
  PutBase(w, base);
  PutI32s(w, zx, 6);
  PutI32s(w, dx, 6);
  w.PutBytes(fy_status, sizeof fy_status);
  w.PutBytes(fy_level, sizeof fy_level);
  w.PutU8(reserved1);
  PutI32s(w, level, 6);
  PutI32s(w, gdd_day, 2);
  PutI32s(w, gdd_week, 2);
  PutI32s(w, gdd_month, 2);
  PutI32s(w, zjlx, 20);
  PutBzt(w, bzt_day);
  PutBzt(w, bzt_week);
  PutBzt(w, bzt_month);
  PutI32s(w, rzrq, 4);
  w.PutBytes(kpl, sizeof kpl);
  w.PutBytes(source, sizeof source);
  w.PutBytes(reserved2, sizeof reserved2);
  w.PutI32(dywq_value);
  w.PutBytes(reserved3, sizeof reserved3);
  for (double v : kdj) w.PutDouble(v);
  for (double v : macd) w.PutDouble(v);
  PutI32s(w, calc_work, 2);
  w.PutI64(after_hours_volume);
  w.PutI64(after_hours_amount);
}

// ---- History records ----

bool RDataRecords_STK_ORG_K::DecodeFrom(ByteReader& r) {
  const uint8_t* p;
  if (!TakeRecord(r, kSize, p)) return false;
  FieldReader f(p);
  code = f.I32();
  date = f.I32();
  ReadBase(f, base);
  return true;
}

void RDataRecords_STK_ORG_K::EncodeTo(ByteWriter& w) const {
  w.PutI32(code);
  w.PutI32(date);
  PutBase(w, base);
}

bool RSixValueRecord::DecodeFrom(ByteReader& r) {
  const uint8_t* p;
  if (!TakeRecord(r, kSize, p)) return false;
  FieldReader f(p);
  code = f.I32();
  date = f.I32();
  f.I32s(values, 6);
  return true;
}

void RSixValueRecord::EncodeTo(ByteWriter& w) const {
  w.PutI32(code);
  w.PutI32(date);
  PutI32s(w, values, 6);
}

bool RDataRecords_STK_RSI_K::DecodeFrom(ByteReader& r) {
  const uint8_t* p;
  if (!TakeRecord(r, kSize, p)) return false;
  FieldReader f(p);
  code = f.I32();
  date = f.I32();
  f.Bytes(status, sizeof status);
  f.Bytes(level, sizeof level);
  reserved = f.U8();
  return true;
}

void RDataRecords_STK_RSI_K::EncodeTo(ByteWriter& w) const {
  w.PutI32(code);
  w.PutI32(date);
  w.PutBytes(status, sizeof status);
  w.PutBytes(level, sizeof level);
  w.PutU8(reserved);
}

bool RDataRecords_STK_DYWQ_GDD_K::DecodeFrom(ByteReader& r) {
  const uint8_t* p;
  if (!TakeRecord(r, kSize, p)) return false;
  FieldReader f(p);
  code = f.I32();
  date = f.I32();
  f.I32s(values, 2);
  return true;
}

void RDataRecords_STK_DYWQ_GDD_K::EncodeTo(ByteWriter& w) const {
  w.PutI32(code);
  w.PutI32(date);
  PutI32s(w, values, 2);
}

bool RDataRecords_STK_BS_K::DecodeFrom(ByteReader& r) {
  const uint8_t* p;
  if (!TakeRecord(r, kSize, p)) return false;
  FieldReader f(p);
  code = f.I32();
  date = f.I32();
  f.I32s(values, 20);
  return true;
}

void RDataRecords_STK_BS_K::EncodeTo(ByteWriter& w) const {
  w.PutI32(code);
  w.PutI32(date);
  PutI32s(w, values, 20);
}

// ---- Further records ----

bool RStockDatas_BZT::DecodeFrom(ByteReader& r) {
  const uint8_t* p;
  if (!TakeRecord(r, kSize, p)) return false;
  FieldReader f(p);
  date = f.I32();
  mark = f.U8();
  f.Bytes(reserved, sizeof reserved);
  value = f.I32();
  return true;
}

void RStockDatas_BZT::EncodeTo(ByteWriter& w) const {
  w.PutI32(date);
  w.PutU8(mark);
  w.PutBytes(reserved, sizeof reserved);
  w.PutI32(value);
}

bool RStockDatas_RZRQ::DecodeFrom(ByteReader& r) {
  const uint8_t* p;
  if (!TakeRecord(r, kSize, p)) return false;
  FieldReader f(p);
  date = f.I32();
  f.I32s(values, 4);
  return true;
}

void RStockDatas_RZRQ::EncodeTo(ByteWriter& w) const {
  w.PutI32(date);
  PutI32s(w, values, 4);
}

bool RDataRecords_KPL::DecodeFrom(ByteReader& r) {
  const uint8_t* p;
  if (!TakeRecord(r, kSize, p)) return false;
  FieldReader f(p);
  code = f.I32();
  date = f.I32();
  f.Bytes(data, sizeof data);
  return true;
}

void RDataRecords_KPL::EncodeTo(ByteWriter& w) const {
  w.PutI32(code);
  w.PutI32(date);
  w.PutBytes(data, sizeof data);
}

bool RDataRecords_STK_FJXX_A::DecodeFrom(ByteReader& r) {
  const uint8_t* p;
  if (!TakeRecord(r, kSize, p)) return false;
  FieldReader f(p);
  code = f.I32();
  date = f.I32();
  time = f.I32();
  reserved = f.I32();
  volume = f.I64();
  amount = f.I64();
  return true;
}

void RDataRecords_STK_FJXX_A::EncodeTo(ByteWriter& w) const {
  w.PutI32(code);
  w.PutI32(date);
  w.PutI32(time);
  w.PutI32(reserved);
  w.PutI64(volume);
  w.PutI64(amount);
}

bool RDataRecords_STK_RX_WJ::DecodeFrom(ByteReader& r) {
  const uint8_t* p;
  if (!TakeRecord(r, kSize, p)) return false;
  FieldReader f(p);
  date = f.I32();
  open = f.I32();
  high = f.I32();
  low = f.I32();
  close = f.I32();
  volume = f.I64();
  amount = f.I64();
  prev_close = f.I32();
  return true;
}

void RDataRecords_STK_RX_WJ::EncodeTo(ByteWriter& w) const {
  w.PutI32(date);
  w.PutI32(open);
  w.PutI32(high);
  w.PutI32(low);
  w.PutI32(close);
  w.PutI64(volume);
  w.PutI64(amount);
  w.PutI32(prev_close);
}

bool RDataRecords_MIN_STK::DecodeFrom(ByteReader& r) {
  const uint8_t* p;
  if (!TakeRecord(r, kSize, p)) return false;
  FieldReader f(p);
  date = f.I32();
  time = f.I32();
  prev_close = f.I32();
  open = f.I32();
  high = f.I32();
  low = f.I32();
  close = f.I32();
  volume = f.I64();
  amount = f.I64();
  return true;
}

void RDataRecords_MIN_STK::EncodeTo(ByteWriter& w) const {
  w.PutI32(date);
  w.PutI32(time);
  w.PutI32(prev_close);
  w.PutI32(open);
  w.PutI32(high);
  w.PutI32(low);
  w.PutI32(close);
  w.PutI64(volume);
  w.PutI64(amount);
}

// ---- Other families ----

bool RDatarecords_F10::DecodeFrom(ByteReader& r) {
  const uint8_t* p;
  if (!TakeRecord(r, kSize, p)) return false;
  FieldReader f(p);
  code = f.I32();
  f.Bytes(basic, sizeof basic);
  return true;
}

void RDatarecords_F10::EncodeTo(ByteWriter& w) const {
  w.PutI32(code);
  w.PutBytes(basic, sizeof basic);
}

bool RDataRecords_CQCX::DecodeFrom(ByteReader& r) {
  const uint8_t* p;
  if (!TakeRecord(r, kSize, p)) return false;
  FieldReader f(p);
  code = f.I32();
  date = f.I32();
  close = f.I32();
  next_date = f.I32();
  next_prev_close = f.I32();
  return true;
}

void RDataRecords_CQCX::EncodeTo(ByteWriter& w) const {
  w.PutI32(code);
  w.PutI32(date);
  w.PutI32(close);
  w.PutI32(next_date);
  w.PutI32(next_prev_close);
}

bool RDataRecords_HLD::DecodeFrom(ByteReader& r) {
  const uint8_t* p;
  if (!TakeRecord(r, kSize, p)) return false;
  FieldReader f(p);
  report_date = f.I32();
  value1 = f.I32();
  value2 = f.I32();
  value3 = f.I32();
  return true;
}

void RDataRecords_HLD::EncodeTo(ByteWriter& w) const {
  w.PutI32(report_date);
  w.PutI32(value1);
  w.PutI32(value2);
  w.PutI32(value3);
}

bool RDataRecords_GXHSJTB_XMCS::DecodeFrom(ByteReader& r) {
  const uint8_t* p;
  if (!TakeRecord(r, kSize, p)) return false;
  FieldReader f(p);
  f.Bytes(section, sizeof section);
  f.Bytes(key, sizeof key);
  f.Bytes(value, sizeof value);
  return true;
}

void RDataRecords_GXHSJTB_XMCS::EncodeTo(ByteWriter& w) const {
  w.PutBytes(section, sizeof section);
  w.PutBytes(key, sizeof key);
  w.PutBytes(value, sizeof value);
}

// ---- Conversions ----

RDataRecords_STK_ORG_K RxWjToOrgRecord(int32_t code, const RDataRecords_STK_RX_WJ& bar) {
  RDataRecords_STK_ORG_K org{};
  org.code = code;
  org.date = bar.date;
  org.base.prev_close = bar.prev_close;
  org.base.open = bar.open;
  org.base.close = bar.close;
  org.base.high = bar.high;
  org.base.low = bar.low;
  org.base.volume = bar.volume;
  org.base.amount = bar.amount;
  return org;
}

void MinStkToDayRecord(int32_t code, const RDataRecords_MIN_STK& bar, RDataRecord_STK_DAY& out) {
  out = RDataRecord_STK_DAY{};
  out.code = code;
  out.key_date = bar.date;
  out.date = bar.date;
  out.time = bar.time;
  out.base.prev_close = bar.prev_close;
  out.base.open = bar.open;
  out.base.close = bar.close;
  out.base.high = bar.high;
  out.base.low = bar.low;
  out.base.volume = bar.volume;
  out.base.amount = bar.amount;
}

}  // namespace qa
