// The rise ranking and the continuous-rise search run from the main menu of
// the real main window (`qa-cli window main --menu ... --click 确定`) over a
// synthetic market's day files: the list view shows the stocks that
// tests/tools/search_expect.py computes from the same files, in its order,
// status panel 0 counts them, and the grid's first row has its code, name
// and price. A period box that is unticked runs nothing and shows no box.
#include <gtest/gtest.h>

#include <algorithm>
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

constexpr int kStocks = 80;
constexpr int kBars = 90;
constexpr int32_t kLastDate = 20261211;  // a Friday

// A deterministic walk per stock; every third stock ends in a slow climb
// (the continuous rise), every seventh has no bar on the last date.
std::vector<RDataRecords_STK_ORG_K> History(int32_t code, const std::vector<int32_t>& dates) {
  test::CodeRandom random(code);
  auto next = [&random] { return random.Next(); };
  const size_t n = code % 7 == 0 ? dates.size() - 1 : dates.size();
  std::vector<RDataRecords_STK_ORG_K> out;
  int32_t close = 5000 + static_cast<int32_t>(next() % 20000);
  for (size_t i = 0; i < n; ++i) {
    const int32_t prev = close;
    const bool climb = code % 3 == 0 && i + 3 >= n;
    const int32_t step = climb ? 1 + static_cast<int32_t>(next() % 200) + prev / 100
                               : static_cast<int32_t>(next() % 801) - 400 + static_cast<int32_t>(code % 5);
    close = std::max<int32_t>(1000, prev + step * prev / 10000);
    RDataRecords_STK_ORG_K r{};
    r.code = code;
    r.date = dates[i];
    r.base.prev_close = prev;
    r.base.open = prev;
    r.base.close = close;
    r.base.high = std::max(prev, close);
    r.base.low = std::min(prev, close);
    r.base.volume = 100000 + static_cast<int64_t>(next() % 100000);
    r.base.amount = r.base.volume * close / 1000;
    out.push_back(r);
  }
  return out;
}

class QaCliWindowMainSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::WriteDayBarFolder(dir_, test::SyntheticMarket(kStocks), test::Weekdays(kLastDate, kBars), History));
  }
  std::vector<std::string> Expected(const std::string& what, const std::string& arg) {
    return test::ReferenceScriptLines("search_expect.py", {dir_.path(), what, arg});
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
    return {"(no list line)"};
  }
  test::TempDir dir_{true};
};

TEST_F(QaCliWindowMainSearchTest, RankingFromTheMenuListsTheScriptsOrder) {
  const std::vector<std::string> expected = Expected("ranking", std::to_string(kLastDate));
  ASSERT_GT(expected.size(), 10u);
  const std::string png = dir_.Sub("ranking.png");
  const CliRun r = RunArgs({"--home", dir_.path(), "window", "main", "--menu", "工具(T)/股票搜索/涨跌排行", "--click",
                            "确定", "--dump", "--png", png});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  EXPECT_TRUE(HasLine(lines, "dialog FrmSearch_ZFPH \"股票涨跌排行\"")) << r.out;
  EXPECT_EQ(Listed(lines), expected);
  EXPECT_TRUE(HasLine(lines, "panel 0 总共" + std::to_string(expected.size()) + "只股票")) << r.out;
  EXPECT_TRUE(HasLine(lines, "png " + png)) << r.out;
  // The grid's first row: the first code, a name and a price.
  for (const std::string& l : lines) {
    if (l.rfind("row1\t", 0) != 0) continue;
    EXPECT_NE(l.find(expected.front()), std::string::npos) << l;
    int filled = 0;
    std::istringstream cells(l.substr(5));
    for (std::string c; std::getline(cells, c, '\t');) filled += !c.empty() && c != "-" && c != "0.00";
    EXPECT_GE(filled, 3) << l;
  }
  for (const std::string& l : lines) EXPECT_EQ(l.find("UNSCRIPTED"), std::string::npos) << l;
}

TEST_F(QaCliWindowMainSearchTest, ContinuousRiseFromTheMenuListsTheScriptsStocks) {
  struct Case {
    std::vector<std::string> steps;
    std::string percent;  // empty: no period ticked, nothing runs
  };
  const Case cases[] = {
      {{"--click", "连续2日上升", "--set", "edtLimit1=3", "--click", "确定"}, "3"},
      {{"--click", "连续2日上升", "--set", "edtLimit1=1.5", "--click", "确定"}, "1.5"},
      {{"--click", "确定"}, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--home", dir_.path(), "window", "main", "--menu",
                                     "工具(T)/股票搜索/股价连续上涨云搜索"};
    args.insert(args.end(), c.steps.begin(), c.steps.end());
    args.insert(args.end(), {"--png", dir_.Sub("rise.png")});
    const CliRun r = RunArgs(args);
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    const std::vector<std::string> expected = c.percent.empty() ? std::vector<std::string>{} : Expected("rise", c.percent);
    if (c.percent == "3") {
      EXPECT_GT(expected.size(), 3u);
    }
    EXPECT_EQ(Listed(lines), expected) << c.percent;
    EXPECT_TRUE(HasLine(lines, "panel 0 总共" + std::to_string(expected.size()) + "只股票")) << r.out;
    for (const std::string& l : lines) EXPECT_EQ(l.find("UNSCRIPTED"), std::string::npos) << l;
  }
}

}  // namespace
}  // namespace qa::cli
