// The end-to-end tests' desktop: a virtual X server (Xvfb) with a window
// manager (openbox), xdotool to find windows, click and type, ImageMagick's
// import for screenshots, and qa-cli's headless pictures of the same states
// ("place WHAT L T R B" lines) for where to click and what to expect. Every
// wait polls the window list, the screen or a process with a time limit.
// Screenshots of a failed run stay in the test's screenshot folder (printed).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/SampleStockList.h"
#include "platform/Clock.h"
#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/Image.h"
#include "tests/live/LiveTools.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/TempDir.h"

namespace qa::e2e {

using test::Child;

// Each step's limit: generous, for a loaded 2-core machine running the
// sanitizer build's tests in parallel.
constexpr int kStepLimitMs = 60000;

struct Place {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool Empty() const { return right <= left || bottom <= top; }
  int CenterX() const { return (left + right) / 2; }
  int CenterY() const { return (top + bottom) / 2; }
};

// A text a window dump drew: its "text X Y TEXT" line.
struct DumpText {
  int x = 0, y = 0;
  std::string text;
};

// A stock code as the grids show it: six digits, leading zeros kept.
inline std::string CodeText(int32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "%06d", code);
  return text;
}

// The texts of a window dump in their order. `trim` drops the padding
// blanks grid cells are drawn with.
inline std::vector<DumpText> ParseTexts(const std::string& out, bool trim = false) {
  std::vector<DumpText> texts;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    DumpText t;
    int consumed = 0;
    if (std::sscanf(line.c_str(), "text %d %d %n", &t.x, &t.y, &consumed) == 2 && consumed > 0) {
      t.text = line.substr(static_cast<size_t>(consumed));
      if (trim) {
        while (!t.text.empty() && t.text.back() == ' ') t.text.pop_back();
      }
      texts.push_back(std::move(t));
    }
  }
  return texts;
}

// The "place WHAT L T R B" lines of a qa-cli dump.
inline std::map<std::string, Place> ParsePlaces(const std::string& out) {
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

inline ToolRun RunCapture(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                          int limit_ms) {
  Child c(argv, env);
  if (!c.Started()) return {};
  ToolRun r;
  r.out = c.ReadAll(limit_ms);
  r.status = c.Wait(limit_ms);
  return r;
}

inline bool SameColor(TColor a, TColor b, int tolerance = 8) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
    if (std::abs(ca - cb) > tolerance) return false;
  }
  return true;
}

// The share of pixels of a rectangle that agree between two pictures; with
// skip, the pixels where b has that colour are left out.
inline double Agreement(const TBitmap& a, const TBitmap& b, const Place& r, int64_t skip = -1) {
  int same = 0, total = 0;
  for (int y = r.top; y < r.bottom; y += 2) {
    for (int x = r.left; x < r.right; x += 2) {
      if (x >= a.Width() || y >= a.Height() || x >= b.Width() || y >= b.Height()) continue;
      if (skip >= 0 && static_cast<int64_t>(b.Pixel(x, y) & 0xFFFFFF) == skip) continue;
      ++total;
      if (SameColor(a.Pixel(x, y), b.Pixel(x, y))) ++same;
    }
  }
  return total == 0 ? 0.0 : static_cast<double>(same) / total;
}

