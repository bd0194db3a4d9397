/*
 * Checks formula panes from the bottom up: the array functions formulas are built from, the
 * calculations that turn bars into output records, and the panes that turn those records into
 * titles and drawing calls. Drawing is not compared as pixels. Chart builds a pane on a test host
 * whose recorder keeps the calls, and the tests pick out the wanted ones by colour or text. For
 * free choice of outputs, a test pane copies them from a global that must be filled before the
 * chart is built.
 */
#include "chart/FormulaPanes.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chart/CreateStockCalculate.h"
#include "chart/DrawItemZB.h"
#include "platform/gfx/Fonts.h"
#include "tests/chart/ChartTestBars.h"
#include "tests/chart/PaneTestHost.h"

namespace qa {
namespace {

using testing_bars::BarsFromCloses;
using testing_bars::MakeBars;
using testing_pane::TestHost;

// Points near the start use the shorter window that exists there: MA over 3 of 1, 2, 3, 4 gives 1,
// 1.5, 2, 3. A period of 0 has its own meaning for each function: SUM runs from the start, REF
// copies, while EMA, MA and FORECAST give zeros.
TEST(FormulaWords, Table) {
  using namespace formula;
  const TDoubleArray a = {1, 2, 3, 4};
  const TDoubleArray flags = {1, 0, 1, 1};
  struct Row {
    const char* what;
    TDoubleArray got, want;
  };
  // Conditions hold for exactly 1, so IF treats a 2 as false and COUNT skips it. FORECAST is the
  // end point of the least-squares line: 1, 3, 2 have mean 2 and slope 0.5, which gives 2.5 one
  // step past the middle. A single point has no slope and gives 0.
  const Row rows[] = {
      {"REF 1 at the start", Ref({1, 2, 3}, 1), {1, 1, 2}},
      {"REF beyond the list", Ref({1, 2, 3}, 5), {1, 1, 1}},
      {"REF 0 copies", Ref(a, 0), a},
      {"SUM 2", Sum(a, 2), {1, 3, 5, 7}},
      {"SUM over more points than there are", Sum(a, 5), {1, 3, 6, 10}},
      {"SUM 0 runs from the start", Sum(a, 0), {1, 3, 6, 10}},
      {"SUM 1 copies", Sum(a, 1), a},
      {"COUNT 2", Count(flags, 2), {1, 1, 1, 2}},
      {"COUNT 1", Count(flags, 1), flags},
      {"COUNT partial window", Count(flags, 9), {1, 1, 2, 3}},
      {"COUNT of 2 is not a flag", Count({2, 1}, 2), {0, 1}},
      {"CROSS from below, equal counts", Cross({1, 3, 2, 3}, {2, 2, 3, 3}), {0, 1, 0, 1}},
      {"CROSS needs strictly below before", Cross({2, 3}, {2, 2}), {0, 0}},
      {"FORECAST of one point is 0", Forecast({5}, 3), {0}},
      {"FORECAST of a line", Forecast(a, 3), {0, 2, 3, 4}},
      {"FORECAST by hand", Forecast({1, 3, 2}, 3), {0, 3, 2.5}},
      {"FORECAST 0", Forecast(a, 0), {0, 0, 0, 0}},
      {"EMA 3", Ema({10, 20}, 3), {10, 15}},
      {"EMA 1 copies", Ema(a, 1), a},
      {"EMA 0 zeros", Ema(a, 0), {0, 0, 0, 0}},
      {"MA 3", Ma(a, 3), {1, 1.5, 2, 3}},
      {"MA longer than the list", Ma(a, 5), {1, 1.5, 2, 2.5}},
      {"MA 0 zeros", Ma(a, 0), {0, 0, 0, 0}},
      {"DIV by 0 is 0", Div({1, 2}, {0, 4}), {0, 0.5}},
      {"DIV by constant 0", DivK(a, 0), {0, 0, 0, 0}},
      {"MUL, SUB, MULK", Sub(Mul(a, a), MulK(a, 2)), {-1, 0, 3, 8}},
      {"sum of arrays", Add({&a, &a, &flags}), {3, 4, 7, 9}},
      {"IF exactly 1", If({1, 0, 2}, {7, 7, 7}, {9, 9, 9}), {7, 9, 9}},
      {"IF constant", IfK({0, 1}, 5, {9, 9}), {9, 5}},
      {"AND", And({1, 1, 2}, {1, 0, 1}), {1, 0, 0}},
      {"comparisons", Add({&a}), a},
      {"greater", Greater(a, {2, 2, 2, 2}), {0, 0, 1, 1}},
      {"less", Less(a, {2, 2, 2, 2}), {1, 0, 0, 0}},
      {"not greater", NotGreater(a, {2, 2, 2, 2}), {1, 1, 0, 0}},
      {"at least", AtLeastK(a, 3), {0, 0, 1, 1}},
      {"equals", EqualsK(a, 3), {0, 0, 1, 0}},
      {"MAX, ABS", Max(Abs({-5, 1}), {2, 2}), {5, 2}},
      {"empty in, empty out", Forecast(Sum(Ema({}, 3), 2), 3), {}},
  };
  for (const Row& r : rows) {
    // The sizes must agree before the loop indexes both arrays.
    ASSERT_EQ(r.got.size(), r.want.size()) << r.what;
    for (size_t i = 0; i < r.got.size(); ++i) EXPECT_NEAR(r.got[i], r.want[i], 1e-12) << r.what << " at " << i;
  }
  // FORECAST over a long series: the least-squares line of each window.
  TDoubleArray walk(3000);
  // A sine with a small sawtooth on top, so the windows do not lie on straight lines.
  for (size_t i = 0; i < walk.size(); ++i) walk[i] = 10 + std::sin(i * 0.37) * 3 + (i % 17) * 0.01;
  const TDoubleArray f = Forecast(walk, 34);
  // The indexes sit around the window length of 34: 33 is the first full window and 34 the first
  // that drops a point. Index 0 is left out because one point would make the slope's divisor 0.
  // The late ones would show rounding error that piles up along the series.
  for (size_t i : {1u, 20u, 33u, 34u, 1000u, 2999u}) {
    const size_t m = std::min<size_t>(i + 1, 34);
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t j = 0; j < m; ++j) {
      // j = 0 is the oldest point of the window and j = m - 1 is point i itself, which is why the
      // line is evaluated at m - 1 below.
      const double y = walk[i + 1 - m + j];
      sx += j;
      sy += y;
      sxx += double(j) * j;
      sxy += j * y;
    }
    const double slope = (m * sxy - sx * sy) / (m * sxx - sx * sx);
    EXPECT_NEAR(f[i], (sy - slope * sx) / m + slope * (m - 1), 1e-9) << i;
  }
  EXPECT_EQ(NetFlow(std::vector<double>{5, 3}), 2);
  // A single value has no partner to subtract, so the flow is 0.
  EXPECT_EQ(NetFlow(std::vector<double>{5}), 0);
  EXPECT_EQ(ToTenThousands(25000), 2.5);
  EXPECT_FALSE(IsValidLineDays(0));
  EXPECT_TRUE(IsValidLineDays(1));
  EXPECT_TRUE(IsValidLineDays(999));
  EXPECT_FALSE(IsValidLineDays(1000));
}

TEST(FormulaPanes, AtrAndBullBearOutputs) {
  // First ATR bar: MTR = high - low, as its reference close is its own.
  const TDayList bars = MakeBars({{1, 10000, 10000, 10500, 9800, 10400, 100},
                                  {2, 10400, 10400, 10600, 10100, 10200, 100},
                                  {3, 10200, 10200, 11200, 10900, 11000, 100}});
  RDataRecords_GS out;
  CalculateATR(bars, 2, out);
  ASSERT_EQ(out.size(), 2u);
  // Prices are stored in thousandths: 10.5 - 9.8 = 0.7.
  EXPECT_NEAR(out[0].Values[0][0], 0.7, 1e-12);
  // High less low, 10.6 - 10.1 = 0.5, exceeds the distances 0.2 and 0.3 from the previous close of
  // 10.4.
  EXPECT_NEAR(out[0].Values[0][1], 0.5, 1e-12);
  EXPECT_NEAR(out[0].Values[0][2], 1.0, 1e-12);  // |10.2 - 11.2|
  // The average of the last two ranges, (0.5 + 1.0) / 2.
  EXPECT_NEAR(out[1].Values[0][2], 0.75, 1e-12);
  EXPECT_EQ(out[1].Name, "ATR");
  EXPECT_EQ(out[1].Color, 0xFFFFu);

  // A flat series: the watershed is the hold line after the warm-up, no
  // cross and no arrow.
  const TDayList flat = BarsFromCloses(std::vector<int32_t>(150, 12340));
  // The list still holds the two ATR records, so the size of 6 also shows that the old content is
  // replaced.
  CalculateNXFJ(flat, out);
  ASSERT_EQ(out.size(), 6u);
  for (size_t i = 0; i < flat.size(); ++i) {
    // The outer forecast's window holds the inner one's first point (0)
    // for its first ten bars.
    if (i >= 10) {
      EXPECT_NEAR(out[1].Values[0][i], out[0].Values[0][i], 1e-9) << i;
    }
    EXPECT_EQ(out[5].Condition[i], 0) << i;
  }
  EXPECT_NEAR(out[0].Values[0][149], 12.34, 1e-9);
  const char* names[] = {"持股", "分水岭", "参考线", "", "", ""};
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(out[k].Name, names[k]);
    // The last three outputs are nameless and hidden, which keeps them out of the data titles
    // tested further down.
    EXPECT_EQ(out[k].Hidden, k >= 3);
  }
  EXPECT_EQ(out[3].Style, 1);
  EXPECT_EQ(out[4].Style, 0);
  EXPECT_EQ(out[5].Kind, TGsKind::kBuyArrow);

