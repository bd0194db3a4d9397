/*
 * Supplies the concrete side columns, list grids and multi-stock panels that the views create
 * through factory hooks, and links them to the quote server. RegisterViewFactories installs the
 * makers; a view that calls one gets a part whose child graphs are already stacked and aligned.
 * Requests from the charts go to one shared forwarder, which reads the global host pointer at the
 * time of the call, so parts and host can be set up in either order. While that pointer is null,
 * requests are dropped and the connection counts as down. The side columns own their graphs, and
 * the plain pointers kept beside them serve later visibility, key and redraw calls.
 */
#include "views/ViewWiring.h"

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "chart/IndicatorParams.h"
#include "chart/StockImage.h"
#include "core/RecordTypes.h"
#include "core/StockCode.h"
#include "quote/QuoteStores.h"
#include "views/ImageView.h"
#include "views/MinuteView.h"
#include "views/MultiStockView.h"
#include "views/Overview.h"
#include "views/RealTimeGrid.h"
#include "views/SidePanel.h"
#include "views/StockDataGrid.h"
#include "views/StockGraphFxtx.h"
#include "views/StockGridView.h"
#include "views/ViewRequests.h"
#include "core/HookCensus.h"

namespace qa {
namespace {

// Not owned, and read afresh by each request. Whoever sets it must set it back to null before the
// host is destroyed, because parts already made go on asking through it.
TViewWiringHost* g_wiring_host = nullptr;

// Hands each request to the host set at the time of the call.
class TWiringRequests final : public IChartRequestSink {
 public:
  // No host looks the same as no connection, so a caller that tests this first needs no separate
  // null check.
  bool IsConnected() override { return g_wiring_host != nullptr && g_wiring_host->IsConnected(); }
  HWND MainWindow() override { return g_wiring_host != nullptr ? g_wiring_host->MainWindow() : 0; }
  void RequestDayData(HWND w, std::string_view code, int32_t kind, int32_t from, int32_t to, int32_t n) override {
    if (g_wiring_host != nullptr) g_wiring_host->RequestDayData(w, code, kind, from, to, n);
  }
  void RequestMinuteBarsSince(HWND w, std::string_view code, bool more, uint8_t period) override {
    if (g_wiring_host != nullptr) g_wiring_host->RequestMinuteBarsSince(w, code, more, period);
  }
  void RequestRealTime(HWND w, std::string_view codes) override {
    if (g_wiring_host != nullptr) g_wiring_host->RequestRealTime(w, codes);
  }
  void RequestMinuteTrendIfStale(HWND w, std::string_view code) override {
    if (g_wiring_host != nullptr) g_wiring_host->RequestMinuteTrendIfStale(w, code);
  }
  void RequestMinuteTrend(HWND w, std::string_view code) override {
    if (g_wiring_host != nullptr) g_wiring_host->RequestMinuteTrend(w, code);
  }
  void RequestPastTicks(TPastTickTarget* view, int32_t code, int16_t days, int32_t date) override {
    if (g_wiring_host != nullptr) g_wiring_host->RequestPastTicks(view, code, days, date);
  }
  void RequestStrategyList(HWND w, uint16_t kind, int32_t key, int32_t from, int32_t to) override {
    if (g_wiring_host != nullptr) g_wiring_host->RequestStrategyList(w, kind, key, from, to);
  }
};

// One forwarder serves every part. The services hold its plain address, so it is a function
// static: it stays put while hosts come and go, and it exists from the first call on.
TWiringRequests& WiringRequests() {
  static TWiringRequests requests;
  return requests;
}

// ---- side columns -------------------------------------------------------------------------------

// Adds `graph` to the column (which owns it): under the panels before it
// (`top` runs down the column) with a fixed height, or filling the rest when
// height is 0.
template <class G>
G* WiringAddPanel(TCompositeStockGraph& column, std::unique_ptr<G> graph, int height, int& top) {
  // Ownership passes to the column here, so the column must have been told to own its children
  // first. The pointer returned is borrowed and lasts as long as the column does.
  G* g = graph.release();
  column.AddGraph(g);
  if (height > 0) {
    // Top-aligned panels keep the order of their tops.
    g->SetTop(top);
    g->SetHeight(height);
    g->SetAlign(TAlign::kTop);
    // The next panel starts where this one ends. In the stock column the heights 40, 20, 100, 100
    // give tops of 0, 40, 60 and 160, and 260 for the quote table.
    top += height;
  } else {
    // A filling panel leaves `top` as it is, so it has to be the last one added to the column.
    g->SetAlign(TAlign::kClient);
  }
  return g;
}

// The graphs of a stock's or an index's right column, put on `column`.
struct WiringSideGraphs {
  TStockGraph_HQYQ* overview = nullptr;
  TUpDownCountStockGraph* up_down = nullptr;
  TStockGraph_SLTJ_ZDF* distribution = nullptr;
};

// minute_mode: the overview's third tab is the stock's intraday trend ("势"),
// as under the K-line chart; off, a one-pane K-line chart ("日"), as under
// the intraday chart.
WiringSideGraphs WiringFillStockColumn(TCompositeStockGraph& column, bool minute_mode) {
  // The up/down and distribution pointers stay null for a stock column; WiringShowDistribution
  // takes that as the sign that there is nothing to swap.
  WiringSideGraphs out;
  int top = 0;
  (void)WiringAddPanel(column, std::make_unique<TStockGraph_Title_TS>(), 40, top);
  (void)WiringAddPanel(column, std::make_unique<TEntrustRealStockGraph>(), 20, top);
  (void)WiringAddPanel(column, std::make_unique<TSellRealStockGraph>(), 100, top);
  (void)WiringAddPanel(column, std::make_unique<TBuyRealStockGraph>(), 100, top);
  // Remembered before the next call moves `top` on: 40 + 20 + 100 + 100 = 260, the room taken by
  // the fixed panels above the quote table.
  const int detail_top = top;
  TDetailRealStockGraph* detail = WiringAddPanel(column, std::make_unique<TDetailRealStockGraph>(), 200, top);
  // The only panel of this column kept in the result, since key presses and redraws are later sent
  // to it alone.
  out.overview =
      WiringAddPanel(column, std::make_unique<TStockGraph_HQYQ>(minute_mode, WiredOverviewServices()), 0, top);
  // A column too short for all of them keeps the overview's tab strip
  // whole: the quote table gives up the room (its ten rows share what it
  // has), rather than the strip being drawn over its last rows.
  column.SetOnResize([detail, detail_top](TCompositeStockGraph& c) {
    // What is left for the table once the panels above it and the tab strip have their share. A
    // column 120 taller than 260 plus the strip gives the table 120; from 200 taller on it has its
    // full 200; a column shorter than that sum gives a negative room, which the clamp turns into
    // 0. The handler keeps `detail` and `detail_top` by value because it runs long after this
    // function has returned.
    const int room = c.Panel().Height() - detail_top - kOverviewStripHeight;
    const int height = std::clamp(room, 0, 200);
    // Set only on a real change, so a resize that leaves the table's height alone does not touch
    // the panel.
    if (detail->GetHeight() != height) detail->SetHeight(height);
  });
  return out;
}

// Tops run 0, 40, 140 and 290, and the list fills the rest. The overview pointer stays null, so
// key presses and overview redraws do nothing on an index column.
WiringSideGraphs WiringFillIndexColumn(TCompositeStockGraph& column) {
  WiringSideGraphs out;
  int top = 0;
  (void)WiringAddPanel(column, std::make_unique<TTitleRealStockGraph>(), 40, top);
  (void)WiringAddPanel(column, std::make_unique<TZsDetailRealStockGraph>(), 100, top);
  out.up_down = WiringAddPanel(column, std::make_unique<TUpDownCountStockGraph>(), 150, top);
  out.distribution = WiringAddPanel(column, std::make_unique<TStockGraph_SLTJ_ZDF>(), 200, top);
  // Starts hidden, with the up/down count in its place. WiringShowDistribution judges the state by
  // this panel's visibility alone, so the two must always be switched together.
  out.distribution->SetVisible(false);
  (void)WiringAddPanel(column, std::make_unique<TZsListStockGraph>(), 0, top);
  return out;
}

// The rise/fall distribution takes the up/down count's place for the
// benchmark indexes; nothing changes when the visibility already fits.
void WiringShowDistribution(const WiringSideGraphs& g, bool on) {
  // A stock column has neither panel, so callers need not know which kind of column they hold.
  if (g.up_down == nullptr || g.distribution == nullptr) return;
  if (g.distribution->GetVisible() == on) return;
  g.up_down->SetVisible(!on);
  g.distribution->SetVisible(on);
}

// The K-line view's right column; the index column follows the code's
// benchmark state itself.
class TWiredImageColumn final : public TCompositeStockGraph {
 public:
  // Ownership is switched on before the panels go in, because WiringAddPanel gives up its own hold
  // on each of them. The stock column is built in minute mode here, unlike the one beside the
  // minute view.
  explicit TWiredImageColumn(bool index) {
    SetOwnsChildren(true);
    Panel().SetEraseBackground(true);
    graphs_ = index ? WiringFillIndexColumn(*this) : WiringFillStockColumn(*this, true);
  }
  // The swap comes before the base call, so the right one of the two panels is already showing
  // when the new code is set. On a stock column the swap does nothing.
  void SetCodeAll(const std::string& code) override {
    WiringShowDistribution(graphs_, IsBenchmarkIndex(CodeOfText(code)));
    TCompositeStockGraph::SetCodeAll(code);
  }

