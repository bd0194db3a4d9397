/*
 * Builds the charts' context menu from one constant table and turns each click into calls on a set
 * of function objects, the host. The form's constructor fills the menu and hands it to the
 * multi-chart views; a click then passes an action, a value and a caption to one dispatcher, which
 * finds the current view and its active panel anew each time. An idle handler keeps two items in
 * step with the program's state. The menu belongs to the form while the views hold bare pointers
 * to it, so the destructor has to take it back from them. Any host function may be empty, and its
 * action then does nothing or skips that part.
 */
#include "app/QuickMenuFrm.h"

#include "app/Features.h"
#include "app/Forms.h"
#include "app/Globals.h"
#include "app/MainFrm.h"
#include "app/OptionFrms.h"
#include "app/ParamSetupFrm.h"
#include "chart/CreateStockCalculate.h"
#include "core/Log.h"
#include "platform/gfx/Menus.h"
#include "platform/gfx/Screen.h"
#include "quote/StockServiceThread.h"
#include "views/MultiStockView.h"
#include "views/ViewRequests.h"

namespace qa::app {
namespace {

using A = TQuickMenuAction;

// One row of the table. What value means depends on the action: a pane count, a period code, a
// number of days or an indicator's pane type. For the other actions it is 0 and goes unread.
struct QuickMenuEntry {
  const char* parent;  // caption of the sub-menu, "" for the top level
  const char* name;
  const char* caption;
  A action;
  int value;
};

// The menu in order; sub-menus come before their items.
constexpr QuickMenuEntry kQuickMenuEntries[] = {
    {"", "mniFuQuan", "股票复权 ", A::kFuQuan, 0},
    {"", "mniZBCS", "调整指标参数", A::kParams, 0},
    {"", "mniMNSJ", "预测数据", A::kSubMenu, 0},
    {"预测数据", "mniMNSJ_Add", "添加预测数据", A::kForecastAdd, 0},
    {"预测数据", "mniMNSJ_Del", "清除预测数据", A::kForecastDel, 0},
    {"", "mniView", "视图", A::kSubMenu, 0},
    {"视图", "mniOneImage", "一图", A::kViewType, 1},
    {"视图", "mniTwoImage", "二图", A::kViewType, 2},
    {"", "mniPeriod", "K线周期", A::kSubMenu, 0},
    {"K线周期", "mniPeriod_Min1", "1分钟", A::kPeriod, 9},
    {"K线周期", "mniPeriod_Min5", "5分钟", A::kPeriod, 4},
    {"K线周期", "mniPeriod_Min10", "10分钟", A::kPeriod, 5},
    {"K线周期", "mniPeriod_Min15", "15分钟", A::kPeriod, 6},
    {"K线周期", "mniPeriod_Min30", "30分钟", A::kPeriod, 7},
    {"K线周期", "mniPeriod_Min60", "60分钟", A::kPeriod, 8},
    {"K线周期", "mniPeriod_Min80", "80分钟", A::kPeriod, 12},
    {"K线周期", "mniPeriod_Min90", "90分钟", A::kPeriod, 10},
    {"K线周期", "mniPeriod_Min120", "120分钟", A::kPeriod, 11},
    {"K线周期", "mniPeriod_Day", "日线", A::kPeriod, 0},
    {"K线周期", "mniPeriod_Week", "周线", A::kPeriod, 1},
    {"K线周期", "mniPeriod_Month", "月线", A::kPeriod, 2},
    {"K线周期", "mniPeriod_Season", "季线", A::kPeriod, 13},
    {"K线周期", "mniPeriod_Year", "年线", A::kPeriod, 14},
    {"", "mniPeriod_Custom", "自定义", A::kSubMenu, 0},
    {"自定义", "mniPeriod_ZDY", "自定义周期线", A::kMenuItem, 0},
    {"自定义", "mniPeriod_Days", "周期天数定义", A::kMenuItem, 0},
    {"自定义", "mniPeriod_Day2", "2天", A::kCustomDays, 2},
    {"自定义", "mniPeriod_Day3", "3天", A::kCustomDays, 3},
    {"自定义", "mniPeriod_Day4", "4天", A::kCustomDays, 4},
    {"自定义", "mniPeriod_Day5", "5天", A::kCustomDays, 5},
    {"自定义", "mniPeriod_Day6", "6天", A::kCustomDays, 6},
    {"自定义", "mniPeriod_Day7", "7天", A::kCustomDays, 7},
    {"自定义", "mniPeriod_Day8", "8天", A::kCustomDays, 8},
    {"自定义", "mniPeriod_Day9", "9天", A::kCustomDays, 9},
    {"自定义", "mniPeriod_Day10", "10天", A::kCustomDays, 10},
    {"自定义", "mniPeriod_Day11", "11天", A::kCustomDays, 11},
    {"自定义", "mniPeriod_Day12", "12天", A::kCustomDays, 12},
    {"自定义", "mniPeriod_Day13", "13天", A::kCustomDays, 13},
    {"自定义", "mniPeriod_Day14", "14天", A::kCustomDays, 14},
    {"自定义", "mniPeriod_Day15", "15天", A::kCustomDays, 15},
    {"", "mniZB", "指标", A::kHidden, 0},
    {"", "mniZWX", "子午线", A::kIndicator, 59},
    {"", "mniQKX", "乾坤线", A::kIndicator, 61},
    {"", "mniBBTB_Low", "碧波通宝之低点", A::kIndicator, 51},
    {"", "mniBBTB_High", "碧波通宝之高点", A::kIndicator, 50},
    {"", "mniYJJB", "澜岳域加级别图", A::kIndicator, 48},
    {"", "mniDXXH", "澜岳短线信号图", A::kIndicator, 11},
    {"", "mniDXQS", "澜岳短线趋势图", A::kIndicator, 12},
    {"", "mniZXQS", "澜岳中线趋势图", A::kIndicator, 1},
    {"", "mniZXXH", "澜岳中线信号图", A::kIndicator, 4},
    {"", "mniRODO", "澜岳dozu图", A::kIndicator, 54},
    {"", "mniCYZB", "常用指标", A::kSubMenu, 0},
    {"常用指标", "mniZB_0", "K线和均线", A::kIndicator, 0},
    {"常用指标", "mniZB_2", "VOL（成交量）", A::kIndicator, 2},
    {"常用指标", "mniZB_14", "AMO（成交额）", A::kIndicator, 14},
    {"常用指标", "mniZB_6", "KDJ指标(1)", A::kIndicator, 6},
    {"常用指标", "mniZB_7", "KDJ指标(2)", A::kIndicator, 7},
    {"常用指标", "mniZB_8", "RSI指标(1)", A::kIndicator, 8},
    {"常用指标", "mniZB_9", "RSI指标(2)", A::kIndicator, 9},
    {"常用指标", "mniZB_3", "MACD", A::kIndicator, 3},
    {"", "mniTSZB", "特色指标", A::kSubMenu, 0},
    {"特色指标", "mniZB_52", "彩虹线", A::kIndicator, 52},
    {"特色指标", "mniZB_78", "澜岳趋势通道", A::kIndicator, 78},
    {"特色指标", "mniZB_53", "多空线", A::kIndicator, 53},
    {"特色指标", "mniBGX", "八卦线", A::kIndicator, 72},
    {"特色指标", "mniZB_79", "牛熊分界", A::kIndicator, 79},
    {"特色指标", "mniZB_74", "推背神图", A::kIndicator, 74},
    {"特色指标", "mniZB_73", "新生死信号", A::kIndicator, 73},
    {"特色指标", "mniZB_76", "新生死信号(多周期预测)", A::kIndicator, 76},
    {"特色指标", "mniZB_60", "虚拟成交量", A::kIndicator, 60},
    {"", "mniGDZB", "更多指标", A::kSubMenu, 0},
    {"更多指标", "mniZB_90", "ATR（真实波幅）", A::kIndicator, 90},
    {"更多指标", "mniZB_25", "ASI（振动升降指标）", A::kIndicator, 25},
    {"更多指标", "mniZB_26", "BIAS（乖离率）", A::kIndicator, 26},
    {"更多指标", "mniZB_10", "BOLL（布林线）", A::kIndicator, 10},
    {"更多指标", "mniZB_29", "BRAR（买卖意愿指标）", A::kIndicator, 29},
    {"更多指标", "mniZB_19", "CCI（顺势指标）", A::kIndicator, 19},
    {"更多指标", "mniZB_24", "CR（综合人气指标）", A::kIndicator, 24},
    {"更多指标", "mniZB_16", "DMA（平均线差指标）", A::kIndicator, 16},
    {"更多指标", "mniZB_22", "DMI（趋向指标）", A::kIndicator, 22},
    {"更多指标", "mniZB_18", "EMV（简易波动指标）", A::kIndicator, 18},
    {"更多指标", "mniZB_17", "EXPMA（指数平均数）", A::kIndicator, 17},
    {"更多指标", "mniZB_28", "MIKE（麦克指标）", A::kIndicator, 28},
    {"更多指标", "mniZB_13", "OBV（能量潮）", A::kIndicator, 13},
    {"更多指标", "mniZB_20", "ROC（变动率指标）", A::kIndicator, 20},
    {"更多指标", "mniZB_15", "TRIX（三重指数平滑移动平均）", A::kIndicator, 15},
    {"更多指标", "mniZB_23", "VR（成交量变异率）", A::kIndicator, 23},
    {"更多指标", "mniZB_5", "WMS%（威廉指标）", A::kIndicator, 5},
    {"更多指标", "mniZB_30", "WR（威廉指标）", A::kIndicator, 30},
    {"更多指标", "mniZB_27", "WVAD（威廉变异离散量）", A::kIndicator, 27},
    {"", "mniGXSJ", "更新数据", A::kRefresh, 0},
};

// Holds the shared form behind a reference, so that Instance can fill it and the destructor can
// clear it. The constructor does not write it: a form made any other way is never the shared one.
TFrmPopupMenu*& QuickMenuInstance() {
  static TFrmPopupMenu* instance = nullptr;
  return instance;
}

// Searches depth first, testing an item before its children, and returns the first match. Names
// therefore have to be unique over the whole tree, not just within one sub-menu.
TMenuItem* QuickMenuFind(TMenuItem& parent, const std::string& name) {
  for (int i = 0; i < parent.Count(); ++i) {
    TMenuItem* item = parent.Items(i);
    if (item->Name() == name) return item;
    if (TMenuItem* found = QuickMenuFind(*item, name)) return found;
  }
  return nullptr;
}

// The cast gives nullptr for a missing view as well as for a view of another class, so callers
// have one case to test.
TStockView_DGTX* QuickMenuViewOf(TMainFrm* main, TMainView v) {
  return main != nullptr ? dynamic_cast<TStockView_DGTX*>(main->View(v)) : nullptr;
}

}  // namespace

// Each function looks up the main window when it is called instead of capturing it. The host can
// thus be made before that window exists, and without it the setters do nothing and the getters
// return null, empty or false.
TQuickMenuHost MainWindowQuickMenuHost() {
  TQuickMenuHost host;
  host.current_multi_view = [] {
    TMainFrm* main = MainForm();
    return main != nullptr ? dynamic_cast<TStockView_DGTX*>(main->CurrentView()) : nullptr;
  };
  host.multi_views = [] {
    std::vector<TStockView_DGTX*> views;
    for (TMainView v : {TMainView::kMultiChart, TMainView::kCompare}) {
      if (TStockView_DGTX* view = QuickMenuViewOf(MainForm(), v)) views.push_back(view);
    }
    return views;
  };
  host.set_period = [](uint8_t period) {
    if (TMainFrm* main = MainForm()) main->SetChartPeriod(period);
  };
  host.set_custom_period = [](int days) {
    if (TMainFrm* main = MainForm()) main->SetCustomPeriod(days);
  };
  host.run_menu_item = [](const std::string& caption) {
    if (TMainFrm* main = MainForm()) main->RunMenuItem(caption);
  };
  host.set_view_type = [](int type) {
    if (TMainFrm* main = MainForm()) main->SetPaneCount(type);
  };
  host.connected = [] {
    TStockServiceThread* thread = ServiceThread();
    return thread != nullptr && thread->IsConnected();
  };
  host.indicator_params = [](int pane_type) {
    TMainFrm* main = MainForm();
    return RunParamSetupDialog(pane_type, main != nullptr ? main->Screen() : nullptr);
  };
  host.refresh_panel = [](TStockView_DGTX& view, IMultiStockPanel& panel, HWND reply) {
    IViewRequests* requests = view.Requests();
    if (requests == nullptr) return;
    const uint8_t period = panel.Period();
    // The period codes do not follow length: 9 is 1 minute, 4 is 5 minutes and 12 is 80 minutes.
    // Day (0), week (1), month (2), season (13) and year (14) fall outside the range and ask for
    // day data.
    if (period >= 4 && period <= 12) {
      requests->RequestMinuteBarsSince(reply, panel.Code(), false, period);
    } else {
      requests->RequestDayData(requests->MainWindow(), panel.Code(), 1, 0, 0, 0);
    }
  };
  host.ask_forecast = [](bool fixed, std::vector<RDataRecords_MNSJ>& entries) {
    TFrmMNSJ& dialog = TFrmMNSJ::Instance();
    dialog.SetFixedMode(fixed);
    // On cancel entries is left untouched, so a caller must go by the result and not by whether
    // the vector is empty.
    if (dialog.ShowModal() != kMrOk) return false;
    entries = dialog.Entries();
    return true;
  };
  return host;
}

TFrmPopupMenu::TFrmPopupMenu(TQuickMenuHost host, TScreen* screen)
    : TCustomForm(screen), host_(std::move(host)), menu_(std::make_unique<TPopupMenu>()) {
  SetCaption("常用菜单");
  // Has to run after host_ is set, because Build ends with IdleUpdate, which asks the host for the
  // connection.
  Build();
  // The multi-chart views that exist take the menu as their context menu.
  if (host_.multi_views) {
    // The views get a bare pointer; menu_ stays the owner.
    for (TStockView_DGTX* view : host_.multi_views()) view->SetPopupMenu(menu_.get());
  }
  // The rule reads the connection, which pushed quotes and paints leave as
  // it was.
  if (MessageLoop* loop = MessageLoop::Current()) {
    // The handler captures this, so its id is kept for the destructor to remove it. Without a
    // message loop the id stays -1 and the items are updated only by direct calls to IdleUpdate.
    idle_id_ = loop->AddIdleHandler([this, loop] {
      if (idle_work_.Changed(loop)) IdleUpdate();
    });
  }
}

// The idle handler goes first, since it would call into a form being torn down. The views are
// cleared in the body because menu_ is destroyed only after it.
TFrmPopupMenu::~TFrmPopupMenu() {
  if (MessageLoop* loop = MessageLoop::Current(); loop != nullptr && idle_id_ >= 0) loop->RemoveIdleHandler(idle_id_);
  // The views must not keep a menu that goes away.
  if (host_.multi_views) {
    for (TStockView_DGTX* view : host_.multi_views()) view->SetPopupMenu(nullptr);
  }
  // A form that is not the shared one must leave the shared pointer alone.
  if (QuickMenuInstance() == this) QuickMenuInstance() = nullptr;
}

// Makes the form with the default host on the first call. It lives until Free, and a call after
// Free makes a new one.
TFrmPopupMenu& TFrmPopupMenu::Instance() {
  if (QuickMenuInstance() == nullptr) QuickMenuInstance() = new TFrmPopupMenu();
  return *QuickMenuInstance();
}

// Unlike Instance, this creates nothing and returns nullptr when there is no shared form.
TFrmPopupMenu* TFrmPopupMenu::Existing() { return QuickMenuInstance(); }

// The destructor resets the shared pointer, so a second call deletes nullptr, which does nothing.
void TFrmPopupMenu::Free() { delete QuickMenuInstance(); }

TMenuItem* TFrmPopupMenu::FindItem(const std::string& name) const { return QuickMenuFind(menu_->Items(), name); }

// Works in a single pass, which is why a sub-menu's row must precede its items: a parent is looked
// up among the items already added.
void TFrmPopupMenu::Build() {
  for (const QuickMenuEntry& e : kQuickMenuEntries) {
    TMenuItem* parent = &menu_->Items();
    if (e.parent[0] != '\0') {
      // The parent is matched by caption, so the parent column must repeat the sub-menu's caption
      // exactly. If none is found the item lands on the top level instead of being lost.
      if (TMenuItem* p = menu_->Items().Find(e.parent)) parent = p;
    }
    TMenuItem& item = parent->Add(e.caption);
    item.SetName(e.name);
    if (e.action == A::kHidden) item.SetVisible(false);
    // Headings and the hidden item get no click handler, so Run is not reached through them.
    if (e.action == A::kSubMenu || e.action == A::kHidden) continue;
    const A action = e.action;
    const int value = e.value;
    const std::string caption = e.caption;
    item.SetOnClick([this, action, value, caption](TMenuItem&) {
      // A std::exception from an action ends here as a log line headed by the item's caption, and
      // does not leave the click handler.
      try {
        Run(action, value, caption);
      } catch (const std::exception& ex) {
        WriteLog(caption + "：" + ex.what());
      }
    });
  }
  // Gives the items their right state at once, without waiting for the first idle pass.
  IdleUpdate();
}

// Sets a property only when it differs, so an idle pass that finds nothing new changes no item.
void TFrmPopupMenu::IdleUpdate() {
  if (TMenuItem* bgx = FindItem("mniBGX"); bgx != nullptr && bgx->Visible()) bgx->SetVisible(false);
  if (TMenuItem* refresh = FindItem("mniGXSJ")) {
    // A host without a connected function counts as not connected, which disables the item.
    const bool on = host_.connected && host_.connected();
    if (refresh->Enabled() != on) refresh->SetEnabled(on);
  }
}

// The view is null when the main window shows something other than a multi-chart view. Parameters,
// forecast, indicator and refresh then do nothing, while period, custom days and pane count still
// apply to the main window and to both multi-chart views, current or not.
void TFrmPopupMenu::Run(TQuickMenuAction action, int value, const std::string& caption) {
  TStockView_DGTX* view = host_.current_multi_view ? host_.current_multi_view() : nullptr;
  IMultiStockPanel* panel = view != nullptr ? view->GetActivePanel() : nullptr;
  switch (action) {
    case A::kFuQuan:
      // The literal is needed because the table's caption for this item ends with a space, and the
      // host looks menu items up by caption.
      if (host_.run_menu_item) host_.run_menu_item("股票复权");
      break;
    case A::kParams:
      if (view != nullptr) IndicatorParams(*view, caption);
      break;
    case A::kForecastAdd:
      if (view != nullptr) ForecastAdd(*view);
      break;
    case A::kForecastDel:
      if (view != nullptr) view->ClearSimulatedBars();
      break;
    case A::kViewType:
      // Sets the main window's pane count and then that of each existing multi-chart view: "二图"
      // passes 2 to all of them.
      if (host_.set_view_type) host_.set_view_type(value);
      if (host_.multi_views) {
        for (TStockView_DGTX* v : host_.multi_views()) v->SetPaneCount(value);
      }
      break;
    case A::kPeriod:
      // The cast loses nothing, as the table's period codes run from 0 to 14.
      if (host_.set_period) host_.set_period(static_cast<uint8_t>(value));
      if (host_.multi_views) {
        for (TStockView_DGTX* v : host_.multi_views()) v->SetPeriod(static_cast<uint8_t>(value));
      }
      break;
    case A::kCustomDays:
      if (host_.set_custom_period) host_.set_custom_period(value);
      if (host_.multi_views) {
        for (TStockView_DGTX* v : host_.multi_views()) v->SetCustomPeriod(value);
      }
      break;
    case A::kMenuItem:
      if (host_.run_menu_item) host_.run_menu_item(caption);
      break;
    case A::kIndicator:
      if (view == nullptr) break;
      // Tested before the view is touched, so choosing an indicator that is not installed shows
      // the box and leaves the chart as it was.
      if (!IsPaneTypeInstalled(value)) {
        ShowFeatureNotAvailable(caption, TFeatureCaller::kUser);
        break;
      }
      view->SetImageType(value);
      break;
    case A::kRefresh:
      // A panel that is not null implies a view that is not null, since the panel was taken from
      // it; that is what allows *view below.
      if (panel != nullptr && host_.refresh_panel) {
        // Prefers the form's own screen and falls back to the current one. With neither, the
        // refresh runs without the hourglass.
        TScreen* screen = Screen() != nullptr ? Screen() : TScreen::Current();
        const TCursor saved = screen != nullptr ? screen->Cursor() : kCrDefault;
        if (screen != nullptr) screen->SetCursor(kCrHourGlass);
        host_.refresh_panel(*view, *panel, Handle());
        if (screen != nullptr) screen->SetCursor(saved);
      }
      break;
    // Listed so that the switch names every action; neither kind has a click handler.
    case A::kSubMenu:
    case A::kHidden:
      break;
  }
}

// The dialog opens on the page of the pane the menu was opened on. A pane
// whose class is not installed has no parameters here: the not-available
// box, and the pane is left as it is.
void TFrmPopupMenu::IndicatorParams(TStockView_DGTX& view, const std::string& caption) {
  const int pane_type = view.MenuPaneType();
  // A negative type means there is no pane to set parameters for.
  if (pane_type < 0) return;
  if (!IsPaneTypeInstalled(pane_type)) {
    ShowFeatureNotAvailable(caption, TFeatureCaller::kUser);
    return;
  }
  // Cancelling, or a host without the dialog, returns before the reload, so the charts are
  // recalculated only after an OK.
  if (!host_.indicator_params || !host_.indicator_params(pane_type)) return;
  view.ReloadAll();
  view.Refresh();
}

// Asks once and then fills every panel of the view, not only the active one.
void TFrmPopupMenu::ForecastAdd(TStockView_DGTX& view) {
  IMultiStockPanel* panel = view.GetActivePanel();
  // The active panel alone decides the dialog's mode; without an active panel it is the normal
  // one.
  const bool fixed = panel != nullptr && panel->ShowsPaneType(kTrendChannelPane);
  std::vector<RDataRecords_MNSJ> entries;
  if (!host_.ask_forecast || !host_.ask_forecast(fixed, entries)) return;
  const std::vector<RDataRecords_MNSJ> built_in{{10, 0, 0.0}};
  for (int i = 0; i < view.PanelCount(); ++i) {
    IMultiStockPanel& p = view.Panel(i);
    // The choice is made panel by panel. If the active panel is an ordinary one and its neighbour
    // shows pane type 78, the first gets the entered records and the neighbour the built-in one.
    p.SetSimulatedBars(p.ShowsPaneType(kTrendChannelPane) ? built_in : entries);
  }
  view.Refresh();
}

void RegisterQuickMenuForm() {
  // Each call of the factory makes a separate form with the default host, owned by the caller and
  // unknown to Instance.
  RegisterFormClass("TFrmPopupMenu", [](const std::string&) { return std::make_unique<TFrmPopupMenu>(); });
}

// Takes the factory away first and then deletes the shared form. Forms made by the factory are
// left to their owners.
void UnregisterQuickMenuForm() {
  UnregisterFormClass("TFrmPopupMenu");
  TFrmPopupMenu::Free();
}

}  // namespace qa::app
