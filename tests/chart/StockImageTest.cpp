/*
 * Drives a stock chart control through its public calls and simulated mouse input, then checks its
 * state and its pixels. The fixture builds 300 day bars and hands them to one chart on a form, and
 * each test starts from that setup. Three pictures are compared: the chart's bitmap with the bars
 * and lines, the shown picture that adds the titles of the cursor bar, and the rendered form that
 * adds the crosshair. Bars are addressed by data index or by visible column, and the two differ by
 * the chart's first index.
 */
#include "chart/StockImage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chart/StockCalculate.h"
#include "chart/StockCalculateKLineBase.h"
#include "chart/StockImageProperty.h"
#include "core/StockType.h"
#include "platform/Loop.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Fonts.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Screen.h"

namespace qa {
namespace {

constexpr TColor kBack = 0x000000;
constexpr TColor kUp = 0x0000FF;    // red
constexpr TColor kDown = 0x00FF00;  // green
constexpr TColor kCursorLine = 0xFFFF00;

// `n` day bars on consecutive weekdays from 2023-01-02 (a Monday). Bars
// alternate between rising and falling bodies with wicks of their own.
TDayList WeekdayBars(int n) {
  TDayList bars;
  // The date and the weekday number are advanced together, so they must agree at the start. Sunday
  // is 0 and Saturday is 6.
  int32_t y = 2023, m = 1, d = 2, weekday = 1;  // Monday
  auto days_in = [](int32_t yy, int32_t mm) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Dividing by 4 is enough of a leap year rule up to 2099. The 300 bars of the fixture end on
    // 2024-02-23.
    return mm == 2 && yy % 4 == 0 ? 29 : kDays[mm - 1];
  };
  int32_t close = 10000;
  for (int i = 0; i < n; ++i) {
    auto bar = std::make_unique<RDataRecord_STK_DAY>();
    bar->code = 600000;
    // Dates are yyyymmdd numbers, such as 20230102 for the first bar, so comparing them as
    // integers compares them in time.
    bar->key_date = bar->date = y * 10000 + m * 100 + d;
    const int32_t prev = close;
    const bool rising = i % 2 == 0;
    // The open lies at most 30 from the previous close, and the body is at least 120 high, which
    // leaves room for the pixel probes. Bar 0 opens at 9970 and closes at 10120; bar 1 opens at
    // 10100 and closes at 9950.
    const int32_t open = prev + (i % 7) * 10 - 30;
    close = rising ? open + 150 + (i % 5) * 20 : open - 120 - (i % 3) * 30;
    bar->base.prev_close = prev;
    bar->base.open = open;
    bar->base.close = close;
    // The wicks reach 40 to 70 above the body and 30 to 80 below it. The different cycle lengths
    // keep the two from changing in step.
    bar->base.high = std::max(open, close) + 40 + (i % 4) * 10;
    bar->base.low = std::min(open, close) - 30 - (i % 6) * 10;
    bar->base.volume = 100000 + i * 1000;
    bar->base.amount = bar->base.volume * 10;
    bars.push_back(std::move(bar));
    // Next weekday.
    do {
      // From a Friday the loop runs three times, through 6 and 0 to 1, and the date moves on with
      // each pass.
      weekday = (weekday + 1) % 7;
      if (++d > days_in(y, m)) {
        d = 1;
        if (++m > 12) {
          m = 1;
          ++y;
        }
      }
    } while (weekday == 0 || weekday == 6);
  }
  return bars;
}

// A window that records the chart's messages.
class OwnerWindow : public TCustomControl {
 public:
  std::vector<Message> received;

