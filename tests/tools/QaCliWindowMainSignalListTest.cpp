// The signal lists of the main window's 中线列表 and 短线列表 menus over a
// program folder holding the synthetic market's local history: the list
// shows exactly the stocks whose state on the newest date is a fresh buy
// (mid-line) or a fresh sell (short-line), as an independent script
// (tests/data/signals/signal_lists.py, run once over the same market; its
// output kept beside it) computed them, with the grid's header, codes and
// names drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/StockCode.h"
#include "tests/support/DumpLines.h"
#include "tests/support/SyntheticMarket.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"
#include "tools/qa-cli/Cli.h"

namespace qa::cli {
namespace {

// "zx-buy" / "dx-sell" codes of the kept script output.
std::vector<std::string> ScriptCodes(const std::string& key) {
  std::ifstream in(std::string(QA_TEST_DATA_DIR) + "/signals/market9_lists.txt");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ss(line);
    std::string first;
    ss >> first;
    if (first != key) continue;
    std::vector<std::string> codes;
    for (std::string c; ss >> c;) codes.push_back(c);
    return codes;
  }
  return {};
}

TEST(QaCliWindowMainSignalListTest, MenusListTheFreshSignalsOfTheNewestDate) {
  test::TempDir dir{true};
  // The market of the kept script output (the test server's options).
  test::SyntheticQuotes::Options o;
  o.seed = 9;
  o.stock_count = 200;
  o.last_date = 20240628;
  o.program_codes = true;
  o.view_index_codes = true;
  o.panel_codes = true;
  const test::SyntheticMarket market(o);
  ASSERT_FALSE(market.WriteStockCodeFile(dir.path()).empty());
  ASSERT_GT(market.WriteDayHistory(dir.path(), 1), 0);
  dir.Write("QaStock.ini", "[Server]\nAutoConnect=0\n");
  // The code column shows a code's display form (a Beijing code without
  // its offset).
  std::map<std::string, std::string> code_of_display;
  for (const TSampleStock& s : market.Stocks()) code_of_display[DisplayCodeText(s.code_text, false)] = s.code_text;

  struct Case {
    const char* menu;
    const char* key;
  } cases[] = {{"中线列表/澜岳中线买入信号股票列表", "zx-buy"}, {"短线列表/澜岳短线卖出信号股票列表", "dx-sell"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.menu);
    const std::vector<std::string> want = ScriptCodes(c.key);
    ASSERT_FALSE(want.empty()) << "the kept script output names no stock";
    const std::string png = dir.Sub(std::string(c.key) + ".png");
    const CliRun r = RunArgs(
        {"--home", dir.path(), "window", "main", "--size", "1024x1100", "--menu", c.menu, "--dump", "--png", png});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    auto has = [&](const std::string& l) {
      for (const auto& x : lines) {
        if (x == l) return true;
      }
      return false;
    };
    EXPECT_TRUE(has("panel 0 总共" + std::to_string(want.size()) + "只股票")) << r.out;
    EXPECT_TRUE(has("rows " + std::to_string(want.size()))) << r.out;
    // The header's captions, and the codes and names the paint drew (the
    // first row from its cells, the others from the paint's texts).
    std::set<std::string> drawn;
    bool header = false;
    for (const std::string& l : lines) {
      if (l.rfind("header\t", 0) == 0) {
        header = l.find("\t代码\t名称\t") != std::string::npos;
      } else if (l.rfind("row1\t", 0) == 0) {
        std::istringstream ss(l);
        std::string cell;
        while (std::getline(ss, cell, '\t')) drawn.insert(test::TrimBlanks(cell));
      } else if (test::DumpText t; test::ParseTextLine(l, t)) {
        drawn.insert(test::TrimBlanks(t.text));
      }
    }
    EXPECT_TRUE(header) << r.out;
    std::set<std::string> codes_drawn;
    for (const std::string& t : drawn) {
      if (const auto it = code_of_display.find(t); it != code_of_display.end()) codes_drawn.insert(it->second);
    }
    EXPECT_EQ(codes_drawn, std::set<std::string>(want.begin(), want.end()));
    for (const TSampleStock& s : market.Stocks()) {
      const bool wanted = std::find(want.begin(), want.end(), s.code_text) != want.end();
      if (wanted) {
        EXPECT_EQ(drawn.count(s.name), 1u) << s.code_text << " " << s.name;
      }
    }
  }
}

}  // namespace
}  // namespace qa::cli
