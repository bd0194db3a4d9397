// The signal pick-list replies: intraday cloud picks (frame 188), real-time
// signal picks (193), limit-up boards (217), hint lists (190), TGHD texts and
// codes (189, 192), XY picks and their returns (196, 199), smart-horse picks
// (201), four-kittens picks (195), the market radar (191) and the
// computation states (197). Each fills its cache of the data manager.
//
// The server pushes the lists during the day (mode 0; the default window is
// told) and answers requests for past days (mode 1; the requester's result
// window is told, or the summary window while it is visible). Bodies with an
// `RBodyHeader` echo the request's extension; the others are laid out below.
// Each wire record is at least the list's record size and its first that
// many bytes are the record.
//
// Dated-list step (PZYG, SSXH, ZTB, TS), with the body's first date D: with
// records they are put under D (replacing D's records where the table says
// so); without records an answer (mode 1) for a day other than the
// real-time store's date deletes D's records, and an answer for that date
// marks the cache as freshly received.
//
// Threads: as every handler (quote/StockProtocol.h): requests from any
// thread, Deliver and the radar's real-time observer on the GUI thread.
#pragma once

#include <cstdint>
#include <memory>

#include "core/Observer.h"
#include "quote/StockProtocol.h"

namespace qa {

// A handler that watches the real-time store: every notification of the
// store calls OnRealTimeChanged (nothing here). The observer follows the
// store of the moment (stores made again after FreeQuoteStores included).
class TStockProtocol_SSHQ_GXTZ : public TStockProtocol_JX {
 public:
  TStockProtocol_SSHQ_GXTZ(TStockProtocolOwner& owner, const char* class_name, uint8_t frame, int32_t code);
  ~TStockProtocol_SSHQ_GXTZ() override;
  virtual void OnRealTimeChanged() {}
  // Attaches the observer to the current real-time store when it is not.
  void WatchRealTime();

