/*
 * Runs a stock chart view made of stacked panes that share the layout object of chart 0, so
 * zooming, paging and cursor tests go through chart 0 and the other panes follow. TBaseImageView
 * keeps the panes, splitters, period, marks, mouse and keys; TImageDisplayBaseView loads a stock's
 * bars and asks for missing data; TImageDisplayZsView limits itself to index codes. A code passes
 * from SetStockCode to Load to ShowStock, which lends the bars to the charts. Requests run through
 * a scheduler into RunMode, and arriving data comes back as a delayed Reload. AfterConstruction
 * creates the charts, so it must run before any chart is used.
 */
#include "views/ImageView.h"

#include <algorithm>
#include <exception>
#include <set>
#include <string_view>

#include "chart/ChartItems.h"
#include "chart/ChartPaneData.h"
#include "chart/IndicatorParams.h"
#include "chart/SearchServices.h"
#include "chart/StockCalculate.h"
#include "chart/StockImage.h"
#include "chart/StockImageProperty.h"
#include "core/Log.h"
#include "core/Observer.h"
#include "core/Period.h"
#include "core/RecordList.h"
#include "core/SignalList.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "core/settings/ColorSections.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/ViewSections.h"
#include "platform/Conventions.h"
#include "platform/IniFile.h"
#include "platform/gfx/Menus.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/StdControls.h"
#include "quote/ChartRequests.h"
#include "quote/GlobalAccessors.h"
#include "quote/HistoryProtocols.h"
#include "quote/ListHelpers.h"
#include "quote/ListProtocols.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "quote/StockProtocols.h"
#include "quote/StockServiceThread.h"
#include "quote/outside/ChartRequestSink.h"
#include "quote/outside/OtherMarket.h"
#include "quote/DataProcessing.h"
#include "quote/MessageManage.h"
#include "views/HighLowGraph.h"
#include "views/KlinePanelSchedule.h"
#include "views/MinuteGraphs.h"
#include "views/NavBar.h"
#include "views/Overview.h"
#include "views/StockGraph.h"
#include "views/TabSetZb.h"
#include "core/HookCensus.h"

