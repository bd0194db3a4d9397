#include "app/MainFrm.h"

#include <algorithm>
#include <exception>
#include <typeinfo>
#include <utility>

#include "app/FeatureItems.h"
#include "app/FeatureItemsUpdate.h"
#include "app/DownloadStatus.h"
#include "app/Features.h"
#include "app/LoginFrm.h"
#include "app/MainMenuTable.h"
#include "app/MyStocks.h"
#include "app/ServerFrms.h"
#include "app/ShownCodes.h"
#include "app/Shutdown.h"
#include "chart/ResultWindowLaunchers.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/Period.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/StockType.h"
#include "core/StockCode.h"
#include "core/files/HistoryChecks.h"
#include "core/files/DataPaths.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "core/settings/ViewSections.h"
#include "platform/Conventions.h"
#include "platform/IniFile.h"
#include "platform/Loop.h"
#include "platform/Threads.h"
#include "platform/gfx/Actions.h"
#include "platform/gfx/Application.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Display.h"
#include "platform/gfx/Event.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/Menus.h"
#include "platform/gfx/StdControls.h"
#include "quote/ConnectionController.h"
#include "quote/DataManager.h"
#include "quote/DywqProtocols.h"
#include "quote/FileCaches.h"
#include "quote/HistoryProtocols.h"
#include "quote/JsonProtocols.h"
#include "quote/ListProtocols.h"
#include "quote/StockListProtocols.h"
#include "quote/GlobalAccessors.h"
#include "quote/QuoteStores.h"
#include "quote/RequestCommandSet.h"
#include "quote/ServerInfoList.h"
#include "quote/SocketBaseThread.h"
#include "quote/StockProtocol.h"
#include "quote/StockProtocols.h"
#include "quote/StockServiceThread.h"
#include "views/BaseView.h"
#include "views/DpPanel.h"
#include "views/ImageView.h"
#include "views/MinuteView.h"
#include "views/MultiStockView.h"
#include "views/PriceTableView.h"
#include "views/SidePanel.h"
#include "views/StockGraph.h"
#include "views/TabSetStk.h"
#include "views/ViewRequests.h"
#include "views/ViewWiring.h"
#include "views/WebView.h"

