// The market commands of qa-cli (stocks, bars, quotes, ticks, minutes)
// against the quote test server serving a synthetic market on loopback.
#include "tools/qa-cli/Cli.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/StockCode.h"
#include "core/files/DataPaths.h"
#include "platform/Files.h"
#include "tests/support/MarketScript.h"
#include "tests/support/QuoteLoginScript.h"
#include "tests/support/QuoteTestServer.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"

namespace qa::cli {
namespace qa_cli_market_test {
namespace {

// Runs the market data commands and compares both their output and the sizes of the files they
// store with what the generator produced. The fixture serves 1100 codes, while the two stock list
// tests build smaller markets of their own to reach the other ways a list can arrive. Expected
// volumes and tick counts are taken from the same generator at the script's market time, so they
// match what the server sends. MainRoadCommands runs its commands one after another in the same
// folder.
test::SyntheticQuotes::Options Market() {
  test::SyntheticQuotes::Options o;
  o.seed = 3;
  // More than a thousand codes, so that the list is announced; the messages checked in
  // MainRoadCommands depend on it.
  o.stock_count = 1100;
  // More days than the 300 bars requested below, so the request can be filled completely.
  o.day_count = 320;
  return o;
}

class QaCliMarketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.Start());
    dir_.Write("QaStock.ini", TestServerSettings(server_.tcp_port()));
    for (const TSampleStock& s : market_.Stocks()) {
      if (!market_.IsIndex(s.code)) {
        code_ = s.code;
        break;
      }
    }
  }
  void TearDown() override { server_.Stop(); }
  CliRun Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--home", dir_.path()});
    return RunArgs(args);
  }
  // The last line of the output.
  static std::string Last(const std::string& out) {
    // For "a\nb\n" end is 2 and start is 1, so the result is "b". A single line has no earlier
    // break and starts at 0. For empty output end is npos, the length wraps to 0 and the result is
    // empty.
    const size_t end = out.find_last_not_of('\n');
    const size_t start = out.rfind('\n', end);
    return out.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
  }

  test::TempDir dir_{true};
  test::SyntheticQuotes market_{Market()};
  test::QuoteTestServer server_{{.tcp = true, .udp = false}};
  test::QuoteLoginScript login_{server_};
  // Refers to server_ and market_, which therefore stand above it.
  test::MarketScript script_{server_, market_};
  int32_t code_ = 0;
};

// A list of up to a thousand codes comes unannounced: `stocks` still sees
// it arrive when the program already holds the same list (the folder a
// download left, or a second run).
TEST(QaCliStocksTest, AnUnannouncedListIsTakenAlsoWhenTheProgramHoldsIt) {
  test::SyntheticQuotes::Options o = Market();
  o.stock_count = 300;
  o.day_count = 30;
  test::TempDir dir(true);
  test::SyntheticQuotes market(o);
  test::QuoteTestServer server({.tcp = true, .udp = false});
  test::QuoteLoginScript login(server);
  test::MarketScript script(server, market);
  ASSERT_TRUE(server.Start());
  dir.Write("QaStock.ini", TestServerSettings(server.tcp_port()));
  std::string first;
  // Both runs use the same folder, so the second one starts with the list that the first one
  // stored.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    const CliRun r = RunArgs({"--home", dir.path(), "stocks"});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(r.out.find("msg 1128 4"), std::string::npos) << r.out;
    const size_t at = r.out.rfind("stocks ");
    ASSERT_NE(at, std::string::npos) << r.out;
    // The first run's closing line becomes the expected text for the second run.
    if (run == 0) first = r.out.substr(at);
    EXPECT_EQ(r.out.substr(at), first);
  }
  // Without this check, two runs that both ended with no codes would also agree.
  EXPECT_NE(first, "stocks 0\n");
  // A record takes 20 bytes, so a remainder would mean that a record was cut off.
  EXPECT_EQ(FileSize(ProgramPath("StockCode.dat")) % 20, 0);
  server.Stop();
}

