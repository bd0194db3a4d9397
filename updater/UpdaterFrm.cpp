#include "updater/UpdaterFrm.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <utility>

#include "core/UpdateFileRules.h"
#include "core/UpdateNames.h"
#include "core/UpdaterSwap.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Loop.h"
#include "platform/Process.h"
#include "platform/Signature.h"
#include "platform/SingleInstance.h"
#include "platform/Text.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/StdControls.h"
#include "updater/UpdateThreads.h"

namespace qa::updater {
namespace {

constexpr const char* kLine = "------------------------";
constexpr const char* kNotDownloaded = "没有下载成功";
// A file that could not be written, followed by the system's cause.
constexpr const char* kCannotWrite = "不能写入：";

// Why a file failed its signature check, as the outcome says it.
std::string SignatureCause(TSignatureCheck check) {
  switch (check) {
    case TSignatureCheck::kNoKey:
      return "没有设置公钥，不能校验签名";
    case TSignatureCheck::kNoSignature:
      return "没有签名";
    case TSignatureCheck::kBadSignature:
      return "签名不符";
    case TSignatureCheck::kNoFile:
      return "文件不能读取";
    case TSignatureCheck::kGood:
      break;
  }
  return {};
}

// Why a download failed (the status of a file that arrived).
// A reply that named a file not awaited stands for the oldest request.
constexpr int kStatusWrongName = 4;

const char* DownloadCause(int status) {
  switch (status) {
    case 1:
      return "校验和错误";
    case kStatusWrongName:
      return "服务器发来的文件名不符";
    case 2:
      return "旧文件不能删除";
    default:
      return "文件不能保存";
  }
}

// The name the outcome gives a wanted file: where it is installed
// ("QaStock2.exe" is "QaStock.exe"); the updater under its own name.
std::string OutcomeName(const std::string& name) {
  const std::string installed = InstalledName(name);
  if (!installed.empty()) return installed;
  return std::string(kUpdaterProgramFile) + (IsSignatureName(name) ? kSignatureSuffix : "");
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// A signature that comes without its program is put beside the program in
// place only when it is that program's good signature.
TSignatureCheck CheckLoneSignature(const std::string& program, const std::string& signature, const std::string& key) {
  const std::optional<TEd25519PublicKey> public_key = ParseEd25519PublicKey(key);
  if (!public_key) return TSignatureCheck::kNoKey;
  std::string program_bytes, signature_bytes;
  if (!FileExists(program) || !ReadWholeFile(program, program_bytes) || !ReadWholeFile(signature, signature_bytes)) {
    return TSignatureCheck::kNoFile;
  }
  return VerifyEd25519(*public_key, program_bytes, signature_bytes) ? TSignatureCheck::kGood
                                                                     : TSignatureCheck::kBadSignature;
}

// The version file can take the versions: not a folder, and opened for
// writing when it exists (a missing one is made in the writable folder).
bool VersionFileWritable(const std::string& path, std::string* why) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return true;
    *why = std::strerror(errno);
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    *why = std::strerror(EISDIR);
    return false;
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) {
    *why = std::strerror(errno);
    return false;
  }
  ::close(fd);
  return true;
}

}  // namespace

int ChooseServer(const std::vector<TPingRecord>& pings, int32_t* best_mean) {
  int chosen = -1;
  int64_t best = kNoMean;
  for (size_t i = 0; i < pings.size(); ++i) {
    if (pings[i].answers <= 0) continue;
    const int64_t mean = pings[i].sum / pings[i].answers;
    if (mean < best) {
      best = mean;
      chosen = static_cast<int>(i);
    }
  }
  if (best_mean) *best_mean = static_cast<int32_t>(best);
  return chosen;
}

TUpdaterEnv SystemUpdaterEnv(TUpdaterGlobals& globals) {
  TUpdaterEnv env;
  const std::string socket = globals.ProgramPath(kCloseRequestSocketName);
  const std::string lock = globals.ProgramPath(kInstanceLockFileName);
  env.ask_main_program_to_close = [socket] { (void)SendCloseRequest(socket); };
  env.main_program_running = [lock] {
    if (!FileExists(lock)) return false;
    TSingleInstanceLock probe(lock);
    return !probe.Owned() && probe.Error().empty();
  };
  env.wait = [](int64_t ms) { GetClock().SleepMs(ms); };
  env.start = [](const std::string& program, const std::vector<std::string>& args) {
    return StartProgram(program, args);
  };
  env.ping_port = globals.MainIni().ReadInteger("Update", "PingPort", kDefaultPingPort);
  const int32_t cap = globals.MainIni().ReadInteger("Update", "MaxFrameBytes", 0);
  if (cap > 0) env.max_frame = cap;
  const int32_t reply_timeout = globals.MainIni().ReadInteger("Update", "ReplyTimeoutMs", 0);
  if (reply_timeout > 0) env.reply_timeout_ms = reply_timeout;
  return env;
}

