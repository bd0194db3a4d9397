/*
 * Shows one of several small graphs for the current stock above a strip of tabs. A tab change runs
 * ShowTab, which makes the tab's graph on first use, hides the previous one, hands over code and
 * style, and then requests the tab's data at most once per code. Graphs are kept after they are
 * hidden, so switching back is cheap, but this class passes later codes and styles only to the
 * shown graph; SwitchTo brings a returning graph up to date. The pivot and empty graphs come from
 * makers registered from outside, with a plain frame as the fallback.
 */
#include "views/Overview.h"

#include <utility>

#include "chart/IndicatorParams.h"
#include "chart/StockImage.h"
#include "core/StockCode.h"
#include "quote/ChartRequests.h"
#include "quote/HqData.h"
#include "quote/QuoteStores.h"
#include "views/MinuteGraphs.h"
#include "views/PriceDistribution.h"
#include "views/TickList.h"
#include "core/HookCensus.h"

namespace qa {
namespace {

// A function-local static is constructed on first use, so a maker can be installed even from
// another file's static initialization.
TOverviewGraphMaker& OverviewPivotMaker() {
  static TOverviewGraphMaker maker;
  return maker;
}

TOverviewGraphMaker& OverviewEmptyMaker() {
  static TOverviewGraphMaker maker;
  return maker;
}

// Frame only, until the side panels install their graphs.
class TOverviewFrameGraph : public TStockGraph {
 public:
  void Paint() override {
    TStockGraph::Paint();
    Canvas& c = ImageCanvas();
    // The clear brush makes Rectangle draw only its outline; a solid one would fill over what the
    // base class painted.
    c.SetBrushStyle(BrushStyle::kClear);
    c.SetPen(Pen{style_.MinGridLineColor, 1, PenStyle::kSolid, PenMode::kCopy});
    c.Rectangle(0, 0, Image().Width(), Image().Height());
  }
};

// An unset maker and a maker that returns null both end in the frame graph, so callers get a graph
// they can use without a check.
std::unique_ptr<TBaseStockGraph> MakeOverviewGraph(const TOverviewGraphMaker& maker) {
  std::unique_ptr<TBaseStockGraph> graph = maker ? maker() : nullptr;
  if (!graph) graph = std::make_unique<TOverviewFrameGraph>();
  return graph;
}

// The trend tab and the index tab each make their own instance, since one shows the stock and the
// other its benchmark index.
std::unique_ptr<TMinuteLineStockGraph> MakeOverviewCompactTrend() {
  auto graph = std::make_unique<TMinuteLineStockGraph>(&GetHqDataStore());
  graph->LeftMargin = 40;
  graph->RightMargin = 30;
  graph->Compact = true;
  graph->ShowTitle = true;
  return graph;
}

}  // namespace

void SetOverviewPivotGraphMaker(TOverviewGraphMaker maker) { OverviewPivotMaker() = std::move(maker); }
void SetOverviewEmptyGraphMaker(TOverviewGraphMaker maker) { OverviewEmptyMaker() = std::move(maker); }

// ---------------------------------------------------------------------------
// The strip

TTabSet_HQYQ::TTabSet_HQYQ() {
  SetVisible(false);
  SetPainter(kTabPainterDB);
  SetHeight(kOverviewStripHeight);
  SetFontSize(9);
}

void TTabSet_HQYQ::SetTabs(const std::vector<std::string>& captions) {
  // Tabs() is assigned directly, so the strip has to be repainted here.
  Tabs() = captions;
  Repaint();
}

void TTabSet_HQYQ::SetStyle(const RDataRecord_ZBCS& block) {
  style_ = block;
  Border = block.MinGridLineColor;
  BackColor = block.ImageBackColor;
  // Selected and normal tabs get the same fill as the background, which leaves the font color to
  // mark the selected tab.
  SelectedFill = block.ImageBackColor;
  NormalFill = block.ImageBackColor;
  NormalFont = block.TitleFontColor1;
  SelectedFont = kOverviewSelectedFont;
  Repaint();
}

// ---------------------------------------------------------------------------
// The one-pane K-line chart

TStockGraph_FXTX_A::TStockGraph_FXTX_A(TFxtxServices services) {
  auto panel = std::make_unique<TStockGraph_FXTX>(std::move(services));
  // The raw pointer is taken before SetControl receives ownership at the end; panel_ does not own
  // the panel and is valid only while the control lives.
  panel_ = panel.get();
  panel_->SetAlign(TAlign::kClient);
  panel_->SettingsItem().SetEnabled(false);
  panel_->Setup(1);
  panel_->StockItem().SetFrame(true);
  panel_->RequestItem().SetEnabled(true);
  panel_->ApplyStyle(GlobalIndicatorParams(), GlobalSignalParams());
  SetControl(std::move(panel));
}

void TStockGraph_FXTX_A::SetCode(const std::string& code) {
  // SwitchTo passes the code each time the tab is shown; the comparison keeps an unchanged code
  // from being bound again.
  if (panel_->StockItem().GetStockCode() != code) panel_->StockItem().BindCode(code);
}

void TStockGraph_FXTX_A::SetStyle(const RDataRecord_ZBCS& block) {
  style_ = block;
  // The block carries only the indicator settings, so the signal settings are read again from the
  // global ones.
  panel_->ApplyStyle(block, GlobalSignalParams());
  Redraw();
}

void TStockGraph_FXTX_A::KeyDown(uint16_t key, TShiftState shift) {
  (void)shift;
  (void)panel_->ZoomItem().KeyDown(key);
}

void TStockGraph_FXTX_A::Redraw() { panel_->RepaintCharts(); }

// ---------------------------------------------------------------------------
// The overview

TStockGraph_HQYQ::TStockGraph_HQYQ(bool minute_mode, TOverviewServices services)
    : minute_mode_(minute_mode), services_(std::move(services)) {
  tabs_ = &Panel().Add<TTabSet_HQYQ>();
  tabs_->SetAlign(TAlign::kBottom);
  tabs_->SetVisible(true);
  tabs_->SetStyle(GlobalIndicatorParams());
  // The caption that varies follows minute_mode_, the same flag by which GraphOfTab picks the
  // compact trend or the K-line chart.
  tabs_->SetTabs({"笔", "价", minute_mode_ ? "势" : "日", "联", "值"});
  tabs_->SetOnChange([this](TTabSetEx&) { ShowTab(); });
  tabs_->SetTabIndex(kOverviewTabTicks);
  requested_.fill(false);
  // If setting the tab index did not already fire the change handler, ShowTab runs here, so a
  // graph is shown once construction ends.
  if (shown_ == nullptr) ShowTab();
}

TStockGraph_HQYQ::~TStockGraph_HQYQ() {
  // shown_ points to one of the graphs freed below, so it is cleared first. The graphs are freed
  // in the body, while this object, their parent graph, still exists in full.
  shown_ = nullptr;
  tick_graph_.reset();
  distribution_graph_.reset();
  trend_graph_.reset();
  kline_graph_.reset();
  index_trend_graph_.reset();
  pivot_graph_.reset();
  empty_graph_.reset();
}

// Graphs are made on first request and kept. A pivot or empty maker installed after its graph was
// made therefore has no effect on this overview.
TBaseStockGraph* TStockGraph_HQYQ::GraphOfTab(int tab) {
  switch (tab) {
    case kOverviewTabTicks:
      if (!tick_graph_) tick_graph_ = std::make_unique<TExchangeDataStockGraph>(&GetHqDataStore());
      return tick_graph_.get();
    case kOverviewTabDistribution:
      if (!distribution_graph_) {
        distribution_graph_ = std::make_unique<TStockGraph_FJTJ_XT>(&GetHqDataStore());
        // The menu and the event may have been set before this graph existed; the setters store
        // them so that they can be applied here.
        distribution_graph_->SetPopupMenu(distribution_menu_);
        distribution_graph_->SetOnDblClick(distribution_event_);
      }
      return distribution_graph_.get();
    case kOverviewTabChart:
      if (minute_mode_) {
        if (!trend_graph_) trend_graph_ = MakeOverviewCompactTrend();
        return trend_graph_.get();
      }
      if (!kline_graph_) kline_graph_ = std::make_unique<TStockGraph_FXTX_A>(services_.Chart);
      return kline_graph_.get();
    case kOverviewTabIndex:
      if (!index_trend_graph_) index_trend_graph_ = MakeOverviewCompactTrend();
      return index_trend_graph_.get();
    case kOverviewTabPivot:
      if (!pivot_graph_) pivot_graph_ = MakeOverviewGraph(OverviewPivotMaker());
      return pivot_graph_.get();
    // A tab index outside the five cases, such as -1 for no selection, gets the empty graph.
    default:
      if (!empty_graph_) empty_graph_ = MakeOverviewGraph(OverviewEmptyMaker());
      return empty_graph_.get();
  }
}

void TStockGraph_HQYQ::ShowTab() {
  const int tab = tabs_->TabIndex();
  // The graph must exist before RequestTabData runs, because the K-line tab sends its request
  // through the panel of kline_graph_.
  SwitchTo(GraphOfTab(tab), tab);
  RequestTabData(tab);
}

void TStockGraph_HQYQ::SwitchTo(TBaseStockGraph* graph, int tab) {
  // Showing the same graph again skips the hiding, which avoids a needless hide and show.
  if (shown_ != nullptr && shown_ != graph) shown_->SetVisible(false);
  shown_ = graph;
  // Code and style go in before the graph becomes visible, because a graph that was hidden may
  // still hold those of an earlier stock or style.
  PassCode(graph, tab);
  graph->SetParentGraph(this);
  graph->SetAlign(TAlign::kClient);
  graph->SetStyle(Style());
  graph->SetVisible(true);
  graph->Update();
  if (on_graph_changed_) on_graph_changed_(*this);
}

void TStockGraph_HQYQ::PassCode(TBaseStockGraph* graph, int tab) {
  if (graph == nullptr) return;
  // The index tab gets the benchmark index that belongs to code_ in place of the stock itself.
  const std::string code = tab == kOverviewTabIndex ? BenchmarkIndexCodeText(code_) : code_;
  if (auto* chart = dynamic_cast<TStockGraph_FXTX_A*>(graph)) {
    // The K-line chart is not given an empty code, while the other graphs are. A graph of neither
    // type is left untouched.
    if (!code.empty()) chart->SetCode(code);
  } else if (auto* leaf = dynamic_cast<TStockGraph*>(graph)) {
    leaf->SetCode(code);
  }
}

void TStockGraph_HQYQ::RequestTabData(int tab) {
  if (tab < 0 || tab >= kOverviewTabCount || requested_[static_cast<size_t>(tab)]) return;
  // The mark is set even when no code is known yet; SetCodeAll clears it when a different code
  // arrives, so the tab can still ask later.
  requested_[static_cast<size_t>(tab)] = true;
  if (code_.empty()) return;
  IChartRequestSink* sink = services_.Requests;
  switch (tab) {
    case kOverviewTabDistribution:
      if (services_.RequestTickDetail) services_.RequestTickDetail(code_, -1);
      break;
    case kOverviewTabChart:
      if (minute_mode_) {
        if (sink != nullptr) sink->RequestMinuteTrend(sink->MainWindow(), code_);
      } else if (kline_graph_) {
        kline_graph_->Panel().RequestItem().Trigger();
      }
      break;
    case kOverviewTabIndex:
      // The stock's own code is passed here, not the benchmark code that PassCode gives the graph.
      if (sink != nullptr) RequestQuoteWithRelated(*sink, sink->MainWindow(), code_, minute_mode_);
      break;
    // The tick and pivot tabs send no request from here.
    default:
      break;
  }
}

void TStockGraph_HQYQ::SetCodeAll(const std::string& code) {
  // The comparison has to come before code_ is overwritten. Clearing the marks lets each tab ask
  // again when it is next shown.
  if (code != code_) requested_.fill(false);
  TCompositeStockGraph::SetCodeAll(code);
  code_ = code;
  // PassCode reads code_, so it must follow the assignment above. Hidden graphs get the code in
  // SwitchTo.
  PassCode(shown_, tabs_->TabIndex());
}

void TStockGraph_HQYQ::SetStyleAll(const RDataRecord_ZBCS& block) {
  TCompositeStockGraph::SetStyleAll(block);
  tabs_->SetStyle(block);
  // Only the shown graph is styled directly; the others take Style() when SwitchTo shows them.
  if (shown_ != nullptr) shown_->SetStyle(block);
}

void TStockGraph_HQYQ::Redraw() {
  TCompositeStockGraph::Redraw();
  if (shown_ != nullptr) shown_->Redraw();
}

void TStockGraph_HQYQ::KeyDown(uint16_t key, TShiftState shift) {
  TCompositeStockGraph::KeyDown(key, shift);
  if (shown_ != nullptr) shown_->KeyDown(key, shift);
}

void TStockGraph_HQYQ::SetDistributionEvent(TDistributionEvent e) {
  distribution_event_ = std::move(e);
  // Before the distribution tab is first opened there is no graph yet; GraphOfTab then applies the
  // stored event.
  if (distribution_graph_) distribution_graph_->SetOnDblClick(distribution_event_);
}

void TStockGraph_HQYQ::SetDistributionMenu(TPopupMenu* menu) {
  distribution_menu_ = menu;
  if (distribution_graph_) distribution_graph_->SetPopupMenu(menu);
}

}  // namespace qa

// The hook slots of this file (see core/HookCensus.h).
namespace qa {
namespace {
// The lambdas test the makers when called, so they report whether one is installed at that moment,
// not at registration.
[[maybe_unused]] const bool kHookSlotsOfOverview = RegisterHookSlots({
    {"OverviewPivotGraphMaker", THookOwner::kStartUp, +[] { return static_cast<bool>(OverviewPivotMaker()); }, ""},
    {"OverviewEmptyGraphMaker", THookOwner::kStartUp, +[] { return static_cast<bool>(OverviewEmptyMaker()); }, ""},
});
}  // namespace
}  // namespace qa
