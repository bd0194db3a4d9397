// The K-line analysis views of the display area.
//
// `TBaseImageView`: up to five chart controls (TStockImage) stacked in the
// chart area with 3-pixel splitters between them, the favourite-indicator
// tabs at the bottom. Charts 1..4 borrow chart 0's layout object, so paging,
// zoom and the cursor act on every pane at once. The view keeps the period,
// the custom day count, the pane count and the active chart (the one last
// pressed), handles the chart keys (cursor, zoom, paging, period steps,
// pane-type cycling) and the mouse (crosshair, popup menus, pane zoom).
// Pane layouts are kept per pane count in [StockImageView<n>].
//
// `TImageDisplayBaseView`: turns the code into chart data: the stock's day
// bars (or a minute stock it builds for minute periods) go to every chart;
// requests of modes 0 (refresh), 1 (more bars) and 2 (older history) leave
// through the shared pane request scheduler; a file re-read timer (100 ms)
// and a quote-refresh timer (2000 ms) reload the charts.
//
// `TImageDisplayView` (stocks) and `TImageDisplayZsView` (indexes) differ in
// their right column and in what RequestData asks for. The right column is
// made by a registered factory (SetImageSideColumnFactory); without one the
// column is an empty composite.
//
// GUI thread only. REQUIRES: the owner window outlives the view.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/StockType.h"
#include "views/BaseView.h"

namespace qa {

class TStockImage;
class TSplitter;
class TTabSet_ZB;
class TStockGraph_HQYQ;
class TStock;
class TPopupMenu;
class TPaneRequestScheduler;
class TDelayedRefresh;
class TTimer;
class TObserver;
class IChartRequestSink;
class TDataList_GJXF;
class TDataList_MNSJ;
struct RDataRecords_MNSJ;
struct RDataRecord_STK_DAY;

inline constexpr int kMaxImagePanes = 5;
inline constexpr int kImageSplitterHeight = 3;
inline constexpr int kCtrlCursorStep = 20;
inline constexpr int kMinuteStockRereadBars = 100;

// ---- period steps ------------------------------------------------------------------------------

// What "+" (up) or "-" does to a period: nothing, a plain period or the
// custom period of `days` days.
struct TPeriodStep {
  enum Kind : uint8_t { kNone, kPeriod, kCustom } kind = kNone;
  uint8_t period = 0;
  int32_t days = 0;
  bool operator==(const TPeriodStep&) const = default;
};
TPeriodStep StepPeriod(uint8_t period, int32_t custom_days, bool up);

// ---- what the K-line views ask of windows built beside them -------------------------------------

// Opens the history-minute window over `owner` for a day bar of the code
// (modal; returns when it closed); the window asks through `thread`.
// Unregistered: nothing opens.
using OpenHistoryDayFn =
    std::function<void(TWinControl* owner, TStockServiceThread* thread, const RDataRecord_STK_DAY& bar)>;
void SetOpenHistoryDay(OpenHistoryDayFn open);
const OpenHistoryDayFn& OpenHistoryDay();

class TBaseImageView;
// The floating bar-detail window: shows the values of the bar under the
// cursor (bar null: the date only), and hides.
class IBarDetailWindow {
 public:
  virtual ~IBarDetailWindow() = default;
  virtual void ShowBarDetail(TWinControl* owner, TBaseImageView* view, const RDataRecord_STK_DAY* bar,
                             int32_t date) = 0;
  virtual void HideBarDetail() = 0;
};
// Not owned; null unregisters.
void SetBarDetailWindow(IBarDetailWindow* window);
IBarDetailWindow* BarDetailWindow();

// The program's windows of the K-line views (bar detail, history minutes,
// custom days): registered at start-up, their windows freed at shutdown.
void RegisterKlineViewWindows();
void UnregisterKlineViewWindows();

// ---- TBaseImageView -----------------------------------------------------------------------------

class TBaseImageView : public TStockView_GP_BM {
 public:
  using PaneZoomEvent = std::function<void(TBaseImageView& sender, int chart_index)>;
  using ChartEvent = std::function<void(TStockImage& chart)>;

