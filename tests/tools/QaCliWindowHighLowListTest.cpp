// 信号搜索 › 碧波通宝 › 高点列表 of the main window over a program folder
// holding the synthetic market's local history with the high/low point
// numbers the quote test server serves (kinds 6, 10 and 11, as a finished
// download leaves them): the list shows exactly the stocks whose newest day
// carries a high point on day, week or month, with the grid's header, codes
// and names drawn. A record that carries a high and a low point together is
// refused when it is read (the day keeps no point), so such a high point
// alone does not list its stock. The rows show the newest day's prices and
// points, though the run loaded no stock's history.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/StockCode.h"
#include "quote/outside/DywqDll.h"
#include "core/StockType.h"
#include "tests/support/DumpLines.h"
#include "tests/support/SyntheticMarket.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/SyntheticSections.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"
#include "tools/qa-cli/Cli.h"

namespace qa::cli {
namespace {

TEST(QaCliWindowHighLowListTest, ListHoldsTheStocksWithAServedHighPointOnTheNewestDay) {
  test::TempDir dir{true};
  test::SyntheticQuotes::Options o;
  o.seed = 7;
  o.stock_count = 60;
  o.day_count = 80;
  o.last_date = 20240628;
  const test::SyntheticMarket market(o);
  ASSERT_FALSE(market.WriteStockCodeFile(dir.path()).empty());
  ASSERT_GT(market.WriteDayHistory(dir.path(), 1), 0);
  ASSERT_GT(market.WriteHighLowHistory(dir.path()), 0);
  dir.Write("QaStock.ini", "[Server]\nAutoConnect=0\n[Setting]\nDisplayLicense=0\n");

  // The served numbers of each stock's newest bar, per kind.
  const test::SyntheticQuotes quotes(o);
  std::set<std::string> want, refused_only;
  std::map<std::string, std::string> code_of_display;
  for (const TSampleStock& s : market.Stocks()) {
    code_of_display[DisplayCodeText(s.code_text, false)] = s.code_text;
    const std::vector<test::QuoteBar> bars = quotes.DayBars(s.code, 0, 0, 1, 150000);
    if (bars.empty()) continue;
    bool high_only = false, high_with_low = false;
    for (int kind : {day_kind::kGddd, day_kind::kGddw, day_kind::kGddm}) {
      int32_t high = 0, low = 0;
      test::HighLowPointNumbers(bars.back(), kind, high, low);
      high_only = high_only || (high > 0 && low == 0);
      high_with_low = high_with_low || (high > 0 && low > 0);
    }
    if (high_only) want.insert(s.code_text);
    if (!high_only && high_with_low) refused_only.insert(s.code_text);
  }
  // The market has stocks of each case.
  ASSERT_GT(want.size(), 3u);
  ASSERT_LT(want.size() + refused_only.size(), market.Stocks().size());
  EXPECT_FALSE(refused_only.empty());

  const std::string png = dir.Sub("high-list.png");
  const CliRun r = RunArgs({"--home", dir.path(), "window", "main", "--size", "1024x1500", "--menu",
                            "信号搜索/碧波通宝/高点列表", "--dump", "--png", png});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  bool header = false, total = false, rows = false;
  std::set<std::string> drawn;
  std::vector<std::string> header_cells, first_row;
  auto split = [](const std::string& l) {
    std::vector<std::string> cells;
    std::istringstream ss(l);
    for (std::string cell; std::getline(ss, cell, '\t');) cells.push_back(test::TrimBlanks(cell));
    return cells;
  };
  for (const std::string& l : lines) {
    if (l.rfind("header\t", 0) == 0) {
      header = l.find("\t代码\t名称\t") != std::string::npos && l.find("\t高点(日)") != std::string::npos;
      header_cells = split(l);
    } else if (l.rfind("row1\t", 0) == 0) {
      first_row = split(l);
      drawn.insert(first_row.begin(), first_row.end());
    } else if (test::DumpText t; test::ParseTextLine(l, t)) {
      drawn.insert(test::TrimBlanks(t.text));
    }
    total = total || l == "panel 0 总共" + std::to_string(want.size()) + "只股票";
    rows = rows || l == "rows " + std::to_string(want.size());
  }
  EXPECT_TRUE(total) << r.out;
  EXPECT_TRUE(rows) << r.out;
  EXPECT_TRUE(header) << r.out;
  // The rows (all of them in the window): the wanted stocks' codes and
  // names, no other code.
  std::set<std::string> codes_drawn;
  for (const std::string& t : drawn) {
    if (const auto it = code_of_display.find(t); it != code_of_display.end()) codes_drawn.insert(it->second);
  }
  EXPECT_EQ(codes_drawn, want);
  // The first row's prices and high points are the served ones, also for a
  // stock whose history the run never loaded (the list read its files).
  ASSERT_EQ(first_row.size(), header_cells.size()) << r.out;
  auto cell = [&](const std::string& caption) {
    const auto it = std::find(header_cells.begin(), header_cells.end(), caption);
    return it == header_cells.end() ? std::string("(no column)") : first_row[static_cast<size_t>(it - header_cells.begin())];
  };
  const auto first = code_of_display.find(cell("代码"));
  ASSERT_NE(first, code_of_display.end()) << cell("代码");
  int32_t first_code = 0;
  for (const TSampleStock& s : market.Stocks()) first_code = s.code_text == first->second ? s.code : first_code;
  const std::vector<test::QuoteBar> newest = quotes.DayBars(first_code, 0, 0, 1, 150000);
  ASSERT_EQ(newest.size(), 1u);
  char price[32];
  std::snprintf(price, sizeof price, "%.2f", newest[0].close / 1000.0);
  EXPECT_EQ(cell("收盘价"), price);
  std::snprintf(price, sizeof price, "%.2f", newest[0].open / 1000.0);
  EXPECT_EQ(cell("开盘价"), price);
  const struct {
    const char* caption;
    int kind;
  } points[] = {{"高点(日)", day_kind::kGddd}, {"高点(周)", day_kind::kGddw}, {"高点(月)", day_kind::kGddm}};
  for (const auto& p : points) {
    int32_t high = 0, low = 0;
    test::HighLowPointNumbers(newest[0], p.kind, high, low);
    EXPECT_EQ(cell(p.caption), high > 0 && low == 0 ? IndexToLetterCode(high) : "---") << p.caption;
  }
  for (const TSampleStock& s : market.Stocks()) {
    if (want.count(s.code_text) != 0) {
      EXPECT_EQ(drawn.count(s.name), 1u) << s.code_text << " " << s.name;
    }
  }
  for (const std::string& l : lines) EXPECT_EQ(l.find("UNSCRIPTED"), std::string::npos) << l;
}

}  // namespace
}  // namespace qa::cli
