/*
 * Checks that the picture window is made once and shared: repeated GetFrmImage calls return the
 * same hidden form, with its caption and named pictures. FreeFrmImage ends it, so references taken
 * before must not be used afterwards.
 */
#include "quote/FrmImage.h"

#include <gtest/gtest.h>

#include "platform/gfx/Image.h"
#include "platform/gfx/StdControls.h"

namespace qa {
namespace {

TEST(FrmImageTest, HiddenWindowHoldsItsPictureAndIsMadeOnce) {
  TFrmImage& form = GetFrmImage();
  EXPECT_EQ(&form, &GetFrmImage());
  EXPECT_EQ(form.Caption(), "图片资源");
  EXPECT_FALSE(form.Visible());
  EXPECT_EQ(form.imgJJDB().Name(), "imgJJDB");
  EXPECT_EQ(form.imgJJDB().Bitmap().Width(), 20);
  EXPECT_EQ(form.imgJJDB().Bitmap().Height(), 20);
  EXPECT_EQ(form.imgZBSZ().Name(), "imgZBSZ");
  EXPECT_EQ(form.imgZBSZ().Bitmap().Width(), 35);  // the indicator-parameter icon, 35 x 16
  FreeFrmImage();
}

}  // namespace
}  // namespace qa