// ---- the window ---------------------------------------------------------------------------

TMainFrm::TMainFrm(TScreen* screen, MessageLoop& loop, TUpdaterGlobals& globals, TUpdaterEnv env, bool forced)
    : TForm(screen), loop_(loop), g_(globals), env_(std::move(env)), forced_(forced) {
  SetName("MainFrm");
  SetCaption(kUpdaterCaption);
  SetBorderStyle(TFormBorderStyle::kSingle);
  SetPosition(TPosition::kScreenCenter);
  SetClientSize(399, 423);
  Font f = GetFont();
  f.name = "宋体";
  f.SetSize(9);
  SetFont(f);

  TPanel& img = Add<TPanel>();
  img.SetName("img1");
  img.SetBounds(0, 0, 399, 52);
  img.SetBevelOuter(TBevelCut::kNone);
  img.SetColor(0x00A05A1E);
  TLabel& title = img.Add<TLabel>();
  title.SetName("lbl7");
  title.SetCaption(kBoxCaption);
  Font tf = title.GetFont();
  tf.SetSize(14);
  tf.color = 0x00FFFFFF;
  tf.bold = true;
  title.SetFont(tf);
  title.SetBounds(16, 14, 300, 24);

  const char* step_names[4] = {"lblTestNet", "lblConnect", "lblVersion", "lblUpdate"};
  const char* step_texts[4] = {"检测网络配置", "连接服务器", "获取版本信息", "获取升级程序"};
  for (int i = 0; i < 4; ++i) {
    TPanel& frame = Add<TPanel>();
    frame.SetName(std::string("pnl") + std::to_string(i + 1));
    frame.SetBounds(8, 60 + i * 26, 383, 24);
    frame.SetBevelOuter(TBevelCut::kLowered);
    TLabel& l = frame.Add<TLabel>();
    l.SetName(step_names[i]);
    l.SetCaption(step_texts[i]);
    l.SetBounds(10, 5, 360, 14);
    l.SetEnabled(false);
    steps_[i] = &l;
  }
  auto label = [this](const char* name, const char* text, int left, int top) {
    TLabel& l = Add<TLabel>();
    l.SetName(name);
    l.SetCaption(text);
    l.SetBounds(left, top, 110, 14);
    return &l;
  };
  (void)label("lbl1", "文件长度：", 8, 170);
  file_len_ = label("lblFileLen", "0", 80, 170);
  (void)label("lbl4", "接收长度：", 204, 170);
  rec_len_ = label("lblRecFileLen", "0", 276, 170);
  (void)label("lbl2", "速度：", 8, 190);
  speed_ = label("lblSpeed", "0", 80, 190);
  (void)label("lbl3", "文件名：", 204, 190);
  file_name_ = label("lblFileName", "0", 276, 190);
  (void)label("lbl5", "更新文件数：", 8, 210);
  file_count_ = label("lblFileCount", "0", 92, 210);
  percent_ = label("lblPrecent", "0", 350, 210);
  time_out_ = label("lbl8", "", 204, 210);
  time_out_->SetVisible(false);
  bar_ = &Add<TProgressBar>();
  bar_->SetName("pb1");
  bar_->SetBounds(8, 230, 383, 16);
  bar_->SetStep(1);
  (void)label("lbl6", "升级说明：", 8, 252);
  memo_ = &Add<TMemo>();
  memo_->SetName("Memo1");
  memo_->SetBounds(8, 270, 383, 116);
  memo_->SetReadOnly(true);
  memo_->SetScrollBar(true);
  cancel_ = &Add<TButton>();
  cancel_->SetName("btnCancel");
  cancel_->SetCaption("取消");
  cancel_->SetBounds(316, 392, 75, 24);
  cancel_->SetOnClick([this](TControl&) { CancelClicked(); });

  tmr1_ = std::make_unique<TTimer>(&loop_);
  tmr1_->SetEnabled(false);
  tmr1_->SetInterval(500);
  tmr1_->SetOnTimer([this] { Begin(); });
  tmr2_ = std::make_unique<TTimer>(&loop_);
  tmr2_->SetEnabled(false);
  tmr2_->SetInterval(10000);
  tmr2_->SetOnTimer([this] { PingTimedOut(); });
  reply_timer_ = std::make_unique<TTimer>(&loop_);
  reply_timer_->SetEnabled(false);
  reply_timer_->SetInterval(env_.reply_timeout_ms);
  reply_timer_->SetOnTimer([this] { ReplyTimedOut(); });

  // FormCreate: the client thread, one ping thread and record per server.
  client_ = std::make_unique<TUpdateClientThread>(loop_, env_.max_frame);
  bar_->SetRange(0, static_cast<int>(g_.servers.size()));
  for (size_t i = 0; i < g_.servers.size(); ++i) {
    auto t = std::make_unique<TUdpPingThread>(loop_, static_cast<int32_t>(i), g_.servers[i].host, env_.ping_port);
    t->Start();
    udp_.push_back(std::move(t));
    pings_.push_back({static_cast<int32_t>(i), 0, 0});
  }
}

