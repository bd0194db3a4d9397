// The high/low level view: loading a level's statistics, the layout, the
// bars, the stars and the hover hints.
#include "views/HighLowGraph.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Conventions.h"
#include "platform/gfx/Form.h"
#include "quote/DywqStatLists.h"
#include "quote/FrmImage.h"
#include "tests/platform/gfx/GuiFixture.h"

namespace qa {
namespace {

// Day spans 5, 10, 20 (stored in that order), ranges 0, 3, 5, 10 %.
RSignalRecord_DYWQ_GLTJ_N HighLowSampleRecord(int32_t level) {
  // Three rows of four cells make 12 cells per record. Each cell holds its range, 655 and 300 +
  // range, so the first cell of a row shows 65.50% and 30.00% once the per mille values are turned
  // into text.
  RSignalRecord_DYWQ_GLTJ_N rec;
  rec.Level = level;
  rec.Reliability = 40;
  const int32_t days[] = {5, 10, 20};
  for (int r = 0; r < 3; ++r) {
    RSignalRecord_DYWQ_GLTJ_1 row;
    row.DayCount = days[r];
    // Only the first stored row (5 days) gets 8 and 0 stars. The uneven values let the tests
    // notice a wrong row order, which equal rows would hide.
    row.RiskLevel = r == 0 ? 8 : 3;
    row.ProfitLevel = r == 0 ? 0 : 5;
    for (const int32_t range : {0, 3, 5, 10}) row.Cells.push_back({range, 655, 300 + range});
    rec.Rows.push_back(row);
  }
  return rec;
}

// Puts a graph with fixed colours on a shown form. A test first stores a record in the statistics
// list, then calls SetSignal to make the graph load it, and finally reads the image's labels,
// hints and pixels. The list is reached through a global accessor, so what a test stores there
// would outlive it without the cleanup in the destructor.
class HighLowGraphTest : public test::GuiTest {
 protected:
  HighLowGraphTest() {
    form_.SetBounds(0, 0, 600, 500);
    form_.Show();
    graph_.PlaceOn(&form_);
    RDataRecord_ZBCS style{};
    style.ImageBackColor = kColorBlack;
    style.TableLineColor = 0x8A8AFF;
    style.TitleFontColor2 = 0xFFFF;
    style.TitleColor = 255;
    graph_.SetStyle(style);
  }
  ~HighLowGraphTest() override {
    // Both lists are emptied, as a record left behind would give a later test data for a level it
    // expects to be missing.
    GetDywqStatList().FindByKind(kDywqStatKindHigh)->Clear();
    GetDywqStatList().FindByKind(kDywqStatKindLow)->Clear();
    // Takes the graph off the form while both objects are still alive; the members are destroyed
    // only after this body.
    graph_.PlaceOn(nullptr);
    FreeFrmImage();
  }
  THighLowImage& Image() { return graph_.HighLowImage(); }
  // The pointers lead into the image's own hint list, so they have to be fetched again after a
  // SetSignal that reloads it.
  std::vector<const RHintRecord*> HintsOfKind(int kind) {
    std::vector<const RHintRecord*> out;
    for (const RHintRecord& h : Image().Hints()) {
      if (h.Kind == kind) out.push_back(&h);
    }
    return out;
  }
  // Gives the first help hint (kind 1) whose text begins with start, or null if none does. A match
  // later in the text does not count.
  const RHintRecord* HelpHint(const std::string& start) {
    for (const RHintRecord* h : HintsOfKind(1)) {
      if (h->Text.rfind(start, 0) == 0) return h;
    }
    return nullptr;
  }
  // Pixels of the colour in r.
  int CountColour(const TRect& r, TColor colour) {
    // The right and bottom edges are exclusive, so a completely filled rectangle counts exactly
    // Width() * Height() pixels.
    const TBitmap& picture = Image().Bitmap();
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) n += picture.Pixel(x, y) == colour ? 1 : 0;
    }
    return n;
  }

  // Declared before the graph, so the form is destroyed after it.
  TForm form_;
  THighLowGraph graph_;
};

