// Tab strips: the geometry and hit tests of both painters, the selected tab
// drawn over its neighbour, selection and its change event.
#include "views/TabSet.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Canvas.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/StdControls.h"
#include "chart/ResultWindowLaunchers.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "views/BaseView.h"
#include "views/NavBarHost.h"
#include "views/TabSetStk.h"
#include "views/TabSetZb.h"

namespace qa {
namespace {

// The last tab right-aligned.
class RightTabStrip : public TTabSetEx {
 public:
  int TabAlignment(int index) const override {
    // The size is cast to int before 1 is subtracted. With no tabs the comparison is with -1,
    // which no valid index equals.
    return index == static_cast<int>(Tabs().size()) - 1 ? kTabAlignRight : 0;
  }
};

TEST(TabSetTest, VerticalTabsStackDownTheRightEdge) {
  TTabSetEx strip;
  EXPECT_EQ(strip.PainterKind(), kTabPainterZB);
  strip.SetBounds(0, 0, 25, 400);
  ASSERT_EQ(strip.Image().Width(), 25);
  strip.Tabs() = {"K线图", "分时图", "基本资料"};
  TTabDraw& p = *strip.Painter();
  for (int i = 0; i < 3; ++i) {
    // Tabs are 80 apart less an overlap of 8, a step of 72. Tab 0 spans 5 to 70, tab 1 77 to 142
    // and tab 2 149 to 214.
    EXPECT_EQ(p.TabTop(i), i * (80 - 8) + 5) << i;
    EXPECT_EQ(p.TabBottom(i), p.TabTop(i) + 80 - 15) << i;
    EXPECT_EQ(p.TabLeft(i), 5) << i;
    EXPECT_EQ(p.TabRight(i), 25) << i;
  }
  struct Case {
    int x, y, tab;
  };
  // Borders are outside (strict comparisons).
  const Case cases[] = {{10, 6, 0}, {10, 5, -1}, {5, 30, -1}, {6, 30, 0}, {10, 79, 1}, {10, 69, 0}, {10, 70, -1},
                        {10, 150, 2}, {10, 300, -1}};
  for (const Case& c : cases) EXPECT_EQ(strip.TabAt(c.x, c.y), c.tab) << c.x << "," << c.y;
  EXPECT_EQ(strip.TabRightOf(1), 25);
  EXPECT_EQ(strip.TabTopOf(2), 149);
  // With painter 0 the strip has no geometry: the hit test finds no tab and the position falls
  // back to 0.
  strip.SetPainter(0);
  EXPECT_EQ(strip.TabAt(10, 150), -1);
  EXPECT_EQ(strip.TabTopOf(2), 0);
}

TEST(TabSetTest, HorizontalTabsTakeTheirCaptionWidthAndRightAlignment) {
  RightTabStrip strip;
  strip.SetPainter(kTabPainterDB);
  strip.SetBounds(0, 0, 600, 20);
  strip.Tabs() = {"价", "笔笔", "联"};
  // The cast is valid only because SetPainter chose the DB painter above.
  auto& p = static_cast<TTabDraw_DB&>(*strip.Painter());
  TBitmap bmp(600, 20);
  Canvas& c = bmp.GetCanvas();
  c.SetFontName("宋体");
  // The expected widths are measured on the same canvas, with the strip's font size, as
  // ComputeWidths uses; another font would move every position.
  c.SetFontSize(strip.FontSize());
  const int w0 = c.TextWidth("价") + 33;  // slant 15 * 2.2
  const int w2 = c.TextWidth("联") + 33;
  p.ComputeWidths(c);
  EXPECT_EQ(p.TabLeft(0), 5);
  EXPECT_EQ(p.TabRight(0), 5 + w0 - 15);
  // The next tab starts 8 before the end of the previous one, whose full width is w0 from 5.
  // TabRight leaves out the slant of 15.
  EXPECT_EQ(p.TabLeft(1), 5 + w0 - 8);
  // The right-aligned tab is placed from the strip's right edge and does not depend on the tabs
  // before it.
  EXPECT_EQ(p.TabLeft(2), 600 - w2);
  EXPECT_EQ(p.TabTop(1), 0);
  EXPECT_EQ(p.TabBottom(1), 20);
  EXPECT_EQ(strip.TabAt(p.TabLeft(1) + 2, 10), 1);
  EXPECT_EQ(strip.TabAt(p.TabLeft(2) + 2, 10), 2);
  EXPECT_EQ(strip.TabAt(p.TabLeft(1) + 2, 20), -1);

  strip.EqualWidth = true;
  // The widths are computed again after the switch. Each tab now gets 600 / 3 = 200, whatever its
  // caption.
  p.ComputeWidths(c);
  EXPECT_EQ(p.TabLeft(1), 5 + 200 - 8);
}

TEST(TabSetTest, SelectedTabIsDrawnOverItsNeighbour) {
  TPanel parent;
  parent.SetBounds(0, 0, 400, 40);
  auto owned = std::make_unique<TTabSetEx>();
  // The reference is taken before the pointer is moved. The parent owns the strip from then on,
  // and the object stays at the same address.
  TTabSetEx& strip = *owned;
  parent.InsertControl(std::move(owned));
  strip.SetPainter(kTabPainterDB);
  strip.SetBounds(0, 0, 400, 40);
  strip.Tabs() = {"甲乙", "丙丁"};
  strip.SelectedFill = Rgb(200, 0, 0);
  strip.NormalFill = Rgb(0, 0, 200);
  strip.SetTabIndex(0);
  strip.PaintPicture();
  auto& p = static_cast<TTabDraw_DB&>(*strip.Painter());
  // Tab 1 starts 8 pixels before tab 0 ends: both cover this point near the top.
  const int x = p.TabLeft(1) + 4;
  EXPECT_EQ(strip.Image().Bitmap().GetCanvas().GetPixel(x, 2), Rgb(200, 0, 0));
  strip.SetTabIndex(1);
  strip.PaintPicture();
  // The point is red again with the other tab selected, so the drawing order follows the selection
  // and not the index.
  EXPECT_EQ(strip.Image().Bitmap().GetCanvas().GetPixel(x, 2), Rgb(200, 0, 0));
  // Tab 0 now has the normal fill, which shows that the second picture was really drawn and the
  // red above is not left from the first.
  EXPECT_EQ(strip.Image().Bitmap().GetCanvas().GetPixel(p.TabLeft(0) + 8, 4), Rgb(0, 0, 200));
}

TEST(TabSetTest, LeftPressSelectsOnceAndRaisesChange) {
  TTabSetEx strip;
  strip.SetBounds(0, 0, 25, 400);
  strip.Tabs() = {"K线图", "分时图"};
  std::vector<int> changes;
  strip.SetOnChange([&](TTabSetEx& s) { changes.push_back(s.TabIndex()); });
  // y = 100 lies in tab 1. The right button is ignored, the first left press selects the tab, and
  // the second finds it selected already, so one event remains.
  strip.PictureMouseDown(TMouseButton::kRight, 10, 100);
  strip.PictureMouseDown(TMouseButton::kLeft, 10, 100);
  strip.PictureMouseDown(TMouseButton::kLeft, 10, 100);
  strip.PictureMouseDown(TMouseButton::kLeft, 10, 390);  // no tab
  EXPECT_EQ(changes, (std::vector<int>{1}));
}

// One object plays the main window and the minute view, so a single call list keeps the order
// across both. It offers itself as the minute view only in minute mode and returns null otherwise.
class StripHost : public IMainViewHost, public IMinuteViewControl {
 public:
  int ViewMode() const override { return mode; }
  void SetViewMode(int m) override {
    mode = m;
    calls.push_back("mode " + std::to_string(m));
  }
  void ApplyPeriod(uint8_t) override {}
  void ApplyCustomDays(int) override {}
  TWinControl* LeftStripHost() override { return &place; }
  IMinuteViewControl* CurrentMinuteView() override { return mode == kViewModeMinute ? this : nullptr; }
  bool IsTradeList() const override { return trades; }
  void SetMode(int m) override {
    trades = m == kMinuteModeTrades;
    calls.push_back("minute " + std::to_string(m));
  }
  int mode = kViewModeKline;
  bool trades = false;
  TPanel place;
  std::vector<std::string> calls;
};

// The host is registered through a global pointer. TearDown clears it before the fixture's members
// are destroyed, so it never outlives the host.
class LeftStripTest : public ::testing::Test {
 protected:
  void SetUp() override { SetMainViewHost(&host); }
  void TearDown() override { SetMainViewHost(nullptr); }
  StripHost host;
  TPanel home;  // the main window the strip is made on
  TTabSet_STK& strip = static_cast<TTabSet_STK&>(*home.InsertControl(std::make_unique<TTabSet_STK>()));
};

TEST_F(LeftStripTest, PlaceShowsTheStripOnlyInItsModesWithTheModesTab) {
  struct Case {
    int mode, before;
    bool shown;
    int tab;
  };
  // Mode 6 keeps tab 1 or 3 if one of them is selected and otherwise goes to 1. Modes 0 and 5
  // force their own tab. Mode 3 hides the strip and leaves the tab as it was.
  const Case cases[] = {{0, -1, true, 0}, {5, -1, true, 2}, {6, 0, true, 1}, {6, 3, true, 3},
                        {6, 1, true, 1},  {3, 2, false, 2}};
  for (const Case& c : cases) {
    strip.SetTabIndex(c.before);  // may switch the host's mode
    // The mode is set after the tab, since a tab change could otherwise replace it.
    host.mode = c.mode;
    strip.Place();
    EXPECT_EQ(strip.Visible(), c.shown) << c.mode;
    EXPECT_EQ(strip.TabIndex(), c.tab) << c.mode << " " << c.before;
    if (c.shown) {
      EXPECT_EQ(strip.Parent(), &host.place);
    }
  }
}

TEST_F(LeftStripTest, TabsSwitchTheModeAndTheMinuteViewWithoutKeys) {
  host.mode = kViewModeKline;
  strip.SetTabIndex(kStkTabMinute);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"mode 6"}));  // already the chart
  host.calls.clear();
  strip.SetTabIndex(kStkTabTrades);
  // The host is already in minute mode, so only the view inside it is switched and no mode call is
  // made.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"minute 1"}));
  host.calls.clear();
  strip.SetTabIndex(kStkTabMinute);
  strip.SetTabIndex(kStkTabProfile);
  strip.SetTabIndex(kStkTabKline);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"minute 0", "mode 5", "mode 0"}));

  host.mode = kViewModeMinute;
  strip.Place();
  host.trades = true;
  // Here the direction is reversed: the tab follows the view's state, set directly on the host.
  strip.SyncWithMinuteView();
  EXPECT_EQ(strip.TabIndex(), kStkTabTrades);
  host.trades = false;
  strip.SyncWithMinuteView();
  EXPECT_EQ(strip.TabIndex(), kStkTabMinute);
}

