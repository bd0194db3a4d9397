// The stores of the server's stock information messages (channel 0) and
// operation hints (channel 1).
//
// `RDataRecord_STK_XX` is one message. `TStockMessageManage` keeps the
// messages of one stock (or of one day) in ascending id order and owns them;
// `TMessageManage` keeps one `TStockMessageManage` per stock code, in code
// order, and owns them. The program keeps four stores for the whole run: per
// channel a day list (the messages of the current day) and a per-stock store.
// The data-processing handlers of the service thread fill them; the views
// read them.
//
// Ownership: AddMessage takes the record by unique_ptr. It keeps it when it
// inserts it (result 1); when a message with the same id is held, that one is
// overwritten with the new contents and the given record comes back to the
// caller (result 0).
//
// GUI thread only (no locks).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Conventions.h"

namespace qa {

// One message. Texts are UTF-8 (GBK on the wire); the lengths are the byte
// lengths as received.
struct RDataRecord_STK_XX {
  int32_t Id = 0;
  int32_t StockCode = 0;  // 0: about no stock
  TDateTime DateTime = 0;
  int32_t Kind = 0;
  int32_t TitleLength = 0;
  std::string Title;
  int32_t ContentLength = 0;
  std::string Content;
  int32_t SourceLength = 0;
  std::string Source;  // source or author
  TDateTime CreatedTime = 0;
  bool operator==(const RDataRecord_STK_XX&) const = default;
};

// The result of AddMessage: 1 inserted (the store owns the record), 0 an
// existing message was overwritten (the record comes back in `returned`).
struct TAddMessageResult {
  int result = 0;
  std::unique_ptr<RDataRecord_STK_XX> returned;
};

class TStockMessageManage {
 public:
  explicit TStockMessageManage(int32_t stock_code = 0) : stock_code_(stock_code) {}

  // A null record changes nothing and gives 0.
  [[nodiscard]] TAddMessageResult AddMessage(std::unique_ptr<RDataRecord_STK_XX> record);
  int Count() const { return static_cast<int>(records_.size()); }
  // REQUIRES: 0 <= i < Count().
  const RDataRecord_STK_XX& Items(int i) const { return *records_[static_cast<size_t>(i)]; }
  // The newest (largest id) message, nullptr when empty.
  const RDataRecord_STK_XX* Last() const { return records_.empty() ? nullptr : records_.back().get(); }
  // Frees every record (the list date stays).
  void Clear() { records_.clear(); }
  // The record with that id, nullptr when none.
  const RDataRecord_STK_XX* Find(int32_t id) const;

  int32_t StockCode() const { return stock_code_; }
  // The date-time of the day a day list holds.
  TDateTime ListDate() const { return list_date_; }
  void SetListDate(TDateTime t) { list_date_ = t; }

 private:
  size_t LowerBound(int32_t id) const;

  int32_t stock_code_;
  TDateTime list_date_ = 0;
  std::vector<std::unique_ptr<RDataRecord_STK_XX>> records_;
};

class TMessageManage {
 public:
  // The stock's list, nullptr when it has none.
  TStockMessageManage* Find(int32_t code) const;
  // Adds the record to the list of its stock code (made when missing).
  [[nodiscard]] TAddMessageResult AddMessage(std::unique_ptr<RDataRecord_STK_XX> record);
  // Takes the list in at its code's place: 1. When the store holds a list
  // of that code already (or the list is null) 0, and the list stays with
  // the caller.
  int AddStock(std::unique_ptr<TStockMessageManage>& list);
  int Count() const { return static_cast<int>(lists_.size()); }
  // REQUIRES: 0 <= i < Count().
  TStockMessageManage& Items(int i) const { return *lists_[static_cast<size_t>(i)]; }
  void Clear() { lists_.clear(); }

  // Queries on one stock's messages; the lists point into the store (the
  // caller owns the list, not the records). Empty when the stock has none.
  using RecordList = std::vector<const RDataRecord_STK_XX*>;
  // The messages dated `ymd`, in id order.
  RecordList ListOfDate(int32_t code, int32_t ymd) const;
  // The messages dated on or after `ymd`, newest (largest id) first.
  RecordList ListSince(int32_t code, int32_t ymd) const;
  // The messages dated `ymd` at exactly `hns` (hhnnss), in id order.
  RecordList ListOfDateTime(int32_t code, int32_t ymd, int32_t hns) const;

 private:
  size_t LowerBound(int32_t code) const;

  std::vector<std::unique_ptr<TStockMessageManage>> lists_;
};

// Message channels.
inline constexpr int kMessageChannelInfo = 0;   // stock information messages
inline constexpr int kMessageChannelHints = 1;  // operation hints

// The process-wide stores, made on first use; a channel other than 1 is
// channel 0.
TStockMessageManage& GetDayMessages(int channel);
TMessageManage& GetStockMessages(int channel);
// Empties all four stores (the main window's reset of the quote data; tests).
void ClearMessageStores();

}  // namespace qa
