// The control tree: alignment and anchors, parents, visibility, z-order,
// damage and painting, rendering to PNG, deferred deletion.
#include "platform/gfx/Control.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Image.h"
#include "tests/platform/gfx/GuiFixture.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

using test::CountingPanel;

// Checks how controls behave inside a form by building small trees, changing them and reading back
// bounds, owners, damage flags and pixels. Most tests start from a shown 400 x 300 form, so
// expected rectangles can be worked out from that size. Layout results are read straight after the
// call that causes them. Painting is different: a change only records damage, and the pixels
// follow when the loop is pumped or Update or Repaint is called. Paint tests therefore flush the
// first full paint and reset their counters before they make the change they measure.
class ControlTest : public test::GuiTest {
 protected:
  ControlTest() {
    form_.SetBounds(0, 0, 400, 300);
    form_.Show();
  }
  // A child made with its bounds set before it joins the form, as a form
  // file would make it.
  TControl& AddChild(TWinControl& parent, TAlign align, TRect bounds, bool windowed = true) {
    // Bounds and alignment are set while the control has no parent, so they take effect on
    // insertion, when the old position still decides the order among siblings.
    std::unique_ptr<TControl> c;
    if (windowed) {
      c = std::make_unique<CountingPanel>();
    } else {
      c = std::make_unique<TPaintBox>();
    }
    c->SetBoundsRect(bounds);
    c->SetAlign(align);
    // The parent takes ownership here, and the reference returned stays good for as long as the
    // parent keeps the child.
    return *parent.InsertControl(std::move(c));
  }
  TForm form_;
};

// ---- alignment ----------------------------------------------------------------------