  // A wave: the 5-bar average crosses the 20-bar one every period, so the
  // second cross inside 60 bars sets an arrow.
  std::vector<int32_t> closes;
  // One wave takes 30 bars, so a span of 60 bars holds two of them and 200 bars more than six.
  for (int i = 0; i < 200; ++i) closes.push_back(10000 + static_cast<int32_t>(1500 * std::sin(i * 2 * M_PI / 30)));
  CalculateNXFJ(BarsFromCloses(closes), out);
  EXPECT_GT(std::count(out[5].Condition.begin(), out[5].Condition.end(), 1.0), 0);
  // Without bars the six outputs of the previous call must go, not stay behind.
  CalculateNXFJ(TDayList{}, out);
  EXPECT_TRUE(out.empty());
}

struct Chart {
  Chart(const TDayList* bars, std::string_view cls, int id) : host(480, 260, true) {
    // Registration has to come before the pane is created, because a class without a maker would
    // give the candle pane instead.
    RegisterPaneDrawItems();
    RegisterFormulaPanes();
    SetStableFontMetrics(true);
    host.source_.Data.Bars = bars;
    host.source_.Data.StockCode = "600000";
    // An empty class name selects creation by id; otherwise the id is ignored.
    pane = cls.empty() ? CreateStockCalculate(host, id) : CreateStockCalculateByClass(host, cls);
    host.pane_ = pane.get();
  }
  void Paint() {
    // Drops earlier calls, so the recorder holds those of this paint alone.
    host.Recorder()->Clear();
    // The value range must be ready for the displayed bars before painting, since y positions
    // depend on it.
    host.LayoutObject().EnsureRange(host, pane->DisplayedBars());
    pane->Paint();
  }
  // Declared before the pane, so the pane, which was built with a reference to the host, is
  // destroyed first.
  TestHost host;
  std::unique_ptr<TStockCalculate> pane;
};

