// The main window as the program builds it: after start-up and the built-in
// view registration, each view mode shows the real view of its slot, and
// those views hold their real parts (side columns, grids, K-line panels).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "app/MainFrm.h"
#include "app/MainViews.h"
#include "app/Startup.h"
#include "core/StockManager.h"
#include "core/TradeTime.h"
#include "core/settings/ConfigFile.h"
#include "platform/IniFile.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Loop.h"
#include "platform/Text.h"
#include "platform/gfx/Event.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Screen.h"
#include "quote/DataManager.h"
#include "quote/GlobalAccessors.h"
#include "quote/HqData.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "quote/ServerInfoList.h"
#include "tests/support/TempDir.h"
#include "views/DpPanel.h"
#include "views/ImageView.h"
#include "views/MinuteDataBox.h"
#include "views/MainWindowServices.h"
#include "views/MinuteView.h"
#include "views/MultiStockView.h"
#include "views/Overview.h"
#include "views/PriceTableView.h"
#include "views/SidePanel.h"
#include "views/StockDataGrid.h"
#include "views/StockGridView.h"
#include "views/TabSetStk.h"
#include "views/WebView.h"

namespace qa::app {
namespace {

// Fixture that holds one complete main window per test. The constructor body runs once all the
// members exist, so start-up, view registration and the window's construction already see the fake
// clock and the message loop. The views are registered before the window is made, because the
// window is to be built from the real factories.
class MainWindowViewsTest : public ::testing::Test {
 protected:
  MainWindowViewsTest() {
    dir_.Write("QaStock.ini", "[Server]\nAutoConnect=0\n");
    StartUp(false);
    RegisterBuiltInMainViews();
    frm_ = std::make_unique<TMainFrm>(&screen_, nullptr, &servers_);
    frm_->SetBounds(0, 0, 1200, 760);
  }
  // The window goes first, while the factories, data manager and quote stores it was built over
  // still exist. The factory table outlives the fixture, so each slot is set back to null and one
  // test's registration does not reach the next.
  ~MainWindowViewsTest() override {
    frm_.reset();
    for (int i = 0; i < kMainViewCount; ++i) RegisterMainViewFactory(static_cast<TMainView>(i), nullptr);
    ShutDown();
    FreeDataManager();
    FreeQuoteStores();
    GetStockManager().ClearStocks();
  }