 private:
  // Borrowed pointers to graphs that this composite owns as its children.
  WiringSideGraphs graphs_;
};

// The minute view's side panels, on the view's own side composite.
class TWiredMinuteSide final : public IMinuteSidePanel {
 public:
  // The view's composite is handed a plain pointer while `column_` keeps the ownership. `side`
  // must outlive this object, as the destructor still uses it.
  TWiredMinuteSide(MinuteSideKind kind, TCompositeStockGraph& side) : side_(side) {
    column_ = std::make_unique<TCompositeStockGraph>();
    column_->SetOwnsChildren(true);
    column_->Panel().SetEraseBackground(true);
    side.AddGraph(column_.get());
    column_->SetAlign(TAlign::kClient);
    graphs_ = kind == MinuteSideKind::kIndex ? WiringFillIndexColumn(*column_) : WiringFillStockColumn(*column_, false);
  }
  // Runs before `column_` is destroyed, so the composite is never left holding a pointer to a dead
  // column.
  ~TWiredMinuteSide() override { side_.RemoveGraph(column_.get()); }

  void KeyDown(uint16_t key, TShiftState shift) override {
    if (graphs_.overview != nullptr) graphs_.overview->KeyDown(key, shift);
  }
  void RefreshOverview() override {
    if (graphs_.overview != nullptr) graphs_.overview->Redraw();
  }
  void SetDistributionShown(bool on) override {
    IMinuteSidePanel::SetDistributionShown(on);
    WiringShowDistribution(graphs_, on);
  }
  // The index column's rise/fall distribution fills from the shared store
  // its answer updates; only an index column has one to fill.
  void RequestDistribution() override {
    // The host is checked before it is asked for its connection; any of the three conditions ends
    // the call without a request. The answer is addressed to the main window, not to this panel.
    if (graphs_.distribution == nullptr || g_wiring_host == nullptr || !g_wiring_host->IsConnected()) return;
    g_wiring_host->RequestDistribution(g_wiring_host->MainWindow());
  }

