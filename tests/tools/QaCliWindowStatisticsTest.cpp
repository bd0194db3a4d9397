// The statistics windows from the main menu of the real main window
// (`qa-cli window main --menu ... --events FILE`) over a synthetic market's
// local files: the life-signal frequency file against a reference worked
// out here from the served bars, the life/death probability tables of the
// day period written by a whole run and none after a cancel in the middle,
// and the fang-yuan statistics table with the day table's rows, newest
// first, its level columns in the levels' colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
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
    char code[16];
    std::snprintf(code, sizeof code, "%.6d", s.code);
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
  for (const std::string& tab : {"日线", "周线", "月线"}) {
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

}  // namespace
}  // namespace qa::cli
