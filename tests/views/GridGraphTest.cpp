// A grid as a graph of the display area: placed in a composite graph, its
// control lives on the composite's panel, colours reach it, codes skip it,
// and either side may go first.
#include <gtest/gtest.h>

#include <memory>

#include "platform/gfx/Form.h"
#include "tests/platform/gfx/GuiFixture.h"
#include "tests/views/GridFixture.h"
#include "views/GridEngine.h"
#include "views/StockGraph.h"

namespace qa {
namespace {

class FillCountingGrid : public TGrid {
 public:
  using TGrid::TGrid;
  int fills = 0;
  void FillData() override { ++fills; }
};

class GridGraphTest : public test::GuiTest {
 protected:
  GridGraphTest() {
    form_.SetBounds(0, 0, 400, 300);
    root_.PlaceOn(&form_);
    root_.SetAlign(TAlign::kClient);
    form_.Show();
  }
  TForm form_;
  TCompositeStockGraph root_;
};

TEST_F(GridGraphTest, GridInCompositeLivesOnItsPanel) {
  TSubjectData subject;
  FillCountingGrid grid(&subject);
  grid.SetHeaderRows(1);
  grid.SetHeader({"序号", "代码", "名称"});
  root_.AddGraph(&grid);
  EXPECT_EQ(grid.ParentGraph(), &root_);
  EXPECT_EQ(grid.GetGridControl()->Parent(), &root_.Panel());
  EXPECT_EQ(grid.GetControl(), grid.GetGridControl());
  EXPECT_EQ(grid.Control(), grid.GetGridControl());
  EXPECT_TRUE(grid.IsShowing());

  // Colours reach the grid; its control takes the grid background.
  root_.SetStyleAll(test::GridColours());
  EXPECT_EQ(grid.Style().GridBackColor, test::GridColours().GridBackColor);
  EXPECT_EQ(grid.GetGridControl()->Color(), test::GridColours().GridBackColor);

  // A code change skips grids; notifications refill only while the
  // composite shows.
  root_.SetCodeAll("600000");
  EXPECT_EQ(grid.fills, 0);
  subject.Changed();
  EXPECT_EQ(grid.fills, 1);
  root_.SetVisible(false);
  EXPECT_FALSE(grid.IsShowing());
  subject.Changed();
  EXPECT_EQ(grid.fills, 1);
}

TEST_F(GridGraphTest, EitherSideMayGoFirst) {
  // A grid freed inside the composite leaves its child list and panel.
  auto grid = std::make_unique<TGrid>();
  root_.AddGraph(grid.get());
  ASSERT_EQ(root_.ChildCount(), 1);
  grid.reset();
  EXPECT_EQ(root_.ChildCount(), 0);
  EXPECT_EQ(root_.Panel().ControlCount(), 0);

  // A composite freed first hands the control back; the grid still works.
  TGrid survivor;
  {
    TCompositeStockGraph inner;
    inner.AddGraph(&survivor);
    EXPECT_EQ(survivor.GetGridControl()->Parent(), &inner.Panel());
  }
  EXPECT_EQ(survivor.ParentGraph(), nullptr);
  ASSERT_NE(survivor.GetGridControl(), nullptr);
  EXPECT_EQ(survivor.GetGridControl()->Parent(), nullptr);
  survivor.SetRowCount(3);
  EXPECT_EQ(survivor.GetRowCount(), 3);

  // A window that frees the control first leaves a grid without one.
  TGrid orphan;
  {
    TForm host;
    orphan.SetParent(&host);
    EXPECT_EQ(orphan.GetGridControl()->Parent(), &host);
  }
  EXPECT_EQ(orphan.GetGridControl(), nullptr);
  EXPECT_EQ(orphan.Control(), nullptr);
  EXPECT_FALSE(orphan.IsShowing());
  orphan.SetRowCount(4);
  orphan.Redraw();
}

}  // namespace
}  // namespace qa
