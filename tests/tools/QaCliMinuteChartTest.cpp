// `qa-cli chart` and `values` with a minute period against the quote test
// server: the server's minute bars are drawn, never the day bars.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/Image.h"
#include "tests/support/MarketScript.h"
#include "tests/support/QuoteLoginScript.h"
#include "tests/support/QuoteTestServer.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"

namespace qa::cli {
namespace qa_cli_minute_chart_test {
namespace {

// Checks that a five-minute period gives the server's minute bars in both the value table and the
// picture. The test first runs minutes to learn how many bars there are, then expects one row in
// values for each of them and reads the time from the row's key. The chart is drawn last and has
// only to produce a picture that loads.
test::SyntheticQuotes::Options Market() {
  test::SyntheticQuotes::Options o;
  o.stock_count = 20;
  o.day_count = 60;
  return o;
}

class QaCliMinuteChartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.Start());
    for (const TSampleStock& s : market_.Stocks()) {
      // An index may come first in the list, so the first code that is not one is taken.
      if (!market_.IsIndex(s.code)) {
        code_text_ = s.code_text;
        break;
      }
    }
    dir_.Write("QaStock.ini", TestServerSettings(server_.tcp_port()));
  }
  void TearDown() override { server_.Stop(); }
  CliRun Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--home", dir_.path()});
    return RunArgs(args);
  }

  test::TempDir dir_{true};
  test::QuoteTestServer server_;
  test::QuoteLoginScript login_{server_};
  test::SyntheticQuotes market_{Market()};
  test::MarketScript script_{server_, market_};
  std::string code_text_;
};

TEST_F(QaCliMinuteChartTest, FiveMinuteBarsKeyedByDayAndTime) {
  const CliRun minutes = Run({"minutes", code_text_, "5"});
  ASSERT_EQ(minutes.status, kExitOk) << minutes.err;
  // Takes the text after the last space, which is the bar count with its line break: "48\n" for 48
  // bars. The comparison below adds "\n" for that reason.
  const std::string held = minutes.out.substr(minutes.out.rfind(' ') + 1);

  // Period 4 selects the bars that the minutes command calls 5.
  const CliRun values = Run({"values", code_text_, "--pane", "0", "--period", "4"});
  ASSERT_EQ(values.status, kExitOk) << values.err;
  const std::vector<std::string> lines = Lines(values.out);
  ASSERT_EQ(std::to_string(lines.size() - 1) + "\n", held);  // one row per minute bar
  // Keys are mmddhhmm within the sessions, rising, never a yyyymmdd date.
  int32_t last = 0;
  // Row 0 holds no bar, which is also why the count above subtracts one.
  for (size_t i = 1; i < lines.size(); ++i) {
    // The key ends at the first tab. For 3151030, March 15 at 10:30, the remainder by 10000 is
    // 1030.
    const int32_t key = std::stoi(lines[i].substr(0, lines[i].find('\t')));
    const int32_t hhmm = key % 10000;
    // The highest possible key is 12311500, for December 31 at 15:00, while a date such as
    // 20240102 lies far above the limit.
    EXPECT_LT(key, 13000000) << lines[i];
    EXPECT_TRUE((hhmm >= 930 && hhmm <= 1130) || (hhmm >= 1300 && hhmm <= 1500)) << lines[i];
    // Strictly greater, so two rows with the same key fail too.
    EXPECT_GT(key, last) << lines[i];
    last = key;
  }

  const std::string png = dir_.Sub("m5.png");
  const CliRun chart = Run({"chart", code_text_, "--period", "4", "--size", "600x400", "--png", png});
  ASSERT_EQ(chart.status, kExitOk) << chart.err;
  TBitmap picture;
  // Loading proves that the file was written and can be decoded; the pixels are not examined.
  EXPECT_TRUE(picture.LoadFromFile(png));
}

}  // namespace
}  // namespace qa_cli_minute_chart_test
}  // namespace qa::cli
