// The stock-pool signal command of the K-line chart through the installed
// web services: its question reaches the web peer with the pool and user it
// names, and the records of the chart's stock come back as signal items
// stored in the chart's list.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/settings/ConfigFile.h"
#include "platform/Conventions.h"
#include "platform/IniFile.h"
#include "quote/DataManager.h"
#include "quote/ReplyCaches.h"
#include "quote/RequestCommands.h"
#include "quote/StockListProtocols.h"
#include "quote/StockPools.h"
#include "tests/support/ReplyTestKit.h"
#include "tests/support/WebApiTestPeer.h"
#include "web/PoolApi.h"
#include "web/WebConfig.h"
#include "web/WebInstall.h"

namespace qa::web {
namespace {

class PoolSignalCommandTest : public test::ReplyFixture, public IRequestCommandHost {
 protected:
  PoolSignalCommandTest() {
    InstallWebServices();
    started_ = peer_.Start();
    TWebConfig c;
    c.pool_host = c.advisor_host = peer_.BaseUrl();
    c.pool_port = c.advisor_port = 0;
    c.password_key = peer_.Fixture().key;
    SetWebConfig(c);
    SetWebToken(peer_.Fixture().token);
  }
  ~PoolSignalCommandTest() override {
    SetWebConfig({});
    SetWebToken("");
  }

  bool IsConnected() override { return true; }
  TStockProtocols_V1& Protocols() override { return Registry(); }
  void AddWorkerItem(std::unique_ptr<TThreadItem>) override {}
  void RunOnGui(const std::function<void()>& call) override { call(); }

  // The raw request lines of a path received so far.
  std::vector<std::string> LinesOf(const std::string& path) {
    std::vector<std::string> out;
    for (const std::string& line : peer_.Server().RequestLines()) {
      if (line.find(" " + path + "?") != std::string::npos) out.push_back(line);
    }
    return out;
  }

  test::WebApiTestPeer peer_;
  bool started_ = false;
};

TEST_F(PoolSignalCommandTest, AdvisorPoolAskedForTheChartStockWithTheFixedPoolName) {
  ASSERT_TRUE(started_);
  // Without a user identifier nothing is asked.
  TRequestCommand_YJJB_GPC none(*this, 149, 20241231, 20240101, 600004);
  none.Run();
  EXPECT_TRUE(LinesOf("/UserStockPool").empty());

  GetSysConfig().IniFile().WriteString("YJJB_GPC", "UserID", peer_.Fixture().user_id);
  TRequestCommand_YJJB_GPC command(*this, 149, 20241231, 20240101, 600004);
  command.Run();
  const auto lines = LinesOf("/UserStockPool");
  ASSERT_EQ(lines.size(), 1u);
  // "demo" in Base64, the fixed pool, the stock, newest first, distinct.
  for (const char* part : {"UserID=ZGVtbw%3D%3D", "StockPool=EQNAO0", "StockCode=600004", "FromDate=20240101",
                           "ToDate=20241231", "OrderSide=0", "IsDistinct=1"}) {
    EXPECT_NE(lines[0].find(part), std::string::npos) << part << " in " << lines[0];
  }
  ASSERT_EQ(command.Items().size(), 1u);
  EXPECT_EQ(command.Items()[0].SignalType, 149);
  EXPECT_EQ(command.Items()[0].ReportDate, 20240605);
  const auto& list = DataManager().GetStockData_DYWQ_ZB_A()->ListRef();
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Items(0)->ReportDate, 20240605);
  EXPECT_EQ(MessagesOf(kMsgStockDataUpdated).size(), 1u);
  GetSysConfig().IniFile().WriteString("YJJB_GPC", "UserID", "");
}

// The region pools: pool 1 (Base) for the steady pool, pool 2 (Plus) for the
// aggressive one, each record of another stock left out, the signal value
// kept; a refused request stores nothing.
TEST_F(PoolSignalCommandTest, RegionPoolsGiveTheStockRecords) {
  ASSERT_TRUE(started_);
  struct Case {
    uint8_t type;
    int32_t code;
    const char* path;
    int32_t buy_ymd;  // 0: no record
    int32_t value;
  };
  const Case cases[] = {
      {150, 600000, "/RegionStock/Base", 20240603, 2},
      {141, 1, "/RegionStock/Plus", 20240604, 3},
      {141, 600000, "/RegionStock/Plus", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + std::to_string(c.code));
    const size_t before = LinesOf(c.path).size();
    TRequestCommand_YJJB_GPC command(*this, c.type, 20241231, 20240101, c.code);
    command.Run();
    ASSERT_EQ(LinesOf(c.path).size(), before + 1);
    if (c.buy_ymd == 0) {
      EXPECT_TRUE(command.Items().empty());
      continue;
    }
    ASSERT_EQ(command.Items().size(), 1u);
    EXPECT_EQ(command.Items()[0].ReportDate, c.buy_ymd);
    EXPECT_EQ(command.Items()[0].SignalValue, c.value);
  }
  peer_.SetFault("/RegionStock/Base", test::WebFaultSpec(test::WebFault::kStatus500));
  TRequestCommand_YJJB_GPC refused(*this, 150, 20241231, 20240101, 600000);
  refused.Run();
  EXPECT_TRUE(refused.Items().empty());
}

}  // namespace
}  // namespace qa::web
