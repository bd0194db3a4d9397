// 盘中云股 in the real program on a virtual X server: after the login the
// tool bar's "云股" opens the cloud-stock window filled from the quote test
// server; its five period lists stand side by side and the stock that the
// server put in both 日 and 2日 is drawn white on blue in both, where the
// 723-px layout puts the first row of those lists (lists of 144 px, a
// 24-px title, rows of 26 px). Where to click comes from a headless render
// by qa-cli (its "text" lines), never from fixed coordinates.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/DesktopTools.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

using test::Child;

class CloudStockDesktopTest : public e2e::DesktopTest {
 protected:
  CloudStockDesktopTest() : DesktopTest("cloud") {}
};

TEST_F(CloudStockDesktopTest, ToolBarOpensFiveListsWithResonanceHighlighted) {
  DemoServer demo;
  ASSERT_NO_FATAL_FAILURE(StartDemoServer(demo));
  test::TempDir live, main_ref;
  for (const test::TempDir* d : {&live, &main_ref}) {
    ASSERT_NO_FATAL_FAILURE(MakeProgramFolder(*d, demo.tcp, demo.udp, demo.market.get(), "DisplayLicense=0\n"));
  }
  std::unique_ptr<Child> program;
  std::string main_id;
  ASSERT_NO_FATAL_FAILURE(StartLoggedIn(live, program, main_id));
  const std::string size = WindowSizeText(main_id);

  // Headless at the window's size: where the tool bar's "云股" is.
  const std::map<std::string, std::string> headless{{"QA_HEADLESS", "1"}, {"ASAN_OPTIONS", "detect_leaks=0"}};
  Child ref({QA_CLI_PATH, "--home", main_ref.path(), "window", "main", "--size", size, "--settle", "500", "--dump",
             "--png", shots_ + "/ref-main.png"},
            headless);
  const std::string out = ref.ReadAll(60000);
  const std::vector<e2e::DumpText> texts = e2e::ParseTexts(out);
  const e2e::DumpText* button = nullptr;
  for (const e2e::DumpText& t : texts) {
    if (t.text == "云股" && button == nullptr) button = &t;
  }
  ASSERT_NE(button, nullptr) << "no tool bar button 云股:\n" << out;
  const e2e::DumpText at = *button;

  ASSERT_NO_FATAL_FAILURE(Click(main_id, at.x + 8, at.y + 6));
  const std::string window_id = WaitWindow("盘中云股");
  ASSERT_FALSE(window_id.empty()) << "no cloud-stock window; the program log:\n" << live.Read("QaStock.log");
  // The first data row's code and name cells of 日 (list 0) and 2日 (list 1)
  // are blue; the 3日 list's first row holds another stock, not blue.
  const int row_y = 24 + 26 + 3;
  TBitmap screen;
  EXPECT_TRUE(PollScreen(window_id, "cloud",
                         [&](const TBitmap& b) {
                           return e2e::SameColor(b.Pixel(3, row_y), kColorBlue) &&
                                  e2e::SameColor(b.Pixel(72 + 3, row_y), kColorBlue) &&
                                  e2e::SameColor(b.Pixel(144 + 3, row_y), kColorBlue) &&
                                  !e2e::SameColor(b.Pixel(144 + 3, row_y + 26), kColorBlue);
                         },
                         screen))
      << "the resonant stock is not drawn white on blue in 日 and 2日: " << std::hex << screen.Pixel(3, row_y)
      << " " << screen.Pixel(144 + 3, row_y);
}

}  // namespace
}  // namespace qa
