// Input routing through the screen: which control gets a mouse or key
// event, in which coordinates, capture during drags, focus and key preview.
#include "platform/gfx/Screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/platform/gfx/GuiFixture.h"

namespace qa {
namespace {

// Writes every event it gets into a shared log as "name:event".
struct Recorder {
  std::vector<std::string> log;
  void Watch(TControl& c) {
    std::string name = c.Name();
    c.SetOnMouseDown([this, name](TControl&, TMouseButton b, TShiftState s, int x, int y) {
      log.push_back(name + ":down" + Button(b) + Pos(x, y) + Shift(s));
    });
    c.SetOnMouseUp([this, name](TControl&, TMouseButton b, TShiftState s, int x, int y) {
      log.push_back(name + ":up" + Button(b) + Pos(x, y) + Shift(s));
    });
    c.SetOnMouseMove([this, name](TControl&, TShiftState s, int x, int y) {
      log.push_back(name + ":move" + Pos(x, y) + Shift(s));
    });
    c.SetOnClick([this, name](TControl&) { log.push_back(name + ":click"); });
    c.SetOnDblClick([this, name](TControl&) { log.push_back(name + ":dblclick"); });
    c.SetOnKeyDown([this, name](TControl&, uint16_t& k, TShiftState s) {
      log.push_back(name + ":keydown" + std::to_string(k) + Shift(s));
    });
    c.SetOnKeyUp([this, name](TControl&, uint16_t& k, TShiftState) {
      log.push_back(name + ":keyup" + std::to_string(k));
    });
    c.SetOnKeyPress([this, name](TControl&, char32_t& ch) {
      log.push_back(name + ":char" + std::string(1, static_cast<char>(ch)));
    });
  }
  static std::string Button(TMouseButton b) {
    return b == TMouseButton::kLeft ? "L" : b == TMouseButton::kRight ? "R" : "M";
  }
  static std::string Pos(int x, int y) { return "(" + std::to_string(x) + "," + std::to_string(y) + ")"; }
  static std::string Shift(TShiftState s) {
    std::string r;
    if (s & kSsShift) r += "S";
    if (s & kSsCtrl) r += "C";
    if (s & kSsLeft) r += "l";
    if (s & kSsRight) r += "r";
    if (s & kSsDouble) r += "d";
    return r.empty() ? "" : "[" + r + "]";
  }
  std::vector<std::string> Take() { return std::exchange(log, {}); }
};

using Log = std::vector<std::string>;

// Form at (100, 50), 400 x 300:
//   panel P (20, 30, 200 x 100), windowed
//     box B (5, 5, 50 x 40), graphic, added last
//     panel Q (30, 10, 100 x 50), windowed: over B where they overlap
class ScreenTest : public test::GuiTest {
 protected:
  ScreenTest() {
    form_.SetName("F");
    form_.SetBounds(100, 50, 400, 300);
    p_.SetName("P");
    p_.SetBounds(20, 30, 200, 100);
    q_.SetName("Q");
    q_.SetBounds(30, 10, 100, 50);
    b_.SetName("B");
    b_.SetBounds(5, 5, 50, 40);
    for (TControl* c : std::initializer_list<TControl*>{&form_, &p_, &q_, &b_}) rec_.Watch(*c);
    form_.Show();
  }
  // Screen point of a point in P's client area.
  TPoint InP(int x, int y) const { return {100 + 20 + x, 50 + 30 + y}; }

