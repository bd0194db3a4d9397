// `qa-cli window main` as a user steps through a list from the charts: from
// 全部股票, Enter shows the first stock's chart; Page Down, Page Down and
// Page Up show the second, third and second stock of the list, in the
// K-line view and again after F5 in the minute view, each picture naming
// the stock shown; a wheel notch over the chart towards the user is the
// next stock, away the one before. The pane title's parameter icon and
// the volume pane's switch button are drawn (the popup of the switch is
// MainChartStepTest's, on the fake clock).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/gfx/Image.h"
#include "tests/support/DumpLines.h"
#include "tests/support/SyntheticMarket.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"
#include "tools/qa-cli/Cli.h"

namespace qa::cli {
namespace {

class QaCliWindowStepTest : public ::testing::Test {
 protected:
  QaCliWindowStepTest() {
    EXPECT_FALSE(market_.WriteStockCodeFile(dir_.path()).empty());
    EXPECT_GT(market_.WriteDayHistory(dir_.path()), 0);
    dir_.Write("QaStock.ini", "[Server]\nAutoConnect=0\n[Setting]\nDisplayLicense=0\n");
  }

  std::vector<std::string> Run(const std::vector<std::string>& steps, const std::string& prefix) {
    std::vector<std::string> args{"--home", dir_.path(), "window", "main", "--size", "1200x800",
                                  "--menu-step", "股票类别/全部股票"};
    args.insert(args.end(), steps.begin(), steps.end());
    args.insert(args.end(), {"--step-dump", dir_.Sub(prefix), "--png", dir_.Sub(prefix + ".png")});
    const CliRun r = RunArgs(args);
    EXPECT_EQ(r.status, kExitOk) << r.err;
    return test::Lines(r.out);
  }
  // The lines of step n's dump (1 is the 全部股票 step).
  std::vector<std::string> StepDump(const std::string& prefix, int n) const {
    return test::Lines(dir_.Read(prefix + "-" + std::to_string(n) + ".txt"));
  }
  // The first three stock codes the list shows, top to bottom.
  std::vector<std::string> ListRows(const std::vector<std::string>& dump) const {
    std::map<int, std::string> by_top;
    for (const std::string& line : dump) {
      test::DumpText t;
      if (!test::ParseTextLine(line, t)) continue;
      const std::string text = test::TrimBlanks(t.text);
      for (const TSampleStock& s : market_.Stocks()) {
        if (s.code_text == text && !by_top.count(t.top)) by_top[t.top] = text;
      }
    }
    std::vector<std::string> rows;
    for (const auto& [top, code] : by_top) {
      if (rows.size() < 3) rows.push_back(code);
    }
    return rows;
  }
  std::string NameOf(const std::string& code) const {
    for (const TSampleStock& s : market_.Stocks()) {
      if (s.code_text == code) return s.name;
    }
    return {};
  }
  // The step line of step n (0-based among the steps after 全部股票).
  static std::string StepCode(const std::vector<std::string>& out, size_t n) {
    size_t seen = 0;
    for (const std::string& line : out) {
      if (line.rfind("step ", 0) != 0) continue;
      if (seen++ != n + 1) continue;  // the first step line is the menu's
      const size_t at = line.find(" code ");
      if (at == std::string::npos) return {};
      const size_t end = line.find(' ', at + 6);
      return line.substr(at + 6, end == std::string::npos ? std::string::npos : end - at - 6);
    }
    return {};
  }
  static std::string StepMode(const std::vector<std::string>& out, size_t n) {
    size_t seen = 0;
    for (const std::string& line : out) {
      if (line.rfind("step ", 0) != 0) continue;
      if (seen++ != n + 1) continue;
      const size_t at = line.find(": mode ");
      return at == std::string::npos ? std::string() : line.substr(at + 7, line.find(' ', at + 7) - at - 7);
    }
    return {};
  }
  // Whether the paint of a step's dump holds the text.
  static bool Shows(const std::vector<std::string>& dump, const std::string& part) {
    return std::any_of(dump.begin(), dump.end(), [&](const std::string& l) {
      return l.rfind("text ", 0) == 0 && l.find(part) != std::string::npos;
    });
  }

