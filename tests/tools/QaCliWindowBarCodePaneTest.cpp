// The fund-flow, region-level, graded and point panes through the program's
// own path: `qa-cli window main` logs in to the quote test server (which
// serves fund-flow and region-level sections), a stock is typed, F5 shows
// its K-line chart and a chart popup entry or a saved layout picks the
// pane. What was drawn is read back at the bars and values computed here
// from the served bars and sections.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/DayList.h"
#include "core/IndicatorBlocks.h"
#include "core/Period.h"
#include "core/SampleStockList.h"
#include "core/settings/LevelSignalShow.h"
#include "platform/Clock.h"
#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/Image.h"
#include "signals/GradePanes.h"
#include "signals/PointPanes.h"
#include "tests/support/MarketScript.h"
#include "tests/support/QuoteLoginScript.h"
#include "tests/support/QuoteTestServer.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/SyntheticSections.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"
#include "tests/tools/MarketMoment.h"
#include "tests/tools/PaneMarks.h"
#include "tests/tools/PaneProbe.h"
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

test::MarketScript::Options Sections() {
  test::MarketScript::Options o;
  o.section_values = true;
  return o;
}

using Rect = test::DumpRect;
using WindowRun = test::WindowDump;
using test::PaneScale;

class QaCliWindowBarCodePaneTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.Start()); }
  void TearDown() override { server_.Stop(); }

  // [Signal] Flash off: the marks stay in the chart's picture in colour.
  WindowRun Window(const std::vector<std::string>& steps, const std::string& extra_ini = "") {
    return test::RunMainWindow(test::NewProgramFolder(dir_, runs_, server_, market_, "[Signal]\nFlash=0\n" + extra_ini),
                               "1200x1600", 3500, steps, test::ParseWindowDump);
  }

  std::vector<test::QuoteBar> Served() const { return market_.DayBars(kCode, 0, 0, 0, kMarketTime); }

  // The market's moment for the server and the program alike, whatever the
  // day and hour of the run (first: the members after it read the clock).
  test::MarketMoment moment_;
  test::TempDir dir_{true};
  test::QuoteTestServer server_;
  test::QuoteLoginScript login_{server_};
  test::SyntheticQuotes market_{Market()};
  test::MarketScript script_{server_, market_, Sections()};
  int runs_ = 0;
};

TDayList DaysOf(const std::vector<test::QuoteBar>& served) {
  TDayList days = test::DayListOfBars(served);
  for (auto& d : days) d->code = kCode;
  return days;
}

struct Shown {
  WindowRun run;
  Rect pane;
  PaneScale sc;
  std::string title;
};

Shown ShowPane(const WindowRun& run, int index) {
  Shown s;
  s.run = run;
  const std::string key = "\npane-title " + std::to_string(index) + " ";
  const size_t at = run.out.find(key);
  EXPECT_NE(at, std::string::npos) << run.out;
  if (at != std::string::npos) s.title = run.out.substr(at + key.size(), run.out.find('\n', at + 1) - at - key.size());
  const std::string place = "pane/" + std::to_string(index);
  EXPECT_EQ(run.places.count(place), 1u) << run.out;
  if (run.places.count(place)) s.pane = run.places.at(place);
  EXPECT_TRUE(test::ParsePaneScale(run.out, index, s.sc)) << run.out;
  return s;
}

TColor PixelOf(const Shown& s, int x, int y) {
  return s.run.picture.Pixel(s.pane.left + x, s.pane.top + y) & 0xFFFFFF;
}

TEST_F(QaCliWindowBarCodePaneTest, TotalFlowColumnsAroundTheZeroLine) {
  const std::vector<test::QuoteBar> served = Served();
  ASSERT_GT(served.size(), 100u);
  const WindowRun run = Window({"--type", std::to_string(kCode), "--keys", "Enter,F5", "--popup",
                                "mImagePopupMenu/资金流向(试用)/BST(总资金流向指标)"});
  EXPECT_EQ(run.out.find("\nbox "), std::string::npos) << run.out;
  const Shown s = ShowPane(run, 0);
  EXPECT_TRUE(s.title.ends_with("ＢＳＴ总资金流向 ")) << s.title;
  ASSERT_EQ(s.sc.count, static_cast<int>(served.size())) << "the pane shows the served bars";
  // The range is symmetric around 0: the zero line at the middle.
  const int zero = s.sc.Y(0);
  int probed = 0;
  for (int i = std::max(s.sc.first, 0); i < std::min(s.sc.end, s.sc.count) && probed < 3; i += 11) {
    double flow[10];
    test::FixedFlowValues(served[static_cast<size_t>(i)], flow);
    const double in = flow[8] / 10000, out = flow[9] / 10000;
    const int x = s.sc.X(i);
    const int yin = s.sc.Y(in), yout = s.sc.Y(-out);
    if (zero - yin < 6 || yout - zero < 6) continue;  // too short to probe
    EXPECT_EQ(PixelOf(s, x, (yin + zero) / 2), 0x0000FFu) << "red inflow at bar " << i;
    EXPECT_EQ(PixelOf(s, x, yin + 2), 0x0000FFu) << "inflow top at bar " << i;
    EXPECT_NE(PixelOf(s, x, yin - 3), 0x0000FFu) << "nothing red above the inflow at bar " << i;
    EXPECT_EQ(PixelOf(s, x, (yout + zero) / 2), 0x00FF00u) << "lime outflow at bar " << i;
    EXPECT_EQ(PixelOf(s, x, yout - 1), 0x00FF00u) << "outflow bottom at bar " << i;
    ++probed;
  }
  EXPECT_EQ(probed, 3);
}

