// The draw grid: geometry, scrolling, the current cell and selection, keys,
// wheel, painting states, column sizing and moving, scroll bars; control
// drag and drop.
#include "platform/gfx/Grids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gfx/Image.h"
#include "tests/platform/gfx/GuiFixture.h"

namespace qa {
namespace {

// Counts the ends of mouse resizes.
class SizingGrid : public TDrawGrid {
 public:
  int col_size_changed = 0;
  int row_size_changed = 0;

 protected:
  void ColSizeChanged() override { ++col_size_changed; }
  void RowSizeChanged() override { ++row_size_changed; }
};

// A 300 x 200 grid of 10 x 30 cells (65 x 25 with the grid line) at (10, 10)
// on a form at the screen's origin; the cell area is 283 x 183 beside the
// scroll bars: 6 whole data rows, 3 whole data columns.
class GridsTest : public test::GuiTest {
 protected:
  GridsTest() {
    form_.SetBounds(0, 0, 600, 400);
    grid_.SetBounds(10, 10, 300, 200);
    grid_.SetColCount(10);
    grid_.SetRowCount(30);
    other_.SetBounds(400, 10, 100, 100);
    other_.SetTabStop(true);
    form_.Show();
    grid_.SetFocus();
  }
  TPoint At(int x, int y) { return grid_.ClientToScreen({x, y}); }
  void Click(int x, int y, TShiftState shift = 0) {
    TPoint p = At(x, y);
    screen_.Click(p.x, p.y, TMouseButton::kLeft, shift);
  }
  TGridCoord Cur() const { return {grid_.Col(), grid_.Row()}; }
  TColor Pixel(int x, int y) {
    form_.Repaint();
    return form_.Surface().Pixel(grid_.Left() + x, grid_.Top() + y);
  }
  TColor CellPixel(int col, int row) {
    TRect r = grid_.CellRect(col, row);
    return Pixel((r.left + r.right) / 2, r.top + 3);
  }

