// Pixel probes on pictures rendered by CairoCanvas, written to PNG and read
// back: GDI's pixel rules, XOR drawing, alpha fills, text and pictures.
#include "platform/gfx/CairoCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/gfx/Fonts.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Resources.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

constexpr TColor kBack = kColorWhite;

// A font face the text tests draw in, black on a clear brush.
struct Face {
  const char* name;
  int height;
  bool bold;
  bool underline;
};
void UseFace(Canvas& cv, const Face& f) {
  cv.SetFontName(f.name);
  cv.SetFontHeight(f.height);
  cv.SetFontBold(f.bold);
  cv.SetFontUnderline(f.underline);
  cv.SetFontColor(kColorBlack);
  cv.SetBrushStyle(BrushStyle::kClear);
}

// Draws on a fresh white bitmap, saves it as PNG and returns what the file
// holds, so every probe checks the picture a person would see.
TBitmap Render(int w, int h, const std::function<void(Canvas&)>& draw) {
  TBitmap bmp(w, h, kBack);
  draw(bmp.GetCanvas());
  test::TempDir dir;
  std::string path = dir.Sub("out.png");
  EXPECT_TRUE(bmp.GetCanvas().SaveToPng(path));
  TBitmap back;
  EXPECT_TRUE(back.LoadFromFile(path)) << back.Error();
  return back;
}

std::vector<TPoint> PixelsOf(const TBitmap& b, TColor c) {
  std::vector<TPoint> out;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (b.Pixel(x, y) == c) out.push_back({x, y});
  return out;
}

int CountNot(const TBitmap& b, TColor c, const TRect& r) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += b.Pixel(x, y) != c;
  return n;
}