namespace qa::app {
namespace {

constexpr std::string_view kModeNames[kViewModeCount] = {
    "分析图", "数据列表（多股行情）", "数据列表（单只股票日线）", "4图同列", "9图同列", "网页（F10资料）",
    "分时图", "8X排名",              "6X排名",                  "八阵图",  "股票对比", "分价表"};

constexpr std::string_view kViewNames[kMainViewCount] = {
    "TImageDisplayView",         "TImageDisplayZsView",    "TStockView_FS_PTGP", "TStockView_FS_GPZS",
    "TStockAnalyseDataListView", "TStockRealTimeListView", "TStockDataView",     "TWebView_F10",
    "TWebView_BZT",              "TStockMultiSortView",    "TStockUpView",       "TStockView_DGTX",
    "TStockView_DGTX_DB",        "TStockView_FJTJ"};

std::array<MainViewFactory, kMainViewCount>& MainViewFactories() {
  static std::array<MainViewFactory, kMainViewCount> factories;
  return factories;
}

TMainFrm* g_main_form = nullptr;

// Codes whose data are always kept, whatever shows.
constexpr std::string_view kKeptCodes[] = {"490001", "399001"};

void PostSelf(HWND window, uint32_t msg) {
  if (MessageLoop* loop = MessageLoop::Current()) (void)loop->PostMessage(window, msg);
}

bool IsIndexCode(std::string_view code) { return IsIndexCodeText(code, kIndexKindAll); }

std::string CurrentServerSetting() {
  return GetSysConfig().IniFile().ReadString("Server", "ServerName", "");
}

}  // namespace

std::string_view ViewModeName(int mode) {
  return mode >= 0 && mode < kViewModeCount ? kModeNames[mode] : std::string_view();
}

std::string_view MainViewName(TMainView v) {
  const int i = static_cast<int>(v);
  return i >= 0 && i < kMainViewCount ? kViewNames[i] : std::string_view();
}

void RegisterMainViewFactory(TMainView slot, MainViewFactory factory) {
  const int i = static_cast<int>(slot);
  if (i >= 0 && i < kMainViewCount) MainViewFactories()[i] = std::move(factory);
}

const MainViewFactory& GetMainViewFactory(TMainView slot) { return MainViewFactories()[static_cast<int>(slot)]; }

TMainView ViewOfMode(int mode, bool real_time, bool index_code) {
  switch (mode) {
    case kModeList: return real_time ? TMainView::kRealTimeList : TMainView::kAnalysisList;
    case kModeDayData: return TMainView::kDayData;
    case kModeFourCharts:
    case kModeNineCharts: return TMainView::kMultiChart;
    case kModeF10: return TMainView::kF10;
    case kModeMinute: return index_code ? TMainView::kMinuteIndex : TMainView::kMinuteStock;
    case kMode8XRanking: return TMainView::kRanking8X;
    case kMode6XRanking: return TMainView::kRanking6X;
    case kModeBZT: return TMainView::kBZT;
    case kModeCompare: return TMainView::kCompare;
    case kModePriceTable: return TMainView::kPriceTable;
    default: return index_code ? TMainView::kKlineIndex : TMainView::kKlineStock;
  }
}

int ChartModeFor(int mode, bool real_time) {
  // The minute chart stays the minute chart and the K-line chart stays the
  // K-line chart; in the real-time state every other mode goes to the minute
  // chart.
  if (!real_time) return mode == kModeMinute ? kModeMinute : kModeKline;
  return mode != kModeKline ? kModeMinute : kModeKline;
}

std::string DateButtonCaption(int32_t shown, int32_t newest) {
  if (shown < 20000000 || shown > 30000000) shown = newest;
  std::string out = shown == newest ? "最新数据 " : "历史数据 ";
  if (shown < 20000000 || shown > 30000000) return out;  // no local data yet
  const int y = shown / 10000, m = shown / 100 % 100, d = shown % 100;
  out += std::to_string(y) + "-" + std::to_string(m) + "-" + std::to_string(d);
  static constexpr std::string_view kDays[7] = {"日", "一", "二", "三", "四", "五", "六"};
  if (const auto date = conv::YmdToDate(shown)) {
    // TDateTime 0 (1899-12-30) was a Saturday.
    const int64_t days = static_cast<int64_t>(*date);
    const int weekday = static_cast<int>(((days + 6) % 7 + 7) % 7);
    out += " 星期";
    out += kDays[weekday];
  }
  return out;
}

std::string LoginFailureText(int reason) {
  switch (reason) {
    case 1:
    case 2: return "登录服务器失败，用户帐户或密码错误，请检查帐户名称和密码后重试！";
    case 6: return "登录服务器失败，服务器忙，请选择其它服务器或稍后再试。";
    case 7: return {};
    default: return "登录服务器失败，未知错误，请稍后再试，或与澜岳公司客服中心联系。";
  }
}

TMainFrm* MainForm() { return g_main_form; }

// ---- creation ---------------------------------------------------------------------------

TMainFrm::TMainFrm(TScreen* screen, TStockServiceThread* thread, TCustomServerInfoList* servers)
    : TForm(screen), thread_(thread), servers_(servers != nullptr ? servers : &GetServerInfoList()) {
  SetName("MainFrm");
  SetMinSize(900, 700);
  SetBounds(0, 0, 1024, 740);
  SetKeyPreview(true);
  newest_date_ = NewestDataDate();
  analysis_date_ = newest_date_;
  date_shown_ = newest_date_;
  UpdateCaption();
  if (TApplication* app = TApplication::Current()) app->SetOnRestore([this](TApplication&) { HideStrayWindows(); });

  BuildControls();
  BuildActions();
  // The parts kept in their own files add their controls, actions and
  // timers here.
  // window messages:
  InitMainMessages();
  // (end of window messages)
  // typed codes and keyboard:
  InitMainKeys();
  // (end of typed codes)
  // stock lists and searches:
  BuildListActions();

  // (end of stock lists)
  // chart commands and bars:
  BuildChartCommands();
  BuildCoolBar();
  // (end of chart commands)
  // feature items:
  InitFeatureItems();
  // (end of feature items)
  // main menu:
  BuildMainMenu();
  // The tool buttons of commands whose actions the menu made (子午线实时选股
  // and the like) follow them too.
  BindToolButtonActions();

  // (end of main menu)
  InitDefaultLinks();
  if (thread_ != nullptr) {
    connection_ = std::make_unique<TConnectionController>(*thread_, Handle());
    connection_->SetServerList(servers_);
    connection_->SetOnStatus([this](std::string_view text) { SetStatusText(1, std::string(text), true); });
    connection_->SetOnServerChosen([](const std::string& name) {
      // Remembered for the next start; a settings file that cannot be
      // written costs that, never the connect.
      try {
        GetSysConfig().IniFile().WriteString("Server", "ServerName", name);
      } catch (const EIniFileException& e) {
        WriteLog(std::string("服务器设置不能保存：") + e.what());
      }
    });
    connection_->SetNewestFigures([this] {
      TConnectionController::NewestFigures f;
      if (links_.newest_figures) {
        const auto v = links_.newest_figures();
        f.date = v[0];
        f.volume_low = v[1];
        f.volume_high = v[2];
      }
      return f;
    });
    thread_->SetDefaultWindow(Handle());
    // The views' own panels ask through the quote client of this window.
    view_requests_ = MakeServiceViewRequests(*thread_);
    SetViewWiringHost(view_requests_.get());
  }
  try {
    CreateMainViews();
    TConfigFile_Sys& config = GetSysConfig();
    SetPaneCount(config.IniFile().ReadInteger("Setting", "ViewType", 2));
    SetListSource(1);
  } catch (const std::exception& e) {
    ShowBox(std::string("程序运行出错：") + e.what(), kProgramTitle, kMbOk | kMbIconError);
  }
  fast_server_ = std::make_unique<TStartServerFrm>(screen, servers_);
  server_list_ = std::make_unique<TSetNetFrm>(screen, servers_);
  RegisterShownViews();
  AttachChartPopups();  // the display area's popup menus on the views just made
  RegisterShownCodesHooks();
  // The stock-pool page logs in with the account of this window.
  SetWebLoginSource([] {
    TConfigFile_Sys& config = GetSysConfig();
    return TWebLogin{config.GetZH().GetUserID(), config.GetZH().GetPassword()};
  });
  g_main_form = this;
  SetMainViewHost(this);
  SetMainWindowServices(this);
  // A double-click on a change-range row asks the server for that range's
  // stocks; the answer comes to this window.
  if (thread_ != nullptr) {
    TSidePanelServices panel_services = SidePanelServices();
    panel_services.RequestRange = [this](uint8_t range) {
      thread_->Protocols().SLTJ_ZDF().RequestRange(Handle(), range);
    };
    SetSidePanelServices(std::move(panel_services));
  }
  RegisterWindowHooks();
  RegisterSearchHost();
}

TMainFrm::~TMainFrm() {
  StopBackgroundSearch();
  UnregisterSearchHost();
  UnregisterWindowHooks();
  if (MainViewHost() == this) SetMainViewHost(nullptr);
  if (MainWindowServices() == this) SetMainWindowServices(nullptr);
  if (TApplication* app = TApplication::Current()) app->SetOnRestore(nullptr);
  if (view_requests_ && GetViewWiringHost() == view_requests_.get()) SetViewWiringHost(nullptr);
  SetWebLoginSource(nullptr);
  if (thread_ != nullptr) {
    TSidePanelServices panel_services = SidePanelServices();
    panel_services.RequestRange = nullptr;
    SetSidePanelServices(std::move(panel_services));
  }
  if (g_main_form == this) g_main_form = nullptr;
  for (auto& v : views_) {
    if (v) GetShownCodes().UnregisterView(v.get());
  }
  current_view_ = nullptr;
  if (thread_ != nullptr && thread_->DefaultWindow() == Handle()) thread_->SetDefaultWindow(0);
  // The tab strip goes home before the view holding it goes; the views
  // before the controls they sit on.
  if (stock_tabs_ != nullptr && stock_tabs_->Parent() != display_) (void)stock_tabs_->SetParent(display_);
  for (auto& v : views_) v.reset();
  index_strip_.reset();
  server_list_.reset();
  fast_server_.reset();
  timers_.clear();
}

void TMainFrm::BuildControls() {
  menu_ = std::make_unique<TMainMenu>();
  menu_->SetName("MainMenu1");

  status_area_ = &Add<TPanel>();
  status_area_->SetName("pnlStatusBar");
  status_area_->SetAlign(TAlign::kBottom);
  status_area_->SetHeight(20);
  status_area_->SetBevelOuter(TBevelCut::kNone);

  code_box_ = &status_area_->Add<TLabel>();
  code_box_->SetName("yStock");
  code_box_->SetAlign(TAlign::kRight);
  code_box_->SetAutoSize(false);
  code_box_->SetWidth(110);

  stop_button_ = &status_area_->Add<TButton>();
  stop_button_->SetName("yStopSearch");
  stop_button_->SetCaption("停止");
  stop_button_->SetAlign(TAlign::kRight);
  stop_button_->SetWidth(40);
  stop_button_->SetVisible(false);
  stop_button_->SetOnClick([this](TControl&) { stop_requested_ = true; });

  progress_ = &status_area_->Add<TProgressBar>();
  progress_->SetName("ProgressBar1");
  progress_->SetAlign(TAlign::kRight);
  progress_->SetWidth(150);
  progress_->SetVisible(false);

  status_bar_ = &status_area_->Add<TStatusBar>();
  status_bar_->SetName("StatusBar1");
  status_bar_->SetAlign(TAlign::kClient);
  for (int w : {100, 70, 250, 400, 100}) status_bar_->AddPanel({}, w);

  date_button_ = &Add<TButton>();
  date_button_->SetName("DatePanel");
  date_button_->SetAlign(TAlign::kTop);
  date_button_->SetHeight(20);
  date_button_->SetCaption(DateButtonCaption(date_shown_, newest_date_));

  display_ = &Add<TPanel>();
  display_->SetName("pnlDisplay");
  display_->SetAlign(TAlign::kClient);
  display_->SetBevelOuter(TBevelCut::kNone);
  display_->SetColor(kColorBlack);

  typed_codes_ = &Add<TListBox>();
  typed_codes_->SetName("yStockList");
  typed_codes_->SetVisible(false);

  for (const char* name :
       {"yHideCoolBarTimer", "tmrHXX", "Timer2", "tmrWindowState", "tmrNoticeTasks", "tmrDownloadWait"}) {
    auto t = std::make_unique<TTimer>();
    t->SetEnabled(false);
    timers_.emplace_back(name, std::move(t));
  }
  Timer("yHideCoolBarTimer").SetInterval(300);
  Timer("tmrNoticeTasks").SetInterval(60000);
  Timer("Timer2").SetInterval(1000);
  Timer("tmrWindowState").SetInterval(1000);
}

TTimer& TMainFrm::Timer(std::string_view name) const {
  for (const auto& [n, t] : timers_) {
    if (n == name) return *t;
  }
  return *timers_.front().second;
}

void TMainFrm::BuildActions() {
  actions_ = std::make_unique<TActionList>();
  TMenuItem& system = menu_->Items().Add("系统");
  system.SetName("mSystem");
  auto add = [&](const char* name, const char* caption, TMenuItem* menu, std::function<void()> run) {
    TAction& a = actions_->Add(name, caption);
    if (run) a.SetOnExecute([run = std::move(run)](TAction&) { run(); });
    if (menu != nullptr) menu->Add(caption).SetAction(&a);
    return &a;
  };
  add("ActionConnect", "连接服务器", &system, [this] { PostSelf(Handle(), kMsgConnectServer); });
  add("ActionDisConnect", "断开服务器", &system, [this] { Disconnect(); });
  add("ActionSetNet", "网络配置", &system, [this] {
    TSetNetFrm dialog(Screen(), servers_);
    (void)dialog.ShowModal();
  });
  add("ActionExit", "退出", &system, [this] { Close(); });

  TMenuItem& view = menu_->Items().Add("显示");
  view.SetName("mView");
  add("ActionViewAnalyse", "盘后", &view, [this] {
    real_time_state_ = 0;
    SetViewMode(view_mode_);
  });
  add("ActionViewRealTime", "实时", &view, [this] { SwitchToRealTime(); });
  add("ActionStockData", "数据", &view, [this] { ShowListInMode(kModeList); });
  add("StockImage", "图形", &view, [this] { ShowStockChart(current_code_); });
  add("actMinute", "分时图", &view, [this] { SetViewMode(kModeMinute); });
  add("actF10", "F10资料", &view, [this] { SetViewMode(kModeF10); });
  add("actBZT", "dezav", &view, [this] { SetViewMode(kModeBZT); });
  menu_->Attach(*this);

  popup5_ = std::make_unique<TPopupMenu>();
  popup5_->SetName("PopupMenu5");
  for (int n = 1; n <= 10; ++n) {
    TMenuItem& item = popup5_->Items().Add(std::to_string(n) + "日分时");
    item.SetName("mniDRFS" + std::to_string(n));
  }
  popup5_->SetOnPopup([](TPopupMenu& menu) {
    const int32_t days = GetSysConfig().GetDRFS().GetDays();
    for (int i = 0; i < menu.Items().Count(); ++i) menu.Items().Items(i)->SetChecked(days == i + 1);
  });
}

bool TMainFrm::RunCommand(const std::string& action_name) {
  TAction* a = actions_->Find(action_name);
  if (a != nullptr && a->Execute()) return true;
  if (a == nullptr) {
    // A main-menu entry without an action runs by its name (the popups
    // share "版面设置" and the like).
    const auto rows = MainMenuRows();
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
      if (rows[i].name == action_name && rows[i].cmd != TMenuCmd::kSubmenu) {
        RunMainMenuRow(i);
        return true;
      }
    }
  }
  ShowFeatureNotAvailable(a != nullptr && !a->Caption().empty() ? a->Caption() : action_name, TFeatureCaller::kUser);
  return false;
}