// A test on the desktop: the tools, the screenshot folder (emptied at the
// start, removed after a passing run) and the X helpers once the display
// runs (StartDisplay).
class DesktopTest : public ::testing::Test {
 protected:
  // The quote test server on free loopback ports, with the synthetic
  // market its main program makes (seed 7, 300 stocks, dated today).
  struct DemoServer {
    std::unique_ptr<Child> process;
    std::string tcp, udp;
    std::unique_ptr<test::SyntheticQuotes> market;
  };
  // A program folder on the server at tcp/udp: the account, log-in at
  // start, no download question at exit, tool bars always shown, then the
  // further [Setting] lines; with a market, its stock list too.
  static void MakeProgramFolder(const test::TempDir& dir, const std::string& tcp, const std::string& udp,
                                const test::SyntheticQuotes* market, const std::string& more_settings) {
    dir.Write("QaStock.ini", "[Server]\nServerName=Test\nUserID=demo\nPassword=demo\nAutoConnect=1\nUdpPort=" + udp +
                                 "\n[Servers]\nServer0=Test\nIP0=127.0.0.1\nPort0=" + tcp +
                                 "\n[Setting]\nGPSJXZ=2\nAutoHideToolBar=0\n" + more_settings +
                                 // The intraday high/low window the server's list pops up at some hours
                                 // would cover what a test looks at.
                                 "\n[AutoShow]\nGDD_FS=0\n");
    if (market != nullptr) {
      ASSERT_TRUE(WriteStockCodeFile(dir.Sub("StockCode.dat"), market->Stocks()));
    }
  }
  // `more`: further arguments of the server (its pushes, say).
  static void StartDemoServer(DemoServer& out, const std::vector<std::string>& more = {}) {
    std::vector<std::string> args{QA_SERVER_PATH, "--market", "7", "--stocks", "300", "--port", "0"};
    args.insert(args.end(), more.begin(), more.end());
    out.process = std::make_unique<Child>(args, std::map<std::string, std::string>{});
    ASSERT_TRUE(out.process->Started());
    const std::string tcp_line = out.process->WaitLine("tcp port ");
    const std::string udp_line = out.process->WaitLine("udp port ");
    ASSERT_FALSE(tcp_line.empty() || udp_line.empty()) << "the quote test server did not start";
    out.tcp = tcp_line.substr(9);
    out.udp = udp_line.substr(9);
    test::SyntheticQuotes::Options options;
    options.seed = 7;
    options.stock_count = 300;
    options.last_date = TodayYmd();
    options.program_codes = true;
    options.view_index_codes = true;
    options.panel_codes = true;
    options.minute_days = 10;  // the server's days of minute bars
    out.market = std::make_unique<test::SyntheticQuotes>(options);
  }
  // The test's time line on stdout: milliseconds since `started`, then what.
  static void Mark(std::chrono::steady_clock::time_point started, const char* what) {
    std::printf(
        "%6lld ms %s\n",
        static_cast<long long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count()),
        what);
  }
  // The screenshot folder's name under QA_E2E_SHOTS.
  explicit DesktopTest(const std::string& shots) : shots_(std::string(QA_E2E_SHOTS) + "/" + shots) {}

  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool", "import"}) {
      if (!test::OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    // One folder a test: the tests of one fixture may run side by side
    // (the entries are gtest's shards).
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info(); info != nullptr) {
      shots_ += std::string("/") + info->name();
    }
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

  // Xvfb on a free display number, and openbox on it when asked (and
  // installed). False when the server did not start.
  bool StartDisplay(bool window_manager, const std::string& size = "1280x1024x24") {
    xvfb_ = std::make_unique<test::VirtualDisplay>(size);
    display_ = xvfb_->Name();
    if (display_.empty()) return false;
    if (window_manager && test::OnPath("openbox")) {
      window_manager_ = std::make_unique<Child>(std::vector<std::string>{"openbox"}, XEnv());
      // A window manager takes a while to start on a loaded machine: a
      // program started before it has its first windows mapped unmanaged,
      // and the manager's start-up moves the focus away from them (a key
      // meant for the start-up note went nowhere). The display is ready
      // once the manager has announced itself on the root window.
      if (!WaitWindowManager()) return false;
    }
    return true;
  }
  bool WaitWindowManager() {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStepLimitMs);
    while (std::chrono::steady_clock::now() < limit) {
      const ToolRun r = RunCapture({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, XEnv(), kStepLimitMs);
      if (r.out.find("window id") != std::string::npos) return true;
    }
    return false;
  }

  std::map<std::string, std::string> XEnv() const { return {{"DISPLAY", display_}}; }
  // The environment of QaStock.exe on the test's display with `home` as its
  // program folder: keyboard input without an input method; no leak scan
  // (GTK and fontconfig keep their caches to the end); no sandbox for the
  // page process (it cannot start in a container).
  std::map<std::string, std::string> QaStockEnv(const std::string& home) const {
    return {{"DISPLAY", display_},
            {"QA_HOME", home},
            {"NO_AT_BRIDGE", "1"},
            {"GTK_IM_MODULE", "gtk-im-context-simple"},
            {"ASAN_OPTIONS", "detect_leaks=0"},
            {"WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1"}};
  }
  ToolRun Xdo(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    return RunCapture(args, XEnv(), kStepLimitMs);
  }
  // The shown windows whose title matches (the title is a pattern). A
  // search walks the whole window tree and ends on an X error when a window
  // goes away under it (a dialog closing, a menu): that answer is no
  // answer, and the search is made again.
  std::vector<std::string> ShownWindows(const std::string& title) {
    for (;;) {
      const ToolRun r =
          RunCapture({"sh", "-c", "xdotool search --onlyvisible --name \"$0\" 2>&1", title}, XEnv(), kStepLimitMs);
      if (r.out.find("X Error") != std::string::npos) continue;
      std::vector<std::string> ids;
      std::istringstream in(r.out);
      for (std::string id; std::getline(in, id);) {
        if (!id.empty() && id.find_first_not_of("0123456789") == std::string::npos) ids.push_back(id);
      }
      return ids;
    }
  }
  // The first shown window whose title matches, waiting for it (a step's
  // limit at most); "" when none came.
  std::string WaitWindow(const std::string& title) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStepLimitMs);
    while (std::chrono::steady_clock::now() < limit) {
      const std::vector<std::string> ids = ShownWindows(title);
      if (!ids.empty()) return ids.front();
    }
    return "";
  }
  bool WindowShown(const std::string& title) { return !ShownWindows(title).empty(); }
  // Polls the window list until no shown window has the title.
  bool WaitWindowGone(const std::string& title) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStepLimitMs);
    while (std::chrono::steady_clock::now() < limit) {
      if (!WindowShown(title)) return true;
    }
    return false;
  }
  // Where the window's client area stands on the screen, and its size, as
  // xwininfo reads them ("Absolute upper-left"). Not xdotool's
  // getwindowgeometry: in a window manager's frame it adds the window's
  // offset inside the frame to its screen position a second time (openbox:
  // 1 px right, 20 px lower than the window is).
  Place Geometry(const std::string& id) {
    const ToolRun r = RunCapture({"xwininfo", "-id", id}, XEnv(), kStepLimitMs);
    std::map<std::string, int> v;
    std::istringstream in(r.out);
    std::string line;
    while (std::getline(in, line)) {
      const size_t colon = line.find(':');
      const size_t start = line.find_first_not_of(' ');
      if (colon == std::string::npos || start == std::string::npos || start >= colon) continue;
      v[line.substr(start, colon - start)] = std::atoi(line.c_str() + colon + 1);
    }
    const int x = v["Absolute upper-left X"], y = v["Absolute upper-left Y"];
    return {x, y, x + v["Width"], y + v["Height"]};
  }
  // The top-level windows from the bottom of the stack to its top, as the X
  // server stacks them, in xdotool's (decimal) ids: the window manager's
  // client list where one runs, else the root's children (xwininfo lists
  // them top first).
  std::vector<std::string> StackingOrder() {
    std::vector<std::string> ids;
    auto add_hex = [&ids](const std::string& hex) {
      ids.push_back(std::to_string(std::strtoull(hex.c_str(), nullptr, 16)));
    };
    if (window_manager_ != nullptr) {
      const ToolRun r = RunCapture({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"}, XEnv(), kStepLimitMs);
      for (size_t at = r.out.find("0x"); at != std::string::npos; at = r.out.find("0x", at + 2)) {
        add_hex(r.out.substr(at, r.out.find_first_of(", \n", at) - at));
      }
      return ids;
    }
    const ToolRun r = RunCapture({"xwininfo", "-root", "-children"}, XEnv(), kStepLimitMs);
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
      const size_t at = line.find_first_not_of(' ');
      if (at != std::string::npos && line.compare(at, 2, "0x") == 0 && at >= 4) {
        add_hex(line.substr(at, line.find(' ', at) - at));
      }
    }
    std::reverse(ids.begin(), ids.end());
    return ids;
  }
  // Whether window `upper` stands above window `lower` on the X server
  // (both must be in the stacking order).
  bool StackedAbove(const std::string& upper, const std::string& lower) {
    const std::vector<std::string> order = StackingOrder();
    const auto u = std::find(order.begin(), order.end(), upper);
    const auto l = std::find(order.begin(), order.end(), lower);
    return u != order.end() && l != order.end() && u > l;
  }
  // The window's size as qa-cli's --size takes it ("1280x1000").
  std::string WindowSizeText(const std::string& id) {
    const Place frame = Geometry(id);
    return std::to_string(frame.right - frame.left) + "x" + std::to_string(frame.bottom - frame.top);
  }
#ifdef QA_STOCK_PATH
  // A display with a window manager, QaStock.exe on it with `home` as its
  // program folder, and the login dialog (filled in) answered with Enter:
  // `main_id` is the main window once its caption names the server.
  void StartLoggedIn(const test::TempDir& home, std::unique_ptr<test::Child>& program, std::string& main_id,
                     const std::string& screen = "1280x1024x24") {
    ASSERT_TRUE(StartDisplay(true, screen)) << "Xvfb did not start";
    program = std::make_unique<test::Child>(std::vector<std::string>{QA_STOCK_PATH}, QaStockEnv(home.path()));
    ASSERT_TRUE(program->Started());
    const std::string login_id = WaitWindow("连接服务器");
    ASSERT_FALSE(login_id.empty()) << "no login dialog";
    ASSERT_NO_FATAL_FAILURE(Keys(login_id, {"Return"}));
    main_id = WaitWindow("当前主站：");
    ASSERT_FALSE(main_id.empty()) << "the caption never named the server; the program log:\n"
                                  << home.Read("QaStock.log");
  }
#endif
  void Click(const std::string& id, int x, int y) {
    ASSERT_EQ(Xdo({"mousemove", "--window", id, std::to_string(x), std::to_string(y), "click", "1"}).status, 0);
  }
  void ClickPlace(const std::string& id, const std::map<std::string, Place>& places, const std::string& what) {
    const auto it = places.find(what);
    ASSERT_TRUE(it != places.end()) << "no place " << what;
    Click(id, it->second.CenterX(), it->second.CenterY());
  }
  // Keys go to the window under the pointer; with a window manager the
  // window is made the active one first (it takes the focus on a click).
  void Keys(const std::string& id, const std::vector<std::string>& keys) {
    Activate(id);
    std::vector<std::string> args{"mousemove", "--window", id, "2", "2", "key"};
    args.insert(args.end(), keys.begin(), keys.end());
    ASSERT_EQ(Xdo(args).status, 0);
  }
  void Type(const std::string& id, const std::string& text) {
    Activate(id);
    ASSERT_EQ(Xdo({"mousemove", "--window", id, "2", "2", "type", text}).status, 0);
  }
  void Activate(const std::string& id) {
    if (window_manager_ != nullptr) (void)Xdo({"windowactivate", "--sync", id});
  }
  // A screenshot of one window ("root": the screen), kept in the folder.
  bool Shot(const std::string& id, const std::string& name, TBitmap& out) {
    const std::string file = shots_ + "/" + std::to_string(++shot_) + "-" + name + ".png";
    if (RunCapture({"import", "-window", id, file}, XEnv(), kStepLimitMs).status != 0) return false;
    return out.LoadFromFile(file);
  }
  // Opens a main menu entry "menu/TOP/ENTRY" of window `id` (places in the
  // window's coordinates): the bar's item, then, once its drop-down shows on
  // the screen (a window of its own, so read from the root), the entry.
  void OpenMenuEntry(const std::string& id, const std::map<std::string, Place>& places, const std::string& path) {
    ASSERT_EQ(places.count(path), 1u) << "no place " << path;
    const Place entry = places.at(path);
    const std::string item = path.substr(0, path.rfind('/'));
    ASSERT_EQ(places.count(item), 1u) << "no place " << item;
    const Place bar_item = places.at(item);
    const Place frame = Geometry(id);
    TBitmap before, shown;
    // The window may be mapped before its first paint (at once without a
    // window manager): the bar's item drawn (more than one colour in its
    // place) before the picture the drop-down is told from, and the click.
    ASSERT_TRUE(PollScreen(id, "before-menu",
                           [&](const TBitmap& b) {
                             const TColor first = b.Pixel(bar_item.left, bar_item.top);
                             for (int y = bar_item.top; y < bar_item.bottom; ++y) {
                               for (int x = bar_item.left; x < bar_item.right; ++x) {
                                 if (b.Pixel(x, y) != first) return true;
                               }
                             }
                             return false;
                           },
                           before))
        << "the menu bar of the window was never drawn";
    ASSERT_NO_FATAL_FAILURE(ClickPlace(id, places, item));
    ASSERT_TRUE(PollScreen("root", "menu",
                           [&](const TBitmap& b) {
                             for (int y = entry.top; y < entry.bottom; ++y) {
                               for (int x = entry.left; x < entry.right; ++x) {
                                 if (b.Pixel(frame.left + x, frame.top + y) != before.Pixel(x, y)) return true;
                               }
                             }
                             return false;
                           },
                           shown))
        << "no drop-down for " << path;
    ASSERT_NO_FATAL_FAILURE(ClickPlace(id, places, path));
  }
  // No box came that nobody asked for: the system-data update's failure
  // question ("系统提示") or a failed login. PollScreen checks it before
  // every screenshot.
  void ExpectNoBox() {
    for (const char* caption : {"系统提示", "登录失败"}) EXPECT_FALSE(WindowShown(caption)) << caption;
  }
  // Takes screenshots until the test holds (each grab takes its own time);
  // false at the time limit. With `raise` the window is activated before
  // each grab: a window the program shows without the focus goes under the
  // active one, and the program may raise another over it after the test
  // raised it once (a push hands the keyboard back to the main window twice).
  bool PollScreen(const std::string& id, const std::string& name, const std::function<bool(const TBitmap&)>& test,
                  TBitmap& last, bool raise = false) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStepLimitMs);
    while (std::chrono::steady_clock::now() < limit) {
      ExpectNoBox();
      if (raise) Activate(id);
      if (Shot(id, name, last) && test(last)) return true;
    }
    return false;
  }

  std::string display_;
  std::string shots_;
  int shot_ = 0;

 private:
  std::unique_ptr<test::VirtualDisplay> xvfb_;
  std::unique_ptr<Child> window_manager_;
};

}  // namespace qa::e2e
