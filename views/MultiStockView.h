// The multi-stock chart views: several stocks side by side, each in its own
// multi-pane K-line panel with two panes.
//
//   TStockView_DG    the panel list, the active panel, the chart count;
//   TStockView_DGTX  arrangement, pane control, simulated bars, request
//                    scheduling, panel selection, settings follow-up and the
//                    more-history key (view items);
//   TStockView_DGTL  "多股同列": 4 (kind 3, 2 x 2) or 9 (kind 4, 3 x 3) charts
//                    paging through the current stock list;
//   TStockView_GPDB  "股票对比": 4 charts (kind 10): the current stock and three
//                    saved comparison codes ([GPDB] "StockCode<i>").
//
// The panels are reached through IMultiStockPanel. The multi-pane K-line
// panel registers a factory for them (SetMultiStockPanelFactory); without one
// each panel is a plain black panel that remembers its code and what it was
// asked (enough for the view's own behaviour).
//
// An unsupported view kind raises EViewKindError with the view's text and
// the view keeps its kind; the main window's event boundary logs and shows it.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/IndicatorBlocks.h"
#include "views/BaseView.h"

namespace qa {

class TTimer;
class IViewRequests;
struct RDataRecords_MNSJ;

inline constexpr const char* kMultiListKindErrorText = "设置多股同列数量错误。";
inline constexpr const char* kCompareKindErrorText = "设置股票数量错误。";
inline constexpr int kMultiPanelPanes = 2;
inline constexpr int kSimulatedPaneType = 78;
inline constexpr int64_t kMultiRequestMs = 100;

class EViewKindError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One multi-pane K-line panel as the multi-stock views drive it.
class IMultiStockPanel {
 public:
  using PanelEvent = std::function<void(IMultiStockPanel& sender)>;
  using CodeEvent = std::function<void(IMultiStockPanel& sender, const std::string& code)>;

  virtual ~IMultiStockPanel() = default;
  // Puts the panel's control on a host window (null takes it off).
  virtual void PlaceOn(TWinControl* host) = 0;
  virtual void SetBounds(int left, int top, int width, int height) = 0;
  virtual void SetVisible(bool on) = 0;
  virtual bool Visible() const = 0;
  virtual TRect Bounds() const = 0;

  // Shows the stock of the code ("" shows none).
  virtual void BindCode(const std::string& code) = 0;
  virtual std::string Code() const = 0;
  // Request modes 0 (refresh), 1 (more bars), 2 (older history).
  virtual void ScheduleRequest(int mode) = 0;
  virtual void StartQuoteRefresh() = 0;
  virtual void Reload() = 0;
  virtual void Repaint() = 0;

  virtual void SetPaneCount(int n) = 0;
  // The active chart's pane type, saved with the layout.
  virtual void SetImageType(int type) = 0;
  virtual void RequestForType(int type) = 0;
  virtual bool ShowsPaneType(int type) const = 0;
  // The pane type of the chart last pressed (the one a context menu was
  // opened on), else of the first chart; -1 without charts.
  virtual int ActivePaneType() const { return -1; }
  // Re-reads the saved layout of its pane count and re-lays out.
  virtual void ReloadLayout() = 0;

  virtual uint8_t Period() const = 0;
  virtual void SetPeriod(uint8_t period) = 0;
  virtual bool Adjust() const = 0;
  virtual void SetAdjust(bool on) = 0;
  virtual void SetCustomPeriod(int days) = 0;

  virtual void SetSimulatedBars(const std::vector<RDataRecords_MNSJ>& records) = 0;
  virtual void ClearSimulatedBars() = 0;
  virtual bool HasSimulatedBars() const = 0;
  // Keys for the zoom item (Up and Down zoom, others the active chart).
  virtual void ZoomKey(uint16_t key, TShiftState shift) = 0;

  virtual void ApplyStyle(const RDataRecord_ZBCS& zbcs, const RDataRecord_XHCS& xhcs) = 0;
  virtual void SetPopupMenu(TPopupMenu* menu) = 0;

  // A double-click on a chart (with its code), a saved pane layout, a press.
  void SetOnStockSelected(CodeEvent e) { on_stock_selected_ = std::move(e); }
  void SetOnAfterSave(PanelEvent e) { on_after_save_ = std::move(e); }
  void SetOnPanelSelected(PanelEvent e) { on_panel_selected_ = std::move(e); }
  void FireStockSelected(const std::string& code) {
    if (on_stock_selected_) on_stock_selected_(*this, code);
  }
  void FireAfterSave() {
    if (on_after_save_) on_after_save_(*this);
  }
  void FirePanelSelected() {
    if (on_panel_selected_) on_panel_selected_(*this);
  }

