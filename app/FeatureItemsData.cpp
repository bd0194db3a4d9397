/*
 * Ties the main window to server data, chart state, the working folder and browser focus. The two
 * data items run a chain over the service thread's protocols: Initialise binds the callbacks, a
 * version newer than the local one triggers a data request, and the data callback saves what came
 * and records its number. The forecast and multi-chart items push window state into the charts,
 * remembering what they last saw so that set-up or replacement happens only on a change. Items
 * whose callbacks capture this clear them in their destructors.
 */
#include "app/FeatureItemsData.h"

#include <exception>
#include <filesystem>

#include "app/MainFrm.h"
#include "core/Log.h"
#include "core/Period.h"
#include "core/StockManager.h"
#include "core/files/DataPaths.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "core/settings/ViewSections.h"
#include "platform/Text.h"
#include "platform/gfx/Actions.h"
#include "platform/gfx/Dialogs.h"
#include "quote/GlobalAccessors.h"
#include "quote/DywqProtocols.h"
#include "quote/DywqStatLists.h"
#include "quote/StockListProtocols.h"
#include "quote/StockProtocols.h"
#include "quote/StockServiceThread.h"
#include "views/MultiStockView.h"
#include "core/HookCensus.h"

namespace qa::app {
namespace {

// A function-local static is built on first use, so the slot can be set or tested during static
// initialisation in any order. An empty function means no dialog was registered.
TForecastDialog& FeatureItemsDataForecastDialog() {
  static TForecastDialog dialog;
  return dialog;
}

constexpr uint32_t kFeatureItemsDataLeftUp = 514;
constexpr uint32_t kFeatureItemsDataRightUp = 517;

}  // namespace

// ---- DYWQ statistics -------------------------------------------------------------------------

TMainFormItem_DYWQ_GLTJ::~TMainFormItem_DYWQ_GLTJ() {
  // The callbacks capture this, so they must be cleared before the item goes. The thread is
  // fetched again because it may be gone by now.
  if (!bound_) return;
  if (TStockServiceThread* t = Host().HostThread()) {
    t->Protocols().DYWQ_GLTJ_Version().SetOnVersion(nullptr);
    t->Protocols().DYWQ_GLTJ().SetOnData(nullptr);
  }
}

void TMainFormItem_DYWQ_GLTJ::Initialise() {
  TStockServiceThread* t = Host().HostThread();
  if (t == nullptr) return;
  t->Protocols().DYWQ_GLTJ_Version().SetOnVersion([this](int32_t v) { VersionReceived(v); });
  t->Protocols().DYWQ_GLTJ().SetOnData([this](int kind) { DataReceived(kind); });
  bound_ = true;
}

void TMainFormItem_DYWQ_GLTJ::VersionReceived(int32_t server_version) {
  // An equal or older server number ends the chain here: with local 7, a 7 does nothing, while an
  // 8 starts a download.
  if (GetDywqStatList().DataVersion() >= server_version) return;
  // Set before the request, because DataReceived stamps each arriving list with this number.
  fetching_ = server_version;
  Host().SetHostStatus(1, kDywqStatUpdatingText, true);
  Host().Request(TItemRequest::kDywqStatData);
}

void TMainFormItem_DYWQ_GLTJ::DataReceived(int kind) {
  TItemList_DYWQ_GLTJ& store = GetDywqStatList();
  TDataList_DYWQ_GLTJ_N* list = store.FindByKind(kind);
  if (list == nullptr) return;
  list->SetDataVersion(fetching_);
  // Lists arrive one kind at a time. Until the store reports the fetched version, nothing is saved
  // and no version number moves.
  if (!store.HasVersion(fetching_)) return;
  // The store's and the config's numbers advance only after the files are written, so a failed
  // save leaves the old number and a later version check downloads again.
  if (store.SaveToFiles(kDywqStatKeyText)) {
    store.SetDataVersion(fetching_);
    GetSysConfig().GetSJBB().SetHighLowDataVersion(fetching_);
    Host().SetHostStatus(1, kDywqStatUpdatedText, true);
    return;
  }
  // The files' writer has logged its cause.
  WriteLog("DYWQ statistics: version " + std::to_string(fetching_) + " could not be saved");
  store.RestoreListVersions();
  // Yes restarts from the version request, not the data request. The store's DataVersion was not
  // raised, so VersionReceived still finds the server ahead.
  if (MessageBox(kDywqStatFailedText, "系统提示", kMbYesNo | kMbIconError) == kIdYes) {
    Host().Request(TItemRequest::kDywqStatVersion);
  }
}

// ---- F10 data --------------------------------------------------------------------------------

TMainFormItem_F10::~TMainFormItem_F10() {
  if (!bound_) return;
  if (TStockServiceThread* t = Host().HostThread()) {
    t->Protocols().F10_Version().SetOnVersion(nullptr);
    t->Protocols().F10().SetOnReceived(nullptr);
  }
}

void TMainFormItem_F10::Initialise() {
  // The config's number counts only if the file loads. With an unreadable file, -1 lies below
  // every server version from 0 up and forces a download.
  local_version_ = GetStockManager().LoadBasicDataFile() ? GetSysConfig().GetSJBB().GetStockF10DataVersion() : -1;
  TStockServiceThread* t = Host().HostThread();
  if (t == nullptr) return;
  t->Protocols().F10_Version().SetOnVersion([this](int32_t v) { VersionReceived(v); });
  t->Protocols().F10().SetOnReceived([this] { DataReceived(); });
  bound_ = true;
}

void TMainFormItem_F10::VersionReceived(int32_t server_version) {
  if (local_version_ >= server_version) return;
  // Doubles as the pending number: a repeat of the same version before the data arrive asks for
  // nothing more, and DataReceived writes this value to the config.
  local_version_ = server_version;
  Host().Request(TItemRequest::kF10Data);
}

void TMainFormItem_F10::DataReceived() {
  if (!GetStockManager().SaveBasicDataFile()) WriteLog("StockData.10f could not be written");
  GetSysConfig().GetSJBB().SetStockF10DataVersion(local_version_);
}

// ---- forecast data ---------------------------------------------------------------------------

void SetForecastDialog(TForecastDialog dialog) { FeatureItemsDataForecastDialog() = std::move(dialog); }

bool TMainFormItem_MNSJ::TrendChannelTest() const { return Host().ChartsShowPaneType(kTrendChannelPaneType); }

std::vector<RDataRecords_MNSJ> TMainFormItem_MNSJ::EntriesFor(bool trend_channel) {
  if (trend_channel) return {RDataRecords_MNSJ{10, 0, 0.0}};
  return GetSysConfig().GetMNSJ().GetEntries(false);
}

void TMainFormItem_MNSJ::SetEntries(const std::vector<RDataRecords_MNSJ>& entries) {
  Host().SetForecastEntries(&entries);
}

void TMainFormItem_MNSJ::ClearEntries() { Host().SetForecastEntries(nullptr); }

bool TMainFormItem_MNSJ::CtrlF() {
  if (Host().HostViewMode() != kModeKline) return false;
  if (Host().ForecastShown()) {
    ClearEntries();
  } else {
    // Kept as the baseline that IdleUpdate compares with, so the entries just set are not replaced
    // on the next idle pass.
    result_ = TrendChannelTest();
    SetEntries(EntriesFor(result_));
  }
  return true;
}

void TMainFormItem_MNSJ::AddEntries() {
  const TForecastDialog& dialog = FeatureItemsDataForecastDialog();
  if (!dialog) {
    ShowFeatureNotAvailable("添加预测数据", TFeatureCaller::kUser);
    return;
  }
  result_ = TrendChannelTest();
  // Without a result from the dialog the entries already on the charts stay.
  if (const auto entries = dialog(result_)) SetEntries(*entries);
}

void TMainFormItem_MNSJ::IdleUpdate() {
  if (Host().HostViewMode() != kModeKline || !Host().ForecastShown()) return;
  const bool now = TrendChannelTest();
  // Acts only when the test flips. Entries from the dialog thus survive idle passes until a
  // trend-channel pane appears, when the 10-day entry replaces them; when it goes, the config's
  // entries come back, not the dialog's.
  if (now == result_) return;
  result_ = now;
  SetEntries(EntriesFor(now));
}

// ---- multi-chart views -----------------------------------------------------------------------

TBaseView* TMainFormItem_DGTX::SetUpView(TBaseView* view) {
  // Each new view pointer gets its popup and first synchronisation once; a known view is handed
  // back untouched, which keeps repeated View() calls cheap.
  if (view == nullptr || view == set_up_) return view;
  set_up_ = view;
  if (auto* multi = dynamic_cast<TStockView_DGTX*>(view)) {
    if (TPopupMenu* popup = Host().FindPopupMenu("pmDZTL")) multi->SetPopupMenu(popup);
  }
  Synchronise(view);
  return view;
}

void TMainFormItem_DGTX::Synchronise(TBaseView* base) {
  auto* view = dynamic_cast<TStockView_DGTX*>(base);
  if (view == nullptr) return;
  const uint8_t period = Host().HostChartPeriod();
  if (view->GetPeriod() != period) view->SetPeriod(period);
  // Passed on every time, since an unchanged custom period does not show whether its day count
  // changed.
  if (period == kPeriodCustom) view->SetCustomPeriod(Host().HostCustomDays());
  if (TAction* adjust = Host().FindHostAction("复权")) {
    if (view->GetAdjust() != adjust->Checked()) view->SetAdjust(adjust->Checked());
  }
  view->ApplyStyle();
  view->Refresh();
}

TBaseView* TMainFormItem_DGTL::View() {
  TBaseView* view = Host().MultiChartView(false);
  // Must come before SetUpView, which stores the pointer in set_up_; after that this test would
  // fail and the handler would never be bound.
  if (view != nullptr && view != set_up_) {
    view->SetOnSelectStock([this](TBaseView&, const std::string& code) { Host().PickStock(code); });
  }
  return SetUpView(view);
}

void TMainFormItem_DGTL::SetPaneCount(int n) {
  // Stored first, so the choice is kept even when there is no view to take it.
  GetSysConfig().GetDGTL().SetViewType(n);
  if (auto* view = dynamic_cast<TStockView_DGTX*>(View())) view->SetPaneCount(n);
}

// The qualified name is needed because this overload hides the base one.
void TMainFormItem_DGTL::Synchronise() { TMainFormItem_DGTX::Synchronise(View()); }

TBaseView* TMainFormItem_GPDB::View() { return SetUpView(Host().MultiChartView(true)); }

void TMainFormItem_GPDB::Synchronise() { TMainFormItem_DGTX::Synchronise(View()); }

// ---- working folder --------------------------------------------------------------------------

TMainFormItem_SZMRLJ::TMainFormItem_SZMRLJ(IMainFormHost& host) : TMainFormItem(host), folder_(GetExeFolder()) {}

void TMainFormItem_SZMRLJ::IdleUpdate() {
  if (noted_) return;
  std::error_code ec;
  const std::string current = std::filesystem::current_path(ec).string();
  // Leaves noted_ false, so the next idle pass tries again.
  if (ec) return;
  // Makes "/Opt/App/" and "/opt/app" compare equal; the size test keeps a lone "/" from becoming
  // empty.
  auto norm = [](std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return LowerCase(s);
  };
  if (norm(current) == norm(folder_)) return;
  // Paths are built from the program folder; the current folder is left as
  // it is, since threads may be opening files at this moment.
  noted_ = true;
  WriteLog("current folder " + current + " differs from the program folder " + folder_);
}

// ---- browser focus ---------------------------------------------------------------------------

void TMainFormItem_TZWYJD::OnAppMessage(const Message& m) {
  try {
    if (m.msg != kFeatureItemsDataLeftUp && m.msg != kFeatureItemsDataRightUp) return;
    if (Host().HostViewMode() != kModeMinute || !GetSysConfig().GetXTZT().GetSTKZX()) return;
    if (Host().IsWebViewWindow(m.window)) {
      in_web_view_ = true;
    } else if (in_web_view_) {
      // Cleared before the focus call, so focus is taken back once per visit to the web view and
      // later clicks leave it alone.
      in_web_view_ = false;
      Host().FocusHost();
    }
  } catch (const std::exception& e) {
    WriteLog(std::string("TMainFormItem_TZWYJD: ") + e.what());
  }
}

}  // namespace qa::app

// The hook slots of this file (see core/HookCensus.h).
namespace qa::app {
namespace {
// Registration runs as this constant is initialised, without a call from elsewhere. The lambda
// reads the slot when it is called, so a dialog set later is still seen.
[[maybe_unused]] const bool kHookSlotsOfFeatureItemsData = RegisterHookSlots({
    {"ForecastDialog", THookOwner::kStartUp, +[] { return static_cast<bool>(FeatureItemsDataForecastDialog()); }, ""},
});
}  // namespace
}  // namespace qa::app
