// List boxes (selection modes, objects, TopIndex) and combo boxes (item
// index, typed text, the drop-down list).
#include "platform/gfx/ListControls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/gfx/GuiFixture.h"

namespace qa {
namespace {

class ListControlsTest : public test::GuiTest {
 protected:
  ListControlsTest() {
    form_.SetBounds(0, 0, 400, 300);
    form_.Show();
  }
  TForm form_;
};

// Stable metrics: list rows 16 high inside a 2-pixel edge.
TEST_F(ListControlsTest, ListBoxSelectsByClickAndKeys) {
  auto& list = form_.Add<TListBox>();
  list.SetBounds(0, 0, 120, 4 + 16 * 5);
  int objects[10];
  for (int i = 0; i < 10; ++i) list.AddItem("item" + std::to_string(i), &objects[i]);
  EXPECT_EQ(list.ItemIndex(), -1);
  EXPECT_EQ(list.Items().Object(3), &objects[3]);
  int clicks = 0;
  list.SetOnClick([&](TControl&) { ++clicks; });
  screen_.Click(10, 2 + 16 * 2 + 5);
  EXPECT_EQ(list.ItemIndex(), 2);
  screen_.PressKey(kVkNext);  // a page is four rows on
  EXPECT_EQ(list.ItemIndex(), 6);
  EXPECT_EQ(list.TopIndex(), 2);
  screen_.PressKey(kVkEnd);
  EXPECT_EQ(list.TopIndex(), 5);
  EXPECT_EQ(list.SelCount(), 1);
  EXPECT_EQ(clicks, 3);

  list.SetMultiSelect(true);
  list.SetTopIndex(0);
  struct Step {
    int row;
    TShiftState shift;
    const char* selected;  // items 0..4
  };
  const Step steps[] = {
      {1, 0, "01000"}, {3, kSsShift, "01110"}, {0, kSsCtrl, "11110"}, {2, kSsCtrl, "11010"}, {4, 0, "00001"},
  };
  for (const Step& s : steps) {
    screen_.Click(10, 2 + 16 * s.row + 5, TMouseButton::kLeft, s.shift);
    std::string got;
    for (int i = 0; i < 5; ++i) got += list.Selected(i) ? '1' : '0';
    EXPECT_EQ(got, s.selected);
  }
  list.DeleteItem(4);
  EXPECT_EQ(list.ItemIndex(), -1);
  EXPECT_EQ(list.Items().Count(), 9);
}

// A refill in place gives what Clear and AddItem give: the new texts and
// objects, no selection, the top row first, a longer or shorter list.
TEST_F(ListControlsTest, ListBoxReplaceItemsActsAsClearAndAdd) {
  auto& list = form_.Add<TListBox>();
  list.SetBounds(0, 0, 120, 4 + 16 * 3);
  int objects[8];
  for (int i = 0; i < 8; ++i) list.AddItem("a long first text number " + std::to_string(i), &objects[i]);
  list.SetMultiSelect(true);
  list.SetSelected(5, true);
  list.SetItemIndex(6);
  list.SetTopIndex(4);
  for (int count : {3, 8, 0, 5}) {
    SCOPED_TRACE(count);
    list.ReplaceItems(count, [&](int i, std::string& text, void*& object) {
      text = "new" + std::to_string(i);
      if (i % 2 == 0) object = &objects[7 - i];
    });
    ASSERT_EQ(list.Items().Count(), count);
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(list.Items()[i], "new" + std::to_string(i));
      EXPECT_EQ(list.Items().Object(i), i % 2 == 0 ? &objects[7 - i] : nullptr);
      EXPECT_FALSE(list.Selected(i));
    }
    EXPECT_EQ(list.ItemIndex(), -1);
    EXPECT_EQ(list.TopIndex(), 0);
    EXPECT_EQ(list.SelCount(), 0);
  }
}


TEST_F(ListControlsTest, ComboBoxPicksFromItsListAndTypedText) {
  auto& combo = form_.Add<TComboBox>();
  combo.SetBounds(10, 10, 145, 21);
  combo.SetItems({"日线", "周线", "月线"});
  std::vector<std::string> log;
  combo.SetOnChange([&](TControl&) { log.push_back("change " + combo.Text()); });
  combo.SetOnSelect([&](TControl&) { log.push_back("select " + std::to_string(combo.ItemIndex())); });
  EXPECT_EQ(combo.ItemIndex(), -1);
  combo.SetItemIndex(1);  // by code: no events
  EXPECT_EQ(combo.Text(), "周线");
  EXPECT_TRUE(log.empty());

  combo.SetFocus();
  screen_.PressKey(kVkDown);
  EXPECT_EQ(combo.ItemIndex(), 2);
  // Typing over the text: no item matches, then one does.
  combo.SelectAll();
  screen_.KeyPress(U'x');
  EXPECT_EQ(combo.ItemIndex(), -1);
  combo.SetText("日线");
  EXPECT_EQ(combo.ItemIndex(), 0);

  // The arrow button opens the list under the box, in a popup of its own
  // (free of the form's edges); a click picks.
  screen_.Click(10 + 140, 15);
  ASSERT_TRUE(combo.DroppedDown());
  TListBox* list = combo.DropList();
  ASSERT_EQ(screen_.Popups().size(), 1u);
  EXPECT_EQ(list->ParentForm(), screen_.Popups()[0]);
  EXPECT_EQ(list->ParentForm()->BoundsRect(), Bounds(10, 31, 145, 16 * 3 + 4));
  EXPECT_EQ(list->ClientToScreen({0, 0}), (TPoint{10, 31}));
  screen_.Click(20, 31 + 2 + 16 * 2 + 5);
  loop_.PumpUntilIdle();
  EXPECT_FALSE(combo.DroppedDown());
  EXPECT_EQ(combo.ItemIndex(), 2);
  EXPECT_EQ(combo.Text(), "月线");
  EXPECT_EQ(log.back(), "select 2");

  // Alt+Down opens, Up moves in the list, Escape closes without a pick,
  // Return picks.
  screen_.PressKey(kVkDown, kSsAlt);
  screen_.PressKey(kVkUp);
  screen_.PressKey(kVkEscape);
  EXPECT_EQ(combo.ItemIndex(), 2);
  screen_.PressKey(kVkDown, kSsAlt);
  screen_.PressKey(kVkUp);
  screen_.PressKey(kVkReturn);
  EXPECT_EQ(combo.ItemIndex(), 1);
  EXPECT_FALSE(combo.DroppedDown());
  loop_.PumpUntilIdle();

  // A press outside closes the list, picks nothing and goes nowhere else;
  // it closes up the box.
  int close_ups = 0;
  combo.SetOnCloseUp([&](TControl&) { ++close_ups; });
  screen_.PressKey(kVkDown, kSsAlt);
  ASSERT_TRUE(combo.DroppedDown());
  screen_.PressKey(kVkDown);
  screen_.Click(300, 250);
  EXPECT_FALSE(combo.DroppedDown());
  EXPECT_TRUE(screen_.Popups().empty());
  EXPECT_EQ(combo.ItemIndex(), 1);
  EXPECT_EQ(close_ups, 1);

  // A list-only box: a letter picks the next item starting with it.
  auto& kinds = form_.Add<TComboBox>();
  kinds.SetStyle(TComboBoxStyle::kDropDownList);
  kinds.SetItems({"alpha", "beta", "bravo"});
  kinds.SetFocus();
  screen_.PressKey('B');
  EXPECT_EQ(kinds.ItemIndex(), 1);
  screen_.PressKey('B');
  EXPECT_EQ(kinds.ItemIndex(), 2);
  screen_.KeyPress(U'z');
  EXPECT_EQ(kinds.Text(), "bravo");
}

}  // namespace
}  // namespace qa