  TBaseImageView(TWinControl* owner, int panes);
  ~TBaseImageView() override;

  void AfterConstruction() override;

  // ---- operations of the main window ----
  void SetPeriod(uint8_t period);
  void SetCustomPeriod(int32_t days);
  void SetPaneCount(int n);
  void SetChartType(int index, uint8_t type);
  int GetIndicatorType() const;
  void SetBarCount(int32_t n);
  void SetAdjust(bool on);
  void SetDrawTool(int tool);
  void ShowMoreBars();
  void ShowFewerBars();
  void PageBack();
  void PageForward();
  // The callbacks of every chart's pane title: the indicator name and the
  // indicator switch button.
  void SetTitleClick(ChartEvent event);
  void SetIndicatorSwitch(ChartEvent event);
  // Opens the history-minute window for the cursor bar of `chart` (chart 0
  // when null); true when it opened.
  bool OpenHistoryMinutes(TStockImage* chart);
  // Repair marks from the chart popup menu, at the screen point where the
  // menu opened: the bar under it on chart 0, direction 1 up, 0 down.
  void AddRepairMark(TPoint screen, uint8_t direction);
  void RemoveRepairMark(TPoint screen);
  void RemoveAllRepairMarks();
  const TDataList_GJXF& RepairMarks() const { return *repair_marks_; }
  // Simulated future bars for every chart.
  void SetSimulation(std::span<const RDataRecords_MNSJ> records);
  void ClearSimulation();
  bool HasSimulation() const;
  // Hides the cursor and crosshair on every chart, with the hint.
  void HideChartCursor();
  // The popup menu of the interval statistics (not owned).
  void SetIntervalMenu(TPopupMenu* menu) { interval_menu_ = menu; }
  TPopupMenu* IntervalMenu() const { return interval_menu_; }
  // Raised by a double-click that opened no window.
  void SetOnPaneZoom(PaneZoomEvent event) { on_pane_zoom_ = std::move(event); }
  const PaneZoomEvent& OnPaneZoom() const { return on_pane_zoom_; }

  // 27-29.
  virtual void SetImageType(uint8_t type);
  // Asks the server for what the active chart's pane needs (its sections);
  // nothing here. A pane type picked from a menu calls it.
  virtual void RequestActivePaneData() {}
  virtual void BindImageEvents(TStockImage& chart);
  virtual void ImageActivated(TStockImage& chart) { (void)chart; }

  // Lays the shown charts and splitters out in the chart area.
  void Relayout();

  void Refresh() override;
  void ApplyStyle() override;
  void KeyDown(uint16_t key, TShiftState shift) override;
  bool KeyPress(char32_t key) override;
  void SaveSettings() override;
  void LoadSettings() override;

  // ---- state ----
  uint8_t Period() const { return period_; }
  int32_t CustomDays() const { return custom_days_; }
  int PaneCount() const { return pane_count_; }
  TStockImage& Chart(int i) const { return *charts_[static_cast<size_t>(i)]; }
  bool HasCharts() const { return charts_[0] != nullptr; }
  TSplitter& PaneSplitter(int i) const { return *splitters_[static_cast<size_t>(i)]; }
  int SplitterPos(int i) const { return positions_[static_cast<size_t>(i)]; }
  TStockImage& ActiveChart() const { return *active_; }
  int ActiveIndex() const;
  void SetActiveChart(int i);
  TTabSet_ZB& IndicatorTabs() const { return *tabs_; }
  int DrawTool() const { return draw_tool_; }
  bool CrossMode() const { return cross_mode_; }
  // The chart the cursor keys move by: the active chart when it shows
  // candles, else the first shown candle chart, else the active chart.
  TStockImage& ReferenceChart() const;
  // Pane zoom memory: the zoomed pane and the pane count before (-1 / 0).
  int ZoomIndex() const { return zoom_index_; }
  int ZoomCount() const { return zoom_count_; }

  // Pane zoom over the main window's two K-line views, the clicked one
  // first (other may be null).
  static void ApplyPaneZoom(TBaseImageView& clicked, int index, TBaseImageView* other);