TMainFrm::~TMainFrm() {
  tmr1_.reset();
  tmr2_.reset();
  reply_timer_.reset();
  StopThreads();
}

void TMainFrm::StopThreads() {
  for (auto& t : udp_) t->Stop();
  udp_.clear();
  if (client_) client_->Stop();
}

void TMainFrm::AddMemo(const std::string& line) {
  memo_->Append(line);
  if (env_.memo_line) env_.memo_line(line);
}

int TMainFrm::Box(const std::string& text, uint32_t flags) {
  for (size_t from = 0; from <= text.size();) {
    const size_t end = std::min(text.find("\r\n", from), text.size());
    AddMemo(text.substr(from, end - from));
    from = end + 2;
  }
  // The server's time runs while the user reads: the wait starts afresh
  // after the box.
  const bool awaiting = reply_timer_ && reply_timer_->Enabled();
  if (awaiting) reply_timer_->SetEnabled(false);
  const int answer = MessageBox(text, kBoxCaption, flags, this);
  if (awaiting && reply_timer_) ArmReplyTimer();
  return answer;
}

void TMainFrm::DoShow() {
  TForm::DoShow();
  if (stage_ == TStage::kStarting) tmr1_->SetEnabled(true);
}

void TMainFrm::Begin() {
  tmr1_->SetEnabled(false);
  if (stage_ != TStage::kStarting) return;
  if (!CheckFoldersWritable()) return;
  if (!g_.downloaded) {
    PingServers();
    return;
  }
  // A previous run staged files and did not install them.
  resuming_ = true;
  g_.wanted.clear();
  for (const auto& [key, value] : g_.StagingIni().ReadSectionValues(kFilesSection)) {
    if (!SafeRelativeName(key)) {
      WriteLogNotify("升级失败:升级文件名不安全，已跳过：" + key);
      continue;
    }
    g_.wanted.push_back(key);
    if (IsUpdaterName(key) && FileExists(g_.ProgramPath(kStagedUpdaterProgramFile))) updater_replaced_ = true;
  }
  if (!InstallFiles()) EndFailed(kInstallFailedAtStart);
}

void TMainFrm::PingServers() {
  stage_ = TStage::kPinging;
  answers_ = 0;
  best_mean_ = kNoMean;
  ping_timed_out_ = false;
  tmr2_->SetEnabled(true);
  if (udp_.empty()) {
    PingTimedOut();
    return;
  }
  for (auto& t : udp_) {
    for (int i = 0; i < kPingsPerServer; ++i) t->QueuePing(Handle());
  }
}

void TMainFrm::OnPingReply(int32_t index, int32_t rtt) {
  if (ping_timed_out_ || stage_ != TStage::kPinging || index < 0 || index >= static_cast<int32_t>(pings_.size())) {
    return;
  }
  ++answers_;
  pings_[index].sum += std::max(rtt, 0);
  pings_[index].answers += 1;
  bar_->StepIt();
  if (answers_ >= kPingsPerServer * static_cast<int>(pings_.size())) {
    tmr2_->SetEnabled(false);
    ChooseAndConnect();
  }
}

void TMainFrm::PingTimedOut() {
  tmr2_->SetEnabled(false);
  if (stage_ != TStage::kPinging) return;
  ping_timed_out_ = true;
  time_out_->SetCaption(conv::FormatDateTime("yyyy-mm-dd hh:nn:ss", GetClock().MarketNow()));
  ChooseAndConnect();
}

void TMainFrm::ChooseAndConnect() {
  steps_[0]->SetEnabled(true);
  AddMemo(steps_[0]->Caption());
  chosen_ = ChooseServer(pings_, &best_mean_);
  ConnectBestServer();
}

void TMainFrm::ConnectBestServer() {
  stage_ = TStage::kConnecting;
  if (chosen_ < 0 || chosen_ >= static_cast<int>(g_.servers.size())) {
    (void)Box(kNoServer, kMbOk | kMbIconError);
    Finish();
    return;
  }
  if (!client_->Connected()) {
    const TServer& s = g_.servers[static_cast<size_t>(chosen_)];
    client_->SetServer(s.host, s.port);
    client_->Start();
    client_->QueueConnect(Handle());
  }
}

