// The fund-flow panes: the net-flow averages, the lines and ranges of the
// three panes over hand-built flows, the day counts that switch a line off,
// the periods on which the panes stay empty, and the columns they paint.
#include "signals/FundFlowPanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "chart/CreateStockCalculate.h"
#include "core/Period.h"
#include "core/StockCode.h"
#include "platform/gfx/Fonts.h"
#include "signals/SignalsInstall.h"
#include "tests/chart/ChartTestBars.h"
#include "tests/chart/PaneTestHost.h"

namespace qa {
namespace {

using testing_bars::BarsFromCloses;
using testing_pane::TestHost;

// The mean of flows[i - n + 1 .. i], written out.
double MeanOfLast(const std::vector<TStockBSDatas>& f, size_t i, size_t n) {
  // Needs n >= 1 and i + 1 >= n: k is unsigned, so a window reaching before bar 0 would wrap to a
  // huge index. The caller tests both before calling.
  double s = 0;
  for (size_t k = i + 1 - n; k <= i; ++k) s += f[k].inflow - f[k].outflow;
  return s / static_cast<double>(n);
}

// Width in GBK bytes: two for each Chinese character (three UTF-8 bytes).
size_t GbkWidth(const std::string& s) {
  size_t w = 0;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++w;
      ++i;
    } else {
      // Each byte of 0x80 or more is taken as the start of a three-byte character, which holds for
      // the Chinese text of these titles. A two-byte or four-byte character would throw the count
      // off.
      w += 2;
      i += 3;
    }
  }
  return w;
}

// The nets are 60, -80, 0, 300, -20, 40. With 2 days bar 1 is (60 - 80) / 2 = -10; with 5 days bar
// 4 is 260 / 5 = 52. Counts of -1, 0, 6, 7 and 1000 must give six zeros, not an empty list.
TEST(FundFlow, NetFlowAverages) {
  const std::vector<TStockBSDatas> flows = {{100, 40}, {10, 90}, {70, 70}, {300, 0}, {5, 25}, {60, 20}};
  for (int32_t days : {-1, 0, 1, 2, 3, 5, 6, 7, 1000}) {
    SCOPED_TRACE(days);
    const std::vector<double> got = NetFlowMA(flows, days);
    ASSERT_EQ(got.size(), flows.size());
    for (size_t i = 0; i < flows.size(); ++i) {
      // The days >= 1 test guards more than negatives: a count of 0 would pass the other two
      // conditions and divide by zero in MeanOfLast.
      double want = 0;
      // N >= n: all zero; else zero before bar N - 1.
      if (days >= 1 && static_cast<size_t>(days) < flows.size() && i + 1 >= static_cast<size_t>(days))
        want = MeanOfLast(flows, i, static_cast<size_t>(days));
      EXPECT_DOUBLE_EQ(got[i], want) << "bar " << i;
    }
  }
}

TEST(FundFlow, SectionPairsRoundTrip) {
  RDataRecord_STK_DAY d{};
  // All five pairs are written before one is read back, so a pair that overlapped another would
  // show. The values are exact in binary, which allows EXPECT_EQ.
  for (int k = 0; k < 5; ++k) SetFlowPair(d, static_cast<TFlowSize>(k), {1000.5 * (k + 1), 77.25 * (k + 1)});
  for (int k = 0; k < 5; ++k) {
    const TStockBSDatas p = FlowPairOf(d, static_cast<TFlowSize>(k));
    EXPECT_EQ(p.inflow, 1000.5 * (k + 1));
    EXPECT_EQ(p.outflow, 77.25 * (k + 1));
  }
  // The small orders' inflow is the section's first eight bytes.
  double first = 0;
  std::memcpy(&first, d.zjlx, sizeof first);
  EXPECT_EQ(first, 1000.5);
}

