#include "app/MainMessages.h"

#include <algorithm>
#include <array>
#include <exception>
#include <typeinfo>
#include <utility>

#include "app/Features.h"
#include "app/ItemManager.h"
#include "app/MainFrm.h"
#include "app/MyStocks.h"
#include "app/ServerFrms.h"
#include "app/Settings.h"
#include "app/Shutdown.h"
#include "app/ShutdownFrms.h"
#include "chart/ResultWindowLaunchers.h"
#include "core/Log.h"
#include "core/Period.h"
#include "core/StockManager.h"
#include "core/VersionFile.h"
#include "core/files/HistoryMerge.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/ViewSections.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Loop.h"
#include "platform/QuietTimer.h"
#include "platform/Sinks.h"
#include "platform/gfx/Actions.h"
#include "platform/gfx/Application.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Menus.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/ToolBars.h"
#include "quote/ConnectionController.h"
#include "quote/DataManager.h"
#include "quote/DataProcessing.h"
#include "quote/FileCaches.h"
#include "quote/GlobalAccessors.h"
#include "quote/ListHelpers.h"
#include "quote/LogicCaches.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "quote/ServerInfoList.h"
#include "quote/StockServiceThread.h"
#include "views/BaseView.h"
#include "core/HookCensus.h"

namespace qa::app {
namespace {

constexpr std::string_view kMainMessagesKindNames[12] = {"",         "基本", "中线", "短线",         "方圆",         "域加级别",
                                                         "碧波通宝(日)", "",     "资金流向", "", "碧波通宝(周)", "碧波通宝(月)"};

// The first status code of each kind's three steps (start, one date, all
// dates), by data kind.
struct MainMessagesKindCodes {
  int first_code;
  int kind;
};
constexpr MainMessagesKindCodes kMainMessagesKindCodes[] = {{6, 1},   {11, 2},  {16, 3},  {21, 4}, {26, 5},
                                                            {31, 6},  {39, 8},  {44, 10}, {49, 11}};

constexpr TPushRoute kMainMessagesPushRoutes[] = {
    {1683, -1, TPushAction::kPush, "TFrmYSS"},
    {1686, -1, TPushAction::kPush, "TFrmKPL"},
    {1687, -1, TPushAction::kMarkAndPush, "TFrmPZYG"},
    {1688, -1, TPushAction::kIgnore, ""},
    {1689, 'C', TPushAction::kMarkAndPush, "TFrmFXTS"},
    {1689, 'D', TPushAction::kMarkAndPush, "TFrmJHTS"},
    {1689, 'E', TPushAction::kMarkAndPush, "TFrmQSGTJ"},
    {1690, -1, TPushAction::kRadarData, ""},
    {1691, -1, TPushAction::kPush, "TFrmSSXH"},
    {1693, 4, TPushAction::kPush, "TFrmLHYC"},
    {1694, -1, TPushAction::kPush, "TFrmSZXM"},
    {1696, -1, TPushAction::kPush, "TFrmXYJG"},
    {1699, -1, TPushAction::kPush, "TFrmXYJG_SY"},
    {kWmZwxSelection, -1, TPushAction::kZwxSelection, ""},
    {kWmPushedSignal54, -1, TPushAction::kAutoShowKind, "", 54},
    {kWmPushedSignal, -1, TPushAction::kCloudOrKind, ""},
    {1704, -1, TPushAction::kIgnore, ""},
    {1715, -1, TPushAction::kPush, "TFrmGPZT_CS"},
    {1716, -1, TPushAction::kOnlineSearch, ""},
    {kWmQueueSearch, -1, TPushAction::kPush, "TFrmZWX_DLYSS_ZX"},
    {kWmLimitUp, -1, TPushAction::kPush, "TFrmZTB"},
    {1723, -1, TPushAction::kHighLowPoints, ""},
};

constexpr TLaunchRoute kMainMessagesLaunchRoutes[] = {
    {"TFrmFXTS", TLaunchKind::kRecommend, 0, "风险提示"},
    {"TFrmJHTS", TLaunchKind::kRecommend, 0, "机会提示"},
    {"TFrmQSGTJ", TLaunchKind::kRecommend, 0, "强势股统计"},
    {"TFrmPZYG", TLaunchKind::kRecommend, 0, "盘中云股"},
    {"TFrmSZXM", TLaunchKind::kRecommend, 0, "四只小猫"},
    {"TFrmLHYC", TLaunchKind::kRecommend, 0, "量化预测"},
    {"TFrmXYJG", TLaunchKind::kRecommend, 0, "XY荐股"},
    {"TFrmZTB", TLaunchKind::kRecommend, 0, "涨停宝"},
    {"TFrmSSXH", TLaunchKind::kRecommend, 0, "生死信号"},
    {"TFrmJSZT", TLaunchKind::kRecommend, 0, "竞价涨停"},
    {"TFrmSCLD_ZFTJ", TLaunchKind::kRecommend, 0, "涨幅统计"},
    {"TFrmGPZT_CS", TLaunchKind::kRecommend, 0, "股票涨停次数"},
    {"TFrmZWX_DLYSS_ZX", TLaunchKind::kRecommend, 0, "子午线队列云搜索（在线搜索）"},
    {"TFrmYSS", TLaunchKind::kRecommend, 0, "云搜索 - 盘中"},
    {"TFrmYSS_PH", TLaunchKind::kRecommend, 0, "云搜索 - 盘后"},
    {"TFrmKPL", TLaunchKind::kRecommend, 0, "开盘量比荐股"},
    {"TFrmZXGLD", TLaunchKind::kRecommend, 0, "自选股雷达"},
    {"TFrmZXSS0", TLaunchKind::kOnlineSearch, 0, "创新高"},
    {"TFrmZXSS1", TLaunchKind::kOnlineSearch, 1, "连续下跌"},
    {"TFrmZXSS2", TLaunchKind::kOnlineSearch, 2, "连续上涨"},
    {"TFrmGDD_FST", TLaunchKind::kHighLowPoints, 0, "分时图高低点信号"},
    {"搜二", TLaunchKind::kRegionLevel, 1, "搜二"},
    {"显示全部实时级别信号", TLaunchKind::kRegionLevel, 0, "显示全部实时级别信号"},
    {"TfrmQaGPCA", TLaunchKind::kStockPool, 0, "稳健股票池"},
    {"TfrmQaGPCB", TLaunchKind::kStockPool, 1, "股票池B"},
    {"TfrmQaGPCC", TLaunchKind::kStockPool, 2, "股票池C"},
    {"TfrmQaAITS", TLaunchKind::kAiSignals, 0, "AI信号"},
};

TMainMessageHooks& MainMessagesHooksStore() {
  static TMainMessageHooks hooks;
  return hooks;
}

bool MainMessagesSignalLaunchersInstalled() {
  TSignalResultLaunchers& l = SignalResultLaunchers();
  return typeid(l) != typeid(TSignalResultLaunchers);
}

bool MainMessagesWebLaunchersInstalled() {
  TWebPoolLaunchers& l = WebPoolLaunchers();
  return typeid(l) != typeid(TWebPoolLaunchers);
}

std::string MainMessagesNowText() { return conv::FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", Now()); }

void MainMessagesPlayRemind() { SoundPlayer().Play(ProgramPath(kMainRemindSound)); }

// Runs one step of a sequence; a failing step is logged and the next runs.
template <class F>
void MainMessagesStep(std::string_view what, F&& step) {
  try {
    step();
  } catch (const std::exception& e) {
    WriteLog(std::string(what) + ": " + e.what());
  }
}

// Sets a property of the action of that name, else of the main menu's item
// of that name; names not built yet are skipped.
TMenuItem* MainMessagesFindItem(TMenuItem& parent, std::string_view name) {
  for (int i = 0; i < parent.Count(); ++i) {
    TMenuItem* item = parent.Items(i);
    if (item->Name() == name) return item;
    if (TMenuItem* found = MainMessagesFindItem(*item, name)) return found;
  }
  return nullptr;
}

// The idle pass sets some hundred properties by name. The names are found
// by binary search in an index of the action and main-menu item names (one
// walk of each) instead of a walk of the action list and the menu tree per
// name. The index is kept from pass to pass while no action, menu item or
// control is made, freed, moved or renamed (NameTreeGeneration), and made
// again before the first name after such a change; outside a pass the walks
// are used. GUI thread only.
struct MainIdleIndex {
  std::vector<std::pair<std::string_view, TAction*>> actions;
  std::vector<std::pair<std::string_view, TMenuItem*>> items;
  // The window's controls, made on the first name that is neither.
  std::vector<std::pair<std::string_view, TControl*>> controls;
  bool ready = false;  // inside a pass
  bool built = false;
  bool controls_ready = false;
  uint64_t generation = 0;
  const TActionList* built_list = nullptr;
  const TMenuItem* built_root = nullptr;
  TControl* controls_root = nullptr;
  size_t builds = 0;  // how often the index was made

  // The index for this list and menu, made again when stale.
  void Ensure(const TActionList& list, TMenuItem& root) {
    if (built && generation == NameTreeGeneration() && built_list == &list && built_root == &root) return;
    Build(list, root);
  }

  void AddItems(TMenuItem& parent) {
    for (int i = 0; i < parent.Count(); ++i) {
      TMenuItem* item = parent.Items(i);
      items.emplace_back(item->Name(), item);
      AddItems(*item);
    }
  }
  void Build(const TActionList& list, TMenuItem& root) {
    actions.clear();
    for (int i = 0; i < list.Count(); ++i) actions.emplace_back(list.Actions(i).Name(), &list.Actions(i));
    items.clear();
    AddItems(root);
    // Stable: of equal names the first in list (tree) order is found, as
    // the walks find it.
    auto by_name = [](const auto& a, const auto& b) { return a.first < b.first; };
    std::stable_sort(actions.begin(), actions.end(), by_name);
    std::stable_sort(items.begin(), items.end(), by_name);
    controls.clear();
    controls_ready = false;
    built = true;
    built_list = &list;
    built_root = &root;
    generation = NameTreeGeneration();
    ++builds;
  }
  void AddControls(TControl& c) {
    controls.emplace_back(c.Name(), &c);
    if (auto* w = dynamic_cast<TWinControl*>(&c)) {
      for (int i = 0; i < w->ControlCount(); ++i) AddControls(*w->Controls(i));
    }
  }
  TControl* FindControl(TControl& root, std::string_view name) {
    if (!controls_ready || controls_root != &root) {
      controls.clear();
      controls_root = &root;
      AddControls(root);
      std::stable_sort(controls.begin(), controls.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      controls_ready = true;
    }
    return Find(controls, name);
  }
  template <class T>
  static T* Find(const std::vector<std::pair<std::string_view, T*>>& v, std::string_view name) {
    auto it = std::lower_bound(v.begin(), v.end(), name, [](const auto& e, std::string_view n) { return e.first < n; });
    return it != v.end() && it->first == name ? it->second : nullptr;
  }
};

MainIdleIndex& IdleIndex() {
  static MainIdleIndex index;
  return index;
}

// Marks the index in use for the pass (made again if stale) and out of use
// after it.
struct MainIdleIndexScope {
  MainIdleIndexScope(const TActionList& list, TMenuItem& root) {
    IdleIndex().Ensure(list, root);
    IdleIndex().ready = true;
  }
  ~MainIdleIndexScope() { IdleIndex().ready = false; }
  MainIdleIndexScope(const MainIdleIndexScope&) = delete;
  MainIdleIndexScope& operator=(const MainIdleIndexScope&) = delete;
};

TControl* MainMessagesFindControl(TControl& c, std::string_view name) {
  if (c.Name() == name) return &c;
  if (auto* w = dynamic_cast<TWinControl*>(&c)) {
    for (int i = 0; i < w->ControlCount(); ++i) {
      if (TControl* found = MainMessagesFindControl(*w->Controls(i), name)) return found;
    }
  }
  return nullptr;
}

}  // namespace

// ---- tables -------------------------------------------------------------------------------

TDownloadStatus DecodeDownloadStatus(int code) {
  switch (code) {
    case 36: return {TDownloadStep::kNewest, 0};
    case 37: return {TDownloadStep::kNothing, 0};
    case 38: return {TDownloadStep::kHistory, 0};
    default: break;
  }
  for (const MainMessagesKindCodes& k : kMainMessagesKindCodes) {
    if (code == k.first_code) return {TDownloadStep::kStart, k.kind};
    if (code == k.first_code + 1) return {TDownloadStep::kOneDate, k.kind};
    if (code == k.first_code + 2) return {TDownloadStep::kAllDates, k.kind};
  }
  return {};
}

std::string_view DownloadKindName(int kind) {
  return kind >= 0 && kind < static_cast<int>(std::size(kMainMessagesKindNames)) ? kMainMessagesKindNames[kind]
                                                                                   : std::string_view();
}

std::string DownloadStatusText(TDownloadStep step, int32_t date, std::string_view kind_name) {
  const std::string d = std::to_string(date);
  const std::string k(kind_name);
  switch (step) {
    case TDownloadStep::kStart: return "开始下载" + d + " 的股票" + k + "数据...";
    case TDownloadStep::kOneDate: return d + " 的股票" + k + "数据下载完成。";
    case TDownloadStep::kAllDates:
    case TDownloadStep::kNewest: return "最新至" + d + "的股票" + k + "数据已经全部下载完成，正在保存数据！";
    case TDownloadStep::kHistory: return "至" + d + "的股票历史数据数据已经全部下载完成，正在保存数据！";
    default: return {};
  }
}

std::optional<TServerTextBox> ServerTextBoxOf(int64_t wparam) {
  switch (wparam & 0x7F) {
    case 0: return TServerTextBox{"通知", kMbIconInformation};
    case 1: return TServerTextBox{"错误", kMbIconError};
    case 2: return TServerTextBox{"警告", kMbIconWarning};
    case 3: return TServerTextBox{"提醒", kMbIconInformation};
    case 4: return TServerTextBox{"拒绝请求", kMbIconError};
    default: return std::nullopt;
  }
}

std::string ServerTimeoutText(std::string_view time_text, std::string_view server_name) {
  return "时间:" + std::string(time_text) + "服务器:" + std::string(server_name) + ",连接超时！";
}

std::span<const TPushRoute> PushRoutes() { return kMainMessagesPushRoutes; }

const TPushRoute* FindPushRoute(uint32_t msg, int64_t wparam) {
  for (const TPushRoute& r : kMainMessagesPushRoutes) {
    if (r.msg == msg && (r.wparam < 0 || r.wparam == wparam)) return &r;
  }
  return nullptr;
}

bool IsPushMessage(uint32_t msg) {
  return std::any_of(std::begin(kMainMessagesPushRoutes), std::end(kMainMessagesPushRoutes),
                     [msg](const TPushRoute& r) { return r.msg == msg; });
}

std::span<const TLaunchRoute> LaunchRoutes() { return kMainMessagesLaunchRoutes; }

const TLaunchRoute* FindLaunchRoute(std::string_view name) {
  for (const TLaunchRoute& r : kMainMessagesLaunchRoutes) {
    if (r.name == name) return &r;
  }
  return nullptr;
}

void SetMainMessageHooks(TMainMessageHooks hooks) { MainMessagesHooksStore() = std::move(hooks); }
TMainMessageHooks& MainMessageHooks() { return MainMessagesHooksStore(); }

bool CheckVersionFileList(int32_t server_version) {
  int32_t local = -1;
  try {
    TVersionFileList list(ProgramDir());
    list.Load();
    local = list.GetVersion();
  } catch (const std::exception& e) {
    WriteLog(std::string(TVersionFileList::kFileName) + ": " + e.what());
  }
  if (server_version <= local) return false;
  TVersionFileList& second = GetServerVersionFileList();
  second.Clear();
  second.SetVersion(server_version);
  WriteLog("版本文件升级。");
  if (const auto& start = MainMessagesHooksStore().start_version_file_update) {
    start(server_version);
  } else {
    GetDebugLog().Log("version-file update window not installed");
  }
  return true;
}

size_t MainIdleIndexBuilds() { return IdleIndex().builds; }

// ---- the window's part ----------------------------------------------------------------------

void TMainFrm::InitMainMessages() {
  // The timers: the server time check and the restore of a minimised window.
  Timer("Timer2").SetInterval(30000);
  Timer("Timer2").SetOnTimer([this] { Timer2Tick(); });
  Timer("tmrWindowState").SetInterval(6000);
  Timer("tmrWindowState").SetOnTimer([this] { WindowStateTick(); });
  // These only look whether something is due (the minimised window to come
  // back, the servers' time check switched on, the day's good-news page):
  // quiet, so that an idle program's tick runs no idle pass. A tick that
  // acts wakes the loop for one (GoodNewsTick); the probes' answers come as
  // messages.
  SetTimerQuiet(Timer("tmrWindowState"), true);
  SetTimerQuiet(Timer("Timer2"), true);
  Timer("tmrHXX").SetInterval(kGoodNewsTickMs);
  Timer("tmrHXX").SetOnTimer([this] { GoodNewsTick(); });
  SetTimerQuiet(Timer("tmrHXX"), true);
  Timer("tmrDownloadWait").SetInterval(kDownloadWaitMs);
  Timer("tmrDownloadWait").SetOnTimer([this] { DownloadWaitTick(); });
  idle_day_ = TodayYmd();
  // The program's close runs the shutdown sequence.
  SetOnCloseQuery([](TCustomForm&, bool& can_close) { can_close = ShutdownCloseQuery(); });
  SetOnClose([](TCustomForm& form, TCloseAction& action) {
    if (!ShutdownFormClose(form)) action = TCloseAction::kNone;
  });
  if (TApplication* app = TApplication::Current()) {
    app->SetOnIdle([](TApplication&, bool&) {
      if (TMainFrm* frm = MainForm()) frm->IdleTurn();
    });
  }
  if (thread_ != nullptr) {
    TStockServiceThread* t = thread_;
    const HWND w = Handle();
    message_links_.continue_download = [t, w](int32_t date, uint8_t code) { t->ContinueDownload(w, date, code); };
    thread_->DataProtocols().BBWJ_BB().OnVersion = [](TStockProtocol_SJCL&, uint8_t kind, int32_t version) {
      if (kind == TVersionFileList::kKind) (void)CheckVersionFileList(version);
    };
    // A newly arrived stock message or operation hint goes to the toast.
    thread_->DataProtocols().GPXX_NEWEST().OnNewest = [](TStockProtocol_SJCL&, const RDataRecord_STK_XX& newest,
                                                         int mode) {
      if (!MainMessagesSignalLaunchersInstalled()) return;
      TSignalResultLaunchers& l = SignalResultLaunchers();
      l.SetNewestMessageMode(mode);
      l.ShowNewestMessage(newest);
    };
  }
}

bool TMainFrm::HandleMainMessage(Message& m) {
  const TMainMessageHooks& hooks = MainMessagesHooksStore();
  switch (m.msg) {
    case kWmClose: Close(); return true;
    case kWmStockCodes:
      if (m.wparam == 4) {
        SetStatusText(3, "正在下载最新股票代码...", true);
      } else if (m.wparam == 5) {
        if (!GetStockManager().SaveStockCodeFile(ProgramPath("StockCode.dat"))) WriteLog("StockCode.dat 不能保存");
        SetStatusText(3, "最新股票代码接收完毕。", true);
      }
      return true;
    case kWmServerText: {
      // The payload belongs to the message and goes with it on every path.
      const auto* text = PayloadAs<TextPayload>(m);
      if (const auto box = ServerTextBoxOf(m.wparam); box && text != nullptr) {
        ShowBox(text->text, std::string(box->caption), kMbOk | box->icon);
      }
      return true;
    }
    case kWmDownload: HandleDownloadStatus(static_cast<int>(m.wparam & 0xFF), static_cast<int32_t>(m.lparam)); return true;
    case kWmLevelSignals:
      if (!SignalResultLaunchers().ForwardToFrmJGTJ(m.msg, m.wparam, m.lparam)) {
        SignalResultLaunchers().PushRegionLevelSignalList(this);
      }
      return true;
    case kWmSoftwareVersion:
    case kWmPlateVersion:
    case kWmDataState: {
      const auto& hook = m.msg == kWmSoftwareVersion ? hooks.software_version
                         : m.msg == kWmPlateVersion  ? hooks.plate_version
                                                     : hooks.data_state;
      if (!hook) return false;  // the item's own handler, when it has one
      hook(m.msg == kWmDataState ? m.wparam : m.lparam);
      return true;
    }
    case kWmStockUpdate:
    case kWmMinuteBars: {
      TItem_STSX& item = m.msg == kWmStockUpdate ? GetItemManagerYSCL().StockUpdates()
                                                  : GetItemManagerYSCL().MinuteBars();
      if (item.Active()) {
        item.Post(Handle());
      } else if (m.msg == kWmStockUpdate) {
        ShowListInMode(view_mode_);
      } else {
        ReloadMinuteBars();
      }
      return true;
    }
    case kWmShowList: ShowListInMode(view_mode_); return true;
    case kWmQuotesStalled:
      MainMessagesPlayRemind();
      SetStatusText(-1, "[" + MainMessagesNowText() + "]30秒没有行情。", true);
      ShowDownloadWindow(true);
      return true;
    case kWmServerTimeout: {
      if (m.wparam == -1) return true;
      if (m.wparam < 0 || m.wparam >= servers_->Count()) {
        WriteLog("服务器超时消息的序号无效: " + std::to_string(m.wparam));
        return true;
      }
      MainMessagesPlayRemind();
      const std::string line = ServerTimeoutText(MainMessagesNowText(), servers_->Items(static_cast<int>(m.wparam))->Name);
      SetStatusText(-1, line, true);  // also the program log
      ShowDownloadWindow(true);
      return true;
    }
    case kWmLoginDone:
      if (GetSysConfig().IniFile().ReadInteger("Setting", "GPSJXZ", 0) != 0) ShowDownloadWindow(false);
      return true;
    case kWmRiseFallCodes: ShowRiseFallCodes(static_cast<int>(m.wparam & 0xFF)); return true;
    default: break;
  }
  if (IsPushMessage(m.msg)) {
    if (const TPushRoute* route = FindPushRoute(m.msg, m.wparam)) RunPushRoute(*route, m);
    return true;
  }
  return false;
}

void TMainFrm::RunPushRoute(const TPushRoute& route, const Message& m) {
  TSignalResultLaunchers& l = SignalResultLaunchers();
  switch (route.action) {
    case TPushAction::kIgnore: break;
    case TPushAction::kMarkAndPush:
      l.SetNewSignalMark(true);
      l.PushRecommendation(this, route.window);
      break;
    case TPushAction::kPush: l.PushRecommendation(this, route.window); break;
    case TPushAction::kRadarData: l.RadarTakesNewData(); break;
    case TPushAction::kAutoShowKind: l.AutoShowSignalResultForm(this, route.kind); break;
    case TPushAction::kCloudOrKind:
      if (m.wparam == 72) {
        l.ReloadCloudSearches();
      } else {
        l.AutoShowSignalResultForm(this, static_cast<int>(m.wparam));
      }
      break;
    case TPushAction::kOnlineSearch: l.AutoShowFrmZXSS(this, static_cast<int>(m.wparam)); break;
    case TPushAction::kHighLowPoints: l.ShowFrmGDD_FST(this, true, false); break;
    case TPushAction::kZwxSelection: l.ShowFrmZWX_SSXG(); break;
  }
}

bool TMainFrm::LaunchFromCommand(std::string_view name, int signal_kind) {
  const TLaunchRoute* route = FindLaunchRoute(name);
  const bool signal = name == "signal";
  if (route == nullptr && !signal) {
    ShowFeatureNotAvailable(name, TFeatureCaller::kUser);
    return false;
  }
  const bool web = route != nullptr && (route->kind == TLaunchKind::kStockPool || route->kind == TLaunchKind::kAiSignals);
  if (!(web ? MainMessagesWebLaunchersInstalled() : MainMessagesSignalLaunchersInstalled())) {
    ShowFeatureNotAvailable(route != nullptr ? route->caption : std::string_view("信号结果"), TFeatureCaller::kUser);
    return false;
  }
  TSignalResultLaunchers& l = SignalResultLaunchers();
  if (signal) {
    l.ShowSignalResultForm(this, true, signal_kind);
    return true;
  }
  switch (route->kind) {
    case TLaunchKind::kSignalKind: l.ShowSignalResultForm(this, true, route->arg); break;
    case TLaunchKind::kRecommend: l.ShowRecommendation(this, route->name, true); break;
    case TLaunchKind::kOnlineSearch: l.ShowFrmZXSS(this, route->arg); break;
    case TLaunchKind::kHighLowPoints: l.ShowFrmGDD_FST(this, false, false); break;
    case TLaunchKind::kRegionLevel: l.ShowRegionLevelSignalList(this, route->arg != 0); break;
    case TLaunchKind::kStockPool: WebPoolLaunchers().ShowStockPool(this, route->arg); break;
    case TLaunchKind::kAiSignals: WebPoolLaunchers().ShowAITSForm(); break;
  }
  return true;
}

void TMainFrm::ShowDownloadWindow(bool visible) {
  download_window_visible_ = visible;
  if (const auto& show = MainMessagesHooksStore().show_download_window) show(visible);
}

void TMainFrm::WaitForDownload(std::string what) {
  download_waiting_ = std::move(what);
  TTimer& timer = Timer("tmrDownloadWait");
  timer.SetEnabled(false);
  timer.SetEnabled(true);
}

void TMainFrm::DownloadWaitTick() {
  Timer("tmrDownloadWait").SetEnabled(false);
  if (download_waiting_.empty()) return;
  WriteLog(download_waiting_ + "：请求数据超时 (" + std::to_string(kDownloadWaitMs / 1000) + " s without an answer)");
  SetStatusText(3, "请求数据超时", true);
  download_waiting_.clear();
}

void TMainFrm::HandleDownloadStatus(int code, int32_t date) {
  if (date <= 0) return;
  const TDownloadStatus status = DecodeDownloadStatus(code);
  // The server answers: a step in between restarts the wait, the last one
  // (newest data, nothing new, history) ends it.
  if (!download_waiting_.empty()) {
    if (status.step == TDownloadStep::kNewest || status.step == TDownloadStep::kNothing ||
        status.step == TDownloadStep::kHistory) {
      download_waiting_.clear();
      Timer("tmrDownloadWait").SetEnabled(false);
    } else if (status.step != TDownloadStep::kNone) {
      WaitForDownload(std::move(download_waiting_));
    }
  }
  const std::string_view kind_name = DownloadKindName(status.kind);
  const std::string text = DownloadStatusText(status.step, date, kind_name);
  const bool not_older = date >= newest_date_;
  auto continue_download = [&] {
    if (!not_older) return;
    if (message_links_.continue_download) message_links_.continue_download(date, static_cast<uint8_t>(code));
  };
  switch (status.step) {
    case TDownloadStep::kNone: return;
    case TDownloadStep::kStart: SetStatusText(3, text, true); return;
    case TDownloadStep::kOneDate:
      SetStatusText(3, text, true);
      if (not_older) {
        if (code == 7) {
          newest_date_ = date;
          continue_download();
        }
      }
      MainMessagesStep("AddHistoryDate", [&] { GetStockManager().AddHistoryDate(date); });
      return;
    case TDownloadStep::kAllDates:
      SetStatusText(-1, text, true);
      ShowDownloadWindow(true);
      continue_download();
      return;
    case TDownloadStep::kNewest:
      SetStatusText(-1, text, true);
      ShowDownloadWindow(false);
      continue_download();
      AfterDownload(true);
      if (const auto& check = MainMessagesHooksStore().download_exit_check) (void)check();
      return;
    case TDownloadStep::kNothing: {
      ShowDownloadWindow(false);
      AfterDownload(false);
      const auto& check = MainMessagesHooksStore().download_exit_check;
      if (check && check()) return;  // the program closes
      ShowBox("最新数据至" + std::to_string(date) + "已被下载！ \r如有问题，请与澜岳公司联系。", "数据下载",
              kMbOk | kMbIconInformation);
      return;
    }
    case TDownloadStep::kHistory:
      SetStatusText(-1, text, true);
      ShowDownloadWindow(false);
      continue_download();
      AfterDownload(true);
      return;
  }
}

void TMainFrm::AfterDownload(bool wait_window) {
  // Each step runs on its own: a failing one is logged and the rest still run.
  MainMessagesStep("download caches", [] {
    if (TDataManager* dm = DataManagerIfAny()) dm->RefreshDownloadCaches();
  });
  MainMessagesStep("CopyNewestHistoryFiles", [this] {
    if (newest_date_ > 0) CopyNewestHistoryFiles(std::to_string(newest_date_));
  });
  MainMessagesStep("LoadMarketHistoryFiles", [] { GetStockManager().LoadMarketHistoryFiles(); });
  MainMessagesStep("ShowListInMode", [this] { ShowListInMode(view_mode_, newest_date_); });
  MainMessagesStep("save thread", [] {
    if (const auto& signal = MainMessagesHooksStore().signal_save_thread) {
      signal();
    } else {
      GetDebugLog().Log("save thread not installed");
    }
  });
  if (!wait_window) return;
  MainMessagesStep("wait window", [] {
    const TShutdownHooks& h = ShutdownHooks();
    if (h.show_wait_window) {
      h.show_wait_window();
    } else if (h.save_thread_busy && h.save_thread_busy()) {
      TfrmInfo_DS wait(h.save_thread_busy);
      (void)wait.ShowModal();
    }
  });
}

void TMainFrm::ReloadMinuteBars() {
  switch (view_mode_) {
    case kModeKline:
    case kModeFourCharts:
    case kModeNineCharts:
    case kModeCompare:
      if (current_view_ != nullptr) {
        current_view_->SetStockCode(current_code_);
        current_view_->Refresh();
      }
      break;
    default: break;
  }
}

void TMainFrm::ShowRiseFallCodes(int group) {
  std::vector<int32_t> codes;
  if (TDataManager* dm = DataManagerIfAny()) {
    if (TStockData_SLTJ_ZDF_A* cache = dm->GetStockData_SLTJ_ZDF_A()) {
      (void)cache->Get(GetRealTimeData().Date(), group, codes);
    }
  }
  std::vector<TStock*>* list = StockList();
  qa::FillStockListFromCodes(*list, codes);
  ShowStockList();
}

// ---- idle pass and timers -----------------------------------------------------------------

void TMainFrm::IdleSet(std::string_view name, int what, bool on) {
  // The action of that name and the main menu's item of that name (an item
  // may stand without its action until the menus bind them); else a control.
  bool found = false;
  MainIdleIndex& index = IdleIndex();
  // A step of the pass may have changed the trees (a view made or freed).
  if (index.ready) index.Ensure(*actions_, menu_->Items());
  if (TAction* a = index.ready ? MainIdleIndex::Find(index.actions, name) : actions_->Find(std::string(name))) {
    found = true;
    if (what == 0) a->SetEnabled(on);
    if (what == 1) a->SetVisible(on);
    if (what == 2) a->SetChecked(on);
  }
  if (TMenuItem* item = index.ready ? MainIdleIndex::Find(index.items, name) : MainMessagesFindItem(menu_->Items(), name)) {
    found = true;
    if (what == 0) item->SetEnabled(on);
    if (what == 1) item->SetVisible(on);
    if (what == 2) item->SetChecked(on);
  }
  if (found) return;
  if (TControl* c = index.ready ? index.FindControl(*this, name) : MainMessagesFindControl(*this, name)) {
    if (what == 0) c->SetEnabled(on);
    if (what == 1) c->SetVisible(on);
  }
}

void TMainFrm::IdlePass() {
  idle_rules_work_.Reset();
  IdleTurn();
}

void TMainFrm::IdleTurn() {
  // The rules read the window's own state, the connection and the settings
  // in memory: pushed quotes and paints change none of it, so they run when
  // the loop served anything else since they last ran (input, a message, a
  // tick, a call). The settings file (another program may change it) and
  // the date are looked at besides at most every kIdleSettingsMs.
  const int64_t now = TickCountMs();
  if (idle_rules_work_.Changed(MessageLoop::Current())) {
    IdleRules();
  } else if (now >= idle_settings_ms_ && now - idle_settings_ms_ < kIdleSettingsMs) {
    return;  // (a clock set back reads at once)
  }
  idle_settings_ms_ = now;
  // 7. Sound (a setting only the file keeps).
  const bool hint_sound = GetSysConfig().IniFile().ReadBool("Setting", "HintSound", false);
  {
    const MainIdleIndexScope index(*actions_, menu_->Items());
    IdleSet("yHintSound", 2, hint_sound);
    IdlePopupSet("yHintSound", 2, hint_sound);
  }
  // 10. A new calendar day goes to the list.
  const int today = TodayYmd();
  if (today != idle_day_) {
    idle_day_ = today;
    SetViewMode(kModeList);
  }
}

void TMainFrm::IdleRules() {
  // 0. Input may have moved the pointer towards the hidden tool bar.
  WakeCoolBarLook();
  // 1. The status text.
  if (connection_) status_bar_->SetPanelText(1, connection_->StatusText());
  // 2. The feature items.
  if (const auto& items = MainMessagesHooksStore().items_idle_update) {
    MainMessagesStep("items idle", [&] { items(); });
  }
  // The names below are found through the pass's index.
  const MainIdleIndexScope index(*actions_, menu_->Items());
  // 3. Connection commands.
  const bool connected = thread_ != nullptr && thread_->IsConnected();
  const bool online = connected && connection_ && connection_->Online();
  IdleSet("ActionConnectServer", 0, !connected);
  IdleSet("ActionConnect", 0, !connected);
  IdleSet("mDisconnectServer", 0, connected);
  IdleSet("mUpdateOnStockDayData", 0, connected);
  for (std::string_view name : {"mGetNewDataFromNet", "mDownLoadHistoryData", "mUpdateSysKind", "mUpdate", "mLevelSignal"}) {
    IdleSet(name, 0, online);
  }
  // 4. Fixed visibility.
  for (std::string_view name : {"actMFSG", "mInnerTools", "actBWSS_LZ", "actCKMM", "actJJZF_NGGZ", "actZTB"}) {
    IdleSet(name, 1, false);
  }
  for (std::string_view name : {"mniBST", "mniBSDD", "mniBSLJ"}) {
    IdleSet(name, 1, true);
    IdlePopupSet(name, 1, true);
  }
  IdleToolStrips();
  // 5. Chart image count.
  static constexpr std::string_view kImages[] = {"mOneImage", "mTwoImage", "mThreeImage", "mFourImage", "mFiveImage"};
  for (int i = 0; i < 5; ++i) IdleSet(kImages[i], 2, pane_count_ == i);
  // 6. The display bars follow the window's shown-flags (which their
  // toggles and the user-plate band's auto-hide keep), the state and the
  // navigation buttons.
  static constexpr std::pair<std::string_view, std::string_view> kBars[] = {
      {"ActionDisplayToolbar", "ToolBar1"},         {"ActionDisplayDateTitle", "ToolBar2"},
      {"ActionDisplayStockClass", "StockClassBar"}, {"ActionDisplayZxListBar", "ZxListBar"},
      {"ActionDisplayViewBar", "ViewBar"},          {"ActionDisplayFuQuan", "FuQuanBar"},
      {"ActionDisplayDxListBar", "DxListBar"},      {"ActionDisplayMyStockKindBar", "MyStockKindBar"}};
  MainMessagesStep("plate band", [&] { HideEmptyPlateBand(); });
  for (const auto& [action, control] : kBars) IdleSet(action, 2, BandShown(control));
  IdleSet("ActionViewAnalyse", 2, real_time_state_ == 0);
  IdleSet("ActionViewRealTime", 2, real_time_state_ != 0);
  MainMessagesStep("navigation", [&] { UpdateNavigationButtons(); });
  const TConfigItem_GJL& bars = GetSysConfig().GetGJL();
  IdleSet("actAutoHideToolBar", 2, bars.GetAutoHideToolBar());
  IdleSet("actAllHideToolBar", 2, bars.GetAllHide());
  IdleSet("mniZNJG_XFC", 2, GetSysConfig().GetZNJG_XFC().GetVisible());
  // 8. Period menu.
  struct PeriodItem {
    std::string_view name;
    uint8_t period;
  };
  static constexpr PeriodItem kPeriods[] = {
      {"mDayLine", kPeriodDay},          {"mWeekLine", kPeriodWeek},        {"mMonthLine", kPeriodMonth},
      {"mniQuarterLine", kPeriodQuarter}, {"mniYearLine", kPeriodYear},     {"mMinStockData1", kPeriodMin1},
      {"mMinStockData5", kPeriodMin5},    {"mMinStockData10", kPeriodMin10}, {"mMinStockData15", kPeriodMin15},
      {"mMinStockData30", kPeriodMin30},  {"mMinStockData60", kPeriodMin60}, {"mMinStockData80", kPeriodMin80},
      {"mMinStockData90", kPeriodMin90},  {"mMinStockData120", kPeriodMin120}};
  // The period entries live in the chart popup as well as in the actions.
  auto mark_period = [this](std::string_view name, bool on) {
    IdleSet(name, 2, on);
    IdlePopupSet(name, 2, on);
  };
  for (const PeriodItem& p : kPeriods) mark_period(p.name, chart_period_ == p.period);
  const bool custom = chart_period_ == kPeriodCustom;
  for (int d = 2; d <= 15; ++d) mark_period("mniPeriod_Day" + std::to_string(d), custom && custom_days_ == d);
  mark_period("mCustomLine", custom && custom_days_ > 15);
  // 7 and 9. The chart marks: full-screen K-line and the active pane type.
  MainMessagesStep("chart marks", [&] { IdleChartChecks(); });
}

void TMainFrm::Timer2Tick() {
  if (!GetSysConfig().IniFile().ReadBool("Server", "TimeRemind", false)) return;
  if (fast_server_) fast_server_->ProbeServers(Handle());
}

void TMainFrm::GoodNewsTick() {
  // Offered once a day, when no other modal window is up; the page itself
  // stays away on a day it was switched off ([Setting] "HXX").
  const int today = TodayYmd();
  if (good_news_day_ == today) return;
  TScreen* screen = Screen();
  if (screen != nullptr && screen->ModalForm() != nullptr) return;
  good_news_day_ = today;
  if (MessageLoop* loop = MessageLoop::Current()) loop->Wake();  // the idle pass after the quiet tick
  // Without the maker's site there is no page to show.
  if (SoftwareSite().empty()) {
    WriteLog("好消息：未设置网站地址 [Web] SoftwareSite");
    return;
  }
  SignalResultLaunchers().ShowGoodNewsPage();
}

// A window shown normal or maximised has nothing for the look to find: its
// timer runs only while the window is minimised, so that an idle program
// does not wake for it.
void TMainFrm::WindowStateChanged(TWindowState old) {
  TForm::WindowStateChanged(old);
  if (watch_window_state_) Timer("tmrWindowState").SetEnabled(WindowState() == TWindowState::kMinimized);
}

void TMainFrm::WindowStateTick() {
  if (WindowState() != TWindowState::kMinimized) return;
  TScreen* screen = Screen();
  if (screen == nullptr) return;
  TCustomForm* active = screen->ActiveForm();
  if (active != nullptr && active != this && active->WindowState() != TWindowState::kMinimized) {
    SetWindowState(TWindowState::kNormal);
  }
}

}  // namespace qa::app

// The hook slots of this file (see core/HookCensus.h).
namespace qa::app {
namespace {
[[maybe_unused]] const bool kHookSlotsOfMainMessages = RegisterHookSlots({
    {"MainMessageHooks.download_exit_check", THookOwner::kStartUp, +[] { return static_cast<bool>(MainMessagesHooksStore().download_exit_check); }, ""},
    {"MainMessageHooks.software_version", THookOwner::kStartUp, +[] { return static_cast<bool>(MainMessagesHooksStore().software_version); }, ""},
    {"MainMessageHooks.plate_version", THookOwner::kStartUp, +[] { return static_cast<bool>(MainMessagesHooksStore().plate_version); }, ""},
    {"MainMessageHooks.data_state", THookOwner::kStartUp, +[] { return static_cast<bool>(MainMessagesHooksStore().data_state); }, ""},
    {"MainMessageHooks.start_version_file_update", THookOwner::kStartUp, +[] { return static_cast<bool>(MainMessagesHooksStore().start_version_file_update); }, ""},
    {"MainMessageHooks.show_download_window", THookOwner::kStartUp, +[] { return static_cast<bool>(MainMessagesHooksStore().show_download_window); }, ""},
    {"MainMessageHooks.items_idle_update", THookOwner::kStartUp, +[] { return static_cast<bool>(MainMessagesHooksStore().items_idle_update); }, ""},
    {"MainMessageHooks.toggle_forecast_bars", THookOwner::kStartUp, +[] { return static_cast<bool>(MainMessagesHooksStore().toggle_forecast_bars); }, ""},
    {"MainMessageHooks.signal_save_thread", THookOwner::kMainWindow, +[] { return static_cast<bool>(MainMessagesHooksStore().signal_save_thread); }, ""},
});
}  // namespace
}  // namespace qa::app
