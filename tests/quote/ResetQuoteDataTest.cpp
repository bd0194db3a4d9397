// What the program held of a broken connection is dropped once the service
// thread has reconnected by itself: the quote stores, the signals and
// messages, the data manager's keep-in-memory lists and the stocks' days,
// after which the newest whole-market files are read again.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/RecordTypes.h"
#include "core/RegionLevelSignals.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "quote/DataManager.h"
#include "quote/GlobalAccessors.h"
#include "quote/HqData.h"
#include "quote/LogicCaches.h"
#include "quote/MessageManage.h"
#include "quote/MinData.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

constexpr int32_t kCode = 600000;
constexpr int32_t kDate = 20240102;

// The market files hold one day of the stock.
bool LoadOneDay(TStockManager& manager, int kind, int32_t) {
  if (kind != 1) return true;
  if (TStock* s = manager.FindStockByIntCode(kCode)) s->AppendDay(kCode, 20231229)->base.close = 1000;
  return true;
}

TEST(ResetQuoteDataTest, DropsTheOldConnectionsDataThenReadsTheMarketFilesAgain) {
  test::TempDir dir(/*as_program_dir=*/true);
  MakeQuoteStores();
  (void)DataManager();

  RRealTimeRecord quote;
  quote.code = kCode;
  quote.prev_close = 1000;
  GetRealTimeData().SetDate(kDate);
  GetRealTimeData().Update(quote, false);
  THqDataRecord tick{kCode, kDate, 93000, 1010, 1, 100, 1009, 1011};
  ASSERT_TRUE(GetHqDataStore().Update(tick, 1000, false, true));
  for (int minutes : kMinDataMinutes) {
    RStockMinData bar;
    bar.code = kCode;
    bar.date = kDate;
    bar.time = 93100;
    GetMinDataByMinutes(minutes)->GetOrCreate(kCode)->AddBar(bar);
  }
  GetRegionLevelSignalManager().AddSignal(TRegionLevelSignal{kDate, 93000, kCode, 1, 2});
  auto message = std::make_unique<RDataRecord_STK_XX>();
  message->Id = 1;
  message->StockCode = kCode;
  ASSERT_EQ(GetStockMessages(kMessageChannelHints).AddMessage(std::move(message)).result, 1);
  DataManager().GetData_NCQL()->Add(0, RDataRecord_NCQL{1, "600000"});
  TStock* stock = GetStockManager().AddStockByCode(kCode, "浦发银行", 1);
  stock->AppendDay(kCode, kDate)->base.close = 1010;
  stock->SetDataRange(1, kDate, kDate);
  SetHistoryFileLoader(&LoadOneDay);

  ResetQuoteData();

  EXPECT_EQ(GetRealTimeData().Count(), 0);
  EXPECT_EQ(GetRealTimeData().Date(), 0);
  EXPECT_EQ(GetHqDataStore().Count(), 0);
  for (int minutes : kMinDataMinutes) {
    SCOPED_TRACE(minutes);
    EXPECT_EQ(GetMinDataByMinutes(minutes)->Count(), 0);
  }
  EXPECT_EQ(GetRegionLevelSignalManager().Count(), 0u);
  EXPECT_EQ(GetStockMessages(kMessageChannelHints).Count(), 0);
  EXPECT_EQ(DataManager().GetData_NCQL()->List(0)->Count(), 0);
  EXPECT_EQ(stock->GetKindStatus(1), TKindStatus{});
  // Only what the market files hold is back.
  ASSERT_EQ(stock->DayCount(), 1);
  EXPECT_EQ(stock->FirstDay()->key_date, 20231229);

  SetHistoryFileLoader(nullptr);
  GetStockManager().ClearStocks();
  FreeDataManager();
  FreeQuoteStores();
  FreeGlobalConfigs();
}

}  // namespace
}  // namespace qa
