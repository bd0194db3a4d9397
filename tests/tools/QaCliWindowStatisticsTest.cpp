// The statistics windows from the main menu of the real main window
// (`qa-cli window main --menu ... --events FILE`) over a synthetic market's
// local files: the life-signal frequency file against a reference worked
// out here from the served bars, the life/death probability tables of the
// day period written by a whole run and none after a cancel in the middle,
// the fang-yuan statistics table with the day table's rows, newest first,
// its level columns in the levels' colours, and 指标选股: its condition
// dialog (opened by the analysis dialog) answered by the script, the
// analysis grid's stocks with their WMS and RSI against a reference worked
// out here from the served bars, and the main list taking those stocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/DayList.h"
#include "core/IndicatorBlocks.h"
#include "core/TextLines.h"
#include "platform/Files.h"
#include "platform/gfx/Image.h"
#include "signals/CalcSSXH.h"
#include "tests/support/SyntheticMarket.h"
#include "tests/support/SyntheticSections.h"
#include "tests/support/SyntheticStatFiles.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"
#include "tools/qa-cli/Cli.h"

namespace qa::cli {
namespace {

class QaCliWindowStatisticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    options_.seed = 7;
    options_.stock_count = 40;
    options_.last_date = 20240628;
    options_.day_count = 160;
    const test::SyntheticMarket market(options_);
    ASSERT_FALSE(market.WriteStockCodeFile(dir_.path()).empty());
    ASSERT_GT(market.WriteDayHistory(dir_.path(), 1), 0);
    dir_.Write("QaStock.ini", "[Server]\nAutoConnect=0\n[Setting]\nDisplayLicense=0\n");
    quotes_ = std::make_unique<test::SyntheticQuotes>(options_);
    stocks_ = market.Stocks();
  }
  CliRun Menu(const std::string& menu, const std::string& events, bool dump = false) {
    const std::string file = dir_.Sub("events.txt");
    std::ofstream(file) << events;
    std::vector<std::string> args = {"--home", dir_.path(), "window", "main", "--menu", menu};
    if (!events.empty()) args.insert(args.end(), {"--events", file});
    if (dump) args.push_back("--dump");
    args.insert(args.end(), {"--png", dir_.Sub("window.png")});
    return RunArgs(args);
  }
  static void NoUnscripted(const std::vector<std::string>& lines) {
    for (const std::string& l : lines) EXPECT_EQ(l.find("UNSCRIPTED"), std::string::npos) << l;
  }

  test::SyntheticQuotes::Options options_;
  test::TempDir dir_{true};
  std::unique_ptr<test::SyntheticQuotes> quotes_;
  std::vector<TSampleStock> stocks_;
};

TEST_F(QaCliWindowStatisticsTest, LifeSignalFrequencyFileMatchesTheReference) {
  constexpr int n = 30, m = 60;
  // The reference: life signals of each stock's adjusted day bars (DIF test,
  // every bar final), counted over the last N and M bars.
  std::vector<std::string> want = {"序号\t股票代码\t股票名称\t生命信号次数"};
  for (const TSampleStock& s : stocks_) {
    const TDayList bars = MakePeriodBars(test::DayListOfBars(quotes_->DayBars(s.code, 0, 0, 0, 150000)), 0, 1, false, 0);
    TSignalTypes_SSXH types;
    if (!CalcSSXHTypesDefault(kSSXHDifTest, bars, 0, -1, kSSXHFinal, types)) continue;
    const auto lives = [&](int last) {
      const size_t from = types.size() > static_cast<size_t>(last) ? types.size() - static_cast<size_t>(last) : 0;
      return std::count(types.begin() + static_cast<std::ptrdiff_t>(from), types.end(), stmFANG);
    };
    if (lives(n) == 0 || lives(m) == 0) continue;
    // Six digits as the user knows the code: a Beijing stock's without its
    // market's 80 million.
    char code[16];
    std::snprintf(code, sizeof code, "%.6d", s.code >= 80000000 && s.code < 90000000 ? s.code - 80000000 : s.code);
    want.push_back(std::to_string(want.size()) + "\t" + code + "\t" + s.name + "\t" + std::to_string(lives(m)));
  }
  want.push_back("备注：统计当前30日内出现过生命信号的股票，在60日内出现生命信号的次数。");
  ASSERT_GT(want.size(), 2u) << "the market has life signals in its last 30 bars";

  const std::string file = dir_.Sub("频率.xls");
  const CliRun r = Menu("工具(T)/数据统计/生命信号频率统计",
                        "set seDay1=30\nset seDay2=60\nfile " + file + "\nclick btnSave\n");
  ASSERT_EQ(r.status, kExitOk) << r.err << r.out;
  NoUnscripted(Lines(r.out));
  std::vector<std::string> got;
  ASSERT_TRUE(ReadTextLines(file, got)) << r.out;
  EXPECT_EQ(got, want);
}

