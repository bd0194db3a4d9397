// The client of the stock-pool web API: the access token of the logged-in
// account, the DYWQ signal lists and the region stock pools with their
// profit forms. Every call is one GET on a pooled connection; the reply is
// a GBK JSON object {Result, Message, DataValue}. The calls block; they run
// on whichever thread calls them.
//
// Query values are percent-encoded one by one. The token, the password and
// URLs carrying them are never logged or shown.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quote/StockPools.h"
#include "web/HttpPool.h"

namespace qa::web {

// One stock of a DYWQ signal list.
class TQaDYWQData : public TQaPoolObject {
 public:
  TQaDYWQData();
  std::string StockCode;
  double RealPrice = 0;
  double RealProfit = 0;  // fraction
  uint8_t Period = 0;     // period code; the custom period carries DayCount
  int32_t DayCount = 0;
  TDateTime BuyDate = 0;  // the record's creation time until the reply sets it
  double BuyPrice = 0;    // the profit form only
  std::string SignalInfo; // a final "." and then a final "。" removed
  uint8_t SignalIndex = 1;
  int32_t SignalValue = 0;
  TQaStockPlate Plate;
  std::string MainBusiness;
};

// A DYWQ list entry with the highest gains within N days after the pick.
class TQaDYWQProfit : public TQaDYWQData {
 public:
  double MaxProfit3 = 0, MaxProfit5 = 0, MaxProfit7 = 0, MaxProfit10 = 0, MaxProfit20 = 0, MaxProfit30 = 0;
};

// ---- the token ----

void SetWebToken(std::string token);
std::string GetWebToken();

// Asks the token of (user ID, password) with the password key of the
// configuration. False with the server's Message, the GET's failure text,
// or an empty text (a refusal without a message, a reply that is not JSON).
// Raising `cancel` ends the request early (a request given up).
bool RequestWebToken(const std::string& user_id, const std::string& password, std::string& token,
                     std::string& error, const std::atomic<bool>* cancel = nullptr);

// ---- the lists: records are appended to `list`; false with the error text ----
// Each carries the web token; without one nothing is sent and the answer is
// false with "获取认证信息失败, 请稍后再试".

bool RequestSignalPool(uint8_t signal, int32_t from, int32_t to, std::string& error, TQaPoolObjects& list);
bool RequestSignalPoolProfit(uint8_t signal, int32_t from, int32_t to, std::string& error, TQaPoolObjects& list);
bool RequestRegionBasePool(int32_t pool, int32_t from, int32_t to, TQaPoolObjects& list, std::string& error);
bool RequestRegionBaseStock(int32_t pool, int32_t from, int32_t to, const std::string& code, TQaPoolObjects& list,
                            std::string& error);
bool RequestRegionPlusPool(int32_t pool, int32_t from, int32_t to, TQaPoolObjects& list, std::string& error);
bool RequestRegionPlusStock(int32_t pool, int32_t from, int32_t to, const std::string& code, TQaPoolObjects& list,
                            std::string& error);
bool RequestRegionBaseProfit(int32_t pool, int32_t from, int32_t to, TQaPoolObjects& list, std::string& error,
                             int32_t page_size, int32_t page_index, int32_t sort_index, bool ascending);
bool RequestRegionPlusProfit(int32_t pool, int32_t from, int32_t to, TQaPoolObjects& list, std::string& error,
                             int32_t page_size, int32_t page_index, int32_t sort_index, bool ascending);
// The first page of 1000, sorted by column 0 ascending.
bool RequestRegionBaseHistory(int32_t pool, int32_t from, int32_t to, TQaPoolObjects& list, std::string& error);
bool RequestRegionPlusHistory(int32_t pool, int32_t from, int32_t to, TQaPoolObjects& list, std::string& error);

// ---- replies (GBK bytes), for the requests above and their tests ----

enum class TPoolReplyKind : uint8_t { kSignalPool, kSignalPoolProfit, kRegionPool, kRegionProfit, kUserStockPool };

// The most entries a list reply may hold: a pool lists hundreds of stocks,
// a history page a thousand.
inline constexpr size_t kMaxPoolEntries = 10000;

// Parses a list reply and appends its records. The entries are read one
// at a time as the parser meets them, so memory stays near the reply's
// size. False with `Message` (or "未知错误") for Result false, "请求数据失败"
// for a body that is not a JSON object or is refused (larger than
// kMaxWebReplyBytes, more values than kListReplyCaps allows, nested deeper
// than kMaxReplyJsonDepth, more than kMaxPoolEntries entries; the reason is
// logged), and
// "'%s' is not a valid date and time" for a bad date text; the records of a
// failed reply are not appended.
bool ParsePoolReply(std::string_view gbk_body, TPoolReplyKind kind, TQaPoolObjects& list, std::string& error);
// The token reply: true with a non-empty DataValue.Token; false with
// Message or "" (not JSON, beyond kTokenReplyCaps, Result false, or no
// token: logged).
bool ParseTokenReply(std::string_view gbk_body, std::string& token, std::string& error);

// The signal index of a code (exact, case-sensitive, first match); 1 when
// the code is not a signal code.
uint8_t SignalIndexOf(std::string_view code);
// "yyyy-mm-dd hh:nn:ss" (the time part optional).
bool ParseReplyDateTime(std::string_view text, TDateTime& out);

// The query of a request: each value percent-encoded alone.
std::string BuildQueryUrl(const std::string& base, std::string_view path,
                          const std::vector<std::pair<std::string, std::string>>& query);

// The common request steps: a pooled connection (or "请求数据失败"), the GET,
// then `parse` on the body; the connection goes back in every case.
// A body longer than max_body_bytes fails the GET.
bool RunPooledGet(const std::string& url, std::string& body, std::string& error,
                  const std::atomic<bool>* cancel = nullptr, size_t max_body_bytes = kMaxWebReplyBytes);

}  // namespace qa::web