int64_t TMainFrm::WndProc(Message& m) {
  switch (m.msg) {
    case kMsgPingReply:
      OnPingReply(static_cast<int32_t>(m.wparam), static_cast<int32_t>(m.lparam));
      return 0;
    case kMsgConnectState:
      WMConnectState(m);
      return 0;
    case kMsgLoggedIn:
      WMLoggedIn();
      return 0;
    case kMsgServerVersion:
      OnServerVersion(static_cast<int32_t>(m.lparam));
      return 0;
    case kMsgFileList:
      OnFileList(m);
      return 0;
    case kMsgFileProgress:
      if (auto* p = PayloadAs<TFileDownloadMsg>(m)) {
        if (stage_ == TStage::kDownloading && !pending_.empty()) ArmReplyTimer();
        ShowProgress(p->name, p->size, p->received);
      }
      return 0;
    case kMsgFileDone:
      // A step that cannot write its settings ends the run and says so
      // (a handler that threw left the window waiting for good).
      try {
        WMFileDone(m);
      } catch (const EIniFileException& e) {
        EndUnwritable(e.what());
      } catch (const std::exception& e) {
        WriteLogNotify(std::string("升级失败:") + e.what());
        if (!finished_) EndFailed(kDownloadFailed);
      }
      return 0;
    default:
      return TForm::WndProc(m);
  }
}

void TMainFrm::ArmReplyTimer() {
  const bool awaiting =
      stage_ == TStage::kConnecting || stage_ == TStage::kLoggedIn || stage_ == TStage::kDownloading;
  reply_timer_->SetEnabled(false);
  if (awaiting && !all_done_ && !finished_) reply_timer_->SetEnabled(true);
}

void TMainFrm::StopReplyTimer() {
  if (reply_timer_) reply_timer_->SetEnabled(false);
}

void TMainFrm::ReplyTimedOut() {
  StopReplyTimer();
  if (all_done_ || finished_) return;
  if (stage_ != TStage::kConnecting && stage_ != TStage::kLoggedIn && stage_ != TStage::kDownloading) return;
  std::string what = "服务器" + std::to_string(env_.reply_timeout_ms / 1000) + "秒没有回应";
  if (!pending_.empty()) what += "，正在等待文件" + ShownName(pending_.front());
  WriteLogNotify("升级失败:" + what);
  client_->QueueDisconnect(Handle());
  (void)Box(kConnectionLost, kMbOk | kMbIconError);
  Finish();
}

bool TMainFrm::CheckFoldersWritable() {
  std::string why;
  (void)ForceDirectories(g_.StagingFolder());
  if (FolderWritable(g_.ProgramFolder(), &why) && FolderWritable(g_.StagingFolder(), &why)) return true;
  EndUnwritable(why);
  return false;
}

void TMainFrm::EndUnwritable(const std::string& why) {
  WriteLogNotify("升级失败:" + why);
  StopReplyTimer();
  if (client_->Connected()) client_->QueueDisconnect(Handle());
  (void)Box(kFolderNotWritable + g_.ProgramFolder(), kMbOk | kMbIconError);
  Finish();
}

void TMainFrm::WMConnectState(Message& m) {
  if (stage_ == TStage::kDone || stage_ == TStage::kInstalling) return;
  if (m.wparam == 0) {
    client_->QueueUpdaterLogin(Handle(), TUpdaterGlobals::GetPackedFileVersion(g_.ProgramPath(kUpdaterProgramFile)));
    ArmReplyTimer();
    return;
  }
  if (auto* text = PayloadAs<TextPayload>(m)) WriteLogNotify("connection: " + text->text);
  if (all_done_) return;
  (void)Box(kConnectionLost, kMbOk | kMbIconError);
  Finish();
}

void TMainFrm::WMLoggedIn() {
  if (stage_ != TStage::kConnecting) return;
  stage_ = TStage::kLoggedIn;
  const std::string host = client_->Host();
  steps_[1]->SetEnabled(true);
  steps_[1]->SetCaption(conv::Format("%s : %s  %s", {steps_[1]->Caption(), FindServerName(g_.servers, host), host}));
  AddMemo(steps_[1]->Caption());
  client_->QueueVersionCheck(Handle(), g_.main_version);
  ArmReplyTimer();
}

void TMainFrm::OnServerVersion(int32_t v) {
  if (stage_ != TStage::kLoggedIn) return;
  g_.server_version = v;
  if (forced_) {
    g_.local_files.clear();
  } else if (g_.local_version != -1 && VersionAtLeast(g_.local_version, v)) {
    if (Box(kAlreadyNewest, kMbYesNo | kMbIconInformation) != kIdYes) {
      client_->QueueDisconnect(Handle());
      client_->Stop();
      Finish();
      return;
    }
    g_.local_files.clear();
  }
  stage_ = TStage::kDownloading;
  steps_[2]->SetEnabled(true);
  AddMemo(steps_[2]->Caption());
  client_->QueueFileList(Handle());
  ArmReplyTimer();
}

