// `TMainFrm`: QaStock's main window. It carries the main menu, the action
// list whose actions the menus and tool bars run by name, the display area
// in which exactly one view is shown at a time, the status area (status bar,
// code box, progress bar, stop button), the typed-code list, the date button
// and the window's timers. It switches the display area between its twelve
// view modes, shows stocks and lists, and runs the connection and login of
// the quote service thread (through TConnectionController) with its boxes
// and follow-up requests.
//
// The views come from a factory table (RegisterMainViewFactory): the units
// that build them register there, and a view whose factory is missing or
// fails stays absent; every use checks. A command whose action is missing
// or has no handler runs the not-available path.
//
// The display area holds the index strip at its bottom and the current view
// above it; the stock tab strip moves into the left strip of the K-line and
// minute views and into the company profile page (modes 0, 6 and 5) and
// hides in the other modes.
//
// The window is the views' main-view host (views/NavBarHost.h) and the
// main-window services of the windows above it (views/MainWindowServices.h)
// while it lives, and binds the application's restore event. GUI thread
// only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/Features.h"
#include "chart/SearchServices.h"
#include "platform/Loop.h"
#include "platform/gfx/Form.h"
#include "views/MainWindowServices.h"
#include "views/NavBarHost.h"

namespace qa {
class TAction;
class TActionList;
class TBaseView;
class TButton;
class TConnectionController;
class TCustomServerInfoList;
class TDpPanel;
class IViewRequests;
class TLabel;
class TListBox;
class TMainMenu;
class TMenu;
class TMenuItem;
class TPanel;
class TPopupMenu;
class TProgressBar;
class TStatusBar;
class TStock;
class TStockServiceThread;
class TTabSet_STK;
class TServiceCommandHost;
class TTimer;
class TToolBar;
struct Message;
}  // namespace qa
namespace qa {  // chart commands, popup menus, cool bar and tool bars
class TCoolBar;
class TImageList;
class TMenuItem;
class TToolBar;
class TToolButton;
}  // namespace qa
namespace qa::app {
struct TPopupEntry;
}  // namespace qa::app

namespace qa::app {

class TMainFrm;
class TMainFormManager;
struct TPushRoute;
class TStartServerFrm;
// The main window's feature-item glue (MainItems.cpp).
class TMainFrmItems;
struct TMainFrmItemsDeleter {
  void operator()(TMainFrmItems* items) const;
};
class TSetNetFrm;

// Window messages of the main window.
inline constexpr uint32_t kMsgConnectServer = 1130;
// A login is due but no password can be sent: the login dialog asks for it.
inline constexpr uint32_t kMsgPasswordNeeded = 1131;

// View modes of the display area.
enum TViewMode : uint8_t {
  kModeKline = 0,         // 分析图
  kModeList = 1,          // 数据列表（多股行情）
  kModeDayData = 2,       // 数据列表（单只股票日线）
  kModeFourCharts = 3,    // 4图同列
  kModeNineCharts = 4,    // 9图同列
  kModeF10 = 5,           // 网页（F10资料）
  kModeMinute = 6,        // 分时图
  kMode8XRanking = 7,     // 8X排名
  kMode6XRanking = 8,     // 6X排名
  kModeBZT = 9,           // 八阵图
  kModeCompare = 10,      // 股票对比
  kModePriceTable = 11,   // 分价表
};
inline constexpr int kViewModeCount = 12;
// The name the program lists a mode under ("" outside 0..11).
std::string_view ViewModeName(int mode);

// The views of the display area, one factory each.
enum class TMainView : uint8_t {
  kKlineStock,
  kKlineIndex,
  kMinuteStock,
  kMinuteIndex,
  kAnalysisList,
  kRealTimeList,
  kDayData,
  kF10,
  kBZT,
  kRanking8X,
  kRanking6X,
  kMultiChart,
  kCompare,
  kPriceTable,
  kCount
};
inline constexpr int kMainViewCount = static_cast<int>(TMainView::kCount);
std::string_view MainViewName(TMainView v);

// Makes one view on the display area `owner`; null (or a throw) leaves it
// absent.
using MainViewFactory = std::function<std::unique_ptr<TBaseView>(TMainFrm& frm, TWinControl* owner)>;
// Replaces the factory of the slot (empty: none). Registered by the units
// that build the views, before the main window is made.
void RegisterMainViewFactory(TMainView slot, MainViewFactory factory);
const MainViewFactory& GetMainViewFactory(TMainView slot);

// The view a mode shows, by the real-time state and whether the current code
// is an index.
TMainView ViewOfMode(int mode, bool real_time, bool index_code);
// The mode ShowStockChart goes to from `mode`.
int ChartModeFor(int mode, bool real_time);
// The date button's text: "最新数据 " or "历史数据 ", then y-m-d (no
// leading zeros) and " 星期" with the weekday. A date outside 20000000..
// 30000000 shows the newest date.
std::string DateButtonCaption(int32_t shown, int32_t newest);
// The login-failure box text for a reason (the low byte of lParam); empty:
// no box.
std::string LoginFailureText(int reason);

// The twelve index codes subscribed after a good login.
inline constexpr std::array<std::string_view, 12> kLoginIndexCodes = {
    "490001", "490010", "490002", "490003", "490011", "399001",
    "399002", "399003", "399005", "399006", "399106", "399300"};

// What the window does outward, each replaceable (tests, later units).
// Defaults: through the quote service thread when one is given, else
// nothing.
struct TMainFrmLinks {
  std::function<void()> clear_real_time;
  std::function<void(const std::string& codes)> request_real_time;
  std::function<void(const std::string& code)> request_level_signals;
  // Ends an active server-side level calculation (one holding a code list).
  std::function<void()> end_level_calculation;
  // The nine requests after a good login, in order; each named.
  std::vector<std::pair<std::string, std::function<void()>>> login_follow_ups;
  // (date, two figures) of the newest local 490001 day for the full login.
  std::function<std::array<int32_t, 3>()> newest_figures;
};

class TMainFrm : public TForm, public IMainViewHost, public IMainWindowServices {
 public:
  // thread: the quote service thread (not owned, may be null headless);
  // servers: the server list (not owned; the global one when null).
  TMainFrm(TScreen* screen, TStockServiceThread* thread, TCustomServerInfoList* servers = nullptr);
  ~TMainFrm() override;

