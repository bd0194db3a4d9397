/*
 * Builds, searches and converts the fixed-size records of the settings exchange. The Add functions
 * turn a typed value into text and append a record through MakeSyncRecord. The ReadSync functions
 * go the other way: FindSettingValue returns the text of the matching record, or the default
 * already turned into text, and the typed reader parses it. Encoding and decoding walk an array
 * record by record through the byte writer and reader.
 */
#include "core/settings/SyncRecords.h"

#include <cstdio>
#include <span>

#include "platform/Coding.h"
#include "platform/Conventions.h"
#include "platform/Text.h"

namespace qa {
namespace {

// Taken from the section field but used for key and value too. The Bytes overloads accept only
// arrays of exactly this size, so a field of another length would not compile.
constexpr size_t kFieldSize = sizeof(RDataRecords_GXHSJTB_XMCS::section);

std::span<const uint8_t> Bytes(const char (&f)[kFieldSize]) {
  return {reinterpret_cast<const uint8_t*>(f), kFieldSize};
}
std::span<uint8_t> Bytes(char (&f)[kFieldSize]) { return {reinterpret_cast<uint8_t*>(f), kFieldSize}; }

// The field's GBK bytes up to the first zero, blanks trimmed.
std::string_view RawTrimmed(const char (&f)[kFieldSize]) {
  return Trim(std::string_view(f, FixedFieldLength(Bytes(f))));
}

// Compares in GBK, so a look-up converts its two names once, not every record.
// The names are not cut: one longer than a field never equals a stored field.
const RDataRecords_GXHSJTB_XMCS* Find(const TSyncRecords& records, std::string_view section,
                                      std::string_view key) {
  const std::string gbk_section = Utf8ToGbk(section);
  const std::string gbk_key = Utf8ToGbk(key);
  // A linear scan in which the first match wins, so later duplicates are never seen. The result
  // points into records and is valid only while that vector is unchanged.
  for (const auto& r : records) {
    if (RawTrimmed(r.section) == gbk_section && RawTrimmed(r.key) == gbk_key) return &r;
  }
  return nullptr;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "$" or "0x" hex as a 32-bit pattern (so "$FFFFFFFF" is -1), else decimal;
// anything else is 0.
int32_t ParseSyncInt(std::string_view s) {
  std::string_view hex;
  if (s.starts_with('$')) {
    hex = s.substr(1);
  } else if (s.starts_with("0x") || s.starts_with("0X")) {
    hex = s.substr(2);
  } else {
    return conv::StrToIntDef(s, 0);
  }
  // A prefix without digits gives 0, and so do more than eight digits, which would not fit into 32
  // bits.
  if (hex.empty() || hex.size() > 8) return 0;
  uint32_t v = 0;
  for (char c : hex) {
    const int d = HexDigit(c);
    if (d < 0) return 0;
    // Each digit moves the earlier ones up by four bits: "$1F" gives 1 and then 1 * 16 + 15 = 31.
    v = (v << 4) | static_cast<uint32_t>(d);
  }
  return static_cast<int32_t>(v);
}

}  // namespace

RDataRecords_GXHSJTB_XMCS MakeSyncRecord(std::string_view section, std::string_view key,
                                         std::string_view value) {
  RDataRecords_GXHSJTB_XMCS r{};
  WriteFixedField(section, Bytes(r.section));
  WriteFixedField(key, Bytes(r.key));
  WriteFixedField(value, Bytes(r.value));
  return r;
}

void FillSettingRecord(std::string_view section, std::string_view key, std::string_view value,
                       RDataRecords_GXHSJTB_XMCS& out) {
  out = MakeSyncRecord(section, key, value);
}

std::string FindSettingValue(const TSyncRecords& records, std::string_view section, std::string_view key,
                             std::string_view def) {
  const auto* r = Find(records, section, key);
  return r ? SyncRecordValue(*r) : std::string(def);
}

bool RDataRecords_GXHSJTB_ZDXS::DecodeFrom(ByteReader& r) {
  // Fields are read in wire order and the chain stops at the first failed read, so after false the
  // record may be partly filled.
  return r.GetBytes(name, sizeof name) && r.GetU8(flag);
}
void RDataRecords_GXHSJTB_ZDXS::EncodeTo(ByteWriter& w) const {
  w.PutBytes(name, sizeof name);
  w.PutU8(flag);
}
bool RDataRecords_GXHSJTB_ZXG::DecodeFrom(ByteReader& r) { return r.GetI32(code); }
void RDataRecords_GXHSJTB_ZXG::EncodeTo(ByteWriter& w) const { w.PutI32(code); }
bool RDataRecords_GXHSJTB_ZXBK::DecodeFrom(ByteReader& r) {
  return r.GetI32(code) && r.GetBytes(plate, sizeof plate);
}
void RDataRecords_GXHSJTB_ZXBK::EncodeTo(ByteWriter& w) const {
  w.PutI32(code);
  w.PutBytes(plate, sizeof plate);
}

RDataRecords_GXHSJTB_ZDXS MakeAutoShowRecord(std::string_view name, bool shown) {
  RDataRecords_GXHSJTB_ZDXS r{};
  WriteFixedField(name, r.name);
  r.flag = shown ? 1 : 0;
  return r;
}
std::string AutoShowRecordName(const RDataRecords_GXHSJTB_ZDXS& r) {
  return std::string(Trim(ReadFixedField(r.name)));
}
RDataRecords_GXHSJTB_ZXBK MakeUserPlateRecord(int32_t code, std::string_view plate) {
  RDataRecords_GXHSJTB_ZXBK r{};
  r.code = code;
  WriteFixedField(plate, r.plate);
  return r;
}
std::string UserPlateRecordName(const RDataRecords_GXHSJTB_ZXBK& r) {
  return std::string(Trim(ReadFixedField(r.plate)));
}

std::string SyncRecordSection(const RDataRecords_GXHSJTB_XMCS& r) { return ReadFixedField(Bytes(r.section)); }
std::string SyncRecordKey(const RDataRecords_GXHSJTB_XMCS& r) { return ReadFixedField(Bytes(r.key)); }

std::string SyncRecordValue(const RDataRecords_GXHSJTB_XMCS& r) {
  return GbkToUtf8(std::string_view(r.value, FixedFieldLength(Bytes(r.value))));
}

std::string EncodeSyncRecords(const TSyncRecords& records) {
  std::string out;
  out.reserve(records.size() * RDataRecords_GXHSJTB_XMCS::kSize);
  ByteWriter w(out);
  for (const auto& r : records) r.EncodeTo(w);
  return out;
}

bool DecodeSyncRecords(std::string_view bytes, TSyncRecords& out) {
  // The old content goes first, so it is lost even when decoding fails.
  out.clear();
  ByteReader in(bytes);
  out.reserve(bytes.size() / RDataRecords_GXHSJTB_XMCS::kSize);
  // With 200 bytes the loop takes two records of 90 and leaves 20, so the result is false. An
  // empty body gives no records and true.
  while (in.remaining() >= RDataRecords_GXHSJTB_XMCS::kSize) {
    RDataRecords_GXHSJTB_XMCS r{};
    if (!r.DecodeFrom(in)) return false;
    out.push_back(r);
  }
  return in.remaining() == 0;
}

std::string SyncIntText(int32_t v) {
  // The longest text is "$" with eight digits and the closing zero, 10 bytes in all.
  char buf[16];
  // The 2 is a least width, not a limit: 300 becomes "$12C". The cast makes a negative number
  // print as its bit pattern.
  std::snprintf(buf, sizeof buf, "$%02X", static_cast<uint32_t>(v));
  return buf;
}

void AddSyncBoolSetting(TSyncRecords& records, std::string_view section, std::string_view key, bool v) {
  records.push_back(MakeSyncRecord(section, key, v ? "1" : "0"));
}

void AddSyncIntSetting(TSyncRecords& records, std::string_view section, std::string_view key,
                       int32_t v) {
  records.push_back(MakeSyncRecord(section, key, SyncIntText(v)));
}

void AddSyncFloatSetting(TSyncRecords& records, std::string_view section, std::string_view key,
                         double v) {
  records.push_back(MakeSyncRecord(section, key, conv::FloatToStr(v)));
}

void AddSyncStringSetting(TSyncRecords& records, std::string_view section, std::string_view key,
                          std::string_view v) {
  records.push_back(MakeSyncRecord(section, key, v));
}

bool ReadSyncBoolSetting(const TSyncRecords& records, std::string_view section, std::string_view key,
                         bool def) {
  // The default takes the same path as a stored text. A record holding "true" or "01" therefore
  // reads as false even when def is true.
  return FindSettingValue(records, section, key, def ? "1" : "0") == "1";
}

int32_t ReadSyncIntSetting(const TSyncRecords& records, std::string_view section,
                           std::string_view key, int32_t def) {
  // The default survives the trip through text: -1 becomes "$FFFFFFFF" and parses back to -1. It
  // stands in only for an absent record, not for an unreadable one.
  return ParseSyncInt(FindSettingValue(records, section, key, SyncIntText(def)));
}

double ReadSyncFloatSetting(const TSyncRecords& records, std::string_view section,
                            std::string_view key, double def) {
  // def serves twice: as text when the record is absent, and as the parser's fallback when the
  // stored text is no number.
  return conv::StrToFloatDef(FindSettingValue(records, section, key, conv::FloatToStr(def)), def);
}

std::string ReadSyncStringSetting(const TSyncRecords& records, std::string_view section,
                                  std::string_view key, std::string_view def) {
  return FindSettingValue(records, section, key, def);
}

}  // namespace qa
