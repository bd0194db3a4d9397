/*
 * Shows several stock charts at once in a grid: one view pages a stock list through 4 or 9 cells,
 * the other compares four codes, the last three remembered in the settings. The views own the
 * panels and pass keys, periods and codes to them. A new binding goes to one shared request item,
 * which limits how often requests leave and then asks the quotes of the shown codes and each
 * panel's own data. Panels must exist before handlers and styles are applied, and the chart count
 * must agree with the view kind before the grid is laid out.
 */
#include "views/MultiStockView.h"

#include <algorithm>
#include <utility>

#include "chart/IndicatorParams.h"
#include "core/RecordTypes.h"
#include "core/Stock.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "core/settings/ViewSections.h"
#include "platform/Clock.h"
#include "platform/Loop.h"
#include "quote/GlobalAccessors.h"
#include "views/StockGraph.h"
#include "views/ViewRequests.h"
#include "core/HookCensus.h"

namespace qa {
namespace {

// The static inside the function is built on first use, so registration during program start works
// whatever order the files are initialised in.
MultiStockPanelFactory& MultiPanelFactoryHook() {
  static MultiStockPanelFactory factory;
  return factory;
}

constexpr int64_t kDsqDefaultMs = 1000;
// The digit in these names is the number of charts, not the value: view kind 3 is the 2 by 2 grid
// and view kind 4 the 3 by 3 grid.
constexpr uint8_t kListKind4 = 3;
constexpr uint8_t kListKind9 = 4;
constexpr uint8_t kCompareKind = 10;

std::vector<RDataRecords_MNSJ> DefaultSimulatedBars() { return GetSysConfig().GetMNSJ().GetEntries(true); }

}  // namespace

void SetMultiStockPanelFactory(MultiStockPanelFactory factory) { MultiPanelFactoryHook() = std::move(factory); }

// A registered factory may return null to decline a pane count; the plain panel then steps in, so
// callers never have to check for null.
std::unique_ptr<IMultiStockPanel> MakeMultiStockPanel(int panes) {
  if (const MultiStockPanelFactory& make = MultiPanelFactoryHook()) {
    if (auto panel = make(panes)) return panel;
  }
  return std::make_unique<TPlainMultiStockPanel>(panes);
}

std::string MultiStockCodeOf(const TStock* stock) { return stock != nullptr ? stock->CodeText() : std::string(); }

// ---- TPlainMultiStockPanel ----------------------------------------------------------------------

TPlainMultiStockPanel::TPlainMultiStockPanel(int panes) : graph_(std::make_unique<TCompositeStockGraph>()) {
  SetPaneCount(panes);
}
TPlainMultiStockPanel::~TPlainMultiStockPanel() = default;
void TPlainMultiStockPanel::PlaceOn(TWinControl* host) { graph_->PlaceOn(host); }
void TPlainMultiStockPanel::SetBounds(int left, int top, int width, int height) {
  graph_->Panel().SetBounds(left, top, width, height);
}
void TPlainMultiStockPanel::SetVisible(bool on) { graph_->SetVisible(on); }
bool TPlainMultiStockPanel::Visible() const { return graph_->GetVisible(); }
TRect TPlainMultiStockPanel::Bounds() const {
  const TStockGraphPanel& p = graph_->Panel();
  return TRect{p.Left(), p.Top(), p.Left() + p.Width(), p.Top() + p.Height()};
}
void TPlainMultiStockPanel::Repaint() { graph_->Redraw(); }
// Changes the first pane alone. The after-save event fires even with no panes, and through
// BindItems it makes the view's panels reload their layout.
void TPlainMultiStockPanel::SetImageType(int type) {
  if (!pane_types.empty()) pane_types.front() = type;
  FireAfterSave();
}
bool TPlainMultiStockPanel::ShowsPaneType(int type) const {
  return std::find(pane_types.begin(), pane_types.end(), type) != pane_types.end();
}
void TPlainMultiStockPanel::SetSimulatedBars(const std::vector<RDataRecords_MNSJ>& records) {
  simulated_count = static_cast<int>(records.size());
  simulated_first_value = records.empty() ? 0 : records.front().value;
}
void TPlainMultiStockPanel::ApplyStyle(const RDataRecord_ZBCS& zbcs, const RDataRecord_XHCS& xhcs) {
  (void)xhcs;
  graph_->SetStyleAll(zbcs);
  ++styles;
}

// ---- items --------------------------------------------------------------------------------------

TViewItem_DG::TViewItem_DG(TStockView_DG* view) : TViewItem(view), dg_(view) {}

// The timer is set up disabled and starts when a derived item enables it. An interval of zero or
// less becomes 1000 ms.
TViewItem_DSQ::TViewItem_DSQ(TStockView_DG* view, int64_t interval_ms)
    : TViewItem_DG(view), timer_(std::make_unique<TTimer>()) {
  timer_->SetEnabled(false);
  timer_->SetInterval(interval_ms > 0 ? interval_ms : kDsqDefaultMs);
  timer_->SetOnTimer([this] { Tick(); });
}
TViewItem_DSQ::~TViewItem_DSQ() = default;
void TViewItem_DSQ::Tick() { timer_->SetEnabled(false); }

TViewItem_DG_QQSJ::TViewItem_DG_QQSJ(TStockView_DG* view) : TViewItem_DSQ(view, kMultiRequestMs) {}

// The flag outlives a postponed run, and a full request replaces a single code still waiting.
void TViewItem_DG_QQSJ::RequestAll() {
  request_all_ = true;
  Schedule();
}

// One code is remembered, so a later call before the run replaces the earlier one.
void TViewItem_DG_QQSJ::RequestOne(const std::string& code) {
  pending_code_ = code;
  Schedule();
}

// Runs at once on the first call or after a quiet gap of kMultiRequestMs; otherwise the timer does
// it later. The gap is measured from the last call, not the last run: with a gap W, calls at 0,
// 0.6 W and 1.2 W run the first and leave the other two to the timer.
void TViewItem_DG_QQSJ::Schedule() {
  const int64_t now = TickCountMs();
  if (scheduled_before_ && now - last_schedule_ms_ < kMultiRequestMs) {
    Timer().SetEnabled(true);
  } else {
    Run();
  }
  scheduled_before_ = true;
  last_schedule_ms_ = now;
}

void TViewItem_DG_QQSJ::Tick() { Run(); }

void TViewItem_DG_QQSJ::Run() {
  TStockView_DG& view = DG();
  // A hidden view keeps the timer: the run waits until it shows.
  if (!view.IsVisible()) return;
  // Stopping the timer here makes it fire once per postponed run, since this Tick does not stop it
  // itself.
  Timer().SetEnabled(false);
  const int shown = view.ShownCount();
  std::string codes;
  // Builds one newline-separated list without a trailing separator; cells with no stock are
  // skipped, so codes A, empty, B give A, newline, B.
  for (int i = 0; i < shown; ++i) {
    const std::string code = view.Panel(i).Code();
    if (code.empty()) continue;
    if (!codes.empty()) codes += '\n';
    codes += code;
  }
  IViewRequests* requests = view.Requests();
  // Without a connection just the quote list is dropped; the panels' own requests below are still
  // scheduled.
  if (requests != nullptr && requests->IsConnected() && !codes.empty()) {
    requests->RequestRealTimeList(requests->MainWindow(), codes);
  }
  if (request_all_) {
    request_all_ = false;
    pending_code_.clear();
    for (int i = 0; i < shown; ++i) {
      if (!view.Panel(i).Code().empty()) view.Panel(i).ScheduleRequest(0);
    }
  } else {
    // Asks the first shown panel that holds the code. If paging has meanwhile moved the code off
    // the screen, the request is forgotten.
    for (int i = 0; i < shown && !pending_code_.empty(); ++i) {
      if (view.Panel(i).Code() == pending_code_) {
        view.Panel(i).ScheduleRequest(0);
        break;
      }
    }
    pending_code_.clear();
  }
}

// ---- TStockView_DG ------------------------------------------------------------------------------

TStockView_DG::TStockView_DG(TWinControl* owner) : TBaseView(owner) {}

// Items go first because they refer back to this view and their timers may call into it. Panels
// then leave the display panel before they are destroyed.
TStockView_DG::~TStockView_DG() {
  items_.clear();
  for (auto& panel : panels_) panel->PlaceOn(nullptr);
  panels_.clear();
}

// Panels are appended hidden; Arrange shows those the grid uses.
void TStockView_DG::MakePanels(int n, int panes) {
  for (int i = 0; i < n; ++i) {
    auto panel = MakeMultiStockPanel(panes);
    panel->PlaceOn(&DisplayPanel());
    panel->SetVisible(false);
    panels_.push_back(std::move(panel));
  }
}

int TStockView_DG::IndexOfPanel(const IMultiStockPanel* panel) const {
  for (size_t i = 0; i < panels_.size(); ++i) {
    if (panels_[i].get() == panel) return static_cast<int>(i);
  }
  return -1;
}

// The chosen panel counts only while visible. After a change from 9 to 4 charts, a choice of panel
// 7 falls back to panel 0, and it holds again once panel 7 is shown. Null means there are no
// panels.
IMultiStockPanel* TStockView_DG::GetActivePanel() const {
  if (active_ != nullptr && active_->Visible()) return active_;
  return panels_.empty() ? nullptr : panels_.front().get();
}

int TStockView_DG::ShownCount() const { return std::min(chart_count_, PanelCount()); }

void TStockView_DG::SetPopupMenu(TPopupMenu* menu) {
  TBaseView::SetPopupMenu(menu);
  for (auto& panel : panels_) panel->SetPopupMenu(menu);
}

void TStockView_DG::ApplyStyle() {
  TBaseView::ApplyStyle();
  for (auto& panel : panels_) panel->ApplyStyle(GlobalIndicatorParams(), GlobalSignalParams());
}

void TStockView_DG::Refresh() { TBaseView::Refresh(); }

// A null thread leaves no requests object, so Requests() may return null and callers must check
// it.
void TStockView_DG::SetServiceThread(TStockServiceThread* thread) {
  TBaseView::SetServiceThread(thread);
  own_requests_.reset();
  if (thread != nullptr) own_requests_ = MakeServiceViewRequests(*thread);
}

IViewRequests* TStockView_DG::Requests() const {
  return requests_override_ != nullptr ? requests_override_ : own_requests_.get();
}

// ---- TStockView_DGTX ----------------------------------------------------------------------------

TStockView_DGTX::TStockView_DGTX(TWinControl* owner) : TStockView_DG(owner) {
  // The list owns the item; request_item_ is a plain pointer to it, valid until the base
  // destructor clears the list.
  auto item = std::make_unique<TViewItem_DG_QQSJ>(this);
  request_item_ = item.get();
  items_.push_back(std::move(item));
}

TStockView_DGTX::~TStockView_DGTX() = default;

void TStockView_DGTX::Refresh() {
  TStockView_DG::Refresh();
  if (IsVisible()) Arrange();
}

// Any other kind gives 0 by 0, which Arrange takes as nothing to lay out.
void TStockView_DGTX::GridOf(int kind, int& rows, int& columns) {
  rows = columns = 0;
  if (kind == kListKind4 || kind == kCompareKind) rows = columns = 2;
  if (kind == kListKind9) rows = columns = 3;
}

void TStockView_DGTX::Arrange() {
  int rows = 0;
  int columns = 0;
  GridOf(ViewKind(), rows, columns);
  const int n = ChartCount();
  // Count and kind change one after the other, so they can disagree for a moment: going from 4 to
  // 9 charts, the first Refresh sees n = 9 against a 2 by 2 grid and leaves the panels alone. The
  // Refresh after the kind is set does the layout.
  if (rows == 0 || n == 0 || n != rows * columns || PanelCount() < n) return;
  for (int i = n; i < PanelCount(); ++i) Panel(i).SetVisible(false);
  const int w = DisplayPanel().Width();
  const int h = DisplayPanel().Height();
  const int cw = w / columns;
  const int rh = h / rows;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      IMultiStockPanel& panel = Panel(r * columns + c);
      // The last column and row take the rounding remainder so no strip stays uncovered: a width
      // of 1000 in 3 columns gives 333, 333 and 334.
      const int width = c == columns - 1 ? w - cw * (columns - 1) : cw;
      const int height = r == rows - 1 ? h - rh * (rows - 1) : rh;
      panel.SetBounds(cw * c, rh * r, width, height);
      panel.SetVisible(true);
    }
  }
  for (int i = 0; i < PanelCount(); ++i) Panel(i).Repaint();
}