TEST_F(QaCliMarketTest, MainRoadCommands) {
  const CliRun stocks = Run({"stocks"});
  ASSERT_EQ(stocks.status, kExitOk) << stocks.err;
  EXPECT_NE(stocks.out.find("msg 1128 4 0\nmsg 1128 5 1100\n"), std::string::npos) << stocks.out;
  EXPECT_EQ(Last(stocks.out), "stocks 1100");
  EXPECT_EQ(FileSize(ProgramPath("StockCode.dat")), 1100 * 20);

  const std::string code = FormatCode6(code_);
  const CliRun bars = Run({"bars", code, "1", "300"});
  ASSERT_EQ(bars.status, kExitOk) << bars.err;
  EXPECT_EQ(Last(bars.out), "bars " + code + " 1 300");
  // 300 bars of 48 bytes each, 14400 bytes in all.
  EXPECT_EQ(FileSize(GetStkFileNameOfCode(1, code_)), 300 * 48);

  const CliRun quotes = Run({"quotes", code, "490001"});
  ASSERT_EQ(quotes.status, kExitOk) << quotes.err;
  test::QuoteSnapshot snap;
  ASSERT_TRUE(market_.Snapshot(code_, script_.MarketTime(), snap));
  EXPECT_NE(quotes.out.find(code + " "), std::string::npos);
  // The volume closes the stock's line and the line of 490001 follows at once, so this checks the
  // order of the codes as well as the value.
  EXPECT_NE(quotes.out.find(" " + std::to_string(snap.volume) + "\n490001 "), std::string::npos) << quotes.out;

  const CliRun ticks = Run({"ticks", code});
  ASSERT_EQ(ticks.status, kExitOk) << ticks.err;
  EXPECT_EQ(Last(ticks.out), "ticks " + code + " " + std::to_string(market_.Ticks(code_, script_.MarketTime()).size()));

  const CliRun minutes = Run({"minutes", code, "5"});
  ASSERT_EQ(minutes.status, kExitOk) << minutes.err;
  EXPECT_NE(minutes.out.find("msg 1695 0 0"), std::string::npos);
  // 240 trading minutes divided by 5 give 48 bars, one full day.
  EXPECT_EQ(Last(minutes.out), "minutes " + code + " 5 48");
}

TEST_F(QaCliMarketTest, WrongArgumentsAreUsageErrors) {
  // Covers missing, surplus, non-numeric and out-of-range arguments. The codes need not exist in
  // the market, as the commands are refused for their form.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"stocks", "x"}, {"bars"}, {"bars", "abc"}, {"bars", "600000", "7"},
        {"quotes"}, {"quotes", "600000", "x"}, {"ticks"}, {"minutes", "600000"}, {"minutes", "600000", "0"}}) {
    EXPECT_EQ(Run(args).status, kExitUsage) << args[0];
  }
}

// A server that sends its (short) stock list right after the login, as it
// does to a client whose list is older than the market's, before the list
// is asked for: the command still ends with that list stored.
TEST(QaCliStocksTest, AListSentRightAfterTheLoginCounts) {
  test::TempDir dir{true};
  test::SyntheticQuotes::Options o;
  o.seed = 3;
  o.stock_count = 300;
  o.day_count = 20;
  test::SyntheticQuotes market{o};
  test::QuoteTestServer server{{.tcp = true, .udp = false}};
  test::QuoteLoginScript login{server};
  test::MarketScript script{server, market};
  // Set before the server starts, so that the first login already gets the list as its follow-up.
  // The lambda holds a reference to script, which must outlive the sessions.
  login.SetFollowUp([&script](test::Session& s, std::string_view body) { return script.AfterLogin(s, body); });
  ASSERT_TRUE(server.Start());
  dir.Write("QaStock.ini", TestServerSettings(server.tcp_port()));
  const CliRun r = RunArgs({"--home", dir.path(), "stocks"});
  // Stopped before the checks: a failed ASSERT leaves the function, and script is destroyed before
  // the server and the login that use it.
  server.Stop();
  ASSERT_EQ(r.status, kExitOk) << r.err << r.out;
  EXPECT_NE(r.out.find("stocks 300\n"), std::string::npos) << r.out;
  EXPECT_EQ(FileSize(ProgramPath("StockCode.dat")), 300 * 20);
}

}  // namespace
}  // namespace qa_cli_market_test
}  // namespace qa::cli