// Bars with flows of every size: all orders in/out 1e6 * (i % 7 + 1) and
// 1e6 * ((i * 3) % 5 + 1); large i * 1e4 / 2e4; extra-large 3e4 / 1e4 * i.
TDayList FlowBars(size_t n) {
  std::vector<int32_t> closes;
  for (size_t i = 0; i < n; ++i) closes.push_back(10000 + static_cast<int32_t>(i) * 10);
  TDayList bars = BarsFromCloses(closes);
  for (size_t i = 0; i < n; ++i) {
    const double x = static_cast<double>(i);
    // The all-orders pair is set on its own and is not the sum of the four sizes. A pane reading
    // the wrong pair therefore gives other numbers: bar 10 has 4e6 in and 1e6 out here, but 4e5 in
    // and 3e5 out for large plus extra-large.
    SetFlowPair(*bars[i], kFlowAll, {1e6 * static_cast<double>(i % 7 + 1), 1e6 * static_cast<double>((i * 3) % 5 + 1)});
    SetFlowPair(*bars[i], kFlowLarge, {x * 1e4, x * 2e4});
    SetFlowPair(*bars[i], kFlowExtraLarge, {3e4 * x, 1e4 * x});
    SetFlowPair(*bars[i], kFlowSmall, {5e3, 1e3 * x});
    SetFlowPair(*bars[i], kFlowMedium, {2e3 * x, 4e3});
  }
  return bars;
}

struct FlowPane {
  // Declared before the pane, which is built on it, so the pane is destroyed first.
  TestHost host{800, 300};
  std::unique_ptr<TStockCalculate> pane;
  FlowPane(int id, const TDayList& bars, uint8_t period, const RDataRecord_ZBCS* params = nullptr) {
    // The pane types are installed before one is created by id, and the source is filled before
    // that too. Layout then sets the visible range, and Paint comes last, so tests may read ranges
    // and pixels at once.
    qa::signals::InstallSignals();
    SetStableFontMetrics(true);
    if (params != nullptr) host.params_ = *params;
    // Only the address is kept: the caller's bars must outlive this struct. IndicatorParams
    // likewise points into the host member, so the struct must stay where it was built.
    host.source_.Data.Bars = &bars;
    host.source_.Data.StockCode = "600000";
    host.source_.Data.Period = period;
    host.source_.Data.IndicatorParams = &host.params_;
    pane = CreateStockCalculate(host, id);
    host.pane_ = pane.get();
    host.LayoutObject().EnsureRange(host, pane->DisplayedBars());
    pane->Paint();
  }
};

