// The mid-line and short-line panes through the program's own path: `qa-cli
// window main` logs in to the quote test server, a stock is typed, F5 shows
// its K-line chart and the chart popup's entries switch the chart's pane. The
// marks are read back from the picture at the columns of the bars whose
// state codes the signal calculator gives for the served bars.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/IndicatorBlocks.h"
#include "core/SampleStockList.h"
#include "core/SignalHooks.h"
#include "platform/Clock.h"
#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/Image.h"
#include "signals/calc/CalcInstall.h"
#include "tests/support/DumpLines.h"
#include "tests/support/MarketScript.h"
#include "tests/support/QuoteLoginScript.h"
#include "tests/support/QuoteTestServer.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/SyntheticSections.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"
#include "tests/tools/MarketMoment.h"
#include "tests/tools/WindowRun.h"
#include "tools/qa-cli/Cli.h"

namespace qa::cli {
namespace {

constexpr int32_t kCode = 600000;
constexpr int32_t kMarketTime = 150000;

test::SyntheticQuotes::Options Market() {
  test::SyntheticQuotes::Options o;
  o.stock_count = 20;
  o.day_count = 150;
  o.program_codes = true;
  o.last_date = test::kFixedMarketDate;  // the day of moment_, the program's clock
  return o;
}

// Past bars carry the sections the server computed (the program computes
// only today's bar itself).
test::MarketScript::Options ServedSections() {
  test::MarketScript::Options o;
  o.section_values = true;
  o.computed_sections = true;
  return o;
}

using Rect = test::DumpRect;

struct WindowRun {
  std::string out;
  std::map<std::string, Rect> places;
  std::vector<std::string> texts;
  TBitmap picture;
};

WindowRun Parse(const std::string& out) {
  WindowRun d;
  d.out = out;
  d.places = test::ParsePlaces(out);
  for (test::DumpText& t : test::ParseTexts(out)) d.texts.push_back(std::move(t.text));
  return d;
}

class QaCliWindowSignalPaneTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.Start()); }
  void TearDown() override { server_.Stop(); }

  // [Signal] Flash off: the marks stay in the chart's picture in colour.
  // settle_ms: added to the limits of the wait after each step (the program
  // quiet).
  WindowRun Window(const std::vector<std::string>& steps, int settle_ms = 3500) {
    return test::RunMainWindow(test::NewProgramFolder(dir_, runs_, server_, market_, "[Signal]\nFlash=0\n"), "1200x800",
                               settle_ms, steps, Parse);
  }

  // The market's moment for the server and the program alike, whatever the
  // day and hour of the run (first: the members after it read the clock).
  test::MarketMoment moment_;
  test::TempDir dir_{true};
  test::QuoteTestServer server_;
  test::QuoteLoginScript login_{server_};
  test::SyntheticQuotes market_{Market()};
  test::MarketScript script_{server_, market_, ServedSections()};
  int runs_ = 0;
};

// Each of the four entries switches the chart to its pane: no box, and the
// title strip shows the stock's title ending in the pane's name.
TEST_F(QaCliWindowSignalPaneTest, ThePopupEntriesSwitchToTheSignalPanes) {
  struct Row {
    const char* entry;
    const char* title;
  };
  for (const Row& r : {Row{"澜岳中线信号图", " 澜岳中线信号"}, Row{"澜岳中线趋势图", " 澜岳中线趋势"},
                       Row{"澜岳短线信号图", " 澜岳短线信号"}, Row{"澜岳短线趋势图", " 澜岳短线趋势"}}) {
    SCOPED_TRACE(r.entry);
    const WindowRun d = Window({"--type", std::to_string(kCode), "--keys", "Enter,F5", "--popup",
                          std::string("mImagePopupMenu/") + r.entry},
                               1000);
    EXPECT_EQ(d.out.find("\nbox "), std::string::npos) << d.out;
    // The chart's pane title (the dump keeps no texts of a pane repainted
    // after its type changed): the stock's full title, then the pane's.
    const size_t at = d.out.find("\npane-title 0 ");
    ASSERT_NE(at, std::string::npos) << d.out;
    const std::string title = d.out.substr(at + 14, d.out.find('\n', at + 1) - at - 14);
    EXPECT_TRUE(title.ends_with(r.title)) << title;
    EXPECT_NE(title.find("(日线)"), std::string::npos) << title;
    EXPECT_GT(title.size(), std::string(r.title).size() + std::string("(日线)").size()) << title;
  }
}

// Where a pane maps bars and prices, as `--dump` prints it.
struct PaneScale {
  int first = 0, end = 0, count = 0, plot_left = 0, plot_top = 0, plot_height = 0;
  double pitch = 0, min = 0, scale = 0;
  int X(int bar) const {
    const int column = bar - first;
    const int left = plot_left + static_cast<int>(std::nearbyint(column * pitch + pitch / 6));
    int right = plot_left + static_cast<int>(std::nearbyint((column + 0.8333333333333333333) * pitch));
    if (right <= left) right = left + 1;
    return (left + right) / 2;
  }
  int Y(double v) const { return plot_top + plot_height - static_cast<int>(std::nearbyint((v - min) * scale)); }
};