 private:
  CodeEvent on_stock_selected_;
  PanelEvent on_after_save_;
  PanelEvent on_panel_selected_;
};

// The panel without the K-line panel: a black composite that remembers its
// code and what it was asked.
class TPlainMultiStockPanel final : public IMultiStockPanel {
 public:
  explicit TPlainMultiStockPanel(int panes);
  ~TPlainMultiStockPanel() override;
  void PlaceOn(TWinControl* host) override;
  void SetBounds(int left, int top, int width, int height) override;
  void SetVisible(bool on) override;
  bool Visible() const override;
  TRect Bounds() const override;
  void BindCode(const std::string& code) override { code_ = code; }
  std::string Code() const override { return code_; }
  void ScheduleRequest(int mode) override { scheduled.push_back(mode); }
  void StartQuoteRefresh() override { ++quote_refreshes; }
  void Reload() override { ++reloads; }
  void Repaint() override;
  void SetPaneCount(int n) override { pane_types.resize(static_cast<size_t>(n < 1 ? 1 : n), 0); }
  void SetImageType(int type) override;
  void RequestForType(int type) override { requested_types.push_back(type); }
  bool ShowsPaneType(int type) const override;
  int ActivePaneType() const override { return pane_types.empty() ? -1 : pane_types.front(); }
  void ReloadLayout() override { ++layout_reloads; }
  uint8_t Period() const override { return period_; }
  void SetPeriod(uint8_t period) override {
    period_ = period;
    ++reloads;
  }
  bool Adjust() const override { return adjust_; }
  void SetAdjust(bool on) override { adjust_ = on; }
  void SetCustomPeriod(int days) override { custom_days = days; }
  void SetSimulatedBars(const std::vector<RDataRecords_MNSJ>& records) override;
  void ClearSimulatedBars() override { simulated_count = 0; }
  bool HasSimulatedBars() const override { return simulated_count > 0; }
  void ZoomKey(uint16_t key, TShiftState shift) override {
    (void)shift;
    zoom_keys.push_back(key);
  }
  void ApplyStyle(const RDataRecord_ZBCS& zbcs, const RDataRecord_XHCS& xhcs) override;
  void SetPopupMenu(TPopupMenu* menu) override { popup = menu; }

  // What the panel was asked (the views' tests read it).
  std::vector<int> scheduled;
  std::vector<int> requested_types;
  std::vector<int> pane_types;  // the active chart is the first
  std::vector<uint16_t> zoom_keys;
  int quote_refreshes = 0, reloads = 0, layout_reloads = 0, custom_days = 0, styles = 0;
  int simulated_count = 0;
  int32_t simulated_first_value = 0;
  TPopupMenu* popup = nullptr;
  TCompositeStockGraph& Graph() const { return *graph_; }

 private:
  std::unique_ptr<TCompositeStockGraph> graph_;
  std::string code_;
  uint8_t period_ = 0;
  bool adjust_ = false;
};

using MultiStockPanelFactory = std::function<std::unique_ptr<IMultiStockPanel>(int panes)>;
// Null: plain panels.
void SetMultiStockPanelFactory(MultiStockPanelFactory factory);
// A panel from the registered factory, else a plain one.
std::unique_ptr<IMultiStockPanel> MakeMultiStockPanel(int panes);

class TStockView_DG;

class TViewItem_DG : public TViewItem {
 public:
  explicit TViewItem_DG(TStockView_DG* view);
  TStockView_DG& DG() const { return *dg_; }

 private:
  TStockView_DG* dg_;
};

// A timer item: 1000 ms, disabled; Tick stops it.
class TViewItem_DSQ : public TViewItem_DG {
 public:
  TViewItem_DSQ(TStockView_DG* view, int64_t interval_ms);
  ~TViewItem_DSQ() override;
  virtual void Tick();
  TTimer& Timer() const { return *timer_; }

 private:
  std::unique_ptr<TTimer> timer_;
};

// Request scheduling: request all / one code, at most one run per 100 ms.
class TViewItem_DG_QQSJ : public TViewItem_DSQ {
 public:
  explicit TViewItem_DG_QQSJ(TStockView_DG* view);
  void RequestAll();
  void RequestOne(const std::string& code);
  void Schedule();
  void Tick() override;
  void Run();

 private:
  bool request_all_ = false;
  std::string pending_code_;
  int64_t last_schedule_ms_ = 0;
  bool scheduled_before_ = false;
};

class TStockView_DG : public TBaseView {
 public:
  explicit TStockView_DG(TWinControl* owner);
  ~TStockView_DG() override;

