// The stock-pool queries of the web services, as the request commands see
// them: result objects and a provider interface that the web-services unit
// registers when it starts. Without a provider every query fails with an
// error text. The queries block: the request commands run them on a worker.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Delphi.h"

namespace qa {

// A result object of a stock-pool query.
class TQaPoolObject {
 public:
  virtual ~TQaPoolObject() = default;
};

// One stock of a region stock-pool reply.
class TQaRegionBase : public TQaPoolObject {
 public:
  std::string StockCode;
  TDateTime BuyDate = 0;
  int32_t SignalValue = 0;
};

// One trade of an advisor stock pool.
class TQaACPStockPool : public TQaPoolObject {
 public:
  std::string StockCode;
  TDateTime BuyDate = 0;
};

using TQaPoolObjects = std::vector<std::unique_ptr<TQaPoolObject>>;

// What the web services answer. Each call fills `result` and returns true,
// or returns false with an error text.
class IStockPoolQueries {
 public:
  virtual ~IStockPoolQueries() = default;
  // GET "/RegionStock/Base" (Token, StockPool, FromDate, ToDate, StockCode).
  virtual bool RequestRegionBaseStock(int32_t pool, TDateTime from, TDateTime to, std::string& error,
                                      TQaPoolObjects& result, const std::string& code) = 0;
  // GET "/RegionStock/Plus", the same keys.
  virtual bool RequestRegionPlusStock(int32_t pool, TDateTime from, TDateTime to, std::string& error,
                                      TQaPoolObjects& result, const std::string& code) = 0;
  // GET "/UserStockPool" (UserID, StockPool, StockCode, FromDate, ToDate,
  // OrderSide, IsDistinct).
  virtual bool RequestUserStockPoolStock(const std::string& user_id, const std::string& pool,
                                         const std::string& code, std::string& error, TQaPoolObjects& result,
                                         bool distinct, int order_side, TDateTime to, TDateTime from) = 0;
};

// The registered provider (not owned; null unregisters it).
void SetStockPoolQueries(IStockPoolQueries* queries);
IStockPoolQueries* GetStockPoolQueries();

// The queries through the provider; without one, false with the error text
// "stock-pool service not available".
bool RequestRegionBaseStock(int32_t pool, TDateTime from, TDateTime to, std::string& error, TQaPoolObjects& result,
                            const std::string& code);
bool RequestRegionPlusStock(int32_t pool, TDateTime from, TDateTime to, std::string& error, TQaPoolObjects& result,
                            const std::string& code);
bool RequestUserStockPoolStock(const std::string& user_id, const std::string& pool, const std::string& code,
                               std::string& error, TQaPoolObjects& result, bool distinct, int order_side,
                               TDateTime to, TDateTime from);

}  // namespace qa
