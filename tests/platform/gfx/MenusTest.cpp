// Menus: accelerators and shortcut texts, popups on the screen's popup
// layer, picking by mouse, keys and caption path, radio groups, column
// breaks, run-time changes, shortcuts before KeyDown, shared actions.
#include "platform/gfx/Menus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/Image.h"
#include "platform/gfx/ToolBars.h"
#include "tests/platform/gfx/GuiFixture.h"

namespace qa {
namespace {

using Log = std::vector<std::string>;

// A plain TEST without the fixture, since these functions only turn text into text. A hotkey comes
// back in upper case, so "Save &as" gives 'A', and 0 stands for no hotkey. A doubled ampersand is
// a literal one and is never the hotkey: "&&x &y" gives 'Y' and strips to "&x y". A lone ampersand
// at the end is dropped.
TEST(MenuTextTest, HotkeysStripAndShortCutTexts) {
  struct Case {
    const char* caption;
    char32_t hotkey;
    const char* stripped;
  };
  const Case cases[] = {
      {"&File", 'F', "File"},      {"Save &as", 'A', "Save as"}, {"A&&B", 0, "A&B"},
      {"&&x &y", 'Y', "&x y"},     {"文件(&F)", 'F', "文件(F)"}, {"&文件", U'文', "文件"},
      {"plain", 0, "plain"},       {"trailing&", 0, "trailing"},
  };
  // Where StripHotkey keeps the letter of a bracketed hotkey, "文件(F)", MenuPathText drops the
  // whole bracket and keeps what follows it, such as the dots. The bracket in "A(&&B)" stays,
  // because its ampersand is a literal one and marks no hotkey.
  EXPECT_EQ(MenuPathText("文件(&F)"), "文件");
  EXPECT_EQ(MenuPathText("打开(&O)..."), "打开...");
  EXPECT_EQ(MenuPathText("A(&&B)"), "A(&B)");
  for (const Case& c : cases) {
    EXPECT_EQ(GetHotkey(c.caption), c.hotkey) << c.caption;
    EXPECT_EQ(StripHotkey(c.caption), c.stripped) << c.caption;
  }
  EXPECT_EQ(ShortCutToText(ShortCut('S', kSsCtrl)), "Ctrl+S");
  // Function key codes run on from kVkF1, so kVkF1 + n is F(n+1) and + 8 gives F9. The same sum is
  // used for the shortcuts in the tests below.
  EXPECT_EQ(ShortCutToText(ShortCut(kVkF1 + 8, 0)), "F9");
  EXPECT_EQ(ShortCutToText(ShortCut(kVkDelete, kSsShift | kSsAlt)), "Shift+Alt+Del");
  EXPECT_EQ(ShortCutToText(0), "");
}

class MenusTest : public test::GuiTest {
 protected:
  // The form is shown before the panel takes the focus, so each test starts with key presses going
  // to the panel. The name "pm" is what the screen's popup log shows when this menu opens.
  MenusTest() {
    form_.SetBounds(100, 50, 400, 300);
    panel_.SetBounds(20, 40, 200, 150);
    panel_.SetTabStop(true);
    form_.Show();
    panel_.SetFocus();
    popup_.SetName("pm");
  }
  // Items that log their path when picked.
  TMenuItem& Item(TMenuItem& parent, std::string caption) {
    // Returns the new item so that a caller can chain SetEnabled or SetShortCut onto it. The path
    // logged includes the parents, as in "pick 视图/周线", which tells apart items of the same caption
    // under different parents.
    return parent.Add(std::move(caption), [this](TMenuItem& i) { log_.push_back("pick " + i.Path()); });
  }
  // Empties the log as it returns it, so each check sees only what was logged since the last one.
  Log Take() { return std::exchange(log_, {}); }
  TPoint PanelScreen(int x, int y) { return panel_.ClientToScreen({x, y}); }

