/*
 * A modal window updates the program over a connection of its own, moving through one state per
 * answer: connect, log in, ask the version, download the program, fetch its signature, then check
 * and report. Messages from the connection arrive in WndProc, which hands each on only if the
 * current state expects it, except files, whose handler tests the state itself. The outcome passes
 * from the window to RunSelfUpdate, which raises the flag the shutdown hook reads. The staged
 * file's signature is checked before success is told. Release notes and their read-only window
 * stand apart from this path.
 */
#include "app/AutoUpdateFrm.h"

#include <sys/stat.h>

#include <utility>

#include "app/Features.h"
#include "app/Forms.h"
#include "app/Globals.h"
#include "app/Shutdown.h"
#include "app/TelMessage.h"
#include "app/UpdateFileFrm.h"
#include "app/UpdateRestart.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/UpdateNames.h"
#include "core/Version.h"
#include "core/settings/ConfigFile.h"
#include "quote/GlobalAccessors.h"
#include "core/settings/SystemSections.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Loop.h"
#include "platform/Signature.h"
#include "platform/Text.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/StdControls.h"
#include "quote/DataProcessing.h"
#include "quote/ServerInfoList.h"
#include "quote/Socket.h"
#include "quote/StockProtocol.h"
#include "quote/StockServiceThread.h"

