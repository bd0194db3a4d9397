// The list grids of the main window as the program builds and paints them:
// the synthetic market's stock list (the one the quote test server serves)
// in "StockCode.dat", the real start-up, views and menus. Checked on the
// window's own surface: status panel 0 after every list command, header
// captions and row cells in the program's colours, header-click sorting and
// its marks, the selected row's fill, the grid colours after 系统设置 OK and
// after a restart, the scroll bars, and a view switch that leaves nothing of
// the list behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/MainFrm.h"
#include "app/MainViews.h"
#include "app/Startup.h"
#include "app/SysSettingFrm.h"
#include "core/StockManager.h"
#include "core/IndicatorBlocks.h"
#include "chart/IndicatorParams.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/IniFile.h"
#include "platform/Loop.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Event.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Menus.h"
#include "platform/gfx/RecordingCanvas.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/TreeView.h"
#include "quote/DataManager.h"
#include "quote/GlobalAccessors.h"
#include "quote/QuoteStores.h"
#include "quote/ServerInfoList.h"
#include "tests/support/SyntheticMarket.h"
#include "tests/support/TempDir.h"
#include "views/RealTimeGrid.h"
#include "views/StockGrid.h"
#include "views/StockGridView.h"

namespace qa::app {
namespace {

constexpr int kStocks = 40;

// The control called `name` under c (c itself included); null when none.
const TControl* Named(const TControl& c, const std::string& name) {
  if (c.Name() == name) return &c;
  if (const auto* w = dynamic_cast<const TWinControl*>(&c)) {
    for (int i = 0; i < w->ControlCount(); ++i) {
      if (const TControl* found = Named(*w->Controls(i), name)) return found;
    }
  }
  return nullptr;
}

class MainListGridsTest : public ::testing::Test {
 protected:
  MainListGridsTest() {
    dir_.Write("QaStock.ini", "[Server]\nAutoConnect=0\n");
    EXPECT_FALSE(market_.WriteStockCodeFile(dir_.path()).empty());
    Open();
  }
  ~MainListGridsTest() override {
    Close();
    // No box or window the test did not expect.
    for (const DialogScript::Entry& e : script_.Log()) {
      EXPECT_NE(e.answer, "UNSCRIPTED") << e.kind << " \"" << e.caption << "\" \"" << e.text << '"';
    }
  }

  // The program's start: the globals from the folder, the built-in views,
  // the main window shown (it shows the current list).
  void Open() {
    StartUp();
    RegisterBuiltInMainViews();
    frm_ = std::make_unique<TMainFrm>(&screen_, nullptr, &servers_);
    frm_->SetBounds(0, 0, 1200, 760);
    frm_->Show();
    loop_.PumpUntilIdle();
  }
  void Close() {
    frm_.reset();
    for (int i = 0; i < kMainViewCount; ++i) RegisterMainViewFactory(static_cast<TMainView>(i), nullptr);
    ShutDown();
    FreeDataManager();
    FreeQuoteStores();
    GetStockManager().ClearStocks();
    FreeGlobalConfigs();
  }

  void RunMenu(const std::string& path) {
    TMenuItem* item = frm_->Menu().Items().FindPath(path);
    ASSERT_NE(item, nullptr) << path;
    item->Click();
    loop_.PumpUntilIdle();
  }
  // Typed as the user types: each key, then Enter.
  void TypeCommand(const std::string& text) {
    for (char c : text) {
      (void)screen_.KeyDown(static_cast<uint16_t>(c));
      (void)screen_.KeyPress(static_cast<unsigned char>(c));
      (void)screen_.KeyUp(static_cast<uint16_t>(c));
      loop_.PumpUntilIdle();
    }
    (void)screen_.KeyDown(kVkReturn);
    (void)screen_.KeyPress(13);
    (void)screen_.KeyUp(kVkReturn);
    loop_.PumpUntilIdle();
  }