TEST(FundFlow, TotalAndLargeOrderLinesAndRange) {
  const TDayList bars = FlowBars(40);
  struct Row {
    int id;
    bool large;  // large plus extra-large, else all orders
    const char* title;
  } rows[] = {{55, false, "ＢＳＴ总资金流向"}, {56, true, "ＢＳＤ大单资金流向"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    FlowPane f(r.id, bars, kPeriodDay);
    ASSERT_TRUE(IsPaneTypeInstalled(r.id));
    auto* bs = dynamic_cast<TStockCalculateBS*>(f.pane.get());
    ASSERT_NE(bs, nullptr);
    EXPECT_NE(bs->GetTitle().find(r.title), std::string::npos) << bs->GetTitle();
    std::vector<TStockBSDatas> want;
    for (const auto& b : bars) {
      if (!r.large) {
        want.push_back(FlowPairOf(*b, kFlowAll));
      } else {
        const TStockBSDatas a = FlowPairOf(*b, kFlowLarge), x = FlowPairOf(*b, kFlowExtraLarge);
        want.push_back({a.inflow + x.inflow, a.outflow + x.outflow});
      }
    }
    ASSERT_EQ(bs->Flows(), want);
    double sum = 0;
    for (size_t i = 0; i < want.size(); ++i) {
      // The running sum starts at bar 0 of the data, not at the first visible bar, and stays in
      // single units, while the pane's range is in ten thousands.
      sum += want[i].inflow - want[i].outflow;
      EXPECT_DOUBLE_EQ(bs->Line(0)[i], sum) << i;
    }
    EXPECT_EQ(bs->Line(1), NetFlowMA(want, 5));
    EXPECT_EQ(bs->Line(2), NetFlowMA(want, 30));
    // A count too long for the data still gives a full-length line of zeros, unlike a switched-off
    // line, which is empty.
    EXPECT_EQ(bs->Line(3), std::vector<double>(40, 0.0)) << "120 days over 40 bars: all zero";
    // Range: the largest visible inflow/outflow or |average|, in ten
    // thousands, times 1.05 either side of 0.
    double m = 0;
    for (int i = std::max(bs->FirstIndex(), 0); i < std::min<int>(bs->EndIndex(), 40); ++i) {
      // The cumulative line takes no part in the range. For pane 55 a visible bar with 7e6 inflow
      // makes m 7e6 and the bottom -735.
      m = std::max({m, want[i].inflow, want[i].outflow, std::fabs(bs->Line(1)[i]), std::fabs(bs->Line(2)[i])});
    }
    // The plot height rounds the top; the bottom is exact.
    EXPECT_NEAR(bs->MinValue(), -m / 10000 * 1.05, 1e-9);
    EXPECT_GE(bs->MaxValue(), m / 10000 * 1.05 - 1e-9);
    TDataTitles t;
    bs->GetDataTitles(10, t);
    ASSERT_GE(t.size(), 6u);
    EXPECT_EQ(t[2].Text, "流入: " + FormatAmountShort(0, want[10].inflow) + "  ");
    EXPECT_EQ(t[2].Color, 255u);
    EXPECT_EQ(t[3].Color, 65280u);
    const double net = want[10].inflow - want[10].outflow;
    EXPECT_EQ(t[4].Text, "净流入: " + FormatAmountShort(0, net) + "  ");
    EXPECT_EQ(t[4].Color, net > 0 ? 255u : 65280u);
    const TStockBSDatas all = FlowPairOf(*bars[10], kFlowAll);
    // The total comes from all orders in both panes, even where the other titles show large orders
    // only.
    EXPECT_EQ(t[1].Text, "总额: " + FormatAmountShort(0, all.inflow + all.outflow) + "  ");
    bs->GetLineTitles(10, t);
    // The list still held the data titles, so a size of 3 also shows that it is replaced, not
    // appended to. The all-zero 120-day line keeps its title; the cumulative line has none.
    ASSERT_EQ(t.size(), 3u);
    const std::string ma5 = "MA5 " + FormatAmountShort(0, bs->Line(1)[10]);
    EXPECT_EQ(t[0].Text.substr(0, ma5.size()), ma5);
    EXPECT_EQ(t[0].Text.find_first_not_of(' ', ma5.size()), std::string::npos);
    // The label is padded with trailing spaces to 15 GBK bytes; size() would count a Chinese
    // character as three.
    EXPECT_EQ(GbkWidth(t[0].Text), 15u) << t[0].Text;
    EXPECT_EQ(t[0].Color, 65535u);
  }
}

TEST(FundFlow, DayCountsOutsideOneTo999AreOff) {
  const TDayList bars = FlowBars(30);
  RDataRecord_ZBCS p = testing_pane::TestParams();
  // 0 and 1000 are the nearest values outside the range. The valid 3 sits in the last slot to show
  // that lines keep their slots, while titles close up: MA3 comes first.
  p.ZjlxLines.Days[0] = 0;
  p.ZjlxLines.Days[1] = 1000;
  p.ZjlxLines.Days[2] = 3;
  FlowPane f(55, bars, kPeriodDay, &p);
  auto* bs = dynamic_cast<TStockCalculateBS*>(f.pane.get());
  ASSERT_NE(bs, nullptr);
  EXPECT_TRUE(bs->Line(1).empty());
  EXPECT_TRUE(bs->Line(2).empty());
  EXPECT_EQ(bs->Line(3), NetFlowMA(bs->Flows(), 3));
  TDataTitles t;
  bs->GetLineTitles(5, t);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].Text.substr(0, 4), "MA3 ");
}

TEST(FundFlow, OtherPeriodsStayEmpty) {
  // The bars do carry flows, so the emptiness comes from the period alone. The constructor also
  // paints, so painting an empty pane is exercised too.
  const TDayList bars = FlowBars(60);
  for (int id : {55, 56, 57}) {
    for (uint8_t period : {kPeriodWeek, kPeriodMonth, kPeriodMin5, kPeriodMin60}) {
      SCOPED_TRACE(testing::Message() << id << " period " << int(period));
      FlowPane f(id, bars, period);
      EXPECT_NE(f.pane->GetTitle().find("资金"), std::string::npos) << "the pane still names itself";
      TDataTitles t;
      f.pane->GetDataTitles(0, t);
      EXPECT_TRUE(t.empty());
      EXPECT_EQ(f.pane->MaxValue(), 0);
      EXPECT_EQ(f.pane->MinValue(), 0);
    }
  }
}

