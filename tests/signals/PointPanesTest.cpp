// The low-point and high-point codes over hand-built RSI rows: the codes a
// row meets worked out by hand from the rule tables, the last holding code
// shown, the selection tables gating the numbered codes, the first three
// bars never examined; and the two panes made by their ids.
#include "signals/PointPanes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "chart/CreateStockCalculate.h"
#include "core/Period.h"
#include "core/settings/LevelSignalShow.h"
#include "platform/gfx/Fonts.h"
#include "signals/SignalsInstall.h"
#include "tests/chart/ChartTestBars.h"
#include "tests/chart/PaneTestHost.h"

namespace qa {
namespace {

using testing_bars::BarsFromCloses;
using testing_pane::TestHost;

using Row = std::array<double, 5>;  // RSI3, RSI5, RSI6, RSI7, RSI8

// Series of rows.size() bars: RSI rows as given, every average and close 0
// unless set.
TPointSeries Series(const std::vector<Row>& rows) {
  TPointSeries s;
  for (int k = 0; k < 5; ++k) {
    for (const Row& r : rows) s.rsi[k].push_back(r[k]);
  }
  for (auto& m : s.ma) m.assign(rows.size(), 0);
  s.close.assign(rows.size(), 1000);
  return s;
}

std::vector<uint8_t> Table(std::initializer_list<int> set_entries, bool all = false) {
  std::vector<uint8_t> t(kLevelSignalFlagCount, all ? 1 : 0);
  for (int e : set_entries) t[static_cast<size_t>(e)] = 1;
  return t;
}

TEST(PointCodes, LowCodesByHand) {
  // Bar 3: RSI3 0, RSI5 10, RSI6 5, RSI7 4, RSI8 3, every RSI below bar 2's.
  // By hand: A (RSI3 lowest, all below 20, RSI8 < RSI7, RSI6 < RSI5), 1
  // (RSI6 < RSI5, RSI6 < RSI6'), 2 (RSI7 < RSI6 < RSI5, RSI7 < 20), 3 (RSI8 <
  // RSI7, RSI8 < RSI8'), 7, 11, 15, 16 and 17 hold; D, F, G fail (no RSI
  // rose), 14 fails (no zero on bars 1 and 2).
  const std::vector<Row> rows = {{50, 50, 50, 50, 50}, {40, 40, 40, 40, 40}, {20, 20, 8, 6, 5}, {0, 10, 5, 4, 3}};
  const TPointSeries s = Series(rows);
  struct Case {
    const char* name;
    std::vector<uint8_t> table;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"every entry set: the last that holds", Table({}, true), "17"},
      {"1 and 3 only: the later one", Table({0, 2}), "3"},
      {"1 alone", Table({0}), "1"},
      {"entries of codes that fail", Table({3, 4, 5, 8, 9, 11, 13, 21, 22, 23, 24, 26}), "A"},
      {"cleared table: the letter", Table({}), "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LowPointCode(s, 3, c.table.data()), c.want);
  }
  // The same row on bar 2 (and on bars 0 and 1) is never examined.
  const TPointSeries early = Series({{40, 40, 40, 40, 40}, {20, 20, 8, 6, 5}, {0, 10, 5, 4, 3}});
  for (int i = 0; i < 3; ++i) EXPECT_EQ(LowPointCode(early, i, Table({}, true).data()), "") << i;
}

TEST(PointCodes, LettersHoldWithAClearedTable) {
  const std::vector<uint8_t> cleared = Table({});
  struct Case {
    const char* name;
    Row before, row;
    bool high;
    std::string want;
  };
  const std::vector<Case> cases = {
      // C: RSI3 = RSI5 = 0, RSI6 > RSI7 > RSI8, all below 20; E fails as
      // RSI7 and RSI8 fell.
      {"C", {30, 30, 30, 30, 30}, {0, 0, 15, 10, 5}, false, "C"},
      // E after C: RSI7 and RSI8 rose.
      {"E over C", {0, 0, 1, 1, 1}, {0, 0, 15, 10, 5}, false, "E"},
      // H: RSI3 > RSI5 > ... > RSI8, all <= 20, four RSIs rose.
      {"H", {1, 1, 1, 1, 1}, {20, 16, 12, 8, 4}, false, "H"},
      // 13B: RSI3' = RSI5' = 100, both fell, RSI6 rose, RSI3 < RSI5 < RSI6.
      {"13B", {100, 100, 85, 50, 50}, {70, 80, 90, 50, 50}, true, "13B"},
      // High 1 alone needs its entry.
      {"high 1 gated", {50, 50, 50, 50, 50}, {50, 50, 60, 50, 60}, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TPointSeries s = Series({{50, 50, 50, 50, 50}, {50, 50, 50, 50, 50}, c.before, c.row});
    EXPECT_EQ(c.high ? HighPointCode(s, 3, cleared.data()) : LowPointCode(s, 3, cleared.data()), c.want);
  }
}

TEST(PointCodes, HighCodesByHand) {
  // Bar 3: RSI3 100, RSI5 60, RSI6 70, RSI7 80, RSI8 90 after a flat 50.
  // By hand: 1 (RSI6 > RSI5, RSI8 > RSI7), 3 (RSI3 = 100, RSI8 > RSI7 > RSI6,
  // RSI8' not below the others: fails), 20 (RSI8' below RSI7' fails too), 2
  // (RSI7 > RSI6 > RSI5, both above RSI7' = 50) holds; 4 fails (RSI3 = 100);
  // 5 fails (RSI5 < RSI3); 15 (RSI5 < RSI6, RSI6' < RSI6, RSI5 < RSI5'
  // fails). 19: RSI7 is not 100. 21: MA1 < MA20 and MA30 fails (all 0).
  const TPointSeries s = Series({{50, 50, 50, 50, 50}, {50, 50, 50, 50, 50}, {50, 50, 50, 50, 50}, {100, 60, 70, 80, 90}});
  struct Case {
    const char* name;
    std::vector<uint8_t> table;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"all", Table({}, true), "2"},
      {"1 only", Table({0}), "1"},
      {"without 2", Table({0, 2, 3, 4, 14, 18, 19, 20}), "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HighPointCode(s, 3, c.table.data()), c.want);
  }
}

TEST(PointCodes, LowCode23NeedsTheFallFromTheSevenBarHigh) {
  // Index above 5, the seven-average ladder, RSI7 = 0, and the close 30 %
  // under the highest close of the last seven bars.
  std::vector<Row> rows(7, Row{50, 50, 50, 50, 50});
  rows[6] = {50, 50, 50, 0, 50};
  TPointSeries s = Series(rows);
  const int32_t ladder[13] = {0, 0, 0, 900, 800, 700, 600, 500, 400, 300, 0, 0, 0};
  for (int k = 0; k < 13; ++k) s.ma[k].assign(7, ladder[k]);
  s.close = {1000, 1000, 1000, 1000, 1000, 1000, 700};
  const std::vector<uint8_t> only23 = Table({22});
  EXPECT_EQ(LowPointCode(s, 6, only23.data()), "23");
  s.close[6] = 701;  // 29.9 % under the high
  EXPECT_EQ(LowPointCode(s, 6, only23.data()), "");
  s.close[6] = 700;
  EXPECT_EQ(LowPointCode(s, 5, only23.data()), "") << "index 5 is not above 5";
}

TEST(PointCodes, PanesByIdMarkNoEarlyBar) {
  std::vector<int32_t> c;
  for (int i = 0; i < 120; ++i) c.push_back(10000 + static_cast<int32_t>(1500 * std::sin(i / 3.0)) + i * 5);
  const TDayList bars = BarsFromCloses(c);
  ShowAllLevelSignals();
  struct Row {
    int id;
    const char* ending;
  } rows[] = {{47, " 低点指标"}, {49, " 高点指标"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    TestHost host(800, 300);
    qa::signals::InstallSignals();
    SetStableFontMetrics(true);
    host.source_.Data.Bars = &bars;
    host.source_.Data.StockCode = "600000";
    host.source_.Data.Period = kPeriodDay;
    auto pane = CreateStockCalculate(host, r.id);
    host.pane_ = pane.get();
    ASSERT_TRUE(IsPaneTypeInstalled(r.id));
    EXPECT_TRUE(pane->GetTitle().ends_with(r.ending)) << pane->GetTitle();
    auto* p = dynamic_cast<TStockPointSignal*>(pane.get());
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->Codes().size(), bars.size());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p->Codes()[i], "") << i;
    int marked = 0;
    for (const std::string& code : p->Codes()) marked += !code.empty();
    EXPECT_GT(marked, 10) << "a swinging series meets some rule";
    host.LayoutObject().EnsureRange(host, pane->DisplayedBars());
    pane->Paint();
  }
}

}  // namespace
}  // namespace qa
