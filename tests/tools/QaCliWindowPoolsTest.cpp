// The stock-pool windows through the program's own path: `qa-cli window
// main` logs in to the quote test server (which also gives the web token
// of the web peer's account), runs the 工具(T) entries of the four pool
// windows, and each window is read back from its paint. The 稳健股票池 rows
// must show the codes, names, plate, price and change that the web peer's
// picks and the quote server's quotes give, computed here.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/SampleStockList.h"
#include "core/StockCode.h"
#include "core/files/RecordFile.h"
#include "platform/Conventions.h"
#include "tests/support/DumpLines.h"
#include "tests/support/MarketScript.h"
#include "tests/support/QuoteLoginScript.h"
#include "tests/support/QuoteTestServer.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/TempDir.h"
#include "tests/support/WebApiTestPeer.h"
#include "tests/tools/CliRun.h"
#include "tools/qa-cli/Cli.h"
#include "web/Holidays.h"
#include "web/PoolApi.h"
#include "web/QaGraphics.h"

namespace qa::cli {
namespace {

test::SyntheticQuotes::Options PoolMarket() {
  test::SyntheticQuotes::Options o;
  o.stock_count = 20;
  o.day_count = 30;
  o.program_codes = true;
  return o;
}

class QaCliWindowPoolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Quotes of a finished session, so both the web reply and the quote
    // store carry the same latest price.
    script_.SetMarketTime(150000);
    for (const auto& st : market_.Stocks()) {
      // Stocks the default "ST及退市股" filter keeps.
      if (!market_.IsIndex(st.code) && st.code >= 600000 && st.code < 700000 && !IsSpecialTreatmentName(st.name)) {
        stocks_.push_back(st.code);
      }
    }
    ASSERT_GE(stocks_.size(), 3u);
    stocks_.resize(3);
    snapshots_ = market_.Snapshots(stocks_, 150000);
    ASSERT_EQ(snapshots_.size(), 3u);
    // The picks of the latest trading day (the window's 今天).
    today_ = conv::DateToYmd(web::LatestTradeDay());
    test::WebFixture f = test::WebFixture::Standard();
    f.regions.clear();
    for (size_t i = 0; i < snapshots_.size(); ++i) {
      const auto& s = snapshots_[i];
      test::WebFixtureRegion r{1, std::to_string(s.code), today_, 9.0, 3, 1, true};
      r.real_price = s.last / 1000.0;
      r.real_profit = s.prev_close > 0 ? (s.last - s.prev_close) / static_cast<double>(s.prev_close) : 0;
      f.regions.push_back(r);
    }
    f.regions.push_back({2, std::to_string(stocks_[0]), today_, 9.0, 3, 1, true});
    f.trades = {{std::to_string(stocks_[1]), today_, false, 10000, 5, 5, 0, 0, 10600, 1000, 10.6}};
    f.signals = {{std::to_string(stocks_[2]), today_, "QAAI", "突破平台。", 3, "D", true}};
    peer_ = std::make_unique<test::WebApiTestPeer>(f);
    ASSERT_TRUE(peer_->Start());
    ASSERT_TRUE(server_.Start());
    const std::string url = peer_->BaseUrl();
    dir_.Write("QaStock.ini", "[Server]\nServerName=Test\nUserID=" + f.user_id + "\nPassword=" + f.password +
                                  "\nAutoConnect=1\nUdpPort=" + std::to_string(server_.udp_port()) +
                                  "\n[Servers]\nServer0=Test\nIP0=127.0.0.1\nPort0=" +
                                  std::to_string(server_.tcp_port()) +
                                  "\n[Setting]\nDisplayLicense=0\n[Web]\nPoolApiHost=" + url +
                                  "\nPoolApiPort=0\nAdvisorApiHost=" + url + "\nAdvisorApiPort=0\nHolidayHost=" + url +
                                  "\nPasswordKey=" + f.key + "\n");
    ASSERT_TRUE(WriteStockCodeFile(dir_.Sub("StockCode.dat"), market_.Stocks()));
  }
  void TearDown() override {
    server_.Stop();
    if (peer_) peer_->Stop();
  }

