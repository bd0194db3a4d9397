// The owner-drawn tree grid: row layout with measured heights, hit tests and
// visible rows under scrolling, the column layout (hidden, moved, resized by
// the mouse), header clicks and row clicks, stable sorting, and what the
// paint asks of its owner (cells, header, erase colours, empty background).
#include "platform/gfx/VirtualDrawTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/Image.h"
#include "tests/platform/gfx/GuiFixture.h"

namespace qa {
namespace {

// The payload each row carries: the tests recognise a row by code, and the fixture's measure
// handler reads height to override the default for that row.
struct RowData {
  int code = 0;
  int height = 0;  // 0: the default
};

// A 300 x 200 tree at (10, 10) of the form with a 20-pixel header and
// columns 50, 100, 80 wide.
class VirtualDrawTreeTest : public test::GuiTest {
 protected:
  // Coordinates add up from here: the form sits at (0, 0), so a mouse position is the tree's own
  // coordinate plus 10 each way. Moving the tree, or changing the header height or the column
  // widths, shifts nearly every expected number below.
  VirtualDrawTreeTest() {
    form_.SetBounds(0, 0, 400, 300);
    form_.Show();
    tree_ = &form_.Add<TVirtualDrawTree>();
    tree_->SetBounds(10, 10, 300, 200);
    tree_->Header().SetHeight(20);
    tree_->Header().AddColumn("a", 50);
    tree_->Header().AddColumn("b", 100);
    tree_->Header().AddColumn("c", 80);
    tree_->SetDefaultNodeHeight(30);
    // The handler leaves h alone when a row has no height of its own, and such rows then come out
    // 30 high. Tests that need another rule replace this handler.
    tree_->SetOnMeasureItem([](TVirtualDrawTree&, TVTNode& n, int& h) {
      if (const RowData* d = n.DataAs<RowData>(); d != nullptr && d->height > 0) h = d->height;
    });
  }
  void AddRows(std::initializer_list<RowData> rows) {
    for (const RowData& r : rows) tree_->AddChild(r);
  }
  // Reads the codes back in node order, so one comparison shows both which rows are left and how
  // they are sorted. Each node must carry a RowData, as the pointer is used unchecked.
  std::vector<int> Codes() const {
    std::vector<int> out;
    for (int i = 0; i < tree_->RootNodeCount(); ++i) out.push_back(tree_->Node(i)->DataAs<RowData>()->code);
    return out;
  }
  // screen_ belongs to the base fixture, so it already exists when the form is built on it.
  TForm form_{&screen_};
  TVirtualDrawTree* tree_ = nullptr;
};

// With the default of 30 the heights are 30, 44, 30 and 70. Starting below the 20-pixel header,
// the rows therefore begin at y 20, 50, 94 and 124, and the last ends at 194.
TEST_F(VirtualDrawTreeTest, RowsTakeMeasuredHeightsAndHitTestsFollowThem) {
  AddRows({{1, 0}, {2, 44}, {3, 0}, {4, 70}});
  struct Case {
    int row;
    TRect rect;
  };
  // Rows sit under the header; the list is 180 high, the rows 174: no bar.
  for (const Case& c : {Case{0, {0, 20, 300, 50}}, Case{1, {0, 50, 300, 94}}, Case{2, {0, 94, 300, 124}},
                        Case{3, {0, 124, 300, 194}}}) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(tree_->RowRect(*tree_->Node(c.row)), c.rect);
    // A row owns its top line but not its bottom one: y 50 belongs to row 1 and y 49 still to row
    // 0. Probing both ends of every row catches a gap or an overlap of one pixel.
    EXPECT_EQ(tree_->GetNodeAt(5, c.rect.top), tree_->Node(c.row));
    EXPECT_EQ(tree_->GetNodeAt(5, c.rect.bottom - 1), tree_->Node(c.row));
  }
  EXPECT_EQ(tree_->GetNodeAt(5, 10), nullptr);   // the header
  EXPECT_EQ(tree_->GetNodeAt(5, 195), nullptr);  // below the last row
  EXPECT_EQ(tree_->TotalHeight(), 174);
  // A cell is the column's span crossed with the row's: column 1 runs from 50 to 150, row 1 from
  // 50 to 94.
  EXPECT_EQ(tree_->CellRect(*tree_->Node(1), 1), (TRect{50, 50, 150, 94}));
}

TEST_F(VirtualDrawTreeTest, HeightsAreMeasuredOnceUntilInvalidated) {
  int asked = 0;
  // Counts its calls, so the test can tell a kept height from one measured again. Column 1 is 100
  // wide, which makes each row 50 high and two rows 100.
  tree_->SetOnMeasureItem([&](TVirtualDrawTree& t, TVTNode&, int& h) {
    ++asked;
    h = t.Header().Column(1).width / 2;  // a height that follows a column's width
  });
  AddRows({{1}, {2}});
  EXPECT_EQ(tree_->TotalHeight(), 100);
  EXPECT_EQ(tree_->TotalHeight(), 100);
  EXPECT_EQ(asked, 2);
  // Width 140 gives rows of 70, so the total is 140, and both rows are asked once more: 2 + 2
  // calls.
  tree_->Header().SetColumnWidth(1, 140);  // a width change measures again
  EXPECT_EQ(tree_->TotalHeight(), 140);
  EXPECT_EQ(asked, 4);
}

// Twenty rows of 30 make 600 pixels in a list 180 high, so the offset can reach 420 at most.
TEST_F(VirtualDrawTreeTest, ScrollingMovesRowsAndTheVisibleSet) {
  for (int i = 0; i < 20; ++i) tree_->AddChild(RowData{i, 0});  // 600 pixels of rows
  const TRect list = tree_->ListRect();
  EXPECT_EQ(list, (TRect{0, 20, 300 - 16, 200}));  // a scroll bar takes 16 on the right
  struct Case {
    int offset;
    int first_visible;
    int last_visible;
  };
  // A row that is only partly in view counts as visible. At offset 45 the list shows 45 to 225,
  // which cuts through row 1 (30 to 60) and row 7 (210 to 240). Offset 10000 becomes 420, where
  // row 14 starts.
  for (const Case& c : {Case{0, 0, 5}, Case{45, 1, 7}, Case{10000, 14, 19}}) {
    SCOPED_TRACE(c.offset);
    tree_->SetOffsetY(c.offset);
    std::vector<int> visible;
    for (int i = 0; i < tree_->RootNodeCount(); ++i) {
      if (tree_->IsRowVisible(*tree_->Node(i))) visible.push_back(i);
    }
    // Stops the test here if nothing is visible, as front() and back() must not be called on an
    // empty vector.
    ASSERT_FALSE(visible.empty());
    EXPECT_EQ(visible.front(), c.first_visible);
    EXPECT_EQ(visible.back(), c.last_visible);
  }
  EXPECT_EQ(tree_->OffsetY(), 600 - 180);  // clamped at the end
  tree_->ScrollIntoView(*tree_->Node(0));
  EXPECT_EQ(tree_->OffsetY(), 0);
  // One wheel notch down moves three rows of 30 pixels.
  screen_.MouseWheel(100, 100, -120);
  EXPECT_EQ(tree_->OffsetY(), 90);
}

// The table checks changes made by code, the rest those made by the mouse. The order lists column
// indexes from left to right; an index stays with its column when the column moves, so rect_b is
// always the place of column 1.
TEST_F(VirtualDrawTreeTest, ColumnsHideMoveAndResize) {
  TVTHeader& h = tree_->Header();
  struct Case {
    const char* what;
    void (*change)(TVTHeader&);
    std::vector<int> order;
    TRect rect_b;
  };
  // With c in front, b starts at 80 + 50 = 130. A width of 2 is raised to 10, so b then ends at
  // 60.
  const Case cases[] = {
      {"as built", [](TVTHeader&) {}, {0, 1, 2}, {50, 0, 150, 20}},
      {"a hidden", [](TVTHeader& hd) { hd.SetColumnVisible(0, false); }, {1, 2}, {0, 0, 100, 20}},
      {"c moved first", [](TVTHeader& hd) { hd.MoveColumn(2, 0); }, {2, 0, 1}, {130, 0, 230, 20}},
      {"b narrowed below its minimum", [](TVTHeader& hd) { hd.SetColumnWidth(1, 2); }, {0, 1, 2}, {50, 0, 60, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new tree for each case keeps the changes from adding up, and leaves the fixture's tree as
    // built for the mouse part.
    TVirtualDrawTree fresh;
    fresh.Header().SetHeight(20);
    fresh.Header().AddColumn("a", 50);
    fresh.Header().AddColumn("b", 100);
    fresh.Header().AddColumn("c", 80);
    c.change(fresh.Header());
    EXPECT_EQ(fresh.Header().VisibleColumns(), c.order);
    EXPECT_EQ(fresh.Header().ColumnRect(1), c.rect_b);
  }
  // By the mouse: dragging b's right edge widens it; with kHoDrag a caption
  // dragged onto another takes its place.
  h.SetOptions(kHoVisible | kHoColumnResize | kHoDrag);
  int resized = -1;
  tree_->SetOnColumnResize([&](TVirtualDrawTree&, int col) { resized = col; });
  // b's right edge is at 50 + 100 = 150; pulling it 30 pixels to the right makes the column 130
  // wide.
  screen_.Drag({10 + 150, 10 + 10}, {10 + 180, 10 + 10});
  EXPECT_EQ(h.Column(1).width, 130);
  EXPECT_EQ(resized, 1);
  // After the resize c spans 180 to 260, so the drop at 250 lands on it. The column a takes the
  // last place and the others move up.
  screen_.Drag({10 + 20, 10 + 10}, {10 + 250, 10 + 10});  // a onto c
  EXPECT_EQ(h.VisibleColumns(), (std::vector<int>{1, 2, 0}));
}

TEST_F(VirtualDrawTreeTest, ClicksReachTheOwner) {
  AddRows({{1}, {2}, {3}});
  std::vector<std::string> log;
  tree_->SetOnHeaderClick([&](TVirtualDrawTree&, int col, TMouseButton b, TShiftState s) {
    log.push_back("header " + std::to_string(col) + (b == TMouseButton::kLeft ? " left" : " right") +
                  ((s & kSsCtrl) != 0 ? " ctrl" : ""));
  });
  tree_->SetOnNodeClick([&](TVirtualDrawTree&, TVTNode& n, int col) {
    log.push_back("row " + std::to_string(n.DataAs<RowData>()->code) + " col " + std::to_string(col));
  });
  tree_->SetOnNodeDblClick([&](TVirtualDrawTree&, TVTNode& n, int) {
    log.push_back("double " + std::to_string(n.DataAs<RowData>()->code));
  });
  screen_.Click(10 + 60, 10 + 5);
  screen_.Click(10 + 60, 10 + 5, TMouseButton::kRight);
  screen_.Click(10 + 200, 10 + 5, TMouseButton::kLeft, kSsCtrl);
  // 35 pixels into the list is the second row (30 to 60), whose code is 2.
  screen_.Click(10 + 10, 10 + 20 + 35);  // row 2, column 0
  screen_.Click(10 + 10, 10 + 5);
  // A double-click reports an ordinary row click first and then the double one, so the log gains
  // two entries. It also leaves that row selected.
  screen_.DoubleClick(10 + 100, 10 + 20 + 65);
  EXPECT_EQ(log, (std::vector<std::string>{"header 1 left", "header 1 right", "header 2 left ctrl", "row 2 col 0",
                                           "header 0 left", "row 3 col 1", "double 3"}));
  EXPECT_EQ(tree_->Selected(), tree_->Node(2));
}

TEST_F(VirtualDrawTreeTest, SortingIsStableInBothDirections) {
  // Keys: the code's tens; equal keys keep their order, as the owner's
  // compare decides ties.
  AddRows({{12}, {31}, {11}, {22}, {13}, {21}});
  // Rows with the same tens compare as 0, and only the sort's stability then decides their order.
  tree_->SetOnCompareNodes([](TVirtualDrawTree&, const TVTNode& a, const TVTNode& b, int) {
    return a.DataAs<RowData>()->code / 10 - b.DataAs<RowData>()->code / 10;
  });
  struct Case {
    TSortDirection dir;
    std::vector<int> codes;
  };
  // Descending is not ascending read backwards: the groups swap places, but 12, 11, 13 keep the
  // order in which they were added.
  for (const Case& c : {Case{TSortDirection::kAscending, {12, 11, 13, 22, 21, 31}},
                        Case{TSortDirection::kDescending, {31, 22, 21, 12, 11, 13}}}) {
    tree_->Clear();
    AddRows({{12}, {31}, {11}, {22}, {13}, {21}});
    tree_->SortTree(0, c.dir);
    EXPECT_EQ(Codes(), c.codes);
    // Sorting must also renumber the nodes, so that Index() agrees with the new position.
    for (int i = 0; i < tree_->RootNodeCount(); ++i) EXPECT_EQ(tree_->Node(i)->Index(), i);
  }
  // Without a column the call changes nothing, so the descending order of the last case remains.
  tree_->SortTree(kNoColumn, TSortDirection::kAscending);  // nothing
  EXPECT_EQ(Codes(), (std::vector<int>{31, 22, 21, 12, 11, 13}));
}

TEST_F(VirtualDrawTreeTest, CheckStatesOnlyTouchRowsWithBoxes) {
  AddRows({{1}, {2}, {3}});
  // Row 1 gets no check type, so setting all states has to pass over it.
  tree_->Node(0)->SetCheckType(TCheckType::kCheckBox);
  tree_->Node(2)->SetCheckType(TCheckType::kCheckBox);
  tree_->SetAllCheckStates(TCheckState::kChecked);
  EXPECT_EQ(tree_->Node(0)->CheckState(), TCheckState::kChecked);
  EXPECT_EQ(tree_->Node(1)->CheckState(), TCheckState::kUnchecked);
  EXPECT_EQ(tree_->Node(2)->CheckState(), TCheckState::kChecked);
  tree_->SetCheckState(*tree_->Node(0), TCheckState::kUnchecked);
  EXPECT_EQ(tree_->Node(0)->CheckState(), TCheckState::kUnchecked);
}

TEST_F(VirtualDrawTreeTest, PaintAsksTheOwnerForEveryPart) {
  AddRows({{1}, {2}});
  tree_->Header().SetOptions(kHoVisible | kHoOwnerDraw);
  std::vector<std::string> log;
  // Column -1 stands for the strip to the right of the last column, 230 to 300, which the owner
  // has to paint as well.
  tree_->SetOnDrawHeader([&](TVirtualDrawTree&, Canvas& canvas, int col, const TRect& r) {
    log.push_back("header " + std::to_string(col) + " " + std::to_string(r.left) + "-" + std::to_string(r.right));
    canvas.SetBrushColor(Rgb(255, 250, 235));
    canvas.FillRect(r);
  });
  // Colours alternate by row index, so the probes at y 30 and y 60 can tell row 0 from row 1.
  tree_->SetOnBeforeItemErase([&](TVirtualDrawTree&, Canvas&, TVTNode& n, const TRect&, TColor& color) {
    color = n.Index() % 2 == 0 ? kColorWhite : Rgb(244, 244, 244);
  });
  tree_->SetOnDrawCell([&](TVirtualDrawTree&, const TVirtualDrawTree::TPaintInfo& pi) {
    log.push_back("cell " + std::to_string(pi.node.Index()) + "," + std::to_string(pi.column));
    if (pi.column == 2) {
      pi.canvas.SetBrushColor(kColorRed);
      // Fills far beyond column 2 (150 to 230) on purpose. The probes at x 140 and x 240 would
      // turn red if the cell's clip were missing.
      pi.canvas.FillRect(pi.cell_rect.Inflate(100, 100));  // clipped to the cell
    }
  });
  int backgrounds = 0;
  tree_->SetOnPaintBackground([&](TVirtualDrawTree&, Canvas& canvas, const TRect& r) {
    ++backgrounds;
    canvas.SetBrushColor(kColorBlue);
    canvas.FillRect(r);
    return true;
  });
  TBitmap shot;
  // Renders the tree alone, so the probes use the tree's own coordinates without the offset of 10.
  // The rows end at y 80, and the blue probe at y 120 lies in the empty part below.
  RenderControl(*tree_, shot);
  EXPECT_EQ(log, (std::vector<std::string>{"header 0 0-50", "header 1 50-150", "header 2 150-230",
                                           "header -1 230-300", "cell 0,0", "cell 0,1", "cell 0,2", "cell 1,0",
                                           "cell 1,1", "cell 1,2"}));
  EXPECT_EQ(backgrounds, 1);
  struct Probe {
    int x, y;
    TColor want;
  };
  for (const Probe& p : {Probe{5, 5, Rgb(255, 250, 235)}, Probe{20, 30, kColorWhite}, Probe{20, 60, Rgb(244, 244, 244)},
                         Probe{200, 30, kColorRed}, Probe{140, 30, kColorWhite}, Probe{240, 30, kColorWhite},
                         Probe{20, 120, kColorBlue}}) {
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    EXPECT_EQ(shot.Pixel(p.x, p.y), p.want);
  }
  // The selected row takes the selection colour unless the owner says else.
  tree_->SetOnBeforeItemErase(nullptr);
  TVTSelectionColors sel;
  // Both colours are the same, so the check does not depend on whether the tree has the focus.
  sel.focused = sel.unfocused = Rgb(255, 242, 212);
  tree_->SetSelectionColors(sel);
  tree_->SetSelected(tree_->Node(1));
  RenderControl(*tree_, shot);
  EXPECT_EQ(shot.Pixel(20, 60), Rgb(255, 242, 212));
  EXPECT_EQ(shot.Pixel(20, 30), kColorWhite);
}

// Deleting the selected row clears the selection instead of passing it to a neighbour. The row
// with code 3 moves up to index 1 and takes the place from y 50 to 80.
TEST_F(VirtualDrawTreeTest, DeletingRowsKeepsIndexesAndSelectionSound) {
  AddRows({{1}, {2}, {3}});
  tree_->SetSelected(tree_->Node(1));
  tree_->DeleteNode(tree_->Node(1));
  EXPECT_EQ(tree_->Selected(), nullptr);
  EXPECT_EQ(Codes(), (std::vector<int>{1, 3}));
  EXPECT_EQ(tree_->Node(1)->Index(), 1);
  EXPECT_EQ(tree_->RowRect(*tree_->Node(1)), (TRect{0, 50, 300, 80}));
  // A node that was never added to the tree has no row, and its rectangle is empty.
  TVTNode stray;
  EXPECT_TRUE(tree_->RowRect(stray).IsEmpty());
  tree_->Clear();
  EXPECT_EQ(tree_->TotalHeight(), 0);
}

}  // namespace
}  // namespace qa