 protected:
  // The view re-loads the current code after a period step.
  virtual void ReloadAfterPeriodStep() { SetStockCode(StockCode()); }
  // Mode 1 after the Down key (TImageDisplayBaseView).
  virtual void MoreBarsWanted() {}
  // The shown charts were laid out, before they repaint (charts that were
  // hidden take the current bars here).
  virtual void ChartsShown() {}
  virtual void HideBarDetail() {}
  // The chart area's height for the panes (the tabs' strip excluded).
  int PaneAreaHeight() const;
  void ChartMouseDown(TStockImage& chart, TMouseButton button, TShiftState shift, int x, int y);
  void ChartMouseUp(TStockImage& chart, TMouseButton button, TShiftState shift, int x, int y);
  void ChartDblClick(TStockImage& chart);
  // A new stock or period: the marks go without telling the charts.
  void ClearRepairMarksQuietly();
  void ResetZoomMemory() {
    zoom_index_ = -1;
    zoom_count_ = 0;
  }

 private:
  void CursorKey(uint16_t key, bool ctrl);
  void MoveCursorOnAll(int column);
  void HideCursorOnAll();
  void PeriodStepKey(bool up);
  void OpenIntervalMenu(TStockImage& chart, int x, int y);
  void SplitterMoved();

  int initial_panes_;
  std::array<TStockImage*, kMaxImagePanes> charts_{};
  std::array<TSplitter*, kMaxImagePanes> splitters_{};
  std::array<int, kMaxImagePanes> positions_{};
  TTabSet_ZB* tabs_ = nullptr;
  TStockImage* active_ = nullptr;
  uint8_t period_ = 0;
  int32_t custom_days_ = 10;
  int draw_tool_ = 0;
  bool cross_mode_ = false;
  int32_t bar_count_ = 0;
  int pane_count_ = 0;
  int zoom_index_ = -1;
  int zoom_count_ = 0;
  bool relaying_ = false;
  TPopupMenu* interval_menu_ = nullptr;
  PaneZoomEvent on_pane_zoom_;
  std::unique_ptr<TDataList_GJXF> repair_marks_;
  std::unique_ptr<TDataList_MNSJ> simulation_;
};

// ---- TImageDisplayBaseView ----------------------------------------------------------------------

// Where the K-line views send their requests. The program's default goes
// through the view's service thread.
class IImageViewService {
 public:
  virtual ~IImageViewService() = default;
  virtual bool Connected() = 0;
  // The code's real-time subscription and ticks.
  virtual void RequestQuote(const std::string& code) = 0;
  // The rise/fall distribution of the market (index view).
  virtual void RequestDistribution() = 0;
  // Real-time records of the "\n"-separated codes.
  virtual void RequestRealTimeList(const std::string& codes) = 0;
  // The chart-data requests.
  virtual IChartRequestSink& Sink() = 0;
};

// The right column of a K-line view (index: the index view's column).
class TImageDisplayBaseView;
class THighLowGraph;
using ImageSideColumnFactory =
    std::function<std::unique_ptr<TCompositeStockGraph>(TImageDisplayBaseView& view, bool index)>;
void SetImageSideColumnFactory(ImageSideColumnFactory factory);

class TImageDisplayBaseView : public TBaseImageView {
 public:
  TImageDisplayBaseView(TWinControl* owner, int panes);
  ~TImageDisplayBaseView() override;

  void AfterConstruction() override;

  // 30: the composite shown in the right panel.
  virtual std::unique_ptr<TCompositeStockGraph> CreateSideContent();
  virtual bool IsIndexView() const { return false; }

  void SetStockCode(const std::string& code) override;
  void RequestData(int reply, const std::string& code) override;
  void SetImageType(uint8_t type) override;
  void RequestActivePaneData() override;
  void ImageActivated(TStockImage& chart) override;
  void BindImageEvents(TStockImage& chart) override;
  bool KeyPress(char32_t key) override;
  void SetVisible(bool visible) override;
  void ApplyStyle() override;

