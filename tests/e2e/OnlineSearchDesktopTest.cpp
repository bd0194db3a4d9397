// The online windows in the real program on a virtual X server.
// 开盘量比荐股, opened from its tool bar button after the login, lists the
// quote test server's opening volume-ratio list: each ratio at two decimals
// and the three opening volumes in 手 as the test computes them from the
// server's answers, zeros for the stock the server gives no volumes. The
// texts come from a headless render of the same entry (qa-cli window main
// --menu ... --dump); the live window must draw its rows as that render
// does. 连续上涨, opened from its bar button, asks the server once for each
// of the 22 periods (the server's log). Where to click comes from the
// headless texts, never from fixed coordinates.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/StockCode.h"
#include "tests/e2e/DesktopTools.h"
#include "tests/support/OnlineSearchScript.h"
#include "tests/support/SyntheticMarket.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

using e2e::kStepLimitMs;
using e2e::ParsePlaces;
using e2e::Place;
using test::Child;

class OnlineSearchDesktopTest : public e2e::DesktopTest {
 protected:
  OnlineSearchDesktopTest() : DesktopTest("kpl") {}
};

TEST_F(OnlineSearchDesktopTest, OpeningRatioAndRisingSearchWindowsShowTheServersAnswers) {
  DemoServer demo;
  ASSERT_NO_FATAL_FAILURE(StartDemoServer(demo));
  test::TempDir live, menu_ref, kpl_ref;
  for (const test::TempDir* d : {&live, &menu_ref, &kpl_ref}) {
    ASSERT_NO_FATAL_FAILURE(MakeProgramFolder(*d, demo.tcp, demo.udp, demo.market.get(), "DisplayLicense=0\n"));
  }
  // The fixture day records: the market's last days as a finished download
  // leaves them, so every stock holds the quote date's record whose
  // opening-volume section the server's answer fills.
  const test::SyntheticMarket history(demo.market->options());
  for (const test::TempDir* d : {&live, &kpl_ref}) ASSERT_GT(history.WriteDayHistory(d->path(), 5), 0);
  const std::map<std::string, std::string> headless{{"QA_HEADLESS", "1"}, {"ASAN_OPTIONS", "detect_leaks=0"}};
  auto cli = [&](const test::TempDir& home, std::vector<std::string> args) {
    args.insert(args.begin(), {QA_CLI_PATH, "--home", home.path()});
    return std::make_unique<Child>(args, headless);
  };
  // What the server answers: the list of kind 2 (the menu's request) and
  // each stock's opening volumes.
  const test::OnlineSearchScript server_side(test::OnlineSearchScript::CodesOf(*demo.market),
                                             static_cast<int32_t>(demo.market->TradingDays().back()));
  const auto list = server_side.RatioList(2);
  ASSERT_FALSE(list.empty());

  std::unique_ptr<Child> program;
  std::string main_id;
  ASSERT_NO_FATAL_FAILURE(StartLoggedIn(live, program, main_id));
  const std::string size = WindowSizeText(main_id);

  // Headless at the window's size: where the tool bar's "开盘量比荐股" is,
  // and the window the menu entry opens once the answers came.
  const std::vector<e2e::DumpText> main_texts = e2e::ParseTexts(
      cli(menu_ref, {"window", "main", "--size", size, "--dump", "--png", shots_ + "/ref-main.png"})
          ->ReadAll(kStepLimitMs));
  const e2e::DumpText* button = nullptr;
  for (const e2e::DumpText& t : main_texts) {
    if (t.text == "开盘量比荐股" && button == nullptr) button = &t;
  }
  ASSERT_NE(button, nullptr) << "no tool bar button 开盘量比荐股";
  const std::string kpl_out = cli(kpl_ref, {"window", "main", "--size", size, "--settle", "3000", "--menu",
                                            "工具(T)/澜岳荐股/开盘量比荐股", "--dump", "--png", shots_ + "/ref-kpl.png"})
                                  ->ReadAll(kStepLimitMs);
  const auto kpl_places = ParsePlaces(kpl_out);
  ASSERT_EQ(kpl_places.count("window"), 1u) << kpl_out;
  const Place window = kpl_places.at("window");
  const std::vector<e2e::DumpText> texts = e2e::ParseTexts(kpl_out);

  // Every listed stock's row: its code, then its volumes and ratio on the
  // same line, as computed here.
  const e2e::DumpText* first_ratio = nullptr;
  bool zero_row = false;
  for (const auto& [code, ratio] : list) {
    SCOPED_TRACE(e2e::CodeText(code));
    const e2e::DumpText* code_cell = nullptr;
    for (const e2e::DumpText& t : texts) {
      if (t.text == e2e::CodeText(code) && t.x > window.left && t.x < window.right && t.y > window.top) code_cell = &t;
    }
    ASSERT_NE(code_cell, nullptr) << kpl_out;
    std::vector<std::string> row;
    for (const e2e::DumpText& t : texts) {
      if (t.y == code_cell->y && t.x > code_cell->x && t.x < window.right) row.push_back(t.text);
    }
    char ratio_text[32];
    std::snprintf(ratio_text, sizeof ratio_text, "%.2f", static_cast<double>(ratio));
    std::array<int64_t, 3> volumes{};
    const bool has = server_side.OpeningVolumes(code, volumes);
    std::vector<std::string> want;
    for (int64_t v : volumes) want.push_back(has ? FormatVolumeOfCode(code, true, 0, static_cast<double>(v)) : "0");
    want.push_back(ratio_text);
    ASSERT_GE(row.size(), want.size()) << kpl_out;
    // The name comes first; then the three volumes and the ratio.
    EXPECT_EQ(std::vector<std::string>(row.end() - 4, row.end()), want);
    if (!has) zero_row = true;
    if (first_ratio == nullptr) {
      for (const e2e::DumpText& t : texts) {
        if (t.y == code_cell->y && t.text == ratio_text) first_ratio = &t;
      }
    }
  }
  EXPECT_TRUE(zero_row) << "the stock without volumes is not listed";
  ASSERT_NE(first_ratio, nullptr);

  // Live: the tool bar's button, as a user opens the window.
  ASSERT_NO_FATAL_FAILURE(Click(main_id, button->x + 8, button->y + 6));
  TBitmap screen;
  const std::string kpl_id = WaitWindow("开盘量比荐股");
  ASSERT_FALSE(kpl_id.empty()) << "no 开盘量比荐股 window";
  ExpectNoBox();
  // The first row's ratio cell as the headless render drew it (the text's
  // pixels, in the window's own coordinates).
  TBitmap ref;
  ASSERT_TRUE(ref.LoadFromFile(shots_ + "/ref-kpl.png"));
  const Place cell{first_ratio->x - 4, first_ratio->y - 2, first_ratio->x + 36, first_ratio->y + 12};
  EXPECT_TRUE(PollScreen(kpl_id, "kpl",
                         [&](const TBitmap& b) {
                           const TColor back = ref.Pixel(cell.left, cell.top);
                           int ink = 0, same = 0;
                           for (int y = cell.top; y < cell.bottom; ++y) {
                             for (int x = cell.left; x < cell.right; ++x) {
                               const TColor want = ref.Pixel(x, y);
                               if (e2e::SameColor(want, back)) continue;
                               ++ink;
                               same += e2e::SameColor(b.Pixel(x - window.left, y - window.top), want, 48);
                             }
                           }
                           return ink > 10 && same > ink * 85 / 100;
                         },
                         screen))
      << "the live window's ratio differs from the headless render";

  // The window closed by its 关 闭 button, as a user does before going back
  // to the main window's bar (the window stands over part of it).
  const e2e::DumpText* close = nullptr;
  for (const e2e::DumpText& t : texts) {
    if (t.text == "关 闭" && t.x > window.left && t.x < window.right && t.y > window.top) close = &t;
  }
  ASSERT_NE(close, nullptr) << kpl_out;
  ASSERT_NO_FATAL_FAILURE(Click(kpl_id, close->x - window.left + 8, close->y - window.top + 6));
  ASSERT_TRUE(WaitWindowGone("开盘量比荐股")) << "关 闭 left the window up";

  // 连续上涨 from its bar button: 全部 asks once for every period, 22
  // requests in the server's log.
  const e2e::DumpText* rising = nullptr;
  for (const e2e::DumpText& t : main_texts) {
    if (t.text == "连续上涨" && rising == nullptr) rising = &t;
  }
  ASSERT_NE(rising, nullptr) << "no bar button 连续上涨";
  ASSERT_NO_FATAL_FAILURE(Click(main_id, rising->x + 8, rising->y + 6));
  const std::string rising_id = WaitWindow("连续上涨");
  ASSERT_FALSE(rising_id.empty()) << "no 连续上涨 window";
  int asked = 0;
  while (asked < 23 && !demo.process->WaitLine("zxss type 2 ", asked < 22 ? 30000 : 2000).empty()) ++asked;
  EXPECT_EQ(asked, 22) << "requests of 连续上涨 with 全部";
  ExpectNoBox();
}

}  // namespace
}  // namespace qa
