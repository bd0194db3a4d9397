// The life-signal frequency statistics over a five-stock market whose life
// signals sit on known bars (SSXHFixture.h): which stocks qualify for N,
// how many life signals the last M bars hold, the skip box, stocks shorter
// than N, and the file byte for byte (GBK, CR LF) against tables written
// out by hand; no rows, no file.
#include "search/LifeSignalStats.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "chart/SearchHost.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "tests/search/SSXHFixture.h"
#include "tests/support/TempDir.h"

namespace qa::search {
namespace {

using test::kMirrorLifeBars;
using test::Ssxh60Bars;

// The fixture: code, name and how many of the mirrored bars the stock has.
struct FixtureStock {
  int32_t code;
  const char* name;
  int bars;  // last bar index bars - 1
};
// Life signals at 15, 21, 26, 31, 42, 48, 53 of the mirrored series:
// 000001 ends on the life at 53; 000002 ends at 49, one bar after the life
// at 48; 300001 ends at 59, six bars after 53; 600000 has ten bars and no
// life; 600004 has 17 bars and its life at 15.
const FixtureStock kFixture[] = {
    {1, "平安银行", 54}, {2, "万科A", 50}, {300001, "特锐德", 60}, {600000, "浦发银行", 10}, {600004, "白云机场", 17},
};

class LifeSignalStatsTest : public ::testing::Test {
 protected:
  void SetUp() override { GetStockManager().ClearStocks(); }
  void TearDown() override {
    GetStockManager().ClearStocks();
    SetSearchHost({});
  }
  void AddFixture(const std::vector<FixtureStock>& stocks) {
    for (const FixtureStock& s : stocks) {
      GetStockManager().AddStockByCode(s.code, s.name, 0);
      bars_[s.code] = s.bars;
    }
  }
  // Runs the collection and writes the file; the rows as collected.
  std::vector<RDataRecord_SSXH_PLTJ> Run(int32_t n, int32_t m, bool skip, const std::string& file, bool& written) {
    TStockSeek_SSXH_PLTJ seek(n, m, skip);
    seek.SetDayLoader([this](const TSeekStockId& id, TDayList& out) {
      out = Ssxh60Bars(id.code, bars_.at(id.code), true);
      return !out.empty();
    });
    std::vector<TStock*> hits;
    EXPECT_TRUE(seek.Execute(&hits));
    EXPECT_TRUE(hits.empty());
    written = SaveLifeSignalCounts(file, n, m, seek.RowArray());
    return seek.RowArray();
  }
  std::map<int32_t, int> bars_;
};

TEST_F(LifeSignalStatsTest, TheMirroredFixtureHasItsLifeSignalsWhereTheScriptPutTheDeaths) {
  TSignalTypes_SSXH types;
  ASSERT_TRUE(CalcDaySSXHTypes(Ssxh60Bars(1, -1, true), types));
  std::vector<int> life;
  for (size_t i = 0; i < types.size(); ++i) {
    if (types[i] == stmFANG) life.push_back(static_cast<int>(i));
  }
  EXPECT_EQ(life, kMirrorLifeBars);
  EXPECT_FALSE(CalcDaySSXHTypes({}, types));
  EXPECT_TRUE(types.empty());
}

TEST_F(LifeSignalStatsTest, FilesByteForByte) {
  const std::string note3_1 = "备注：统计当前3日内出现过生命信号的股票，在1日内出现生命信号的次数。";
  struct Case {
    const char* what;
    int32_t n, m;
    bool skip;
    std::vector<std::string> rows;  // "" rows: no file
    std::string note;
  };
  const Case cases[] = {
      {"N = 1: only a life on the last bar", 1, 1, true, {"1\t000001\t平安银行\t1"},
       "备注：统计当前1日内出现过生命信号的股票，在1日内出现生命信号的次数。"},
      {"M < N, skip box cleared: counts of 0 kept", 3, 1, false,
       {"1\t000001\t平安银行\t1", "2\t000002\t万科A\t0", "3\t600004\t白云机场\t0"}, note3_1},
      {"M < N, skip box checked: counts of 0 left out", 3, 1, true, {"1\t000001\t平安银行\t1"}, note3_1},
      {"N = M = 20: 600004 has 17 bars and is judged over them", 20, 20, true,
       {"1\t000001\t平安银行\t3", "2\t000002\t万科A\t3", "3\t300001\t特锐德\t3", "4\t600004\t白云机场\t1"},
       "备注：统计当前20日内出现过生命信号的股票，在20日内出现生命信号的次数。"},
      {"M > N", 1, 60, true, {"1\t000001\t平安银行\t7"},
       "备注：统计当前1日内出现过生命信号的股票，在60日内出现生命信号的次数。"},
  };
  AddFixture({std::begin(kFixture), std::end(kFixture)});
  qa::test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = dir.Sub("生命信号频率统计.xls");
    (void)DeleteFileAt(file);
    bool written = false;
    (void)Run(c.n, c.m, c.skip, file, written);
    ASSERT_TRUE(written);
    std::string want = "序号\t股票代码\t股票名称\t生命信号次数\r\n";
    for (const std::string& r : c.rows) want += r + "\r\n";
    want += c.note + "\r\n";
    EXPECT_EQ(dir.Read("生命信号频率统计.xls"), Utf8ToGbk(want));
  }
}

TEST(LifeSignalExportTest, EachMarketsCodeIsWrittenAsTheUserKnowsIt) {
  struct Case {
    const char* market;
    int32_t code;  // as the stock list holds it
    const char* shown;
  };
  const Case cases[] = {
      {"Beijing", 80830108, "830108"},
      {"Shanghai", 600000, "600000"},
      {"Shenzhen", 1, "000001"},
  };
  std::vector<RDataRecord_SSXH_PLTJ> rows;
  for (const Case& c : cases) rows.push_back({c.code, c.market, 2});
  qa::test::TempDir dir;
  ASSERT_TRUE(SaveLifeSignalCounts(dir.Sub("codes.xls"), 5, 5, rows));
  const std::string text = GbkToUtf8(dir.Read("codes.xls"));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].market);
    const std::string line = std::to_string(i + 1) + "\t" + cases[i].shown + "\t" + cases[i].market + "\t2\r\n";
    EXPECT_NE(text.find(line), std::string::npos) << text;
  }
}

