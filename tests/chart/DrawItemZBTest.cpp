/*
 * Checks the drawing items that belong to a chart pane, such as ex-rights marks, annotations and
 * signal pictures, and the caption and padding functions beside them. The fixture puts a chart on
 * a form; a test gives it bars and usually a stock code, repaints where positions matter, and then
 * queries the items through Items(). Data from outside the chart comes from callbacks in a global
 * service table. A test that needs them installs them before loading the chart and empties the
 * table at its end.
 */
#include "chart/DrawItemZB.h"

#include <gtest/gtest.h>

#include <string>

#include "chart/StockImage.h"
#include "chart/StockImageProperty.h"
#include "platform/Text.h"
#include "platform/gfx/Fonts.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Screen.h"
#include "tests/chart/ChartTestBars.h"

namespace qa {
namespace {

using testing_bars::MakeBars;

// Installs chart services for one test and puts the empty ones back.
class ScopedServices {
 public:
  explicit ScopedServices(TChartServices s) { SetChartServices(std::move(s)); }
  // Clearing in the destructor also covers a test that leaves early through a failed ASSERT.
  ~ScopedServices() { SetChartServices({}); }
};

class DrawItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form_ = &screen_.CreateForm<TForm>();
    form_->SetBounds(0, 0, 700, 500);
    form_->Show();
    chart_ = &form_->Add<TStockImage>();
    // 20 columns of 15 pixels: bodies 10 pixels wide.
    chart_->SetBounds(0, 0, 400, 300);
  }
  TPaneDrawItems& Items() { return *DrawItemsOf(*chart_->Pane()); }

  // Declared before the screen, so the fixed font metrics are in force when the screen is built
  // and outlast it on teardown.
  ScopedStableFontMetrics stable_;
  TScreen screen_{1000, 800};
  // The form and chart pointers do not own anything; the objects are created through the screen
  // and the form.
  TForm* form_ = nullptr;
  TStockImage* chart_ = nullptr;
};

TEST_F(DrawItemTest, ExRightsNeedsAGapOfMoreThanATenthOfAPercentTimesTwo) {
  // The gap lies between a bar's own previous close and the close of the bar before it. Bar 1 has
  // 10.00 against 10.01, about 0.1 percent, and gets no mark; bar 2 has 9.89 against 9.99, about 1
  // percent, and gets one.
  TDayList bars = MakeBars({{20240102, 10000, 10000, 10010, 10000, 10010, 1},
                            {20240103, 10000, 10000, 10000, 9990, 9990, 1},   // 10.00 after 10.01
                            {20240104, 9890, 9890, 9900, 9890, 9900, 1}});   // 9.89 after 9.99
  chart_->SetStockCode("600000");
  chart_->SetBars(&bars);
  TDrawItem_FQBZ& marks = Items().ExRightsMarks;
  EXPECT_TRUE(marks.IsActive());
  // Bar 0 has no bar before it to compare with, and index 3 below is past the end; both must
  // answer false.
  EXPECT_FALSE(marks.HasExRights(0));
  EXPECT_FALSE(marks.HasExRights(1));
  EXPECT_TRUE(marks.HasExRights(2));
  EXPECT_FALSE(marks.HasExRights(3));
  chart_->SetStockCode("HK00700");
  EXPECT_FALSE(marks.IsActive());
}

TEST_F(DrawItemTest, MarkAndArrowSizesFollowTheBodyWidth) {
  TDayList bars = testing_bars::RandomWalk(40);
  chart_->SetBars(&bars);
  chart_->SetVisibleCount(20);
  chart_->Redraw();
  TStockCalculate& pane = *chart_->Pane();
  // The sizes below hold for a body of 10 pixels, so a changed layout stops the test here.
  ASSERT_EQ(pane.BarBodyRight(0) - pane.BarBodyLeft(0), 10);
  EXPECT_EQ(MarkSize(pane), 6);
  EXPECT_EQ(Items().ArrowMarks.ArrowSize(), 6);
  EXPECT_EQ(Items().SquareCircleMarks.HalfSize(), 3);
  EXPECT_EQ(Items().SquareCircleMarks.Size(), 4);  // Round(3.6)
  RDataRecord_ZBCS p = chart_->IndicatorParams();
  p.LineBold = true;
  chart_->SetIndicatorParams(p);
  EXPECT_EQ(Items().ArrowMarks.ArrowSize(), 8);
  // An override replaces the size derived from the body width, even when it is wider than the
  // body.
  pane.SetMarkSizeOverride(30);
  EXPECT_EQ(MarkSize(pane), 30);
}