namespace qa::app {
namespace {

constexpr const char* kAutoUpdateStopped = "当前自动升级服务已停止，请稍后再试！";
constexpr const char* kAutoUpdateLoginFailed = "登录服务器失败，帐户密码错误，请检查密码后重试！";
constexpr const char* kAutoUpdateLoginCaption = "登录失败";
constexpr const char* kAutoUpdateAgain = "当前版本已经是最新版本，是否需要再次更新？！";
constexpr const char* kAutoUpdateFailed = "升级出现错误，请重新启动系统再试，或从网站升级！";
constexpr const char* kAutoUpdateDone = "升级成功，系统将重新运行最新程序！\r\n注意，请确认数据已经保存完毕再确定！";
constexpr const char* kAutoUpdateUnverified = "升级程序未通过校验，不能启动。";
// Frames of up to this many bytes leave the display alone: 9999 is ignored, 10000 is shown.
constexpr int32_t kAutoUpdateProgressFloor = 9999;

// A null pointer selects the program's own settings file, so callers can pass another one
// explicitly.
TIniFile& AutoUpdateIni(TIniFile* ini) { return ini != nullptr ? *ini : GetSysConfig().IniFile(); }

bool& AutoUpdateReadyFlag() {
  static bool ready = false;
  return ready;
}

// A file the user could not delete on the system the update comes from: one
// whose owner may not write it.
bool AutoUpdateReadOnly(const std::string& path) {
  // Removing a file on a POSIX system depends on its folder's permissions, not its own, so the
  // write bit has to be tested separately. A path that stat cannot read counts as not read-only.
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

}  // namespace

std::string UpdateProgramName(TIniFile* ini) {
  // The default covers a missing entry, and the test after trimming covers one that holds only
  // blanks.
  const std::string name(Trim(AutoUpdateIni(ini).ReadString(kUpdateSection, "ProgramName", kMainProgramFile)));
  return name.empty() ? std::string(kMainProgramFile) : name;
}

std::string UpdatePublicKey(TIniFile* ini) { return AutoUpdateIni(ini).ReadString(kUpdateSection, "PublicKey", ""); }

uint32_t PackedVersion(uint32_t major, uint32_t minor, uint32_t release, uint32_t build) {
  return ((major * 256 + minor) * 256 + release) * 256 + build;
}

uint32_t RunningProgramVersion() {
  return PackedVersion(QA_VERSION_MAJOR, QA_VERSION_MINOR, QA_VERSION_RELEASE, QA_VERSION_BUILD);
}

int32_t StoreUpdateFile(const std::string& path, std::string_view data) {
  // Deleting first gives an undeletable old file its own result code. It also means that a failed
  // write afterwards leaves no file at this path.
  if (FileExists(path) && (AutoUpdateReadOnly(path) || !DeleteFileAt(path))) return kUpdateDeleteFailed;
  (void)ForceDirectories(ExtractFileDir(path));
  // A folder that could not be made shows up here as a failed write, which is why the result of
  // ForceDirectories is dropped.
  return ReplaceFileAtomic(path, data) ? kUpdateStored : kUpdateCreateFailed;
}

bool CheckStagedProgram(const std::string& path, std::string& bytes) {
  // The key is read from the settings at each check. The bytes go back to the caller so that it
  // can use exactly what was checked instead of opening the file again.
  const TSignatureCheck check = ReadSignedFile(path, UpdatePublicKey(), bytes);
  if (check != TSignatureCheck::kGood) {
    WriteLog("升级程序校验失败：" + ExtractFileName(path) + " (" + std::string(SignatureCheckText(check)) + ")");
    return false;
  }
  return true;
}

bool CheckStagedProgram(const std::string& path) {
  // For callers that need only the verdict; the bytes are dropped.
  std::string bytes;
  return CheckStagedProgram(path, bytes);
}

TUpdateServer CurrentUpdateServer() {
  TUpdateServer s;
  // Host and port are looked up by name once, so an open update window keeps its server even if
  // the current one changes.
  s.name = CurrentServerName();
  const TServerInfoList& list = GetServerInfoList();
  s.host = list.GetHost(s.name);
  s.port = list.GetPort(s.name);
  return s;
}

// ---- TAutoUpdateFrm ---------------------------------------------------------------------

TAutoUpdateFrm::TAutoUpdateFrm(TScreen* screen, TUpdateServer server) : TForm(screen), server_(std::move(server)) {
  SetName("AutoUpdateFrm");
  SetCaption("自动升级");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kScreenCenter);
  SetClientSize(360, 150);
  auto label = [this](const char* name, const char* text, int left, int top, int width) {
    TLabel& l = Add<TLabel>();
    l.SetName(name);
    l.SetCaption(text);
    l.SetBounds(left, top, width, 16);
    return &l;
  };
  (void)label("Label1", "接收总长度：", 16, 16, 110);
  total_ = label("yTotal", "", 130, 16, 200);
  (void)label("Label2", "当前接收的长度：", 16, 40, 110);
  receive_ = label("yReceive", "", 130, 40, 200);
  percent_ = label("yPrecent", "", 16, 64, 110);
  speed_ = label("ySpeed", "0 Byte/s", 130, 64, 200);
  progress_ = &Add<TProgressBar>();
  progress_->SetName("ProgressBar1");
  progress_->SetBounds(16, 96, 328, 18);