 private:
  TCompositeStockGraph& side_;
  std::unique_ptr<TCompositeStockGraph> column_;
  WiringSideGraphs graphs_;
};

// ---- list grids ---------------------------------------------------------------------------------

class TWiredColligateGrid final : public TStockColligateGrid, public IListGridOps {
 public:
  // The qualified name picks the grid's own method; a plain SetDate here would call this override
  // again without end. The same holds for the other forwarders of equal name in these grid
  // classes.
  void SetDate(int32_t date) override { TStockColligateGrid::SetDate(date); }
  void SetGridStyle(int index) override { TStockColligateGrid::SetGridStyle(index); }
  int GetGridStyle() const override { return StyleIndex(); }
};

class TWiredRealTimeGrid final : public TStockRealTimeGrid, public IListGridOps {
 public:
  void RequestQuotes() override { TStockRealTimeGrid::RequestQuotes(); }
  void SetServiceThread(TStockServiceThread* thread) override { TStockRealTimeGrid::SetServiceThread(thread); }
};

class TWiredUpSortGrid final : public TRealTimeUpSortGrid, public IListGridOps {
 public:
  // The first ranking of the 6X view until a kind is chosen.
  TWiredUpSortGrid() : TRealTimeUpSortGrid(GetStockUpSortData(60)) {}
  void RequestQuotes() override { TRealTimeUpSortGrid::RequestQuotes(); }
  void SetServiceThread(TStockServiceThread* thread) override { TRealTimeUpSortGrid::SetServiceThread(thread); }
  // The grid's method has a different name, so it needs no qualification. The kind replaces the
  // ranking chosen in the constructor.
  void SetRankKind(int32_t kind) override { SetRankingKind(kind); }
};

class TWiredDataGrid final : public TStockDataGrid, public IListGridOps {
 public:
  void ShowStock(TStock* stock) override { SetStock(stock); }
};

// Each grid is also an IListGridOps, although the return type shows only its TStockGrid side.
std::unique_ptr<TStockGrid> WiringMakeListGrid(ListGridKind kind) {
  switch (kind) {
    case ListGridKind::kColligate: return std::make_unique<TWiredColligateGrid>();
    case ListGridKind::kRealTime: return std::make_unique<TWiredRealTimeGrid>();
    case ListGridKind::kUpSort: return std::make_unique<TWiredUpSortGrid>();
    case ListGridKind::kData: return std::make_unique<TWiredDataGrid>();
  }
  // Reached only by a value outside the four kinds. The switch has no default, so a compiler can
  // point out a kind added later and not handled.
  return nullptr;
}

// ---- multi-stock panels -------------------------------------------------------------------------

// The multi-pane K-line panel as a graph, so that it can be put on a host.
class TWiredFxtxGraph final : public TBaseStockGraph {
 public:
  // The plain pointer is taken before the panel is moved into the base as its control, and stays
  // valid while the base holds that control. A pane count below 1 is raised to 1, so 0 and -3 both
  // give a single pane.
  explicit TWiredFxtxGraph(int panes) {
    auto panel = std::make_unique<TStockGraph_FXTX>(WiredFxtxServices());
    panel_ = panel.get();
    panel_->Setup(panes < 1 ? 1 : panes);
    panel_->RequestItem().SetEnabled(true);
    panel_->ApplyStyle(GlobalIndicatorParams(), GlobalSignalParams());
    SetControl(std::move(panel));
  }
  TStockGraph_FXTX& Fxtx() const { return *panel_; }

