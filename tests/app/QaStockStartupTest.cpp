// The start-up QaStock shares with qa-cli: the hooks of the program's own
// lists and dates, each of which a lower folder reads.
#include "app/Startup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/MyStocks.h"
#include "core/Stock.h"
#include "core/StockListRecords.h"
#include "core/StockManager.h"
#include "core/files/DataPaths.h"
#include "core/files/HistoryFiles.h"
#include "core/files/RecordFile.h"
#include "platform/Clock.h"
#include "platform/Delphi.h"
#include "quote/DataManager.h"
#include "quote/PersonalData.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "quote/RequestCommands.h"
#include "quote/SignalTextSource.h"
#include "tests/support/TempDir.h"
#include "views/StockGrid.h"

namespace qa::app {
namespace {

RDataRecords_STK_ORG_K Org(int32_t code, int32_t date) {
  RDataRecords_STK_ORG_K r{};
  r.code = code;
  r.date = date;
  r.base.open = r.base.close = r.base.high = r.base.low = 1000;
  r.base.volume = 10;
  return r;
}

class QaStockStartupTest : public ::testing::Test {
 protected:
  void TearDown() override {
    FreeDataManager();
    FreeQuoteStores();
    GetStockManager().ClearStocks();
  }
  test::TempDir dir_{true};
  FakeClock clock_{*delphi::YmdToDate(20240628) + 10.0 / 24};
  ScopedClock scoped_{clock_};
};

TEST_F(QaStockStartupTest, StartUpRegistersTheProgramsListsAndDates) {
  GetStockManager().ClearStocks();
  FreeQuoteStores();
  std::string list;
  ByteWriter w(list);
  RStockCodeRecord::Make(600000, "600000", "浦发银行").EncodeTo(w);
  RStockCodeRecord::Make(1, "000001", "平安银行").EncodeTo(w);
  dir_.Write("StockCode.dat", list);
  const RDataRecords_STK_ORG_K newest[] = {Org(490001, 20240620), Org(490001, 20240627), Org(600000, 20240627)};
  ASSERT_TRUE(WriteHistoryKFile<RDataRecords_STK_ORG_K>(GetNewestHistoryFileName(1), newest, false));
  dir_.Write("MyStock.dat", "000001\r\n999999\r\n600000\r\n");
  StartUp();

  // The my-stock list (known codes, file order), the current list a copy.
  ASSERT_EQ(MyStocks().size(), 2u);
  EXPECT_EQ(MyStocks()[0]->CodeText(), "000001");
  EXPECT_EQ(CurrentStockList(), MyStocks());
  // The watch list of the signal texts (quote).
  ASSERT_TRUE(WatchListSource());
  std::vector<int32_t> watched{7};
  WatchListSource()(watched);
  EXPECT_EQ(watched, (std::vector<int32_t>{1, 600000}));
  // The personal-data hooks (quote): list, save, indicator parameters.
  EXPECT_TRUE(IsMyStock(GetStockManager().FindStockByIntCode(600000)));
  ASSERT_TRUE(PersonalDataHooks().save_my_stocks);
  ASSERT_TRUE(PersonalDataHooks().save_my_stocks());
  EXPECT_EQ(dir_.Read("MyStock.dat"), "000001\r\n600000\r\n");
  EXPECT_TRUE(PersonalDataHooks().load_indicator_params);
  // The local data dates from the marker stock, and the newest data date
  // (quote) as the largest of today, them and the real-time store's date.
  EXPECT_EQ(FirstDataDate(), 20240620);
  EXPECT_EQ(NewestDataDate(), 20240627);
  EXPECT_EQ(qa::LatestDataDate(0), 20240627);
  GetRealTimeData().SetDate(20240628);
  EXPECT_EQ(qa::LatestDataDate(0), 20240628);
  EXPECT_EQ(qa::LatestDataDate(20240701), 20240701);
  // The stock grids' user's-list check and name colour (views).
  ASSERT_NE(qa::MyStocks(), nullptr);
  EXPECT_TRUE(qa::MyStocks()->SameAsMyStocks(MyStocks()));
  EXPECT_FALSE(qa::MyStocks()->SameAsMyStocks({MyStocks()[0]}));
  EXPECT_NE(qa::MyStocks()->GetMyStockColor("600000", 0x123456), 0x123456u);
  EXPECT_EQ(qa::MyStocks()->GetMyStockColor("399001", 0x123456), 0x123456u);

  ShutDown();
  EXPECT_EQ(qa::MyStocks(), nullptr);
  EXPECT_FALSE(PersonalDataHooks().my_stocks);
  EXPECT_FALSE(WatchListSource());
  EXPECT_TRUE(MyStocks().empty());
  EXPECT_EQ(qa::LatestDataDate(20240101), 20240101);  // unregistered: the given date
}

}  // namespace
}  // namespace qa::app