void TMainFrm::OnFileList(Message& m) {
  auto* list = PayloadAs<TFileListMsg>(m);
  if (list == nullptr || stage_ != TStage::kDownloading) return;
  finished_count_ = 0;
  pending_.clear();
  AddMemo(kLine);
  // The server writes its texts in GBK, as the card room's and the hints' do.
  AddMemo(GbkToUtf8(list->notes));
  AddMemo(kLine);
  steps_[3]->SetEnabled(true);
  AddMemo(steps_[3]->Caption());
  g_.wanted.clear();
  std::vector<std::string> listed;
  for (const TFileVersionRecord& r : list->files) listed.push_back(r.TrimmedName());
  auto newer = [this](const TFileVersionRecord& r) {
    const std::string name = r.TrimmedName();
    for (const TFileVersionRecord& local : g_.local_files) {
      if (local.TrimmedName() == name && VersionAtLeast(local.version, r.version)) return false;
    }
    return true;
  };
  for (const TFileVersionRecord& r : list->files) {
    const std::string name = r.TrimmedName();
    if (!SafeRelativeName(name)) {
      WriteLogNotify("升级失败:服务器的文件名不安全，已跳过：" + name);
      continue;
    }
    if (IsProtectedSettingsName(name)) {
      WriteLogNotify("升级失败:用户的设置文件不由升级替换，已跳过：" + name);
      continue;
    }
    bool wanted = newer(r);
    // A signature comes with its program whenever the program comes.
    if (!wanted && IsSignatureName(name)) {
      const std::string base = name.substr(0, name.size() - std::string_view(kSignatureSuffix).size());
      for (const TFileVersionRecord& other : list->files) {
        if (other.TrimmedName() == base && newer(other)) wanted = true;
      }
    }
    if (!wanted) continue;
    g_.wanted.push_back(name);
    pending_.push_back(name);
    AddMemo("开始下载升级文件" + ShownName(name) + "文件");
    start_ms_ = GetClock().SteadyMs();
    client_->QueueFileDownload(Handle(), name);
  }
  g_.server_files = std::move(list->files);
  if (!g_.wanted.empty()) {
    ArmReplyTimer();
    return;
  }
  StopReplyTimer();
  try {
    g_.StagingIni().WriteInteger(kSettingSection, kUpdaterVersionKey, g_.server_version);
  } catch (const EIniFileException& e) {
    EndUnwritable(e.what());
    return;
  }
  if (!InstallFiles()) EndFailed(kInstallFailedAtStart);
}

void TMainFrm::ShowProgress(const std::string& name, int32_t size, int32_t received) {
  file_len_->SetCaption(conv::Format("%.0n", {static_cast<double>(size)}));
  rec_len_->SetCaption(conv::Format("%.0n", {static_cast<double>(received)}));
  bar_->SetRange(0, size + 4);
  bar_->SetPosition(received);
  percent_->SetCaption(size < 1 ? std::string()
                                : conv::Format("%.0f", {static_cast<double>(received) / size * 100}) + "%");
  const double elapsed = static_cast<double>(GetClock().SteadyMs() - start_ms_) / 1000.0;
  speed_->SetCaption(elapsed > 0 ? conv::Format("%.0n", {received / elapsed}) + " Byte/s" : std::string("0"));
  file_name_->SetCaption(ShownName(name));
  file_count_->SetCaption(std::to_string(finished_count_ + 1) + "/" + std::to_string(g_.wanted.size()));
}

void TMainFrm::WMFileDone(Message& m) {
  auto* file = PayloadAs<TFileDownloadMsg>(m);
  if (file == nullptr || stage_ != TStage::kDownloading) return;
  if (pending_.empty()) {
    WriteLogNotify("升级失败:收到未请求的文件，已拒绝：" + file->name);
    return;
  }
  // Each reply answers one request: the file it names, or, under a name not
  // awaited, the oldest request (the server answers in order), which then
  // failed. Either way it counts, so the run always reaches its end.
  std::string name = file->name;
  int status = m.wparam == 1 ? 1 : 0;
  auto awaited = std::find(pending_.begin(), pending_.end(), name);
  if (awaited == pending_.end() || !SafeRelativeName(name)) {
    WriteLogNotify("升级失败:收到未请求的文件，已拒绝：" + name);
    awaited = pending_.begin();
    name = *awaited;
    status = kStatusWrongName;
  }
  pending_.erase(awaited);
  ++finished_count_;
  if (pending_.empty()) {
    StopReplyTimer();
  } else {
    ArmReplyTimer();
  }
  try {
    if (status == 0) {
      if (IsUpdaterName(name)) updater_replaced_ = true;
      start_ms_ = GetClock().SteadyMs();
      AddMemo("下载" + ShownName(name) + "完成。");
      const std::string path = StagedPath(g_.ProgramFolder(), g_.StagingFolder(), *SafeRelativeName(name));
      const uint32_t mode = NeedsSignature(ExtractFileName(path)) ? 0755 : 0644;
      if (!file->has_data || !InstallFileBytes(path, file->data, mode)) {
        status = 3;
      } else {
        int32_t version = -1;
        for (const TFileVersionRecord& r : g_.server_files) {
          if (r.TrimmedName() == name) version = r.version;
        }
        g_.StagingIni().WriteInteger(kFilesSection, name, version);
      }
    }
  } catch (const std::exception& e) {
    WriteLogNotify(std::string("升级失败:") + e.what());
    status = 3;
  }
  file->data.clear();
  CheckDownloadDone(finished_count_, status, name);
}

