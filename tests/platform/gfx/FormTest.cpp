// Forms: showing, activation, closing with its questions and actions,
// modal forms in a nested loop, forms owned by the screen.
#include "platform/gfx/Form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/StdControls.h"
#include "tests/platform/gfx/GuiFixture.h"

namespace qa {
namespace {

class FormTest : public test::GuiTest {};

TEST_F(FormTest, ShowHideAndActivation) {
  std::vector<std::string> events;
  TForm a;
  TForm b;
  for (auto* f : {&a, &b}) {
    std::string n = f == &a ? "a" : "b";
    f->SetOnShow([&events, n](TControl&) { events.push_back(n + ":show"); });
    f->SetOnHide([&events, n](TControl&) { events.push_back(n + ":hide"); });
    f->SetOnActivate([&events, n](TControl&) { events.push_back(n + ":activate"); });
    f->SetOnDeactivate([&events, n](TControl&) { events.push_back(n + ":deactivate"); });
  }
  EXPECT_FALSE(a.Visible());
  EXPECT_FALSE(a.Showing());
  EXPECT_EQ(screen_.FormCount(), 2);
  a.Show();
  b.Show();
  a.Show();  // already visible: back to the front
  b.Hide();
  a.Hide();
  EXPECT_EQ(events, (std::vector<std::string>{"a:show", "a:activate", "b:show", "a:deactivate", "b:activate",
                                               "b:deactivate", "a:activate", "b:hide", "a:hide", "a:deactivate"}));
  EXPECT_EQ(screen_.ActiveForm(), nullptr);
}

TEST_F(FormTest, CloseAsksAndActs) {
  struct Case {
    const char* name;
    bool can_close;
    TCloseAction action;
    bool owned;
    bool visible_after;
    bool deleted_after_pump;
  };
  const Case cases[] = {
      {"refused by OnCloseQuery", false, TCloseAction::kHide, false, true, false},
      {"kNone keeps it", true, TCloseAction::kNone, false, true, false},
      {"kHide hides", true, TCloseAction::kHide, false, false, false},
      {"kMinimize hides", true, TCloseAction::kMinimize, false, false, false},
      {"kFree on a form the screen owns deletes it later", true, TCloseAction::kFree, true, false, true},
      {"kFree on a form the caller owns only hides it", true, TCloseAction::kFree, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    struct Probe : TForm {
      using TForm::TForm;
      ~Probe() override {
        if (deleted != nullptr) *deleted = true;
      }
      bool* deleted = nullptr;
    };
    bool deleted = false;
    std::unique_ptr<Probe> mine;
    Probe* form;
    if (c.owned) {
      form = &screen_.CreateForm<Probe>();
      screen_.SetMainForm(nullptr);
    } else {
      mine = std::make_unique<Probe>(&screen_);
      form = mine.get();
    }
    form->deleted = &deleted;
    std::vector<std::string> asked;
    form->SetOnCloseQuery([&](TCustomForm&, bool& can) {
      asked.push_back("query");
      can = c.can_close;
    });
    form->SetOnClose([&](TCustomForm&, TCloseAction& action) {
      asked.push_back(action == TCloseAction::kHide ? "close(hide)" : "close(?)");
      action = c.action;
    });
    form->Show();
    form->Close();
    EXPECT_EQ(asked, c.can_close ? (std::vector<std::string>{"query", "close(hide)"})
                                 : (std::vector<std::string>{"query"}));
    EXPECT_FALSE(deleted);
    EXPECT_EQ(form->Visible(), c.visible_after);
    loop_.PumpUntilIdle();
    EXPECT_EQ(deleted, c.deleted_after_pump);
    if (deleted) {
      EXPECT_EQ(screen_.FormCount(), 0);
    }
    if (mine) mine->deleted = nullptr;
  }
  EXPECT_FALSE(loop_.QuitRequested());
}

TEST_F(FormTest, ClosingTheMainFormQuitsTheLoop) {
  TForm& main = screen_.CreateForm<TForm>();
  EXPECT_EQ(screen_.MainForm(), &main);
  TForm& other = screen_.CreateForm<TForm>();
  EXPECT_EQ(screen_.MainForm(), &main);
  other.Show();
  other.Close();
  EXPECT_FALSE(loop_.QuitRequested());
  main.Show();
  main.Close();
  EXPECT_TRUE(loop_.QuitRequested());
}

TEST_F(FormTest, ShowModalRunsANestedLoopUntilModalResult) {
  TForm owner;
  owner.SetBounds(0, 0, 200, 200);
  owner.Show();
  TForm dialog;
  dialog.SetBounds(50, 50, 100, 100);
  int owner_clicks = 0;
  owner.SetOnClick([&](TControl&) { ++owner_clicks; });
  std::vector<std::string> seen;
  loop_.PostThreadTask([&] {
    seen.push_back(dialog.Modal() ? "modal" : "not modal");
    EXPECT_EQ(screen_.ActiveForm(), &dialog);
    EXPECT_EQ(screen_.ModalForm(), &dialog);
    // Other forms get no input while the dialog is up.
    EXPECT_FALSE(screen_.Click(10, 10));
    EXPECT_TRUE(screen_.Click(60, 60));
    dialog.SetModalResult(kMrOk);
  });
  EXPECT_EQ(dialog.ShowModal(), kMrOk);
  EXPECT_EQ(seen, (std::vector<std::string>{"modal"}));
  EXPECT_EQ(owner_clicks, 0);
  EXPECT_FALSE(dialog.Visible());
  EXPECT_FALSE(dialog.Modal());
  EXPECT_EQ(screen_.ActiveForm(), &owner);
  screen_.Click(10, 10);
  EXPECT_EQ(owner_clicks, 1);
}

// A window shown while a dialog is modal (a push beside the main window)
// stands in front of the main window; when the dialog closes, the keys go
// to the window the user opened the dialog from, not to the pushed one.
TEST_F(FormTest, ClosingAModalDialogGivesTheKeysBackToTheFormItCameFrom) {
  TForm main;
  main.SetBounds(0, 0, 400, 300);
  std::string typed_main, typed_pushed;
  main.SetKeyPreview(true);
  main.SetOnKeyPress([&](TControl&, char32_t& ch) { typed_main += static_cast<char>(ch); });
  main.Show();
  TForm pushed;
  pushed.SetBounds(50, 50, 200, 100);
  pushed.SetKeyPreview(true);
  pushed.SetOnKeyPress([&](TControl&, char32_t& ch) { typed_pushed += static_cast<char>(ch); });
  TForm dialog;
  dialog.SetBounds(100, 100, 100, 80);
  loop_.PostThreadTask([&] {
    // As a push shows it: the modal dialog stays the active form.
    pushed.Show();
    dialog.Show();
    EXPECT_EQ(screen_.ActiveForm(), &dialog);
    dialog.SetModalResult(kMrOk);
  });
  EXPECT_EQ(dialog.ShowModal(), kMrOk);
  EXPECT_TRUE(pushed.Visible());
  EXPECT_EQ(screen_.ActiveForm(), &main);
  for (char c : std::string("600000")) screen_.PressKey(static_cast<uint16_t>(c));
  EXPECT_EQ(typed_main, "600000");
  EXPECT_EQ(typed_pushed, "");

  // A form the dialog's run closed, or one that no longer shows, is left
  // alone: the front form takes the keys.
  loop_.PostThreadTask([&] {
    main.Hide();
    dialog.SetModalResult(kMrOk);
  });
  EXPECT_EQ(dialog.ShowModal(), kMrOk);
  EXPECT_EQ(screen_.ActiveForm(), &pushed);
}

TEST_F(FormTest, ModalCloseAsksAndMayBeRefused) {
  TForm dialog;
  int queries = 0;
  dialog.SetOnCloseQuery([&](TCustomForm&, bool& can) { can = ++queries > 1; });
  loop_.PostThreadTask([&] { dialog.Close(); });  // refused: the loop goes on
  loop_.PostThreadTask([&] {
    EXPECT_TRUE(dialog.Visible());
    EXPECT_EQ(dialog.ModalResult(), kMrNone);
    dialog.Close();
  });
  EXPECT_EQ(dialog.ShowModal(), kMrCancel);
  EXPECT_EQ(queries, 2);
}

TEST_F(FormTest, ModalLoopEndsWhenTheProgramQuits) {
  TForm dialog;
  bool closed = false;
  dialog.SetOnClose([&](TCustomForm&, TCloseAction&) { closed = true; });
  loop_.PostThreadTask([&] { loop_.Quit(3); });
  EXPECT_EQ(dialog.ShowModal(), kMrCancel);
  EXPECT_FALSE(closed);
  EXPECT_FALSE(dialog.Visible());
}

TEST_F(FormTest, ModalFormFreedByItsOnClose) {
  TForm& dialog = screen_.CreateForm<TForm>();
  screen_.SetMainForm(nullptr);
  dialog.SetOnClose([](TCustomForm&, TCloseAction& a) { a = TCloseAction::kFree; });
  loop_.PostThreadTask([&] { dialog.SetModalResult(kMrYes); });
  EXPECT_EQ(dialog.ShowModal(), kMrYes);
  EXPECT_EQ(screen_.FormCount(), 1);  // deleted by the loop, not inside ShowModal
  loop_.PumpUntilIdle();
  EXPECT_EQ(screen_.FormCount(), 0);
}

TEST_F(FormTest, SurfaceFollowsTheFormSize) {
  TForm form;
  form.SetBounds(0, 0, 50, 40);
  form.SetColor(kColorRed);
  form.Show();
  loop_.PumpUntilIdle();
  EXPECT_EQ(form.Surface().Width(), 50);
  EXPECT_EQ(form.Surface().Pixel(49, 39), kColorRed);
  form.SetClientSize(80, 60);
  loop_.PumpUntilIdle();
  EXPECT_EQ(form.Surface().Width(), 80);
  EXPECT_EQ(form.Surface().Pixel(79, 59), kColorRed);
  // Moving alone repaints nothing.
  form.SetBounds(10, 10, 80, 60);
  EXPECT_TRUE(form.PendingDamage().empty());
}

TEST_F(FormTest, DamageApartRepaintsTheChildrenUnderTheFormsBackground) {
  // Two small damaged spots far apart: the form repaints its background
  // over the rectangle around both, and the panel in between must paint
  // itself again there.
  TForm form;
  form.SetBounds(0, 0, 200, 100);
  form.SetColor(kColorRed);
  TPanel& panel = form.Add<TPanel>();
  panel.SetBounds(50, 20, 100, 60);
  panel.SetBevelOuter(TBevelCut::kNone);
  panel.SetColor(kColorBlue);
  form.Show();
  loop_.PumpUntilIdle();
  ASSERT_EQ(form.Surface().Pixel(100, 50), kColorBlue);
  form.InvalidateRect({0, 0, 4, 4});
  form.InvalidateRect({196, 96, 200, 100});
  loop_.PumpUntilIdle();
  EXPECT_EQ(form.Surface().Pixel(100, 50), kColorBlue) << "the panel between the spots";
  EXPECT_EQ(form.Surface().Pixel(198, 98), kColorRed);
}

TEST_F(FormTest, DamagedCellsJoinIntoRunsAndTooManySpotsIntoOne) {
  TForm form;
  form.SetBounds(0, 0, 400, 300);
  form.Show();
  loop_.PumpUntilIdle();
  // Cells of 20 x 10 with their lines, side by side on two rows; one more
  // cell on each row, alone, lined up with the other.
  for (int row = 0; row < 2; ++row) {
    for (int x = 0; x < 100; x += 20) form.InvalidateRect({x, row * 10, x + 21, row * 10 + 11});
  }
  form.InvalidateRect({200, 0, 221, 11});
  form.InvalidateRect({200, 10, 221, 21});
  EXPECT_EQ(form.PendingDamage(), (std::vector<TRect>{{0, 0, 101, 11}, {0, 10, 101, 21}, {200, 0, 221, 21}}));
  loop_.PumpUntilIdle();
  ASSERT_TRUE(form.PendingDamage().empty());
  // Spots apart stay apart up to 256; the next one makes one rectangle
  // around them all.
  for (int i = 0; i < 256; ++i) form.InvalidateRect(Bounds(i % 20 * 20, i / 20 * 20, 5, 5));
  EXPECT_EQ(form.PendingDamage().size(), 256u);
  form.InvalidateRect(Bounds(380, 380 - 140, 5, 5));
  EXPECT_EQ(form.PendingDamage(), (std::vector<TRect>{{0, 0, 385, 245}}));
}

}  // namespace
}  // namespace qa
