// The main window's feature items and their manager. Each item owns one
// feature of the main window (a menu built at run time, a tool bar, a server
// callback, an idle-time update, a lazily made view). The manager makes each
// item on first use, runs the items' initialisation once after the window is
// made, their idle operations on every idle turn, and frees the items that
// exist when it dies, in a fixed order.
//
// Items reach the window only through IMainFormHost: the menus, popups and
// tool bars they find by name, the service thread, the status bar and the
// current stock list. The main window implements it (app/MainItems.cpp);
// tests give small fixtures. A menu entry or tool bar that is missing is
// skipped.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Loop.h"

namespace qa {
class TAction;
class TBaseView;
class TMenuItem;
class TPopupMenu;
class TStock;
class TStockServiceThread;
class TToolBar;
struct RDataRecords_MNSJ;
}  // namespace qa

namespace qa::app {

// The server requests the items queue (through the window's service thread).
enum class TItemRequest : uint8_t {
  kProgramVersion,   // 1660, a: the packed program version
  kDataState,        // frame 194
  kNewestData,       // 1636
  kStockPlates,      // 1638
  kBztList,          // a: array id, b: period, c: date (begin and end)
  kYssList,          // a: kind, c: date (begin and end)
  kDywqStatVersion,  // the statistics version
  kDywqStatData,     // the statistics data
  kF10Data,          // the company data
};

// What the feature items ask of the main window.
class IMainFormHost {
 public:
  virtual ~IMainFormHost() = default;
  virtual HWND HostWindow() const = 0;
  // The quote service thread (null headless).
  virtual TStockServiceThread* HostThread() const = 0;
  virtual bool HostConnected() const = 0;
  // Every menu entry named so, by component name first, else by caption,
  // over the main menu and the registered popup menus (menu order).
  virtual std::vector<TMenuItem*> FindMenuItems(std::string_view name) = 0;
  virtual TAction* FindHostAction(std::string_view name) = 0;
  virtual TToolBar* FindToolBar(std::string_view name) = 0;
  // A registered popup menu by its name (null when none).
  virtual TPopupMenu* FindPopupMenu(std::string_view name) { (void)name; return nullptr; }
  virtual void SetHostStatus(int panel, const std::string& text, bool also_download_window) = 0;
  // The stocks become the current stock list; shown in `mode`, or (mode -1)
  // as the list command shows it.
  virtual void ShowList(std::vector<TStock*> stocks, int mode) = 0;
  // Shows the current stock list again (-1: in the current view mode).
  virtual void ShowCurrentList(int mode) = 0;
  virtual void SetListKind(int kind) = 0;
  // A stock picked in the multi-chart list: its chart is shown and the
  // paging flag cleared.
  virtual void PickStock(const std::string& code) = 0;
  virtual int HostViewMode() const = 0;
  // 0: the analysis state; else real time.
  virtual int HostRealTimeState() const = 0;
  virtual void SetHostRealTimeState(int state) = 0;
  // The analysis list view's grid style (-1 without that view), and a new
  // style for that view.
  virtual int ListGridStyle() const = 0;
  virtual void ApplyListGridStyle(int index) = 0;
  // The pane type of the active chart of the index chart view when that is
  // visible, else of the K-line view; -1 without a chart.
  virtual int ActivePaneType() const = 0;
  // Closes the window through its close query.
  virtual void CloseHost() = 0;
  virtual uint8_t HostChartPeriod() const = 0;
  virtual int HostCustomDays() const = 0;
  // Forecast entries on both chart views (K-line and index chart); null
  // clears them. Whether the K-line view shows entries.
  virtual void SetForecastEntries(const std::vector<RDataRecords_MNSJ>* entries) = 0;
  virtual bool ForecastShown() const = 0;
  // A chart of the current view shows the pane type (when the current view
  // is no chart view: the K-line view when visible, else the index chart view).
  virtual bool ChartsShowPaneType(int type) const = 0;
  // The multi-chart view of view modes 3 and 4, or of the comparison (mode
  // 10); null when the window has none.
  virtual TBaseView* MultiChartView(bool compare) const = 0;
  // Whether the window is one of the program's web-view controls.
  virtual bool IsWebViewWindow(HWND window) const = 0;
  // The window takes the keyboard focus unless its active control has it.
  virtual void FocusHost() = 0;
  // Queues the request to the window through the service thread (nothing
  // without one).
  virtual void Request(TItemRequest what, int32_t a = 0, int32_t b = 0, int32_t c = 0);
  // The first menu entry named so, or null.
  TMenuItem* FindMenuItem(std::string_view name);
  void SetMenuVisible(std::string_view name, bool visible);
  void SetActionVisible(std::string_view name, bool visible);
};

class TMainFormItem {
 public:
  explicit TMainFormItem(IMainFormHost& host) : host_(host) {}
  virtual ~TMainFormItem() = default;
  TMainFormItem(const TMainFormItem&) = delete;
  TMainFormItem& operator=(const TMainFormItem&) = delete;
  IMainFormHost& Host() const { return host_; }
  // The class name (logs, tests).
  virtual std::string_view ClassName() const = 0;

 private:
  IMainFormHost& host_;
};

// Base of the two multi-chart items: one view.
class TMainFormItem_DGTX : public TMainFormItem {
 public:
  using TMainFormItem::TMainFormItem;
  // The base returns the stored view; the two items make it on first use.
  virtual TBaseView* View() { return view_.get(); }