  // 21: stores n.
  virtual void SetChartCount(int n) { chart_count_ = n; }
  int ChartCount() const { return chart_count_; }
  int PanelCount() const { return static_cast<int>(panels_.size()); }
  IMultiStockPanel& Panel(int i) const { return *panels_[static_cast<size_t>(i)]; }
  int IndexOfPanel(const IMultiStockPanel* panel) const;
  // The active panel when set and visible, else panel 0.
  IMultiStockPanel* GetActivePanel() const;
  void SetActivePanel(IMultiStockPanel* panel) { active_ = panel; }
  int ShownCount() const;

  void SetPopupMenu(TPopupMenu* menu) override;
  void ApplyStyle() override;
  void Refresh() override;

  // Not owned; null goes back to the service thread's requests.
  void SetServiceThread(TStockServiceThread* thread) override;
  void SetRequests(IViewRequests* requests) { requests_override_ = requests; }
  IViewRequests* Requests() const;

 protected:
  // Makes n panels of `panes` panes on the display panel.
  void MakePanels(int n, int panes);
  std::vector<std::unique_ptr<TViewItem>> items_;

 private:
  std::vector<std::unique_ptr<IMultiStockPanel>> panels_;
  IMultiStockPanel* active_ = nullptr;
  int chart_count_ = 0;
  std::unique_ptr<IViewRequests> own_requests_;
  IViewRequests* requests_override_ = nullptr;
};

class TStockView_DGTX : public TStockView_DG {
 public:
  explicit TStockView_DGTX(TWinControl* owner);
  ~TStockView_DGTX() override;

  void Refresh() override;

  // Arrangement: rows x columns for the kind (0 x 0 for none).
  static void GridOf(int kind, int& rows, int& columns);
  // Places the first chart-count panels, hides the rest; repaints.
  void Arrange();

  // Pane control.
  void SetPaneCount(int n);
  void SetImageType(int type);
  // The pane under the context menu: the pane type of the active panel's
  // active chart; -1 without a panel.
  int MenuPaneType() const;
  // Stock binding.
  void ReloadAll();
  uint8_t GetPeriod() const;
  bool GetAdjust() const;
  void SetCustomPeriod(int days);
  void SetAdjust(bool on);
  void SetPeriod(uint8_t period);
  virtual void BindActive(const std::string& code);
  // Simulated bars: panels showing pane type 78 get the settings' defaults.
  void SetSimulatedBars(const std::vector<RDataRecords_MNSJ>& records);
  void ClearSimulatedBars();
  // Schedules mode 0 for every shown panel (request all) or the code's one.
  TViewItem_DG_QQSJ& RequestItem() const { return *request_item_; }
  // Every shown panel schedules `mode`.
  void ScheduleShown(int mode);

 protected:
  // Items bound to each panel: after-save and selection (and stock choice
  // in the list view).
  void BindItems(bool stock_choice);
  // The keys of the simulated-bars, pane-control and more-history items;
  // true when swallowed.
  bool SimulatedBarsKey(uint16_t key, TShiftState shift);
  void PaneControlKey(uint16_t key, TShiftState shift);
  void MoreHistoryKey(uint16_t key, TShiftState shift);
  // Enter raises OnSelectStock with the active panel's code.
  bool StockChoiceKey(uint16_t key);

 private:
  TViewItem_DG_QQSJ* request_item_ = nullptr;
};

class TStockView_DGTL : public TStockView_DGTX {
 public:
  explicit TStockView_DGTL(TWinControl* owner);

  void SetViewKind(uint8_t kind) override;
  void SetChartCount(int n) override;
  void SetStockList(std::vector<TStock*>* list) override;
  void KeyDown(uint16_t key, TShiftState shift) override;
  bool KeyPress(char32_t key) override;

  // Paging.
  int First() const { return first_; }
  void SetFirst(int k);
  void RestartPaging();
  void BindPage();
  // Page Up / Down, End, Home; true when the key is a paging key.
  bool PagingKey(uint16_t key);

 private:
  int first_ = 0;
  // The list last seen: count, first, middle and last entry.
  int seen_count_ = -1;
  TStock* seen_first_ = nullptr;
  TStock* seen_middle_ = nullptr;
  TStock* seen_last_ = nullptr;
};

class TStockView_GPDB : public TStockView_DGTX {
 public:
  explicit TStockView_GPDB(TWinControl* owner);

  void SetViewKind(uint8_t kind) override;
  void SetChartCount(int n) override;
  void SetStockCode(const std::string& code) override;
  void SetStockList(std::vector<TStock*>* list) override;
  void KeyDown(uint16_t key, TShiftState shift) override;
  bool KeyPress(char32_t key) override { (void)key; return false; }
  // Also saves the code as the active panel's comparison code (index > 0).
  void BindActive(const std::string& code) override;
  // Panel i binds comparison code i of the settings.
  void BindComparisonCodes();
};

// The code text of a stock of the list ("" for none).
std::string MultiStockCodeOf(const TStock* stock);

}  // namespace qa