  // FormCreate's steps run in the constructor; FormShow on the first show.
  TMainFrmLinks& Links() { return links_; }
  // The views and the size of the first show, while the window is still
  // hidden (the program runs this behind its splash, so that the first show
  // only shows): the two K-line views' stocks, the day period, the stock
  // list as the current view, the size and place of the settings. The first
  // show then leaves these out; without this call it does them itself. The
  // tool bars' pointer look (its first tick asks the disclaimer) waits for
  // the show. Only before the first show; later calls do nothing.
  void PrepareFirstShow();

  // ---- view modes -----------------------------------------------------------------
  int ViewMode() const override { return view_mode_; }
  void SetViewMode(int mode) override;
  void ApplyPeriod(uint8_t period) override { SetChartPeriod(period); }
  void ApplyCustomDays(int days) override { SetCustomPeriod(days); }
  void RunMenuItem(const std::string& caption) override;
  // The active chart's pane type of the current K-line view (-1 in other
  // modes); SetKlineType sets it there (the indicator tabs).
  int ActiveKlineType() override;
  void SetKlineType(int type) override;
  // The current view's chart area (K-line and minute views), else half the
  // window's width.
  int ChartAreaWidth() override;

  void ShowStockChart(const std::string& code);
  // Shows the current list in its list mode, then its length on status panel 0.
  void ShowStockList();
  // date 0: keep the analysis date.
  void ShowListInMode(int mode, int32_t date = 0, bool reload = false);
  void SetChartPeriod(uint8_t period);
  void SetCustomPeriod(int days);
  void SetPaneCount(int n);
  void SetListSource(int kind);
  // Status panel 0: "总共N只股票" with the current list's length.
  void ShowListCount();
  void SetRealTimeState(int state) { real_time_state_ = static_cast<uint8_t>(state); }
  // The "实时" command: real-time state on; mode 0 or 6 goes to the
  // minute chart, 8 stays, every other mode is shown again.
  void SwitchToRealTime();
  std::vector<std::string> GetListCodes() const;

  // The index strip at the bottom of the display area and the stock tab
  // strip (null when their making failed).
  TDpPanel* IndexStrip() const { return index_strip_.get(); }
  TStatusBar* StatusBar() const { return status_bar_; }
  TTabSet_STK* StockTabs() const { return stock_tabs_; }
  // The left strip of the mode's view: the K-line and minute views' left
  // strip, the company profile's page panel; null for other views.
  TWinControl* LeftStripHost() override;
  // The application's restore event: a form other than this window whose
  // window the desktop shows although the form is hidden is hidden again.
  void HideStrayWindows();

  // ---- services of the windows above (views/MainWindowServices.h) ---------------------
  void OnViewSelectStock(TBaseView* sender, const std::string& code) override;
  void SetChartPeriod(uint8_t period, int days) override;
  void EnlargePriceTable() override;
  void ShrinkPriceTable() override;

