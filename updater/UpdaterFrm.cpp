#include "updater/UpdaterFrm.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <utility>

#include "core/UpdateNames.h"
#include "platform/Clock.h"
#include "platform/Delphi.h"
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

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// bytes to path through a temporary file beside it and one rename; the
// target is unchanged on failure.
bool WriteAtomically(const std::string& path, std::string_view bytes, mode_t mode) {
  if (!ForceDirectories(ExtractFileDir(path))) return false;
  const std::string temp = JoinPath(ExtractFileDir(path), "." + ExtractFileName(path) + ".part");
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const bool ok = done == bytes.size() && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok || !RenameFileAt(temp, path)) {
    (void)DeleteFileAt(temp);
    return false;
  }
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
  AddMemo(text);
  return MessageBox(text, kBoxCaption, flags);
}

void TMainFrm::DoShow() {
  TForm::DoShow();
  if (stage_ == TStage::kStarting) tmr1_->SetEnabled(true);
}

void TMainFrm::Begin() {
  tmr1_->SetEnabled(false);
  if (stage_ != TStage::kStarting) return;
  if (!g_.downloaded) {
    PingServers();
    return;
  }
  // A previous run staged files and did not install them.
  g_.wanted.clear();
  for (const auto& [key, value] : g_.StagingIni().ReadSectionValues(kFilesSection)) {
    if (!SafeRelativeName(key)) {
      WriteLogNotify("升级失败:升级文件名不安全，已跳过：" + key);
      continue;
    }
    g_.wanted.push_back(key);
    if (IsUpdaterName(key) && FileExists(g_.ProgramPath(kStagedUpdaterProgramFile))) updater_replaced_ = true;
  }
  if (!InstallFiles()) {
    (void)Box(kInstallFailedAtStart, kMbOk | kMbIconError);
    Finish();
  }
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
  time_out_->SetCaption(delphi::FormatDateTime("yyyy-mm-dd hh:nn:ss", GetClock().MarketNow()));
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
      if (auto* p = PayloadAs<TFileDownloadMsg>(m)) ShowProgress(p->name, p->size, p->received);
      return 0;
    case kMsgFileDone:
      WMFileDone(m);
      return 0;
    default:
      return TForm::WndProc(m);
  }
}

void TMainFrm::WMConnectState(Message& m) {
  if (stage_ == TStage::kDone || stage_ == TStage::kInstalling) return;
  if (m.wparam == 0) {
    client_->QueueUpdaterLogin(Handle(), TUpdaterGlobals::GetPackedFileVersion(g_.ProgramPath(kUpdaterProgramFile)));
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
  steps_[1]->SetCaption(delphi::Format("%s : %s  %s", {steps_[1]->Caption(), FindServerName(g_.servers, host), host}));
  AddMemo(steps_[1]->Caption());
  client_->QueueVersionCheck(Handle(), g_.main_version);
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
}

void TMainFrm::OnFileList(Message& m) {
  auto* list = PayloadAs<TFileListMsg>(m);
  if (list == nullptr || stage_ != TStage::kDownloading) return;
  finished_count_ = 0;
  AddMemo(kLine);
  AddMemo(list->notes);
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
    AddMemo("开始下载升级文件" + ShownName(name) + "文件");
    start_ms_ = GetClock().SteadyMs();
    client_->QueueFileDownload(Handle(), name);
  }
  g_.server_files = std::move(list->files);
  if (g_.wanted.empty()) {
    g_.StagingIni().WriteInteger(kSettingSection, kUpdaterVersionKey, g_.server_version);
    if (!InstallFiles()) {
      (void)Box(kInstallFailedAtStart, kMbOk | kMbIconError);
      Finish();
    }
  }
}