  TForm form_;
  SizingGrid& grid_ = form_.Add<SizingGrid>();
  test::CountingPanel& other_ = form_.Add<test::CountingPanel>();
};

TEST_F(GridsTest, GeometryMapsPixelsAndCellsBothWays) {
  EXPECT_EQ(grid_.CellArea(), (TRect{0, 0, 283, 183}));
  EXPECT_EQ(grid_.VertScrollBarRect(), (TRect{283, 0, 300, 183}));
  EXPECT_EQ(grid_.HorzScrollBarRect(), (TRect{0, 183, 283, 200}));
  EXPECT_EQ(grid_.VisibleRowCount(), 6);
  EXPECT_EQ(grid_.VisibleColCount(), 3);
  struct Case {
    int x, y;
    TGridCoord cell;
  };
  const Case cases[] = {
      {0, 0, {0, 0}},     {63, 23, {0, 0}},   {64, 24, {0, 0}},  // the grid line belongs to its cell
      {65, 25, {1, 1}},   {200, 100, {3, 4}}, {282, 182, {4, 7}},
      {283, 10, {-1, -1}}, {-1, 5, {-1, -1}},  // scroll bar, outside
  };
  for (const Case& c : cases) EXPECT_EQ(grid_.MouseCoord(c.x, c.y), c.cell) << c.x << "," << c.y;
  EXPECT_EQ(grid_.CellRect(1, 1), (TRect{65, 25, 129, 49}));
  EXPECT_EQ(grid_.CellRect(4, 7), (TRect{260, 175, 324, 199})) << "a partly shown cell keeps its full size";
  EXPECT_EQ(grid_.CellRect(5, 1), TRect{}) << "not shown";

  grid_.SetTopRow(5);
  EXPECT_EQ(grid_.CellRect(1, 1), TRect{});
  EXPECT_EQ(grid_.CellRect(1, 5), (TRect{65, 25, 129, 49}));
  EXPECT_EQ(grid_.CellRect(1, 0), (TRect{65, 0, 129, 24})) << "fixed rows stay";
  grid_.SetColWidths(1, 100);
  EXPECT_EQ(grid_.CellRect(2, 5), (TRect{166, 25, 230, 49}));

  // Everything fits: no scroll bars, the whole client holds cells.
  grid_.SetRowCount(3);
  grid_.SetColCount(3);
  EXPECT_EQ(grid_.CellArea(), (TRect{0, 0, 300, 200}));
  EXPECT_EQ(grid_.VertScrollBarRect(), TRect{});
}

// Edges in one pass are CellRect's, scrolled or not, with lines of their
// own sizes, through rows and columns not shown.
TEST_F(GridsTest, LineEdgesAreTheCellRectsEdges) {
  auto check = [&](const char* step) {
    std::vector<std::pair<int, int>> edges;
    for (int cross : {0, 1, 2, 6}) {
      grid_.LineEdges(0, cross, 0, grid_.ColCount(), edges);
      ASSERT_EQ(edges.size(), static_cast<size_t>(grid_.ColCount()));
      for (int col = 0; col < grid_.ColCount(); ++col) {
        const TRect r = grid_.CellRect(col, cross);
        EXPECT_EQ(edges[static_cast<size_t>(col)], std::make_pair(r.left, r.right)) << step << " col " << col;
      }
      grid_.LineEdges(1, cross, 2, grid_.RowCount() + 5, edges);  // beyond the last row: cut
      ASSERT_EQ(edges.size(), static_cast<size_t>(grid_.RowCount() - 2));
      for (int row = 2; row < grid_.RowCount(); ++row) {
        const TRect r = grid_.CellRect(cross, row);
        EXPECT_EQ(edges[static_cast<size_t>(row - 2)], std::make_pair(r.top, r.bottom)) << step << " row " << row;
      }
    }
  };
  check("at the top");
  grid_.SetTopRow(5);
  grid_.SetLeftCol(2);
  check("scrolled");
  grid_.SetColWidths(3, 100);
  grid_.SetRowHeights(6, 40);
  grid_.SetRowHeights(0, 30);
  check("own sizes");
}

TEST_F(GridsTest, TopLeftStaysInRangeAndReportsEachChangeOnce) {
  int changes = 0;
  grid_.SetOnTopLeftChanged([&](TControl&) { ++changes; });
  grid_.SetTopRow(1000);
  EXPECT_EQ(grid_.TopRow(), 24) << "the last row shows whole at the bottom";
  grid_.SetTopRow(24);
  grid_.SetTopRow(-5);
  EXPECT_EQ(grid_.TopRow(), 1);
  grid_.SetLeftCol(99);
  EXPECT_EQ(grid_.LeftCol(), 7);
  EXPECT_EQ(changes, 3);
  // The current cell scrolls into view.
  grid_.SetRow(20);
  EXPECT_EQ(grid_.TopRow(), 15);
  grid_.SetRow(3);
  EXPECT_EQ(grid_.TopRow(), 3);
  // Growing the grid's height lowers the largest top row.
  grid_.SetTopRow(24);
  grid_.SetHeight(400);
  EXPECT_LT(grid_.TopRow(), 24);
  EXPECT_EQ(grid_.TopRow(), 30 - grid_.VisibleRowCount());
}

TEST_F(GridsTest, KeysAndWheelMoveTheCurrentCell) {
  struct Step {
    uint16_t key;
    TShiftState shift;
    TGridCoord want;
    TGridRect sel;
  };
  const Step steps[] = {
      {kVkDown, 0, {1, 2}, {1, 2, 1, 2}},          {kVkRight, 0, {2, 2}, {2, 2, 2, 2}},
      {kVkRight, kSsShift, {3, 2}, {2, 2, 3, 2}},  {kVkDown, kSsShift, {3, 3}, {2, 2, 3, 3}},
      {kVkEnd, 0, {9, 3}, {9, 3, 9, 3}},           {kVkHome, 0, {1, 3}, {1, 3, 1, 3}},
      {kVkLeft, 0, {1, 3}, {1, 3, 1, 3}},          {kVkNext, 0, {1, 9}, {1, 9, 1, 9}},
      {kVkEnd, kSsCtrl, {9, 29}, {9, 29, 9, 29}},  {kVkDown, 0, {9, 29}, {9, 29, 9, 29}},
      {kVkHome, kSsCtrl, {1, 1}, {1, 1, 1, 1}},    {kVkUp, 0, {1, 1}, {1, 1, 1, 1}},
  };
  for (const Step& s : steps) {
    screen_.KeyDown(s.key, s.shift);
    EXPECT_EQ(Cur(), s.want) << s.key;
    EXPECT_EQ(grid_.Selection(), s.sel) << s.key;
  }
  EXPECT_EQ(grid_.TopRow(), 1);
  TPoint p = At(100, 100);
  screen_.MouseWheel(p.x, p.y, -240);
  EXPECT_EQ(Cur(), (TGridCoord{1, 3}));
  screen_.MouseWheel(p.x, p.y, 120);
  EXPECT_EQ(Cur(), (TGridCoord{1, 2}));

  grid_.SetOptions(grid_.Options() | kGoTabs);
  grid_.SetCol(9);
  screen_.KeyDown(kVkTab);
  EXPECT_EQ(Cur(), (TGridCoord{1, 3})) << "Tab wraps to the next row";
  screen_.KeyDown(kVkTab, kSsShift);
  EXPECT_EQ(Cur(), (TGridCoord{9, 2}));
}

TEST_F(GridsTest, ClicksSelectAndOnSelectCellMayRefuse) {
  std::vector<std::string> log;
  grid_.SetOnSelectCell([&](TCustomDrawGrid&, int c, int r, bool& ok) {
    log.push_back(std::to_string(c) + "," + std::to_string(r));
    ok = c != 2;
  });
  Click(200, 100);  // (3, 4)
  EXPECT_EQ(Cur(), (TGridCoord{3, 4}));
  Click(100, 30);  // (1, 1)
  Click(150, 30, kSsShift);  // (2, 1): refused
  EXPECT_EQ(Cur(), (TGridCoord{1, 1}));
  Click(30, 30);  // fixed column: nothing
  Click(100, 10);  // fixed row: nothing
  EXPECT_EQ(Cur(), (TGridCoord{1, 1}));
  EXPECT_EQ(log, (std::vector<std::string>{"3,4", "1,1", "2,1"}));
  // A drag from (1, 1) to (3, 2) selects the range.
  TPoint a = At(100, 30), b = At(200, 55);
  grid_.SetOnSelectCell(nullptr);
  screen_.Drag(a, b);
  EXPECT_EQ(grid_.Selection(), (TGridRect{1, 1, 3, 2}));
}

TEST_F(GridsTest, SelectionIsPaintedApartWithAndWithoutFocus) {
  const TColor hi = ResolveColor(kColorHighlight);
  const TColor window = ResolveColor(kColorWindow);
  grid_.SetSelection({2, 2, 3, 2});  // current cell (3, 2)
  ASSERT_TRUE(grid_.Focused());
  EXPECT_EQ(CellPixel(2, 2), hi);
  EXPECT_EQ(CellPixel(3, 2), window) << "the focused cell is not filled";
  TRect r = grid_.CellRect(3, 2);
  EXPECT_EQ(Pixel(r.left, r.top), ResolveColor(kColorBlack)) << "dotted focus frame";
  EXPECT_EQ(CellPixel(1, 2), window);
  EXPECT_EQ(CellPixel(0, 2), ResolveColor(kColorBtnFace));

  other_.SetFocus();
  EXPECT_EQ(CellPixel(3, 2), hi) << "without the focus the current cell is highlighted";
  EXPECT_EQ(Pixel(r.left, r.top), hi);

  grid_.SetFocus();
  grid_.SetOptions(grid_.Options() | kGoDrawFocusSelected);
  EXPECT_EQ(CellPixel(3, 2), hi);

  // OnDrawCell sees the states.
  std::vector<TGridDrawState> states(3);
  grid_.SetOnDrawCell([&](TCustomDrawGrid&, Canvas&, int c, int r2, const TRect&, TGridDrawState s) {
    if (r2 == 2 && c >= 2 && c <= 4) states[c - 2] = s;
    if (r2 == 0 && c == 0) states[0] |= 0x80;  // the fixed corner is drawn too
  });
  grid_.Invalidate();
  form_.UpdateSurface();
  EXPECT_EQ(states[0] & 0x7F, kGdSelected);
  EXPECT_EQ(states[1], kGdSelected | kGdFocused);
  EXPECT_EQ(states[2], 0);
}

TEST_F(GridsTest, TheCurrentCellShowsTheFocusItLosesWithItsWindow) {
  grid_.SetSelection({2, 2, 3, 2});  // current cell (3, 2)
  form_.Repaint();
  const TRect r = grid_.CellRect(3, 2);
  auto shown = [&] {  // as the screen has it: no repaint of the whole form
    loop_.PumpUntilIdle();
    return form_.Surface().Pixel(grid_.Left() + (r.left + r.right) / 2, grid_.Top() + r.top + 3);
  };
  ASSERT_EQ(shown(), ResolveColor(kColorWindow));
  TForm other;
  other.SetBounds(700, 0, 50, 50);
  other.Show();
  screen_.Click(720, 20);  // the user's click on another window
  ASSERT_FALSE(form_.Active());
  EXPECT_EQ(shown(), ResolveColor(kColorHighlight)) << "another window active";
  screen_.Click(550, 300);  // and back on the grid's window
  ASSERT_TRUE(grid_.Focused());
  EXPECT_EQ(shown(), ResolveColor(kColorWindow)) << "active again";
}

TEST_F(GridsTest, CellsDamagedApartAreDrawnAloneAndShowAsAWholeRepaint) {
  // Each cell filled in a colour of its own; the row focus frame inverts
  // its dots over the current row.
  grid_.SetOptions(grid_.Options() | kGoRowSelect);
  grid_.SetRow(3);
  std::vector<TColor> colors(10 * 30, kColorWhite);
  std::vector<std::pair<int, int>> drawn;
  grid_.SetOnDrawCell([&](TCustomDrawGrid&, Canvas& c, int col, int row, const TRect& r, TGridDrawState) {
    drawn.push_back({col, row});
    c.SetBrushColor(colors[static_cast<size_t>(row * 10 + col)]);
    c.FillRect(r);
  });
  grid_.Invalidate();
  form_.UpdateSurface();
  // Three cells change apart, one of them on the current row.
  drawn.clear();
  for (auto [col, row] : {std::pair{1, 1}, std::pair{2, 5}, std::pair{1, 3}}) {
    colors[static_cast<size_t>(row * 10 + col)] = kColorRed;
    const TRect r = grid_.CellRect(col, row);
    grid_.InvalidateRect({r.left, r.top, r.right + 1, r.bottom + 1});
  }
  form_.UpdateSurface();
  std::sort(drawn.begin(), drawn.end());
  EXPECT_EQ(drawn, (std::vector<std::pair<int, int>>{{1, 1}, {1, 3}, {2, 3}, {2, 5}}))
      << "the damaged cells, and the current row's cells under the damage";
  const TBitmap& s = form_.Surface();
  const std::vector<uint32_t> partly(s.Bits(), s.Bits() + s.Width() * s.Height());
  grid_.Invalidate();
  form_.UpdateSurface();
  EXPECT_TRUE(std::equal(partly.begin(), partly.end(), s.Bits())) << "the picture of a whole repaint";
}

TEST_F(GridsTest, ColumnSizingAtTheHeaderBorderCapturesAndAppliesAtRelease) {
  grid_.SetOptions(grid_.Options() | kGoColSizing);
  TPoint border = At(129, 10);  // right border of column 1, in the fixed row
  screen_.MouseMove(border.x + 1, border.y);
  EXPECT_EQ(screen_.CurrentCursor(), kCrHSplit);
  TPoint inside = At(100, 10);
  screen_.MouseMove(inside.x, inside.y);
  EXPECT_NE(screen_.CurrentCursor(), kCrHSplit);
  TPoint data = At(129, 40);
  screen_.MouseMove(data.x, data.y);
  EXPECT_NE(screen_.CurrentCursor(), kCrHSplit) << "only in the fixed rows";

  struct Case {
    int drag_to;  // grid x of the release
    int width;    // ColWidths(1) after it
    int changed;  // ColSizeChanged calls so far
  };
  const Case cases[] = {{159, 94, 1}, {159, 94, 2} /* same width: still reported */, {66, 94, 3} /* 1 px: kept */,
                        {400, 335, 4} /* past the grid: capture */};
  for (const Case& c : cases) {
    int b = 65 + grid_.ColWidths(1);
    TPoint from = At(b, 10), to = At(c.drag_to, 10);
    screen_.MouseMove(from.x, from.y);
    screen_.MouseDown(from.x, from.y);
    EXPECT_EQ(grid_.GridState(), TGridState::kColSizing);
    screen_.MouseMove(to.x, to.y);
    EXPECT_EQ(screen_.Capture(), &grid_);
    EXPECT_EQ(grid_.ColWidths(1), b - 65) << "nothing changes before the release";
    screen_.MouseUp(to.x, to.y);
    EXPECT_EQ(grid_.ColWidths(1), c.width);
    EXPECT_EQ(grid_.col_size_changed, c.changed);
    EXPECT_EQ(grid_.GridState(), TGridState::kNormal);
  }
  grid_.SetColWidths(1, 94);
  EXPECT_EQ(grid_.col_size_changed, 4) << "a width set in code reports nothing";
  // The resized border is painted where the new width puts it.
  EXPECT_EQ(Pixel(65 + 94, 10), ResolveColor(kColorBlack));
  EXPECT_EQ(Pixel(65 + 94, 40), ResolveColor(kColorSilver));
  EXPECT_EQ(Pixel(129, 40), ResolveColor(kColorWindow));
}

TEST_F(GridsTest, ColumnsMoveByTheirHeaderNeverIntoFixedColumns) {
  grid_.SetOptions(grid_.Options() | kGoColMoving);
  grid_.SetColWidths(3, 40);
  std::vector<std::pair<int, int>> moves;
  grid_.SetOnColumnMoved([&](TCustomGrid&, int f, int t) { moves.push_back({f, t}); });
  grid_.SetCol(3);
  screen_.Drag(At(65 + 65 + 65 + 10, 10), At(70, 10));  // header of 3 onto column 1
  EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{3, 1}}));
  EXPECT_EQ(grid_.ColWidths(1), 40);
  EXPECT_EQ(grid_.Col(), 1) << "the current column moves along";
  screen_.Drag(At(150, 10), At(10, 10));  // onto the fixed column: lands at 1
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[1], (std::pair<int, int>{2, 1}));
  screen_.Drag(At(20, 10), At(150, 10));  // the fixed corner does not move
  screen_.Drag(At(150, 10), At(150, 12));  // a plain press
  EXPECT_EQ(moves.size(), 2u);
}