TEST_F(QaCliWindowStatisticsTest, ProbabilityDayTablesAndACancelInTheMiddle) {
  // Only the day period; the tables go to a folder of their own.
  const std::string out = dir_.Sub("tables") + "/";
  std::string events = "set edtFilePath=" + out + "\nset edtCalcThread=2\n";
  for (int i = 1; i < 8; ++i) events += "click chkPeriod" + std::to_string(i) + "\n";
  {
    const CliRun r = Menu("工具(T)/数据统计/生死信号概率统计", events + "click btnCalc\nwait close\n");
    ASSERT_EQ(r.status, kExitOk) << r.err << r.out;
    NoUnscripted(Lines(r.out));
    EXPECT_NE(r.out.find("dialog-wait closed"), std::string::npos) << r.out;
    std::vector<std::string> life, death;
    ASSERT_TRUE(ReadTextLines(out + "新生死信号概率统计_生命_日.xls", life)) << r.out;
    ASSERT_TRUE(ReadTextLines(out + "新生死信号概率统计_死亡_日.xls", death));
    EXPECT_GT(life.size(), 1u);
    EXPECT_GT(death.size(), 1u);
    EXPECT_EQ(ListFiles(out, "*").size(), 2u);
  }
  ASSERT_TRUE(RemoveDirectoryTree(dir_.Sub("tables")));
  {
    // The steps end right after the click: the dialog is cancelled while
    // the workers run.
    const CliRun r = Menu("工具(T)/数据统计/生死信号概率统计", events + "click btnCalc\n");
    ASSERT_EQ(r.status, kExitOk) << r.err << r.out;
    EXPECT_TRUE(ListFiles(out, "*").empty()) << r.out;
  }
}

TEST_F(QaCliWindowStatisticsTest, FangYuanTableShowsTheDayTableNewestFirst) {
  const std::array<TFyStats, 3> tables = test::FyStatTables(*quotes_);
  ASSERT_TRUE(test::WriteFyStatFiles(tables, dir_.path()));
  ASSERT_GE(tables[0].size(), 2u);
  const CliRun r = Menu("工具(T)/dozu图/dozu图统计", "", true);
  ASSERT_EQ(r.status, kExitOk) << r.err << r.out;
  EXPECT_NE(r.out.find("dialog FyStatFrm \"dozu图统计表\""), std::string::npos) << r.out;
  // The texts in rows: (y, x, text).
  struct Mark {
    int x, y;
    std::string text;
  };
  std::vector<Mark> marks;
  for (const std::string& l : Lines(r.out)) {
    if (l.rfind("text ", 0) != 0) continue;
    int x = 0, y = 0;
    char text[256] = {};
    if (std::sscanf(l.c_str(), "text %d %d %255[^\n]", &x, &y, text) == 3) marks.push_back({x, y, text});
  }
  const std::vector<std::string> headers = {"日期",   "方图总数", "圆图总数", "一级方", "二级方", "三级方", "四级方",
                                            "五级方", "一级圆",   "二级圆",   "三级圆", "四级圆", "五级圆"};
  std::vector<int> header_x;
  int header_y = -1;
  for (const std::string& h : headers) {
    const auto it = std::find_if(marks.begin(), marks.end(), [&](const Mark& m) { return m.text == h; });
    ASSERT_NE(it, marks.end()) << h << "\n" << r.out;
    header_x.push_back(it->x);
    header_y = it->y;
  }
  for (const char* tab : {"日线", "周线", "月线"}) {
    EXPECT_TRUE(std::any_of(marks.begin(), marks.end(), [&](const Mark& m) { return m.text == tab; })) << tab;
  }
  // The first two rows below the header: the newest record, then the one
  // before.
  std::vector<int> row_y;
  for (const Mark& m : marks) {
    if (m.y > header_y && m.text == std::to_string(tables[0].back().date)) row_y.push_back(m.y);
  }
  ASSERT_EQ(row_y.size(), 1u) << r.out;
  const TFyStatRecord& newest = tables[0].back();
  const std::vector<int> values = {newest.date,       newest.square_total, newest.circle_total, newest.squares[0],
                                   newest.squares[1], newest.squares[2],   newest.squares[3],   newest.squares[4],
                                   newest.circles[0], newest.circles[1],   newest.circles[2],   newest.circles[3],
                                   newest.circles[4]};
  std::vector<std::string> row;
  std::vector<Mark> row_marks;
  for (const Mark& m : marks) {
    if (m.y == row_y[0]) row_marks.push_back(m);
  }
  std::sort(row_marks.begin(), row_marks.end(), [](const Mark& a, const Mark& b) { return a.x < b.x; });
  for (const Mark& m : row_marks) row.push_back(m.text);
  std::vector<std::string> want;
  for (int v : values) want.push_back(std::to_string(v));
  EXPECT_EQ(row, want);
  const std::string second = std::to_string(tables[0][tables[0].size() - 2].date);
  EXPECT_TRUE(std::any_of(marks.begin(), marks.end(), [&](const Mark& m) { return m.y > row_y[0] && m.text == second; }));

  // Level k's square and circle counts in level k's colour.
  TBitmap picture;
  ASSERT_TRUE(picture.LoadFromFile(dir_.Sub("window.png"))) << picture.Error();
  const RDataRecord_XHCS params = DefaultSignalParams();
  for (size_t i = 3; i < row_marks.size(); ++i) {
    const TColor color = params.QaRsiColor[(i - 3) % 5];
    bool found = false;
    for (int y = row_marks[i].y; y < row_marks[i].y + 14 && !found; ++y) {
      for (int x = row_marks[i].x; x < row_marks[i].x + 30 && !found; ++x) found = picture.Pixel(x, y) == color;
    }
    EXPECT_TRUE(found) << headers[i];
  }
}

