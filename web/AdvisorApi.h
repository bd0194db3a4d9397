// The client of the advisor web API: a user's stock pool, the trades an
// advisor package placed for the user (TQaACPStockPool of
// quote/StockPools.h). Requests go as those of PoolApi.h; the user is named
// by the Base64 of the user ID.
#pragma once

#include <cstdint>
#include <string>

#include "quote/StockPools.h"

namespace qa::web {

// The stock pool the advisor window and the per-stock queries ask for.
inline constexpr const char* kAdvisorStockPool = "EQNAO0";

bool RequestUserStockPool(const std::string& user_id, const std::string& stock_pool, int32_t from, int32_t to,
                          int32_t order_side, bool distinct, TQaPoolObjects& list, std::string& error);
bool RequestUserStockPoolStock(const std::string& user_id, const std::string& stock_pool, const std::string& code,
                               int32_t from, int32_t to, int32_t order_side, bool distinct, TQaPoolObjects& list,
                               std::string& error);

}  // namespace qa::web
