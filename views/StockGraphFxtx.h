// The multi-pane K-line panel: a black panel stacking N chart controls with
// 3-pixel splitters between them, all showing one stock in one period and
// sharing the first chart's layout object (so they page, zoom and move the
// cursor together). The panel loads the stock's bars (the stock of the
// manager for day-based periods, a minute stock it builds and owns for
// minute periods), schedules its own chart-data requests, re-reads local
// files shortly after a code is bound, reloads some seconds after quote
// changes and keeps its pane layout in the settings (one section per pane
// count).
//
// Each concern is a small item object; the panel owns them all, in one list,
// in a fixed order (charts, splitters, events, stock, layout, settings,
// stock chosen, drawing tool, popup, quote refresh, requests, panel chosen,
// simulated bars, zoom keys, file re-read). TStockGraphList_FXTX is the row
// of panels a view owns.
//
// The views that stack several panels (the multi-stock views, the quote
// overview) and the K-line view reuse the timing and the layout split of
// views/KlinePanelSchedule.h.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/IndicatorBlocks.h"
#include "views/KlinePanelSchedule.h"
#include "views/StockGraph.h"

namespace qa {

class IChartRequestSink;
class TConfigItem_GPTX;
class TDataList_MNSJ;
class TObserver;
class TPopupMenu;
class TSplitter;
class TStock;
class TStockGraph_FXTX;
class TStockImage;
class TStockManager;
class TSubjectData;
class TTimer;
struct RDataRecords_MNSJ;

inline constexpr int kFxtxSplitterHeight = 3;
// A stock of the manager holding fewer day bars than this is read again
// from the local files shortly after its code was bound.
inline constexpr int kFxtxFewDayBars = 100;

// What a panel reaches outside itself; its owner fills it in.
struct TFxtxServices {
  // Where chart-data requests go; null: none leave.
  IChartRequestSink* Requests = nullptr;
  // Where pane layouts live (section per pane count); null: the
  // multi-pane sections of the program's settings file.
  TConfigItem_GPTX* Layouts = nullptr;
  // Null: GetStockManager().
  TStockManager* Stocks = nullptr;
  // The subject whose updates trigger the delayed reload; null:
  // GetRealTimeData().
  TSubjectData* Quotes = nullptr;
  int64_t QuoteRefreshMs = kQuoteRefreshMs;
  // Builds the stock of a minute period; null: BuildMinuteStock.
  std::function<std::unique_ptr<TStock>(uint8_t period, std::string_view code)> MakeMinuteStock;
};

// Whether a code text is a plain number above 0 (requests go only for these).
bool IsRequestableCode(std::string_view code);
// 3 for Shanghai B-share and fund codes, else 2.
int32_t PriceDecimalsOfCode(std::string_view code);

// ---- items ----

class TGraphItem_FXTX {
 public:
  explicit TGraphItem_FXTX(TStockGraph_FXTX& panel) : panel_(panel) {}
  virtual ~TGraphItem_FXTX() = default;
  TGraphItem_FXTX(const TGraphItem_FXTX&) = delete;
  TGraphItem_FXTX& operator=(const TGraphItem_FXTX&) = delete;
  TStockGraph_FXTX& Panel() const { return panel_; }

 protected:
  TStockGraph_FXTX& panel_;
};

// The charts, made on the panel with tag = index, hidden and unaligned.
class TStockImageList : public TGraphItem_FXTX {
 public:
  using TGraphItem_FXTX::TGraphItem_FXTX;
  // Frees the charts (those borrowing chart 0's layout object first).
  ~TStockImageList() override;
  void Make(int n);
  int Count() const { return static_cast<int>(charts_.size()); }
  TStockImage* Get(int index) const;
  std::span<TStockImage* const> All() const { return charts_; }
  void Free();

 private:
  std::vector<TStockImage*> charts_;
};

// The splitters (tag = index, 3 pixels high, hidden) and their positions.
class TSplitterList : public TGraphItem_FXTX {
 public:
  using TGraphItem_FXTX::TGraphItem_FXTX;
  ~TSplitterList() override;
  void Make(int n);
  int Count() const { return static_cast<int>(splitters_.size()); }
  TSplitter* Get(int index) const;
  std::vector<int>& Positions() { return positions_; }
  const std::vector<int>& Positions() const { return positions_; }
  void Free();