namespace qa {

// ---- period steps ------------------------------------------------------------------------------

TPeriodStep StepPeriod(uint8_t period, int32_t custom_days, bool up) {
  // The caller applies the step; a step returned untouched means there is nowhere to go. Within
  // the custom period the day count moves by one. Going down from 2 days wants 1: when the clamp
  // holds the count at 2, nothing has changed and the step leaves for the day period. At the upper
  // limit the clamp also holds, but no other period is chosen.
  TPeriodStep step;
  if (period == kPeriodCustom) {
    const int32_t wanted = custom_days + (up ? 1 : -1);
    const int32_t days = ClampCustomDays(wanted);
    if (days != custom_days) {
      step.kind = TPeriodStep::kCustom;
      step.days = days;
    } else if (!up && wanted < 2) {
      step.kind = TPeriodStep::kPeriod;
      step.period = kPeriodDay;
    }
    return step;
  }
  // Ordinary periods move one place in the display order. A period outside that order, or a step
  // past either end, gives no step.
  const int32_t at = PeriodOrderIndex(period);
  if (at < 0) return step;
  const int32_t to = at + (up ? 1 : -1);
  constexpr int32_t kCount = static_cast<int32_t>(std::size(kPeriodDisplayOrder));
  if (to < 0 || to >= kCount) return step;
  const uint8_t next = kPeriodDisplayOrder[to];
  // An upward step that would land on the week or the custom entry goes to the custom period at 2
  // days, from where further upward steps raise the count. A downward step takes its neighbour as
  // it is, so the week can be reached from above.
  if (up && (next == kPeriodWeek || next == kPeriodCustom)) {
    step.kind = TPeriodStep::kCustom;
    step.days = 2;
  } else {
    step.kind = TPeriodStep::kPeriod;
    step.period = next;
  }
  return step;
}

// ---- hooks -------------------------------------------------------------------------------------

namespace {

// The quote overview among a column's graphs, or null.
TStockGraph_HQYQ* ImageViewOverviewIn(TCompositeStockGraph* graph) {
  // Searches depth first and returns the first overview met. A child that is no composite casts to
  // null, which ends the recursion here, so leaves need no test of their own.
  if (graph == nullptr) return nullptr;
  for (TBaseStockGraph* child : graph->Children()) {
    if (auto* overview = dynamic_cast<TStockGraph_HQYQ*>(child)) return overview;
    if (TStockGraph_HQYQ* found = ImageViewOverviewIn(dynamic_cast<TCompositeStockGraph*>(child))) return found;
  }
  return nullptr;
}

// A static inside a function is built on its first call, so the slot is usable even by code that
// runs while other files' globals are still being set up.
OpenHistoryDayFn& HistoryHook() {
  static OpenHistoryDayFn hook;
  return hook;
}

// The window is borrowed. Its owner has to set the hook back to null before destroying it, because
// the chart's cursor report calls through this pointer.
IBarDetailWindow*& BarDetailHook() {
  static IBarDetailWindow* window = nullptr;
  return window;
}

ImageSideColumnFactory& SideColumnHook() {
  static ImageSideColumnFactory factory;
  return factory;
}

constexpr uint8_t kPaneTypeLimit = 31;  // "/" and "*" cycle through 0..30
// Besides chart 0, only a pane of this type may open the history minutes.
constexpr uint8_t kHistoryPaneType = 92;

}  // namespace

void SetOpenHistoryDay(OpenHistoryDayFn open) { HistoryHook() = std::move(open); }
const OpenHistoryDayFn& OpenHistoryDay() { return HistoryHook(); }
void SetBarDetailWindow(IBarDetailWindow* window) { BarDetailHook() = window; }
IBarDetailWindow* BarDetailWindow() { return BarDetailHook(); }
void SetImageSideColumnFactory(ImageSideColumnFactory factory) { SideColumnHook() = std::move(factory); }

// ---- TBaseImageView -----------------------------------------------------------------------------

TBaseImageView::TBaseImageView(TWinControl* owner, int panes)
    : TStockView_GP_BM(owner),
      initial_panes_(panes),
      repair_marks_(std::make_unique<TDataList_GJXF>()),
      simulation_(std::make_unique<TDataList_MNSJ>()) {}

TBaseImageView::~TBaseImageView() {
  // Charts 1..4 borrow chart 0's layout object: they go first.
  if (ChartArea() == nullptr) return;
  // The handler captures this view and ends in Relayout, which tests only chart 0 for null. It is
  // detached before the slots are emptied, so a resize during the teardown cannot reach a missing
  // chart.
  ChartArea()->SetOnResize(nullptr);
  TWinControl* area = ChartArea()->GetControl();
  // Counts down so that chart 0 is destroyed last. Each removed chart dies at the end of its own
  // round, when the local owner goes out of scope.
  for (int i = kMaxImagePanes - 1; i >= 0; --i) {
    if (charts_[static_cast<size_t>(i)] == nullptr) continue;
    std::unique_ptr<TControl> chart = area->RemoveControl(charts_[static_cast<size_t>(i)]);
    charts_[static_cast<size_t>(i)] = nullptr;
  }
}

void TBaseImageView::AfterConstruction() {
  TStockView_GP_BM::AfterConstruction();
  TWinControl* area = ChartArea()->GetControl();

  auto tabs = std::make_unique<TTabSet_ZB>();
  tabs->SetAlign(TAlign::kBottom);
  tabs->SetHeight(kIndicatorStripHeight);
  // The area takes ownership of the inserted control; the member is only a borrowed pointer, as
  // are the chart and splitter pointers below.
  tabs_ = static_cast<TTabSet_ZB*>(area->InsertControl(std::move(tabs)));
  tabs_->LoadTabs();
  tabs_->SetVisible(!HideNavigation());

  // Every pane is created now and stays until the destructor. A change of the pane count only
  // shows or hides panes, so chart pointers held by handlers and by active_ remain valid.
  for (int i = 0; i < kMaxImagePanes; ++i) {
    auto chart = std::make_unique<TStockImage>(Owner());
    chart->SetVisible(false);
    chart->SetTag(i);
    chart->IntervalSelection().Enabled = true;
    TStockImage* c = static_cast<TStockImage*>(area->InsertControl(std::move(chart)));
    // The slot is filled before the events are bound, because TImageDisplayBaseView's binding
    // compares the chart with chart 0.
    charts_[static_cast<size_t>(i)] = c;
    BindImageEvents(*c);

    auto splitter = std::make_unique<TSplitter>();
    splitter->SetVisible(false);
    splitter->SetHeight(kImageSplitterHeight);
    splitter->SetTag(i);
    splitter->SetOnMoved([this](TControl&) { SplitterMoved(); });
    splitters_[static_cast<size_t>(i)] = static_cast<TSplitter*>(area->InsertControl(std::move(splitter)));
  }
  // Needs the finished loop, since chart 0 lends its layout object to the others. From here a zoom
  // or scroll of chart 0 changes the bar range of the whole stack.
  for (int i = 1; i < kMaxImagePanes; ++i) charts_[static_cast<size_t>(i)]->SetLayout(&charts_[0]->LayoutObject());

  if (auto* bar = dynamic_cast<TNavBarStockGraph*>(PeriodBar())) {
    bar->SetCaptionLeft(kPeriodBarCaptionLeft);
    bar->SetPeriod(period_);
  }
  // The left strip holds the main window's view tabs; until they come it
  // shows the chart background.
  LeftStrip()->Panel().SetEraseBackground(true);
  // The count is settled before LoadSettings, which looks up the stored layout by it. A requested
  // count of 0 becomes 1.
  pane_count_ = std::clamp(initial_panes_, 1, kMaxImagePanes);
  active_ = charts_[0];
  LoadSettings();
  ChartArea()->SetOnResize([this](TCompositeStockGraph&) { Relayout(); });
  Relayout();
}

// The tab strip costs height only while it is visible. With a client height of 400 and a strip of
// 20 the panes get 380; with a client height of 10 they get 0 instead of a negative value.
int TBaseImageView::PaneAreaHeight() const {
  TWinControl* area = ChartArea()->GetControl();
  int h = area->ClientHeight();
  if (tabs_ != nullptr && tabs_->Visible()) h -= tabs_->Height();
  return std::max(h, 0);
}

void TBaseImageView::Relayout() {
  // The flag stops a nested call, which could start when moving the controls raises the resize
  // event again. It is cleared before the final Refresh.
  if (charts_[0] == nullptr || pane_count_ <= 0 || relaying_) return;
  relaying_ = true;
  const int n = pane_count_;
  // Starts from a neutral state: everything is hidden, unaligned and without axis or labels, so
  // nothing is left over from the previous pane count. Only the top pane then gets the period and
  // day labels, and only the bottom one the date axis.
  for (int i = 0; i < kMaxImagePanes; ++i) {
    TStockImage& c = *charts_[static_cast<size_t>(i)];
    c.SetVisible(false);
    c.SetAlign(TAlign::kNone);
    c.SetShowDateAxis(false);
    c.SetShowPeriodLabel(false);
    c.SetDisplayMessageSign(false);
    c.DaysLabel().SetEnabled(false);
    c.ValueLabel().HideLabel();
    splitters_[static_cast<size_t>(i)]->SetVisible(false);
    splitters_[static_cast<size_t>(i)]->SetAlign(TAlign::kNone);
  }
  charts_[0]->SetShowPeriodLabel(true);
  charts_[0]->SetDisplayMessageSign(true);
  charts_[0]->DaysLabel().SetEnabled(true);
  charts_[static_cast<size_t>(n - 1)]->SetShowDateAxis(true);

  const int height = PaneAreaHeight();
  const int width = ChartArea()->GetControl()->ClientWidth();
  // The fitted positions go into a local list and positions_ stays as it was, so a window made
  // small for a while does not spoil the stored layout. Only n - 1 positions are passed, as the
  // bottom pane has no splitter.
  const std::vector<int> p = PanePositions(n, height, std::span<const int>(positions_.data(), n - 1));
  int top = 0;
  // Suppose three panes in a height of 400, positions 200 and 300, and a splitter 4 high. Chart 0
  // takes 0 to 200, chart 1 starts at 204 with a height of 96, and the last chart starts at 304
  // and takes the remaining 96. The lower bound of 0 covers positions closer together than a
  // splitter.
  for (int i = 0; i + 1 < n; ++i) {
    TStockImage& c = *charts_[static_cast<size_t>(i)];
    TSplitter& s = *splitters_[static_cast<size_t>(i)];
    c.SetBounds(0, top, width, std::max(p[static_cast<size_t>(i)] - top, 0));
    c.SetAlign(TAlign::kTop);
    c.SetVisible(true);
    s.SetBounds(0, p[static_cast<size_t>(i)], width, kImageSplitterHeight);
    s.SetAlign(TAlign::kTop);
    s.SetVisible(true);
    top = p[static_cast<size_t>(i)] + kImageSplitterHeight;
  }
  TStockImage& last = *charts_[static_cast<size_t>(n - 1)];
  last.SetBounds(0, top, width, std::max(height - top, 0));
  last.SetAlign(TAlign::kClient);
  last.SetVisible(true);
  // Lets a derived view give bars to panes that have just appeared, before the Refresh below draws
  // them.
  ChartsShown();
  relaying_ = false;
  Refresh();
}

// Reads back the tops of all visible splitters, not just the dragged one. The positions last
// fitted to the window therefore become the stored ones. Saving comes before Relayout, which only
// reads them.
void TBaseImageView::SplitterMoved() {
  for (int i = 0; i + 1 < pane_count_; ++i) {
    positions_[static_cast<size_t>(i)] = splitters_[static_cast<size_t>(i)]->Top();
  }
  SaveSettings();
  Relayout();
}

void TBaseImageView::Refresh() {
  TStockView_GP_BM::Refresh();
  if (!IsVisible()) return;
  for (int i = 0; i < pane_count_; ++i) {
    charts_[static_cast<size_t>(i)]->Redraw();
    if (i + 1 < pane_count_) splitters_[static_cast<size_t>(i)]->Invalidate();
  }
}

void TBaseImageView::ApplyStyle() {
  TStockView_GP_BM::ApplyStyle();
  const RDataRecord_ZBCS& zbcs = GlobalIndicatorParams();
  // Hidden panes are styled too, so raising the pane count later needs no restyling. The charts
  // and tabs are used without a null test, hence only after AfterConstruction.
  for (int i = 0; i < kMaxImagePanes; ++i) {
    charts_[static_cast<size_t>(i)]->SetIndicatorParams(zbcs);
    charts_[static_cast<size_t>(i)]->SetSignalParams(GlobalSignalParams());
    splitters_[static_cast<size_t>(i)]->SetColor(zbcs.ImageBackColor);
  }
  tabs_->LoadTabs();
}

// Falls back to 0 when active_ matches no chart, so the result can always be used as an index.
int TBaseImageView::ActiveIndex() const {
  for (int i = 0; i < kMaxImagePanes; ++i) {
    if (charts_[static_cast<size_t>(i)] == active_) return i;
  }
  return 0;
}

// Only moves the pointer: the tabs, the side panel and the saved layout are left alone. An index
// out of range is ignored.
void TBaseImageView::SetActiveChart(int i) {
  if (i < 0 || i >= kMaxImagePanes) return;
  active_ = charts_[static_cast<size_t>(i)];
}

// The active chart comes first if it shows candles, then the first visible candle pane. With no
// candle pane on screen the active chart serves after all, so callers always get a chart.
TStockImage& TBaseImageView::ReferenceChart() const {
  if (active_->IsCandlePane()) return *active_;
  for (int i = 0; i < pane_count_; ++i) {
    if (charts_[static_cast<size_t>(i)]->IsCandlePane()) return *charts_[static_cast<size_t>(i)];
  }
  return *active_;
}

// ---- operations ----

void TBaseImageView::AddRepairMark(TPoint screen, uint8_t direction) {
  // Chart 0 turns the screen position into a bar index whichever pane was clicked; this works
  // because the panes share one layout and one left edge. A negative index means no bar lies there
  // and nothing is marked.
  TStockImage& lead = *charts_[0];
  const int index = lead.BarIndexAtX(lead.ScreenToClient(screen).x);
  if (index < 0) return;
  const RDataRecords_GJXF mark{index, direction};
  repair_marks_->UpdateArray(std::span(&mark, 1));
  for (TStockImage* c : charts_) c->SetRepairMarks(repair_marks_.get());
}

void TBaseImageView::RemoveRepairMark(TPoint screen) {
  TStockImage& lead = *charts_[0];
  const int index = lead.BarIndexAtX(lead.ScreenToClient(screen).x);
  // When no mark is stored under this bar index, the charts are not told, which spares a needless
  // update.
  if (index < 0 || !repair_marks_->DeleteKey(index)) return;
  for (TStockImage* c : charts_) c->SetRepairMarks(repair_marks_.get());
}

// Leaves the charts uninformed. It suits a change of stock, where new bars are handed to them
// right afterwards.
void TBaseImageView::ClearRepairMarksQuietly() { repair_marks_->Clear(); }

void TBaseImageView::RemoveAllRepairMarks() {
  if (repair_marks_->Count() == 0) return;
  repair_marks_->Clear();
  for (TStockImage* c : charts_) c->SetRepairMarks(repair_marks_.get());
}

void TBaseImageView::SetSimulation(std::span<const RDataRecords_MNSJ> records) {
  simulation_->LoadFromArray(records);
  for (TStockImage* c : charts_) c->SetSimulation(simulation_.get());
}

void TBaseImageView::ClearSimulation() {
  if (simulation_->Count() == 0) return;
  simulation_->Clear();
  for (TStockImage* c : charts_) c->SetSimulation(simulation_.get());
}

bool TBaseImageView::HasSimulation() const { return simulation_->Count() > 0; }

// Changes the period of the charts but loads no bars; the caller has to reload, as PeriodStepKey
// does through ReloadAfterPeriodStep.
void TBaseImageView::SetPeriod(uint8_t period) {
  if (auto* bar = dynamic_cast<TNavBarStockGraph*>(PeriodBar())) bar->SetPeriod(period);
  // Marks are stored by bar index. Index 40 of the day bars is a different moment from index 40 of
  // another period, so the marks lose their meaning when the period changes.
  if (period != period_) repair_marks_->Clear();  // emptied, not passed on
  period_ = period;
  for (TStockImage* c : charts_) c->SetPeriod(period);
}

// Takes the day count as given, without clamping; StepPeriod has already clamped the one it
// passes. The marks are dropped even for an unchanged count.
void TBaseImageView::SetCustomPeriod(int32_t days) {
  if (auto* bar = dynamic_cast<TNavBarStockGraph*>(PeriodBar())) bar->SetCustomDays(days);
  period_ = kPeriodCustom;
  custom_days_ = days;
  repair_marks_->Clear();
  for (TStockImage* c : charts_) c->SetCustomDays(days);
}

void TBaseImageView::SetPaneCount(int n) {
  if (n < 1 || n > kMaxImagePanes) return;
  // The order matters: LoadSettings reads the layout stored for the new count, the lower panes
  // then copy chart 0's settings, an active chart that is now hidden gives way to chart 0, and
  // Relayout shows the result. Activating chart 0 at the end brings the side panel in line with
  // it.
  if (n != pane_count_) {
    pane_count_ = n;
    LoadSettings();
    for (int i = 1; i < n; ++i) charts_[static_cast<size_t>(i)]->AssignSettings(*charts_[0]);
    if (ActiveIndex() >= n) active_ = charts_[0];
    Relayout();
    ImageActivated(*charts_[0]);
  }
  // Runs even when the count stays the same. ApplyPaneZoom therefore writes its zoom memory after
  // calling this method, not before.
  ResetZoomMemory();
}

// Accepts hidden panes as well, since they exist all the time. Unlike SetImageType it does not
// save the layout.
void TBaseImageView::SetChartType(int index, uint8_t type) {
  if (index < 0 || index >= kMaxImagePanes) return;
  TStockImage& c = *charts_[static_cast<size_t>(index)];
  if (c.PaneType() != type) c.SetPaneType(type);
  // The indicator tabs follow the active chart (a pane chosen from a menu).
  if (&c == active_) tabs_->SelectType(c.PaneType());
}

int TBaseImageView::GetIndicatorType() const { return active_->PaneType(); }

void TBaseImageView::SetBarCount(int32_t n) {
  bar_count_ = n;
  // Chart 0 owns the layout, so setting the count there is enough; the other panes only have to
  // repaint with the new range.
  charts_[0]->SetVisibleCount(n);
  for (int i = 1; i < pane_count_; ++i) charts_[static_cast<size_t>(i)]->RedrawIfVisible();
  for (int i = 0; i + 1 < pane_count_; ++i) splitters_[static_cast<size_t>(i)]->Invalidate();
}

void TBaseImageView::SetAdjust(bool on) {
  for (TStockImage* c : charts_) c->SetAdjust(on);
}

void TBaseImageView::SetDrawTool(int tool) {
  // Clearing is a single command and not a lasting tool. The charts receive it, but the view
  // remembers 0, so the pointer goes back to normal and the next left press starts the cross
  // cursor again.
  draw_tool_ = tool == kToolClearAll ? 0 : tool;
  for (TStockImage* c : charts_) c->SetDrawTool(tool);
  if (TScreen* screen = TScreen::Current()) screen->SetCursor(draw_tool_ != 0 ? kCrCross : kCrDefault);
}

void TBaseImageView::ShowMoreBars() {
  // If no cursor was shown before the zoom, none may be left behind by it, so the earlier state is
  // noted first and restored at the end. ShowFewerBars keeps the same rule.
  const bool had_cursor = charts_[0]->HasCursor();
  charts_[0]->ZoomOut();
  for (int i = 1; i < pane_count_; ++i) charts_[static_cast<size_t>(i)]->RedrawIfVisible();
  if (!had_cursor) HideCursorOnAll();
}

void TBaseImageView::ShowFewerBars() {
  const bool had_cursor = charts_[0]->HasCursor();
  charts_[0]->ZoomIn();
  for (int i = 1; i < pane_count_; ++i) charts_[static_cast<size_t>(i)]->RedrawIfVisible();
  if (!had_cursor) HideCursorOnAll();
}

void TBaseImageView::PageBack() {
  charts_[0]->PageLeft();
  for (int i = 1; i < pane_count_; ++i) charts_[static_cast<size_t>(i)]->RedrawIfVisible();
}

void TBaseImageView::PageForward() {
  charts_[0]->PageRight();
  for (int i = 1; i < pane_count_; ++i) charts_[static_cast<size_t>(i)]->RedrawIfVisible();
}

void TBaseImageView::SetTitleClick(ChartEvent event) {
  // The icon is drawn (and takes clicks) only while it has somewhere to go.
  for (TStockImage* c : charts_) {
    c->ParamIcon().Enabled = static_cast<bool>(event);
    c->ParamIcon().SetOnClick(event);
  }
}

void TBaseImageView::SetIndicatorSwitch(ChartEvent event) {
  for (TStockImage* c : charts_) {
    c->SetOnSwitchClick(event);
  }
}

bool TBaseImageView::OpenHistoryMinutes(TStockImage* chart) {
  // Null stands for chart 0, the way the space key uses it. The result tells whether the window
  // was opened: ChartDblClick goes on to the pane zoom only on false. It needs a candle pane, the
  // day period, a cursor on chart 0 and an installed hook.
  TStockImage* c = chart != nullptr ? chart : charts_[0];
  if (c != charts_[0] && c->PaneType() != kHistoryPaneType) return false;
  if (!c->IsCandlePane() || period_ != kPeriodDay || !charts_[0]->HasCursor()) return false;
  const RDataRecord_STK_DAY* bar = c->BarAtX(c->CursorCenterX());
  if (bar == nullptr) return false;
  const OpenHistoryDayFn& open = OpenHistoryDay();
  if (!open) return false;
  const RDataRecord_STK_DAY copy = *bar;  // the bars may change while the window is open
  open(Owner(), ServiceThread(), copy);
  return true;
}

void TBaseImageView::SetImageType(uint8_t type) {
  active_->SetPaneType(type);
  // The indicator tabs mark the active chart's new type (a pane chosen
  // from a menu, not only a press on a chart).
  tabs_->SelectType(active_->PaneType());
  SaveSettings();
}

void TBaseImageView::BindImageEvents(TStockImage& chart) {
  TStockImage* c = &chart;
  // A click in one pane moves the cursor in every visible pane, the clicked one included, so they
  // keep pointing at the same bar.
  chart.SetOnCrossClick([this](TStockImage& source, int x, int y) {
    for (int i = 0; i < pane_count_; ++i) charts_[static_cast<size_t>(i)]->MoveCursorToX(source, x, y);
  });
  chart.SetOnMouseDown([this, c](TControl&, TMouseButton b, TShiftState s, int x, int y) {
    ChartMouseDown(*c, b, s, x, y);
  });
  chart.SetOnMouseUp([this, c](TControl&, TMouseButton b, TShiftState s, int x, int y) {
    ChartMouseUp(*c, b, s, x, y);
  });
  chart.SetOnDblClick([this, c](TControl&) { ChartDblClick(*c); });
}

// ---- mouse ----

void TBaseImageView::ChartMouseDown(TStockImage& chart, TMouseButton button, TShiftState shift, int, int) {
  // The second press of a double click is left to the double-click handler; otherwise it would
  // activate the pane a second time.
  if ((shift & kSsDouble) != 0) return;
  active_ = &chart;
  tabs_->SelectType(chart.PaneType());
  if (button == TMouseButton::kLeft && draw_tool_ == 0) {
    cross_mode_ = true;
    for (int i = 0; i < pane_count_; ++i) charts_[static_cast<size_t>(i)]->SetCrossMode(true);
    // Moving the pointer to the press point: the pointer is already there
    // for a real press, and backends without pointer warping cannot.
    ImageActivated(chart);
  }
}

void TBaseImageView::ChartMouseUp(TStockImage& chart, TMouseButton button, TShiftState, int x, int y) {
  // Only the right button acts on release. In cross mode, with the setting at 1 and no tool in
  // hand, it ends cross mode and offers the interval menu. With a tool in hand it just drops the
  // tool. In the remaining cases it opens the ordinary menu, unless an interval is selected.
  if (button != TMouseButton::kRight) return;
  HideCursorOnAll();
  HideHint();
  const bool cross_mode_setting = GetSysConfig().IniFile().ReadInteger("Setting", "DrawCrossMode", 0) == 1;
  if (cross_mode_ && cross_mode_setting && draw_tool_ == 0) {
    cross_mode_ = false;
    for (TStockImage* c : charts_) c->SetCrossMode(false);
    OpenIntervalMenu(chart, x, y);
  } else if (draw_tool_ != 0) {
    SetDrawTool(0);
    cross_mode_ = false;
    for (TStockImage* c : charts_) c->SetCrossMode(false);
  } else {
    const TPoint screen = chart.ClientToScreen({x, y});
    if (!interval_menu_) {
      Popup(screen.x, screen.y);
      return;
    }
    // A selection counts as held once its Code is filled in. One visible pane holding a selection
    // is enough to offer the interval menu in place of the ordinary one.
    bool held = false;
    for (int i = 0; i < pane_count_ && !held; ++i) {
      held = !charts_[static_cast<size_t>(i)]->IntervalSelection().Selection.Code.empty();
    }
    if (held) {
      OpenIntervalMenu(chart, x, y);
    } else {
      Popup(screen.x, screen.y);
    }
  }
}

void TBaseImageView::OpenIntervalMenu(TStockImage& chart, int x, int y) {
  if (interval_menu_ == nullptr) return;
  RDataRecord_KXQJTJ selection{};
  // Uses the first visible pane that yields a selection. Without one no menu opens; this matters
  // for the cross-mode path, which comes here without checking first.
  bool taken = false;
  for (int i = 0; i < pane_count_ && !taken; ++i) {
    taken = charts_[static_cast<size_t>(i)]->IntervalSelection().TakeSelection(selection);
  }
  if (!taken) return;
  if (const auto& get = SearchServices().GetFrmKXQJTJ) {
    if (TFrmKXQJTJ* frm = get()) frm->SetSelection(selection);
  }
  const TPoint screen = chart.ClientToScreen({x, y});
  interval_menu_->Popup(screen.x, screen.y);
}

void TBaseImageView::ChartDblClick(TStockImage& chart) {
  active_ = &chart;
  if (OpenHistoryMinutes(&chart)) return;
  // The chart's tag names its hint kind once a pane set it: find the index.
  int index = 0;
  while (index < kMaxImagePanes && charts_[static_cast<size_t>(index)] != &chart) ++index;
  if (index < kMaxImagePanes && on_pane_zoom_) on_pane_zoom_(*this, index);
}

void TBaseImageView::ApplyPaneZoom(TBaseImageView& clicked, int index, TBaseImageView* other) {
  // Toggles between a stack of three or more panes and a two-pane zoom. Take four panes and a
  // double click on pane 2: panes 0 and 2 become the two-pane layout, with index 2 and count 4
  // remembered. A double click on the lower of the two brings back four panes with pane 2 active.
  // The top pane never zooms, and other may be null.
  if (clicked.pane_count_ < 2 || index < 1) return;
  TConfigItem_FXST& fx = GetSysConfig().GetFXST();
  TBaseImageView* views[2] = {&clicked, other};
  if (clicked.pane_count_ >= 3) {
    if (index >= clicked.pane_count_) return;
    RDataRecords_FXTX layout;
    for (int i = 0; i < 2; ++i) {
      const TStockImage& c = *clicked.charts_[static_cast<size_t>(i)];
      layout.push_back({c.PaneType() & 0x7F, c.PaneClass(), clicked.positions_[static_cast<size_t>(i)]});
    }
    const TStockImage& zoomed = *clicked.charts_[static_cast<size_t>(index)];
    // The second entry keeps the splitter position of pane 1 and takes only the type and class of
    // the zoomed pane.
    layout[1].ImageType = zoomed.PaneType() & 0x7F;
    layout[1].ImageClass = zoomed.PaneClass();
    // Has to be stored first, because SetPaneCount reads the layout for the new count back from
    // the settings.
    fx.SavePaneLayout(2, layout);
    const int before = clicked.pane_count_;
    for (TBaseImageView* v : views) {
      if (v == nullptr) continue;
      v->SetPaneCount(2);
      v->SetActiveChart(1);
      // Set after SetPaneCount, which ends by resetting the zoom memory. Both views remember the
      // same pane, so either can undo the zoom.
      v->zoom_index_ = index;
      v->zoom_count_ = before;
    }
    return;
  }
  // Copied out now, since SetPaneCount in the loop below resets these members. A remembered count
  // of 2 or less means that no zoom is in force, and the double click does nothing.
  const int count = clicked.zoom_count_;
  const int at = clicked.zoom_index_;
  if (count <= 2 || count > kMaxImagePanes || at < 0 || at >= count) return;
  RDataRecords_FXTX layout = fx.LoadPaneLayout(count);
  if (static_cast<int>(layout.size()) < count) return;
  const TStockImage& shown = *clicked.charts_[1];
  // The pane may have been given another indicator while zoomed, so its present type and class go
  // back into its old place. The splitter position stays as stored.
  layout[static_cast<size_t>(at)].ImageType = shown.PaneType() & 0x7F;
  layout[static_cast<size_t>(at)].ImageClass = shown.PaneClass();
  fx.SavePaneLayout(count, layout);
  for (TBaseImageView* v : views) {
    if (v == nullptr) continue;
    v->SetPaneCount(count);
    v->SetActiveChart(at);
  }
}

// ---- keys ----

void TBaseImageView::HideCursorOnAll() {
  for (int i = 0; i < pane_count_; ++i) charts_[static_cast<size_t>(i)]->HideCursor(true);
  charts_[0]->ClearCursor();
}

void TBaseImageView::HideChartCursor() {
  HideCursorOnAll();
  HideHint();
}

// The column counts from the first bar on screen, not from the start of the data; the bar index is
// FirstIndex plus the column.
void TBaseImageView::MoveCursorOnAll(int column) {
  TStockImage& ref = ReferenceChart();
  for (int i = 0; i < pane_count_; ++i) charts_[static_cast<size_t>(i)]->MoveCursorToColumn(ref, column);
}

void TBaseImageView::CursorKey(uint16_t key, bool ctrl) {
  TStockImage& lead = *charts_[0];  // owns the shared layout
  cross_mode_ = true;
  for (int i = 0; i < pane_count_; ++i) charts_[static_cast<size_t>(i)]->SetCrossMode(true);
  const bool cursor = lead.HasCursor();
  const int column = lead.CursorColumn();
  auto redraw_others = [this] {
    for (int i = 1; i < pane_count_; ++i) charts_[static_cast<size_t>(i)]->RedrawIfVisible();
  };
  // Without a cursor, Left begins at the right edge like End, and Right begins at the left edge
  // like Home. Ctrl first scrolls to the end of the data; without it the cursor only goes to the
  // edge of the visible bars.
  if (key == kVkEnd || (key == kVkLeft && !cursor)) {
    const bool there = cursor && column >= lead.LastColumn() && lead.AtLastBar();
    if (!there && ctrl) {
      lead.ShowLastBars();
      redraw_others();
    }
    if (!there || !cursor) MoveCursorOnAll(lead.LastColumn());
    return;
  }
  if (key == kVkHome || (key == kVkRight && !cursor)) {
    const bool there = cursor && column <= lead.FirstColumn() && lead.AtFirstBar();
    if (!there && ctrl) {
      lead.ShowFirstBars();
      redraw_others();
    }
    if (!there || !cursor) MoveCursorOnAll(lead.FirstColumn());
    return;
  }
  const int step = (ctrl ? kCtrlCursorStep : 1) * lead.CursorStep();
  const TDayList* bars = lead.PaneBars();
  const int count = bars != nullptr ? static_cast<int>(bars->size()) : 0;
  if (count == 0) return;
  // Taken before any scrolling, because MoveLeft and MoveRight change FirstIndex. The target is
  // worked out from this index and turned back into a column with the new FirstIndex.
  const int index = lead.FirstIndex() + column;
  if (key == kVkLeft) {
    if (column <= lead.FirstColumn() && lead.AtFirstBar()) return;
    if (column <= lead.FirstColumn()) {
      lead.MoveLeft(step);
      redraw_others();
    }
    // Take FirstIndex 100, first column 0, cursor column 3 and a step of 5. The index is 103 and
    // the target 98, which would be column -2, so the cursor stops at column 0. Nothing scrolls
    // until the next press, which starts from the edge.
    const int target = std::max(index - step, 0);
    MoveCursorOnAll(std::max(target - lead.FirstIndex(), lead.FirstColumn()));
  } else if (key == kVkRight) {
    if (column >= lead.LastColumn() && lead.AtLastBar()) return;
    if (column >= lead.LastColumn()) {
      lead.MoveRight(step);
      redraw_others();
    }
    // The mirror of the left case: with 300 bars, index 298 and a step of 5, the target is 299,
    // the last bar.
    const int target = std::min(index + step, count - 1);
    MoveCursorOnAll(std::min(target - lead.FirstIndex(), lead.LastColumn()));
  }
}

void TBaseImageView::KeyDown(uint16_t key, TShiftState shift) {
  const bool ctrl = (shift & kSsCtrl) != 0;
  switch (key) {
    case kVkEnd:
    case kVkHome:
    case kVkLeft:
    case kVkRight:
      CursorKey(key, ctrl);
      break;
    case kVkUp:
      ShowFewerBars();
      break;
    case kVkDown:
      ShowMoreBars();
      MoreBarsWanted();
      break;
    case kVkPrior:
      StepPrevious();
      break;
    case kVkNext:
      StepNext();
      break;
    case kVkSpace:
      (void)OpenHistoryMinutes(charts_[0]);
      break;
    default:
      // Keys that are not handled leave without forcing a repaint.
      return;
  }
  // Repaint what the key damaged now, so charts follow a repeating key;
  // queued messages and timers wait for the loop.
  DisplayPanel().Update();
}

void TBaseImageView::PeriodStepKey(bool up) {
  const TPeriodStep step = StepPeriod(period_, custom_days_, up);
  if (step.kind == TPeriodStep::kNone) return;
  if (step.kind == TPeriodStep::kCustom) {
    SetCustomPeriod(step.days);
  } else {
    SetPeriod(step.period);
  }
  // Both kinds of step only change the period, so the bars are fetched here, after either of them.
  ReloadAfterPeriodStep();
}

bool TBaseImageView::KeyPress(char32_t key) {
  switch (key) {
    case U'/':
    case U'*': {
      TStockImage& last = *charts_[static_cast<size_t>(pane_count_ - 1)];
      // Adding 30 modulo 31 steps back by one without going below zero: type 5 gives 35 % 31 = 4,
      // and type 0 gives 30. Forward, 30 gives 31 % 31 = 0. A type above the range drops into it,
      // as 92 goes to 93 % 31 = 0.
      const int add = key == U'*' ? 1 : kPaneTypeLimit - 1;
      last.SetPaneType(static_cast<uint8_t>((last.PaneType() + add) % kPaneTypeLimit));
      SaveSettings();
      return true;
    }
    case U'+':
    case U'-':
      PeriodStepKey(key == U'+');
      return true;
    case 27:
      // Escape counts as handled only if there was a cursor to remove; otherwise it is reported as
      // unused.
      if (!charts_[0]->HasCursor()) return false;
      HideCursorOnAll();
      HideHint();
      return true;
    default:
      return false;
  }
}

// ---- layouts ----

void TBaseImageView::SaveSettings() {
  RDataRecords_FXTX layout;
  for (int i = 0; i < pane_count_; ++i) {
    const TStockImage& c = *charts_[static_cast<size_t>(i)];
    layout.push_back({c.PaneType() & 0x7F, c.PaneClass(), positions_[static_cast<size_t>(i)]});
  }
  // Called on the way of a view switch, a key and a splitter drag: a
  // settings file that cannot be written (a folder turned read-only) costs
  // the layout, never the step the user took.
  try {
    GetSysConfig().GetFXST().SavePaneLayout(pane_count_, layout);
  } catch (const EIniFileException& e) {
    WriteLog(std::string("分析图设置不能保存：") + e.what());
  }
}

void TBaseImageView::LoadSettings() {
  const RDataRecords_FXTX layout = GetSysConfig().GetFXST().LoadPaneLayout(pane_count_);
  // A stored layout shorter than the pane count leaves the remaining panes as they are.
  for (int i = 0; i < pane_count_ && i < static_cast<int>(layout.size()); ++i) {
    const RDataRecord_FXTX& e = layout[static_cast<size_t>(i)];
    try {
      // The check comes before the cast to eight bits, which would turn 256 into 0 and silently
      // pick another pane.
      if (e.ImageType < 0 || e.ImageType > 255) throw std::out_of_range("pane type");
      TStockImage& c = *charts_[static_cast<size_t>(i)];
      // A chart that already shows this type is left alone, unless it has no pane object yet.
      if (c.PaneType() != e.ImageType || c.Pane() == nullptr) c.SetPaneType(static_cast<uint8_t>(e.ImageType));
      positions_[static_cast<size_t>(i)] = e.SplitterPos;
    } catch (const std::exception& ex) {
      GetDebugLog().LogValue("TBaseImageView", std::string("pane layout entry not applied: ") + ex.what());
      // Stops at the first entry that fails. Entries before it stay applied, and those after it
      // are not tried.
      break;
    }
  }
}

// ---- TImageDisplayBaseView ----------------------------------------------------------------------

namespace {

// The program's road: the view's service thread.
class ThreadImageService final : public IImageViewService {
 public:
  // Holds a reference to the thread and a fixed window handle, so an instance serves one thread
  // only. Service() builds a new one when the view's thread changes.
  ThreadImageService(TStockServiceThread& thread, HWND window) : thread_(thread), window_(window), sink_(thread) {}
  bool Connected() override { return thread_.IsConnected(); }
  void RequestQuote(const std::string& code) override { RequestStockQuote(thread_, window_, code, false); }
  void RequestDistribution() override { thread_.Protocols().SLTJ_ZDF().RequestAll(window_); }
  void RequestRealTimeList(const std::string& codes) override { qa::RequestRealTimeList(thread_, 0, codes); }
  IChartRequestSink& Sink() override { return sink_; }
  TStockServiceThread* Thread() const { return &thread_; }

