// The list views and the index strip: the row-move gating, the ranking
// kinds and their requests, the eight-list layout and focus cycling, the
// day-data list, and the strip's lines.
#include "views/ExchangeDataGrid.h"
#include "views/StockGridView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/Stock.h"
#include "platform/Clock.h"
#include "platform/Loop.h"
#include "platform/Text.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/ControlDraw.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/StdControls.h"
#include "quote/GlobalAccessors.h"
#include "quote/QuoteStores.h"
#include "quote/RankingStores.h"
#include "quote/RealTimeData.h"
#include "tests/support/TempDir.h"
#include "tests/views/ViewRequestsFake.h"
#include "views/DpPanel.h"
#include "views/GridEngine.h"
#include "views/StockGraph.h"
#include "views/StockGrid.h"

namespace qa {
namespace {

// 深证成指 at 10123.45 after 10000.00, 123.456789 million traded.
RRealTimeRecord SzIndexQuote() {
  // Prices are held in thousandths: 10000000 stands for 10000.00 and 10123450 for 10123.45. The
  // tests below work out the change and the percentage from these two.
  RRealTimeRecord r;
  r.code = 399001;
  const std::string gbk = Utf8ToGbk("深证成指");
  // The smaller of the two sizes bounds the copy, so a name longer than the field is cut instead
  // of running into the next one. These four characters take 8 bytes in GBK.
  std::memcpy(r.name, gbk.data(), std::min(gbk.size(), sizeof(r.name)));
  r.prev_close = 10000000;
  r.last = 10123450;
  r.amount = 123456789000;
  return r;
}

// Members are built in order and destroyed in reverse, so the screen outlives the form made on it
// and the clock outlives its scope. The destructor body runs before any of that, so the shared
// stores are freed while the form and the loop still exist.
class ListViewTest : public ::testing::Test {
 protected:
  ListViewTest() {
    // 1003 divides evenly by neither three nor four, so the layout tests can see which column
    // receives the remainder.
    form.SetBounds(0, 0, 1003, 600);
    form.Show();
  }
  ~ListViewTest() override {
    // The quote stores are shared by the whole process. Without this, a quote stored by one test
    // would still be there in the next, where an index is expected to have no record.
    FreeQuoteStores();
    FreeGlobalConfigs();
  }
  test::TempDir home{true};
  FakeClock clock{0, 1000};
  ScopedClock scoped{clock};
  MessageLoop loop;
  TScreen screen{1280, 800};
  TForm form{&screen};
  test::RecordingViewRequests requests;
};

TEST_F(ListViewTest, RowMovesPassOnlyInUnsortedOwnLists) {
  struct Case {
    const char* name;
    bool flag;
    bool sorted;
    bool assigned;
    bool raised;
  };
  // The first case meets every condition. Each of the others breaks just one, so a failure names
  // the condition that is no longer checked.
  const Case cases[] = {
      {"my stocks, unsorted", true, false, true, true},
      {"sorted by a column", true, true, true, false},
      {"not the user's list", false, false, true, false},
      {"no event", true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStockAnalyseDataListView view(&form);
    view.Grid().SetColCount(3);
    view.Grid().SetRowCount(4);
    view.SetRowMoveFlag(c.flag);
    if (c.sorted) view.Grid().SortBy(1, kSortAscending);
    std::vector<std::pair<int, int>> moves;
    if (c.assigned) view.SetOnRowMoved([&](TStockGridView&, int from, int to) { moves.emplace_back(from, to); });
    // The handler is called directly, with no mouse drag: row 2 is dropped on row 1, and the event
    // must carry the two in that order.
    view.GridRowDragged(2, 1);
    EXPECT_EQ(moves.size(), c.raised ? 1u : 0u);
    if (c.raised) {
      EXPECT_EQ(moves[0], std::make_pair(2, 1));
    }
  }
  // The grid's sort raises OnOrderChanged.
  TStockRealTimeListView view(&form);
  view.Grid().SetColCount(3);
  int orders = 0;
  // The count is read after both SortBy and Sort, so the two calls together must raise the event
  // once, not once each.
  view.SetOnOrderChanged([&](TStockGrid&) { ++orders; });
  view.Grid().SortBy(2, kSortDescending);
  view.Grid().Sort();
  EXPECT_EQ(orders, 1);
  EXPECT_STREQ(view.Section().c_str(), "MainStoctRealTimeListGrid");
}

TEST_F(ListViewTest, RankKindsBindTheirStoresAndAskFiftyRows) {
  TStockUpView view(&form);
  view.SetRequests(&requests);
  view.SetRankKind(61);
  EXPECT_EQ(view.Grid().Subject(), GetStockUpSortData(61));
  EXPECT_EQ(view.RankKind(), 61);
  // A kind without a store keeps the binding but still asks.
  view.SetRankKind(70);
  EXPECT_EQ(view.Grid().Subject(), GetStockUpSortData(61));
  // The whole list is compared, so an additional request fails as well as a missing one. Each line
  // holds the kind, then 0 and 50, and kind 70 is asked for although its binding did not change.
  EXPECT_EQ(requests.lines, (std::vector<std::string>{"rank6 61 0 50", "rank6 70 0 50"}));
  for (int kind : {31, 60, 62, 63, 64}) {
    view.SetRankKind(kind);
    EXPECT_EQ(view.Grid().Subject(), GetStockUpSortData(kind)) << kind;
  }
}

// A view switch shows the list, refreshes it and refreshes it again as its
// update ends: nothing paints until the window's paint, which paints the
// list once, as a whole repaint of the window paints it. A hidden list
// paints nothing.
TEST_F(ListViewTest, RefreshedListPaintsOnceAtTheWindowsPaint) {
  struct Case {
    const char* name;
    bool shown;
    int refreshes;
  };
  const Case cases[] = {{"shown, refreshed once", true, 1}, {"shown, refreshed twice", true, 2}, {"hidden", false, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStockAnalyseDataListView view(&form);
    TStockGrid& grid = view.Grid();
    grid.SetColCount(4);
    grid.SetRowCount(6);
    for (int r = 0; r < grid.GetDataRowCount(); ++r) {
      // Column 0 is left alone. Each other cell gets its own text, so row 2, column 3 shows 23 and
      // a cell drawn in the wrong place changes the pixels compared below.
      for (int col = 1; col < 4; ++col) grid.GetGridCell(r, col)->Text = std::to_string(r * 10 + col);
    }
    int painted = 0;  // data cells painted
    grid.SetOnDrawCellText([&painted](TDrawCellTextArgs&) { ++painted; });
    // Painting left over from creating and filling the grid is drained first, and the counter is
    // then reset, so that only the refreshes below are counted.
    loop.PumpUntilIdle();
    painted = 0;
    view.SetVisible(c.shown);
    for (int i = 0; i < c.refreshes; ++i) view.Refresh();
    EXPECT_EQ(painted, 0);
    loop.PumpUntilIdle();
    const int at_paint = painted;
    const TBitmap& surface = form.Surface();
    // The surface is held by reference and is painted over below, so its pixels are copied here
    // while they still show the first paint.
    const std::vector<uint32_t> shown(surface.Bits(), surface.Bits() + surface.Width() * surface.Height());
    painted = 0;
    form.Invalidate();
    form.UpdateSurface();
    // The full repaint gives the reference count. If each of two refreshes had painted, at_paint
    // would be twice as large.
    EXPECT_EQ(at_paint, painted);
    // Without this check, the equality above would also pass for a shown list that painted nothing
    // at all, as 0 equals 0.
    EXPECT_EQ(painted > 0, c.shown);
    const std::vector<uint32_t> repainted(surface.Bits(), surface.Bits() + surface.Width() * surface.Height());
    EXPECT_TRUE(shown == repainted);
  }
}

TEST_F(ListViewTest, EightListsTileThreeByThreeAndCycleTheFocus) {
  TStockMultiSortView view(&form);
  view.SetRequests(&requests);
  view.SetVisible(true);
  // The expected widths and positions below hold for this width only, so the test stops here if
  // the panel did not take the form's width.
  ASSERT_EQ(view.DisplayPanel().Width(), 1003);
  view.Refresh();
  const int h = view.DisplayPanel().Height();
  // The last column takes what the first two leave: 1003 - 2 * 330 = 343.
  const int widths[] = {330, 330, 343};
  const int lefts[] = {0, 330, 660};
  for (int i = 0; i < kSortGridCount; ++i) {
    SCOPED_TRACE(i);
    const TStockGraphPanel& p = view.SortPanel(i);
    EXPECT_EQ(p.Width(), widths[i % 3]);
    EXPECT_EQ(p.Left(), lefts[i % 3]);
    EXPECT_EQ(p.Top(), (h / 3) * (i / 3));
    // h / 3 rounds down and the bottom row takes the rest. With h at 500, the rows would be 166,
    // 166 and 168 high, leaving no gap at the bottom.
    EXPECT_EQ(p.Height(), i / 3 == 2 ? h - 2 * (h / 3) : h / 3);
    EXPECT_EQ(view.TitleLabel(i).Caption(), TStockMultiSortView::kTitles[static_cast<size_t>(i)]);
    EXPECT_EQ(view.HintLabel(i).Caption(), "提示");
    EXPECT_EQ(view.SortGrid(i).tag_, i);
  }

  // Grid 8 is the end of the cycle: Tab goes from it to 0, Left from 0 back to 8, and Right to 0
  // again. Starting here tests the wrap in both directions.
  view.SortGrid(8).SetFocus();
  ASSERT_EQ(view.FocusedGrid(), 8);
  EXPECT_TRUE(view.MoveFocusKey(kVkTab));
  EXPECT_EQ(view.FocusedGrid(), 0);
  EXPECT_TRUE(view.MoveFocusKey(kVkLeft));
  EXPECT_EQ(view.FocusedGrid(), 8);
  EXPECT_TRUE(view.MoveFocusKey(kVkRight));
  EXPECT_EQ(view.FocusedGrid(), 0);
  // Down does not take part in the cycle: the call returns false and the focus stays where it was.
  EXPECT_FALSE(view.MoveFocusKey(kVkDown));
  EXPECT_EQ(view.FocusedGrid(), 0);

  view.SetRankKind(82);
  for (int i = 0; i < kSortGridCount; ++i) EXPECT_EQ(view.SortGrid(i).Subject(), GetStockSortData(82));
  // Two requests in all: the focus moves add none, and the change of kind asks once although it
  // rebinds every list in the loop.
  EXPECT_EQ(requests.lines,
            (std::vector<std::string>{"list 0 490003,490046,399003,399005,399006", "rank8 82"}));
}

TEST_F(ListViewTest, IndexStripSplitsItsWidthAndLeavesUnquotedIndexesBlank) {
  TDpPanel strip;
  strip.AttachTo(&form);
  strip.Strip().SetWidth(1003);
  strip.Layout();
  EXPECT_EQ(strip.Strip().GetHeight(), kDpPanelHeight);
  // 1003 / 4 rounds down to 250, and the last line takes the remainder: 1003 - 3 * 250 = 253.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(strip.Line(i).GetLeft(), 250 * i);
    EXPECT_EQ(strip.Line(i).GetWidth(), i == 3 ? 253 : 250);
  }

  const RRealTimeRecord r = SzIndexQuote();
  GetRealTimeData().Update(r, true);
  EXPECT_TRUE(strip.Line(0).Parts().empty());  // 490001: no record
  const std::vector<RDpTextPart> parts = strip.Line(1).Parts();
  ASSERT_EQ(parts.size(), 5u);
  // The record's name has four characters; the strip shows the first two.
  EXPECT_EQ(parts[0].text, "深证");
  EXPECT_EQ(parts[0].color, kDpNameColor);
  EXPECT_EQ(parts[1].text, "10123.45");
  EXPECT_EQ(parts[2].text, "123.45");
  // 10123.45 - 10000.00 = 123.45, and 123.45 / 10000.00 is 1.2345 percent, shown with two
  // decimals.
  EXPECT_EQ(parts[3].text, "1.23%");
  EXPECT_EQ(parts[4].color, kColorYellow);
  EXPECT_EQ(parts[1].color, parts[2].color);

  std::vector<std::string> chosen;
  strip.SetOnSelectIndex([&](TDpPanel&, const std::string& code) { chosen.push_back(code); });
  strip.Repaint();
  // The click is given in screen coordinates, so a point just inside the third line's image is
  // converted first.
  const TPoint at = strip.Line(2).Image().ClientToScreen(TPoint{5, 5});
  screen.DoubleClick(at.x, at.y);
  EXPECT_EQ(chosen, std::vector<std::string>{"399005"});
}

// A push repaints an index line only when what it shows changed: quotes of
// other stocks and new up/down counts leave the strip as it was painted; a
// new quote of an index damages its line alone, and the form's partial paint
// then shows what a whole repaint shows.
TEST_F(ListViewTest, IndexStripRepaintsALineOnlyWhenItsQuoteChanged) {
  TDpPanel strip;
  strip.AttachTo(&form);
  strip.Strip().SetWidth(1003);
  strip.Layout();
  RRealTimeRecord index = SzIndexQuote();
  GetRealTimeData().Update(index, true);
  form.Repaint();
  // The checks for no damage mean something only if nothing is pending at the start.
  ASSERT_TRUE(form.PendingDamage().empty());
  const TPoint origin = form.ClientToScreen(TPoint{0, 0});
  // Damage is kept in form coordinates, so the image's screen position is reduced by the form's
  // origin. Any overlap counts, as a damaged rectangle may be smaller or larger than the line.
  auto damaged = [&](int line) {
    const TImage& image = strip.Line(line).Image();
    const TPoint at = image.ClientToScreen(TPoint{0, 0});
    const TRect r{at.x - origin.x, at.y - origin.y, at.x - origin.x + image.Width(), at.y - origin.y + image.Height()};
    return std::any_of(form.PendingDamage().begin(), form.PendingDamage().end(),
                       [&](const TRect& d) { return !d.Intersect(r).IsEmpty(); });
  };

  RRealTimeRecord other;
  other.code = 600000;
  other.prev_close = 10000;
  other.last = 10100;
  GetRealTimeData().Update(other, true);
  RStockUpDownCounts counts;
  counts.counts[0] = 1200;
  GetStockUpDownCount().SetCounts(counts);
  GetRealTimeData().Update(index, true);  // sent again as it was
  EXPECT_TRUE(form.PendingDamage().empty());
  const std::vector<RDpTextPart> shown = strip.Line(1).Parts();
  index.amount += 1;  // a yuan more: the amount shows as before
  GetRealTimeData().Update(index, true);
  EXPECT_EQ(strip.Line(1).Parts(), shown);
  EXPECT_TRUE(form.PendingDamage().empty());

  index.last = 9987650;  // down: new texts and colours
  GetRealTimeData().Update(index, true);
  EXPECT_TRUE(damaged(1));
  EXPECT_FALSE(damaged(0));
  EXPECT_FALSE(damaged(2));
  EXPECT_EQ(strip.Line(1).Parts()[1].text, "9987.65");
  // This paints the pending damage only. The result is copied into partial before the full repaint
  // draws over the same surface.
  form.UpdateSurface();
  const TBitmap partial = form.Surface();
  form.Repaint();
  int differ = 0;
  for (int y = 0; y < partial.Height(); ++y) {
    for (int x = 0; x < partial.Width(); ++x) differ += partial.Pixel(x, y) != form.Surface().Pixel(x, y);
  }
  EXPECT_EQ(differ, 0);
}

// However narrow the window (900 pixels at least: a line of 220), the
// parts shown keep a blank between them; the ones that do not fit go.
TEST_F(ListViewTest, IndexStripPartsKeepABlankApart) {
  const std::vector<RDpTextPart> parts = {{"深证", kDpNameColor},   {"10123.45", kColorRed}, {"123.45", kColorRed},
                                          {"1.23%", kColorRed},    {"1234.57亿", kColorYellow}};
  Canvas& c = MeasureCanvas();
  Font f = c.GetFont();
  f.name = "宋体";
  c.SetFont(f);
  // 250 and 220 are line widths a window can give. 180 and 120 are below that minimum and put
  // pressure on the fit to drop parts.
  for (const int width : {250, 220, 180, 120}) {
    SCOPED_TRACE(width);
    const RDpLineFit fit = FitDpLine(c, parts, width);
    ASSERT_GE(fit.shown, 1u);
    EXPECT_LE(fit.right, width);
    // The fit may choose another font size, so the gaps must be measured in the size it returned,
    // not in the one set before the call.
    c.SetFontSize(fit.font_size);
    const int blank = c.TextWidth(" ");
    for (size_t i = 1; i < fit.shown; ++i) {
      // The gap runs from the right end of the previous text, its left plus its width, to the left
      // of this one.
      EXPECT_GE(fit.left[i] - (fit.left[i - 1] + c.TextWidth(parts[i - 1].text)), blank) << parts[i].text;
    }
  }
}

TEST(LeadingGbkBytesTest, CutsOnACharacterBoundary) {
  struct Case {
    const char* text;
    size_t bytes;
    const char* cut;
  };
  // A Chinese character takes two bytes in GBK and a Latin letter one. In the second case A and 股
  // make 3 bytes; the next character would end at 5, past the limit of 4, so the cut falls at 3.
  const Case cases[] = {{"上证指数", 4, "上证"}, {"A股指数", 4, "A股"}, {"AB", 4, "AB"}, {"中小100", 4, "中小"}};
  for (const Case& c : cases) EXPECT_EQ(LeadingGbkBytes(c.text, c.bytes), c.cut) << c.text;
}

}  // namespace
}  // namespace qa
