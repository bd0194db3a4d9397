// The main window's side of the feature items: the window as the items'
// host, the manager's life with the window, the items' idle pass on the
// loop's idle turn, the plate list callback and the messages the items take.
#include <algorithm>
#include <exception>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/FeatureItems.h"
#include "app/FeatureItemsData.h"
#include "app/FeatureItemsMenus.h"
#include "app/FeatureItemsPlates.h"
#include "app/FeatureItemsUpdate.h"
#include "app/Globals.h"
#include "app/ItemManager.h"
#include "app/MainFrm.h"
#include "app/ListCommands.h"
#include "app/MainMenuTable.h"
#include "app/MainMessages.h"
#include "app/MyStockFrms.h"
#include "app/OptionFrms.h"
#include "app/ParamSetupFrm.h"
#include "app/QuickMenuFrm.h"
#include "app/SignalOptionFrms.h"
#include "app/SysSettingFrm.h"
#include "app/UserBlocks.h"
#include "app/AutoUpdateFrm.h"
#include "app/UpdateRestart.h"
#include "app/DownloadFrms.h"
#include "app/UpdateFileFrm.h"
#include "app/MyStocks.h"
#include "app/Shutdown.h"
#include "core/Log.h"
#include "core/StockManager.h"
#include "core/StockPlate.h"
#include "core/settings/ColorSections.h"
#include "core/settings/ConfigFile.h"
#include "platform/Files.h"
#include "platform/Loop.h"
#include "platform/gfx/Actions.h"
#include "platform/gfx/Application.h"
#include "platform/gfx/Menus.h"
#include "platform/gfx/ToolBars.h"
#include "quote/DataProcessing.h"
#include "quote/GlobalAccessors.h"
#include "quote/StockServiceThread.h"
#include "chart/IndicatorParams.h"
#include "chart/StockImage.h"
#include "platform/gfx/WebBrowser.h"
#include "views/BaseView.h"
#include "views/GridStyles.h"
#include "views/ImageView.h"
#include "views/StockGridView.h"
#include "views/MultiStockView.h"
#include "views/WebView.h"

namespace qa::app {
namespace {

constexpr uint32_t kMainItemsDownloadComplete = 36;
constexpr uint32_t kMainItemsDownloadCompleteShown = 37;

// One walk collects the items of that name and, while none has it, those of
// that caption (the caption matches are needed only when no name matches).
void MainItemsCollect(TMenuItem& item, std::string_view name, std::vector<TMenuItem*>& by_name,
                      std::vector<TMenuItem*>& by_caption) {
  for (int i = 0; i < item.Count(); ++i) {
    TMenuItem* child = item.Items(i);
    if (child->Name() == name) {
      by_name.push_back(child);
    } else if (by_name.empty() && child->Caption() == name) {
      by_caption.push_back(child);
    }
    MainItemsCollect(*child, name, by_name, by_caption);
  }
}

}  // namespace

// The window as the items see it.
class TMainFrmItemHost final : public IMainFormHost {
 public:
  explicit TMainFrmItemHost(TMainFrm& frm) : frm_(frm) {}

