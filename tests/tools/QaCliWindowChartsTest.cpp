// The chart views through the program's own path: `qa-cli window main`
// logs in to the quote test server, shows a stock's chart and F5's K-line
// chart, and the main window's picture is read back: the candles and the
// panes' frames are drawn in the settings' block colours, not black on black.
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

TEST_F(QaCliWindowChartsTest, F5ShowsTheCandlesInTheBlocksColours) {
  const std::string png = dir_.Sub("kline.png");
  const CliRun r = RunArgs({"--home", dir_.path(), "window", "main", "--size", "1200x800", "--code",
                            std::to_string(kCode), "--keys", "F5", "--settle", "500", "--dump", "--png", png});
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