  // The order matters: panel_ is a reference filled by form_.Add, so form_ must be declared first.
  // Members are destroyed in reverse, so popup_ goes while the form is still there.
  TForm form_;
  test::CountingPanel& panel_ = form_.Add<test::CountingPanel>();
  TPopupMenu popup_;
  Log log_;
};

TEST_F(MenusTest, RightReleaseOpensThePopupAndAPathClickPicksAndCloses) {
  Item(popup_.Items(), "&Copy");
  TMenuItem& view = popup_.Items().Add("视图");
  Item(view, "日线");
  Item(view, "周线");
  panel_.SetPopupMenu(&popup_);
  int popups = 0;
  popup_.SetOnPopup([&](TPopupMenu&) { ++popups; });

  TPoint p = PanelScreen(30, 30);
  // Press and release are sent apart to show which of the two opens the menu. The window's top
  // left corner is then the point of the release.
  screen_.MouseDown(p.x, p.y, TMouseButton::kRight);
  EXPECT_EQ(popup_.WindowCount(), 0) << "the press alone opens nothing";
  screen_.MouseUp(p.x, p.y, TMouseButton::kRight);
  ASSERT_EQ(popup_.WindowCount(), 1);
  EXPECT_EQ(popups, 1);
  EXPECT_EQ(popup_.PopupComponent(), &panel_);
  EXPECT_EQ(popup_.Windows(0)->Left(), p.x);
  EXPECT_EQ(popup_.Windows(0)->Top(), p.y);
  ASSERT_FALSE(screen_.PopupLog().empty());
  EXPECT_EQ(screen_.PopupLog().back().what, "popup pm");

  // The path names the captions from the top level down. Reaching 周线 opens the sub-menu of 视图 on
  // the way, which is why the last entry of the popup log is "menu 视图" and no longer "popup pm".
  EXPECT_TRUE(ClickMenuPath(popup_, "视图/周线"));
  EXPECT_EQ(Take(), (Log{"pick 视图/周线"}));
  EXPECT_EQ(popup_.WindowCount(), 0);
  EXPECT_TRUE(screen_.Popups().empty());
  EXPECT_EQ(screen_.PopupLog().back().what, "menu 视图");
  EXPECT_EQ(screen_.ActiveForm(), &form_) << "menus never take the activation";

  EXPECT_FALSE(ClickMenuPath(popup_, "Copy")) << "a closed menu cannot be clicked";

  // Near the screen's corner the menu moves to stay on the screen.
  popup_.Popup(1020, 760, &screen_);
  ASSERT_EQ(popup_.WindowCount(), 1);
  // The screen is 1024 by 768. A menu opened at 1020, 760 would have only 4 by 8 pixels, so its
  // right and bottom edges are moved to the screen's own.
  EXPECT_EQ(popup_.Windows(0)->BoundsRect().right, 1024);
  EXPECT_EQ(popup_.Windows(0)->BoundsRect().bottom, 768);
  screen_.ClosePopups();
  EXPECT_EQ(popup_.WindowCount(), 0);
}

TEST_F(MenusTest, APressOutsideClosesThePopupAndGoesNowhereElse) {
  Item(popup_.Items(), "A");
  popup_.Popup(300, 300, &screen_);
  ASSERT_EQ(popup_.WindowCount(), 1);
  int downs = 0;
  panel_.SetOnMouseDown([&](TControl&, TMouseButton, TShiftState, int, int) { ++downs; });
  TPoint p = PanelScreen(5, 5);
  // The open menu uses up this click: it closes and the panel sees no press. The same click again,
  // with no menu open, reaches the panel and brings the count to 1.
  screen_.Click(p.x, p.y);
  EXPECT_EQ(popup_.WindowCount(), 0);
  EXPECT_EQ(downs, 0);
  screen_.Click(p.x, p.y);
  EXPECT_EQ(downs, 1);
  EXPECT_TRUE(Take().empty());
}

TEST_F(MenusTest, KeysNavigatePickAndCloseAndTheAppsKeyOpensTheMenu) {
  Item(popup_.Items(), "One");
  popup_.Items().AddSeparator();
  Item(popup_.Items(), "Two");
  TMenuItem& sub = popup_.Items().Add("&Sub");
  Item(sub, "Inner");
  Item(popup_.Items(), "&Last").SetEnabled(false);
  panel_.SetPopupMenu(&popup_);

  screen_.PressKey(kVkApps);
  ASSERT_EQ(popup_.WindowCount(), 1);
  TRect centre = popup_.Windows(0)->BoundsRect();
  // Opened by key there is no mouse point, so the menu starts from the middle of the focused
  // panel: half of 200 by 150 is 100, 75.
  EXPECT_EQ(centre.left, panel_.ClientToScreen({100, 75}).x);
  screen_.PressKey(kVkDown);  // One
  screen_.PressKey(kVkDown);  // skips the separator: Two
  screen_.PressKey(kVkReturn);
  EXPECT_EQ(Take(), (Log{"pick Two"}));
  EXPECT_EQ(popup_.WindowCount(), 0);

  // The pick of "Two" closed the menu, so it has to be opened again for the accelerators.
  screen_.PressKey(kVkApps);
  screen_.PressKey('S');  // accelerator: opens the sub-menu with its first entry selected
  ASSERT_EQ(popup_.WindowCount(), 2);
  EXPECT_EQ(popup_.Windows(1)->Selected(), 0);
  screen_.PressKey(kVkEscape);  // one level
  EXPECT_EQ(popup_.WindowCount(), 1);
  screen_.PressKey('L');  // disabled: nothing
  EXPECT_EQ(popup_.WindowCount(), 1);
  screen_.PressKey(kVkEscape);
  EXPECT_EQ(popup_.WindowCount(), 0);
  EXPECT_TRUE(Take().empty());
  screen_.PressKey('A');  // the menu is gone: keys reach the control again
}

TEST_F(MenusTest, ShortcutsComeBeforeKeyDownAndKeyPress) {
  // The menu is local to the test, so it is destroyed before the fixture's form that it is
  // attached to.
  TMainMenu main;
  TMenuItem& file = main.Items().Add("文件(&F)");
  TMenuItem& save = Item(file, "保存");
  save.SetShortCut(ShortCut('S', kSsCtrl));
  TMenuItem& hidden = Item(file, "隐藏");
  hidden.SetShortCut(ShortCut(kVkF1 + 6, 0));  // F7
  hidden.SetVisible(false);
  TMenuItem& off = Item(file, "禁用");
  off.SetShortCut(ShortCut(kVkF1 + 7, 0));  // F8
  off.SetEnabled(false);
  main.Attach(form_);
  // This menu is never opened here. Its shortcut works because it is the popup menu of the panel,
  // which has the focus.
  Item(popup_.Items(), "弹出").SetShortCut(ShortCut(kVkF1 + 1, 0));  // F2
  panel_.SetPopupMenu(&popup_);
  form_.SetOnShortCut([this](TCustomForm&, uint16_t key, TShiftState, bool& handled) {
    if (key == kVkF1 + 4) {  // F5
      log_.push_back("form F5");
      handled = true;
    }
  });
  panel_.SetOnKeyDown([this](TControl&, uint16_t& k, TShiftState) { log_.push_back("keydown " + std::to_string(k)); });
  panel_.SetOnKeyPress([this](TControl&, char32_t& c) { log_.push_back("keypress " + std::to_string(c)); });

  struct Case {
    uint16_t key;
    TShiftState shift;
    Log want;
  };
  // A shortcut that is taken leaves no "keydown" in the log. The hidden and the disabled item do
  // not take theirs, so the key goes on to the panel: F7 is 112 + 6 = 118 and F8 is 119. Keys that
  // type log two codes, 83 for the key S and 115 for the character 's'.
  const Case cases[] = {
      {'S', kSsCtrl, {"pick 文件/保存"}},  // no KeyPress follows a shortcut
      {'S', 0, {"keydown 83", "keypress 115"}},
      {kVkF1 + 1, 0, {"pick 弹出"}},
      {kVkF1 + 4, 0, {"form F5"}},
      {kVkF1 + 6, 0, {"keydown 118"}},
      {kVkF1 + 7, 0, {"keydown 119"}},
      {'A', 0, {"keydown 65", "keypress 97"}},
  };
  for (const Case& c : cases) {
    screen_.PressKey(c.key, c.shift);
    EXPECT_EQ(Take(), c.want) << c.key;
  }
  // Alt + the accelerator of a top-level item opens its drop-down.
  screen_.PressKey('F', kSsAlt);
  ASSERT_EQ(main.WindowCount(), 1);
  // Items are compared by address here and below, also after more top-level items have been added,
  // so Add must leave the existing items where they are.
  EXPECT_EQ(main.Bar()->HotItem(), &file);
  // Left and Right walk along the bar, skipping hidden top items.
  main.Items().Add("隐藏").SetVisible(false);
  TMenuItem& view = main.Items().Add("视图");
  Item(view, "日线");
  screen_.PressKey('F', kSsAlt);
  screen_.PressKey(kVkRight);
  EXPECT_EQ(main.Bar()->HotItem(), &view);
  // Moving along the bar swaps one drop-down for the other, so one window stays open, with its
  // first entry selected.
  ASSERT_EQ(main.WindowCount(), 1);
  EXPECT_EQ(main.Windows(0)->Selected(), 0);
  screen_.PressKey(kVkRight);
  EXPECT_EQ(main.Bar()->HotItem(), &file) << "wraps around";
  screen_.PressKey(kVkLeft);
  EXPECT_EQ(main.Bar()->HotItem(), &view);
  // One Escape is enough here: it closes the drop-down and also clears the hot item on the bar.
  screen_.PressKey(kVkEscape);
  EXPECT_EQ(main.WindowCount(), 0);
  EXPECT_EQ(main.Bar()->HotItem(), nullptr);
}

TEST_F(MenusTest, MainMenuPathClicksAndTheBarSitsOnTop) {
  TMainMenu main;
  TMenuItem& file = main.Items().Add("文件");
  Item(file, "打开");
  // The caption "-" makes the item a separator.
  Item(file, "-");
  Item(file, "退出");
  main.Attach(form_);
  ASSERT_NE(main.Bar(), nullptr);
  EXPECT_EQ(main.Bar()->BoundsRect(), Bounds(0, 0, 400, 20));
  // Unlike a popup menu, a main menu need not be open first: the path click starts from its bar.
  EXPECT_TRUE(ClickMenuPath(main, "文件/退出"));
  EXPECT_EQ(Take(), (Log{"pick 文件/退出"}));
  EXPECT_FALSE(ClickMenuPath(main, "文件/没有"));
  // Closes whatever the failed path click may have left open, so that the next one starts from the
  // bar alone.
  screen_.ClosePopups();
  EXPECT_FALSE(ClickMenuPath(main, "文件/-")) << "separators cannot be picked";
}

TEST_F(MenusTest, RadioGroupsAutoCheckAndOnPopupUpdates) {
  // R0 and R1 share group 1 and R2 is alone in group 2. The state string has one digit each for
  // R0, R1, R2 and T, so "1010" means R0 and R2 are checked.
  TMenuItem* r[3];
  for (int i = 0; i < 3; ++i) {
    r[i] = &popup_.Items().Add("R" + std::to_string(i));
    r[i]->SetRadioItem(true);
    r[i]->SetGroupIndex(i < 2 ? 1 : 2);
    r[i]->SetAutoCheck(true);
  }
  TMenuItem& toggle = popup_.Items().Add("T");
  toggle.SetAutoCheck(true);
  auto state = [&] {
    std::string s;
    for (TMenuItem* i : r) s += i->Checked() ? '1' : '0';
    return s + (toggle.Checked() ? '1' : '0');
  };
  r[0]->SetChecked(true);
  r[2]->SetChecked(true);
  EXPECT_EQ(state(), "1010");
  r[1]->SetChecked(true);
  EXPECT_EQ(state(), "0110") << "only the same group is unchecked";
  popup_.SetOnPopup([&](TPopupMenu&) { r[0]->SetChecked(true); });
  // OnPopup runs inside Popup and checks R0 again, which unchecks R1: "0110" becomes "1010".
  popup_.Popup(10, 10, &screen_);
  EXPECT_EQ(state(), "1010");
  ASSERT_TRUE(ClickMenuPath(popup_, "T"));
  EXPECT_EQ(state(), "1011");
  popup_.Popup(10, 10, &screen_);
  // Opening the menu has just run OnPopup, so the state before this click is "1011". The pick
  // checks R1 and unchecks R0 in its group, while R2 and T keep their marks: "0111".
  ASSERT_TRUE(ClickMenuPath(popup_, "R1"));
  EXPECT_EQ(state(), "0111");
}

TEST_F(MenusTest, RunTimeAddAndDeleteCloseTheOpenMenu) {
  Item(popup_.Items(), "A");
  popup_.Popup(10, 10, &screen_);
  ASSERT_EQ(popup_.WindowCount(), 1);
  Item(popup_.Items(), "B");
  EXPECT_EQ(popup_.WindowCount(), 0);
  popup_.Popup(10, 10, &screen_);
  // The height with two items, A and B, kept to compare with the menu once A is deleted.
  int h2 = popup_.Windows(0)->Height();
  popup_.Items().Delete(0);
  EXPECT_EQ(popup_.WindowCount(), 0);
  popup_.Popup(10, 10, &screen_);
  EXPECT_LT(popup_.Windows(0)->Height(), h2);
  EXPECT_TRUE(ClickMenuPath(popup_, "B"));
  EXPECT_EQ(Take(), (Log{"pick B"}));
  // A handler may delete its own item.
  popup_.Items().Items(0)->SetOnClick([](TMenuItem& i) { i.Parent()->Delete(i.MenuIndex()); });
  popup_.Popup(10, 10, &screen_);
  // The item leaves its parent while its own click handler is still running, so the click code
  // must not rely on the item after the handler returns.
  EXPECT_TRUE(ClickMenuPath(popup_, "B"));
  EXPECT_EQ(popup_.Items().Count(), 0);
  popup_.Popup(10, 10, &screen_);
  EXPECT_EQ(popup_.WindowCount(), 0) << "an empty menu shows nothing";
}

TEST_F(MenusTest, ABreakItemHeadsANewColumn) {
  for (int i = 0; i < 5; ++i) Item(popup_.Items(), "Item" + std::to_string(i));
  popup_.Items().Items(3)->SetBreak(TMenuBreak::kBarBreak);
  popup_.Popup(10, 10, &screen_);
  // The window and its entries belong to the open menu, so these references hold only while it
  // stays open.
  TMenuWindow& w = *popup_.Windows(0);
  const auto& e = w.Entries();
  ASSERT_EQ(e.size(), 5u);
  EXPECT_EQ(e[3].column, 1);
  EXPECT_EQ(e[3].rect.top, e[0].rect.top) << "the break item heads the new column";
  EXPECT_GE(e[3].rect.left, e[0].rect.right);
  EXPECT_EQ(e[4].rect.top, e[3].rect.bottom);
  // The taller column sets the height: items 0 to 2 make three rows in the first, items 3 and 4
  // only two in the second.
  EXPECT_EQ(w.Height(), 2 * TMenuWindow::kBorder + 3 * TMenuWindow::kItemHeight);

  TBitmap bmp;
  RenderControl(w, bmp);
  // The dividing line between the columns, and text in the second column's top row.
  EXPECT_EQ(bmp.Pixel(e[3].rect.left - 3, e[3].rect.top + 5), ResolveColor(kColorBtnShadow));
  // One pixel of the exact text colour is enough. The search keeps two pixels off the top and
  // bottom of the row and stops at the first column of pixels with a hit.
  bool ink = false;
  for (int x = e[3].rect.left + 22; x < e[3].rect.left + 60 && !ink; ++x) {
    for (int y = e[3].rect.top + 2; y < e[3].rect.bottom - 2; ++y) {
      ink = ink || bmp.Pixel(x, y) == ResolveColor(kColorMenuText);
    }
  }
  EXPECT_TRUE(ink);
  // Hover paints the entry in the highlight colour.
  TRect r4 = w.ItemScreenRect(e[4].item);
  // Entry rectangles are in window coordinates and the mouse moves in screen coordinates, hence
  // ItemScreenRect above. The window is rendered again afterwards, as the bitmap still shows it
  // without the hover.
  screen_.MouseMove(r4.left + 5, r4.top + 5);
  RenderControl(w, bmp);
  EXPECT_EQ(bmp.Pixel(e[4].rect.left + 3, e[4].rect.top + 2), ResolveColor(kColorHighlight));
}

TEST_F(MenusTest, TheIdlePassRunsTheUpdateHandlersAsTheyAreNow) {
  TActionList list;
  std::string ran;
  TAction& a = list.Add("a");
  list.Add("plain");
  TAction& b = list.Add("b");
  a.SetOnUpdate([&](TAction&) { ran += 'a'; });
  loop_.PumpUntilIdle();
  EXPECT_EQ(ran, "a");
  // Pushed quotes and paints (view-only work) change nothing the handlers
  // read: the idle pass runs them again after other work.
  ran.clear();
  loop_.PostThreadTask([] { MessageLoop::Current()->NoteViewOnlyWork(); });
  loop_.PumpUntilIdle();
  EXPECT_EQ(ran, "");
  // A task that does not call NoteViewOnlyWork counts as other work, even an empty one, so the
  // handler runs once more.
  loop_.PostThreadTask([] {});
  loop_.PumpUntilIdle();
  EXPECT_EQ(ran, "a");
  // A handler set later runs in list order; a cleared one no longer runs.
  b.SetOnUpdate([&](TAction&) { ran += 'b'; });
  ran.clear();
  // Called directly, without the message loop. The action "plain" between the two has no handler
  // and adds nothing, so the result is "ab".
  list.UpdateActions();
  EXPECT_EQ(ran, "ab");
  a.SetOnUpdate(nullptr);
  ran.clear();
  list.UpdateActions();
  EXPECT_EQ(ran, "b");
}

TEST_F(MenusTest, OneActionDrivesItsMenuItemsAndToolButtonAndExecutes) {
  TActionList list;
  TAction& act = list.Add("actSave", "保存");
  int runs = 0;
  bool allow = true;
  act.SetOnExecute([&](TAction&) { ++runs; });
  act.SetOnUpdate([&](TAction& a) { a.SetEnabled(allow); });
  act.SetAutoCheck(true);
  TMainMenu main;
  TMenuItem& file = main.Items().Add("文件");
  TMenuItem& in_main = file.Add("x");
  // Linking replaces the item's own caption "x" with the action's, so the path click below has to
  // say "文件/保存".
  in_main.SetAction(&act);
  main.Attach(form_);
  TMenuItem& in_popup = popup_.Items().Add("y");
  in_popup.SetAction(&act);
  auto& bar = form_.Add<TToolBar>();
  // Alignment is turned off so that the bounds set next are the ones that hold.
  bar.SetAlign(TAlign::kNone);
  bar.SetBounds(0, 250, 300, 29);
  TToolButton& button = bar.AddButton(TToolButtonStyle::kCheck, "z");
  button.SetAction(&act);
  EXPECT_EQ(in_main.Caption(), "保存");
  EXPECT_EQ(in_popup.Caption(), "保存");
  EXPECT_EQ(button.Caption(), "保存");
  EXPECT_EQ(act.ClientCount(), 3);

  struct Step {
    const char* what;
    bool allow;
    bool enabled, checked;
    int runs;
  };
  // The idle pass runs OnUpdate; each pick runs the action once and flips
  // its check mark on every client.
  const Step steps[] = {{"idle, allowed", true, true, false, 0},
                        {"pick in the main menu", true, true, true, 1},
                        {"pick in the popup", true, true, false, 2},
                        {"click on the tool button", true, true, true, 3},
                        {"idle, refused", false, false, true, 3}};
  // The steps build on each other, so their order matters. Three picks take the check mark from
  // off to on, off and on again. The last step only disables the action, so the mark stays on and
  // the count stays at 3.
  for (const Step& s : steps) {
    // The update handler reads this variable by reference, but a new value reaches the action only
    // when the handler next runs.
    allow = s.allow;
    std::string w = s.what;
    if (w == "pick in the main menu") {
      EXPECT_TRUE(ClickMenuPath(main, "文件/保存"));
    } else if (w == "pick in the popup") {
      popup_.Popup(10, 10, &screen_);
      EXPECT_TRUE(ClickMenuPath(popup_, "保存"));
    } else if (w == "click on the tool button") {
      TPoint p = button.ClientToScreen({3, 3});
      screen_.Click(p.x, p.y);
    } else {
      loop_.PumpUntilIdle();
    }
    for (TMenuItem* i : {&in_main, &in_popup}) {
      EXPECT_EQ(i->Enabled(), s.enabled) << w;
      EXPECT_EQ(i->Checked(), s.checked) << w;
    }
    EXPECT_EQ(button.Enabled(), s.enabled) << w;
    EXPECT_EQ(button.Down(), s.checked) << w;
    EXPECT_EQ(runs, s.runs) << w;
  }
  EXPECT_FALSE(ClickMenuPath(main, "文件/保存")) << "disabled by the action";
  in_popup.SetAction(nullptr);
  EXPECT_EQ(act.ClientCount(), 2);

  // A client given a caption of its own keeps it through the action's later
  // changes, its caption among them; the others follow the caption.
  button.SetCaption("存");
  act.SetCaption("保存文件");
  // The last step left the action disabled, so this is a real change, and one that must not bring
  // the action's caption back to the button.
  act.SetEnabled(true);
  EXPECT_EQ(button.Caption(), "存");
  EXPECT_EQ(in_main.Caption(), "保存文件");
  // Linked again, it takes the action's caption.
  button.SetAction(nullptr);
  button.SetAction(&act);
  EXPECT_EQ(button.Caption(), "保存文件");
}

TEST_F(MenusTest, ActionsInAGroupCheckOneAndADyingActionUnlinks) {
  TActionList list;
  TAction& a = list.Add("a");
  TAction& b = list.Add("b");
  // Both actions are in group 3, so checking b unchecks a.
  a.SetGroupIndex(3);
  b.SetGroupIndex(3);
  a.SetChecked(true);
  b.SetChecked(true);
  EXPECT_FALSE(a.Checked());
  // The item is made outside the block so that it outlives the action it is linked to. When temp
  // is destroyed it has to clear the item's link, or Action() would return a dangling pointer.
  auto item = std::make_unique<TMenuItem>();
  {
    TAction temp("t", "temp");
    item->SetAction(&temp);
    EXPECT_EQ(item->Caption(), "temp");
  }
  EXPECT_EQ(item->Action(), nullptr);
}

}  // namespace
}  // namespace qa
