// The statistics tools run from the main menu of the real main window
// (`qa-cli window main --menu ... --events F`) over a synthetic market's day
// files: the swing table's 14 headers and its rows equal to
// tests/tools/stat_tools_expect.py over the same files, "输出到主窗口" filling
// the main list with them; the moving-average search listing exactly the
// script's stocks; the trade calculator's worked example as its edits show
// it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/StockType.h"
#include "tests/support/BarSeries.h"
#include "tests/support/DayBarFolder.h"
#include "tests/support/SyntheticMarket.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"
#include "tools/qa-cli/Cli.h"

namespace qa::cli {
namespace {

// Builds a folder of made-up day bars for sixteen stocks, then runs the main window's statistics
// dialogs on it with written event steps and compares the dump they print with the answers of a
// separate reference script. SetUp writes the bars from StatHistory before each test. Script and
// RunMenu both work on that same folder, so the two sides can only differ in how they calculate.
// Listed and TextRows turn the dump into stock codes and table rows for the checks.
constexpr int kStatStocks = 16;
// Leaves 20 bars of free walk before the 70 trending ones that StatHistory puts at the end.
constexpr int kStatBars = 90;
// The swing tests end their range on this day. From 2026-11-30 to it are ten weekdays, so moving
// it means changing the dates in their events and script arguments too.
constexpr int32_t kStatLastDate = 20261211;  // a Friday

// A deterministic walk with shadows; every third stock ends in a climb with
// rising volumes (the moving-average search finds those), every fifth in a
// slide.
std::vector<RDataRecords_STK_ORG_K> StatHistory(int32_t code, const std::vector<int32_t>& dates) {
  // Seeded by the code alone, so a stock's bars repeat from run to run. The draws come from one
  // sequence: adding, removing or reordering one changes all the values after it.
  test::CodeRandom random(code);
  auto next = [&random] { return random.Next(); };
  std::vector<RDataRecords_STK_ORG_K> out;
  int32_t close = 5000 + static_cast<int32_t>(next() % 20000);
  for (size_t i = 0; i < dates.size(); ++i) {
    const int32_t prev = close;
    // With 90 dates this holds from i = 20, giving 70 bars of trend, enough for a 60-bar average
    // to lie wholly inside it. Adding to i rather than subtracting from the unsigned size avoids
    // wrapping when there are fewer than 70 dates.
    const bool climb = code % 3 == 0 && i + 70 >= dates.size();
    const bool slide = code % 5 == 0 && i + 70 >= dates.size();
    int32_t step = static_cast<int32_t>(next() % 801) - 400;
    if (climb) step = 30 + static_cast<int32_t>(next() % 60);
    // Placed after the climb, so a code divisible by both 3 and 5 falls in price while its volume
    // still rises.
    if (slide) step = -30 - static_cast<int32_t>(next() % 60);
    // The step counts ten-thousandths of the previous close: from 10000, a step of 50 gives 10050.
    // The floor keeps prices positive however long the slide.
    close = std::max<int32_t>(1000, prev + step * prev / 10000);
    RDataRecords_STK_ORG_K r{};
    r.code = code;
    r.date = dates[i];
    r.base.prev_close = prev;
    r.base.open = prev + static_cast<int32_t>(next() % 41) - 20;
    r.base.close = close;
    // The shadow starts from the larger of open and close, so the high never falls below the body.
    // The + 1 lets the draw reach the full twentieth: with prev 10000 it is 0 to 500.
    r.base.high = std::max(r.base.open, close) + static_cast<int32_t>(next() % (prev / 20 + 1));
    r.base.low = std::min(r.base.open, close) - static_cast<int32_t>(next() % (prev / 25 + 1));
    // A climb adds 1000 a bar while the noise stays below 500, so volume rises on every bar of it.
    r.base.volume = (climb ? 100000 + static_cast<int64_t>(i) * 1000 : 100000) + static_cast<int64_t>(next() % 500);
    r.base.amount = r.base.volume * close / 1000;
    out.push_back(r);
  }
  return out;
}

class QaCliWindowStatToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::WriteDayBarFolder(dir_, test::SyntheticMarket(kStatStocks),
                                        test::Weekdays(kStatLastDate, kStatBars), StatHistory));
  }
  // The reference script's lines for its arguments (blank-separated).
  std::vector<std::string> Script(const std::string& args) {
    // The folder goes in as one word before the split, so blanks in its path do no harm; blanks
    // within an argument would break it up.
    std::vector<std::string> words{dir_.path()};
    std::istringstream in(args);
    for (std::string w; in >> w;) words.push_back(w);
    return test::ReferenceScriptLines("stat_tools_expect.py", words);
  }
  CliRun RunMenu(const std::string& menu, const std::string& events, const std::string& png) {
    const std::string file = dir_.Write("events.txt", events);
    return RunArgs({"--home", dir_.path(), "window", "main", "--menu", menu, "--events", file, "--dump", "--png", png});
  }
  static std::vector<std::string> Listed(const std::vector<std::string>& lines) {
    for (const std::string& l : lines) {
      if (l.rfind("list", 0) == 0) {
        std::vector<std::string> codes;
        std::istringstream in(l.substr(4));
        for (std::string c; in >> c;) codes.push_back(c);
        return codes;
      }
    }
    // A marker instead of an empty vector, so a missing list line cannot pass for a list without
    // stocks.
    return {"(no list line)"};
  }
  // The texts of the dump's "text X Y T" lines, grouped by their row (y).
  static std::map<int, std::vector<std::string>> TextRows(const std::vector<std::string>& lines) {
    std::map<int, std::vector<std::string>> rows;
    for (const std::string& l : lines) {
      if (l.rfind("text ", 0) != 0) continue;
      std::istringstream in(l.substr(5));
      int x = 0, y = 0;
      in >> x >> y;
      std::string t;
      std::getline(in, t);
      // Drops just the separator that the number reading leaves behind. An empty text is still
      // added, which keeps the later cells of its row at their column index. Cells stay in dump
      // order, not sorted by x.
      if (!t.empty() && t[0] == ' ') t.erase(0, 1);
      rows[y].push_back(t);
    }
    return rows;
  }
  test::TempDir dir_{true};
};