 private:
  TStockServiceThread& thread_;
  HWND window_;
  ServiceThreadRequestSink sink_;
};

// Decides which codes may be asked for. A prefixed code can still show day bars held by the stock
// manager, but RunMode requests nothing for it and Load builds no minute bars.
bool DomesticCode(const std::string& code) { return IsValidCodeText(code) && !IsPrefixedCode(code); }

}  // namespace

TImageDisplayBaseView::TImageDisplayBaseView(TWinControl* owner, int panes) : TBaseImageView(owner, panes) {
  scheduler_ = std::make_unique<TPaneRequestScheduler>([this](int mode) { RunMode(mode); });
  reread_ = std::make_unique<TTimer>();
  // Used as a single shot: it starts disabled, SetStockCode starts it and RereadTick switches it
  // off.
  reread_->SetEnabled(false);
  reread_->SetInterval(kRequestMergeMs);
  reread_->SetOnTimer([this] { RereadTick(); });
  quote_refresh_ = std::make_unique<TDelayedRefresh>(kViewQuoteRefreshMs, [this] { Reload(); });
  quote_observer_ = std::make_unique<TObserver>(&GetRealTimeData());
  // A running market reports updates in quick succession. They only start the delayed refresh, so
  // many updates lead to one reload, and a hidden view ignores them.
  quote_observer_->on_update_ = [this](TObserver*) {
    if (IsVisible()) quote_refresh_->Kick();
  };
  // The history replies post nothing: the sections a pane asked for show
  // once they are in the stock, replies that come together read once.
  arrival_refresh_ = std::make_unique<TDelayedRefresh>(kRequestMergeMs, [this] {
    if (IsDayBasedPeriod(Period())) Reload();
  });
  arrival_observer_ = std::make_unique<TObserver>(&GetHistoryArrivals());
  arrival_observer_->on_update_ = [this](TObserver*) {
    const int32_t code = GetHistoryArrivals().Code();
    // An arrival code of 0 is taken to concern any stock. Otherwise the numbers are compared, not
    // the texts: a view on "000001" matches an arrival code of 1.
    if (IsVisible() && DomesticCode(StockCode()) && (code == 0 || code == conv::StrToIntDef(StockCode(), 0))) {
      arrival_refresh_->Kick();
    }
  };
}

TImageDisplayBaseView::~TImageDisplayBaseView() {
  // The observers go first, because their handlers use the refresh timers and other members of
  // this view.
  quote_observer_.reset();
  arrival_observer_.reset();
  // The layout object lives on in chart 0 until the base destructor runs, so the handler that
  // captures this object is removed here.
  if (HasCharts()) Chart(0).LayoutObject().SetOnChange(nullptr);
  // The charts hold the minute stock's bars: they go first.
  side_content_.reset();
  high_low_graph_.reset();
  high_low_.reset();
}

void TImageDisplayBaseView::AfterConstruction() {
  TBaseImageView::AfterConstruction();
  // A change of the shared layout schedules mode 2, which asks for what the newly visible range
  // needs. The scheduler stands between the change and the request, so this handler sends nothing
  // itself.
  Chart(0).LayoutObject().SetOnChange([this](TPaneHost&) {
    if (IsVisible()) ScheduleRequest(2);
  });
  side_content_ = CreateSideContent();
  if (side_content_ != nullptr) {
    SidePanel()->AddGraph(side_content_.get());
    side_content_->SetAlign(TAlign::kClient);
    // The quote overview's compact intraday chart (its index tab) shows its
    // signal hints in this view's hint box and asks for its messages here.
    if (TStockGraph_HQYQ* overview = ImageViewOverviewIn(side_content_.get())) {
      // Bound again whenever the overview changes its graph, because the handlers can be set only
      // while the graph on show is the intraday chart.
      overview->SetOnGraphChanged([this](TStockGraph_HQYQ& sender) { BindOverviewChart(sender); });
    }
  }
  // The high/low statistics panel takes the column's place for the high
  // and low signal panes.
  high_low_ = std::make_unique<TCompositeStockGraph>();
  high_low_->Panel().SetEraseBackground(true);
  SidePanel()->AddGraph(high_low_.get());
  high_low_->SetAlign(TAlign::kClient);
  high_low_->SetVisible(false);
  high_low_graph_ = std::make_unique<THighLowGraph>();
  high_low_->AddGraph(high_low_graph_.get());
  high_low_graph_->SetAlign(TAlign::kClient);
  high_low_graph_->SetStyle(GlobalIndicatorParams());
}

void TImageDisplayBaseView::ApplyStyle() {
  TBaseImageView::ApplyStyle();
  if (high_low_graph_ != nullptr) high_low_graph_->SetStyle(GlobalIndicatorParams());
}

void TImageDisplayBaseView::BindOverviewChart(TStockGraph_HQYQ& overview) {
  auto* chart = dynamic_cast<TMinuteLineStockGraph*>(overview.Shown());
  if (chart == nullptr) return;
  chart->OnSignalHint = [this](TMinuteLineStockGraph&, int screen_x, const std::string& title, TColor color,
                               const std::string& text, int screen_y) {
    ShowHint(text, title, screen_x, screen_y, color);
  };
  chart->OnHideHint = [this] { HideHint(); };
  chart->OnMessagesClick = [this](TMinuteLineStockGraph&, const TDrawItem_FST_TXXH::MessageList& messages) {
    // Copies the ids and codes out of the records, so the request does not depend on message
    // pointers that belong to the chart. Null entries are skipped.
    std::vector<std::pair<int32_t, int32_t>> entries;
    entries.reserve(messages.size());
    for (const RDataRecord_STK_XX* m : messages) {
      if (m != nullptr) entries.emplace_back(m->Id, m->StockCode);
    }
    RequestStockMessages(entries);
  };
}

std::unique_ptr<TCompositeStockGraph> TImageDisplayBaseView::CreateSideContent() {
  // A factory may decline by returning null; the view then falls back to the empty column, as it
  // does without a factory.
  if (const ImageSideColumnFactory& make = SideColumnHook()) {
    if (auto column = make(*this, IsIndexView())) return column;
  }
  // An empty column in the chart background.
  auto column = std::make_unique<TCompositeStockGraph>();
  column->Panel().SetEraseBackground(true);
  return column;
}

IImageViewService* TImageDisplayBaseView::Service() {
  // A service set from outside wins. Otherwise one is built for the view's thread and built anew
  // when that thread changes, so callers should not keep the pointer. The result is null while the
  // view has no thread.
  if (service_ != nullptr) return service_;
  TStockServiceThread* thread = ServiceThread();
  if (thread == nullptr) return nullptr;
  auto* own = dynamic_cast<ThreadImageService*>(own_service_.get());
  if (own == nullptr || own->Thread() != thread) {
    own_service_ = std::make_unique<ThreadImageService>(*thread, Owner() != nullptr ? Owner()->Handle() : 0);
  }
  return own_service_.get();
}

void TImageDisplayBaseView::SetVisible(bool visible) {
  TBaseImageView::SetVisible(visible);
  if (!visible) {
    // Drops refreshes that are still waiting, so they do not fire for a view no longer on screen.
    quote_refresh_->Timer().SetEnabled(false);
    arrival_refresh_->Timer().SetEnabled(false);
  }
}

void TImageDisplayBaseView::SetStockCode(const std::string& code) {
  // A stock's message titles arriving repaint this view (its marks).
  if (TStockServiceThread* thread = ServiceThread()) {
    // The handler stays in the service thread's protocol object and may outlive this view. It
    // holds only a weak token and touches the view while that token is alive.
    std::weak_ptr<TBaseView*> alive = AliveToken();
    thread->DataProtocols().GPXX_ONE().OnTitles = [alive, this](TStockProtocol_SJCL&) {
      if (!alive.expired()) Refresh();
    };
  }
  if (high_low_graph_ != nullptr) high_low_graph_->SetCode(code);
  // Compared before the base call below takes over the new code. The high/low panel and the repair
  // marks belong to the old stock's bars, so they go when the stock really changes.
  if (code != StockCode()) {
    ShowHighLowPanel(false, nullptr, false);
    ClearRepairMarksQuietly();
  }
  TBaseImageView::SetStockCode(code);  // the debounced RequestData
  if (DomesticCode(code)) PushRealTimeToHq(code);
  // The remembered bar count belongs to the previous stock; -1 suspends the shrink test until a
  // new count is recorded. Switching the timer off and on restarts its interval, so stepping
  // quickly through stocks leads to a single tick, for the last one.
  reread_count_ = -1;
  reread_->SetEnabled(false);
  reread_->SetEnabled(true);
  // Shows at once what is already held locally; the replies to the requests refresh it later.
  Load(code);
}

void TImageDisplayBaseView::RequestData(int reply, const std::string& code) {
  (void)reply;
  IImageViewService* svc = Service();
  // Without a connection nothing is asked and the view stays with the local data.
  if (svc == nullptr || !svc->Connected()) return;
  svc->RequestQuote(code);
  RequestExtra(code);
  ScheduleRequest(0);
}

void TImageDisplayBaseView::ScheduleRequest(int mode) { scheduler_->Schedule(mode); }

void TImageDisplayBaseView::RunMode(int mode) {
  // The code is read when the request runs, not when it was scheduled, so after a quick change of
  // stock the request is made for the stock now on show.
  const std::string code = StockCode();
  if (!DomesticCode(code)) return;
  IImageViewService* svc = Service();
  if (svc == nullptr) return;
  TChartPaneList panes;
  for (int i = 0; i < PaneCount(); ++i) panes.Add(Chart(i));
  TChartPaneData lead(Chart(0));
  if (IsDayBasedPeriod(Period())) {
    if (mode == 0) {
      // A history that has become shorter is read again before the request goes out, so the panes
      // ask on the basis of the fuller records.
      if (TStock* stock = GetStockManager().FindStockByCode(code)) RereadCheck(*stock);
    }
    // Mode 1 asks for more bars and is dropped when the first pane does not need them.
    if (mode == 1 && !PaneNeedsMoreBars(&lead)) return;
    modes_run_.push_back(mode);
    RequestPanesData(svc->Sink(), mode, code, panes.Panes());
  } else {
    // With minute bars a change of the layout asks for nothing. Modes 0 and 1 share the two
    // requests below, and the last argument tells them to fetch more.
    if (mode == 2) return;
    if (mode == 1 && !PaneNeedsMoreBars(&lead)) return;
    modes_run_.push_back(mode);
    RequestMinuteChart(svc->Sink(), code, Period(), mode == 1);
    RequestSignalsForPanes(svc->Sink(), code, panes.Panes(), mode == 1);
  }
}

void TImageDisplayBaseView::SetImageType(uint8_t type) {
  TBaseImageView::SetImageType(type);
  RequestActivePaneData();
}

void TImageDisplayBaseView::RequestActivePaneData() {
  if (!IsVisible()) return;
  const std::string code = StockCode();
  IImageViewService* svc = Service();
  if (svc == nullptr || !DomesticCode(code)) return;
  TChartPaneData pane(ActiveChart());
  if (!IsDayBasedPeriod(Period())) {
    // The period's bars are there; the new pane asks for what it needs of
    // its own (the forecast pane: the longer minute periods).
    IChartPaneData* const one[] = {&pane};
    RequestSignalsForPanes(svc->Sink(), code, one, false);
    return;
  }
  // Runs both day modes directly, without the scheduler, and for the active pane alone, as the
  // other panes have made their requests already.
  for (int mode : {0, 2}) {
    modes_run_.push_back(mode);
    RequestPaneData(svc->Sink(), mode, code, &pane);
  }
  // The answers merge into the stock's records without telling the view:
  // it re-reads the stock once they have had time to come (a closed market
  // pushes no quote that would do it).
  quote_refresh_->Kick();
}

// Reads a stock's files once for each code in the life of this view. The code is entered before
// the read and the result is ignored, so a failed read is not repeated on every load.
void TImageDisplayBaseView::ReadLocalHistoryOnce(TStock& stock, const std::string& code) {
  // The start-up holds only the newest dates of a stock (the whole-market
  // files); the 100 ms tick below reads its files only while it holds fewer
  // than 100 bars, which the server's first answer (300 bars) often passes
  // before the tick. The charts then computed over those 300 bars and lost
  // the signals that the longer local history gives.
  if (!history_read_.insert(code).second) return;
  (void)ReloadStockLocked(stock);
}

void TImageDisplayBaseView::RereadCheck(TStock& stock) {
  // Bars disappearing between two looks mean the longer history was replaced. With 500 recorded
  // and 300 now present, the files are read again, and whatever count results becomes the new
  // measure.
  const int count = static_cast<int>(stock.DayCount());
  if (reread_count_ >= 0 && count < reread_count_) (void)ReloadStockLocked(stock);
  reread_count_ = static_cast<int>(stock.DayCount());
}

void TImageDisplayBaseView::RereadTick() {
  reread_->SetEnabled(false);
  if (TStock* stock = GetStockManager().FindStockByCode(StockCode())) {
    // Catches a stock that still has too few bars after the delay. The count is recorded even
    // without a reread, which gives RereadCheck its starting value.
    if (stock->DayCount() < kMinuteStockRereadBars) (void)ReloadStockLocked(*stock);
    reread_count_ = static_cast<int>(stock->DayCount());
  }
  if (IsDayBasedPeriod(Period())) Reload();
}

void TImageDisplayBaseView::Reload() {
  if (IsVisible()) Load(StockCode());
}

void TImageDisplayBaseView::Load(const std::string& code) {
  for (int i = 0; i < PaneCount(); ++i) {
    // A reload in the middle of an interval drag would swap the bars under the selection, so it is
    // skipped; a later refresh catches up.
    if (Chart(i).IntervalSelection().Dragging) return;
  }
  // Day bars belong to the stock manager's own stock, which is only borrowed here. Minute bars are
  // put together anew on each load in a temporary stock that this view owns and must keep for as
  // long as the charts show it.
  if (IsDayBasedPeriod(Period())) {
    TStock* stock = GetStockManager().FindStockByCode(code);
    if (stock == nullptr) return;
    ReadLocalHistoryOnce(*stock, code);
    RereadCheck(*stock);
    ShowStock(stock, code);
    PlayPrompts(code);
    return;
  }
  if (!DomesticCode(code)) return;
  std::unique_ptr<TStock> minute = BuildMinuteStock(Period(), code, false);
  // If no minute stock can be built, the charts keep what they show.
  if (minute == nullptr) return;
  (void)minute->CalculateDx();
  (void)minute->CalculateFy();
  ShowStock(minute.get(), code);
  minute_stock_ = std::move(minute);  // the previous one goes after the charts left it
}

void TImageDisplayBaseView::ShowStock(TStock* stock, const std::string& code) {
  // The price format decides the digits: "%.3f" gives 3 decimals, and any other format gives 2.
  bars_decimals_ = stock->PriceFormat() == "%.3f" ? 3 : 2;
  // An empty list is passed on as null. The list, code and decimals are remembered so that
  // ChartsShown can give them to panes that appear later.
  bars_ = stock->DayList().empty() ? nullptr : &stock->DayList();
  bars_code_ = code;
  for (int i = 0; i < kMaxImagePanes; ++i) {
    TStockImage& c = Chart(i);
    c.SetStockCode(code);
    c.SetDecimals(bars_decimals_);
    if (i < PaneCount()) {
      c.SetBars(bars_);
    } else if (c.Bars() != nullptr) {
      c.SetBars(nullptr);  // never a list that may go away
    }
  }
  for (int i = 0; i + 1 < PaneCount(); ++i) PaneSplitter(i).Invalidate();
}

void TImageDisplayBaseView::ChartsShown() {
  // Nothing has been loaded yet, so there is nothing to hand out; this happens during the first
  // Relayout.
  if (bars_code_.empty()) return;
  for (int i = 0; i < kMaxImagePanes; ++i) {
    TStockImage& c = Chart(i);
    if (i < PaneCount()) {
      // A pane that already has this list and code is skipped, so a mere resize does not set the
      // same bars again.
      if (c.Bars() == bars_ && c.StockCode() == bars_code_) continue;
      c.SetStockCode(bars_code_);
      c.SetDecimals(bars_decimals_);
      c.SetBars(bars_);
    } else if (c.Bars() != nullptr) {
      c.SetBars(nullptr);
    }
  }
}

void TImageDisplayBaseView::ImageActivated(TStockImage& chart) {
  const bool high_low = chart.PaneType() == kHighSignalPaneType || chart.PaneType() == kLowSignalPaneType;
  ShowHighLowPanel(high_low, &chart, true);
}

void TImageDisplayBaseView::ShowHighLowPanel(bool show, TStockImage* chart, bool from_activation) {
  if (high_low_ == nullptr) return;
  // Nothing to do if the state is the same. A panel already shown still goes on when another chart
  // asks for it, so that the signal mode can move to that chart.
  if (show == high_low_shown_ && (!show || chart == high_low_chart_)) return;
  // Signal mode is cleared on every pane first, so no more than one chart has it afterwards.
  for (int i = 0; i < kMaxImagePanes; ++i) Chart(i).SetHLSignalMode(false);
  if (show && chart != nullptr) {
    chart->SetHLSignalMode(true);
    chart->RaiseHLSignal(-1, 1);
  }
  high_low_shown_ = show;
  high_low_chart_ = show ? chart : nullptr;
  if (side_content_ != nullptr) side_content_->SetVisible(!show);
  high_low_->SetVisible(show);
  // The side panel is redrawn here only after an activation. SetStockCode passes false, since its
  // own load follows.
  if (from_activation && SidePanelVisible()) SidePanel()->Redraw();
}

void TImageDisplayBaseView::BindImageEvents(TStockImage& chart) {
  TBaseImageView::BindImageEvents(chart);
  // The region hints of the region-level pane go to the view's hint box.
  chart.SetOnRegionHint([this](TStockImage&, TPoint screen, int, const std::string& text) {
    ShowHint(text, "", screen.x, screen.y, kColorBlack);
  });
  chart.SetOnRegionHintHide([this](TStockImage&) { HideHint(); });
  // The high/low signal under the cursor goes to the statistics panel.
  chart.SetOnHLSignal([this](TStockImage&, int, int signal, int pane_kind, int) {
    // A pane kind of 0 or below names no signal pane and leaves the statistics as they are.
    if (high_low_graph_ != nullptr && pane_kind > 0) {
      high_low_graph_->SetSignal(static_cast<uint8_t>(pane_kind), signal);
    }
  });
  // A click on a message mark asks for the messages' contents.
  chart.SetOnDisplayMessage([this](TStockImage&, const TStockImage::TMessageList& messages) {
    std::vector<std::pair<int32_t, int32_t>> entries;
    entries.reserve(messages.size());
    for (const RDataRecord_STK_XX* m : messages) {
      if (m != nullptr) entries.emplace_back(m->Id, m->StockCode);
    }
    RequestStockMessages(entries);
  });
  // Only the first chart reports its cursor bar. The cursor moves on all visible panes together,
  // so binding the others would fill the window several times for one move.
  if (&chart != &Chart(0)) return;
  // The cursor bar of the first chart fills the floating bar-detail window
  // while that window is open.
  chart.CursorBarReport().SetOnCursorBar([this](TStockImage&, int32_t key_date, const RDataRecord_STK_DAY* bar) {
    IBarDetailWindow* window = BarDetailWindow();
    if (window != nullptr && key_date > 0) window->ShowBarDetail(Owner(), this, bar, key_date);
  });
}

void TImageDisplayBaseView::HideBarDetail() {
  if (IBarDetailWindow* window = BarDetailWindow()) window->HideBarDetail();
}

bool TImageDisplayBaseView::KeyPress(char32_t key) {
  const bool handled = TBaseImageView::KeyPress(key);
  // The detail window closes on Escape even if there was no cursor to remove; the return value
  // still speaks only for the cursor.
  if (key == 27) HideBarDetail();
  return handled;
}

// ---- TImageDisplayZsView ------------------------------------------------------------------------

void TImageDisplayZsView::SetStockCode(const std::string& code) {
  // A code that is no index is passed to the switch handler and this view keeps its old code.
  // Without a handler the code is shown here after all.
  if (!IsIndexCodeText(code, kIndexKindAll) && OnSwitchView()) {
    OnSwitchView()(*this, 0);  // the K-line view of a stock
    return;
  }
  TImageDisplayBaseView::SetStockCode(code);
}

void TImageDisplayZsView::RequestExtra(const std::string& code) {
  IImageViewService* svc = Service();
  if (svc == nullptr) return;
  svc->RequestDistribution();
  // The shown code may itself be one of the fixed index codes, so the list goes through
  // UniqueLines before it is sent.
  std::vector<std::string> codes{code};
  for (std::string_view c : kIndexCodes) codes.emplace_back(c);
  svc->RequestRealTimeList(UniqueLines(codes));
}

}  // namespace qa

// The hook slots of this file (see core/HookCensus.h).
namespace qa {
namespace {
// Registers the slots while globals are being set up; the flag exists only to run the call. The
// tests run later, when the census calls them, and so report the hooks as they are at that moment.
[[maybe_unused]] const bool kHookSlotsOfImageView = RegisterHookSlots({
    {"OpenHistoryDay", THookOwner::kStartUp, +[] { return static_cast<bool>(HistoryHook()); }, ""},
    {"BarDetailWindow", THookOwner::kStartUp, +[] { return (BarDetailHook()) != nullptr; }, ""},
    {"ImageSideColumnFactory", THookOwner::kStartUp, +[] { return static_cast<bool>(SideColumnHook()); }, ""},
});
}  // namespace
}  // namespace qa