// A pane whose outputs the test sets.
RDataRecords_GS g_outputs;
class TestFormulaPane : public TStockCalculate_GS {
 public:
  using TStockCalculate_GS::TStockCalculate_GS;
  void Calculate() override {
    TStockCalculate_GS::Calculate();
    // Runs after the base calculation, which would otherwise overwrite the test's records. Their
    // arrays need one entry for each bar.
    if (HasBars()) Outputs() = g_outputs;
  }
  std::string GetTitle() override { return "test"; }
};

TEST(FormulaPanes, TitlesAndDataTitles) {
  const TDayList bars = BarsFromCloses(std::vector<int32_t>(40, 12340));
  Chart nx(&bars, "", 79);
  Chart atr(&bars, "", 90);
  EXPECT_EQ(nx.pane->GetTitle(), "600000 牛熊分界 ");
  EXPECT_EQ(atr.pane->GetTitle(), "600000 ATR曲线(14) ");
  EXPECT_EQ(nx.pane->ValueFormat(), "%.2f");
  TDataTitles titles;
  nx.pane->GetDataTitles(39, titles);
  ASSERT_EQ(titles.size(), 4u);  // the date and the three shown outputs
  // The helper's dates simply count up from 20240101, so the 40th bar has a number that is no
  // calendar date.
  EXPECT_EQ(titles[0].Text, "20240140  ");
  // Each output's title ends in a blank, so the next one never runs into it.
  EXPECT_EQ(titles[1].Text, "持股 12.34 ");
  EXPECT_EQ(titles[1].Color, 0xFFu);
  EXPECT_TRUE(titles[2].Text.starts_with("分水岭 ")) << titles[2].Text;
  EXPECT_EQ(titles[2].Text.back(), ' ') << titles[2].Text;
  // substr counts bytes: three characters of 3 bytes each in UTF-8, the blank and the two digits
  // make 12.
  EXPECT_EQ(titles[3].Text.substr(0, 12), "参考线 12");
  EXPECT_EQ(titles[3].Text.back(), ' ');
  const TDayList none;
  Chart empty(&none, "", 79);
  // The titles still hold four entries from the call above, so an empty result shows that they
  // were cleared.
  empty.pane->GetDataTitles(0, titles);
  EXPECT_TRUE(titles.empty());
  // Painting without bars has no expected output; it just has to get through.
  empty.Paint();
}