 protected:
  int64_t WndProc(Message& m) override {
    // Only the window, the message number and the two parameters are kept. The last field is
    // stored as null, so a record holds no pointer that might end with the message.
    received.push_back(Message{m.window, m.msg, m.wparam, m.lparam, nullptr});
    return 0;
  }
};

// Each test gets a new screen, form, owner window and chart. The form holds the controls, so the
// raw pointers here are borrowed and must not be deleted. Tests change a field of params_ and pass
// the whole record to the chart again.
class StockImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form_ = &screen_.CreateForm<TForm>();
    form_->SetBounds(0, 0, 900, 600);
    form_->Show();
    owner_ = &form_->Add<OwnerWindow>();
    // One pixel in the form's corner keeps this window clear of the chart, which starts at (20,
    // 10) and would otherwise share mouse positions with it.
    owner_->SetBounds(0, 0, 1, 1);
    chart_ = &form_->Add<TStockImage>(owner_);
    // The tests rely on this size: their scans stop at x 800 and y 500, and the frame test probes
    // column 799.
    chart_->SetBounds(20, 10, 800, 500);
    params_ = chart_->IndicatorParams();
    params_.ImageBackColor = kBack;
    params_.TableLineColor = kBack;  // no visible grid, so probes see only bars
    params_.TitleColor = 0xC0C0C0;
    params_.DataColor = 0xFFFFFF;
    params_.UpKline = kUp;
    params_.DownKline = kDown;
    params_.CurrentLineColor = kCursorLine;
    chart_->SetIndicatorParams(params_);
    bars_ = WeekdayBars(300);
    chart_->SetStockCode("600000");
    // The chart is given the list's address, so the list is a member that outlives this method.
    chart_->SetBars(&bars_);
  }

  TStockCalculate& Pane() { return *chart_->Pane(); }
  TColor BitmapAt(int x, int y) { return chart_->Bitmap().Pixel(x, y); }
  const RDataRecord_STK_DAY& Bar(int i) { return *bars_[i]; }
  // The form as it shows now, in the chart's coordinates.
  TColor ShownAt(const TBitmap& form_picture, int x, int y) {
    // Form pixels are offset by the chart's position: chart point (0, 0) is form point (20, 10).
    return form_picture.Pixel(chart_->Left() + x, chart_->Top() + y);
  }
  void MouseTo(int x, int y) {
    const TPoint p = chart_->ClientToScreen({x, y});
    screen_.MouseMove(p.x, p.y);
  }

  // Members are built in the order they are declared, so the stable font metrics are in force
  // before the screen and its controls exist.
  ScopedStableFontMetrics stable_;
  MessageLoop loop_;
  TScreen screen_{1200, 800};
  TForm* form_ = nullptr;
  OwnerWindow* owner_ = nullptr;
  TStockImage* chart_ = nullptr;
  RDataRecord_ZBCS params_;
  TDayList bars_;
};

TEST_F(StockImageTest, NewChartShowsTheCandlePaneWithDefaultBlocks) {
  // This chart has no parent, owner window or bars, so the values below are its own defaults and
  // not the fixture's.
  TStockImage fresh;
  ASSERT_NE(fresh.Pane(), nullptr);
  EXPECT_TRUE(fresh.IsCandlePane());
  EXPECT_EQ(fresh.PaneType(), 0);
  EXPECT_EQ(fresh.IndicatorParams().UpKline, 255u);
  EXPECT_EQ(fresh.IndicatorParams().KdjDays, 10);
  EXPECT_EQ(fresh.IndicatorParams().RsiLines.Days[1], 9);
  EXPECT_EQ(fresh.Pane()->IndicatorParams(), fresh.IndicatorParams());
  EXPECT_EQ(fresh.SignalParams().QaRsiDays[4], 8);
  EXPECT_DOUBLE_EQ(fresh.SignalParams().DownLimit, 0.1045);
  EXPECT_EQ(fresh.VisibleCount(), 100);
  fresh.Redraw();  // no bars: an empty pane, no crash
}