TEST_F(GridsTest, ScrollBarsStepPageAndDragTheThumb) {
  TRect bar = grid_.VertScrollBarRect();
  auto click_bar = [&](int y) { Click(bar.left + 8, y); };
  click_bar(5);  // up arrow at the top: nothing
  EXPECT_EQ(grid_.TopRow(), 1);
  click_bar(bar.bottom - 5);  // down arrow
  EXPECT_EQ(grid_.TopRow(), 2);
  click_bar(bar.bottom - 25);  // track below the thumb: a page
  EXPECT_EQ(grid_.TopRow(), 8);
  EXPECT_EQ(grid_.Row(), 1) << "scrolling leaves the current cell";

  // Dragging the thumb to the end: without thumb tracking the grid follows
  // at the release, with it at once.
  for (bool tracking : {false, true}) {
    grid_.SetTopRow(1);
    grid_.SetOptions(tracking ? grid_.Options() | kGoThumbTracking : grid_.Options() & ~kGoThumbTracking);
    TPoint from = At(bar.left + 8, 17 + 3), to = At(bar.left + 8, 400);
    screen_.MouseDown(from.x, from.y);
    screen_.MouseMove(to.x, to.y);
    EXPECT_EQ(grid_.TopRow(), tracking ? 24 : 1);
    screen_.MouseUp(to.x, to.y);
    EXPECT_EQ(grid_.TopRow(), 24);
  }
}

