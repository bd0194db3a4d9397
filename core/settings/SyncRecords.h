// Personal-data exchange records, sent to and received from the quote server
// when personal settings are synchronised, and their codecs:
//   kind 0  RDataRecords_GXHSJTB_ZDXS  11 bytes: name (10, GBK, zero-filled), flag u8
//   kind 1  RDataRecords_GXHSJTB_ZXG    4 bytes: stock code i32
//   kind 2  RDataRecords_GXHSJTB_ZXBK  34 bytes: stock code i32, plate name (30, GBK)
//   kind 3, 4  RDataRecords_GXHSJTB_XMCS (core/StockType.h) 90 bytes: one
//           settings key and its value as three zero-filled 30-byte GBK texts.
// All little-endian; texts are cut on a GBK character boundary when written
// and read up to the first zero byte. This unit builds and reads them.
//
// Values travel as text: a boolean as "1"/"0"; an integer (colours too) as
// "$" and at least two upper-case hex digits, a negative number as its 32-bit
// two's complement ("$FF", "$05", "$FFFFFFFF"); a float in its shortest
// decimal form; a text unchanged (cut at 30 GBK bytes on a character
// boundary). Pure functions; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/StockType.h"
#include "platform/Coding.h"

namespace qa {

// Auto-show switch of one window or signal: name and flag (1 shown).
struct RDataRecords_GXHSJTB_ZDXS {
  uint8_t name[10];
  uint8_t flag;
  static constexpr size_t kSize = 10 + 1;
  [[nodiscard]] bool DecodeFrom(ByteReader& r);
  void EncodeTo(ByteWriter& w) const;
};
// One code of the my-stock list.
struct RDataRecords_GXHSJTB_ZXG {
  int32_t code;
  static constexpr size_t kSize = 4;
  [[nodiscard]] bool DecodeFrom(ByteReader& r);
  void EncodeTo(ByteWriter& w) const;
};
// One member of a user plate.
struct RDataRecords_GXHSJTB_ZXBK {
  int32_t code;
  uint8_t plate[30];
  static constexpr size_t kSize = 4 + 30;
  [[nodiscard]] bool DecodeFrom(ByteReader& r);
  void EncodeTo(ByteWriter& w) const;
};
static_assert(RDataRecords_GXHSJTB_ZDXS::kSize == kGxhsjtbZdxsRecordSize);
static_assert(RDataRecords_GXHSJTB_ZXG::kSize == kGxhsjtbZxgRecordSize);
static_assert(RDataRecords_GXHSJTB_ZXBK::kSize == kGxhsjtbZxbkRecordSize);

// Builders and readers of the small records (UTF-8 in and out; a name read
// back is trimmed).
RDataRecords_GXHSJTB_ZDXS MakeAutoShowRecord(std::string_view name, bool shown);
std::string AutoShowRecordName(const RDataRecords_GXHSJTB_ZDXS& r);
RDataRecords_GXHSJTB_ZXBK MakeUserPlateRecord(int32_t code, std::string_view plate);
std::string UserPlateRecordName(const RDataRecords_GXHSJTB_ZXBK& r);

// Wire form of an array of records of one kind, back to back.
template <class R>
std::string EncodeSyncArray(std::span<const R> records) {
  std::string out;
  out.reserve(records.size() * R::kSize);
  ByteWriter w(out);
  for (const R& r : records) r.EncodeTo(w);
  return out;
}
// `count` records lying `stride` bytes apart in `bytes`, each read from its
// first R::kSize bytes. A stride below R::kSize gives no records (false); so
// do bytes shorter than count x stride.
template <class R>
[[nodiscard]] bool DecodeSyncArray(std::span<const uint8_t> bytes, size_t count, size_t stride,
                                   std::vector<R>& out) {
  out.clear();
  if (stride < R::kSize || count > bytes.size() / stride) return count == 0;
  out.resize(count);
  for (size_t i = 0; i < count; ++i) {
    ByteReader r(bytes.subspan(i * stride, R::kSize));
    if (!out[i].DecodeFrom(r)) {
      out.clear();
      return false;
    }
  }
  return true;
}

using TSyncRecords = std::vector<RDataRecords_GXHSJTB_XMCS>;

// Fills the three fields (UTF-8 in, GBK zero-filled out).
RDataRecords_GXHSJTB_XMCS MakeSyncRecord(std::string_view section, std::string_view key,
                                         std::string_view value);
void FillSettingRecord(std::string_view section, std::string_view key, std::string_view value,
                       RDataRecords_GXHSJTB_XMCS& out);
// The value of the first record whose section and key equal the given ones
// exactly (case counts, the stored names trimmed; a name longer than a field
// finds only the record whose field holds exactly that name, so a 31-byte
// name is found under its cut form alone); def when there is none.
std::string FindSettingValue(const TSyncRecords& records, std::string_view section, std::string_view key,
                             std::string_view def);
// Section and key: text up to the first zero byte, blanks trimmed.
std::string SyncRecordSection(const RDataRecords_GXHSJTB_XMCS& r);
std::string SyncRecordKey(const RDataRecords_GXHSJTB_XMCS& r);
// Value: text up to the first zero byte, not trimmed.
std::string SyncRecordValue(const RDataRecords_GXHSJTB_XMCS& r);

// Wire form of a whole array (records back to back) and its reverse. A body
// whose length is no multiple of 90 bytes gives its whole records and false.
std::string EncodeSyncRecords(const TSyncRecords& records);
[[nodiscard]] bool DecodeSyncRecords(std::string_view bytes, TSyncRecords& out);

// The value text of an integer: "$FF", "$05", "$FFFFFFFF".
std::string SyncIntText(int32_t v);

// Record builders: append one record.
void AddSyncBoolSetting(TSyncRecords& records, std::string_view section, std::string_view key, bool v);
void AddSyncIntSetting(TSyncRecords& records, std::string_view section, std::string_view key, int32_t v);
void AddSyncFloatSetting(TSyncRecords& records, std::string_view section, std::string_view key, double v);
void AddSyncStringSetting(TSyncRecords& records, std::string_view section, std::string_view key,
                          std::string_view v);

// Look-ups through FindSettingValue; def when there is no record. A boolean is true only for "1"; an
// integer that is not a number reads as 0; a float that is not a number
// reads as def.
bool ReadSyncBoolSetting(const TSyncRecords& records, std::string_view section, std::string_view key,
                         bool def);
int32_t ReadSyncIntSetting(const TSyncRecords& records, std::string_view section, std::string_view key,
                           int32_t def);
double ReadSyncFloatSetting(const TSyncRecords& records, std::string_view section,
                            std::string_view key, double def);
std::string ReadSyncStringSetting(const TSyncRecords& records, std::string_view section,
                                  std::string_view key, std::string_view def);

}  // namespace qa