TEST_F(ControlTest, AlignLaysOutTopBottomLeftRightClientInOrder) {
  // Children are listed in insertion order. The bounds before insertion matter twice: the size
  // across the docked edge is kept, and the position ranks controls that share an alignment.
  struct Child {
    TAlign align;
    TRect bounds;  // before insertion
    TRect want;    // in a 400 x 300 form
  };
  struct Case {
    const char* name;
    std::vector<Child> children;
  };
  // In the first case the tops take 30 + 20 = 50 and the bottom 25, which leaves a height of 300 -
  // 50 - 25 = 225. Left takes 50 and right 60, so the client is 400 - 50 - 60 = 290 wide. With no
  // room left, left ends at 250 and right starts at 150, so the client's width would be -100 and
  // is held at 0.
  const Case cases[] = {
      {"each kind once, client last whatever the insertion order",
       {{TAlign::kClient, Bounds(0, 0, 10, 10), Bounds(50, 50, 290, 225)},
        {TAlign::kRight, Bounds(0, 0, 60, 10), Bounds(340, 50, 60, 225)},
        {TAlign::kLeft, Bounds(0, 0, 50, 10), Bounds(0, 50, 50, 225)},
        {TAlign::kBottom, Bounds(0, 0, 10, 25), Bounds(0, 275, 400, 25)},
        {TAlign::kTop, Bounds(0, 0, 10, 30), Bounds(0, 0, 400, 30)},
        {TAlign::kTop, Bounds(0, 100, 10, 20), Bounds(0, 30, 400, 20)}}},
      {"a new top control at the same Top goes above the others",
       {{TAlign::kTop, Bounds(0, 0, 10, 10), Bounds(0, 20, 400, 10)},
        {TAlign::kTop, Bounds(0, 0, 10, 20), Bounds(0, 0, 400, 20)}}},
      {"bottom controls ordered by their bottom edge",
       {{TAlign::kBottom, Bounds(0, 290, 10, 10), Bounds(0, 290, 400, 10)},
        {TAlign::kBottom, Bounds(0, 0, 10, 20), Bounds(0, 270, 400, 20)}}},
      {"left controls by Left, right controls by right edge",
       {{TAlign::kLeft, Bounds(100, 0, 30, 10), Bounds(20, 0, 30, 300)},
        {TAlign::kLeft, Bounds(-5, 0, 20, 10), Bounds(0, 0, 20, 300)},
        {TAlign::kRight, Bounds(0, 0, 40, 10), Bounds(320, 0, 40, 300)},
        {TAlign::kRight, Bounds(500, 0, 40, 10), Bounds(360, 0, 40, 300)}}},
      {"no room left: the client control gets size 0, never a negative one",
       {{TAlign::kLeft, Bounds(0, 0, 250, 10), Bounds(0, 0, 250, 300)},
        {TAlign::kRight, Bounds(0, 0, 250, 10), Bounds(150, 0, 250, 300)},
        {TAlign::kClient, Bounds(0, 0, 10, 10), Bounds(250, 0, 0, 300)}}},
      {"graphic controls align with windowed ones",
       {{TAlign::kTop, Bounds(0, 0, 10, 15), Bounds(0, 0, 400, 15)},
        {TAlign::kClient, Bounds(0, 0, 10, 10), Bounds(0, 15, 400, 285)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs an empty form, since children left from an earlier one would take up room.
    TForm form;
    form.SetBounds(0, 0, 400, 300);
    std::vector<TControl*> made;
    // Windowed and graphic children alternate, so each case with two or more children mixes both
    // kinds. In the first case the client is a panel, the right control a paint box, the left a
    // panel, and so on.
    bool windowed = true;
    for (const Child& child : c.children) {
      std::unique_ptr<TControl> ctl;
      if (windowed) {
        ctl = std::make_unique<TPanel>();
      } else {
        ctl = std::make_unique<TPaintBox>();
      }
      windowed = !windowed;
      ctl->SetBoundsRect(child.bounds);
      ctl->SetAlign(child.align);
      made.push_back(form.InsertControl(std::move(ctl)));
    }
    // Bounds are compared only after the last insertion, because a later sibling can move the
    // earlier ones: in the first case the client goes in first and shrinks afterwards.
    for (size_t i = 0; i < made.size(); ++i) {
      EXPECT_EQ(made[i]->BoundsRect(), c.children[i].want) << "child " << i;
    }
  }
}

TEST_F(ControlTest, AlignFollowsResizeHidingAndShowing) {
  TControl& top = AddChild(form_, TAlign::kTop, Bounds(0, 0, 10, 30));
  TControl& top2 = AddChild(form_, TAlign::kTop, Bounds(0, 100, 10, 20));
  TControl& bottom = AddChild(form_, TAlign::kBottom, Bounds(0, 0, 10, 25));
  TControl& left = AddChild(form_, TAlign::kLeft, Bounds(0, 0, 50, 10), false);
  TControl& right = AddChild(form_, TAlign::kRight, Bounds(0, 0, 60, 10));
  TControl& client = AddChild(form_, TAlign::kClient, Bounds(0, 0, 10, 10));
  // Same sums as in the table test: 50 of tops, 25 of bottom, 50 of left and 60 of right.
  EXPECT_EQ(client.BoundsRect(), Bounds(50, 50, 290, 225));

  // The new client area gives the client 500 - 50 - 60 = 390 by 200 - 50 - 25 = 125. The bottom
  // control moves to 200 - 25 = 175 and the right one to 500 - 60 = 440.
  form_.SetClientSize(500, 200);
  EXPECT_EQ(top.BoundsRect(), Bounds(0, 0, 500, 30));
  EXPECT_EQ(top2.BoundsRect(), Bounds(0, 30, 500, 20));
  EXPECT_EQ(bottom.BoundsRect(), Bounds(0, 175, 500, 25));
  EXPECT_EQ(left.BoundsRect(), Bounds(0, 50, 50, 125));
  EXPECT_EQ(right.BoundsRect(), Bounds(440, 50, 60, 125));
  EXPECT_EQ(client.BoundsRect(), Bounds(50, 50, 390, 125));

  // A hidden control gives up its room: the 20 pixels of top2 go to the middle row, which now
  // starts at 30 and is 125 + 20 = 145 high.
  top2.Hide();
  EXPECT_EQ(left.BoundsRect(), Bounds(0, 30, 50, 145));
  EXPECT_EQ(client.BoundsRect(), Bounds(50, 30, 390, 145));
  EXPECT_EQ(right.BoundsRect(), Bounds(440, 30, 60, 145));
  left.Hide();
  // The client also gains the 50 pixels of the left control, so it is 390 + 50 = 440 wide.
  EXPECT_EQ(client.BoundsRect(), Bounds(0, 30, 440, 145));

  // Shown again, each goes back where its position puts it.
  top2.Show();
  left.Show();
  // top2 kept its Top of 30 while hidden, which ranks it below the control at 0 again.
  EXPECT_EQ(top2.BoundsRect(), Bounds(0, 30, 500, 20));
  EXPECT_EQ(client.BoundsRect(), Bounds(50, 50, 390, 125));

  // An aligned control sized by hand keeps the new size, the rest follow.
  top.SetHeight(40);
  EXPECT_EQ(top.BoundsRect(), Bounds(0, 0, 500, 40));
  // The middle row moves down to 40 + 20 = 60 and keeps 200 - 60 - 25 = 115 of height.
  EXPECT_EQ(client.BoundsRect(), Bounds(50, 60, 390, 115));
  // Moving it off its place is undone.
  left.SetLeft(77);
  EXPECT_EQ(left.Left(), 0);
}

TEST_F(ControlTest, PanelBordersShrinkTheAlignArea) {
  auto& panel = form_.Add<TPanel>();  // raised bevel, width 1
  panel.SetBounds(10, 10, 100, 80);
  panel.SetBorderWidth(2);
  // The outer bevel of 1 and the border width of 2 inset the child by 3 on each side, so it gets
  // 100 - 6 = 94 by 80 - 6 = 74, in the panel's own coordinates.
  TControl& inner = AddChild(panel, TAlign::kClient, Bounds(0, 0, 1, 1));
  EXPECT_EQ(inner.BoundsRect(), Bounds(3, 3, 94, 74));
  // An inner bevel adds one more pixel per side, making the inset 4. The child must be laid out
  // again by the setter itself, since nothing else here triggers it.
  panel.SetBevelInner(TBevelCut::kLowered);
  EXPECT_EQ(inner.BoundsRect(), Bounds(4, 4, 92, 72));
  panel.SetBevelOuter(TBevelCut::kNone);
  panel.SetBevelInner(TBevelCut::kNone);
  panel.SetBorderWidth(0);
  // With both bevels and the border gone the child fills the whole panel.
  EXPECT_EQ(inner.BoundsRect(), Bounds(0, 0, 100, 80));
}

TEST_F(ControlTest, DisableAlignBatchesLayout) {
  TControl& client = AddChild(form_, TAlign::kClient, Bounds(0, 0, 1, 1));
  // While alignment is off, inserting a top control leaves its siblings where they are;
  // EnableAlign then does the postponed layout in one go.
  form_.DisableAlign();
  TControl& top = AddChild(form_, TAlign::kTop, Bounds(0, 0, 1, 30));
  EXPECT_EQ(client.BoundsRect(), Bounds(0, 0, 400, 300));  // not yet
  form_.EnableAlign();
  EXPECT_EQ(top.BoundsRect(), Bounds(0, 0, 400, 30));
  EXPECT_EQ(client.BoundsRect(), Bounds(0, 30, 400, 270));
}

TEST_F(ControlTest, AnchorsKeepDistancesWhenTheParentResizes) {
  // Its anchors are left alone, and the default holds the left and top distances, so a resize does
  // not move it.
  TControl& fixed = AddChild(form_, TAlign::kNone, Bounds(10, 10, 50, 20));
  TControl& corner = AddChild(form_, TAlign::kNone, Bounds(300, 250, 80, 40));
  // The distances to hold come from the 400 x 300 form: 400 - 380 = 20 on the right and 300 - 290
  // = 10 at the bottom.
  corner.SetAnchors(kAkRight | kAkBottom);
  TControl& stretch = AddChild(form_, TAlign::kNone, Bounds(20, 100, 360, 30));
  // Anchored on both sides, the control keeps 20 pixels at either end and changes its width
  // instead.
  stretch.SetAnchors(kAkLeft | kAkRight | kAkTop);
  TControl& centred = AddChild(form_, TAlign::kNone, Bounds(180, 0, 40, 10));
  // With neither left nor right anchored, the control moves by half of the parent's change in
  // width.
  centred.SetAnchors(kAkTop);

  // The form grows by 100 x 50. The corner control goes to 500 - 20 - 80 = 400 and 350 - 10 - 40 =
  // 300, the stretched one becomes 500 - 40 = 460 wide, and the centred one moves from 180 to 180
  // + 50 = 230.
  form_.SetClientSize(500, 350);
  EXPECT_EQ(fixed.BoundsRect(), Bounds(10, 10, 50, 20));
  EXPECT_EQ(corner.BoundsRect(), Bounds(400, 300, 80, 40));
  EXPECT_EQ(stretch.BoundsRect(), Bounds(20, 100, 460, 30));
  EXPECT_EQ(centred.BoundsRect(), Bounds(230, 0, 40, 10));

  // Squeezed below zero and back: no drift.
  form_.SetClientSize(10, 300);
  // The width works out as 10 - 20 - 20 = -30 and is held at 0. Going back to 400 must still give
  // 360, so the anchor distances cannot be taken again from the clamped bounds.
  EXPECT_EQ(stretch.Width(), 0);
  form_.SetClientSize(400, 300);
  EXPECT_EQ(stretch.BoundsRect(), Bounds(20, 100, 360, 30));
  EXPECT_EQ(corner.BoundsRect(), Bounds(300, 250, 80, 40));
}

// ---- tree, visibility, coordinates ----------------------------------------------------

TEST_F(ControlTest, ReparentingMovesOwnershipAndCoordinates) {
  form_.SetBounds(100, 50, 400, 300);
  auto& a = form_.Add<TPanel>();
  a.SetBounds(10, 20, 200, 200);
  auto& b = form_.Add<TPanel>();
  b.SetBounds(220, 30, 150, 150);
  auto& label = a.Add<TLabel>();
  label.SetBounds(5, 6, 20, 10);

  EXPECT_EQ(label.ClientToScreen({1, 2}), (TPoint{100 + 10 + 5 + 1, 50 + 20 + 6 + 2}));
  // The label's origin on the screen is (115, 76), so (116, 76) is one pixel to its right.
  EXPECT_EQ(label.ScreenToClient({116, 76}), (TPoint{1, 0}));
  EXPECT_EQ(label.ClientToParent({0, 0}, &form_), (TPoint{15, 26}));
  EXPECT_EQ(label.ParentForm(), &form_);

  // Changing the parent keeps Left and Top at 5 and 6, so the label's place on the screen moves
  // with the new parent.
  EXPECT_TRUE(label.SetParent(&b));
  EXPECT_EQ(label.Parent(), &b);
  EXPECT_EQ(a.ControlCount(), 0);
  ASSERT_EQ(b.ControlCount(), 1);
  EXPECT_EQ(label.ClientToScreen({0, 0}), (TPoint{100 + 220 + 5, 50 + 30 + 6}));

  // A windowed control cannot go inside itself.
  auto& inner = a.Add<TPanel>();
  // Accepting this would make the panel its own ancestor and cut both off from the form. The
  // refused call must leave the old parent in place.
  EXPECT_FALSE(a.SetParent(&inner));
  EXPECT_EQ(a.Parent(), &form_);

  // Taken out, the caller owns it; put back, the parent does.
  std::unique_ptr<TControl> out = b.RemoveControl(&label);
  // An assertion that stops the test, because the lines below dereference the pointer.
  ASSERT_TRUE(out);
  EXPECT_EQ(out->Parent(), nullptr);
  EXPECT_FALSE(out->Showing());
  EXPECT_FALSE(out->SetParent(&a));  // parentless: InsertControl only
  // The same object goes back in, so the label reference taken at the start is still good.
  EXPECT_EQ(a.InsertControl(std::move(out)), &label);
  EXPECT_TRUE(label.Showing());
}

// Each control holds its own visible and enabled flags, and hiding or disabling a parent does not
// change them. Showing and EffectiveEnabled combine the control's own flag with those of its
// parents.
TEST_F(ControlTest, ShowingNeedsEveryParentVisible) {
  auto& panel = form_.Add<TPanel>();
  auto& label = panel.Add<TLabel>();
  EXPECT_TRUE(label.Showing());
  panel.Hide();
  EXPECT_TRUE(label.Visible());
  EXPECT_FALSE(label.Showing());
  panel.Show();
  form_.Hide();
  EXPECT_FALSE(label.Showing());
  form_.Show();
  EXPECT_TRUE(label.Showing());

  panel.SetEnabled(false);
  EXPECT_TRUE(label.Enabled());
  EXPECT_FALSE(label.EffectiveEnabled());
}

TEST_F(ControlTest, GraphicControlsStayBelowWindowedOnes) {
  auto& w1 = form_.Add<TPanel>();
  auto& g1 = form_.Add<TPaintBox>();
  auto& w2 = form_.Add<TPanel>();
  auto& g2 = form_.Add<TLabel>();
  // Lists the children from the bottom of the z-order to the top.
  auto order = [&] {
    std::vector<TControl*> v;
    for (int i = 0; i < form_.ControlCount(); ++i) v.push_back(form_.Controls(i));
    return v;
  };
  // Inserted as w1, g1, w2, g2, the children are still split into a graphic group below and a
  // windowed group above, each in insertion order.
  EXPECT_EQ(order(), (std::vector<TControl*>{&g1, &g2, &w1, &w2}));
  // Bringing a graphic control to the front moves it only to the top of the graphic group, so g1
  // passes g2 but stays under the windowed controls.
  g1.BringToFront();
  w1.BringToFront();
  EXPECT_EQ(order(), (std::vector<TControl*>{&g2, &g1, &w2, &w1}));
  // Likewise w1 sent to the back stops at index 2, just above the graphic controls.
  w1.SendToBack();
  g1.SendToBack();
  EXPECT_EQ(order(), (std::vector<TControl*>{&g1, &g2, &w1, &w2}));
  // Topmost first when hit: a windowed control over a later graphic one.
  for (TControl* c : order()) c->SetBounds(0, 0, 50, 50);
  EXPECT_EQ(form_.ControlAtPos({10, 10}), &w2);
  // The hit test skips hidden controls, so the next one down in z-order answers.
  w2.Hide();
  EXPECT_EQ(form_.ControlAtPos({10, 10}), &w1);
  // Disabled controls are skipped too, which lets the hit fall through to g2, the upper of the
  // graphic ones. Passing true as the second argument counts disabled controls again but still not
  // the hidden w2.
  w1.SetEnabled(false);
  EXPECT_EQ(form_.ControlAtPos({10, 10}), &g2);
  EXPECT_EQ(form_.ControlAtPos({10, 10}, true), &w1);
}

TEST_F(ControlTest, ParentColorAndFontAreInherited) {
  form_.SetColor(kColorNavy);
  Font big;
  big.height = 20;
  form_.SetFont(big);
  auto& label = form_.Add<TLabel>();
  EXPECT_EQ(label.Color(), kColorNavy);  // graphic controls take the parent's colour
  EXPECT_EQ(label.GetFont().height, 20);
  EXPECT_TRUE(label.ParentFont());
  auto& panel = form_.Add<TPanel>();
  EXPECT_EQ(panel.Color(), kColorBtnFace);
  // An explicit colour clears ParentColor, so the later change of the form's colour no longer
  // reaches the label.
  label.SetColor(kColorRed);
  EXPECT_FALSE(label.ParentColor());
  form_.SetColor(kColorGreen);
  EXPECT_EQ(label.Color(), kColorRed);
}

// ---- damage and painting ------------------------------------------------------------

TEST_F(ControlTest, OnlyDamagedControlsRepaint) {
  auto& a = form_.Add<CountingPanel>();
  a.SetBounds(0, 0, 200, 300);
  auto& b = form_.Add<CountingPanel>();
  b.SetBounds(200, 0, 200, 300);
  int box_paints = 0;
  auto& box = a.Add<TPaintBox>();
  box.SetBounds(10, 10, 50, 40);
  // The handler fills just the clip it is given, and the counter shows how often the box was asked
  // to paint.
  box.SetOnPaint([&](TPaintBox&, Canvas& c) {
    ++box_paints;
    c.SetBrushColor(kColorRed);
    c.FillRect(c.ClipRect());
  });
  // The first pump paints the whole new form, which clears the damage before the measured part
  // begins.
  loop_.PumpUntilIdle();
  EXPECT_EQ(a.paints, 1);
  EXPECT_EQ(b.paints, 1);
  EXPECT_EQ(box_paints, 1);
  EXPECT_EQ(form_.Surface().Pixel(20, 20), kColorRed);
  a.paints = b.paints = box_paints = 0;
  a.clips.clear();

  // Invalidate marks the control and, up the tree, its parents.
  box.Invalidate();
  // The box is marked as damaged itself, while its ancestors only note that something below them
  // needs painting. That trail lets the paint pass reach the box and leave out b, whose damage
  // stays 0.
  EXPECT_EQ(box.Damage(), kDamageSelf);
  EXPECT_EQ(a.Damage(), kDamageChildren);
  EXPECT_EQ(form_.Damage(), kDamageChildren);
  EXPECT_EQ(b.Damage(), 0);
  EXPECT_EQ(box_paints, 0);  // nothing paints before the loop runs

  loop_.PumpUntilIdle();
  EXPECT_EQ(box_paints, 1);
  EXPECT_EQ(a.paints, 1);  // the parent paints under a graphic control...
  ASSERT_EQ(a.clips.size(), 1u);
  EXPECT_EQ(a.clips[0], Bounds(10, 10, 50, 40));  // ... only there
  EXPECT_EQ(b.paints, 0);
  EXPECT_EQ(box.Damage(), 0);
  EXPECT_EQ(a.Damage(), 0);
  EXPECT_EQ(form_.Damage(), 0);

  // Part of a control; the surface keeps everything else.
  b.InvalidateRect({5, 5, 15, 25});
  // The small rectangle and the whole control merge into one damage area, so b paints once with
  // its full 200 x 300 clip, not twice.
  b.SetColor(kColorBlue);  // whole b damaged after all
  loop_.PumpUntilIdle();
  EXPECT_EQ(b.paints, 1);
  EXPECT_EQ(b.clips.back(), Bounds(0, 0, 200, 300));
  EXPECT_EQ(form_.Surface().Pixel(300, 100), kColorBlue);
  EXPECT_EQ(form_.Surface().Pixel(20, 20), kColorRed);
  b.paints = 0;
  // Without the colour change the clip stays the small one. The braces give left, top, right and
  // bottom in b's own coordinates, although b sits at x = 200 in the form.
  b.InvalidateRect({5, 5, 15, 25});
  loop_.PumpUntilIdle();
  EXPECT_EQ(b.paints, 1);
  EXPECT_EQ(b.clips.back(), (TRect{5, 5, 15, 25}));
  // Still 1 from the earlier paint of the box: damage in b does not reach its sibling.
  EXPECT_EQ(a.paints, 1);

  // Repaint paints at once, without the loop.
  b.paints = 0;
  b.Repaint();
  EXPECT_EQ(b.paints, 1);
  // Repaint also cleared the damage, so the loop finds nothing left to do.
  loop_.PumpUntilIdle();
  EXPECT_EQ(b.paints, 1);

  // A hidden form paints nothing; shown again, everything.
  form_.Hide();
  // The count stays at the 1 from Repaint. Showing the form damages all of it, so b and the box
  // each paint once more and both reach 2.
  b.Invalidate();
  loop_.PumpUntilIdle();
  EXPECT_EQ(b.paints, 1);
  form_.Show();
  loop_.PumpUntilIdle();
  EXPECT_EQ(b.paints, 2);
  EXPECT_EQ(box_paints, 2);
}

TEST_F(ControlTest, MovingOrHidingAControlRepaintsWhatWasUnderIt) {
  auto& box = form_.Add<TPaintBox>();
  box.SetBounds(10, 10, 20, 20);
  box.SetOnPaint([](TPaintBox&, Canvas& c) {
    c.SetBrushColor(kColorRed);
    c.FillRect({0, 0, 20, 20});
  });
  // Update paints the pending damage at once, without pumping the loop.
  form_.Update();
  EXPECT_EQ(form_.Surface().Pixel(15, 15), kColorRed);
  // A move has to damage the old rectangle as well as the new one. Without the first, red would
  // remain at (15, 15), since the surface keeps its pixels between paints.
  box.SetLeft(100);
  form_.Update();
  EXPECT_EQ(form_.Surface().Pixel(15, 15), ResolveColor(kColorBtnFace));
  EXPECT_EQ(form_.Surface().Pixel(105, 15), kColorRed);
  box.Hide();
  form_.Update();
  EXPECT_EQ(form_.Surface().Pixel(105, 15), ResolveColor(kColorBtnFace));
}

// Marks drawn over a control's picture come and go by damaging their strip.
class CrossPanel : public test::CountingPanel {
 public:
  // A negative value means that no line is drawn.
  int cross_x = -1;
  // The old strip is damaged before cross_x is overwritten, because its position is lost
  // afterwards. The new strip follows, and from or to a negative position only one strip is
  // damaged. Each is one pixel wide and the full height of the control.
  void MoveCross(int x) {
    if (x == cross_x) return;
    if (cross_x >= 0) InvalidateRect({cross_x, 0, cross_x + 1, Height()});
    cross_x = x;
    if (cross_x >= 0) InvalidateRect({cross_x, 0, cross_x + 1, Height()});
  }

 protected:
  // Draws the line from cross_x alone. The clip limits what reaches the surface, so the line need
  // not know which strip is being repainted.
  void PaintOverlay(Canvas& c) override {
    if (cross_x < 0) return;
    c.SetPenColor(kColorYellow);
    c.MoveTo(cross_x, 0);
    c.LineTo(cross_x, Height());
  }
};

TEST_F(ControlTest, OverlayLinesRepaintOnlyTheirStrips) {
  auto& chart = form_.Add<CrossPanel>();
  chart.SetBounds(0, 0, 100, 100);
  chart.SetColor(kColorBlack);
  auto& inner = chart.Add<CountingPanel>();  // the overlay is drawn over children too
  inner.SetBounds(40, 40, 40, 40);
  inner.SetColor(kColorGreen);
  form_.Update();
  // The first full paint is done, so the clips recorded from here on come from the line alone.
  chart.paints = inner.paints = 0;
  chart.clips.clear();

  chart.MoveCross(50);
  form_.Update();
  EXPECT_EQ(form_.Surface().Pixel(50, 10), kColorYellow);
  // This point lies inside the green child, which covers 40 to 80 both ways, so yellow here shows
  // that the overlay comes after the children.
  EXPECT_EQ(form_.Surface().Pixel(50, 60), kColorYellow);
  EXPECT_EQ(chart.clips.back(), (TRect{50, 0, 51, 100}));
  // The strips at 50 to 51 and 20 to 21 join into one rectangle from 20 to 51. The child must
  // repaint inside it as well, or its part of the old line would stay yellow.
  chart.MoveCross(20);
  form_.Update();
  EXPECT_EQ(form_.Surface().Pixel(50, 10), kColorBlack);
  EXPECT_EQ(form_.Surface().Pixel(50, 60), kColorGreen);
  EXPECT_EQ(form_.Surface().Pixel(20, 10), kColorYellow);
  EXPECT_EQ(chart.clips.back(), (TRect{20, 0, 51, 100}));  // both strips, one bounding clip
}

TEST_F(ControlTest, FormRendersToPng) {
  form_.SetColor(kColorTeal);
  auto& panel = form_.Add<TPanel>();
  panel.SetBounds(10, 20, 100, 50);
  panel.SetColor(kColorRed);  // raised bevel: light top-left, shadow bottom-right
  auto& label = panel.Add<TLabel>();
  label.SetCaption("Hi");
  // Only Left is set; the label's size and Top are read back below, so the test does not depend on
  // the font's measurements.
  label.SetLeft(40);
  test::TempDir dir;
  std::string path = dir.Sub("form.png");
  ASSERT_TRUE(SaveControlToPng(form_, path));
  TBitmap png;
  ASSERT_TRUE(png.LoadFromFile(path)) << png.Error();
  ASSERT_EQ(png.Width(), 400);
  ASSERT_EQ(png.Height(), 300);
  EXPECT_EQ(png.Pixel(5, 5), kColorTeal);
  EXPECT_EQ(png.Pixel(20, 30), kColorRed);
  // The panel covers x from 10 to 109 and y from 20 to 69, so these are its first and last pixels,
  // and (110, 70) is already the form.
  EXPECT_EQ(png.Pixel(10, 20), ResolveColor(kColorBtnHighlight));
  EXPECT_EQ(png.Pixel(109, 69), ResolveColor(kColorBtnShadow));
  EXPECT_EQ(png.Pixel(110, 70), kColorTeal);
  // The label's background is the panel's colour; its text is drawn.
  bool ink = false;
  // Looks for a single fully black pixel, whatever the shape of the letters. The label's
  // coordinates are relative to the panel, hence the added 10 and 20.
  for (int x = label.Left(); x < label.Left() + label.Width(); ++x) {
    for (int y = label.Top(); y < label.Top() + label.Height(); ++y) {
      ink = ink || png.Pixel(10 + x, 20 + y) == kColorBlack;
    }
  }
  EXPECT_TRUE(ink);
  EXPECT_EQ(png.Pixel(10 + label.Left() + label.Width() + 2, 20 + label.Top() + 5), kColorRed);

  // Any single control renders on its own.
  TBitmap part;
  // The bitmap has the panel's size and starts at its corner, so (50, 40) is counted from the
  // panel and not from the form.
  RenderControl(panel, part);
  EXPECT_EQ(part.Width(), 100);
  EXPECT_EQ(part.Pixel(50, 40), kColorRed);
}

// ---- lifetime ----------------------------------------------------------------------

TEST_F(ControlTest, ControlDeletedFromItsOwnHandlerDiesInTheLoop) {
  form_.SetBounds(0, 0, 200, 200);
  // The flag is true exactly while the object exists, so the test can tell being taken out of the
  // form from being destroyed.
  struct Probe : TPanel {
    explicit Probe(bool* flag) : flag_(flag) { *flag_ = true; }
    ~Probe() override { *flag_ = false; }
    bool* flag_;
  };
  bool flag = false;
  auto& probe = form_.Add<Probe>(&flag);
  probe.SetBounds(0, 0, 100, 100);
  // The click runs inside the probe's own mouse handling, so destroying it there would leave the
  // callers on the stack with a dead object. DeleteLater puts that off to the loop.
  probe.SetOnClick([&](TControl& self) {
    EXPECT_TRUE(self.DeleteLater());
    EXPECT_TRUE(flag);  // still here while its handler runs
  });
  int ups = 0;
  probe.SetOnMouseUp([&](TControl&, TMouseButton, TShiftState, int, int) { ++ups; });
  screen_.MouseDown(10, 10);
  EXPECT_TRUE(probe.MouseCapture());
  screen_.MouseUp(10, 10);
  EXPECT_TRUE(flag);
  EXPECT_EQ(ups, 1);  // the rest of the release still reaches it
  // The form drops the probe and the capture ends before the object dies, so for a while it is
  // alive but out of the tree.
  EXPECT_EQ(form_.ControlCount(), 0);
  EXPECT_EQ(screen_.Capture(), nullptr);
  loop_.PumpUntilIdle();
  EXPECT_FALSE(flag);
  // The same point now hits the form itself, so the form takes the capture.
  screen_.MouseDown(10, 10);
  EXPECT_EQ(screen_.Capture(), &form_);
  screen_.MouseUp(10, 10);
}

TEST_F(ControlTest, SettersReturnEarlyWhenNothingChanges) {
  auto& panel = form_.Add<CountingPanel>();
  panel.SetBounds(0, 0, 50, 50);
  int resizes = 0;
  panel.SetOnResize([&](TControl&) { ++resizes; });
  // Clears the damage left from adding and placing the panel, so that whatever is found below
  // comes from the setters.
  form_.Update();
  panel.SetBounds(0, 0, 50, 50);
  panel.SetColor(panel.Color());
  panel.SetCaption("");
  panel.SetVisible(true);
  panel.SetEnabled(true);
  panel.SetAlign(TAlign::kNone);
  panel.SetBevelOuter(TBevelCut::kNone);
  EXPECT_EQ(panel.Damage(), 0);
  EXPECT_TRUE(form_.PendingDamage().empty());
  EXPECT_EQ(resizes, 0);
  // A real change of size fires the handler once, while the move that follows does not.
  panel.SetWidth(60);
  EXPECT_EQ(resizes, 1);
  panel.SetLeft(5);
  EXPECT_EQ(resizes, 1);
}

TEST_F(ControlTest, WindowedControlsGetHandlesOfTheLoop) {
  // Records each message number and returns a fixed value, so the test can follow both delivery
  // and the result.
  struct Listener : TPanel {
    std::vector<uint32_t> got;
    int64_t WndProc(Message& m) override {
      got.push_back(m.msg);
      return 7;
    }
  };
  // Declared outside the block because it is used after the control, and the reference to it, are
  // gone.
  HWND h;
  {
    auto& l = form_.Add<Listener>();
    // The handle is made on the first call of Handle, and later calls return the same one.
    EXPECT_FALSE(l.HandleAllocated());
    h = l.Handle();
    EXPECT_NE(h, 0);
    EXPECT_EQ(l.Handle(), h);
    EXPECT_TRUE(PostMessage(h, 1126, 3, 4));
    loop_.PumpUntilIdle();
    // Perform calls the window procedure directly and hands back its result, whereas the posted
    // message had to wait for the loop.
    EXPECT_EQ(l.Perform(1141), 7);
    EXPECT_EQ(l.got, (std::vector<uint32_t>{1126, 1141}));
    // The returned owning pointer is discarded, which destroys the control at the end of this
    // statement and makes its handle invalid.
    form_.RemoveControl(&l);  // dies here
  }
  EXPECT_FALSE(IsWindow(h));
  EXPECT_FALSE(PostMessage(h, 1126));
}

}  // namespace
}  // namespace qa
