// 子午线实时选股 in the real program on a virtual X server, against the quote
// test server. Its menu entry is hidden once the program idles (the 子午线
// feature item hides it); the user opens the window from its button of the
// recommendation tool bar (the same action). The window asks the server for
// the day's meridian picks and lists them: the first four stocks of the
// served market, the first in two periods ("日,5日" in one row). The texts
// come from a headless render of the same entry (qa-cli window main --menu
// ... --dump), which must list the server's stocks; the live window must
// draw its rows as that render does. Where to click comes from the headless
// texts, never from fixed coordinates.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/DesktopTools.h"
#include "tests/support/SyntheticMarket.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

using e2e::kStepLimitMs;
using e2e::ParsePlaces;
using e2e::Place;
using test::Child;

class ZwxPickDesktopTest : public e2e::DesktopTest {
 protected:
  ZwxPickDesktopTest() : DesktopTest("zwx-pick") {}
};

TEST_F(ZwxPickDesktopTest, PickWindowFromItsBarButtonListsTheServersPicks) {
  DemoServer demo;
  ASSERT_NO_FATAL_FAILURE(StartDemoServer(demo));
  test::TempDir live, menu_ref, pick_ref;
  for (const test::TempDir* d : {&live, &menu_ref, &pick_ref}) {
    ASSERT_NO_FATAL_FAILURE(MakeProgramFolder(*d, demo.tcp, demo.udp, demo.market.get(), "DisplayLicense=0\n"));
  }
  const std::map<std::string, std::string> headless{{"QA_HEADLESS", "1"}, {"ASAN_OPTIONS", "detect_leaks=0"}};
  auto cli = [&](const test::TempDir& home, std::vector<std::string> args) {
    args.insert(args.begin(), {QA_CLI_PATH, "--home", home.path()});
    return std::make_unique<Child>(args, headless);
  };
  // The server's picks: the market's first four stocks.
  std::vector<std::string> served;
  for (const auto& s : demo.market->Stocks()) {
    if (served.size() < 4) served.push_back(e2e::CodeText(s.code));
  }
  ASSERT_EQ(served.size(), 4u);

  std::unique_ptr<Child> program;
  std::string main_id;
  ASSERT_NO_FATAL_FAILURE(StartLoggedIn(live, program, main_id));
  const std::string size = WindowSizeText(main_id);

  // Headless at the window's size: where the bar's "子午线实时选股" is, and
  // the window the entry opens once the server answered.
  const std::vector<e2e::DumpText> main_texts = e2e::ParseTexts(
      cli(menu_ref, {"window", "main", "--size", size, "--dump", "--png", shots_ + "/ref-main.png"})
          ->ReadAll(kStepLimitMs),
      true);
  const e2e::DumpText* button = nullptr;
  for (const e2e::DumpText& t : main_texts) {
    if (t.text == "子午线实时选股" && button == nullptr) button = &t;
  }
  ASSERT_NE(button, nullptr) << "no tool bar button 子午线实时选股";
  const std::string pick_out = cli(pick_ref, {"window", "main", "--size", size, "--settle", "3000", "--menu",
                                              "工具(T)/澜岳荐股/子午线实时选股", "--dump", "--png",
                                              shots_ + "/ref-pick.png"})
                                   ->ReadAll(kStepLimitMs);
  const auto pick_places = ParsePlaces(pick_out);
  ASSERT_EQ(pick_places.count("window"), 1u) << pick_out;
  const Place window = pick_places.at("window");
  const std::vector<e2e::DumpText> texts = e2e::ParseTexts(pick_out, true);
  auto inside = [&](const e2e::DumpText& t) {
    return t.x > window.left && t.x < window.right && t.y > window.top && t.y < window.bottom;
  };
  for (const char* header : {"序号", "股票代码", "股票名称", "日期", "周期"}) {
    bool shown = false;
    for (const e2e::DumpText& t : texts) shown = shown || (inside(t) && t.text == header);
    EXPECT_TRUE(shown) << header << "\n" << pick_out;
  }
  // Every served stock has its row; the first one's row merges its two
  // periods.
  const e2e::DumpText* first_code = nullptr;
  for (const std::string& code : served) {
    const e2e::DumpText* cell = nullptr;
    for (const e2e::DumpText& t : texts) {
      if (inside(t) && t.text == code && cell == nullptr) cell = &t;
    }
    ASSERT_NE(cell, nullptr) << code << "\n" << pick_out;
    if (first_code == nullptr) first_code = cell;
  }
  const e2e::DumpText* periods = nullptr;
  for (const e2e::DumpText& t : texts) {
    if (inside(t) && t.y == first_code->y && t.text == "日,5日") periods = &t;
  }
  ASSERT_NE(periods, nullptr) << pick_out;
  bool done = false;
  for (const e2e::DumpText& t : texts) done = done || (inside(t) && t.text == "状态：查询完成");
  EXPECT_TRUE(done) << pick_out;

  // Live: the bar's button, as a user opens the window.
  ASSERT_NO_FATAL_FAILURE(Click(main_id, button->x + 8, button->y + 6));
  const std::string pick_id = WaitWindow("子午线实时选股");
  ASSERT_FALSE(pick_id.empty()) << "no 子午线实时选股 window";
  ExpectNoBox();
  // The first row's code and periods cells as the headless render drew
  // them (the texts' pixels, in the window's own coordinates).
  TBitmap ref;
  ASSERT_TRUE(ref.LoadFromFile(shots_ + "/ref-pick.png"));
  const auto drawn_as_headless = [&](const TBitmap& b, const e2e::DumpText& t, int width) {
    const Place cell{t.x - 4, t.y - 2, t.x + width, t.y + 12};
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
  };
  TBitmap screen;
  EXPECT_TRUE(PollScreen(pick_id, "pick",
                         [&](const TBitmap& b) {
                           return drawn_as_headless(b, *first_code, 44) && drawn_as_headless(b, *periods, 44);
                         },
                         screen))
      << "the live window's first row differs from the headless render";
  ExpectNoBox();
}

}  // namespace
}  // namespace qa
