// The smart-horse window in the real program on a virtual X server: the
// tool bar's "智能马" opens it with the strategy's net-value chart, and the
// mouse over the chart draws the hover line at that day and writes the
// day's date, unit net value and growth above the chart, as a headless run
// of the same move draws them. Where to move comes from headless renders
// by qa-cli (its "place" and "chart" lines), never from fixed coordinates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/SampleStockList.h"
#include "tests/e2e/DesktopTools.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

using e2e::Agreement;
using e2e::ParsePlaces;
using e2e::Place;
using test::Child;

struct StrategyPlot {
  int left = 0, top = 0, right = 0, bottom = 0, points = 0;
};

bool ParseStrategyPlot(const std::string& out, StrategyPlot& plot) {
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("chart chtValue plot ", 0) != 0) continue;
    double low = 0, high = 0;
    return std::sscanf(line.c_str(), "chart chtValue plot %d %d %d %d left %lf %lf points %d", &plot.left, &plot.top,
                       &plot.right, &plot.bottom, &low, &high, &plot.points) == 7;
  }
  return false;
}

// The hover text the headless run wrote (the "text" line holding "日期 ").
std::string HoverText(const std::string& out) {
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("text ", 0) == 0 && line.find("单位净值 ") != std::string::npos) return line;
  }
  return {};
}

class StrategyDesktopTest : public e2e::DesktopTest {
 protected:
  StrategyDesktopTest() : DesktopTest("strategy") {}
};