// Steps of 7 switch between even and odd indexes, so the sample of 15 bars holds 8 rising and 7
// falling ones.
TEST_F(StockImageTest, CandlesUseTheBlockColoursAndWicksSitAtTheirPrices) {
  // The newest 100 bars are visible.
  ASSERT_EQ(chart_->FirstIndex(), 200);
  ASSERT_EQ(chart_->LayoutObject().EndIndex(), 300);
  const TChartScale& s = Pane().ChartScale();
  int rising = 0;
  int falling = 0;
  for (int i = 200; i < 300; i += 7) {
    const RDataRecord_STK_DAY& b = Bar(i);
    // The scale works in visible columns, not data indexes: bar 207 is column 7 when the first bar
    // is 200.
    const int c = i - chart_->FirstIndex();
    const int x1 = s.BodyLeft(c);
    const int x2 = s.BodyRight(c);
    const int xc = s.CenterX(c);
    const bool up = b.base.close >= b.base.open;
    const TColor colour = up ? kUp : kDown;
    const int top = s.ValueToY(std::max(b.base.open, b.base.close));
    const int bottom = s.ValueToY(std::min(b.base.open, b.base.close));
    // Y grows downwards. The body must be more than 2 pixels high so that its middle row misses
    // the top and bottom outline; otherwise the hollow probe would hit the border.
    ASSERT_GT(bottom - top, 2) << i;
    const int mid = (top + bottom) / 2;
    if (up) {
      ++rising;
      EXPECT_EQ(BitmapAt(x1, mid), colour) << i;          // outline
      EXPECT_EQ(BitmapAt(x1 + 2, mid), kBack) << i;       // hollow body
    } else {
      ++falling;
      EXPECT_EQ(BitmapAt((x1 + x2) / 2, mid), colour) << i;  // filled body
    }
    const int y_high = s.ValueToY(b.base.high);
    const int y_low = s.ValueToY(b.base.low);
    // The wick covers the row of the high but stops one row short of the low, so the last coloured
    // row is y_low - 1.
    EXPECT_EQ(BitmapAt(xc, y_high), colour) << i;
    EXPECT_EQ(BitmapAt(xc, y_high - 1), kBack) << i;
    EXPECT_EQ(BitmapAt(xc, y_low - 1), colour) << i;
    EXPECT_EQ(BitmapAt(xc, y_low), kBack) << i;
  }
  EXPECT_GT(rising, 3);
  EXPECT_GT(falling, 3);
}

TEST_F(StockImageTest, MovingAverageLinesAreDrawnAndTitledWithTheCursorBar) {
  params_.MALines.Days[0] = 5;
  params_.MALines.Colors[0] = 0x00FFFF;
  params_.MALines.LineWidths[0] = 1;
  params_.MALines.Days[1] = 10;
  params_.MALines.Colors[1] = 0xFF00FF;
  params_.MALines.LineWidths[1] = 1;
  chart_->SetIndicatorParams(params_);
  const TChartScale& s = Pane().ChartScale();
  for (int i = 210; i < 298; i += 11) {
    int64_t sum = 0;
    for (int k = i - 4; k <= i; ++k) sum += Bar(k).base.close;
    const double ma5 = Pane().GetLineValue(i, 0);
    // Every close is a multiple of 10, so five of them divide by 5 without a remainder and the
    // rounding rule plays no part here.
    EXPECT_EQ(ma5, static_cast<double>(sum / 5)) << i;
    const int c = i - chart_->FirstIndex();
    // The line is probed at a column centre, at the y of that bar's own average. The low byte of a
    // colour is red, so 0x00FFFF is yellow.
    EXPECT_EQ(BitmapAt(s.CenterX(c), s.ValueToY(ma5)), 0x00FFFFu) << i;
  }

  // Titles: the cursor bar's data in the title strip, its averages in the
  // line-title strip, on the shown picture only.
  TDataTitles titles;
  Pane().GetDataTitles(250, titles);
  ASSERT_EQ(titles.size(), 1u);
  EXPECT_NE(titles[0].Text.find(std::to_string(Bar(250).key_date)), std::string::npos);
  EXPECT_NE(titles[0].Text.find("收:"), std::string::npos);
  Pane().GetLineTitles(250, titles);
  // The list still held the data title from the call before. Two entries, not three, show that the
  // call replaces the contents.
  ASSERT_EQ(titles.size(), 2u);
  EXPECT_EQ(titles[0].Text.substr(0, 4), "MA5 ");
  EXPECT_EQ(titles[1].Color, 0xFF00FFu);

  chart_->SetCrossMode(true);
  // The test connects mouse moves to the cursor itself. Passing the chart as the source marks the
  // move as its own, which matters for the horizontal line.
  chart_->SetOnMouseMove([this](TControl&, TShiftState, int x, int y) { chart_->MoveCursorToX(*chart_, x, y); });
  // A single row is compared, so it has to cut through the title's glyphs for different digits to
  // show up.
  const int title_y = Pane().TitleBottom() / 2 + 5;
  auto strip_differs = [&](int y) {
    const TBitmap& shown = chart_->ShownPicture();
    for (int x = Pane().TitleLeft() + 5; x < Pane().TitleRight(); ++x) {
      if (shown.Pixel(x, y) != BitmapAt(x, y)) return true;
    }
    return false;
  };
  {
    // Real glyphs, so different digits give different pixels.
    ScopedStableFontMetrics real_fonts(false);
    MouseTo(s.CenterX(30), 200);
    EXPECT_TRUE(strip_differs(title_y));
    // These are copies on purpose: ShownPicture returns the live picture, which the next mouse
    // move repaints.
    const TBitmap at_30 = chart_->ShownPicture();
    MouseTo(s.CenterX(60), 200);
    const TBitmap at_60 = chart_->ShownPicture();
    // Same bar as the first move but at another height: the title must depend on the column alone
    // and keep nothing from bar 60.
    MouseTo(s.CenterX(30), 220);
    const TBitmap back_at_30 = chart_->ShownPicture();
    bool changed = false;
    for (int x = 0; x < 800 && !changed; ++x) changed = at_30.Pixel(x, title_y) != at_60.Pixel(x, title_y);
    EXPECT_TRUE(changed);
    for (int x = 0; x < 800; x += 3) ASSERT_EQ(at_30.Pixel(x, title_y), back_at_30.Pixel(x, title_y)) << x;
  }
  MouseTo(s.CenterX(40), 200);
  const TBitmap& shown = chart_->ShownPicture();
  // The line-title strip (between the title strip and the pane) shows the
  // average colours.
  const TRect pane_rect = Pane().PaneRect();
  bool yellow = false;
  for (int y = pane_rect.top - 13; y < pane_rect.top && !yellow; ++y) {
    for (int x = 0; x < 800 && !yellow; ++x) yellow = shown.Pixel(x, y) == 0x00FFFFu;
  }
  EXPECT_TRUE(yellow);
}

