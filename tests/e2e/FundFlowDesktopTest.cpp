// The fund-flow pane on the desktop (Xvfb with openbox), against the quote
// test server: a typed code, Enter and F5 show the K-line chart; the chart's
// popup, its submenu "资金流向(试用)" and the entry "BST(总资金流向指标)"
// switch the pane to the total fund flow, whose inflow columns (red) and
// outflow columns (lime) then stand where qa-cli's headless run of the same
// steps draws them.
// Screenshots of a failed run stay in QA_E2E_SHOTS/fundflow (printed).
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "core/IndicatorBlocks.h"
#include "core/SampleStockList.h"
#include "platform/Clock.h"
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

constexpr int32_t kCode = 600000;

// Pixels of a colour inside a rectangle.
int CountColour(const TBitmap& b, const Place& r, TColor colour) {
  int n = 0;
  for (int y = std::max(r.top, 0); y < std::min(r.bottom, b.Height()); ++y)
    for (int x = std::max(r.left, 0); x < std::min(r.right, b.Width()); ++x) n += (b.Pixel(x, y) & 0xFFFFFF) == colour;
  return n;
}

class FundFlowDesktopTest : public e2e::DesktopTest {
 protected:
  FundFlowDesktopTest() : DesktopTest("fundflow") {}
};

TEST_F(FundFlowDesktopTest, TotalFlowPaneFromThePopup) {
  if (!test::OnPath("openbox")) GTEST_SKIP() << "openbox is not installed";
  const auto started = std::chrono::steady_clock::now();
  auto mark = [&](const char* what) { Mark(started, what); };
  DemoServer demo;
  ASSERT_NO_FATAL_FAILURE(StartDemoServer(demo));
  test::TempDir live, ref;
  for (const test::TempDir* d : {&live, &ref})
    ASSERT_NO_FATAL_FAILURE(MakeProgramFolder(*d, demo.tcp, demo.udp, demo.market.get(), "DisplayLicense=0\n"));
  // A tall screen: the chart's popup menu opens below the pointer.
  std::unique_ptr<Child> program;
  std::string main_id;
  ASSERT_NO_FATAL_FAILURE(StartLoggedIn(live, program, main_id, "1280x1600x24"));
  ExpectNoBox();
  mark("logged in");

  // The headless reference at the window's size: the same steps, the
  // popup's first-level entries and the pane's picture.
  const Place frame = Geometry(main_id);
  const std::string code = std::to_string(kCode);
  const std::vector<std::string> args{QA_CLI_PATH, "--home", ref.path(), "window", "main", "--size",
                                      std::to_string(frame.right - frame.left) + "x" +
                                          std::to_string(frame.bottom - frame.top),
                                      "--settle", "3500", "--type", code, "--keys", "Enter,F5", "--popup",
                                      "mImagePopupMenu/资金流向(试用)/BST(总资金流向指标)", "--dump", "--png",
                                      shots_ + "/ref-bst.png"};
  auto run = std::async(std::launch::async, [args] {
    Child c(args, {{"QA_HEADLESS", "1"}, {"ASAN_OPTIONS", "detect_leaks=0"}});
    return c.ReadAll(kStepLimitMs * 2);
  });
  const std::string out = run.get();
  const auto places = ParsePlaces(out);
  TBitmap bst_ref;
  ASSERT_TRUE(bst_ref.LoadFromFile(shots_ + "/ref-bst.png")) << out;
  ASSERT_EQ(places.count("pane/0"), 1u) << out;
  ASSERT_EQ(places.count("popup/资金流向(试用)"), 1u) << out;
  const Place pane = places.at("pane/0");
  const Place entry = places.at("popup/资金流向(试用)");
  ASSERT_GT(CountColour(bst_ref, pane, 0x0000FF), 100) << "the headless pane shows no inflow";
  ASSERT_GT(CountColour(bst_ref, pane, 0x00FF00), 100) << "the headless pane shows no outflow";
  mark("reference made");

  // Code, Enter, F5: the K-line chart.
  const RDataRecord_ZBCS colours = DefaultIndicatorParams();
  ASSERT_NO_FATAL_FAILURE(Type(main_id, code));
  ASSERT_NO_FATAL_FAILURE(Keys(main_id, {"Return"}));
  ASSERT_NO_FATAL_FAILURE(Keys(main_id, {"F5"}));
  TBitmap screen;
  EXPECT_TRUE(PollScreen(main_id, "kline",
                         [&](const TBitmap& b) {
                           return CountColour(b, pane, colours.UpKline & 0xFFFFFF) > 50 &&
                                  CountColour(b, pane, colours.DownKline & 0xFFFFFF) > 50;
                         },
                         screen))
      << "no candles";
  mark("K-line chart");

  // The popup at a point of the pane; the submenu opens at the entry's
  // right edge, its first entry level with the entry.
  const int px = pane.left + 120, py = pane.top + 30;
  Activate(main_id);
  ASSERT_EQ(Xdo({"mousemove", "--window", main_id, std::to_string(px), std::to_string(py), "click", "3"}).status, 0);
  const Place entry_on_main{px + entry.left, py + entry.top, px + entry.right, py + entry.bottom};
  TBitmap before;
  ASSERT_TRUE(Shot(main_id, "popup", before));
  ASSERT_NO_FATAL_FAILURE(Click(main_id, entry_on_main.CenterX(), entry_on_main.CenterY()));
  ASSERT_NO_FATAL_FAILURE(Click(main_id, entry_on_main.right + 40, entry_on_main.CenterY()));
  EXPECT_TRUE(PollScreen(main_id, "bst",
                         [&](const TBitmap& b) {
                           return CountColour(b, pane, 0x0000FF) > 100 && CountColour(b, pane, 0x00FF00) > 100 &&
                                  Agreement(b, bst_ref, pane) > 0.9;
                         },
                         screen))
      << "red " << CountColour(screen, pane, 0x0000FF) << ", lime " << CountColour(screen, pane, 0x00FF00)
      << "; the pane agrees " << Agreement(screen, bst_ref, pane);
  mark("fund-flow pane");
}

}  // namespace
}  // namespace qa
