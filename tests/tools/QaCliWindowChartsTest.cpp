// The chart views through the program's own path: `qa-cli window main`
// logs in to the quote test server, a stock is typed and Enter pressed, and
// the main window's picture is read back. The intraday chart is drawn in the
// colours of the settings' block (not black on black): frames in the grid
// colour, the price line where the served minutes put it on one price scale,
// the previous close on the thick middle line; F5's K-line chart shows its
// candles in the block's up and down colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/IndicatorBlocks.h"
#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/Image.h"
#include "tests/support/MarketScript.h"
#include "tests/support/QuoteLoginScript.h"
#include "tests/support/QuoteTestServer.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"
#include "tools/qa-cli/Cli.h"

namespace qa::cli {
namespace {

constexpr int32_t kCode = 600000;

test::SyntheticQuotes::Options Market() {
  test::SyntheticQuotes::Options o;
  o.stock_count = 20;
  o.day_count = 120;
  o.program_codes = true;
  return o;
}

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

bool FindPlace(const std::vector<std::string>& lines, const std::string& what, Rect& r) {
  bool found = false;
  for (const std::string& l : lines) {
    Rect got;
    char name[64] = {};
    if (std::sscanf(l.c_str(), "place %63s %d %d %d %d", name, &got.left, &got.top, &got.right, &got.bottom) == 5 &&
        what == name) {
      r = got;
      found = true;
    }
  }
  return found;
}

class QaCliWindowChartsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.Start());
    dir_.Write("QaStock.ini", "[Server]\nServerName=Test\nUserID=user\nPassword=secret\nUdpPort=" +
                                  std::to_string(server_.udp_port()) +
                                  "\n[Servers]\nServer0=Test\nIP0=127.0.0.1\nPort0=" +
                                  std::to_string(server_.tcp_port()) + "\n");
  }
  void TearDown() override { server_.Stop(); }

  test::TempDir dir_{true};
  test::QuoteTestServer server_;
  test::QuoteLoginScript login_{server_};
  test::SyntheticQuotes market_{Market()};
  test::MarketScript script_{server_, market_};
};