void TMainFrm::CheckDownloadDone(int count, int status, const std::string& name) {
  if (status != 0) {
    // The other downloads go on; the file keeps its old copy and the run's
    // outcome names it.
    g_.StagingIni().WriteBool(kSettingSection, kDownloadedKey, true);
    const std::optional<std::string> safe = SafeRelativeName(name);
    NoteFailure(OutcomeName(safe ? *safe : name), DownloadCause(status));
  }
  if (count < static_cast<int>(g_.wanted.size())) return;
  all_done_ = true;
  client_->QueueDisconnect(Handle());
  g_.StagingIni().WriteBool(kSettingSection, kDownloadedKey, true);
  g_.StagingIni().WriteInteger(kSettingSection, kUpdaterVersionKey, g_.server_version);
  if (!InstallFiles()) EndFailed(kDownloadFailed);
}

void TMainFrm::NoteFailure(const std::string& name, std::string cause) {
  if (Failed(name)) return;
  WriteLogNotify("升级失败:" + name + " " + cause);
  failures_.push_back({name, std::move(cause)});
}

bool TMainFrm::Failed(const std::string& name) const {
  return std::any_of(failures_.begin(), failures_.end(), [&](const TFileFailure& f) { return f.name == name; });
}

void TMainFrm::EndFailed(const char* text) {
  std::string shown = text;
  for (const TFileFailure& f : failures_) shown += "\r\n" + f.name + "：" + f.cause;
  (void)Box(shown, kMbOk | kMbIconError);
  may_close_ = true;
  // The new updater that passed its check goes in place all the same; the
  // main program runs again as the run ends.
  StartPrograms(false);
  Finish();
}

void TMainFrm::StartChecked(const std::string& path) {
  std::string bytes;
  const TSignatureCheck check = ReadSignedFile(path, g_.PublicKey(), bytes);
  if (check != TSignatureCheck::kGood) {
    WriteLogNotify("升级失败:" + ExtractFileName(path) + " " + std::string(SignatureCheckText(check)) + "，不启动");
    return;
  }
  if (env_.start && env_.start(path, {}) < 0) WriteLogNotify("升级失败:" + ExtractFileName(path) + " 不能启动");
}

void TMainFrm::StartPrograms(bool main_program) {
  if (updater_ready_) StartChecked(g_.ProgramPath(kStagedUpdaterProgramFile));
  updater_ready_ = false;
  if (!main_program || main_started_) return;
  main_started_ = true;
  const std::string main = g_.ProgramPath(kMainProgramFile);
  if (main_replaced_) {
    StartChecked(main);
  } else if (FileExists(main) && env_.start && env_.start(main, {}) < 0) {
    WriteLogNotify("升级失败:" + std::string(kMainProgramFile) + " 不能启动");
  }
}

bool TMainFrm::CloseMainProgram() {
  const bool was_running = env_.main_program_running && env_.main_program_running();
  if (env_.ask_main_program_to_close) env_.ask_main_program_to_close();
  while (true) {
    for (int i = 0; i < kMainProgramLooks; ++i) {
      if (!env_.main_program_running || !env_.main_program_running()) {
        main_closed_ = main_closed_ || was_running;
        return true;
      }
      if (env_.wait) env_.wait(kLookIntervalMs);
    }
    const int answer = Box(kCloseMainProgram, kMbYesNoCancel | kMbIconQuestion);
    if (answer == kIdYes) {
      if (env_.ask_main_program_to_close) env_.ask_main_program_to_close();
    } else if (answer != kIdNo) {
      return false;
    }
  }
}

