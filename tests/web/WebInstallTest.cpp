// What the web services register at start-up: the stock-pool queries of the
// request commands answer through the web clients (region pools by stock
// and the advisor pool by stock), and the token calls replace the stand-in.
#include "web/WebInstall.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include "chart/ResultWindowLaunchers.h"
#include "platform/Conventions.h"
#include "platform/Loop.h"
#include "quote/StockPools.h"
#include "tests/support/WebApiTestPeer.h"
#include "web/PoolApi.h"
#include "web/WebConfig.h"

namespace qa::web {
namespace {

// Drives the process-wide hooks that InstallWebServices fills, with a local test peer as the web
// service. A query passes through the installed hook to the peer, and its records come back as
// pool objects that the test casts to their concrete type. Configuration and token are shared by
// the whole process, so they are set once the peer runs and cleared at the end.
TEST(WebInstallTest, StockPoolQueriesGoThroughTheWebClients) {
  InstallWebServices();
  ASSERT_NE(GetStockPoolQueries(), nullptr);
  const TWebPoolLaunchers& launchers = WebPoolLaunchers();
  // typeid on a reference gives the object's dynamic type, so inequality means a derived launcher
  // has replaced the plain base.
  EXPECT_NE(typeid(launchers), typeid(TWebPoolLaunchers));
  test::WebApiTestPeer peer;
  ASSERT_TRUE(peer.Start());
  TWebConfig c;
  c.pool_host = c.advisor_host = peer.BaseUrl();
  c.pool_port = c.advisor_port = 0;
  c.password_key = peer.Fixture().key;
  SetWebConfig(c);
  SetWebToken(peer.Fixture().token);
  const TDateTime from = *conv::YmdToDate(20240101), to = *conv::YmdToDate(20241231);
  TQaPoolObjects result;
  std::string error;
  ASSERT_TRUE(qa::RequestRegionPlusStock(2, from, to, error, result, "000001")) << error;
  ASSERT_EQ(result.size(), 1u);
  const auto& r = dynamic_cast<const TQaRegionBase&>(*result[0]);
  EXPECT_EQ(r.StockCode, "000001");
  EXPECT_EQ(conv::DateToYmd(r.BuyDate), 20240604);
  EXPECT_EQ(r.SignalValue, 3);
  // This query takes the end date before the start date, unlike the region query above; the
  // request line checked below would reveal a swap.
  ASSERT_TRUE(qa::RequestUserStockPoolStock(peer.Fixture().user_id, "EQNAO0", "600004", error, result, true, 0, to,
                                            from))
      << error;
  // The same vector held the region record, so a size of one shows that results are replaced, not
  // appended.
  ASSERT_EQ(result.size(), 1u);
  EXPECT_EQ(dynamic_cast<const TQaACPStockPool&>(*result[0]).StockCode, "600004");
  EXPECT_NE(peer.Server().RequestLines().back().find("FromDate=20240101&ToDate=20241231"), std::string::npos);
  SetWebConfig({});
  SetWebToken("");
}

TEST(WebInstallTest, NoTokenIsAskedWithoutAService) {
  InstallWebServices();
  SetWebConfig({});
  MessageLoop loop;
  int replies = 0;
  const HWND window = loop.RegisterWindow([&](Message& m) {
    if (m.msg == kMsgWebToken) ++replies;
    return 0;
  });
  WebPoolLaunchers().RequestWebToken(window);
  // A reply would arrive as a window message, so the queue must be drained before a count of zero
  // means anything.
  loop.PumpUntilIdle();
  EXPECT_EQ(replies, 0);
  loop.CloseWindow(window);
}

}  // namespace
}  // namespace qa::web