  TBaseView* View(TMainView v) const { return views_[static_cast<int>(v)].get(); }
  TBaseView* CurrentView() const { return current_view_; }
  int LastListMode() const { return last_list_mode_; }
  uint8_t ChartPeriod() const { return chart_period_; }
  int CustomDays() const { return custom_days_; }
  const std::string& CurrentCode() const { return current_code_; }
  int RealTimeState() const { return real_time_state_; }
  int ListSource() const { return list_source_; }
  int PaneCount() const { return pane_count_; }
  int32_t AnalysisDate() const { return analysis_date_; }
  int32_t NewestDate() const { return newest_date_; }
  void SetNewestDate(int32_t ymd) { newest_date_ = ymd; }
  // The current stock list shown by the list views (not owned; the global
  // one when null).
  void SetStockList(std::vector<TStock*>* list) { stock_list_ = list; }

  // ---- status area ------------------------------------------------------------------
  void SetStatusText(int panel, const std::string& text, bool also_download_window = false);
  std::string StatusPanelText(int panel) const;
  // Lines added to the download-status window (its window comes later;
  // until then they are also written to the program log).
  const std::vector<std::string>& DownloadStatusLines() const { return download_lines_; }
  void BeginProgress(int max);
  void StepProgress(int position);
  void EndProgress();
  bool StopRequested() const { return stop_requested_; }
  std::string DateButtonText() const;
  std::string CodeBoxText() const;
  void SetCodeBoxText(const std::string& text);

  // ---- commands -------------------------------------------------------------------
  TActionList& Actions() const { return *actions_; }
  TMainMenu& Menu() const { return *menu_; }
  // The minute charts' popup menu: entries mniDRFS1..10 checked by the
  // multi-day minute count when it opens.
  TPopupMenu& MinutePopup() const { return *popup5_; }
  // Runs the action of that name; the not-available path when it is
  // missing or has no command. False when it did not run a command.
  bool RunCommand(const std::string& action_name);

  // ---- connection and login -----------------------------------------------------------
  TConnectionController* Connection() const { return connection_.get(); }
  // Shows the login dialog; on OK connects (see the .cpp).
  void ShowLoginDialog();
  void ConnectToServer(const std::string& name);
  bool TryNextServer();
  void Disconnect();
  void UpdateCaption();
  // After the service thread reconnected by itself (its kMsgReconnected,
  // before the automatic login): the other forms close (the open exit
  // confirmation stays), the old connection's quote data go
  // (ResetQuoteData), then the list in the real-time state. Nothing while
  // the program's close runs.
  void ResetRealTimeData();
  // Made for the run (null headless without a loop).
  TStartServerFrm* FastServerDialog() const { return fast_server_.get(); }
  TSetNetFrm* ServerListDialog() const { return server_list_.get(); }
  // Message boxes the window showed: caption, text.
  struct Box {
    std::string caption, text;
  };
  const std::vector<Box>& Boxes() const { return boxes_; }

  // ---- timers -----------------------------------------------------------------------
  TTimer& Timer(std::string_view name) const;

  // ---- window messages, idle pass and timers (MainMessages.cpp) --------------------
  // A download asked of the server (what: its name for the log) waits for
  // its progress: without a download message for kDownloadWaitMs the status
  // bar's panel 3, the download-status window and the log say it timed out.
  // Each progress message restarts the wait; the last one ends it.
  static constexpr int kDownloadWaitMs = 30000;
  // tmrHXX's pace (on from the window's show): the good-news page comes a
  // minute after the start, and on a new day while the program runs.
  static constexpr int kGoodNewsTickMs = 60000;
  void WaitForDownload(std::string what);
  const std::string& DownloadWaiting() const { return download_waiting_; }
  // What the message handlers do outward (tests replace them).
  struct TMessageLinks {
    // Command 1627: the download goes on from the date with the status code.
    std::function<void(int32_t date, uint8_t code)> continue_download;
  };
  TMessageLinks& MessageLinks() { return message_links_; }
  // The messages of this part; false for a message it leaves to others.
  bool HandleMainMessage(Message& m);
  // After a download: the caches, the newest history files, the market
  // files, the list, the save thread and, with wait_window, the wait.
  void AfterDownload(bool wait_window);
  // A result window opened by a command: a window class or command name of
  // LaunchRoutes(), or "signal" with the signal kind. A launcher not
  // installed shows the not-available box (false).
  bool LaunchFromCommand(std::string_view name, int signal_kind = 0);
  // The application's idle event: the rules at once when anything but
  // view-only work (MessageLoop::NoteViewOnlyWork) came since they last
  // ran; the settings file's, and the calendar day's, besides at most once
  // every kIdleSettingsMs by the clock. Only another program changes the
  // file's: a look costs a file-system call, and pushes come every second.
  static constexpr int64_t kIdleSettingsMs = 5000;
  void IdleTurn();
  // Every rule now, whatever came.
  void IdlePass();
  void IdleRules();  // the menu, button and band rules
  void Timer2Tick();
  // tmrWindowState: runs only while the shown window is minimised.
  void WindowStateTick();
  // tmrHXX: the good-news page of the maker's site, once a day.
  void GoodNewsTick();
  bool DownloadWindowVisible() const { return download_window_visible_; }
  // Whether this window made the save thread at its show.
  bool SaveThreadRunning() const;
  // (end of window messages)

