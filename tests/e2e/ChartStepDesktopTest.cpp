// QaStock.exe on the desktop (Xvfb with openbox) against the quote test
// server, stepping through a list from the charts as a user does: 股票类别 ›
// 全部股票, Enter (the minute chart after the login), Page Down, Page Down,
// Page Up, F5 (the K-line chart), Page Up, Page Down, Page Down, Page Up,
// then a wheel notch towards the user and one away over the chart. After
// each step the right-hand column (its title names the stock) is the
// headless picture of the same step (qa-cli window main in a folder of its
// own, same server) and no other step's stock; the headless run's step
// lines name the list's first three stocks in the order the Parts give.
// Then a click on the volume pane's switch button opens its menu under the
// button, as headless.
//
// Screenshots of a failed run stay in QA_E2E_SHOTS/steps (printed).
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/DesktopTools.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

using e2e::kStepLimitMs;
using e2e::ParsePlaces;
using e2e::Place;
using test::Child;

// Pixels of the rectangle (every one) that differ between two pictures.
int ChartStepMismatch(const TBitmap& a, const TBitmap& b, const Place& r) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) n += (a.Pixel(x, y) & 0xFFFFFF) != (b.Pixel(x, y) & 0xFFFFFF);
  }
  return n;
}

int ChartStepArea(const Place& r) { return (r.right - r.left) * (r.bottom - r.top); }

// "step KIND TEXT: mode M period P code C box ..." -> (M, C).
bool ChartStepLine(const std::string& line, std::string& mode, std::string& code) {
  if (line.rfind("step ", 0) != 0) return false;
  const size_t m = line.find(": mode ");
  const size_t c = line.find(" code ");
  if (m == std::string::npos || c == std::string::npos) return false;
  mode = line.substr(m + 7, line.find(' ', m + 7) - m - 7);
  code = line.substr(c + 6, line.find(' ', c + 6) - c - 6);
  return true;
}

class ChartStepDesktopTest : public e2e::DesktopTest {
 protected:
  ChartStepDesktopTest() : DesktopTest("steps") {}
};