TEST(CairoCanvasTest, OnePixelLinesLandOnTheirPixelsWithoutTheEndPixel) {
  struct Case {
    TPoint from, to;
    std::vector<TPoint> pixels;  // exactly the drawn pixels
  };
  const Case cases[] = {
      {{2, 5}, {7, 5}, {{2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}}},  // rightwards
      {{7, 5}, {2, 5}, {{3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}}},  // leftwards
      {{3, 1}, {3, 5}, {{3, 1}, {3, 2}, {3, 3}, {3, 4}}},          // down
      {{1, 1}, {5, 5}, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},          // diagonal
      {{0, 0}, {6, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}}},
      {{4, 4}, {4, 4}, {}},                                         // a point draws nothing
  };
  for (const Case& c : cases) {
    TBitmap b = Render(10, 10, [&](Canvas& cv) {
      cv.SetPenColor(kColorRed);
      cv.MoveTo(c.from.x, c.from.y);
      cv.LineTo(c.to.x, c.to.y);
      EXPECT_EQ(cv.PenPos(), c.to);
    });
    std::vector<TPoint> got = PixelsOf(b, kColorRed);
    std::sort(got.begin(), got.end(), [](TPoint a, TPoint b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    std::vector<TPoint> want = c.pixels;
    std::sort(want.begin(), want.end(), [](TPoint a, TPoint b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    EXPECT_EQ(got, want) << "line (" << c.from.x << "," << c.from.y << ")-(" << c.to.x << "," << c.to.y << ")";
  }
}

TEST(CairoCanvasTest, RectanglesExcludeTheirRightAndBottomEdge) {
  TBitmap b = Render(20, 20, [](Canvas& cv) {
    cv.SetBrushColor(kColorBlue);
    cv.FillRect({2, 3, 10, 8});
    cv.SetPenColor(kColorRed);
    cv.SetBrushStyle(BrushStyle::kClear);
    cv.Rectangle(12, 12, 17, 16);
  });
  EXPECT_EQ(PixelsOf(b, kColorBlue).size(), 8u * 5u);
  EXPECT_EQ(b.Pixel(2, 3), kColorBlue);
  EXPECT_EQ(b.Pixel(9, 7), kColorBlue);
  EXPECT_EQ(b.Pixel(10, 7), kBack);
  EXPECT_EQ(b.Pixel(9, 8), kBack);
  // Outline on columns 12 and 16, rows 12 and 15; the inside stays.
  EXPECT_EQ(PixelsOf(b, kColorRed).size(), 2u * 5u + 2u * 2u);
  EXPECT_EQ(b.Pixel(12, 12), kColorRed);
  EXPECT_EQ(b.Pixel(16, 15), kColorRed);
  EXPECT_EQ(b.Pixel(17, 15), kBack);
  EXPECT_EQ(b.Pixel(16, 16), kBack);
  EXPECT_EQ(b.Pixel(14, 14), kBack);
}

TEST(CairoCanvasTest, PolygonAndEllipseStayInsideTheirBounds) {
  TBitmap b = Render(30, 12, [](Canvas& cv) {
    cv.SetPenStyle(PenStyle::kClear);
    cv.SetBrushColor(kColorBlue);
    cv.Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    cv.SetPenStyle(PenStyle::kSolid);
    cv.SetPenColor(kColorRed);
    cv.SetBrushColor(kColorLime);
    cv.Ellipse({15, 0, 25, 10});
  });
  EXPECT_EQ(PixelsOf(b, kColorBlue).size(), 100u);
  EXPECT_EQ(b.Pixel(10, 5), kBack);
  EXPECT_EQ(b.Pixel(5, 10), kBack);
  EXPECT_EQ(b.Pixel(20, 5), kColorLime);
  EXPECT_EQ(CountNot(b, kBack, {25, 0, 30, 12}), 0);
  EXPECT_EQ(CountNot(b, kBack, {15, 10, 25, 12}), 0);
  EXPECT_EQ(b.Pixel(15, 5), kColorRed);  // outline on the left edge
}

TEST(CairoCanvasTest, DottedPenDrawsThreeOnThreeOff) {
  TBitmap b = Render(20, 3, [](Canvas& cv) {
    cv.SetPenStyle(PenStyle::kDot);
    cv.MoveTo(0, 1);
    cv.LineTo(13, 1);
  });
  std::string row;
  for (int x = 0; x < 14; ++x) row += b.Pixel(x, 1) == kColorBlack ? '#' : '.';
  EXPECT_EQ(row, "###...###...#.");
}

TEST(CairoCanvasTest, XorDrawingTwiceRestoresThePicture) {
  TBitmap b(64, 48, kBack);
  Canvas& cv = b.GetCanvas();
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) b.SetPixel(x, y, Rgb(x * 4, y * 5, (x ^ y) * 3));
  cv.SetBrushStyle(BrushStyle::kClear);
  cv.TextOut(2, 2, "上证");
  const TBitmap before = b;
  auto draw = [&] {
    cv.SetPen({Rgb(255, 255, 255), 1, PenStyle::kSolid, PenMode::kXor});
    cv.MoveTo(0, 20);
    cv.LineTo(63, 20);   // horizontal: the crosshair
    cv.MoveTo(30, 0);
    cv.LineTo(30, 47);   // vertical, crossing it
    cv.Polyline({{1, 1}, {40, 30}, {10, 45}, {60, 5}});
    cv.Rectangle(5, 5, 25, 15);
    cv.SetPen({kColorRed, 3, PenStyle::kDot, PenMode::kXor});
    cv.MoveTo(2, 40);
    cv.LineTo(50, 33);
  };
  draw();
  EXPECT_NE(0, std::memcmp(before.Bits(), b.Bits(), size_t(64) * 48 * 4));
  // XOR with white inverts: the crosshair pixel shows the inverted colour.
  EXPECT_EQ(b.Pixel(10, 20), before.Pixel(10, 20) ^ 0xFFFFFFu);
  draw();
  EXPECT_EQ(0, std::memcmp(before.Bits(), b.Bits(), size_t(64) * 48 * 4));
}

TEST(CairoCanvasTest, AlphaFillBlendsWithTheBackground) {
  const TColor back = Rgb(200, 100, 0);
  TBitmap b = Render(10, 10, [&](Canvas& cv) {
    cv.SetBrushColor(back);
    cv.FillRect({0, 0, 10, 10});
    cv.AlphaFill({2, 2, 6, 6}, Rgb(0, 0, 255), 64);
    cv.AlphaFill({6, 6, 8, 8}, kColorLime, 255);
    cv.AlphaFill({0, 8, 10, 10}, kColorLime, 0);
  });
  // (colour * 64 + back * 191 + 127) / 255 per channel.
  EXPECT_EQ(b.Pixel(2, 2), Rgb(150, 75, 64));
  EXPECT_EQ(b.Pixel(5, 5), Rgb(150, 75, 64));
  EXPECT_EQ(b.Pixel(6, 5), back);
  EXPECT_EQ(b.Pixel(6, 6), kColorLime);
  EXPECT_EQ(b.Pixel(3, 9), back);
}

TEST(CairoCanvasTest, ClipOriginAndSaveRestore) {
  TBitmap b = Render(20, 20, [](Canvas& cv) {
    cv.Save();
    cv.SetOrigin({5, 5});
    cv.IntersectClipRect({0, 0, 4, 4});     // device 5..8
    EXPECT_EQ(cv.ClipRect(), (TRect{0, 0, 4, 4}));
    cv.SetBrushColor(kColorBlue);
    cv.FillRect({-10, -10, 30, 30});
    cv.SetPenColor(kColorRed);
    cv.MoveTo(-5, 1);
    cv.LineTo(20, 1);
    cv.Restore();
    EXPECT_EQ(cv.GetBrush().color, kColorWhite);
    EXPECT_EQ(cv.ClipRect(), (TRect{0, 0, 20, 20}));
    cv.SetPixel(0, 0, kColorLime);
  });
  EXPECT_EQ(PixelsOf(b, kColorBlue).size() + PixelsOf(b, kColorRed).size(), 16u);
  EXPECT_EQ(b.Pixel(5, 6), kColorRed);
  EXPECT_EQ(b.Pixel(8, 8), kColorBlue);
  EXPECT_EQ(b.Pixel(9, 8), kBack);
  EXPECT_EQ(b.Pixel(0, 0), kColorLime);
}

TEST(CairoCanvasTest, ChineseTextRendersInsideItsExtent) {
  TSize ext;
  TBitmap b = Render(120, 40, [&](Canvas& cv) {
    cv.SetFontName("宋体");
    cv.SetFontHeight(16);
    cv.SetBrushStyle(BrushStyle::kClear);
    ext = cv.TextExtent("上证指数");
    cv.TextOut(10, 10, "上证指数");
  });
  ASSERT_GT(ext.cx, 4 * 12);  // four full-width characters of a 16-pixel font
  ASSERT_GE(ext.cy, 16);
  TRect cell = Bounds(10, 10, ext.cx, ext.cy);
  // Ink in each character's quarter of the cell, and none outside the cell.
  for (int k = 0; k < 4; ++k) {
    TRect q{cell.left + k * ext.cx / 4, cell.top, cell.left + (k + 1) * ext.cx / 4, cell.bottom};
    EXPECT_GT(CountNot(b, kBack, q), 10) << "character " << k;
  }
  EXPECT_EQ(CountNot(b, kBack, {0, 0, 120, 40}), CountNot(b, kBack, cell));
}

TEST(CairoCanvasTest, TextWithSolidBrushFillsItsCell) {
  TBitmap b = Render(60, 20, [](Canvas& cv) {
    cv.SetBrushColor(kColorYellow);
    cv.SetFontColor(kColorBlue);
    cv.TextOut(0, 0, "ab");
  });
  EXPECT_EQ(b.Pixel(0, 0), kColorYellow);
  EXPECT_EQ(b.Pixel(59, 19), kBack);
}

// Numbers are measured and drawn from their glyphs' advances, without
// Pango shaping each text (TextExtent, TextOut, TextRect); DrawText lays
// every text out through Pango. Both must give the same extent and the
// same pixels, in every face the program's lists use, for number texts and
// for texts that leave the short way.
TEST(CairoCanvasTest, NumbersDrawAsPangoLaysThemOut) {
  const Face faces[] = {{"宋体", 12, false, false}, {"宋体", 16, true, false}, {"Arial", 13, false, false},
                        {"微软雅黑", 20, false, false}, {"宋体", 12, false, true}};
  const char* texts[] = {"0", "12.34", "-0.05%", "+1,234,567", "10:30", "2024/01/02", " 9 ", "1.1.1",
                         "--", "5%", "11111111", "12.34万", "ABC 12", "3.14e5"};
  for (const Face& f : faces) {
    for (const char* text : texts) {
      auto setup = [&](Canvas& cv) { UseFace(cv, f); };
      TSize ext, drawn;
      TBitmap by_glyphs(200, 40, kBack), by_pango(200, 40, kBack), in_rect(200, 40, kBack);
      {
        Canvas& cv = by_glyphs.GetCanvas();
        setup(cv);
        ext = cv.TextExtent(text);
        cv.TextOut(7, 5, text);
      }
      {
        Canvas& cv = by_pango.GetCanvas();
        setup(cv);
        TRect r{7, 5, 7, 5};
        cv.DrawText(text, r, kDtSingleLine | kDtNoPrefix | kDtCalcRect);
        drawn = {r.Width(), r.Height()};
        TRect place{7, 5, 199, 39};
        cv.DrawText(text, place, kDtSingleLine | kDtNoPrefix | kDtNoClip);
      }
      {
        Canvas& cv = in_rect.GetCanvas();
        setup(cv);
        cv.TextRect({0, 0, 200, 40}, 7, 5, text);
      }
      SCOPED_TRACE(std::string(f.name) + " " + std::to_string(f.height) + " \"" + text + "\"");
      EXPECT_EQ(ext.cx, drawn.cx);
      EXPECT_EQ(ext.cy, drawn.cy);
      EXPECT_GT(CountNot(by_glyphs, kBack, {0, 0, 200, 40}), 0);
      int differ = 0;
      for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 200; ++x) {
          differ += by_glyphs.Pixel(x, y) != by_pango.Pixel(x, y);
          differ += in_rect.Pixel(x, y) != by_pango.Pixel(x, y);
        }
      }
      EXPECT_EQ(differ, 0);
    }
  }
}