  // Declaration order matters here: scoped_ refers to clock_, and frm_ is given pointers to
  // screen_ and servers_, so those must be constructed earlier and destroyed later.
  test::TempDir dir_{true};
  // Dates count in days, so 10.0 / 24 adds ten hours: the clock stands at 10:00 on 28 June 2024.
  FakeClock clock_{*conv::YmdToDate(20240628) + 10.0 / 24};
  ScopedClock scoped_{clock_};
  MessageLoop loop_;
  TScreen screen_{1280, 800};
  TServerInfoList servers_;
  std::unique_ptr<TMainFrm> frm_;
};

// Each instantiation is a plain function, so its address fits the is_expected pointer in the case
// table. The cast also accepts classes derived from T, and a null view gives false.
template <class T>
bool IsA(TBaseView* view) {
  return dynamic_cast<T*>(view) != nullptr;
}

// The graph names of a composite's children, in order.
std::vector<std::string> ColumnNames(const TCompositeStockGraph& column) {
  // A child of neither known kind becomes "?" instead of being skipped, so the list keeps one
  // entry per child and a mismatch shows up at its true position.
  std::vector<std::string> out;
  for (TBaseStockGraph* g : column.Children()) {
    if (const auto* panel = dynamic_cast<const TBorderLineStockGraph*>(g)) {
      out.emplace_back(panel->GraphName());
    } else if (dynamic_cast<const TStockGraph_HQYQ*>(g) != nullptr) {
      out.emplace_back("TStockGraph_HQYQ");
    } else {
      out.emplace_back("?");
    }
  }
  return out;
}

// All rows run on the same window, so each one also tests the switch away from the row before it.
// The mode alone does not fix the view: the two K-line rows differ in their code, and the two list
// rows in their real-time state.
TEST_F(MainWindowViewsTest, EachModeShowsItsRealView) {
  struct Case {
    int mode;
    bool real_time;
    const char* code;
    bool (*is_expected)(TBaseView*);
    const char* what;
  };
  // Four and nine charts expect the same class, so these rows tell them apart by the ViewMode
  // check and not by the view's type.
  const Case cases[] = {
      {kModeKline, false, "600000", &IsA<TImageDisplayView>, "K-line view of a stock"},
      {kModeKline, false, "490001", &IsA<TImageDisplayZsView>, "K-line view of an index"},
      {kModeMinute, true, "600000", &IsA<TStockView_FS_PTGP>, "minute view of a stock"},
      {kModeMinute, true, "399001", &IsA<TStockView_FS_GPZS>, "minute view of an index"},
      {kModeList, false, "600000", &IsA<TStockAnalyseDataListView>, "analysis list"},
      {kModeList, true, "600000", &IsA<TStockRealTimeListView>, "real-time list"},
      {kModeDayData, false, "600000", &IsA<TStockDataView>, "day data"},
      {kModeFourCharts, false, "600000", &IsA<TStockView_DGTL>, "4 charts"},
      {kModeNineCharts, false, "600000", &IsA<TStockView_DGTL>, "9 charts"},
      {kModeF10, false, "600000", &IsA<TWebView_F10>, "company profile"},
      {kMode8XRanking, false, "600000", &IsA<TStockMultiSortView>, "8X ranking"},
      {kMode6XRanking, true, "600000", &IsA<TStockUpView>, "6X ranking"},
      {kModeBZT, false, "600000", &IsA<TWebView_BZT>, "八阵图"},
      {kModeCompare, false, "600000", &IsA<TStockView_GPDB>, "comparison"},
      {kModePriceTable, true, "600000", &IsA<TStockView_FJTJ>, "price table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The state is set before the mode because it takes part in the choice: kModeList with false
    // must give the analysis list, with true the real-time list.
    frm_->SetRealTimeState(c.real_time ? 1 : 0);
    frm_->SetCodeBoxText(c.code);
    // A chart mode goes through ShowStockChart so the code is the current one.
    if (c.mode == kModeKline || c.mode == kModeMinute) {
      // The mode comes first, then the code. In the second row the mode is already kModeKline, so
      // it is ShowStockChart("490001") that has to replace the stock's view with the index's.
      frm_->SetViewMode(c.mode);
      frm_->ShowStockChart(c.code);
    } else {
      frm_->SetViewMode(c.mode);
    }
    EXPECT_EQ(frm_->ViewMode(), c.mode);
    // Fatal, since the checks below dereference the view or hand it to the cast.
    ASSERT_NE(frm_->CurrentView(), nullptr);
    EXPECT_TRUE(c.is_expected(frm_->CurrentView()));
    EXPECT_TRUE(frm_->CurrentView()->IsVisible());
  }
}

// Takes the views from their slots with View(), whether or not they are on show, and casts down to
// the concrete parts. The casts are asserted before use, so a wrong part ends the test instead of
// dereferencing null.
TEST_F(MainWindowViewsTest, ViewsHoldTheirRealParts) {
  // The K-line views' right columns.
  auto* kline = dynamic_cast<TImageDisplayBaseView*>(frm_->View(TMainView::kKlineStock));
  ASSERT_NE(kline, nullptr);
  ASSERT_NE(kline->SideContent(), nullptr);
  EXPECT_EQ(ColumnNames(*kline->SideContent()),
            (std::vector<std::string>{"TStockGraph_Title_TS", "TEntrustRealStockGraph", "TSellRealStockGraph",
                                      "TBuyRealStockGraph", "TDetailRealStockGraph", "TStockGraph_HQYQ"}));
  // The panels stand in that order from the top, each at its height, in a
  // window tall enough for all of them (a short column shortens the quote
  // table to keep the overview's tab strip whole).
  frm_->SetBounds(0, 0, 1280, 1000);
  frm_->SetViewMode(kModeKline);
  // A reference to the column's own child list, so the loop reads the positions as the layout left
  // them after the resize and the mode switch.
  const std::vector<TBaseStockGraph*>& stock_column = kline->SideContent()->Children();
  // The heights of the first five panels. Added up they give the expected tops 0, 40, 60, 160 and
  // 260, and the sixth panel must start at 460. Its own height is left unchecked, as it depends on
  // the room that remains.
  const int heights[] = {40, 20, 100, 100, 200};
  int top = 0;
  for (size_t i = 0; i < std::size(heights); ++i) {
    EXPECT_EQ(stock_column[i]->GetTop(), top) << i;
    EXPECT_EQ(stock_column[i]->GetHeight(), heights[i]) << i;
    top += heights[i];
  }
  EXPECT_EQ(stock_column[5]->GetTop(), top);
  auto* kline_index = dynamic_cast<TImageDisplayBaseView*>(frm_->View(TMainView::kKlineIndex));
  ASSERT_NE(kline_index, nullptr);
  const TCompositeStockGraph& index_column = *kline_index->SideContent();
  EXPECT_EQ(ColumnNames(index_column),
            (std::vector<std::string>{"TTitleRealStockGraph", "TZsDetailRealStockGraph", "TUpDownCountStockGraph",
                                      "TStockGraph_SLTJ_ZDF", "TZsListStockGraph"}));
  // A benchmark index shows the rise/fall distribution in the up/down
  // count's place; another index the reverse.
  TBaseStockGraph* up_down = index_column.Children()[2];
  // Positions 2 and 3 come from the name list checked just above: TUpDownCountStockGraph, then
  // TStockGraph_SLTJ_ZDF. Exactly one of the two may be visible, so both flags are checked after
  // each change of code.
  TBaseStockGraph* distribution = index_column.Children()[3];
  kline_index->SetStockCode("490001");
  EXPECT_TRUE(distribution->GetVisible());
  EXPECT_FALSE(up_down->GetVisible());
  kline_index->SetStockCode("490003");
  EXPECT_FALSE(distribution->GetVisible());
  EXPECT_TRUE(up_down->GetVisible());

  // The minute views' side panels: the stock column ends with the overview
  // in its minute form; the index column follows the benchmark state.
  auto* minute = dynamic_cast<TStockView_FS*>(frm_->View(TMainView::kMinuteStock));
  ASSERT_NE(minute, nullptr);
  const TCompositeStockGraph* side = minute->SidePanel();
  ASSERT_NE(side, nullptr);
  // The side panel is a wrapper here: its one child is the column itself, and the six graphs are
  // found one level further down.
  ASSERT_EQ(side->ChildCount(), 1);
  const auto* minute_column = dynamic_cast<const TCompositeStockGraph*>(side->Children()[0]);
  ASSERT_NE(minute_column, nullptr);
  ASSERT_EQ(minute_column->ChildCount(), 6);
  const auto* overview = dynamic_cast<const TStockGraph_HQYQ*>(minute_column->Children()[5]);
  ASSERT_NE(overview, nullptr);
  EXPECT_TRUE(overview->MinuteMode());
  auto* minute_index = dynamic_cast<TStockView_FS*>(frm_->View(TMainView::kMinuteIndex));
  ASSERT_NE(minute_index, nullptr);
  const auto* index_side = dynamic_cast<const TCompositeStockGraph*>(minute_index->SidePanel()->Children()[0]);
  ASSERT_NE(index_side, nullptr);
  minute_index->SetStockCode("399001");
  // The same two positions as in the K-line view's index column. 399001 must give the benchmark
  // arrangement, with the distribution shown and the up/down count hidden.
  EXPECT_TRUE(index_side->Children()[3]->GetVisible());
  EXPECT_FALSE(index_side->Children()[2]->GetVisible());

  // The list views' grids are the real ones and take the list operations.
  auto* analysis = dynamic_cast<TStockGridView*>(frm_->View(TMainView::kAnalysisList));
  ASSERT_NE(analysis, nullptr);
  auto* colligate = dynamic_cast<TStockColligateGrid*>(&analysis->Grid());
  ASSERT_NE(colligate, nullptr);
  // IListGridOps is reached by a cast from the same grid object. Setting the date through the
  // interface and reading it back through the concrete class shows that both work on one state.
  auto* ops = dynamic_cast<IListGridOps*>(&analysis->Grid());
  ASSERT_NE(ops, nullptr);
  ops->SetDate(20240627);
  EXPECT_EQ(colligate->Date(), 20240627);
  auto* day_data = dynamic_cast<TStockGridView*>(frm_->View(TMainView::kDayData));
  ASSERT_NE(day_data, nullptr);
  EXPECT_NE(dynamic_cast<TStockDataGrid*>(&day_data->Grid()), nullptr);

  // The multi-stock views' panels are K-line panels, not the plain stand-in.
  auto* multi = dynamic_cast<TStockView_DG*>(frm_->View(TMainView::kMultiChart));
  ASSERT_NE(multi, nullptr);
  // Guards the Panel(0) access below, which needs at least one panel.
  ASSERT_GT(multi->PanelCount(), 0);
  EXPECT_EQ(dynamic_cast<TPlainMultiStockPanel*>(&multi->Panel(0)), nullptr);
}

// The stored ViewType is one less than the number of panes: 2 gives three panes, 0 gives one and 4
// gives five. The values 9 and -1 are replaced by 2, hence three panes, and the replacement is
// written back to the ini file.
TEST_F(MainWindowViewsTest, ViewTypeGivesBothKlineViewsOneMorePane) {
  struct Case {
    int view_type;
    int panes, stored;
  } cases[] = {{2, 3, 2}, {0, 1, 0}, {4, 5, 4}, {9, 3, 2}, {-1, 3, 2}};  // damaged values: the design's three
  for (const Case& c : cases) {
    GetSysConfig().IniFile().WriteInteger("Setting", "ViewType", c.view_type);
    // The old window is destroyed before its successor is made. With the assignment alone,
    // make_unique would build the new window while the old one still existed.
    frm_.reset();
    frm_ = std::make_unique<TMainFrm>(&screen_, nullptr, &servers_);
    for (TMainView v : {TMainView::kKlineStock, TMainView::kKlineIndex}) {
      auto* chart = dynamic_cast<TBaseImageView*>(frm_->View(v));
      ASSERT_NE(chart, nullptr);
      EXPECT_EQ(chart->PaneCount(), c.panes) << c.view_type;
    }
    EXPECT_EQ(frm_->PaneCount(), c.stored);
    // The default -9 matches no expected value, so a missing key cannot pass for a stored one.
    EXPECT_EQ(GetSysConfig().IniFile().ReadInteger("Setting", "ViewType", -9), c.stored);
  }
}

// With a chart view current, the width is that of the view's chart area. With a list current there
// is no such area and half the window's width is used, for example 600 for a window 1200 wide.
TEST_F(MainWindowViewsTest, ChartAreaWidthFollowsTheCurrentView) {
  frm_->SetViewMode(kModeKline);
  auto* kline = dynamic_cast<TStockView_GP_BM*>(frm_->CurrentView());
  ASSERT_NE(kline, nullptr);
  ASSERT_NE(kline->ChartArea(), nullptr);
  EXPECT_EQ(frm_->ChartAreaWidth(), kline->ChartArea()->GetWidth());
  frm_->SetViewMode(kModeList);
  EXPECT_EQ(frm_->ChartAreaWidth(), frm_->Width() / 2);
}

// Pixels of `part` (rendered alone) that differ from the window's picture at
// the part's place.
int DifferingPixels(const TBitmap& window, TControl& part, const TWinControl& frm) {
  // Zero means that the window shows the part whole, with nothing drawn over it and nothing left
  // stale. The window picture must be a rendering of frm, because the part's origin is converted
  // to frm's coordinates. A part without any pixels also gives zero, so callers check its size
  // separately.
  TBitmap alone;
  RenderControl(part, alone);
  const TPoint at = part.ClientToParent({0, 0}, &frm);
  int differ = 0;
  for (int y = 0; y < alone.Height(); ++y) {
    for (int x = 0; x < alone.Width(); ++x) {
      if (alone.Pixel(x, y) != window.Pixel(at.x + x, at.y + y)) ++differ;
    }
  }
  return differ;
}

// Walks up the parent chain. A control counts as inside itself, and a null control gives false.
bool Inside(const TControl* c, const TControl* ancestor) {
  for (; c != nullptr; c = c->Parent()) {
    if (c == ancestor) return true;
  }
  return false;
}

TEST_F(MainWindowViewsTest, IndexStripAtTheBottomAndTabStripInsideTheChartViews) {
  RRealTimeRecord r;
  r.code = 490001;
  const std::string gbk = Utf8ToGbk("上证指数");
  // The name field has a fixed size, so the copy is cut to whichever is shorter. The four
  // characters take eight bytes in GBK.
  std::memcpy(r.name, gbk.data(), std::min(gbk.size(), sizeof(r.name)));
  r.prev_close = 3000000;
  // Prices are integers in thousandths: 3012340 must appear as "3012.34" in the strip's first
  // line, which is checked at the end.
  r.last = 3012340;
  r.amount = 345678900000;
  GetRealTimeData().Update(r, true);
  frm_->Show();

  TDpPanel* strip = frm_->IndexStrip();
  ASSERT_NE(strip, nullptr);
  TWinControl* display = strip->Strip().GetControl()->Parent();
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(display->Name(), "pnlDisplay");
  TTabSet_STK* tabs = frm_->StockTabs();
  ASSERT_NE(tabs, nullptr);

  // The rows alternate between views with and without the tab strip, so the one strip has to move
  // between parents, hide and come back. The last row repeats the first to prove the return. A tab
  // of -1 is never compared, because such rows leave the loop early.
  struct Case {
    int mode;
    TMainView view;
    bool tabs_shown;
    int tab;
  } cases[] = {
      {kModeKline, TMainView::kKlineStock, true, kStkTabKline},
      {kModeList, TMainView::kAnalysisList, false, -1},
      {kModeMinute, TMainView::kMinuteStock, true, kStkTabMinute},
      {kModeF10, TMainView::kF10, true, kStkTabProfile},
      {kModeDayData, TMainView::kDayData, false, -1},
      {kModeKline, TMainView::kKlineStock, true, kStkTabKline},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(ViewModeName(c.mode)));
    frm_->SetViewMode(c.mode);
    TBaseView* view = frm_->View(c.view);
    ASSERT_EQ(frm_->CurrentView(), view);
    TBitmap picture;
    RenderControl(*frm_, picture);
    // The index strip fills the bottom of the display area, the view the rest.
    const TWinControl& panel = strip->Strip().Panel();
    // Together with the view's check below, this leaves neither gap nor overlap: the strip ends at
    // the display's lower edge and the view ends where the strip begins.
    EXPECT_EQ(panel.Top() + panel.Height(), display->ClientHeight());
    EXPECT_EQ(panel.Width(), display->ClientWidth());
    EXPECT_EQ(view->DisplayPanel().Top() + view->DisplayPanel().Height(), panel.Top());
    EXPECT_EQ(DifferingPixels(picture, strip->Strip().Panel(), *frm_), 0);
    // The tab strip sits in the view, at its left below the period bar (the
    // page has none), and shows the mode's tab.
    EXPECT_EQ(tabs->Visible(), c.tabs_shown);
    if (!c.tabs_shown) continue;
    EXPECT_TRUE(Inside(tabs, &view->DisplayPanel()));
    EXPECT_EQ(tabs->TabIndex(), c.tab);
    // Measured from the view's display panel, so the expected y is the same wherever the view
    // stands in the window: 0 on the profile page, the period bar's height on the charts.
    const TPoint at = tabs->ClientToParent({0, 0}, &view->DisplayPanel());
    EXPECT_EQ(at.x, 0);
    EXPECT_EQ(at.y, c.mode == kModeF10 ? 0 : kPeriodBarHeight);
    EXPECT_EQ(tabs->Width(), kLeftStripWidth);
    EXPECT_GT(tabs->Height(), 200);
    EXPECT_EQ(DifferingPixels(picture, *tabs, *frm_), 0);
    if (c.mode == kModeKline) {
      ASSERT_TRUE(SaveControlToPng(*frm_, dir_.Sub("main-kline.png")));
    }
  }
  // The strip shows the quote in its first line; a double click shows the index.
  const std::vector<RDpTextPart> parts = strip->Line(0).Parts();
  ASSERT_EQ(parts.size(), 5u);
  EXPECT_EQ(parts[1].text, "3012.34");
  // Starts from the list so that the double click has to change both things checked below, the
  // current code and the view.
  frm_->SetViewMode(kModeList);
  const TPoint line = strip->Line(0).Image().ClientToScreen({5, 5});
  screen_.DoubleClick(line.x, line.y);
  EXPECT_EQ(frm_->CurrentCode(), "490001");
  EXPECT_EQ(frm_->CurrentView(), frm_->View(TMainView::kKlineIndex));
}

// The left strip follows the minute view's own switch: F2 in the window
// marks 成交明细, Escape 分时图 again (the views made by the window hear it).
TEST_F(MainWindowViewsTest, TheLeftStripMarksTheTradeDetailAfterF2) {
  frm_->Show();
  frm_->SetRealTimeState(1);
  frm_->SetViewMode(kModeMinute);
  frm_->ShowStockChart("600000");
  TTabSet_STK* tabs = frm_->StockTabs();
  ASSERT_NE(tabs, nullptr);
  auto* view = dynamic_cast<TStockView_FS*>(frm_->CurrentView());
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(frm_->Active());
  EXPECT_EQ(tabs->TabIndex(), kStkTabMinute);
  // F2 is written as kVkF1 + 1; the sum is an int, hence the cast back to the key's type. The
  // third step repeats the first, to show that the switch still works after Escape.
  struct Step {
    uint16_t key;
    int tab;
  } steps[] = {{static_cast<uint16_t>(kVkF1 + 1), kStkTabTrades}, {kVkEscape, kStkTabMinute},
               {static_cast<uint16_t>(kVkF1 + 1), kStkTabTrades}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.key);
    // The key goes in through the screen and not straight to the view, which is why the window was
    // shown and asserted active beforehand.
    screen_.PressKey(step.key);
    EXPECT_EQ(tabs->TabIndex(), step.tab);
    EXPECT_EQ(view->IsTradeList(), step.tab == kStkTabTrades);
  }
}

TEST_F(MainWindowViewsTest, IndexStripLinesFitTheirQuarterAtEachWindowWidth) {
  struct Index {
    int32_t code;
    const char* name;
    int32_t prev_close, last;
    // The amounts need 64 bits: 345678900000 is far beyond the range of int32_t.
    int64_t amount;
  } indexes[] = {{490001, "上证指数", 3000000, 2987650, 345678900000},
                 {399001, "深证成指", 10000000, 10123450, 456789000000},
                 {399005, "中小板指", 6500000, 6487650, 123456780000},
                 {399006, "创业板指", 2100000, 2112340, 234567890000}};
  for (const Index& x : indexes) {
    RRealTimeRecord r;
    r.code = x.code;
    const std::string gbk = Utf8ToGbk(x.name);
    std::memcpy(r.name, gbk.data(), std::min(gbk.size(), sizeof(r.name)));
    r.prev_close = x.prev_close;
    r.last = x.last;
    r.amount = x.amount;
    GetRealTimeData().Update(r, true);
  }
  frm_->Show();
  frm_->SetViewMode(kModeList);
  TDpPanel* strip = frm_->IndexStrip();
  ASSERT_NE(strip, nullptr);
  for (const int width : {890, 1024, 1280}) {
    SCOPED_TRACE(width);
    frm_->SetBounds(0, 0, width, 760);
    TBitmap picture;
    RenderControl(*frm_, picture);
    for (int i = 0; i < strip->LineCount(); ++i) {
      SCOPED_TRACE(i);
      const TStockGraph_ZSHQ& line = strip->Line(i);
      // Read after the window was rendered at the new width, so that the fit belongs to this width
      // and not to the one before.
      const RDpLineFit& fit = line.LastFit();
      // Every part shows whole, inside the line's quarter.
      EXPECT_EQ(fit.shown, 5u);
      EXPECT_LE(fit.right, line.Image().Width());
      EXPECT_GE(fit.font_size, kDpSmallestFontSize);
      // Strictly rising left edges show that the parts keep their order and that no two start at
      // the same place. The loop starts at 1 because each part is compared with the one before it.
      for (size_t k = 1; k < fit.shown; ++k) EXPECT_GT(fit.left[k], fit.left[k - 1]);
      // Nothing drawn in the line's last pixels: no text runs into the next line.
      const TBitmap& drawn = line.Image().Bitmap();
      // The topmost pixel of the last column serves as the background colour, and the last two
      // columns are compared with it. In a bitmap 200 wide these are columns 198 and 199.
      const int last = drawn.Width() - 1;
      int text_pixels = 0;
      for (int x = last - 1; x <= last; ++x) {
        for (int y = 0; y < drawn.Height(); ++y) text_pixels += drawn.Pixel(x, y) != drawn.Pixel(last, 0) ? 1 : 0;
      }
      EXPECT_EQ(text_pixels, 0);
    }
    // At the full width the first line must keep the normal font size; the narrower widths may go
    // down as far as kDpSmallestFontSize.
    if (width == 1280) {
      EXPECT_EQ(strip->Line(0).LastFit().font_size, kDpFontSize);
    }
  }
}

TEST_F(MainWindowViewsTest, TheMinuteDataBoxShowsWholeOnTheFirstCursorKey) {
  GetRealTimeData().SetDate(20240628);
  GetRealTimeData().SetTime(100000);
  const TTradeTime& clock_of = GetTradeTime(600000);
  // NextMinute advances t in place, so the thirty ticks fall on successive trading minutes from
  // the session's opening. Prices run from 10000 to 10029 and volumes from 100 to 3000, so no two
  // ticks are alike.
  int t = clock_of.SessionOpen(1);
  for (int i = 0; i < 30; ++i) {
    THqDataRecord tick;
    tick.code = 600000;
    tick.date = 20240628;
    tick.time = t;
    tick.price = 10000 + i;
    tick.volume = 100 * (i + 1);
    tick.amount = tick.volume * 10;
    (void)GetHqDataStore().Update(tick, 10000, false, false);
    clock_of.NextMinute(t);
  }
  frm_->Show();
  frm_->SetRealTimeState(1);
  frm_->SetViewMode(kModeMinute);
  frm_->ShowStockChart("600000");
  auto* view = dynamic_cast<TStockView_FS*>(frm_->CurrentView());
  ASSERT_NE(view, nullptr);
  TMinuteDataStockGraph& box = view->DataBox();
  ASSERT_FALSE(box.GetVisible());
  // The window as the user sees it: only what was damaged is repainted.
  screen_.UpdateAll();
  frm_->UpdateSurface();
  // The first press has to bring the box up at its full size, the second to redraw it while it is
  // already visible. Both go through the ordinary update, so an area that was not marked for
  // repainting stays old on the surface.
  for (int press = 1; press <= 2; ++press) {
    SCOPED_TRACE(press);
    screen_.KeyDown(kVkLeft);
    screen_.UpdateAll();
    frm_->UpdateSurface();
    ASSERT_TRUE(box.GetVisible());
    const TWinControl& panel = box.BoxPanel();
    EXPECT_EQ(panel.Width(), TMinuteDataStockGraph::kBoxWidth);
    EXPECT_EQ(box.Image().Bitmap().Width(), panel.Width());
    EXPECT_EQ(box.Image().Bitmap().Height(), panel.Height());
    // The box on the window is the box's whole picture.
    TBitmap full;
    // A complete fresh rendering to compare with the window's surface, which was only updated
    // piecemeal. The comparison covers the box's rectangle alone.
    RenderControl(*frm_, full);
    const TPoint at = panel.ClientToParent({0, 0}, frm_.get());
    int differing = 0;
    for (int y = 0; y < panel.Height(); ++y) {
      for (int x = 0; x < panel.Width(); ++x) {
        differing += frm_->Surface().Pixel(at.x + x, at.y + y) != full.Pixel(at.x + x, at.y + y) ? 1 : 0;
      }
    }
    EXPECT_EQ(differing, 0);
  }
}

// Each row enlarges the table from one mode and shrinks it again by a double click. From a chart
// the window returns to that chart. From the list, ReturnMode still reports kModeList, but the
// window goes to the K-line chart.
TEST_F(MainWindowViewsTest, PriceTableEnlargesFromAChartAndShrinksBack) {
  frm_->Show();
  struct Case {
    int from;
    int back;
  } cases[] = {{kModeMinute, kModeMinute}, {kModeKline, kModeKline}, {kModeList, kModeKline}};
  for (const Case& c : cases) {
    frm_->SetViewMode(c.from);
    // The request goes through the shared services object, not through frm_, so this also covers
    // the window's connection to it.
    MainWindowServices()->EnlargePriceTable();
    EXPECT_EQ(frm_->ViewMode(), kModePriceTable) << c.from;
    auto* table = dynamic_cast<TStockView_FJTJ*>(frm_->View(TMainView::kPriceTable));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->ReturnMode(), c.from);
    EXPECT_EQ(frm_->CurrentView(), table);
    // A double click on the table is its shrink request.
    const TPoint at = table->DisplayPanel().ClientToScreen({20, 40});
    screen_.DoubleClick(at.x, at.y);
    EXPECT_EQ(frm_->ViewMode(), c.back) << c.from;
  }
}

}  // namespace
}  // namespace qa::app