TEST_F(DrawItemTest, CustomPeriodHintCountsTheDaysOfTheLastGroup) {
  TDayList bars = testing_bars::RandomWalk(23);
  chart_->SetBars(&bars);
  chart_->SetCustomDays(5);
  TDrawItem_ZDYZQTS& hint = Items().CustomPeriodHint;
  // 23 bars in groups of 5 make four full groups and 3 bars over.
  EXPECT_EQ(hint.Remainder, 3);
  EXPECT_EQ(hint.Space(), 125);
  int n = 0;
  ASSERT_TRUE(hint.LastGroupSize(n));
  EXPECT_EQ(n, 3);
  TDayList twenty = testing_bars::RandomWalk(20);
  chart_->SetBars(&twenty);
  // 20 bars divide evenly by 5: the remainder and the space drop to 0, but the last group still
  // counts its full 5 days, not 0.
  EXPECT_EQ(hint.Remainder, 0);
  EXPECT_EQ(hint.Space(), 0);
  ASSERT_TRUE(hint.LastGroupSize(n));
  EXPECT_EQ(n, 5);
}

TEST_F(DrawItemTest, TwoAnnotationsOnOneDateStackAndShareTheHint) {
  TChartServices s;
  s.LoadBarAnnotations = [](std::string_view, TBarAnnotations& out) {
    // The first text holds a literal backslash-r backslash-n, which the hint below must show as a
    // real line break.
    out = {{20240103, 1, "业绩", 0x0000FF, "First", "one\\r\\ntwo"}, {20240103, 2, "分红", 0x00FF00, "Second", "three"}};
  };
  ScopedServices services(std::move(s));
  TDayList bars = MakeBars({{20240102, 10000, 10000, 10100, 9900, 10000, 1},
                            {20240103, 10000, 10000, 10100, 9900, 10050, 1}});
  chart_->SetStockCode("600000");
  chart_->SetBars(&bars);
  chart_->Redraw();
  TDrawItem_KXBZ& notes = Items().BarAnnotations;
  ASSERT_TRUE(notes.IsActive());
  TStockCalculate& pane = *chart_->Pane();
  // BarCenterX counts from the first visible bar, so the list index is reduced by FirstIndex.
  const int x = pane.BarCenterX(1 - pane.FirstIndex());
  EXPECT_EQ(notes.Hint(x, pane.PaneRect().bottom - 30), "");
  // Near the pane bottom the hint joins both titles on one line with two blanks, then gives the
  // texts in record order. At 30 pixels up the same column has no hint.
  EXPECT_EQ(notes.Hint(x, pane.PaneRect().bottom - 5), "First  Second\r\none\r\ntwo\r\nthree");
  EXPECT_EQ(chart_->Tag(), kHintKindBarAnnotation);
  EXPECT_EQ(notes.Hint(pane.BarCenterX(0 - pane.FirstIndex()), pane.PaneRect().bottom - 5), "");
  // The badge: the box in the first record's colour above the pane bottom.
  bool red = false;
  // Colours keep red in the low byte, so 0x0000FF is red. One such pixel in the bar's centre
  // column within 20 pixels of the bottom is enough.
  for (int y = pane.PaneRect().bottom - 20; y < pane.PaneRect().bottom && !red; ++y) {
    red = chart_->Bitmap().Pixel(x, y) == 0x0000FFu;
  }
  EXPECT_TRUE(red);
}

TEST_F(DrawItemTest, ADywqPictureThatDoesNotFitBelowGoesAbove) {
  // Static, so that the lambda without captures can return its address and the picture outlives
  // the paints.
  static TBitmap picture(12, 12, 0x00FFFF);
  TChartServices s;
  s.SignalPicture = [](int) { return &picture; };
  s.FindDywqSignal = [](int kind, uint8_t, int32_t, std::string_view, RDataRecord_DYWQ_ZB& out) {
    // Only kind 114 finds a signal, so the mark looked up below can come from no other kind.
    if (kind != 114) return false;
    out.ReportDate = 20240103;
    out.DateDays = 3;
    out.SignalSign = 1;
    return true;
  };
  ScopedServices services(std::move(s));
  // The last bar holds the lowest low: no room under it.
  TDayList bars = MakeBars({{20240102, 10000, 10000, 10100, 9900, 10000, 1},
                            {20240103, 10000, 10000, 10050, 9500, 9600, 1}});
  chart_->SetStockCode("600000");
  chart_->SetBars(&bars);
  chart_->Redraw();
  TDrawItem_DYWQ_ZB_NEW& item = Items().ItemOfKind(114);
  ASSERT_TRUE(item.IsActive());
  int index = 0;
  ASSERT_TRUE(item.FindBar(index));
  EXPECT_EQ(index, 1);
  // The paint placed it above the high, 5 pixels off.
  TPlacedMark mark;
  ASSERT_TRUE(Items().SignalMarks.FindMark(1, &item, mark));
  EXPECT_EQ(mark.Bottom, chart_->Pane()->ValueToY(10050) - 5);
  // The mark is as high as the 12 pixel picture, so it was not scaled to fit.
  EXPECT_EQ(mark.Bottom - mark.Top, 12);
  EXPECT_TRUE(Items().SignalMarks.HitAt(1, mark.Top + 3, &item));
  EXPECT_FALSE(Items().SignalMarks.HitAt(1, mark.Bottom + 3, &item));
  // Kinds 7 and 114 share one item.
  EXPECT_EQ(&Items().ItemOfKind(7), &item);
}

