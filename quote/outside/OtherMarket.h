// Request routing and the other-market stores: the routing functions that
// send requests of plain codes to the quote service thread and requests of
// prefixed codes (other markets) to the provider library; the companions
// through which stocks, minute stores and tick stores of other markets read
// their data back from the store library; the other-market session clock;
// and the quote readers that hide the difference from the views.
//
// Threads: GUI thread (the router's selection, the companions and the
// readers touch GUI-thread objects); the tick store is locked while
// MakeCopy fills it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/TradeTime.h"
#include "platform/Loop.h"
#include "quote/HqData.h"
#include "quote/MinData.h"
#include "quote/outside/OtherMarketData.h"

namespace qa {

class TStockServiceThread;
class TRealTimeData;

// ---- the router's selection ---------------------------------------------------------
struct TStockInfos {
  uint8_t market_group = 0;
  uint8_t board = 0;
  SortedStringList codes;
};
TStockInfos& GetStockInfos();
// Stores group and board and replaces the codes by the stocks' code texts
// (none: emptied).
void SetStockInfosRequest(uint8_t market_group, uint8_t board, const std::vector<TStock*>* stocks);

// ---- routing (each does nothing while the thread is not connected) --------------
void RequestRealTimeList(TStockServiceThread& thread, HWND window, std::string_view codes_text);
void RequestStockQuote(TStockServiceThread& thread, HWND window, std::string_view code, bool with_trend);
void RequestDayData(TStockServiceThread& thread, HWND window, std::string_view code, int32_t kind, int32_t begin,
                    int32_t end, int32_t days, bool flag);
void RequestMinuteBars(TStockServiceThread& thread, HWND window, std::string_view code, uint8_t period,
                       int32_t begin, int32_t end, int32_t days, bool flag);
void RequestMinuteBarsSince(TStockServiceThread& thread, HWND window, std::string_view code, bool value,
                            uint8_t period);
void RequestTickDetail(TStockServiceThread& thread, HWND window, std::string_view code, int32_t count);
void RequestMinuteTrend(TStockServiceThread& thread, HWND window, std::string_view code);

// ---- the quote record that views read ----------------------------------------------
struct RDataRecord_RT_A {
  int32_t code = 0;  // 0 for other markets
  std::string code_text;
  std::string name;
  int32_t date = 0;
  int32_t time = 0;
  int32_t prev_close = 0, open = 0, high = 0, low = 0, last = 0;
  RBookLevel bids[5] = {};
  RBookLevel asks[5] = {};
  int64_t volume = 0;
  int64_t amount = 0;
  int32_t extra[4] = {};  // the last 16 bytes of the stored real-time record; 0 for other markets
};
bool GetRealTimeQuote(const TRealTimeData& store, std::string_view code, RDataRecord_RT_A& out);
bool GetRealTimeQuoteOfCode(const TRealTimeData& store, int32_t code, RDataRecord_RT_A& out);
void PushRealTimeToHq(std::string_view code);
// A new stock holding the period's minute bars as day records.
std::unique_ptr<TStock> BuildMinuteStock(uint8_t period, std::string_view code, bool flag);
// A new session clock for the code (the caller owns it).
std::unique_ptr<TTradeTime> GetTradeTimeOfCode(std::string_view code, const TStockHqData* store);

bool IsOtherMarketCodeUsable(std::string_view code);
void DropUnknownCodes(std::vector<std::string>& codes);

// ---- the other-market session clock ----------------------------------------------------
class TTradeTime_QTSC : public TTradeTime {
 public:
  explicit TTradeTime_QTSC(const RTimeInfo_QTSC& info) : info_(info) {}
  const RTimeInfo_QTSC& Info() const { return info_; }

  int SessionOpen(int n) const override { return n == 2 ? info_.open2 : info_.open1; }
  int SessionClose(int n) const override { return n == 2 ? info_.close2 : info_.close1; }
  int MinutesPerDay() const override { return info_.minutes_per_day; }
  int PointsPerDay() const override { return info_.minutes_per_day + info_.sessions; }
  void ClampToBarTime(int& t) const override { ClampToSession(t); }
  void ClampToSession(int& t) const override;
  void SubtractMinutes(int&, int) const override {}
  void NextMinute(int&) const override {}
  int MinuteIndex(int) const override { return -1; }
  int PointIndex(int) const override { return -1; }
  int MinuteOrdinal(int) const override { return 1; }
  int PointIndexOfMinutes(int) const override { return -1; }
  int PointToMinutes(int) const override { return info_.open1_minute; }
  int PointIndexClamped(int) const override { return -1; }
  bool InSessionAt(TDateTime) const override { return true; }
  bool IsTradingTime(TDateTime) const override { return true; }
  int MinuteIndexToTime(int) const override { return 0; }

 private:
  RTimeInfo_QTSC info_;
};

// ---- companions ------------------------------------------------------------------------
// Of a TStock of another market: its day-bar data object.
class TStockDataEx_QTSC : public TStockDataEx {
 public:
  ~TStockDataEx_QTSC() override;
  void DataChanged(bool last_day_kept) override;
  bool LoadData(int kind) override;
  void DeleteData(int kind) override;
  QaObject DataObject() const { return data_; }
  // Makes the data object when missing.
  QaObject EnsureDataObject();

 private:
  void Release();
  QaObject data_ = 0;
};

// Of a minute store: its data object and the "requested" flag.
class TStockMinDataEx_QTSC : public TStockMinDataEx {
 public:
  ~TStockMinDataEx_QTSC() override;
  void Reset() override;
  void Load() override;
  QaObject DataObject() const { return data_; }
  bool Requested() const { return requested_; }

 private:
  QaObject data_ = 0;
  bool requested_ = false;
};

// Of a tick store: its tick (type 4) and trend (type 3) data objects.
class TStockHqDataEx_QTSC : public TStockHqDataEx {
 public:
  ~TStockHqDataEx_QTSC() override;
  void Reset() override;
  std::unique_ptr<TStockHqData> MakeCopy(int kind, bool clone_flag, bool extend) override;
  void EnsureObjects(std::string_view code);
  QaObject TickObject() const { return ticks_; }
  QaObject TrendObject() const { return trend_; }

 private:
  void Release();
  QaObject ticks_ = 0;
  QaObject trend_ = 0;
};

// Of a minute-trend copy of an other-market tick store: the average-price line.
class TStockHqDataEx_JJ : public TStockHqDataEx {
 public:
  void Reset() override { averages_.clear(); }
  bool GetAverages(std::vector<int32_t>& out) const;
  // Takes the values only when more than half of them (count / 2, rounded
  // down) are trailing values above 0.
  void SetAverages(std::span<const int32_t> values);

 private:
  std::vector<int32_t> averages_;
};

}  // namespace qa