// The launcher is handed over to a global slot, so it writes to a vector of the test, which must
// outlive it.
class RadarLaunchers : public TSignalResultLaunchers {
 public:
  explicit RadarLaunchers(std::vector<TPoint>& shown) : shown_(shown) {}
  void ShowFrmSCLD(TPoint p) override { shown_.push_back(p); }
  int FrmSCLDWidth() override { return 300; }

 private:
  std::vector<TPoint>& shown_;
};

class ChartWidthHost : public StripHost {
 public:
  int ChartAreaWidth() override { return 800; }
};

TEST(LeftStripRadarTest, RadarTabShowsTheRadarRightOfTheTabAndMovesItRightBeforeNoon) {
  ChartWidthHost host;
  SetMainViewHost(&host);
  std::vector<TPoint> shown;
  SetSignalResultLaunchers(std::make_unique<RadarLaunchers>(shown));
  TPanel home;
  auto& strip = static_cast<TTabSet_STK&>(*home.InsertControl(std::make_unique<TTabSet_STK>()));
  strip.SetBounds(40, 50, kLeftStripWidth, 500);
  // The expected point is 1 to the right of the tab and 130 below its top, in screen coordinates.
  const TPoint base = strip.ClientToScreen({strip.TabRightOf(kStkTabRadar) + 1, strip.TabTopOf(kStkTabRadar) + 130});
  // The time is written as hhmmss: at 11:30:00 the window stays at the base point. At 9:35:00 it
  // moves right by 800 - 300 - 10 = 490.
  GetRealTimeData().SetTime(113000);
  strip.SetTabIndex(kStkTabRadar);
  GetRealTimeData().SetTime(93500);
  // Another tab is selected in between, because choosing the same tab again would be no change and
  // would not show the window.
  strip.SetTabIndex(kStkTabKline);
  strip.SetTabIndex(kStkTabRadar);
  EXPECT_EQ(shown, (std::vector<TPoint>{base, {base.x + 800 - 300 - 10, base.y}}));
  // The launcher refers to shown and the host pointer to a local, so both are dropped before the
  // test returns.
  SetSignalResultLaunchers(nullptr);
  SetMainViewHost(nullptr);
  GetRealTimeData().SetTime(0);
}

