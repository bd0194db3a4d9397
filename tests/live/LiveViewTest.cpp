// `qa-cli view --live` under a virtual X server: the window shows what the
// headless render of the same view shows, and the desktop's mouse moves the
// crosshair of the graph tree. Needs Xvfb, xdotool and ImageMagick's import;
// skipped where they are missing. Waits only on printed lines, each with a
// time-out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gfx/Image.h"
#include "tests/live/LiveTools.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"

namespace qa::cli {
namespace {

using test::Child;
using test::OnPath;
using test::RunTool;
using test::VirtualDisplay;

bool NearColor(TColor a, TColor b) {
  for (int shift = 0; shift < 24; shift += 8) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 8) return false;
  }
  return true;
}

TEST(LiveViewTest, GraphTreeWindowMatchesTheHeadlessRenderAndFollowsTheMouse) {
  for (const char* tool : {"Xvfb", "xdotool", "import"}) {
    if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  test::TempDir dir(true);
  const int mx = 400, my = 150;
  dir.Write("move.txt", "move " + std::to_string(mx) + " " + std::to_string(my) + "\n");
  const std::string want_png = dir.Sub("want.png");
  const CliRun r = RunArgs({"--home", dir.path(), "view", "graphs", "--size", "600x400", "--settle", "0", "--events",
                            dir.Sub("move.txt"), "--png", want_png});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  TBitmap want;
  ASSERT_TRUE(want.LoadFromFile(want_png));

  VirtualDisplay xvfb("1024x768x24");
  const std::string display = xvfb.Name();
  ASSERT_FALSE(display.empty()) << "Xvfb did not start";
  // The pointer starts off the window, so the one move below is the one the
  // view sees.
  ASSERT_EQ(RunTool({"xdotool", "mousemove", "1000", "700"}, display), 0);
  Child window({QA_CLI_PATH, "--home", dir.path(), "view", "graphs", "--size", "600x400", "--live", "--ready"},
               {{"DISPLAY", display}, {"NO_AT_BRIDGE", "1"}, {"ASAN_OPTIONS", "detect_leaks=0"}});
  ASSERT_TRUE(window.Started());
  const std::string ready = window.WaitLine("ready ");
  ASSERT_FALSE(ready.empty()) << "no ready line";
  const std::string id = ready.substr(6);
  ASSERT_EQ(RunTool({"xdotool", "mousemove", std::to_string(mx), std::to_string(my)}, display), 0);
  ASSERT_FALSE(window.WaitLine("painted ").empty());
  const std::string grab = dir.Sub("live.png");
  ASSERT_EQ(RunTool({"import", "-window", id, grab}, display), 0);
  TBitmap live;
  ASSERT_TRUE(live.LoadFromFile(grab));
  ASSERT_EQ(live.Width(), 600);
  ASSERT_EQ(live.Height(), 400);

  // The crosshair's lines, the background beside them, the splitter, and
  // every pixel of the left column's text rows.
  struct Probe {
    int x, y;
  };
  std::vector<Probe> probes = {{mx, 300}, {mx, 50}, {500, my}, {250, my}, {500, 300}, {450, 250}, {201, 200}};
  for (int y = 0; y < 100; y += 3) {
    for (int x = 0; x < 200; x += 2) probes.push_back({x, y});
  }
  int differing = 0;
  for (const Probe& p : probes) {
    if (!NearColor(live.Pixel(p.x, p.y), want.Pixel(p.x, p.y))) {
      ADD_FAILURE() << "at " << p.x << "," << p.y << ": live " << std::hex << live.Pixel(p.x, p.y) << " headless "
                    << want.Pixel(p.x, p.y);
      if (++differing > 10) break;
    }
  }
  // The probes saw the crosshair, not just background.
  EXPECT_FALSE(NearColor(want.Pixel(mx, 300), want.Pixel(450, 250)));
}

}  // namespace
}  // namespace qa::cli