void TMainFrm::RunMenuItem(const std::string& caption) {
  for (int i = 0; i < actions_->Count(); ++i) {
    TAction& a = actions_->Actions(i);
    if (a.Caption() == caption) {
      (void)RunCommand(a.Name());
      return;
    }
  }
  // A menu entry without an action of its caption ("系统设置") runs its row.
  const auto rows = MainMenuRows();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].caption != nullptr && caption == rows[i].caption) {
      RunMainMenuRow(static_cast<int>(i));
      return;
    }
  }
  ShowFeatureNotAvailable(caption, TFeatureCaller::kUser);
}

void TMainFrm::InitDefaultLinks() {
  links_.newest_figures = [] {
    std::array<int32_t, 3> out{0, 0, 0};
    try {
      // The newest day the local files hold, read apart from the stocks in
      // use (whose days the real-time quotes extend).
      TStockManager files;
      TStock* marker = files.AddStockByCode(TStockManager::kDefaultShIndex, "", 0);
      if (marker == nullptr) return out;
      {
        std::lock_guard<CriticalSection> hold(GlobalDataLock());
        (void)marker->LoadAllData();
      }
      if (marker->DayList().empty()) return out;
      const RDataRecord_STK_DAY& last = *marker->DayList().back();
      out[0] = last.key_date;
      const auto volume = static_cast<uint64_t>(last.base.volume);
      out[1] = static_cast<int32_t>(volume & 0xFFFFFFFFu);
      out[2] = static_cast<int32_t>(volume >> 32);
    } catch (const std::exception& e) {
      WriteLog(std::string("490001 ") + e.what());
    }
    return out;
  };
  if (thread_ == nullptr) return;
  TStockServiceThread* t = thread_;
  const HWND w = Handle();
  links_.clear_real_time = [t, w] { t->ClearRealTime(w); };
  links_.request_real_time = [t, w](const std::string& codes) { t->RequestRealTime(w, codes); };
  links_.request_level_signals = [t, w](const std::string& code) { t->RequestYJJBSignals(w, code); };
  links_.end_level_calculation = [t] {
    TStockProtocol_YJJB_CALC& calc = t->Protocols().YJJB_CALC();
    if (!calc.LastRequest().empty()) calc.Cancel();
  };
  // The versions the data manager holds (0 each without one): the server
  // answers only what is newer.
  auto held_hint_version = [] {
    TDataManager* dm = DataManagerIfAny();
    const TStockData_DYWQ_XX* held = dm != nullptr ? dm->GetStockData_DYWQ_XX() : nullptr;
    return held != nullptr ? held->Version() : 0;
  };
  auto held_case_version = [] {
    TDataManager* dm = DataManagerIfAny();
    const TStockData_DYWQ_LSAN* held = dm != nullptr ? dm->GetStockData_DYWQ_LSAN() : nullptr;
    return held != nullptr ? held->Version() : 0;
  };
  links_.login_follow_ups = {
      {"software version", [t, w] { t->RequestSoftwareVersion(w); }},
      {"version file 2", [t, w] { t->RequestVersionFileVersion(w, 2); }},
      {"stock plates", [t, w] { t->RequestPlateVersion(w); }},
      {"company data version", [t, w] { t->Protocols().F10_Version().Request(w); }},
      {"dywq data", [t, held_hint_version] { t->Protocols().DYWQ_XX().Request(held_hint_version()); }},
      {"dywq level statistics version", [t, w] { t->Protocols().DYWQ_GLTJ_Version().Request(w); }},
      {"history kind 77",
       [t, w, held_case_version] { t->RequestHistoryData(w, "", kHistoryKindDywqCases, held_case_version(), 0, 0); }},
      {"intraday high/low points", [t, w] { t->Protocols().GDD_FST().Request(w, "1", 0, false, 0); }},
      {"extra stock data 49", [t, w] { t->Protocols().STKDATA2().Request(w, kExtraKindMarginCodes, 0, 0, 0, 0); }},
  };
}