TEST_F(GridsTest, RowsSizeAndMoveInTheFixedColumnAndRowSelectSpansTheRow) {
  grid_.SetOptions(grid_.Options() | kGoRowSizing | kGoRowMoving | kGoRowSelect);
  TPoint border = At(20, 49);  // bottom border of row 1, in the fixed column
  screen_.MouseMove(border.x, border.y);
  EXPECT_EQ(screen_.CurrentCursor(), kCrVSplit);
  screen_.Drag(border, At(20, 69));
  EXPECT_EQ(grid_.RowHeights(1), 44);
  EXPECT_EQ(grid_.row_size_changed, 1);
  EXPECT_EQ(grid_.col_size_changed, 0);
  std::vector<std::pair<int, int>> moves;
  grid_.SetOnRowMoved([&](TCustomGrid&, int f, int t) { moves.push_back({f, t}); });
  screen_.Drag(At(20, 90), At(20, 30));  // row 2 onto row 1
  EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{2, 1}}));
  EXPECT_EQ(grid_.RowHeights(2), 44) << "the height moved with its row";
  Click(150, 100);
  EXPECT_EQ(grid_.Selection(), (TGridRect{1, grid_.Row(), 9, grid_.Row()}));
  EXPECT_EQ(CellPixel(1, grid_.Row()), ResolveColor(kColorHighlight)) << "the focused cell too";
}