  // ---- typed codes and keyboard (MainKeys.cpp) ----------------------------------------
  // A typed command's code ("1", "05", "91"...); false for a code it does
  // not know or a command that failed.
  bool ExecuteTypedCode(std::string_view code);
  // The period commands (always true) and the next period in the cycle
  // (false unless the current view was shown in mode 0).
  bool RunPeriodCommand(uint8_t period);
  bool NextChartPeriod();
  // The window's key events (the form previews every key).
  void FormKeyPress(char32_t& key);
  void FormKeyDown(uint16_t& key, TShiftState shift);
  bool FormShortCut(uint16_t key, TShiftState shift);
  bool EscStep();
  // Picks from the typed-code list (from_list: its selected entry).
  bool PickTypedCode(bool from_list);
  TListBox& TypedCodeList() const { return *typed_codes_; }
  // Runs the action of that name, else the main menu's item of that name,
  // else the not-available path.
  bool RunNamedCommand(std::string_view name);
  // (end of typed codes and keyboard)

  // ---- stock lists and searches (MainLists.cpp) ---------------------------------------
  // Makes the actions of the list commands (in the constructor).
  void BuildListActions();
  // The stocks of the board of a menu Tag (100 all); list kind 0.
  void ShowBoardList(int tag);
  // 自选股: the my-stock list becomes the current list; list kind 1.
  void ShowMyStockList();
  // 加入自选股 (actZXG_ADD) and 删除选中股票从当前板块 (actZXG_DEL).
  void AddCurrentToMyStocks();
  void DeleteFromCurrentPlate();
  // The list views' row-move and sorted events.
  void ListRowMoved(int from, int to);
  void ListSorted(const std::vector<std::string>& codes);
  // Asked by the stock-pool, result and search windows.
  void AddToMyStocks(const std::vector<std::string>& codes);
  void ShowCodeList(const std::vector<std::string>& codes);
  // A chart's step through the list (-1 or +1).
  void StepStock(int step);
  // A code picked in a list, grid, index button or picker.
  void StockPicked(const std::string& code);
  bool PagingFlag() const { return paging_; }
  // The list views' popup menus.
  TPopupMenu& ListPopup(bool real_time) const { return real_time ? *popup4_ : *popup3_; }
  // Export and import of the list's codes; export of the shown grid.
  void ExportStockList();
  void ImportStockList();
  void ExportStockData();
  // 删除该股所有数据 of the current stock.
  void DeleteCurrentStockData();
  // 删除当天数据 of the day-data list: the day of the selected row, after a
  // Yes; the list is shown again when it went.
  void DeleteSelectedDay();
  // 显示最新数据, 选择历史数据, 向前 / 向后.
  void ShowNewestData();
  void ChooseHistoryDate();
  void StepHistoryDate(int step);
  // 融资融券.
  void ShowMarginList();

  // The list producers.
  void RunSignalList(int kind);
  void RunForecastList(int kind);  // 0 mid buy, 1 mid sell, 2 short buy, 3 short sell
  void RunDownDaysList();
  void RunMacdSelection();
  void RunWashSearch();
  void RunTrendCombination(int line_kind);
  void RunRsiSearch();
  void RunRegionLevelSearch();
  void RunResultSearch(const std::string& class_name, bool hourglass);
  void RunAverageLineSearch();
  void RunIndicatorSelection();
  void RunDywqList(int kind);
  void RunDywqFlow(int kind, const std::function<bool()>& flow);
  void RunDywqBasicSearch(int kind, int period);
  void RunDywqAdvancedSearch(int kind);
  // 高级搜索中间结果: the filtered records to "HighAdvanceSeekResult.xls" /
  // "LowAdvanceSeekResult.xls" (deleted when none passes).
  void ExportDywqAdvanced(int kind);
  // 级别涨跌幅家数.
  void RunDywqLevelCounts(int kind);
  // True while a scan runs (a second producer is refused).
  bool ScanRunning() const { return scan_running_; }
  // The stoppable searches' progress callback: -1 ends the search.
  int SearchProgress(int position, int total);
  // Every stock but the current one keeps its last day record.
  void ReleaseScanMemory();
  // The stop button's question, answered Yes: the running scan stops.
  void AskStopSearch();
  // A result search running on its own worker (null when none); closing
  // the window stops it and its hits are dropped.
  TResultSearchFrm* BackgroundSearch() const { return background_search_.get(); }
  // What the searches ask of this window (chart/SearchHost.h), set while it
  // lives.
  void RegisterSearchHost();
  void UnregisterSearchHost();
  // The hits of a background search become the current list.
  void FinishBackgroundSearch(std::vector<TStock*> hits, bool ok);
  // Stops a background search without taking its hits.
  void StopBackgroundSearch();
  // Hands the list popups and the chart popup to the feature items, which
  // fill their run-time submenus (the short-line region searches).
  void RegisterListMenusWithItems();
  // (end of stock lists and searches)

