// QaStock.exe on a virtual X server: 工具 › 盈亏计算 opened from the main
// menu, the worked example typed into the calculator with Enter between
// the fields, and the outputs drawn as the headless render of the same
// entries draws them (qa-cli window main --menu ... --events, whose texts
// the tools' test reads: 10.11, 12.10, 12.30, 1012.10, 1087.70, 75.60, 7.56).
#include <gtest/gtest.h>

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

class CalculatorDesktopTest : public e2e::DesktopTest {
 protected:
  CalculatorDesktopTest() : DesktopTest("calculator") {}
};

TEST_F(CalculatorDesktopTest, TypedExampleShowsTheHeadlessResults) {
  DemoServer demo;
  ASSERT_NO_FATAL_FAILURE(StartDemoServer(demo));
  test::TempDir live, menu_ref, cal_ref;
  for (const test::TempDir* d : {&live, &menu_ref, &cal_ref}) {
    ASSERT_NO_FATAL_FAILURE(MakeProgramFolder(*d, demo.tcp, demo.udp, demo.market.get(), "DisplayLicense=0\n"));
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

  // Headless at the window's size: the menu's places, and the calculator
  // with the example entered.
  const auto menu_places =
      ParsePlaces(cli(menu_ref, {"window", "main", "--size", size, "--dump", "--png", shots_ + "/ref-main.png"})
                      ->ReadAll(kStepLimitMs));
  const std::string events =
      cal_ref.Write("events.txt", "set yStockCode=600000\nset yBuyPrice=10\nset yBuyCount=100\nset ySalePrice=11\ndraw\n");
  const std::string cal_out = cli(cal_ref, {"window", "main", "--size", size, "--menu", "工具(T)/盈亏计算", "--events",
                                            events, "--dump", "--png", shots_ + "/ref-cal.png"})
                                  ->ReadAll(kStepLimitMs);
  const auto cal_places = ParsePlaces(cal_out);
  ASSERT_EQ(cal_places.count("dialog"), 1u) << cal_out;
  ASSERT_EQ(cal_places.count("control/yProfit"), 1u) << cal_out;
  TBitmap ref;
  ASSERT_TRUE(ref.LoadFromFile(shots_ + "/ref-cal.png"));
  const Place dialog = cal_places.at("dialog");

  // Live: 工具 › 盈亏计算, then the example typed as a user types it.
  ASSERT_NO_FATAL_FAILURE(ClickPlace(main_id, menu_places, "menu/工具"));
  TBitmap screen;
  ASSERT_TRUE(PollScreen("root", "menu", [&](const TBitmap&) { return true; }, screen));
  ASSERT_NO_FATAL_FAILURE(ClickPlace(main_id, menu_places, "menu/工具/盈亏计算"));
  const std::string cal_id = WaitWindow("盈亏计算");
  ASSERT_FALSE(cal_id.empty()) << "no calculator";
  ASSERT_NO_FATAL_FAILURE(Type(cal_id, "600000"));
  ASSERT_NO_FATAL_FAILURE(Keys(cal_id, {"Return"}));
  ASSERT_NO_FATAL_FAILURE(Type(cal_id, "10"));
  ASSERT_NO_FATAL_FAILURE(Keys(cal_id, {"Return"}));
  ASSERT_NO_FATAL_FAILURE(Type(cal_id, "100"));
  ASSERT_NO_FATAL_FAILURE(Keys(cal_id, {"Return"}));
  ASSERT_NO_FATAL_FAILURE(Type(cal_id, "11"));
  // Each output edit as the headless render draws it (in the dialog's own
  // coordinates; the reference has the dialog at its place over the main
  // window).
  for (const char* name : {"control/yBalancePrice", "control/yBuyFee", "control/ySaleFee", "control/yBuyAmount",
                           "control/ySaleAmount", "control/yProfit", "control/yPreProfit"}) {
    ASSERT_EQ(cal_places.count(name), 1u) << name;
    const Place c = cal_places.at(name);
    const Place in_ref{dialog.left + c.left, dialog.top + c.top, dialog.left + c.right, dialog.top + c.bottom};
    EXPECT_TRUE(PollScreen(cal_id, "calculator",
                           [&](const TBitmap& b) {
                             // The text's pixels: those of the reference that
                             // differ from the edit's background.
                             const TColor back = ref.Pixel(in_ref.left + 3, in_ref.top + 3);
                             int same = 0, ink = 0;
                             for (int y = 2; y < c.bottom - c.top - 2; ++y) {
                               for (int x = 2; x < c.right - c.left - 2; ++x) {
                                 const TColor want = ref.Pixel(in_ref.left + x, in_ref.top + y);
                                 if (e2e::SameColor(want, back)) continue;
                                 ++ink;
                                 same += e2e::SameColor(b.Pixel(c.left + x, c.top + y), want, 48);
                               }
                             }
                             return ink > 10 && same > ink * 85 / 100;
                           },
                           screen))
        << name << " differs from the headless render";
  }
}

}  // namespace
}  // namespace qa