TEST(FormulaPanes, SticksTextAndArrows) {
  RegisterPaneClass("TestFormulaPane", [](TPaneHost& chart, int) { return std::make_unique<TestFormulaPane>(chart); });
  const TDayList bars = BarsFromCloses(std::vector<int32_t>(30, 10000));
  struct Row {
    int32_t width;
    int32_t style;
    double low, high;
    DrawCall::Op op;
    bool vertical;  // a line with equal x
  };
  // The default 100 visible bars give a pitch of about 4 pixels.
  const Row rows[] = {
      {2, 0, 10, 12, DrawCall::Op::kLine, true},        // under one pixel each side
      {9, 0, 10, 12, DrawCall::Op::kRectangle, false},  // filled
      {9, 1, 10, 12, DrawCall::Op::kRectangle, false},  // outline
      {9, 0, 11, 11, DrawCall::Op::kLine, false},       // both ends on one y
  };
  RDataRecord_GS range;  // a line that keeps the range at 9..13
  range.Values[0].assign(30, 9);
  range.Values[0][0] = 13;
  range.Color = 0x010101;
  for (const Row& r : rows) {
    RDataRecord_GS stick;
    stick.Kind = TGsKind::kStick;
    stick.Color = 0x123456;
    stick.Width = r.width;
    stick.Style = r.style;
    stick.Condition.assign(30, 0.0);
    // One bar meets the condition, so exactly one stick may be drawn among the 30.
    stick.Condition[10] = 1;
    stick.Values[0].assign(30, r.low);
    stick.Values[1].assign(30, r.high);
    g_outputs = {stick, range};
    Chart c(&bars, "TestFormulaPane", 0);
    c.Paint();
    std::vector<const DrawCall*> calls;
    for (const DrawCall& d : c.host.Recorder()->Calls()) {
      // The pen colour separates the stick from the range line, which has a colour of its own, and
      // from the rest of the pane.
      if (d.pen.color == 0x123456 && (d.op == DrawCall::Op::kLine || d.op == DrawCall::Op::kRectangle)) {
        calls.push_back(&d);
      }
    }
    ASSERT_EQ(calls.size(), 1u) << r.width << "/" << r.style;
    EXPECT_EQ(calls[0]->op, r.op) << r.width;
    const int x = c.pane->BarCenterX(10 - c.pane->FirstIndex());
    if (r.op == DrawCall::Op::kLine) {
      // A thin stick becomes a vertical line at the bar's centre. A stick whose low and high are
      // both 11 has no height and becomes a horizontal one.
      const bool vertical = calls[0]->points[0].x == calls[0]->points[1].x;
      EXPECT_EQ(vertical, r.vertical);
      if (r.vertical) {
        EXPECT_EQ(calls[0]->points[0].x, x);
      }
    } else {
      // Style 1 leaves the brush clear for an outline, and style 0 must not.
      EXPECT_EQ(calls[0]->brush.style == BrushStyle::kClear, r.style == 1);
      // Left and right adding up to twice the centre means the stick is centred, without the
      // rounding a division would bring.
      EXPECT_EQ(calls[0]->rect.left + calls[0]->rect.right, 2 * x);
    }
  }

  // Text marks: 宋体 10, centred, clipped to the pane; a sell arrow draws
  // over its value.
  RDataRecord_GS text;
  text.Kind = TGsKind::kText;
  text.Text = "B";
  text.Color = 0x00AA00;
  text.Condition.assign(30, 0.0);
  text.Condition[5] = 1;
  text.Values[0].assign(30, 10);
  // The copy keeps the condition and values, so the arrow falls on the same bar and value as the
  // text.
  RDataRecord_GS arrow = text;
  arrow.Kind = TGsKind::kSellArrow;
  arrow.Color = 0x0000AA;
  arrow.Text.clear();
  g_outputs = {text, arrow, range};
  Chart c(&bars, "TestFormulaPane", 0);
  c.Paint();
  int texts = 0, arrow_calls = 0;
  for (const DrawCall& d : c.host.Recorder()->Calls()) {
    if (d.op == DrawCall::Op::kTextRect && d.text == "B") {
      ++texts;
      EXPECT_EQ(d.rect, c.pane->PaneRect());
      EXPECT_EQ(d.font.name, "宋体");
      EXPECT_EQ(d.font.Size(), 10);
      EXPECT_EQ(d.font.color, 0x00AA00u);
    }
    // An arrow may take several calls and use pen or brush, so the test asks merely that its
    // colour appears.
    if (d.pen.color == 0x0000AA || d.brush.color == 0x0000AA) ++arrow_calls;
  }
  EXPECT_EQ(texts, 1);
  EXPECT_GT(arrow_calls, 0);
  // An empty maker removes the class again, so the global registry does not keep it after this
  // test.
  RegisterPaneClass("TestFormulaPane", {});
}

}  // namespace
}  // namespace qa
