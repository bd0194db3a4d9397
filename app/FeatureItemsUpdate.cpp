#include "app/FeatureItemsUpdate.h"

#include <cstdio>
#include <exception>
#include <utility>

#include "app/Features.h"
#include "app/Globals.h"
#include "app/Shutdown.h"
#include "app/UpdateRestart.h"
#include "core/CanonicalFile.h"
#include "core/Log.h"
#include "core/StockCode.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Process.h"
#include "platform/gfx/Dialogs.h"
#include "quote/GlobalAccessors.h"
#include "quote/DataProcessing.h"
#include "quote/StockListProtocols.h"
#include "quote/StockProtocols.h"
#include "quote/StockServiceThread.h"
#include "core/HookCensus.h"

namespace qa::app {
namespace {

TSoftwareUpdateHooks& FeatureItemsUpdateHooks() {
  static TSoftwareUpdateHooks hooks;
  return hooks;
}

bool g_feature_items_update_downloaded = false;

}  // namespace

bool SoftwareUpdateDownloaded() { return g_feature_items_update_downloaded; }
void SetSoftwareUpdateDownloaded(bool on) { g_feature_items_update_downloaded = on; }

uint32_t PackProgramVersion(int a, int b, int c, int d) {
  auto part = [](int v) { return static_cast<uint32_t>(v) & 0xFFu; };
  return ((part(a) * 256u + part(b)) * 256u + part(c)) * 256u + part(d);
}

void SetSoftwareUpdateHooks(TSoftwareUpdateHooks hooks) { FeatureItemsUpdateHooks() = std::move(hooks); }
TSoftwareUpdateHooks& SoftwareUpdateHooks() { return FeatureItemsUpdateHooks(); }

// ---- software update ------------------------------------------------------------------------

TMainFormItem_RJSJ::TMainFormItem_RJSJ(IMainFormHost& host) : TMainFormItem(host) {}

TMainFormItem_RJSJ::~TMainFormItem_RJSJ() {
  if (reply_bound_) {
    if (TStockServiceThread* t = Host().HostThread()) t->DataProtocols().RJBB().OnVersion = nullptr;
  }
}

void TMainFormItem_RJSJ::Initialise() {
  const TSoftwareUpdateHooks& hooks = SoftwareUpdateHooks();
  const std::optional<FileVersion> v = hooks.program_version ? hooks.program_version() : GetExeFileVersion();
  const FileVersion f = v.value_or(FileVersion{});
  char text[64];
  std::snprintf(text, sizeof(text), "%d.%d.%d.%d", f.major, f.minor, f.release, f.build);
  version_text_ = text;
  packed_ = PackProgramVersion(f.major, f.minor, f.release, f.build);
  newer_reported_ = false;
  asked_by_user_ = false;
  newer_pending_ = false;
}

void TMainFormItem_RJSJ::SoftwareVersion(int64_t lparam) {
  // The server's version travels as a 32-bit word; only all bits set means
  // it has none, so versions from 128.0.0.0 on compare as the numbers they are.
  const auto server = static_cast<uint32_t>(lparam);
  const bool none = server == kNoProgramVersion;
  if (none || packed_ < server) newer_reported_ = !none;
  if (!newer_reported_) {
    AutoUpdaterCheck();
    return;
  }
  newer_reported_ = false;
  if (UpdaterExists()) {
    // The user is asked once, when the updater's version is known: a Yes
    // here followed by the updater's own question was two questions for
    // one update.
    newer_pending_ = true;
    QueueVersionQuery();
    return;
  }
  if (MessageBox(kNewerVersionQuestion, kProgramTitle, kMbYesNo | kMbIconQuestion) == kIdYes) UserUpdate();
}

std::string TMainFormItem_RJSJ::UpdaterPath() const { return ProgramPath(kUpdaterName); }

bool TMainFormItem_RJSJ::UpdaterExists() const { return FileExists(UpdaterPath()); }

void TMainFormItem_RJSJ::QueueVersionQuery() {
  TStockServiceThread* t = Host().HostThread();
  if (t != nullptr && !reply_bound_) {
    t->DataProtocols().RJBB().OnVersion = [this](int32_t v) { SoftwareVersionReply(static_cast<uint32_t>(v)); };
    reply_bound_ = true;
  }
  Host().Request(TItemRequest::kProgramVersion, static_cast<int32_t>(packed_));
}

void TMainFormItem_RJSJ::AutoUpdaterCheck() {
  if (UpdaterExists()) {
    QueueVersionQuery();
  } else if (const auto& check = SoftwareUpdateHooks().start_version_file_check) {
    check();
  }
}

void TMainFormItem_RJSJ::UserUpdate() {
  if (UpdaterExists()) {
    asked_by_user_ = true;
    QueueVersionQuery();
    return;
  }
  const auto& window = SoftwareUpdateHooks().run_update_window;
  if (!window) {
    WriteLog("在线自动升级: the update window is not installed");
    return;
  }
  if (window()) {
    asked_by_user_ = true;
    SetSoftwareUpdateDownloaded(true);
    if (close_) close_();
  }
}

std::optional<uint32_t> TMainFormItem_RJSJ::RecordedUpdaterVersion() {
  TIniFile ini(CanonicalFileOfFolder(ProgramDir(), kUpdateIniName));
  const int32_t v = ini.ReadInteger("Setting", "Version", -1);
  if (v == -1) return std::nullopt;
  return static_cast<uint32_t>(v);
}

bool TMainFormItem_RJSJ::StartUpdater(std::vector<std::string> args) {
  const std::string path = UpdaterPath();
  const auto& start = SoftwareUpdateHooks().start_updater;
  // The program ends as the updater starts: an update that does not install
  // starts it again.
  args.emplace_back(kMainEndedArgument);
  std::string why;
  if (!start || start(path, args, &why) < 0) {
    if (why.empty()) why = kProgramNotStarted;
    WriteLog(std::string(kUpdaterName) + " not started: " + why);
    // The user said Yes to the update: the box says why nothing follows.
    (void)MessageBox(kUpdaterNotStartedHead + why + kUpdaterNotStartedTail, kProgramTitle, kMbOk | kMbIconError);
    return false;
  }
  return true;
}

void TMainFormItem_RJSJ::CloseForUpdater() {
  // The user's Yes to the update was the Yes to the program's end: the
  // updater waits for it, so no exit confirmation asks again.
  ShutdownCloseAgreed(close_);
}

void TMainFormItem_RJSJ::SoftwareVersionReply(uint32_t server_version) {
  const bool newer_pending = std::exchange(newer_pending_, false);
  const std::optional<uint32_t> recorded = RecordedUpdaterVersion();
  // An updater without a recorded version counts as older than any.
  if (!recorded || *recorded < server_version) {
    if (MessageBox(kRunUpdaterQuestion, kProgramTitle, kMbYesNo | kMbIconQuestion) == kIdYes && StartUpdater({})) {
      CloseForUpdater();
    }
    return;
  }
  if (newer_pending && !asked_by_user_) {
    // The server has a newer program while the updater records its own
    // version as current: the updater fetches every file without asking.
    if (MessageBox(kNewerVersionQuestion, kProgramTitle, kMbYesNo | kMbIconQuestion) == kIdYes &&
        StartUpdater({kUpdateSoftwareArg})) {
      CloseForUpdater();
    }
    return;
  }
  if (!asked_by_user_) return;
  if (MessageBox("当前版本已经是最新版本，是否需要再次更新？！", kProgramTitle, kMbYesNo | kMbIconInformation) ==
      kIdYes) {
    if (StartUpdater({kUpdateSoftwareArg})) CloseForUpdater();
  } else {
    asked_by_user_ = false;
  }
}

// ---- data download at exit ------------------------------------------------------------------

TMainFormItem_SJXZ::TMainFormItem_SJXZ(IMainFormHost& host)
    : TMainFormItem(host), timer_(std::make_unique<TTimer>()) {
  timer_->SetEnabled(false);
  timer_->SetInterval(kExitDownloadWaitMs);
  timer_->SetOnTimer([this] {
    timer_->SetEnabled(false);
    Finish();
  });
}

TMainFormItem_SJXZ::~TMainFormItem_SJXZ() = default;

bool TMainFormItem_SJXZ::TimerRunning() const { return timer_->Enabled(); }

bool TMainFormItem_SJXZ::MayClose() {
  close_requested_ = true;
  if (!Host().HostConnected() || GetSysConfig().GetSJGXSZ().GetGPSJXZ() != 1) return true;
  if (state_asked_) return download_chosen_;
  Host().Request(TItemRequest::kDataState);
  state_asked_ = true;
  timer_->SetEnabled(true);
  return false;
}

void TMainFormItem_SJXZ::StateReceived(int64_t wparam) {
  timer_->SetEnabled(false);
  if (wparam == 0 || MessageBox("退出前，您是否要下载最新数据？", "提示", kMbYesNo | kMbIconQuestion) != kIdYes) {
    Finish();
    return;
  }
  download_chosen_ = true;
  Host().Request(TItemRequest::kNewestData);
}

bool TMainFormItem_SJXZ::DownloadFinished() {
  if (!close_requested_) return false;
  Finish();
  return true;
}

void TMainFormItem_SJXZ::Finish() {
  timer_->SetEnabled(false);
  state_asked_ = true;
  download_chosen_ = true;
  if (close_) close_();
}

}  // namespace qa::app

// The hook slots of this file (see core/HookCensus.h).
namespace qa::app {
namespace {
[[maybe_unused]] const bool kHookSlotsOfFeatureItemsUpdate = RegisterHookSlots({
    {"SoftwareUpdateHooks.program_version", THookOwner::kOverride, +[] { return static_cast<bool>(FeatureItemsUpdateHooks().program_version); }, ""},
    {"SoftwareUpdateHooks.start_updater", THookOwner::kStartUp, +[] { return static_cast<bool>(FeatureItemsUpdateHooks().start_updater); }, ""},
    {"SoftwareUpdateHooks.start_version_file_check", THookOwner::kStartUp, +[] { return static_cast<bool>(FeatureItemsUpdateHooks().start_version_file_check); }, ""},
    {"SoftwareUpdateHooks.run_update_window", THookOwner::kStartUp, +[] { return static_cast<bool>(FeatureItemsUpdateHooks().run_update_window); }, ""},
});
}  // namespace
}  // namespace qa::app