  // ---- chart commands, popup menus, cool bar and tool bars (MainCommands.cpp) ---------
  // The display area's popup menus by name (PopupMenuNames() in
  // app/PopupMenus.h; "PopupMenu5" is MinutePopup()); null for another name.
  TPopupMenu* ChartPopup(std::string_view name) const;
  // Runs a popup row as the user's pick of `item`.
  void RunPopupEntry(const TPopupEntry& entry, TMenuItem& item);
  // Pane type n in the active chart of the current view; an entry for the
  // chart views only does nothing elsewhere; a type whose pane is not
  // installed shows the not-available box naming `caption`.
  void SelectPaneType(int type, bool chart_views_only, const std::string& caption);
  // The period a result window asks (see ResultPeriodStep).
  void ApplyResultPeriod(uint8_t period, int days);
  // Drawing tool 0..4 for both chart views and the screen cursor.
  void SetDrawTool(int tool);
  int DrawTool() const { return draw_tool_; }
  void ClearDrawnLines();
  void ToggleFuQuan();
  // 1..5 charts in the K-line views; stored as [Setting] "ViewType".
  void SetChartCount(int count);
  void ZoomCharts(bool fewer_bars);
  void PageCharts(bool back);
  void ToggleHintSound();
  void ToggleFullScreenKline();
  // Signal-hint display flag 1..5.
  void ToggleDywqFlag(int flag);
  // One wheel step (delta <= 0 towards the user); true when it moved.
  bool WheelStep(int delta);
  void SetIndexOverlay(bool on);
  void ShowMinuteDays(int days);
  // Data repair of the bar under the popup's point: 1 up, 0 down, 2 cancel,
  // 3 cancel all.
  void RepairAtPopupPoint(int kind);
  void UpdateStockData();
  // 0 analysis, 1 real time.
  void SetAnalysisState(int state);
  void RefreshAllViewStyles();
  // "调整指标参数" of the chart popup: the parameter dialog on the page of
  // the active pane's type; on OK every view takes the new blocks.
  void AdjustActivePaneParams();
  // "设置指标标记参数": the marking conditions' dialog of the searches; on
  // OK the global blocks and their keys.
  void SetMarkingConditions();
  void ReturnToPreviousMode();
  void SwitchChartAndMinute();
  // Asks the configured custom day count and applies it.
  void AskCustomPeriodDays();
  // The screen point at which the chart popup opened last.
  TPoint PopupPoint() const { return popup_point_; }

