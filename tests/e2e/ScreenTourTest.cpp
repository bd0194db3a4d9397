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
#include <chrono>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/StockCode.h"
#include "platform/Clock.h"
#include "tests/e2e/DesktopTools.h"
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

// A whole row of the grid from its first-row place.
Place RowBand(const std::map<std::string, Place>& places) {
  Place row = places.at("grid/row1");
  const Place grid = places.at("grid");
  row.left = grid.left;
  row.right = grid.right;
  return row;
}

class ScreenTourTest : public e2e::DesktopTest {
 protected:
  ScreenTourTest() : DesktopTest("tour") {}

  // A new user's program folder: only "QaStock.ini", logging in at start.
  static void MakeFolder(const test::TempDir& dir, const std::string& tcp, const std::string& udp) {
    dir.Write("QaStock.ini", "[Server]\nServerName=Test\nUserID=demo\nPassword=demo\nAutoConnect=1\nUdpPort=" + udp +
                                 "\n[Servers]\nServer0=Test\nIP0=127.0.0.1\nPort0=" + tcp +
                                 "\n[Setting]\nGPSJXZ=2\nAutoHideToolBar=0\nDisplayLicense=0\n");
  }

  // The headless run of a state in its own folder: its output.
  std::string Headless(const test::TempDir& home, const Place& frame, std::vector<std::string> steps,
                       const std::string& png) {
    std::vector<std::string> args{QA_CLI_PATH, "--home", home.path(), "window", "main", "--size",
                                  std::to_string(frame.right - frame.left) + "x" + std::to_string(frame.bottom - frame.top),
                                  "--settle", "3000"};
    args.insert(args.end(), steps.begin(), steps.end());
    args.insert(args.end(), {"--dump", "--png", png});
    Child c(args, {{"QA_HEADLESS", "1"}, {"ASAN_OPTIONS", "detect_leaks=0"}});
    return c.ReadAll(kStepLimitMs * 2);
  }

  // Polls the screen until the rectangles agree with the headless picture.
  void ExpectAgrees(const std::string& id, const std::string& name, const TBitmap& reference,
                    const std::vector<Place>& rects) {
    TBitmap screen;
    auto worst = [&](const TBitmap& b) {
      double least = 1;
      for (const Place& r : rects) least = std::min(least, Agreement(b, reference, r, kFormFace));
      return least;
    };
    EXPECT_TRUE(PollScreen(id, name, [&](const TBitmap& b) { return worst(b) > 0.9; }, screen))
        << name << ": " << worst(screen) << " of the pixels agree with the headless picture";
  }

  // Opens a main menu entry "menu/TOP/ENTRY": the bar's item, then (once
  // its drop-down shows) the entry.
  void Menu(const std::string& id, const std::map<std::string, Place>& places, const std::string& path) {
    const Place entry = places.at(path);
    TBitmap before, shown;
    ASSERT_TRUE(Shot(id, "before-menu", before));
    ASSERT_NO_FATAL_FAILURE(ClickPlace(id, places, path.substr(0, path.rfind('/'))));
    ASSERT_TRUE(PollScreen(id, "menu",
                           [&](const TBitmap& b) {
                             for (int y = entry.top; y < entry.bottom; ++y) {
                               for (int x = entry.left; x < entry.right; ++x) {
                                 if (b.Pixel(x, y) != before.Pixel(x, y)) return true;
                               }
                             }
                             return false;
                           },
                           shown))
        << "no drop-down for " << path;
    ASSERT_NO_FATAL_FAILURE(ClickPlace(id, places, path));
  }
};