TEST_F(QaCliWindowBarCodePaneTest, RegionBandsAndMarksAtComputedBars) {
  const std::vector<test::QuoteBar> served = Served();
  const WindowRun run = Window({"--type", std::to_string(kCode), "--keys", "Enter,F5", "--popup",
                                "mImagePopupMenu/澜岳域加级别图"});
  EXPECT_EQ(run.out.find("\nbox "), std::string::npos) << run.out;
  const Shown s = ShowPane(run, 0);
  EXPECT_TRUE(s.title.ends_with(" 域加级别")) << s.title;
  ASSERT_EQ(s.sc.count, static_cast<int>(served.size()));
  const RDataRecord_ZBCS colours = DefaultIndicatorParams();
  auto level_of = [&](int i) {
    int32_t v[6];
    test::FixedLevelValues(kCode, served[static_cast<size_t>(i)].date, v);
    return std::make_pair(v[0], v[1]);  // flag, level
  };
  auto high_kind = [](int32_t l) { return l >= 5 && l <= 10 ? 1 : l >= 15 && l <= 20 ? 3 : 0; };
  const int top = s.sc.plot_top;
  // A triangle that would overprint a neighbour's stands below it or is
  // left out: the places the pane gave them.
  const std::vector<test::PlacedMark> placed = test::ParsePaneMarks(run.out, 0);
  auto placed_at = [&](int bar) {
    return std::find_if(placed.begin(), placed.end(), [&](const test::PlacedMark& m) { return m.bar == bar; });
  };
  auto under_a_mark = [&](int x, int y) {
    return std::any_of(placed.begin(), placed.end(), [&](const test::PlacedMark& m) {
      return x >= m.rect.left && x < m.rect.right && y >= m.rect.top && y < m.rect.bottom;
    });
  };
  int bands = 0, marks = 0;
  for (int i = std::max(s.sc.first, 1); i < std::min(s.sc.end, s.sc.count); ++i) {
    const auto [flag, level] = level_of(i);
    const int x = s.sc.X(i);
    const bool starts = high_kind(level) != high_kind(level_of(i - 1).second);
    if (starts && high_kind(level) != 0) {
      const auto m = placed_at(i);
      if (m == placed.end()) continue;
      EXPECT_EQ(PixelOf(s, m->rect.left + 5, m->rect.top + 7),
                (high_kind(level) == 1 ? colours.UpFontColor : colours.DownFontColor) & 0xFFFFFF)
          << "triangle at bar " << i;
      ++marks;
    }
    // The band below the marks, where no candle reaches (the top 13 px).
    const bool neighbour = (i + 1 < s.sc.count && high_kind(level_of(i + 1).second) != high_kind(level)) || starts;
    if (!neighbour && bands < 12 && !under_a_mark(x, top + 12)) {
      EXPECT_EQ(PixelOf(s, x, top + 12), (flag >= 0 ? colours.RegionColor : colours.NotRegionColor) & 0xFFFFFF)
          << "band at bar " << i;
      ++bands;
    }
  }
  EXPECT_GE(marks, 3);
  EXPECT_GE(bands, 3);
}

