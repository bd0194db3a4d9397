// `qa-cli window main --menu` with an entry that opens no dialog (a list
// command): the window's own picture is the PNG, status panel 0 counts the
// list, and the exit picture the close shows is answered, never taken for
// the entry's dialog nor left unscripted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/Image.h"
#include "tests/support/DumpLines.h"
#include "tests/support/SyntheticMarket.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"
#include "tools/qa-cli/Cli.h"

namespace qa::cli {
namespace {

TEST(QaCliWindowMainListTest, ListCommandFromTheMenuShowsTheListAndNoBox) {
  test::TempDir dir{true};
  constexpr int kStocks = 40;
  const test::SyntheticMarket market(kStocks);
  ASSERT_FALSE(market.WriteStockCodeFile(dir.path()).empty());
  // (The disclaimer read: it opens on the tool bars' first pointer check,
  // which a slow run reaches.)
  dir.Write("QaStock.ini", "[Server]\nAutoConnect=0\n[Setting]\nDisplayLicense=0\n");
  const std::string png = dir.Sub("list.png");
  const CliRun r = RunArgs({"--home", dir.path(), "window", "main", "--menu", "股票类别/全部股票", "--png", png});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  auto has = [&](const std::string& line) {
    for (const auto& l : lines) {
      if (l == line) return true;
    }
    return false;
  };
  EXPECT_TRUE(has("menu 股票类别/全部股票")) << r.out;
  // 全部股票 holds the other markets' stocks the provider lists too (each
  // code once: a code may stand in two markets' lists).
  std::vector<std::string> other;
  for (const char* m : {"HK", "USA", "QQ"}) {
    const CliRun listed = RunArgs({"--home", dir.path(), "other-market", "list", m});
    ASSERT_EQ(listed.status, kExitOk) << listed.err;
    for (const std::string& l : Lines(listed.out)) other.push_back(l.substr(0, l.find('\t')));
  }
  std::sort(other.begin(), other.end());
  other.erase(std::unique(other.begin(), other.end()), other.end());
  ASSERT_FALSE(other.empty());
  EXPECT_TRUE(has("panel 0 总共" + std::to_string(kStocks + static_cast<int>(other.size())) + "只股票")) << r.out;
  EXPECT_TRUE(has("mode 1 数据列表（多股行情）")) << r.out;
  EXPECT_TRUE(has("png " + png)) << r.out;
  // The entry opened no dialog; the close's exit picture (borderless, no
  // caption) was answered.
  for (const std::string& l : lines) EXPECT_NE(l.rfind("dialog ", 0), 0u) << l;
  EXPECT_TRUE(has("form \"\" \"\" result 1")) << r.out;
  EXPECT_FALSE(has("form \"\" \"\" UNSCRIPTED")) << r.out;
  // The PNG is the window with the list: its grid fills the display area
  // in the grid colours, not a grey box.
  TBitmap picture;
  ASSERT_TRUE(picture.LoadFromFile(png));
  int black = 0, all = 0;
  for (int y = picture.Height() * 3 / 4 - 20; y < picture.Height() * 3 / 4 + 20; ++y) {
    for (int x = picture.Width() / 4; x < picture.Width() * 3 / 4; ++x, ++all) black += picture.Pixel(x, y) == kColorBlack;
  }
  EXPECT_GT(black, all / 2);
}

// The other markets' boards list the stocks of the market's list that the
// other-market provider serves (here its Hong Kong main board: seven
// stocks); a double click on a row opens that stock's chart, and a typed
// Hong Kong code is taken whole by the code box.
TEST(QaCliWindowMainListTest, HongKongBoardListsTheProvidersStocksAndOpensTheirCharts) {
  test::TempDir dir{true};
  const test::SyntheticMarket market(20);
  ASSERT_FALSE(market.WriteStockCodeFile(dir.path()).empty());
  dir.Write("QaStock.ini", "[Server]\nAutoConnect=0\n[Setting]\nDisplayLicense=0\n");
  const std::string png = dir.Sub("hk.png");
  auto run = [&](std::vector<std::string> steps) {
    std::vector<std::string> args{"--home", dir.path(), "window", "main", "--size", "1000x700"};
    args.insert(args.end(), steps.begin(), steps.end());
    args.insert(args.end(), {"--dump", "--png", png});
    const CliRun r = RunArgs(args);
    EXPECT_EQ(r.status, kExitOk) << r.err;
    return Lines(r.out);
  };
  auto text_with = [](const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.rfind("text ", 0) == 0 && l.find(part) != std::string::npos; });
  };
  const std::vector<std::string> listed = run({"--menu-step", "股票类别/其它/港股/香港主板"});
  EXPECT_TRUE(HasLine(listed, "panel 0 总共7只股票")) << test::JoinLines(listed);
  for (const char* name : {"港A长和", "港A汇丰", "港A腾讯"}) EXPECT_TRUE(text_with(listed, name)) << name;
  EXPECT_FALSE(text_with(listed, "港创一号")) << "a growth-board stock on the main board";

  // The first row's place, then a double click on it.
  int l = 0, t = 0, r = 0, b = 0;
  bool found = false;
  for (const std::string& line : listed) {
    if (std::sscanf(line.c_str(), "place grid/row1 %d %d %d %d", &l, &t, &r, &b) == 4) found = true;
  }
  ASSERT_TRUE(found) << test::JoinLines(listed);
  const std::string point = std::to_string((l + r) / 2) + "," + std::to_string((t + b) / 2);
  const std::vector<std::string> opened = run({"--menu-step", "股票类别/其它/港股/香港主板", "--dclick", point});
  EXPECT_TRUE(HasLine(opened, "code hk00001")) << test::JoinLines(opened);
  EXPECT_FALSE(HasLine(opened, "mode 1 数据列表（多股行情）")) << test::JoinLines(opened);

  const std::vector<std::string> typed = run({"--type", "hk00005", "--keys", "Enter"});
  EXPECT_TRUE(std::any_of(typed.begin(), typed.end(), [](const std::string& l) {
    return l.rfind("step type hk00005:", 0) == 0 && l.find("box \"HK00005\"") != std::string::npos;
  })) << test::JoinLines(typed);
  EXPECT_TRUE(HasLine(typed, "code hk00005")) << test::JoinLines(typed);
}

}  // namespace
}  // namespace qa::cli
