// The life/death probability statistics: file names per period, invalid
// settings, the day tables of a small market with known signals, a stop in
// the middle leaving no table, the bar range with its time rule, and the
// moving-average condition (our library's rule: the average of the closes
// rising for life signals) against a count worked out in the test.
#include "search/SSXHProbability.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "quote/outside/DywqDll.h"
#include "tests/search/SSXHFixture.h"
#include "tests/support/TempDir.h"

namespace qa::search {
namespace {

using signals::TQaCalc_DYWQ_WZZF;
using signals::TStatStock;
using test::Ssxh60Bars;

class SSXHProbabilityTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(GetDywqDll().Loaded()); }
  // Stocks 1..count: odd codes the mirrored series (lives), even ones the
  // series as it is (deaths).
  void Configure(TCalc_SSXH_GLTJ& calc, int count) {
    std::vector<TStatStock> stocks;
    for (int code = 1; code <= count; ++code) stocks.push_back({code, std::to_string(code), 0});
    calc.SetStocks(stocks);
    calc.SetDayLoader([this](const TStatStock& s, TDayList& out) {
      ++loads_;
      if (stop_after_ > 0 && loads_ >= stop_after_ && progress_ != nullptr) progress_->stop = true;
      out = Ssxh60Bars(s.code, -1, s.code % 2 == 1);
      return true;
    });
    calc.FileName = "新生死信号概率统计";
    calc.FilePath = dir_.path() + "/";
    calc.PeriodSet = 1;  // day
  }
  qa::test::TempDir dir_;
  std::atomic<int> loads_{0};
  int stop_after_ = 0;
  TDywqStatProgress* progress_ = nullptr;
};

TEST_F(SSXHProbabilityTest, FileNamesPerPeriod) {
  TCalc_SSXH_GLTJ calc;
  calc.FileName = "新生死信号概率统计";
  calc.FilePath = "/x/";
  const std::pair<uint8_t, const char*> names[] = {{0, "日"}, {1, "周"}, {2, "月"}, {4, "5分钟"},
                                                  {5, "10分钟"}, {6, "15分钟"}, {7, "30分钟"}, {8, "60分钟"}};
  for (const auto& [period, name] : names) {
    EXPECT_EQ(calc.LifeFile(period), std::string("/x/新生死信号概率统计_生命_") + name + ".xls");
    EXPECT_EQ(calc.DeathFile(period), std::string("/x/新生死信号概率统计_死亡_") + name + ".xls");
  }
  EXPECT_EQ(kSSXHStatPeriods, 0b111110111);
}

TEST_F(SSXHProbabilityTest, InvalidSettingsWriteNothing) {
  struct Case {
    const char* what;
    void (*set)(TCalc_SSXH_GLTJ&);
  };
  const Case cases[] = {
      {"no period", [](TCalc_SSXH_GLTJ& c) { c.PeriodSet = 0; }},
      {"no path", [](TCalc_SSXH_GLTJ& c) { c.FilePath.clear(); }},
      {"no name", [](TCalc_SSXH_GLTJ& c) { c.FileName.clear(); }},
      {"no thread", [](TCalc_SSXH_GLTJ& c) { c.SetThreadCount(0); }},
  };
  for (const Case& c : cases) {
    TCalc_SSXH_GLTJ calc;
    Configure(calc, 4);
    c.set(calc);
    EXPECT_FALSE(calc.Execute()) << c.what;
    EXPECT_EQ(loads_, 0) << c.what;
    EXPECT_TRUE(ListFiles(dir_.path(), "*").empty()) << c.what;
  }
}

TEST_F(SSXHProbabilityTest, DayTablesOfBothKinds) {
  TCalc_SSXH_GLTJ calc;
  Configure(calc, 6);
  calc.SetThreadCount(3);
  ASSERT_TRUE(calc.Execute());
  EXPECT_TRUE(FileExists(dir_.Sub("新生死信号概率统计_生命_日.xls")));
  EXPECT_TRUE(FileExists(dir_.Sub("新生死信号概率统计_死亡_日.xls")));
  EXPECT_EQ(ListFiles(dir_.path(), "*").size(), 2u);  // no temporary file left
  EXPECT_EQ(loads_, 12);                               // each stock once per kind
}

