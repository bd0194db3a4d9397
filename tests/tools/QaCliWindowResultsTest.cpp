// The pick windows through the program's own path: `qa-cli window main`
// logs in to the quote test server, runs the menu entries 四只小猫, 量化预测
// and 状态查看, and the window each shows is read back from the paint: the
// caption, the header row, and every column of the rows the server served
// (codes with the stock list's names, the market's last day, periods;
// task names, counts and times), with no not-available box.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/SampleStockList.h"
#include "core/Vocabulary.h"
#include "tests/support/DumpLines.h"
#include "tests/support/MarketScript.h"
#include "tests/support/PickScript.h"
#include "tests/support/QuoteLoginScript.h"
#include "tests/support/QuoteTestServer.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"
#include "tools/qa-cli/Cli.h"

namespace qa::cli {
namespace {

test::SyntheticQuotes::Options Market() {
  test::SyntheticQuotes::Options o;
  o.stock_count = 20;
  o.day_count = 30;
  o.program_codes = true;
  return o;
}

class QaCliWindowResultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.Start());
    dir_.Write("QaStock.ini", "[Server]\nServerName=Test\nUserID=user\nPassword=secret\nUdpPort=" +
                                  std::to_string(server_.udp_port()) +
                                  "\n[Servers]\nServer0=Test\nIP0=127.0.0.1\nPort0=" +
                                  std::to_string(server_.tcp_port()) + "\n[Setting]\nDisplayLicense=0\n");
    // The market's stock list, where the windows take the names from.
    ASSERT_TRUE(WriteStockCodeFile(dir_.Sub("StockCode.dat"), market_.Stocks()));
    const auto& days = market_.TradingDays();
    last_ = days.back();
    std::vector<int32_t> stocks;
    for (const auto& st : market_.Stocks()) {
      if (!market_.IsIndex(st.code) && st.code >= 600000 && st.code < 700000) stocks.push_back(st.code);
    }
    ASSERT_GE(stocks.size(), 9u);
    // Kittens of the last day (periods 日, 周, 月) and of the day before.
    kittens_ = {stocks[3], stocks[4], stocks[5]};
    picks_.SetRecords(195, 0, last_,
                      {test::SzxmRecord(kittens_[0], 0), test::SzxmRecord(kittens_[1], 1),
                       test::SzxmRecord(kittens_[2], 2)});
    picks_.SetRecords(195, 0, days[days.size() - 2], {test::SzxmRecord(stocks[6], 0)});
    forecast_ = {stocks[7], stocks[8]};
    picks_.SetRecords(192, 4, last_, {test::CodeRecord(forecast_[0]), test::CodeRecord(forecast_[1])});
    picks_.SetStates({test::JsztRecord(1, 93000, 12), test::JsztRecord(4, 150000, 3)});
  }
  void TearDown() override { server_.Stop(); }

  std::string NameOf(int32_t code) const { return market_.Find(code)->name; }

  test::TempDir dir_{true};
  test::QuoteTestServer server_;
  test::QuoteLoginScript login_{server_};
  test::SyntheticQuotes market_{Market()};
  test::MarketScript script_{server_, market_};
  test::PickScript picks_{server_};
  int32_t last_ = 0;
  std::vector<int32_t> kittens_, forecast_;
};

TEST_F(QaCliWindowResultsTest, MenuEntriesOpenTheirWindowsFilledFromTheServer) {
  struct Row {
    std::vector<std::string> cells;
  };
  struct Case {
    const char* menu;
    const char* window;
    std::vector<std::string> header;
    std::vector<Row> rows;
  };
  const std::string day = std::to_string(last_);
  auto code = [](int32_t c) { return std::to_string(c); };
  const Case cases[] = {
      {"工具(T)/澜岳荐股/四只小猫",
       "window FrmSZXM \"四只小猫\"",
       {"序号", "股票代码", "股票名称", "日期", "周期"},
       {{{code(kittens_[0]), NameOf(kittens_[0]), day, "日"}},
        {{code(kittens_[1]), NameOf(kittens_[1]), day, "周"}},
        {{code(kittens_[2]), NameOf(kittens_[2]), day, "月"}}}},
      {"工具(T)/澜岳荐股/量化预测",
       "window FrmLHYC \"量化预测\"",
       {"序号", "股票代码", "股票名称", "日期", "周期"},
       {{{code(forecast_[0]), NameOf(forecast_[0]), day, "日"}},
        {{code(forecast_[1]), NameOf(forecast_[1]), day, "日"}}}},
      {"系统(H)/数据计算状态/状态查看",
       "window FrmJSZT \"数据计算状态\"",
       {"序号", "名称", "计数", "时间"},
       {{{std::string(CalcStateKindName(1)), "12", "09:30"}}, {{std::string(CalcStateKindName(4)), "3", "15:00"}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.menu);
    const std::string png = dir_.Sub("result.png");
    const CliRun r = RunArgs({"--home", dir_.path(), "window", "main", "--size", "1200x800", "--settle", "600",
                              "--menu", c.menu, "--dump", "--png", png});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_NE(std::find(lines.begin(), lines.end(), c.window), lines.end()) << r.out;
    for (const std::string& l : lines) EXPECT_EQ(l.find("该功能暂未提供"), std::string::npos) << l;
    const std::vector<std::string> texts = test::TextStrings(lines);
    auto shown = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
    for (const std::string& h : c.header) EXPECT_TRUE(shown(h)) << h;
    EXPECT_FALSE(shown("无 数 据"));
    EXPECT_FALSE(shown("正在加载"));
    for (const Row& row : c.rows) {
      for (const std::string& cell : row.cells) EXPECT_TRUE(shown(cell)) << cell << "\n" << r.out;
    }
  }
}

}  // namespace
}  // namespace qa::cli
