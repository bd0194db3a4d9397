// A pick window in the real program on a virtual X server: after the login
// the tool bar's "四只小猫" opens the four-kittens window filled from the
// quote test server, and a double click on one of its rows shows that
// stock in the main window's chart, as a headless run of the same stock
// draws it. Where to click comes from headless renders by qa-cli (its
// "text" and "place" lines), never from fixed coordinates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/SampleStockList.h"
#include "tests/e2e/DesktopTools.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

using e2e::Agreement;
using e2e::kStepLimitMs;
using e2e::ParsePlaces;
using e2e::Place;
using test::Child;

class ResultWindowDesktopTest : public e2e::DesktopTest {
 protected:
  ResultWindowDesktopTest() : DesktopTest("results") {}

  void MakeFolder(const test::TempDir& dir, const test::SyntheticQuotes& market, const std::string& tcp,
                  const std::string& udp) {
    MakeProgramFolder(dir, tcp, udp, &market, "DisplayLicense=0\n");
  }
};

TEST_F(ResultWindowDesktopTest, DoubleClickedPickShowsItsChart) {
  DemoServer demo;
  ASSERT_NO_FATAL_FAILURE(StartDemoServer(demo));
  test::TempDir live, window_ref, chart_ref;
  for (const test::TempDir* d : {&live, &window_ref, &chart_ref}) {
    ASSERT_NO_FATAL_FAILURE(MakeFolder(*d, *demo.market, demo.tcp, demo.udp));
  }
  const std::map<std::string, std::string> headless{{"QA_HEADLESS", "1"}, {"ASAN_OPTIONS", "detect_leaks=0"}};
  auto cli = [&](const test::TempDir& home, std::vector<std::string> args) {
    args.insert(args.begin(), {QA_CLI_PATH, "--home", home.path()});
    return std::make_unique<Child>(args, headless);
  };

  std::unique_ptr<Child> program;
  std::string main_id;
  ASSERT_NO_FATAL_FAILURE(StartLoggedIn(live, program, main_id));
  const std::string size = WindowSizeText(main_id);

  // Headless, at the window's size: the window the entry opens, with its
  // rows, and the tool bar's button.
  const std::string window_out =
      cli(window_ref, {"window", "main", "--size", size, "--settle", "1500", "--menu", "工具(T)/澜岳荐股/四只小猫",
                       "--dump", "--png", shots_ + "/ref-window.png"})
          ->ReadAll(60000);
  const auto places = ParsePlaces(window_out);
  ASSERT_EQ(places.count("window"), 1u) << window_out;
  const Place window = places.at("window");
  const std::vector<e2e::DumpText> texts = e2e::ParseTexts(window_out);
  // A row whose period reads 日: its code text, at the row's height.
  const e2e::DumpText* code = nullptr;
  for (const e2e::DumpText& day : texts) {
    if (day.text != "日" || day.x < window.left || day.x > window.right || day.y < window.top) continue;
    for (const e2e::DumpText& t : texts) {
      if (t.y == day.y && t.text.size() == 6 && t.text.find_first_not_of("0123456789") == std::string::npos &&
          t.x > window.left && t.x < window.right) {
        code = &t;
      }
    }
    if (code != nullptr) break;
  }
  ASSERT_NE(code, nullptr) << "no row of the day period in the headless window:\n" << window_out;
  const e2e::DumpText* button = nullptr;
  for (const e2e::DumpText& t : texts) {
    if (t.text == "四只小猫" && (t.x < window.left || t.x > window.right || t.y < window.top || t.y > window.bottom)) {
      button = &t;
    }
  }
  ASSERT_NE(button, nullptr) << "no tool bar button 四只小猫";
  // Headless, the picked stock's chart.
  const std::string chart_out = cli(chart_ref, {"window", "main", "--size", size, "--code", code->text, "--settle",
                                                "3000", "--dump", "--png", shots_ + "/ref-chart.png"})
                                    ->ReadAll(60000);
  const auto chart_places = ParsePlaces(chart_out);
  ASSERT_EQ(chart_places.count("chart"), 1u) << chart_out;
  TBitmap chart_ref_png;
  ASSERT_TRUE(chart_ref_png.LoadFromFile(shots_ + "/ref-chart.png"));
  // The left part of the chart, beside the result window that stays open.
  Place strip = chart_places.at("chart");
  strip.right = std::min(strip.right, strip.left + 200);

  // Live: the button, the window, the double click.
  ASSERT_NO_FATAL_FAILURE(Click(main_id, button->x + 8, button->y + 6));
  const std::string result_id = WaitWindow("四只小猫");
  ASSERT_FALSE(result_id.empty()) << "no four-kittens window";
  TBitmap screen;
  const int row_x = code->x - window.left + 10, row_y = code->y - window.top + 6;
  // The rows came: the code cell is no longer the grid's empty background.
  TBitmap window_png;
  ASSERT_TRUE(window_png.LoadFromFile(shots_ + "/ref-window.png"));
  const Place cell{code->x, code->y, code->x + 40, code->y + 12};
  Place live_cell{row_x - 10, row_y - 6, row_x + 30, row_y + 6};
  EXPECT_TRUE(PollScreen(result_id, "window",
                         [&](const TBitmap& b) {
                           int same = 0, all = 0;
                           for (int y = 0; y < cell.bottom - cell.top; ++y) {
                             for (int x = 0; x < cell.right - cell.left; ++x, ++all) {
                               same += e2e::SameColor(b.Pixel(live_cell.left + x, live_cell.top + y),
                                                      window_png.Pixel(cell.left + x, cell.top + y));
                             }
                           }
                           return same > all * 9 / 10;
                         },
                         screen))
      << "the window's rows differ from the headless ones";
  ASSERT_EQ(Xdo({"mousemove", "--window", result_id, std::to_string(row_x), std::to_string(row_y), "click",
                 "--repeat", "2", "--delay", "60", "1"})
                .status,
            0);
  EXPECT_TRUE(PollScreen(main_id, "chart", [&](const TBitmap& b) { return Agreement(b, chart_ref_png, strip) > 0.9; },
                         screen))
      << "the main window does not show " << code->text << ": " << Agreement(screen, chart_ref_png, strip);
}


