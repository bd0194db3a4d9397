// The grid column and layout dialogs: the chosen list's rules, naming and
// writing a layout, and deleting user styles.
#include "app/GridFieldFrms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/gfx/Dialogs.h"
#include "platform/gfx/ListControls.h"
#include "tests/platform/gfx/GuiFixture.h"
#include "tests/support/TempDir.h"

namespace qa::app {
namespace {

// Drives the column chooser, the style name dialog and the delete dialog through their methods and
// checks both the lists on screen and the style document behind them. The fixture's document has
// six system styles at 0 to 5 and a user style, 我的, at 6. Modal dialogs are answered by a
// DialogScript, whose answers must be queued before the call that opens the dialog.
class GridFieldFrmsTest : public test::GuiTest {
 protected:
  void SetUp() override {
    doc_ = LoadGridStyles(dir_.Sub("GridStyle.Xml"), "DataSet", "");
    ASSERT_NE(doc_, nullptr);
    TXMLGridStyleNode mine = doc_->AddStyle();
    mine.SetName("我的");
    TGridHeadRecords records;
    InitGridHeadRecords(records);
    mine.SetRecords(records);
  }
  static std::string Names(const TListBox& list) {
    std::string s;
    for (int i = 0; i < list.Items().Count(); ++i) s += list.Items()[i] + ";";
    return s;
  }
  // A chooser whose chosen list holds the first n offered columns.
  std::unique_ptr<TGridFieldFrm> Chooser(int n) {
    // Offered column i has kind i, so after this the chosen list holds kinds 0 to n-1 and each
    // position equals its kind. The offered columns are deselected again so that a later
    // AddSelected adds only what the test picks.
    auto f = std::make_unique<TGridFieldFrm>(&screen_, doc_.get());
    f->Chosen().Clear();
    for (int i = 0; i < n; ++i) f->Fields().SetSelected(i, true);
    f->AddSelected();
    for (int i = 0; i < n; ++i) f->Fields().SetSelected(i, false);
    return f;
  }