 private:
  TStockGraph_FXTX* panel_;
};

// Adapts the K-line panel to the interface of the multi-stock views: most calls go to the item of
// the panel that handles the matter, and the panel's events come back as the interface's own Fire
// calls.
class TWiredMultiStockPanel final : public IMultiStockPanel {
 public:
  explicit TWiredMultiStockPanel(int panes) : graph_(std::make_unique<TWiredFxtxGraph>(panes)) {
    TStockGraph_FXTX& p = Fxtx();
    // The handlers capture `this`; that holds because the panel raising them belongs to `graph_`,
    // a member of this object.
    p.StockChosenItem().SetOnChosen([this](TStockGraph_FXTX&, const std::string& code) { FireStockSelected(code); });
    p.SettingsItem().SetOnAfterSave([this](TStockGraph_FXTX&) { FireAfterSave(); });
    p.PanelChosenItem().SetOnChosen([this](TStockGraph_FXTX&, TMouseButton) { FirePanelSelected(); });
  }

  TStockGraph_FXTX& Fxtx() const { return graph_->Fxtx(); }

  // Placing and showing go through the graph wrapper, while the bounds are set on and read from
  // the panel itself.
  void PlaceOn(TWinControl* host) override { graph_->PlaceOn(host); }
  void SetBounds(int left, int top, int width, int height) override { Fxtx().SetBounds(left, top, width, height); }
  void SetVisible(bool on) override { graph_->SetVisible(on); }
  bool Visible() const override { return graph_->GetVisible(); }
  TRect Bounds() const override {
    const TStockGraph_FXTX& p = Fxtx();
    // Right and bottom are edges, not sizes: left 10 and width 300 give a right of 310.
    return TRect{p.Left(), p.Top(), p.Left() + p.Width(), p.Top() + p.Height()};
  }