void TMainFrm::ShowProgress(const std::string& name, int32_t size, int32_t received) {
  file_len_->SetCaption(delphi::Format("%.0n", {static_cast<double>(size)}));
  rec_len_->SetCaption(delphi::Format("%.0n", {static_cast<double>(received)}));
  bar_->SetRange(0, size + 4);
  bar_->SetPosition(received);
  percent_->SetCaption(size < 1 ? std::string()
                                : delphi::Format("%.0f", {static_cast<double>(received) / size * 100}) + "%");
  const double elapsed = static_cast<double>(GetClock().SteadyMs() - start_ms_) / 1000.0;
  speed_->SetCaption(elapsed > 0 ? delphi::Format("%.0n", {received / elapsed}) + " Byte/s" : std::string("0"));
  file_name_->SetCaption(ShownName(name));
  file_count_->SetCaption(std::to_string(finished_count_ + 1) + "/" + std::to_string(g_.wanted.size()));
}

void TMainFrm::WMFileDone(Message& m) {
  auto* file = PayloadAs<TFileDownloadMsg>(m);
  if (file == nullptr || stage_ != TStage::kDownloading) return;
  const std::string name = file->name;
  const bool asked = std::find(g_.wanted.begin(), g_.wanted.end(), name) != g_.wanted.end();
  if (!asked || !SafeRelativeName(name)) {
    WriteLogNotify("升级失败:收到未请求的文件，已拒绝：" + name);
    return;
  }
  ++finished_count_;
  int status = m.wparam == 1 ? 1 : 0;
  try {
    if (status == 0) {
      if (IsUpdaterName(name)) updater_replaced_ = true;
      start_ms_ = GetClock().SteadyMs();
      AddMemo("下载" + ShownName(name) + "完成。");
      const std::string path = StagedPath(g_.ProgramFolder(), g_.StagingFolder(), *SafeRelativeName(name));
      const mode_t mode = NeedsSignature(ExtractFileName(path)) ? 0755 : 0644;
      if (!file->has_data || !WriteAtomically(path, file->data, mode)) {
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
  CheckDownloadDone(finished_count_, status);
}

void TMainFrm::CheckDownloadDone(int count, int status) {
  if (status != 0) {
    g_.StagingIni().WriteBool(kSettingSection, kDownloadedKey, true);
    (void)Box(kDownloadFailed, kMbOk | kMbIconError);
    if (count < static_cast<int>(g_.wanted.size())) return;
  } else if (count < static_cast<int>(g_.wanted.size())) {
    return;
  }
  all_done_ = true;
  client_->QueueDisconnect(Handle());
  g_.StagingIni().WriteBool(kSettingSection, kDownloadedKey, true);
  g_.StagingIni().WriteInteger(kSettingSection, kUpdaterVersionKey, g_.server_version);
  if (!InstallFiles()) {
    (void)Box(kDownloadFailed, kMbOk | kMbIconError);
    Finish();
  }
}

bool TMainFrm::CloseMainProgram() {
  if (env_.ask_main_program_to_close) env_.ask_main_program_to_close();
  while (true) {
    for (int i = 0; i < kMainProgramLooks; ++i) {
      if (!env_.main_program_running || !env_.main_program_running()) return true;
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
  try {
    if (!CloseMainProgram()) return false;
    const std::string key = g_.PublicKey();
    std::vector<std::string> refused;  // installed names whose program failed its check
    bool main_replaced = false;
    // Programs first, so that a signature follows only an installed program.
    std::vector<std::string> order;
    for (const std::string& n : g_.wanted) {
      if (!IsSignatureName(n)) order.push_back(n);
    }
    for (const std::string& n : g_.wanted) {
      if (IsSignatureName(n)) order.push_back(n);
    }
    for (const std::string& name : order) {
      const std::optional<std::string> safe = SafeRelativeName(name);
      if (!safe) continue;
      const std::string target_name = InstalledName(*safe);
      const std::string source = StagedPath(g_.ProgramFolder(), g_.StagingFolder(), *safe);
      bool installed = false;
      if (target_name.empty()) {
        installed = FileExists(source);  // the updater: started, not copied
      } else if (!FileExists(source)) {
        WriteLogNotify("升级文件没有下载成功，保留原文件：" + target_name);
      } else {
        const std::string target = g_.ProgramPath(target_name);
        std::string bytes;
        bool ok = true;
        if (IsSignatureName(target_name)) {
          const std::string program = target_name.substr(0, target_name.size() - std::string_view(kSignatureSuffix).size());
          ok = std::find(refused.begin(), refused.end(), program) == refused.end() && ReadWholeFile(source, bytes);
        } else if (NeedsSignature(target_name)) {
          const TSignatureCheck check = ReadSignedFile(source, key, bytes);
          if (check != TSignatureCheck::kGood) {
            ok = false;
            refused.push_back(target_name);
            WriteLogNotify("升级失败:" + target_name + " " + std::string(SignatureCheckText(check)));
            (void)Box(kUnsignedFile + target_name, kMbOk | kMbIconError);
          }
        } else {
          ok = ReadWholeFile(source, bytes);
        }
        while (ok) {
          const mode_t mode = NeedsSignature(target_name) ? 0755 : 0644;
          if (WriteAtomically(target, bytes, mode)) {
            installed = true;
            break;
          }
          if (Box("文件" + target + "升级失败，可能当前文件正在使用，请关闭文件！", kMbOkCancel | kMbIconQuestion) !=
              kIdOk) {
            return false;
          }
        }
        if (installed && SameText(target_name, kMainProgramFile)) main_replaced = true;
      }
      if (installed) {
        g_.VersionIni().WriteInteger(kFilesSection, name, g_.StagingIni().ReadInteger(kFilesSection, name, -1));
      }
    }
    const int32_t version = g_.StagingIni().ReadInteger(kSettingSection, kUpdaterVersionKey, -1);
    g_.VersionIni().WriteInteger(kSettingSection, kUpdaterVersionKey, version);
    g_.StagingIni().DeleteKey(kSettingSection, kDownloadedKey);
    std::string why;
    if (!DeleteUpdateFolder(g_.StagingFolder(), &why)) WriteLogNotify("升级失败:" + why);
    std::string dotted;
    (void)TUpdaterGlobals::GetPackedFileVersion(g_.ProgramPath(kMainProgramFile), &dotted);
    installed_ = true;
    (void)Box(kSuccess + dotted + "." + std::to_string(version), kMbOk | kMbIconInformation);
    may_close_ = true;
    auto start_checked = [&](const std::string& path) {
      std::string bytes;
      const TSignatureCheck check = ReadSignedFile(path, key, bytes);
      if (check != TSignatureCheck::kGood) {
        WriteLogNotify("升级失败:" + ExtractFileName(path) + " " + std::string(SignatureCheckText(check)) + "，不启动");
        return;
      }
      if (env_.start && env_.start(path, {}) < 0) WriteLogNotify("升级失败:" + ExtractFileName(path) + " 不能启动");
    };
    if (updater_replaced_) start_checked(g_.ProgramPath(kStagedUpdaterProgramFile));
    const std::string main = g_.ProgramPath(kMainProgramFile);
    const bool main_refused = std::find(refused.begin(), refused.end(), kMainProgramFile) != refused.end();
    if (main_replaced) {
      start_checked(main);
    } else if (!main_refused && FileExists(main) && env_.start) {
      if (env_.start(main, {}) < 0) WriteLogNotify("升级失败:" + std::string(kMainProgramFile) + " 不能启动");
    }
    Finish();
    return true;
  } catch (const std::exception& e) {
    WriteLogNotify(std::string("升级失败:") + e.what());
    return false;
  }
}

void TMainFrm::Finish() {
  stage_ = TStage::kDone;
  may_close_ = true;
  finished_ = true;
  tmr2_->SetEnabled(false);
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
  stage_ = TStage::kDone;
  may_close_ = true;
  finished_ = true;
  tmr2_->SetEnabled(false);
  return TForm::CloseQuery();
}

}  // namespace qa::updater