 private:
  std::vector<TSplitter*> splitters_;
  std::vector<int> positions_;
};

// Binds the charts' events and the shared layout object.
class TGraphItem_FXTX_TXSJ : public TGraphItem_FXTX {
 public:
  using TGraphItem_FXTX::TGraphItem_FXTX;
  void Bind();
};

// The stock the charts show.
class TGraphItem_FXTX_SJ : public TGraphItem_FXTX {
 public:
  explicit TGraphItem_FXTX_SJ(TStockGraph_FXTX& panel);
  ~TGraphItem_FXTX_SJ() override;

  // Starts the file re-read, asks for the stock's data (mode 0, when the
  // requests are enabled and the panel shows), then SetCode.
  void BindCode(std::string_view code);
  // Loads the bars of the code into every chart; an empty code clears
  // them; a code the manager does not know (day-based periods) leaves the
  // charts as they are.
  void SetCode(std::string_view code);
  // SetCode of chart 0's code, when the panel shows.
  void Reload();
  std::string GetStockCode() const;
  uint8_t GetPeriod() const;
  bool GetAdjust() const;
  void SetPeriod(uint8_t period);
  void SetCustomPeriod(int32_t days);
  void SetAdjust(bool on);
  void SetFrame(bool on);
  // The name of the stock shown (empty when none).
  const std::string& StockName() const { return name_; }
  // The minute stock held for a minute period (null otherwise).
  const TStock* MinuteStock() const { return minute_stock_.get(); }

 private:
  void Show(const TStock* stock, std::string_view code);

  std::unique_ptr<TStock> minute_stock_;
  std::string name_;
  int shown_count_ = 0;  // bars at the last show
};

// Arranges the charts and splitters for the pane count.
class TGraphItem_FXTX_TZQY : public TGraphItem_FXTX {
 public:
  using TGraphItem_FXTX::TGraphItem_FXTX;
  int PaneCount() const { return pane_count_; }
  void SetPaneCountValue(int n) { pane_count_ = n; }
  void Arrange();

 private:
  int pane_count_ = 0;
};

// Loads and saves the pane layout of the current pane count.
class TGraphItem_FXTX_BCSZ : public TGraphItem_FXTX {
 public:
  using TAfterSave = std::function<void(TStockGraph_FXTX& panel)>;
  using TGraphItem_FXTX::TGraphItem_FXTX;
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on) { enabled_ = on; }
  void SetOnAfterSave(TAfterSave h) { after_save_ = std::move(h); }
  void LoadLayout();
  void SaveLayout();
  // The active chart's pane type, then SaveLayout.
  void SetImageType(uint8_t type);

 private:
  bool enabled_ = true;
  TAfterSave after_save_;
};

// Double-click: a stock was chosen.
class TGraphItem_FXTX_XZGP : public TGraphItem_FXTX {
 public:
  using TStockChosen = std::function<void(TStockGraph_FXTX& panel, const std::string& code)>;
  using TGraphItem_FXTX::TGraphItem_FXTX;
  void SetOnChosen(TStockChosen h) { chosen_ = std::move(h); }
  void Fire(const std::string& code) const;

 private:
  TStockChosen chosen_;
};

// Drawing tools of all charts.
class TGraphItem_FXTX_HX : public TGraphItem_FXTX {
 public:
  using TGraphItem_FXTX::TGraphItem_FXTX;
  // Every chart takes the tool; the screen cursor is the cross while a
  // tool is chosen, else the default.
  void SetDrawTool(int tool);
};

// Right-button release: the popup menu at the screen point.
class TGraphItem_FXTX_TCCD : public TGraphItem_FXTX {
 public:
  using TGraphItem_FXTX::TGraphItem_FXTX;
  void SetMenu(TPopupMenu* menu) { menu_ = menu; }
  TPopupMenu* Menu() const { return menu_; }
  void Popup(TPoint screen_point) const;

 private:
  TPopupMenu* menu_ = nullptr;
};

// Items that work on a timer: Tick stops it and does the work; Start
// enables it.
class TGraphItem_FXTX_DSSX : public TGraphItem_FXTX {
 public:
  using TGraphItem_FXTX::TGraphItem_FXTX;
  virtual void Tick() = 0;
  virtual void Start() = 0;
  virtual TTimer& Timer() const = 0;
};

// Reloads the stock some seconds after the last burst of quote updates
// (a hidden panel: after it shows again, if quotes came meanwhile), and
// shortly (kRequestMergeMs) after a history reply for the shown stock
// (or a market-wide one) was stored: those replies post no message, and the
// bars of a stock no view shows go to its file alone, so a panel showing a
// stock without local files would keep only today's bar.
class TGraphItem_FXTX_HQSX : public TGraphItem_FXTX_DSSX {
 public:
  TGraphItem_FXTX_HQSX(TStockGraph_FXTX& panel, TSubjectData* quotes, int64_t interval_ms);
  ~TGraphItem_FXTX_HQSX() override;
  void Tick() override;
  void Start() override { refresh_.Kick(); }
  TTimer& Timer() const override { return refresh_.Timer(); }
  TDelayedRefresh& Refresh() { return refresh_; }
  TDelayedRefresh& ArrivalRefresh() { return arrival_refresh_; }
  // The panel shows again: quotes that came while it hid reload it.
  void PanelShown();