  HWND HostWindow() const override { return frm_.Handle(); }
  TStockServiceThread* HostThread() const override { return frm_.ServiceThread(); }
  bool HostConnected() const override {
    TStockServiceThread* t = frm_.ServiceThread();
    return t != nullptr && t->IsConnected();
  }
  // The items' idle update asks the same names on every pass: the answers
  // are kept until a menu item is added, removed, renamed or recaptioned
  // (or a popup menu is registered or dropped); controls made and freed,
  // the menus' own windows among them, leave them.
  std::vector<TMenuItem*> FindMenuItems(std::string_view name) override {
    if (found_generation_ != MenuTreeGeneration()) {
      found_.clear();
      found_generation_ = MenuTreeGeneration();
    }
    if (auto it = found_.find(name); it != found_.end()) return it->second;
    std::vector<TMenuItem*> by_name, by_caption;
    MainItemsCollect(frm_.Menu().Items(), name, by_name, by_caption);
    MainItemsCollect(frm_.MinutePopup().Items(), name, by_name, by_caption);
    for (TMenu* menu : menus) MainItemsCollect(menu->Items(), name, by_name, by_caption);
    std::vector<TMenuItem*>& kept = found_[std::string(name)];
    kept = by_name.empty() ? std::move(by_caption) : std::move(by_name);
    return kept;
  }
  void MenusChanged() { found_.clear(); }
  TAction* FindHostAction(std::string_view name) override { return frm_.Actions().Find(std::string(name)); }
  TToolBar* FindToolBar(std::string_view name) override {
    for (TToolBar* bar : bars) {
      if (bar->Name() == name) return bar;
    }
    // The window's own cool-bar tool bars (the plate bars among them).
    return frm_.ToolBarByName(name);
  }
  TPopupMenu* FindPopupMenu(std::string_view name) override {
    for (TMenu* menu : menus) {
      if (menu->Name() == name) {
        if (auto* popup = dynamic_cast<TPopupMenu*>(menu)) return popup;
      }
    }
    return nullptr;
  }
  void SetHostStatus(int panel, const std::string& text, bool also_download_window) override {
    frm_.SetStatusText(panel, text, also_download_window);
  }
  void ShowList(std::vector<TStock*> stocks, int mode) override {
    CurrentStockList() = std::move(stocks);
    ShowCurrentList(mode);
  }
  void ShowCurrentList(int mode) override {
    if (mode < 0) {
      frm_.ShowStockList();
    } else {
      frm_.ShowListInMode(mode);
    }
  }
  void SetListKind(int kind) override { frm_.SetListSource(kind); }
  void PickStock(const std::string& code) override { frm_.StockPicked(code); }
  int HostViewMode() const override { return frm_.ViewMode(); }
  int HostRealTimeState() const override { return frm_.RealTimeState(); }
  void SetHostRealTimeState(int state) override { frm_.SetRealTimeState(state); }
  int ListGridStyle() const override {
    const auto* list = dynamic_cast<const TStockAnalyseDataListView*>(frm_.View(TMainView::kAnalysisList));
    return list != nullptr ? list->GetGridStyle() : -1;
  }
  void ApplyListGridStyle(int index) override {
    if (auto* list = dynamic_cast<TStockAnalyseDataListView*>(frm_.View(TMainView::kAnalysisList))) {
      list->SetGridStyle(index);
    }
  }
  int ActivePaneType() const override {
    const TBaseView* index_view = frm_.View(TMainView::kKlineIndex);
    const TBaseView* view = index_view != nullptr && index_view->IsVisible() ? index_view : frm_.View(TMainView::kKlineStock);
    const auto* image = dynamic_cast<const TBaseImageView*>(view);
    if (image == nullptr || !image->HasCharts()) return -1;
    return image->ActiveChart().PaneType();
  }
  void CloseHost() override { frm_.Close(); }
  uint8_t HostChartPeriod() const override { return frm_.ChartPeriod(); }
  int HostCustomDays() const override { return frm_.CustomDays(); }
  void SetForecastEntries(const std::vector<RDataRecords_MNSJ>* entries) override {
    for (TMainView slot : {TMainView::kKlineStock, TMainView::kKlineIndex}) {
      auto* image = dynamic_cast<TBaseImageView*>(frm_.View(slot));
      if (image == nullptr) continue;
      if (entries != nullptr) {
        image->SetSimulation(*entries);
      } else {
        image->ClearSimulation();
      }
      image->Refresh();
    }
  }
  bool ForecastShown() const override {
    const auto* image = dynamic_cast<const TBaseImageView*>(frm_.View(TMainView::kKlineStock));
    return image != nullptr && image->HasSimulation();
  }
  bool ChartsShowPaneType(int type) const override {
    const TBaseView* view = frm_.CurrentView();
    if (const auto* multi = dynamic_cast<const TStockView_DGTX*>(view)) {
      for (int i = 0; i < multi->PanelCount(); ++i) {
        if (multi->Panel(i).ShowsPaneType(type)) return true;
      }
      return false;
    }
    const auto* image = dynamic_cast<const TBaseImageView*>(view);
    if (image == nullptr) {
      const TBaseView* kline = frm_.View(TMainView::kKlineStock);
      view = kline != nullptr && kline->IsVisible() ? kline : frm_.View(TMainView::kKlineIndex);
      image = dynamic_cast<const TBaseImageView*>(view);
    }
    if (image == nullptr || !image->HasCharts()) return false;
    for (int i = 0; i < image->PaneCount(); ++i) {
      if (image->Chart(i).PaneType() == type) return true;
    }
    return false;
  }
  TBaseView* MultiChartView(bool compare) const override {
    return frm_.View(compare ? TMainView::kCompare : TMainView::kMultiChart);
  }
  bool IsWebViewWindow(HWND window) const override {
    if (window == 0) return false;
    for (TMainView slot : {TMainView::kF10, TMainView::kBZT}) {
      auto* web = dynamic_cast<TWebView*>(frm_.View(slot));
      if (web == nullptr) continue;
      if (web->Browser() != nullptr && web->Browser()->Handle() == window) return true;
    }
    return false;
  }
  void FocusHost() override {
    TWinControl* active = frm_.ActiveControl();
    if (active != nullptr && active->Focused()) return;
    (void)frm_.SetFocus();
  }

