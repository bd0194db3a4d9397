// `qa-cli view kline`, `bardetail`, `history` and `customdays` against the
// quote test server with a synthetic market, in a temporary program folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "tests/support/MarketScript.h"
#include "tests/support/QuoteLoginScript.h"
#include "tests/support/QuoteTestServer.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"

namespace qa::cli {
namespace {

// Replays keys, clicks and options through the view commands and checks the text that --dump
// prints, not the picture. SetUp starts the server, picks a stock and an index from the generated
// market and writes settings that point to the server's port. Run adds the options every view
// needs, and Line takes one value out of the dump by its key. Dates asks the same generator that
// feeds the server, so the expected bar dates follow the data instead of being fixed in the tests.
test::SyntheticQuotes::Options Market() {
  test::SyntheticQuotes::Options o;
  o.stock_count = 10;
  o.day_count = 400;
  return o;
}

class QaCliKlineViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.Start());
    for (const TSampleStock& s : market_.Stocks()) {
      // The empty() tests keep the first stock and the first index found; later ones do not
      // replace them.
      if (!market_.IsIndex(s.code) && code_.empty()) code_ = s.code_text;
      if (market_.IsIndex(s.code) && index_.empty()) index_ = s.code_text;
    }
    dir_.Write("QaStock.ini", TestServerSettings(server_.tcp_port()));
  }
  void TearDown() override { server_.Stop(); }

  CliRun Run(std::vector<std::string> args) {
    // --home must stand before the command name, while the picture and dump options can follow the
    // test's own arguments.
    args.insert(args.begin(), {"--home", dir_.path()});
    args.push_back("--png");
    args.push_back(dir_.Sub("v.png"));
    args.push_back("--dump");
    return RunArgs(args);
  }
  // The dump line starting with `key ` (without it), "" when none.
  static std::string Line(const CliRun& run, const std::string& key) {
    for (const std::string& l : Lines(run.out)) {
      // The added space keeps a key from matching a longer one: "pane 1" does not take a "pane 10"
      // line. The first match wins.
      if (l.rfind(key + " ", 0) == 0) return l.substr(key.size() + 1);
    }
    return "";
  }
  // The newest bar dates the server sends.
  std::vector<int32_t> Dates() const {
    std::vector<int32_t> out;
    // Uses the script's market time, so a bar of the running day is counted here just as the
    // server counts it.
    for (const test::QuoteBar& b : market_.DayBars(std::stoi(code_), 0, 0, 300, script_.MarketTime())) {
      out.push_back(b.date);
    }
    return out;
  }

  test::TempDir dir_{true};
  test::QuoteTestServer server_;
  test::QuoteLoginScript login_{server_};
  test::SyntheticQuotes market_{Market()};
  // Built from server_ and market_, so both must be declared above it.
  test::MarketScript script_{server_, market_};
  std::string code_;
  std::string index_;
};

TEST_F(QaCliKlineViewTest, KeysMoveTheCursorAndStepThePeriod) {
  const CliRun run = Run({"view", "kline", code_, "--keys", "End,Left"});
  ASSERT_EQ(run.status, kExitOk) << run.err;
  EXPECT_EQ(run.err.find("no server"), std::string::npos) << run.err;
  EXPECT_EQ(Line(run, "view"), "TImageDisplayView");
  EXPECT_EQ(Line(run, "period"), "0 0");
  EXPECT_EQ(Line(run, "panes"), "3");
  const std::vector<int32_t> dates = Dates();
  ASSERT_GE(dates.size(), 2u);
  // End puts the cursor on the newest bar and Left moves it back by one, hence the second to last
  // date.
  EXPECT_EQ(Line(run, "cursor-bar"), std::to_string(dates[dates.size() - 2]));
  EXPECT_EQ(Line(run, "requests").rfind("0", 0), 0u) << Line(run, "requests");
  // Three panes stacked under the period bar, 3-pixel splitters between.
  EXPECT_EQ(Line(run, "pane 0"), "0 20 150");
  // Pane 0 starts at 20 and is 150 high, so it ends at 170, and 3 pixels of splitter give 173. In
  // the same way 173 + 147 + 3 = 323 is the top of pane 2, which the double-click test relies on.
  EXPECT_EQ(Line(run, "pane 1"), "2 173 147");

  struct Case {
    std::vector<std::string> args;
    const char* period;
  };
  // A period is dumped as two numbers, and C99 shows as "3 99". From the start "0 0", + leads to
  // "3 2" and - wraps round to "11 0". At C99 a further + changes nothing, and - from C2 returns
  // to "0 0".
  const std::vector<Case> cases = {
      {{"--keys", "+"}, "3 2"},
      {{"--period", "C99", "--keys", "+"}, "3 99"},
      {{"--period", "C2", "--keys", "-"}, "0 0"},
      {{"--keys", "-"}, "11 0"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"view", "kline", code_};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun r = Run(args);
    ASSERT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(Line(r, "period"), c.period) << c.args.back();
  }
}

TEST_F(QaCliKlineViewTest, DoubleClickZoomsAndSpaceOpensTheHistoryWindow) {
  // Pane 2 sits from y 323 (form coordinates) down.
  const CliRun zoom = Run({"view", "kline", code_, "--click", "400,500,dbl"});
  ASSERT_EQ(zoom.status, kExitOk) << zoom.err;
  EXPECT_EQ(Line(zoom, "panes"), "2");
  // With three panes, pane 1 began with 2. The 3 shows that another pane has taken its place after
  // the zoom.
  EXPECT_EQ(Line(zoom, "pane 1").substr(0, 2), "3 ");

  // End selects the newest bar before Space opens its window, so the caption must hold the last of
  // the dates.
  const CliRun history = Run({"view", "kline", code_, "--panes", "1", "--keys", "End,Space"});
  ASSERT_EQ(history.status, kExitOk) << history.err;
  const std::vector<int32_t> dates = Dates();
  ASSERT_FALSE(dates.empty());
  EXPECT_NE(Line(history, "caption").find(std::to_string(dates.back())), std::string::npos) << history.out;
}

TEST_F(QaCliKlineViewTest, TheSmallWindows) {
  const std::vector<int32_t> dates = Dates();
  ASSERT_FALSE(dates.empty());
  const std::string date = std::to_string(dates.back());
  const CliRun detail = Run({"view", "bardetail", code_, date});
  ASSERT_EQ(detail.status, kExitOk) << detail.err;
  EXPECT_EQ(Line(detail, "time"), date);
  EXPECT_FALSE(Line(detail, "close").empty());

  const CliRun history = Run({"view", "history", code_, date});
  ASSERT_EQ(history.status, kExitOk) << history.err;
  EXPECT_EQ(Line(history, "caption").rfind(code_ + "(", 0), 0u) << history.out;

  const CliRun days = Run({"view", "customdays"});
  ASSERT_EQ(days.status, kExitOk) << days.err;
  // No day count is passed and the folder holds just the server settings, so 16 is what the window
  // starts with.
  EXPECT_EQ(Line(days, "days"), "16");

  ASSERT_FALSE(index_.empty());
  const CliRun index = Run({"view", "kline", index_});
  ASSERT_EQ(index.status, kExitOk) << index.err;
  // An index opens in a different view class from the TImageDisplayView that a stock gets.
  EXPECT_EQ(Line(index, "view"), "TImageDisplayZsView");

  // C99 is accepted above, so C100 is the first value past the upper limit.
  const CliRun bad = Run({"view", "kline", code_, "--period", "C100"});
  EXPECT_EQ(bad.status, kExitUsage);
}

}  // namespace
}  // namespace qa::cli
