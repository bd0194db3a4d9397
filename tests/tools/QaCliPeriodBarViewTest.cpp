// `qa-cli view periodbar` and `view tabs`: the period bar's captions and
// colours by view mode and period, the strips' tab rectangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"

namespace qa::cli {
namespace {

// "button I CAPTION L T R B COLOUR" lines: index -> caption and colour.
std::vector<std::string> Buttons(const std::string& out, bool with_colour) {
  // Fields count from 0 in the dump line: 2 is the caption, 3 the left edge and 7 the colour. The
  // result holds "CAPTION COLOUR" or "CAPTION LEFT", in dump order.
  std::vector<std::string> buttons;
  for (const std::string& line : Lines(out)) {
    if (line.rfind("button ", 0) != 0) continue;
    std::vector<std::string> f;
    size_t start = 0;
    // Cuts at single spaces, so a caption holding a space would shift the fields after it. The
    // last field has no space behind it and is added after the loop.
    for (size_t sp; (sp = line.find(' ', start)) != std::string::npos; start = sp + 1) {
      f.push_back(line.substr(start, sp - start));
    }
    f.push_back(line.substr(start));
    // at() throws on a line with too few fields, which fails the test instead of reading past the
    // end.
    buttons.push_back(f.at(2) + (with_colour ? " " + f.at(7) : " " + f.at(3)));
  }
  return buttons;
}

TEST(QaCliPeriodBarViewTest, CaptionsAndColoursByModeAndPeriod) {
  test::TempDir dir(true);
  const std::string png = dir.Sub("bar.png");
  struct Case {
    std::vector<std::string> args;
    // Indices of the buttons expected in the highlight colour; the other buttons of the 18 must be
    // white. An empty list means that no button is highlighted.
    std::vector<int> aqua;
  };
  // The same period lights a different button in each mode: period 4 is button 2 in mode 0 but
  // button 0 in mode 6. Custom 3 lights button 12, while custom 16 lights none.
  const Case cases[] = {
      {{"--mode", "0", "--custom", "3"}, {12}},
      {{"--mode", "0", "--custom", "16"}, {}},
      {{"--mode", "0", "--period", "4"}, {2}},
      {{"--mode", "6", "--period", "4"}, {0}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--home", dir.path(), "view", "periodbar"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"--size", "900x100", "--stable-fonts", "--dump", "--png", png});
    const CliRun r = RunArgs(args);
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const std::vector<std::string> buttons = Buttons(r.out, true);
    // Must stop the test on a mismatch, because the loop below indexes 18 entries.
    ASSERT_EQ(buttons.size(), 18u);
    for (int i = 0; i < 18; ++i) {
      const bool aqua = std::find(c.aqua.begin(), c.aqua.end(), i) != c.aqua.end();
      EXPECT_EQ(buttons[i].substr(buttons[i].rfind(' ') + 1), aqua ? "FFFF00" : "FFFFFF") << c.args[3] << ' ' << i;
    }
    EXPECT_EQ(Buttons(r.out, false).front(), "分时 28");
    // Only the caption is fixed here; the space ends it, and the left edge after it may be any
    // number.
    EXPECT_EQ(Buttons(r.out, false).back().rfind("更多>> ", 0), 0u);
  }
  const CliRun bad = RunArgs({"--home", dir.path(), "view", "periodbar", "--custom", "0", "--png", png});
  EXPECT_EQ(bad.status, kExitUsage);
}

TEST(QaCliPeriodBarViewTest, TabStripsDumpTheirTabs) {
  test::TempDir dir(true);
  const std::string png = dir.Sub("tabs.png");
  const CliRun r = RunArgs({"--home", dir.path(), "view", "tabs", "--size", "600x400", "--stable-fonts", "--dump",
                            "--png", png});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  // The left strip sits under the top one: 25 wide, tabs from y = 5, 72 apart.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "tab left 0 5 5 25 70"), lines.end()) << r.out;
  // Tab 4 starts at 5 + 4 * 72 = 293 and ends at 70 + 4 * 72 = 358, so a tab is 65 high with a gap
  // of 7.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "tab left 4 5 293 25 358"), lines.end()) << r.out;
  int top_tabs = 0;
  int overview_tabs = 0;
  for (const std::string& l : lines) {
    // A matching prefix adds 1. The space at its end keeps longer strip names from being counted.
    top_tabs += l.rfind("tab top ", 0) == 0;
    overview_tabs += l.rfind("tab overview ", 0) == 0;
  }
  EXPECT_EQ(top_tabs, 4);
  EXPECT_EQ(overview_tabs, 5);
}

}  // namespace
}  // namespace qa::cli