// Panes without a popup entry come from a saved three-pane layout: each
// shows its own title over the stock's bars and its marks at the bars the
// rules pick.
TEST_F(QaCliWindowBarCodePaneTest, HiddenPanesFromASavedLayout) {
  const std::vector<test::QuoteBar> served = Served();
  const TDayList days = DaysOf(served);
  TDayList adjusted;
  AdjustExRights(days, adjusted, true, true);
  ShowAllLevelSignals();
  const TPointSeries points = PointSeriesOf(adjusted);
  struct Row {
    int id;
    const char* title;
  };
  const std::vector<std::vector<Row>> layouts = {
      {{43, " 分级指标"}, {44, " 分级指标２"}, {45, " 澜岳区域指标图"}},
      {{46, " 澜岳级别指标"}, {47, " 低点指标"}, {49, " 高点指标"}},
  };
  // The marked bars of each pane, from the rules over the adjusted bars.
  auto marked = [&](int id) {
    std::vector<bool> out(adjusted.size(), false);
    const TLevelSignalFlags& low = LevelSignalShowFlags(2);
    const TLevelSignalFlags& high = LevelSignalShowFlags(1);
    TGradeSeries g;
    std::vector<int> regions;
    if (id == 43)
      g = GradeSeriesOf(adjusted, kGrade1Ma.data(), kGrade1Ma.size(), kGrade1Vol.data(), kGrade1Vol.size(),
                        {8, 13, 3}, {25, 35, 15}, true, true);
    if (id == 44)
      g = GradeSeriesOf(adjusted, kGrade2Ma.data(), kGrade2Ma.size(), kGrade2Vol.data(), kGrade2Vol.size(),
                        {7, 13, 3}, {17, 35, 5}, false, false);
    if (id == 45) {
      g = GradeSeriesOf(adjusted, kGrade3Ma.data(), kGrade3Ma.size(), kGrade3Vol.data(), kGrade3Vol.size(),
                        {9, 10, 5}, {31, 34, 7}, true, false);
      regions = NewClassRegions(g);
    }
    if (id == 46)
      g = GradeSeriesOf(adjusted, kGrade4Ma.data(), kGrade4Ma.size(), nullptr, 0, {33, 34, 6}, {33, 34, 6}, false,
                        false);
    for (size_t i = 1; i < adjusted.size(); ++i) {
      const int b = static_cast<int>(i);
      switch (id) {
        case 43: out[i] = NewClassGrade(g, b) > 0; break;
        case 44: out[i] = NewClassGrade2(g, b) > 0; break;
        case 45: out[i] = regions[i] >= 0; break;
        case 46: out[i] = NewClassLevel4(g, b) >= 0; break;
        case 47: out[i] = !LowPointCode(points, b, low.data()).empty(); break;
        case 49: out[i] = !HighPointCode(points, b, high.data()).empty(); break;
      }
    }
    return out;
  };
  for (const auto& rows : layouts) {
    std::string ini = "[StockImageView3]\n";
    for (size_t i = 0; i < rows.size(); ++i) ini += "ImageType" + std::to_string(i) + "=" + std::to_string(rows[i].id) + "\n";
    const WindowRun run = Window({"--type", std::to_string(kCode), "--keys", "Enter,F5"}, ini);
    EXPECT_EQ(run.out.find("\nbox "), std::string::npos) << run.out;
    for (size_t p = 0; p < rows.size(); ++p) {
      SCOPED_TRACE(rows[p].id);
      const Shown s = ShowPane(run, static_cast<int>(p));
      EXPECT_TRUE(s.title.ends_with(rows[p].title)) << s.title;
      ASSERT_EQ(s.sc.count, static_cast<int>(served.size()));
      const std::vector<bool> want = marked(rows[p].id);
      const bool point = rows[p].id == 47 || rows[p].id == 49;
      int hits = 0, checked = 0;
      for (int i = std::max(s.sc.first, 1); i < std::min(s.sc.end, s.sc.count); ++i) {
        const test::QuoteBar& b = served[static_cast<size_t>(i)];
        const int x = s.sc.X(i);
        // The mark's outline where it crosses the bar's centre line: a
        // circle of radius r centred 10 px over the high, or the ellipse
        // from r + 15 px over the high to 5 px under the low.
        const int w = s.sc.BodyRight(i) - s.sc.BodyLeft(i);
        const int r = static_cast<int>(std::lround(1.2 * std::max(2, w / 2)));
        const int y_high = s.sc.Y(b.high), y_low = s.sc.Y(b.low);
        const int top = point ? y_high - r - 15 : y_high - 10 - r;
        const int bottom = point ? y_low + 4 : y_high - 10 + r - 1;
        // Marks are clipped to the pane: a mark reaching over the plot's
        // top is not probed.
        if (top - 1 < s.sc.plot_top) continue;
        auto red_near = [&](int y) {
          for (int d = -1; d <= 1; ++d)
            if (PixelOf(s, x, y + d) == 0x0000FFu) return true;
          return false;
        };
        EXPECT_EQ(red_near(top) && red_near(bottom), static_cast<bool>(want[i]))
            << "bar " << i << " top " << top << " bottom " << bottom << " plot " << s.sc.plot_top << " pane " << s.pane.top << ".." << s.pane.bottom;
        hits += want[i];
        ++checked;
      }
      EXPECT_GT(checked, 20);
      EXPECT_GT(hits, 0) << "the served bars give no mark to look at";
    }
  }
}

}  // namespace
}  // namespace qa::cli