 protected:
  // The window's multi-chart view, set up on first use: the chart quick
  // menu pmDZTL, then period, custom days, ex-rights and style.
  TBaseView* SetUpView(TBaseView* view);
  void Synchronise(TBaseView* view);
  std::unique_ptr<TBaseView> view_;
  TBaseView* set_up_ = nullptr;
};

class TMainFormItem_GridStyle;
class TMainFormItem_BZT;
class TMainFormItem_DGTL;
class TMainFormItem_DX_QS_RS;
class TMainFormItem_F10;
class TMainFormItem_StockPlate;
class TMainFormItem_GPDB;
class TMainFormItem_DYWQ_GDD;
class TMainFormItem_DYWQ_GLTJ;
class TMainFormItem_JXSS;
class TMainFormItem_MNSJ;
class TMainFormItem_RJSJ;
class TMainFormItem_SJXZ;
class TMainFormItem_SSGP;
class TMainFormItem_SZMRLJ;
class TMainFormItem_TZWYJD;
class TMainFormItem_YSS;
class TMainFormItem_ZWX;

class TBaseMainFormManager {
 public:
  explicit TBaseMainFormManager(IMainFormHost& host) : host_(host) {}
  virtual ~TBaseMainFormManager() = default;
  TBaseMainFormManager(const TBaseMainFormManager&) = delete;
  TBaseMainFormManager& operator=(const TBaseMainFormManager&) = delete;
  IMainFormHost& Host() const { return host_; }
  virtual void IdleUpdate() {}
  virtual void Initialise() {}

 private:
  IMainFormHost& host_;
};

class TMainFormManager final : public TBaseMainFormManager {
 public:
  explicit TMainFormManager(IMainFormHost& host);
  // Frees the items that exist (see the .cpp for the order).
  ~TMainFormManager() override;

  // Software update, F10, cloud searches, 八阵图, searches, DYWQ levels,
  // DYWQ statistics, plates, short-line regions.
  void Initialise() override;
  // Working folder, grid styles, cloud searches, 八阵图, large searches,
  // DYWQ levels, 子午线, short-line regions, forecast data.
  void IdleUpdate() override;
  // Closes the main window (its close query applies).
  void CloseMainForm();

  // One accessor per item, each making the item on first use.
  TMainFormItem_GridStyle& GridStyles();
  TMainFormItem_BZT& BZTLists();
  TMainFormItem_DGTL& MultiChartList();
  TMainFormItem_DX_QS_RS& ShortLineRegions();
  TMainFormItem_F10& F10Data();
  TMainFormItem_StockPlate& Plates();
  TMainFormItem_GPDB& StockComparison();
  TMainFormItem_DYWQ_GDD& DywqLevels();
  TMainFormItem_DYWQ_GLTJ& DywqStatistics();
  TMainFormItem_JXSS& LargeSearches();
  TMainFormItem_MNSJ& ForecastData();
  // Also sets the item's close callback to CloseMainForm.
  TMainFormItem_RJSJ& SoftwareUpdate();
  // Also sets the item's close callback to CloseMainForm.
  TMainFormItem_SJXZ& ExitDownload();
  TMainFormItem_SSGP& Searches();
  TMainFormItem_SZMRLJ& WorkingFolder();
  TMainFormItem_TZWYJD& BrowserFocus();
  TMainFormItem_YSS& CloudSearches();
  TMainFormItem_ZWX& Meridian();

  // Whether the item exists (made by its accessor).
  bool HasSoftwareUpdate() const { return rjsj_ != nullptr; }
  bool HasExitDownload() const { return sjxz_ != nullptr; }
  bool HasBrowserFocus() const { return tzwyjd_ != nullptr; }

  // Told the class name of each item as it is freed.
  void SetOnItemFreed(std::function<void(std::string_view class_name)> h) { on_item_freed_ = std::move(h); }

 private:
  std::unique_ptr<TMainFormItem_GridStyle> grid_style_;
  std::unique_ptr<TMainFormItem_BZT> bzt_;
  std::unique_ptr<TMainFormItem_DGTL> dgtl_;
  std::unique_ptr<TMainFormItem_DX_QS_RS> dx_qs_rs_;
  std::unique_ptr<TMainFormItem_F10> f10_;
  std::unique_ptr<TMainFormItem_StockPlate> plates_;
  std::unique_ptr<TMainFormItem_GPDB> gpdb_;
  std::unique_ptr<TMainFormItem_DYWQ_GDD> dywq_gdd_;
  std::unique_ptr<TMainFormItem_DYWQ_GLTJ> dywq_gltj_;
  std::unique_ptr<TMainFormItem_JXSS> jxss_;
  std::unique_ptr<TMainFormItem_MNSJ> mnsj_;
  std::unique_ptr<TMainFormItem_RJSJ> rjsj_;
  std::unique_ptr<TMainFormItem_SJXZ> sjxz_;
  std::unique_ptr<TMainFormItem_SSGP> ssgp_;
  std::unique_ptr<TMainFormItem_SZMRLJ> szmrlj_;
  std::unique_ptr<TMainFormItem_TZWYJD> tzwyjd_;
  std::unique_ptr<TMainFormItem_YSS> yss_;
  std::unique_ptr<TMainFormItem_ZWX> zwx_;
  std::function<void(std::string_view)> on_item_freed_;
};

// Registers what the program's other parts ask of the feature items: the
// close and destroy hooks of the shutdown (data download at exit, a
// downloaded update) and the level-signal request sender of the deferred
// tasks. Start-up; the unregistration at the end of the run.
void RegisterFeatureItemHooks();
void UnregisterFeatureItemHooks();

}  // namespace qa::app
