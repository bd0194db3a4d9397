// The bridges to the two other-market libraries: the store ("QaDataEx.dll",
// GetDataExDll) that keeps every answer and gives back per-stock data
// objects, and the provider ("QaStockData.dll", GetStockDataDll) that
// fetches lists, quotes, trend, ticks and bars of the Hong Kong, US and
// global markets and hands every answer back through OnHandleData.
//
// Without a library every call here does nothing and answers false:
// other-market codes simply show no data.
//
// Threads: requests and store calls may come from any thread; the
// processing of answers (stock manager, stores, observers) runs on the GUI
// thread: the provider's callback hands its data object over through
// Synchronize and waits. Once shutdown has begun (or the bridges are being
// freed) a callback returns at once and touches nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/StockType.h"
#include "platform/Loop.h"
#include "quote/outside/BaseDll.h"

namespace qa {

class TStockManager;
class TStockServiceThread;

// ---- records ------------------------------------------------------------------------

#pragma pack(push, 1)
// "stockrecord" of the data types 2 to 6. Prices in thousandths.
struct RStockRecord_QTSC {
  int32_t date = 0;  // yyyymmdd
  int32_t time = 0;  // hhnnss
  double prev_close = 0;
  double open = 0;
  double high = 0;
  double low = 0;
  double last = 0;
  double volume = 0;
  double amount = 0;
  double bids[5][2] = {};  // price, volume of levels 1 to 5
  double asks[5][2] = {};
  double average = 0;
};
// "timeinfo": the sessions of a code, with the defaults used when a library
// gives none.
struct RTimeInfo_QTSC {
  uint8_t alternate = 0;
  uint8_t no_clamp = 0;
  int32_t sessions = 2;
  int32_t open1 = 93000;
  int32_t close1 = 113000;
  int32_t open2 = 130000;
  int32_t close2 = 150000;
  int32_t open1_minute = 570;
  int32_t close1_minute = 690;
  int32_t open2_minute = 780;
  int32_t close2_minute = 900;
  int32_t minutes1 = 120;
  int32_t minutes_per_day = 240;
};
#pragma pack(pop)
inline constexpr size_t kStockRecordQtscSize = 232;
inline constexpr size_t kTimeInfoQtscSize = 46;
static_assert(sizeof(RStockRecord_QTSC) == kStockRecordQtscSize);
static_assert(offsetof(RStockRecord_QTSC, prev_close) == 8 && offsetof(RStockRecord_QTSC, last) == 40 &&
              offsetof(RStockRecord_QTSC, volume) == 48 && offsetof(RStockRecord_QTSC, bids) == 64 &&
              offsetof(RStockRecord_QTSC, asks) == 144 && offsetof(RStockRecord_QTSC, average) == 224);
static_assert(sizeof(RTimeInfo_QTSC) == kTimeInfoQtscSize);
static_assert(offsetof(RTimeInfo_QTSC, sessions) == 2 && offsetof(RTimeInfo_QTSC, open1) == 6 &&
              offsetof(RTimeInfo_QTSC, open1_minute) == 22 && offsetof(RTimeInfo_QTSC, minutes_per_day) == 42);

// One answer record in the program's form.
struct RDataRecord_SSHQ_A {
  std::string code;
  std::string name;
  RStockRecord_QTSC record;
};

// ---- data types and periods --------------------------------------------------------
// 1 "DMLB" 代码, 2 "SSHQ" 实时, 3 "FSHQ" 分时, 4 "FBHQ" 分笔, 5 "RXHQ" 日线, 6 "FZXHQ" 分钟线.
inline constexpr int kDataTypeCount = 6;
std::string_view DataTypeCode(int type);  // "" outside 1..6
std::string_view DataTypeName(int type);
// The type whose code or display name equals the text (ASCII case ignored); 0 for none.
int DataTypeOfText(std::string_view text);
// The codes of the types first..last joined with ",".
std::string DataTypeList(int first, int last);
// The display name ("日", "5分钟", ...) and the letter name ("D", "M5", ...)
// of a period code 0..12; "" for others.
std::string_view PeriodRequestName(uint8_t period);
std::string_view PeriodLetterName(uint8_t period);

// The 48-byte history record of an answer record: code 0, prices, volume and
// amount rounded; minute bars (type 6) carry the minute key as the date.
RDataRecords_STK_ORG_K ToOrgRecord(const RStockRecord_QTSC& rec, bool minute_bar);
// Nearest integer of a double (half to even), for prices and volumes.
int32_t RoundPrice(double v);
int64_t RoundVolume(double v);

// ---- the libraries -------------------------------------------------------------------
inline constexpr std::string_view kDataExLibrary = "QaDataEx.dll";
inline constexpr std::string_view kStockDataLibrary = "QaStockData.dll";

// Loads the store, then the provider (by these names, or by full paths for
// tests), makes their root objects and gives the provider the window handle
// ("apphandle", an integer the libraries may ignore) and the callback
// ("onhandledata"). A library that does not load leaves its root 0. Made
// once; a second call does nothing until FreeOtherMarketLibraries.
void InitOtherMarketLibraries(HWND app_window = 0, std::string store_file = std::string(kDataExLibrary),
                              std::string provider_file = std::string(kStockDataLibrary), bool full_path = false);
// Stops callbacks, frees the provider's root and library, then the store's.
// While the provider's thread ends, its pending callbacks return at once.
void FreeOtherMarketLibraries();
// The bridges; GetDataExDll/GetStockDataDll load with defaults on first use.
TBaseDll& GetDataExDll();
TBaseDll& GetStockDataDll();
QaObject DataExRoot();
QaObject StockDataRoot();

// The quote service thread whose connection state and default window the
// answers look at (registered where the thread is made; nullptr clears).
void SetOtherMarketServiceThread(TStockServiceThread* thread);
TStockServiceThread* OtherMarketServiceThread();

// ---- store calls ----------------------------------------------------------------------
// A data object of the store for the code and type (6 with the period's
// letter name); 0 without one. owner is kept by the library as a pointer.
QaObject NewStoreObject(const void* owner, std::string_view code, int type, uint8_t period);
// Nothing once the libraries were freed (they are not made again for it).
void FreeStoreObject(QaObject object);
bool ReadStoreRecords(QaObject object, std::vector<RStockRecord_QTSC>& out);
void PushRecords(std::span<const RDataRecord_SSHQ_A> records, int type, uint8_t period, std::string_view time_zones,
                 bool drop_local);
void PushQuotes(std::span<const RDataRecord_SSHQ_A> records);
bool ReadQuote(std::string_view code, RDataRecord_SSHQ_A& out);
bool ReadSessionInfo(std::string_view code, RTimeInfo_QTSC& out);
bool SessionInfoOf(QaObject data, std::string_view code, RTimeInfo_QTSC& out);
// type 3 (trend) or 4 (ticks).
bool ReadTickObject(int type, QaObject data, std::vector<RStockRecord_QTSC>& out);

// ---- provider requests ---------------------------------------------------------------
bool ReadOtherStockList(int market_group);
// market_group and board (other-market board index) are used without codes;
// a group outside 4..6 or board 0 is left out.
bool RequestOtherQuotes(int market_group, int board, std::span<const std::string> codes);
bool RequestOtherBars(std::string_view code, uint8_t period, int32_t begin = 0, int32_t end = 0, int32_t days = 0,
                      bool drop_local = false, bool drop_old = false, bool refresh = false);
bool RequestOtherTicks(std::string_view code, bool trend, bool drop_local = false, bool drop_old = false,
                       bool refresh = false);
bool ReadOtherBars(std::string_view code, uint8_t period);
bool RequestOtherAgain(int type);
// Today and now (market time), or the real-time store's later date and time,
// or the program's later newest data date (LatestDataDate) with now.
void CurrentDataDate(int32_t& date, int32_t& time);
// ReadOtherStockList of the groups 4, 5 and 6.
void LoadOtherMarketLists(TStockManager& manager);

// ---- answers (GUI thread) -------------------------------------------------------------
// The provider's callback: hands the data object to the GUI thread.
int32_t OnHandleData(intptr_t a, intptr_t b, intptr_t c, QaObject data, intptr_t e);
// Callbacks that have run to their end so far, and those of them that
// returned at once because shutdown had begun, and the requests the
// provider took to answer through the callback (diagnostics, tools that wait
// until the program is quiet; any thread). The provider answers each
// request once; one that asks again after every answer keeps requests
// above callbacks until it stops.
struct TOtherMarketCallbackCounts {
  int64_t received = 0;
  int64_t declined = 0;
  int64_t requested = 0;
};
TOtherMarketCallbackCounts OtherMarketCallbackCounts();
// What the callback runs on the GUI thread (by the answer's "datatype").
void HandleOtherMarketData(QaObject data);
void ProcessStockList(QaObject data);
void ProcessBars(QaObject data, bool from_callback);
void ProcessTicks(QaObject data, bool trend);
// The answer records of a provider data object.
bool ReadAnswerRecords(QaObject data, std::vector<RDataRecord_SSHQ_A>& out, bool first_code_only);

}  // namespace qa