// ---- drag and drop ------------------------------------------------------------------

TEST_F(GridsTest, ControlDragStartsPastTheThresholdAndDropsOnAnAcceptingTarget) {
  std::vector<std::string> log;
  other_.SetDragMode(TControl::TDragMode::kAutomatic);
  other_.SetOnStartDrag([&](TControl&) { log.push_back("start"); });
  other_.SetOnEndDrag([&](TControl&, TControl* target, int, int) {
    log.push_back(std::string("end ") + (target == &grid_ ? "grid" : target == nullptr ? "none" : "?"));
  });
  other_.SetOnClick([&](TControl&) { log.push_back("click"); });
  bool accept = true;
  grid_.SetOnDragOver([&](TControl&, TControl* src, int x, int y, TControl::TDragState st, bool& ok) {
    ok = accept && src == &other_;
    int c, r;
    grid_.MouseToCell(x, y, c, r);
    log.push_back("over " + std::to_string(static_cast<int>(st)) + " " + std::to_string(r));
  });
  grid_.SetOnDragDrop([&](TControl&, TControl* src, int x, int y) {
    int c, r;
    grid_.MouseToCell(x, y, c, r);
    log.push_back(std::string("drop ") + (src == &other_ ? "other " : "? ") + std::to_string(r));
  });
  TPoint s = other_.ClientToScreen({50, 50});
  // Released within the threshold: an ordinary click.
  screen_.MouseDown(s.x, s.y);
  screen_.MouseMove(s.x + 4, s.y);
  screen_.MouseUp(s.x + 4, s.y);
  EXPECT_EQ(log, (std::vector<std::string>{"click"}));
  log.clear();

  screen_.MouseDown(s.x, s.y);
  screen_.MouseMove(s.x, s.y + 5);
  EXPECT_TRUE(other_.Dragging());
  TPoint g = At(100, 60);  // row 2
  screen_.MouseMove(g.x, g.y);
  EXPECT_EQ(screen_.CurrentCursor(), kCrDrag);
  screen_.MouseMove(g.x, g.y + 25);  // row 3
  screen_.MouseUp(g.x, g.y + 25);
  std::vector<std::string> want{"start", "over 0 2", "over 2 3", "drop other 3", "end grid"};
  EXPECT_EQ(log, want);
  EXPECT_FALSE(other_.Dragging());
  log.clear();

  // A refusing target: no drop, the source hears of no target; Esc cancels.
  accept = false;
  screen_.MouseDown(s.x, s.y);
  screen_.MouseMove(g.x, g.y);
  EXPECT_EQ(screen_.CurrentCursor(), kCrNoDrop);
  screen_.MouseUp(g.x, g.y);
  EXPECT_EQ(log, (std::vector<std::string>{"start", "over 0 2", "end none"}));
  log.clear();
  accept = true;
  screen_.MouseDown(s.x, s.y);
  screen_.MouseMove(g.x, g.y);
  screen_.KeyDown(kVkEscape);
  screen_.MouseUp(g.x, g.y);
  EXPECT_EQ(log, (std::vector<std::string>{"start", "over 0 2", "end none"}));
  EXPECT_NE(screen_.CurrentCursor(), kCrNoDrop);
}

}  // namespace
}  // namespace qa