// Call after MakePanels, as it reaches only existing panels. Without stock_choice, a stock
// selected in a panel is not reported to the view's owner.
void TStockView_DGTX::BindItems(bool stock_choice) {
  for (int i = 0; i < PanelCount(); ++i) {
    IMultiStockPanel& panel = Panel(i);
    if (stock_choice) {
      panel.SetOnStockSelected([this](IMultiStockPanel&, const std::string& code) {
        if (!code.empty() && GetOnSelectStock()) GetOnSelectStock()(*this, code);
      });
    }
    // A layout saved in one panel is reloaded by the whole set, sender included. ReloadLayout must
    // therefore not raise this event itself, or the two would call each other without end.
    panel.SetOnAfterSave([this](IMultiStockPanel&) {
      for (int k = 0; k < PanelCount(); ++k) Panel(k).ReloadLayout();
    });
    panel.SetOnPanelSelected([this](IMultiStockPanel& sender) { SetActivePanel(&sender); });
  }
}

void TStockView_DGTX::SetPaneCount(int n) {
  for (int i = 0; i < PanelCount(); ++i) Panel(i).SetPaneCount(n);
}

// The active panel changes first, then the shown panels ask the data the type needs, so cells off
// the grid cause no such requests.
void TStockView_DGTX::SetImageType(int type) {
  if (IMultiStockPanel* active = GetActivePanel()) active->SetImageType(type);
  for (int i = 0; i < ShownCount(); ++i) Panel(i).RequestForType(type);
  for (int i = 0; i < PanelCount(); ++i) Panel(i).StartQuoteRefresh();
}