// The number path blends its glyphs itself: in colour, over pixels of every
// shade, and cut by a clip through the glyphs, it gives Pango's pixels to
// the bit.
TEST(CairoCanvasTest, NumbersBlendOverAnyPixelsAsPangoDrawsThem) {
  const Face faces[] = {{"宋体", 12, false, false}, {"宋体", 16, true, false}, {"Arial", 13, false, false}};
  const TColor colors[] = {kColorRed, kColorBlack, static_cast<TColor>(0x00C08040), kColorWhite};
  const char* texts[] = {"12.34", "-0.05%", "+1,234,567", "10:30", "1111"};
  const TRect clips[] = {{0, 0, 200, 40}, {9, 7, 31, 15}, {12, 0, 14, 40}};
  auto background = [](TBitmap& b) {
    uint32_t* px = b.Bits();
    for (int y = 0; y < b.Height(); ++y) {
      for (int x = 0; x < b.Width(); ++x) {
        const uint32_t v = static_cast<uint32_t>(x * 37 + y * 91);
        px[y * b.Width() + x] = 0xFF000000u | ((v * 2654435761u) & 0x00FFFFFFu);
      }
    }
  };
  for (const Face& f : faces) {
    for (TColor color : colors) {
      for (const char* text : texts) {
        for (const TRect& clip : clips) {
          for (int dx = 0; dx < 3; ++dx) {
            TBitmap by_glyphs(200, 40, kBack), in_rect(200, 40, kBack), by_pango(200, 40, kBack);
            for (TBitmap* b : {&by_glyphs, &in_rect, &by_pango}) background(*b);
            const int x = 7 + dx, y = 5 + dx;
            {
              Canvas& cv = by_glyphs.GetCanvas();
              UseFace(cv, f);
              cv.SetFontColor(color);
              cv.IntersectClipRect(clip);
              (void)cv.TextExtent(text);
              cv.TextOut(x, y, text);
            }
            {
              Canvas& cv = in_rect.GetCanvas();
              UseFace(cv, f);
              cv.SetFontColor(color);
              cv.TextRect(clip, x, y, text);
            }
            {
              Canvas& cv = by_pango.GetCanvas();
              UseFace(cv, f);
              cv.SetFontColor(color);
              cv.IntersectClipRect(clip);
              cv.DrawText(text, TRect{x, y, 199, 39}, kDtSingleLine | kDtNoPrefix | kDtNoClip);
            }
            SCOPED_TRACE(std::string(f.name) + " " + std::to_string(f.height) + " colour " + std::to_string(color) +
                         " \"" + text + "\" clip " + std::to_string(clip.left) + "," + std::to_string(clip.top) +
                         " at " + std::to_string(x));
            int differ = 0;
            for (int py = 0; py < 40; ++py) {
              for (int px = 0; px < 200; ++px) {
                differ += by_glyphs.Bits()[py * 200 + px] != by_pango.Bits()[py * 200 + px];
                differ += in_rect.Bits()[py * 200 + px] != by_pango.Bits()[py * 200 + px];
              }
            }
            ASSERT_EQ(differ, 0);
          }
        }
      }
    }
  }
}

