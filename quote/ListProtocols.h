// The lists windows ask for on demand: opening volumes (frame 186) and their
// ranking (187), cloud-search code lists (181) and picks (184), the
// trend-bar code list (252), the meridian-line picks (200), the online
// search with its conditions (216), stock searches (214), limit-up counts
// (213), stock counts by change range (211), the strategy pool lists (204)
// and the suspended stocks (205). Each fills its cache of the data manager,
// or hands the codes to a callback, and tells the window that asked.
//
// Every field, fixed offsets included, is read through the bounds-checked
// body reader: a body too short for a field reads it as 0.
//
// Threads: as every handler (quote/StockProtocol.h): requests from any
// thread, Deliver on the GUI thread. The callbacks are set on the GUI thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quote/StockProtocol.h"

namespace qa {

inline constexpr uint32_t kMsgOpeningVolumes = 1685;

// Opening volumes of many stocks (frame 186, code 1685). Reply: int32 date,
// int32 count n, n records of 28 bytes (code, 24 bytes); the payload is
// exactly 8 + 28 n bytes. The volumes go into the stocks' day records of
// the date; then the requesting window gets message 1685.
class TStockProtocol_KPL final : public TStockProtocol_JX {
 public:
  static constexpr size_t kWireRecordSize = 28;
  explicit TStockProtocol_KPL(TStockProtocolOwner& owner);
  // The codes joined with "," in a text body (version 1, mode 1); nothing is
  // sent for an empty list.
  void Request(HWND window, std::span<const std::string> codes);
  void Deliver() override;
};

// The opening-volume ranking (frame 187, code 1686).
class TStockProtocol_KPL_LB final : public TStockProtocol_JGTJ {
 public:
  static constexpr uint16_t kVersion = 1;
  explicit TStockProtocol_KPL_LB(TStockProtocolOwner& owner);
  void Request(HWND window, uint8_t kind, uint16_t count, uint16_t start);
  void Deliver() override;
};

// Cloud-search code lists (frame 181, code 1680), handed to the callback.
class TStockProtocol_YSS_LB final : public TStockProtocol_JX {
 public:
  using Callback = std::function<void(uint8_t kind, const std::vector<int32_t>& codes)>;
  explicit TStockProtocol_YSS_LB(TStockProtocolOwner& owner);
  void Request(HWND window, uint8_t kind, int32_t first, int32_t second);
  void SetCallback(Callback callback) { callback_ = std::move(callback); }
  void Deliver() override;

 private:
  Callback callback_;
};

// Cloud-search intraday picks (frame 184, code 1683).
class TStockProtocol_YSS_LB_PZ final : public TStockProtocol_JGTJ {
 public:
  static constexpr int32_t kVersion = -1;
  explicit TStockProtocol_YSS_LB_PZ(TStockProtocolOwner& owner);
  void Request(HWND window, int32_t value);
  void Deliver() override;
};

// Trend-bar code list (frame 252, code 1676), handed to the callback.
class TStockProtocol_BZT_LB final : public TStockProtocol_JX {
 public:
  using Callback = std::function<void(const std::vector<int32_t>& codes)>;
  explicit TStockProtocol_BZT_LB(TStockProtocolOwner& owner);
  void Request(HWND window, uint8_t kind, uint8_t flag, int32_t first, int32_t second);
  void SetCallback(Callback callback) { callback_ = std::move(callback); }
  void Deliver() override;

