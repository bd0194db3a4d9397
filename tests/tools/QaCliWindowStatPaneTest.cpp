// The market statistics panes through the program's own path: `qa-cli
// window main` logs in to the quote test server, a stock is typed, F5 shows
// its K-line chart and the chart popup switches its first pane. The lines
// and columns are read back from the picture at the bars and values that the
// served statistics give.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/SampleStockList.h"
#include "core/StockCode.h"
#include "platform/Clock.h"
#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/Image.h"
#include "signals/MarketStatPanes.h"
#include "tests/support/MarketScript.h"
#include "tests/support/MarketStatData.h"
#include "tests/support/OverlayScript.h"
#include "tests/support/QuoteLoginScript.h"
#include "tests/support/QuoteTestServer.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/SyntheticSections.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"
#include "tests/tools/MarketMoment.h"
#include "tests/tools/PaneProbe.h"
#include "tests/tools/WindowRun.h"
#include "tools/qa-cli/Cli.h"

namespace qa::cli {
namespace {

constexpr int32_t kCode = 600000;

test::SyntheticQuotes::Options Market() {
  test::SyntheticQuotes::Options o;
  o.stock_count = 20;
  o.day_count = 150;
  o.program_codes = true;
  o.last_date = test::kFixedMarketDate;  // the day of moment_, the program's clock
  return o;
}

test::MarketScript::Options Statistics() {
  test::MarketScript::Options o;
  o.market_statistics = true;
  o.section_values = true;  // with the margin-trading history of a stock
  return o;
}

using test::PaneScale;

using Rect = test::DumpRect;
// A run's dump, with the first pane's scale.
struct WindowRun : test::WindowDump {
  PaneScale scale;
  bool has_scale = false;
};

WindowRun Parse(const std::string& out) {
  WindowRun d;
  static_cast<test::WindowDump&>(d) = test::ParseWindowDump(out);
  d.has_scale = test::ParsePaneScale(out, 0, d.scale);
  return d;
}

class QaCliWindowStatPaneTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.Start()); }
  void TearDown() override { server_.Stop(); }

  WindowRun Window(const std::string& entry) {
    WindowRun d = test::RunMainWindow(
        test::NewProgramFolder(dir_, runs_, server_, market_, "[Signal]\nFlash=0\n"), "1200x900", 3500,
        {"--type", std::to_string(kCode), "--keys", "Enter,F5", "--popup", "mImagePopupMenu/" + entry}, Parse);
    EXPECT_EQ(d.out.find("\nbox "), std::string::npos) << d.out;
    return d;
  }

  // The market's moment for the server and the program alike, whatever the
  // day and hour of the run (first: the members after it read the clock).
  test::MarketMoment moment_;
  test::TempDir dir_{true};
  test::QuoteTestServer server_;
  test::QuoteLoginScript login_{server_};
  test::SyntheticQuotes market_{Market()};
  test::MarketScript script_{server_, market_, Statistics()};
  test::OverlayScript overlays_{server_, market_, test::OverlayScript::Options{}};
  int runs_ = 0;
};

// 市场人气: the served sentiment's titles for the newest bar, and each of the
// four lines through the y its value gives at three bars.
TEST_F(QaCliWindowStatPaneTest, SentimentLinesPassTheServedValues) {
  const WindowRun d = Window("特色指标/市场人气");
  ASSERT_EQ(d.places.count("pane/0"), 1u) << d.out;
  ASSERT_TRUE(d.has_scale) << d.out;
  const std::vector<int32_t>& days = market_.TradingDays();
  const int missing = test::MissingDayIndex(days.size());
  const int newest = static_cast<int>(days.size()) - 1;
  const test::ScrqFixture last = test::ScrqOfDay(days.back(), newest);
  auto has_text = [&](const std::string& t) {
    return std::any_of(d.texts.begin(), d.texts.end(), [&](const test::DumpText& x) { return x.text == t; });
  };
  EXPECT_TRUE(has_text("股票 " + std::to_string(last.stocks) + "  ")) << d.out;
  EXPECT_TRUE(has_text("上涨 " + std::to_string(last.up) + "  ")) << d.out;
  EXPECT_TRUE(has_text("下跌 " + std::to_string(last.down) + "  ")) << d.out;

  const PaneScale& sc = d.scale;
  ASSERT_EQ(sc.count, static_cast<int>(days.size())) << "the pane shows a bar for every served day";
  const Rect pane = d.places.at("pane/0");
  auto near = [&](int x, int y, TColor colour) {
    for (int dy = -2; dy <= 2; ++dy)
      if ((d.picture.Pixel(pane.left + x, pane.top + y + dy) & 0xFFFFFF) == colour) return true;
    return false;
  };
  const TColor colours[4] = {65535, 8421376, 8421504, 16711935};
  int probed = 0;
  for (int i = std::max(sc.first, 1); i + 1 < std::min(sc.end, sc.count) && probed < 3; i += 9) {
    if (std::abs(i - missing) <= 1) continue;
    const test::ScrqFixture f = test::ScrqOfDay(days[static_cast<size_t>(i)], i);
    const std::array<double, 4> v =
        ScrqLineValues({f.date, f.stocks, f.up, f.down, f.strength3, f.strength7, f.strength10});
    for (int line = 0; line < 4; ++line)
      EXPECT_TRUE(near(sc.X(i), sc.Y(v[static_cast<size_t>(line)]), colours[line])) << "bar " << i << " line " << line;
    ++probed;
  }
  EXPECT_EQ(probed, 3);
}

