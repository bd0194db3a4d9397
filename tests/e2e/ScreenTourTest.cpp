// A tour of QaStock.exe's screens as a new user meets them: a program folder
// holding only "QaStock.ini", the real program under Xvfb with a window
// manager (openbox) against the quote test server. After the start-up's
// note that there is no stock list yet and the login, the server's stock
// list fills 全部股票 (股票类别 › 全部股票), the typed command 60 shows the
// A-share ranking, and the index strip shows its four indexes.
//
// What each screen must show comes from the server's market (the same model
// the server's main program makes) and from qa-cli's headless run of the same
// state in a folder of its own ("place" lines, the strip's parts, the first
// row's cells, and its PNG): the headless dump must hold the served data, and
// the screenshot must agree with the headless picture where that data is
// drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/StockCode.h"
#include "platform/Clock.h"
#include "platform/gfx/Menus.h"
#include "platform/gfx/ToolBars.h"
#include "tests/e2e/DesktopTools.h"
#include "tests/support/FlatBand.h"
#include "tests/support/OverlayScript.h"
#include "tests/support/RankingScript.h"
#include "tests/support/QuoteTestServer.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

using e2e::Agreement;
using e2e::kStepLimitMs;
using e2e::ParsePlaces;
using e2e::Place;
using test::Child;

// The program's title: the start-up note's caption, and the main window's
// until the login names the server.
constexpr const char* kTitle = "澜岳丰盈大趋势炒股软件";

// The start of the box a command without its window answers with.
constexpr const char* kNotAvailable = "该功能暂未提供";

// The main window's design size, as a new user's folder opens it.
constexpr int kFrameWidth = 1024, kFrameHeight = 740;

// The titles of the eight-list ranking's nine grids.
constexpr const char* kRank8Titles[] = {"今日涨幅排名", "今日跌幅排名", "今日振幅排名",
                                        "快速涨幅排名", "快速跌幅排名", "今日量比排名",
                                        "即时委比前几名", "即时委比后几名", "今日成交额排名"};

// The lines of a dump that start with prefix, the prefix cut off.
std::vector<std::string> LinesOf(const std::string& out, const std::string& prefix) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < out.size()) {
    size_t end = out.find('\n', at);
    if (end == std::string::npos) end = out.size();
    const std::string line = out.substr(at, end - at);
    if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
    at = end + 1;
  }
  return lines;
}

// The parts of a "strip N CODE | a | b ..." line after its code.
std::vector<std::string> StripParts(const std::string& line) {
  std::vector<std::string> parts;
  size_t at = line.find(" | ");
  while (at != std::string::npos) {
    const size_t next = line.find(" | ", at + 3);
    parts.push_back(line.substr(at + 3, next == std::string::npos ? std::string::npos : next - at - 3));
    at = next;
  }
  return parts;
}

// The first `n` characters (three UTF-8 bytes each for Chinese ones) of a name.
std::string Leading(const std::string& name, size_t n) {
  size_t at = 0;
  for (size_t i = 0; i < n && at < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[at]);
    at += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  }
  return name.substr(0, at);
}

// The grey of a form's face: where the headless picture shows it over the
// display area (its menu step leaves the drop-down's face there), the
// comparison leaves the pixels out.
constexpr int64_t kFormFace = 0xF0F0F0;

// The first line of a dump that starts with prefix, the prefix cut off; ""
// when there is none.
std::string LineOf(const std::string& out, const std::string& prefix) {
  const std::vector<std::string> lines = LinesOf(out, prefix);
  return lines.empty() ? std::string() : lines.front();
}

// The cells of a "header" or "row1" line (each after a tab).
std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  size_t at = line.find('\t');
  while (at != std::string::npos) {
    const size_t next = line.find('\t', at + 1);
    cells.push_back(line.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
    at = next;
  }
  return cells;
}

// Whether a cell is the text, or starts with it and a blank (a code's marks).
bool Holds(const std::vector<std::string>& cells, const std::string& text) {
  return std::any_of(cells.begin(), cells.end(),
                     [&](const std::string& c) { return c == text || c.rfind(text + " ", 0) == 0; });
}

// Whether the paint drew `text` (the start of a "text L T STRING" line's
// string: a code cell adds its marks) with its top left corner inside r.
bool DrawnIn(const std::string& out, const std::string& text, const e2e::Place& r) {
  for (const std::string& line : LinesOf(out, "text ")) {
    std::istringstream in(line);
    int left = 0, top = 0;
    in >> left >> top;
    std::string rest;
    std::getline(in, rest);
    if (rest.rfind(" " + text, 0) == 0 && left >= r.left && left < r.right && top >= r.top && top < r.bottom) return true;
  }
  return false;
}

// The part of a picture inside r.
TBitmap Crop(const TBitmap& b, const e2e::Place& r) {
  const int left = std::max(r.left, 0), top = std::max(r.top, 0);
  const int right = std::min(r.right, b.Width()), bottom = std::min(r.bottom, b.Height());
  TBitmap out(std::max(right - left, 0), std::max(bottom - top, 0));
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) out.SetPixel(x - left, y - top, b.Pixel(x, y));
  }
  return out;
}

// A whole row of a grid from its first-row place.
Place RowBand(const std::map<std::string, Place>& places, const std::string& grid = "grid") {
  Place row = places.at(grid + "/row1");
  const Place g = places.at(grid);
  row.left = g.left;
  row.right = g.right;
  return row;
}

// One stop of the tour as the headless run saw it: its dump and picture.
struct Stop {
  std::string dump;
  std::map<std::string, Place> places;
  TBitmap png;
};

// The colour most pixels of a rectangle have.
TColor DominantColor(const TBitmap& b, const Place& r) {
  std::map<TColor, int> count;
  for (int y = std::max(r.top, 0); y < std::min(r.bottom, b.Height()); ++y) {
    for (int x = std::max(r.left, 0); x < std::min(r.right, b.Width()); ++x) ++count[b.Pixel(x, y) & 0xFFFFFF];
  }
  TColor most = 0;
  int most_count = -1;
  for (const auto& [colour, n] : count) {
    if (n > most_count) {
      most = colour;
      most_count = n;
    }
  }
  return most;
}

class ScreenTourTest : public e2e::DesktopTest {
 protected:
  ScreenTourTest() : DesktopTest("tour") {}

  // A new user's program folder: only "QaStock.ini", logging in at start.
  static void MakeFolder(const test::TempDir& dir, const std::string& tcp, const std::string& udp) {
    MakeProgramFolder(dir, tcp, udp, nullptr, "DisplayLicense=0\n");
  }

  // The headless run of the tour's steps in a folder of its own, the main
  // window at its design size, the state after each step in
  // shots_/ref-N.txt and .png; started at once.
  std::unique_ptr<Child> Headless(const test::TempDir& home, std::vector<std::string> steps) {
    return Headless(home, std::to_string(kFrameWidth) + "x" + std::to_string(kFrameHeight), "ref", std::move(steps));
  }
  // The same at the window size `size` ("1024x1000"), the states in
  // shots_/PREFIX-N.txt and .png, the end in shots_/PREFIX-end.png.
  std::unique_ptr<Child> Headless(const test::TempDir& home, const std::string& size, const std::string& prefix,
                                  std::vector<std::string> steps) {
    std::vector<std::string> args{QA_CLI_PATH, "--home", home.path(), "window", "main", "--size", size, "--settle", "2000"};
    args.insert(args.end(), steps.begin(), steps.end());
    args.insert(args.end(), {"--step-dump", shots_ + "/" + prefix, "--png", shots_ + "/" + prefix + "-end.png"});
    return std::make_unique<Child>(args, std::map<std::string, std::string>{{"QA_HEADLESS", "1"},
                                                                            {"ASAN_OPTIONS", "detect_leaks=0"}});
  }