  // The cool bar (CoolBar1) and its tool bars by name (null when none).
  TCoolBar& CoolBar() const { return *cool_bar_; }
  // A tool button's click when no action is bound to it: the action of the
  // name, else the main command of the name (with the Tag), else the
  // main-menu entry of the name; the not-available box when none runs.
  bool RunToolButtonCommand(const std::string& name, int64_t tag, const std::string& caption);
  // True when a command of that name runs: an action with a handler, a
  // registered main command or a main-menu entry with a command of its own.
  bool CommandRuns(std::string_view name) const;
  // The commands the tool buttons, the main-menu entries and the keys name
  // that nothing runs ("where name" each); empty when every one runs.
  std::vector<std::string> CommandsNotRegistered() const;
  TToolBar* ToolBarByName(std::string_view name) const;
  TToolButton* ToolButtonByName(std::string_view name) const;
  TPopupMenu& ToolbarPopup() const { return *toolbar_popup_; }
  // Band toggle of the band showing `control` (its shown-flag and key).
  void ToggleBand(std::string_view control);
  bool BandShown(std::string_view control) const;
  // Tool-bar toggle of the action `action` (its check mark already flipped).
  void ApplyToolBarToggle(std::string_view action);
  // Hide-all (true) or auto-hide toggle.
  void ToggleHideMode(bool all);
  bool HiddenMode() const;
  // In a hiding mode a shown cool bar is hidden and leaves the top to the
  // display area (it comes back over it at the caption or the menu bar):
  // on every resize of the window, and so when the window opens.
  void HideCoolBarInHiddenMode();
  // One tick of the auto-hide timer with the pointer at `screen`.
  void CoolBarTimerTick(TPoint screen);
  // Whether the pointer look must go on after a tick with the pointer at
  // `screen`: in a hiding mode while the bar shows (it hides when the
  // pointer leaves) or the pointer is over the caption, where the window
  // hears nothing of it. Elsewhere the pointer reaches the menu bar only
  // through the window, whose input runs the idle pass, which starts the
  // look again (WakeCoolBarLook).
  bool CoolBarLookGoesOn(TPoint screen) const;
  // Starts the look when what it reads changed since its last tick (the
  // pointer's place comes with input events; an idle pass after a message
  // or a flash step finds it where it was).
  void WakeCoolBarLook();
  bool LicenseShown() const { return license_shown_; }
  // The cursor-message rule: the pointer at `screen`, over the menu bar
  // (or leaving the window at its top) when `over_menu`.
  void CoolBarCursorRule(TPoint screen, bool over_menu);
  // The states of 向前, 向后, 返回 and 图形/数据 for the current mode (the
  // idle pass calls it).
  void UpdateNavigationButtons();
  // The user-plate band hides (and its flag clears) while it holds no
  // button, and shows again with its first button unless its toggle hid
  // it meanwhile (the idle pass calls it).
  void HideEmptyPlateBand();
  // The band layout from / to [CoolBar<n>] of the main settings.
  void LoadBarLayout();
  void SaveBarLayout();
  // Links the tool buttons to the actions of their names that exist now
  // (later units call it after adding theirs).
  void BindToolButtonActions();
  // Makes plate buttons on tlbXTBK (system) or MyStockKindBar (user).
  TToolButton& AddPlateButton(bool user, const std::string& caption, int64_t tag, std::function<void()> run);
  // The status bar's double click.
  void StatusBarDoubleClick();

  // (end of chart commands)

  // ---- feature items (MainItems.cpp) --------------------------------------------------
  // The main-form manager with the feature items (made with the window; its
  // initialisation has run).
  TMainFormManager& FormManager() const;
  TStockServiceThread* ServiceThread() const { return thread_; }
  // Popup menus and tool bars the items find their entries in by name
  // (the main menu, the minute popup and the cool bar's tool bars are always
  // searched). Not owned;
  // unregister before freeing.
  void RegisterItemMenu(TMenu* menu);
  void UnregisterItemMenu(TMenu* menu);
  void RegisterItemToolBar(TToolBar* bar);
  void UnregisterItemToolBar(TToolBar* bar);
  // The items' idle pass (the loop's idle turn runs it) and the
  // application's message hook (the browser-focus item).
  void FeatureItemsIdle();
  void FeatureItemsAppMessage(const Message& m);
  // Messages 1526, 1637, 1692 and 1142 (kinds 36, 37 while a close waits);
  // true when handled.
  bool HandleFeatureItemMessage(Message& m);

  // (end of feature items)

  // ---- main menu (MainMenu.cpp) -------------------------------------------------------
  // Builds MainMenu1 and the actions from the menu table; the constructor's
  // last step, so that actions other parts made keep their handlers.
  void BuildMainMenu();
  // Runs the command of the menu table's row (an index of MainMenuRows).
  void RunMainMenuRow(int row);
  // The entry of that name in MainMenu1 (nullptr: none).
  TMenuItem* MainMenuItem(std::string_view name) const;
  // The notice timer's tick (tmrNoticeTasks) and its last due time (0:
  // never).
  void NoticeTick();
  double LastNoticeTime() const { return last_notice_time_; }
  // Whether the quote service is connected, for the notice tick (default:
  // the service thread's state).
  void SetNoticeConnected(std::function<bool()> connected) { notice_connected_ = std::move(connected); }
  // A minute view changed its mode: the stock tab strip follows.
  void SyncWithMinuteView();
  // The current view as a minute view, in view mode 6 (else nullptr).
  IMinuteViewControl* CurrentMinuteView() override;
  // The web window of the menu's web pages (nullptr until one opened).
  TForm* MenuWebWindow() const { return menu_web_.get(); }
  // The notice windows "投资理财风险提示" and "投资理财安全警示" (made once).
  TForm& GetFrmInfo_FXTS();
  TForm& GetFrmInfo_LCAQ();

