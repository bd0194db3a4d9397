// Face names mapped to installed fonts, and the stable metrics of layout tests.
#include "platform/gfx/Fonts.h"

#include <gtest/gtest.h>

#include "platform/gfx/Canvas.h"
#include "platform/gfx/Image.h"

namespace qa {
namespace {

TEST(FontsTest, ProgramFacesMapToInstalledFonts) {
  const std::pair<const char*, const char*> faces[] = {
      {"宋体", "AR PL UMing CN"},            {"楷体_GB2312", "AR PL UKai CN"},
      {"微软雅黑", "WenQuanYi Micro Hei"},   {"黑体", "WenQuanYi Micro Hei"},
      {"SimSun", "AR PL UMing CN"},          {"MS Sans Serif", "DejaVu Sans"},
      {"新细明体", "WenQuanYi Micro Hei"},  // any other Chinese face
      {"arial", "DejaVu Sans"},              {"Tahoma", "DejaVu Sans"},
      {"Courier New", "DejaVu Sans Mono"},
  };
  for (auto [face, family] : faces) EXPECT_EQ(ResolveFontFamily(face), family) << face;
  EXPECT_FALSE(ResolveFontFamily("No Such Face").empty());
  EXPECT_EQ(FontFamilyList("Arial"), "DejaVu Sans,WenQuanYi Micro Hei");
  EXPECT_EQ(FontFamilyList("宋体"), "AR PL UMing CN,WenQuanYi Micro Hei");
}

TEST(FontsTest, StableMetrics) {
  struct Case {
    const char* text;
    int height;
    TSize size;
  };
  const Case cases[] = {
      {"", 12, {0, 14}},       {"AB", 12, {12, 14}},    {"上证", 12, {24, 14}},
      {"A上", 12, {18, 14}},   {"ABC", 9, {13, 11}},    {"１", 10, {10, 12}},  // full-width digit
      {"\xff", 10, {10, 12}},  // an invalid byte counts as one wide replacement character
  };
  for (const Case& c : cases) EXPECT_EQ(StableTextExtent(c.text, c.height), c.size) << c.text;
}

TEST(FontsTest, CanvasMeasuresWithTheSelectedMetrics) {
  TBitmap b(10, 10);
  Canvas& cv = b.GetCanvas();
  cv.SetFontHeight(16);
  {
    ScopedStableFontMetrics stable;
    EXPECT_EQ(cv.TextExtent("上证A"), (TSize{40, 19}));
  }
  // The real Chinese font: a Chinese character advances about one em.
  int w = cv.TextWidth("上证指数");
  EXPECT_GE(w, 4 * 15);
  EXPECT_LE(w, 4 * 17);
  EXPECT_LT(cv.TextWidth("ab"), cv.TextWidth("上证"));
  cv.SetFontBold(true);
  EXPECT_GE(cv.TextWidth("上证指数"), w);
}

}  // namespace
}  // namespace qa