  // The headless state after step n (of the run with that prefix).
  bool LoadStop(int n, Stop& stop, const std::string& prefix = "ref") {
    const std::string base = shots_ + "/" + prefix + "-" + std::to_string(n);
    std::ifstream in(base + ".txt", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    stop.dump = text.str();
    stop.places = ParsePlaces(stop.dump);
    return !stop.dump.empty() && stop.png.LoadFromFile(base + ".png");
  }

  // Polls the screen until the rectangles agree with the headless picture;
  // the last screenshot in `screen`.
  void ExpectAgrees(const std::string& id, const std::string& name, const TBitmap& reference,
                    const std::vector<Place>& rects, TBitmap& screen) {
    auto worst = [&](const TBitmap& b) {
      double least = 1;
      for (const Place& r : rects) least = std::min(least, Agreement(b, reference, r, kFormFace));
      return least;
    };
    EXPECT_TRUE(PollScreen(id, name, [&](const TBitmap& b) { return worst(b) > 0.9; }, screen))
        << name << ": " << worst(screen) << " of the pixels agree with the headless picture";
  }

  // The index strip of a stop: four indexes, each with its own name (the
  // first two characters of the served one) and an amount in 亿 or 万; their
  // places.
  std::vector<Place> CheckStrip(const Stop& stop, const test::SyntheticQuotes& market) {
    std::vector<Place> places;
    const std::vector<std::string> strip = LinesOf(stop.dump, "strip ");
    EXPECT_EQ(strip.size(), 4u) << stop.dump;
    for (size_t i = 0; i < strip.size(); ++i) {
      SCOPED_TRACE(strip[i]);
      const TSampleStock* index = market.Find(CodeOfText(strip[i].substr(2, 6)));
      const std::vector<std::string> parts = StripParts(strip[i]);
      if (index == nullptr || parts.size() != 5u) {
        ADD_FAILURE() << "not a served index, or not five parts";
        continue;
      }
      EXPECT_EQ(parts[0], Leading(index->name, 2));
      EXPECT_TRUE(DrawnIn(stop.dump, parts[0], stop.places.at("strip/" + std::to_string(i))));
      const std::string& amount = parts[4];
      EXPECT_TRUE(amount.ends_with("亿") || amount.ends_with("万"));
      EXPECT_LE(amount.find('.'), 5u);  // thousands of yuan read as such: no seven-digit 亿
      places.push_back(stop.places.at("strip/" + std::to_string(i)));
    }
    return places;
  }

  // A list stop (view mode 1 or 8): the header's captions "代码" and
  // "名称" drawn in the header, the first row's code and name drawn in the
  // row, "总共N只股票" with N its rows (when the step shows a stock list),
  // the strip, and the screen agreeing with the headless picture on those;
  // the rows the list fills are no flat band.
  void CheckList(const std::string& main_id, const std::string& name, const Stop& stop,
                 const test::SyntheticQuotes& market, const std::string& code, int rows, bool counted) {
    SCOPED_TRACE(name);
    ASSERT_EQ(stop.places.count("grid/header"), 1u) << stop.dump;
    ASSERT_EQ(stop.places.count("grid/row1"), 1u) << stop.dump;
    const std::vector<std::string> header = Cells(LineOf(stop.dump, "header"));
    for (const char* caption : {"代码", "名称"}) {
      EXPECT_TRUE(Holds(header, caption)) << caption;
      EXPECT_TRUE(DrawnIn(stop.dump, caption, stop.places.at("grid/header"))) << caption;
    }
    const TSampleStock* stock = market.Find(CodeOfText(code));
    ASSERT_NE(stock, nullptr) << code;
    const std::vector<std::string> row = Cells(LineOf(stop.dump, "row1"));
    EXPECT_TRUE(Holds(row, code)) << LineOf(stop.dump, "row1");
    EXPECT_TRUE(Holds(row, stock->name)) << LineOf(stop.dump, "row1");
    EXPECT_TRUE(DrawnIn(stop.dump, code, RowBand(stop.places))) << code;
    EXPECT_TRUE(DrawnIn(stop.dump, stock->name, RowBand(stop.places))) << stock->name;
    const int shown = std::atoi(LineOf(stop.dump, "rows ").c_str());
    if (rows >= 0) {
      EXPECT_EQ(shown, rows);
    }
    const std::string total = "总共" + std::to_string(shown) + "只股票";
    if (counted) {
      EXPECT_EQ(LineOf(stop.dump, "panel 0 "), total);
      EXPECT_TRUE(DrawnIn(stop.dump, total, stop.places.at("status/0")));
    }
    std::vector<Place> rects = CheckStrip(stop, market);
    rects.push_back(stop.places.at("grid/header"));
    rects.push_back(RowBand(stop.places));
    if (counted) rects.push_back(stop.places.at("status/0"));
    TBitmap screen;
    ExpectAgrees(main_id, name, stop.png, rects, screen);
    // The rows the list fills, from the header down.
    const Place grid = stop.places.at("grid"), first = stop.places.at("grid/row1");
    Place filled{grid.left, grid.top, grid.right,
                 std::min(grid.bottom, first.bottom + (std::max(shown, 1) - 1) * (first.bottom - first.top))};
    EXPECT_LE(test::FlatBandShare(Crop(screen, filled), kFormFace), 0.25) << "a flat band over the list";
  }
};

TEST_F(ScreenTourTest, NewUserSeesTheListsTheRankingsAndTheIndexStrip) {
  for (const char* tool : {"openbox", "xprop"}) {
    if (!test::OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  const auto started = std::chrono::steady_clock::now();
  auto mark = [&](const char* what) { Mark(started, what); };
  DemoServer demo;
  ASSERT_NO_FATAL_FAILURE(StartDemoServer(demo));
  const std::string& tcp = demo.tcp;
  const std::string& udp = demo.udp;
  const test::SyntheticQuotes& market = *demo.market;
  test::QuoteTestServer unused;  // the rankings' order, without serving them
  const test::RankingScript rankings(unused, market, 150000);

  test::TempDir live, reference;
  for (const test::TempDir* d : {&live, &reference}) MakeFolder(*d, tcp, udp);

  // The headless run of the same steps, made while the program starts:
  // 1 全部股票; 2, 3 the ranking of typed command 60; 4 F1, the list again;
  // 5 the board 创业板; 6, 7 the eight-list ranking of typed command 81;
  // 8, 9 a typed code's chart; 10 Insert adds it to 自选股 (its note
  // answered); 11 自选股.
  std::unique_ptr<Child> headless =
      Headless(reference, {"--menu-step", "股票类别/全部股票", "--type", "60", "--keys", "Enter", "--keys", "F1",
                           "--menu-step", "股票类别/创业板", "--type", "81", "--keys", "Enter", "--type", "600000",
                           "--keys", "Enter", "--keys", "Insert", "--menu-step", "股票类别/自选股"});

  // The parameter dialog's last page as the user reaches it: the tab
  // strip's right arrow to its end, then the tab "域加级别".
  test::TempDir param_home;
  MakeFolder(param_home, tcp, udp);
  Child param_run({QA_CLI_PATH, "--home", param_home.path(), "form", "TParamSetupFrm", "--click", "tsYJJB", "--dump",
                   "--png", shots_ + "/ref-param.png"},
                  {{"QA_HEADLESS", "1"}, {"ASAN_OPTIONS", "detect_leaks=0"}});

  // The system settings dialog on its grid-colour page, for its places.
  test::TempDir sys_home;
  MakeFolder(sys_home, tcp, udp);
  Child sys_run({QA_CLI_PATH, "--home", sys_home.path(), "form", "TSysSettingFrm", "--arg", "3", "--dump", "--png",
                 shots_ + "/ref-sys.png"},
                {{"QA_HEADLESS", "1"}, {"ASAN_OPTIONS", "detect_leaks=0"}});

  ASSERT_TRUE(StartDisplay(true)) << "Xvfb or the window manager did not start";
  mark("display");
  Child program({QA_STOCK_PATH}, QaStockEnv(live.path()));
  ASSERT_TRUE(program.Started());

  // Without "StockCode.dat" the start-up says the stock list is missing
  // (a small window captioned with the program's title); Enter closes the
  // note, then the login dialog comes over the main window.
  std::set<std::string> noted;
  std::string login_id, main_id;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStepLimitMs);
  while ((login_id.empty() || main_id.empty()) && std::chrono::steady_clock::now() < limit) {
    for (const std::string& id : ShownWindows(kTitle)) {
      const Place g = Geometry(id);
      if (g.bottom - g.top >= 300) {
        main_id = id;
        continue;
      }
      if (!noted.insert(id).second) continue;  // answered
      // The note may be gone by now: the key's result is not the test's.
      Activate(id);
      (void)Xdo({"mousemove", "--window", id, "2", "2", "key", "Return"});
    }
    const std::vector<std::string> found = ShownWindows("连接服务器");
    if (!found.empty()) login_id = found.front();
  }
  TBitmap desk;
  EXPECT_FALSE(noted.empty()) << "no note about the missing stock list";
  if (login_id.empty() || main_id.empty()) (void)Shot("root", "no-login", desk);
  ASSERT_FALSE(login_id.empty() || main_id.empty()) << "no login dialog over the main window; the program log:\n"
                                                    << live.Read("QaStock.log");
  mark("login dialog");

  const Place frame = Geometry(main_id);
  EXPECT_EQ(frame.right - frame.left, kFrameWidth);
  EXPECT_EQ(frame.bottom - frame.top, kFrameHeight);

  ASSERT_NO_FATAL_FAILURE(Keys(login_id, {"Return"}));
  ASSERT_EQ(WaitWindow("当前主站："), main_id) << "the caption never named the server; the program log:\n"
                                              << live.Read("QaStock.log");
  ExpectNoBox();
  mark("logged in");
  const std::string headless_out = headless->ReadAll(kStepLimitMs * 2);
  mark("headless run");
  // The login ended well ("登录成功", as headless), and the one box the
  // headless run met is the added stock's note.
  ASSERT_NE(headless_out.find("\nstatus 登录成功\n"), std::string::npos) << headless_out;
  std::vector<Stop> stops(12);
  for (int n = 1; n <= 11; ++n) ASSERT_TRUE(LoadStop(n, stops[static_cast<size_t>(n)])) << n << '\n' << headless_out;
  EXPECT_NE(headless_out.find("该股票已经成功的加入自选股了！"), std::string::npos) << headless_out;

  // 股票类别 › 全部股票: every stock of the server's list in the analysis
  // list, the list's first stock first.
  const std::vector<TSampleStock>& stocks = market.Stocks();
  ASSERT_NO_FATAL_FAILURE(OpenMenuEntry(main_id, stops[1].places, "menu/股票类别/全部股票"));
  CheckList(main_id, "list", stops[1], market, stocks.front().code_text, -1, true);
  mark("list");

  // 60 and Enter: the A-share ranking by change, its top stock first.
  const int32_t top = rankings.RowCode(60, 0);
  ASSERT_TRUE(IsAShareCode(top));
  ASSERT_NO_FATAL_FAILURE(Type(main_id, "60"));
  ASSERT_NO_FATAL_FAILURE(Keys(main_id, {"Return"}));
  CheckList(main_id, "ranking", stops[3], market, FormatCode6(top), -1, false);
  mark("ranking 60");

  // F1 (股票列表): the current list again, as 全部股票 left it.
  ASSERT_NO_FATAL_FAILURE(Keys(main_id, {"F1"}));
  CheckList(main_id, "F1", stops[4], market, stocks.front().code_text,
            std::atoi(LineOf(stops[1].dump, "rows ").c_str()), true);
  mark("F1");

  // 股票类别 › 创业板: the ChiNext stocks of the list, in code order.
  int chinext = 0;
  std::string first_chinext;
  for (const TSampleStock& s : stocks) {
    if (s.code_text.rfind("300", 0) == 0 || s.code_text.rfind("301", 0) == 0) {
      if (chinext++ == 0) first_chinext = s.code_text;
    }
  }
  ASSERT_GT(chinext, 0);
  ASSERT_NO_FATAL_FAILURE(OpenMenuEntry(main_id, stops[4].places, "menu/股票类别/创业板"));
  CheckList(main_id, "board", stops[5], market, first_chinext, chinext, true);
  mark("board");

  // 81 and Enter: the eight-list ranking, nine grids (no header row) under
  // their titles, each list's first stock in its first row.
  {
    const Stop& stop = stops[7];
    ASSERT_NO_FATAL_FAILURE(Type(main_id, "81"));
    ASSERT_NO_FATAL_FAILURE(Keys(main_id, {"Return"}));
    std::vector<Place> rects = CheckStrip(stop, market);
    for (int i = 0; i < static_cast<int>(std::size(kRank8Titles)); ++i) {
      SCOPED_TRACE("ranking list " + std::to_string(i));
      const std::string grid = "rank8/" + std::to_string(i);
      ASSERT_EQ(stop.places.count(grid + "/row1"), 1u) << stop.dump;
      EXPECT_TRUE(DrawnIn(stop.dump, kRank8Titles[static_cast<size_t>(i)], stop.places.at(grid + "/title")));
      const std::string code = FormatCode6(rankings.SortCode(81, i, 0));
      const std::vector<std::string> row = Cells(LineOf(stop.dump, "rank8 " + std::to_string(i) + " row1"));
      EXPECT_TRUE(Holds(row, code)) << code << ": " << LineOf(stop.dump, "rank8 " + std::to_string(i) + " row1");
      rects.push_back(stop.places.at(grid + "/title"));
      rects.push_back(RowBand(stop.places, grid));
    }
    TBitmap screen;
    ExpectAgrees(main_id, "ranking81", stop.png, rects, screen);
  }
  mark("ranking 81");

  // A typed code's chart, Insert: the note that the stock joined 自选股
  // (Enter closes it); 股票类别 › 自选股 then lists that stock alone.
  ASSERT_NO_FATAL_FAILURE(Type(main_id, "600000"));
  ASSERT_NO_FATAL_FAILURE(Keys(main_id, {"Return"}));
  ASSERT_NO_FATAL_FAILURE(Keys(main_id, {"Insert"}));
  std::string note;
  const auto note_limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStepLimitMs);
  while (note.empty() && std::chrono::steady_clock::now() < note_limit) {
    for (const std::string& id : ShownWindows(kTitle)) {
      if (id != main_id) note = id;
    }
  }
  ASSERT_FALSE(note.empty()) << "no note that the stock joined 自选股";
  ASSERT_NO_FATAL_FAILURE(Keys(note, {"Return"}));
  const auto gone_limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStepLimitMs);
  auto note_shown = [&] {
    const std::vector<std::string> ids = ShownWindows(kTitle);
    return std::find(ids.begin(), ids.end(), note) != ids.end();
  };
  while (note_shown() && std::chrono::steady_clock::now() < gone_limit) {
  }
  ASSERT_FALSE(note_shown()) << "the note stayed";
  ASSERT_NO_FATAL_FAILURE(OpenMenuEntry(main_id, stops[10].places, "menu/股票类别/自选股"));
  CheckList(main_id, "my stocks", stops[11], market, "600000", 1, true);
  mark("my stocks");