  test::TempDir dir_{true};
  test::QuoteTestServer server_;
  test::QuoteLoginScript login_{server_};
  test::SyntheticQuotes market_{PoolMarket()};
  test::MarketScript script_{server_, market_};
  std::unique_ptr<test::WebApiTestPeer> peer_;
  std::vector<int32_t> stocks_;
  std::vector<test::QuoteSnapshot> snapshots_;
  int32_t today_ = 0;
};

TEST_F(QaCliWindowPoolsTest, MenuEntriesOpenThePoolWindows) {
  struct Case {
    const char* menu;
    const char* window;
    std::vector<std::string> header;
    std::vector<int32_t> codes;  // rows shown (names and codes painted)
  };
  const Case cases[] = {
      {"工具(T)/域加级别股票池/稳健股票池",
       "window frmQaGPCA \"稳健股票池\"",
       {"序号", "股票名称", "所属行业", "最新价格", "推荐时间", "主营业务", "老师点评", "在列表中显示", "加到自选股"},
       {stocks_[0], stocks_[1], stocks_[2]}},
      {"工具(T)/域加级别股票池/激进股票池",
       "window frmQaGPCB \"激进股票池\"",
       {"序号", "股票名称", "所属行业", "最新价格", "推荐时间"},
       {stocks_[0]}},
      {"工具(T)/域加级别股票池/zud股票池",
       "window frmQaGPCC \"zud股票池\"",
       {"买入时间", "买入价格", "卖出时间", "卖出价格", "盈亏比例", "提示"},
       {stocks_[1]}},
      {"工具(T)/澜岳荐股/AI天使", "window frmQaAITS \"AI天使\"", {"推荐时间", "提示", "主营业务"}, {stocks_[2]}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.menu);
    const std::string png = dir_.Sub("pool.png");
    const CliRun r = RunArgs({"--home", dir_.path(), "window", "main", "--size", "1200x800", "--settle", "2000",
                              "--menu", c.menu, "--dump", "--png", png});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_NE(std::find(lines.begin(), lines.end(), c.window), lines.end()) << r.out;
    for (const std::string& l : lines) EXPECT_EQ(l.find("暂未提供"), std::string::npos) << l;
    for (const std::string& l : lines) EXPECT_EQ(l.rfind("box ", 0), std::string::npos) << l;
    const std::vector<std::string> texts = test::TextStrings(lines);
    auto shown = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
    for (const std::string& h : c.header) EXPECT_TRUE(shown(h)) << h;
    EXPECT_FALSE(shown("暂无最新数据")) << r.out;
    for (int32_t code : c.codes) {
      EXPECT_TRUE(shown(market_.Find(code)->name)) << code;
      EXPECT_TRUE(shown(IntCodeDisplayText(code, true))) << code;
    }
  }
}

TEST_F(QaCliWindowPoolsTest, SteadyPoolRowsCarryPlatePriceAndChange) {
  const std::string png = dir_.Sub("gpca.png");
  const CliRun r = RunArgs({"--home", dir_.path(), "window", "main", "--size", "1200x800", "--settle", "2000",
                            "--menu", "工具(T)/域加级别股票池/稳健股票池", "--dump", "--png", png});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  const std::vector<std::string> texts = test::TextStrings(Lines(r.out));
  auto count = [&](const std::string& t) { return std::count(texts.begin(), texts.end(), t); };
  // The plate of every pick ("银行", +1.23 %), each stock's price over its
  // change from the quote server's last and previous close.
  EXPECT_EQ(count("银行"), 3);
  EXPECT_EQ(count("(+1.23%)"), 3);
  for (const auto& s : snapshots_) {
    SCOPED_TRACE(s.code);
    const double change = s.prev_close > 0 ? (s.last - s.prev_close) / static_cast<double>(s.prev_close) : 0;
    EXPECT_GE(count(conv::FormatFixed(s.last / 1000.0, 2)), 1);
    EXPECT_GE(count(web::QaChangeText(change)), 1);
  }
  // The comment under each pick and its advisor.
  EXPECT_EQ(count("稳健持有"), 3);
}

}  // namespace
}  // namespace qa::cli
