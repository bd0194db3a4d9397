// QaStock.exe under a virtual X server: it opens its main window, logs in to
// the quote test server on loopback with the stored account, and shows the
// server in its caption; the status area at the bottom of the window shows
// on the screen. Needs Xvfb, xdotool and ImageMagick's import; skipped where
// they are missing. Waits only on printed lines, each with a time-out.
#include <gtest/gtest.h>

#include <string>

#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/Image.h"
#include "tests/live/LiveTools.h"
#include "tests/support/QuoteLoginScript.h"
#include "tests/support/QuoteTestServer.h"
#include "tests/support/SyntheticMarket.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

using test::Child;
using test::OnPath;
using test::RunTool;
using test::VirtualDisplay;

TEST(LiveMainWindowTest, QaStockOpensItsMainWindowAndLogsIn) {
  for (const char* tool : {"Xvfb", "xdotool", "import"}) {
    if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  test::QuoteTestServer server;
  test::QuoteLoginScript script(server);
  ASSERT_TRUE(server.Start());
  test::TempDir dir(false);
  // The disclaimer is off ("DisplayLicense"), so the login dialog is the
  // first window that waits.
  dir.Write("QaStock.ini",
            "[Setting]\nDisplayLicense=0\n[Server]\nServerName=Test\nUserID=user\nPassword=secret\nUdpPort=" +
                std::to_string(server.udp_port()) +
                "\n[Servers]\nServer0=Test\nIP0=127.0.0.1\nPort0=" + std::to_string(server.tcp_port()) + "\n");
  // A folder with a stock list, so no "data broken" box waits at start-up.
  ASSERT_FALSE(test::SyntheticMarket(50).WriteStockCodeFile(dir.path()).empty());

  VirtualDisplay xvfb("1280x900x24");
  const std::string display = xvfb.Name();
  ASSERT_FALSE(display.empty()) << "Xvfb did not start";
  {
    Child program(
        {QA_STOCK_PATH},
        {{"DISPLAY", display}, {"QA_HOME", dir.path()}, {"NO_AT_BRIDGE", "1"}, {"ASAN_OPTIONS", "detect_leaks=0"}});
    ASSERT_TRUE(program.Started());
    // The splash: borderless, 800 x 500, centred, painted while the local
    // data load (the start-up keeps the program busy then). It is waited
    // for until its picture is there (a limit on the grabs); it stays up
    // 4 s at least.
    const std::string splash_id = test::WaitWindowId("TStartFrm", display);
    ASSERT_FALSE(splash_id.empty()) << "no splash";
    {
      Child geometry({"xdotool", "getwindowgeometry", splash_id}, {{"DISPLAY", display}});
      EXPECT_NE(geometry.WaitLine("  Position: ").find("240,200"), std::string::npos);
      EXPECT_NE(geometry.WaitLine("  Geometry: ").find("800x500"), std::string::npos);
    }
    const std::string splash_png = dir.Sub("splash.png");
    TBitmap shown;
    auto black_points = [&shown] {
      int black = 0;
      for (int y = 10; y < shown.Height(); y += 40)
        for (int x = 10; x < shown.Width(); x += 40) black += (shown.Pixel(x, y) & 0xFFFFFF) == kColorBlack;
      return black;
    };
    for (int tries = 0; tries < 10; ++tries) {
      if (RunTool({"import", "-window", splash_id, splash_png}, display) != 0) break;
      if (shown.LoadFromFile(splash_png) && shown.Width() == 800 && black_points() == 0) break;
    }
    EXPECT_EQ(shown.Width(), 800);
    EXPECT_EQ(black_points(), 0) << "the splash is not painted";
    // After the splash the login dialog shows ("连接服务器"); a click on "连　　接".
    const std::string dialog_id = test::WaitWindowId("连接服务器", display);
    ASSERT_FALSE(dialog_id.empty()) << "no login dialog";
    ASSERT_EQ(RunTool({"xdotool", "mousemove", "--window", dialog_id, "429", "28", "click", "1"}, display), 0);
    // Logged in: the caption names the server.
    const std::string id = test::WaitWindowId("当前主站", display);
    ASSERT_FALSE(id.empty()) << "the main window never showed the server; logins " << script.logins();
    EXPECT_EQ(script.logins(), 1);
    const std::string grab = dir.Sub("live.png");
    // The window paints after the login's answer: grab until the status area
    // shows (each grab takes its own time; a limit on the tries).
    // The list's rows leave most of a column through the display area's
    // lower part black (the tool bars may fill the upper half; the grid's
    // scroll bar and the index strip lie below).
    TBitmap live;
    auto black_rows = [&live] {
      int black = 0;
      for (int y = live.Height() * 6 / 10; y < live.Height() * 85 / 100; ++y)
        black += (live.Pixel(live.Width() / 2, y) & 0xFFFFFF) == kColorBlack;
      return black;
    };
    for (int tries = 0; tries < 40; ++tries) {
      ASSERT_EQ(RunTool({"import", "-window", id, grab}, display), 0);
      ASSERT_TRUE(live.LoadFromFile(grab));
      if (live.Height() > 4 && live.Pixel(3, live.Height() - 4) != kColorBlack && black_rows() > live.Height() / 8)
        break;
    }
    ASSERT_GE(live.Width(), 900);
    ASSERT_GE(live.Height(), 700);
    // The status area (face colour) at the bottom, the black display area
    // above it.
    EXPECT_NE(live.Pixel(3, live.Height() - 4), kColorBlack);
    EXPECT_GT(black_rows(), live.Height() / 8);
  }
  server.Stop();
}

}  // namespace
}  // namespace qa