  // 系统 › 技术指标参数设置...: the right arrow of the tab strip, pressed as
  // often as the headless run needed to bring the last tab whole into view,
  // then that tab: its page as headless, no flat band over the dialog.
  {
    const std::string param_out = param_run.ReadAll(kStepLimitMs);
    const auto param = ParsePlaces(param_out);
    const std::string scrolls_line = LineOf(param_out, "tab 域加级别 scrolls ");
    ASSERT_FALSE(scrolls_line.empty()) << param_out;
    ASSERT_EQ(param.count("tabarrows/PageControl1"), 1u) << param_out;
    ASSERT_EQ(param.count("tab/域加级别"), 1u) << param_out;
    ASSERT_EQ(param.count("caption/取消"), 1u) << param_out;
    TBitmap param_png;
    ASSERT_TRUE(param_png.LoadFromFile(shots_ + "/ref-param.png")) << param_out;
    ASSERT_NO_FATAL_FAILURE(OpenMenuEntry(main_id, stops[11].places, "menu/系统/技术指标参数设置..."));
    const std::string dialog = WaitWindow("技术指标参数设置");
    ASSERT_FALSE(dialog.empty()) << "no parameter dialog";
    const Place arrows = param.at("tabarrows/PageControl1");
    for (int i = std::atoi(scrolls_line.c_str()); i > 0; --i) {
      ASSERT_NO_FATAL_FAILURE(Click(dialog, arrows.right - 4, arrows.CenterY()));
    }
    ASSERT_NO_FATAL_FAILURE(ClickPlace(dialog, param, "tab/域加级别"));
    // The whole dialog, and apart the tab strip and the page's two colour
    // panels (a small share of the whole).
    std::vector<Place> rects{Place{0, 0, param_png.Width(), param_png.Height()},
                             Place{0, arrows.top, arrows.right, arrows.bottom}};
    for (const char* panel : {"control/pnlRegionColor", "control/pnlNotRegionColor"}) {
      ASSERT_EQ(param.count(panel), 1u) << param_out;
      rects.push_back(param.at(panel));
    }
    TBitmap screen;
    ExpectAgrees(dialog, "parameters", param_png, rects, screen);
    EXPECT_LE(test::FlatBandShare(screen, kFormFace), 0.25) << "a flat band over the dialog";
    ASSERT_NO_FATAL_FAILURE(ClickPlace(dialog, param, "caption/取消"));
    EXPECT_TRUE(WaitWindowGone("技术指标参数设置"));
  }
  mark("parameter dialog");