  TStockGridView* ListView() const { return dynamic_cast<TStockGridView*>(frm_->CurrentView()); }
  TStockGrid& Grid() const { return ListView()->Grid(); }
  // The window's surface as the user sees it (only damaged parts repainted).
  const TBitmap& Shown() {
    screen_.UpdateAll();
    frm_->UpdateSurface();
    return frm_->Surface();
  }
  // A cell's rectangle on the window's surface.
  TRect CellOnWindow(int col, int row) const {
    const TDrawGridEx& g = *Grid().GetGridControl();
    const TRect r = g.CellRect(col, row);
    const TPoint at = g.ClientToParent({0, 0}, frm_.get());
    return {r.left + at.x, r.top + at.y, r.right + at.x, r.bottom + at.y};
  }
  // Pixels of a colour inside a rectangle of the surface.
  int CountColor(const TRect& r, TColor color) {
    const TBitmap& shown = Shown();
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) n += shown.Pixel(x, y) == color;
    }
    return n;
  }
  // A point of a cell's background: inside its lines, below its text (the
  // text is centred in the 24-pixel row).
  TColor CellBackground(int col, int row) {
    const TRect r = CellOnWindow(col, row);
    return Shown().Pixel((r.left + r.right) / 2, r.bottom - 3);
  }
  void ClickCell(int col, int row) {
    const TDrawGridEx& g = *Grid().GetGridControl();
    const TRect r = g.CellRect(col, row);
    const TPoint p = g.ClientToScreen({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    (void)screen_.Click(p.x, p.y);
    loop_.PumpUntilIdle();
  }
  // The header caption the grid paints for a display column.
  std::string PaintedHeader(int col) const {
    RecordingCanvas canvas;
    Grid().DrawCell(canvas, col, 0, {0, 0, 100, 24}, kGdFixed);
    // The caption and its sort mark, each drawn in its own place.
    std::string text;
    for (const DrawCall& call : canvas.Calls()) {
      if (call.op == DrawCall::Op::kTextRect) text += call.text;
    }
    return text.empty() ? "<none>" : text;
  }

  test::TempDir dir_{true};
  test::SyntheticMarket market_{kStocks};
  FakeClock clock_{*conv::YmdToDate(20240628) + 10.0 / 24};
  ScopedClock scoped_{clock_};
  MessageLoop loop_;
  DialogScript script_;
  TScreen screen_{1280, 800};
  TServerInfoList servers_;
  std::unique_ptr<TMainFrm> frm_;
};

TEST_F(MainListGridsTest, EveryListCommandShowsItsLengthOnPanelZero) {
  // Start-up shows the (empty) my-stock list.
  EXPECT_EQ(frm_->StatusPanelText(0), "总共0只股票");
  struct Case {
    const char* path;
    int want;  // -1: whatever the board holds, as long as the grid shows it
  } cases[] = {
      {"股票类别/全部股票", kStocks},
      {"股票类别/A股/上海A股", -1},
      {"股票类别/自选股", 0},
      {"股票类别/A股/沪深A股", -1},
      {"股票类别/全部股票", kStocks},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    RunMenu(c.path);
    ASSERT_NE(ListView(), nullptr);
    const int rows = Grid().GetDataRowCount();
    if (c.want >= 0) {
      EXPECT_EQ(rows, c.want);
    }
    EXPECT_EQ(frm_->StatusPanelText(0), "总共" + std::to_string(rows) + "只股票");
  }
}

TEST_F(MainListGridsTest, ListsShowHeaderCodeNameAndDashesInTheirColours) {
  const RDataRecord_ZBCS& colours = GlobalIndicatorParams();
  ASSERT_NE(colours.GridTitleColor, colours.GridBackColor);
  ASSERT_NE(colours.GridContentColor, colours.GridBackColor);
  const TSampleStock& first = market_.Stocks().front();
  struct Case {
    int state;  // 0 analysis list, 1 real-time list
    std::vector<std::string> captions;  // the first ones
    int dash_col;  // a column without a value
  } cases[] = {
      {0, {"序号", "代码", "名称", "域评价"}, 3},  // the style "综合": every kind
      {1, RealTimeGridCaptions(), 9},  // 现手 never has a value
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    frm_->SetRealTimeState(c.state);
    // An empty list keeps its header.
    RunMenu("股票类别/自选股");
    ASSERT_NE(ListView(), nullptr);
    EXPECT_EQ(Grid().GetDataRowCount(), 0);
    EXPECT_GT(CountColor(CellOnWindow(1, 0), colours.GridTitleColor), 10) << "代码 painted";

    RunMenu("股票类别/全部股票");
    TStockGrid& grid = Grid();
    ASSERT_EQ(grid.GetDataRowCount(), kStocks);
    for (size_t i = 0; i < c.captions.size(); ++i) EXPECT_EQ(grid.GetCellText(0, static_cast<int>(i)), c.captions[i]);
    if (c.state == 1) {
      EXPECT_EQ(grid.GetColCount(), kRealTimeColumns);
    }
    // Row 1: the first stock of the list, its code and name; no quotes nor
    // day records, so "---" elsewhere.
    EXPECT_EQ(grid.GetRowCode(1), first.code_text);
    EXPECT_EQ(grid.GetCellText(1, 1).substr(0, first.code_text.size()), first.code_text);
    EXPECT_EQ(grid.GetCellText(1, 2), first.name);
    EXPECT_EQ(grid.GetCellText(1, c.dash_col), "---");
    // All of it painted on the window, captions in the title colour, cells
    // in the content colour.
    for (int col : {1, 2, c.dash_col}) {
      SCOPED_TRACE(col);
      EXPECT_GT(CountColor(CellOnWindow(col, 0), colours.GridTitleColor), 10);
      EXPECT_GT(CountColor(CellOnWindow(col, 1), colours.GridContentColor), 10);
    }
  }
}

TEST_F(MainListGridsTest, HeaderClickSortsAndMarksExceptInTheRanking) {
  RunMenu("股票类别/全部股票");
  TStockGrid& grid = Grid();
  std::vector<std::string> codes;
  for (const TSampleStock& s : market_.Stocks()) codes.push_back(s.code_text);
  std::sort(codes.begin(), codes.end());
  struct Step {
    int clicks;  // 1 a click, 2 a double-click
    const char* caption;
    bool ascending;
  } steps[] = {{1, "代码▲", true}, {1, "代码▼", false}, {2, "代码▲", true}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.caption);
    if (s.clicks == 1) {
      ClickCell(1, 0);
    } else {
      const TDrawGridEx& g = *grid.GetGridControl();
      const TRect r = g.CellRect(1, 0);
      const TPoint p = g.ClientToScreen({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
      (void)screen_.DoubleClick(p.x, p.y);
      loop_.PumpUntilIdle();
    }
    EXPECT_EQ(grid.SortColumn(), 1);
    EXPECT_EQ(PaintedHeader(1), s.caption);
    EXPECT_EQ(grid.GetRowCode(1), s.ascending ? codes.front() : codes.back());
    EXPECT_EQ(grid.GetRowCode(kStocks), s.ascending ? codes.back() : codes.front());
  }
  // The list follows the grid's order (the next list command shows it).
  EXPECT_EQ(frm_->GetListCodes(), codes);

  // The six-list ranking's header does not sort.
  TypeCommand("60");
  ASSERT_EQ(frm_->ViewMode(), kMode6XRanking);
  ASSERT_NE(ListView(), nullptr);
  ASSERT_GT(Grid().GetColCount(), 5);
  ClickCell(5, 0);
  EXPECT_EQ(Grid().SortColumn(), -1);
  EXPECT_EQ(PaintedHeader(5), "最低价");
}

TEST_F(MainListGridsTest, SelectedRowIsFilledWhileTheGridHasTheFocus) {
  RunMenu("股票类别/全部股票");
  const RDataRecord_ZBCS& colours = GlobalIndicatorParams();
  ASSERT_NE(colours.GridSelectBackColor, colours.GridBackColor);
  ASSERT_TRUE(Grid().Focused());
  ClickCell(4, 3);
  EXPECT_EQ(Grid().GetCurrentRow(), 3);
  for (int col : {1, 4, 8}) {
    SCOPED_TRACE(col);
    EXPECT_EQ(CellBackground(col, 3), colours.GridSelectBackColor);
    EXPECT_EQ(CellBackground(col, 2), colours.GridBackColor);
  }
}

TEST_F(MainListGridsTest, GridColoursFollowTheSettingsOkAndARestart) {
  constexpr TColor kBack = 0x203040;
  constexpr TColor kSelect = 0x604020;
  // As the user goes: the page's node in the tree, each colour panel (its
  // colour dialog answered with the colour), then 确定.
  auto click = [&](const TControl& c, const TRect& r) {
    const TPoint at = c.ClientToScreen({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    ASSERT_TRUE(screen_.Click(at.x, at.y));
    loop_.PumpUntilIdle();
  };
  auto click_control = [&](const TControl* c) {
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->Visible());
    click(*c, TRect{0, 0, c->Width(), c->Height()});
  };
  script_.AnswerForm([&](TCustomForm& form) {
    auto* dialog = dynamic_cast<TSysSettingFrm*>(&form);
    ASSERT_NE(dialog, nullptr);
    TTreeNode* node = nullptr;
    for (TTreeNode* n = dialog->Tree().Items().GetFirstNode(); n != nullptr; n = n->GetNext()) {
      if (n->Text() == "表格颜色设置") node = n;
    }
    ASSERT_NE(node, nullptr);
    click(dialog->Tree(), node->DisplayRect(true));
    script_.AnswerColor(kBack);
    click_control(dialog->ColorPanel("pnlGridBackColor"));
    script_.AnswerColor(kSelect);
    click_control(dialog->ColorPanel("pnlGridSelectBackColor"));
    EXPECT_EQ(script_.Pending(), 0u) << "a colour dialog did not open";
    click_control(Named(*dialog, "btnOk"));
  });
  RunMenu("股票类别/全部股票");
  RunMenu("系统(H)/系统设置");
  EXPECT_EQ(script_.Pending(), 0u);
  // The list shown and a list shown later, each at a cell the rows fill.
  EXPECT_EQ(CellBackground(5, 2), kBack);
  EXPECT_EQ(CellBackground(5, 1), kSelect);  // the selected first row
  frm_->SetRealTimeState(1);
  RunMenu("股票类别/全部股票");
  EXPECT_EQ(CellBackground(5, 2), kBack);
  EXPECT_EQ(CellBackground(0, 2), kBack);

  // A restart: the grids take the stored block when they are made.
  Close();
  {
    TIniFile ini(dir_.Sub("QaStock.ini"));
    EXPECT_EQ(static_cast<TColor>(ini.ReadInteger("Color", "GridBackColor", -1)), kBack);
  }
  Open();
  RunMenu("股票类别/全部股票");
  EXPECT_EQ(CellBackground(5, 2), kBack);
  TypeCommand("60");
  ASSERT_NE(ListView(), nullptr);
  EXPECT_GT(CountColor(CellOnWindow(5, 0), kBack), 100);
}

TEST_F(MainListGridsTest, HorizontalBarOnlyOnAGridWiderThanItsView) {
  // The chart views have no grid bar of their own, and no hidden list's bar
  // shows through them.
  frm_->ShowStockChart(market_.Stocks().front().code_text);
  for (TMainView slot : {TMainView::kAnalysisList, TMainView::kRealTimeList, TMainView::kRanking6X,
                         TMainView::kDayData}) {
    auto* view = dynamic_cast<TStockGridView*>(frm_->View(slot));
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->Grid().GetGridControl()->Showing()) << MainViewName(slot);
  }

  // The real-time list is wider than the window: its bar scrolls it.
  frm_->SetRealTimeState(1);
  RunMenu("股票类别/全部股票");
  TDrawGridEx& wide = *Grid().GetGridControl();
  const TRect bar = wide.HorzScrollBarRect();
  ASSERT_FALSE(bar.IsEmpty());
  const int left = wide.LeftCol();
  const TRect first = CellOnWindow(left, 0);
  std::vector<TColor> before;
  for (int x = first.left; x < first.right; ++x) before.push_back(Shown().Pixel(x, (first.top + first.bottom) / 2));
  const TPoint arrow = wide.ClientToScreen({bar.right - 5, (bar.top + bar.bottom) / 2});
  (void)screen_.Click(arrow.x, arrow.y);
  loop_.PumpUntilIdle();
  EXPECT_EQ(wide.LeftCol(), left + 1);
  // The next column moved into the first scrolled place, and the window
  // shows it there.
  EXPECT_EQ(CellOnWindow(left + 1, 0).left, first.left);
  std::vector<TColor> after;
  for (int x = first.left; x < first.right; ++x) after.push_back(Shown().Pixel(x, (first.top + first.bottom) / 2));
  EXPECT_NE(after, before);

  // The day data of one stock fits: no bar.
  frm_->SetViewMode(kModeDayData);
  ASSERT_NE(ListView(), nullptr);
  EXPECT_TRUE(Grid().GetGridControl()->HorzScrollBarRect().IsEmpty());
}

TEST_F(MainListGridsTest, ViewSwitchRepaintsAllItCovers) {
  RunMenu("股票类别/全部股票");
  (void)Shown();
  TypeCommand("81");
  ASSERT_EQ(frm_->ViewMode(), kMode8XRanking);
  // What the window shows equals a full paint of it: nothing of the list
  // stays under the ranking's transparent titles.
  const TBitmap& shown = Shown();
  TBitmap full;
  RenderControl(*frm_, full);
  const TStockGraphPanel& area = frm_->CurrentView()->DisplayPanel();
  const TPoint at = area.ClientToParent({0, 0}, frm_.get());
  int differ = 0;
  for (int y = 0; y < area.Height(); ++y) {
    for (int x = 0; x < area.Width(); ++x) differ += shown.Pixel(at.x + x, at.y + y) != full.Pixel(at.x + x, at.y + y);
  }
  EXPECT_EQ(differ, 0);
}

}  // namespace
}  // namespace qa::app
