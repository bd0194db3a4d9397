/*
 * Keeps the profit figures of an advisor trade in step with its latest price, and forwards the
 * stock-pool queries to a registered provider. The provider is one shared atomic pointer, set by
 * SetStockPoolQueries and read once per query. Each query empties the result first, so no objects
 * of an earlier call survive a failure for lack of a provider.
 */
#include "quote/StockPools.h"

#include <atomic>

#include "platform/Conventions.h"
#include "core/HookCensus.h"

namespace qa {

namespace {
// Not owned: the provider must outlive any query still running on it, also after it was
// unregistered.
std::atomic<IStockPoolQueries*> g_queries{nullptr};
constexpr const char* kNoService = "stock-pool service not available";
}  // namespace

// Paid 10000, fees 5.4 in all, shares now worth 10500: 494.6 / 10000 = 0.04946, rounded to 0.0495.
// The zero test avoids a division by zero.
double TQaACPStockPool::CurrentProfit() const {
  if (BuyAmount == 0) return 0;
  const double profit = (SellAmount + ShareAmount + SecurityAsset - BuyAmount - BuyFree - SellFree) / BuyAmount;
  return static_cast<double>(conv::Round(profit * 10000)) / 10000;
}

void TQaACPStockPool::SetRealPrice(double price) {
  if (price == RealPrice) return;
  RealPrice = price;
  // Has to precede CurrentProfit, which reads this value.
  SecurityAsset = price * TotalQty;
  // A last point marked as history is closed and keeps its profit.
  if (!Profits.empty() && Profits.back().IsHistory == 0) Profits.back().Profit = CurrentProfit();
}

void SetStockPoolQueries(IStockPoolQueries* queries) { g_queries.store(queries); }
IStockPoolQueries* GetStockPoolQueries() { return g_queries.load(); }

bool RequestRegionBaseStock(int32_t pool, TDateTime from, TDateTime to, std::string& error, TQaPoolObjects& result,
                            const std::string& code) {
  result.clear();
  // Loaded once into a local, so the null test and the call see the same pointer even if another
  // thread unregisters the provider in between.
  IStockPoolQueries* q = g_queries.load();
  if (q == nullptr) {
    error = kNoService;
    return false;
  }
  return q->RequestRegionBaseStock(pool, from, to, error, result, code);
}

bool RequestRegionPlusStock(int32_t pool, TDateTime from, TDateTime to, std::string& error, TQaPoolObjects& result,
                            const std::string& code) {
  result.clear();
  IStockPoolQueries* q = g_queries.load();
  if (q == nullptr) {
    error = kNoService;
    return false;
  }
  return q->RequestRegionPlusStock(pool, from, to, error, result, code);
}

bool RequestUserStockPoolStock(const std::string& user_id, const std::string& pool, const std::string& code,
                               std::string& error, TQaPoolObjects& result, bool distinct, int order_side,
                               TDateTime to, TDateTime from) {
  result.clear();
  IStockPoolQueries* q = g_queries.load();
  if (q == nullptr) {
    error = kNoService;
    return false;
  }
  return q->RequestUserStockPoolStock(user_id, pool, code, error, result, distinct, order_side, to, from);
}

}  // namespace qa

// The hook slots of this file (see core/HookCensus.h).
namespace qa {
namespace {
[[maybe_unused]] const bool kHookSlotsOfStockPools = RegisterHookSlots({
    {"StockPoolQueries", THookOwner::kStartUp, +[] { return (g_queries.load()) != nullptr; }, "the stock-pool web services"},
});
}  // namespace
}  // namespace qa
