// The user signal variants and bar-mark panes: the mid-line section from the
// bars alone, the mixed and class rules as tables, the cost line (with the
// zero-volume bar), the wash mark, and the panes made by their ids.
#include "signals/UserSignalPanes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "chart/CreateStockCalculate.h"
#include "core/Period.h"
#include "platform/gfx/Fonts.h"
#include "signals/MarkGeometry.h"
#include "signals/SSXHPanes.h"
#include "tests/chart/ChartTestBars.h"
#include "tests/chart/PaneTestHost.h"

namespace qa {
namespace {

using testing_bars::BarsFromCloses;
using testing_pane::TestHost;

TEST(UserSignals, MidLineWarmUpAndFirstGradedBar) {
  std::vector<int32_t> c;
  for (int i = 0; i < 14; ++i) c.push_back(10000 + i * 50);
  TDayList bars = BarsFromCloses(c);
  RecalcZxSection(bars);
  for (int i = 0; i < 14; ++i) {
    EXPECT_EQ(bars[i]->zx[4], 5000000) << i;
    EXPECT_EQ(bars[i]->zx[5], i + 1) << i;
    EXPECT_EQ(bars[i]->zx[2], 0) << i;
  }
  c.push_back(20000);  // far above every reference price: an up trend starts
  bars = BarsFromCloses(c);
  RecalcZxSection(bars);
  EXPECT_EQ(bars[14]->zx[4], 1010101);
  EXPECT_EQ(bars[14]->zx[0], bars[14]->key_date);
  EXPECT_EQ(bars[14]->zx[1], 20000);
  EXPECT_GT(bars[14]->zx[2], 0);
  // A close of 0 gets no adjusted close and keeps the later factor: no crash,
  // the other bars are still graded.
  c.push_back(0);
  c.push_back(20100);
  bars = BarsFromCloses(c);
  RecalcZxSection(bars);
  EXPECT_EQ(bars[14]->zx[4], 1010101);  // the bars before the gap keep their factor
  EXPECT_GT(bars[14]->zx[2], 0);
  EXPECT_NE(bars[16]->zx[4], 0);
}

TEST(UserSignals, MixedRules) {
  TMixedInputs base;
  base.rsi = {50, 50, 50, 50, 50};
  base.rsi_prev = base.rsi;
  struct Case {
    const char* name;
    std::function<void(TMixedInputs&)> set;
    TMixedMarks want;
  };
  auto marks = [](auto f) {
    TMixedMarks m;
    f(m);
    return m;
  };
  const std::vector<Case> cases = {
      {"nothing", [](TMixedInputs&) {}, {}},
      {"rule 1", [](TMixedInputs& i) { i.rsi = {100, 60, 70, 80, 90}; }, marks([](TMixedMarks& m) { m.upper = 1; })},
      {"rule 2", [](TMixedInputs& i) { i.rsi = {95, 60, 70, 80, 90}; }, marks([](TMixedMarks& m) { m.upper = 2; })},
      {"rule 3 and 3a",
       [](TMixedInputs& i) {
         i.rsi = {10, 20, 30, 40, 45};
         i.rsi_prev = {11, 21, 31, 41, 46};
         i.long_macd = {0, 1};
       },
       marks([](TMixedMarks& m) {
         m.upper = 3;
         m.falling = true;
         m.lower_square = false;
       })},
      {"rule 4",
       [](TMixedInputs& i) {
         i.rsi = {85, 88, 86, 87, 81};
         i.rsi_prev = {90, 90, 90, 90, 90};
         i.high = 11;
         i.high_prev = 10;
       },
       marks([](TMixedMarks& m) { m.top = true; })},
      {"rule 5",
       [](TMixedInputs& i) {
         i.long_macd = {1, 1};
         i.long_prev = {0, 1};
       },
       marks([](TMixedMarks& m) {
         m.buy = true;
       })},
      {"rule 5 not on the first bar",
       [](TMixedInputs& i) {
         i.long_macd = {1, 1};
         i.long_prev = {0, 1};
         i.first = true;
       },
       {}},
      {"rule 6",
       [](TMixedInputs& i) {
         i.long_macd = {0, 1};
         i.long_prev = {2, 1};
       },
       marks([](TMixedMarks& m) { m.sell = true; })},
      {"rule 7",
       [](TMixedInputs& i) {
         i.short_macd = {0, 1};
         i.short_prev = {2, 1};
         i.rsi_prev = {60, 60, 60, 60, 60};
       },
       marks([](TMixedMarks& m) { m.short_dead = true; })},
      {"rule 8",
       [](TMixedInputs& i) {
         i.rsi = {100, 75, 70, 80, 90};
         i.rsi_prev = {100, 75, 70, 85, 95};
       },
       marks([](TMixedMarks& m) { m.lower_circle = true; })},
      {"rule 9",
       [](TMixedInputs& i) {
         i.rsi = {15, 90, 80, 70, 60};
         i.rsi_prev = i.rsi;
         i.long_macd = {1, 0};
         i.long_prev = {1, 0};
       },
       marks([](TMixedMarks& m) { m.lower_square = true; })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMixedInputs in = base;
    c.set(in);
    const TMixedMarks got = MixedSignalMarks(in);
    EXPECT_EQ(got.upper, c.want.upper);
    EXPECT_EQ(got.falling, c.want.falling);
    EXPECT_EQ(got.top, c.want.top);
    EXPECT_EQ(got.buy, c.want.buy);
    EXPECT_EQ(got.sell, c.want.sell);
    EXPECT_EQ(got.short_dead, c.want.short_dead);
    EXPECT_EQ(got.lower_circle, c.want.lower_circle);
    EXPECT_EQ(got.lower_square, c.want.lower_square);
  }
}

TEST(UserSignals, ClassLevels) {
  // Fully ordered and all rising: 8. Each case breaks one condition.
  const TClassMas ma = {180, 170, 160, 150, 140, 130, 120, 110};
  const TClassMas up = {179, 169, 159, 149, 139, 129, 119, 109};
  const TClassVolumes v = {40, 30, 20, 10}, vup = {39, 29, 19, 9};
  struct Case {
    const char* name;
    TClassMas a, ap;
    TClassVolumes w, wp;
    int want;
  };
  TClassMas a7 = ma;
  a7[7] = 125;  // MA120 above MA60
  TClassMas a6 = ma;
  a6[1] = 100;  // MA3 out of order, the 1-5-10-30-60 chain holds
  TClassMas flat = up;
  TClassVolumes w5 = v;
  w5[3] = 50;  // V34 above V21
  TClassMas only3 = {180, 170, 160, 200, 210, 220, 230, 240};
  TClassMas above = {300, 170, 160, 200, 210, 220, 230, 240};
  TClassMas above_prev = {299, 169, 159, 199, 209, 219, 229, 239};
  const std::vector<Case> cases = {
      {"8", ma, up, v, vup, 8},
      {"7", a7, up, v, vup, 7},
      {"6", a6, up, v, vup, 6},
      {"5 by volume", a6, up, w5, vup, 5},
      {"nothing rising", ma, ma, v, vup, 0},
      {"2", only3, up, v, vup, 2},
      {"1 without volume order", only3, up, {10, 20, 30, 40}, vup, 1},
      {"1 above all", above, above_prev, {10, 20, 30, 40}, vup, 1},
  };
  (void)flat;
  for (const Case& c : cases) EXPECT_EQ(ClassSignalLevel(c.a, c.ap, c.w, c.wp), c.want) << c.name;
}

TDayList VolumeBars(const std::vector<std::pair<int64_t, int64_t>>& va) {
  TDayList bars = BarsFromCloses(std::vector<int32_t>(va.size(), 10000));
  for (size_t i = 0; i < va.size(); ++i) {
    bars[i]->base.volume = va[i].first;
    bars[i]->base.amount = va[i].second;
  }
  return bars;
}

TEST(UserSignals, CostLine) {
  // A zero-volume bar with no reference yet gets no cost; a larger volume
  // starts a new reference; a smaller one blends with it.
  const TDayList bars = VolumeBars({{0, 0}, {100, 1000}, {50, 600}, {200, 2400}});
  const auto cost = CostLineOf(bars);
  ASSERT_EQ(cost.size(), 4u);
  EXPECT_FALSE(cost[0]);
  EXPECT_EQ(*cost[1], 10000);
  EXPECT_EQ(*cost[2], std::lround((600 + 50 * 1000.0 / 100) / 100 * 1000));
  EXPECT_EQ(*cost[3], 12000);
}

TEST(UserSignals, WashMarkWhereTheFallSumFirstExceedsHalfTheClose) {
  // Each bar: open 100, close 90, high 105, low 85: fall +10 +15 +15 = 40.
  std::vector<int32_t> closes(6, 90);
  TDayList bars = BarsFromCloses(closes);
  for (auto& b : bars) b->base = RBaseSection{100, 100, 90, 105, 85, 0, 1, 1};
  const auto w = WashOf(bars);
  // Half the close is 45: the sum 40, 80 -> mark on bar 1, restart; again on 3, 5.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(w[i].mark, i % 2 == 1) << i;
  EXPECT_DOUBLE_EQ(w[0].fall, 40);
  EXPECT_DOUBLE_EQ(w[2].fall, 40);
}

TEST(UserSignals, PanesByIdWithTitles) {
  std::vector<int32_t> c;
  for (int i = 0; i < 150; ++i) c.push_back(10000 + static_cast<int32_t>(900 * std::sin(i / 7.0)) + i * 20);
  const TDayList bars = BarsFromCloses(c);
  struct Row {
    int id;
    const char* ending;
  } rows[] = {{34, "我的澜岳中线信号 "}, {35, "我的澜岳短线信号 "}, {38, " 测试指标 "}, {39, " 分级指标"},
              {40, " 成本线"},          {41, " 洗盘周期"},        {42, " 洗盘周期"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    TestHost host(600, 300);
    InstallSSXHPanes();
    SetStableFontMetrics(true);
    host.source_.Data.Bars = &bars;
    host.source_.Data.StockCode = "600000";
    host.source_.Data.Period = kPeriodDay;
    auto pane = CreateStockCalculate(host, r.id);
    host.pane_ = pane.get();
    EXPECT_TRUE(IsPaneTypeInstalled(r.id));
    EXPECT_TRUE(pane->GetTitle().ends_with(r.ending)) << pane->GetTitle();
    host.LayoutObject().EnsureRange(host, pane->DisplayedBars());
    pane->Paint();
    if (r.id == 34) {
      // The pane's own bars carry the section computed from the bars.
      TDayList copy = BarsFromCloses(c);
      RecalcZxSection(copy);
      EXPECT_EQ((*pane->DisplayedBars())[100]->zx[4], copy[100]->zx[4]);
    }
  }
}

}  // namespace
}  // namespace qa