TEST_F(QaCliWindowStatToolsTest, SwingTableFromTheMenuEqualsTheScript) {
  // The events set only the dates, so 6, 3 and 3 must agree with the thresholds the dialog starts
  // with; the captions checked below show them.
  const std::vector<std::string> expected = Script("swing 20261130 20261211 6 3 3");
  ASSERT_EQ(expected.size(), static_cast<size_t>(kStatStocks));
  const std::string png = dir_.Sub("swing.png");
  const CliRun r = RunMenu("工具(T)/数据统计/股票振幅统计分析",
                           "set dtpStart=2026-11-30\nset dtpEnd=2026-12-11\nclick 分析\nwait 分析\ndraw\n", png);
  ASSERT_EQ(r.status, kExitOk) << r.err << r.out;
  const std::vector<std::string> lines = Lines(r.out);
  const auto rows = TextRows(lines);
  // The header: the fourteen captions with the thresholds.
  std::vector<std::string> header;
  for (const auto& [y, texts] : rows) {
    // Rows come in ascending y, so if several hold this caption the lowest on the picture wins.
    if (std::find(texts.begin(), texts.end(), "股票代码") != texts.end()) header = texts;
  }
  const std::vector<std::string> captions = {"序号", "股票代码", "股票名称", "当前涨幅", "最高涨幅",
                                             "交易日数", "涨升日数", "振幅>6%的", "上影线>3%的", "下影线>3%的"};
  for (const std::string& c : captions) {
    EXPECT_NE(std::find(header.begin(), header.end(), c), header.end()) << c << "\n" << r.out;
  }
  // All fourteen columns in view.
  ASSERT_EQ(header.size(), 14u) << r.out;
  // Four columns share this caption, which a plain find could not tell apart; with the ten
  // distinct captions they make up the fourteen.
  EXPECT_EQ(std::count(header.begin(), header.end(), "占交易日数%"), 4) << r.out;
  // Every stock's row: its code and the script's counts, every cell filled.
  for (const std::string& e : expected) {
    std::istringstream in(e);
    std::string code, bars, rise, swing, up, down, change, highest;
    in >> code >> bars >> rise >> swing >> up >> down >> change >> highest;
    // A Beijing code shows its six exchange digits.
    if (code.size() == 8 && code.rfind("80", 0) == 0) code = code.substr(2);
    bool found = false;
    for (const auto& [y, texts] : rows) {
      if (texts.size() < 2 || texts[1] != code) continue;
      found = true;
      // Stops the test before the fixed indexes below could run past a short row. Each count is
      // followed by its share, hence the step of two from column 6 on.
      ASSERT_EQ(texts.size(), 14u) << e;
      EXPECT_EQ(texts[3], change) << e;
      EXPECT_EQ(texts[4], highest) << e;
      EXPECT_EQ(texts[5], bars) << e;
      EXPECT_EQ(texts[6], rise) << e;
      EXPECT_EQ(texts[8], swing) << e;
      EXPECT_EQ(texts[10], up) << e;
      EXPECT_EQ(texts[12], down) << e;
      // The down shadows' share of the trading days.
      char share[32];
      // Two decimals as the cell shows them: 3 of 10 days gives 30.00.
      std::snprintf(share, sizeof share, "%.2f", std::stod(down) / std::stod(bars) * 100);
      EXPECT_EQ(texts[13], share) << e;
    }
    EXPECT_TRUE(found) << code << "\n" << r.out;
  }
  const std::string count = "符合条件记录数：" + std::to_string(expected.size());
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
    return l.find(count) != std::string::npos;
  })) << r.out;
  EXPECT_TRUE(std::find(lines.begin(), lines.end(), "png " + png) != lines.end()) << r.out;
  for (const std::string& l : lines) EXPECT_EQ(l.find("UNSCRIPTED"), std::string::npos) << l;
}

