// The tree view: building and deleting nodes, rows and hit tests, keys and
// mouse, check boxes (with the subtree following), the update bracket and
// the painted check marks.
#include "platform/gfx/TreeView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/Edits.h"
#include "platform/gfx/ImageList.h"
#include "tests/platform/gfx/GuiFixture.h"

namespace qa {
namespace {

// Stable metrics: rows 16 high, inside a 2-pixel edge; indent 19, so a
// top-level node's button column is x 2..20 and its content starts at 21.
class TreeViewTest : public test::GuiTest {
 protected:
  TreeViewTest() {
    form_.SetBounds(0, 0, 400, 300);
    form_.Show();
    tree_ = &form_.Add<TTreeView>();
    tree_->SetBounds(10, 10, 200, 16 * 10 + 4);  // ten rows
  }
  // a (a1 (a1x), a2), b, c
  void Build() {
    TTreeNodes& n = tree_->Items();
    a_ = n.Add(nullptr, "a");
    b_ = n.Add(nullptr, "b");
    c_ = n.Add(nullptr, "c");
    a1_ = n.AddChild(a_, "a1");
    a2_ = n.AddChild(a_, "a2");
    a1x_ = n.AddChild(a1_, "a1x");
  }
  std::string Names() const {
    std::string s;
    for (int i = 0; i < tree_->Items().Count(); ++i) s += tree_->Items().Item(i)->Text() + " ";
    return s;
  }
  std::string Rows() const {
    std::string s;
    for (int i = 0; i < tree_->RowCount(); ++i) s += tree_->RowNode(i)->Text() + " ";
    return s;
  }
  TForm form_;
  TTreeView* tree_ = nullptr;
  TTreeNode *a_, *b_, *c_, *a1_, *a2_, *a1x_;
};

TEST_F(TreeViewTest, AddsNodesWhereAskedAndKeepsTheCount) {
  Build();
  TTreeNodes& n = tree_->Items();
  n.AddFirst(b_, "first");
  n.AddChildFirst(a_, "a0");
  n.Insert(c_, "beforeC");
  int data = 7;
  TTreeNode* d = n.AddChild(c_, "c1", &data);
  EXPECT_EQ(Names(), "first a a0 a1 a1x a2 b beforeC c c1 ");
  EXPECT_EQ(n.Count(), 10);
  EXPECT_EQ(d->Data(), &data);
  EXPECT_EQ(d->Level(), 1);
  EXPECT_EQ(a1x_->Level(), 2);
  EXPECT_EQ(a2_->Index(), 2);
  EXPECT_TRUE(a1x_->HasAsParent(a_));
  EXPECT_FALSE(a_->HasAsParent(a1x_));

  // Deleting a subtree takes its nodes off the count and the selection.
  tree_->SetSelected(a1x_);
  a1_->Delete();
  EXPECT_EQ(n.Count(), 8);
  EXPECT_EQ(tree_->Selected(), nullptr);
  EXPECT_EQ(Names(), "first a a0 a2 b beforeC c c1 ");
  n.Clear();
  EXPECT_EQ(n.Count(), 0);
  EXPECT_EQ(tree_->RowCount(), 0);
}

TEST_F(TreeViewTest, RowsFollowExpansionAndHitTestsFindTheParts) {
  Build();
  EXPECT_EQ(Rows(), "a b c ");
  a_->Expand(false);
  EXPECT_EQ(Rows(), "a a1 a2 b c ");
  a_->Expand(true);
  EXPECT_EQ(Rows(), "a a1 a1x a2 b c ");
  tree_->SetCheckBoxes(true);
  TImageList images(16, 16);
  tree_->SetImages(&images);
  EXPECT_EQ(tree_->ItemHeight(), 17);  // the pictures are 16 high
  tree_->SetImages(nullptr);

  struct Case {
    int x, y;
    THitTests want;
    const char* node;  // nullptr: none
  };
  // Row 0 "a" y 2..17, row 1 "a1" y 18..33 (level 1: content at 40).
  const Case cases[] = {
      {10, 8, kHtOnButton, "a"},      {22, 8, kHtOnStateIcon, "a"}, {38, 8, kHtOnLabel, "a"},
      {150, 8, kHtOnRight, "a"},      {10, 20, kHtOnIndent, "a1"},  {30, 20, kHtOnButton, "a1"},
      {42, 20, kHtOnStateIcon, "a1"}, {10, 150, kHtNowhere, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(tree_->GetHitTestInfoAt(c.x, c.y), c.want);
    TTreeNode* n = tree_->GetNodeAt(c.x, c.y);
    EXPECT_EQ(n == nullptr ? std::string("-") : n->Text(), c.node == nullptr ? "-" : c.node);
  }
  EXPECT_EQ(a1_->DisplayRect(false), (TRect{2, 18, 198, 34}));
  EXPECT_TRUE(b_->DisplayRect(false).Offset(0, 0).top == 2 + 16 * 4);
  a_->Collapse(false);
  EXPECT_TRUE(a1_->DisplayRect(false).IsEmpty());
}

TEST_F(TreeViewTest, KeysMoveTheSelectionAndExpand) {
  Build();
  tree_->SetFocus();
  std::vector<std::string> changes;
  tree_->SetOnChange([&](TTreeView&, TTreeNode* n) { changes.push_back(n != nullptr ? n->Text() : "-"); });
  struct Step {
    uint16_t key;
    const char* selected;
    const char* rows;
  };
  const Step steps[] = {
      {kVkDown, "a", "a b c "},              // nothing selected: the first row
      {kVkRight, "a", "a a1 a2 b c "},       // expands
      {kVkRight, "a1", "a a1 a2 b c "},      // then goes to the first child
      {kVkAdd, "a1", "a a1 a1x a2 b c "},    // "+" expands
      {kVkEnd, "c", "a a1 a1x a2 b c "},
      {kVkUp, "b", "a a1 a1x a2 b c "},
      {kVkHome, "a", "a a1 a1x a2 b c "},
      {kVkNext, "c", "a a1 a1x a2 b c "},    // a page is longer than the rows
      {kVkPrior, "a", "a a1 a1x a2 b c "},
      {kVkDown, "a1", "a a1 a1x a2 b c "},
      {kVkLeft, "a1", "a a1 a2 b c "},       // collapses
      {kVkLeft, "a", "a a1 a2 b c "},        // then goes to the parent
      {kVkSubtract, "a", "a b c "},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.key);
    screen_.PressKey(s.key);
    ASSERT_NE(tree_->Selected(), nullptr);
    EXPECT_EQ(tree_->Selected()->Text(), s.selected);
    EXPECT_EQ(Rows(), s.rows);
  }
  EXPECT_EQ(changes.front(), "a");
  EXPECT_EQ(changes.size(), 9u);

  // OnChanging can keep the selection where it is.
  tree_->SetOnChanging([](TTreeView&, TTreeNode* n, bool& allow) { allow = n == nullptr || n->Text() != "b"; });
  screen_.PressKey(kVkDown);
  EXPECT_EQ(tree_->Selected()->Text(), "a");
}

TEST_F(TreeViewTest, CollapsingMovesTheSelectionOutOfTheSubtree) {
  Build();
  a_->Expand(true);
  tree_->SetSelected(a1x_);
  a_->Collapse(false);
  EXPECT_EQ(tree_->Selected(), a_);
}

TEST_F(TreeViewTest, MouseExpandsSelectsAndTogglesChecks) {
  Build();
  tree_->SetCheckBoxes(true);
  std::vector<std::string> checked;
  tree_->SetOnChecked([&](TTreeView&, TTreeNode* n) { checked.push_back(n->Text() + (n->Checked() ? "+" : "-")); });
  screen_.Click(10 + 10, 10 + 8);  // a's button
  EXPECT_TRUE(a_->Expanded());
  screen_.Click(10 + 60, 10 + 8 + 16 * 3);  // b's label (a a1 a2 b)
  EXPECT_EQ(tree_->Selected(), b_);
  EXPECT_TRUE(tree_->Focused());
  screen_.Click(10 + 12, 10 + 8 + 16);  // a1's indent: selects it
  EXPECT_FALSE(a1_->Checked());
  screen_.Click(10 + 42, 10 + 8 + 16);  // a1's box
  EXPECT_TRUE(a1_->Checked());
  EXPECT_FALSE(a1x_->Checked());  // only the node by default
  screen_.PressKey(kVkSpace);     // toggles the selected node (a1 now)
  EXPECT_FALSE(a1_->Checked());
  EXPECT_EQ(checked, (std::vector<std::string>{"a1+", "a1-"}));

  // With AutoCheckChildren the subtree follows the user's toggle.
  tree_->SetAutoCheckChildren(true);
  screen_.Click(10 + 22, 10 + 8);  // a's box
  for (TTreeNode* n : {a_, a1_, a1x_, a2_}) EXPECT_TRUE(n->Checked()) << n->Text();
  EXPECT_FALSE(b_->Checked());
  // Double-click on a label toggles the expansion.
  screen_.DoubleClick(10 + 40, 10 + 8);
  EXPECT_FALSE(a_->Expanded());
}

TEST_F(TreeViewTest, ScrollsTheSelectionIntoViewAndByWheel) {
  TTreeNodes& n = tree_->Items();
  n.BeginUpdate();
  std::vector<TTreeNode*> nodes;
  for (int i = 0; i < 30; ++i) nodes.push_back(n.Add(nullptr, "n" + std::to_string(i)));
  n.EndUpdate();
  EXPECT_EQ(tree_->VisibleRowCount(), 10);
  tree_->SetSelected(nodes[25]);
  EXPECT_EQ(tree_->TopItem(), nodes[16]);
  tree_->SetSelected(nodes[3]);
  EXPECT_EQ(tree_->TopItem(), nodes[3]);
  screen_.MouseWheel(50, 50, -120);
  EXPECT_EQ(tree_->TopItem(), nodes[6]);
  screen_.MouseWheel(50, 50, -120 * 20);
  EXPECT_EQ(tree_->TopItem(), nodes[20]);  // never past the last page
  EXPECT_EQ(tree_->GetNodeAt(20, 2)->Text(), "n20");
}

TEST_F(TreeViewTest, UpdateBracketPaintsOnceAtTheEnd) {
  Build();
  form_.Update();
  tree_->Items().BeginUpdate();
  for (int i = 0; i < 100; ++i) tree_->Items().AddChild(b_, "x");
  b_->Expand(false);
  EXPECT_TRUE(form_.PendingDamage().empty());
  tree_->Items().EndUpdate();
  EXPECT_FALSE(form_.PendingDamage().empty());
  EXPECT_EQ(tree_->RowCount(), 103);
}

TEST_F(TreeViewTest, CheckedNodesShowATick) {
  Build();
  tree_->SetCheckBoxes(true);
  b_->SetChecked(true);
  form_.Update();
  // The box of row r spans x 22..34, y 2 + 16 r + 2 .. +14 (tree coordinates).
  auto dark_in_box = [&](int row) {
    int n = 0;
    for (int y = 2 + 16 * row + 3; y < 2 + 16 * row + 13; ++y) {
      for (int x = 22 + 2; x < 22 + 11; ++x) {
        if (form_.Surface().Pixel(10 + x, 10 + y) == kColorBlack) ++n;
      }
    }
    return n;
  };
  EXPECT_GT(dark_in_box(1), 10);  // b
  EXPECT_EQ(dark_in_box(0), 0);   // a
  EXPECT_EQ(dark_in_box(2), 0);   // c
  EXPECT_EQ(form_.Surface().Pixel(10 + 22 + 4, 10 + 4 + 4), kColorWhite);  // inside a's box
}

TEST_F(TreeViewTest, F2EditsTheSelectedNodeUnlessReadOnly) {
  Build();
  tree_->SetSelected(b_);
  tree_->SetFocus();
  std::vector<std::string> edited;
  tree_->SetOnEdited([&](TTreeView&, TTreeNode* n, std::string& text) {
    edited.push_back(n->Text() + ">" + text);
    text += "!";
  });
  struct Case {
    const char* typed;
    uint16_t end_key;  // 0: the editor loses the focus by a click elsewhere
    const char* want;
  };
  const Case cases[] = {{"x", kVkReturn, "x!"}, {"y", kVkEscape, "x!"}, {"z", 0, "z!"}};
  auto& other = form_.Add<TEdit>();
  other.SetBounds(250, 10, 100, 21);
  for (const Case& c : cases) {
    tree_->SetFocus();
    screen_.PressKey(kVkF1 + 1);
    ASSERT_TRUE(tree_->IsEditing());
    screen_.KeyPress(static_cast<char32_t>(c.typed[0]));  // replaces the selected text
    if (c.end_key != 0) {
      screen_.PressKey(c.end_key);
      EXPECT_TRUE(tree_->Focused());
    } else {
      screen_.Click(260, 15);
      EXPECT_TRUE(other.Focused());
    }
    loop_.PumpUntilIdle();
    EXPECT_FALSE(tree_->IsEditing());
    EXPECT_EQ(b_->Text(), c.want);
  }
  EXPECT_EQ(edited, (std::vector<std::string>{"b>x", "x!>z"}));
  tree_->SetReadOnly(true);
  tree_->SetFocus();
  screen_.PressKey(kVkF1 + 1);
  EXPECT_FALSE(tree_->IsEditing());
}

}  // namespace
}  // namespace qa
