// The run coder of screen pictures: every kind of row it codes differently
// (the same as the row above, runs longer than one copy, single pixels,
// gradients, noise, straight and premultiplied alpha, one-pixel widths,
// stacked bands, palettes full and one colour over, runs on the edges of
// the palette coder's words of 64 pixels) decodes to the very
// pixels, with valid sums and the colour type the colours call for.
#include "platform/gfx/ScreenPng.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/gfx/Canvas.h"
#include "platform/gfx/Image.h"
#include "tests/support/PngCheck.h"

namespace qa {
namespace {

// A premultiplied pixel of straight colour and alpha.
uint32_t Premultiplied(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
  return a << 24 | mul(r) << 16 | mul(g) << 8 | mul(b);
}

std::unique_ptr<TBitmap> Make(int w, int h, const std::function<uint32_t(int, int)>& pixel, bool alpha = false) {
  auto b = std::make_unique<TBitmap>(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b->Bits()[size_t(y) * w + x] = pixel(x, y);
  b->SetHasAlpha(alpha);
  return b;
}

TEST(ScreenPngTest, EveryKindOfRowDecodesToTheSamePixels) {
  std::mt19937 random(7);
  auto noise = [&](int, int) { return 0xFF000000u | (random() & 0xFFFFFFu); };
  // Text and lines as the program draws them (Pango's grey edges).
  auto drawn = std::make_unique<TBitmap>(640, 120, kColorBlack);
  Canvas& c = drawn->GetCanvas();
  c.SetFontColor(kColorYellow);
  c.TextOut(10, 10, "上证指数 000001 3,245.67 +1.23%");
  c.SetPenColor(kColorRed);
  c.MoveTo(0, 60);
  c.LineTo(639, 119);
  struct Case {
    const char* what;
    std::unique_ptr<TBitmap> picture;
  };
  Case cases[] = {
      {"flat, rows longer than one copy", Make(1921, 7, [](int, int) { return 0xFF102030u; })},
      {"one pixel wide", Make(1, 9, [](int, int y) { return 0xFF000000u | uint32_t(y * 29); })},
      {"two pixels wide", Make(2, 3, [](int x, int y) { return 0xFF000000u | uint32_t(x * 200 + y); })},
      {"gradient: no pixel repeats", Make(300, 20, [](int x, int y) { return 0xFF000000u | uint32_t(x << 8 | y); })},
      {"noise", Make(257, 33, noise)},
      {"vertical stripes",
       Make(400, 10, [](int x, int) { return (x / 3) % 2 ? 0xFFFFFFFFu : 0xFF000000u; })},
      {"horizontal runs that start mid-row, of every length",
       Make(700, 30, [](int x, int y) { return x >= y * 11 && x < y * 23 + 5 ? 0xFFC0C0C0u : 0xFF00FF00u; })},
      {"a run of one non-zero difference (bytes wrap below zero)",
       Make(600, 4, [](int x, int y) { return y == 2 && x > 10 ? 0xFF010101u : 0xFFFFFFFEu; })},
      {"alpha: transparent, half and full, premultiplied",
       Make(
           500, 12,
           [](int x, int y) {
             const uint32_t a = x < 100 ? 0 : x < 300 ? 128 + y : 255;
             return Premultiplied(200, uint32_t(x) & 0xFF, 30, a);
           },
           true)},
      {"alpha flag on an opaque picture", Make(90, 5, [](int, int) { return 0xFF808080u; }, true)},
      {"one pixel short of opaque, no flag",
       Make(90, 5, [](int x, int y) { return x == 3 && y == 2 ? 0x80400000u : 0xFF808080u; })},
      {"text and a slanted line", std::move(drawn)},
      // Palette pictures: runs that leave one, two or three bytes past a
      // whole copy, the most colours a palette holds, one more met only in
      // the last row, alphas in the palette.
      {"flat, 260 wide", Make(260, 3, [](int, int) { return 0xFF00FF00u; })},
      {"flat, 261 wide", Make(261, 3, [](int, int y) { return y == 1 ? 0xFFFF0000u : 0xFF00FF00u; })},
      {"flat, 262 wide", Make(262, 2, [](int, int y) { return y == 0 ? 0xFF000000u : 0xFFFFFFFFu; })},
      {"256 colours", Make(64, 9, [](int x, int y) { return 0xFF000000u | uint32_t((x + y * 64) % 256) * 0x010101u; })},
      {"257 colours, the last in the last row",
       Make(64, 9, [](int x, int y) { return y == 8 && x == 63 ? 0xFF123456u : 0xFF000000u | uint32_t((x + y * 64) % 256); })},
      // Palette rows go word by word (64 pixels): runs that end on a
      // word's edge or one before or after it, a word that equals the row
      // above after a changed last pixel of the word before, the 257th
      // colour inside a word of a later row.
      {"runs ending at word edges",
       Make(193, 7,
            [](int x, int y) {
              const bool edge = y % 2 == 1 && (x == 63 || x == 64 || x == 127 + y / 2 || x == 128 || x == 192);
              return edge ? 0xFFFF0000u : 0xFF000000u | uint32_t((x / 61 + y) % 3) * 0x404040u;
            })},
      {"a changed pixel just before an unchanged word",
       Make(130, 5, [](int x, int y) { return (y == 2 || y == 3) && x == 63 + (y - 2) * 64 ? 0xFF00FF00u : 0xFF0000FFu; })},
      {"257 colours, the last inside a word of a later row",
       Make(128, 4,
            [](int x, int y) {
              return y == 3 && x == 70 ? 0xFF123456u : 0xFF000000u | uint32_t((x + (y % 2) * 128) % 256);
            })},
      {"few colours, some not opaque",
       Make(
           80, 6,
           [](int x, int y) { return x < 20 ? 0u : x < 50 ? Premultiplied(200, 100, 30, 128 + uint32_t(y % 2)) : 0xFF0000FFu; },
           true)},
  };
  for (Case& k : cases) {
    std::vector<uint8_t> png;
    const TBitmap* bands[] = {k.picture.get()};
    EncodeScreenPng(bands, k.picture->Width(), k.picture->Height(), png);
    EXPECT_EQ(test::PngMismatch(png, {k.picture.get()}), "") << k.what;
  }
  std::vector<uint8_t> png;

  // Stacked bands: the first row of a band against the last of the one
  // before (the same row, and another), an empty band between.
  auto top = Make(64, 3, [](int x, int) { return 0xFF000000u | uint32_t(x); });
  auto same = Make(64, 2, [](int x, int) { return 0xFF000000u | uint32_t(x); });
  auto other = Make(64, 2, [](int x, int y) { return 0xFF000000u | uint32_t(x * y + 5); });
  TBitmap empty;
  const TBitmap* stacked[] = {top.get(), &empty, same.get(), nullptr, other.get()};
  ASSERT_TRUE(EncodeStackedPng(stacked, png));
  EXPECT_EQ(test::PngMismatch(png, {top.get(), same.get(), other.get()}), "");
}

}  // namespace
}  // namespace qa
