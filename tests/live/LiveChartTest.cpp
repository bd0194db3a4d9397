// The live chart window under a virtual X server: the window's pixels match
// the headless render of the same form at computed points, and the desktop's
// mouse and keys drive it. Needs Xvfb, xdotool and ImageMagick's import;
// skipped where they are missing. Waits only on the lines the programs
// print, each with a time-out.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/gfx/Image.h"
#include "tests/live/LiveTools.h"
#include "tests/support/MarketScript.h"
#include "tests/support/QuoteLoginScript.h"
#include "tests/support/QuoteTestServer.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"

namespace qa::cli {
namespace {

using test::Child;
using test::OnPath;
using test::RunTool;
using test::VirtualDisplay;

struct Rgb {
  int r, g, b;
};
Rgb At(const TBitmap& b, int x, int y) {
  TColor c = b.Pixel(x, y);
  return {static_cast<int>(c & 0xff), static_cast<int>((c >> 8) & 0xff), static_cast<int>((c >> 16) & 0xff)};
}
bool Near(Rgb a, Rgb b) { return std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8; }
bool Rising(Rgb c) { return c.r > 150 && c.g < 100 && c.b < 100; }
bool Falling(Rgb c) { return c.g > 150 && c.r < 100 && c.b < 100; }

class LiveChartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool", "import"}) {
      if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    ASSERT_TRUE(server_.Start());
    for (const TSampleStock& s : market_.Stocks()) {
      if (!market_.IsIndex(s.code)) {
        code_text_ = s.code_text;
        break;
      }
    }
    dir_.Write("QaStock.ini", TestServerSettings(server_.tcp_port()));
  }
  void TearDown() override { server_.Stop(); }

  test::SyntheticQuotes::Options Market() {
    test::SyntheticQuotes::Options o;
    o.stock_count = 10;
    o.day_count = 300;
    return o;
  }

  test::TempDir dir_{true};
  test::QuoteTestServer server_;
  test::QuoteLoginScript login_{server_};
  test::SyntheticQuotes market_{Market()};
  test::MarketScript script_{server_, market_};
  std::string code_text_;
  std::set<std::pair<int, int>> used_;
};