TEST_F(SSXHProbabilityTest, AStopInTheMiddleWritesNoTable) {
  TCalc_SSXH_GLTJ calc;
  Configure(calc, 8);
  TDywqStatProgress progress;
  progress_ = &progress;
  stop_after_ = 3;
  EXPECT_FALSE(calc.Execute(&progress));
  EXPECT_TRUE(ListFiles(dir_.path(), "*").empty());
  EXPECT_LT(loads_, 8 + 2);  // the workers stopped after the stocks in hand
}

TEST_F(SSXHProbabilityTest, RangeWithTheTimeRule) {
  const TDayList days = Ssxh60Bars(1, 5, false);  // 20240102..20240108
  struct Case {
    const char* what;
    int32_t begin, end;
    bool ok;
    int32_t from, to;
  };
  const Case cases[] = {
      {"no limits", -1, -1, true, 0, 4},
      {"begin on a bar", 20240104, -1, true, 2, 4},
      {"begin between bars (a weekend)", 20240106, -1, true, 4, 4},
      {"end between two bars takes the later", -1, 20240106, true, 0, 4},
      {"end on a bar", -1, 20240104, true, 0, 2},
      {"end after the last bar", -1, 20250101, true, 0, 4},
      {"begin after the last bar", 20250101, -1, false, 0, 0},
  };
  for (const Case& c : cases) {
    int32_t from = -1, to = -1;
    ASSERT_EQ(SSXHStatRange(days, c.begin, c.end, from, to), c.ok) << c.what;
    if (!c.ok) continue;
    EXPECT_EQ(from, c.from) << c.what;
    EXPECT_EQ(to, c.to) << c.what;
  }
  // Minute bars: a bar of the date with a time sorts after the date.
  const TDayList minutes = Ssxh60Bars(1, 3, false, 93500);
  int32_t from = -1, to = -1;
  ASSERT_TRUE(SSXHStatRange(minutes, 20240103, 20240103, from, to));
  EXPECT_EQ(from, 1);
  EXPECT_EQ(to, 1);
}

// The signal positions the collector records for one stock.
std::vector<int32_t> SignalDates(TCalc_SSXH_GLTJ& calc, uint8_t sought, const TDayList& source) {
  TQaCalc_DYWQ_WZZF::Shared shared;
  shared.spans = {1};
  shared.outcomes.assign(1, {});
  TCalcThread_SSXH_WZZF worker(calc, shared, sought, 0);
  TDayList bars;
  for (const auto& d : source) bars.push_back(std::make_unique<RDataRecord_STK_DAY>(*d));
  worker.ComputeBars(1, bars);
  std::vector<int32_t> out;
  for (const auto& p : shared.positions) out.push_back(p.date);
  return out;
}

TEST_F(SSXHProbabilityTest, MovingAverageCondition) {
  const TDayList lives = Ssxh60Bars(1, -1, true);
  const TDayList deaths = Ssxh60Bars(2, -1, false);
  // The life bars whose N-day close average rose into them: the average
  // over bars r-N+1..r above the one over r-N..r-1, i.e. close(r) above
  // close(r-N).
  const auto rising = [&](int n) {
    std::vector<int32_t> out;
    for (int r : test::kMirrorLifeBars) {
      if (r >= n && lives[static_cast<size_t>(r)]->base.close > lives[static_cast<size_t>(r - n)]->base.close) {
        out.push_back(lives[static_cast<size_t>(r)]->key_date);
      }
    }
    return out;
  };
  std::vector<int32_t> all_lives;
  for (int r : test::kMirrorLifeBars) all_lives.push_back(lives[static_cast<size_t>(r)]->key_date);
  std::vector<int32_t> all_deaths;
  for (int r : test::kMirrorLifeBars) all_deaths.push_back(deaths[static_cast<size_t>(r)]->key_date);

  struct Case {
    const char* what;
    int32_t life_days, death_days;
    uint8_t sought;
    std::vector<int32_t> want;
  };
  const std::vector<Case> cases = {
      {"no condition", 0, 0, 1, all_lives},
      {"life 5 days", 5, 0, 1, rising(5)},
      {"life 10 days", 10, 0, 1, rising(10)},
      {"deaths unaffected by the life days", 10, 0, 2, all_deaths},
  };
  ASSERT_NE(rising(5), all_lives);  // the condition removes some signals
  for (const Case& c : cases) {
    TCalc_SSXH_GLTJ calc;
    calc.LifeDays = c.life_days;
    calc.DeathDays = c.death_days;
    EXPECT_EQ(SignalDates(calc, c.sought, c.sought == 1 ? lives : deaths), c.want) << c.what;
  }
}

}  // namespace
}  // namespace qa::search
