/*
 * Fetches newer version files, or the updater program followed by its signature, over a connection
 * used for one run at a time. Start sets mode_ and connects; socket and file messages in WndProc
 * and two protocol callbacks carry the run on until End makes it idle again. mode_ decides which
 * replies count, so late ones are dropped. asked_ holds the names still owed, and requested_ and
 * received_ tell when the last file has been answered. Each wait for the server is bounded by one
 * timer.
 */
#include "app/UpdateFileFrm.h"

#include <cctype>
#include <exception>
#include <utility>

#include "app/AutoUpdateFrm.h"
#include "app/Forms.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/UpdateFileRules.h"
#include "core/UpdateNames.h"
#include "core/VersionFile.h"
#include "platform/Files.h"
#include "platform/Loop.h"
#include "platform/Text.h"
#include "quote/DataProcessing.h"
#include "quote/Socket.h"
#include "quote/StockServiceThread.h"
#include "core/HookCensus.h"

namespace qa::app {
namespace {

constexpr const char* kUpdateFileFailed = "版本文件升级失败:";

// A local static is built on first use, so the hook works whatever order static objects are
// initialised in.
TVersionFileUpdater& UpdateFileHook() {
  static TVersionFileUpdater hook;
  return hook;
}

std::unique_ptr<TVersionFileList>& UpdateFileLocalList() {
  static std::unique_ptr<TVersionFileList> list;
  return list;
}

// Gives one key to all spellings of a name: "data\a.txt" and " Data/A.TXT" both become
// "DATA/A.TXT". The cast to unsigned char is needed because toupper is undefined for negative
// values.
std::string UpdateFileKey(std::string_view name) {
  std::string key(Trim(name));
  for (char& c : key) {
    if (c == '\\') c = '/';
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return key;
}

}  // namespace

void SetVersionFileUpdater(TVersionFileUpdater updater) { UpdateFileHook() = std::move(updater); }
const TVersionFileUpdater& VersionFileUpdater() { return UpdateFileHook(); }

// Loaded on the first call and kept until FreeLocalVersionFileList. A form made without a list of
// its own keeps a pointer to this one, so it must not be freed while that form is in use.
TVersionFileList& LocalVersionFileList() {
  auto& list = UpdateFileLocalList();
  if (!list) {
    list = std::make_unique<TVersionFileList>(ProgramDir());
    list->Load();
  }
  return *list;
}

void FreeLocalVersionFileList() { UpdateFileLocalList().reset(); }

bool VersionFileNameAllowed(std::string_view name) {
  if (!IsSafeServerFileName(name)) return false;
  // Nothing that runs comes this way: programs, the libraries the programs
  // load from their folder and scripts come only with the signed update.
  // Nor the settings that hold the update's public key, nor the key file.
  return !IsProgramFileName(name) && !IsProtectedSettingsName(name);
}

// ---- TUpdateFileFrm ---------------------------------------------------------------------

TUpdateFileFrm::TUpdateFileFrm(TScreen* screen, TVersionFileList* local)
    : TForm(screen), local_(local != nullptr ? local : &LocalVersionFileList()) {
  SetName("UpdateFileFrm");
  SetCaption("UpdateFileFrm");
  SetVersionFileUpdater([this](int mode) { (void)Start(mode); });
}

TUpdateFileFrm::~TUpdateFileFrm() {
  // The hook, the timer and both protocol callbacks capture this, so all are dropped before the
  // members go.
  SetVersionFileUpdater({});
  wait_.reset();
  if (thread_) {
    thread_->DataProtocols().BBWJ_PZ().OnList = nullptr;
    thread_->DataProtocols().RJSJ().OnFile = nullptr;
    thread_->StopAndJoin();
  }
}

bool TUpdateFileFrm::Start(int mode) { return Start(mode, CurrentUpdateServer()); }

bool TUpdateFileFrm::Start(int mode, const TUpdateServer& server) {
  if (mode != kUpdateFileUpdater && mode != kUpdateFileVersionFiles) return false;
  // One run at a time: the counters and asked_ describe a single run.
  if (mode_ != kUpdateFileIdle || connected_) return false;
  MakeConnection(server);
  // Mode and counters are set before Connect because the connected message picks its request by
  // mode_.
  mode_ = mode;
  requested_ = 0;
  received_ = 0;
  asked_.clear();
  awaiting_signature_ = false;
  thread_->Connect(Handle());
  return true;
}

void TUpdateFileFrm::MakeConnection(const TUpdateServer& server) {
  // The thread and its callbacks are made once and reused; later runs only change the server
  // address.
  if (!thread_) {
    thread_ = std::make_unique<TUpdateThread>(std::make_unique<TTcpSocket>(),
                                              std::make_unique<TStockProtocols_CLIENT_A>());
    // A lost connection ends the run in WndProc, so the thread must not reconnect by itself.
    thread_->SetReconnectPermitted(false);
    thread_->SetDefaultWindow(Handle());
    thread_->SetStopEvent(&ProgramStopEvent());
    thread_->DataProtocols().BBWJ_PZ().OnList = [this](TStockProtocol_SJCL&, uint8_t) { ListArrived(); };
    thread_->DataProtocols().RJSJ().OnFile = [this](const TFileDownloadMsg& file) { UpdaterArrived(file); };
    if (!thread_->Start()) WriteLog("版本文件升级: 连接线程启动失败");
  }
  thread_->SetServerName(server.name);
  thread_->SetHost(server.host);
  thread_->SetPort(server.port);
}

int64_t TUpdateFileFrm::WndProc(Message& m) {
  if (m.msg == kMsgSocketState) {
    m.payload.reset();
    if (m.wparam == 0) {
      connected_ = true;
      if (mode_ == kUpdateFileVersionFiles) {
        thread_->RequestVersionFileList(Handle(), TVersionFileList::kKind);
        RestartWait();
      } else if (mode_ == kUpdateFileUpdater) {
        thread_->RequestSoftwareDataFile(Handle());
        RestartWait();
      }
    } else {
      connected_ = false;
      // End sets the mode to idle before it disconnects, so a disconnect it asked for is not
      // logged as a failure.
      if (mode_ != kUpdateFileIdle) {
        WriteLog(std::string(kUpdateFileFailed) + "连接已断开");
        mode_ = kUpdateFileIdle;
        if (wait_) wait_->SetEnabled(false);
      }
    }
    return 0;
  }
  if (m.msg == kMsgFileDownload) {
    if (const auto* file = PayloadAs<TFileDownloadMsg>(m)) {
      // The same message serves both modes. The updater itself comes through OnFile; only its
      // signature is taken here.
      if (mode_ == kUpdateFileVersionFiles) {
        VersionFileArrived(*file, m.wparam);
      } else if (mode_ == kUpdateFileUpdater && awaiting_signature_) {
        SignatureArrived(*file);
      }
    }
    m.payload.reset();
    return 0;
  }
  return TForm::WndProc(m);
}

void TUpdateFileFrm::RestartWait() {
  if (!wait_) {
    wait_ = std::make_unique<TTimer>();
    wait_->SetOnTimer([this] {
      WriteLog(std::string(kUpdateFileFailed) + "等待文件超时");
      End();
    });
  }
  // Switching off and on starts the interval afresh, so kFileWaitMs limits the gap between two
  // replies, not the whole run.
  wait_->SetEnabled(false);
  wait_->SetInterval(kFileWaitMs);
  wait_->SetEnabled(true);
}

void TUpdateFileFrm::ListArrived() {
  if (mode_ != kUpdateFileVersionFiles) return;
  TVersionFileList& server = GetServerVersionFileList();
  for (const TFileVersionContent& entry : server.Snapshot()) {
    const std::string name(Trim(entry.file_name));
    if (name.empty()) continue;
    if (!VersionFileNameAllowed(name)) {
      WriteLog(std::string(kUpdateFileFailed) + "文件名不安全，已跳过 " + name);
      continue;
    }
    const std::optional<TFileVersionContent> local = local_->Find(name);
    // With local version 5, a server version of 5 is skipped and 6 is requested; a file without a
    // local entry is requested at any version.
    if (local && local->version >= entry.version) continue;
    // A name listed twice is requested once. requested_ must count distinct files, or received_
    // could never reach it.
    if (!asked_.insert(UpdateFileKey(name)).second) continue;
    thread_->RequestFile(Handle(), name);
    ++requested_;
  }
  if (requested_ == 0) {
    // Nothing newer: the list needs no saving and the line no keeping.
    WriteLog("版本文件均为最新");
    End();
    return;
  }
  RestartWait();
}

void TUpdateFileFrm::VersionFileArrived(const TFileDownloadMsg& file, int64_t status) {
  const std::string name(Trim(file.FileName));
  int32_t result = kUpdateStored;
  // erase gives 0 for a name never asked for or already answered, so each request admits one file.
  if (!VersionFileNameAllowed(name) || asked_.erase(UpdateFileKey(name)) == 0) {
    Fail("未请求的文件", name);
    result = kUpdateCreateFailed;
  } else {
    // Counted before the checks, so a damaged or unstorable file still counts as answered and
    // cannot hold up the end of the run.
    ++received_;
    if ((status & 0xFF) == 1 || !file.HasData) {
      result = kUpdateBadSum;
      Fail("校验错误", name);
    } else {
      result = StoreUpdateFile(ServerFileLocalPath(ProgramDir(), name), file.Data);
      if (result == kUpdateStored) {
        const std::optional<TFileVersionContent> entry = GetServerVersionFileList().Find(name);
        // The entry changes only after the file is stored, so a failed file keeps its old version
        // and still compares as older. With no server entry the version becomes -1.
        local_->SetEntryVersion(name, entry ? entry->version : -1);
        try {
          local_->WriteEntry(name);
        } catch (const std::exception& e) {
          Fail(e.what(), name);
        }
      } else {
        Fail(result == kUpdateDeleteFailed ? "旧文件不能删除" : "文件不能创建", name);
      }
    }
  }
  // Refused and failed files are acknowledged too, each with its result code.
  thread_->AcknowledgeProgramFile(Handle(), file.FileName, result);
  // With three files requested, the first two answers restart the wait and the third saves the
  // list and ends the run.
  if (requested_ > 0 && received_ >= requested_) {
    TVersionFileList& server = GetServerVersionFileList();
    // The list-wide values must be copied before server.Clear() below.
    local_->SetVersion(server.GetVersion());
    local_->SetSoundFileName(server.GetSoundFileName());
    local_->SetLogPicFileName(server.GetLogPicFileName());
    try {
      local_->Save();
    } catch (const std::exception& e) {
      Fail(e.what(), std::string(TVersionFileList::kFileName));
    }
    server.Clear();
    server.SetVersion(-1);
    End();
    return;
  }
  RestartWait();
}

void TUpdateFileFrm::UpdaterArrived(const TFileDownloadMsg& file) {
  // Once the updater is staged, a second copy is ignored while the signature is awaited.
  if (mode_ != kUpdateFileUpdater || awaiting_signature_) return;
  const std::string name(Trim(file.FileName));
  if (!SameText(name, kUpdaterProgramFile) || !file.HasData) {
    WriteLog("升级程序下载失败: 收到的文件不是升级程序");
    End();
    return;
  }
  // Kept aside until its signature checks (at the next start).
  const std::string staged = FindCaseInsensitive(ProgramDir(), kStagedUpdaterProgramFile);
  if (StoreUpdateFile(staged, file.Data) != kUpdateStored) {
    WriteLog("升级程序下载失败: 文件不能保存");
    End();
    return;
  }
  const std::string signature = std::string(kUpdaterProgramFile) + kSignatureSuffix;
  thread_->SetServerFileList({signature});
  // Set before the request, because WndProc passes a file to SignatureArrived only while this is
  // true.
  awaiting_signature_ = true;
  thread_->RequestFile(Handle(), signature);
  RestartWait();
}

void TUpdateFileFrm::SignatureArrived(const TFileDownloadMsg& file) {
  if (!SameText(Trim(file.FileName), std::string(kUpdaterProgramFile) + kSignatureSuffix) || !file.HasData) {
    WriteLog("升级程序下载: 收到未请求的文件，已拒绝");
    // The run goes on and the timer is not restarted, so unrelated files cannot prolong the wait
    // for the signature.
    return;
  }
  const std::string staged = FindCaseInsensitive(ProgramDir(), kStagedUpdaterProgramFile);
  // Stored beside the staged updater, under its name plus the suffix.
  if (StoreUpdateFile(staged + kSignatureSuffix, file.Data) != kUpdateStored) {
    WriteLog("升级程序下载: 签名文件不能保存");
  }
  End();
}

// Only logs; the caller decides whether the run goes on.
void TUpdateFileFrm::Fail(const std::string& error, const std::string& name) {
  WriteLog(std::string(kUpdateFileFailed) + error + " " + name);
}

void TUpdateFileFrm::End() {
  if (wait_) wait_->SetEnabled(false);
  // Must come before Disconnect: WndProc reports a lost connection as a failure unless the mode is
  // idle.
  mode_ = kUpdateFileIdle;
  requested_ = 0;
  awaiting_signature_ = false;
  if (thread_ && connected_) thread_->Disconnect(Handle());
  connected_ = false;
}

void RegisterUpdateFileForms() {
  RegisterFormClass("TUpdateFileFrm", [](const std::string&) { return std::make_unique<TUpdateFileFrm>(); });
}

void UnregisterUpdateFileForms() { UnregisterFormClass("TUpdateFileFrm"); }

}  // namespace qa::app

// The hook slots of this file (see core/HookCensus.h).
namespace qa::app {
namespace {
// Initialising this constant registers the slot at program start. The lambda looks at the hook
// when called, so it tells whether an updater is installed at that moment.
[[maybe_unused]] const bool kHookSlotsOfUpdateFileFrm = RegisterHookSlots({
    {"VersionFileUpdater", THookOwner::kMainWindow, +[] { return static_cast<bool>(UpdateFileHook()); }, ""},
});
}  // namespace
}  // namespace qa::app