TEST_F(QaCliWindowChartsTest, TypedStockShowsItsIntradayChartInTheBlocksColours) {
  const std::string png = dir_.Sub("minute.png");
  const CliRun r = RunArgs({"--home", dir_.path(), "window", "main", "--size", "1200x800", "--type",
                            std::to_string(kCode), "--keys", "Enter", "--settle", "500", "--dump", "--png", png});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_NE(std::find(lines.begin(), lines.end(), "mode 6 分时图"), lines.end()) << r.out;
  Rect chart;
  ASSERT_TRUE(FindPlace(lines, "chart", chart)) << r.out;
  TBitmap picture;
  ASSERT_TRUE(picture.LoadFromFile(png)) << picture.Error();
  const RDataRecord_ZBCS colours = DefaultIndicatorParams();
  ASSERT_NE(colours.MinGridLineColor, colours.ImageBackColor);

  // The plot inside the chart's margins (left 70, top 20, right 50, bottom
  // 22); the price area is its upper two thirds.
  const int left = chart.left + 70, top = chart.top + 20, right = chart.right - 50, bottom = chart.bottom - 22;
  const int price_bottom = top + (bottom - top) * 2 / 3;
  auto near = [&](int x, int y, TColor c) {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        if (picture.Pixel(x + dx, y + dy) == c) return true;
      }
    }
    return false;
  };
  // Frames round the plot in the grid colour.
  EXPECT_TRUE(near(left, (top + bottom) / 2, colours.MinGridLineColor));
  EXPECT_TRUE(near(right, (top + bottom) / 2, colours.MinGridLineColor));
  EXPECT_TRUE(near((left + right) / 2, top, colours.MinGridLineColor));

  // The served minutes: runs of four equal minute prices, where the price
  // line is flat. Three of them at the highest, lowest and a middle price.
  const std::vector<test::QuoteTick> trend = market_.Trend(kCode, script_.MarketTime());
  ASSERT_EQ(trend.size(), 240u);
  test::QuoteBar day;
  ASSERT_TRUE(market_.DayBar(kCode, market_.MarketDate(), script_.MarketTime(), day));
  struct Run {
    int minute;
    int32_t price;
  };
  std::vector<Run> runs;
  for (int m = 0; m + 3 < 240; ++m) {
    if (trend[m].price == trend[m + 1].price && trend[m].price == trend[m + 2].price &&
        trend[m].price == trend[m + 3].price) {
      runs.push_back({m, trend[m].price});
    }
  }
  ASSERT_GE(runs.size(), 3u);
  std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.price < b.price; });
  const Run picked[3] = {runs.front(), runs[runs.size() / 2], runs.back()};
  ASSERT_LT(picked[0].price, picked[2].price);

  // Where the price line (the block's real-time price colour) crosses the
  // middle of each run.
  const double point_width = static_cast<double>(right - left) / 241;
  double y[3] = {};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(picked[k].price);
    const int x = left + static_cast<int>((picked[k].minute + 3) * point_width);
    int found = -1;
    for (int yy = top + 1; yy < price_bottom && found < 0; ++yy) {
      if (picture.Pixel(x, yy) == colours.ReadTimePriceColor) found = yy;
    }
    ASSERT_GE(found, 0) << "no price line at x " << x;
    y[k] = found;
  }
  // One price scale: higher prices higher up, the middle run on the line
  // through the other two, and the previous close on the thick middle line.
  EXPECT_LT(y[2], y[0]);
  const double per_price = (y[2] - y[0]) / (picked[2].price - picked[0].price);
  if (picked[1].price != picked[0].price && picked[1].price != picked[2].price) {
    EXPECT_NEAR(y[1], y[0] + per_price * (picked[1].price - picked[0].price), 2.0);
  }
  const int y_close = static_cast<int>(std::lround(y[0] + per_price * (day.prev_close - picked[0].price)));
  if (y_close > top && y_close < price_bottom) {
    EXPECT_TRUE(near(left + 4, y_close, colours.MinGridLineColor)) << "previous close at y " << y_close;
  }
  // The average line in its colour.
  int average = 0;
  for (int yy = top; yy < price_bottom; ++yy) {
    for (int xx = left; xx < right; xx += 3) average += picture.Pixel(xx, yy) == colours.AveragePriceColor;
  }
  EXPECT_GT(average, 50);
}

TEST_F(QaCliWindowChartsTest, F5ShowsTheCandlesInTheBlocksColours) {
  const std::string png = dir_.Sub("kline.png");
  const CliRun r = RunArgs({"--home", dir_.path(), "window", "main", "--size", "1200x800", "--type",
                            std::to_string(kCode), "--keys", "Enter,F5", "--settle", "500", "--dump", "--png", png});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_NE(std::find(lines.begin(), lines.end(), "mode 0 分析图"), lines.end()) << r.out;
  Rect chart;
  ASSERT_TRUE(FindPlace(lines, "chart", chart)) << r.out;
  TBitmap picture;
  ASSERT_TRUE(picture.LoadFromFile(png)) << picture.Error();
  const RDataRecord_ZBCS colours = DefaultIndicatorParams();
  int up = 0, down = 0, grid = 0;
  for (int yy = chart.top; yy < chart.bottom; ++yy) {
    for (int xx = chart.left; xx < chart.right; ++xx) {
      const TColor c = picture.Pixel(xx, yy);
      up += c == colours.UpKline;
      down += c == colours.DownKline;
      grid += c == colours.TableLineColor;
    }
  }
  EXPECT_GT(up, 100);
  EXPECT_GT(down, 100);
  EXPECT_GT(grid, 100);  // the panes' frames
}

}  // namespace
}  // namespace qa::cli