  // FormCreate: the connection, not yet connected.
  thread_ = std::make_unique<TUpdateThread>(std::make_unique<TTcpSocket>(), std::make_unique<TStockProtocols_CLIENT_A>());
  // Everything the thread needs is set before Start(). The progress callback captures this, which
  // obliges the destructor to remove it.
  thread_->SetServerName(server_.name);
  thread_->SetHost(server_.host);
  thread_->SetPort(server_.port);
  thread_->SetReconnectPermitted(false);
  thread_->SetDefaultWindow(Handle());
  thread_->SetStopEvent(&ProgramStopEvent());
  thread_->SetOnReceiveProgress([this](TSocketBaseStockProtocol&, int32_t received, int32_t length) {
    ShowProgress(received, length);
  });
  if (!thread_->Start()) WriteLog("自动升级: 连接线程启动失败");
}

TAutoUpdateFrm::~TAutoUpdateFrm() {
  // The order matters: the timer and the progress callback both refer to this window, so they go
  // first, and the thread is joined while the window's members still exist.
  signature_wait_.reset();
  thread_->SetOnReceiveProgress(nullptr);
  thread_->StopAndJoin();
}

void TAutoUpdateFrm::DoShow() {
  TForm::DoShow();
  // Only the first step starts from here; a later showing does not restart an update already under
  // way.
  if (state_ != TState::kConnecting) return;
  // A thread that is already connected is taken straight to the login. Otherwise the result
  // arrives as kMsgSocketState.
  if (thread_->IsConnected()) {
    Connected(true);
  } else {
    thread_->Connect(Handle());
  }
}

int64_t TAutoUpdateFrm::WndProc(Message& m) {
  switch (m.msg) {
    case kMsgSocketState:
      m.payload.reset();
      // A wparam of 0 means success, here and for the login. A message that does not fit the
      // current state is consumed without effect.
      if (state_ == TState::kConnecting) Connected(m.wparam == 0);
      return 0;
    case kMsgLoginResult:
      if (state_ == TState::kLoggingIn) LoginAnswered(m.wparam == 0);
      return 0;
    case kMsgSoftwareVersion:
      if (state_ == TState::kAskingVersion) VersionArrived(static_cast<uint32_t>(m.lparam));
      return 0;
    case kMsgFileDownload:
      // The payload is released only after FileArrived returns, because the handler reads the file
      // data through a pointer into it.
      FileArrived(m);
      m.payload.reset();
      return 0;
    default:
      return TForm::WndProc(m);
  }
}

void TAutoUpdateFrm::Connected(bool ok) {
  if (!ok) {
    // The state is final before the box opens, so a message handled while the box is up finds
    // nothing to continue.
    state_ = TState::kDone;
    (void)MessageBox(kAutoUpdateStopped, kProgramTitle, kMbOk | kMbIconInformation);
    Close();
    return;
  }
  // Set before the request goes out, so that the answer finds the state it needs.
  state_ = TState::kLoggingIn;
  TConfigItem_ZH& account = GetSysConfig().GetZH();
  thread_->Login(Handle(), account.GetUserID(), account.GetPassword(), 0, 0, 0);
}

void TAutoUpdateFrm::LoginAnswered(bool ok) {
  if (!ok) {
    state_ = TState::kDone;
    (void)MessageBox(kAutoUpdateLoginFailed, kAutoUpdateLoginCaption, kMbOk | kMbIconError);
    Close();
    return;
  }
  state_ = TState::kAskingVersion;
  thread_->RequestSoftwareVersion(Handle());
}

void TAutoUpdateFrm::VersionArrived(uint32_t server_version) {
  if (RunningProgramVersion() >= server_version &&
      MessageBox(kAutoUpdateAgain, kProgramTitle, kMbYesNo | kMbIconInformation) != kIdYes) {
    state_ = TState::kDone;
    Close();
    return;
  }
  // The requested name is kept because the arriving files are compared with it. The local path
  // comes from the fixed staged name, whatever ProgramName says.
  asked_ = UpdateProgramName();
  staged_ = FindCaseInsensitive(ProgramDir(), kStagedMainProgramFile);
  start_ms_ = GetClock().SteadyMs();
  state_ = TState::kDownloading;
  thread_->RequestProgramFile(Handle(), asked_);
}

void TAutoUpdateFrm::ShowProgress(int32_t received, int32_t length) {
  if (length <= kAutoUpdateProgressFloor) return;
  total_->SetCaption(conv::Format("%.0n", {static_cast<double>(length)}));
  receive_->SetCaption(conv::Format("%.0n", {static_cast<double>(received)}));
  progress_->SetRange(0, length);
  progress_->SetPosition(received);
  // The cast keeps the division from being done in integers: 5000000 of 20000000 gives 25%. The
  // length is above the floor here, so it cannot be zero.
  percent_->SetCaption(conv::Format("%.0f", {static_cast<double>(received) / length * 100}) + "%");
  // The speed is the average since the request, not the momentary rate: 5000000 bytes after 4
  // seconds show as 1250000 per second. With no time elapsed the old caption stays, which avoids
  // dividing by zero.
  const double seconds = static_cast<double>(GetClock().SteadyMs() - start_ms_) / 1000.0;
  if (seconds > 0) speed_->SetCaption(conv::Format("%.0n", {received / seconds}) + " Byte/s");
}

void TAutoUpdateFrm::FileArrived(Message& m) {
  const auto* file = PayloadAs<TFileDownloadMsg>(m);
  if (file == nullptr) return;
  if (state_ == TState::kDownloading) {
    int32_t result = kUpdateStored;
    // The name must pass the file-name test and match the request, ignoring case. Even then the
    // data go to staged_, not to a path built from the server's name.
    if (!IsSafeServerFileName(file->FileName) || !SameText(file->FileName, asked_)) {
      WriteLog("自动升级: 收到未请求的文件，已拒绝");
      result = kUpdateCreateFailed;
    } else if ((m.wparam & 0xFF) == 1 || !file->HasData) {
      result = kUpdateBadSum;
    } else {
      result = StoreUpdateFile(staged_, file->Data);
      if (result == kUpdateStored) update_ready_ = true;
    }
    // Refused and failed files are acknowledged too, and before Finish opens a box, so the reply
    // does not wait for the user.
    thread_->AcknowledgeProgramFile(Handle(), file->FileName, result);
    if (result != kUpdateStored) {
      Finish(result);
      return;
    }
    // The detached signature, kept beside the staged file.
    const std::string signature = asked_ + kSignatureSuffix;
    thread_->SetServerFileList({signature});
    // The state changes before the signature is requested, so a second program file is no longer
    // stored.
    state_ = TState::kAwaitingSignature;
    signature_wait_ = std::make_unique<TTimer>();
    signature_wait_->SetInterval(kSignatureWaitMs);
    signature_wait_->SetOnTimer([this] {
      WriteLog("自动升级: 未收到升级程序的签名");
      // A timeout still passes kUpdateStored, since the program itself was stored; the signature
      // check in Finish then decides.
      Finish(kUpdateStored);
    });
    thread_->RequestFile(Handle(), signature);
    return;
  }
  if (state_ == TState::kAwaitingSignature) {
    // A wrong file is logged and the wait goes on, unlike in the download state, where it ends the
    // update.
    if (!SameText(file->FileName, asked_ + kSignatureSuffix) || !file->HasData) {
      WriteLog("自动升级: 收到未请求的文件，已拒绝");
      return;
    }
    // A signature that cannot be saved is only logged here; the check in Finish gives the verdict.
    if (StoreUpdateFile(staged_ + kSignatureSuffix, file->Data) != kUpdateStored) {
      WriteLog("自动升级: 签名文件不能保存");
    }
    Finish(kUpdateStored);
  }
}

void TAutoUpdateFrm::Finish(int32_t result) {
  // The signature and its timeout can both lead here; the first call wins and only one result is
  // shown.
  if (state_ == TState::kDone) return;
  state_ = TState::kDone;
  // The timer is disabled rather than destroyed, because this call may be running inside its own
  // callback.
  if (signature_wait_) signature_wait_->SetEnabled(false);
  if (result != kUpdateStored) {
    update_ready_ = false;
    (void)MessageBox(kAutoUpdateFailed, kProgramTitle, kMbOk | kMbIconError);
  } else if (!CheckStagedProgram(staged_)) {
    // The signature is checked before the success is told: one box, the
    // true one.
    update_ready_ = false;
    (void)MessageBox(kAutoUpdateUnverified, kProgramTitle, kMbOk | kMbIconError);
  } else {
    (void)MessageBox(kAutoUpdateDone, kProgramTitle, kMbOk | kMbIconInformation);
  }
  Close();
}

// ---- TUpdateHistoryFrm -----------------------------------------------------------------

const std::vector<TReleaseNote>& ReleaseNotes() {
  // Built once on first use, so the returned reference stays valid. New entries go at the top to
  // keep the newest first.
  static const std::vector<TReleaseNote> notes = {
      {"2026-12-14", "1.0.0.0",
       {"在线自动升级：升级程序经签名校验后才会启动。", "版本文件升级只接受程序目录内的文件名。",
        "数据计算状态监测：时间范围以分钟计算，短信网关可在设置中配置。"}},
  };
  return notes;
}

std::string ReleaseNotesText(const std::vector<TReleaseNote>& notes) {
  // Lines end with the memo's own line break (a carriage return would be
  // drawn as a box).
  std::string text;
  for (const TReleaseNote& note : notes) {
    // Each entry already ends with a line break, so one more makes the blank line between two
    // entries. No notes give an empty text.
    if (!text.empty()) text += "\n";
    text += note.date + " 更新版本为" + note.version + "，与前版本比较\n";
    for (size_t i = 0; i < note.changes.size(); ++i) {
      text += std::to_string(i + 1) + "、" + note.changes[i] + "\n";
    }
  }
  return text;
}

TUpdateHistoryFrm::TUpdateHistoryFrm(TScreen* screen, const std::vector<TReleaseNote>& notes) : TForm(screen) {
  SetName("UpdateHistoryFrm");
  SetCaption("版本升级记录");
  SetPosition(TPosition::kScreenCenter);
  SetClientSize(520, 360);
  memo_ = &Add<TMemo>();
  memo_->SetName("RichEdit1");
  memo_->SetAlign(TAlign::kClient);
  memo_->SetReadOnly(true);
  memo_->SetWordWrap(true);
  memo_->SetScrollBar(true);
  // The text is made once here; the list itself is not kept, so it need not outlive the
  // constructor.
  memo_->SetText(ReleaseNotesText(notes));
}

void TUpdateHistoryFrm::DoShow() {
  TForm::DoShow();
  memo_->SetSelStart(0);
  memo_->SetSelLength(0);
}

void ShowUpdateHistory(TScreen* screen) {
  TUpdateHistoryFrm frm(screen);
  (void)frm.ShowModal();
}

// ---- entry points ------------------------------------------------------------------------

bool ShowAutoUpdate(TScreen* screen) {
  TAutoUpdateFrm frm(screen, CurrentUpdateServer());
  (void)frm.ShowModal();
  // The modal result says nothing about the update, so the flag is read instead, before the window
  // is destroyed at return.
  return frm.UpdateReady();
}

bool RunSelfUpdate(TScreen* screen) {
  // The window checked the signature before it told the result; the start
  // at shutdown checks the bytes it starts once more.
  if (!ShowAutoUpdate(screen)) return false;
  // Set only on success; a run without an update leaves the flag as it was.
  SetSelfUpdateReady(true);
  return true;
}

bool SelfUpdateReady() { return AutoUpdateReadyFlag(); }
void SetSelfUpdateReady(bool ready) { AutoUpdateReadyFlag() = ready; }

void RegisterUpdateServices() {
  // The lambda selects the overload that also hands back the checked bytes.
  SetStagedProgramCheck([](const std::string& path, std::string& bytes) { return CheckStagedProgram(path, bytes); });
  // The hook holds the function, not a value, so the shutdown sees the flag as it stands when it
  // asks.
  ShutdownHooks().update_ready = &SelfUpdateReady;
  RegisterSmsSender();
  RegisterUpdateFileForms();
  RegisterFormClass("TUpdateHistoryFrm", [](const std::string&) { return std::make_unique<TUpdateHistoryFrm>(); });
}

void UnregisterUpdateServices() {
  // Undoes the registration in reverse order, leaving an empty staged-program check and no update
  // hook.
  UnregisterFormClass("TUpdateHistoryFrm");
  UnregisterUpdateFileForms();
  UnregisterSmsSender();
  ShutdownHooks().update_ready = nullptr;
  SetStagedProgramCheck({});
}

}  // namespace qa::app