  // 系统 › 系统设置 over 全部股票: the page 表格颜色设置, its background
  // panel, a colour of the desktop's chooser (the second swatch, picked
  // with the keys), 确定: the list's second row is filled with that colour.
  {
    const std::string sys_out = sys_run.ReadAll(kStepLimitMs);
    const auto sys = ParsePlaces(sys_out);
    for (const char* what : {"node/表格颜色设置", "control/pnlGridBackColor", "control/btnOk"}) {
      ASSERT_EQ(sys.count(what), 1u) << what << '\n' << sys_out;
    }
    ASSERT_NO_FATAL_FAILURE(OpenMenuEntry(main_id, stops[1].places, "menu/股票类别/全部股票"));
    ASSERT_NO_FATAL_FAILURE(OpenMenuEntry(main_id, stops[1].places, "menu/系统/系统设置"));
    const std::string dialog = WaitWindow("系统设置");
    ASSERT_FALSE(dialog.empty()) << "no settings dialog";
    ASSERT_NO_FATAL_FAILURE(ClickPlace(dialog, sys, "node/表格颜色设置"));
    const Place panel = sys.at("control/pnlGridBackColor");
    TBitmap screen;
    ASSERT_TRUE(Shot(dialog, "grid-page", screen));
    const TColor before = DominantColor(screen, panel);
    ASSERT_NO_FATAL_FAILURE(ClickPlace(dialog, sys, "control/pnlGridBackColor"));
    const std::string chooser = WaitWindow("^颜色$");
    ASSERT_FALSE(chooser.empty()) << "no colour chooser";
    ASSERT_NO_FATAL_FAILURE(Keys(chooser, {"Right", "Return", "alt+s"}));
    EXPECT_TRUE(WaitWindowGone("^颜色$")) << "the chooser stayed";
    EXPECT_TRUE(PollScreen(dialog, "grid-colour", [&](const TBitmap& b) { return DominantColor(b, panel) != before; },
                           screen))
        << "the panel kept its colour";
    const TColor chosen = DominantColor(screen, panel);
    ASSERT_NO_FATAL_FAILURE(ClickPlace(dialog, sys, "control/btnOk"));
    EXPECT_TRUE(WaitWindowGone("系统设置"));
    const Place row1 = stops[1].places.at("grid/row1");
    const Place row2{row1.left, row1.bottom, row1.right, row1.bottom + (row1.bottom - row1.top)};
    EXPECT_TRUE(PollScreen(main_id, "grid", [&](const TBitmap& b) { return DominantColor(b, row2) == chosen; }, screen))
        << std::hex << "row 2 is mostly " << DominantColor(screen, row2) << ", the chosen colour " << chosen;
  }
  mark("grid colour");
  ExpectNoBox();
}


// The entries the headless menu lists under a group of the main menu (the
// group's line "menu " and two blanks a level): those one level below it.
std::vector<std::string> MenuEntries(const std::string& out, const std::string& group, int depth) {
  std::vector<std::string> entries;
  const std::string indent(static_cast<size_t>(depth) * 2, ' ');
  bool inside = false;
  for (const std::string& line : LinesOf(out, "menu ")) {
    if (line == indent + group) {
      inside = true;
      continue;
    }
    if (!inside) continue;
    const size_t at = line.find_first_not_of(' ');
    if (at == std::string::npos || at <= indent.size()) break;
    if (at == indent.size() + 2) entries.push_back(line.substr(at));
  }
  return entries;
}

// The share of the pixels inside r that differ between two pictures.
double Changed(const TBitmap& a, const TBitmap& b, const Place& r) {
  int total = 0, changed = 0;
  for (int y = std::max(r.top, 0); y < std::min({r.bottom, a.Height(), b.Height()}); ++y) {
    for (int x = std::max(r.left, 0); x < std::min({r.right, a.Width(), b.Width()}); ++x) {
      ++total;
      if ((a.Pixel(x, y) & 0xFFFFFF) != (b.Pixel(x, y) & 0xFFFFFF)) ++changed;
    }
  }
  return total == 0 ? 0.0 : static_cast<double>(changed) / total;
}

