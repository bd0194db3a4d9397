// QaStock.exe end to end on a virtual X server, as a user meets it: the
// disclaimer, the login dialog, a typed code and Enter (the minute chart),
// F5 (the K-line view), the period bar's "周线", the system settings' K-line
// colour page, and the exit through 系统 › 退出系统 with "继续退出".
//
// The quote test server serves a synthetic market on a free loopback port;
// Xvfb takes a free display number; xdotool finds windows by title, clicks
// and types; ImageMagick's import takes the screenshots. Where to click and
// what to expect come from headless renders of the same states by qa-cli
// (its "place" lines and PNGs), never from fixed coordinates. Every wait
// polls the window list, the screen or the process with a time limit.
// Screenshots of a failed run stay in QA_E2E_SHOTS/desktop (printed).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/SampleStockList.h"
#include "tests/e2e/DesktopTools.h"
#include "platform/Clock.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

using e2e::Agreement;
using e2e::kStepLimitMs;
using e2e::ParsePlaces;
using e2e::Place;
using e2e::SameColor;
using test::Child;

// The stock typed into the code box: always in the server's list.
constexpr const char* kCode = "600000";

// The columns of a rectangle that hold a pixel of either colour, counted as
// runs of neighbouring columns: one run per candle.
int CandleRuns(const TBitmap& b, const Place& r, TColor up, TColor down) {
  int runs = 0;
  bool in_run = false;
  for (int x = std::max(r.left, 0); x < std::min(r.right, b.Width()); ++x) {
    bool hit = false;
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, b.Height()) && !hit; ++y) {
      const TColor c = b.Pixel(x, y) & 0xFFFFFF;
      hit = c == up || c == down;
    }
    if (hit && !in_run) ++runs;
    in_run = hit;
  }
  return runs;
}

// Points of a rectangle whose colour is `color` in the picture, at most n,
// spread over the rectangle.
std::vector<TPoint> PointsOf(const TBitmap& b, const Place& r, TColor color, size_t n) {
  std::vector<TPoint> all;
  for (int y = std::max(r.top, 0); y < std::min(r.bottom, b.Height()); ++y) {
    for (int x = std::max(r.left, 0); x < std::min(r.right, b.Width()); ++x) {
      if ((b.Pixel(x, y) & 0xFFFFFF) == color) all.push_back({x, y});
    }
  }
  std::vector<TPoint> picked;
  for (size_t i = 0; i < n && !all.empty(); ++i) picked.push_back(all[i * all.size() / n]);
  return picked;
}

class QaStockDesktopTest : public e2e::DesktopTest {
 protected:
  QaStockDesktopTest() : DesktopTest("desktop") {}

  // A program folder on the server: the market's stock list, the account,
  // log-in at start, no download question at exit.
  void MakeFolder(const test::TempDir& dir, const test::SyntheticQuotes& market, const std::string& tcp,
                  const std::string& udp) {
    MakeProgramFolder(dir, tcp, udp, &market, "");
  }

};

