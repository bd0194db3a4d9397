// `qa-cli gallery`: the control lines, handler lines driven by an event
// script, the key names of the script and the picture it writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gfx/Event.h"
#include "platform/gfx/Image.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"
#include "tools/qa-cli/GuiScript.h"

namespace qa::cli {
namespace {

// Runs the gallery command on a short event script and reads back what the handlers printed and
// painted. Run writes the script into the temporary directory and points the command at it, so a
// later Run in the same test replaces both the script and the picture. Events then strips the
// layout and picture path lines, leaving the handler lines in firing order. The key name test
// needs no window: it calls the script's key parser directly.
class QaCliGalleryTest : public ::testing::Test {
 protected:
  CliRun Run(const std::string& script) {
    dir_.Write("events.txt", script);
    return RunArgs({"--home", dir_.path(), "gallery", "--stable-fonts", "--png", dir_.path() + "/g.png", "--events",
                    dir_.path() + "/events.txt"});
  }
  static std::vector<std::string> Events(const std::string& out) {
    std::vector<std::string> lines;
    for (const std::string& l : Lines(out)) {
      // The picture path changes with the temporary directory, so it is dropped here and checked
      // apart from the events.
      if (l.rfind("control ", 0) != 0 && l.find(".png") == std::string::npos) lines.push_back(l);
    }
    return lines;
  }
  test::TempDir dir_{true};
};

TEST_F(QaCliGalleryTest, ScriptDrivesTheControlsAndEachHandlerPrints) {
  // Stable metrics: tree rows 16 high from y 72; the first node's box at
  // x 502..514, its first child's at x 521..533.
  const CliRun r = Run(
      "# tree, buttons, keys\n"
      "click 505 80\n"
      "key Down\n"
      "key Esc\n"
      "click 240 80\n"
      "key Tab\n"
      "key Enter\n"
      "click 20 80\n"
      "key End\n"
      "type 1中\n"
      "wait 300\n");
  ASSERT_EQ(r.status, kExitOk) << r.err;
  std::vector<std::string> lines = Lines(r.out);
  for (const char* name : {"control gallery 0 0 1000 700", "control tree 480 70 200 200", "control ok 230 70 75 25"}) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), name), lines.end()) << name;
  }
  // The click at x 505 lands in the box 502..514, so it selects and also checks the node. Down
  // moves to the first child and Esc fires cancel. The click at 240 presses ok, then Tab and Enter
  // reach cancel. The two typed characters give two edit changes.
  EXPECT_EQ(Events(r.out), (std::vector<std::string>{"tree select 系统板块", "tree check 系统板块 1", "tree select 上海",
                                                     "button cancel", "button ok", "button cancel",
                                                     "edit change 6000001", "edit change 6000001中"}));
  EXPECT_EQ(lines.back(), dir_.path() + "/g.png");

  // The subtree followed the checked node: its first child shows a tick.
  TBitmap png;
  ASSERT_TRUE(png.LoadFromFile(dir_.path() + "/g.png")) << png.Error();
  int dark = 0;
  // Scans y 93..102 and x 523..531, inside the child's box 521..533, so its border cannot count as
  // part of the tick.
  for (int y = 72 + 16 + 5; y < 72 + 16 + 15; ++y) {
    for (int x = 523; x < 532; ++x) dark += png.Pixel(x, y) == kColorBlack;
  }
  EXPECT_GT(dark, 10);
}

TEST_F(QaCliGalleryTest, BadScriptLinesFailWithTheirNumber) {
  // The first line is valid, which shows that line numbers start at 1 and count good lines too.
  const CliRun r = Run("move 10 10\nfly 1 2\n");
  EXPECT_EQ(r.status, kExitFailure);
  EXPECT_NE(r.err.find("line 2: unknown command fly"), std::string::npos) << r.err;
  EXPECT_EQ(Run("click 10\n").status, kExitFailure);
  EXPECT_EQ(Run("key Hyper+X\n").status, kExitFailure);
}

TEST(GuiScriptKeys, NamesBecomeKeysShiftsAndCharacters) {
  struct Case {
    const char* name;
    uint16_t key;
    uint8_t shift;
    char32_t ch;
  };
  // Ctrl with a letter yields its control code, so Ctrl+C gives 3. In "Ctrl++" the second plus is
  // the key itself, and it yields no character.
  const Case cases[] = {
      {"Left", kVkLeft, 0, 0},          {"PageDown", kVkNext, 0, 0},        {"Esc", kVkEscape, 0, 27},
      {"F2", kVkF1 + 1, 0, 0},          {"+", kVkAdd, 0, '+'},              {"Apps", kVkApps, 0, 0},
      {"Ctrl+Down", kVkDown, kSsCtrl, 0}, {"Shift+Tab", kVkTab, kSsShift, 0}, {"a", 'A', 0, 'a'},
      {"Shift+A", 'A', kSsShift, 'A'},  {"Ctrl+C", 'C', kSsCtrl, 3},         {"Ctrl++", kVkAdd, kSsCtrl, 0},
  };
  for (const Case& c : cases) {
    uint16_t key = 0;
    uint8_t shift = 0;
    char32_t ch = 0;
    ASSERT_TRUE(ParseKeyName(c.name, &key, &shift, &ch)) << c.name;
    EXPECT_EQ(key, c.key) << c.name;
    EXPECT_EQ(shift, c.shift) << c.name;
    EXPECT_EQ(ch, c.ch) << c.name;
  }
  uint16_t key;
  uint8_t shift;
  char32_t ch;
  EXPECT_FALSE(ParseKeyName("F25", &key, &shift, &ch));
  EXPECT_FALSE(ParseKeyName("Meta+A", &key, &shift, &ch));
}

}  // namespace
}  // namespace qa::cli
