// `qa-cli window main` against the quote test server on loopback: the main
// window logs in with the stored account, shows the chart of --code, is
// rendered into a PNG and closed; the printed state and the picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/Image.h"
#include "tests/support/DumpLines.h"
#include "tests/support/QuoteLoginScript.h"
#include "tests/support/QuoteTestServer.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"
#include "tools/qa-cli/Cli.h"

namespace qa::cli {
namespace {

class QaCliWindowMainTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.Start()); }
  void TearDown() override { server_.Stop(); }

  test::TempDir dir_{true};
  test::QuoteTestServer server_;
  test::QuoteLoginScript script_{server_};
};

TEST_F(QaCliWindowMainTest, LogsInShowsTheChartAndRendersTheWindow) {
  dir_.Write("QaStock.ini", "[Server]\nServerName=Test\nUserID=user\nPassword=secret\nUdpPort=" +
                                std::to_string(server_.udp_port()) + "\n[Servers]\nServer0=Test\nIP0=127.0.0.1\nPort0=" +
                                std::to_string(server_.tcp_port()) + "\n");
  const std::string png = dir_.Sub("main.png");
  const CliRun r = RunArgs({"--home", dir_.path(), "window", "main", "--code", "600000", "--png", png, "--dump"});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  auto has = [&](const std::string& line) {
    for (const auto& l : lines) {
      if (l == line) return true;
    }
    return false;
  };
  EXPECT_TRUE(has("caption 澜岳丰盈大趋势炒股软件 V1.0 2026 (当前主站：Test)")) << r.out;
  EXPECT_TRUE(has("status 登录成功")) << r.out;
  EXPECT_TRUE(has("panel 1 登录成功")) << r.out;
  // Logged in, the program is in the real-time state: a chart opens as the
  // minute chart.
  EXPECT_TRUE(has("mode 6 分时图")) << r.out;
  EXPECT_TRUE(has("code 600000")) << r.out;
  EXPECT_TRUE(has("period 0")) << r.out;
  EXPECT_TRUE(has("png " + png)) << r.out;
  EXPECT_NE(r.out.find("form \"连接服务器\""), std::string::npos) << r.out;  // the login dialog, answered
  EXPECT_NE(r.out.find("StatusBar1"), std::string::npos);  // --dump: the control tree
  EXPECT_NE(r.out.find("menu 系统"), std::string::npos);    // and the menus
  EXPECT_EQ(r.out.find("secret"), std::string::npos);     // the password is never printed
  EXPECT_EQ(script_.logins(), 1);

  // --dump: every text of the window's paint, top to bottom, left to right;
  // the status bar's login text near the bottom, and texts the chart drew
  // into its own picture inside the view's place.
  const std::vector<test::DumpText> texts = test::ParseTexts(r.out);
  test::DumpRect view{-1, -1, -1, -1};
  (void)test::PlaceOf(lines, "view", view);
  ASSERT_GT(texts.size(), 20u) << r.out;
  for (size_t i = 1; i < texts.size(); ++i) {
    EXPECT_TRUE(texts[i - 1].top < texts[i].top ||
                (texts[i - 1].top == texts[i].top && texts[i - 1].left <= texts[i].left))
        << texts[i].text;
  }
  bool status_text = false;
  int in_view = 0;
  for (const test::DumpText& t : texts) {
    status_text = status_text || (t.text == "登录成功" && t.top > 600);
    in_view += t.left >= view.left && t.left < view.right && t.top >= view.top && t.top < view.bottom;
  }
  EXPECT_TRUE(status_text) << r.out;
  ASSERT_GE(view.right, 0) << "no view place";
  EXPECT_GT(in_view, 5) << r.out;

  // Probes: the status area at the bottom is drawn in the face colour, the
  // display area above it is black.
  TBitmap picture;
  ASSERT_TRUE(picture.LoadFromFile(png));
  ASSERT_GE(picture.Width(), 900);
  ASSERT_GE(picture.Height(), 700);
  const TColor status = picture.Pixel(2, picture.Height() - 3);
  EXPECT_NE(status, kColorBlack);
  // (below the cool bar, which covers the top part while it is shown)
  const TColor display = picture.Pixel(picture.Width() / 2, picture.Height() * 3 / 4);
  EXPECT_NE(display, status);
  // The minute view's real-time side column draws its labels in the right
  // fifth of the display area (black without the side panels).
  int lit = 0;
  for (int y = 60; y < picture.Height() - 60; ++y) {
    for (int x = picture.Width() * 4 / 5; x < picture.Width(); ++x) lit += picture.Pixel(x, y) != kColorBlack;
  }
  EXPECT_GT(lit, 200);
}