TEST_F(LifeSignalStatsTest, NoRowsNoFile) {
  AddFixture({{600000, "浦发银行", 10}, {2, "万科A", 50}});
  qa::test::TempDir dir;
  const std::string file = dir.Sub("none.xls");
  struct Case {
    const char* what;
    int32_t n, m;
  };
  for (const Case& c : {Case{"no stock qualifies", 1, 1}, Case{"N of 0", 0, 5}, Case{"M of 0", 5, 0}}) {
    SCOPED_TRACE(c.what);
    bool written = true;
    EXPECT_TRUE(Run(c.n, c.m, true, file, written).empty());
    EXPECT_FALSE(written);
    EXPECT_FALSE(FileExists(file));
  }
}

TEST_F(LifeSignalStatsTest, TheStatusBarStopMarksTheRunStopped) {
  AddFixture({std::begin(kFixture), std::end(kFixture)});
  TSearchHost host;
  host.step_progress = [](int position, int) { return position >= 2 ? -1 : position; };
  SetSearchHost(host);
  TStockSeek_SSXH_PLTJ seek(60, 60, true);
  seek.SetDayLoader([this](const TSeekStockId& id, TDayList& out) {
    out = Ssxh60Bars(id.code, bars_.at(id.code), true);
    return true;
  });
  std::vector<TStock*> hits;
  ASSERT_TRUE(seek.Execute(&hits));
  EXPECT_TRUE(seek.Stopped());
  EXPECT_EQ(seek.RowArray().size(), 2u);  // the two stocks before the stop
}

TEST(LifeSignalRowTest, WindowsAtTheEnd) {
  const TSignalTypes_SSXH t = {stmFANG, stmNONE, stmYUAN, stmFANG, stmNONE};
  struct Case {
    int32_t n, m;
    bool skip;
    bool kept;
    int32_t count;
  };
  const Case cases[] = {
      {1, 5, false, false, 0},  // the last kind is none
      {2, 1, false, true, 0},   // life at 3 within the last two, none in the last one
      {2, 1, true, false, 0},
      {2, 5, true, true, 2},
      {9, 9, true, true, 2},  // more than the kinds: all of them
      {5, 1, false, true, 0},
  };
  for (const Case& c : cases) {
    int32_t count = -1;
    EXPECT_EQ(LifeSignalRow(t, c.n, c.m, c.skip, count), c.kept) << c.n << " " << c.m;
    EXPECT_EQ(count, c.count) << c.n << " " << c.m;
  }
}

}  // namespace
}  // namespace qa::search
