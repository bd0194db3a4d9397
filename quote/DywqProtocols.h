// The DYWQ signal replies: the signal list of one signal type for the whole
// market (frame 202), the signal items of one stock (frame 212), the signal
// hint table (frame 208) and the high/low statistics version and data
// (frames 247 and 248).
//
// Threads: as every handler (quote/StockProtocol.h): requests from any
// thread, Deliver on the GUI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "core/RecordTypes.h"
#include "quote/StockProtocol.h"

namespace qa {

inline constexpr int32_t kDywqJsonMark = 99;

// Signal list of one signal type (frame 202). Rows: fixed 18-byte rows, or
// JSON text (record size 1, mark 99 at offset 22; GBK on the wire).
class TStockProtocol_DYWQ_ZB : public TStockProtocol_JGTJ {
 public:
  static constexpr uint16_t kMinVersion = 2;
  static constexpr size_t kRequestSize = 12 + 14;
  explicit TStockProtocol_DYWQ_ZB(TStockProtocolOwner& owner);
  void Request(HWND window, uint8_t signal_type, bool force, int32_t first_date, int32_t last_date);
  // Merges the rows into the type's cache, then 1703 (type, last date): to
  // the default window for type 72 and pushed bodies, to the type's result
  // window for answers.
  void Deliver() override;
};

// Signal items of one stock (frame 212).
class TStockProtocol_DYWQ_ZB_A : public TStockProtocol_JX {
 public:
  static constexpr uint16_t kMinVersion = 3;
  static constexpr size_t kRequestSize = 12 + 26;
  explicit TStockProtocol_DYWQ_ZB_A(TStockProtocolOwner& owner);
  // form 0: the item list of the stock; form 1: a signal list for `window`,
  // which becomes the item-answer window.
  void Request(HWND window, uint8_t signal_type, uint8_t date_type, int32_t date_days, int32_t code, int32_t first,
               int32_t second, int16_t third, bool all_periods, uint8_t form);
  // Form 0: into the item cache, the stock's item file, then 1624. Form 1:
  // into the second signal list of the type, then 1721 (code, first value) to
  // the item-answer window.
  void Deliver() override;
  HWND ItemAnswerWindow() const { return item_window_.load(std::memory_order_acquire); }

 private:
  std::atomic<HWND> item_window_{0};
};

// Signal hint table (frame 208).
class TStockProtocol_DYWQ_XX : public TStockProtocol_JX {
 public:
  static constexpr uint16_t kMinVersion = 1;
  static constexpr size_t kRequestSize = 10 + 4;
  explicit TStockProtocol_DYWQ_XX(TStockProtocolOwner& owner);
  // Asks for the table newer than held_version; no reply window.
  void Request(int32_t held_version);
  // A table at least as new as the one the data manager's hint-text cache
  // holds is merged into it (quote/FileCaches.h), its version goes to the
  // settings section "DYWQ_XX" and the whole table to "Qadywqxx.dat".
  void Deliver() override;
};


// Statistics version (frame 247).
class TStockProtocol_DYWQ_GLTJ_Version : public TStockProtocol_JX {
 public:
  explicit TStockProtocol_DYWQ_GLTJ_Version(TStockProtocolOwner& owner);
  void Request(HWND window);
  void SetOnVersion(std::function<void(int32_t version)> callback) { on_version_ = std::move(callback); }
  void Deliver() override;

 private:
  std::function<void(int32_t)> on_version_;
};

// Statistics data (frame 248): kind u8, int32 length L at 4, L image bytes.
// The image goes to the list of its kind in GetDywqStatList
// (quote/DywqStatLists.h); the data callback follows, except for an image
// that list refused (logged; the list keeps what it held).
class TStockProtocol_DYWQ_GLTJ : public TStockProtocol_JX {
 public:
  explicit TStockProtocol_DYWQ_GLTJ(TStockProtocolOwner& owner);
  void Request(HWND window);
  void SetOnData(std::function<void(int kind)> callback) { on_data_ = std::move(callback); }
  void Deliver() override;

 private:
  std::function<void(int)> on_data_;
};

}  // namespace qa