TEST_F(HighLowGraphTest, HighPointLevelThreeLoadsTitleLabelsAndStars) {
  // The record must be in the list before SetSignal: repeating the same signal loads nothing, so a
  // record added later would not be picked up that way.
  GetDywqStatList().FindByKind(kDywqStatKindHigh)->Put(HighLowSampleRecord(3));
  graph_.SetSignal(kDywqStatKindHigh, 3);
  THighLowImage& image = Image();
  EXPECT_EQ(image.Title(), "碧波通宝之高点(A3)");
  ASSERT_TRUE(image.HasData());
  EXPECT_EQ(image.Confidence(), 40);
  EXPECT_EQ(image.RowLabels(), (std::vector<std::string>{"20天", "10天", "5天"}));  // bottom row first
  // Range 0 becomes the success rate column, the other ranges become percentages.
  EXPECT_EQ(image.ColumnLabels(), (std::vector<std::string>{"成功率", "3%", "5%", "10%"}));
  // The order is that of the row labels: the stored rows 5, 10, 20 are reversed, so the 8 of the 5
  // day row moves from index 0 to index 2.
  EXPECT_EQ(image.Stars1(), (std::vector<int>{3, 3, 8}));
  EXPECT_EQ(image.Stars2(), (std::vector<int>{5, 5, 0}));
  EXPECT_EQ(image.Cells().size(), 12u);

  const RHintRecord* success = HelpHint("成功率");
  ASSERT_NE(success, nullptr);
  EXPECT_EQ(success->Text, "成功率\r\n统计出现信号后的涨跌概率。");
  ASSERT_NE(HelpHint("涨跌幅3%"), nullptr);
  EXPECT_EQ(HelpHint("涨跌幅3%")->Text, "涨跌幅3%\r\n统计出现信号后的指定涨\r\n跌幅范围内的涨跌概率。");
  EXPECT_NE(HelpHint("风险星度"), nullptr);
  EXPECT_NE(HelpHint("损益星度"), nullptr);
  EXPECT_EQ(HelpHint("安全星度"), nullptr);
  EXPECT_NE(HelpHint("信度"), nullptr);
  // Including the line break in the prefix ties the match to a hint whose whole first line is the
  // row label.
  EXPECT_NE(HelpHint("5天\r\n"), nullptr);

  // The same signal again loads nothing; a low point names its star lines
  // differently; no level means no data.
  graph_.SetSignal(kDywqStatKindHigh, 3);
  // Level 101 in the low list is titled B1, while level 3 in the high list is titled A3.
  GetDywqStatList().FindByKind(kDywqStatKindLow)->Put(HighLowSampleRecord(101));
  graph_.SetSignal(kDywqStatKindLow, 101);
  EXPECT_EQ(image.Title(), "碧波通宝之低点(B1)");
  EXPECT_NE(HelpHint("安全星度"), nullptr);
  EXPECT_NE(HelpHint("收益星度"), nullptr);
  graph_.SetSignal(kDywqStatKindLow, 0);
  EXPECT_EQ(image.Title(), "碧波通宝之低点");
  EXPECT_FALSE(image.HasData());
}

TEST_F(HighLowGraphTest, BarsScaleByPerMilleAndHoverShowsThePercentage) {
  GetDywqStatList().FindByKind(kDywqStatKindHigh)->Put(HighLowSampleRecord(3));
  graph_.SetSignal(kDywqStatKindHigh, 3);
  THighLowImage& image = Image();
  // The height of a full bar of 1000 per mille: the row less its label and one pixel. A value of
  // 655 therefore gives Round(area * 0.655).
  const int area = image.RowHeight() - image.LabelHeight() - 1;
  ASSERT_GT(area, 0);
  // 3 rows * 4 columns * 2 bars = 24. The first two belong to the first cell of the bottom row,
  // with the values 655 and 300.
  const std::vector<const RHintRecord*> bars = HintsOfKind(0);
  ASSERT_EQ(bars.size(), 24u);  // two per cell
  const RHintRecord& rise = *bars[0];
  EXPECT_EQ(rise.Text, "65.50%");
  EXPECT_EQ(rise.Rect.Height(), static_cast<int>(conv::Round(area * 0.655)));
  EXPECT_EQ(rise.Rect.bottom, image.GridRect().bottom);  // row 0 at the bottom
  EXPECT_EQ(bars[1]->Text, "30.00%");
  // The count equals the whole area, so nothing may be drawn over the bar and it has no edge in
  // another colour.
  EXPECT_EQ(CountColour(rise.Rect, image.Bar1Color), rise.Rect.Width() * rise.Rect.Height());

  // Hovering a bar shows its value; a help icon sets the help tag; empty
  // space clears both.
  const TPoint centre{(rise.Rect.left + rise.Rect.right) / 2, (rise.Rect.top + rise.Rect.bottom) / 2};
  // Hint rectangles are passed on as screen positions unchanged, which relies on the form standing
  // at 0, 0.
  screen_.MouseMove(centre.x, centre.y);
  EXPECT_EQ(image.Hint(), "65.50%");
  EXPECT_EQ(image.Tag(), 0);
  const RHintRecord* help = HelpHint("信度");
  ASSERT_NE(help, nullptr);
  // The top left corner is the first pixel inside the rectangle, so this also checks that those
  // edges belong to the hint.
  screen_.MouseMove(help->Rect.left, help->Rect.top);
  EXPECT_EQ(image.Hint(), help->Text);
  EXPECT_EQ(image.Tag(), kHighLowHelpHintTag);
  screen_.MouseMove(image.Width() - 2, 2);
  EXPECT_EQ(image.Hint(), "");
  EXPECT_EQ(image.Tag(), 0);
}

