// The other-market libraries' start-up gives the minute line a fund's own
// average line.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/TradeTime.h"
#include "quote/HqData.h"
#include "quote/IntradayHelpers.h"
#include "quote/QuoteStores.h"
#include "quote/outside/OtherMarket.h"
#include "quote/outside/OtherMarketData.h"

namespace qa {
namespace {

// Fills a store with one record for each minute of its trading day, hands it a list of averages of
// the same length through an extension, then builds the minute line and checks which averages the
// points took. Neither library path exists, so no library can supply the averages.
TEST(FundAverageLineTest, MinuteLineTakesTheFundsAverages) {
  InitOtherMarketLibraries(0, "/nonexistent/QaDataEx.so", "/nonexistent/QaStockData.so", true);
  TStockHqData store;
  store.SetCodeText("hk00001");
  const int points = store.Clock().PointsPerDay();
  int t = store.Clock().SessionOpen(1);
  std::vector<int32_t> averages;
  for (int i = 0; i < points; ++i) {
    THqDataRecord k;
    k.date = 20240105;
    k.time = t;
    k.price = 1000;
    k.volume = 100 * (i + 1);
    // Amount over volume is 1000 at every minute, so an average worked out from turnover cannot
    // pass for the 2000 and up handed over below.
    k.amount = k.volume * 1000;
    ASSERT_TRUE(store.Update(k, false)) << i;
    store.Clock().NextMinute(t);
    averages.push_back(i == 3 ? 0 : 2000 + i);
  }
  auto ext = std::make_unique<TStockHqDataEx_JJ>();
  ext->SetAverages(averages);
  store.SetExtension(std::move(ext));

  TMinuteLine line;
  bool with_average = false;
  AppendDayMinutePoints(store, line, with_average);
  ASSERT_EQ(line.points.size(), static_cast<size_t>(points));
  EXPECT_TRUE(with_average);
  EXPECT_EQ(line.points[0].average, 2000);
  EXPECT_EQ(line.points[3].average, 0);  // no own value and no flag given: none
  EXPECT_EQ(line.points[5].average, 2005);
  FreeOtherMarketLibraries();
  FreeQuoteStores();
}

}  // namespace
}  // namespace qa