int TStockView_DGTX::MenuPaneType() const {
  const IMultiStockPanel* active = GetActivePanel();
  return active != nullptr ? active->ActivePaneType() : -1;
}

void TStockView_DGTX::ReloadAll() {
  for (int i = 0; i < PanelCount(); ++i) Panel(i).Reload();
}
// Panel 0 speaks for the view, because the setters below write the same value to each panel.
uint8_t TStockView_DGTX::GetPeriod() const { return PanelCount() > 0 ? Panel(0).Period() : 0; }
bool TStockView_DGTX::GetAdjust() const { return PanelCount() > 0 && Panel(0).Adjust(); }
void TStockView_DGTX::SetCustomPeriod(int days) {
  for (int i = 0; i < PanelCount(); ++i) Panel(i).SetCustomPeriod(days);
}
void TStockView_DGTX::SetAdjust(bool on) {
  for (int i = 0; i < PanelCount(); ++i) Panel(i).SetAdjust(on);
}
void TStockView_DGTX::SetPeriod(uint8_t period) {
  for (int i = 0; i < PanelCount(); ++i) Panel(i).SetPeriod(period);
  request_item_->RequestAll();
}

void TStockView_DGTX::BindActive(const std::string& code) {
  IMultiStockPanel* active = GetActivePanel();
  if (active == nullptr) return;
  // Bind before requesting: RequestOne may run at once, and it finds the panel by the code it
  // holds.
  active->BindCode(code);
  request_item_->RequestOne(code);
}

