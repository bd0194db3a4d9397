// The quote overview panel: a one-letter tab strip at the bottom and, above
// it, one small graph of the current stock per tab: "笔" its latest ticks,
// "价" its price distribution, "势" a small intraday chart (the K-line
// view's panel) or "日" a one-pane K-line chart (the intraday view's),
// "联" the benchmark index's intraday chart, "值" its industry and pivot
// levels. A tab's graph is made the first time it is shown and kept; each
// tab asks the server for its data at most once per code.
//
// GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "views/StockGraph.h"
#include "views/StockGraphFxtx.h"
#include "views/TabSet.h"

namespace qa {

class IChartRequestSink;
class TExchangeDataStockGraph;
class TMinuteLineStockGraph;
class TPopupMenu;
class TStockGraph_FJTJ;
class TStockGraph_FJTJ_XT;

inline constexpr int kOverviewTabTicks = 0;
inline constexpr int kOverviewTabDistribution = 1;
inline constexpr int kOverviewTabChart = 2;
inline constexpr int kOverviewTabIndex = 3;
inline constexpr int kOverviewTabPivot = 4;
inline constexpr int kOverviewTabCount = 5;
inline constexpr int kOverviewStripHeight = 18;
inline constexpr TColor kOverviewSelectedFont = 0xFFFF7E;

// The overview's tab strip: horizontal tabs, 18 pixels high, 9 points.
class TTabSet_HQYQ : public TTabSetEx {
 public:
  TTabSet_HQYQ();
  void SetTabs(const std::vector<std::string>& captions);
  // Colours from the block (grid line, background, title font; highlighted
  // text 0xFFFF7E); repaints.
  void SetStyle(const RDataRecord_ZBCS& block);
  const RDataRecord_ZBCS& Style() const { return style_; }

 private:
  RDataRecord_ZBCS style_{};
};

// A graph whose control is a one-pane K-line panel filling its parent:
// layouts are not saved, the chart is framed, its requests run, and it
// shows with the program's indicator and signal blocks.
class TStockGraph_FXTX_A : public TBaseStockGraph {
 public:
  explicit TStockGraph_FXTX_A(TFxtxServices services = {});
  TStockGraph_FXTX& Panel() const { return *panel_; }

  // Binds the code when the chart shows another one.
  void SetCode(const std::string& code);
  void SetStyle(const RDataRecord_ZBCS& block) override;
  void KeyDown(uint16_t key, TShiftState shift) override;
  void Redraw() override;

 private:
  TStockGraph_FXTX* panel_;
};

// Where the overview's requests go.
struct TOverviewServices {
  // Minute trends and quotes with their related codes; null: none.
  IChartRequestSink* Requests = nullptr;
  // The full tick detail of a code (count -1); null: none.
  std::function<void(std::string_view code, int32_t count)> RequestTickDetail;
  // The K-line tab's panel.
  TFxtxServices Chart;
};

// Makers of the "值" graph and of the graph of tabs without one (the side
// panels install theirs); unset, a plain framed graph stands in.
using TOverviewGraphMaker = std::function<std::unique_ptr<TBaseStockGraph>()>;
void SetOverviewPivotGraphMaker(TOverviewGraphMaker maker);
void SetOverviewEmptyGraphMaker(TOverviewGraphMaker maker);

class TStockGraph_HQYQ : public TCompositeStockGraph {
 public:
  using TGraphChanged = std::function<void(TStockGraph_HQYQ& panel)>;
  using TDistributionEvent = std::function<void(TStockGraph_FJTJ& sender)>;

  explicit TStockGraph_HQYQ(bool minute_mode, TOverviewServices services = {});
  ~TStockGraph_HQYQ() override;

  bool MinuteMode() const { return minute_mode_; }
  TTabSet_HQYQ& Tabs() const { return *tabs_; }
  TBaseStockGraph* Shown() const { return shown_; }
  const std::string& StockCodeText() const { return code_; }
  bool Requested(int tab) const { return tab >= 0 && tab < kOverviewTabCount && requested_[static_cast<size_t>(tab)]; }

  // Shows the selected tab's graph (made on first use), then asks for its
  // data once per code.
  void ShowTab();
  void SetCodeAll(const std::string& code) override;
  void SetStyleAll(const RDataRecord_ZBCS& block) override;
  void Redraw() override;
  void KeyDown(uint16_t key, TShiftState shift) override;

  void SetDistributionEvent(TDistributionEvent e);
  void SetDistributionMenu(TPopupMenu* menu);
  void SetOnGraphChanged(TGraphChanged e) { on_graph_changed_ = std::move(e); }
  const TGraphChanged& OnGraphChanged() const { return on_graph_changed_; }

  // The tab graphs (null until first shown).
  TExchangeDataStockGraph* TickGraph() const { return tick_graph_.get(); }
  TStockGraph_FJTJ_XT* DistributionGraph() const { return distribution_graph_.get(); }
  TMinuteLineStockGraph* TrendGraph() const { return trend_graph_.get(); }
  TStockGraph_FXTX_A* KLineGraph() const { return kline_graph_.get(); }
  TMinuteLineStockGraph* IndexTrendGraph() const { return index_trend_graph_.get(); }
  TBaseStockGraph* PivotGraph() const { return pivot_graph_.get(); }

 private:
  TBaseStockGraph* GraphOfTab(int tab);
  void SwitchTo(TBaseStockGraph* graph, int tab);
  void PassCode(TBaseStockGraph* graph, int tab);
  void RequestTabData(int tab);

  bool minute_mode_;
  TOverviewServices services_;
  TTabSet_HQYQ* tabs_ = nullptr;
  TBaseStockGraph* shown_ = nullptr;
  std::array<bool, kOverviewTabCount> requested_{};
  std::string code_;
  TPopupMenu* distribution_menu_ = nullptr;
  TDistributionEvent distribution_event_;
  TGraphChanged on_graph_changed_;

  std::unique_ptr<TExchangeDataStockGraph> tick_graph_;
  std::unique_ptr<TStockGraph_FJTJ_XT> distribution_graph_;
  std::unique_ptr<TMinuteLineStockGraph> trend_graph_;
  std::unique_ptr<TStockGraph_FXTX_A> kline_graph_;
  std::unique_ptr<TMinuteLineStockGraph> index_trend_graph_;
  std::unique_ptr<TBaseStockGraph> pivot_graph_;
  std::unique_ptr<TBaseStockGraph> empty_graph_;
};

}  // namespace qa
