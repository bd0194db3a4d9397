// The hidden signal panes through the program's own path, each from a
// saved chart layout ("StockImageView3" in "QaStock.ini"): the
// eight-formation pane writes the served formations at their first bars,
// and the two arrow panes mark the bars this file's own short calculation
// of MACD, KDJ and the close average picks (the KDJ pane only those that
// hold a mid-line state code). Probes read the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/IndicatorBlocks.h"
#include "core/SignalHooks.h"
#include "signals/calc/CalcInstall.h"
#include "tests/support/SyntheticSections.h"
#include "tests/tools/ChartWindowFixture.h"

namespace qa::test {
namespace {

// All 150 served bars on screen: the chart zoomed out three steps.
const std::vector<std::string> kShowAll = {"--keys", "Enter,F5,Down,Down,Down"};

class QaCliWindowFeaturePaneTest : public ChartWindowFixture {
 protected:
  // Text strokes of `colour` centred on x between the rows top..bottom (pane
  // coordinates): two columns holding three such pixels or more each (a
  // line of that colour crossing the box gives one or two a column).
  static bool TextAt(const WindowDump& d, const DumpRect& pane, int x, int top, int bottom, TColor colour) {
    int columns = 0;
    for (int cx = x - 14; cx <= x + 14; ++cx) {
      int n = 0;
      for (int y = top; y <= bottom; ++y) n += (d.picture.Pixel(pane.left + cx, pane.top + y) & 0xFFFFFF) == colour;
      columns += n >= 3;
    }
    return columns >= 2;
  }
};

struct Slot {
  int32_t value = 0;
  int first = 0, second = 0;
};

TEST_F(QaCliWindowFeaturePaneTest, FormationNamesSitAtTheFirstBarOfEachServedFormation) {
  const std::vector<QuoteBar> served = market_.DayBars(kCode, 0, 0, 0, kMarketTime);
  // The day slots as the client merges the served records: a second record
  // of the same date and code adds the second id.
  std::map<int32_t, Slot> slots;
  for (const SignalValue& v : market_.Signals(kCode, 9, 0, 0, 0, kMarketTime)) {
    Slot& s = slots[v.date];
    if (v.value != s.value) s = {v.value, static_cast<int8_t>(v.flag), 0};
    else if (static_cast<int8_t>(v.flag) != s.first) s.second = static_cast<int8_t>(v.flag);
  }
  const WindowDump d = Window(kShowAll, "[StockImageView3]\nImageType0=58\n");
  ASSERT_NE(d.out.find("\npane-title 0 样本000 八阵图"), std::string::npos) << d.out;
  const DumpRect pane = d.places.at("pane/0");
  PaneScale sc;
  ASSERT_TRUE(ParsePaneScale(d.out, 0, sc)) << d.out;
  ASSERT_EQ(sc.count, static_cast<int>(served.size()));
  ASSERT_EQ(sc.first, 0) << "all bars on screen";
  int probed = 0;
  Slot before;
  for (int i = 0; i < std::min(sc.end, sc.count); ++i) {
    const QuoteBar& b = served[static_cast<size_t>(i)];
    const Slot s = slots.count(b.date) ? slots[b.date] : Slot{};
    const bool begins = s.value > 0 && (s.value != before.value || s.first != before.first);
    before = s;
    if (!begins) continue;
    SCOPED_TRACE("bar " + std::to_string(i) + " id " + std::to_string(s.first));
    const int x = sc.X(i);
    if (s.first <= 0) {  // above the high, in yellow
      const int y = sc.Y(b.high) - 5;
      EXPECT_TRUE(TextAt(d, pane, x, y - 14, y - 1, 65535));
    } else {  // below the low, in red
      const int y = sc.Y(b.low) + 5;
      EXPECT_TRUE(TextAt(d, pane, x, y + 1, y + 14, 255));
    }
    ++probed;
  }
  EXPECT_GE(probed, 5) << "the served market gives too few formations to look at";
}

// This file's own marks: close average (20), KDJ (9, 3, 3, J = 3D - 2K),
// MACD (12, 26, 9), alternating from the second bar.
std::vector<int> ExpectedMarks(const std::vector<QuoteBar>& bars, bool macd_rule) {
  const size_t n = bars.size();
  std::vector<int> marks(n, 0);
  double k = 0, dd = 0, fast = 0, slow = 0, dea = 0;
  int64_t sum = 0;
  int last = 0;
  for (size_t i = 0; i < n; ++i) {
    sum += bars[i].close;
    if (i >= 20) sum -= bars[i - 20].close;
    const double avg = static_cast<double>(sum / static_cast<int64_t>(std::min<size_t>(i + 1, 20)));
    int32_t hh = bars[i].high, ll = bars[i].low;
    for (size_t j = i >= 8 ? i - 8 : 0; j < i; ++j) hh = std::max(hh, bars[j].high), ll = std::min(ll, bars[j].low);
    const double rsv = hh - ll < 0.000001 ? 50.0 : (bars[i].close - ll) * 100.0 / (hh - ll);
    const double c = bars[i].close;
    if (i == 0) {
      k = dd = rsv;
      fast = slow = c;
      dea = 0;
      continue;
    }
    k = k * 2 / 3 + rsv / 3;
    dd = dd * 2 / 3 + k / 3;
    const double j = 3 * dd - 2 * k;
    fast = c * 2 / 13 + fast * 11 / 13;
    slow = c * 2 / 27 + slow * 25 / 27;
    const double dif = fast - slow;
    dea = dif * 2 / 10 + dea * 8 / 10;
    const double bar = 2 * (dif - dea);
    if ((macd_rule ? bar >= 0 : bar > 0) && last != 1 && k > dd && dd > j && c >= avg) marks[i] = last = 1;
    else if (bar < 0 && last != 2 && k < dd && dd < j && avg >= c) marks[i] = last = 2;
  }
  return marks;
}

// The mid-line state codes the signal calculator gives the served bars.
std::vector<int32_t> MidLineStates(int32_t code, const std::vector<QuoteBar>& served) {
  TDayList days = test::DayListOfBars(served);
  EXPECT_TRUE(CalculateStockSections(code, &days, calc_flag::kZx | calc_flag::kFy, 0));
  std::vector<int32_t> states;
  for (const auto& d : days) states.push_back(d->zx[4]);
  return states;
}

// Both panes draw an arrow at each bar the rule marks (the KDJ pane only
// where the bar holds a mid-line state code) and none elsewhere; the first
// bar is never marked and the marks alternate. The past bars carry the
// mid-line sections the calculator gives the served history.
TEST_F(QaCliWindowFeaturePaneTest, ArrowPanesMarkTheAlternatingSignalBars) {
  MarketScript::Options served_sections = script_.options();
  served_sections.section_values = true;
  served_sections.computed_sections = true;
  script_.SetOptions(served_sections);
  // The calculator the program installs at its start, for the expected codes.
  signals::InstallStockCalculator();
  ASSERT_TRUE(HasCalculateStockSectionsHook());
  const std::vector<QuoteBar> served = market_.DayBars(kCode, 0, 0, 0, kMarketTime);
  const std::vector<int32_t> states = MidLineStates(kCode, served);
  ASSERT_EQ(states.size(), served.size());
  // A mid-line pane in the layout brings the mid-line section, which the
  // KDJ pane needs for its arrows.
  const WindowDump d = Window(kShowAll, "[StockImageView3]\nImageType0=32\nImageType1=1\nImageType2=33\n");
  ASSERT_NE(d.out.find("澜岳信号图１"), std::string::npos) << d.out;
  ASSERT_NE(d.out.find("澜岳信号图２"), std::string::npos) << d.out;
  const RDataRecord_ZBCS colours = DefaultIndicatorParams();
  for (int pane_index : {0, 2}) {
    SCOPED_TRACE("pane " + std::to_string(pane_index));
    const DumpRect pane = d.places.at("pane/" + std::to_string(pane_index));
    PaneScale sc;
    ASSERT_TRUE(ParsePaneScale(d.out, pane_index, sc)) << d.out;
    ASSERT_EQ(sc.count, static_cast<int>(served.size()));
    ASSERT_EQ(sc.first, 0) << "all bars on screen";
    const bool kdj = pane_index == 2;
    const std::vector<int> marks = ExpectedMarks(served, !kdj);
    ASSERT_EQ(marks.front(), 0);
    // The arrows the pane draws: the marks, on the KDJ pane only at bars
    // with a mid-line state code.
    std::vector<int> drawn(marks.size(), 0);
    for (size_t i = 0; i < marks.size(); ++i) {
      if (!kdj || states[i] != 0) drawn[i] = marks[i];
    }
    int buys = 0, sells = 0, last = 0;
    for (int i = std::max(sc.first, 0); i < std::min(sc.end, sc.count); ++i) {
      const QuoteBar& b = served[static_cast<size_t>(i)];
      const int x = sc.X(i);
      const int w = std::max((sc.BodyRight(i) - sc.BodyLeft(i)) | 1, 3);
      const int half = (5 * w + 5) / 2;
      // The middle of the shaft: below the low for a buy, above the high for a sell.
      const int y_buy = sc.Y(b.low) + 10 + half, y_sell = sc.Y(b.high) - 10 - half;
      const bool buy_drawn = y_buy < sc.plot_top + sc.plot_height &&
                             (d.picture.Pixel(pane.left + x, pane.top + y_buy) & 0xFFFFFF) == colours.BuyColor;
      const bool sell_drawn = y_sell > sc.plot_top &&
                              (d.picture.Pixel(pane.left + x, pane.top + y_sell) & 0xFFFFFF) == colours.SaleColor;
      const int m = marks[static_cast<size_t>(i)];
      if (m != 0) {
        EXPECT_NE(m, last) << "the marks alternate at bar " << i;
        last = m;
      }
      const int want = drawn[static_cast<size_t>(i)];
      if (want == 1 && y_buy < sc.plot_top + sc.plot_height) {
        EXPECT_TRUE(buy_drawn) << "buy at bar " << i;
        EXPECT_FALSE(sell_drawn) << "buy at bar " << i;
        ++buys;
      } else if (want == 2 && y_sell > sc.plot_top) {
        EXPECT_TRUE(sell_drawn) << "sell at bar " << i;
        EXPECT_FALSE(buy_drawn) << "sell at bar " << i;
        ++sells;
      } else if (want == 0 && (i == 0 || drawn[static_cast<size_t>(i) - 1] == 0) &&
                 (i + 1 == sc.count || drawn[static_cast<size_t>(i) + 1] == 0)) {
        // An arrow's head is wider than a bar: look only between unmarked neighbours.
        EXPECT_FALSE(buy_drawn) << "no buy at bar " << i << (m != 0 ? " (no mid-line state)" : "");
        EXPECT_FALSE(sell_drawn) << "no sell at bar " << i << (m != 0 ? " (no mid-line state)" : "");
      }
    }
    EXPECT_GE(buys, 1);
    EXPECT_GE(sells, 1);
    EXPECT_GE(buys + sells, 3) << "the served market gives too few arrows to look at";
  }
}

}  // namespace
}  // namespace qa::test
