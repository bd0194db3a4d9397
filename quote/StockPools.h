// The stock-pool queries of the web services, as the request commands see
// them: result objects and a provider interface that the web-services unit
// registers when it starts. Without a provider every query fails with an
// error text. The queries block: the request commands run them on a worker.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Conventions.h"

namespace qa {

// A result object of a stock-pool query.
class TQaPoolObject {
 public:
  virtual ~TQaPoolObject() = default;
};

// The industry plate of a stock in a reply: a code the real-time store
// knows, its name, the plate index's latest value and its change as a
// fraction (0.0123 = 1.23 %).
struct TQaStockPlate {
  std::string KindCode;
  std::string KindName;
  double RealPrice = 0;
  double RealProfit = 0;
};

// An advisor of a region-pool entry.
struct TQaRegionAdvisor {
  std::string Advisor, RealName, NikeName, Certificate;
};

// An advisor's comment on a region-pool entry.
struct TQaRegionComment {
  TDateTime CreateTime = 0;
  std::string Comment, Advisor, NikeName, RealName, Certificate;
};

// One stock of a region stock-pool reply.
class TQaRegionBase : public TQaPoolObject {
 public:
  std::string StockCode;
  double RealPrice = 0;
  double RealProfit = 0;  // fraction
  TDateTime BuyDate = 0;
  double BuyPrice = 0;
  std::string DateType;  // as sent
  int32_t StarValue = 0;
  int32_t LevelValue = 0;
  int32_t RegionValue = 0;
  std::string SignalName;
  int32_t SignalValue = 0;
  std::string MainBusiness;
  TQaStockPlate Plate;
  std::vector<TQaRegionAdvisor> Advisors;
  std::vector<TQaRegionComment> Comments;  // in reply order
};

// One stock of a region pool's history: the highest gains after the pick
// (fractions; -1.0 where the reply gives none).
class TQaRegionBaseProfit : public TQaRegionBase {
 public:
  int32_t MaxDays = 0;
  double MaxProfit = -1.0;
  double MaxProfit3 = -1.0;
  double MaxProfit5 = -1.0;
  double MaxProfit10 = -1.0;
  double MaxProfit20 = -1.0;
  double MaxProfit30 = -1.0;
};

// A profit point of an advisor trade; IsHistory 0 marks the open, current one.
struct TQaACPProfit {
  double Profit = 0;
  int32_t IsHistory = 0;
};

struct TQaACPComment {
  TDateTime CreateTime = 0;
  std::string Comment, UserID, NikeName, RealName, UserTitle, Certificate;
};

struct TQaACPAdvisor {
  std::string UserID, RealName, NikeName, UserTitle, Certificate;
};

// One trade of an advisor stock pool.
class TQaACPStockPool : public TQaPoolObject {
 public:
  bool IsHistory = false;  // the trade is closed
  int32_t PackageID = 0;
  int32_t StrategyID = 0;
  std::string DateType;
  std::string SignalInfo;
  double MaxProfit = 0;
  double MaxPosition = 0;
  std::string StockCode;
  TDateTime BuyDate = 0;
  double BuyPrice = 0;
  double BuyFree = 0;    // the buying fee
  double BuyAmount = 0;  // money paid for the shares
  TDateTime SellDate = 0;  // not above 0 while the position is open
  double SellPrice = 0;
  double SellFree = 0;
  double SellAmount = 0;
  double ShareAmount = 0;
  int32_t TotalQty = 0;
  double AvgPrice = 0;
  double RealPrice = 0;
  double RealProfit = 0;     // the day's change, fraction
  double SecurityAsset = 0;  // value of the shares held
  TQaStockPlate Plate;
  std::vector<TQaACPProfit> Profits;
  std::vector<TQaACPComment> Comments;
  std::vector<TQaACPAdvisor> Advisors;

  // (SellAmount + ShareAmount + SecurityAsset - BuyAmount - BuyFree -
  // SellFree) / BuyAmount to 4 decimals; 0 when nothing was paid.
  double CurrentProfit() const;
  // A new latest price: the value of the shares held follows, and so does
  // the open (last, IsHistory 0) profit point.
  void SetRealPrice(double price);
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