TEST_F(LiveChartTest, WindowMatchesTheHeadlessRenderAndFollowsMouseAndKeys) {
  const int mx = 400, my = 150;
  // The headless renders: without the mouse, and with it at the probe point.
  const std::string plain_png = dir_.Sub("plain.png"), mouse_png = dir_.Sub("mouse.png");
  const std::vector<std::string> common = {"--home", dir_.path(), "window", "chart", code_text_, "--size", "800x600"};
  auto headless = [&](std::vector<std::string> extra) {
    std::vector<std::string> a = common;
    a.insert(a.end(), extra.begin(), extra.end());
    return RunArgs(a);
  };
  CliRun r = headless({"--headless-png", plain_png});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  r = headless({"--headless-png", mouse_png, "--mouse", std::to_string(mx) + "," + std::to_string(my)});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  TBitmap plain, want;
  ASSERT_TRUE(plain.LoadFromFile(plain_png));
  ASSERT_TRUE(want.LoadFromFile(mouse_png));

  // Probes in the candle chart's plot, away from titles and axis texts:
  // candle bodies of both colours, a wick (one pixel wide), the background,
  // and the crosshair's lines (where the mouse changed the picture).
  struct Probe {
    int x, y;
    const char* what;
  };
  std::vector<Probe> probes;
  int rising = 0, falling = 0, wick = 0, background = 0;
  std::map<int, int> col_changes, row_changes;
  for (int y = 40; y < 280; ++y) {
    for (int x = 80; x < 750; ++x) {
      Rgb c = At(want, x, y);
      if (!Near(c, At(plain, x, y))) {
        ++col_changes[x];
        ++row_changes[y];
        continue;
      }
      auto same = [&](int dx, int dy) {
        Rgb n = At(want, x + dx, y + dy);
        return Rising(c) ? Rising(n) : Falling(c) && Falling(n);
      };
      const int bucket = x / 60;  // probes spread over the chart
      if ((Rising(c) || Falling(c)) && same(-1, 0) && same(1, 0)) {
        int& n = Rising(c) ? rising : falling;
        if (n < 6 && used_.insert({bucket, Rising(c) ? 1 : 2}).second) {
          probes.push_back({x, y, Rising(c) ? "rising body" : "falling body"});
          ++n;
        }
      } else if ((Rising(c) || Falling(c)) && !same(-1, 0) && !same(1, 0) && same(0, -1) && same(0, 1) && wick < 4 &&
                 used_.insert({bucket, 3}).second) {
        probes.push_back({x, y, "wick"});
        ++wick;
      } else if (c.r + c.g + c.b == 0 && background < 4 && x % 97 == 0 && y % 37 == 0) {
        probes.push_back({x, y, "background"});
        ++background;
      }
    }
  }
  auto most = [](const std::map<int, int>& m) {
    return std::max_element(m.begin(), m.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
  };
  ASSERT_FALSE(col_changes.empty()) << "the mouse drew no crosshair headless";
  const int cross_x = most(col_changes), cross_y = most(row_changes);
  for (int i = 0; i < 4; ++i) {
    probes.push_back({cross_x, 60 + 50 * i, "crosshair vertical"});
    probes.push_back({120 + 150 * i, cross_y, "crosshair horizontal"});
  }
  ASSERT_GT(rising, 0);
  ASSERT_GT(falling, 0);
  ASSERT_GT(wick, 0);

  // The live window on a virtual display of its own.
  VirtualDisplay xvfb("1024x768x24");
  const std::string display = xvfb.Name();
  ASSERT_FALSE(display.empty()) << "Xvfb did not start";
  Child window({QA_CLI_PATH, "--home", dir_.path(), "window", "chart", code_text_, "--size", "800x600", "--ready"},
               {{"DISPLAY", display}, {"NO_AT_BRIDGE", "1"}, {"ASAN_OPTIONS", "detect_leaks=0"}});
  ASSERT_TRUE(window.Started());
  const std::string ready = window.WaitLine("ready ");
  ASSERT_FALSE(ready.empty()) << "no ready line";
  const std::string id = ready.substr(6);
  ASSERT_EQ(RunTool({"xdotool", "mousemove", std::to_string(mx), std::to_string(my)}, display), 0);
  ASSERT_FALSE(window.WaitLine("painted ").empty());
  const std::string grab1 = dir_.Sub("live1.png"), grab2 = dir_.Sub("live2.png");
  ASSERT_EQ(RunTool({"import", "-window", id, grab1}, display), 0);
  TBitmap live;
  ASSERT_TRUE(live.LoadFromFile(grab1));
  ASSERT_EQ(live.Width(), 800);
  ASSERT_EQ(live.Height(), 600);
  for (const Probe& p : probes) {
    Rgb a = At(live, p.x, p.y), b = At(want, p.x, p.y);
    EXPECT_TRUE(Near(a, b)) << p.what << " at " << p.x << "," << p.y << ": live " << a.r << "," << a.g << "," << a.b
                            << " headless " << b.r << "," << b.g << "," << b.b;
  }

  // Right moves the cursor bar, and the crosshair with it, to the right.
  ASSERT_EQ(RunTool({"xdotool", "key", "Right"}, display), 0);
  ASSERT_FALSE(window.WaitLine("painted ").empty());
  ASSERT_EQ(RunTool({"import", "-window", id, grab2}, display), 0);
  TBitmap moved;
  ASSERT_TRUE(moved.LoadFromFile(grab2));
  std::map<int, int> moved_cols;
  for (int y = 40; y < 280; ++y) {
    for (int x = 80; x < 750; ++x) {
      if (!Near(At(moved, x, y), At(live, x, y))) ++moved_cols[x];
    }
  }
  ASSERT_FALSE(moved_cols.empty()) << "Right changed nothing";
  int new_x = -1;
  for (auto [x, n] : moved_cols) {
    if (x > cross_x + 1 && n > 100) new_x = x;
  }
  EXPECT_GT(new_x, cross_x) << "the crosshair did not move right";
  EXPECT_LT(new_x, cross_x + 40) << "the crosshair moved more than one bar";
}

}  // namespace
}  // namespace qa::cli

namespace qa::cli {
namespace {

// A message box shown live is answered from the desktop's keyboard, while a
// worker's Synchronize is served by its modal loop.
TEST(LiveMessageBoxTest, ReturnAnswersOkWhileSynchronizeRuns) {
  for (const char* tool : {"Xvfb", "xdotool"}) {
    if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  VirtualDisplay xvfb("800x600x24");
  const std::string display = xvfb.Name();
  ASSERT_FALSE(display.empty()) << "Xvfb did not start";
  test::TempDir home;  // the program log goes there
  Child box({QA_CLI_PATH, "--home", home.path(), "window", "message", "继续吗? Go on?", "--ready"},
            {{"DISPLAY", display}, {"NO_AT_BRIDGE", "1"}, {"ASAN_OPTIONS", "detect_leaks=0"}});
  ASSERT_TRUE(box.Started());
  const std::string ready = box.WaitLine("ready ");
  ASSERT_FALSE(ready.empty());
  // The worker's call ran on the GUI thread while the box waits.
  ASSERT_FALSE(box.WaitLine("synchronized").empty());
  // Keys go to the window under the pointer (no window manager).
  ASSERT_EQ(RunTool({"xdotool", "mousemove", "--window", ready.substr(6), "10", "10", "key", "Return"}, display), 0);
  EXPECT_EQ(box.WaitLine("result "), "result 1");
}

}  // namespace
}  // namespace qa::cli
