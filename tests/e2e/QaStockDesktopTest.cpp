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
// Screenshots of a failed run stay in QA_E2E_SHOTS (printed).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/SampleStockList.h"
#include "platform/Clock.h"
#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/Image.h"
#include "tests/live/LiveTools.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

using test::Child;

// Each step's limit: generous, for a loaded 2-core machine running the
// sanitizer build's tests in parallel.
constexpr int kStepLimitMs = 60000;
// The stock typed into the code box: always in the server's list.
constexpr const char* kCode = "600000";

struct Place {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool Empty() const { return right <= left || bottom <= top; }
  int CenterX() const { return (left + right) / 2; }
  int CenterY() const { return (top + bottom) / 2; }
};

// The "place WHAT L T R B" lines of a qa-cli dump.
std::map<std::string, Place> ParsePlaces(const std::string& out) {
  std::map<std::string, Place> places;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("place ", 0) != 0) continue;
    // The name may hold blanks: the four numbers are the last fields.
    std::vector<std::string> fields;
    size_t end = line.size();
    for (int i = 0; i < 4 && end > 6; ++i) {
      const size_t blank = line.rfind(' ', end - 1);
      if (blank == std::string::npos || blank < 6) break;
      fields.push_back(line.substr(blank + 1, end - blank - 1));
      end = blank;
    }
    if (fields.size() != 4) continue;
    int v[4];
    bool numbers = true;
    for (int i = 0; i < 4; ++i) {
      char* stop = nullptr;
      v[i] = static_cast<int>(std::strtol(fields[static_cast<size_t>(3 - i)].c_str(), &stop, 10));
      numbers = numbers && stop != nullptr && *stop == '\0' && !fields[static_cast<size_t>(3 - i)].empty();
    }
    if (numbers) places.emplace(line.substr(6, end - 6), Place{v[0], v[1], v[2], v[3]});
  }
  return places;
}

struct ToolRun {
  int status = -1;
  std::string out;
};

ToolRun RunCapture(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                   int limit_ms) {
  Child c(argv, env);
  if (!c.Started()) return {};
  ToolRun r;
  r.out = c.ReadAll(limit_ms);
  r.status = c.Wait(limit_ms);
  return r;
}

bool SameColor(TColor a, TColor b, int tolerance = 8) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
    if (std::abs(ca - cb) > tolerance) return false;
  }
  return true;
}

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

// The share of pixels of a rectangle that agree between two pictures.
double Agreement(const TBitmap& a, const TBitmap& b, const Place& r) {
  int same = 0, total = 0;
  for (int y = r.top; y < r.bottom; y += 2) {
    for (int x = r.left; x < r.right; x += 2) {
      if (x >= a.Width() || y >= a.Height() || x >= b.Width() || y >= b.Height()) continue;
      ++total;
      if (SameColor(a.Pixel(x, y), b.Pixel(x, y))) ++same;
    }
  }
  return total == 0 ? 0.0 : static_cast<double>(same) / total;
}

class QaStockDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool", "import"}) {
      if (!test::OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    shots_ = QA_E2E_SHOTS;
    std::error_code ec;
    std::filesystem::remove_all(shots_, ec);
    std::filesystem::create_directories(shots_, ec);
  }
  void TearDown() override {
    std::error_code ec;
    if (HasFailure()) {
      std::printf("screenshots of the failed run: %s\n", shots_.c_str());
    } else if (!shots_.empty()) {
      std::filesystem::remove_all(shots_, ec);
    }
  }

  // A program folder on the server: the market's stock list, the account,
  // log-in at start, no download question at exit.
  void MakeFolder(const test::TempDir& dir, const test::SyntheticQuotes& market, const std::string& tcp,
                  const std::string& udp) {
    dir.Write("QaStock.ini", "[Server]\nServerName=Test\nUserID=demo\nPassword=demo\nAutoConnect=1\nUdpPort=" + udp +
                                 "\n[Servers]\nServer0=Test\nIP0=127.0.0.1\nPort0=" + tcp +
                                 "\n[Setting]\nGPSJXZ=2\nAutoHideToolBar=0\n");
    ASSERT_TRUE(WriteStockCodeFile(dir.Sub("StockCode.dat"), market.Stocks()));
  }

  std::map<std::string, std::string> XEnv() const { return {{"DISPLAY", display_}}; }
  ToolRun Xdo(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    return RunCapture(args, XEnv(), kStepLimitMs);
  }
  // The first shown window whose title matches, waiting for it (a step's
  // limit at most); "" when none came.
  std::string WaitWindow(const std::string& title) {
    Child c({"xdotool", "search", "--sync", "--onlyvisible", "--name", title}, XEnv());
    return c.WaitLine("", kStepLimitMs);
  }
  bool WindowShown(const std::string& title) {
    return !Xdo({"search", "--onlyvisible", "--name", title}).out.empty();
  }
  // Polls the window list until no shown window has the title.
  bool WaitWindowGone(const std::string& title) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStepLimitMs);
    while (std::chrono::steady_clock::now() < limit) {
      if (!WindowShown(title)) return true;
    }
    return false;
  }
  Place Geometry(const std::string& id) {
    const ToolRun r = Xdo({"getwindowgeometry", "--shell", id});
    std::map<std::string, int> v;
    std::istringstream in(r.out);
    std::string line;
    while (std::getline(in, line)) {
      const size_t eq = line.find('=');
      if (eq != std::string::npos) v[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    }
    return {v["X"], v["Y"], v["X"] + v["WIDTH"], v["Y"] + v["HEIGHT"]};
  }
  void Click(const std::string& id, int x, int y) {
    ASSERT_EQ(Xdo({"mousemove", "--window", id, std::to_string(x), std::to_string(y), "click", "1"}).status, 0);
  }
  void ClickPlace(const std::string& id, const std::map<std::string, Place>& places, const std::string& what) {
    const auto it = places.find(what);
    ASSERT_TRUE(it != places.end()) << "no place " << what;
    Click(id, it->second.CenterX(), it->second.CenterY());
  }
  // Keys go to the window under the pointer (no window manager).
  void Keys(const std::string& id, const std::vector<std::string>& keys) {
    std::vector<std::string> args{"mousemove", "--window", id, "2", "2", "key"};
    args.insert(args.end(), keys.begin(), keys.end());
    ASSERT_EQ(Xdo(args).status, 0);
  }
  void Type(const std::string& id, const std::string& text) {
    ASSERT_EQ(Xdo({"mousemove", "--window", id, "2", "2", "type", text}).status, 0);
  }
  // A screenshot of one window, kept in the screenshot folder.
  bool Shot(const std::string& id, const std::string& name, TBitmap& out) {
    const std::string file = shots_ + "/" + std::to_string(++shot_) + "-" + name + ".png";
    if (RunCapture({"import", "-window", id, file}, XEnv(), kStepLimitMs).status != 0) return false;
    return out.LoadFromFile(file);
  }
  // Takes screenshots until the test holds (each grab takes its own time);
  // false at the time limit.
  bool PollScreen(const std::string& id, const std::string& name, const std::function<bool(const TBitmap&)>& test,
                  TBitmap& last) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStepLimitMs);
    while (std::chrono::steady_clock::now() < limit) {
      DismissUpdateFailure();
      if (Shot(id, name, last) && test(last)) return true;
    }
    return false;
  }
  // The quote test server has none of the maker's system data: its update
  // after the login fails and asks "是否重新更新" ("系统提示"); "否".
  bool DismissUpdateFailure() {
    const std::string found = Xdo({"search", "--onlyvisible", "--name", "系统提示"}).out;
    if (found.empty()) return false;
    Keys(found.substr(0, found.find('\n')), {"n"});
    return true;
  }

  std::string display_;
  std::string shots_;
  int shot_ = 0;
};

