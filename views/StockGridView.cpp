/*
 * Puts quote grids on view panels and joins them to the list events, the shared quote stores and
 * the ranking requests. The views with one grid take it from MakeListGrid in their constructor, so
 * a factory has to be set before a view is made. What goes beyond a plain grid passes through
 * Ops(), which is null when the grid lacks that interface. Choosing a ranking kind binds the
 * kind's store to the grids and then sends the request, so stored rows can show before any reply.
 * The ranking of nine grids lays out its own panels and also keeps the stocks of the grid last
 * selected in.
 */
#include "views/StockGridView.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "chart/IndicatorParams.h"
#include "core/Log.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "platform/gfx/StdControls.h"
#include "quote/QuoteStores.h"
#include "quote/RankingStores.h"
#include "quote/RealTimeData.h"
#include "views/ExchangeDataGrid.h"
#include "views/RealTimeGrid.h"
#include "views/StockGraph.h"
#include "views/StockGrid.h"
#include "views/ViewRequests.h"
#include "core/HookCensus.h"

namespace qa {
namespace {

// A function-local static exists from its first use, so the setter, MakeListGrid and the slot
// check at the end share one factory whatever the order of static initialisation.
ListGridFactory& ListGridFactoryHook() {
  static ListGridFactory factory;
  return factory;
}

// The five indexes whose quotes the eight-list ranking asks.
constexpr const char* kSortIndexCodes = "490003\n490046\n399003\n399005\n399006";
constexpr int kSortTitleHeight = 24;
constexpr int kSortHintHeight = 12;

Font SortLabelFont(int points, TColor color) {
  Font f;
  f.name = "楷体_GB2312";
  f.SetSize(points);
  f.color = color;
  return f;
}

}  // namespace

// Affects grids made from now on; a view already constructed keeps the grid it has. An empty
// function brings back plain grids.
void SetListGridFactory(ListGridFactory factory) { ListGridFactoryHook() = std::move(factory); }

std::unique_ptr<TStockGrid> MakeListGrid(ListGridKind kind) {
  if (const ListGridFactory& make = ListGridFactoryHook()) {
    // A factory may decline a kind by returning null; the plain grid below then stands in, so the
    // caller gets a grid either way.
    if (auto grid = make(kind)) return grid;
  }
  // In the plain fallback, kRealTime and kUpSort read the shared real-time store, while kColligate
  // and kData start without a store.
  const bool real_time = kind == ListGridKind::kRealTime || kind == ListGridKind::kUpSort;
  return std::make_unique<TStockGrid>(real_time ? &GetRealTimeData() : nullptr);
}

// ---- TStockGridView -----------------------------------------------------------------------------

TStockGridView::TStockGridView(TWinControl* owner, ListGridKind kind, const char* section)
    : TBaseView(owner), grid_(MakeListGrid(kind)), section_(section) {
  grid_->PlaceOn(&DisplayPanel());
  grid_->SetAlign(TAlign::kClient);
  grid_->SetIniSection(section_);
  // The grid paints in the program's colours from the start (its own block
  // is all black until it takes one).
  grid_->SetStyle(GlobalIndicatorParams());
}

// Called from the constructors of the analysis and real-time lists. The up-ranking and data views
// do not call it, so sorting or dragging in their grids raises no view event.
void TStockGridView::BindListEvents() {
  grid_->SetOnStockSelected(nullptr);
  // The event is tested at each call, not here, so it can be assigned or cleared after the view is
  // built.
  grid_->SetOnSorted([this](TGrid_Sort&) {
    if (on_order_changed_) on_order_changed_(*grid_);
  });
  grid_->SetOnRowDrag([this](TDrawGridEx&, TControl*, int from, int to) { GridRowDragged(from, to); });
}

// Members are destroyed in reverse order, so grid_ would outlive the two events its handlers read.
// Resetting it here removes the grid while they still exist.
TStockGridView::~TStockGridView() { grid_.reset(); }

// Null for a plain grid, so callers test the result before each use. The cast is repeated on every
// call and nothing is cached.
IListGridOps* TStockGridView::Ops() const { return dynamic_cast<IListGridOps*>(grid_.get()); }

void TStockGridView::GridRowDragged(int from, int to) {
  if (Owner() == nullptr || !row_move_ || grid_->HasSortOrder() || !on_row_moved_) return;
  on_row_moved_(*this, from, to);
}

void TStockGridView::Refresh() {
  // The cells paint from the table: the window's next paint shows them, once
  // for the several refreshes of a view switch.
  if (IsVisible()) grid_->RedrawLater();
}

void TStockGridView::ApplyStyle() {
  TBaseView::ApplyStyle();
  grid_->SetStyle(GlobalIndicatorParams());
  // The cells keep the text colours they were written in: a refill writes
  // them in the new ones.
  grid_->FillData();
  grid_->Redraw();
}

void TStockGridView::SetFocus() { grid_->SetFocus(); }

void TStockGridView::SetPopupMenu(TPopupMenu* menu) {
  TBaseView::SetPopupMenu(menu);
  grid_->SetPopupMenu(menu);
}

void TStockGridView::SaveSettings() { grid_->SaveLayout(); }
void TStockGridView::LoadSettings() { grid_->LoadLayout(); }
int TStockGridView::GetRowCount() const { return grid_->GetRowCount(); }
std::string TStockGridView::GetRowCode(int row) const { return grid_->GetRowCode(row); }
int TStockGridView::GetCurrentRow() const { return grid_->GetCurrentRow(); }
void TStockGridView::SetCurrentRow(int row) { grid_->SetCurrentRow(row); }
void TStockGridView::ScrollToRow(int row) { grid_->ScrollToRow(row); }

// Turns a std::exception from the export into a log line and false, so a caller needs no try block
// for a file that cannot be written.
bool TStockGridView::ExportToFile(const std::string& path) {
  try {
    // Rows a quote list's pushes left out of date are written as read.
    grid_->SaveToTextFile(path);
    return true;
  } catch (const std::exception& e) {
    WriteLog("导出列表失败: " + path + " " + e.what());
    return false;
  }
}

// ---- TStockListView -----------------------------------------------------------------------------

void TStockListView::SetOnSelectStock(SelectStockEvent event) {
  TStockGridView::SetOnSelectStock(event);
  // An empty event has to take the grid's handler away too: wrapped in the lambda below, it would
  // throw std::bad_function_call at the next selection.
  if (!event) {
    Grid().SetOnStockSelected(nullptr);
    return;
  }
  // The lambda holds its own copy of the event and swaps the grid for this view as the sender.
  Grid().SetOnStockSelected([this, event](TStockGrid&, const std::string& code) { event(*this, code); });
}

// Base view and grid get the same pointer, so both must be given each change of list; setting it
// on the grid alone would leave the base with the old one.
void TStockListView::SetStockList(std::vector<TStock*>* list) {
  TStockGridView::SetStockList(list);
  Grid().SetStockList(list);
}

// ---- the analysis and real-time lists -----------------------------------------------------------

TStockAnalyseDataListView::TStockAnalyseDataListView(TWinControl* owner)
    : TStockListView(owner, ListGridKind::kColligate, kSectionAnalyseList) {
  BindListEvents();
}

void TStockAnalyseDataListView::SetDate(int32_t date) {
  if (IListGridOps* ops = Ops()) ops->SetDate(date);
}

void TStockAnalyseDataListView::SetGridStyle(int index) {
  // Kept in the view as well, as the answer of GetGridStyle when the grid reports none.
  style_ = index;
  if (IListGridOps* ops = Ops()) ops->SetGridStyle(index);
}

// The grid's own style wins unless it is negative, which is the interface's default of -1. After
// SetGridStyle(3), a grid reporting 2 gives 2; a plain grid or one reporting -1 gives 3.
int TStockAnalyseDataListView::GetGridStyle() const {
  const IListGridOps* ops = Ops();
  return ops != nullptr && ops->GetGridStyle() >= 0 ? ops->GetGridStyle() : style_;
}

void TStockRealTimeListViewBase::SetServiceThread(TStockServiceThread* thread) {
  TStockListView::SetServiceThread(thread);
  if (IListGridOps* ops = Ops()) ops->SetServiceThread(thread);
}

void TStockRealTimeListViewBase::RequestQuotes() {
  if (IListGridOps* ops = Ops()) ops->RequestQuotes();
}

TStockRealTimeListView::TStockRealTimeListView(TWinControl* owner)
    : TStockRealTimeListViewBase(owner, ListGridKind::kRealTime, kSectionRealTimeList) {
  BindListEvents();
}

// ---- TStockUpView -------------------------------------------------------------------------------

TStockUpView::TStockUpView(TWinControl* owner)
    : TStockRealTimeListViewBase(owner, ListGridKind::kUpSort, kSectionRealTimeList) {}

TStockUpView::~TStockUpView() = default;

void TStockUpView::SetServiceThread(TStockServiceThread* thread) {
  TStockRealTimeListViewBase::SetServiceThread(thread);
  // The request object is built from the thread, so it is replaced with it. After a null thread
  // SetRankKind sends nothing unless an override is set.
  own_requests_.reset();
  if (thread != nullptr) own_requests_ = MakeServiceViewRequests(*thread);
}

// Order of work: tell the grid the kind, bind the store, ask for rows 0 up to kRankRows, then
// scroll and focus. The last two happen even without a connection, as the store may already hold
// rows.
void TStockUpView::SetRankKind(int32_t kind) {
  rank_kind_ = kind;
  if (IListGridOps* ops = Ops()) ops->SetRankKind(kind);
  // A kind without a store keeps the previous binding.
  if (TStockUpSortData* store = GetStockUpSortData(kind)) Grid().SetSubject(store);
  // The object given to SetRequests takes precedence over the one made from the service thread.
  IViewRequests* requests = requests_override_ != nullptr ? requests_override_ : own_requests_.get();
  if (requests != nullptr && requests->IsConnected()) requests->Request6XRanking(requests->MainWindow(), kind, 0, kRankRows);
  const int fixed = Grid().GetHeaderRows();
  // Rows are counted with the header. With one header row, a count of 51 puts row 1 on top; a
  // count of 1 means there is no data row to scroll to.
  if (Grid().GetRowCount() > fixed) Grid().SetTopRow(fixed);
  Grid().SetFocus();
}

// ---- TStockDataView -----------------------------------------------------------------------------

TStockDataView::TStockDataView(TWinControl* owner) : TStockGridView(owner, ListGridKind::kData, kSectionDataList) {}

void TStockDataView::SetStockCode(const std::string& code) {
  TStockGridView::SetStockCode(code);
  TStock* stock = GetStockManager().FindStockByCode(code);
  // The base has taken the new code by now, but stock_ and the grid stay with the previous stock
  // when the code is unknown.
  if (stock == nullptr) return;
  stock_ = stock;
  (void)stock->LoadAllData();
  // Comes after LoadAllData so that the grid is handed a stock whose loading has been tried; the
  // stock is shown whatever that call returned.
  if (IListGridOps* ops = Ops()) ops->ShowStock(stock);
}

std::string TStockDataView::GetRowColumn2Text(int row) const { return Grid().GetDataCellText(row, 2); }

// ---- TStockMultiSortView ------------------------------------------------------------------------

TStockMultiSortView::TStockMultiSortView(TWinControl* owner) : TBaseView(owner) {
  const TColor title_color = GlobalIndicatorParams().GridTitleColor;
  for (int i = 0; i < kSortGridCount; ++i) {
    SortPart& part = parts_[static_cast<size_t>(i)];
    part.panel = &DisplayPanel().Add<TStockGraphPanel>();
    part.panel->SetColor(kColorBlack);
    // The labels are transparent: the panel paints what lies under them, so
    // no picture of the view shown before stays there.
    part.panel->SetEraseBackground(true);
    auto& title = part.panel->Add<TLabel>();
    title.SetAlign(TAlign::kTop);
    // With automatic size the label would follow its text; off, the fixed height below holds.
    title.SetAutoSize(false);
    title.SetHeight(kSortTitleHeight);
    title.SetAlignment(TAlignment::kCenter);
    title.SetTransparent(true);
    title.SetFont(SortLabelFont(18, title_color));
    title.SetCaption(kTitles[static_cast<size_t>(i)]);
    part.title = &title;
    auto& hint = part.panel->Add<TLabel>();
    hint.SetAlign(TAlign::kTop);
    hint.SetAutoSize(false);
    hint.SetHeight(kSortHintHeight);
    hint.SetAlignment(TAlignment::kRightJustify);
    hint.SetTransparent(true);
    hint.SetFont(SortLabelFont(9, title_color));
    hint.SetCaption(kHintCaption);
    hint.SetHint(kHintText);
    hint.SetShowHint(true);
    part.hint = &hint;
    // Grid i shows list i of the ranking store (its titles' order).
    part.grid = std::make_unique<TStockMultiSortGrid>(nullptr);
    // The index i ties everything together: it picks the title, the ranking list, the tag and the
    // value the select handler passes on, so reordering kTitles alone would put wrong titles over
    // the lists.
    part.grid->SetRankingKind(i);
    part.grid->PlaceOn(part.panel);
    part.grid->SetAlign(TAlign::kClient);
    part.grid->SetIniSection(kSectionSortList);
    part.grid->SetStyle(GlobalIndicatorParams());
    part.grid->tag_ = i;
    part.grid->SetOnStockSelected(
        [this, i](TStockMultiSortGrid&, const std::string& code) { GridRowSelected(i, code); });
  }
}

// The grids go first, while the panels they stand on and the members their select handlers write,
// current_ and stocks_, still exist.
TStockMultiSortView::~TStockMultiSortView() {
  for (SortPart& part : parts_) part.grid.reset();
}

IViewRequests* TStockMultiSortView::Requests() const {
  return requests_override_ != nullptr ? requests_override_ : own_requests_.get();
}

void TStockMultiSortView::SetServiceThread(TStockServiceThread* thread) {
  TBaseView::SetServiceThread(thread);
  own_requests_.reset();
  if (thread != nullptr) own_requests_ = MakeServiceViewRequests(*thread);
}

// Rebuilds stocks_ in the row order of the grid selected in. Codes the stock manager does not know
// are skipped, so an index into stocks_ need not match a row: 50 data rows with 2 unknown codes
// give 48 stocks.
void TStockMultiSortView::GridRowSelected(int i, const std::string& code) {
  TStockMultiSortGrid& grid = SortGrid(i);
  current_ = &grid;
  stocks_.clear();
  TStockManager& manager = GetStockManager();
  for (int row = grid.GetHeaderRows(); row < grid.GetRowCount(); ++row) {
    if (TStock* stock = manager.FindStockByCode(grid.RowCode(row))) stocks_.push_back(stock);
  }
  // Raised last, so a handler that reads CurrentGrid or CurrentStocks sees the grid just selected
  // in.
  if (GetOnSelectStock()) GetOnSelectStock()(*this, code);
}

namespace {

// The index each ranking kind compares its stocks with.
char SortIndexMarket(int32_t kind) {
  switch (kind) {
    case 81: return 'Q';
    case 82: return 'R';
    case 83: return 'S';
    case 84: return 'T';
    default: return 0;
  }
}

}  // namespace

void TStockMultiSortView::SetRankKind(int32_t kind) {
  rank_kind_ = kind;
  // A kind without a store leaves the grids on their former store and index market, though
  // rank_kind_ has changed and the request below still goes out.
  if (TStockSortData* store = GetStockSortData(kind)) {
    for (SortPart& part : parts_) {
      // Set before the store, so no grid is ever bound to the new store with the old kind's index.
      part.grid->IndexMarket = SortIndexMarket(kind);
      part.grid->SetSubject(store);
    }
  }
  IViewRequests* requests = Requests();
  if (requests != nullptr && requests->IsConnected()) {
    requests->RequestRealTimeList(0, kSortIndexCodes);
    requests->Request8XRanking(requests->MainWindow(), kind);
  }
  // What the store holds already shows at once.
  for (SortPart& part : parts_) part.grid->Update();
}

// Lays out the 3 x 3 panels from the display panel's present size, so it has to run again after a
// resize; nothing else in the class sets their bounds.
void TStockMultiSortView::Refresh() {
  const int w_all = DisplayPanel().Width();
  const int h_all = DisplayPanel().Height();
  // Columns are rounded down to a multiple of 5: a width of 1000 gives 333, then 330.
  const int w = ((w_all / 3) / 5) * 5;
  const int h = h_all / 3;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      SortPart& part = parts_[static_cast<size_t>(3 * r + c)];
      // The last column and row take what rounding left, so no strip stays uncovered. At 1000 x
      // 700 the columns are 330, 330 and 340 wide, the rows 233, 233 and 234 high.
      part.panel->SetBounds(c * w, h * r, c == 2 ? w_all - 2 * w : w, r == 2 ? h_all - 2 * h : h);
      part.grid->Redraw();
    }
  }
}

