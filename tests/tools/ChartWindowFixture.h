// A fixture for looks at the main window's K-line chart through the
// program's own path: the quote test server with a synthetic market, a
// program folder with "QaStock.ini" (and an optional saved chart layout),
// and `qa-cli window main` typing a stock and opening its chart.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/SampleStockList.h"
#include "platform/Clock.h"
#include "tests/support/MarketScript.h"
#include "tests/support/QuoteLoginScript.h"
#include "tests/support/QuoteTestServer.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"
#include "tests/tools/MarketMoment.h"
#include "tests/tools/PaneProbe.h"
#include "tests/tools/WindowRun.h"
#include "tools/qa-cli/Cli.h"

namespace qa::test {

class ChartWindowFixture : public ::testing::Test {
 protected:
  static constexpr int32_t kCode = 600000;
  static constexpr int32_t kMarketTime = 150000;

  // minute_days: the trading days of minute bars the server has (the
  // program's test server has ten).
  explicit ChartWindowFixture(int minute_days = 1) : market_(Market(minute_days)) {}
  // A market of its own (fewer days, say).
  explicit ChartWindowFixture(const SyntheticQuotes::Options& market) : market_(market) {}

  static SyntheticQuotes::Options Market(int minute_days = 1) {
    SyntheticQuotes::Options o;
    o.stock_count = 20;
    o.day_count = 150;
    o.program_codes = true;
    o.last_date = kFixedMarketDate;  // the day of moment_, the program's clock
    o.minute_days = minute_days;
    return o;
  }

  void SetUp() override { ASSERT_TRUE(server_.Start()); }
  void TearDown() override { server_.Stop(); }

  // The window after typing the stock (unless type_code_ is false), then
  // `steps`; `ini_extra`
  // goes to the end of "QaStock.ini" ([Signal] Flash is off, so marks stay
  // in the chart's picture).
  WindowDump Window(const std::vector<std::string>& steps, const std::string& ini_extra = "") {
    const std::string home = NewProgramFolder(dir_, runs_, server_, market_, "[Signal]\nFlash=0\n" + ini_extra);
    std::vector<std::string> args;
    if (type_code_) args = {"--type", std::to_string(kCode)};
    args.insert(args.end(), steps.begin(), steps.end());
    WindowDump d = RunMainWindow(home, size_, 3500, args, ParseWindowDump);
    EXPECT_EQ(d.out.find("\nbox "), std::string::npos) << d.out;
    return d;
  }

  // The market's moment for the server and the program alike, whatever the
  // day and hour of the run (first: the members after it read the clock).
  MarketMoment moment_;
  TempDir dir_{true};
  QuoteTestServer server_;
  QuoteLoginScript login_{server_};
  SyntheticQuotes market_;
  MarketScript script_{server_, market_};
  int runs_ = 0;
  bool type_code_ = true;  // false: the steps start from the window after the login
  std::string size_ = "1200x900";  // the window's size, WxH
};

}  // namespace qa::test
