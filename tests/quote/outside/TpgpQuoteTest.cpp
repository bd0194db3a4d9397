#include "quote/outside/TpgpQuote.h"

#include <gtest/gtest.h>

#include "quote/LogicCaches.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"

namespace qa {
namespace {

// A listed stock without a trade today gives no quote; one that traded, or
// a quote of another day, does.
TEST(TpgpQuoteTest, ListedStockWithoutTradeGivesNoQuote) {
  TStockData_TPGP tpgp;
  const int32_t listed[] = {600000, 600001};
  tpgp.Set(20240102, listed);
  TRealTimeData& rt = GetRealTimeData();
  rt.SetDate(20240102);
  RRealTimeRecord quiet;
  quiet.code = 600000;
  quiet.prev_close = 1000;
  rt.Update(quiet, false);
  RRealTimeRecord traded = quiet;
  traded.code = 600001;
  traded.last = 1010;
  traded.volume = 100;
  rt.Update(traded, false);
  struct Case {
    const char* code;
    bool quote;
  } cases[] = {{"600000", false}, {"600001", true}, {"600002", false}};
  RDataRecord_RT_A out;
  for (const Case& c : cases) EXPECT_EQ(GetQuote(tpgp, c.code, out), c.quote) << c.code;
  rt.SetDate(20240103);
  EXPECT_TRUE(GetQuote(tpgp, "600000", out));
  FreeQuoteStores();
}

}  // namespace
}  // namespace qa