  test::TempDir dir_{true};
  const test::SyntheticMarket market_{12};
};

TEST_F(QaCliWindowStepTest, PageKeysStepAlongTheListInTheKlineAndTheMinuteChart) {
  const std::vector<std::string> keys{"Enter", "PageDown", "PageDown", "PageUp",   "F5",
                                      "PageUp", "PageDown", "PageDown", "PageUp"};
  std::string key_list;
  for (const std::string& k : keys) key_list += (key_list.empty() ? "" : ",") + k;
  const std::vector<std::string> out = Run({"--keys", key_list}, "keys");
  const std::vector<std::string> rows = ListRows(StepDump("keys", 1));
  ASSERT_EQ(rows.size(), 3u) << test::JoinLines(StepDump("keys", 1));
  // The row each key leaves shown, and the view mode (0 K-line, 6 minute).
  const int want_row[] = {0, 1, 2, 1, 1, 0, 1, 2, 1};
  const char* want_mode[] = {"0", "0", "0", "0", "6", "6", "6", "6", "6"};
  for (size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(keys[i] + " (step " + std::to_string(i + 1) + ")");
    const std::string& code = rows[static_cast<size_t>(want_row[i])];
    EXPECT_EQ(StepCode(out, i), code) << test::JoinLines(out);
    EXPECT_EQ(StepMode(out, i), want_mode[i]);
    // The picture of the step names the stock (the chart's side title).
    const std::vector<std::string> dump = StepDump("keys", static_cast<int>(i) + 2);
    EXPECT_TRUE(Shows(dump, NameOf(code))) << NameOf(code);
  }
}

TEST_F(QaCliWindowStepTest, WheelNotchesStepAlongTheListOverTheChart) {
  // The chart's place, from a run that shows it.
  const std::vector<std::string> shown = Run({"--keys", "Enter"}, "place");
  test::DumpRect chart;
  ASSERT_TRUE(test::PlaceOf(StepDump("place", 2), "chart", chart)) << test::JoinLines(StepDump("place", 2));
  const std::string at = std::to_string((chart.left + chart.right) / 2) + "," +
                         std::to_string(chart.top + chart.Height() / 3);
  const std::vector<std::string> out =
      Run({"--keys", "Enter", "--wheel", at + ":-120", "--wheel", at + ":-120", "--wheel", at + ":120"}, "wheel");
  const std::vector<std::string> rows = ListRows(StepDump("wheel", 1));
  ASSERT_EQ(rows.size(), 3u);
  const int want_row[] = {0, 1, 2, 1};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(StepCode(out, i), rows[static_cast<size_t>(want_row[i])]) << test::JoinLines(out);
    EXPECT_EQ(StepMode(out, i), "0");
  }
  EXPECT_TRUE(Shows(StepDump("wheel", 4), NameOf(rows[2])));

  // The panes' parameter icons and the volume pane's switch button, drawn:
  // the switch in its button colour (3420982 as 0xBBGGRR: 0x34 0x33 0x36).
  const std::vector<std::string> dump = StepDump("place", 2);
  int icons = 0, switches = 0;
  test::DumpRect button;
  for (const std::string& line : dump) {
    std::string what;
    test::DumpRect r;
    if (!test::ParsePlaceLine(line, what, r)) continue;
    if (what.size() > 6 && what.compare(what.size() - 6, 6, "/param") == 0) ++icons;
    if (what.size() > 7 && what.compare(what.size() - 7, 7, "/switch") == 0) {
      ++switches;
      button = r;
    }
  }
  EXPECT_EQ(icons, 3) << test::JoinLines(dump);
  ASSERT_EQ(switches, 1) << test::JoinLines(dump);
  TBitmap picture;
  ASSERT_TRUE(picture.LoadFromFile(dir_.Sub("place-2.png")));
  int painted = 0;
  for (int x = button.left + 4; x < button.right - 14; ++x) {
    painted += (picture.Pixel(x, button.top + button.Height() / 2 - 5) & 0xFFFFFF) == 3420982u;
  }
  EXPECT_GT(painted, 10);
}

}  // namespace
}  // namespace qa::cli
