// The replies that keep the stock list, the basic company values and a few
// status values current: the stock list (frame 130), the company data and
// its version (249, 250), the stock-data-updated notice (129), the K-line
// annotations (209), the data state (194), the square/circle statistics
// (112) and the computation-time notice (215).
//
// Bodies (little-endian):
// - 130: int32 n, then n records of 12 bytes (code, 8-byte GBK name).
// - 249: int32 n, then n records of 76 bytes; the payload is exactly 4 + 76 n.
// - 250: int32 version.
// - 209: record body; the extension starts with the stock code; records of
//   at least 193 bytes (the first 193 are one annotation).
// - 194: int32 version (must be 1), then one status byte.
// - 112: record body; the extension's first byte is the table (0 day, 1 week,
//   2 month); records of at least 28 bytes.
// - 215: record body of version 1 or later; nothing is kept.
//
// Threads: as every handler (quote/StockProtocol.h): Deliver on the GUI
// thread, requests from any thread. The callbacks are set at start-up on the
// GUI thread and called from Deliver.
#pragma once

#include <cstdint>
#include <functional>

#include "quote/StockProtocol.h"

namespace qa {

// Message of the data-state reply.
inline constexpr uint32_t kMsgDataState = 1692;
// The stock-data-updated message.
inline constexpr uint32_t kMsgStockDataUpdated = 1624;

// The stock list (frame 130). Asked for through the service thread's own
// command (the full code list), so the handler takes no commands.
class TStockProtocol_STKCODE : public TStockProtocol_JX {
 public:
  // A list longer than this is announced (1128 wParam 4) and reported
  // (1128 wParam 5, lParam n) to the default window.
  static constexpr int32_t kAnnounceAbove = 1000;
  explicit TStockProtocol_STKCODE(TStockProtocolOwner& owner);
  // Adds or renames every listed stock in the stock manager; with more than
  // one code, [Setting] "GPDMXZRQ" becomes today's date.
  void Deliver() override;
};

// The basic company values of every stock (frame 249).
class TStockProtocol_F10 : public TStockProtocol_JX {
 public:
  static constexpr size_t kRecordSize = 76;
  explicit TStockProtocol_F10(TStockProtocolOwner& owner);
  void Request(HWND window);
  // Called after an accepted reply was stored.
  void SetOnReceived(std::function<void()> callback) { on_received_ = std::move(callback); }
  void Deliver() override;

 private:
  std::function<void()> on_received_;
};

// The version of the company data (frame 250): handed to the callback only.
class TStockProtocol_F10_Version : public TStockProtocol_JX {
 public:
  explicit TStockProtocol_F10_Version(TStockProtocolOwner& owner);
  void Request(HWND window);
  void SetOnVersion(std::function<void(int32_t version)> callback) { on_version_ = std::move(callback); }
  void Deliver() override;

 private:
  std::function<void(int32_t)> on_version_;
};

// The stock-data-updated notice (frame 129): posts 1624 (0, 0) to the
// default window. Handlers that stored new stock data raise the same message
// through RaiseUpdated.
class TStockProtocol_GPGX : public TStockProtocol_JX {
 public:
  explicit TStockProtocol_GPGX(TStockProtocolOwner& owner);
  void Deliver() override { RaiseUpdated(); }
  void RaiseUpdated() const;
};

// K-line annotations of one stock (frame 209): mode 0 into the annotation
// cache, mode 1 into the stock's annotation file; then 1624.
class TStockProtocol_KXBZ : public TStockProtocol_JX {
 public:
  static constexpr uint16_t kMinVersion = 1;
  explicit TStockProtocol_KXBZ(TStockProtocolOwner& owner);
  void Deliver() override;
};

// The state of the server's data (frame 194): 1692 to the default window,
// wParam 1 when the status byte is set.
class TStockProtocol_GPSJZT : public TStockProtocol_JX {
 public:
  static constexpr int32_t kVersion = 1;
  explicit TStockProtocol_GPSJZT(TStockProtocolOwner& owner);
  void Request(HWND window);
  void Deliver() override;
};

// The square/circle statistics tables (frame 112).
class TStockProtocol_FYTJ : public TStockProtocol_JX {
 public:
  static constexpr uint16_t kMinVersion = 1;
  static constexpr size_t kRequestSize = 10 + 14;  // body header, extension
  explicit TStockProtocol_FYTJ(TStockProtocolOwner& owner);
  // table: 0 day, 1 week, 2 month.
  void Request(HWND window, uint8_t table, uint8_t flag, int32_t value, int32_t second_value);
  void RequestWeek(HWND window, int32_t value, uint8_t flag) { Request(window, 1, flag, value, 0); }
  // Called after every reply that passed the body test, also for an unknown table.
  void SetOnReceived(std::function<void()> callback) { on_received_ = std::move(callback); }
  void Deliver() override;

 private:
  std::function<void()> on_received_;
};

// The computation-time notice (frame 215): taken and dropped.
class TStockProtocol_ZXJSSJ : public TStockProtocol_JX {
 public:
  explicit TStockProtocol_ZXJSSJ(TStockProtocolOwner& owner);
  void Deliver() override {}
};

}  // namespace qa