  // (end of main menu)

 protected:
  int64_t WndProc(Message& m) override;
  void DoShow() override;
  void Resize() override;
  void WindowStateChanged(TWindowState old) override;

 private:
  void BuildControls();
  void BuildActions();
  void CreateMainViews();
  // Sets the period on the chart views without showing the stock again.
  void TakeChartPeriod(uint8_t period);
  // The price-distribution view, made on first use with its popup menu and
  // its shrink event (null when it cannot be made).
  TBaseView* PriceTableView();
  void RegisterShownViews();
  void FormShow();
  // FormShow's views and window size (PrepareFirstShow).
  void ShowFirstViews();
  void InitDefaultLinks();
  void HandleLoginResult(const Message& m);
  void RunLoginFollowUps();
  // The hooks of the lower layers that this window answers (MainHooks.cpp):
  // the charts' connection state and opening-volume request, the other-market
  // provider's and the panes' request thread, failed saves of downloads, the
  // personal-data sync's list refresh and settings, the password question.
  void RegisterWindowHooks();
  void UnregisterWindowHooks();
  // The login dialog asking for the password a due login lacks; OK sends
  // the login on the line that is up.
  void AskForPassword();
  // A downloaded reply could not be saved: the status bar and the log say
  // where and why.
  void ReportSaveFailure(const std::string& path, const std::string& cause);
  void ShowBox(const std::string& text, const std::string& caption, uint32_t flags);
  TBaseView* ViewFor(int mode) const;
  std::vector<TStock*>* StockList() const;

  TStockServiceThread* thread_;
  TCustomServerInfoList* servers_;
  TMainFrmLinks links_;
  std::unique_ptr<TConnectionController> connection_;
  // The views' wiring host while this window lives: its quote client.
  std::unique_ptr<IViewRequests> view_requests_;
  // The panes' request commands go to the quote thread through this host.
  std::unique_ptr<TServiceCommandHost> command_host_;
  std::unique_ptr<TActionList> actions_;
  std::unique_ptr<TMainMenu> menu_;
  std::unique_ptr<TPopupMenu> popup5_;
  std::array<std::unique_ptr<TBaseView>, kMainViewCount> views_;
  std::unique_ptr<TDpPanel> index_strip_;
  TTabSet_STK* stock_tabs_ = nullptr;  // owned by the control it sits on
  std::unique_ptr<TStartServerFrm> fast_server_;
  std::unique_ptr<TSetNetFrm> server_list_;
  TBaseView* current_view_ = nullptr;
  TPanel* display_ = nullptr;
  TPanel* status_area_ = nullptr;
  TStatusBar* status_bar_ = nullptr;
  TLabel* code_box_ = nullptr;
  TProgressBar* progress_ = nullptr;
  TButton* stop_button_ = nullptr;
  TListBox* typed_codes_ = nullptr;
  TButton* date_button_ = nullptr;
  std::vector<std::pair<std::string, std::unique_ptr<TTimer>>> timers_;
  std::string download_waiting_;  // the download WaitForDownload waits for; "" none
  std::vector<TStock*>* stock_list_ = nullptr;
  std::vector<std::string> download_lines_;
  std::vector<Box> boxes_;
  std::string current_code_ = "000001";
  int view_mode_ = kModeKline;
  int last_list_mode_ = kModeList;
  uint8_t chart_period_ = 0;
  int custom_days_ = 0;
  uint8_t real_time_state_ = 0;
  int list_source_ = 1;
  int pane_count_ = 2;
  int32_t analysis_date_ = 0;
  int32_t date_shown_ = 0;
  int32_t newest_date_ = 0;
  bool shown_once_ = false;
  bool first_views_shown_ = false;
  // Made for a later first show (PrepareFirstShow): the bars' look waits.
  bool awaiting_first_show_ = false;
  // The minimised-window look is on (from the first show).
  bool watch_window_state_ = false;
  bool stop_requested_ = false;

