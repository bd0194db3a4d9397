// 工具 › 数据统计 › 碧波通宝概率统计 "计  算", then 信号搜索 › 碧波通宝 ›
// 高点搜索(高级) "确定" with the dialog's own conditions, from the main
// menu of the real main window over a synthetic market with planted tops
// (a rally, a spiking top day, a fall): the run writes both .sld and .xls
// files and keeps its thread count; the search then lists exactly the
// stocks a plain recomputation finds: the level codes of the library's
// documented rule on the bars read from the same files, the falls after
// each signal, the levels meeting the default minimums, and the Shanghai
// and Shenzhen A shares (the dialog's default boards) whose served newest
// day high point is one of them. The grid shows its
// header and each listed stock's code and name.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/StockCode.h"
#include "core/StockType.h"
#include "core/files/DataPaths.h"
#include "core/files/HistoryFiles.h"
#include "signals/DywqStatCalc.h"
#include "tests/support/DumpLines.h"
#include "tests/support/SyntheticMarket.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/SyntheticSections.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"
#include "tools/qa-cli/Cli.h"

namespace qa::cli {
namespace {

struct Bar {
  int32_t open, high, low, close;
};

// The high-point level codes (signal type 0) of our library's rule, per
// bar: a top (high at least 3 % of the close above open and close) is 21;
// otherwise a close above the highest of the up to five closes before is
// high level 5-10/15-20, one below their lowest low level 1-4/11-14, each
// picked by (row + close) modulo the table's size.
std::vector<int32_t> LevelCodes(const std::vector<Bar>& b) {
  static const int32_t up[] = {5, 6, 7, 8, 9, 10, 15, 16, 17, 18, 19, 20};
  static const int32_t down[] = {1, 2, 3, 4, 11, 12, 13, 14};
  std::vector<int32_t> codes(b.size(), 0);
  for (size_t r = 0; r < b.size(); ++r) {
    const Bar& x = b[r];
    if (x.close > 0 && (int64_t{x.high} - std::max(x.open, x.close)) * 100 >= int64_t{x.close} * 3) {
      codes[r] = 21;
      continue;
    }
    if (r == 0) continue;
    int32_t hi = b[r - 1].close, lo = hi;
    for (size_t k = r - 1; k-- > 0 && k + 5 >= r;) {
      hi = std::max(hi, b[k].close);
      lo = std::min(lo, b[k].close);
    }
    const uint64_t pick = r + static_cast<uint32_t>(x.close);
    if (x.close > hi) codes[r] = up[pick % 12];
    if (x.close < lo) codes[r] = down[pick % 8];
  }
  return codes;
}

// Per level and day span 1..5: signals with the whole span, and how many
// fell (lowest low below the signal's close) by more than 0.5 % and by at
// least 2, 4.8 and 8 %.
struct Falls {
  std::array<int, 5> n{};
  std::array<std::array<int, 4>, 5> fell{};  // > 0.5, >= 2, >= 4.8, >= 8
};

TEST(QaCliWindowLevelSearchTest, DefaultAdvancedHighSearchListsTheStocksOfThePlantedTopLevel) {
  test::TempDir dir{true};
  test::SyntheticQuotes::Options o;
  o.seed = 7;
  o.stock_count = 80;
  o.day_count = 600;
  o.last_date = 20240628;
  o.planted_tops = true;
  const test::SyntheticMarket market(o);
  ASSERT_FALSE(market.WriteStockCodeFile(dir.path()).empty());
  ASSERT_GT(market.WriteDayHistory(dir.path(), 1), 0);
  ASSERT_GT(market.WriteHighLowHistory(dir.path()), 0);
  dir.Write("QaStock.ini", "[Server]\nAutoConnect=0\n[Setting]\nDisplayLicense=0\n");

  // The recomputation over the stocks the statistics take, from the files.
  const test::SyntheticQuotes quotes(o);
  std::map<int32_t, Falls> falls;
  int planted = 0;
  for (const TSampleStock& s : market.Stocks()) {
    if (!(IsAShareCode(s.code) || IsBShareCode(s.code) || IsIndexCodeText(s.code_text, 22))) continue;
    std::vector<RDataRecords_STK_ORG_K> records;
    if (!ReadStkKFile(GetStkFileNameOfCode(1, s.code), records) || records.empty()) continue;
    std::vector<Bar> b;
    for (const auto& r : records) b.push_back({r.base.open, r.base.high, r.base.low, r.base.close});
    planted += quotes.HasPlantedTops(s.code) ? 1 : 0;
    const std::vector<int32_t> codes = LevelCodes(b);
    const int n = static_cast<int>(b.size());
    for (int k = 0; k < n; ++k) {
      if (codes[static_cast<size_t>(k)] == 0) continue;
      Falls& f = falls[codes[static_cast<size_t>(k)]];
      const double c = b[static_cast<size_t>(k)].close;
      if (c <= 0) continue;
      double low = b[static_cast<size_t>(std::min(k + 1, n - 1))].low;
      for (int d = 1; d <= 5 && k + d < n; ++d) {
        low = std::min<double>(low, b[static_cast<size_t>(k + d)].low);
        const double fall = -((low - c) / c * 100);
        const size_t s = static_cast<size_t>(d - 1);
        ++f.n[s];
        f.fell[s][0] += fall > 0.5 ? 1 : 0;
        f.fell[s][1] += fall >= 2 ? 1 : 0;
        f.fell[s][2] += fall >= 4.8 ? 1 : 0;
        f.fell[s][3] += fall >= 8 ? 1 : 0;
      }
    }
  }
  ASSERT_GE(planted, 6) << "too few stocks with planted tops for a reliable level";
  // The dialog's default minimums: reliability 80 (from the signals of the
  // five-day span); for span i (0-based) the success rate 70 + 4i, falls of
  // 2, 5 and 8 % at 50 + 5i, 20 + 5i and 10 + 5i percent; per mille rates.
  std::set<int32_t> selected;
  for (const auto& [level, f] : falls) {
    bool ok = f.n[4] > 0 && signals::StatReliability(f.n[4]) >= 80;
    const int minimum[4] = {70, 50, 20, 10};
    for (int i = 0; ok && i < 5; ++i) {
      if (f.n[static_cast<size_t>(i)] == 0) continue;
      for (int j = 0; j < 4; ++j) {
        const int want = j == 0 ? minimum[0] + 4 * i : minimum[j] + 5 * i;
        const int per_mille = f.fell[static_cast<size_t>(i)][static_cast<size_t>(j)] * 1000 / f.n[static_cast<size_t>(i)];
        ok = ok && per_mille / 10.0 >= want;
      }
    }
    if (ok) selected.insert(level);
  }
  // The planted tops' level, and no level of the random walk.
  EXPECT_EQ(selected, std::set<int32_t>{test::kTopLevel});
  std::set<std::string> want;
  std::map<std::string, std::string> code_of_display;
  for (const TSampleStock& s : market.Stocks()) {
    code_of_display[DisplayCodeText(s.code_text, false)] = s.code_text;
    // The dialog's plate frame starts on the boards 上海A股 and 深圳A股.
    if (!IsAShareCode(s.code) || IsBjCode(s.code)) continue;
    const std::vector<test::QuoteBar> bars = quotes.DayBars(s.code, 0, 0, 1, 150000);
    if (bars.empty()) continue;
    int32_t high = 0, low = 0;
    test::HighLowPointNumbers(bars.back(), day_kind::kGddd, high, low);
    if (high > 0 && low == 0 && selected.count(high) != 0) want.insert(s.code_text);
    // The market date is a planted top of every planted stock.
    if (quotes.HasPlantedTops(s.code)) {
      EXPECT_EQ(want.count(s.code_text), 1u) << s.code_text;
    }
  }

  // The statistics from the menu, with the dialog's settings but for the
  // data kind: the client's (wrapped) files, which the next start loads (the
  // server's plain ones it refuses).
  const CliRun calc = RunArgs({"--home", dir.path(), "window", "main", "--menu",
                               "工具(T)/数据统计/碧波通宝概率统计(高低点涨跌幅概率)", "--set",
                               "rgDataKind=加密数据(客户端使用)", "--click", "计  算", "--png", dir.Sub("calc.png")});
  ASSERT_EQ(calc.status, kExitOk) << calc.err;
  int sld = 0, xls = 0;
  for (const auto& f : std::filesystem::directory_iterator(dir.path())) {
    sld += f.path().extension() == ".sld" && f.file_size() > 0;
    xls += f.path().extension() == ".xls" && f.file_size() > 0;
  }
  EXPECT_EQ(sld, 2) << calc.out;
  EXPECT_GE(xls, 2) << calc.out;
  // The thread count is kept in the settings.
  bool thread_kept = false;
  for (const auto& f : std::filesystem::recursive_directory_iterator(dir.path())) {
    if (f.path().extension() != ".ini") continue;
    std::ifstream in(f.path());
    for (std::string line; std::getline(in, line);) thread_kept = thread_kept || line.rfind("CalcThread=", 0) == 0;
  }
  EXPECT_TRUE(thread_kept);

  const std::string png = dir.Sub("advanced.png");
  const CliRun r = RunArgs({"--home", dir.path(), "window", "main", "--size", "1024x1500", "--menu",
                            "信号搜索/碧波通宝/高点搜索(高级)", "--click", "确定", "--dump", "--png", png});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  std::set<std::string> listed, drawn;
  bool header = false;
  for (const std::string& l : Lines(r.out)) {
    if (l.rfind("list", 0) == 0) {
      std::istringstream in(l.substr(4));
      for (std::string c; in >> c;) listed.insert(c);
    } else if (l.rfind("header\t", 0) == 0) {
      header = l.find("\t代码\t名称\t") != std::string::npos;
    } else if (test::DumpText t; test::ParseTextLine(l, t)) {
      if (const std::string text = test::TrimBlanks(t.text); !text.empty()) drawn.insert(text);
    }
  }
  EXPECT_TRUE(header) << r.out;
  std::set<std::string> listed_codes;
  for (const std::string& c : listed) {
    const auto it = code_of_display.find(c);
    listed_codes.insert(it != code_of_display.end() ? it->second : c);
  }
  EXPECT_EQ(listed_codes, want) << r.out;
  for (const auto& f : std::filesystem::directory_iterator(dir.path())) {
    EXPECT_NE(f.path().extension(), ".bad") << f.path();
  }
  for (const TSampleStock& s : market.Stocks()) {
    if (want.count(s.code_text) == 0) continue;
    EXPECT_EQ(drawn.count(DisplayCodeText(s.code_text, false)), 1u) << s.code_text;
    EXPECT_EQ(drawn.count(s.name), 1u) << s.code_text << " " << s.name;
  }
  for (const std::string& l : Lines(r.out)) EXPECT_EQ(l.find("UNSCRIPTED"), std::string::npos) << l;
}

}  // namespace
}  // namespace qa::cli