// SetKlineType only records the call and leaves type alone, so the chart goes on reporting type 0
// after a click on another indicator.
class KlineHost : public StripHost {
 public:
  int ActiveKlineType() override { return type; }
  void SetKlineType(int t) override { calls.push_back("type " + std::to_string(t)); }
  void RunMenuItem(const std::string& caption) override { calls.push_back(caption); }
  int type = 0;
};

TEST(IndicatorTabsTest, LoadKeepsOfferedIndicatorsAndClicksSetTheType) {
  KlineHost host;
  SetMainViewHost(&host);
  TTabSet_ZB strip;
  // "八卦线" is an indicator the strip does not offer; "NOSUCH" none at all.
  strip.LoadTabsFrom("MACD,NOSUCH,八卦线,K线,\"VOL\"");
  EXPECT_EQ(strip.Tabs(), (std::vector<std::string>{"MACD", "K线", "VOL"}));
  strip.SelectType(0);  // display name "K线"
  EXPECT_EQ(strip.TabIndex(), 1);
  strip.SelectType(72);  // not offered
  EXPECT_EQ(strip.TabIndex(), -1);
  strip.SelectType(3);
  EXPECT_EQ(strip.TabIndex(), 0);
  EXPECT_TRUE(host.calls.empty());  // selecting from the chart asks nothing back

  // Only this click asks for a type. "K线" matches the type 0 the host still reports, and with -1
  // there is no view to set.
  strip.SetTabIndex(2);  // a click on "VOL" while the chart shows type 0
  strip.SetTabIndex(1);  // "K线": already shown
  host.type = -1;        // no K-line view current
  strip.SetTabIndex(0);
  strip.SettingsClicked();
  EXPECT_EQ(host.calls, (std::vector<std::string>{"type 2", "系统设置"}));
  SetMainViewHost(nullptr);
}

TEST(IndicatorTabsTest, StrictCommaSplit) {
  // Only commas separate, so the blank in "A B" stays. A quoted comma is text, a doubled quote
  // gives one, and the two commas at the end leave two empty entries.
  EXPECT_EQ(SplitStrictComma("A B,\"C,D\",\"E\"\"F\",,"),
            (std::vector<std::string>{"A B", "C,D", "E\"F", "", ""}));
  EXPECT_TRUE(SplitStrictComma("").empty());
}

TEST(RadarPlacementTest, MorningMovesRightByTheChartArea) {
  // 25 + 1 = 26 and 293 + 130 = 423. 11:30:00 itself no longer counts as morning; one second
  // earlier x becomes 26 + 490 = 516 and y is unchanged.
  EXPECT_EQ(RadarPlacement(25, 293, 113000, 800, 300), (TPoint{26, 423}));
  EXPECT_EQ(RadarPlacement(25, 293, 112959, 800, 300), (TPoint{26 + 800 - 300 - 10, 423}));
}

}  // namespace
}  // namespace qa