TEST_F(ScreenTourTest, NewUserSeesTheListTheRankingAndTheIndexStrip) {
  for (const char* tool : {"openbox", "xprop"}) {
    if (!test::OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  Child server({QA_SERVER_PATH, "--market", "7", "--stocks", "300", "--port", "0"}, {});
  ASSERT_TRUE(server.Started());
  const std::string tcp_line = server.WaitLine("tcp port ");
  const std::string udp_line = server.WaitLine("udp port ");
  ASSERT_FALSE(tcp_line.empty() || udp_line.empty()) << "the quote test server did not start";
  const std::string tcp = tcp_line.substr(9), udp = udp_line.substr(9);
  // The server's market, as its main program makes it.
  test::SyntheticQuotes::Options options;
  options.seed = 7;
  options.stock_count = 300;
  options.last_date = TodayYmd();
  options.program_codes = true;
  options.view_index_codes = true;
  options.panel_codes = true;
  const test::SyntheticQuotes market(options);
  test::QuoteTestServer unused;  // the rankings' order, without serving them
  const test::RankingScript rankings(unused, market, 150000);

  test::TempDir live, list_ref, ranking_ref;
  for (const test::TempDir* d : {&live, &list_ref, &ranking_ref}) MakeFolder(*d, tcp, udp);

  ASSERT_TRUE(StartDisplay(true)) << "Xvfb did not start";
  Child program({QA_STOCK_PATH}, {{"DISPLAY", display_},
                                  {"QA_HOME", live.path()},
                                  {"NO_AT_BRIDGE", "1"},
                                  {"GTK_IM_MODULE", "gtk-im-context-simple"},
                                  {"ASAN_OPTIONS", "detect_leaks=0"},
                                  {"WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1"}});
  ASSERT_TRUE(program.Started());

  // Without "StockCode.dat" the start-up says the stock list is missing
  // (a small window captioned with the program's title); Enter closes the
  // note, then the login dialog comes: Enter presses "连　　接".
  std::set<std::string> noted;
  std::string login_id;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStepLimitMs);
  while (login_id.empty() && std::chrono::steady_clock::now() < limit) {
    for (const std::string& id : ShownWindows(kTitle)) {
      const Place g = Geometry(id);
      if (g.bottom - g.top >= 300 || !noted.insert(id).second) continue;  // the main window, or answered
      // The note may be gone by now: the key's result is not the test's.
      Activate(id);
      (void)Xdo({"mousemove", "--window", id, "2", "2", "key", "Return"});
    }
    const std::vector<std::string> found = ShownWindows("连接服务器");
    if (!found.empty()) login_id = found.front();
  }
  TBitmap desk;
  EXPECT_FALSE(noted.empty()) << "no note about the missing stock list";
  if (login_id.empty()) (void)Shot("root", "no-login", desk);
  ASSERT_FALSE(login_id.empty()) << "no login dialog; the program log:\n" << live.Read("QaStock.log");
  ASSERT_NO_FATAL_FAILURE(Keys(login_id, {"Return"}));
  const std::string main_id = WaitWindow("当前主站：");
  if (main_id.empty()) (void)Shot("root", "no-caption", desk);
  ASSERT_FALSE(main_id.empty()) << "the caption never named the server; the program log:\n" << live.Read("QaStock.log");
  ExpectNoBox();
  const Place frame = Geometry(main_id);

  // The headless references: 全部股票, and the ranking of typed command 60.
  const std::string list_out =
      Headless(list_ref, frame, {"--menu", "股票类别/全部股票"}, shots_ + "/ref-list.png");
  const std::string ranking_out = Headless(ranking_ref, frame, {"--type", "60", "--keys", "Enter"},
                                           shots_ + "/ref-ranking.png");
  const auto list_places = ParsePlaces(list_out), ranking_places = ParsePlaces(ranking_out);
  TBitmap list_png, ranking_png;
  ASSERT_TRUE(list_png.LoadFromFile(shots_ + "/ref-list.png")) << list_out;
  ASSERT_TRUE(ranking_png.LoadFromFile(shots_ + "/ref-ranking.png")) << ranking_out;

  // The login ended well: "登录成功" in the status bar, as headless.
  ASSERT_NE(list_out.find("\nstatus 登录成功\n"), std::string::npos) << list_out;
  ASSERT_EQ(list_places.count("status/1"), 1u) << list_out;
  ExpectAgrees(main_id, "login", list_png, {list_places.at("status/1")});

  // The index strip: four indexes, each with its own name (the first two
  // characters of the served one) and an amount in 亿 or 万, drawn as headless.
  const std::vector<std::string> strip = LinesOf(list_out, "strip ");
  ASSERT_EQ(strip.size(), 4u) << list_out;
  std::vector<Place> strip_places;
  for (size_t i = 0; i < strip.size(); ++i) {
    SCOPED_TRACE(strip[i]);
    const std::string code = strip[i].substr(2, 6);
    const TSampleStock* index = market.Find(CodeOfText(code));
    ASSERT_NE(index, nullptr);
    const std::vector<std::string> parts = StripParts(strip[i]);
    ASSERT_EQ(parts.size(), 5u);
    EXPECT_EQ(parts[0], Leading(index->name, 2));
    const std::string& amount = parts[4];
    EXPECT_TRUE(amount.ends_with("亿") || amount.ends_with("万"));
    EXPECT_LE(amount.find('.'), 5u);  // thousands of yuan read as such: no seven-digit 亿
    strip_places.push_back(list_places.at("strip/" + std::to_string(i)));
  }

  // 股票类别 › 全部股票: every stock of the server's list, the first row the
  // list's first stock with its quote, as headless.
  const std::vector<std::string> list_row = LinesOf(list_out, "row1\t");
  ASSERT_EQ(list_row.size(), 1u) << list_out;
  const TSampleStock& first = market.Stocks().front();
  EXPECT_NE(list_row[0].find(first.code_text), std::string::npos) << list_row[0];
  EXPECT_NE(list_row[0].find(first.name), std::string::npos) << list_row[0];
  ASSERT_NO_FATAL_FAILURE(Menu(main_id, list_places, "menu/股票类别/全部股票"));
  std::vector<Place> list_rects = strip_places;
  list_rects.push_back(RowBand(list_places));
  ExpectAgrees(main_id, "list", list_png, list_rects);

  // 60 and Enter: the A-share ranking, by change, as headless.
  const std::vector<std::string> ranking_row = LinesOf(ranking_out, "row1\t");
  ASSERT_EQ(ranking_row.size(), 1u) << ranking_out;
  const int32_t top = rankings.RowCode(60, 0);
  ASSERT_TRUE(IsAShareCode(top));
  EXPECT_NE(ranking_row[0].find(FormatCode6(top)), std::string::npos) << ranking_row[0];
  ASSERT_NO_FATAL_FAILURE(Type(main_id, "60"));
  ASSERT_NO_FATAL_FAILURE(Keys(main_id, {"Return"}));
  ExpectAgrees(main_id, "ranking", ranking_png, {RowBand(ranking_places)});
  ExpectNoBox();
}

}  // namespace
}  // namespace qa
