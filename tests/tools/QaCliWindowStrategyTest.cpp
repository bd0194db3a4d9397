// The smart-horse window through the program's own path: `qa-cli window
// main` logs in to the quote test server, runs 工具(T)/澜岳荐股/智能马, and
// the window it shows is read back: its signal list, the strategy frame's
// holdings and trades with every column (the newest 200 of 350 trades),
// and, in the picture, both net-value lines where the server's values put
// them on the axis fitted over their growth.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/SampleStockList.h"
#include "platform/Clock.h"
#include "core/StockCode.h"
#include "platform/gfx/Image.h"
#include "tests/support/MarketScript.h"
#include "tests/support/PickScript.h"
#include "tests/support/QuoteLoginScript.h"
#include "tests/support/QuoteTestServer.h"
#include "tests/support/StrategyPoolScript.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/TempDir.h"
#include "tests/support/WireBytes.h"
#include "tests/tools/CliRun.h"
#include "tests/tools/MarketMoment.h"
#include "tools/qa-cli/Cli.h"

namespace qa::cli {
namespace {

test::SyntheticQuotes::Options StrategyMarket() {
  test::SyntheticQuotes::Options o;
  o.stock_count = 20;
  o.day_count = 30;
  o.program_codes = true;
  // The index bars are asked for the two years up to today.
  o.last_date = test::kFixedMarketDate;  // the day of moment_, the program's clock
  return o;
}

// Growth in percent from the first value, as a chart of the net values
// shows it: the fraction rounded to 4 decimals.
std::vector<double> Growth(const std::vector<int32_t>& values) {
  std::vector<double> out;
  for (int32_t v : values) out.push_back(std::round((v - values[0]) / static_cast<double>(values[0]) * 10000) / 100);
  return out;
}

class QaCliWindowStrategyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<test::StrategyPoolStock> stocks;
    for (const auto& st : market_.Stocks()) {
      if (!market_.IsIndex(st.code) && stocks.size() < 9) stocks.push_back({st.code, st.code_text, st.name});
    }
    ASSERT_GE(stocks.size(), 8u);
    stocks_ = stocks;
    last_ = market_.TradingDays().back();
    pools_ = std::make_unique<test::StrategyPoolScript>(last_, stocks);
    pools_->Install(server_);
    signal_code_ = stocks[3].code;
    // A day signal at 14:30 of level 1 (初级).
    picks_.SetRecords(201, 0, last_,
                      {test::LeI32(signal_code_) + std::string(1, '\0') + std::string(1, '\1') + test::LeI32(143000) +
                       std::string(1, '\1') + test::LeI32(last_)});
    ASSERT_TRUE(server_.Start());
    dir_.Write("QaStock.ini", "[Server]\nServerName=Test\nUserID=user\nPassword=secret\nUdpPort=" +
                                  std::to_string(server_.udp_port()) +
                                  "\n[Servers]\nServer0=Test\nIP0=127.0.0.1\nPort0=" +
                                  std::to_string(server_.tcp_port()) + "\n[Setting]\nDisplayLicense=0\n");
    ASSERT_TRUE(WriteStockCodeFile(dir_.Sub("StockCode.dat"), market_.Stocks()));
  }
  void TearDown() override { server_.Stop(); }

  // The market's moment for the server and the program alike, whatever the
  // day and hour of the run (first: the members after it read the clock).
  test::MarketMoment moment_;
  test::TempDir dir_{true};
  test::QuoteTestServer server_;
  test::QuoteLoginScript login_{server_};
  test::SyntheticQuotes market_{StrategyMarket()};
  test::MarketScript script_{server_, market_};
  test::PickScript picks_{server_};
  std::unique_ptr<test::StrategyPoolScript> pools_;
  std::vector<test::StrategyPoolStock> stocks_;
  int32_t last_ = 0;
  int32_t signal_code_ = 0;
};

