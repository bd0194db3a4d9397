// The picture window's table (every picture and image list at its size, in
// order) and the choice of the real-time signal picture.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Image.h"
#include "platform/gfx/ImageList.h"
#include "platform/gfx/StdControls.h"
#include "quote/FrmImage.h"

namespace qa {
namespace {

// Walks the table that names the window's contents and looks each entry up by name. A list must
// hold 12 images of 20 x 20, while a single picture must match the width and height given in its
// own entry.
TEST(FrmImageTableTest, EveryPictureAndListAtItsSize) {
  TFrmImage& form = GetFrmImage();
  for (const FrmImageEntry& e : FrmImageTable()) {
    SCOPED_TRACE(e.name);
    if (e.list) {
      const TImageList* list = form.FindImageList(e.name);
      ASSERT_NE(list, nullptr);
      EXPECT_EQ(list->Count(), 12);
      EXPECT_EQ(list->Width(), 20);
      EXPECT_EQ(list->Height(), 20);
    } else {
      TImage* img = form.FindPicture(e.name);
      ASSERT_NE(img, nullptr);
      EXPECT_EQ(img->Bitmap().Width(), e.width);
      EXPECT_EQ(img->Bitmap().Height(), e.height);
    }
  }
  // The one picture made before the table is kept, not doubled.
  EXPECT_EQ(form.FindPicture("imgJJDB"), &form.imgJJDB());
  // A lookup by name gives back one control, so a second control with the same name would go
  // unseen. Counting the names over all controls shows it.
  int jjdb = 0;
  for (int i = 0; i < form.ControlCount(); ++i) jjdb += form.Controls(i)->Name() == "imgJJDB";
  EXPECT_EQ(jjdb, 1);
  FreeFrmImage();
}

TEST(FrmImageTableTest, SignalPictureByPositionStateAndKind) {
  struct Case {
    int position;
    uint16_t state;
    uint32_t kinds;
    SignalPictureRef want;
  };
  // Bit 0 of kinds picks the DIF pictures and bit 1 the BAR ones, with DIF first when both are
  // set. A state of 0 takes the single picture, marked by index -1, but state 2 still goes to the
  // list at image 0, although its key is 0 too. Position 4, or kinds without bits 0 and 1, gives
  // an empty reference.
  const std::vector<Case> cases = {
      {1, 0x0101, 0x1, {"ilSSXH_XSJT_RED_DIF", 10}},  // key 257
      {1, 0x0030, 0x1, {"ilSSXH_XSJT_RED_DIF", 3}},   // key 32: bit 5 over bit 4
      {1, 0x0002, 0x1, {"ilSSXH_XSJT_RED_DIF", 0}},   // key 0
      {0, 0x0001, 0x2, {"ilSSXH_XSJT_Blue_BAR", 11}}, // key 1
      {3, 0x0011, 0x3, {"ilSSXH_XXJT_Red_DIF", 2}},   // both kinds: line
      {2, 0, 0x2, {"imgSSXH_XXJT_Blue_BAR", -1}},
      {1, 0, 0x1, {"imgSSXH_XSJT_RED_DIF", -1}},
      {4, 0, 0x1, {}},
      {0, 0x10, 0x4, {}},
      {0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.position) + " " + std::to_string(c.state) + " " + std::to_string(c.kinds));
    EXPECT_EQ(SignalPictureOf(static_cast<uint8_t>(c.position), c.state, c.kinds), c.want);
  }
}

TEST(FrmImageTableTest, SignalPicturesAreTheCallersOwn) {
  TFrmImage& form = GetFrmImage();
  std::unique_ptr<TBitmap> first = form.GetSignalPicture(1, 0x0101, 0x1);
  std::unique_ptr<TBitmap> second = form.GetSignalPicture(2, 0x0030, 0x2);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Position 1, state 0x0101 and kind 1 lead to image 10 of this list. The comparison comes after
  // the second call, so a buffer shared between calls would show up as changed pixels.
  const TBitmap& want = *form.FindImageList("ilSSXH_XSJT_RED_DIF")->Get(10);
  ASSERT_EQ(first->Width(), 20);
  bool same = true;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) same = same && first->PixelArgb(x, y) == want.PixelArgb(x, y);
  }
  EXPECT_TRUE(same) << "the second call changed the first picture";
  EXPECT_EQ(form.GetSignalPicture(4, 0, 1), nullptr);
  std::unique_ptr<TBitmap> single = form.GetSignalPicture(0, 0, 0x1);
  ASSERT_NE(single, nullptr);
  // State 0 takes the single picture, and the result must be a separate bitmap. The caller's
  // pointers here outlive the window, which is freed first.
  EXPECT_NE(single.get(), &form.FindPicture("imgSSXH_XSJT_Blue_DIF")->Bitmap());
  FreeFrmImage();
}

}  // namespace
}  // namespace qa
