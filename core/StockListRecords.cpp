/*
 * Builds two kinds of stock-list record and converts them to and from bytes. Each encoder writes
 * its fields in the order the matching decoder reads them, so both must change together.
 */
#include "core/StockListRecords.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "platform/Text.h"

namespace qa {

RStockCodeRecord RStockCodeRecord::Make(int32_t code, std::string_view code_text, std::string_view name) {
  RStockCodeRecord rec{};
  rec.code = code;
  // A longer text is cut to the field and then has no terminator; a shorter one is followed by the
  // zeros from rec{}.
  const size_t n = std::min(code_text.size(), sizeof rec.code_text);
  std::memcpy(rec.code_text, code_text.data(), n);
  WriteFixedField(name, rec.name);
  return rec;
}

std::string RStockCodeRecord::Name() const { return ReadFixedField(name); }

bool RStockCodeRecord::DecodeFrom(ByteReader& r) {
  // Stops at the first failed read, so after false the earlier fields may already hold new values.
  return r.GetI32(code) && r.GetBytes(code_text, sizeof code_text) && r.GetBytes(name, sizeof name);
}

void RStockCodeRecord::EncodeTo(ByteWriter& w) const {
  w.PutI32(code);
  w.PutBytes(code_text, sizeof code_text);
  w.PutBytes(name, sizeof name);
}

RDataRecords_GPDM_A RDataRecords_GPDM_A::Make(int32_t code, std::string_view name) {
  RDataRecords_GPDM_A rec{};
  rec.code = code;
  WriteFixedField(name, rec.name);
  return rec;
}

std::string RDataRecords_GPDM_A::Name() const { return ReadFixedField(name); }

bool RDataRecords_GPDM_A::DecodeFrom(ByteReader& r) {
  return r.GetI32(code) && r.GetBytes(name, sizeof name);
}

void RDataRecords_GPDM_A::EncodeTo(ByteWriter& w) const {
  w.PutI32(code);
  w.PutBytes(name, sizeof name);
}

}  // namespace qa
