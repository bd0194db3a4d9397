// Picture loading (PNG, JPEG, GIF frames, BMP), PNG writing and the embedded
// resources.
#include "platform/gfx/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/gfx/Canvas.h"
#include "platform/gfx/Resources.h"

namespace qa {
namespace {

std::string Fixture(const char* name) { return std::string(QA_TEST_DATA_DIR) + "/images/" + name; }

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Near(TColor a, TColor b, int tolerance) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

TEST(ImageTest, LoadsEveryFormat) {
  struct Probe {
    int x, y;
    TColor color;
  };
  struct Case {
    const char* file;
    ImageFormat format;
    int w, h;
    int tolerance;
    std::vector<Probe> probes;
  };
  const Case cases[] = {
      {"halves.jpg", ImageFormat::kJpeg, 16, 8, 8, {{0, 0, kColorRed}, {3, 4, kColorRed}, {12, 4, kColorBlue}}},
      {"rgb24.bmp", ImageFormat::kBmp, 3, 2, 0,
       {{0, 0, kColorRed}, {1, 0, kColorLime}, {2, 0, kColorBlue}, {0, 1, kColorWhite}, {2, 1, Rgb(128, 128, 128)}}},
      {"argb32.bmp", ImageFormat::kBmp, 3, 2, 0, {{0, 0, kColorRed}, {0, 1, kColorWhite}, {1, 1, kColorBlack}}},
      {"frames.gif", ImageFormat::kGif, 4, 3, 0, {{0, 0, kColorLime}, {3, 2, kColorLime}}},
  };
  for (const Case& c : cases) {
    TBitmap b;
    ASSERT_TRUE(b.LoadFromFile(Fixture(c.file))) << c.file << ": " << b.Error();
    EXPECT_EQ(b.Format(), c.format) << c.file;
    EXPECT_EQ(b.Width(), c.w) << c.file;
    EXPECT_EQ(b.Height(), c.h) << c.file;
    for (const Probe& p : c.probes) {
      EXPECT_TRUE(Near(b.Pixel(p.x, p.y), p.color, c.tolerance))
          << c.file << " (" << p.x << "," << p.y << ") = " << std::hex << b.Pixel(p.x, p.y);
    }
  }
}

TEST(ImageTest, BmpAlphaIsPremultiplied) {
  TBitmap b;
  ASSERT_TRUE(b.LoadFromFile(Fixture("argb32.bmp")));
  EXPECT_TRUE(b.HasAlpha());
  EXPECT_EQ(b.PixelArgb(0, 0), 0xFFFF0000u);
  EXPECT_EQ(b.PixelArgb(1, 0), 0x80008000u);  // green at alpha 128
  EXPECT_EQ(b.PixelArgb(2, 0), 0u);           // blue at alpha 0
}

TEST(ImageTest, GifFramesComposeAsAnimationShowsThem) {
  TBitmap b;
  ASSERT_TRUE(b.LoadFromFile(Fixture("frames.gif"), 1));
  EXPECT_EQ(b.FrameCount(), 3);
  EXPECT_EQ(b.Pixel(1, 1), kColorRed);
  EXPECT_EQ(b.Pixel(2, 1), kColorLime);  // transparent in frame 1: frame 0 shows through
  EXPECT_EQ(b.Pixel(3, 2), kColorLime);
  ASSERT_TRUE(b.LoadFromFile(Fixture("frames.gif"), 2));
  EXPECT_EQ(b.Pixel(1, 1), kColorRed);
  EXPECT_EQ(b.Pixel(3, 2), kColorBlue);
  EXPECT_FALSE(b.LoadFromFile(Fixture("frames.gif"), 3));
  EXPECT_EQ(b.Pixel(3, 2), kColorBlue);  // a failed load keeps the picture
  EXPECT_FALSE(b.Error().empty());
}

TEST(ImageTest, DamagedDataFailsCleanly) {
  for (const char* name : {"rgb24.bmp", "argb32.bmp", "frames.gif", "halves.jpg"}) {
    std::vector<uint8_t> data = ReadFile(Fixture(name));
    ASSERT_FALSE(data.empty()) << name;
    for (size_t n = 0; n < data.size(); ++n) {
      TBitmap b;
      bool ok = b.LoadFromMemory({data.data(), n});
      // Header-less prefixes always fail; longer ones may give a partial
      // picture (JPEG, GIF frames before the break) but never a bad size.
      if (n < 14) {
        EXPECT_FALSE(ok) << name << " " << n;
      }
      EXPECT_EQ(ok, !b.Empty()) << name << " " << n;
      EXPECT_EQ(ok, b.Error().empty()) << name << " " << n;
    }
  }
  TBitmap b;
  EXPECT_FALSE(b.LoadFromFile(Fixture("missing.png")));
  const uint8_t text[] = {'h', 'e', 'l', 'l', 'o'};
  EXPECT_FALSE(b.LoadFromMemory(text));
  EXPECT_EQ(b.Error(), "unknown picture format");
  // A BMP header claiming a huge picture is refused before any allocation.
  std::vector<uint8_t> bmp = ReadFile(Fixture("rgb24.bmp"));
  bmp[18] = 0xFF, bmp[19] = 0xFF, bmp[20] = 0xFF, bmp[21] = 0x00;
  EXPECT_FALSE(b.LoadFromMemory(bmp));
}

TEST(ImageTest, PngRoundTripKeepsPixelsAndAlpha) {
  TBitmap src(5, 3, kColorBlue);
  src.SetPixel(0, 0, kColorRed);
  src.Bits()[1] = 0x80400000u;  // red 0x80 straight at alpha 0x80, premultiplied
  src.Bits()[2] = 0;            // transparent
  src.SetHasAlpha(true);
  std::vector<uint8_t> png;
  ASSERT_TRUE(src.EncodePng(png));
  TBitmap back;
  ASSERT_TRUE(back.LoadFromMemory(png)) << back.Error();
  EXPECT_EQ(back.Format(), ImageFormat::kPng);
  EXPECT_EQ(back.Width(), 5);
  EXPECT_TRUE(back.HasAlpha());
  EXPECT_EQ(back.PixelArgb(0, 0), 0xFFFF0000u);
  EXPECT_EQ(back.PixelArgb(1, 0), 0x80400000u);
  EXPECT_EQ(back.PixelArgb(2, 0), 0u);
  EXPECT_EQ(back.PixelArgb(4, 2), 0xFF0000FFu);
  EXPECT_FALSE(TBitmap().EncodePng(png));
}

// Pictures of at most 256 colours are written with a palette (colour type
// 3 in the header; their alphas in a tRNS chunk when one is not opaque);
// others as RGB (2) when opaque, else RGBA (6). Stacked pictures make the
// same PNG as one composed picture, and pictures of different widths do
// not stack.
TEST(ImageTest, PngColourTypeAndStackedPictures) {
  TBitmap top(7, 2, kColorRed), bottom(7, 3, kColorGreen), whole(7, 5, kColorGreen);
  top.SetPixel(3, 1, kColorBlue);
  bottom.SetPixel(6, 2, kColorYellow);
  for (int x = 0; x < 7; ++x)
    for (int y = 0; y < 2; ++y) whole.SetPixel(x, y, top.Pixel(x, y));
  whole.SetPixel(6, 4, kColorYellow);
  std::vector<uint8_t> stacked, composed;
  const TBitmap* bands[] = {&top, nullptr, &bottom};
  ASSERT_TRUE(EncodeStackedPng(bands, stacked));
  ASSERT_TRUE(whole.EncodePng(composed));
  EXPECT_EQ(stacked, composed);
  ASSERT_GT(composed.size(), 25u);
  EXPECT_EQ(composed[25], 3);  // palette
  auto has_chunk = [](const std::vector<uint8_t>& png, const char* type) {
    return std::search(png.begin(), png.end(), type, type + 4) != png.end();
  };
  EXPECT_FALSE(has_chunk(composed, "tRNS"));
  TBitmap back;
  ASSERT_TRUE(back.LoadFromMemory(stacked)) << back.Error();
  EXPECT_FALSE(back.HasAlpha());
  EXPECT_EQ(back.Height(), 5);
  EXPECT_EQ(back.Pixel(3, 1), kColorBlue);
  EXPECT_EQ(back.Pixel(6, 4), kColorYellow);

  // One pixel short of opaque: the palette says so.
  whole.Bits()[8] = 0x80400000u;
  ASSERT_TRUE(whole.EncodePng(composed));
  EXPECT_EQ(composed[25], 3);
  EXPECT_TRUE(has_chunk(composed, "tRNS"));
  ASSERT_TRUE(back.LoadFromMemory(composed)) << back.Error();
  EXPECT_TRUE(back.HasAlpha());
  EXPECT_EQ(back.PixelArgb(1, 1), 0x80400000u);  // premultiplied, as written

  // 257 colours: RGB, and RGBA once one is not opaque.
  TBitmap many(257, 2, kColorBlack);
  for (int x = 0; x < 257; ++x) many.Bits()[257 + x] = 0xFF000000u | uint32_t(x);
  ASSERT_TRUE(many.EncodePng(composed));
  EXPECT_EQ(composed[25], 2);
  many.Bits()[0] = 0x80400000u;
  ASSERT_TRUE(many.EncodePng(composed));
  EXPECT_EQ(composed[25], 6);

  TBitmap narrow(6, 2);
  const TBitmap* mixed[] = {&top, &narrow};
  EXPECT_FALSE(EncodeStackedPng(mixed, stacked));
  const TBitmap* none[] = {nullptr};
  EXPECT_FALSE(EncodeStackedPng(none, stacked));
  // A file that cannot be written leaves nothing behind.
  EXPECT_FALSE(SaveStackedPng("/nonexistent-dir/x.png", bands));
}

TEST(ImageTest, EmbeddedResources) {
  EXPECT_FALSE(FindResource("qa_probe").empty());  // names ignore case
  EXPECT_TRUE(FindResource("NO_SUCH_PICTURE").empty());
  TBitmap b;
  ASSERT_TRUE(LoadResourceBitmap("QA_PROBE", b));
  EXPECT_EQ(b.Width(), 4);
  EXPECT_EQ(b.Pixel(0, 0), kColorRed);
  EXPECT_EQ(b.Pixel(3, 0), kColorLime);
  EXPECT_EQ(b.Pixel(0, 3), kColorBlue);
  EXPECT_EQ(b.PixelArgb(3, 3), 0u);
  EXPECT_FALSE(LoadResourceBitmap("NO_SUCH_PICTURE", b));
  EXPECT_EQ(b.Width(), 4);
}

TEST(ImageTest, CopiesAndMovesKeepTheCanvasWithItsBitmap) {
  TBitmap a(3, 3, kColorRed);
  Canvas& ca = a.GetCanvas();
  TBitmap copy = a;
  EXPECT_EQ(copy.Pixel(2, 2), kColorRed);
  TBitmap moved = std::move(a);
  EXPECT_TRUE(a.Empty());  // NOLINT(bugprone-use-after-move): documented state
  EXPECT_EQ(moved.Pixel(1, 1), kColorRed);
  EXPECT_NE(&moved.GetCanvas(), &ca);
  ca.FillRect({0, 0, 3, 3});  // the old canvas has no pixels any more: nothing happens
  EXPECT_EQ(moved.Pixel(1, 1), kColorRed);
}

}  // namespace
}  // namespace qa