TEST_F(StockImageTest, VisibleCountIsClampedAndPagingStopsAtBothEnds) {
  chart_->SetVisibleCount(5);
  EXPECT_EQ(chart_->VisibleCount(), 20);
  // Together with the call above this pins both limits: a count below 20 becomes 20 and one above
  // 10000 becomes 10000.
  chart_->SetVisibleCount(20000);
  EXPECT_EQ(chart_->VisibleCount(), 10000);
  chart_->SetVisibleCount(100);
  chart_->ShowLastBars();
  EXPECT_TRUE(chart_->AtLastBar());
  EXPECT_EQ(chart_->FirstIndex(), 200);
  // Ten pages are far more than the 200 hidden bars need, so the extra calls check that the range
  // stops at bar 0 without shrinking.
  for (int i = 0; i < 10; ++i) chart_->PageLeft();
  EXPECT_EQ(chart_->FirstIndex(), 0);
  EXPECT_EQ(chart_->LayoutObject().EndIndex(), 100);
  EXPECT_TRUE(chart_->AtFirstBar());
  chart_->MoveRight(30);
  EXPECT_EQ(chart_->FirstIndex(), 30);
  for (int i = 0; i < 10; ++i) chart_->PageRight();
  EXPECT_EQ(chart_->LayoutObject().EndIndex(), 300);
  EXPECT_EQ(chart_->FirstIndex(), 200);
  chart_->ShowFirstBars();
  EXPECT_EQ(chart_->FirstIndex(), 0);
  EXPECT_EQ(chart_->DataIndexOfColumn(99), 99);
  // A column outside the view gives -1 instead of an index.
  EXPECT_EQ(chart_->DataIndexOfColumn(-1), -1);
}