  std::vector<TMenu*> menus;
  std::vector<TToolBar*> bars;

 private:
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  TMainFrm& frm_;
  std::unordered_map<std::string, std::vector<TMenuItem*>, NameHash, std::equal_to<>> found_;
  uint64_t found_generation_ = 0;
};

// Owns the host and the manager; removes the idle handler and the plate
// callback when the window goes.
class TMainFrmItems {
 public:
  explicit TMainFrmItems(TMainFrm& frm) : host(frm), manager(host), thread(frm.ServiceThread()) {
    // The items' idle update runs in the window's idle pass (the message
    // hooks below); without an application there is no idle pass, so the
    // loop's idle turn runs it.
    if (TApplication::Current() == nullptr) {
      if (MessageLoop* l = MessageLoop::Current()) {
        loop = l;
        idle_id = l->AddIdleHandler([this] { RunIdle(); });
      }
    }
    if (thread != nullptr) {
      thread->DataProtocols().GPBK().OnPlates = [this](TStockProtocol_SJCL&, int32_t version, int32_t,
                                                       std::span<const uint8_t> records) {
        manager.Plates().PlatesReceived(version, records);
      };
    }
  }
  ~TMainFrmItems() {
    if (loop != nullptr && loop == MessageLoop::Current()) loop->RemoveIdleHandler(idle_id);
    if (thread != nullptr) thread->DataProtocols().GPBK().OnPlates = nullptr;
    if (initialised) TFrmPopupMenu::Free();
  }
  void RunIdle() {
    try {
      Initialise();
      manager.IdleUpdate();
    } catch (const std::exception& e) {
      WriteLog(std::string("feature items idle: ") + e.what());
    }
  }
  void Initialise() {
    if (initialised) return;
    initialised = true;
    // The multi-chart views' quick menu, now that the views exist.
    (void)TFrmPopupMenu::Instance();
    manager.Initialise();
    // The run-time style entries of "版面列表", and the multi-chart list
    // with its stock-picked handler.
    manager.GridStyles().BuildMenus();
    (void)manager.MultiChartList().View();
  }