  Recorder rec_;
  TForm form_;
  TPanel& p_ = form_.Add<TPanel>();
  TPanel& q_ = p_.Add<TPanel>();
  TPaintBox& b_ = p_.Add<TPaintBox>();
};

TEST_F(ScreenTest, MouseGoesToTheTopmostControlInItsCoordinates) {
  struct Case {
    TPoint screen;
    TControl* want;
    TPoint local;
  };
  const Case cases[] = {
      {InP(10, 10), &b_, {5, 5}},        // only the box
      {InP(40, 20), &q_, {10, 10}},      // box and Q: the windowed one wins
      {InP(150, 80), &p_, {150, 80}},    // the panel itself
      {{100 + 300, 50 + 250}, &form_, {300, 250}},
      {{99, 50}, nullptr, {}},           // outside every form
      {InP(199, 99), &p_, {199, 99}},    // last pixel inside
      {InP(200, 100), &form_, {220, 130}},  // right and bottom edge excluded
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.screen.x) + "," + std::to_string(c.screen.y));
    EXPECT_EQ(screen_.ControlAt(c.screen), c.want);
    EXPECT_EQ(screen_.MouseMove(c.screen.x, c.screen.y), c.want != nullptr);
    if (c.want == nullptr) continue;
    Log log = rec_.Take();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), c.want->Name() + ":move" + Recorder::Pos(c.local.x, c.local.y));
  }
}

TEST_F(ScreenTest, HiddenOrDisabledControlsLetTheEventThrough) {
  q_.Hide();
  screen_.Click(InP(40, 20).x, InP(40, 20).y);
  EXPECT_EQ(rec_.Take(), (Log{"B:downL(35,15)[l]", "B:click", "B:upL(35,15)"}));
  b_.SetEnabled(false);
  screen_.Click(InP(40, 20).x, InP(40, 20).y);
  EXPECT_EQ(rec_.Take(), (Log{"P:downL(40,20)[l]", "P:click", "P:upL(40,20)"}));
}

TEST_F(ScreenTest, CaptureKeepsTheDragAndTheRelease) {
  TPoint start = InP(10, 10);  // on B
  screen_.MouseDown(start.x, start.y, TMouseButton::kLeft, kSsShift);
  EXPECT_EQ(screen_.Capture(), &b_);
  EXPECT_TRUE(b_.MouseCapture());
  screen_.MouseMove(start.x + 100, start.y + 60);  // over Q, then outside the form
  screen_.MouseMove(10, 10);
  screen_.MouseDown(10, 10, TMouseButton::kRight);  // a second button joins
  screen_.MouseUp(10, 10, TMouseButton::kLeft);
  EXPECT_EQ(screen_.Capture(), &b_);
  screen_.MouseUp(10, 10, TMouseButton::kRight);
  EXPECT_EQ(screen_.Capture(), nullptr);
  EXPECT_EQ(rec_.Take(), (Log{"B:downL(5,5)[Sl]", "B:move(105,65)[l]", "B:move(-115,-75)[l]",
                              "B:downR(-115,-75)[lr]", "B:upL(-115,-75)[r]", "B:upR(-115,-75)"}));
  // No click: the release was outside. Afterwards moves go where the mouse is.
  screen_.MouseMove(InP(150, 80).x, InP(150, 80).y);
  EXPECT_EQ(rec_.Take(), (Log{"P:move(150,80)"}));
}

TEST_F(ScreenTest, ConfinedMouseIsClampedUntilAnyReleaseOrActivation) {
  const TPoint corner = InP(0, 0);
  const TRect clip{corner.x, corner.y, corner.x + 100, corner.y + 50};
  struct Case {
    const char* name;
    std::function<void()> let_go;
  };
  TForm other(&screen_);
  other.SetBounds(600, 400, 100, 100);
  for (const Case& c : {Case{"release of another button", [&] { screen_.MouseUp(0, 0, TMouseButton::kMiddle); }},
                        Case{"focus lost", [&] { screen_.FocusLost(); }},
                        Case{"another form activated", [&] { other.Show(); }}}) {
    SCOPED_TRACE(c.name);
    form_.Show();
    screen_.MouseDown(corner.x + 10, corner.y + 10, TMouseButton::kRight);
    screen_.ConfineCursor(clip);
    rec_.Take();
    screen_.MouseMove(0, 1000);  // far outside: held at the clip's bottom-left corner
    EXPECT_EQ(screen_.CursorPos(), (TPoint{clip.left, clip.bottom - 1}));
    c.let_go();
    EXPECT_FALSE(screen_.CursorConfined());
    screen_.MouseMove(0, 1000);
    EXPECT_EQ(screen_.CursorPos(), (TPoint{0, 1000}));
    screen_.MouseUp(0, 1000, TMouseButton::kRight);
    other.Hide();
  }
}