TEST_F(QaCliWindowStrategyTest, SmartHorseOpensWithItsListStrategyRowsAndChart) {
  const std::string png = dir_.Sub("strategy.png");
  const CliRun r = RunArgs({"--home", dir_.path(), "window", "main", "--size", "1300x900", "--settle", "1500",
                            "--menu", "工具(T)/澜岳荐股/智能马", "--dump", "--png", png});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
  ASSERT_TRUE(has("window FrmDYWQ_ZB_SY \"智能马\"")) << r.out;
  for (const std::string& l : lines) EXPECT_EQ(l.find("该功能暂未提供"), std::string::npos) << l;
  auto text_shown = [&](const std::string& t) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.rfind("text ", 0) == 0 && l.size() >= t.size() && l.compare(l.size() - t.size(), t.size(), t) == 0;
    });
  };
  // The signal list: the picked stock, its date and time, 日, the level
  // name and the before-close note.
  EXPECT_TRUE(text_shown(std::to_string(last_)));
  EXPECT_TRUE(text_shown("143000"));
  EXPECT_TRUE(text_shown("初级"));
  EXPECT_TRUE(text_shown("暂时状态，请以收盘数据为准。"));
  EXPECT_TRUE(text_shown("智能马精选策略"));

  // Holdings: every column of each position; one exactly even.
  ASSERT_TRUE(has("tree vdtCGMX rows 8")) << r.out;
  std::vector<std::vector<std::string>> holdings;
  for (const std::string& l : lines) {
    if (l.rfind("tree vdtCGMX row ", 0) != 0) continue;
    std::vector<std::string> cells;
    std::stringstream ss(l);
    std::string cell;
    std::getline(ss, cell, '\t');
    while (std::getline(ss, cell, '\t')) cells.push_back(cell);
    holdings.push_back(cells);
  }
  ASSERT_EQ(holdings.size(), 8u);
  for (size_t j = 0; j < holdings.size(); ++j) {
    ASSERT_EQ(holdings[j].size(), 10u);
    EXPECT_EQ(holdings[j][0], std::to_string(j + 1));
    EXPECT_EQ(holdings[j][1], stocks_[j].code_text);
    for (const std::string& c : holdings[j]) EXPECT_FALSE(c.empty()) << j;
  }
  EXPECT_EQ(holdings[2][8], "0.00");
  EXPECT_EQ(holdings[2][9], "0.00 %");
  EXPECT_EQ(holdings[1][9], "-8.00 %");
  // Trades: the newest 200 of 350, eleven columns each.
  ASSERT_TRUE(has("tree vdtCJLS rows 200")) << r.out;
  const auto trade = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.rfind("tree vdtCJLS row 200\t", 0) == 0;
  });
  ASSERT_NE(trade, lines.end());
  EXPECT_EQ(std::count(trade->begin(), trade->end(), '\t'), 11);

  // The chart: the plot and the left axis fitted over both series' growth.
  std::string place, plot_line, window_place;
  for (const std::string& l : lines) {
    if (l.rfind("place window ", 0) == 0) window_place = l;
    if (l.rfind("place control/chtValue ", 0) == 0) place = l;
    if (l.rfind("chart chtValue ", 0) == 0) plot_line = l;
  }
  ASSERT_FALSE(place.empty());
  ASSERT_FALSE(plot_line.empty());
  int cl = 0, ct = 0, cr = 0, cb = 0;
  std::stringstream(place.substr(std::string("place control/chtValue ").size())) >> cl >> ct >> cr >> cb;
  // Places are the window's; the window lies at its place in the picture.
  ASSERT_FALSE(window_place.empty());
  int wl = 0, wt = 0;
  std::stringstream(window_place.substr(std::string("place window ").size())) >> wl >> wt;
  cl += wl;
  ct += wt;
  int pl = 0, pt = 0, pr = 0, pb = 0, points = 0;
  double low = 0, high = 0;
  std::string word;
  std::stringstream ps(plot_line.substr(std::string("chart chtValue ").size()));
  ps >> word >> pl >> pt >> pr >> pb >> word >> low >> high >> word >> points;
  const std::vector<double> net = Growth(test::StrategyPoolNetValues(1, test::kStrategyPoolDays));
  const std::vector<double> index = Growth(test::StrategyPoolIndexCloses(test::kStrategyPoolDays));
  ASSERT_EQ(points, static_cast<int>(net.size()));
  double mn = 0, mx = 0;
  for (const auto* s : {&net, &index}) {
    mn = std::min(mn, *std::min_element(s->begin(), s->end()));
    mx = std::max(mx, *std::max_element(s->begin(), s->end()));
  }
  const double want_high = std::max(1.0, std::trunc(std::ceil(mx * 105) / 100));
  const double want_low = std::min(-1.0, std::trunc(std::floor(mn * 105) / 100));
  EXPECT_EQ(high, want_high);
  EXPECT_EQ(low, want_low);

  TBitmap picture;
  ASSERT_TRUE(picture.LoadFromFile(png));
  auto near = [&](int x, int y, TColor color) {
    for (int dy = -2; dy <= 2; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        if (picture.Pixel(x + dx, y + dy) == color) return true;
      }
    }
    return false;
  };
  const int n = points;
  for (int i : {0, n / 2, n - 1}) {
    SCOPED_TRACE(i);
    const int x = cl + pl + static_cast<int>(std::lround(static_cast<double>(i) / (n - 1) * (pr - 1 - pl)));
    auto y_of = [&](double v) {
      return ct + pb - 1 - static_cast<int>(std::lround((v - low) / (high - low) * (pb - 1 - pt)));
    };
    // At the first point both lines start at 0 and the index is drawn last.
    EXPECT_TRUE(near(x, y_of(net[static_cast<size_t>(i)]), i == 0 ? kColorWhite : kColorRed));
    EXPECT_TRUE(near(x, y_of(index[static_cast<size_t>(i)]), kColorWhite));
  }
}

}  // namespace
}  // namespace qa::cli
