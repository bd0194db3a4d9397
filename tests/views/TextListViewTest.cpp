// The text list view: wrapping (CR LF, width, narrow panes), placement of
// the hint box near the owner's edges, the scrolling pane's bar, drawing.
// Stable metrics: 9 points is 12 pixels, a Latin character 6 wide, a
// Chinese one 12, a line 14 high.
#include "views/TextListView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Loop.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Fonts.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/StdControls.h"

namespace qa {
namespace {

class TextListViewTest : public ::testing::Test {
 protected:
  TextListViewTest() { form.SetBounds(30, 40, 400, 300); }
  ScopedStableFontMetrics stable;
  MessageLoop loop;
  TScreen screen{800, 600};
  TForm form{&screen};
};

TEST_F(TextListViewTest, WrapsAtCrLfAndAtTheWidthAndAlwaysEnds) {
  TTextListView view(&form);
  view.Width = 200;  // wraps at 180: 30 Latin characters
  ASSERT_EQ(view.WrapWidth(), 180);
  struct Case {
    std::string text;
    int width;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"abc\r\ndef", 180, {"abc\r", "def"}},
      {std::string(70, 'x'), 180, {std::string(30, 'x'), std::string(30, 'x'), std::string(10, 'x')}},
      {"一二三四五六七八九十一二三四五六", 180, {"一二三四五六七八九十一二三四五", "六"}},
      {"a\nb", 180, {"a\nb"}},  // a lone LF breaks nothing
      {"", 180, {""}},
      // Narrower than one character: still one per line.
      {"abc", 1, {"a", "b", "c"}},
      {"一二", 0, {"一", "二"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TTextListItem item;
    item.Text = c.text;
    const int height = view.WrapItem(item, c.width);
    EXPECT_EQ(item.Lines, c.lines);
    EXPECT_EQ(height, 16 * static_cast<int>(c.lines.size()));
  }
  // Too narrow a pane falls back to the height of "A".
  view.Width = 15;
  EXPECT_EQ(view.WrapWidth(), 14);
}

TEST_F(TextListViewTest, HintBoxOpensAwayFromTheOwnersEdges) {
  TTextListView view(&form);
  view.Width = 200;
  view.Items().Add("one line");
  struct Case {
    TPoint at;  // client point asked for
    TPoint placed;
  };
  // Height: one line (16) + 20.
  const std::vector<Case> cases = {
      {{10, 10}, {10, 10}},      // room right and below
      {{380, 280}, {180, 244}},  // near the right and bottom edges: left and above
      {{189, 100}, {189, 64}},   // 189 + 200 < 390: right; 100 >= 36: above
      {{190, 30}, {-10, 30}},    // 190 + 200 reaches 390: left
  };
  for (const Case& c : cases) {
    const TPoint screen_at = form.ClientToScreen(c.at);
    view.Left = screen_at.x;
    view.Top = screen_at.y;
    view.Show();
    EXPECT_TRUE(view.Panel().Visible());
    EXPECT_EQ(view.Panel().BoundsRect(), (TRect{c.placed.x, c.placed.y, c.placed.x + 200, c.placed.y + 36}))
        << c.at.x << "," << c.at.y;
  }
  view.Hide();
  EXPECT_FALSE(view.Panel().Visible());
  EXPECT_FALSE(view.Shown());
}

// The owner moves up after the box opened (bars above it hid): the shown
// box goes back to its screen point by the same rule; a hidden one stays
// as it was.
TEST_F(TextListViewTest, AShownBoxKeepsToItsScreenPointWhenTheOwnerMoves) {
  auto* owner = static_cast<TPanel*>(form.InsertControl(std::make_unique<TPanel>()));
  owner->SetBounds(0, 150, 400, 150);
  TTextListView view(owner);
  view.Width = 200;
  view.Items().Add("one line");
  const TPoint rest = owner->ClientToScreen({50, 100});
  view.Left = rest.x;
  view.Top = rest.y;
  view.Show();
  // Above the point: its bottom at the point.
  auto screen_rect = [&] {
    const TPoint at = view.Panel().ClientToScreen({0, 0});
    return TRect{at.x, at.y, at.x + view.Panel().Width(), at.y + view.Panel().Height()};
  };
  EXPECT_EQ(screen_rect(), (TRect{rest.x, rest.y - 36, rest.x + 200, rest.y}));
  owner->SetBounds(0, 20, 400, 280);
  view.KeepAtPoint();
  EXPECT_EQ(screen_rect(), (TRect{rest.x, rest.y - 36, rest.x + 200, rest.y}));
  // Moved so far up that the point has no room above it in the owner: the
  // box opens below the point.
  owner->SetBounds(0, rest.y - 30 - form.ClientToScreen({0, 0}).y, 400, 200);
  view.KeepAtPoint();
  EXPECT_EQ(screen_rect(), (TRect{rest.x, rest.y, rest.x + 200, rest.y + 36}));
  view.Hide();
  const TRect hidden = view.Panel().BoundsRect();
  owner->SetBounds(0, 0, 400, 300);
  view.KeepAtPoint();
  EXPECT_EQ(view.Panel().BoundsRect(), hidden);
  EXPECT_FALSE(view.Panel().Visible());
}

TEST_F(TextListViewTest, ScrollingPaneShowsItsBarOnlyWhenTheContentOverflows) {
  TTextListView view(&form);
  view.SetScrolling(true);
  view.SetAlignment(kTextListAlignFill);
  EXPECT_EQ(view.Width, 400);
  EXPECT_EQ(view.Height, 300);
  view.Items().Add("short");
  view.Refit();
  EXPECT_FALSE(view.ScrollBar().Visible());
  EXPECT_EQ(view.Picture().Bitmap().Width(), 400);
  EXPECT_EQ(view.Picture().Bitmap().Height(), 300);

  // 40 entries of one line: 40 * 16 + 5 * 40 + 15 = 855 > 300.
  view.Items().Clear();
  for (int i = 0; i < 40; ++i) view.Items().Add("line " + std::to_string(i));
  view.SetScrolling(true);
  view.Refit();
  ASSERT_TRUE(view.ScrollBar().Visible());
  EXPECT_EQ(view.Picture().Bitmap().Width(), 400 - 20 - kTextListScrollBarWidth);
  EXPECT_EQ(view.Picture().Bitmap().Height(), 855);
  EXPECT_EQ(view.ScrollBar().Max(), 855 - 300);
  view.ScrollBar().SetPosition(100);
  EXPECT_EQ(view.Picture().Top(), -100);
  // Entry rectangles: 10 down, then one after the other; the last reaches
  // the bottom.
  EXPECT_EQ(view.Items().Items(0).Rect.top, 10);
  EXPECT_EQ(view.Items().Items(0).Rect.bottom, 10 + 14 + 2 + 5);
  EXPECT_EQ(view.Items().Items(1).Rect.top, 31);
  EXPECT_EQ(view.Items().Items(39).Rect.bottom, 855);
}

TEST_F(TextListViewTest, DrawsEntryColoursAndTheEmptyList) {
  TTextListView view(&form);
  view.Width = 200;
  view.Height = 50;
  view.BackColor = kColorWhite;
  view.TextColor = kColorBlack;
  view.Show();  // no entries: the panel in the back colour
  EXPECT_EQ(view.Picture().Bitmap().Pixel(5, 5), kColorWhite);

  TTextListItem& plain = view.Items().Add("a");
  TTextListItem& own = view.Items().Add("b");
  own.UseViewColors = false;
  own.BackColor = kColorBlue;
  TTextListItem& selected = view.Items().Add("c");
  selected.Selected = true;
  (void)plain;
  view.Show();
  const TBitmap& bmp = view.Picture().Bitmap();
  EXPECT_EQ(bmp.Pixel(150, 1), kColorWhite);  // the first fill reaches the top
  EXPECT_EQ(bmp.Pixel(150, own.Rect.top + 3), kColorBlue);
  EXPECT_EQ(bmp.Pixel(150, selected.Rect.top + 3), kColorYellow);
  // Text of the first entry at x 10, y 10 + 2 (stable metrics draw blocks).
  EXPECT_EQ(bmp.Pixel(12, 18), kColorBlack);
}

}  // namespace
}  // namespace qa