// Without the crosshair a chart has no cursor: every redraw clears it.
TEST_F(StockImageTest, ZoomKeepsTheCursorBarInView) {
  chart_->SetCursorColumn(40);
  chart_->Redraw();
  EXPECT_FALSE(chart_->HasCursor());
  chart_->SetCrossMode(true);
  chart_->SetCursorColumn(40);
  const int cursor_bar = chart_->FirstIndex() + 40;
  ASSERT_TRUE(chart_->HasCursor());
  chart_->ZoomIn();
  // 66 is two thirds of 100 without the fraction. The cursor bar 240 moves to the middle column
  // 33, which makes 207 the first visible bar.
  EXPECT_EQ(chart_->VisibleCount(), 66);
  EXPECT_EQ(chart_->CursorColumn(), 33);
  EXPECT_EQ(chart_->FirstIndex() + chart_->CursorColumn(), cursor_bar);
  chart_->ZoomOut();
  // 82 is five quarters of 66, again without the fraction, so zooming in and out again does not
  // return to 100.
  EXPECT_EQ(chart_->VisibleCount(), 82);
  EXPECT_EQ(chart_->FirstIndex() + chart_->CursorColumn(), cursor_bar);
  EXPECT_EQ(chart_->LayoutObject().CursorDate(), Bar(cursor_bar).date);
  // Near the newest bar the data bound the scroll; the cursor stays on its
  // bar all the same.
  chart_->ShowLastBars();
  chart_->SetCursorColumn(chart_->LastColumn());
  chart_->ZoomIn();
  EXPECT_EQ(chart_->FirstIndex() + chart_->CursorColumn(), 299);
  EXPECT_TRUE(chart_->AtLastBar());
}

TEST_F(StockImageTest, DataChangedLimitsTheCountTo300AndCentresTheCursor) {
  chart_->SetCrossMode(true);
  chart_->SetVisibleCount(200);
  chart_->SetCursorColumn(10);
  // The data index is taken from the chart and not written as a number, because a new count may
  // move the first bar.
  const int cursor_bar = chart_->FirstIndex() + 10;
  chart_->SetVisibleCount(500);  // 300 bars: the range shows all of them
  ASSERT_EQ(chart_->VisibleCount(), 500);
  chart_->DataChanged(2);
  EXPECT_EQ(chart_->VisibleCount(), 300);
  EXPECT_EQ(chart_->FirstIndex() + chart_->CursorColumn(), cursor_bar);
}

TEST_F(StockImageTest, CursorKeepsItsDateAcrossPeriodChangesAndAStockChangeClearsIt) {
  chart_->SetCrossMode(true);
  chart_->SetCursorColumn(37);
  // This is bar 237, Wednesday 2023-11-29. It stays a day bar of the fixture's list when the chart
  // turns to weeks.
  const RDataRecord_STK_DAY& day = Bar(chart_->FirstIndex() + 37);
  chart_->SetPeriod(1);  // weeks
  ASSERT_TRUE(chart_->HasCursor());
  const TDayList& weeks = *chart_->PaneBars();
  const int w = chart_->FirstIndex() + chart_->CursorColumn();
  // The next checks read the week before, so w must not be 0. They ask for the first week bar
  // dated on or after the day.
  ASSERT_GT(w, 0);
  EXPECT_GE(weeks[w]->date, day.date);
  EXPECT_LT(weeks[w - 1]->date, day.date);
  EXPECT_EQ(chart_->LayoutObject().CursorDate(), weeks[w]->date);

  chart_->SetPeriod(1);  // the same period: nothing changes
  EXPECT_EQ(chart_->FirstIndex() + chart_->CursorColumn(), w);

  chart_->SetStockCode("600000");  // the same code keeps the cursor
  EXPECT_TRUE(chart_->HasCursor());
  chart_->SetStockCode("600001");
  EXPECT_FALSE(chart_->HasCursor());
}