void TMainFrm::CreateMainViews() {
  static constexpr TMainView kOrder[] = {
      TMainView::kAnalysisList, TMainView::kRealTimeList, TMainView::kDayData,     TMainView::kF10,
      TMainView::kBZT,          TMainView::kMinuteStock,  TMainView::kMinuteIndex, TMainView::kRanking8X,
      TMainView::kRanking6X,    TMainView::kKlineIndex,   TMainView::kKlineStock,  TMainView::kMultiChart,
      TMainView::kCompare};
  // The index strip first: it takes the bottom of the display area, the
  // views the rest.
  try {
    index_strip_ = std::make_unique<TDpPanel>();
    index_strip_->AttachTo(display_);
    index_strip_->SetOnSelectIndex([this](TDpPanel&, const std::string& code) { ShowStockChart(code); });
    index_strip_->ApplyStyle();
  } catch (const std::exception& e) {
    index_strip_.reset();
    WriteLog(std::string("TDpPanel 创建失败:") + e.what());
  }
  // The views are made hidden: laid out once, after the last, each is
  // sized (and its charts drawn) when it is first shown.
  struct AlignBatch {
    TWinControl* area;
    explicit AlignBatch(TWinControl* a) : area(a) {
      if (area != nullptr) area->DisableAlign();
    }
    ~AlignBatch() {
      if (area != nullptr) area->EnableAlign();
    }
  } batch(display_);
  for (TMainView slot : kOrder) {
    const MainViewFactory& make = GetMainViewFactory(slot);
    if (!make) continue;
    std::unique_ptr<TBaseView> view;
    try {
      view = make(*this, display_);
    } catch (const std::exception& e) {
      // The view stays absent; the others are still made.
      WriteLog(std::string(MainViewName(slot)) + " 创建失败:" + e.what());
      continue;
    }
    if (!view) continue;
    view->SetServiceThread(thread_);
    view->SetOnSelectStock([this](TBaseView&, const std::string& code) { ShowStockChart(code); });
    view->SetOnSwitchView([this](TBaseView&, int kind) { SetViewMode(kind); });
    view->SetVisible(false);
    views_[static_cast<int>(slot)] = std::move(view);
  }
  // A double-click on a K-line pane zooms it in both K-line views, the
  // clicked one first.
  auto* stock_chart = dynamic_cast<TBaseImageView*>(View(TMainView::kKlineStock));
  auto* index_chart = dynamic_cast<TBaseImageView*>(View(TMainView::kKlineIndex));
  for (TBaseImageView* chart : {stock_chart, index_chart}) {
    if (chart == nullptr) continue;
    TBaseImageView* other = chart == stock_chart ? index_chart : stock_chart;
    chart->SetOnPaneZoom(
        [other](TBaseImageView& clicked, int index) { TBaseImageView::ApplyPaneZoom(clicked, index, other); });
  }
  // Page Up and Page Down in the chart and minute views (and the wheel,
  // which sends them) step along the current stock list.
  for (TMainView v : {TMainView::kKlineStock, TMainView::kKlineIndex, TMainView::kMinuteStock, TMainView::kMinuteIndex}) {
    if (TBaseView* view = View(v)) view->SetOnStepStock([this](TBaseView&, int step, const std::string&) { StepStock(step); });
  }
  // The stock tab strip waits on the display area until a mode shows it.
  stock_tabs_ = static_cast<TTabSet_STK*>(display_->InsertControl(std::make_unique<TTabSet_STK>()));
  // The strip follows the minute views' switch between the minute chart
  // and the trade detail (F2, Escape).
  for (TMainView v : {TMainView::kMinuteStock, TMainView::kMinuteIndex}) {
    if (auto* minute = dynamic_cast<TStockView_FS*>(View(v))) {
      minute->SetOnModeChanged([this](TStockView_FS&) { SyncWithMinuteView(); });
    }
  }
  current_view_ = View(TMainView::kKlineStock);
  view_mode_ = kModeKline;
  // Every view and the index strip take the global colour block.
  RefreshAllViewStyles();
}

