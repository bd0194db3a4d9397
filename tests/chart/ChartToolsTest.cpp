// Drawing tools, the interval selection and the two clickable items of the
// chart control, probed on the picture the form shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "chart/ChartItems.h"
#include "tests/chart/ChartFormFixture.h"

namespace qa {
namespace {

using testing_chart::ChartFormTest;
using testing_chart::ProbePane;

// Adds the cross cursor to the chart form fixture. A chosen tool survives a click only under that
// cursor, so without it the tests that choose a tool would draw nothing, as
// AnotherScreenCursorCancelsTheTool shows.
class ChartToolsTest : public ChartFormTest {
 protected:
  void SetUp() override {
    ChartFormTest::SetUp();
    screen_.SetCursor(kCrCross);  // what the view shows while a tool is chosen
  }
  // Asks the chart each time instead of keeping a reference, so a test sees the pane the chart has
  // at that moment.
  TStockCalculate& Pane() { return *chart_->Pane(); }
};

// The lines stand at the eighths and thirds of the 100 pixels between the two points. Halves go to
// the even row: 12.5 % above row 200 is 187.5, drawn at 188, and 87.5 % is 112.5, drawn at 112.
// Column 500 lies away from the gesture at x 300, so the lines must reach beyond it.
TEST_F(ChartToolsTest, PercentLinesFallOnTheRoundedFractions) {
  chart_->SetDrawTool(kToolPercent);
  Drag(300, 200, 300, 100);  // one gesture; the lower point first
  ASSERT_EQ(chart_->Lines().size(), 1u);
  const TBitmap png = ShownPng();
  EXPECT_EQ(LineRows(png, 500, 60, 240),
            (std::vector<int>{100, 112, 125, 133, 138, 150, 162, 167, 175, 188, 200}));
}

TEST_F(ChartToolsTest, GoldenLinesOnlyInsideTheValueRange) {
  chart_->SetDrawTool(kToolGolden);
  const int y12 = Pane().ValueToY(12);
  Click(200, 300);  // first point: only the second one's value counts
  Click(400, y12);
  ASSERT_EQ(chart_->Lines().size(), 1u);
  // A row stands for one rounded value, so the expected lines start from the value read back at
  // y12 and not from 12 itself.
  const double v = Pane().YToValue(y12);
  EXPECT_NEAR(v, 12, 0.05);
  // The second point's own row is expected as well, as the line of factor 1.
  std::set<int> expected{y12};
  for (double r : {1.191, 1.382, 1.618}) expected.insert(Pane().ValueToY(v * r));
  EXPECT_NEAR(v * 1.191, 14.292, 0.05);
  EXPECT_NEAR(v * 1.382, 16.584, 0.05);
  EXPECT_NEAR(v * 1.618, 19.416, 0.05);
  const TBitmap png = ShownPng();
  const std::vector<int> rows = LineRows(png, 600, chart_->PlotTop(), chart_->PlotBottom());
  EXPECT_EQ(std::set<int>(rows.begin(), rows.end()), expected);  // 0.191..0.809 and 1.809 fall outside
}

// Two short clicks and one long drag must end in the same state: one line stored and the stage
// back at 1. Between the two clicks the stage is 2 and nothing is stored yet.
TEST_F(ChartToolsTest, ShortClicksWaitForASecondClickLongDragsFinishAtOnce) {
  struct Case {
    const char* name;
    bool two_clicks;
    int dx;
  };
  for (const Case& c : {Case{"two clicks 30 px apart", true, 30}, Case{"one 120 px drag", false, 120}}) {
    SCOPED_TRACE(c.name);
    // Clearing removes the line of the case before, which would spoil the count of one. It also
    // leaves no tool chosen, so the line tool has to be picked after it.
    chart_->SetDrawTool(kToolClearAll);
    chart_->SetDrawTool(kToolLine);
    if (c.two_clicks) {
      Click(300, 250);
      EXPECT_EQ(chart_->Stage(), 2);
      EXPECT_TRUE(chart_->Lines().empty());
      Move(320, 260);  // the rubber line follows
      Click(300 + c.dx, 250);
    } else {
      Drag(300, 250, 300 + c.dx, 250);
    }
    ASSERT_EQ(chart_->Lines().size(), 1u);
    EXPECT_EQ(chart_->Stage(), 1);
    const TBitmap png = ShownPng();
    // The middle of the line is coloured and a point 10 pixels past its end is not, so the line is
    // a segment that stops at the second point.
    EXPECT_EQ(ChartPixel(png, 300 + c.dx / 2, 250), kLine);
    EXPECT_NE(ChartPixel(png, 300 + c.dx + 10, 250), kLine);
  }
}

TEST_F(ChartToolsTest, RubberLineShowsOnTheOverlayOnly) {
  chart_->SetDrawTool(kToolLine);
  Click(300, 250);
  Move(400, 250);
  // Column 350 is halfway between the first point and the pointer. The form's image has the line
  // there, while the chart's own picture must not.
  EXPECT_EQ(ChartPixel(ShownPng(), 350, 250), kLine);
  EXPECT_NE(chart_->ShownPicture().Pixel(350, 250), kLine);  // not in the picture
}

TEST_F(ChartToolsTest, AnotherScreenCursorCancelsTheTool) {
  chart_->SetDrawTool(kToolLine);
  screen_.SetCursor(kCrDefault);
  // The tool is dropped by the time this click has been handled, and the click does not count as a
  // first point. The second click therefore finds no tool and stores no line.
  Click(300, 250);
  EXPECT_EQ(chart_->Tool(), kToolNone);
  EXPECT_EQ(chart_->Stage(), 1);
  Click(400, 250);
  EXPECT_TRUE(chart_->Lines().empty());
}

TEST_F(ChartToolsTest, LinesKeepTheirPlaceInThePlot) {
  chart_->SetDrawTool(kToolHorizontal);
  Click(300, 260);
  chart_->SetDrawTool(kToolLine);
  Drag(200, 350, 500, 350);  // a level straight line shows where its ends went
  ASSERT_EQ(chart_->Lines().size(), 2u);
  // A copy taken before the changes, so the straight line's expected place comes from the
  // fractions stored when it was drawn, even if a change were to alter the chart's list.
  const TDrawnLine line = chart_->Lines()[1];

  // The changes add up: the page step acts on the resized chart and the zoom on the paged one. The
  // lines are never drawn again by hand in between.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"resize", [&] { chart_->SetBounds(20, 10, 600, 400); }},
      {"page", [&] { chart_->PageLeft(); }},
      {"zoom", [&] { chart_->ZoomIn(); }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    change();
    chart_->Redraw();
    const TBitmap png = ShownPng();
    const int y = chart_->FractionToY(chart_->Lines()[0].Y2);
    // A horizontal line runs across the whole plot, so it is probed just inside both plot edges
    // although it was set by one click at x 300.
    EXPECT_EQ(ChartPixel(png, chart_->PlotLeft() + 1, y), kLine);
    EXPECT_EQ(ChartPixel(png, chart_->PlotRight() - 2, y), kLine);
    const int y2 = chart_->FractionToY(line.Y1);
    // The straight line is probed just inside its two ends and 3 pixels past the right one, where
    // it must have stopped.
    EXPECT_EQ(ChartPixel(png, chart_->FractionToX(line.X1) + 1, y2), kLine);
    EXPECT_EQ(ChartPixel(png, chart_->FractionToX(line.X2) - 2, y2), kLine);
    EXPECT_NE(ChartPixel(png, chart_->FractionToX(line.X2) + 3, y2), kLine);
  }
  // Clearing takes effect at once, without a click or a call to Redraw, and leaves no tool chosen.
  chart_->SetDrawTool(kToolClearAll);
  EXPECT_EQ(chart_->Tool(), kToolNone);
  EXPECT_TRUE(chart_->Lines().empty());
  EXPECT_TRUE(LineRows(ShownPng(), chart_->PlotLeft() + 1, chart_->PlotTop(), chart_->PlotBottom()).empty());
}

// ---- interval selection ----

TEST_F(ChartToolsTest, RightDragSelectsTheBarsBetweenItsEnds) {
  TDrawItem_KXQJTJ& item = chart_->IntervalSelection();
  item.Enabled = true;
  struct Case {
    int x1, x2;
    bool selects;
  };
  // A drag must cover at least 5 pixels across to select: 300 to 304 does not, 300 to 305 does.
  // Dragging from right to left selects the same bars as from left to right.
  for (const Case& c : {Case{200, 500, true}, Case{500, 200, true}, Case{300, 304, false}, Case{300, 305, true}}) {
    SCOPED_TRACE(testing::Message() << c.x1 << " -> " << c.x2);
    Drag(c.x1, 300, c.x2, 300, TMouseButton::kRight);
    // Closes whatever popup the right button's release may have left open, so that the next case
    // starts clear of it.
    screen_.ClosePopups();
    RDataRecord_KXQJTJ s;
    ASSERT_EQ(item.TakeSelection(s), c.selects);
    if (!c.selects) continue;
    // The start date belongs to the earlier bar whichever end the drag began at, so the two
    // indices are put in order first.
    const int i = std::min(chart_->BarIndexAtX(c.x1), chart_->BarIndexAtX(c.x2));
    const int j = std::max(chart_->BarIndexAtX(c.x1), chart_->BarIndexAtX(c.x2));
    EXPECT_EQ(s.Chart, chart_);
    EXPECT_EQ(s.Code, "600000");
    EXPECT_EQ(s.StartDate, bars_[i]->date);
    EXPECT_EQ(s.EndDate, bars_[j]->date);
    EXPECT_EQ(s.CustomDays, 0);
    EXPECT_FALSE(item.TakeSelection(s));  // taken once
  }
}

TEST_F(ChartToolsTest, TheDragConfinesThePointerUntilAnyReleaseOrFocusLoss) {
  TDrawItem_KXQJTJ& item = chart_->IntervalSelection();
  item.Enabled = true;
  Press(300, 300, TMouseButton::kRight);
  ASSERT_TRUE(screen_.CursorConfined());
  const TDrawItem_TX_BTQY& area = chart_->TitleArea();
  const TRect clip = screen_.CursorClip();
  // The clip is in screen coordinates, hence At(). It begins 5 pixels inside the left margin and 5
  // below the title band.
  EXPECT_EQ((TPoint{clip.left, clip.top}), At(area.LeftMargin + 5, area.TopBandHeight() + 5));
  screen_.MouseMove(2000, 2000, kSsRight);  // far outside: held at the clip's corner
  // The right and bottom edges of the clip are exclusive, so the last point reached is 6 pixels
  // in: with a width of 800 and a right margin of 30, x is 764.
  EXPECT_EQ(item.CurrentPoint, (TPoint{chart_->Width() - area.RightMargin - 6, chart_->Height() - 6}));
  // The rubber rectangle shows over the picture in white.
  EXPECT_EQ(ChartPixel(ShownPng(), 400, 300), kColorWhite);
  Release(300, 300, TMouseButton::kLeft);  // another button's release lets it go too
  EXPECT_FALSE(screen_.CursorConfined());
  screen_.MouseUp(0, 0, TMouseButton::kRight);
  screen_.ClosePopups();

  Press(300, 300, TMouseButton::kRight);
  ASSERT_TRUE(screen_.CursorConfined());
  screen_.FocusLost();
  EXPECT_FALSE(screen_.CursorConfined());
  Press(310, 310);  // any other press ends the drag
  EXPECT_FALSE(item.Dragging);
  // A start point of -1, -1 stands for no drag.
  EXPECT_EQ(item.StartPoint, (TPoint{-1, -1}));
}

// ---- clickable items ----

TEST_F(ChartToolsTest, SwitchButtonPixelsAndItsClick) {
  // The caption is a static of the probe pane and takes effect with the next Redraw, which shows
  // the button for a caption and drops it for an empty one.
  ProbePane::caption = "MACD";
  chart_->SwitchButton().Enabled = true;
  int clicks = 0, cross_clicks = 0;
  chart_->SetOnSwitchClick([&](TStockImage&) { ++clicks; });
  // Cross mode is on so that a click the button let through would be counted by the cross handler.
  chart_->SetCrossMode(true);
  chart_->SetOnCrossClick([&](TStockImage&, int, int) { ++cross_clicks; });
  chart_->Redraw();
  // The strip runs from LeftMargin 70 to 800 - RightMargin 30; the button
  // is the middle 16 rows of its right 85 pixels.
  const TRect r = chart_->SwitchButtonRect();
  ASSERT_EQ(r, (TRect{685, 2, 770, 18}));
  EXPECT_EQ(Pane().TitleRight(), 70 + 700 - 85);  // the layout keeps its room
  const TBitmap png = ShownPng();
  EXPECT_EQ(ChartPixel(png, 687, 9), TDrawItem_ZBQH::kButtonColor);
  EXPECT_EQ(ChartPixel(png, 700, 0), kBack);     // above the button: the strip's back colour
  EXPECT_EQ(ChartPixel(png, 685, 2), kBack);     // a rounded corner
  // Looks for one pixel of the arrow colour in the button's rows, in columns x0 up to but not
  // including x1.
  auto has_colour = [&](int x0, int x1) {
    for (int x = x0; x < x1; ++x)
      for (int y = r.top; y < r.bottom; ++y)
        if (ChartPixel(png, x, y) == TDrawItem_ZBQH::kArrowColor) return true;
    return false;
  };
  EXPECT_TRUE(has_colour(r.right - 12, r.right));  // "▼"
  EXPECT_TRUE(has_colour(r.left, r.right - 12));   // the caption

  Click(700, 10);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(cross_clicks, 0);  // the crosshair never saw it
  // The click leaves the button's lower left corner in screen coordinates.
  EXPECT_EQ(chart_->SwitchButton().ScreenPoint, At(685, 18));

  ProbePane::caption.clear();  // no caption: no button, the click goes on
  chart_->Redraw();
  EXPECT_TRUE(chart_->SwitchButtonRect().IsEmpty());
  Click(700, 10);
  EXPECT_EQ(clicks, 1);
}

TEST_F(ChartToolsTest, ParameterIconSitsLeftOfThePaneBottom) {
  TDrawItem_ZBCSSZ& icon = chart_->ParamIcon();
  icon.Enabled = true;
  int clicks = 0;
  icon.SetOnClick([&](TStockImage&) { ++clicks; });
  chart_->Redraw();
  const TRect pane = Pane().PaneRect();
  const TRect r = icon.Rect();
  ASSERT_FALSE(r.IsEmpty());
  EXPECT_EQ(r.right, pane.left - 2);
  EXPECT_EQ(r.bottom, pane.bottom - 2);
  // Something other than the back colour must stand in the icon's middle, so a rectangle without a
  // drawing fails.
  EXPECT_NE(ChartPixel(ShownPng(), r.left + r.Width() / 2, r.top + r.Height() / 2), kBack);
  Click(r.left + 3, r.top + 3);
  EXPECT_EQ(clicks, 1);
  icon.Enabled = false;
  // Switching the icon off is checked after a Redraw, when its rectangle must be empty.
  chart_->Redraw();
  EXPECT_TRUE(icon.Rect().IsEmpty());
}

}  // namespace
}  // namespace qa
