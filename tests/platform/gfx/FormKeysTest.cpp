// Forms as dialogs: Tab order, dialog keys (Default and Cancel buttons,
// ModalResult ending ShowModal), a control that claims Tab, OnExit keeping
// the focus, placement, minimum size and window state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/Buttons.h"
#include "platform/gfx/Edits.h"
#include "tests/platform/gfx/GuiFixture.h"

namespace qa {
namespace {

class FormKeysTest : public test::GuiTest {
 protected:
  FormKeysTest() {
    form_.SetBounds(0, 0, 400, 300);
    edit_ = &form_.Add<TEdit>();
    edit_->SetName("edit");
    memo_ = &form_.Add<TMemo>();
    memo_->SetName("memo");
    ok_ = &form_.Add<TButton>();
    ok_->SetName("ok");
    ok_->SetDefault(true);
    ok_->SetModalResult(kMrOk);
    cancel_ = &form_.Add<TButton>();
    cancel_->SetName("cancel");
    cancel_->SetCancel(true);
    cancel_->SetModalResult(kMrCancel);
    plain_ = &form_.Add<TButton>();
    plain_->SetName("plain");
    for (TButton* b : {ok_, cancel_, plain_}) {
      b->SetOnClick([this](TControl& c) { clicks_.push_back(c.Name()); });
    }
    form_.Show();
  }
  TForm form_;
  TEdit* edit_;
  TMemo* memo_;
  TButton *ok_, *cancel_, *plain_;
  std::vector<std::string> clicks_;
};

TEST_F(FormKeysTest, ReturnAndEscapePressTheDefaultAndCancelButtons) {
  struct Case {
    TWinControl* focus;
    uint16_t key;
    const char* clicked;  // "" none
  };
  const Case cases[] = {
      {edit_, kVkReturn, "ok"},       {edit_, kVkEscape, "cancel"}, {plain_, kVkReturn, "plain"},
      {cancel_, kVkReturn, "cancel"}, {plain_, kVkEscape, "cancel"}, {memo_, kVkReturn, ""},
      {memo_, kVkEscape, "cancel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.focus->Name() + " " + std::to_string(c.key));
    clicks_.clear();
    ASSERT_TRUE(c.focus->SetFocus());
    screen_.PressKey(c.key);
    EXPECT_EQ(clicks_.empty() ? std::string() : clicks_.front(), c.clicked);
    EXPECT_LE(clicks_.size(), 1u);
  }
  EXPECT_EQ(memo_->Text(), "\n");  // the memo took its Return as a new line
  // A used dialog key reaches neither KeyDown nor KeyPress of the control.
  std::string keys;
  edit_->SetOnKeyDown([&](TControl&, uint16_t& k, TShiftState) { keys += "d" + std::to_string(k); });
  edit_->SetOnKeyPress([&](TControl&, char32_t& k) { keys += "p" + std::to_string(static_cast<int>(k)); });
  edit_->SetFocus();
  screen_.PressKey(kVkReturn);
  screen_.PressKey('A');
  EXPECT_EQ(keys, "d65p97");
  // Without an enabled default button Return goes to the control.
  ok_->SetEnabled(false);
  screen_.PressKey(kVkReturn);
  EXPECT_EQ(keys, "d65p97d13p13");
}

TEST_F(FormKeysTest, ModalResultOfAButtonEndsShowModal) {
  form_.Hide();
  struct Case {
    uint16_t key;
    TModalResult want;
  };
  for (const Case& c : {Case{kVkReturn, kMrOk}, Case{kVkEscape, kMrCancel}}) {
    loop_.PostThreadTask([&] {
      edit_->SetFocus();
      screen_.PressKey(c.key);
    });
    EXPECT_EQ(form_.ShowModal(), c.want);
    EXPECT_FALSE(form_.Visible());
  }
  // A click on a button without a result leaves the dialog open.
  loop_.PostThreadTask([&] {
    screen_.Click(plain_->Left() + 5, plain_->Top() + 5);
    EXPECT_TRUE(form_.Visible());
    screen_.Click(ok_->Left() + 5, ok_->Top() + 5);
  });
  ok_->SetBounds(100, 200, 75, 25);
  plain_->SetBounds(200, 200, 75, 25);
  EXPECT_EQ(form_.ShowModal(), kMrOk);
}

TEST_F(FormKeysTest, TabMovesThroughTabStopsAndAControlMayClaimIt) {
  auto& off = form_.Add<TEdit>();
  off.SetEnabled(false);  // skipped
  auto& no_stop = form_.Add<TEdit>();
  no_stop.SetTabStop(false);  // skipped
  auto order = [&](TShiftState shift, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
      screen_.PressKey(kVkTab, shift);
      auto* c = static_cast<TWinControl*>(screen_.ActiveControl());
      s += (c != nullptr ? c->Name() : "-") + " ";
    }
    return s;
  };
  edit_->SetFocus();
  EXPECT_EQ(order(0, 5), "memo ok cancel plain edit ");
  EXPECT_EQ(order(kSsShift, 2), "plain cancel ");
  // The memo claims Tab: it gets the key (and types it), the focus stays.
  memo_->SetWantTabs(true);
  memo_->SetFocus();
  screen_.PressKey(kVkTab);
  screen_.KeyPress(U'\t');
  EXPECT_TRUE(memo_->Focused());
  EXPECT_EQ(memo_->Text(), "\t");
}

TEST_F(FormKeysTest, OnExitMayKeepTheFocus) {
  int exits = 0;
  edit_->SetOnExit([&](TControl&) {
    ++exits;
    if (edit_->Text().empty()) edit_->SetFocus();  // a required field
  });
  int enters = 0;
  memo_->SetOnEnter([&](TControl&) { ++enters; });
  edit_->SetFocus();
  EXPECT_FALSE(memo_->SetFocus());
  EXPECT_TRUE(edit_->Focused());
  EXPECT_EQ(enters, 0);
  edit_->SetText("x");
  EXPECT_TRUE(memo_->SetFocus());
  EXPECT_EQ(exits, 2);
  EXPECT_EQ(enters, 1);
}

TEST_F(FormKeysTest, PlacementMinimumSizeAndWindowState) {
  TForm owner;
  owner.SetBounds(100, 100, 600, 400);
  TForm dialog;
  dialog.SetBounds(0, 0, 200, 100);
  dialog.SetOwner(&owner);
  dialog.SetPosition(TPosition::kOwnerFormCenter);
  dialog.Show();
  EXPECT_EQ(dialog.BoundsRect(), Bounds(300, 250, 200, 100));
  dialog.Hide();
  dialog.SetPosition(TPosition::kScreenCenter);
  dialog.Show();
  EXPECT_EQ(dialog.BoundsRect(), Bounds(412, 334, 200, 100));

  dialog.SetMinSize(250, 50);
  EXPECT_EQ(dialog.Width(), 250);
  dialog.SetBounds(0, 0, 10, 10);
  EXPECT_EQ(dialog.BoundsRect(), Bounds(0, 0, 250, 50));

  dialog.SetWindowState(TWindowState::kMaximized);
  EXPECT_EQ(dialog.BoundsRect(), Bounds(0, 0, 1024, 768));
  dialog.SetWindowState(TWindowState::kNormal);
  EXPECT_EQ(dialog.BoundsRect(), Bounds(0, 0, 250, 50));
  // Maximised, a form leaves the desktop's panels uncovered.
  screen_.SetDesktop(1024, 768, {0, 24, 1024, 800});
  EXPECT_EQ(screen_.WorkArea(), (TRect{0, 24, 1024, 768}));
  dialog.SetWindowState(TWindowState::kMaximized);
  EXPECT_EQ(dialog.BoundsRect(), Bounds(0, 24, 1024, 744));
  dialog.SetWindowState(TWindowState::kNormal);

  // The owned form stays above its owner when the owner comes forward.
  owner.Show();
  dialog.Show();
  owner.SetFocus();
  EXPECT_EQ(screen_.ActiveForm(), &owner);
  EXPECT_EQ(screen_.Forms(0), &dialog);

  dialog.SetAlphaBlend(true);
  dialog.SetAlphaBlendValue(200);
  EXPECT_EQ(dialog.AlphaBlendValue(), 200);
  {
    TForm gone;
    dialog.SetOwner(&gone);
  }
  EXPECT_EQ(dialog.Owner(), nullptr);
}

}  // namespace
}  // namespace qa