// Panels showing the simulated pane type get the bars from the settings instead of the given
// records. The settings are read only when such a panel turns up.
void TStockView_DGTX::SetSimulatedBars(const std::vector<RDataRecords_MNSJ>& records) {
  std::vector<RDataRecords_MNSJ> defaults;
  for (int i = 0; i < PanelCount(); ++i) {
    IMultiStockPanel& panel = Panel(i);
    if (panel.ShowsPaneType(kSimulatedPaneType)) {
      if (defaults.empty()) defaults = DefaultSimulatedBars();
      panel.SetSimulatedBars(defaults);
    } else {
      panel.SetSimulatedBars(records);
    }
  }
}

void TStockView_DGTX::ClearSimulatedBars() {
  for (int i = 0; i < PanelCount(); ++i) Panel(i).ClearSimulatedBars();
}

void TStockView_DGTX::ScheduleShown(int mode) {
  for (int i = 0; i < ShownCount(); ++i) {
    if (!Panel(i).Code().empty()) Panel(i).ScheduleRequest(mode);
  }
}

// Ctrl+F switches the bars on or off. Panel 0 decides the direction for the whole set, so panels
// that differ end up alike.
bool TStockView_DGTX::SimulatedBarsKey(uint16_t key, TShiftState shift) {
  if (key != 'F' || (shift & kSsCtrl) == 0 || PanelCount() == 0) return false;
  if (Panel(0).HasSimulatedBars()) {
    ClearSimulatedBars();
  } else {
    SetSimulatedBars(DefaultSimulatedBars());
  }
  return true;
}

