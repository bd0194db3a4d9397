// The standard controls: label sizing, picture control, paint box and
// splitter drags.
#include "platform/gfx/StdControls.h"

#include <gtest/gtest.h>

#include "tests/platform/gfx/GuiFixture.h"

namespace qa {
namespace {

class StdControlsTest : public test::GuiTest {
 protected:
  StdControlsTest() {
    form_.SetBounds(0, 0, 400, 300);
    form_.Show();
  }
  TForm form_;
};

TEST_F(StdControlsTest, LabelSizesItselfToItsText) {
  // Stable metrics: 12-pixel font, Latin characters 6 wide, lines 14 high.
  auto& label = form_.Add<TLabel>();
  label.SetBounds(100, 10, 65, 17);
  label.SetCaption("Hello");
  EXPECT_EQ(label.BoundsRect(), Bounds(100, 10, 30, 14));
  label.SetCaption("");
  EXPECT_EQ(label.BoundsRect(), Bounds(100, 10, 6, 14));  // an empty label keeps one blank
  label.SetAlignment(TAlignment::kRightJustify);
  label.SetCaption("Hello!!");  // grows to the left, the right edge stays
  EXPECT_EQ(label.BoundsRect(), Bounds(64, 10, 42, 14));
  Font big = label.GetFont();
  big.height = 24;
  label.SetFont(big);
  EXPECT_EQ(label.BoundsRect(), Bounds(22, 10, 84, 29));
  label.SetAutoSize(false);
  label.SetCaption("x");
  EXPECT_EQ(label.Width(), 84);
}

TEST_F(StdControlsTest, ImageDrawsItsPicture) {
  auto& image = form_.Add<TImage>();
  image.SetBounds(10, 10, 30, 30);
  image.Bitmap().SetSize(10, 10);
  image.Bitmap().Clear(kColorBlue);
  image.SetCenter(true);
  form_.Update();
  EXPECT_EQ(form_.Surface().Pixel(10 + 15, 10 + 15), kColorBlue);
  EXPECT_EQ(form_.Surface().Pixel(10 + 2, 10 + 2), ResolveColor(kColorBtnFace));
  image.SetStretch(true);
  form_.Update();
  EXPECT_EQ(form_.Surface().Pixel(10 + 2, 10 + 2), kColorBlue);

  // Drawn on, then invalidated.
  image.SetStretch(false);
  image.SetCenter(false);
  image.ImageCanvas().SetPixel(0, 0, kColorRed);
  image.Invalidate();
  form_.Update();
  EXPECT_EQ(form_.Surface().Pixel(10, 10), kColorRed);
  image.SetAutoSize(true);
  EXPECT_EQ(image.BoundsRect(), Bounds(10, 10, 10, 10));
}

TEST_F(StdControlsTest, PaintBoxPaintsInClientCoordinates) {
  auto& box = form_.Add<TPaintBox>();
  box.SetBounds(50, 60, 20, 20);
  box.SetOnPaint([](TPaintBox& self, Canvas& c) {
    EXPECT_EQ(c.ClipRect(), self.ClientRect());
    c.SetPixel(0, 0, kColorRed);
    c.SetPixel(25, 0, kColorRed);  // outside the box: clipped
  });
  form_.Update();
  EXPECT_EQ(form_.Surface().Pixel(50, 60), kColorRed);
  EXPECT_EQ(form_.Surface().Pixel(75, 60), ResolveColor(kColorBtnFace));
}

TEST_F(StdControlsTest, SplitterResizesItsNeighbourWithinLimits) {
  auto& left = form_.Add<TPanel>();
  left.SetAlign(TAlign::kLeft);
  left.SetWidth(100);
  auto& split = form_.Add<TSplitter>();
  split.SetLeft(200);  // right of the panel
  auto& client = form_.Add<TPanel>();
  client.SetAlign(TAlign::kClient);
  EXPECT_EQ(split.BoundsRect(), Bounds(100, 0, 3, 300));
  EXPECT_EQ(split.Cursor(), kCrHSplit);
  EXPECT_EQ(split.FindControl(), &left);
  int moved = 0;
  split.SetOnMoved([&](TControl&) { ++moved; });

  struct Case {
    int to_x;
    int want_width;
  };
  // Limits: MinSize 30 for the panel, and 30 left for the rest: 400 - 30 - 3.
  const Case cases[] = {{151, 150}, {20, 30}, {390, 367}, {111, 110}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to_x);
    int from = split.Left() + 1;
    screen_.Drag({from, 50}, {c.to_x, 50});
    EXPECT_EQ(left.Width(), c.want_width);
    EXPECT_EQ(split.Left(), c.want_width);
    EXPECT_EQ(client.BoundsRect(), Bounds(c.want_width + 3, 0, 400 - c.want_width - 3, 300));
  }
  EXPECT_EQ(moved, 4);
  // A press and release without a move changes nothing.
  screen_.Click(split.Left() + 1, 50);
  EXPECT_EQ(moved, 4);
}

TEST_F(StdControlsTest, RightAndBottomSplittersPullTheOtherWay) {
  auto& right = form_.Add<TPanel>();
  right.SetAlign(TAlign::kRight);
  right.SetWidth(80);
  auto& split = form_.Add<TSplitter>();
  split.SetAlign(TAlign::kRight);  // placed inside the panel
  EXPECT_EQ(split.BoundsRect(), Bounds(317, 0, 3, 300));
  auto& bottom = form_.Add<TPanel>();
  bottom.SetAlign(TAlign::kBottom);
  bottom.SetHeight(50);
  auto& hsplit = form_.Add<TSplitter>();
  hsplit.SetAlign(TAlign::kBottom);
  hsplit.SetHeight(3);  // it was as high as a left-aligned splitter
  EXPECT_EQ(hsplit.Cursor(), kCrVSplit);
  EXPECT_EQ(hsplit.BoundsRect(), Bounds(0, 247, 400, 3));
  // The right panel now starts below nothing: bottoms come before rights.
  EXPECT_EQ(right.BoundsRect(), Bounds(320, 0, 80, 247));

  screen_.Drag({318, 10}, {298, 10});
  EXPECT_EQ(right.Width(), 100);
  screen_.Drag({10, 248}, {10, 268});
  EXPECT_EQ(bottom.Height(), 30);
}

}  // namespace
}  // namespace qa
