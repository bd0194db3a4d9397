// The marks of the signal panes on a crowded chart, through the program's
// own path (`qa-cli window main`): short panes, many bars, a market whose
// day bars carry signal states, up-shares and region levels. Every mark
// stands whole inside its pane's room (the plot with its margins, below the
// pane's titles), no two marks share a pixel, and the picture holds no
// pixel of a mark's colour outside the mark's own place.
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
#include "tests/tools/PaneMarks.h"
#include "tests/tools/PaneProbe.h"
#include "tools/qa-cli/Cli.h"

namespace qa::test {
namespace mark_fit_test {

constexpr int32_t kCode = 600000;

// Colours no candle, line or text of these panes uses: the arrows (buy,
// sell) and the five square and circle marks.
constexpr TColor kBuy = 0x12F0A1;
constexpr TColor kSale = 0xA1F012;
constexpr TColor kRsi[5] = {0x2A11E3, 0x33C40B, 0x0BC433, 0xE3112A, 0x7B1FC4};

SyntheticQuotes::Options Market() {
  SyntheticQuotes::Options o;
  o.stock_count = 20;
  o.day_count = 400;
  o.program_codes = true;
  o.last_date = kFixedMarketDate;  // the day of moment_, the program's clock
  return o;
}

MarketScript::Options Sections() {
  MarketScript::Options o;
  o.section_values = true;
  o.computed_sections = true;
  return o;
}

class QaCliWindowMarkFitTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.Start()); }
  void TearDown() override { server_.Stop(); }

  // The K-line view of kCode with `types` as its three panes, zoomed out
  // to show many bars in a short window.
  WindowDump Window(const std::vector<int>& types) {
    const std::string name = "run" + std::to_string(++runs_);
    const std::string home = dir_.Sub(name);
    std::filesystem::create_directories(home);
    std::string ini = "[Server]\nServerName=Test\nUserID=user\nPassword=secret\nUdpPort=" +
                      std::to_string(server_.udp_port()) + "\n[Servers]\nServer0=Test\nIP0=127.0.0.1\nPort0=" +
                      std::to_string(server_.tcp_port()) +
                      "\n[Setting]\nDisplayLicense=0\n[Signal]\nFlash=0\n[Color]\nBuyColor=" + std::to_string(kBuy) +
                      "\nSaleColor=" + std::to_string(kSale) + "\n[StockParamCondition]\n";
    for (int i = 0; i < 5; ++i) ini += "QaRsiColor" + std::to_string(i + 1) + "=" + std::to_string(kRsi[i]) + "\n";
    ini += "[StockImageView3]\n";
    for (size_t i = 0; i < types.size(); ++i) ini += "ImageType" + std::to_string(i) + "=" + std::to_string(types[i]) + "\n";
    dir_.Write(name + "/QaStock.ini", ini);
    EXPECT_TRUE(WriteStockCodeFile(home + "/StockCode.dat", market_.Stocks()));
    const std::string png = home + "/window.png";
    const cli::CliRun r =
        cli::RunArgs({"--home", home, "window", "main", "--size", "1100x720", "--settle", "3500", "--type",
                      std::to_string(kCode), "--keys", "Enter,F5,Down,Down,Down", "--dump", "--png", png});
    EXPECT_EQ(r.status, cli::kExitOk) << r.err;
    WindowDump d = ParseWindowDump(r.out);
    EXPECT_TRUE(d.picture.LoadFromFile(png)) << r.out << r.err;
    EXPECT_EQ(d.out.find("\nbox "), std::string::npos) << d.out;
    return d;
  }

  MarketMoment moment_;
  TempDir dir_{true};
  QuoteTestServer server_;
  QuoteLoginScript login_{server_};
  SyntheticQuotes market_{Market()};
  MarketScript script_{server_, market_, Sections()};
  int runs_ = 0;
};

bool IsMarkColour(TColor c) {
  if (c == kBuy || c == kSale) return true;
  for (TColor r : kRsi) {
    if (c == r) return true;
  }
  return false;
}

TEST_F(QaCliWindowMarkFitTest, MarksStayInTheirPanesAndApart) {
  const std::vector<std::vector<int>> layouts = {{1, 4, 11}, {12, 34, 35}, {48, 73, 4}};
  int total = 0;
  for (const std::vector<int>& types : layouts) {
    const WindowDump d = Window(types);
    for (int pane = 0; pane < static_cast<int>(types.size()); ++pane) {
      SCOPED_TRACE("pane type " + std::to_string(types[static_cast<size_t>(pane)]));
      const std::string key = "pane/" + std::to_string(pane);
      ASSERT_EQ(d.places.count(key), 1u) << d.out;
      const DumpRect chart = d.places.at(key);
      DumpRect area;
      ASSERT_TRUE(ParsePaneArea(d.out, pane, area)) << d.out;
      ASSERT_GT(area.Height(), 0);
      const std::vector<PlacedMark> marks = ParsePaneMarks(d.out, pane);
      total += static_cast<int>(marks.size());
      for (size_t i = 0; i < marks.size(); ++i) {
        const DumpRect& r = marks[i].rect;
        EXPECT_TRUE(RectInside(r, area)) << "the mark of bar " << marks[i].bar << " leaves the pane's room";
        for (size_t j = 0; j < i; ++j) {
          EXPECT_FALSE(RectsMeet(r, marks[j].rect))
              << "the marks of bars " << marks[j].bar << " and " << marks[i].bar << " overprint";
        }
      }
      // The picture: a pixel of a mark's colour lies in a mark's place.
      int strays = 0;
      for (int y = 0; y < chart.Height(); ++y) {
        for (int x = 0; x < chart.Width(); ++x) {
          if (!IsMarkColour(d.picture.Pixel(chart.left + x, chart.top + y) & 0xFFFFFF)) continue;
          bool placed = false;
          for (const PlacedMark& m : marks) {
            placed = placed || (x >= m.rect.left && x < m.rect.right && y >= m.rect.top && y < m.rect.bottom);
          }
          if (!placed && ++strays <= 5) ADD_FAILURE() << "a mark's pixel at " << x << "," << y << " of " << key;
        }
      }
      EXPECT_EQ(strays, 0);
    }
  }
  EXPECT_GE(total, 60) << "the chart is not crowded with marks";
}

}  // namespace mark_fit_test
}  // namespace qa::test