TEST_F(StockImageTest, CrosshairFollowsTheMouseAndLeavesNoTrace) {
  chart_->SetCrossMode(true);
  std::vector<int32_t> reported;
  chart_->CursorBarReport().SetOnCursorBar(
      [&](TStockImage&, int32_t key_date, const RDataRecord_STK_DAY*) { reported.push_back(key_date); });
  chart_->SetOnMouseMove([this](TControl&, TShiftState, int x, int y) { chart_->MoveCursorToX(*chart_, x, y); });
  const TChartScale& s = Pane().ChartScale();
  const int y1 = Pane().PlotTop() + 100;
  // The mouse is one pixel right of the centre: the vertical line must snap to the bar's centre,
  // while the horizontal line keeps the mouse's y.
  MouseTo(s.CenterX(20) + 1, y1);
  const int x1 = s.CenterX(20);
  EXPECT_EQ(chart_->CrossX(), x1);
  EXPECT_EQ(chart_->CrossY(), y1);
  EXPECT_EQ(chart_->CursorColumn(), 20);
  ASSERT_FALSE(reported.empty());
  EXPECT_EQ(reported.back(), Bar(220).key_date);
  const TBitmap bitmap_before = chart_->Bitmap();

  TBitmap seen;
  RenderControl(*form_, seen);
  const TBitmap& shown = chart_->ShownPicture();
  for (int y = Pane().PlotTop(); y < Pane().PlotBottom(); y += 5) {
    if (y == y1) continue;  // both lines cross there
    // The lines are combined with the picture by XOR, the vertical one with the cursor line colour
    // and the horizontal one with white. On the black background the vertical line therefore shows
    // its plain colour.
    ASSERT_EQ(ShownAt(seen, x1, y), shown.Pixel(x1, y) ^ kCursorLine) << y;
  }
  for (int x = Pane().PlotLeft() + 1; x < Pane().PaneRect().right; x += 9) {
    if (x == x1) continue;
    ASSERT_EQ(ShownAt(seen, x, y1), shown.Pixel(x, y1) ^ kColorWhite) << x;
  }

  // Another position: the old lines are gone from what the form shows, and
  // neither picture ever held them.
  const int y2 = y1 + 60;
  MouseTo(s.CenterX(70), y2);
  EXPECT_EQ(chart_->CrossX(), s.CenterX(70));
  RenderControl(*form_, seen);
  for (int y = Pane().PlotTop(); y < Pane().PlotBottom(); ++y) {
    if (y == y2) continue;
    ASSERT_EQ(ShownAt(seen, x1, y), chart_->ShownPicture().Pixel(x1, y)) << y;
    ASSERT_EQ(chart_->ShownPicture().Pixel(x1, y), chart_->Bitmap().Pixel(x1, y)) << y;
  }
  for (int x = Pane().PlotLeft() + 1; x < Pane().PaneRect().right; ++x) {
    if (x == s.CenterX(70)) continue;
    ASSERT_EQ(ShownAt(seen, x, y1), chart_->Bitmap().Pixel(x, y1)) << x;
  }
  for (int y = 0; y < 500; y += 3) {
    for (int x = 0; x < 800; x += 3) ASSERT_EQ(chart_->Bitmap().Pixel(x, y), bitmap_before.Pixel(x, y));
  }

  // A redraw puts the crosshair back at the cursor bar; leaving the plot
  // hides it.
  chart_->Redraw();
  EXPECT_EQ(chart_->CrossX(), s.CenterX(70));
  // X 5 lies left of the plot, so the move counts as leaving it and clears the cursor as well as
  // the lines.
  MouseTo(5, y2);
  EXPECT_FALSE(chart_->CrosshairShown());
  EXPECT_FALSE(chart_->HasCursor());
}

TEST_F(StockImageTest, KeysPutTheHorizontalLineOnTheClose) {
  chart_->SetCrossMode(true);
  chart_->MoveCursorToColumn(*chart_, 42);
  EXPECT_EQ(chart_->CursorColumn(), 42);
  // The view starts at bar 200, so column 42 is bar 242. Without a mouse height, the line takes
  // its y from that bar's close.
  EXPECT_EQ(chart_->CrossY(), Pane().ValueToY(Bar(242).base.close));
  // Another chart's cursor: no horizontal line.
  TStockImage other;
  chart_->MoveCursorToColumn(other, 43);
  // -1 stands for no horizontal line; the vertical one still goes to the column's centre.
  EXPECT_EQ(chart_->CrossY(), -1);
  EXPECT_EQ(chart_->CrossX(), chart_->BarCenterX(43));
}