// The window reads the program's start-up settings: the disclaimer of the
// first tool-bar tick shows only while [Setting] "DisplayLicense" asks it.
TEST_F(QaCliWindowMainTest, DisclaimerFollowsTheStartUpSetting) {
  for (const std::string setting : {"", "[Setting]\nDisplayLicense=0\n"}) {
    SCOPED_TRACE(setting);
    dir_.Write("QaStock.ini", "[Server]\nServerName=Test\nUserID=user\nPassword=secret\nUdpPort=" +
                                  std::to_string(server_.udp_port()) + "\n[Servers]\nServer0=Test\nIP0=127.0.0.1\nPort0=" +
                                  std::to_string(server_.tcp_port()) + "\n" + setting);
    const CliRun r = RunArgs({"--home", dir_.path(), "window", "main", "--png", dir_.Sub("main.png")});
    const bool shown = r.out.find("form \"澜岳公司免责声明\"") != std::string::npos;
    EXPECT_EQ(shown, setting.empty()) << r.out;
  }
}

// A typed command and keys after the login, in order, each followed by the state.
TEST_F(QaCliWindowMainTest, TypedCodeAndKeysRunInOrder) {
  dir_.Write("QaStock.ini", "[Server]\nServerName=Test\nUserID=user\nPassword=secret\nUdpPort=" +
                                std::to_string(server_.udp_port()) + "\n[Servers]\nServer0=Test\nIP0=127.0.0.1\nPort0=" +
                                std::to_string(server_.tcp_port()) + "\n");
  const std::string png = dir_.Sub("keys.png");
  const CliRun r = RunArgs({"--home", dir_.path(), "window", "main", "--type", "03", "--keys", "Enter,F5,F8,Alt+3",
                            "--type", "6", "--png", png});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  std::vector<std::string> steps;
  for (const std::string& l : Lines(r.out)) {
    if (l.rfind("step ", 0) == 0) steps.push_back(l);
  }
  const std::vector<std::string> want = {
      "step key Enter: mode 6 period 0 code 490001 box \"\"",
      "step key F5: mode 0 period 0 code 490001 box \"\"",
      "step key F8: mode 0 period 1 code 490001 box \"\"",
      "step key Alt+3: mode 0 period 1 code 490001 box \"\"",
      "step type 6: mode 0 period 1 code 490001 box \"6\"",  // typing goes on after a short cut
  };
  ASSERT_EQ(steps.size(), 6u) << r.out;
  // "03" lists the command 上证指数F3; Enter runs it.
  EXPECT_NE(steps[0].find("box \"03\""), std::string::npos) << steps[0];
  EXPECT_EQ(std::vector<std::string>(steps.begin() + 1, steps.end()), want);
  EXPECT_NE(r.out.find("png " + png), std::string::npos);
  const CliRun bad = RunArgs({"--home", dir_.path(), "window", "main", "--keys", "Enter,NoSuchKey", "--png", png});
  EXPECT_EQ(bad.status, kExitUsage);
}

TEST_F(QaCliWindowMainTest, MenuEntryOpensADialogDrawnOverTheWindow) {
  dir_.Write("QaStock.ini", "[Server]\nAutoConnect=0\n");
  const std::string png = dir_.Sub("menu.png");
  const CliRun r = RunArgs({"--home", dir_.path(), "window", "main", "--menu", "帮助(H)/投资理财安全警示", "--png", png});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  EXPECT_NE(r.out.find("menu 帮助(H)/投资理财安全警示"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("dialog FrmInfo_LCAQ \"投资理财安全警示\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("png " + png), std::string::npos) << r.out;
  TBitmap picture;
  ASSERT_TRUE(picture.LoadFromFile(png));
  // The dialog sits in the middle of the black display area.
  EXPECT_NE(picture.Pixel(picture.Width() / 2, picture.Height() / 2), kColorBlack);

  const CliRun missing = RunArgs({"--home", dir_.path(), "window", "main", "--menu", "帮助(H)/没有", "--png", png});
  EXPECT_EQ(missing.status, kExitFailure);
  EXPECT_NE(missing.err.find("no menu entry"), std::string::npos);
}

TEST_F(QaCliWindowMainTest, Usage) {
  const CliRun r = RunArgs({"--home", dir_.path(), "window", "main", "--code", "600000"});
  EXPECT_EQ(r.status, kExitUsage);
  EXPECT_NE(r.err.find("window main"), std::string::npos);
}

}  // namespace
}  // namespace qa::cli
