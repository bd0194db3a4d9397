/*
 * Drives the check-box tree that shows a plate list in a tree control. The fixture fills a user
 * plate, puts a form with an empty tree control on the test screen, and each test attaches a view
 * that joins the two. Saved plate edits reach the control through the view until it is detached.
 * Checks are set by simulated clicks or by the helper functions and read back as the names of the
 * checked leaves.
 */
#include "core/StockPlateTreeView.h"

#include <gtest/gtest.h>

#include "core/StockPlate.h"
#include "platform/gfx/TreeView.h"
#include "tests/platform/gfx/GuiFixture.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

class StockPlateTreeViewTest : public test::GuiTest {
 protected:
  StockPlateTreeViewTest() {
    form_.SetBounds(0, 0, 300, 300);
    form_.Show();
    tree_ = &form_.Add<TTreeView>();
    tree_->SetBounds(10, 10, 200, 16 * 15 + 4);
    // Saved edits below write to this file in the temporary folder.
    plate_.SetFileName(dir_.Sub("MyKS.dat"));
    EXPECT_TRUE(plate_.Assign({{{"行业", "银行"}, "600000"},
                               {{"行业", "银行"}, "000001"},
                               {{"行业", "汽车"}, "000002"},
                               {{"概念", "电池", "固态"}, "300750"},
                               {{"自选"}, "600000"}}));
  }
  std::string Texts() const {
    std::string s;
    for (TTreeNode* n = tree_->Items().GetFirstNode(); n != nullptr; n = n->GetNext()) {
      // One dot per level makes the nesting visible in a flat string; the top node "全部" has none.
      s += std::string(static_cast<size_t>(n->Level()), '.') + n->Text() + " ";
    }
    return s;
  }
  // Clicks the check box of the node's row (screen coordinates: the form
  // sits at the origin).
  void ClickBox(TTreeNode* node) {
    // The rectangle is empty for a node that is not on view, so its parents must be expanded
    // before the click.
    const TRect row = node->DisplayRect(false);
    ASSERT_FALSE(row.IsEmpty());
    const int y = (row.top + row.bottom) / 2;
    // Scanning the row for the state icon avoids fixing its position here. Hit tests use the
    // control's coordinates and clicks the screen's, hence the 10 added for the control's place on
    // the form.
    for (int x = row.left; x < row.right; ++x) {
      if (tree_->GetHitTestInfoAt(x, y) & kHtOnStateIcon) {
        screen_.Click(10 + x + 2, 10 + y);
        return;
      }
    }
    FAIL() << "no check box on the row of " << node->Text();
  }
  // Gives the first match in node order or null; the callers use the result unchecked, so the text
  // must exist.
  static TTreeNode* Find(TTreeNode* from, const std::string& text) {
    for (TTreeNode* n = from; n != nullptr; n = n->GetNext()) {
      if (n->Text() == text) return n;
    }
    return nullptr;
  }

  test::TempDir dir_;
  TUserStockPlate plate_;
  TForm form_;
  TTreeView* tree_ = nullptr;
};

TEST_F(StockPlateTreeViewTest, ShowsThePlateTreeAndFollowsItsChanges) {
  TStockPlateTreeView view(&plate_);
  view.AttachTreeView(tree_);
  EXPECT_TRUE(tree_->CheckBoxes());
  EXPECT_TRUE(tree_->ReadOnly());
  EXPECT_EQ(Texts(), "全部 .行业 ..银行 ..汽车 .概念 ..电池 ...固态 .自选 ");
  plate_.AddStock("新组", "1", true);  // a saved edit notifies: the control is rebuilt
  EXPECT_EQ(Texts(), "全部 .行业 ..银行 ..汽车 .概念 ..电池 ...固态 .自选 .新组 ");
  plate_.AddStock("未存", "1", false);  // an unsaved edit does not
  // Eight nodes from the fixture plus "新组" make nine; "未存" would be the tenth.
  EXPECT_EQ(tree_->Items().Count(), 9);
  view.AttachTreeView(nullptr);
  plate_.DeletePlate("新组", true);
  EXPECT_EQ(tree_->Items().Count(), 9);  // detached: left alone
}

TEST_F(StockPlateTreeViewTest, CheckingANodeTakesItsSubtreeAlong) {
  TStockPlateTreeView view(&plate_);
  view.AttachTreeView(tree_);
  std::vector<std::string> checked;
  view.GetCheckedPlates(checked);
  EXPECT_TRUE(checked.empty());

  TTreeNode* first = tree_->Items().GetFirstNode();
  TTreeNode* industry = Find(first, "行业");
  ClickBox(industry);
  EXPECT_TRUE(IsTreeNodeChecked(industry));
  EXPECT_TRUE(IsTreeNodeChecked(Find(first, "银行")));
  EXPECT_TRUE(IsTreeNodeChecked(Find(first, "汽车")));
  EXPECT_FALSE(IsTreeNodeChecked(Find(first, "概念")));
  view.GetCheckedPlates(checked);  // leaves only, in node order
  EXPECT_EQ(checked, (std::vector<std::string>{"银行", "汽车"}));

  // "汽车" has to be on view before its box can be clicked.
  industry->Expand(false);
  ClickBox(Find(first, "汽车"));
  view.GetCheckedPlates(checked);
  EXPECT_EQ(checked, (std::vector<std::string>{"银行"}));
  // Unchecking "汽车" left its parent checked, so this click turns the parent off and "银行" with it.
  ClickBox(industry);  // checked -> unchecked, the subtree follows
  view.GetCheckedPlates(checked);
  EXPECT_TRUE(checked.empty());

  view.SetAllChecked(true);
  view.GetCheckedPlates(checked);
  EXPECT_EQ(checked, (std::vector<std::string>{"银行", "汽车", "固态", "自选"}));
  // The deep call on the top node clears every node, while the plain call after it sets that one
  // node alone.
  SetTreeNodeCheckedDeep(first, false);
  SetTreeNodeChecked(Find(first, "固态"), true);
  view.GetCheckedPlates(checked);
  EXPECT_EQ(checked, (std::vector<std::string>{"固态"}));

  SetTreeViewChecked(*tree_, true);
  view.GetCheckedPlates(checked);
  EXPECT_EQ(checked.size(), 4u);
  // The picture of the tree: qa-cli plates --png (tests/tools), kept out of
  // this executable, which the thread checker runs without font libraries.
}

}  // namespace
}  // namespace qa