TEST_F(QaStockDesktopTest, UserLogsInChartsAStockSetsColoursAndExits) {
  const auto started = std::chrono::steady_clock::now();
  auto mark = [&](const char* what) {
    std::printf("%6lld ms %s\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now() - started)
                                           .count()),
                what);
  };
  // The quote test server with the synthetic market, on free loopback ports.
  Child server({QA_SERVER_PATH, "--market", "7", "--stocks", "300", "--port", "0"}, {});
  ASSERT_TRUE(server.Started());
  const std::string tcp_line = server.WaitLine("tcp port ");
  const std::string udp_line = server.WaitLine("udp port ");
  ASSERT_FALSE(tcp_line.empty() || udp_line.empty()) << "the quote test server did not start";
  const std::string tcp = tcp_line.substr(9), udp = udp_line.substr(9);
  // The server's list, as its main program makes it.
  test::SyntheticQuotes::Options options;
  options.seed = 7;
  options.stock_count = 300;
  options.last_date = TodayYmd();
  options.program_codes = true;
  options.view_index_codes = true;
  options.panel_codes = true;
  const test::SyntheticQuotes market(options);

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

  Child xvfb({"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, {});
  ASSERT_TRUE(xvfb.Started());
  const std::string number = xvfb.WaitLine("");
  ASSERT_FALSE(number.empty()) << "Xvfb did not start";
  display_ = ":" + number;
  Child program({QA_STOCK_PATH}, {{"DISPLAY", display_},
                                  {"QA_HOME", live.path()},
                                  {"NO_AT_BRIDGE", "1"},
                                  {"GTK_IM_MODULE", "gtk-im-context-simple"},
                                  // GTK and fontconfig keep their caches to the end.
                                  {"ASAN_OPTIONS", "detect_leaks=0"},
                                  // The page process's sandbox cannot start in a container.
                                  {"WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1"}});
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
  // The failed system-data update's question comes soon after the login.
  if (!WaitWindow("系统提示").empty()) EXPECT_TRUE(DismissUpdateFailure());

  mark("update question answered");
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
  (void)DismissUpdateFailure();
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
  // Opens a main menu entry: the bar's item, then (once its drop-down shows)
  // the entry.
  auto menu = [&](const std::string& path) {
    const std::string top = path.substr(0, path.find('/', 5));
    const Place entry = main_places.at(path);
    TBitmap before;
    ASSERT_TRUE(Shot(main_id, "before-menu", before));
    ASSERT_NO_FATAL_FAILURE(ClickPlace(main_id, main_places, top));
    TBitmap shown;
    ASSERT_TRUE(Shot(main_id, "menu", shown));
    ASSERT_TRUE(PollScreen("root", "menu",
                           [&](const TBitmap& b) {
                             // The entry's rectangle changed: its caption is drawn there.
                             for (int y = entry.top; y < entry.bottom; ++y) {
                               for (int x = entry.left; x < entry.right; ++x) {
                                 if (b.Pixel(frame.left + x, frame.top + y) != before.Pixel(x, y)) return true;
                               }
                             }
                             return false;
                           },
                           shown))
        << "no drop-down for " << path;
    ASSERT_NO_FATAL_FAILURE(ClickPlace(main_id, main_places, path));
  };

  // 系统 › 系统设置: the K-line colour page shows the stored rising colour.
  ASSERT_NO_FATAL_FAILURE(menu("menu/系统/系统设置"));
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
  ASSERT_NO_FATAL_FAILURE(menu("menu/系统/退出系统"));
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