 private:
  void HistoryArrived();
  // The arrivals' reload: the stock's files read again first when a reply
  // was for it.
  void ReloadArrivals();

  TDelayedRefresh refresh_;
  TDelayedRefresh arrival_refresh_;
  bool missed_quotes_ = false;
  std::unique_ptr<TObserver> observer_;
  std::unique_ptr<TObserver> arrival_observer_;
  bool reread_files_ = false;
};

// Chart-data requests, merged as views/KlinePanelSchedule.h says.
class TGraphItem_FXTX_QQSJ : public TGraphItem_FXTX_DSSX {
 public:
  explicit TGraphItem_FXTX_QQSJ(TStockGraph_FXTX& panel);
  void Tick() override { scheduler_.Run(); }
  void Start() override { Schedule(0); }
  TTimer& Timer() const override { return scheduler_.Timer(); }

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on) { enabled_ = on; }
  void Schedule(int mode) { scheduler_.Schedule(mode); }
  // Schedule(0) when enabled and the panel shows.
  void Trigger();
  // Day-based periods: modes 0 and 2 for the first visible chart showing
  // that pane type.
  void RequestForType(uint8_t type);
  TPaneRequestScheduler& Scheduler() { return scheduler_; }

 private:
  void RunMode(int mode);

  TPaneRequestScheduler scheduler_;
  bool enabled_ = false;
};

// Press: this panel was chosen.
class TGraphItem_FXTX_XZTX : public TGraphItem_FXTX {
 public:
  using TPanelChosen = std::function<void(TStockGraph_FXTX& panel, TMouseButton button)>;
  using TGraphItem_FXTX::TGraphItem_FXTX;
  void SetOnChosen(TPanelChosen h) { chosen_ = std::move(h); }
  void Fire(TMouseButton button);

 private:
  TPanelChosen chosen_;
};

// Simulated future bars for every chart.
class TGraphItem_FXTX_MNSJ : public TGraphItem_FXTX {
 public:
  explicit TGraphItem_FXTX_MNSJ(TStockGraph_FXTX& panel);
  ~TGraphItem_FXTX_MNSJ() override;
  void Set(std::span<const RDataRecords_MNSJ> records);
  // Clears the list and the charts' simulation (when not empty).
  void Clear();
  bool HasData() const;

 private:
  std::unique_ptr<TDataList_MNSJ> list_;
};

// Up and Down zoom every chart.
class TGraphItem_FXTX_TXSF : public TGraphItem_FXTX {
 public:
  using TGraphItem_FXTX::TGraphItem_FXTX;
  // True when the key was used.
  bool KeyDown(uint16_t key);
};

// Re-reads a stock with few day bars shortly after a code was bound.
class TGraphItem_FXTX_DQWJ : public TGraphItem_FXTX_DSSX {
 public:
  explicit TGraphItem_FXTX_DQWJ(TStockGraph_FXTX& panel);
  ~TGraphItem_FXTX_DQWJ() override;
  void Tick() override;
  void Start() override;
  TTimer& Timer() const override { return *timer_; }
  // The stock is read again when it holds fewer day bars than at the last
  // check; the count is remembered.
  void CheckStock(TStock& stock);

 private:
  std::unique_ptr<TTimer> timer_;
  int last_count_ = 0;
};

// ---- the panel ----

class TStockGraph_FXTX : public TStockGraphPanel {
 public:
  explicit TStockGraph_FXTX(TFxtxServices services = {});
  ~TStockGraph_FXTX() override;

  // n charts and n splitters, events bound, then SetPaneCount(n).
  void Setup(int n);
  // 1 <= n <= number of charts and another count: the layout of n panes
  // is loaded and applied. Anything else changes nothing.
  void SetPaneCount(int n);
  int PaneCount() const { return layout_->PaneCount(); }
  // Loads the saved layout of the current count again and applies it (the
  // owner's after-save callback does it for its other panels).
  void ReloadLayout();
  // While the panel is visible: every chart redraws, every visible splitter
  // repaints.
  void RepaintCharts();
  void ApplyStyle(const RDataRecord_ZBCS& indicators, const RDataRecord_XHCS& signals);

