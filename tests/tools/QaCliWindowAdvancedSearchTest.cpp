// 高级云搜索A and B, 股票指标多选查询, 股票强势搜索 and the short-term region
// list run from the main menu of the real main window (`qa-cli window main
// --menu ... --set ... --click ...`) over a synthetic market's history
// files: the list view holds exactly the stocks the library's documented
// rules (tests/search/QueryReference.h) find on the last day bars read from
// the same files (eleven for A and B, ten for the query and the strength
// search); the region list's window shows its caption, its columns and rows
// of the market.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/StockType.h"
#include "core/files/DataPaths.h"
#include "core/files/HistoryFiles.h"
#include "tests/search/QueryReference.h"
#include "tests/support/SyntheticMarket.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"
#include "tools/qa-cli/Cli.h"

namespace qa::cli {
namespace {

namespace ref = search::reference;

constexpr int kStocks = 120;

class QaCliWindowAdvancedSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const test::SyntheticMarket market(kStocks, 5);
    ASSERT_FALSE(market.WriteStockCodeFile(dir_.path()).empty());
    ASSERT_GT(market.WriteDayHistory(dir_.path(), 2), 0);
    dir_.Write("QaStock.ini", "[Server]\nAutoConnect=0\n[Setting]\nDisplayLicense=0\n");
    for (const auto& s : market.Stocks()) {
      std::vector<RDataRecords_STK_ORG_K> records;
      if (!ReadStkKFile(GetStkFileNameOfCode(1, s.code), records) || records.empty()) continue;
      std::vector<ref::Bar>& bars = bars_[s.code];
      for (const auto& r : records) bars.push_back({r.base.open, r.base.high, r.base.low, r.base.close});
    }
    ASSERT_GT(bars_.size(), 50u);
  }
  // The codes (six digits) whose bars pass `hit` at one of the last `window`.
  template <class F>
  std::set<std::string> Expect(F hit, int window = 11) const {
    std::set<std::string> out;
    for (const auto& [code, b] : bars_) {
      const int n = static_cast<int>(b.size());
      for (int r = std::max(0, n - window); r < n; ++r) {
        if (hit(b, r)) {
          char text[16];
          std::snprintf(text, sizeof text, "%06d", code);
          out.insert(text);
          break;
        }
      }
    }
    return out;
  }
  static std::set<std::string> Listed(const std::vector<std::string>& lines) {
    for (const std::string& l : lines) {
      if (l.rfind("list", 0) != 0) continue;
      std::set<std::string> codes;
      std::istringstream in(l.substr(4));
      for (std::string c; in >> c;) codes.insert(c);
      return codes;
    }
    return {"(no list line)"};
  }
  // The texts of "text L T STRING" and "textbox L T R B STRING" lines.
  static std::vector<std::string> Texts(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines) {
      const bool box = l.rfind("textbox ", 0) == 0;
      if (!box && l.rfind("text ", 0) != 0) continue;
      size_t p = l.find(' ');
      for (int field = 0; field < (box ? 4 : 2) && p != std::string::npos; ++field) p = l.find(' ', p + 1);
      if (p == std::string::npos) continue;
      // Grid cells are drawn with their padding blanks.
      std::string t = l.substr(p + 1);
      while (!t.empty() && t.back() == ' ') t.pop_back();
      out.push_back(t);
    }
    return out;
  }
  test::TempDir dir_{true};
  std::map<int32_t, std::vector<ref::Bar>> bars_;
};