TEST_F(QaStockDesktopTest, UserLogsInChartsAStockSetsColoursAndExits) {
  const auto started = std::chrono::steady_clock::now();
  auto mark = [&](const char* what) { Mark(started, what); };
  // The quote test server with the synthetic market, on free loopback ports.
  DemoServer demo;
  ASSERT_NO_FATAL_FAILURE(StartDemoServer(demo));
  Child& server = *demo.process;
  const std::string& tcp = demo.tcp;
  const std::string& udp = demo.udp;
  const test::SyntheticQuotes& market = *demo.market;

  // One folder for the real program, one for each headless reference.
  test::TempDir live, reference, license_ref, settings_ref, exit_ref;
  for (const test::TempDir* d : {&live, &reference, &license_ref, &settings_ref, &exit_ref}) {
    ASSERT_NO_FATAL_FAILURE(MakeFolder(*d, market, tcp, udp));
  }
  const std::map<std::string, std::string> headless{{"QA_HEADLESS", "1"}, {"ASAN_OPTIONS", "detect_leaks=0"}};
  auto cli = [&](const test::TempDir& home, std::vector<std::string> args) {
    args.insert(args.begin(), {QA_CLI_PATH, "--home", home.path()});
    return std::make_unique<Child>(args, headless);
  };
  // The stock's day bars as local history in both folders, so the K-line
  // views draw the same bars whenever the server's answer comes.
  {
    auto live_bars = cli(live, {"bars", kCode, "1", "300"});
    auto reference_bars = cli(reference, {"bars", kCode, "1", "300"});
    ASSERT_NE(live_bars->ReadAll(kStepLimitMs).find("bars " + std::string(kCode)), std::string::npos);
    ASSERT_NE(reference_bars->ReadAll(kStepLimitMs).find("bars " + std::string(kCode)), std::string::npos);
  }
  // The dialogs' headless pictures and places, made while the program starts.
  const std::string settings_png = shots_ + "/ref-settings.png";
  auto license_run = cli(license_ref, {"form", "TLicenseFrm", "--dump"});
  auto settings_run = cli(settings_ref, {"form", "TSysSettingFrm", "--arg", "1", "--dump", "--png", settings_png});
  auto exit_run = cli(exit_ref, {"form", "TfrmQaAdClose", "--dump"});

  ASSERT_TRUE(StartDisplay(false)) << "Xvfb did not start";
  Child program({QA_STOCK_PATH}, QaStockEnv(live.path()));
  ASSERT_TRUE(program.Started());

  const auto license = ParsePlaces(license_run->ReadAll(kStepLimitMs));
  const auto settings = ParsePlaces(settings_run->ReadAll(kStepLimitMs));
  const auto exit_places = ParsePlaces(exit_run->ReadAll(kStepLimitMs));

  mark("started");
  // The disclaimer (the first timer tick) closes with "关闭".
  const std::string license_id = WaitWindow("澜岳公司免责声明");
  ASSERT_FALSE(license_id.empty()) << "no disclaimer";
  ASSERT_NO_FATAL_FAILURE(ClickPlace(license_id, license, "caption/关闭"));
  ASSERT_TRUE(WaitWindowGone("澜岳公司免责声明"));

  mark("disclaimer closed");
  // The login dialog: Enter presses its default button "连　　接".
  const std::string login_id = WaitWindow("连接服务器");
  ASSERT_FALSE(login_id.empty()) << "no login dialog";
  ASSERT_NO_FATAL_FAILURE(Keys(login_id, {"Return"}));
  const std::string main_id = WaitWindow("当前主站：");
  if (main_id.empty()) {
    TBitmap desktop;
    (void)Shot("root", "no-login", desktop);
  }
  ASSERT_FALSE(main_id.empty()) << "the caption never named the server; the program log:\n" << live.Read("QaStock.log");
  EXPECT_FALSE(WindowShown("登录失败"));
  server.ReadAll(0);
  mark("logged in");
  ExpectNoBox();
  // The headless reference of the same states, at the window's size.
  const Place frame = Geometry(main_id);
  TBitmap minute_ref, kline_ref, settings_ref_png;
  std::map<std::string, Place> main_places;
  {
    auto ref = cli(reference, {"window", "main", "--size",
                               std::to_string(frame.right - frame.left) + "x" + std::to_string(frame.bottom - frame.top),
                               "--type", kCode, "--keys", "Enter,F5", "--settle", "3000", "--step-png",
                               shots_ + "/ref", "--dump", "--png", shots_ + "/ref-kline.png"});
    const std::string out = ref->ReadAll(60000);
    main_places = ParsePlaces(out);
    ASSERT_TRUE(minute_ref.LoadFromFile(shots_ + "/ref-2.png")) << out;
    ASSERT_TRUE(kline_ref.LoadFromFile(shots_ + "/ref-3.png")) << out;
  }
  ASSERT_TRUE(settings_ref_png.LoadFromFile(settings_png));
  ASSERT_EQ(main_places.count("chart"), 1u);
  const Place chart = main_places["chart"];
  // The stored K-line colours, as the settings page shows them.
  auto panel_color = [&](const std::string& name) {
    const Place p = settings.at("control/" + name);
    return settings_ref_png.Pixel(p.left + 4, p.top + 4) & 0xFFFFFF;
  };
  ASSERT_EQ(settings.count("control/pnlUpKlineColor"), 1u);
  const TColor up = panel_color("pnlUpKlineColor"), down = panel_color("pnlDownKlineColor");

  mark("headless references made");
  // A code and Enter: the minute chart, as headless.
  ExpectNoBox();
  ASSERT_NO_FATAL_FAILURE(Type(main_id, kCode));
  ASSERT_NO_FATAL_FAILURE(Keys(main_id, {"Return"}));
  TBitmap screen;
  EXPECT_TRUE(PollScreen(main_id, "minute", [&](const TBitmap& b) { return Agreement(b, minute_ref, chart) > 0.9; },
                         screen))
      << "the minute chart differs from its headless picture: " << Agreement(screen, minute_ref, chart);

  mark("minute chart");
  // F5: the K-line view; rising and falling candles where headless has them.
  const std::vector<TPoint> up_points = PointsOf(kline_ref, chart, up, 20);
  const std::vector<TPoint> down_points = PointsOf(kline_ref, chart, down, 20);
  ASSERT_FALSE(up_points.empty() || down_points.empty()) << "no candles in the headless K-line view";
  ASSERT_NO_FATAL_FAILURE(Keys(main_id, {"F5"}));
  auto share = [](const TBitmap& b, const std::vector<TPoint>& points, TColor color) {
    int hits = 0;
    for (const TPoint& p : points) hits += SameColor(b.Pixel(p.x, p.y), color) ? 1 : 0;
    return static_cast<double>(hits) / static_cast<double>(points.size());
  };
  EXPECT_TRUE(PollScreen(main_id, "kline",
                         [&](const TBitmap& b) { return share(b, up_points, up) >= 0.8 && share(b, down_points, down) >= 0.8; },
                         screen))
      << "rising " << share(screen, up_points, up) << ", falling " << share(screen, down_points, down);
  const int day_runs = CandleRuns(screen, chart, up, down);

  mark("K-line view");
  // "周线" on the period bar: fewer candle columns.
  ASSERT_NO_FATAL_FAILURE(ClickPlace(main_id, main_places, "period/周线"));
  int week_runs = 0;
  EXPECT_TRUE(PollScreen(main_id, "week",
                         [&](const TBitmap& b) {
                           week_runs = CandleRuns(b, chart, up, down);
                           return week_runs > 0 && week_runs < day_runs;
                         },
                         screen))
      << "day candles " << day_runs << ", week candles " << week_runs;

  mark("week view");


  // 系统 › 系统设置: the K-line colour page shows the stored rising colour.
  ASSERT_NO_FATAL_FAILURE(OpenMenuEntry(main_id, main_places, "menu/系统/系统设置"));
  const std::string settings_id = WaitWindow("系统设置");
  ASSERT_FALSE(settings_id.empty()) << "no settings dialog";
  ASSERT_NO_FATAL_FAILURE(ClickPlace(settings_id, settings, "node/K线图颜色设置"));
  const Place up_panel = settings.at("control/pnlUpKlineColor");
  EXPECT_TRUE(PollScreen(settings_id, "settings",
                         [&](const TBitmap& b) { return SameColor(b.Pixel(up_panel.left + 4, up_panel.top + 4), up); },
                         screen));
  ASSERT_NO_FATAL_FAILURE(ClickPlace(settings_id, settings, "caption/取消"));
  EXPECT_TRUE(WaitWindowGone("系统设置"));

  mark("settings dialog");
  // 系统 › 退出系统, "继续退出"; "否" to the download question if it comes.
  ASSERT_NO_FATAL_FAILURE(OpenMenuEntry(main_id, main_places, "menu/系统/退出系统"));
  const std::string exit_id = WaitWindow("提示");
  ASSERT_FALSE(exit_id.empty()) << "no exit confirmation";
  ASSERT_NO_FATAL_FAILURE(ClickPlace(exit_id, exit_places, "caption/继续退出"));
  int status = -1;
  for (int tries = 0; tries < 3 && status < 0; ++tries) {
    status = program.Wait(10000);
    if (status < 0 && WindowShown("提示")) {
      const std::string question = Xdo({"search", "--onlyvisible", "--name", "提示"}).out;
      ASSERT_NO_FATAL_FAILURE(Keys(question.substr(0, question.find('\n')), {"n"}));
    }
  }
  mark("exited");
  EXPECT_EQ(status, 0);
  const std::string log = live.Read("QaStock.log");
  const size_t last = log.find_last_not_of("\r\n");
  const size_t line_start = log.rfind('\n', last == std::string::npos ? 0 : last);
  EXPECT_NE(log.substr(line_start == std::string::npos ? 0 : line_start).find("程序正常关闭."), std::string::npos)
      << log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
  std::printf("end-to-end run: %lld ms\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - started)
                                         .count()));
}

}  // namespace
}  // namespace qa
