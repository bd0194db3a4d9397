// 稳健股票池 in the real program on a virtual X server, against the quote
// test server and the stock-pool web servers (web-test-server): 工具 ›
// 域加级别股票池 › 稳健股票池 opens the window with today's picks, two rows
// are ticked and "加到自选股" puts their stocks into "MyStock.dat". Where to
// click comes from headless renders by qa-cli of the same program folder
// (their "place" and "text" lines), never from fixed coordinates.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/DesktopTools.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

using e2e::kStepLimitMs;
using e2e::ParsePlaces;
using e2e::Place;
using test::Child;

bool IsCode(const std::string& s) {
  return s.size() == 6 && s.find_first_not_of("0123456789") == std::string::npos;
}

class PoolWindowDesktopTest : public e2e::DesktopTest {
 protected:
  PoolWindowDesktopTest() : DesktopTest("pools") {}
};

TEST_F(PoolWindowDesktopTest, TickedPicksGoIntoMyStocks) {
  DemoServer demo;
  ASSERT_NO_FATAL_FAILURE(StartDemoServer(demo));
  Child web({QA_WEB_SERVER_PATH}, {});
  ASSERT_TRUE(web.Started());
  const std::string web_line = web.WaitLine("web port ");
  const std::string key_line = web.WaitLine("key ");
  ASSERT_FALSE(web_line.empty() || key_line.empty()) << "the web test server did not start";
  const std::string url = "http://127.0.0.1:" + web_line.substr(9);
  const std::string web_keys = "[Web]\nPoolApiHost=" + url + "\nPoolApiPort=0\nAdvisorApiHost=" + url +
                               "\nAdvisorApiPort=0\nHolidayHost=" + url + "\nPasswordKey=" + key_line.substr(4) + "\n";
  test::TempDir live, menu_ref, pool_ref;
  for (const test::TempDir* d : {&live, &menu_ref, &pool_ref}) {
    ASSERT_NO_FATAL_FAILURE(
        MakeProgramFolder(*d, demo.tcp, demo.udp, demo.market.get(), "DisplayLicense=0\n" + web_keys));
  }
  const std::map<std::string, std::string> headless{{"QA_HEADLESS", "1"}, {"ASAN_OPTIONS", "detect_leaks=0"}};
  auto cli = [&](const test::TempDir& home, std::vector<std::string> args) {
    args.insert(args.begin(), {QA_CLI_PATH, "--home", home.path()});
    return std::make_unique<Child>(args, headless);
  };

  std::unique_ptr<Child> program;
  std::string main_id;
  ASSERT_NO_FATAL_FAILURE(StartLoggedIn(live, program, main_id));
  const Place frame = Geometry(main_id);
  const std::string size = WindowSizeText(main_id);

  // Headless at the window's size: the menu's places, and the pool window
  // with its rows.
  const auto menu_places =
      ParsePlaces(cli(menu_ref, {"window", "main", "--size", size, "--dump", "--png", shots_ + "/ref-main.png"})->ReadAll(kStepLimitMs));
  ASSERT_EQ(menu_places.count("menu/工具/域加级别股票池"), 1u);
  const std::string pool_out =
      cli(pool_ref, {"window", "main", "--size", size, "--menu", "工具(T)/域加级别股票池/稳健股票池", "--settle",
                     "2000", "--dump", "--png", shots_ + "/ref-pool.png"})
          ->ReadAll(kStepLimitMs);
  const auto pool_places = ParsePlaces(pool_out);
  ASSERT_EQ(pool_places.count("window"), 1u) << pool_out;
  ASSERT_EQ(pool_places.count("control/btnS1AddToMyList"), 1u) << pool_out;
  const Place window = pool_places.at("window");
  // The rows: the row number's text and the code below the name, both in
  // the 序号 and 股票名称 columns; the check box stands left of the number,
  // level with it, where the header's check box stands left of "序号".
  const std::vector<e2e::DumpText> texts = e2e::ParseTexts(pool_out);
  const e2e::DumpText* header = nullptr;
  for (const e2e::DumpText& t : texts) {
    if (t.text == "序号" && t.x > window.left && t.y > window.top) header = &t;
  }
  ASSERT_NE(header, nullptr) << pool_out;
  struct Row {
    int check_x, check_y;
    std::string code;
  };
  std::vector<Row> rows;
  for (const e2e::DumpText& number : texts) {
    if (number.x != header->x || number.y <= header->y || number.text != std::to_string(rows.size() + 1)) continue;
    const e2e::DumpText* code = nullptr;
    for (const e2e::DumpText& t : texts) {
      if (IsCode(t.text) && t.y > number.y && t.y < number.y + 20 && t.x > number.x && t.x < number.x + 120) code = &t;
    }
    if (code == nullptr) continue;
    rows.push_back({number.x - 11 - window.left, number.y + 7 - window.top, code->text});
  }
  ASSERT_GE(rows.size(), 2u) << "fewer than two picks in the headless window:\n" << pool_out;
  TBitmap ref;
  ASSERT_TRUE(ref.LoadFromFile(shots_ + "/ref-pool.png"));

  // Live: 工具 › 域加级别股票池 › 稳健股票池; the submenu opens at the
  // entry's right edge, its first entry level with the entry.
  ASSERT_NO_FATAL_FAILURE(ClickPlace(main_id, menu_places, "menu/工具"));
  TBitmap screen;
  ASSERT_TRUE(PollScreen("root", "menu", [&](const TBitmap&) { return true; }, screen));
  const Place entry = menu_places.at("menu/工具/域加级别股票池");
  TBitmap before;
  ASSERT_TRUE(Shot("root", "before-submenu", before));
  ASSERT_NO_FATAL_FAILURE(Click(main_id, entry.CenterX(), entry.CenterY()));
  // The submenu is drawn where its first entry will be clicked.
  const Place target{frame.left + entry.right + 20, frame.top + entry.top + 4, frame.left + entry.right + 60,
                     frame.top + entry.bottom - 4};
  ASSERT_TRUE(PollScreen("root", "submenu",
                         [&](const TBitmap& b) { return e2e::Agreement(b, before, target) < 0.5; }, screen))
      << "no submenu";
  ASSERT_NO_FATAL_FAILURE(Click(main_id, entry.right + 40, entry.CenterY()));
  const std::string pool_id = WaitWindow("稳健股票池");
  ASSERT_FALSE(pool_id.empty()) << "no pool window; the program log:\n" << live.Read("QaStock.log");
  // The rows came: the first row's code cell as the headless render draws it.
  const Place code_cell{rows[0].check_x + 60, rows[0].check_y - 2, rows[0].check_x + 100, rows[0].check_y + 12};
  EXPECT_TRUE(PollScreen(pool_id, "pool",
                         [&](const TBitmap& b) {
                           int same = 0, all = 0;
                           for (int y = code_cell.top; y < code_cell.bottom; ++y) {
                             for (int x = code_cell.left; x < code_cell.right; ++x, ++all) {
                               same += e2e::SameColor(b.Pixel(x, y),
                                                      ref.Pixel(window.left + x, window.top + y));
                             }
                           }
                           return same > all * 9 / 10;
                         },
                         screen))
      << "the window's rows differ from the headless ones";

  // Two rows ticked, then 加到自选股.
  for (size_t i = 0; i < 2; ++i) ASSERT_NO_FATAL_FAILURE(Click(pool_id, rows[i].check_x, rows[i].check_y));
  ASSERT_TRUE(Shot(pool_id, "ticked", screen));
  // The button, in the window's own coordinates.
  const Place add = pool_places.at("caption/加到自选股");
  ASSERT_NO_FATAL_FAILURE(Click(pool_id, add.CenterX(), add.CenterY()));
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStepLimitMs);
  std::string mine;
  auto holds = [&] {
    return mine.find(rows[0].code) != std::string::npos && mine.find(rows[1].code) != std::string::npos;
  };
  while (std::chrono::steady_clock::now() < limit) {
    ExpectNoBox();
    mine = live.Read("MyStock.dat");
    if (holds()) break;
    (void)Shot(pool_id, "added", screen);
  }
  EXPECT_TRUE(holds()) << "MyStock.dat:\n" << mine << "\nwanted " << rows[0].code << " and " << rows[1].code;
  EXPECT_FALSE(WindowShown("提示")) << "a box came (nothing ticked?)";
}

}  // namespace
}  // namespace qa