void TMainFrm::RegisterShownViews() {
  TShownCodes& shown = GetShownCodes();
  for (std::string_view code : kKeptCodes) shown.KeepCode(code);
  for (TMainView v : {TMainView::kAnalysisList, TMainView::kMinuteStock, TMainView::kMinuteIndex,
                      TMainView::kKlineIndex, TMainView::kKlineStock, TMainView::kDayData}) {
    shown.RegisterView(View(v));
  }
  // The four- and nine-chart view and the comparison: the code of each
  // chart they show.
  for (TMainView v : {TMainView::kMultiChart, TMainView::kCompare}) {
    const auto* multi = dynamic_cast<const TStockView_DG*>(View(v));
    if (multi == nullptr) {
      shown.RegisterView(View(v));
      continue;
    }
    // (owned under the view's own address, which the window unregisters)
    shown.RegisterSource(static_cast<const TBaseView*>(View(v)), [multi](std::vector<std::string>& out) {
      const int n = std::min(multi->ChartCount(), multi->PanelCount());
      for (int i = 0; i < n; ++i) out.push_back(multi->Panel(i).Code());
    });
  }
}

// ---- showing ----------------------------------------------------------------------------

void TMainFrm::DoShow() {
  TForm::DoShow();
  if (!shown_once_) {
    shown_once_ = true;
    FormShow();
  }
}

void TMainFrm::PrepareFirstShow() {
  if (shown_once_ || Visible()) return;
  // The bars' pointer look, whose first tick asks the disclaimer, starts
  // with the show: nothing asks the user anything behind the splash.
  awaiting_first_show_ = true;
  Timer("yHideCoolBarTimer").SetEnabled(false);
  ShowFirstViews();
}

