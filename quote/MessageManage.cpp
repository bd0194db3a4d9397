/*
 * Keeps messages in two levels of sorted vectors: records by id inside a list, and lists by stock
 * code inside a store. Adding and finding both start from a binary search whose index is either
 * the match or the place to insert, so the order holds without sorting. A message for a stock goes
 * through the outer store, which finds or makes the list and hands the record on. Four such
 * containers live in one function-local static, and the date queries filter a single stock's list
 * into plain pointers.
 */
#include "quote/MessageManage.h"

#include <algorithm>

namespace qa {

// Gives the index of the first record whose id is not below the given one, or the size when there
// is none, so callers check the bound before comparing ids. With ids 3, 5, 8, asking for 6 gives 2
// and asking for 9 gives 3.
size_t TStockMessageManage::LowerBound(int32_t id) const {
  const auto it = std::lower_bound(records_.begin(), records_.end(), id,
                                   [](const std::unique_ptr<RDataRecord_STK_XX>& r, int32_t v) { return r->Id < v; });
  return static_cast<size_t>(it - records_.begin());
}

const RDataRecord_STK_XX* TStockMessageManage::Find(int32_t id) const {
  const size_t i = LowerBound(id);
  return i < records_.size() && records_[i]->Id == id ? records_[i].get() : nullptr;
}

TAddMessageResult TStockMessageManage::AddMessage(std::unique_ptr<RDataRecord_STK_XX> record) {
  TAddMessageResult out;
  if (record == nullptr) return out;
  const size_t i = LowerBound(record->Id);
  // The contents are copied into the held record instead of swapping pointers, so its address
  // stays valid for anyone holding it from Find or a query.
  if (i < records_.size() && records_[i]->Id == record->Id) {
    *records_[i] = *record;
    out.returned = std::move(record);
    return out;
  }
  records_.insert(records_.begin() + static_cast<std::ptrdiff_t>(i), std::move(record));
  out.result = 1;
  return out;
}

size_t TMessageManage::LowerBound(int32_t code) const {
  const auto it = std::lower_bound(lists_.begin(), lists_.end(), code,
                                   [](const std::unique_ptr<TStockMessageManage>& l, int32_t v) {
                                     return l->StockCode() < v;
                                   });
  return static_cast<size_t>(it - lists_.begin());
}

TStockMessageManage* TMessageManage::Find(int32_t code) const {
  const size_t i = LowerBound(code);
  return i < lists_.size() && lists_[i]->StockCode() == code ? lists_[i].get() : nullptr;
}

int TMessageManage::AddStock(std::unique_ptr<TStockMessageManage>& list) {
  if (list == nullptr) return 0;
  const size_t i = LowerBound(list->StockCode());
  if (i < lists_.size() && lists_[i]->StockCode() == list->StockCode()) return 0;
  // The caller's pointer is emptied only here, after the duplicate check.
  lists_.insert(lists_.begin() + static_cast<std::ptrdiff_t>(i), std::move(list));
  return 1;
}

TAddMessageResult TMessageManage::AddMessage(std::unique_ptr<RDataRecord_STK_XX> record) {
  if (record == nullptr) return {};
  // The code is read before the record is moved away below.
  const int32_t code = record->StockCode;
  const size_t i = LowerBound(code);
  // After the insertion i is the new list's own index: with codes 5 and 9, code 7 gives 1 and
  // lands at 1.
  if (i == lists_.size() || lists_[i]->StockCode() != code) {
    lists_.insert(lists_.begin() + static_cast<std::ptrdiff_t>(i), std::make_unique<TStockMessageManage>(code));
  }
  return lists_[i]->AddMessage(std::move(record));
}

namespace {

struct MessageStores {
  // Made and freed in this order: day messages, stock messages, day hints,
  // stock hints.
  TStockMessageManage day_messages;
  TMessageManage stock_messages;
  TStockMessageManage day_hints;
  TMessageManage stock_hints;
};

MessageStores& MessageStoreSet() {
  static MessageStores stores;
  return stores;
}

}  // namespace

TStockMessageManage& GetDayMessages(int channel) {
  return channel == kMessageChannelHints ? MessageStoreSet().day_hints : MessageStoreSet().day_messages;
}

TMessageManage& GetStockMessages(int channel) {
  return channel == kMessageChannelHints ? MessageStoreSet().stock_hints : MessageStoreSet().stock_messages;
}

void ClearMessageStores() {
  MessageStores& s = MessageStoreSet();
  s.day_messages.Clear();
  // Clear leaves the list date alone, so it is reset separately.
  s.day_messages.SetListDate(0);
  s.stock_messages.Clear();
  s.day_hints.Clear();
  s.day_hints.SetListDate(0);
  s.stock_hints.Clear();
}

// ---- queries ------------------------------------------------------------------------------

namespace {

// The pointers stay usable until the list is cleared; a later overwrite of the same id shows
// through them.
template <typename Pred>
TMessageManage::RecordList Select(const TStockMessageManage* list, Pred keep) {
  TMessageManage::RecordList out;
  if (list == nullptr) return out;
  for (int i = 0; i < list->Count(); ++i) {
    const RDataRecord_STK_XX& r = list->Items(i);
    if (keep(r)) out.push_back(&r);
  }
  return out;
}

}  // namespace

TMessageManage::RecordList TMessageManage::ListOfDate(int32_t code, int32_t ymd) const {
  return Select(Find(code), [ymd](const RDataRecord_STK_XX& r) { return conv::DateToYmd(r.DateTime) == ymd; });
}

TMessageManage::RecordList TMessageManage::ListSince(int32_t code, int32_t ymd) const {
  RecordList out = Select(Find(code), [ymd](const RDataRecord_STK_XX& r) { return conv::DateToYmd(r.DateTime) >= ymd; });
  // The order is reversed by id, not by date: matches 3, 5, 8 come out as 8, 5, 3.
  std::reverse(out.begin(), out.end());
  return out;
}

TMessageManage::RecordList TMessageManage::ListOfDateTime(int32_t code, int32_t ymd, int32_t hns) const {
  return Select(Find(code), [ymd, hns](const RDataRecord_STK_XX& r) {
    return conv::DateToYmd(r.DateTime) == ymd && conv::TimeToHns(r.DateTime) == hns;
  });
}

}  // namespace qa
