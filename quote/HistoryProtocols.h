// The history-data replies: day bars and the per-day data kinds of the
// indicators for one stock or all stocks of a kind (frame 81), one date of a
// kind for the whole market (frame 80), three per-day signal values of one
// stock (frame 180) and the minute bars of one bar length (frame 136).
//
// Frames 80 and 81 share one record body (quote/BodyReader.h): the first
// extension byte is the data kind; each wire record is at least the kind's
// record size, and its first record-size bytes are the record. Where the
// records go:
// - bar kinds 1-6, 8, 10, 11: one stock's records (frame 81) into the shown
//   `TStock` (when an open view shows it, priority 2) and always into its
//   per-stock file; one date of many stocks (frame 80) into the per-date file
//   of that date with a line in "DownDate.txt" for the save thread; anything
//   else into the stocks (priority 4);
// - 47 market sentiment, 70 J-value statistics: into their caches;
// - 48 margin trading (the first record carries the code), 64 opening
//   volume, 75 after-hours values: into the stocks' day records;
// - 79 call-auction volumes of one stock: into its cache and per-stock file.
// Other kinds are dropped. Frame 81 also refreshes today's bar of stocks
// whose download was asked with the refresh flag, and keeps ex-rights days
// (a day whose previous close differs from the day before's close) in the
// ex-rights cache (quote/FileCaches.h). Frame 180 also carries the codes
// open for margin trading (kind 49); kinds 72-74 and 76-78 of frame 81 fill
// the date lists, the cycle hints, the DYWQ history cases and the minute-bar
// history cache with their files.
//
// Frame 136 reply (no body header): minutes, count n, version (exactly 2),
// unused, stock code (int32 each), then n bars: 44 bytes without code when the
// code is above 0 (payload exactly 20 + 44 n), else 48 bytes with the code
// first (exactly 20 + 48 n).
//
// Threads: as every handler (quote/StockProtocol.h): Deliver on the GUI
// thread; requests from any thread (the refresh list has its own lock).
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/Observer.h"
#include "quote/StockProtocol.h"

namespace qa {

struct RecordBody;

// Whole-market kinds asked after a login: the DYWQ history cases (frame 81,
// asked from the version held) and the codes open for margin trading
// (frame 180).
inline constexpr int32_t kHistoryKindDywqCases = 77;
inline constexpr uint8_t kExtraKindMarginCodes = 49;

// The body version of the minute-bar request and reply.
inline constexpr int32_t kMinuteBarVersion = 2;

// Told after a history reply for one stock was stored in memory (frame 81's
// widened date range of a kind, frame 180's signal kinds), or a market-wide
// table a pane draws (code 0: the square/circle statistics of frame 112): the
// charts showing that stock, or any stock, read it again, since the replies
// themselves post no message. Code() and Kind() name the last reply. GUI thread; lives for the process.
class THistoryArrivals : public TSubjectData {
 public:
  void Arrived(int32_t code, int kind) {
    code_ = code;
    kind_ = kind;
    Changed();
  }
  int32_t Code() const { return code_; }
  int Kind() const { return kind_; }

 private:
  int32_t code_ = 0;
  int kind_ = 0;
};
THistoryArrivals& GetHistoryArrivals();

// Code and date range that a history reply covered.
struct TStockRange {
  int32_t code = 0;
  int32_t first = 0;
  int32_t last = 0;
  bool operator==(const TStockRange&) const = default;
};

class TStockProtocol_STKDATA_Base : public TStockProtocol_JX {
 public:
  static constexpr uint16_t kMinVersion = 4;
  // per_date_mode: 0 when a reply holds one stock's records, 1 when it holds
  // one date for all stocks.
  TStockProtocol_STKDATA_Base(TStockProtocolOwner& owner, const char* class_name, uint8_t frame,
                              int32_t code, uint8_t per_date_mode);
  uint8_t PerDateMode() const { return per_date_mode_; }
  void Deliver() override;

 protected:
  // After a kind's records were stored; nothing here.
  virtual void StoreRange(int kind, const TStockRange& range);
  // The store step of the body; false when nothing was stored.
  bool StoreStep(const RecordBody& body);

 private:
  uint8_t per_date_mode_;
};

// History data of one stock or of all stocks of a kind (frame 81).
class TStockProtocol_STKDATA : public TStockProtocol_STKDATA_Base {
 public:
  explicit TStockProtocol_STKDATA(TStockProtocolOwner& owner);