TEST_F(HighLowGraphTest, EightStarsFillTheLineAndNoneLeaveItHollow) {
  GetDywqStatList().FindByKind(kDywqStatKindHigh)->Put(HighLowSampleRecord(3));
  graph_.SetSignal(kDywqStatKindHigh, 3);
  THighLowImage& image = Image();
  // Row 2 (the top row, 5 days) has 8 risk stars and 0 loss stars.
  const int top = image.GridRect().top;
  // One star place is an eighth of the cell width, rounded down.
  const int place = image.CellRect().Width() / 8;
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const int left = image.CellRect().left + i * place;
    const TRect first{left, top, left + place, top + image.LineHeight()};
    const TRect second{left, top + image.LineHeight(), left + place, top + 2 * image.LineHeight()};
    EXPECT_GT(CountColour(first, image.StarColor), 0);
    // No hollow pixel in any of the eight places means that all eight stars are filled; the second
    // line checks the reverse for a value of 0.
    EXPECT_EQ(CountColour(first, image.HollowStarColor), 0);
    EXPECT_GT(CountColour(second, image.HollowStarColor), 0);
    EXPECT_EQ(CountColour(second, image.StarColor), 0);
  }
}

TEST_F(HighLowGraphTest, MissingOrMismatchedStatisticsDrawNoBarsOrStars) {
  RSignalRecord_DYWQ_GLTJ_N rec = HighLowSampleRecord(3);
  // The 10 day row keeps three cells against four in the others, which leaves 11 in all. The cells
  // are still loaded and the data counts as present, but one uneven row suppresses the bars and
  // stars of every row.
  rec.Rows[1].Cells.pop_back();
  GetDywqStatList().FindByKind(kDywqStatKindHigh)->Put(rec);
  graph_.SetSignal(kDywqStatKindHigh, 3);
  THighLowImage& image = Image();
  EXPECT_TRUE(image.HasData());
  EXPECT_EQ(image.Cells().size(), 11u);
  EXPECT_TRUE(HintsOfKind(0).empty());
  EXPECT_EQ(HelpHint("风险星度"), nullptr);
  EXPECT_EQ(CountColour(image.GridRect(), image.Bar1Color), 0);
  EXPECT_EQ(CountColour(image.CellRect(), image.StarColor), 0);
  EXPECT_NE(HelpHint("成功率"), nullptr);  // the labels stay

  // A level without statistics: no data and no cells.
  graph_.SetSignal(kDywqStatKindHigh, 4);
  EXPECT_FALSE(image.HasData());
  // Unlike the uneven record above, which keeps its label hints, a missing record leaves no hints
  // at all.
  EXPECT_TRUE(image.Hints().empty());
  // A record without rows has no data either.
  RSignalRecord_DYWQ_GLTJ_N empty;
  empty.Level = 5;
  GetDywqStatList().FindByKind(kDywqStatKindHigh)->Put(empty);
  graph_.SetSignal(kDywqStatKindHigh, 5);
  EXPECT_FALSE(image.HasData());
}

}  // namespace
}  // namespace qa
