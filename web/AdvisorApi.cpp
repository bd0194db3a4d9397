/*
 * Fetches a user's stock pool from the advisor web service and appends the parsed records to the
 * caller's list. Both public requests run through one helper and differ only in whether a stock
 * code joins the query. The helper builds the URL, sends it over the shared connection pool and
 * passes the body to the common reply parser. No access token is needed here: the encoded user ID
 * goes in the query instead. On failure the list stays as it was and error holds a text.
 */
#include "web/AdvisorApi.h"

#include "core/Log.h"
#include "web/HttpPool.h"
#include "web/PoolApi.h"
#include "web/WebConfig.h"
#include "web/WebCrypto.h"

namespace qa::web {
namespace {

bool UserStockPool(const std::string& user_id, const std::string& stock_pool, const std::string* code, int32_t from,
                   int32_t to, int32_t order_side, bool distinct, TQaPoolObjects& list, std::string& error) {
  error.clear();
  const std::string base = GetAdvisorServerUrl();
  if (base.empty()) {
    error = kTextRequestFailed;
    WriteLog("/UserStockPool: the advisor web service has no host ([Web] AdvisorApiHost)");
    return false;
  }
  std::vector<std::pair<std::string, std::string>> q = {{"UserID", EncodeUserId(user_id)},
                                                        {"StockPool", stock_pool}};
  // A null pointer leaves StockCode out of the query; an empty string still sends the parameter.
  if (code != nullptr) q.emplace_back("StockCode", *code);
  q.emplace_back("FromDate", std::to_string(from));
  q.emplace_back("ToDate", std::to_string(to));
  q.emplace_back("OrderSide", std::to_string(order_side));
  q.emplace_back("IsDistinct", distinct ? "1" : "0");
  std::string body;
  // The parser runs only after a successful GET, so error describes the first step that failed.
  if (!RunPooledGet(BuildQueryUrl(base, "/UserStockPool", q), body, error) ||
      !ParsePoolReply(body, TPoolReplyKind::kUserStockPool, list, error)) {
    WriteLog("/UserStockPool: " + error);
    return false;
  }
  return true;
}

}  // namespace

bool RequestUserStockPool(const std::string& user_id, const std::string& stock_pool, int32_t from, int32_t to,
                          int32_t order_side, bool distinct, TQaPoolObjects& list, std::string& error) {
  return UserStockPool(user_id, stock_pool, nullptr, from, to, order_side, distinct, list, error);
}

bool RequestUserStockPoolStock(const std::string& user_id, const std::string& stock_pool, const std::string& code,
                               int32_t from, int32_t to, int32_t order_side, bool distinct, TQaPoolObjects& list,
                               std::string& error) {
  return UserStockPool(user_id, stock_pool, &code, from, to, order_side, distinct, list, error);
}

}  // namespace qa::web