TEST(FundFlow, CumulativeLinesAndRange) {
  const TDayList bars = FlowBars(25);
  FlowPane f(57, bars, kPeriodDay);
  auto* lj = dynamic_cast<TStockCalculateBSLJ*>(f.pane.get());
  ASSERT_NE(lj, nullptr);
  EXPECT_NE(lj->GetTitle().find("ＢＳＬＪ资金累计流入"), std::string::npos);
  double hi = -1e300, lo = 1e300;
  for (int k = 0; k < 4; ++k) {
    double s = 0;
    for (size_t i = 0; i < bars.size(); ++i) {
      const TStockBSDatas p = FlowPairOf(*bars[i], static_cast<TFlowSize>(k));
      s += p.inflow - p.outflow;
      EXPECT_DOUBLE_EQ(lj->Line(k)[i], s);
      // Bars left of the view still add to s; only hi and lo are limited to visible bars.
      if (static_cast<int>(i) >= std::max(lj->FirstIndex(), 0) && static_cast<int>(i) < lj->EndIndex()) {
        hi = std::max(hi, s);
        lo = std::min(lo, s);
      }
    }
  }
  hi /= 10000;
  lo /= 10000;
  // The margin always moves outward: a low of 100 becomes 90, a low of -300 becomes -330. The top
  // mirrors this.
  EXPECT_NEAR(lj->MinValue(), lo * (lo > 0 ? 0.9 : 1.1), 1e-9);
  EXPECT_GE(lj->MaxValue(), hi * (hi > 0 ? 1.1 : 0.9) - 1e-9);
  TDataTitles t;
  lj->GetDataTitles(3, t);
  ASSERT_EQ(t.size(), 5u);
  EXPECT_EQ(t[1].Text, "小单: " + FormatAmountShort(0, lj->Line(0)[3]) + "  ");
  EXPECT_EQ(t[4].Text, "特大: " + FormatAmountShort(0, lj->Line(3)[3]) + "  ");
  EXPECT_EQ(t[4].Color, 255u);
}

TEST(FundFlow, ColumnsAboveAndBelowTheZeroLine) {
  const TDayList bars = FlowBars(30);
  FlowPane f(55, bars, kPeriodDay);
  auto* bs = dynamic_cast<TStockCalculateBS*>(f.pane.get());
  ASSERT_NE(bs, nullptr);
  const int zero = bs->ValueToY(0);
  int probed = 0;
  // A step of 7 matches the inflow's cycle, so each probed bar has the same inflow, while the
  // outflow moves one step through its cycle of five.
  for (int i = std::max(bs->FirstIndex(), 0); i < std::min<int>(bs->EndIndex(), 30); i += 7) {
    // Geometry calls take the column counted from the first visible bar; Flows takes the bar's
    // index in the data.
    const int col = i - bs->FirstIndex();
    const int x = bs->BarCenterX(col);
    ASSERT_GT(bs->BarBodyRight(col) - bs->BarBodyLeft(col), 1) << "wide bodies: filled columns";
    const int yin = bs->ValueToY(bs->Flows()[i].inflow / 10000);
    const int yout = bs->ValueToY(-bs->Flows()[i].outflow / 10000);
    EXPECT_EQ(f.host.Bitmap().Pixel(x, (yin + zero) / 2) & 0xFFFFFF, 0x0000FFu) << "red inflow at bar " << i;
    // Each probe lies halfway between the column's end and the zero line. The extra pixel keeps a
    // short outflow column's probe below that line.
    EXPECT_EQ(f.host.Bitmap().Pixel(x, (yout + zero) / 2 + 1) & 0xFFFFFF, 0x00FF00u) << "lime outflow at bar " << i;
    ++probed;
  }
  // Guards against a visible range so small that the loop checks next to nothing.
  EXPECT_GE(probed, 3);
}

}  // namespace
}  // namespace qa