  // The chart last pressed when visible, else chart 0 (null before Setup).
  TStockImage* ActiveChart() const;
  void SetActiveChart(TStockImage* chart) { active_ = chart; }
  // Charts 0..PaneCount()-1.
  std::vector<TStockImage*> ShownCharts() const;

  const TFxtxServices& Services() const { return services_; }
  TStockManager& Stocks() const;
  TConfigItem_GPTX* LayoutStore() const;

  TStockImageList& Charts() const { return *charts_; }
  TSplitterList& Splitters() const { return *splitters_; }
  TGraphItem_FXTX_SJ& StockItem() const { return *stock_; }
  TGraphItem_FXTX_TZQY& LayoutItem() const { return *layout_; }
  TGraphItem_FXTX_BCSZ& SettingsItem() const { return *settings_; }
  TGraphItem_FXTX_XZGP& StockChosenItem() const { return *stock_chosen_; }
  TGraphItem_FXTX_HX& LineToolItem() const { return *line_tool_; }
  TGraphItem_FXTX_TCCD& PopupItem() const { return *popup_; }
  TGraphItem_FXTX_HQSX& QuoteRefreshItem() const { return *quote_refresh_; }
  TGraphItem_FXTX_QQSJ& RequestItem() const { return *requests_; }
  TGraphItem_FXTX_XZTX& PanelChosenItem() const { return *panel_chosen_; }
  TGraphItem_FXTX_MNSJ& SimulationItem() const { return *simulation_; }
  TGraphItem_FXTX_TXSF& ZoomItem() const { return *zoom_; }
  TGraphItem_FXTX_DQWJ& FileReadItem() const { return *file_read_; }
  int ItemCount() const { return static_cast<int>(items_.size()); }

 protected:
  void Resize() override;
  void VisibleChanged() override;

 private:
  template <class T, class... Args>
  T* AddItem(Args&&... args);

  TFxtxServices services_;
  std::vector<std::unique_ptr<TGraphItem_FXTX>> items_;
  TStockImageList* charts_ = nullptr;
  TSplitterList* splitters_ = nullptr;
  TGraphItem_FXTX_TXSJ* events_ = nullptr;
  TGraphItem_FXTX_SJ* stock_ = nullptr;
  TGraphItem_FXTX_TZQY* layout_ = nullptr;
  TGraphItem_FXTX_BCSZ* settings_ = nullptr;
  TGraphItem_FXTX_XZGP* stock_chosen_ = nullptr;
  TGraphItem_FXTX_HX* line_tool_ = nullptr;
  TGraphItem_FXTX_TCCD* popup_ = nullptr;
  TGraphItem_FXTX_HQSX* quote_refresh_ = nullptr;
  TGraphItem_FXTX_QQSJ* requests_ = nullptr;
  TGraphItem_FXTX_XZTX* panel_chosen_ = nullptr;
  TGraphItem_FXTX_MNSJ* simulation_ = nullptr;
  TGraphItem_FXTX_TXSF* zoom_ = nullptr;
  TGraphItem_FXTX_DQWJ* file_read_ = nullptr;
  TStockImage* active_ = nullptr;
};

// The panels of a view. REQUIRES: the parent given to Make outlives the
// list (or Clear runs before it goes).
class TStockGraphList_FXTX {
 public:
  TStockGraphList_FXTX() = default;
  ~TStockGraphList_FXTX();
  TStockGraphList_FXTX(const TStockGraphList_FXTX&) = delete;
  TStockGraphList_FXTX& operator=(const TStockGraphList_FXTX&) = delete;

  // n panels on the parent, panel i with tag i, hidden and unaligned, each
  // set up with `panes` panes.
  void Make(TWinControl& parent, int n, int panes, const TFxtxServices& services = {});
  int Count() const { return static_cast<int>(panels_.size()); }
  TStockGraph_FXTX* Get(int index) const;
  int IndexOf(const TStockGraph_FXTX* panel) const;
  // The first panel whose chart 0 shows the code; -1 when none.
  int IndexOfCode(std::string_view code) const;
  // The non-empty codes of the first n panels (all when n <= 0 or n > Count).
  void CodeList(std::vector<std::string>& list, int n) const;
  void RepaintAll();
  void ApplyStyleAll(const RDataRecord_ZBCS& indicators, const RDataRecord_XHCS& signals);
  // Frees the panels.
  void Clear();

 private:
  TWinControl* parent_ = nullptr;
  std::vector<TStockGraph_FXTX*> panels_;
};

}  // namespace qa
