// The pool windows' pictures and painters: the picture set is complete and
// found without regard to case, rectangle arithmetic, the change texts, and
// what the cell, header and background painters draw (recorded calls).
#include "web/QaGraphics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/Fonts.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/RecordingCanvas.h"
#include "web/QaMiscFuncs.h"
#include "web/QaTheme.h"

namespace qa::web {
namespace {

// Checks drawing without a screen: the painters run against a RecordingCanvas, and the tests read
// back its DrawCall list, where operation, text, rectangle, font and flags stand in for pixels.
// FindText returns the first text call that matches exactly, as a pointer into the canvas's own
// list, or nullptr, so callers assert on null first and must keep the canvas alive and undrawn
// while they use it. The gradient test reads real pixels from a bitmap instead.
const DrawCall* FindText(const RecordingCanvas& c, const std::string& text) {
  for (const DrawCall& call : c.Calls()) {
    if (call.op == DrawCall::Op::kDrawText && call.text == text) return &call;
  }
  return nullptr;
}

TEST(QaTheme, EveryPictureOfTheSetIsEmbeddedAndFoundWithoutCase) {
  int count = 0;
  const std::string_view* names = ThemePictureNames(count);
  ASSERT_EQ(count, 13);
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(std::string(names[i]));
    EXPECT_FALSE(ThemePicture(names[i]).Empty());
  }
  EXPECT_EQ(MissingThemePictures(), 0);
  // Equal addresses show that both spellings lead to one stored picture, not to two equal copies.
  EXPECT_EQ(&ThemePicture("checked2"), &ThemePicture("CHECKED2"));
  EXPECT_TRUE(ThemePicture("NoSuchPicture").Empty());
}

TEST(QaMiscFuncs, RectangleHelpers) {
  const TRect r{10, 20, 110, 70};  // 100 x 50
  struct Case {
    const char* what;
    TRect got, want;
  };
  // Positive amounts grow the rectangle and negative ones shrink it; the four-amount form takes
  // left, top, right, bottom, so 1, 2, -3, 4 moves the right edge in from 110 to 107. Parts drop
  // the fraction of a pixel: 0.255 of 100 gives 25, and 0.33 of 50 gives 16.
  const Case cases[] = {
      {"inflate", InflateRectBy(r, 2, 3), {8, 17, 112, 73}},
      {"shrink", InflateRectBy(r, -4, -1), {14, 21, 106, 69}},
      {"four amounts", InflateRectBy(r, 1, 2, -3, 4), {9, 18, 107, 74}},
      {"left part", RectPart(r, TRectSide::kLeft, 0.255), {10, 20, 35, 70}},
      {"right part", RectPart(r, TRectSide::kRight, 0.5), {60, 20, 110, 70}},
      {"top part", RectPart(r, TRectSide::kTop, 0.33), {10, 20, 110, 36}},
      {"bottom part", RectPart(r, TRectSide::kBottom, 0.1), {10, 65, 110, 70}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.got, c.want);
  }
  EXPECT_EQ(RectWidth(r), 100);
  EXPECT_EQ(RectHeight(r), 50);
}

TEST(QaGraphics, ChangeTexts) {
  struct Case {
    double change;
    const char* text;
  };
  // The change is a fraction, not a percentage: 0.10045 is 10.045 percent and shows as 10.05. Zero
  // takes the plus sign.
  for (const Case& c : {Case{0.0, "(+0.00%)"}, Case{0.0123, "(+1.23%)"}, Case{-0.005, "(-0.50%)"},
                        Case{0.10045, "(+10.05%)"}}) {
    EXPECT_EQ(QaChangeText(c.change), c.text) << c.change;
  }
}

class QaPainterTest : public ::testing::Test {
 protected:
  // Declared before canvas_, so the stable metrics are set up before the canvas is built and
  // outlive it.
  ScopedStableFontMetrics stable_;
  RecordingCanvas canvas_{{400, 300}};
};

TEST_F(QaPainterTest, PriceCellColoursFollowTheSignAndZeroCountsAsUp) {
  struct Case {
    double change;
    TColor colour;
    const char* change_text;
  };
  for (const Case& c : {Case{0.0, kQaUpColor, "(+0.00%)"}, Case{0.005, kQaUpColor, "(+0.50%)"},
                        Case{-0.01, kQaDownColor, "(-1.00%)"}}) {
    // Each case needs its own canvas: the price text is the same in all three, and FindText would
    // keep returning the first case's call with its colour.
    RecordingCanvas canvas({400, 300});
    // The down colour goes before the up colour; both are TColor, so a swap would compile and show
    // only in the colour checks below.
    QaDrawPriceCell(canvas, {0, 0, 88, 44}, kQaFontName, kQaDownColor, kQaUpColor, 10, c.change, 10.05);
    const DrawCall* price = FindText(canvas, "10.05");
    const DrawCall* change = FindText(canvas, c.change_text);
    ASSERT_NE(price, nullptr);
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(price->font.color, c.colour);
    EXPECT_EQ(change->font.color, c.colour);
    EXPECT_LE(price->rect.bottom, 22);  // upper half
    EXPECT_GE(change->rect.top, 22);    // lower half
  }
}

TEST_F(QaPainterTest, ShortNamesAreLaidOutInASixtyPixelBlock) {
  TBitmap badge(12, 12, kColorRed);
  // A narrow name and a wide one: the short name's block still starts
  // where a 60-pixel block would, so it lines up with its code.
  QaDrawNameCell(canvas_, 600000, "浦发", kQaTextColor, 10, kQaFontName, {0, 0, 86, 44}, badge);
  const DrawCall* name = FindText(canvas_, "浦发");
  const DrawCall* code = FindText(canvas_, "600000");
  ASSERT_NE(name, nullptr);
  ASSERT_NE(code, nullptr);
  // A 60-pixel block centred in the 86-pixel cell starts at 13, whatever the real width of the two
  // characters.
  EXPECT_EQ(name->rect.left, (86 - 60) / 2);
  EXPECT_EQ(code->rect.left, name->rect.left);
  EXPECT_LT(code->font.height, name->font.height);  // one point smaller
  EXPECT_GE(code->rect.top, name->rect.bottom);
  // Not a margin stock here (no list): no badge.
  for (const DrawCall& call : canvas_.Calls()) EXPECT_NE(call.op, DrawCall::Op::kPicture);
  RecordingCanvas none({400, 300});
  // A code of zero or one that is not a number suppresses the whole cell, the name included.
  QaDrawNameCellText(none, "0", "x", kQaTextColor, 10, kQaFontName, {0, 0, 86, 44}, badge);
  QaDrawNameCellText(none, "abc", "x", kQaTextColor, 10, kQaFontName, {0, 0, 86, 44}, badge);
  EXPECT_TRUE(none.Calls().empty());
}

TEST_F(QaPainterTest, RowNumberCellWithAndWithoutCheckBox) {
  TBitmap unchecked(13, 13, kColorWhite), checked(13, 13, kColorRed);
  // The row index counts from zero, so 6 is shown as "7".
  QaDrawRowNumberCell(canvas_, {0, 100, 64, 144}, 6, unchecked, checked, true, true, kQaTextColor, 10, kQaFontName);
  ASSERT_FALSE(canvas_.Calls().empty());
  const DrawCall& pic = canvas_.Calls().front();
  EXPECT_EQ(pic.op, DrawCall::Op::kPicture);
  EXPECT_EQ(pic.rect.left, 8);
  // Integer division drops the half pixel: (44 - 13) / 2 is 15, so the box starts at 115.
  EXPECT_EQ(pic.rect.top, 100 + (44 - 13) / 2);
  const DrawCall* number = FindText(canvas_, "7");
  ASSERT_NE(number, nullptr);
  // The number starts at 25: the box's left edge at 8, its 13 pixels and a gap of 4.
  EXPECT_EQ(number->rect.left, 8 + 13 + 4);
  RecordingCanvas plain({400, 300});
  // Without a check box the number is the only call, and it is centred instead of placed after the
  // box.
  QaDrawRowNumberCell(plain, {0, 0, 64, 44}, 0, unchecked, checked, false, false, kQaTextColor, 10, kQaFontName);
  ASSERT_EQ(plain.Calls().size(), 1u);
  EXPECT_NE(plain.Calls()[0].flags & kDtCenter, 0u);
}

TEST_F(QaPainterTest, HeaderCellDrawsLinesCheckAndSortMark) {
  TBitmap check(13, 13, kColorRed), sort(9, 5, kColorBlue);
  TQaHeaderCell first;
  first.caption = "序号";
  first.first_column = true;
  first.has_check_box = true;
  // The header cell holds only a pointer, so the bitmap must outlive the draw call.
  first.check_picture = &check;
  QaDrawHeaderCell(canvas_, {0, 0, 64, 32}, first, kQaHeaderColor, kColorBlack, kQaLineColor, 10);
  TQaHeaderCell sorted;
  sorted.caption = "推荐时间";
  sorted.sorted = true;
  sorted.sort_picture = &sort;
  sorted.last_column = true;
  QaDrawHeaderCell(canvas_, {64, 0, 152, 32}, sorted, kQaHeaderColor, kColorBlack, kQaLineColor, 10);
  // Pictures and fills are gathered apart, so their order relative to each other is free, but the
  // order within each list counts. The first cell's right line stops at 31, where its bottom line
  // begins, so the two do not overlap.
  std::vector<TRect> pictures, fills;
  for (const DrawCall& c : canvas_.Calls()) {
    if (c.op == DrawCall::Op::kPicture) pictures.push_back(c.rect);
    if (c.op == DrawCall::Op::kFillRect) fills.push_back(c.rect);
  }
  ASSERT_EQ(pictures.size(), 2u);
  EXPECT_EQ(pictures[0].left, 8);
  EXPECT_GT(pictures[1].left, 64 + 44);  // right of the centred caption
  // Background, bottom line and right line of the first; background and
  // bottom line of the last (no right line).
  EXPECT_EQ(fills, (std::vector<TRect>{{0, 0, 64, 32}, {0, 31, 64, 32}, {63, 0, 64, 31}, {64, 0, 152, 32},
                                        {64, 31, 152, 32}}));
}

TEST_F(QaPainterTest, EmptyBackgroundCentresPictureAndText) {
  TBitmap pic(96, 72, kColorGray);
  QaDrawEmptyBackground(canvas_, {0, 0, 400, 300}, 8, 0, 10, kQaFontName, Rgb(157, 157, 157), "暂无最新数据", pic);
  ASSERT_EQ(canvas_.Calls().size(), 2u);
  const DrawCall& p = canvas_.Calls()[0];
  const DrawCall& t = canvas_.Calls()[1];
  EXPECT_EQ(p.rect.left, (400 - 96) / 2);
  EXPECT_EQ(t.rect.top, p.rect.bottom + 8);
  EXPECT_EQ(t.font.color, Rgb(157, 157, 157));
  // Picture, gap and text are centred as one block, its height taken from the text rectangle
  // actually drawn. With a text 20 high the block would be 100, and the picture would start at
  // 100.
  const int block = 72 + 8 + t.rect.Height();
  EXPECT_EQ(p.rect.top, (300 - block) / 2);
}

TEST_F(QaPainterTest, WrappedHeightsAreLaidOutOncePerText) {
  // The cache outlives a single call, so it is emptied to make the first height below a real
  // layout; the counter is then compared by difference, as it need not start at zero.
  QaClearLayoutCache();
  const int64_t before = QaLayoutsMade();
  const std::string text = "主营业务：银行业务、证券投资、信托、租赁、外汇业务与其他金融服务";
  const int one = QaWrappedHeight(text, kQaFontName, 10, 80);
  // This measurement falls between the two counter readings, so the count of one below also covers
  // it.
  EXPECT_GT(one, QaMeasureText(text, kQaFontName, 10).cy);  // wrapped on several lines
  EXPECT_EQ(QaWrappedHeight(text, kQaFontName, 10, 80), one);
  EXPECT_EQ(QaLayoutsMade() - before, 1);
  (void)QaWrappedHeight(text, kQaFontName, 10, 300);  // another width is another layout
  EXPECT_EQ(QaLayoutsMade() - before, 2);
}

TEST_F(QaPainterTest, GradientRunsFromStartToEnd) {
  TBitmap bmp(50, 10, kColorWhite);
  QaGradientFill(bmp.GetCanvas(), {0, 0, 50, 10}, Rgb(255, 239, 239), Rgb(254, 189, 187));
  EXPECT_EQ(bmp.Pixel(0, 5), Rgb(255, 239, 239));
  EXPECT_EQ(bmp.Pixel(49, 5), Rgb(254, 189, 187));
  // Column 25 is about halfway. Green is compared because it runs from 239 to 189, while red
  // changes by only one step.
  const TColor mid = bmp.Pixel(25, 5);
  EXPECT_LT(GetGValue(mid), 239);
  EXPECT_GT(GetGValue(mid), 189);
}

}  // namespace
}  // namespace qa::web