// A canvas keeps the texts it laid out: shown again, in the same or another
// face, after a face change or a mnemonic's underline, a text draws as a
// fresh canvas lays it out.
TEST(CairoCanvasTest, TextsShownAgainDrawAsAFreshLayoutDoes) {
  const Face faces[] = {{"宋体", 12, false, false}, {"宋体", 12, true, false}, {"宋体", 16, false, false},
                        {"宋体", 12, false, true},  {"Arial", 13, false, false}};
  const char* texts[] = {"浦发银行", "上证指数", "ABC 12", "12.34万", "银行"};
  TBitmap kept(200, 40, kBack);
  Canvas& kc = kept.GetCanvas();
  for (int round = 0; round < 2; ++round) {
    for (const Face& f : faces) {
      for (const char* text : texts) {
        auto setup = [&](Canvas& cv) { UseFace(cv, f); };
        kc.SetBrushStyle(BrushStyle::kSolid);
        kc.SetBrushColor(kBack);
        kc.FillRect({0, 0, 200, 40});
        setup(kc);
        const TSize ext = kc.TextExtent(text);
        kc.TextRect({0, 0, 200, 40}, 7, 5, text);
        TBitmap fresh(200, 40, kBack);
        TSize drawn;
        {
          Canvas& cv = fresh.GetCanvas();
          setup(cv);
          TRect r{7, 5, 7, 5};
          cv.DrawText(text, r, kDtSingleLine | kDtNoPrefix | kDtCalcRect);
          drawn = {r.Width(), r.Height()};
          cv.DrawText(text, TRect{7, 5, 199, 39}, kDtSingleLine | kDtNoPrefix | kDtNoClip);
        }
        SCOPED_TRACE(std::to_string(round) + " " + f.name + " " + std::to_string(f.height) + (f.bold ? " bold" : "") +
                     (f.underline ? " underlined" : "") + " \"" + text + "\"");
        EXPECT_EQ(ext.cx, drawn.cx);
        EXPECT_EQ(ext.cy, drawn.cy);
        int differ = 0;
        for (int y = 0; y < 40; ++y) {
          for (int x = 0; x < 200; ++x) differ += kept.Pixel(x, y) != fresh.Pixel(x, y);
        }
        EXPECT_EQ(differ, 0);
        // A mnemonic's underline on the kept canvas between two texts.
        kc.DrawText("&银行", TRect{0, 0, 200, 40}, kDtSingleLine);
      }
    }
  }
}