  // Hands the code's bars to the charts (nothing while an interval
  // selection is being drawn or for a code without a stock).
  void Load(const std::string& code);
  // Load (current code) when visible.
  void Reload();
  // Schedules a request mode (0, 1, 2).
  void ScheduleRequest(int mode);

  // Tests and tools: the service (not owned; null: the service thread).
  void SetService(IImageViewService* service) { service_ = service; }
  IImageViewService* Service();
  // The modes that ran, in order (kept for the dump and tests).
  const std::vector<int>& ModesRun() const { return modes_run_; }
  void ClearModesRun() { modes_run_.clear(); }
  bool HighLowPanelShown() const { return high_low_shown_; }
  TStock* MinuteStock() const { return minute_stock_.get(); }
  TCompositeStockGraph* SideContent() const { return side_content_.get(); }
  TCompositeStockGraph* HighLowPanel() const { return high_low_.get(); }
  THighLowGraph* HighLowGraph() const { return high_low_graph_.get(); }
  TPaneRequestScheduler& Scheduler() const { return *scheduler_; }
  TTimer& RereadTimer() const { return *reread_; }
  TDelayedRefresh& QuoteRefresh() const { return *quote_refresh_; }
  // Runs kRequestMergeMs after a history reply for the shown stock arrived.
  TDelayedRefresh& ArrivalRefresh() const { return *arrival_refresh_; }

 protected:
  void ReloadAfterPeriodStep() override { SetStockCode(StockCode()); }
  void MoreBarsWanted() override { ScheduleRequest(1); }
  void HideBarDetail() override;
  void ChartsShown() override;
  // The index view adds its own requests.
  virtual void RequestExtra(const std::string& code) { (void)code; }
  void ShowHighLowPanel(bool show, TStockImage* chart, bool from_activation);

 private:
  void RunMode(int mode);
  // The stock's local files are read before its first showing in this
  // view: the charts compute over its whole local history from the first
  // picture on, whatever of the server's answers came first.
  void ReadLocalHistoryOnce(TStock& stock, const std::string& code);
  // Binds the overview's compact intraday chart, when shown, to this view.
  void BindOverviewChart(TStockGraph_HQYQ& overview);
  void RereadCheck(TStock& stock);
  void RereadTick();
  void ShowStock(TStock* stock, const std::string& code);

  std::unique_ptr<TPaneRequestScheduler> scheduler_;
  std::unique_ptr<TTimer> reread_;
  std::unique_ptr<TDelayedRefresh> quote_refresh_;
  std::unique_ptr<TObserver> quote_observer_;
  std::unique_ptr<TDelayedRefresh> arrival_refresh_;
  std::unique_ptr<TObserver> arrival_observer_;
  std::unique_ptr<TCompositeStockGraph> side_content_;
  std::unique_ptr<TCompositeStockGraph> high_low_;
  std::unique_ptr<THighLowGraph> high_low_graph_;
  std::unique_ptr<TStock> minute_stock_;
  // What the shown charts hold; hidden charts hold no bars (they would
  // compute for nothing) and take these when shown.
  const TDayList* bars_ = nullptr;
  std::string bars_code_;
  int bars_decimals_ = 2;
  std::unique_ptr<IImageViewService> own_service_;
  IImageViewService* service_ = nullptr;
  std::vector<int> modes_run_;
  int reread_count_ = -1;
  std::set<std::string> history_read_;  // codes whose local files were read
  bool high_low_shown_ = false;
  TStockImage* high_low_chart_ = nullptr;
};

class TImageDisplayView : public TImageDisplayBaseView {
 public:
  TImageDisplayView(TWinControl* owner, int panes) : TImageDisplayBaseView(owner, panes) {}
};

class TImageDisplayZsView : public TImageDisplayBaseView {
 public:
  TImageDisplayZsView(TWinControl* owner, int panes) : TImageDisplayBaseView(owner, panes) {}
  bool IsIndexView() const override { return true; }
  // A code that is no index raises OnSwitchView (view kind 0) and stops
  // there when that event is assigned.
  void SetStockCode(const std::string& code) override;

 protected:
  void RequestExtra(const std::string& code) override;
};

}  // namespace qa