  // The code stays the bound one even when the charts cannot show it (a
  // code without local data yet): the view pages and compares by it.
  void BindCode(const std::string& code) override {
    code_ = code;
    Fxtx().StockItem().BindCode(code);
  }
  std::string Code() const override { return code_; }
  void ScheduleRequest(int mode) override { Fxtx().RequestItem().Schedule(mode); }
  void StartQuoteRefresh() override { Fxtx().QuoteRefreshItem().Start(); }
  void Reload() override { Fxtx().StockItem().Reload(); }
  void Repaint() override { Fxtx().RepaintCharts(); }

  void SetPaneCount(int n) override { Fxtx().SetPaneCount(n); }
  // The type is narrowed to one byte, so it has to lie in 0 to 255; 256 would arrive as 0.
  void SetImageType(int type) override { Fxtx().SettingsItem().SetImageType(static_cast<uint8_t>(type)); }
  void RequestForType(int type) override { Fxtx().RequestItem().RequestForType(static_cast<uint8_t>(type)); }
  bool ShowsPaneType(int type) const override {
    // Looks only at the charts shown now, and entries without a chart are skipped.
    for (const TStockImage* chart : Fxtx().ShownCharts()) {
      if (chart != nullptr && chart->PaneType() == type) return true;
    }
    return false;
  }
  int ActivePaneType() const override {
    const TStockImage* chart = Fxtx().ActiveChart();
    // -1 stands for "no active chart", so callers can compare types without a null check.
    return chart != nullptr ? chart->PaneType() : -1;
  }
  void ReloadLayout() override { Fxtx().ReloadLayout(); }

  uint8_t Period() const override { return Fxtx().StockItem().GetPeriod(); }
  void SetPeriod(uint8_t period) override { Fxtx().StockItem().SetPeriod(period); }
  bool Adjust() const override { return Fxtx().StockItem().GetAdjust(); }
  void SetAdjust(bool on) override { Fxtx().StockItem().SetAdjust(on); }
  void SetCustomPeriod(int days) override { Fxtx().StockItem().SetCustomPeriod(days); }

  void SetSimulatedBars(const std::vector<RDataRecords_MNSJ>& records) override {
    // The span only points into the caller's vector; making it copies no records.
    Fxtx().SimulationItem().Set(std::span<const RDataRecords_MNSJ>(records));
  }
  void ClearSimulatedBars() override { Fxtx().SimulationItem().Clear(); }
  bool HasSimulatedBars() const override { return Fxtx().SimulationItem().HasData(); }
  void ZoomKey(uint16_t key, TShiftState shift) override {
    (void)shift;
    (void)Fxtx().ZoomItem().KeyDown(key);
  }