// One stock's indicators as the analysis window defines them, worked out
// from its served bars: WMS over m bars ((close - lowest low) / (highest
// high - lowest low) x 100, 50 for a flat range) and RSI over n bars on the
// steps close - previous close (0 everywhere with no more than n bars, 50
// where the steps sum to 0).
struct SelectReference {
  std::vector<int32_t> closes;
  std::vector<double> wms, rsi;
  SelectReference(const std::vector<test::QuoteBar>& bars, size_t m, size_t n) {
    for (size_t i = 0; i < bars.size(); ++i) {
      closes.push_back(bars[i].close);
      int32_t hh = bars[i].high, ll = bars[i].low;
      for (size_t k = i + 1 >= m ? i + 1 - m : 0; k < i; ++k) {
        hh = std::max(hh, bars[k].high);
        ll = std::min(ll, bars[k].low);
      }
      wms.push_back(hh - ll < 0.000001 ? 50.0 : (bars[i].close - ll) * 100.0 / (hh - ll));
      if (bars.size() <= n || i + 1 < n) {
        rsi.push_back(0);
        continue;
      }
      double up = 0, down = 0;
      for (size_t k = i + 1 - n; k <= i; ++k) {
        const int64_t d = int64_t{bars[k].close} - bars[k].prev_close;
        if (d >= 1) {
          up += static_cast<double>(d);
        } else {
          down += static_cast<double>(-d);
        }
      }
      rsi.push_back(up + down == 0 ? 50.0 : up / (up + down) * 100);
    }
  }
  // The price and the line moved apart over k bars up to the last.
  bool Apart(const std::vector<double>& line, size_t k) const {
    const size_t last = closes.size() - 1;
    if (k == 0 || k > last) return false;
    const int32_t K = closes[last], L = closes[last - k];
    return (L < K && line[last] < line[last - k]) || (K < L && line[last] > line[last - k]);
  }
};