void TStockMultiSortView::ApplyStyle() {
  TBaseView::ApplyStyle();
  const RDataRecord_ZBCS& block = GlobalIndicatorParams();
  for (SortPart& part : parts_) {
    part.panel->SetColor(block.GridBackColor);
    part.title->SetFont(SortLabelFont(18, block.GridTitleColor));
    part.hint->SetFont(SortLabelFont(9, block.GridTitleColor));
    part.grid->SetStyle(block);
  }
}

int TStockMultiSortView::FocusedGrid() const {
  for (int i = 0; i < kSortGridCount; ++i) {
    if (parts_[static_cast<size_t>(i)].grid->Focused()) return i;
  }
  return -1;
}

bool TStockMultiSortView::MoveFocusKey(uint16_t key) {
  if (key != kVkTab && key != kVkRight && key != kVkLeft) return false;
  const int i = FocusedGrid();
  // Without a focused grid there is no place to move from; false tells the caller the key was not
  // used.
  if (i < 0) return false;
  // Adding kSortGridCount - 1 steps back without a negative remainder: Left from grid 0 gives 8 %
  // 9 = 8, and Tab from grid 8 gives 9 % 9 = 0.
  const int next = key == kVkLeft ? (i + kSortGridCount - 1) % kSortGridCount : (i + 1) % kSortGridCount;
  SortGrid(next).SetFocus();
  return true;
}

void TStockMultiSortView::KeyDown(uint16_t key, TShiftState shift) {
  (void)shift;
  (void)MoveFocusKey(key);
}

}  // namespace qa

// The hook slots of this file (see core/HookCensus.h).
namespace qa {
namespace {
// The constant exists to run the registration during static initialisation. The lambda looks at
// the factory when it is called, so it reports the state at that moment.
[[maybe_unused]] const bool kHookSlotsOfStockGridView = RegisterHookSlots({
    {"ListGridFactory", THookOwner::kStartUp, +[] { return static_cast<bool>(ListGridFactoryHook()); }, ""},
});
}  // namespace
}  // namespace qa