bool TMainFrm::InstallFiles() {
  stage_ = TStage::kInstalling;
  // A file that passed its checks, on its way into place: written beside
  // its target first, then renamed into place together with the files of
  // its group (a program and its signature).
  struct TPlacement {
    std::string name;    // the wanted name
    std::string shown;   // the outcome's name
    std::string target;  // empty: it stays where it was staged (the updater)
    std::string group;   // the program's wanted name (a program's own)
    std::string bytes;
    uint32_t mode = 0644;
    std::string temp;    // the written copy beside the target
    bool signature = false;
  };
  std::vector<TPlacement> placements;
  auto drop_temps = [&placements] {
    for (TPlacement& p : placements) {
      if (!p.temp.empty()) (void)DeleteFileAt(p.temp);
      p.temp.clear();
    }
  };
  try {
    if (!CloseMainProgram()) return false;
    const std::string key = g_.PublicKey();
    // Programs first: a signature follows its program only when the program
    // passed (by the program's wanted name).
    std::map<std::string, bool> programs;
    std::vector<std::string> order;
    for (const std::string& n : g_.wanted) {
      if (!IsSignatureName(n)) order.push_back(n);
    }
    for (const std::string& n : g_.wanted) {
      if (IsSignatureName(n)) order.push_back(n);
    }
    updater_ready_ = false;
    main_replaced_ = false;
    for (const std::string& name : order) {
      const std::optional<std::string> safe = SafeRelativeName(name);
      if (!safe) continue;
      if (IsProtectedSettingsName(*safe)) {
        WriteLogNotify("升级失败:用户的设置文件不由升级替换，已跳过：" + name);
        continue;
      }
      const bool signature = IsSignatureName(*safe);
      const bool updater = InstalledName(*safe).empty();  // the updater and its signature
      const std::string shown = OutcomeName(*safe);
      const std::string source = StagedPath(g_.ProgramFolder(), g_.StagingFolder(), *safe);
      // Where the file is copied; empty: it stays where it was staged.
      std::string target = updater ? std::string() : g_.ProgramPath(shown);
      std::string bytes;
      // A failed download keeps the old copy; so does a signature whose
      // program was refused (the program's failure says why).
      const std::string program =
          signature ? name.substr(0, name.size() - std::string_view(kSignatureSuffix).size()) : std::string();
      const auto it = signature ? programs.find(program) : programs.end();
      bool ok = !Failed(shown) && (it == programs.end() || it->second);
      if (ok && resuming_ && updater && !FileExists(source)) {
        // Staged by the earlier run (its [Files] says so) and gone since: the
        // main program's start, or the copy itself, put it in place.
        WriteLogNotify(std::string(kUpdaterProgramFile) + " 已经换上新版本");
        if (!signature) programs[name] = true;
        placements.push_back({name, shown, {}, signature ? program : name, {}, 0644, {}, signature});
        continue;
      }
      if (ok && !FileExists(source)) {
        NoteFailure(shown, kNotDownloaded);
        ok = false;
      }
      if (ok && signature) {
        if (it == programs.end()) {
          // A signature without its program: only the good signature of the
          // program in place.
          const std::string beside = g_.ProgramPath(updater ? std::string(kUpdaterProgramFile) : OutcomeName(program));
          const TSignatureCheck check = CheckLoneSignature(beside, source, key);
          if (check != TSignatureCheck::kGood) NoteFailure(shown, SignatureCause(check));
          ok = check == TSignatureCheck::kGood;
          if (updater) target = beside + kSignatureSuffix;
        }
        if (ok && !target.empty() && !ReadWholeFile(source, bytes)) {
          NoteFailure(shown, SignatureCause(TSignatureCheck::kNoFile));
          ok = false;
        }
      } else if (ok) {
        if (!ReadWholeFile(source, bytes)) {
          NoteFailure(shown, SignatureCause(TSignatureCheck::kNoFile));
          ok = false;
        } else if (NeedsSignature(shown, bytes)) {
          const TSignatureCheck check = ReadSignedFile(source, key, bytes);
          if (check != TSignatureCheck::kGood) NoteFailure(shown, SignatureCause(check));
          ok = check == TSignatureCheck::kGood;
        }
      }
      // The new updater waits as "QaUpdate$.exe" with its signature and puts
      // itself in place once started; refused, it goes.
      if (updater && !signature) updater_ready_ = ok;
      if (updater && !ok) (void)DeleteFileAt(source);
      if (!signature) programs[name] = ok;
      if (!ok) continue;
      const uint32_t mode = !signature && NeedsSignature(shown, bytes) ? 0755 : 0644;
      placements.push_back(
          {name, shown, target, it != programs.end() ? program : name, std::move(bytes), mode, {}, signature});
    }
    // Every new file is written beside its target before any is put in
    // place: a full disk or a folder under a file's name ends the install
    // with the old files as they were, and the outcome names the file and
    // the cause. (A file in use is no cause here: the rename replaces it
    // all the same, so no one is asked to close it.)
    for (TPlacement& p : placements) {
      if (p.target.empty()) continue;
      std::string why;
      const bool written = env_.prepare_file ? env_.prepare_file(p.target, p.bytes, p.mode, &p.temp, &why)
                                             : PrepareFileBytes(p.target, p.bytes, p.mode, &p.temp, &why);
      if (!written) {
        NoteFailure(p.shown, kCannotWrite + why);
        drop_temps();
        return false;
      }
    }
    // The versions are recorded after the files: a version file that
    // cannot be written ends the install before any file is in place.
    if (std::string why; !VersionFileWritable(g_.VersionIni().FileName(), &why)) {
      NoteFailure(ExtractFileName(g_.VersionIni().FileName()), kCannotWrite + why);
      drop_temps();
      return false;
    }
    // Into place: each program with its signature right after it.
    std::vector<size_t> commit;
    for (size_t i = 0; i < placements.size(); ++i) {
      if (placements[i].signature) continue;
      commit.push_back(i);
      for (size_t j = 0; j < placements.size(); ++j) {
        if (placements[j].signature && placements[j].group == placements[i].name) commit.push_back(j);
      }
    }
    for (size_t j = 0; j < placements.size(); ++j) {
      if (placements[j].signature && std::find(commit.begin(), commit.end(), j) == commit.end()) commit.push_back(j);
    }
    std::vector<std::string> installed;
    for (const size_t i : commit) {
      TPlacement& p = placements[i];
      if (!p.target.empty()) {
        if (!RenameFileAt(p.temp, p.target)) {
          const int err = errno;
          NoteFailure(p.shown, kCannotWrite + std::string(std::strerror(err)));
          (void)DeleteFileAt(p.temp);
          p.temp.clear();
          continue;
        }
        p.temp.clear();
        if (!p.signature && SameText(p.shown, kMainProgramFile)) main_replaced_ = true;
      }
      installed.push_back(p.name);
    }
    const int32_t version = g_.StagingIni().ReadInteger(kSettingSection, kUpdaterVersionKey, -1);
    // A file that did not make it keeps the installed version as it was:
    // the update is offered again. So does a staged update whose download
    // never completed (it has no server version).
    if (version == -1) WriteLogNotify("升级失败:上次的下载没有完成");
    try {
      TIniFile& versions = g_.VersionIni();
      versions.BeginUpdate();
      for (const std::string& name : installed) {
        versions.WriteInteger(kFilesSection, name, g_.StagingIni().ReadInteger(kFilesSection, name, -1));
      }
      if (failures_.empty() && version != -1) versions.WriteInteger(kSettingSection, kUpdaterVersionKey, version);
      versions.EndUpdate();
    } catch (const EIniFileException& e) {
      WriteLogNotify(std::string("升级失败:") + e.what());
      NoteFailure(ExtractFileName(g_.VersionIni().FileName()), kCannotWrite + std::string(e.what()));
    }
    g_.StagingIni().DeleteKey(kSettingSection, kDownloadedKey);
    std::string why;
    if (!DeleteUpdateFolder(g_.StagingFolder(), &why)) WriteLogNotify("升级失败:" + why);
    if (!failures_.empty() || version == -1) return false;
    std::string dotted;
    (void)TUpdaterGlobals::GetPackedFileVersion(g_.ProgramPath(kMainProgramFile), &dotted);
    installed_ = true;
    (void)Box(kSuccess + dotted + "." + std::to_string(version), kMbOk | kMbIconInformation);
    may_close_ = true;
    StartPrograms(true);
    Finish();
    return true;
  } catch (const std::exception& e) {
    WriteLogNotify(std::string("升级失败:") + e.what());
    drop_temps();
    NoteFailure(kUpdaterProgramFile, e.what());
    return false;
  }
}