TEST_F(StrategyDesktopTest, HoverOverTheNetValueChartNamesTheDay) {
  DemoServer demo;
  ASSERT_NO_FATAL_FAILURE(StartDemoServer(demo));
  test::TempDir live, ref;
  for (const test::TempDir* d : {&live, &ref}) {
    ASSERT_NO_FATAL_FAILURE(MakeProgramFolder(*d, demo.tcp, demo.udp, demo.market.get(), "DisplayLicense=0\n"));
  }
  const std::map<std::string, std::string> headless{{"QA_HEADLESS", "1"}, {"ASAN_OPTIONS", "detect_leaks=0"}};
  auto cli = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {QA_CLI_PATH, "--home", ref.path()});
    return std::make_unique<Child>(args, headless);
  };

  std::unique_ptr<Child> program;
  std::string main_id;
  ASSERT_NO_FATAL_FAILURE(StartLoggedIn(live, program, main_id));
  const std::string size = WindowSizeText(main_id);

  // Headless: where the chart and its plot lie, then the same window with
  // the mouse over a day two thirds along.
  const std::string first = cli({"window", "main", "--size", size, "--settle", "2000", "--menu",
                                 "工具(T)/澜岳荐股/智能马", "--dump", "--png", shots_ + "/ref-window.png"})
                                ->ReadAll(60000);
  auto places = ParsePlaces(first);
  ASSERT_EQ(places.count("window"), 1u) << first;
  ASSERT_EQ(places.count("control/chtValue"), 1u) << first;
  ASSERT_EQ(places.count("control/lblCLJZ"), 1u) << first;
  StrategyPlot plot;
  ASSERT_TRUE(ParseStrategyPlot(first, plot)) << first;
  ASSERT_GT(plot.points, 100) << "the server's net values";
  const int k = plot.points * 2 / 3;
  const int mx = plot.left + static_cast<int>(std::lround(static_cast<double>(k) / (plot.points - 1) *
                                                          (plot.right - 1 - plot.left)));
  const int my = (plot.top + plot.bottom) / 2;
  const std::string events = ref.Sub("hover.txt");
  std::ofstream(events) << "move chtValue " << mx << ',' << my << "\n";
  const std::string second =
      cli({"window", "main", "--size", size, "--settle", "2000", "--menu", "工具(T)/澜岳荐股/智能马", "--events",
           events, "--dump", "--png", shots_ + "/ref-hover.png"})
          ->ReadAll(60000);
  const std::string hover_text = HoverText(second);
  ASSERT_FALSE(hover_text.empty()) << second;
  EXPECT_NE(hover_text.find(" 日期 "), std::string::npos) << hover_text;
  TBitmap ref_png;
  ASSERT_TRUE(ref_png.LoadFromFile(shots_ + "/ref-hover.png"));
  places = ParsePlaces(second);
  const Place window = places.at("window");
  const Place chart = places.at("control/chtValue");
  const Place label = places.at("control/lblCLJZ");

  // Live: the tool bar's button, then the mouse over the same day.
  // The tool bar's button, from the main window alone (the result window
  // may cover it in a small frame).
  const std::string bare =
      cli({"window", "main", "--size", size, "--dump", "--png", shots_ + "/ref-main.png"})->ReadAll(60000);
  const auto texts_at = [&](const std::string& t) {
    std::istringstream in(bare);
    std::string line;
    int x = -1, y = -1;
    while (std::getline(in, line)) {
      int lx = 0, ly = 0, consumed = 0;
      if (std::sscanf(line.c_str(), "text %d %d %n", &lx, &ly, &consumed) == 2 && consumed > 0 &&
          line.substr(static_cast<size_t>(consumed)) == t && (x < 0 || ly < y)) {
        x = lx;
        y = ly;
      }
    }
    return std::pair<int, int>{x, y};
  };
  const auto [bx, by] = texts_at("智能马");
  ASSERT_GE(bx, 0) << "no tool bar button 智能马";
  ASSERT_NO_FATAL_FAILURE(Click(main_id, bx + 8, by + 6));
  const std::string result_id = WaitWindow("智能马");
  ASSERT_FALSE(result_id.empty()) << "no smart-horse window";
  // The chart's lines came (its plot is no longer all black).
  TBitmap screen;
  const Place live_plot{chart.left + plot.left, chart.top + plot.top, chart.left + plot.right,
                        chart.top + plot.bottom};
  ASSERT_TRUE(PollScreen(result_id, "chart",
                         [&](const TBitmap& b) {
                           for (int x = live_plot.left + 2; x < live_plot.right; x += 3) {
                             for (int y = live_plot.top; y < live_plot.bottom; ++y) {
                               if (e2e::SameColor(b.Pixel(x, y), kColorRed)) return true;
                             }
                           }
                           return false;
                         },
                         screen))
      << "no net-value line";
  const int live_x = chart.left + mx, live_y = chart.top + my;
  ASSERT_EQ(Xdo({"mousemove", "--window", result_id, std::to_string(live_x), std::to_string(live_y)}).status, 0);
  // The label as the headless run wrote it, and one white line at the day.
  const Place ref_label{window.left + label.left, window.top + label.top, window.left + label.right,
                        window.top + label.bottom};
  int same = 0, all = 0, white = 0;
  EXPECT_TRUE(PollScreen(result_id, "hover",
                         [&](const TBitmap& b) {
                           same = 0;
                           all = 0;
                           // The part of the label inside the headless picture
                           // (its frame may be narrower than the window).
                           const int width = std::min(label.right - label.left, ref_png.Width() - ref_label.left);
                           for (int y = 0; y < label.bottom - label.top; ++y) {
                             for (int x = 0; x < width; ++x, ++all) {
                               same += e2e::SameColor(b.Pixel(label.left + x, label.top + y),
                                                      ref_png.Pixel(ref_label.left + x, ref_label.top + y));
                             }
                           }
                           white = 0;
                           for (int y = live_plot.top + 1; y < live_plot.bottom - 1; ++y) {
                             white += e2e::SameColor(b.Pixel(live_x, y), kColorWhite, 40) ||
                                      e2e::SameColor(b.Pixel(live_x - 1, y), kColorWhite, 40);
                           }
                           return all > 0 && same > all * 95 / 100 && white > (live_plot.bottom - live_plot.top) * 8 / 10;
                         },
                         screen))
      << "the hover does not show " << hover_text << ": label " << same << " of " << all << " pixels, line "
      << white << " of " << live_plot.bottom - live_plot.top << " at " << live_x << "; window " << window.left << ','
      << window.top << " label " << label.left << ',' << label.top;
}

}  // namespace
}  // namespace qa