// The side of a point against a bar: above (255) the y of its low, below
// (1) from there down; a bar whose low is 0 is judged by its high. Beyond
// the rule: a bar without low and high, or no bar, has no side (false). A
// placed mark hits only with a value (a mark of value 0 is a picture only).
TEST_F(DrawItemTest, MarkSideFollowsTheLowAndOnlyValuedMarksHit) {
  TDayList bars = MakeBars({{20240102, 10000, 10000, 10100, 9900, 10000, 1},
                            {20240103, 10000, 10000, 10200, 0, 10100, 1},
                            {20240104, 0, 0, 0, 0, 0, 1}});
  chart_->SetStockCode("600000");
  chart_->SetBars(&bars);
  chart_->Redraw();
  TStockCalculate& pane = *chart_->Pane();
  TDrawItem_TXXH& marks = Items().SignalMarks;
  struct Case {
    int bar;
    int32_t price;  // the y of this price, then one pixel off
    bool known;
  } cases[] = {{0, 9900, true}, {1, 10200, true}, {2, 0, false}, {7, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bar);
    uint8_t side = 0;
    // A bar without a side has no price to derive a y from, so a fixed 10 is passed.
    const int y = c.known ? pane.ValueToY(c.price) : 10;
    ASSERT_EQ(marks.Side(c.bar, y - 1, side), c.known);
    if (!c.known) continue;
    EXPECT_EQ(side, kMarkAbove);
    ASSERT_TRUE(marks.Side(c.bar, y, side));
    EXPECT_EQ(side, kMarkBelow);
  }
  // The address of this int serves merely as the identity by which HitAt finds the item's marks.
  const int item = 0;
  marks.Add(0, TRect{0, 50, 10, 60}, &item, 0, nullptr);
  EXPECT_FALSE(marks.HitAt(0, 55, &item));
  marks.Add(0, TRect{0, 70, 10, 80}, &item, 7, nullptr);
  EXPECT_TRUE(marks.HitAt(0, 75, &item));
  // The second mark does not make the first one hit, although both belong to the same bar and
  // item.
  EXPECT_FALSE(marks.HitAt(0, 55, &item));
}

TEST(CalcStateTextTest, CaptionsFollowTheStateWhileConnected) {
  bool connected = false;
  TChartServices s;
  // Captured by reference, so the test can switch the connection on later without installing the
  // services again.
  s.QuoteConnected = [&] { return connected; };
  s.RealtimeDate = [] { return 20240105; };
  SetChartServices(s);
  RCalcStateText text;
  CalcStateText({20240105, 3}, text);
  EXPECT_EQ(text.Text, "");
  EXPECT_EQ(text.Date, 0);
  connected = true;
  const struct {
    uint8_t state;
    const char* caption;
  } cases[] = {{2, "实时数据"}, {4, "实时数据"}, {3, "中午数据"}, {5, "收盘数据"}};
  for (const auto& c : cases) {
    // Cleared for each case, so a caption left over from the one before cannot pass.
    ClearCalcStateText(text);
    CalcStateText({20240104, c.state}, text);
    EXPECT_EQ(text.Text, c.caption);
    EXPECT_EQ(text.Date, 20240104);
  }
  CalcStateText({20240105, 7}, text);  // unknown state: the text stays
  EXPECT_EQ(text.Text, "收盘数据");
  EXPECT_EQ(text.Date, 20240105);
  // Needs both the close state 5 and the realtime date, here 20240105; the same state a day
  // earlier is false.
  EXPECT_TRUE(IsTodayCloseState({20240105, 5}));
  EXPECT_FALSE(IsTodayCloseState({20240104, 5}));
  // The installed callback refers to the local flag, so it must be removed before the function
  // returns.
  SetChartServices({});
}

TEST(DrawItemTextTest, PadRightCountsGbkBytes) {
  // The Chinese character takes 2 bytes in GBK and the colon 1, so two blanks fill up to 5. Text
  // already too long, as below, is not cut.
  EXPECT_EQ(PadRight("开:", 5), "开:  ");
  EXPECT_EQ(PadRight("abcdef", 3), "abcdef");
  EXPECT_EQ(GbkByteWidth(PadRight("MA5 10.00", 14)), 14u);
  std::string advice;
  LevelAdviceText(15, 4, advice);
  EXPECT_NE(advice.find("风险级别为5级，支持度为4星度"), std::string::npos);
  LevelAdviceText(7, 3, advice);
  EXPECT_NE(advice.find("上涨级别为7级"), std::string::npos);
  LevelAdviceText(0, 0, advice);
  // rfind with position 0 tests whether the text starts with this phrase.
  EXPECT_EQ(advice.rfind("您所查阅的股票", 0), 0u);
}

}  // namespace
}  // namespace qa