  // Members of the parts kept in their own files (see the blocks above).
  // window messages:
  void InitMainMessages();
  void HandleDownloadStatus(int code, int32_t date);
  void DownloadWaitTick();
  void RunPushRoute(const TPushRoute& route, const Message& m);
  void ShowDownloadWindow(bool visible);
  void ReloadMinuteBars();
  void ShowRiseFallCodes(int group);
  // what: 0 enabled, 1 visible, 2 checked.
  void IdleSet(std::string_view name, int what, bool on);
  // The idle pass's tool strips, the popup entries it marks (the chart
  // popup's entries of that name) and the chart marks.
  void IdleToolStrips();
  void IdlePopupSet(std::string_view name, int what, bool on);
  void IdleChartChecks();
  // The save thread (made at the show when the start-up asks for it).
  void StartSaveThread();
  class TSaveThreadHolder;
  struct TSaveThreadHolderDeleter {
    void operator()(TSaveThreadHolder* holder) const;
  };
  std::unique_ptr<TSaveThreadHolder, TSaveThreadHolderDeleter> save_thread_;
  TMessageLinks message_links_;
  int idle_day_ = 0;
  // Whether the idle pass's rules are due; the settings file was last read
  // at idle_settings_ms_.
  OtherWorkWatch idle_rules_work_;
  int64_t idle_settings_ms_ = 0;
  int good_news_day_ = 0;  // the day tmrHXX last offered the page
  bool download_window_visible_ = false;
  // The user-plate band was hidden by the idle pass for want of buttons
  // (not by its toggle): it comes back with the first button.
  bool plate_band_auto_hidden_ = false;
  // (end of window messages' members)
  // typed codes and keyboard:
  void InitMainKeys();
  void FillTypedCodes();
  bool KlineMinuteSwitch();
  bool ProfileSwitch();
  int price_table_from_ = kModeKline;
  bool key_guard_ = false;
  // (end of typed codes' members)
  // stock lists and searches:
  bool RunScan(const char* what, const std::function<void()>& scan, const std::function<void()>& clean_up);
  TBaseView* StateListView() const;
  // Gives the list view the current stock list and its row-move and sorted
  // events (SetViewMode, view mode 1).
  void BindListView(TBaseView* view);
  std::string SelectedListCode() const;
  std::vector<std::string> ListViewCodes(TBaseView* view) const;
  void SetStockListFrom(const std::vector<TStock*>& stocks);
  void ShowListPrevious();
  void LetGoOfStock(const std::string& code);
  void BuildListPopups();
  // Selects a grid style of the analysis list (index; by name when found).
  void SelectListGridStyle(int index);
  void SelectListGridStyleNamed(const std::string& name);
  std::unique_ptr<TPopupMenu> popup3_;  // analysis list
  std::unique_ptr<TPopupMenu> popup4_;  // real-time list
  bool paging_ = false;
  bool scan_running_ = false;
  bool close_after_scan_ = false;
  std::unique_ptr<TResultSearchFrm> background_search_;
  // (end of stock lists' members)
  // chart commands and bars:
  void BuildChartCommands();
  void AttachChartPopups();
  void BuildCoolBar();
  bool RunActionOrNotAvailable(std::string_view action, const std::string& caption);
  std::vector<std::pair<std::string, std::unique_ptr<TPopupMenu>>> chart_popups_;
  std::unique_ptr<TPopupMenu> toolbar_popup_;
  std::shared_ptr<TImageList> large_images_;  // shared: deleted where complete
  TPoint popup_point_{};
  int draw_tool_ = 0;
  int64_t last_wheel_ms_ = 0;
  bool wheel_seen_ = false;
  TCoolBar* cool_bar_ = nullptr;
  std::vector<TToolBar*> tool_bars_;
  std::vector<std::pair<std::string, bool>> band_shown_;
  bool license_shown_ = false;
  bool first_cool_tick_ = true;
  bool cool_look_held_ = false;  // the first tick's disclaimer shows
  std::array<int, 10> cool_look_seen_{};  // what the last look read (CoolLookInputs)
  std::array<int, 10> CoolLookInputs(TPoint screen) const;
  TAction* image_action_ = nullptr;
  // (end of chart commands' members)
  // feature items:
  void InitFeatureItems();
  std::unique_ptr<TMainFrmItems, TMainFrmItemsDeleter> items_;

  // (end of feature items' members)
  // main menu:
  bool MainMenuRunByName(const std::string& name, int64_t tag);
  void MainMenuRunOwn(const std::string& name, TMenuItem* sender);
  void MainMenuOpenPage(int site, const std::string& path, const std::string& caption, bool web_window);
  double last_notice_time_ = 0;
  std::function<bool()> notice_connected_;
  std::unique_ptr<TForm> menu_web_;
  std::unique_ptr<TForm> info_fxts_;
  std::unique_ptr<TForm> info_lcaq_;

  // (end of main menu's members)
};

// The main window while one lives (null otherwise).
TMainFrm* MainForm();

// The events the main window connects on its views (the census slots
// "MainWindow.VIEW.EVENT", app/MainEvents.cpp) that are not connected now:
// none while the window lives, all without one.
std::vector<std::string> UnconnectedMainWindowEvents();

// The signal buttons of the main window's tool bars (they show no hint).
bool IsSignalToolButton(const TControl* control);

}  // namespace qa::app
