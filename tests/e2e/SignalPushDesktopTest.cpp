// Pushed signals in the real program on a virtual X server, the quote test
// server pushing them in turn (--push-signals): the smart-recommendation
// pop-up comes up with the picture of the first pushed type, a pushed hint
// list opens its window ([AutoShow] FXTS, on by default), the market radar
// shows itself at its second data arrival. The pop-ups, the pushed result
// windows and the toast come up above the main window without taking the
// keyboard.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "core/SignalTypeSets.h"
#include "tests/e2e/DesktopTools.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

using e2e::kStepLimitMs;
using test::Child;

std::string PushFixture(const std::string& name) {
  std::ifstream in(std::string(QA_TEST_DATA_DIR) + "/images/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class SignalPushDesktopTest : public e2e::DesktopTest {
 protected:
  SignalPushDesktopTest() : DesktopTest("signal-push") {}

  std::string ActiveWindow() {
    const e2e::ToolRun r = Xdo({"getactivewindow"});
    std::string id = r.out;
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) id.pop_back();
    return id;
  }
  // Polls until `id` is the active window (a step's limit at most): a
  // pushed result window may take the keyboard as the desktop maps it, and
  // the program gives it back a moment later.
  bool WaitActive(const std::string& id) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStepLimitMs);
    while (std::chrono::steady_clock::now() < limit) {
      if (ActiveWindow() == id) return true;
    }
    return false;
  }
  // Whether some pixel of the window's middle part is neither black nor
  // the background: a picture is shown.
  static bool ShowsPicture(const TBitmap& b) {
    int lit = 0;
    for (int y = b.Height() / 4; y < b.Height() * 3 / 4; y += 2) {
      for (int x = b.Width() / 4; x < b.Width() * 3 / 4; x += 2) {
        if ((b.Pixel(x, y) & 0xFFFFFF) != 0) ++lit;
      }
    }
    return lit > 20;
  }
};

TEST_F(SignalPushDesktopTest, PushedSignalsPopUpAndTheMainWindowStaysActive) {
  DemoServer demo;
  ASSERT_NO_FATAL_FAILURE(StartDemoServer(demo, {"--push-signals", "1500"}));
  Child& server = *demo.process;
  const test::SyntheticQuotes& market = *demo.market;
  test::TempDir live;
  ASSERT_NO_FATAL_FAILURE(MakeProgramFolder(live, demo.tcp, demo.udp, &market,
                                            "DisplayLicense=0\nSCLD=1\n[ZNJG_XFC]\nVisible=1\nHintSound=0\n"
                                            "[AutoShow]\nHXMT=1\n"));
  const std::string picture_name(GetSignalName(57, false));
  live.Write("Voice/Images/" + picture_name + ".bmp", PushFixture("rgb24.bmp"));

  std::unique_ptr<Child> program;
  std::string main_id;
  ASSERT_NO_FATAL_FAILURE(StartLoggedIn(live, program, main_id));
  Activate(main_id);

  // The first push: a signal list of type 57; the pop-up shows its picture.
  ASSERT_FALSE(server.WaitLine("signal push 1: 1703 type 57", kStepLimitMs).empty())
      << "no signal push; the server said:\n" << server.ReadAll(2000);
  const std::string popup_id = WaitWindow("智能荐股");
  ASSERT_FALSE(popup_id.empty()) << "no smart-recommendation pop-up";
  TBitmap shot;
  EXPECT_TRUE(PollScreen(popup_id, "popup", &ShowsPicture, shot)) << "the pop-up shows no picture";
  EXPECT_EQ(ActiveWindow(), main_id) << "the pop-up took the focus";

  // The hint list 'C' opens the risk tips by default.
  ASSERT_FALSE(server.WaitLine("signal push 4: 1689 C", kStepLimitMs).empty());
  const std::string tips_id = WaitWindow("风险提示");
  ASSERT_FALSE(tips_id.empty()) << "the pushed hint list opened no window";
  EXPECT_TRUE(WaitActive(main_id)) << "the pushed window kept the focus";

  // The market radar: its subscription's answer was the first arrival, so
  // the first pushed radar data shows it beside the main window.
  ASSERT_FALSE(server.WaitLine("signal push 7: radar", kStepLimitMs).empty());
  const std::string radar_id = WaitWindow("市场雷达");
  ASSERT_FALSE(radar_id.empty()) << "the radar did not show";
  EXPECT_TRUE(PollScreen(radar_id, "radar", &ShowsPicture, shot));
  EXPECT_EQ(ActiveWindow(), main_id) << "the radar took the focus";

  // The pushed stock message: the toast at the corner.
  ASSERT_FALSE(server.WaitLine("signal push 9: stock message", kStepLimitMs).empty());
  EXPECT_FALSE(WaitWindow("最新信息").empty()) << "no message toast";
  EXPECT_TRUE(WaitActive(main_id)) << "the toast kept the focus";
  TBitmap screen;
  (void)Shot("root", "screen", screen);
  ExpectNoBox();
}

}  // namespace
}  // namespace qa