  TMainFrmItemHost host;
  TMainFormManager manager;
  TStockServiceThread* thread;
  MessageLoop* loop = nullptr;
  int idle_id = -1;
  bool initialised = false;
};

void TMainFrmItemsDeleter::operator()(TMainFrmItems* items) const { delete items; }

void TMainFrm::InitFeatureItems() {
  items_.reset(new TMainFrmItems(*this));
  RegisterListMenusWithItems();
}

TMainFormManager& TMainFrm::FormManager() const {
  items_->Initialise();
  return items_->manager;
}

void TMainFrm::RegisterItemMenu(TMenu* menu) {
  if (menu != nullptr) {
    items_->host.menus.push_back(menu);
    items_->host.MenusChanged();
  }
}

void TMainFrm::UnregisterItemMenu(TMenu* menu) {
  std::erase(items_->host.menus, menu);
  items_->host.MenusChanged();
}

void TMainFrm::RegisterItemToolBar(TToolBar* bar) {
  if (bar != nullptr) items_->host.bars.push_back(bar);
}

void TMainFrm::UnregisterItemToolBar(TToolBar* bar) { std::erase(items_->host.bars, bar); }

void TMainFrm::FeatureItemsIdle() { items_->RunIdle(); }

void TMainFrm::FeatureItemsAppMessage(const Message& m) {
  if (m.msg == 514 || m.msg == 517) items_->manager.BrowserFocus().OnAppMessage(m);
}

bool TMainFrm::HandleFeatureItemMessage(Message& m) {
  switch (m.msg) {
    case kMsgSoftwareVersion:
      FormManager().SoftwareUpdate().SoftwareVersion(m.lparam);
      return true;
    case kMsgPlateVersion:
      FormManager().Plates().CheckPlateVersion(static_cast<int32_t>(m.lparam));
      return true;
    case kMsgDataStateReply:
      FormManager().ExitDownload().StateReceived(m.wparam);
      return true;
    case kMsgDownloadStatus:
      // A download the exit check started closes the window; otherwise the
      // message goes on to its own handling.
      if ((m.wparam == kMainItemsDownloadComplete || m.wparam == kMainItemsDownloadCompleteShown) &&
          items_->manager.HasExitDownload()) {
        return items_->manager.ExitDownload().DownloadFinished();
      }
      return false;
    default: return false;
  }
}

void RegisterFeatureItemHooks() {
  TShutdownHooks& hooks = ShutdownHooks();
  hooks.exit_check_started = [] {
    TMainFrm* frm = MainForm();
    return frm != nullptr && frm->FormManager().HasExitDownload() && frm->FormManager().ExitDownload().StateAsked();
  };
  hooks.may_close_now = [] {
    TMainFrm* frm = MainForm();
    return frm == nullptr || frm->FormManager().ExitDownload().MayClose();
  };
  hooks.update_ready = [] { return SoftwareUpdateDownloaded(); };
  // The window's messages and idle pass reach the items.
  TMainMessageHooks& messages = MainMessageHooks();
  messages.download_exit_check = [] {
    TMainFrm* frm = MainForm();
    return frm != nullptr && frm->FormManager().HasExitDownload() && frm->FormManager().ExitDownload().DownloadFinished();
  };
  messages.software_version = [](int64_t version) {
    if (TMainFrm* frm = MainForm()) frm->FormManager().SoftwareUpdate().SoftwareVersion(version);
  };
  messages.plate_version = [](int64_t version) {
    if (TMainFrm* frm = MainForm()) frm->FormManager().Plates().CheckPlateVersion(static_cast<int32_t>(version));
  };
  messages.data_state = [](int64_t state) {
    if (TMainFrm* frm = MainForm()) frm->FormManager().ExitDownload().StateReceived(state);
  };
  messages.items_idle_update = [] {
    if (TMainFrm* frm = MainForm()) frm->FeatureItemsIdle();
  };
  messages.toggle_forecast_bars = [] {
    if (TMainFrm* frm = MainForm()) frm->FormManager().ForecastData().CtrlF();
  };
  messages.show_download_window = [](bool visible) { ShowDownloadStatusWindow(visible); };
  // The version-file update window fetches newer files of the list.
  messages.start_version_file_update = [](int32_t) {
    if (const TVersionFileUpdater& update = VersionFileUpdater()) update(kUpdateFileVersionFiles);
  };
  // The software update: "QaUpdate.exe" starts only when its signature
  // checks (whether it came with the program or was fetched), from the
  // checked bytes; without it the update window fetches the updater or runs
  // the self-update.
  TSoftwareUpdateHooks update = SoftwareUpdateHooks();
  update.start_updater = [](const std::string& path, const std::vector<std::string>& args, std::string* why) {
    return StartCheckedProgram(path, args, {}, why);
  };
  update.start_version_file_check = [] {
    if (const TVersionFileUpdater& fetch = VersionFileUpdater()) fetch(kUpdateFileUpdater);
  };
  update.run_update_window = [] { return RunSelfUpdate(); };
  SetSoftwareUpdateHooks(std::move(update));
  // The list commands' plate edits and dialogs.
  TListCommandHooks lists;
  lists.forecast_percent = [](bool buy) -> std::optional<double> {
    std::unique_ptr<TForecastSignalFrm> dialog;
    if (buy) {
      dialog = std::make_unique<TForecastBuySignalFrm>();
    } else {
      dialog = std::make_unique<TForecastSaleSignalFrm>();
    }
    if (dialog->ShowModal() != kMrOk) return std::nullopt;
    return static_cast<double>(dialog->Result());
  };
  lists.shown_plate_name = []() -> std::string {
    TMainFrm* frm = MainForm();
    return frm != nullptr ? frm->FormManager().Plates().ShownUserPlate() : std::string();
  };
  lists.remove_from_plate = [](const std::string& plate, const std::string& code) {
    TUserStockPlate& user = GetStockPlateManager().UserPlates();
    if (user.IndexOf(plate, code) < 0) return false;
    user.RemoveStock(plate, code, true);
    return true;
  };
  lists.move_in_plate = [](const std::string& plate, const std::string& code, const std::string& to_code) {
    return GetStockPlateManager().UserPlates().MoveStock(plate, code, true, to_code);
  };
  lists.add_to_user_plate = [](const std::vector<std::string>& codes) {
    if (TMainFrm* frm = MainForm()) frm->FormManager().Plates().AddListToChosenPlate(codes);
  };
  lists.select_data_date = [](int32_t shown) -> std::optional<std::string> {
    int32_t date = shown;
    if (!AskHistoryDate(date)) return std::nullopt;
    return std::to_string(date);
  };
  lists.batch_window = [](int list_kind, const std::vector<std::string>& codes) {
    TFrmPLCZ& batch = TFrmPLCZ::Instance();
    TMainFrm* frm = MainForm();
    batch.SetStocks(codes, list_kind, list_kind == TFrmPLCZ::kKindUserBlock && frm != nullptr
                                           ? frm->FormManager().Plates().ShownUserPlate()
                                           : std::string());
    // "从版块中删除": the window's list becomes the codes left unticked.
    batch.SetOnListReplaced([](const std::vector<std::string>& kept) {
      TMainFrm* main = MainForm();
      if (main == nullptr) return;
      std::vector<TStock*> stocks;
      stocks.reserve(kept.size());
      for (const std::string& code : kept) {
        if (TStock* s = GetStockManager().FindStockByCode(code)) stocks.push_back(s);
      }
      CurrentStockList() = std::move(stocks);
      main->ShowStockList();
    });
    (void)batch.ShowModal();
    TFrmPLCZ::Free();
  };
  SetListCommandHooks(std::move(lists));
  // Menu entries whose commands live in other parts of the window.
  SetMainCommand("mSysSetting", [](TMainFrm& frm, int64_t) {
    // OK: every view repaints in the new colours (the dialog's blocks
    // change on OK even when writing them failed).
    if (RunSysSettingDialog(frm.Screen())) frm.RefreshAllViewStyles();
  });
  SetMainCommand("mTechParam", [](TMainFrm& frm, int64_t) {
    if (RunParamSetupDialog(0, frm.Screen())) frm.RefreshAllViewStyles();
  });
  // The chart popup's "调整指标参数": the dialog on the active pane's page.
  SetMainCommand("mniZBCS", [](TMainFrm& frm, int64_t) { frm.AdjustActivePaneParams(); });
  // The chart popups' plate and data entries run the list commands.
  for (const char* name : {"N97", "MenuItem82"}) {
    SetMainCommand(name, [](TMainFrm& frm, int64_t) { (void)frm.RunCommand("mAddCurrentToPlate"); });
  }
  for (const char* name : {"mDeleteOnStockDayData", "MenuItem83"}) {
    SetMainCommand(name, [](TMainFrm& frm, int64_t) { frm.DeleteCurrentStockData(); });
  }
  SetMainCommand("N63", [](TMainFrm& frm, int64_t) { frm.DeleteSelectedDay(); });
  SetMainCommand("BoardList", [](TMainFrm& frm, int64_t tag) { frm.ShowBoardList(static_cast<int>(tag)); });
  static constexpr const char* kMainItemsImageCounts[] = {"mOneImage", "mTwoImage", "mThreeImage", "mFourImage",
                                                          "mFiveImage"};
  for (int n = 1; n <= 5; ++n) {
    SetMainCommand(kMainItemsImageCounts[n - 1], [n](TMainFrm& frm, int64_t) { frm.SetChartCount(n); });
  }
  SetMainCommand("mUpdateSysKind", [](TMainFrm& frm, int64_t) { frm.FormManager().Plates().UpdateSystemPlates(); });
  SetMainCommand("mDisplayDownLoadMsg", [](TMainFrm&, int64_t) { ShowDownloadStatusWindow(true); });
  SetMainCommand("mGridStyleDelete", [](TMainFrm& frm, int64_t) { frm.FormManager().GridStyles().ManageStyles(); });
  SetMainCommand("mTimeLength", [](TMainFrm& frm, int64_t) {
    int count = StartupSettings().kline_number;
    if (!AskKLineNumber(count)) return;
    for (TMainView slot : {TMainView::kKlineStock, TMainView::kKlineIndex}) {
      if (auto* chart = dynamic_cast<TBaseImageView*>(frm.View(slot))) chart->SetBarCount(count);
    }
  });
  SetMainCommand("mColorSet", [](TMainFrm& frm, int64_t) {
    RDataRecord_ZBCS& zb = GlobalIndicatorParams();
    if (!AskChartColors(zb)) return;
    // The chosen colours are kept: the background and the two bold flags,
    // and the K-line scheme.
    TConfigItem_WGSZ& look = GetSysConfig().GetWGSZ();
    look.SetImageBackColor(zb.ImageBackColor);
    look.SetFontBold(zb.FontBold);
    look.SetLineBold(zb.LineBold);
    GetSysConfig().GetKXSZ().SaveColors(zb);
    frm.RefreshAllViewStyles();
  });
  // The user blocks: the plate item's edits and the block dialogs share the
  // user plate; its dialogs are the block chooser and the batch window.
  RegisterUserBlockStore();
  TPlateDialogHooks plate_dialogs;
  plate_dialogs.choose_plate = []() -> std::optional<std::string> {
    TAddStockToMyKindFrm chooser(UserBlockStore());
    if (chooser.ShowModal() != kMrOk || chooser.Result().empty()) return std::nullopt;
    return chooser.Result();
  };
  plate_dialogs.pick_codes = [](const std::string& plate,
                                const std::vector<std::string>& codes) -> std::optional<std::vector<std::string>> {
    // The batch window removes the ticked codes from the block itself.
    TFrmPLCZ& batch = TFrmPLCZ::Instance();
    batch.SetStocks(codes, TFrmPLCZ::kKindUserBlock, plate);
    const int result = batch.ShowModal();
    TFrmPLCZ::Free();
    if (result != kMrOk) return std::nullopt;
    return std::vector<std::string>{};
  };
  SetPlateDialogHooks(std::move(plate_dialogs));
  // The forecast bars' dialog: fixed entries while a trend channel shows.
  SetForecastDialog([](bool trend_channel) -> std::optional<std::vector<RDataRecords_MNSJ>> {
    TFrmMNSJ& dialog = TFrmMNSJ::Instance();
    dialog.SetFixedMode(trend_channel);
    if (dialog.ShowModal() != kMrOk) return std::nullopt;
    return dialog.Entries();
  });
  GetItemManagerYSCL().SignalRequests().SetSender([](HWND window, const std::string& code) {
    if (TStockServiceThread* t = ServiceThread()) t->RequestYJJBSignals(window, code);
  });
  // The list commands' windows and the chart commands of other units.
  RegisterListCommandProviders();
}

void UnregisterFeatureItemHooks() {
  TShutdownHooks& hooks = ShutdownHooks();
  hooks.exit_check_started = nullptr;
  hooks.may_close_now = nullptr;
  hooks.update_ready = nullptr;
  TMainMessageHooks& messages = MainMessageHooks();
  messages.download_exit_check = nullptr;
  messages.software_version = nullptr;
  messages.plate_version = nullptr;
  messages.data_state = nullptr;
  messages.items_idle_update = nullptr;
  messages.toggle_forecast_bars = nullptr;
  messages.show_download_window = nullptr;
  messages.start_version_file_update = nullptr;
  TSoftwareUpdateHooks update = SoftwareUpdateHooks();
  update.start_updater = nullptr;
  update.start_version_file_check = nullptr;
  update.run_update_window = nullptr;
  SetSoftwareUpdateHooks(std::move(update));
  UnregisterUserBlockStore();
  SetPlateDialogHooks({});
  SetForecastDialog(nullptr);
  SetListCommandHooks({});
  for (const char* name : {"mSysSetting", "mTechParam", "mniZBCS", "N97", "MenuItem82", "mDeleteOnStockDayData",
                           "MenuItem83", "N63", "BoardList", "mOneImage", "mTwoImage", "mThreeImage",
                           "mFourImage", "mFiveImage", "mUpdateSysKind", "mDisplayDownLoadMsg", "mGridStyleDelete",
                           "mTimeLength", "mColorSet"}) {
    SetMainCommand(name, nullptr);
  }
  GetItemManagerYSCL().SignalRequests().SetSender(nullptr);
  UnregisterListCommandProviders();
}

}  // namespace qa::app
