// Check boxes, radio buttons (exclusive among siblings), radio groups and
// speed-button groups.
#include "platform/gfx/Buttons.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/gfx/GuiFixture.h"

namespace qa {
namespace {

// The form sits at the screen origin, so the tests can click on a control using its position in
// the form.
class ButtonsTest : public test::GuiTest {
 protected:
  ButtonsTest() {
    form_.SetBounds(0, 0, 400, 300);
    form_.Show();
  }
  TForm form_;
};

TEST_F(ButtonsTest, RadioButtonsAreExclusiveWithinTheirParent) {
  auto& panel = form_.Add<TPanel>();
  panel.SetBounds(0, 0, 200, 100);
  std::vector<TRadioButton*> in;
  std::string clicks;
  for (int i = 0; i < 3; ++i) {
    auto& r = panel.Add<TRadioButton>();
    r.SetBounds(0, i * 20, 100, 17);
    // The index is captured by value because the handler runs after the loop variable is gone.
    r.SetOnClick([&clicks, i](TControl&) { clicks += std::to_string(i); });
    in.push_back(&r);
  }
  // It is checked once and never touched again, so the last digit of each expected string stays 1
  // whatever happens in the panel.
  auto& other = form_.Add<TRadioButton>();  // another parent: its own group
  other.SetBounds(250, 0, 100, 17);
  other.SetChecked(true);
  struct Step {
    const char* action;  // "click N", "set N", "space N"
    int index;
    const char* checked;  // in[0..2], other
  };
  // Each real change raises OnClick on the button that becomes checked, including a change made by
  // code. The steps therefore log 1, 2, nothing for the repeated click, 0 and 1, which gives
  // "1201". The button that loses its check logs nothing.
  const Step steps[] = {
      {"click", 1, "0101"}, {"click", 2, "0011"}, {"click", 2, "0011"},  // no change, no event
      {"set", 0, "1001"},   {"space", 1, "0101"},
  };
  for (const Step& s : steps) {
    std::string a = s.action;
    // Rows are 20 apart and buttons 17 high, so index 2 is clicked at y = 45, inside the button
    // that spans 40 to 57.
    if (a == "click") screen_.Click(5, s.index * 20 + 5);
    if (a == "set") in[s.index]->SetChecked(true);
    if (a == "space") {
      // Keys go to the focused control, so the focus has to move before the space is pressed.
      in[s.index]->SetFocus();
      screen_.PressKey(kVkSpace);
    }
    std::string got;
    for (TRadioButton* r : in) got += r->Checked() ? '1' : '0';
    got += other.Checked() ? '1' : '0';
    EXPECT_EQ(got, s.checked) << a << " " << s.index;
  }
  EXPECT_EQ(clicks, "1201");
}

TEST_F(ButtonsTest, CheckBoxCyclesItsStatesAndRaisesOnClick) {
  auto& box = form_.Add<TCheckBox>();
  int clicks = 0;
  box.SetOnClick([&](TControl&) { ++clicks; });
  screen_.Click(5, 5);
  EXPECT_TRUE(box.Checked());
  // With the grey state allowed, a checked box goes to grey and then to unchecked. Without it,
  // grey is left out of the cycle.
  box.SetAllowGrayed(true);
  screen_.Click(5, 5);
  EXPECT_EQ(box.State(), TCheckBoxState::kGrayed);
  screen_.PressKey(kVkSpace);  // the click focused it
  EXPECT_EQ(box.State(), TCheckBoxState::kUnchecked);
  box.SetChecked(true);  // by code: OnClick too, as the GUI library does
  box.SetChecked(true);  // no change: none
  // The four events are two clicks, one space and the first SetChecked.
  EXPECT_EQ(clicks, 4);
}

TEST_F(ButtonsTest, RadioGroupKeepsItemIndex) {
  auto& group = form_.Add<TRadioGroup>();
  group.SetBounds(0, 0, 200, 100);
  group.SetItems({"软件登录时下载每日数据", "软件退出时下载每日数据", "手动下载每日数据"});
  // No button is chosen at first, which the group reports as -1.
  EXPECT_EQ(group.ItemIndex(), -1);
  int clicks = 0;
  group.SetOnClick([&](TControl&) { ++clicks; });
  group.SetItemIndex(1);
  EXPECT_TRUE(group.Button(1)->Checked());
  TRadioButton* third = group.Button(2);
  // The group places its own buttons, so the click point is taken from the button and converted to
  // screen coordinates.
  TPoint p = third->ClientToScreen({5, 5});
  screen_.Click(p.x, p.y);
  EXPECT_EQ(group.ItemIndex(), 2);
  EXPECT_FALSE(group.Button(1)->Checked());
  // One event comes from SetItemIndex and one from the click, so a choice made by code counts as
  // well.
  EXPECT_EQ(clicks, 2);
  // The arrows move the choice within the group, wrapping around.
  screen_.PressKey(kVkDown);
  // The choice was the last of three items, so Down goes from 2 to 0, and Up then goes back from 0
  // to 2 with the focus following.
  EXPECT_EQ(group.ItemIndex(), 0);
  screen_.PressKey(kVkUp);
  EXPECT_EQ(group.ItemIndex(), 2);
  EXPECT_TRUE(group.Button(2)->Focused());
  clicks = 2;
  group.SetItemIndex(7);  // out of range: none
  EXPECT_EQ(group.ItemIndex(), -1);
  EXPECT_FALSE(group.Button(2)->Checked());
}

TEST_F(ButtonsTest, SpeedButtonsOfOneGroupIndex) {
  std::vector<TSpeedButton*> b;
  for (int i = 0; i < 3; ++i) {
    auto& s = form_.Add<TSpeedButton>();
    s.SetBounds(i * 30, 0, 23, 22);
    // The first two buttons share group 1 and the third is alone in group 2, so pressing the third
    // leaves the first one down.
    s.SetGroupIndex(i < 2 ? 1 : 2);
    b.push_back(&s);
  }
  screen_.Click(5, 5);
  screen_.Click(65, 5);
  EXPECT_TRUE(b[0]->Down());
  EXPECT_TRUE(b[2]->Down());
  // x = 35 hits the second button, which spans 30 to 53, and its group partner comes up.
  screen_.Click(35, 5);
  EXPECT_FALSE(b[0]->Down());
  EXPECT_TRUE(b[1]->Down());
  screen_.Click(35, 5);  // a group keeps one down
  EXPECT_TRUE(b[1]->Down());
  // Once all buttons of the group may be up, clicking the one that is down releases it.
  b[1]->SetAllowAllUp(true);
  screen_.Click(35, 5);
  EXPECT_FALSE(b[1]->Down());
}

}  // namespace
}  // namespace qa