// 涨停宝 in the real program: the server pushes the day's limit-up list, the
// window shows itself ([AutoShow] ZTB is on by default) and its rows carry
// their reasons: the reason column below the header holds drawn text, not
// the grid's flat background and lines.
TEST_F(ResultWindowDesktopTest, PushedLimitUpListShowsItsReasons) {
  DemoServer demo;
  demo.process = std::make_unique<Child>(std::vector<std::string>{QA_SERVER_PATH, "--market", "7", "--stocks", "300",
                                                                  "--port", "0", "--push-limit-up-ms", "2000"},
                                         std::map<std::string, std::string>{});
  ASSERT_TRUE(demo.process->Started());
  const std::string tcp_line = demo.process->WaitLine("tcp port ");
  const std::string udp_line = demo.process->WaitLine("udp port ");
  ASSERT_FALSE(tcp_line.empty() || udp_line.empty()) << "the quote test server did not start";
  test::SyntheticQuotes::Options options;
  options.seed = 7;
  options.stock_count = 300;
  options.last_date = TodayYmd();
  options.program_codes = true;
  options.view_index_codes = true;
  options.panel_codes = true;
  const test::SyntheticQuotes market(options);
  test::TempDir live;
  ASSERT_NO_FATAL_FAILURE(MakeFolder(live, market, tcp_line.substr(9), udp_line.substr(9)));

  ASSERT_TRUE(StartDisplay(true)) << "Xvfb did not start";
  Child program({QA_STOCK_PATH}, QaStockEnv(live.path()));
  ASSERT_TRUE(program.Started());
  const std::string login_id = WaitWindow("连接服务器");
  ASSERT_FALSE(login_id.empty()) << "no login dialog";
  ASSERT_NO_FATAL_FAILURE(Keys(login_id, {"Return"}));
  ASSERT_FALSE(WaitWindow("当前主站：").empty()) << "no login; the program log:\n" << live.Read("QaStock.log");
  const std::string window_id = WaitWindow("涨停宝");
  ASSERT_FALSE(window_id.empty()) << "the pushed list showed no window; the program log:\n"
                                  << live.Read("QaStock.log");
  // The push gives the focus back to the main window, which then lies over
  // the new window: it is raised before each look.
  TBitmap shot;
  // 序号, 代码, 名称 and 日期 take the first 220 pixels or so; the reason
  // column follows. Rows start below the header row.
  EXPECT_TRUE(PollScreen(window_id, "limit-up",
                         [](const TBitmap& b) {
                           if (b.Width() < 600 || b.Height() < 120) return false;
                           // The background is the commonest colour; a row
                           // that differs all along is a grid line.
                           std::map<uint32_t, int> count;
                           for (int y = 30; y < 90; ++y) {
                             for (int x = 240; x < 580; ++x) ++count[b.Pixel(x, y)];
                           }
                           uint32_t back = 0;
                           int most = 0;
                           for (const auto& [colour, n] : count) {
                             if (n > most) most = n, back = colour;
                           }
                           int glyphs = 0;
                           for (int y = 30; y < 90; ++y) {
                             int differ = 0;
                             for (int x = 240; x < 580; ++x) differ += b.Pixel(x, y) != back;
                             if (differ < 580 - 240) glyphs += differ;
                           }
                           return glyphs >= 200;
                         },
                         shot, true))
      << "the reason column shows no text";
}

}  // namespace
}  // namespace qa
