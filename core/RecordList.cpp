/*
 * Holds the non-template members of the record lists: the sorted integer set, searches by a bare
 * key value, and a few totals and text conversions. The searches hand SearchWith a comparison on
 * part of a record, so no full key record has to be built, but the list must already be sorted by
 * that part. Text that is no integer becomes 0 throughout.
 */
#include "core/RecordList.h"

#include <stdexcept>

#include "platform/Conventions.h"
#include "platform/Text.h"

namespace qa {

int32_t FixedTextToInt(const char* text, size_t n) {
  std::string_view s(text, n);
  // A field may fill all n characters with no zero byte, so the view is bounded by n first and cut
  // only if a zero is found: "600000" padded with two zero bytes gives 600000.
  size_t end = s.find('\0');
  if (end != std::string_view::npos) s = s.substr(0, end);
  return conv::StrToIntDef(s, 0);
}

// ---- TDataList_INT ----

int32_t TDataList_INT::Items(int index) const {
  if (index < 0 || index >= Count()) throw std::out_of_range("list index out of bounds");
  return values_[static_cast<size_t>(index)];
}

bool TDataList_INT::Contains(int32_t value) const {
  return std::binary_search(values_.begin(), values_.end(), value);
}

// Text that is no integer is looked up as 0, so it matches when 0 is in the set.
bool TDataList_INT::Contains(std::string_view text) const { return Contains(conv::StrToIntDef(text, 0)); }

void TDataList_INT::AddValue(int32_t value) {
  // Values arriving in ascending order are appended without a search.
  if (values_.empty() || value > values_.back()) {
    values_.push_back(value);
    return;
  }
  auto it = std::lower_bound(values_.begin(), values_.end(), value);
  // Adding 5 to {3, 7} inserts it before 7; adding 7 finds it present and changes nothing.
  // Contains relies on this order.
  if (it == values_.end() || *it != value) values_.insert(it, value);
}

void TDataList_INT::AddValues(std::span<const int32_t> values) {
  for (int32_t v : values) AddValue(v);
}

// ---- search by part of the key ----

bool TStockList_SCRQ::Find(int32_t key, int& index) const {
  SearchResult s = SearchWith([&](const RStockDatas_SCRQ& r) { return Compare3(key, r.key); });
  index = s.index;
  return s.found;
}

RStockDatas_SCRQ* TStockList_SCRQ::FindRecord(int32_t key) const {
  int index = 0;
  return Find(key, index) ? Items(index) : nullptr;
}

bool TDataList_GPBK::Find(int32_t code, int& index) const {
  SearchResult s = SearchWith([&](const RDataRecord_GPBK& r) { return Compare3(code, r.code); });
  index = s.index;
  return s.found;
}

bool TDataList_CLGPC_JZ_B::Find(int32_t key, int& index) const {
  SearchResult s = SearchWith([&](const RDataRecords_CLGPC_JZ_B& r) { return Compare3(key, I32At<0>::Get(r)); });
  index = s.index;
  return s.found;
}

bool TDataList_KXBZ::Find(int32_t code, int& index) const {
  // The list sorts by code first and by a byte after it, so comparing the code alone still agrees
  // with its order.
  SearchResult s = SearchWith([&](const RDataRecords_KXBZ& r) { return Compare3(code, I32At<0>::Get(r)); });
  index = s.index;
  return s.found;
}

std::vector<RDataRecords_KXBZ> TDataList_KXBZ::RecordsOf(int32_t code) const {
  std::vector<RDataRecords_KXBZ> out;
  // Scans the whole list and returns copies, so the result does not depend on sorting or on the
  // list's lifetime.
  for (const RDataRecords_KXBZ* r : Entries()) {
    if (I32At<0>::Get(*r) == code) out.push_back(*r);
  }
  return out;
}

// ---- other members ----

void TDataList_HQ_FST::SetCodeText(std::string_view text) {
  CodeText.assign(text);
  StockCode = conv::StrToIntDef(text, 0);
}

int TDataList_MNSJ::LastNonZero() const {
  const auto& e = Entries();
  for (int i = static_cast<int>(e.size()) - 1; i >= 0; --i) {
    if (e[static_cast<size_t>(i)]->amount != 0) return i;
  }
  return -1;
}

int64_t TDataList_MNSJ::SumToLastNonZero() const {
  int last = LastNonZero();
  int64_t sum = 0;
  // Zero amounts before the last non-zero one are included: amounts 5, 0, 2, 0 sum the values at 0
  // to 2. With no non-zero amount, last is -1 and the loop does not run.
  for (int i = 0; i <= last; ++i) sum += Entries()[static_cast<size_t>(i)]->value;
  return sum;
}

int NcqlOrder::operator()(const RDataRecord_NCQL& key, const RDataRecord_NCQL& stored) const noexcept {
  if (int c = Compare3(key.flag, stored.flag)) return c;
  int c = CompareText(key.code_text, stored.code_text);
  // Reduces the text comparison to -1, 0 or 1, the same results Compare3 gives for the flag.
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void TDataList_ZWX_DLYSS_B::AddValue(int32_t index, double value) {
  SearchResult s = SearchWith([&](const RDataRecords_ZWX_DLYSS_B& r) { return Compare3(value, r.value); });
  if (s.found) {
    RDataRecords_ZWX_DLYSS_B* r = Items(s.index);
    // Adding as unsigned makes the count wrap instead of overflowing a signed integer.
    r->count = static_cast<int32_t>(static_cast<uint32_t>(r->count) + 1u);
    return;
  }
  RDataRecords_ZWX_DLYSS_B r{};
  // Set only when a value is new, so indexes must be passed in ascending order for it to mark the
  // first occurrence: 2.5, 1.0, 2.5 at 0 to 2 leave 1.0 (first 1, count 1) and 2.5 (first 0, count
  // 2).
  r.first_index = index;
  r.value = value;
  r.count = 1;
  Insert(s.index, r);
}

}  // namespace qa