  // Replaces the style taken from the global parameters when the panel was made.
  void ApplyStyle(const RDataRecord_ZBCS& zbcs, const RDataRecord_XHCS& xhcs) override {
    Fxtx().ApplyStyle(zbcs, xhcs);
  }
  void SetPopupMenu(TPopupMenu* menu) override { Fxtx().PopupItem().SetMenu(menu); }

 private:
  std::unique_ptr<TWiredFxtxGraph> graph_;
  std::string code_;
};

}  // namespace

// Takes effect with the next request, also for parts that already exist. The former host is not
// told.
void SetViewWiringHost(TViewWiringHost* host) { g_wiring_host = host; }
TViewWiringHost* GetViewWiringHost() { return g_wiring_host; }

TFxtxServices WiredFxtxServices() {
  TFxtxServices services;
  services.Requests = &WiringRequests();
  return services;
}

TOverviewServices WiredOverviewServices() {
  TOverviewServices services;
  services.Requests = &WiringRequests();
  // Captures nothing and reads the global when called, so the host may change after the services
  // were handed out. Replies go to the main window of the host present at that moment.
  services.RequestTickDetail = [](std::string_view code, int32_t count) {
    if (g_wiring_host != nullptr) g_wiring_host->RequestTickDetail(g_wiring_host->MainWindow(), code, count);
  };
  // The charts inside the overview get the same forwarder as the overview itself.
  services.Chart = WiredFxtxServices();
  return services;
}

// Each hook holds a maker, so no part is built here; a view gets a new part, which it then owns,
// at each call.
void RegisterViewFactories() {
  SetImageSideColumnFactory([](TImageDisplayBaseView&, bool index) -> std::unique_ptr<TCompositeStockGraph> {
    return std::make_unique<TWiredImageColumn>(index);
  });
  SetMinuteSidePanelBuilder([](MinuteSideKind kind, TCompositeStockGraph& side) -> std::unique_ptr<IMinuteSidePanel> {
    return std::make_unique<TWiredMinuteSide>(kind, side);
  });
  SetListGridFactory(&WiringMakeListGrid);
  SetMultiStockPanelFactory([](int panes) -> std::unique_ptr<IMultiStockPanel> {
    return std::make_unique<TWiredMultiStockPanel>(panes);
  });
  SetOverviewPivotGraphMaker([]() -> std::unique_ptr<TBaseStockGraph> { return std::make_unique<TStockGraph_XGSJ>(); });
  SetOverviewEmptyGraphMaker(
      []() -> std::unique_ptr<TBaseStockGraph> { return std::make_unique<TBorderLineStockGraph>(); });
}

// Stops further parts from being made by these makers. Parts already made keep working, and the
// host is left as it is; it is cleared through SetViewWiringHost.
void UnregisterViewFactories() {
  SetImageSideColumnFactory(nullptr);
  SetMinuteSidePanelBuilder(nullptr);
  SetListGridFactory(nullptr);
  SetMultiStockPanelFactory(nullptr);
  SetOverviewPivotGraphMaker(nullptr);
  SetOverviewEmptyGraphMaker(nullptr);
}

}  // namespace qa

// The hook slots of this file (see core/HookCensus.h).
namespace qa {
namespace {
// Exists for its initialiser, which registers the slot at program start; nothing reads the value.
// The plus sign turns the lambda into a plain function pointer, and the state is looked up only
// when that function is called.
[[maybe_unused]] const bool kHookSlotsOfViewWiring = RegisterHookSlots({
    {"ViewWiringHost", THookOwner::kMainWindow, +[] { return (g_wiring_host) != nullptr; }, ""},
});
}  // namespace
}  // namespace qa