TEST_F(StockImageTest, ValueAndDaysLabels) {
  chart_->SetCrossMode(true);
  chart_->DaysLabel().SetEnabled(true);
  const int y = Pane().PlotTop() + 50;
  // Column 99 of 100 is the newest bar, and as the count includes that day itself, the days label
  // reads 1 and not 0.
  chart_->MoveCursorToX(*chart_, chart_->BarCenterX(99), y);
  TLabel* value = chart_->ValueLabel().Label().Label();
  ASSERT_NE(value, nullptr);
  EXPECT_TRUE(value->Visible());
  EXPECT_EQ(value->Caption(), Pane().FormatValue(Pane().YToValue(y)));
  // A point three characters before the end leaves exactly two digits after it, as in 123.45,
  // where it is at 3 of 6.
  EXPECT_EQ(value->Caption().find('.'), value->Caption().size() - 3);  // two decimals
  TLabel* days = chart_->DaysLabel().Label().Label();
  ASSERT_NE(days, nullptr);
  EXPECT_EQ(days->Caption(), " 距当日1天(含当日) ");
  chart_->SetCrossMode(false);
  // The label is hidden, not destroyed: the pointer taken earlier is still used here.
  EXPECT_FALSE(value->Visible());
  EXPECT_FALSE(chart_->HasCursor());
}

TEST_F(StockImageTest, CrossClicksArePostedToTheOwnerOnlyInCrossMode) {
  int clicks = 0;
  chart_->SetOnCrossClick([&](TStockImage&, int, int) { ++clicks; });
  TPoint p = chart_->ClientToScreen({300, 200});
  screen_.Click(p.x, p.y);
  // The click reaches the owner as a posted message, so the queue has to be run before checking.
  // Here it also shows that nothing was waiting.
  loop_.ProcessMessages();
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(owner_->received.empty());

  chart_->SetCrossMode(true);
  screen_.Click(p.x, p.y);
  loop_.ProcessMessages();
  EXPECT_EQ(clicks, 1);
  bool found = false;
  // The owner may receive other messages too, so the list is searched instead of expecting a
  // single entry. The parameters carry the click's chart coordinates.
  for (const Message& m : owner_->received) {
    if (m.msg == kMsgCrossClick) {
      found = true;
      EXPECT_EQ(m.wparam, 300);
      EXPECT_EQ(m.lparam, 200);
    }
  }
  EXPECT_TRUE(found);

  // The switch button's own click is tested with the chart's items.
}

TEST_F(StockImageTest, SuspendedRedrawsLeaveThePictureAlone) {
  const TBitmap before = chart_->Bitmap();
  // Suspending is not tied to one chart, so the matching End call must run before the test ends.
  BeginSuspendChartRedraws();
  params_.ImageBackColor = 0x404040;
  chart_->SetIndicatorParams(params_);
  EXPECT_EQ(chart_->Bitmap().Pixel(5, 5), before.Pixel(5, 5));
  EndSuspendChartRedraws();
  // The test asks for the redraw after the suspension ends. The new background then appears, so
  // parameters set in between were kept.
  chart_->RedrawIfVisible();
  EXPECT_EQ(chart_->Bitmap().Pixel(5, 5), 0x404040u);
}

TEST_F(StockImageTest, FramedChartsGetAFrameInTheGridLineColour) {
  params_.MinGridLineColor = 0x123456;
  chart_->SetIndicatorParams(params_);
  chart_->SetFramed(true);
  chart_->Redraw();
  // Columns 0 and 799 are the outermost of the 800 pixel chart, so the frame must lie on its very
  // edge.
  EXPECT_EQ(BitmapAt(0, 250), 0x123456u);
  EXPECT_EQ(BitmapAt(799, 250), 0x123456u);
}

TEST_F(StockImageTest, SharedLayoutFollowsTheOwnerOnly) {
  TStockImage& second = form_->Add<TStockImage>(owner_);
  second.SetBounds(20, 520, 800, 60);
  // Both charts now use one layout, which belongs to the first. A count set through the second is
  // ignored, while a zoom of the first shows in both.
  second.SetLayout(&chart_->LayoutObject());
  second.SetBars(&bars_);
  second.SetVisibleCount(40);  // not the owner: nothing changes
  EXPECT_EQ(chart_->VisibleCount(), 100);
  chart_->ZoomIn();
  EXPECT_EQ(second.VisibleCount(), 66);
  // A borrower goes before the owner.
  std::unique_ptr<TControl> gone = form_->RemoveControl(&second);
  // This destroys the second chart, and the reference to it must not be used afterwards. The zoom
  // below checks that the owner's layout still works, going from 66 to 82.
  gone.reset();
  chart_->ZoomOut();
  EXPECT_EQ(chart_->VisibleCount(), 82);
}

}  // namespace
}  // namespace qa
