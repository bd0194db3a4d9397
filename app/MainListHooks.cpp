// The providers of the list commands that open windows of other units (the
// history download, the message list and the newest message) and the main
// window's chart-popup and tool-bar commands whose dialogs live elsewhere
// (the 方圆 display settings, the forecast bars, the level visibility).
// Registered with the feature items at start-up.
#include <cmath>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/DownloadFrms.h"
#include "app/FeatureItems.h"
#include "app/FeatureItemsData.h"
#include "app/ListCommands.h"
#include "app/MainFrm.h"
#include "app/MainMenuTable.h"
#include "app/MainViews.h"
#include "app/OptionFrms.h"
#include "app/SignalOptionFrms.h"
#include "chart/ResultWindowLaunchers.h"
#include "core/Log.h"
#include "platform/Clock.h"
#include "quote/MessageManage.h"
#include "quote/StockServiceThread.h"
#include "views/BaseView.h"
#include "views/StockMessageFrm.h"
#include "views/StockMessageManageFrm.h"

namespace qa::app {
namespace {

// The information list window, made once for the run.
std::unique_ptr<TStockMessageManageFrm>& MainListHooksMessageList() {
  static std::unique_ptr<TStockMessageManageFrm> form;
  return form;
}

// The window that shows the newest message when the result windows'
// pop-up is not installed.
std::unique_ptr<TStockMessageFrm>& MainListHooksNewestWindow() {
  static std::unique_ptr<TStockMessageFrm> form;
  return form;
}

// The loop the windows were made in: they close their handles there, so
// they are freed only while it runs (a tool that ends its loop before the
// shutdown lets them go unfreed).
MessageLoop*& MainListHooksLoop() {
  static MessageLoop* loop = nullptr;
  return loop;
}

template <typename T>
T& MainListHooksMake(std::unique_ptr<T>& form) {
  if (form == nullptr) {
    form = std::make_unique<T>();
    MainListHooksLoop() = MessageLoop::Current();
  }
  return *form;
}

template <typename T>
void MainListHooksFree(std::unique_ptr<T>& form) {
  if (form != nullptr && MessageLoop::Current() != MainListHooksLoop()) {
    (void)form.release();
    return;
  }
  form.reset();
}

TStockServiceThread* MainListHooksConnectedThread() {
  TMainFrm* frm = MainForm();
  TStockServiceThread* thread = frm != nullptr ? frm->ServiceThread() : nullptr;
  return thread != nullptr && thread->IsConnected() ? thread : nullptr;
}

// Both chart views draw again with the global blocks.
void MainListHooksRedrawCharts(TMainFrm& frm) {
  for (TMainView slot : {TMainView::kKlineStock, TMainView::kKlineIndex}) {
    if (TBaseView* view = frm.View(slot)) {
      view->ApplyStyle();
      view->Refresh();
    }
  }
}

constexpr const char* kMainListHooksCommands[] = {"actRODO_SZ", "mniMNSJ_Add", "mniMNSJ_Del", "mShowHigh", "mShowLow"};

}  // namespace

void ShowMessageList(int kind) {
  TStockMessageManageFrm& form = MainListHooksMake(MainListHooksMessageList());
  form.SetMessageKind(kind);
  if (TStockServiceThread* thread = MainListHooksConnectedThread()) {
    // The day list's reply fills and shows the window (once per request).
    (void)form.RequestMessages(*thread);
    return;
  }
  // Offline: what the day store holds.
  (void)form.FillAndShow(true);
}

TStockMessageManageFrm* MessageListWindowIfAny() { return MainListHooksMessageList().get(); }

bool ShowNewestMessage(int kind) {
  const RDataRecord_STK_XX* newest = GetDayMessages(kind).Last();
  if (newest == nullptr) return false;
  if (std::floor(newest->DateTime) < std::floor(Now())) return false;
  TSignalResultLaunchers& launchers = SignalResultLaunchers();
  if (typeid(launchers) != typeid(TSignalResultLaunchers)) {
    launchers.SetNewestMessageMode(kind);
    launchers.ShowNewestMessage(*newest);
    return true;
  }
  // The result windows are not installed: the information window shows it.
  (void)MainListHooksMake(MainListHooksNewestWindow()).ShowMessages({*newest});
  return true;
}

TStockMessageFrm* NewestMessageWindowIfAny() { return MainListHooksNewestWindow().get(); }

bool DownloadHistoryData(TStockServiceThread* thread, HWND reply_window) {
  if (thread == nullptr || !thread->IsConnected()) {
    WriteLog("下载历史数据: not connected");
    return false;
  }
  int32_t start = 0, end = 0;
  int kind = -1;
  if (!AskHistoryDownload(start, end, kind) || kind < 0) return false;
  // The whole market ("0") of the kind between the two dates; the data
  // arrive as per-date files with the download progress messages.
  thread->RequestHistoryData(reply_window, "0", kind, start, end, 0);
  if (TMainFrm* frm = MainForm()) frm->WaitForDownload("下载历史数据");
  return true;
}

void RegisterListCommandProviders() {
  TListCommandHooks hooks = ListCommandHooks();
  hooks.download_history = [] {
    TMainFrm* frm = MainForm();
    (void)DownloadHistoryData(frm != nullptr ? frm->ServiceThread() : nullptr, frm != nullptr ? frm->Handle() : 0);
  };
  hooks.message_list = [](int kind) { ShowMessageList(kind); };
  hooks.newest_message = [](int kind) { (void)ShowNewestMessage(kind); };
  SetListCommandHooks(std::move(hooks));

  // 设置dozu图: the five levels' visibility and colours; both charts redraw.
  SetMainCommand("actRODO_SZ", [](TMainFrm& frm, int64_t) {
    if (RunSetDisplayRsiDialog(frm.Screen())) MainListHooksRedrawCharts(frm);
  });
  // The forecast bars of the chart popup.
  SetMainCommand("mniMNSJ_Add", [](TMainFrm& frm, int64_t) { frm.FormManager().ForecastData().AddEntries(); });
  SetMainCommand("mniMNSJ_Del", [](TMainFrm& frm, int64_t) { frm.FormManager().ForecastData().ClearEntries(); });
  // The visible high (1) and low (2) levels.
  SetMainCommand("mShowHigh", [](TMainFrm& frm, int64_t) {
    if (ShowLevelSignalDialog(1)) MainListHooksRedrawCharts(frm);
  });
  SetMainCommand("mShowLow", [](TMainFrm& frm, int64_t) {
    if (ShowLevelSignalDialog(2)) MainListHooksRedrawCharts(frm);
  });
}

void UnregisterListCommandProviders() {
  TListCommandHooks hooks = ListCommandHooks();
  hooks.download_history = nullptr;
  hooks.message_list = nullptr;
  hooks.newest_message = nullptr;
  SetListCommandHooks(std::move(hooks));
  for (const char* name : kMainListHooksCommands) SetMainCommand(name, nullptr);
  MainListHooksFree(MainListHooksMessageList());
  MainListHooksFree(MainListHooksNewestWindow());
  MainListHooksLoop() = nullptr;
}

}  // namespace qa::app