// Up and Down zoom the panels together to keep them comparable; other keys go to the active panel
// alone.
void TStockView_DGTX::PaneControlKey(uint16_t key, TShiftState shift) {
  if (key == kVkUp || key == kVkDown) {
    for (int i = 0; i < PanelCount(); ++i) Panel(i).ZoomKey(key, shift);
  } else if (IMultiStockPanel* active = GetActivePanel()) {
    active->ZoomKey(key, shift);
  }
}

void TStockView_DGTX::MoreHistoryKey(uint16_t key, TShiftState shift) {
  (void)shift;
  if (key == kVkDown) ScheduleShown(1);
}

// Enter counts as handled even when the active cell is empty or nobody listens.
bool TStockView_DGTX::StockChoiceKey(uint16_t key) {
  if (key != kVkReturn) return false;
  IMultiStockPanel* active = GetActivePanel();
  const std::string code = active != nullptr ? active->Code() : std::string();
  if (!code.empty() && GetOnSelectStock()) GetOnSelectStock()(*this, code);
  return true;
}

// ---- TStockView_DGTL ----------------------------------------------------------------------------

TStockView_DGTL::TStockView_DGTL(TWinControl* owner) : TStockView_DGTX(owner) {
  // Nine panels cover the larger grid, so switching between 4 and 9 charts only shows or hides
  // them.
  MakePanels(9, kMultiPanelPanes);
  BindItems(true);
  ApplyStyle();
  Refresh();
}

void TStockView_DGTL::SetViewKind(uint8_t kind) {
  // The check comes before any change, so a refused kind leaves the view as it was.
  if (kind != kListKind4 && kind != kListKind9) throw EViewKindError(kMultiListKindErrorText);
  SetChartCount(kind == kListKind4 ? 4 : 9);
  TStockView_DGTX::SetViewKind(kind);
  Refresh();
}

void TStockView_DGTL::SetChartCount(int n) {
  if (n == ChartCount()) return;
  TStockView_DGTX::SetChartCount(n);
  RestartPaging();
  Refresh();
}

// Compares the count and three sample pointers, for 9 stocks those at 0, 4 and 8, so setting the
// same list again keeps the current page. The remembered pointers are compared, never followed.
void TStockView_DGTL::SetStockList(std::vector<TStock*>* list) {
  TStockView_DGTX::SetStockList(list);
  const int count = list != nullptr ? static_cast<int>(list->size()) : 0;
  TStock* first = count > 0 ? (*list)[0] : nullptr;
  TStock* middle = count > 0 ? (*list)[static_cast<size_t>(count / 2)] : nullptr;
  TStock* last = count > 0 ? (*list)[static_cast<size_t>(count - 1)] : nullptr;
  if (count != seen_count_ || first != seen_first_ || middle != seen_middle_ || last != seen_last_) {
    seen_count_ = count;
    seen_first_ = first;
    seen_middle_ = middle;
    seen_last_ = last;
    RestartPaging();
  }
  for (int i = 0; i < PanelCount(); ++i) Panel(i).StartQuoteRefresh();
}

void TStockView_DGTL::SetFirst(int k) {
  if (k == first_) return;
  first_ = k;
  BindPage();
}

// Binds even when first_ is already 0, which SetFirst would skip; a new list or chart count needs
// the cells bound again.
void TStockView_DGTL::RestartPaging() {
  first_ = 0;
  BindPage();
}

// Cells past the end of the list are bound to an empty code, which clears the previous stock: with
// 10 stocks, 9 charts and first_ = 9, cell 0 shows the last stock and 8 cells are empty. A null
// list leaves the panels as they are.
void TStockView_DGTL::BindPage() {
  std::vector<TStock*>* list = StockList();
  if (list == nullptr) return;
  const int n = std::min(ChartCount(), PanelCount());
  const int count = static_cast<int>(list->size());
  for (int i = 0; i < n; ++i) {
    const int at = first_ + i;
    Panel(i).BindCode(at < count ? MultiStockCodeOf((*list)[static_cast<size_t>(at)]) : std::string());
  }
  RequestItem().RequestAll();
}