void TMainFrm::RestartMainProgram() {
  if (installed_ || main_started_ || (!main_closed_ && !env_.main_ended_for_update)) return;
  auto running = [this] { return env_.main_program_running && env_.main_program_running(); };
  // A main program that ended for the update may still be on its way out;
  // one that still runs after that is the user's.
  for (int i = 0; i < kMainProgramLooks && running(); ++i) {
    if (env_.wait) env_.wait(kLookIntervalMs);
  }
  if (running()) return;
  StartPrograms(true);
}

void TMainFrm::Finish() {
  RestartMainProgram();
  stage_ = TStage::kDone;
  may_close_ = true;
  finished_ = true;
  tmr2_->SetEnabled(false);
  StopReplyTimer();
  Close();
}

void TMainFrm::CancelClicked() { Close(); }

bool TMainFrm::CloseQuery() {
  if (may_close_) return TForm::CloseQuery();
  if (Box(kCancelQuestion, kMbYesNo | kMbIconQuestion) != kIdYes) return false;
  client_->QueueDisconnect(Handle());
  std::string why;
  if (!DeleteUpdateFolder(g_.StagingFolder(), &why)) {
    (void)Box(why, kMbOk | kMbIconError);
    return false;
  }
  RestartMainProgram();
  stage_ = TStage::kDone;
  may_close_ = true;
  finished_ = true;
  tmr2_->SetEnabled(false);
  return TForm::CloseQuery();
}

}  // namespace qa::updater
