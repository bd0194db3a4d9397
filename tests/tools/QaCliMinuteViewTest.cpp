// `qa-cli view minute` and `view ticklist`: the intraday chart with its data
// box and the tick lists rendered headless, from the quote test server's
// synthetic market or, without a server, from a synthetic day.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/IndicatorBlocks.h"
#include "platform/gfx/Image.h"
#include "tests/support/MarketBodies.h"
#include "tests/support/MarketScript.h"
#include "tests/support/QuoteLoginScript.h"
#include "tests/support/QuoteTestServer.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"

namespace qa::cli {
namespace qa_cli_minute_view_test {
namespace {

TEST(QaCliMinuteViewTest, ChartWithCursorAndBox) {
  test::TempDir dir(true);
  const std::string png = dir.Sub("minute.png");
  const CliRun r = RunArgs({"--home", dir.path(), "view", "minute", "600000", "--size", "900x500", "--stable-fonts",
                            "--settle", "200", "--keys", "End", "--dump", "--png", png});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  const std::vector<std::string> expected = {
      "sections 8",           "points 242",        "records 242",        "average 1",
      "prev-close 10000",     "price-high 10100",  "price-low 9900",     "price-rect 70 20 846 326",
      "prev-close-y 173",     "cursor-x 845",      "box-height 290 shown", "benchmark 490001",
  };
  std::vector<std::string> lines = Lines(r.out);
  ASSERT_GT(lines.size(), expected.size());
  EXPECT_EQ(lines.back(), png);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(expected.size())), expected);
  // The local sample's overlays: a high and a low in one minute, boxes in the price area.
  EXPECT_NE(r.err.find("local sample"), std::string::npos);
  int boxes = 0;
  bool high = false, low = false;
  for (const std::string& l : lines) {
    high = high || l == "mark 20240102 100000 HIGH 255";
    low = low || l == "mark 20240102 100000 LOW 1";
    int left = 0, top = 0, right = 0, bottom = 0;
    if (std::sscanf(l.c_str(), "box %d %d %d %d", &left, &top, &right, &bottom) == 4) {
      ++boxes;
      EXPECT_TRUE(left > 70 && top >= 20 && right < 846 && bottom <= 326) << l;
    }
  }
  EXPECT_TRUE(high && low);
  EXPECT_GT(boxes, 0);
  TBitmap picture;
  ASSERT_TRUE(picture.LoadFromFile(png)) << picture.Error();
  const RDataRecord_ZBCS colours = DefaultIndicatorParams();
  // The last point sits on the plot's right frame: the cursor line is XORed onto it.
  EXPECT_EQ(picture.Pixel(845, 25), colours.CurrentLineColor ^ colours.MinGridLineColor);
  EXPECT_EQ(picture.Pixel(844, 25), colours.ImageBackColor);
  // The previous close: a 2-pixel line.
  EXPECT_EQ(picture.Pixel(800, 173), colours.MinGridLineColor);

  const CliRun bad = RunArgs({"--home", dir.path(), "view", "minute", "--days", "0", "--png", png});
  EXPECT_EQ(bad.status, kExitUsage);
}

test::SyntheticQuotes::Options Market() {
  test::SyntheticQuotes::Options o;
  o.stock_count = 20;
  o.day_count = 30;
  o.program_codes = true;
  return o;
}

TEST(QaCliMinuteViewTest, TwoDaysFromTheServer) {
  test::TempDir dir(true);
  test::QuoteTestServer server;
  test::QuoteLoginScript login(server);
  test::SyntheticQuotes market(Market());
  test::MarketScript script(server, market);
  ASSERT_TRUE(server.Start());
  dir.Write("QaStock.ini", TestServerSettings(server.tcp_port()));
  const std::string png = dir.Sub("minute.png");
  const CliRun r = RunArgs({"--home", dir.path(), "view", "minute", "600000", "--days", "2", "--size", "900x500",
                            "--dump", "--png", png});
  const std::vector<test::ReceivedFrame> trend = server.FramesWithCommand(test::MarketScript::kFrameTrend);
  const std::vector<test::ReceivedFrame> ticks = server.FramesWithCommand(test::MarketScript::kFrameTicks);
  const std::vector<test::ReceivedFrame> past = server.FramesWithCommand(test::MarketScript::kFramePastTicks);
  server.Stop();
  ASSERT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(r.err.find("no server"), std::string::npos) << r.err;

  // Two whole days of minutes, the previous close of the server's day.
  test::QuoteBar today;
  ASSERT_TRUE(market.DayBar(600000, market.MarketDate(), script.MarketTime(), today));
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_GE(lines.size(), 5u) << r.out;
  EXPECT_EQ(lines[2], "records 484");
  EXPECT_EQ(lines[3], "average 1");
  EXPECT_EQ(lines[4], "prev-close " + std::to_string(today.prev_close));

  // What the intraday view asks: the trend, all ticks and the day before.
  EXPECT_EQ(trend.size(), 1u);
  EXPECT_EQ(ticks.size(), 1u);
  ASSERT_EQ(past.size(), 1u);
  test::PastTickRequest q;
  ASSERT_TRUE(test::DecodePastTickRequest(past[0].payload, q));
  const std::vector<int32_t>& days = market.TradingDays();
  EXPECT_EQ(q.code, 600000);
  EXPECT_EQ(q.last, days[days.size() - 2]);
  // The chart holds the past day's prices: its range covers that day.
  test::QuoteBar before;
  ASSERT_TRUE(market.DayBar(600000, q.last, script.MarketTime(), before));
  const double high = std::stod(lines[5].substr(lines[5].find(' ') + 1));
  const double low = std::stod(lines[6].substr(lines[6].find(' ') + 1));
  EXPECT_GE(high, before.high) << r.out << before.low;
  EXPECT_LE(low, before.low) << r.out << today.low << ' ' << today.high;
}

TEST(QaCliMinuteViewTest, PagedTickList) {
  test::TempDir dir(true);
  const std::string png = dir.Sub("ticks.png");
  const CliRun r = RunArgs({"--home", dir.path(), "view", "ticklist", "600000", "--all", "--size", "300x300",
                            "--settle", "200", "--keys", "Up", "--dump", "--png", png});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  const std::vector<std::string> expected = {"ticks 242", "page-start 210", "page-rows 16", "first-shown 210", png};
  EXPECT_EQ(Lines(r.out), expected);
}

}  // namespace
}  // namespace qa_cli_minute_view_test
}  // namespace qa::cli