 private:
  std::unique_ptr<TObserver> observer_;
};

// Intraday cloud picks (frame 188, message 1687).
class TStockProtocol_PZYG : public TStockProtocol_JGTJ {
 public:
  static constexpr uint16_t kMinVersion = 3;
  static constexpr uint16_t kRecordSize = 9;
  explicit TStockProtocol_PZYG(TStockProtocolOwner& owner);
  void Request(HWND window, uint8_t kind, int32_t date);
  void Deliver() override;
};

// Real-time life/death signal picks (frame 193, message 1691).
class TStockProtocol_SSXH : public TStockProtocol_JGTJ {
 public:
  static constexpr uint16_t kMinVersion = 3;
  static constexpr uint16_t kRecordSize = 11;
  explicit TStockProtocol_SSXH(TStockProtocolOwner& owner);
  void Request(HWND window, uint8_t kind, int32_t from, int32_t to);
  void RequestDate(HWND window, uint8_t kind, int32_t date) { Request(window, kind, date, date); }
  void Deliver() override;
};

// Limit-up boards (frame 217, message 1719).
class TStockProtocol_ZTB : public TStockProtocol_JGTJ {
 public:
  static constexpr uint16_t kMinVersion = 1;
  static constexpr uint16_t kRecordSize = 1008;
  explicit TStockProtocol_ZTB(TStockProtocolOwner& owner);
  // Mode 1 when answer, else 0.
  void Request(HWND window, uint8_t kind, bool answer, int32_t from, int32_t to);
  void RequestDate(HWND window, uint8_t kind, int32_t date) { Request(window, kind, true, date, date); }
  void Deliver() override;
};

// Hint lists 'C', 'D' and 'E' (frame 190, message 1689, wParam the letter).
// A wire record is the stock code (int32) and a byte; it is kept as (date,
// code, byte).
class TStockProtocol_TS : public TStockProtocol_JGTJ {
 public:
  static constexpr uint16_t kMinVersion = 3;
  static constexpr uint16_t kRecordSize = 5;
  explicit TStockProtocol_TS(TStockProtocolOwner& owner);
  void Request(HWND window, char letter, uint8_t flag, int32_t date);
  void Deliver() override;
};

// The TGHD text (frame 189, message 1688, pushed): no body header; int32
// version (exactly 2), 4 bytes, kind (u8) at 8, text length L (int32, above
// 0) at 9, L bytes of GBK text at 13.
class TStockProtocol_TGHD : public TStockProtocol_JX {
 public:
  static constexpr int32_t kVersion = 2;
  explicit TStockProtocol_TGHD(TStockProtocolOwner& owner);
  void Deliver() override;
};

// TGHD codes of a kind and date (frame 192, message 1693, (kind, date)).
class TStockProtocol_TGHD_SJ : public TStockProtocol_JGTJ {
 public:
  static constexpr uint16_t kMinVersion = 2;
  static constexpr uint16_t kRecordSize = 4;
  explicit TStockProtocol_TGHD_SJ(TStockProtocolOwner& owner);
  void Request(HWND window, uint8_t kind, uint8_t flag, int32_t date);
  void Deliver() override;
};

// XY picks (frame 196, message 1696, lParam the last date).
class TStockProtocol_XYJG : public TStockProtocol_JGTJ {
 public:
  static constexpr uint16_t kMinVersion = 2;
  static constexpr uint16_t kRecordSize = 15;
  explicit TStockProtocol_XYJG(TStockProtocolOwner& owner);
  void Request(HWND window, uint8_t kind, int32_t from, int32_t to);
  void Deliver() override;
};

// Returns of the XY picks (frame 199, message 1699).
class TStockProtocol_XYJG_SY : public TStockProtocol_JX {
 public:
  static constexpr uint16_t kMinVersion = 1;
  static constexpr uint16_t kRecordSize = 35;
  explicit TStockProtocol_XYJG_SY(TStockProtocolOwner& owner);
  void Request(HWND window, int32_t date);
  void Deliver() override;
};

// Smart-horse picks (frame 201, message 1702); the extension is first
// date, last date, kind.
class TStockProtocol_ZNM : public TStockProtocol_JGTJ {
 public:
  static constexpr uint16_t kMinVersion = 1;
  static constexpr uint16_t kRecordSize = 15;
  explicit TStockProtocol_ZNM(TStockProtocolOwner& owner);
  void Request(HWND window, uint8_t kind, int32_t from, int32_t to);
  void Deliver() override;
};

// Four-kittens picks (frame 195, message 1694): no body header; int32
// version (exactly 2), mode, date, count n (above 0), then n 5-byte records.
class TStockProtocol_SZXM : public TStockProtocol_JX {
 public:
  static constexpr int32_t kVersion = 2;
  static constexpr size_t kRecordSize = 5;
  explicit TStockProtocol_SZXM(TStockProtocolOwner& owner);
  void Request(HWND window, int32_t date);
  void Deliver() override;
};

// The market radar (frame 191, message 1690): no body header; int32 version
// (exactly 3), mode (1 pushed, 2 answer), date-time (double) at 8, count n
// (above 0) at 16, then n 29-byte records at 20. The radar of a past day is
// dropped at the first real-time notification of a new day, and the default
// window is told (1690, 0, 0).
class TStockProtocol_SCLD : public TStockProtocol_SSHQ_GXTZ {
 public:
  static constexpr int32_t kVersion = 3;
  static constexpr size_t kHeaderSize = 4 + 4 + 8 + 4;
  static constexpr size_t kRecordSize = 29;
  explicit TStockProtocol_SCLD(TStockProtocolOwner& owner);
  // 9 bytes: int32 3, int32 value, u8 kind.
  void Request(HWND window, int32_t value, uint8_t kind);
  void RequestDay(HWND window, int32_t value) { Request(window, value, 2); }
  void RequestValue(HWND window, int32_t value) { Request(window, value, 1); }
  void Deliver() override;
  void OnRealTimeChanged() override;
};

// Computation states (frame 197, message 1697 to the requester): records
// of at least 9 bytes: kind (u8), status time (int32), status value (int32),
// kept as 28-byte records (kind, 0, 0, time, 0, value, 0).
class TStockProtocol_JSZT : public TStockProtocol_JX {
 public:
  static constexpr uint16_t kMinVersion = 1;
  static constexpr uint16_t kRecordSize = 9;
  explicit TStockProtocol_JSZT(TStockProtocolOwner& owner);
  // 11 bytes: the version 1 as the first word, then zeros.
  void Request(HWND window);
  void Deliver() override;
};

}  // namespace qa