bool ParseScale(const std::string& out, int pane, PaneScale& s) {
  const std::string key = "\npane-scale " + std::to_string(pane) + " ";
  const size_t at = out.find(key);
  if (at == std::string::npos) return false;
  return std::sscanf(out.c_str() + at + key.size(), "%d %d %d %d %d %d %lf %lf %lf", &s.first, &s.end, &s.count,
                     &s.plot_left, &s.plot_top, &s.plot_height, &s.pitch, &s.min, &s.scale) == 9;
}

// The served day bars with the sections the signal calculator gives them.
TDayList CalculatedBars(const std::vector<test::QuoteBar>& served) {
  TDayList days = test::DayListOfBars(served);
  EXPECT_TRUE(CalculateStockSections(kCode, &days, calc_flag::kZx | calc_flag::kFy, 0));
  return days;
}

// The mid-line pane marks every shown bar whose mid-line state code opens a
// trend: the buy colour under the low of each 1010101 bar, the sell colour
// over the high of each 9010901 bar, neither at the other bars; the trend
// pane's level lines pass through the upper and lower levels. The expected
// bars and levels are those the signal calculator gives the served bars.
// The arrows of the highest and lowest bars sit in the pane's margins.
TEST_F(QaCliWindowSignalPaneTest, MidLineMarksAndLevelsSitAtTheCalculatedBars) {
  // The expected sections come from the calculator the program installs at
  // its start; installed here too, so this test does not depend on the
  // order in which the program's runs come.
  signals::InstallStockCalculator();
  ASSERT_TRUE(HasCalculateStockSectionsHook());
  const std::vector<test::QuoteBar> served = market_.DayBars(kCode, 0, 0, 0, kMarketTime);
  ASSERT_GT(served.size(), 100u);
  const TDayList days = CalculatedBars(served);
  const RDataRecord_ZBCS colours = DefaultIndicatorParams();
  {
    const WindowRun d = Window({"--type", std::to_string(kCode), "--keys", "Enter,F5", "--popup",
                          "mImagePopupMenu/澜岳中线信号图"});
    ASSERT_EQ(d.places.count("pane/0"), 1u) << d.out;
    const Rect pane = d.places.at("pane/0");
    PaneScale sc;
    ASSERT_TRUE(ParseScale(d.out, 0, sc)) << d.out;
    ASSERT_EQ(sc.count, static_cast<int>(days.size())) << "the pane shows the served bars";
    auto at = [&](int x, int y) { return d.picture.Pixel(pane.left + x, pane.top + y) & 0xFFFFFF; };
    int marked = 0;
    for (int i = std::max(sc.first, 0); i < std::min(sc.end, sc.count); ++i) {
      const RDataRecord_STK_DAY& b = *days[static_cast<size_t>(i)];
      const int x = sc.X(i);
      const bool buy = b.zx[4] == 1010101, sell = b.zx[4] == 9010901;
      // An arrow's shaft is three pixels wide at least: a line crossing
      // the spot is not taken for one.
      auto arrow = [&](int y, TColor colour) { return at(x - 1, y) == colour && at(x, y) == colour && at(x + 1, y) == colour; };
      EXPECT_EQ(arrow(sc.Y(b.base.low) + 8, colours.BuyColor), buy) << "bar " << i << " " << b.key_date;
      EXPECT_EQ(arrow(sc.Y(b.base.high) - 8, colours.SaleColor), sell) << "bar " << i << " " << b.key_date;
      if (buy || sell) ++marked;
    }
    EXPECT_GE(marked, 3) << "the served market gives too few signals to look at";
  }
  {
    const WindowRun d = Window({"--type", std::to_string(kCode), "--keys", "Enter,F5", "--popup",
                          "mImagePopupMenu/澜岳中线趋势图"});
    ASSERT_EQ(d.places.count("pane/0"), 1u) << d.out;
    const Rect pane = d.places.at("pane/0");
    PaneScale sc;
    ASSERT_TRUE(ParseScale(d.out, 0, sc)) << d.out;
    auto near = [&](int x, int y, TColor colour) {
      for (int dy = -1; dy <= 1; ++dy)
        if ((d.picture.Pixel(pane.left + x, pane.top + y + dy) & 0xFFFFFF) == colour) return true;
      return false;
    };
    int probed = 0;
    for (int i = std::max(sc.first, 1); i + 1 < std::min(sc.end, sc.count) && probed < 3; i += 7) {
      const RDataRecord_STK_DAY& b = *days[static_cast<size_t>(i)];
      if (b.zx[2] == 0 || days[static_cast<size_t>(i) - 1]->zx[2] == 0 || days[static_cast<size_t>(i) + 1]->zx[2] == 0)
        continue;
      EXPECT_TRUE(near(sc.X(i), sc.Y(b.zx[2]), colours.UpTrendLine)) << "upper level at bar " << i;
      EXPECT_TRUE(near(sc.X(i), sc.Y(b.zx[3]), colours.DownTrendLine)) << "lower level at bar " << i;
      ++probed;
    }
    EXPECT_EQ(probed, 3);
  }
}

}  // namespace
}  // namespace qa::cli