TEST_F(QaCliWindowAdvancedSearchTest, SearchesAAndBFromTheMenuListTheReferencesStocks) {
  static const char* const kBoxes[11] = {"搜索(一)", "搜索(二)", "搜索(三)", "搜索(四)", "搜索(五)", "搜索(六)",
                                         "搜索(七)", "搜索(八)", "搜索(九)", "搜索(十)", "搜索(十一)"};
  struct Case {
    const char* what;
    const char* menu;
    std::vector<std::string> clicks;
    std::set<std::string> expected;
  };
  const std::set<int> levels = {1, 17, 50, 77, 100};
  std::vector<std::string> level_clicks;
  for (int l : levels) level_clicks.push_back(std::to_string(l) + " 级");
  std::vector<std::string> a_clicks(kBoxes, kBoxes + 11);
  // One box alone: the first code the market shows on some stocks but not
  // on all (codes 3 and 4 need lines at 0 on three bars running, which
  // this market does not show).
  int one = 0;
  for (int c = 1; c <= 11 && one == 0; ++c) {
    const size_t n = Expect([c](const std::vector<ref::Bar>& b, int r) { return ref::Staircase(b, r, c); }).size();
    if (n > 0 && n < bars_.size()) one = c;
  }
  ASSERT_GT(one, 0) << "no staircase code in the market";
  const Case cases[] = {
      {"A, every box", "工具(T)/高级云搜索/云搜索A", a_clicks,
       Expect([](const std::vector<ref::Bar>& b, int r) {
         for (int c = 1; c <= 11; ++c) {
           if (ref::Staircase(b, r, c)) return true;
         }
         return false;
       })},
      {"A, one box", "工具(T)/高级云搜索/云搜索A", {kBoxes[one - 1]},
       Expect([one](const std::vector<ref::Bar>& b, int r) { return ref::Staircase(b, r, one); })},
      {"A, no box", "工具(T)/高级云搜索/云搜索A", {}, {}},
      {"B, five levels of tab 0", "工具(T)/高级云搜索/云搜索B", level_clicks,
       Expect([&](const std::vector<ref::Bar>& b, int r) { return levels.count(ref::Level(b[r])) != 0; })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {"--home", dir_.path(), "window", "main", "--menu", c.menu};
    for (const std::string& click : c.clicks) args.insert(args.end(), {"--click", click});
    args.insert(args.end(), {"--click", "确定", "--png", dir_.Sub("search.png")});
    const CliRun r = RunArgs(args);
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    EXPECT_EQ(Listed(lines), c.expected) << r.out;
    EXPECT_TRUE(HasLine(lines, "panel 0 总共" + std::to_string(c.expected.size()) + "只股票")) << r.out;
    for (const std::string& l : lines) EXPECT_EQ(l.find("UNSCRIPTED"), std::string::npos) << l;
  }
  // The market shows every box's pattern somewhere and is not all hits.
  const std::set<std::string> any = cases[0].expected;
  EXPECT_GT(any.size(), 0u);
  EXPECT_LT(any.size(), bars_.size());
  EXPECT_GT(cases[3].expected.size(), 0u);
}

TEST_F(QaCliWindowAdvancedSearchTest, IndicatorQueryAndStrengthSearchFromTheMenuListTheReferencesStocks) {
  using Hit = std::function<bool(const std::vector<ref::Bar>&, int)>;
  constexpr const char* kQuery = "工具(T)/股票搜索/股票指标多选查询";
  constexpr const char* kStrength = "工具(T)/股票搜索/股票强势搜索";
  struct Case {
    const char* what;
    const char* menu;
    std::vector<std::string> steps;  // --set and --click arguments before "查询"
    Hit hit;
    bool some;  // the market has hits, and not on every stock
  };
  const auto levels = [](std::set<int> ticked) -> Hit {
    return [ticked](const std::vector<ref::Bar>& b, int r) { return ticked.count(ref::Strength(b, r)) != 0; };
  };
  const Case cases[] = {
      {"query: close above the previous 3 closes", kQuery, {"--set", "edtPriceAbove=3"},
       [](const std::vector<ref::Bar>& b, int r) {
         return r >= 3 && b[r].close > b[r - 1].close && b[r].close > b[r - 2].close && b[r].close > b[r - 3].close;
       },
       true},
      {"query: MA5 > MA13 > MA34, WR2 <= 20, WR7 up the day before", kQuery,
       {"--click", "MA5", "--click", "MA13", "--click", "MA34", "--set", "edtWR01=20", "--set", "rgWR7Dir1=WR7向上"},
       [](const std::vector<ref::Bar>& b, int r) {
         return ref::Average(b, r, 5) > ref::Average(b, r, 13) && ref::Average(b, r, 13) > ref::Average(b, r, 34) &&
                r >= 2 && ref::Wr(b, r, 2) <= 20 && ref::Wr(b, r - 1, 7) > ref::Wr(b, r - 2, 7);
       },
       true},
      {"query: close below the previous 2 closes, WR2 <= WR7 two days before", kQuery,
       {"--set", "edtPriceBelow=2", "--set", "rgWRCmp2=WR2 ≤ WR7"},
       [](const std::vector<ref::Bar>& b, int r) {
         return r >= 2 && b[r].close < b[r - 1].close && b[r].close < b[r - 2].close &&
                ref::Wr(b, r - 2, 2) <= ref::Wr(b, r - 2, 7);
       },
       true},
      {"query: 重置 drops the conditions, every stock passes", kQuery,
       {"--set", "edtPriceAbove=30", "--click", "MA144", "--click", "重置"},
       [](const std::vector<ref::Bar>&, int) { return true; }, false},
      {"strength: levels 3 to 7", kStrength,
       {"--click", "3 级", "--click", "4 级", "--click", "5 级", "--click", "6 级", "--click", "7 级"},
       levels({3, 4, 5, 6, 7}), true},
      {"strength: 全选 then level 1 off", kStrength, {"--click", "全选", "--click", "1 级"},
       levels({2, 3, 4, 5, 6, 7}), true},
      {"strength: no level", kStrength, {}, levels({}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::set<std::string> expected = Expect(c.hit, 10);
    if (c.some) {
      EXPECT_GT(expected.size(), 0u);
      EXPECT_LT(expected.size(), bars_.size());
    }
    // Every stock of the market, as A and B walk them: "上海深圳所有数据"
    // instead of the default boards.
    std::vector<std::string> args = {"--home", dir_.path(), "window", "main", "--menu", c.menu,
                                     "--click", "上海深圳所有数据"};
    args.insert(args.end(), c.steps.begin(), c.steps.end());
    args.insert(args.end(), {"--click", "查询", "--png", dir_.Sub("search.png")});
    const CliRun r = RunArgs(args);
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    EXPECT_EQ(Listed(lines), expected) << r.out;
    EXPECT_TRUE(HasLine(lines, "panel 0 总共" + std::to_string(expected.size()) + "只股票")) << r.out;
    for (const std::string& l : lines) EXPECT_EQ(l.find("UNSCRIPTED"), std::string::npos) << l;
  }
}

TEST_F(QaCliWindowAdvancedSearchTest, WeakRegionListShowsItsColumnsAndRows) {
  const std::string png = dir_.Sub("region.png");
  const CliRun r = RunArgs({"--home", dir_.path(), "window", "main", "--size", "1200x800", "--settle", "15000",
                            "--menu", "信号搜索/短线超跌区域股票搜索/弱势率/周", "--dump", "--boxes", "--png", png});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  bool window = false;
  for (const std::string& l : lines) window = window || l.find("\"短线超跌区域股票搜索_弱势率_周\"") != std::string::npos;
  EXPECT_TRUE(window) << r.out;
  const std::vector<std::string> texts = Texts(lines);
  auto shown = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
  for (const char* h : {"序号", "代码", "名称", "收盘价", "涨跌幅", "短线弱势率(日)", "短线弱势率(周)", "短线弱势率(月)"}) {
    EXPECT_TRUE(shown(h)) << h << "\n" << r.out;
  }
  // Rows of the market: some of its codes and the first row's number.
  int codes = 0;
  for (const auto& [code, b] : bars_) {
    char text[16];
    std::snprintf(text, sizeof text, "%06d", code);
    codes += shown(text);
  }
  EXPECT_GT(codes, 2) << r.out;
  EXPECT_TRUE(shown("1")) << r.out;
  // The captions whole: each in a column wider than it (the default
  // column table's 110 pixels), so that no two run into each other; the
  // columns were 60 wide and cut them.
  struct Caption {
    int left = 0, right = 0;
  };
  std::vector<Caption> head;
  for (const std::string& l : lines) {
    Caption c;
    int top = 0, bottom = 0, used = 0;
    if (std::sscanf(l.c_str(), "textbox %d %d %d %d %n", &c.left, &top, &c.right, &bottom, &used) < 4 || used == 0) {
      continue;
    }
    if (l.find("弱势率(", static_cast<size_t>(used)) != std::string::npos) head.push_back(c);
  }
  ASSERT_EQ(head.size(), 3u) << r.out;
  for (size_t i = 1; i < head.size(); ++i) {
    EXPECT_GE(head[i].left - head[i - 1].right, 8) << i;
    EXPECT_GE(head[i].left - head[i - 1].left, 110) << i;
  }
}

}  // namespace
}  // namespace qa::cli