// Paging keys count as handled even when the page stays. With 10 stocks and 4 charts, Page Down
// goes 0, 4, 8 and stops; End goes to 6 to fill the grid, and Page Up from there goes to 2, then
// 0.
bool TStockView_DGTL::PagingKey(uint16_t key) {
  const int n = ChartCount();
  const int count = StockList() != nullptr ? static_cast<int>(StockList()->size()) : 0;
  switch (key) {
    case kVkPrior:
      SetFirst(std::max(first_ - n, 0));
      return true;
    case kVkNext:
      if (first_ + n < count) SetFirst(first_ + n);
      return true;
    case kVkEnd:
      SetFirst(std::max(count - n, 0));
      return true;
    case kVkHome:
      SetFirst(0);
      return true;
    default:
      return false;
  }
}

// The first two handlers end the call when they take the key. The last two both run, so Down zooms
// and also asks for more data.
void TStockView_DGTL::KeyDown(uint16_t key, TShiftState shift) {
  if (ViewKind() != kListKind4 && ViewKind() != kListKind9) return;
  if (SimulatedBarsKey(key, shift)) return;
  if (PagingKey(key)) return;
  PaneControlKey(key, shift);
  MoreHistoryKey(key, shift);
}

bool TStockView_DGTL::KeyPress(char32_t key) {
  if (ViewKind() != kListKind4 && ViewKind() != kListKind9) return false;
  return key == U'\r' && StockChoiceKey(kVkReturn);
}

// ---- TStockView_GPDB ----------------------------------------------------------------------------

TStockView_GPDB::TStockView_GPDB(TWinControl* owner) : TStockView_DGTX(owner) {
  MakePanels(4, kMultiPanelPanes);
  BindItems(false);
  ApplyStyle();
  Refresh();
}

void TStockView_GPDB::SetViewKind(uint8_t kind) {
  if (kind != kCompareKind) throw EViewKindError(kCompareKindErrorText);
  SetChartCount(4);
  TStockView_DGTX::SetViewKind(kind);
  Refresh();
}

// The stored codes are bound when the count changes, so setting the kind again keeps what the
// panels show.
void TStockView_GPDB::SetChartCount(int n) {
  if (n == ChartCount()) return;
  TStockView_DGTX::SetChartCount(n);
  BindComparisonCodes();
  Refresh();
}

void TStockView_GPDB::BindComparisonCodes() {
  TConfigItem_GPDB& codes = GetSysConfig().GetGPDB();
  for (int i = 0; i < std::min(ChartCount(), PanelCount()); ++i) Panel(i).BindCode(codes.GetStockCode(i));
}

// Panel 0 follows the view's stock and the others keep their comparison codes. The request goes
// out even if panel 0 already held the code.
void TStockView_GPDB::SetStockCode(const std::string& code) {
  TStockView_DGTX::SetStockCode(code);
  if (PanelCount() > 0 && Panel(0).Code() != code) Panel(0).BindCode(code);
  RequestItem().RequestAll();
}

void TStockView_GPDB::SetStockList(std::vector<TStock*>* list) {
  TStockView_DGTX::SetStockList(list);
  for (int i = 0; i < PanelCount(); ++i) Panel(i).StartQuoteRefresh();
}

void TStockView_GPDB::KeyDown(uint16_t key, TShiftState shift) {
  if (ViewKind() != kCompareKind) return;
  if (SimulatedBarsKey(key, shift)) return;
  PaneControlKey(key, shift);
  MoreHistoryKey(key, shift);
}

void TStockView_GPDB::BindActive(const std::string& code) {
  TStockView_DGTX::BindActive(code);
  const int index = IndexOfPanel(GetActivePanel());
  // Panel 0 is left out because it follows the view's stock; index -1 means there is no panel.
  if (index > 0) GetSysConfig().GetGPDB().SetStockCode(index, code);
}

}  // namespace qa

// The hook slots of this file (see core/HookCensus.h).
namespace qa {
namespace {
// The constant exists for the registration that runs while it is initialised. The plus sign turns
// the lambda into a plain function pointer, and the lambda looks at the hook when called, so it
// reports the state at that time.
[[maybe_unused]] const bool kHookSlotsOfMultiStockView = RegisterHookSlots({
    {"MultiStockPanelFactory", THookOwner::kStartUp, +[] { return static_cast<bool>(MultiPanelFactoryHook()); }, ""},
});
}  // namespace
}  // namespace qa