void TMainFrm::ShowFirstViews() {
  if (first_views_shown_) return;
  first_views_shown_ = true;
  if (TBaseView* v = View(TMainView::kKlineStock)) v->SetStockCode("000001");
  if (TBaseView* v = View(TMainView::kKlineIndex)) v->SetStockCode("490001");
  chart_period_ = kPeriodDay;
  ShowListInMode(kModeList);
  TIniFile& ini = GetSysConfig().IniFile();
  const int left = ini.ReadInteger("Setting", "left", Left());
  const int top = ini.ReadInteger("Setting", "top", Top());
  const int width = ini.ReadInteger("Setting", "width", Width());
  const int height = ini.ReadInteger("Setting", "height", Height());
  SetBounds(left, top, width, height);
  SetWindowState(TWindowState::kNormal);
}

void TMainFrm::FormShow() {
  if (std::exchange(awaiting_first_show_, false)) Timer("yHideCoolBarTimer").SetEnabled(true);
  Timer("Timer2").SetEnabled(true);
  TConfigFile_Sys& config = GetSysConfig();
  if (config.GetWLSZ().GetAutoConnect()) PostSelf(Handle(), kMsgConnectServer);
  StartSaveThread();
  ShowFirstViews();
  // The window opens at that size (a resize also when it keeps its size).
  HideCoolBarInHiddenMode();
  watch_window_state_ = true;
  Timer("tmrWindowState").SetEnabled(WindowState() == TWindowState::kMinimized);
  Timer("tmrHXX").SetEnabled(true);
  // An event of a view that no key or click reaches is a fault of this
  // window: the log names it.
  for (const std::string& name : UnconnectedMainWindowEvents()) WriteLog("event not connected: " + name);
}

// ---- view modes -------------------------------------------------------------------------

TBaseView* TMainFrm::ViewFor(int mode) const {
  return View(ViewOfMode(mode, real_time_state_ != 0, IsIndexCode(current_code_)));
}

std::vector<TStock*>* TMainFrm::StockList() const {
  return stock_list_ != nullptr ? stock_list_ : &CurrentStockList();
}

void TMainFrm::SetViewMode(int mode) {
  if (mode < 0 || mode >= kViewModeCount) return;
  TBaseView* old = current_view_;
  if (view_mode_ == kModeKline && mode != kModeKline && old != nullptr) {
    // Hides the crosshair and the bar-detail window.
    (void)old->KeyPress(static_cast<char32_t>(kVkEscape));
  }
  if (mode == kModePriceTable && view_mode_ != kModePriceTable) price_table_from_ = view_mode_;
  if (mode == kModeList || mode == kModeFourCharts || mode == kModeNineCharts || mode == kMode8XRanking ||
      mode == kMode6XRanking) {
    last_list_mode_ = mode;
  }
  view_mode_ = mode;
  date_shown_ = mode == kModeList ? analysis_date_ : newest_date_;
  date_button_->SetCaption(DateButtonCaption(date_shown_, newest_date_));
  if (old != nullptr) old->SaveSettings();
  if (mode != kModePriceTable && links_.clear_real_time) links_.clear_real_time();
  const bool chart_mode =
      mode == kModeKline || mode == kModeFourCharts || mode == kModeNineCharts || mode == kModeCompare;
  if (!chart_mode && links_.end_level_calculation) links_.end_level_calculation();

  if (mode == kModePriceTable) (void)PriceTableView();  // made on first use
  TBaseView* view = ViewFor(mode);
  if (stock_tabs_ != nullptr) stock_tabs_->Place();
  if (view != nullptr) {
    if (mode == kModeFourCharts || mode == kModeNineCharts || mode == kModeCompare) view->SetStockList(StockList());
    if (mode == kModeList) BindListView(view);
    view->BeginUpdate();
    try {
      view->SetViewKind(static_cast<uint8_t>(mode));
      view->LoadSettings();
      view->SetVisible(true);
      view->SetStockCode(current_code_);
      view->Refresh();
      view->BringToFront();
      if (Visible()) view->SetFocus();
    } catch (const std::exception& e) {
      view->EndUpdate();
      WriteLog(std::string("SetViewMode ") + e.what());
      current_view_ = view;
      if (old != nullptr && old != view) old->SetVisible(false);
      return;
    }
    view->EndUpdate();
  }
  if (old != nullptr && old != view) old->SetVisible(false);
  current_view_ = view;
}

void TMainFrm::ShowStockChart(const std::string& code) {
  current_code_ = code;
  SetViewMode(ChartModeFor(view_mode_, real_time_state_ != 0));
  if (links_.request_level_signals) links_.request_level_signals(code);
  // A history file or folder that is there but cannot be read is no empty
  // chart: the views loaded the stock, so its load error says why.
  if (const TStock* stock = GetStockManager().FindStockByCode(code)) {
    if (const std::string error = StkLoadError(stock->Code()); !error.empty()) {
      SetStatusText(3, "cannot read " + error, true);
    }
  }
}

void TMainFrm::ShowStockList() {
  auto multi = [](int m) { return m == kModeFourCharts || m == kModeNineCharts || m == kModeCompare; };
  if (multi(last_list_mode_)) {
    SetViewMode(last_list_mode_);
  } else if (multi(view_mode_)) {
    SetViewMode(view_mode_);
  } else {
    SetViewMode(kModeList);
  }
  // Every list command rebuilds the list and then shows it: the count follows.
  ShowListCount();
}

void TMainFrm::ShowListInMode(int mode, int32_t date, bool reload) {
  (void)reload;
  if (date > 0) analysis_date_ = date;
  SetViewMode(mode);
  ShowListCount();
}

void TMainFrm::ShowListCount() { SetStatusText(0, "总共" + std::to_string(StockList()->size()) + "只股票"); }