TEST_F(QaCliWindowStatisticsTest, IndicatorSelectionThroughItsConditionDialog) {
  struct Case {
    std::string conditions;  // the condition dialog's steps
    size_t m, n;             // WMS and RSI bars
    bool (*passes)(const SelectReference&);
  };
  const Case cases[] = {
      {"set yRSIDays=6\nset yWMSDays=9\nset yMaxRSIChecked=1\nset yMaxRSI=55\nset yMaxWMSChecked=1\n"
       "set yMaxWMS=60\nset yAnd=1\n",
       9, 6, [](const SelectReference& s) { return s.rsi.back() >= 55 && s.wms.back() >= 60; }},
      // "or": a low RSI, or the WMS against the price over 3 bars.
      {"set yRSIDays=10\nset yWMSDays=10\nset yMinRSIChecked=1\nset yMinRSI=35\nset yDeviationWMS1=3\nset yOr=1\n",
       10, 10, [](const SelectReference& s) { return s.rsi.back() <= 35 || s.Apart(s.wms, 3); }},
  };
  for (const Case& c : cases) {
    // The reference: the stocks that pass (by the codes the grid shows,
    // six digits), with "%.0f" of their w and r, and their codes.
    std::map<std::string, std::pair<std::string, std::string>> want;
    std::vector<std::string> codes;
    for (const TSampleStock& s : stocks_) {
      const std::vector<test::QuoteBar> bars = quotes_->DayBars(s.code, 0, 0, 0, 150000);
      if (bars.empty()) continue;
      const SelectReference ref(bars, c.m, c.n);
      if (!c.passes(ref)) continue;
      char code[16], w[32], r[32];
      std::snprintf(code, sizeof code, "%.6d", s.code);
      std::snprintf(w, sizeof w, "%.0f", ref.wms.back());
      std::snprintf(r, sizeof r, "%.0f", ref.rsi.back());
      codes.push_back(code);
      want[codes.back().size() == 8 ? codes.back().substr(2) : codes.back()] = {w, r};
    }
    std::sort(codes.begin(), codes.end());
    ASSERT_GT(want.size(), 1u) << c.conditions;
    ASSERT_LT(want.size(), stocks_.size()) << c.conditions;

    const CliRun run = Menu("内部工具/指标选股",
                            "click 选择条件\ndialog 指标选股条件\n" + c.conditions +
                                "click 确定\nend\ndraw\nclick 退出（刷新主界面股票列表）\n",
                            true);
    ASSERT_EQ(run.status, kExitOk) << run.err << run.out;
    const std::vector<std::string> lines = Lines(run.out);
    NoUnscripted(lines);
    EXPECT_NE(run.out.find("dialog SelectStockConditionFrm \"指标选股条件\""), std::string::npos) << run.out;
    // The grid's rows as drawn (the window shows every row): texts by row,
    // left to right; the WMS% and RSI columns where the header has them
    // (every column before them is filled). A stock without day bars (the
    // other markets' lists) passes "or" with w and r 0 and shows "--" from
    // the date on; having no code of the quote markets, it stays out of
    // the main list.
    std::map<int, std::vector<std::pair<int, std::string>>> rows;
    for (const std::string& l : lines) {
      if (l.rfind("list", 0) == 0) break;  // the dialog's picture ends; the main window's follows
      int x = 0, y = 0, used = 0;
      if (std::sscanf(l.c_str(), "text %d %d %n", &x, &y, &used) < 2 || used == 0) continue;
      rows[y].emplace_back(x, l.substr(static_cast<size_t>(used)));
    }
    std::vector<std::string> header;
    std::map<std::string, std::pair<std::string, std::string>> got;
    for (auto& [y, texts] : rows) {
      std::sort(texts.begin(), texts.end());
      std::vector<std::string> row;
      for (const auto& t : texts) row.push_back(t.second);
      if (std::find(row.begin(), row.end(), "WMS%") != row.end()) header = row;
      const size_t w = static_cast<size_t>(std::find(header.begin(), header.end(), "WMS%") - header.begin());
      const bool numbered = !row.empty() && std::atoi(row[0].c_str()) > 0;
      if (header.empty() || !numbered) continue;
      if (row.size() >= w + 2 && row[1].size() == 6 && std::atoi(row[1].c_str()) > 0) {
        got[row[1]] = {row[w], row[w + 1]};
      } else {
        EXPECT_EQ(row.back(), "--") << row[1];
      }
    }
    ASSERT_GE(header.size(), 13u) << run.out;
    EXPECT_EQ(header[12], "RSI");
    EXPECT_EQ(got, want) << c.conditions;
    // The main list took the grid's stocks.
    std::vector<std::string> listed;
    for (const std::string& l : lines) {
      if (l.rfind("list", 0) != 0) continue;
      std::istringstream in(l.substr(4));
      for (std::string code; in >> code;) listed.push_back(code);
    }
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, codes) << c.conditions;
  }
}