TEST_F(ScreenTest, ClicksAndDoubleClicks) {
  TPoint at = InP(150, 80);
  screen_.DoubleClick(at.x, at.y);
  EXPECT_EQ(rec_.Take(), (Log{"P:downL(150,80)[l]", "P:click", "P:upL(150,80)", "P:dblclick",
                              "P:downL(150,80)[ld]", "P:upL(150,80)"}));
  // A release outside the control that took the press clicks nothing.
  screen_.MouseDown(at.x, at.y);
  screen_.MouseUp(InP(250, 80).x, InP(250, 80).y);
  EXPECT_EQ(rec_.Take(), (Log{"P:downL(150,80)[l]", "P:upL(250,80)"}));
  // Only the left button clicks.
  screen_.Click(at.x, at.y, TMouseButton::kRight);
  EXPECT_EQ(rec_.Take(), (Log{"P:downR(150,80)[r]", "P:upR(150,80)"}));
}

TEST_F(ScreenTest, WheelGoesUpUntilHandled) {
  std::vector<std::string> got;
  p_.SetOnMouseWheel([&](TControl&, TShiftState, int delta, TPoint pos, bool& handled) {
    got.push_back("P" + std::to_string(delta) + Recorder::Pos(pos.x, pos.y));
    handled = true;
  });
  form_.SetOnMouseWheel([&](TControl&, TShiftState, int, TPoint, bool&) { got.push_back("F"); });
  EXPECT_TRUE(screen_.MouseWheel(InP(10, 10).x, InP(10, 10).y, -120));  // B does not handle it
  EXPECT_FALSE(screen_.MouseWheel(110, 60, 120));                         // the form does not either
  EXPECT_EQ(got, (std::vector<std::string>{"P-120(10,10)", "F"}));
}

TEST_F(ScreenTest, HoverEnterLeaveAndCursor) {
  std::vector<std::string> got;
  b_.SetOnMouseEnter([&](TControl&) { got.push_back("enterB"); });
  b_.SetOnMouseLeave([&](TControl&) { got.push_back("leaveB"); });
  p_.SetCursor(kCrHandPoint);
  b_.SetCursor(kCrCross);
  screen_.MouseMove(InP(10, 10).x, InP(10, 10).y);
  EXPECT_EQ(screen_.HoverControl(), &b_);
  EXPECT_EQ(screen_.CurrentCursor(), kCrCross);
  screen_.MouseMove(InP(150, 80).x, InP(150, 80).y);
  EXPECT_EQ(screen_.CurrentCursor(), kCrHandPoint);
  screen_.MouseMove(InP(250, 80).x, InP(250, 80).y);
  EXPECT_EQ(screen_.CurrentCursor(), kCrArrow);
  screen_.SetCursor(kCrHourGlass);
  EXPECT_EQ(screen_.CurrentCursor(), kCrHourGlass);
  EXPECT_EQ(got, (std::vector<std::string>{"enterB", "leaveB"}));
  EXPECT_EQ(screen_.CursorPos(), InP(250, 80));
}