TEST(CairoCanvasTest, DrawTextAlignsInItsRectangle) {
  ScopedStableFontMetrics stable;
  // 20-pixel font: "AB" is 20 wide, a line 24 high.
  struct Case {
    uint32_t flags;
    TRect ink_cell;  // where the two character cells land
  };
  const TRect r{10, 10, 110, 70};
  const Case cases[] = {
      {kDtLeft | kDtSingleLine, {10, 10, 30, 34}},
      {kDtCenter | kDtVCenter | kDtSingleLine, {50, 28, 70, 52}},
      {kDtRight | kDtBottom | kDtSingleLine, {90, 46, 110, 70}},
  };
  for (const Case& c : cases) {
    int ret = 0;
    TBitmap b = Render(120, 80, [&](Canvas& cv) {
      cv.SetFontHeight(20);
      cv.SetBrushStyle(BrushStyle::kClear);
      ret = cv.DrawText("AB", r, c.flags);
    });
    int inside = CountNot(b, kBack, c.ink_cell);
    EXPECT_GT(inside, 0) << std::hex << c.flags;
    EXPECT_EQ(CountNot(b, kBack, {0, 0, 120, 80}), inside) << std::hex << c.flags;
    EXPECT_EQ(ret, c.ink_cell.bottom - r.top) << std::hex << c.flags;
  }
}