void TMainFrm::SwitchToRealTime() {
  real_time_state_ = 1;
  if (view_mode_ == kModeKline || view_mode_ == kModeMinute) {
    SetViewMode(kModeMinute);
  } else if (view_mode_ != kMode6XRanking) {
    SetViewMode(view_mode_);
  }
}

int TMainFrm::ChartAreaWidth() {
  if (const auto* chart_view = dynamic_cast<const TStockView_GP_BM*>(current_view_)) {
    if (chart_view->ChartArea() != nullptr) return chart_view->ChartArea()->GetWidth();
  }
  return Width() / 2;
}

void TMainFrm::SetChartPeriod(uint8_t period) {
  TakeChartPeriod(period);
  if (view_mode_ != kModeFourCharts && view_mode_ != kModeNineCharts && view_mode_ != kModeCompare) {
    ShowStockChart(current_code_);
  }
}

void TMainFrm::TakeChartPeriod(uint8_t period) {
  chart_period_ = period;
  // Both chart views draw in the window's period.
  for (TMainView slot : {TMainView::kKlineStock, TMainView::kKlineIndex}) {
    if (auto* chart = dynamic_cast<TBaseImageView*>(View(slot))) {
      if (period == kPeriodCustom) {
        chart->SetCustomPeriod(custom_days_);
      } else {
        chart->SetPeriod(period);
      }
    }
  }
}

void TMainFrm::SetCustomPeriod(int days) {
  custom_days_ = days;
  SetChartPeriod(kPeriodCustom);
}

void TMainFrm::SetPaneCount(int n) {
  if (n < 0 || n >= kMaxImagePanes) {
    // A damaged setting: the design's three panes.
    WriteLog("ViewType " + std::to_string(n) + " 无效");
    n = 2;
  }
  pane_count_ = n;
  try {
    GetSysConfig().IniFile().WriteInteger("Setting", "ViewType", n);
  } catch (const EIniFileException& e) {
    WriteLog(std::string("画面设置不能保存：") + e.what());
  }
  // The stock view shows n + 1 panes and the index view as many.
  for (TMainView slot : {TMainView::kKlineStock, TMainView::kKlineIndex}) {
    if (auto* chart = dynamic_cast<TBaseImageView*>(View(slot))) chart->SetPaneCount(n + 1);
  }
}

void TMainFrm::SetListSource(int kind) {
  list_source_ = kind;
  if (TAction* a = actions_->Find("actZXG_DEL")) a->SetVisible(kind != 0);
}

std::vector<std::string> TMainFrm::GetListCodes() const {
  std::vector<std::string> out;
  for (const TStock* s : *StockList()) {
    if (s != nullptr) out.push_back(s->CodeText());
  }
  return out;
}

// ---- status area --------------------------------------------------------------------------

void TMainFrm::SetStatusText(int panel, const std::string& text, bool also_download_window) {
  if (panel >= 0 && panel < status_bar_->PanelCount()) status_bar_->SetPanelText(panel, text);
  if (also_download_window) {
    download_lines_.push_back(text);
    WriteLog(text);
    AppendDownloadStatus(text);
  }
}

std::string TMainFrm::StatusPanelText(int panel) const {
  return panel >= 0 && panel < status_bar_->PanelCount() ? status_bar_->Panel(panel).text : std::string();
}

void TMainFrm::BeginProgress(int max) {
  stop_requested_ = false;
  progress_->SetRange(0, std::max(max, 1));
  progress_->SetPosition(0);
  progress_->SetVisible(true);
  stop_button_->SetVisible(true);
}

void TMainFrm::StepProgress(int position) {
  progress_->SetPosition(position);
  if (TApplication* app = TApplication::Current()) app->ProcessMessages();
}

void TMainFrm::EndProgress() {
  progress_->SetVisible(false);
  stop_button_->SetVisible(false);
  // A search's percentage goes with its bar; other texts of the panel stay.
  if (status_bar_->PanelCount() > 3) {
    const std::string& text = status_bar_->Panel(3).text;
    const bool percent = text.size() > 1 && text.back() == '%' &&
                         std::all_of(text.begin(), text.end() - 1, [](char c) { return c >= '0' && c <= '9'; });
    if (percent) status_bar_->SetPanelText(3, {});
  }
}

std::string TMainFrm::DateButtonText() const { return date_button_->Caption(); }
std::string TMainFrm::CodeBoxText() const { return code_box_->Caption(); }
void TMainFrm::SetCodeBoxText(const std::string& text) { code_box_->SetCaption(text); }

// ---- connection and login -------------------------------------------------------------------

void TMainFrm::UpdateCaption() {
  std::string caption(kProgramTitle);
  if (thread_ != nullptr && thread_->IsConnected() && connection_ && !connection_->CurrentServer().empty()) {
    caption = "澜岳丰盈大趋势炒股软件 V1.0 2026 (当前主站：" + connection_->CurrentServer() + ")";
  }
  SetCaption(caption);
}

void TMainFrm::ShowLoginDialog() {
  if (!connection_) return;
  try {
    connection_->BeginUserConnect();
    TConfigFile_Sys& config = GetSysConfig();
    TLoginFrm dialog(Screen(), servers_);
    dialog.SetOwner(this);
    TLoginValues in;
    in.auto_connect = config.GetWLSZ().GetAutoConnect();
    in.disconnect_auto_connect = config.GetWLSZ().GetDisconnectAutoConnect();
    in.server_name = CurrentServerSetting();
    in.user_id = config.GetZH().GetUserID();
    in.password = config.GetZH().GetPassword();
    dialog.SetValues(in);
    if (dialog.ShowModal() != kMrOk) return;
    const TLoginValues out = dialog.Values();
    // Kept for the next start; a settings file that cannot be written costs
    // that, never this login.
    try {
      config.GetWLSZ().SetAutoConnect(out.auto_connect);
      config.GetWLSZ().SetDisconnectAutoConnect(out.disconnect_auto_connect);
      config.GetZH().SetUserID(out.user_id);
      config.GetZH().SetPassword(out.password);
    } catch (const EIniFileException& e) {
      WriteLog(std::string("登录设置不能保存：") + e.what());
    }
    connection_->SetAccount(out.user_id, out.password);
    connection_->SetDisconnectAutoConnect(out.disconnect_auto_connect);
    connection_->StartUserConnect(dialog.ChosenServer());
  } catch (const std::exception& e) {
    WriteLog(std::string("ConnectServer ") + e.what());
  }
}