TEST_F(QaCliWindowStatToolsTest, SwingRowsGoToTheMainList) {
  std::vector<std::string> expected;
  // Keeps the script's order and its full codes. The main list is compared with these as they are,
  // so an eight-digit code is not shortened here as it is for the table.
  for (const std::string& e : Script("swing 20261130 20261211 6 3 3")) expected.push_back(e.substr(0, e.find(' ')));
  const CliRun r = RunMenu("工具(T)/数据统计/股票振幅统计分析",
                           "set dtpStart=2026-11-30\nset dtpEnd=2026-12-11\nclick 分析\nwait 分析\nclick 输出到主窗口\n",
                           dir_.Sub("swing-list.png"));
  ASSERT_EQ(r.status, kExitOk) << r.err << r.out;
  EXPECT_EQ(Listed(Lines(r.out)), expected) << r.out;
}

TEST_F(QaCliWindowStatToolsTest, MovingAverageSearchListsTheScriptsStocks) {
  struct Case {
    std::string events;
    std::string script;
  };
  // The script arguments are kind, direction and the averages' days, with 0 0 standing for the
  // dialog left untouched. Setting only the third day to 0 is expected to end the list there,
  // leaving 5,10 and dropping 30 and 60 as well as 20.
  const Case cases[] = {
      {"click 确定\n", "avgline 0 0 5,10,20,30,60"},
      {"set rgDirection=1\nclick 确定\n", "avgline 0 1 5,10,20,30,60"},
      {"set edtDay3=0\nclick 确定\n", "avgline 0 0 5,10"},
      {"set rgKind=1\nset edtDay3=0\nclick 确定\n", "avgline 1 0 5,10"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> expected = Script(c.script);
    const CliRun r = RunMenu("工具(T)/大搜索/均线搜索", c.events, dir_.Sub("avg.png"));
    ASSERT_EQ(r.status, kExitOk) << r.err << r.out;
    const std::vector<std::string> lines = Lines(r.out);
    EXPECT_TRUE(std::find(lines.begin(), lines.end(), "dialog AverageLineSearchFrm \"均线搜索\"") != lines.end())
        << r.out;
    EXPECT_EQ(Listed(lines), expected) << c.script << "\n" << r.err << r.out.substr(0, 1500);
  }
}

TEST_F(QaCliWindowStatToolsTest, CalculatorShowsTheWorkedExample) {
  const CliRun r = RunMenu("工具(T)/盈亏计算",
                           "set yStockCode=600000\nset yBuyPrice=10\nset yBuyCount=100\nset ySalePrice=11\ndraw\n",
                           dir_.Sub("cal.png"));
  ASSERT_EQ(r.status, kExitOk) << r.err << r.out;
  const std::vector<std::string> lines = Lines(r.out);
  std::vector<std::string> texts;
  for (const auto& [y, row] : TextRows(lines)) texts.insert(texts.end(), row.begin(), row.end());
  // The amounts fit together: 1000 + 12.10 = 1012.10 paid, 1100 - 12.30 = 1087.70 received, 75.60
  // between them, which is 7.56 percent of 1000. Whole texts are compared, so 1012.10 cannot stand
  // in for 12.10, but the cell a value appears in is left open.
  for (const char* v : {"10.11", "12.10", "12.30", "1012.10", "1087.70", "75.60", "7.56"}) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), v), texts.end()) << v << "\n" << r.out;
  }
}

}  // namespace
}  // namespace qa::cli