TEST(CairoCanvasTest, DrawTextCalcRectMeasuresWithoutDrawing) {
  for (bool stable : {true, false}) {
    ScopedStableFontMetrics mode(stable);
    TBitmap b(200, 100, kBack);
    Canvas& cv = b.GetCanvas();
    TRect one{0, 0, 200, 0};
    int h1 = cv.DrawText("上证指数", one, kDtSingleLine | kDtCalcRect);
    TRect wrapped{0, 0, 30, 0};
    int h2 = cv.DrawText("上证指数", wrapped, kDtWordBreak | kDtCalcRect);
    EXPECT_EQ(one.right, cv.TextWidth("上证指数")) << stable;
    EXPECT_EQ(one.bottom, h1);
    EXPECT_GE(h2, 2 * h1) << stable;   // broken into lines at width 30
    EXPECT_LE(wrapped.right, 30) << stable;
    EXPECT_EQ(CountNot(b, kBack, {0, 0, 200, 100}), 0);
  }
}

TEST(CairoCanvasTest, DrawTextClipsToItsRectangleAndEllipsis) {
  ScopedStableFontMetrics stable;
  TBitmap b = Render(100, 30, [](Canvas& cv) {
    cv.SetFontHeight(10);  // 5 per letter
    cv.SetBrushStyle(BrushStyle::kClear);
    cv.DrawText("ABCDEFGHIJ", TRect{0, 0, 20, 12}, kDtSingleLine);                      // clipped at 20
    cv.DrawText("ABCDEFGHIJ", TRect{0, 15, 40, 27}, kDtSingleLine | kDtEndEllipsis);    // "ABCDE..." is 40
  });
  EXPECT_EQ(CountNot(b, kBack, {20, 0, 100, 12}), 0);
  EXPECT_GT(CountNot(b, kBack, {0, 0, 20, 12}), 0);
  EXPECT_GT(CountNot(b, kBack, {35, 15, 40, 27}), 0);
  EXPECT_EQ(CountNot(b, kBack, {40, 15, 100, 27}), 0);
}

TEST(CairoCanvasTest, PicturesDrawnPlainStretchedAndWithAlpha) {
  TBitmap probe;
  ASSERT_TRUE(LoadResourceBitmap("QA_PROBE", probe));
  TBitmap b = Render(20, 12, [&](Canvas& cv) {
    cv.SetBrushColor(kColorGray);
    cv.FillRect({0, 0, 20, 12});
    cv.Draw(0, 0, probe);
    cv.StretchDraw({8, 0, 16, 8}, probe);
    cv.CopyRect({0, 8, 2, 10}, probe, {2, 2, 4, 4});
  });
  EXPECT_EQ(b.Pixel(0, 0), kColorRed);
  EXPECT_EQ(b.Pixel(3, 0), kColorLime);
  EXPECT_EQ(b.Pixel(0, 3), kColorBlue);
  EXPECT_EQ(b.Pixel(3, 3), kColorGray);  // the probe's transparent pixel
  EXPECT_EQ(b.Pixel(8, 0), kColorRed);   // stretched twice: 2x2 blocks
  EXPECT_EQ(b.Pixel(11, 3), kColorRed);
  EXPECT_EQ(b.Pixel(12, 0), kColorLime);
  EXPECT_EQ(b.Pixel(8, 4), kColorBlue);
  EXPECT_EQ(b.Pixel(15, 7), kColorGray);
  EXPECT_EQ(b.Pixel(16, 0), kColorGray);
  EXPECT_EQ(b.Pixel(0, 8), kColorWhite);  // part copy of the white quarter
  EXPECT_EQ(b.Pixel(1, 9), kColorGray);
}