void TMainFrm::ConnectToServer(const std::string& name) {
  if (connection_) connection_->ConnectToServer(name);
}

bool TMainFrm::TryNextServer() { return connection_ && connection_->TryNextServer(); }

void TMainFrm::Disconnect() {
  if (connection_) connection_->Disconnect();
  UpdateCaption();
}

void TMainFrm::ResetRealTimeData() {
  // The program is ending: the close shuts the forms and no list is shown
  // again; the old connection's data goes with the program.
  if (ShutdownClosing()) {
    WriteLog("程序正在退出，重新登录不再重置行情数据");
    return;
  }
  CloseOtherVisibleFormsButTheExit(*this);
  ResetQuoteData();
  // The data manager's keep-in-memory lists were emptied with the rest.
  for (std::string_view code : kKeptCodes) GetShownCodes().KeepCode(code);
  real_time_state_ = 1;
  ShowListInMode(kModeList);
}

void TMainFrm::ShowBox(const std::string& text, const std::string& caption, uint32_t flags) {
  boxes_.push_back({caption, text});
  (void)MessageBox(text, caption, flags);
}

void TMainFrm::RunLoginFollowUps() {
  std::string codes;
  std::vector<std::string_view> seen;
  for (std::string_view c : kLoginIndexCodes) {
    if (c.empty() || std::find(seen.begin(), seen.end(), c) != seen.end()) continue;
    seen.push_back(c);
    // One code a line: the request joins the lines into the list it sends.
    if (!codes.empty()) codes += '\n';
    codes += c;
  }
  if (links_.request_real_time) links_.request_real_time(codes);
  if (connection_->FirstLoginDone()) {
    SetViewMode(view_mode_);
  } else {
    connection_->SetFirstLoginDone();
    SwitchToRealTime();
  }
  for (auto& [name, run] : links_.login_follow_ups) {
    try {
      if (run) run();
    } catch (const std::exception& e) {
      WriteLog(name + ": " + e.what());
    }
  }
  // The radar windows refresh; the web-API token is asked for (its answer
  // comes back as a posted message). Until the web services are installed
  // this automatic path asks nothing: the stand-in would answer with a
  // failure box after every login.
  SignalResultLaunchers().RefreshRadars();
  TWebPoolLaunchers& web = WebPoolLaunchers();
  if (typeid(web) != typeid(TWebPoolLaunchers)) {
    web.RequestWebToken(Handle());
  } else {
    GetDebugLog().Log("web token: web services not installed");
  }
}

void TMainFrm::HandleLoginResult(const Message& m) {
  switch (connection_->LastOutcome()) {
    case TLoginOutcome::kReloginOk: SetViewMode(view_mode_); break;
    case TLoginOutcome::kFirstFailed:
    {
      // Every refusal gets the box of its reason (the low byte of lParam),
      // so a busy server is told as such; reason 7 shows none.
      const std::string text = LoginFailureText(static_cast<int>(m.lparam & 0xFF));
      if (!text.empty()) ShowBox(text, "登录失败", kMbOk | kMbIconError);
      break;
    }
    case TLoginOutcome::kFirstOk:
      // A new login may report a newer program again.
      FormManager().SoftwareUpdate().ClearNewerVersionReported();
      RunLoginFollowUps();
      break;
    default: break;
  }
  UpdateCaption();
}

int64_t TMainFrm::WndProc(Message& m) {
  // Parts kept in their own files handle their messages first; each returns
  // true when it handled the message.
  // window messages:
  if (HandleMainMessage(m)) return 0;
  // (end of window messages)
  // stock lists and searches:

  // (end of stock lists)
  // chart commands and bars:

  // (end of chart commands)
  // feature items:
  if (HandleFeatureItemMessage(m)) return 0;
  // (end of feature items)
  // main menu:

  // (end of main menu)
  if (m.msg == kMsgConnectServer) {
    if (server_list_) server_list_->StartSilentUpdate();
    ShowLoginDialog();
    return 0;
  }
  if (m.msg == kMsgPasswordNeeded) {
    AskForPassword();
    return 0;
  }
  if (m.msg == kMsgReconnected) {
    ResetRealTimeData();
    return 0;
  }
  if (m.msg == kMsgWebToken) {
    if (const auto* reply = PayloadAs<TWebTokenReply>(m)) {
      if (reply->Ok) {
        WebPoolLaunchers().SetWebToken(reply->Token);
      } else {
        ShowBox(reply->Error.empty() ? "获取认证信息失败, 请稍后再试" : reply->Error, kProgramTitle, kMbOk);
      }
    }
    return 0;
  }
  if (connection_ && (m.msg == kMsgSocketState || m.msg == kMsgLoginResult)) {
    (void)connection_->HandleMessage(m);
    if (m.msg == kMsgLoginResult) {
      HandleLoginResult(m);
    } else {
      UpdateCaption();
    }
    return 0;
  }
  return TForm::WndProc(m);
}

}  // namespace qa::app