// The analysis window at its design size (860 wide) shows all fourteen
// columns whole: every caption and every cell text lies inside the grid's
// width left of its vertical scroll bar (the last column, 澜岳趋势, was cut
// at the window's edge, its values not drawn).
TEST_F(QaCliWindowStatisticsTest, AnalysisGridShowsItsFourteenColumnsWhole) {
  const std::string file = dir_.Sub("events.txt");
  std::ofstream(file) << "click 选择条件\ndialog 指标选股条件\nset yAnd=1\nclick 确定\nend\ndraw\n";
  const CliRun run = RunArgs({"--home", dir_.path(), "window", "main", "--menu", "内部工具/指标选股", "--events", file,
                              "--dump", "--boxes", "--png", dir_.Sub("window.png")});
  ASSERT_EQ(run.status, kExitOk) << run.err << run.out;
  const std::vector<std::string> lines = Lines(run.out);
  NoUnscripted(lines);
  int dialog_left = 0, dialog_top = 0, grid_left = 0, grid_top = 0, grid_right = 0, grid_bottom = 0, ignored = 0;
  for (const std::string& l : lines) {
    (void)std::sscanf(l.c_str(), "place dialog %d %d %d %d", &dialog_left, &dialog_top, &ignored, &ignored);
    (void)std::sscanf(l.c_str(), "place control/pnlGrid %d %d %d %d", &grid_left, &grid_top, &grid_right,
                      &grid_bottom);
  }
  ASSERT_EQ(grid_right - grid_left, 860) << run.out;
  constexpr int kScrollBarWidth = 17;
  const int right = dialog_left + grid_right - kScrollBarWidth;
  // The dialog's texts inside its grid, by row, left to right.
  std::map<int, std::vector<std::pair<int, std::string>>> rows;
  for (const std::string& l : lines) {
    int x = 0, y = 0, r = 0, b = 0, used = 0;
    if (std::sscanf(l.c_str(), "textbox %d %d %d %d %n", &x, &y, &r, &b, &used) < 4 || used == 0) continue;
    if (y < dialog_top + grid_top || y >= dialog_top + grid_bottom || x < dialog_left) continue;
    EXPECT_LE(r, right) << l;
    rows[y].emplace_back(x, l.substr(static_cast<size_t>(used)));
  }
  ASSERT_FALSE(rows.empty()) << run.out;
  std::vector<std::string> header;
  for (auto& [y, texts] : rows) {
    std::sort(texts.begin(), texts.end());
    std::vector<std::string> row;
    for (const auto& t : texts) row.push_back(t.second);
    if (header.empty()) {
      header = row;
      continue;
    }
    if (y + 24 < dialog_top + grid_bottom) {
      EXPECT_EQ(row.size(), 14u) << y << ": " << row.front();
    }
  }
  EXPECT_EQ(header, (std::vector<std::string>{"序号", "代码", "名称", "日期", "开盘价", "最高价", "最低价", "收盘价",
                                              "涨跌", "涨跌幅", "成交量", "WMS%", "RSI", "澜岳趋势"}));
  EXPECT_GT(rows.size(), 10u);
}

// The driver's blocks for a dialog's dialog: a step that opens another
// dialog than the block names, or none, fails the run; a block without a
// step before it or without its "end" is refused before the window runs.
TEST_F(QaCliWindowStatisticsTest, DialogBlocksThatDoNotFitFail) {
  const struct {
    const char* events;
    int status;
    const char* err;
  } cases[] = {
      {"click 选择条件\ndialog 别的\nend\n", kExitFailure, "opened SelectStockConditionFrm, not 别的"},
      {"click 选择条件\ndialog 股票统计分析\nend\n", kExitFailure, "not 股票统计分析"},
      {"click btnText\ndialog 指标选股条件\nend\n", kExitFailure, "btnText opened no dialog 指标选股条件"},
      {"dialog 指标选股条件\nend\n", kExitUsage, "no step before dialog 指标选股条件"},
      {"click 选择条件\ndialog 指标选股条件\n", kExitUsage, "no \"end\" after \"dialog 指标选股条件\""},
  };
  for (const auto& c : cases) {
    const CliRun r = Menu("内部工具/指标选股", c.events);
    EXPECT_EQ(r.status, c.status) << c.events << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.events << r.err;
  }
}

}  // namespace
}  // namespace qa::cli
