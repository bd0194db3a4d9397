// A program folder whose stocks hold more local day history (600 bars) than
// the K-line view's first request asks the server for (300): the life/death
// pane (73) is the saved first pane of the K-line view, and its first
// picture, through the program's own path (`qa-cli window main`, a code
// typed, Enter and F5), shows the whole local history and every signal
// `qa-cli ssxh` lists in the range it shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/SampleStockList.h"
#include "platform/Clock.h"
#include "tests/support/MarketScript.h"
#include "tests/support/QuoteLoginScript.h"
#include "tests/support/QuoteTestServer.h"
#include "tests/support/SyntheticMarket.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"
#include "tests/tools/MarketMoment.h"
#include "tests/tools/PaneMarks.h"
#include "tests/tools/PaneProbe.h"
#include "tools/qa-cli/Cli.h"

namespace qa::test {
namespace local_history_test {

constexpr int kLocalBars = 600;

SyntheticQuotes::Options Market() {
  SyntheticQuotes::Options o;
  o.stock_count = 20;
  o.day_count = kLocalBars;
  o.program_codes = true;
  o.last_date = kFixedMarketDate;  // the day of moment_, the program's clock
  return o;
}

struct Listed {
  int bar = 0;
  std::string kind;  // "生" or "死"
};

class QaCliWindowLocalHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.Start());
    home_ = dir_.Sub("home");
    std::filesystem::create_directories(home_);
    // The market's local history as a finished download leaves it: the
    // per-stock files and the newest five per-date files.
    const SyntheticMarket history(market_.options());
    ASSERT_EQ(history.WriteDayHistory(home_, 5), static_cast<int>(market_.Stocks().size()));
    // The life/death pane is the K-line view's saved first pane.
    dir_.Write("home/QaStock.ini",
               "[Server]\nServerName=Test\nUserID=user\nPassword=secret\nUdpPort=" + std::to_string(server_.udp_port()) +
                   "\n[Servers]\nServer0=Test\nIP0=127.0.0.1\nPort0=" + std::to_string(server_.tcp_port()) +
                   "\n[Setting]\nDisplayLicense=0\n[Signal]\nFlash=0\n[StockImageView3]\nImageType0=73\n");
  }
  void TearDown() override { server_.Stop(); }

  // The signals `qa-cli ssxh` lists, and the count of bars it computed over.
  std::vector<Listed> SsxhList(int32_t code, int& bars) {
    const cli::CliRun r = cli::RunArgs({"--home", home_, "ssxh", std::to_string(code)});
    EXPECT_EQ(r.status, cli::kExitOk) << r.err;
    std::vector<Listed> out;
    bars = -1;
    for (const std::string& line : Lines(r.out)) {
      std::vector<std::string> cells;
      std::istringstream in(line);
      for (std::string cell; std::getline(in, cell, '\t');) cells.push_back(cell);
      if (cells.size() == 6) {
        out.push_back({std::stoi(cells[0]), cells[3]});
      } else if (const size_t at = line.find(" bars "); line.rfind("ssxh ", 0) == 0 && at != std::string::npos) {
        bars = std::stoi(line.substr(at + 6));
      }
    }
    return out;
  }

  WindowDump FirstPicture(int32_t code) {
    const std::string png = home_ + "/window-" + std::to_string(code) + ".png";
    const cli::CliRun r = cli::RunArgs({"--home", home_, "window", "main", "--size", "1200x900", "--type",
                                        std::to_string(code), "--keys", "Enter,F5", "--dump", "--png", png});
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
  MarketScript script_{server_, market_};
  std::string home_;
};

TEST_F(QaCliWindowLocalHistoryTest, FirstPictureShowsEverySignalTheListNames) {
  int stocks = 0;
  for (const TSampleStock& stock : market_.Stocks()) {
    if (stocks == 3) break;
    if (market_.IsIndex(stock.code)) continue;
    SCOPED_TRACE(stock.code_text);
    int listed_bars = 0;
    const std::vector<Listed> listed = SsxhList(stock.code, listed_bars);
    ASSERT_EQ(listed_bars, kLocalBars) << "the list computes over the whole local history";
    const WindowDump d = FirstPicture(stock.code);
    const size_t title = d.out.find("\npane-title 0 ");
    ASSERT_NE(title, std::string::npos) << d.out;
    ASSERT_TRUE(d.out.substr(title, d.out.find('\n', title + 1) - title).ends_with(" 新生死信号 ")) << d.out;
    PaneScale sc;
    ASSERT_TRUE(ParsePaneScale(d.out, 0, sc)) << d.out;
    // The first picture computes over the same history as the list.
    EXPECT_EQ(sc.count, listed_bars) << "the first picture holds only the server's first answer";
    DumpRect pane, area;
    ASSERT_EQ(d.places.count("pane/0"), 1u) << d.out;
    pane = d.places.at("pane/0");
    ASSERT_TRUE(ParsePaneArea(d.out, 0, area)) << d.out;
    const std::vector<PlacedMark> marks = ParsePaneMarks(d.out, 0);
    const TColor back = d.picture.Pixel(pane.left + area.left + 1, pane.top + area.top + 1) & 0xFFFFFF;
    int shown = 0;
    for (const Listed& s : listed) {
      if (s.bar < sc.first || s.bar >= sc.end) continue;
      ++shown;
      // The signal's picture stands in the pane's room, whole, and drawn.
      const auto m = std::find_if(marks.begin(), marks.end(), [&](const PlacedMark& p) { return p.bar == s.bar; });
      ASSERT_NE(m, marks.end()) << s.kind << " signal at bar " << s.bar << " is not in the picture";
      EXPECT_TRUE(RectInside(m->rect, area)) << "bar " << s.bar;
      int painted = 0;
      for (int y = m->rect.top; y < m->rect.bottom; ++y) {
        for (int x = m->rect.left; x < m->rect.right; ++x) {
          painted += (d.picture.Pixel(pane.left + x, pane.top + y) & 0xFFFFFF) != back;
        }
      }
      EXPECT_GT(painted, m->rect.Width() * m->rect.Height() / 8) << "bar " << s.bar << ": an empty mark";
    }
    EXPECT_EQ(static_cast<int>(marks.size()), shown) << "a mark the list does not name";
    if (shown > 0) ++stocks;
  }
  EXPECT_EQ(stocks, 3) << "too few stocks of the market have a life/death signal in the first picture";
}

}  // namespace local_history_test
}  // namespace qa::test