  // "kind,code,first,second,third" (mode 1). With refresh the code joins the
  // refresh list: its base-bar answer reloads the stock and puts today's bar
  // from the real-time store back on top.
  void Request(HWND window, std::string_view code, int32_t kind, int32_t first, int32_t second,
               int32_t third, bool refresh);
  // The whole-market kinds: Request(window, "", kind, 0, 0, value, false).
  void RequestKind(HWND window, int32_t kind, int32_t value);
  // "kind,code,date,date,50,period,first,second,third"; mode 500 when
  // extended, else 1.
  void RequestMinute(HWND window, std::string_view code, int32_t kind, int32_t period, int32_t first,
                     int32_t date, int32_t second, int32_t third, bool extended);
  // "kind,code,first,second,third,flag,0" (mode 1).
  void RequestTrend(HWND window, std::string_view code, int32_t kind, int32_t flag, int32_t first,
                    int32_t second, int32_t third);

  // Deliver: the refresh step, the store step, then the ex-rights step.
  void Deliver() override;
  // Whether the code text waits in the refresh list.
  bool InRefreshList(std::string_view code) const;

 protected:
  // Widens the stock's date range of the kind.
  void StoreRange(int kind, const TStockRange& range) override;

 private:
  void RefreshStep(const RecordBody& body);
  void ExRightsStep(const RecordBody& body);
  void SendText(HWND window, const std::string& text, uint16_t mode);

  mutable std::mutex refresh_mu_;
  std::vector<std::string> refresh_;  // six-digit code texts
};

// One date of one data kind for the whole market (frame 80).
class TStockProtocol_STKDATA_Day : public TStockProtocol_STKDATA_Base {
 public:
  explicit TStockProtocol_STKDATA_Day(TStockProtocolOwner& owner);
  // "kind,0,first,second,0" (mode 1).
  void Request(HWND window, int32_t kind, int32_t first, int32_t second);
};

// Three per-day signal values of one stock (kinds 9, 12, 13; frame 180).
class TStockProtocol_STKDATA2 : public TStockProtocol_JX {
 public:
  static constexpr uint16_t kMinVersion = 3;
  static constexpr size_t kRequestSize = 10 + 15;  // body header, extension
  explicit TStockProtocol_STKDATA2(TStockProtocolOwner& owner);

  void Request(HWND window, uint8_t kind, int32_t code, int32_t first, int32_t second, int16_t third);
  // The code read from the text (0 when it is no number).
  void RequestText(HWND window, uint8_t kind, std::string_view code, int32_t first, int32_t second,
                   int16_t third);
  // Kinds 9, 12 and 13 in that order, for a code of at least 1.
  void RequestSignalKinds(HWND window, std::string_view code, int32_t first, int32_t second, int16_t third);
  // Called after a kind 9, 12 or 13 reply was stored.
  void SetOnStored(std::function<void()> callback) { on_stored_ = std::move(callback); }
  void Deliver() override;

 private:
  std::function<void()> on_stored_;
};

// Minute bars of one bar length (frame 136); 1695 (0, 0) to the default
// window after each accepted reply.
class TStockProtocol_STKDATA_MIN : public TStockProtocol_JX {
 public:
  static constexpr size_t kRequestSize = 6 * 4;
  static constexpr size_t kReplyHeaderSize = 5 * 4;
  static constexpr size_t kBarWithoutCode = 44;
  static constexpr size_t kBarWithCode = 48;
  // A five-minute reply of more bars than this also folds into the longer caches.
  static constexpr int32_t kFoldAbove = 300;
  explicit TStockProtocol_STKDATA_MIN(TStockProtocolOwner& owner);

  // Nothing is sent for a bar length below 1 or a code not above 0.
  // form: 0, 3 or 5.
  void Request(HWND window, std::string_view code, int32_t minutes, int32_t first, int32_t second,
               int32_t form);
  void RequestBars(HWND window, std::string_view code, int32_t minutes, int32_t first, int32_t second) {
    Request(window, code, minutes, first, second, 0);
  }
  void RequestBarsForm3(HWND window, std::string_view code, int32_t minutes, int32_t first, int32_t second) {
    Request(window, code, minutes, first, second, 3);
  }
  void RequestBarsForm5(HWND window, std::string_view code, int32_t minutes, int32_t first, int32_t second) {
    Request(window, code, minutes, first, second, 5);
  }
  void Deliver() override;
};

}  // namespace qa