  test::TempDir dir_;
  std::unique_ptr<TXMLGridStyleDataSet> doc_;
};

TEST_F(GridFieldFrmsTest, AddingAndRemovingKeepTheFixedColumns) {
  auto f = Chooser(3);
  EXPECT_EQ(f->Fields().Items().Count(), kGridColumnKinds);
  EXPECT_EQ(Names(f->Chosen()), "序号;代码;名称;");
  f->AddAll();  // no duplicates
  EXPECT_EQ(f->Chosen().Items().Count(), kGridColumnKinds);
  f->DeleteAll();
  // Four columns are fixed. The fourth, 收盘价, was not among the first three and came in with
  // AddAll.
  EXPECT_EQ(Names(f->Chosen()), "序号;代码;名称;收盘价;");
  f->Chosen().SetSelected(0, true);
  f->Chosen().SetSelected(3, true);
  f->DeleteSelected();  // fixed: nothing
  EXPECT_EQ(f->Chosen().Items().Count(), 4);
}

// Each case gives the number of entries, the selected positions, the direction and the expected
// kinds. Selected neighbours move as a block: with six entries, 4 and 5 moving up both pass 3,
// giving 012453, and 3 and 4 moving down both pass 5, giving 012534.
TEST_F(GridFieldFrmsTest, MoveRules) {
  struct Case {
    int entries;
    std::vector<int> selected;
    bool up;
    const char* order;  // kinds after the move
  } cases[] = {
      {4, {3}, true, "0123"},      // four or fewer: up does nothing
      {6, {3}, true, "012345"},    // position 3 never moves up
      {6, {4}, true, "012435"},
      {6, {4, 5}, true, "012453"},
      {6, {2}, false, "012345"},   // positions 0-2 never move down
      {6, {3}, false, "012435"},
      {6, {5}, false, "012345"},   // the last stays
      {6, {3, 4}, false, "012534"},
  };
  for (const Case& c : cases) {
    auto f = Chooser(c.entries);
    for (const int i : c.selected) f->Chosen().SetSelected(i, true);
    if (c.up) f->MoveUp();
    else f->MoveDown();
    std::string order;
    // With at most six entries every kind is a single digit, so the string has one character per
    // entry.
    for (int i = 0; i < f->Chosen().Items().Count(); ++i) order += std::to_string(f->ChosenKind(i));
    EXPECT_EQ(order, c.order) << c.entries << (c.up ? " up" : " down");
    // Moved entries stay selected.
    int selected = 0;
    // Counted for refused moves as well: an entry that stays put must also keep its selection.
    for (int i = 0; i < f->Chosen().Items().Count(); ++i) selected += f->Chosen().Selected(i) ? 1 : 0;
    EXPECT_EQ(selected, static_cast<int>(c.selected.size()));
  }
}

TEST_F(GridFieldFrmsTest, SavingALayoutWritesTheFiftyEightRecords) {
  auto f = Chooser(0);
  f->SetStyleIndex(6);
  f->Show();  // the user style: every column
  EXPECT_EQ(f->Chosen().Items().Count(), 0);
  f->Chosen().Clear();
  // Added one at a time with 57 ahead of 11, so the chosen order differs from the order of kinds.
  // Deselecting after each step keeps the next AddSelected to one column.
  for (const int kind : {0, 1, 2, 7, 57, 11}) {
    f->Fields().SetSelected(kind, true);
    f->AddSelected();
    f->Fields().SetSelected(kind, false);
  }
  DialogScript script;
  // A system name is refused and the dialog stays; then the user's style.
  script.AnswerForm([](TCustomForm& form) {
    auto& names = dynamic_cast<TGridStyleFrm&>(form);
    EXPECT_EQ(names.Styles().ItemIndex(), 6);
    // 中线 is refused even with spaces around it, and " 我的 " finds the existing style, so the name
    // is trimmed before it is compared.
    names.Styles().SetText(" 中线 ");
    EXPECT_FALSE(names.SaveName());
    names.Styles().SetText(" 我的 ");
    ASSERT_TRUE(names.SaveName());
    names.SetModalResult(kMrOk);
  });
  // Answers the refusal box, which opens while the name dialog is still being handled. It has to
  // be queued before SaveLayout.
  script.AnswerBox(kIdOk);
  f->SaveLayout();
  EXPECT_EQ(f->ModalResult(), kMrOk);
  EXPECT_EQ(f->StyleIndex(), 6);
  const auto box = std::find_if(script.Log().begin(), script.Log().end(),
                                [](const DialogScript::Entry& e) { return e.kind == "box"; });
  ASSERT_NE(box, script.Log().end());
  EXPECT_EQ(box->caption, "系统提示");
  EXPECT_EQ(box->text, "[中线]为系统风格，不能更改或删除!");

  // Saving under an existing name rewrites style 6 in place.
  const TGridHeadRecords records = doc_->GetStyle(6).GetRecords();
  ASSERT_EQ(records.size(), static_cast<size_t>(kGridColumnKinds));
  const int order[] = {0, 1, 2, 7, 57, 11};
  // Records stay in order of kind, hidden columns included; the place on screen is in
  // DataColIndex. Kind 57 is fifth in the chosen list and gets 4, kind 11 gets 5, and kind 3, not
  // chosen, gets -1 but still has its default width.
  for (int k = 0; k < kGridColumnKinds; ++k) {
    const auto* pos = std::find(std::begin(order), std::end(order), k);
    const bool shown = pos != std::end(order);
    EXPECT_EQ(records[k].ColIndex, k);
    EXPECT_EQ(records[k].Visable, shown) << k;
    EXPECT_EQ(records[k].DataColIndex, shown ? static_cast<int>(pos - std::begin(order)) : -1) << k;
    EXPECT_EQ(records[k].ColWidth, GetDefaultColumnWidth(k)) << k;
  }
  // Shown again: the saved order.
  f->Hide();
  // Showing the dialog again fills the chosen list from the stored records, so this checks that
  // order survives the round trip.
  f->Show();
  EXPECT_EQ(Names(f->Chosen()), "序号;代码;名称;收盘价;所属行业;中线当前趋势;");
}

TEST_F(GridFieldFrmsTest, WithoutStylesSavingMakesTheFirst) {
  TXMLGridStyleDataSet empty;
  TGridFieldFrm f(&screen_, &empty);
  f.Show();
  EXPECT_EQ(f.Chosen().Items().Count(), kGridColumnKinds);
  DialogScript script;
  script.AnswerForm([](TCustomForm& form) {
    auto& names = dynamic_cast<TGridStyleFrm&>(form);
    names.Styles().SetText("新版面");
    // The dialog closes with OK only if the name was accepted.
    if (names.SaveName()) names.SetModalResult(kMrOk);
  });
  f.SaveLayout();
  ASSERT_EQ(empty.StyleCount(), 1);
  EXPECT_EQ(empty.GetStyle(0).Name(), "新版面");
  EXPECT_EQ(empty.GetStyle(0).GetRecords().size(), static_cast<size_t>(kGridColumnKinds));
  // The chooser now points at the style it just made.
  EXPECT_EQ(f.StyleIndex(), 0);
}

TEST_F(GridFieldFrmsTest, DeletingStyles) {
  // Six system styles, 我的 at 6 and this one at 7 make the eight counted below.
  doc_->AddStyle().SetName("第二");
  TGridStyleDeleteFrm f(&screen_, doc_.get());
  f.SetStyleIndex(0);
  f.Show();
  DialogScript script;
  script.AnswerBox(kIdOk);
  f.DeleteChosen();  // 综合: refused
  EXPECT_EQ(doc_->StyleCount(), 8);
  f.Styles().SetItemIndex(6);
  // Answering No must leave the document unchanged.
  script.AnswerBox(kIdNo);
  f.DeleteChosen();
  EXPECT_EQ(doc_->StyleCount(), 8);
  script.AnswerBox(kIdYes);
  f.DeleteChosen();
  EXPECT_EQ(doc_->StyleCount(), 7);
  EXPECT_EQ(doc_->IndexOfStyle("我的"), -1);
  EXPECT_EQ(f.StyleIndex(), 5);  // the entry before
  EXPECT_EQ(f.Styles().Items()[f.Styles().ItemIndex()], "碧波通宝低点");
  // One refusal and two questions. Entry 1 is the question answered with No.
  ASSERT_EQ(script.Log().size(), 3u);
  EXPECT_EQ(script.Log()[1].text, "是否删除[我的]风格");

  // Deleting the first entry selects the new first one.
  TXMLGridStyleDataSet users;
  users.AddStyle().SetName("甲");
  users.AddStyle().SetName("乙");
  TGridStyleDeleteFrm g(&screen_, &users);
  // Here index 0 can be deleted, while above it was refused: what counts is whether the style is a
  // system one, not its position.
  g.SetStyleIndex(0);
  g.Show();
  script.AnswerBox(kIdYes);
  g.DeleteChosen();
  EXPECT_EQ(g.StyleIndex(), 0);
  EXPECT_EQ(users.GetStyle(0).Name(), "乙");
  script.AnswerBox(kIdYes);
  g.DeleteChosen();
  // With no style left there is nothing to select, which is shown by -1.
  EXPECT_EQ(g.StyleIndex(), -1);
  EXPECT_EQ(users.StyleCount(), 0);
}

}  // namespace
}  // namespace qa::app