TEST(CairoCanvasTest, CanvasSurvivesResizeOfItsBitmap) {
  TBitmap b(4, 4, kColorRed);
  Canvas& cv = b.GetCanvas();
  cv.SetBrushColor(kColorBlue);
  b.SetSize(8, 6);
  EXPECT_EQ(&cv, &b.GetCanvas());
  EXPECT_EQ(cv.SurfaceSize(), (TSize{8, 6}));
  EXPECT_EQ(b.Pixel(3, 3), kColorRed);    // kept
  EXPECT_EQ(b.Pixel(7, 5), kColorWhite);  // new
  cv.FillRect({6, 4, 8, 6});
  EXPECT_EQ(b.Pixel(7, 5), kColorBlue);
  TBitmap empty;
  EXPECT_GT(empty.GetCanvas().TextWidth("abc"), 0);  // measuring works without pixels
  empty.GetCanvas().FillRect({0, 0, 10, 10});        // and drawing does nothing
}

}  // namespace
}  // namespace qa

namespace qa {
namespace {

// The text marks of qa-cli's dumps: what a picture shows, as it is drawn
// over, copied and moved onto another picture.
TEST(CairoCanvasTextMarks, FollowTheTextsAPictureShows) {
  ScopedStableFontMetrics stable(true);
  SetKeepTextMarks(true);
  auto texts = [](const TBitmap& b) {
    std::vector<std::string> out;
    for (const TextMark& m : BitmapTextMarks(b)) {
      out.push_back(std::to_string(m.rect.left) + "," + std::to_string(m.rect.top) + " " + m.text);
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  TBitmap view(200, 100);
  Canvas& c = view.GetCanvas();
  c.SetFontHeight(12);
  c.SetBrushStyle(BrushStyle::kClear);
  c.TextOut(10, 10, "上证指数");
  c.DrawText("&OK", TRect{0, 40, 100, 60}, kDtSingleLine | kDtCenter | kDtVCenter);
  c.TextOut(10, 80, "   ");          // blank: no text
  c.TextOut(500, 10, "off the picture");
  EXPECT_EQ(texts(view), (std::vector<std::string>{"10,10 上证指数", "44,43 OK"}));

  // A fill over a text's middle takes it away; the other stays.
  c.SetBrushColor(kColorBlack);
  c.FillRect({0, 0, 200, 30});
  EXPECT_EQ(texts(view), (std::vector<std::string>{"44,43 OK"}));

  // Drawn onto a form's picture at (30, 5), under a clip that leaves its
  // lower half out: the texts come along, moved, where they show.
  TBitmap form(400, 300);
  Canvas& f = form.GetCanvas();
  f.TextOut(300, 200, "状态");
  f.Save();
  f.IntersectClipRect({0, 0, 400, 40});
  f.Draw(30, 5, view);
  f.Restore();
  EXPECT_EQ(texts(form), (std::vector<std::string>{"300,200 状态"}));
  f.Draw(30, 5, view);
  EXPECT_EQ(texts(form), (std::vector<std::string>{"300,200 状态", "74,48 OK"}));
  // A copy of the pixels (a chart's shown picture) carries their texts and
  // drops the ones it had; so does a move.
  TBitmap shown(200, 100);
  shown.GetCanvas().TextOut(0, 0, "stale");
  shown = view;
  EXPECT_EQ(texts(shown), (std::vector<std::string>{"44,43 OK"}));
  const TBitmap copied(view);
  EXPECT_EQ(texts(copied), (std::vector<std::string>{"44,43 OK"}));
  TBitmap moved;
  moved = std::move(shown);
  EXPECT_EQ(texts(moved), (std::vector<std::string>{"44,43 OK"}));
  EXPECT_TRUE(texts(shown).empty());
  shown = TBitmap(10, 10);
  EXPECT_TRUE(texts(shown).empty());
  // A picture over the whole form covers its own texts first.
  TBitmap blank(400, 300);
  f.Draw(0, 0, blank);
  EXPECT_TRUE(texts(form).empty());
  SetKeepTextMarks(false);
  // Canvases made while the switch is off keep nothing.
  TBitmap later(50, 50);
  later.GetCanvas().TextOut(0, 0, "x");
  EXPECT_TRUE(BitmapTextMarks(later).empty());
}

}  // namespace
}  // namespace qa
