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
#include "tests/support/DumpLines.h"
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

using Rect = test::DumpRect;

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
  ASSERT_TRUE(test::PlaceOf(lines, "chart", chart)) << r.out;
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

// The intraday view at 1200x800 as the program opens it: the tool bars the
// settings auto-hide leave the top to the display area, and the side panel
// (250 pixels wide) shows every text whole: inside the panel, none drawn
// over another (a squeezed quote table drew its ten rows 9 pixels apart, its texts 18
// pixels high).
TEST_F(QaCliWindowChartsTest, IntradayAt1200x800ShowsItsSidePanelWhole) {
  const std::string png = dir_.Sub("intraday.png");
  const CliRun r = RunArgs({"--home", dir_.path(), "window", "main", "--size", "1200x800", "--code",
                            std::to_string(kCode), "--settle", "500", "--dump", "--boxes", "--png", png});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_NE(std::find(lines.begin(), lines.end(), "mode 6 分时图"), lines.end()) << r.out;
  Rect side, view;
  ASSERT_TRUE(test::PlaceOf(lines, "side", side)) << r.out;
  ASSERT_TRUE(test::PlaceOf(lines, "view", view)) << r.out;
  EXPECT_EQ(side.right - side.left, 250);
  EXPECT_EQ(side.right, 1200);
  EXPECT_LT(view.top, 30) << "the display area starts below the menu bar";
  struct Box {
    Rect r;
    std::string text;
  };
  std::vector<Box> boxes;
  for (const std::string& l : lines) {
    Box b;
    int used = 0;
    if (std::sscanf(l.c_str(), "textbox %d %d %d %d %n", &b.r.left, &b.r.top, &b.r.right, &b.r.bottom, &used) < 4 ||
        used == 0) {
      continue;
    }
    b.text = l.substr(static_cast<size_t>(used));
    // The texts that start in the panel belong to it.
    if (b.r.left >= side.left && b.r.left < side.right && b.r.top >= side.top && b.r.top < side.bottom) {
      boxes.push_back(b);
    }
  }
  std::vector<std::string> texts;
  for (const Box& b : boxes) {
    texts.push_back(b.text);
    EXPECT_LE(b.r.right, side.right) << b.text << " at " << b.r.left << "," << b.r.top;
    EXPECT_LE(b.r.bottom, side.bottom) << b.text << " at " << b.r.left << "," << b.r.top;
  }
  for (const char* label : {"委比", "卖五", "卖一", "买一", "买五", "成交", "涨停", "换手", "外盘", "盘后"}) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), label), texts.end()) << label << "\n" << r.out;
  }
  for (size_t i = 0; i < boxes.size(); ++i) {
    for (size_t j = i + 1; j < boxes.size(); ++j) {
      const Rect& a = boxes[i].r;
      const Rect& b = boxes[j].r;
      // A font's box is taller than its glyphs: the 18-pixel boxes of the
      // tick list's 12-point rows, 15 pixels apart, still show whole.
      constexpr int kLeading = 4;
      const bool overlap = a.left + kLeading < b.right && b.left + kLeading < a.right &&
                           a.top + kLeading < b.bottom && b.top + kLeading < a.bottom;
      EXPECT_FALSE(overlap) << boxes[i].text << " at " << a.left << "," << a.top << " and " << boxes[j].text << " at "
                            << b.left << "," << b.top;
    }
  }
}

}  // namespace
}  // namespace qa::cli