// 红绿灯: a red column above the zero line at a bar with buy signals and a
// green one below it at a bar with sell signals, as served.
TEST_F(QaCliWindowStatPaneTest, TrafficLightColumnsAtTheirBars) {
  const WindowRun d = Window("特色指标/红绿灯");
  ASSERT_TRUE(d.has_scale) << d.out;
  const std::vector<int32_t>& days = market_.TradingDays();
  const PaneScale& sc = d.scale;
  const Rect pane = d.places.at("pane/0");
  auto at = [&](int x, int y) { return d.picture.Pixel(pane.left + x, pane.top + y) & 0xFFFFFF; };
  int reds = 0, greens = 0;
  for (int i = std::max(sc.first, 0); i < std::min(sc.end, sc.count); ++i) {
    const test::HldFixture f = test::HldOfDay(kCode, days[static_cast<size_t>(i)], i);
    if (static_cast<size_t>(i) + 60 < days.size()) continue;  // the server sends the last 60 days
    if (f.buy > 1) {
      EXPECT_EQ(at(sc.X(i), sc.Y(f.buy / 2.0)), 255u) << "bar " << i;
      ++reds;
    }
    if (f.sell > 1) {
      EXPECT_EQ(at(sc.X(i), sc.Y(-f.sell / 2.0)), 32768u) << "bar " << i;
      ++greens;
    }
  }
  EXPECT_GT(reds, 3);
  EXPECT_GT(greens, 3);
}

// 融资融券: the chart asks for the stock's margin-trading history when the
// pane is chosen and shows it without a quote to refresh it: the titles
// name the served balances of the newest bar.
TEST_F(QaCliWindowStatPaneTest, MarginPaneTitlesNameTheServedBalances) {
  const WindowRun d = Window("特色指标/融资融券");
  EXPECT_EQ(d.out.find("qa-cli: no server answer"), std::string::npos) << d.out;
  const std::vector<test::QuoteBar> bars = market_.DayBars(kCode, 0, 0, 0, 150000);
  ASSERT_FALSE(bars.empty());
  double financing = 0, quantity = 0;
  test::ServedMarginValues(kCode, bars.back().date, bars.back().close, financing, quantity);
  const double lending = bars.back().close / 1000.0 * quantity;
  auto has_prefix = [&](const std::string& t) {
    return std::any_of(d.texts.begin(), d.texts.end(), [&](const test::DumpText& x) { return x.text.rfind(t, 0) == 0; });
  };
  for (const auto& [name, value] : {std::pair{"融资余额 ", financing}, std::pair{"融券余额 ", lending},
                                    std::pair{"融资融券净额 ", financing - lending}}) {
    EXPECT_TRUE(has_prefix(name + FormatAmountShort(0, value) + "元")) << name << value << "\n" << d.out;
  }
}

// 澜岳dozu图: the pane asks the market's square/circle statistics as it is
// chosen and shows them without a quote to refresh it: the titles name the
// served totals of the newest day.
TEST_F(QaCliWindowStatPaneTest, SquareCirclePaneTitlesNameTheServedTotals) {
  const WindowRun d = Window("澜岳dozu图");
  const TFyStatRecord last = test::ServedFyStatistics(market_.TradingDays().back());
  auto has = [&](const std::string& t) {
    return std::any_of(d.texts.begin(), d.texts.end(), [&](const test::DumpText& x) { return x.text.rfind(t, 0) == 0; });
  };
  EXPECT_TRUE(has("方: " + std::to_string(last.square_total) + " ")) << d.out;
  EXPECT_TRUE(has("圆: " + std::to_string(last.circle_total) + " ")) << d.out;
}

}  // namespace
}  // namespace qa::cli