TEST_F(ChartStepDesktopTest, PageKeysAndTheWheelStepAlongTheListInBothCharts) {
  if (!test::OnPath("openbox")) GTEST_SKIP() << "openbox is not installed";
  const auto started = std::chrono::steady_clock::now();
  auto mark = [&](const char* what) { Mark(started, what); };
  DemoServer demo;
  ASSERT_NO_FATAL_FAILURE(StartDemoServer(demo));
  test::TempDir live, reference;
  for (const test::TempDir* d : {&live, &reference}) {
    ASSERT_NO_FATAL_FAILURE(MakeProgramFolder(*d, demo.tcp, demo.udp, demo.market.get(), "DisplayLicense=0\n"));
  }
  std::unique_ptr<Child> program;
  std::string main_id;
  ASSERT_NO_FATAL_FAILURE(StartLoggedIn(live, program, main_id));
  ExpectNoBox();
  mark("logged in");

  // The headless run of the same steps at the window's size: a picture
  // after each, the step lines, and the places of the end state.
  const Place frame = Geometry(main_id);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  const std::vector<std::string> keys{"Enter", "PageDown", "PageDown", "PageUp", "F5",
                                      "PageUp", "PageDown", "PageDown", "PageUp"};
  std::string key_list;
  for (const std::string& k : keys) key_list += (key_list.empty() ? "" : ",") + k;
  // The wheel over the middle of the K-line chart's area.
  const std::string wheel_at = std::to_string(width / 3) + "," + std::to_string(height / 2);
  const std::vector<std::string> args{QA_CLI_PATH, "--home", reference.path(), "window", "main",
                                      "--size", std::to_string(width) + "x" + std::to_string(height),
                                      "--settle", "3500", "--menu-step", "股票类别/全部股票", "--keys", key_list,
                                      "--wheel", wheel_at + ":-120", "--wheel", wheel_at + ":120",
                                      "--step-png", shots_ + "/ref", "--dump", "--png", shots_ + "/ref-end.png"};
  auto run = std::async(std::launch::async, [args] {
    Child c(args, {{"QA_HEADLESS", "1"}, {"ASAN_OPTIONS", "detect_leaks=0"}});
    return c.ReadAll(kStepLimitMs * 3);
  });
  const std::string out = run.get();
  mark("reference made");
  std::vector<std::string> modes, codes;
  {
    std::istringstream lines(out);
    for (std::string line, mode, code; std::getline(lines, line);) {
      if (ChartStepLine(line, mode, code)) {
        modes.push_back(mode);
        codes.push_back(code);
      }
    }
  }
  // The menu step, the nine keys, the two wheel notches.
  ASSERT_EQ(codes.size(), 12u) << out;
  // Enter shows the list's first stock A, then B, C, B; F5 keeps B; A, B,
  // C, B; the wheel C, then B.
  const std::string a = codes[1], b = codes[2], c = codes[3];
  ASSERT_TRUE(a != b && b != c && a != c) << out;
  const std::vector<std::string> want{a, b, c, b, b, a, b, c, b, c, b};
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(codes[i + 1], want[i]) << "step " << i + 2 << '\n' << out;
  EXPECT_EQ(modes[1], "6") << "Enter after the login shows the minute chart";
  EXPECT_EQ(modes[5], "0") << "F5 shows the K-line chart";
  const auto places = ParsePlaces(out);
  ASSERT_EQ(places.count("menu/股票类别/全部股票"), 1u) << out;
  ASSERT_EQ(places.count("side"), 1u) << out;
  // The right-hand column (its title names the stock; its quotes are the
  // stock's).
  const Place side = places.at("side");
  std::vector<TBitmap> refs(12);
  for (size_t i = 1; i < 12; ++i) {
    ASSERT_TRUE(refs[i].LoadFromFile(shots_ + "/ref-" + std::to_string(i + 1) + ".png")) << out;
  }
  // The K-line (index 5) and minute (index 1) references of A, B and C.
  std::map<std::string, const TBitmap*> kline_ref{{b, &refs[5]}, {a, &refs[6]}, {c, &refs[8]}};
  std::map<std::string, const TBitmap*> minute_ref{{a, &refs[1]}, {b, &refs[2]}, {c, &refs[3]}};

  // The screen after step i: its right-hand column is the headless one of
  // that step (a tenth of it may differ: the trade list's times) and nearer
  // to it than to the column of either other stock.
  auto check = [&](size_t i, const char* what) {
    const std::map<std::string, const TBitmap*>& by_code = modes[i] == "0" ? kline_ref : minute_ref;
    auto fits = [&](const TBitmap& shot) {
      const int own = ChartStepMismatch(shot, refs[i], side);
      if (own * 10 > ChartStepArea(side)) return false;
      for (const auto& [code, ref] : by_code) {
        if (code != codes[i] && ChartStepMismatch(shot, *ref, side) <= own) return false;
      }
      return true;
    };
    TBitmap screen;
    EXPECT_TRUE(PollScreen(main_id, what, fits, screen))
        << what << ": the column is not the headless one of " << codes[i] << " ("
        << ChartStepMismatch(screen, refs[i], side) << " of " << ChartStepArea(side) << " pixels differ)";
  };

  ASSERT_NO_FATAL_FAILURE(OpenMenuEntry(main_id, places, "menu/股票类别/全部股票"));
  const char* names[] = {"Return", "Page_Down", "Page_Down", "Page_Up", "F5",
                         "Page_Up", "Page_Down", "Page_Down", "Page_Up"};
  for (size_t k = 0; k < keys.size(); ++k) {
    ASSERT_NO_FATAL_FAILURE(Keys(main_id, {names[k]}));
    check(k + 1, keys[k].c_str());
  }
  mark("keys");
  // One notch towards the user (button 5), then one away (button 4): the
  // second comes after the screen showed the first, long after 150 ms.
  const int wx = width / 3, wy = height / 2;
  ASSERT_EQ(Xdo({"mousemove", "--window", main_id, std::to_string(wx), std::to_string(wy), "click", "5"}).status, 0);
  check(10, "wheel towards the user");
  ASSERT_EQ(Xdo({"mousemove", "--window", main_id, std::to_string(wx), std::to_string(wy), "click", "4"}).status, 0);
  check(11, "wheel away");
  mark("wheel");

  // The volume pane's switch button: a click opens its menu under the
  // button (the screen there changes), Escape closes it.
  std::string switch_place;
  for (const auto& [what, r] : places) {
    if (what.size() > 7 && what.compare(what.size() - 7, 7, "/switch") == 0) switch_place = what;
  }
  ASSERT_FALSE(switch_place.empty()) << "the volume pane drew no switch button\n" << out;
  const Place button = places.at(switch_place);
  const Place below{frame.left + button.left, frame.top + button.bottom + 2, frame.left + button.right,
                    frame.top + button.bottom + 40};
  TBitmap before, opened;
  ASSERT_TRUE(Shot("root", "before-switch", before));
  ASSERT_NO_FATAL_FAILURE(ClickPlace(main_id, places, switch_place));
  EXPECT_TRUE(PollScreen("root", "switch-menu", [&](const TBitmap& shot) {
    return ChartStepMismatch(shot, before, below) * 2 > ChartStepArea(below);
  }, opened)) << "no menu under the switch button";
  ASSERT_EQ(Xdo({"key", "Escape"}).status, 0);
  mark("switch");
}

}  // namespace
}  // namespace qa
