// Entries of the stock lists: the 20-byte record of "StockCode.dat", the
// 12-byte binary code-list entry and the entry of the text code lists.
//
// Names are GBK in the files and UTF-8 in memory. Writing cuts a name on a
// GBK character boundary, so a stored name never ends in half a character;
// reading stops at the first zero byte and decodes tolerantly.
//
// Plain values; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/StockType.h"
#include "platform/Coding.h"

namespace qa {

// One record of "StockCode.dat".
struct RStockCodeRecord {
  int32_t code;
  uint8_t code_text[8];  // ASCII, zero-padded; written, never read back
  uint8_t name[8];       // GBK, zero-padded

  static constexpr size_t kSize = 4 + 8 + 8;
  // A record of the code, its code text (cut at 8 bytes) and the UTF-8 name
  // (converted to GBK and cut at 8 bytes on a character boundary).
  static RStockCodeRecord Make(int32_t code, std::string_view code_text, std::string_view name);
  // The name, decoded from GBK up to the first zero byte and trimmed.
  std::string Name() const;
  [[nodiscard]] bool DecodeFrom(ByteReader& r);
  void EncodeTo(ByteWriter& w) const;
};

// Binary code-list entry: the stock code and its GBK name.
struct RDataRecords_GPDM_A {
  int32_t code;
  uint8_t name[8];

  static constexpr size_t kSize = 4 + 8;
  static RDataRecords_GPDM_A Make(int32_t code, std::string_view name);
  std::string Name() const;
  [[nodiscard]] bool DecodeFrom(ByteReader& r);
  void EncodeTo(ByteWriter& w) const;
};

static_assert(sizeof(RStockCodeRecord) == 20 && RStockCodeRecord::kSize == 20);
static_assert(sizeof(RDataRecords_GPDM_A) == kGpdmARecordSize &&
              RDataRecords_GPDM_A::kSize == kGpdmARecordSize);

// One line of a text code list ("kind|code|name|short name|integer|flags"),
// as the code-list reader fills it. Texts are UTF-8.
struct RDataRecord_GPDM {
  std::string kind_text;
  int32_t code = 0;
  std::string name;
  std::string short_name;
  std::string text;     // spare text column
  uint8_t flags = 0;    // bit 0: an empty flag item, bit 1: a "Z" item
  int32_t value = 0;    // the list integer
  int32_t value2 = 0;   // spare
};

}  // namespace qa