TEST_F(ScreenTest, KeysGoToTheFocusedControlWithKeyPreviewFirst) {
  auto& e1 = form_.Add<TPanel>();
  e1.SetName("E1");
  e1.SetBounds(250, 0, 50, 20);
  e1.SetTabStop(true);
  auto& e2 = form_.Add<TPanel>();
  e2.SetName("E2");
  e2.SetBounds(250, 40, 50, 20);
  e2.SetTabStop(true);
  rec_.Watch(e1);
  rec_.Watch(e2);
  std::vector<std::string> focus;
  e1.SetOnEnter([&](TControl&) { focus.push_back("enter1"); });
  e1.SetOnExit([&](TControl&) { focus.push_back("exit1"); });

  // Without a focused control the form gets the keys.
  screen_.KeyDown(kVkLeft);
  EXPECT_EQ(rec_.Take(), (Log{"F:keydown37"}));

  EXPECT_TRUE(e1.SetFocus());
  EXPECT_TRUE(e1.Focused());
  screen_.PressKey('A', kSsShift);
  screen_.PressKey('B');
  screen_.PressKey(kVkDown, kSsCtrl);
  EXPECT_EQ(rec_.Take(), (Log{"E1:keydown65[S]", "E1:charA", "E1:keyup65", "E1:keydown66", "E1:charb",
                              "E1:keyup66", "E1:keydown40[C]", "E1:keyup40"}));

  // A press on a windowed control with TabStop focuses it.
  screen_.Click(100 + 260, 50 + 45);
  EXPECT_TRUE(e2.Focused());
  EXPECT_EQ(form_.ActiveControl(), &e2);
  EXPECT_EQ(focus, (std::vector<std::string>{"enter1", "exit1"}));
  rec_.Take();

  // Key preview: the form sees each key first and may swallow it.
  form_.SetKeyPreview(true);
  form_.SetOnKeyDown([&](TControl&, uint16_t& key, TShiftState) {
    rec_.log.push_back("F:preview" + std::to_string(key));
    if (key == kVkEscape) key = 0;
  });
  screen_.KeyDown(kVkEscape);
  screen_.KeyDown(kVkRight);
  EXPECT_EQ(rec_.Take(), (Log{"F:preview27", "F:preview39", "E2:keydown39"}));

  // A hidden control loses the focus; keys go to the form again.
  e2.Hide();
  EXPECT_EQ(form_.ActiveControl(), nullptr);
  form_.SetKeyPreview(false);
  screen_.KeyDown(kVkUp);
  EXPECT_EQ(rec_.Take(), (Log{"F:preview38"}));
  // A control that cannot take the focus refuses it.
  EXPECT_FALSE(e2.SetFocus());
  e1.SetEnabled(false);
  EXPECT_FALSE(e1.SetFocus());
}

TEST_F(ScreenTest, PressesActivateFormsAndBringThemToFront) {
  TForm other;
  other.SetName("O");
  other.SetBounds(300, 200, 300, 200);  // overlaps form_'s bottom-right
  rec_.Watch(other);
  other.Show();
  EXPECT_EQ(screen_.ActiveForm(), &other);
  EXPECT_EQ(screen_.Forms(0), &other);
  EXPECT_EQ(screen_.ControlAt({350, 250}), &other);
  screen_.Click(110, 60);
  EXPECT_EQ(screen_.ActiveForm(), &form_);
  EXPECT_EQ(screen_.Forms(0), &form_);
  EXPECT_EQ(screen_.ControlAt({350, 250}), &form_);
  form_.Hide();
  EXPECT_EQ(screen_.ActiveForm(), &other);
  EXPECT_EQ(screen_.ControlAt({350, 250}), &other);
}

TEST_F(ScreenTest, ControlsDyingDuringADragAreForgotten) {
  TPoint at = InP(10, 10);
  screen_.MouseDown(at.x, at.y);
  ASSERT_EQ(screen_.Capture(), &b_);
  p_.RemoveControl(&b_);  // dies at once
  EXPECT_EQ(screen_.Capture(), nullptr);
  EXPECT_EQ(screen_.HoverControl(), nullptr);
  screen_.MouseMove(at.x + 1, at.y);  // reaches P now, no crash
  screen_.MouseUp(at.x + 1, at.y);
  Log log = rec_.Take();
  EXPECT_EQ(log.back(), "P:upL(11,10)");
}

}  // namespace
}  // namespace qa