// After the login: 股票类别 › 系统板块 lists the server's plate groups, and
// 行业板块 opens on its industries; the typed eight-list rankings 81 to 84
// (上海A股, 上海B股, 深圳A股, 深圳B股) show as headless, each list led by
// its own stock; 视图 › 显示数据下载信息 shows the download window.
TEST_F(ScreenTourTest, UserSeesThePlatesTheMarketRankingsAndTheDownloadWindow) {
  for (const char* tool : {"openbox", "xprop", "xwininfo"}) {
    if (!test::OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  const auto started = std::chrono::steady_clock::now();
  auto mark = [&](const char* what) { Mark(started, what); };
  DemoServer demo;
  ASSERT_NO_FATAL_FAILURE(StartDemoServer(demo));
  test::TempDir live, reference, menu_home;
  for (const test::TempDir* d : {&live, &reference, &menu_home}) {
    ASSERT_NO_FATAL_FAILURE(MakeProgramFolder(*d, demo.tcp, demo.udp, demo.market.get(), "DisplayLicense=0\n"));
  }

  // Headless: 2, 4, 6, 8 the rankings 81, 82, 83, 84 (each typed, then
  // Enter); and apart the menu 股票类别 › 系统板块 with its places.
  constexpr const char* kRankings[] = {"81", "82", "83", "84"};
  std::vector<std::string> steps;
  for (const char* r : kRankings) steps.insert(steps.end(), {"--type", r, "--keys", "Enter"});
  std::unique_ptr<Child> headless = Headless(reference, steps);
  Child menu_run({QA_CLI_PATH, "--home", menu_home.path(), "window", "main", "--size",
                  std::to_string(kFrameWidth) + "x" + std::to_string(kFrameHeight), "--settle", "2000", "--menu",
                  "股票类别/系统板块", "--dump", "--png", shots_ + "/ref-menu.png"},
                 {{"QA_HEADLESS", "1"}, {"ASAN_OPTIONS", "detect_leaks=0"}});

  std::unique_ptr<Child> program;
  std::string main_id;
  ASSERT_NO_FATAL_FAILURE(StartLoggedIn(live, program, main_id));
  ExpectNoBox();
  mark("logged in");

  const std::string menu_out = menu_run.ReadAll(kStepLimitMs);
  ASSERT_NE(menu_out.find("\nstatus 登录成功\n"), std::string::npos) << menu_out;
  const std::map<std::string, Place> places = ParsePlaces(menu_out);
  const std::vector<std::string> groups = MenuEntries(menu_out, "系统板块", 1);
  for (const char* group : {"上海指数板块", "深圳指数板块", "行业板块", "地区板块", "其他板块", "沪深300板块"}) {
    EXPECT_NE(std::find(groups.begin(), groups.end(), group), groups.end()) << group << '\n' << menu_out;
  }
  const std::vector<std::string> industries = MenuEntries(menu_out, "行业板块", 2);
  ASSERT_FALSE(industries.empty()) << "no industries under 行业板块\n" << menu_out;
  const std::string headless_out = headless->ReadAll(kStepLimitMs * 2);
  ASSERT_NE(headless_out.find("\nstatus 登录成功\n"), std::string::npos) << headless_out;
  std::vector<Stop> stops(4);
  for (size_t i = 0; i < stops.size(); ++i) {
    ASSERT_TRUE(LoadStop(static_cast<int>(2 * i + 2), stops[i])) << kRankings[i] << '\n' << headless_out;
  }
  mark("headless runs");

  // The plates come after the login; the program keeps them in "SysKS.dat".
  const auto plates_limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStepLimitMs);
  while (!std::filesystem::exists(live.path() + "/SysKS.dat") && std::chrono::steady_clock::now() < plates_limit) {
  }
  ASSERT_TRUE(std::filesystem::exists(live.path() + "/SysKS.dat")) << "no plates from the server";

  // 股票类别, 系统板块, 行业板块: each drop-down shows where the headless
  // menu has its entries; the industries' drop-down right of its group, a
  // row an industry (five at most), each row drawn over.
  {
    for (const char* path : {"menu/股票类别", "menu/股票类别/系统板块", "menu/股票类别/系统板块/行业板块"}) {
      ASSERT_EQ(places.count(path), 1u) << path << '\n' << menu_out;
    }
    const Place plates = places.at("menu/股票类别/系统板块");
    const Place industry = places.at("menu/股票类别/系统板块/行业板块");
    TBitmap before, groups_shown, shown;
    ASSERT_TRUE(Shot(main_id, "before-plates", before));
    ASSERT_NO_FATAL_FAILURE(ClickPlace(main_id, places, "menu/股票类别"));
    ASSERT_TRUE(PollScreen(main_id, "class-menu", [&](const TBitmap& b) { return Changed(b, before, plates) > 0; },
                           shown))
        << "no drop-down for 股票类别";
    ASSERT_NO_FATAL_FAILURE(ClickPlace(main_id, places, "menu/股票类别/系统板块"));
    ASSERT_TRUE(PollScreen(main_id, "plates-menu",
                           [&](const TBitmap& b) { return Changed(b, before, industry) > 0.05; }, groups_shown))
        << "no drop-down for 系统板块";
    ASSERT_NO_FATAL_FAILURE(ClickPlace(main_id, places, "menu/股票类别/系统板块/行业板块"));
    const int row = industry.bottom - industry.top;
    const int rows = std::min<int>(static_cast<int>(industries.size()), 5);
    auto drawn = [&](const TBitmap& b) {
      double least = 1;
      for (int i = 1; i < rows; ++i) {
        const Place band{industry.right + 8, industry.top + i * row, industry.right + 72, industry.top + (i + 1) * row};
        least = std::min(least, Changed(b, groups_shown, band));
      }
      return least;
    };
    EXPECT_TRUE(PollScreen(main_id, "industries", [&](const TBitmap& b) { return drawn(b) > 0.05; }, shown))
        << "no industries right of 行业板块: " << drawn(shown);
    // Escape closes the drop-downs.
    ASSERT_EQ(Xdo({"key", "Escape", "Escape", "Escape"}).status, 0);
    EXPECT_TRUE(PollScreen(main_id, "menu-closed",
                           [&](const TBitmap& b) {
                             return Changed(b, before, plates) == 0 && Changed(b, before, industry) == 0;
                           },
                           shown))
        << "the drop-downs stayed";
  }
  mark("plates");

  // 81 to 84 and Enter: each ranking's nine lists as headless (their titles
  // and first rows); the four rankings' first lists start with four
  // different stocks.
  std::set<std::string> leaders;
  for (size_t n = 0; n < stops.size(); ++n) {
    const Stop& stop = stops[n];
    SCOPED_TRACE(std::string("ranking ") + kRankings[n]);
    std::vector<Place> rects;
    for (int i = 0; i < static_cast<int>(std::size(kRank8Titles)); ++i) {
      const std::string grid = "rank8/" + std::to_string(i);
      ASSERT_EQ(stop.places.count(grid + "/row1"), 1u) << stop.dump;
      ASSERT_EQ(stop.places.count(grid + "/title"), 1u) << stop.dump;
      EXPECT_TRUE(DrawnIn(stop.dump, kRank8Titles[static_cast<size_t>(i)], stop.places.at(grid + "/title")));
      rects.push_back(stop.places.at(grid + "/title"));
      rects.push_back(RowBand(stop.places, grid));
    }
    // The first list's first row: its code (marks after a blank) a served stock's.
    const std::vector<std::string> first = Cells(LineOf(stop.dump, "rank8 0 row1"));
    ASSERT_GE(first.size(), 2u) << stop.dump;
    const std::string code = first[0].substr(0, first[0].find(' '));
    EXPECT_NE(demo.market->Find(CodeOfText(code)), nullptr) << code;
    EXPECT_TRUE(leaders.insert(code).second) << code << " leads an earlier ranking too";
    ASSERT_NO_FATAL_FAILURE(Type(main_id, kRankings[n]));
    ASSERT_NO_FATAL_FAILURE(Keys(main_id, {"Return"}));
    TBitmap screen;
    ExpectAgrees(main_id, std::string("ranking") + kRankings[n], stop.png, rects, screen);
  }
  mark("rankings");

  // 视图 › 显示数据下载信息: the download window.
  ASSERT_NO_FATAL_FAILURE(OpenMenuEntry(main_id, places, "menu/视图/显示数据下载信息"));
  const std::string download = WaitWindow("数据下载情况");
  EXPECT_FALSE(download.empty()) << "no download window";
  EXPECT_NE(download, main_id);
  mark("download window");
  ExpectNoBox();
}

// The rise/fall distribution's rows as a dump lists them ("distribution
// ROW COUNT LABEL"): label and count, top down.
std::vector<std::pair<std::string, int>> DistributionRows(const std::string& dump) {
  std::vector<std::pair<std::string, int>> rows;
  for (const std::string& line : LinesOf(dump, "distribution ")) {
    std::istringstream in(line);
    int row = -1, count = -1;
    if (!(in >> row >> count)) continue;
    std::string label;
    std::getline(in, label);
    if (!label.empty() && label.front() == ' ') label.erase(0, 1);
    rows.emplace_back(label, count);
  }
  return rows;
}

// The served range (the server's numbering: 0 limit up, 1 limit down, then
// rises and falls by size, 8 and 9 under 3%) a row's label names; -1 for
// none.
int RangeOfLabel(const std::string& label) {
  static const std::pair<const char*, int> kRanges[] = {
      {"沪深 涨停", 0}, {"沪深 跌停", 1}, {"涨幅 > 7%", 2}, {"跌幅 > 7%", 3}, {"涨幅 5-7%", 4},
      {"跌幅 5-7%", 5}, {"涨幅 3-5%", 6}, {"跌幅 3-5%", 7}, {"涨幅 0-3%", 8}, {"跌幅 0-3%", 9}};
  for (const auto& [text, range] : kRanges) {
    if (label == text) return range;
  }
  return -1;
}

// Whether a step line ("step key Enter: mode 6 period 0 code 490001 box
// ...") ends in view mode `mode` on `code`.
bool StepShows(const std::string& line, int mode, const std::string& code) {
  return line.find(": mode " + std::to_string(mode) + " ") != std::string::npos &&
         line.find(" code " + code + " ") != std::string::npos;
}

// The point "X,Y" of qa-cli's --click and --dclick: a place's centre.
std::string PointText(const Place& p) { return std::to_string(p.CenterX()) + "," + std::to_string(p.CenterY()); }

// After the login, with the main window 1024x1000 (room for the quote
// overview's small graph under a stock's quote table): the code of an index
// and Enter open its intraday view, whose side column shows the rise/fall
// distribution of the served market (490001, then 399001) at once, before
// any K-line view was shown. Then a stock's intraday view: its overview's
// tab "价" shows the small price distribution; a double-click on it opens
// the price table (view mode 11), a double-click on the table goes back,
// and the small graph's popup entry "放大" opens the table again. Each
// state as qa-cli's headless run of the same keys and clicks draws it.
TEST_F(ScreenTourTest, IndexDistributionAndThePriceTableFromAClick) {
  for (const char* tool : {"openbox", "xprop", "xwininfo"}) {
    if (!test::OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  const auto started = std::chrono::steady_clock::now();
  auto mark = [&](const char* what) { Mark(started, what); };
  DemoServer demo;
  ASSERT_NO_FATAL_FAILURE(StartDemoServer(demo));
  const test::SyntheticQuotes& market = *demo.market;
  test::TempDir live, index_ref, table_ref;
  for (const test::TempDir* d : {&live, &index_ref, &table_ref}) {
    ASSERT_NO_FATAL_FAILURE(MakeProgramFolder(*d, demo.tcp, demo.udp, &market, "DisplayLicense=0\n"));
  }

  // What the server serves as the counts by change range, and apart from
  // its model the stocks' own changes: each quoted stock (no index) in
  // one range, a rise or none (under 0.01%) in the upper five.
  constexpr int32_t kMarketTime = 150000;
  test::QuoteTestServer unused;  // the model of the counts, without serving them
  const test::OverlayScript overlays(unused, market, test::OverlayScript::Options{kMarketTime});
  const std::array<uint16_t, 10> served = overlays.RangeCounts();
  int quoted = 0, rising = 0;
  for (const TSampleStock& s : market.Stocks()) {
    test::QuoteSnapshot q;
    if (market.IsIndex(s.code) || !market.Snapshot(s.code, kMarketTime, q) || q.prev_close <= 0 || q.last <= 0) {
      continue;
    }
    ++quoted;
    if ((static_cast<int64_t>(q.last) - q.prev_close) * 10000 / q.prev_close >= 0) ++rising;
  }
  ASSERT_GT(quoted, 0);

  // A tall screen, the window made taller by the window manager.
  std::unique_ptr<Child> program;
  std::string main_id;
  ASSERT_NO_FATAL_FAILURE(StartLoggedIn(live, program, main_id, "1280x1200x24"));
  ExpectNoBox();
  ASSERT_EQ(Xdo({"windowsize", "--sync", main_id, "1024", "1000"}).status, 0);
  const std::string size = WindowSizeText(main_id);
  ASSERT_EQ(size, "1024x1000");
  mark("logged in");

  // Headless: 2 490001 and Enter, 4 399001 and Enter, 6 600000 and Enter.
  std::unique_ptr<Child> index_run = Headless(
      index_ref, size, "index",
      {"--type", "490001", "--keys", "Enter", "--type", "399001", "--keys", "Enter", "--type", "600000", "--keys", "Enter"});
  const std::string index_out = index_run->ReadAll(kStepLimitMs * 2);
  ASSERT_NE(index_out.find("\nstatus 登录成功\n"), std::string::npos) << index_out;
  const std::vector<std::string> index_steps = LinesOf(index_out, "step ");
  ASSERT_GE(index_steps.size(), 6u) << index_out;
  EXPECT_TRUE(StepShows(index_steps[1], 6, "490001")) << index_steps[1];
  EXPECT_TRUE(StepShows(index_steps[3], 6, "399001")) << index_steps[3];
  EXPECT_TRUE(StepShows(index_steps[5], 6, "600000")) << index_steps[5];
  std::vector<Stop> index_stops(7);
  for (int n : {2, 4, 6}) {
    ASSERT_TRUE(LoadStop(n, index_stops[static_cast<size_t>(n)], "index")) << n << '\n' << index_out;
  }
  const Stop& stock = index_stops[6];
  for (const char* what : {"view", "minute", "side", "overview/tab/价", "overview/graph"}) {
    ASSERT_EQ(stock.places.count(what), 1u) << what << '\n' << stock.dump;
  }
  const Place view = stock.places.at("view"), small_graph = stock.places.at("overview/graph");
  const Place price_tab = stock.places.at("overview/tab/价");
  ASSERT_GE(small_graph.bottom - small_graph.top, 20) << "no room for the small graph";
  const Place view_middle{view.CenterX() - 1, view.CenterY() - 1, view.CenterX() + 1, view.CenterY() + 1};

  // Headless: 600000 and Enter, 3 the tab "价", 4 a double-click on the
  // small graph, 5 a double-click on the table, then the small graph's
  // popup entry "放大" (its place in the dump).
  std::unique_ptr<Child> table_run =
      Headless(table_ref, size, "table",
               {"--type", "600000", "--keys", "Enter", "--click", PointText(price_tab), "--dclick",
                PointText(small_graph), "--dclick", PointText(view_middle), "--popup", "pmSmallGraph_FJTJ/放大", "--dump"});
  mark("headless index run");

  // 490001, then 399001, and Enter: the intraday view with the
  // distribution as headless: ten rows, the served counts, every quoted
  // stock counted once, the rises in the upper five rows; the screen shows
  // the rows (their bars) and the chart as headless.
  std::vector<int> first_counts;
  for (const auto& [code, n] : {std::pair<const char*, int>{"490001", 2}, {"399001", 4}}) {
    SCOPED_TRACE(code);
    const Stop& stop = index_stops[static_cast<size_t>(n)];
    ASSERT_EQ(stop.places.count("distribution"), 1u) << stop.dump;
    ASSERT_EQ(stop.places.count("minute"), 1u) << stop.dump;
    const std::vector<std::pair<std::string, int>> rows = DistributionRows(stop.dump);
    ASSERT_EQ(rows.size(), 10u) << stop.dump;
    int total = 0, upper = 0;
    std::vector<int> counts;
    for (size_t r = 0; r < rows.size(); ++r) {
      const int range = RangeOfLabel(rows[r].first);
      ASSERT_GE(range, 0) << rows[r].first;
      EXPECT_EQ(rows[r].second, served[static_cast<size_t>(range)]) << rows[r].first;
      total += rows[r].second;
      if (r < 5) upper += rows[r].second;
      counts.push_back(rows[r].second);
    }
    EXPECT_EQ(total, quoted);
    EXPECT_EQ(upper, rising);
    if (first_counts.empty()) {
      first_counts = counts;
    } else {
      EXPECT_EQ(counts, first_counts) << "both benchmark indexes count the whole market";
    }
    ASSERT_NO_FATAL_FAILURE(Type(main_id, code));
    ASSERT_NO_FATAL_FAILURE(Keys(main_id, {"Return"}));
    // The panel row by row: a row whose bar is missing disagrees.
    const Place panel = stop.places.at("distribution");
    std::vector<Place> rects{stop.places.at("minute"), panel};
    const int row_height = (panel.bottom - panel.top) / 10;
    ASSERT_GT(row_height, 0);
    for (int r = 0; r < 10; ++r) {
      rects.push_back({panel.left, panel.top + r * row_height, panel.right, panel.top + (r + 1) * row_height});
    }
    TBitmap screen;
    ExpectAgrees(main_id, std::string("distribution-") + code, stop.png, rects, screen);
  }
  mark("index distribution");

  // 600000 and Enter: the stock's intraday view, its overview's tabs as
  // headless.
  ASSERT_NO_FATAL_FAILURE(Type(main_id, "600000"));
  ASSERT_NO_FATAL_FAILURE(Keys(main_id, {"Return"}));
  {
    TBitmap screen;
    const Place side = stock.places.at("side");
    ExpectAgrees(main_id, "stock", stock.png,
                 {stock.places.at("minute"), Place{side.left, price_tab.top, side.right, price_tab.bottom}}, screen);
  }
  const std::string table_out = table_run->ReadAll(kStepLimitMs * 2);
  ASSERT_NE(table_out.find("\nstatus 登录成功\n"), std::string::npos) << table_out;
  const std::vector<std::string> table_steps = LinesOf(table_out, "step ");
  ASSERT_GE(table_steps.size(), 5u) << table_out;
  EXPECT_TRUE(StepShows(table_steps[2], 6, "600000")) << table_steps[2];
  EXPECT_TRUE(StepShows(table_steps[3], 11, "600000")) << "the double-click on the small graph: " << table_steps[3];
  EXPECT_TRUE(StepShows(table_steps[4], 6, "600000")) << "the double-click on the table: " << table_steps[4];
  EXPECT_NE(table_out.find("\nmode 11 "), std::string::npos) << "放大: " << table_out;
  std::vector<Stop> table_stops(6);
  for (int n : {3, 4, 5}) {
    ASSERT_TRUE(LoadStop(n, table_stops[static_cast<size_t>(n)], "table")) << n << '\n' << table_out;
  }
  ASSERT_EQ(table_stops[3].places.count("overview/graph"), 1u) << table_stops[3].dump;
  {
    const Place shown = table_stops[3].places.at("overview/graph");
    ASSERT_TRUE(shown.left == small_graph.left && shown.top == small_graph.top && shown.right == small_graph.right &&
                shown.bottom == small_graph.bottom)
        << "the small price graph is not where the double-click went";
  }
  const std::map<std::string, Place> table_places = ParsePlaces(table_out);
  ASSERT_EQ(table_places.count("popup/放大"), 1u) << table_out;
  TBitmap enlarged_png;
  ASSERT_TRUE(enlarged_png.LoadFromFile(shots_ + "/table-end.png")) << table_out;
  mark("headless table run");

  // The tab "价": the small price distribution as headless.
  ASSERT_NO_FATAL_FAILURE(ClickPlace(main_id, stock.places, "overview/tab/价"));
  TBitmap screen;
  ExpectAgrees(main_id, "small-graph", table_stops[3].png, {small_graph}, screen);
  // A double-click on it (two clicks of the left button): the price table
  // over the display area.
  ASSERT_EQ(Xdo({"mousemove", "--window", main_id, std::to_string(small_graph.CenterX()),
                 std::to_string(small_graph.CenterY()), "click", "--repeat", "2", "1"})
                .status,
            0);
  ExpectAgrees(main_id, "price-table", table_stops[4].png, {view}, screen);
  mark("double-click");

  // A double-click on the table: the intraday view again, the small graph
  // still shown.
  ASSERT_EQ(Xdo({"mousemove", "--window", main_id, std::to_string(view_middle.CenterX()),
                 std::to_string(view_middle.CenterY()), "click", "--repeat", "2", "1"})
                .status,
            0);
  ExpectAgrees(main_id, "back", table_stops[5].png, {stock.places.at("minute"), small_graph}, screen);

  // The right button on the small graph: its popup at the pointer; the
  // entry "放大": the price table again.
  const Place entry = table_places.at("popup/放大");
  const int px = small_graph.CenterX(), py = small_graph.CenterY();
  const Place frame = Geometry(main_id);
  TBitmap before_popup;
  ASSERT_TRUE(Shot(main_id, "before-popup", before_popup));
  Activate(main_id);
  ASSERT_EQ(Xdo({"mousemove", "--window", main_id, std::to_string(px), std::to_string(py), "click", "3"}).status, 0);
  const Place entry_on_main{px + entry.left, py + entry.top, px + entry.right, py + entry.bottom};
  EXPECT_TRUE(PollScreen("root", "popup",
                         [&](const TBitmap& b) {
                           for (int y = entry_on_main.top; y < entry_on_main.bottom; ++y) {
                             for (int x = entry_on_main.left; x < entry_on_main.right; ++x) {
                               if (b.Pixel(frame.left + x, frame.top + y) != before_popup.Pixel(x, y)) return true;
                             }
                           }
                           return false;
                         },
                         screen))
      << "no popup menu";
  ASSERT_NO_FATAL_FAILURE(Click(main_id, entry_on_main.CenterX(), entry_on_main.CenterY()));
  ExpectAgrees(main_id, "price-table-again", enlarged_png, {view}, screen);
  mark("popup");
  ExpectNoBox();
}

// The cool bar's list, index and view buttons clicked live as the user
// clicks them, each at its place in the headless dump at the same window
// size: none answers with the not-available box (the program title as its
// caption, its text in the log), and the view after the last click (9股同列)
// agrees with the headless run's after the same clicks.
TEST_F(ScreenTourTest, CoolBarButtonsDoTheirJobsLive) {
  for (const char* tool : {"openbox", "xprop", "xwininfo"}) {
    if (!test::OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  const auto started = std::chrono::steady_clock::now();
  auto mark = [&](const char* what) { Mark(started, what); };
  DemoServer demo;
  ASSERT_NO_FATAL_FAILURE(StartDemoServer(demo));
  test::TempDir live, places_ref, clicks_ref;
  for (const test::TempDir* d : {&live, &places_ref, &clicks_ref}) {
    ASSERT_NO_FATAL_FAILURE(MakeProgramFolder(*d, demo.tcp, demo.udp, demo.market.get(), "DisplayLicense=0\n"));
  }
  // A window wide enough for every band of the cool bar.
  std::unique_ptr<Child> program;
  std::string main_id;
  ASSERT_NO_FATAL_FAILURE(StartLoggedIn(live, program, main_id, "1600x1100x24"));
  ExpectNoBox();
  ASSERT_EQ(Xdo({"windowsize", "--sync", main_id, "1440", "1000"}).status, 0);
  const std::string size = WindowSizeText(main_id);
  mark("logged in");

  // The buttons' places, headless at that size.
  const std::string places_out = Headless(places_ref, size, "bars", {"--dump"})->ReadAll(kStepLimitMs * 2);
  ASSERT_NE(places_out.find("\nstatus 登录成功\n"), std::string::npos) << places_out;
  const std::map<std::string, Place> places = ParsePlaces(places_out);
  std::vector<std::string> clicked;
  std::vector<std::string> steps;
  // The previews (买入预览, 卖出预览) ask for the rise or fall in a dialog of
  // their own: the button and the dialog's title.
  std::vector<std::pair<std::string, std::string>> previews;
  const Place frame = Geometry(main_id);
  for (const char* bar : {"ZxListBar", "DxListBar", "StockClassBar", "ViewBar"}) {
    const std::string prefix = std::string("place bar/") + bar + "/";
    std::vector<std::string> buttons;
    for (const std::string& line : LinesOf(places_out, prefix)) {
      // 组合查询 asks in a dialog (the installed program's walk clicks it
      // headless): here the buttons that change the list or the view, and
      // the previews' dialogs.
      const std::string button = line.substr(0, line.find(' '));
      if (button == "买入预览" || button == "卖出预览") {
        previews.emplace_back(std::string(bar) + "/" + button,
                              button == "买入预览" ? "澜岳趋势买入信号预览条件" : "澜岳趋势卖出信号预览条件");
      } else if (button != "组合查询") {
        buttons.push_back(button);
      }
    }
    EXPECT_GE(buttons.size(), 2u) << bar << " shows too few buttons:\n" << places_out;
    // 4股同列 and 9股同列 last: the views after them stay multi-chart.
    std::vector<std::string> ordered;
    for (const bool multi : {false, true}) {
      for (const std::string& b : buttons) {
        if ((b == "4股同列" || b == "9股同列") == multi) ordered.push_back(b);
      }
    }
    for (const std::string& b : ordered) {
      const Place p = places.at(std::string("bar/") + bar + "/" + b);
      EXPECT_LT(p.right, frame.right - frame.left) << bar << "/" << b << " is out of reach";
      clicked.push_back(std::string(bar) + "/" + b);
      steps.insert(steps.end(), {"--click", PointText(p)});
    }
  }
  ASSERT_EQ(clicked.back(), "ViewBar/9股同列");
  steps.push_back("--dump");
  std::unique_ptr<Child> clicks_run = Headless(clicks_ref, size, "clicks", steps);
  mark("headless places");

  // Live: the bars laid out as headless at this size (the resize is done),
  // then each button at its place.
  {
    TBitmap bars_png, screen;
    ASSERT_TRUE(bars_png.LoadFromFile(shots_ + "/bars-end.png")) << places_out;
    std::vector<Place> buttons;
    for (const std::string& b : clicked) buttons.push_back(places.at("bar/" + b));
    ExpectAgrees(main_id, "bars", bars_png, buttons, screen);
  }
  Activate(main_id);
  // Each preview's dialog comes up on the screen above the main window;
  // cancelled, it goes and the main window takes the clicks after it (the
  // headless run has no one to answer it: there it is cancelled at once).
  ASSERT_EQ(previews.size(), 4u) << places_out;
  for (const auto& [button, caption] : previews) {
    SCOPED_TRACE(button);
    const Place p = places.at("bar/" + button);
    EXPECT_LT(p.right, frame.right - frame.left) << button << " is out of reach";
    ASSERT_NO_FATAL_FAILURE(Click(main_id, p.CenterX(), p.CenterY()));
    const std::string dialog = WaitWindow(caption);
    ASSERT_FALSE(dialog.empty()) << "no dialog " << caption << " came";
    const Place shown = Geometry(dialog);
    EXPECT_GT(shown.right - shown.left, 400) << caption;
    EXPECT_GT(shown.bottom - shown.top, 150) << caption;
    EXPECT_GE(shown.left, 0) << caption;
    EXPECT_GE(shown.top, 0) << caption;
    EXPECT_LE(shown.right, 1600) << caption;
    EXPECT_LE(shown.bottom, 1100) << caption;
    ASSERT_NO_FATAL_FAILURE(Keys(dialog, {"Escape"}));
    ASSERT_TRUE(WaitWindowGone(caption)) << caption << " stays after Escape";
  }
  Activate(main_id);
  for (size_t i = 0; i < clicked.size(); ++i) {
    SCOPED_TRACE(clicked[i]);
    ASSERT_NO_FATAL_FAILURE(Click(main_id, places.at("bar/" + clicked[i]).CenterX(),
                                  places.at("bar/" + clicked[i]).CenterY()));
  }
  const std::string clicks_out = clicks_run->ReadAll(kStepLimitMs * 2);
  ASSERT_NE(clicks_out.find("\nstatus 登录成功\n"), std::string::npos) << clicks_out;
  EXPECT_EQ(clicks_ref.Read("QaStock.log").find(kNotAvailable), std::string::npos) << clicks_ref.Read("QaStock.log");
  EXPECT_NE(clicks_out.find("\nmode 4 "), std::string::npos) << "9股同列: " << clicks_out;
  const std::map<std::string, Place> end_places = ParsePlaces(clicks_out);
  std::vector<Place> panes;  // the first and the last of the nine charts
  for (const char* pane : {"multi/0/pane/0", "multi/8/pane/0"}) {
    ASSERT_EQ(end_places.count(pane), 1u) << pane << '\n' << clicks_out;
    panes.push_back(end_places.at(pane));
  }
  TBitmap end_png, screen;
  ASSERT_TRUE(end_png.LoadFromFile(shots_ + "/clicks-end.png")) << clicks_out;
  // The screen agrees with the headless end once the clicks are done; then
  // no box came on the way.
  ExpectAgrees(main_id, "nine-charts", end_png, panes, screen);
  EXPECT_FALSE(WindowShown(std::string("^") + kTitle + "$")) << "a box with the program title";
  EXPECT_EQ(live.Read("QaStock.log").find(kNotAvailable), std::string::npos) << live.Read("QaStock.log");
  mark("clicks");

  // At 1024 px 常用工具 keeps its last buttons behind its band's chevron,
  // placed as headless at that size: a click pops its menu up under it,
  // and the menu's first entry, 强势股, opens its window.
  ASSERT_EQ(Xdo({"windowsize", "--sync", main_id, "1024", "768"}).status, 0);
  test::TempDir narrow_ref;
  ASSERT_NO_FATAL_FAILURE(MakeProgramFolder(narrow_ref, demo.tcp, demo.udp, demo.market.get(), "DisplayLicense=0\n"));
  const std::string narrow_out =
      Headless(narrow_ref, WindowSizeText(main_id), "narrow", {"--dump"})->ReadAll(kStepLimitMs * 2);
  const std::map<std::string, Place> narrow = ParsePlaces(narrow_out);
  ASSERT_EQ(narrow.count("chevron/ToolBar1"), 1u) << narrow_out;
  const Place chevron = narrow.at("chevron/ToolBar1");
  EXPECT_LE(chevron.right, 1024) << "the chevron lies past the window's edge";
  ASSERT_FALSE(WindowShown("强势股推荐")) << "shown before the pick";
  Activate(main_id);
  ASSERT_NO_FATAL_FAILURE(Click(main_id, chevron.CenterX(), chevron.CenterY()));
  const int first_entry =
      chevron.bottom + TCoolBar::kBandBorder + TMenuWindow::kBorder + TMenuWindow::kItemHeight / 2;
  ASSERT_NO_FATAL_FAILURE(Click(main_id, chevron.left + 20, first_entry));
  EXPECT_FALSE(WaitWindow("强势股推荐").empty()) << "强势股 from the chevron's menu opened no window";
  EXPECT_FALSE(WindowShown(std::string("^") + kTitle + "$")) << "a box with the program title";
  mark("chevron");
}

}  // namespace
}  // namespace qa