 private:
  Callback callback_;
};

// Meridian-line picks (frame 200, code 1700).
class TStockProtocol_ZWX_XG_A final : public TStockProtocol_JX {
 public:
  static constexpr uint16_t kMinVersion = 1;
  static constexpr uint16_t kRecordSize = 6;
  static constexpr size_t kNameSize = 20;
  static constexpr size_t kCodeSize = 8;
  explicit TStockProtocol_ZWX_XG_A(TStockProtocolOwner& owner);
  void Request(HWND window, std::string_view name, std::span<const std::string> codes);
  void Deliver() override;
};

// One condition of the online search as the program holds it, and the slot
// it occupies on the wire.
inline constexpr size_t kSearchConditionSize = 484;
inline constexpr size_t kSearchSlotSize = 631;
inline constexpr size_t kSearchConditions = 4;
inline constexpr size_t kSearchMinConditionSize = 210;
using TSearchCondition = std::array<uint8_t, kSearchConditionSize>;
using TSearchConditions = std::array<TSearchCondition, kSearchConditions>;

struct TSearchSettings {
  uint8_t kind = 0;
  uint8_t flag = 0;
  int32_t value = 0;
};

// The slot of a condition: its bytes, the rest 0.
std::array<uint8_t, kSearchSlotSize> ConditionToSlot(const TSearchCondition& condition);
// A wire condition of any size, cut to one slot and turned back into a
// condition (bytes beyond the condition's size dropped, missing ones 0).
TSearchCondition SlotToCondition(std::span<const uint8_t> wire);

// The online search (frame 216, code 1718).
class TStockProtocol_ZWX_DLYSS final : public TStockProtocol_JX {
 public:
  static constexpr uint16_t kMinVersion = 1;
  static constexpr size_t kRequestSize = 2545;
  explicit TStockProtocol_ZWX_DLYSS(TStockProtocolOwner& owner);
  void Request(HWND window, const TSearchSettings& settings, const TSearchConditions& conditions);
  void Deliver() override;
};

// Stock searches (frame 214, code 1716, wParam the kind). The request's
// four fields are the search type, the search days (the key of the entry
// the answer fills; the cache drops answers for another key than its
// request id), the period's day count and the period code; the reply
// echoes them.
class TStockProtocol_ZXSS final : public TStockProtocol_JX {
 public:
  static constexpr uint16_t kMinVersion = 1;
  explicit TStockProtocol_ZXSS(TStockProtocolOwner& owner);
  void Request(HWND window, uint8_t kind, uint8_t flag, int32_t first, int32_t second);
  void Deliver() override;
};

// Limit-up counts of a date (frame 213, code 1715).
class TStockProtocol_GPZT_CS final : public TStockProtocol_JX {
 public:
  static constexpr uint16_t kMinVersion = 1;
  explicit TStockProtocol_GPZT_CS(TStockProtocolOwner& owner);
  void Request(HWND window, int32_t date);
  void Deliver() override;
};

// Stock counts by change range (frame 211, code 1713). Mode 0: the 24-byte
// statistics record; mode 1: the codes of one range.
class TStockProtocol_SLTJ_ZDF final : public TStockProtocol_JX {
 public:
  static constexpr uint16_t kMinVersion = 1;
  explicit TStockProtocol_SLTJ_ZDF(TStockProtocolOwner& owner);
  void Request(HWND window, uint16_t mode, uint8_t range);
  void RequestAll(HWND window) { Request(window, 0, 0); }
  void RequestRange(HWND window, uint8_t range) { Request(window, 1, range); }
  void Deliver() override;
};

// The strategy pool lists (frame 204, code 1705): list kind 0 the
// strategies, 1 net values, 2 holdings, 3 trades, 4 index day bars.
class TStockProtocol_CLGPC final : public TStockProtocol_JX {
 public:
  static constexpr uint16_t kMaxListKind = 127;
  static constexpr size_t kRequestSize = 22;
  static constexpr uint16_t kVersion = 1;
  explicit TStockProtocol_CLGPC(TStockProtocolOwner& owner);
  // Version 1, the list kind, three 16-bit zeros, then the three values. A
  // list kind above 127 sends nothing.
  bool Request(HWND window, uint16_t kind, int32_t first, int32_t second, int32_t third);
  bool RequestKind(HWND window, uint16_t kind) { return Request(window, kind, 0, 0, 0); }
  bool RequestFor(HWND window, uint16_t kind, int32_t value) { return Request(window, kind, value, 0, 0); }
  void Deliver() override;
};

// Suspended stocks by list kind (frame 205, code 1706).
class TStockProtocol_TPGP final : public TStockProtocol_JX {
 public:
  static constexpr uint16_t kMinVersion = 1;
  explicit TStockProtocol_TPGP(TStockProtocolOwner& owner);
  void Deliver() override;
};

}  // namespace qa
