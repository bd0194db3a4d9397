// The updater's window "澜岳在线升级" and the whole update run.
//
// What the user sees: four step labels (network, server, version, files)
// enabled one after another, the current file's length, received bytes,
// speed, name, file count and percentage, a progress bar, and a memo with
// every step, the release notes and every box's text. Boxes carry the
// caption "澜岳软件在线升级".
//
// The run: five UDP pings per server (10 s limit), the lowest mean wins; log
// in; compare versions (a not-newer server version asks, unless started with
// a parameter); fetch the file list and every wanted file into the staging
// folder "Update/" (the updater itself as "QaUpdate$.exe" in the program
// folder); then close the main program (close request, then 51 looks at its
// instance lock 100 ms apart), put every staged file in place by atomic
// rename (programs, libraries, scripts and whatever the system runs only
// with a good signature; a signature only beside the program it signs; the
// user's settings and key files never), remove the staging folder and end
// with one outcome. Success, only when every wanted file is in place:
// record the versions, "升级成功，您当前的版本是…", start the new updater and
// the main program. Otherwise the failure text with one line per file that
// did not make it and why; the installed version stays what it was, so the
// update is offered again, and the main program closed for the update (or
// that ended for it at the user's Yes) is started again. A program and its
// signature are put in place together, and only after every new file has
// been written beside its target; the versions are recorded after every
// file. A run that staged files and did not install them installs them at
// the next start.
//
// GUI thread only; the client threads post their replies here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/Form.h"
#include "updater/UpdaterGlobals.h"

namespace qa {
class TButton;
class TLabel;
class TMemo;
class TPanel;
class TProgressBar;
class TTimer;
class MessageLoop;
}  // namespace qa

namespace qa::updater {

class TUpdateClientThread;
class TUdpPingThread;

inline constexpr const char* kUpdaterCaption = "澜岳在线升级";
inline constexpr const char* kBoxCaption = "澜岳软件在线升级";
inline constexpr const char* kNoServer = "网络正忙或服务器连接失败，请稍后再试!";
inline constexpr const char* kConnectionLost = "网络正忙或服务器连接失败，请稍后再试！";
inline constexpr const char* kAlreadyNewest = "您当前的软件已经是最新版本，是否继续升级！";
inline constexpr const char* kDownloadFailed = "升级失败，请稍后再试！";
inline constexpr const char* kInstallFailedAtStart = "升级失败,请稍后再试！";
inline constexpr const char* kCloseMainProgram = "软件升级要关闭澜岳丰盈－你的操盘利器， 是否关闭。";
inline constexpr const char* kCancelQuestion = "软件升级尚未完成，是否要取消升级！";
inline constexpr const char* kSuccess = "升级成功，您当前的版本是";
// The staging folder or the program folder cannot be written: said at once,
// before anything is fetched (followed by the folder).
inline constexpr const char* kFolderNotWritable = "程序所在目录不能写入，无法升级：";
// A server that stops answering (no byte of an awaited reply) for this long
// ends the run with the network text.
inline constexpr int64_t kReplyTimeoutMs = 60000;
inline constexpr int kMainProgramLooks = 51;
inline constexpr int64_t kLookIntervalMs = 100;
inline constexpr int kPingsPerServer = 5;
inline constexpr int32_t kNoMean = 10000;

// One server's pings.
struct TPingRecord {
  int32_t index = 0;
  int64_t sum = 0;
  int32_t answers = 0;
};
// The server with the lowest mean (sum ÷ answers, integer division) below
// 10000 ms; the earlier server on equal means; -1 when none answered.
int ChooseServer(const std::vector<TPingRecord>& pings, int32_t* best_mean = nullptr);

// What the run needs of the system (tests pass their own).
struct TUpdaterEnv {
  // Asks the running main program to close (its close-request socket).
  std::function<void()> ask_main_program_to_close;
  // True while a main program holds its folder's instance lock.
  std::function<bool()> main_program_running;
  std::function<void(int64_t ms)> wait;
  // Starts a program by absolute path and argument vector; pid or -1 (0: a
  // headless run that names the program and leaves it unstarted).
  std::function<int(const std::string& program, const std::vector<std::string>& args)> start;
  // Each memo line as the window adds it (steps, release notes, box texts);
  // unset: none. A headless run prints them.
  std::function<void(const std::string& line)> memo_line;
  // The main program ended for this update as it started the updater (it
  // passes kMainEndedArgument): a run that ends without the install starts
  // it again, as a run that closed it does.
  bool main_ended_for_update = false;
  // Writes a file's new bytes beside it (its temporary name into temp)
  // before the install puts the file in place; false with the cause in why.
  // Unset: PrepareFileBytes of core/UpdaterSwap.h (tests inject failures).
  std::function<bool(const std::string& path, std::string_view bytes, uint32_t mode, std::string* temp,
                     std::string* why)>
      prepare_file;
  int32_t ping_port = 5805;
  int64_t max_frame = int64_t{64} << 20;
  int64_t reply_timeout_ms = kReplyTimeoutMs;
};
// The running system's: close request and lock of core/UpdateNames.h in the
// program folder, the clock's wait, posix_spawn; ping port [Update]
// "PingPort", frame cap [Update] "MaxFrameBytes", reply time-out [Update]
// "ReplyTimeoutMs" of "QaStock.ini".
TUpdaterEnv SystemUpdaterEnv(TUpdaterGlobals& globals);

class TMainFrm : public TForm {
 public:
  TMainFrm(TScreen* screen, MessageLoop& loop, TUpdaterGlobals& globals, TUpdaterEnv env, bool forced);
  ~TMainFrm() override;

  enum class TStage : uint8_t { kStarting, kPinging, kConnecting, kLoggedIn, kDownloading, kInstalling, kDone };
  TStage Stage() const { return stage_; }
  bool Finished() const { return finished_; }  // the run closed the window
  // The run put the files in place and recorded the versions ("升级成功").
  bool Installed() const { return installed_; }
  // A file of the run that did not make it, and why (the outcome's lines).
  struct TFileFailure {
    std::string name;   // the installed name ("QaStock.exe")
    std::string cause;  // "校验和错误", "签名不符", "没有设置公钥，不能校验签名", ...
  };
  const std::vector<TPingRecord>& Pings() const { return pings_; }
  int ChosenServer() const { return chosen_; }
  TMemo& Memo() const { return *memo_; }
  TLabel& FileNameLabel() const { return *file_name_; }
  TLabel& PercentLabel() const { return *percent_; }
  TProgressBar& Bar() const { return *bar_; }
  TLabel* StepLabel(int i) const { return steps_[i]; }
  // "取消": closes the window through the close question.
  void CancelClicked();
  // Closing before the run allowed it asks "软件升级尚未完成，是否要取消升级！";
  // Yes disconnects and removes the staging folder.
  bool CloseQuery() override;

  // The run's steps (public for the window's tests).
  void PingServers();
  void ConnectBestServer();
  bool InstallFiles();
  // Fills the labels as a progress message does.
  void ShowProgress(const std::string& name, int32_t size, int32_t received);
  void AddMemo(const std::string& line);

 protected:
  int64_t WndProc(Message& m) override;
  void DoShow() override;

 private:
  int Box(const std::string& text, uint32_t flags);
  void Begin();
  void PingTimedOut();
  void OnPingReply(int32_t index, int32_t rtt);
  void ChooseAndConnect();
  void WMConnectState(Message& m);
  void WMLoggedIn();
  void OnServerVersion(int32_t v);
  void OnFileList(Message& m);
  void WMFileDone(Message& m);
  // The time-out of the awaited reply: (re)started whenever a request goes
  // out or bytes of a reply arrive, paused while a box is open.
  void ArmReplyTimer();
  void StopReplyTimer();
  void ReplyTimedOut();
  // False (said and the window closes) when the program or the staging
  // folder cannot be written.
  bool CheckFoldersWritable();
  void EndUnwritable(const std::string& why);
  void CheckDownloadDone(int count, int status, const std::string& name);
  // A file that did not make it (the first cause per name is kept).
  void NoteFailure(const std::string& name, std::string cause);
  bool Failed(const std::string& name) const;
  // The run's one failure outcome: text (the caller's failure text) and a
  // line per failed file; the main program closed for the update starts
  // again; the window closes.
  void EndFailed(const char* text);
  // Starts the checked new updater when the install put it beside the old
  // one, then, when main_program, the main program (checked when replaced).
  void StartPrograms(bool main_program);
  void StartChecked(const std::string& path);
  // A run that ends without the install: the main program it closed, or
  // that ended for it, runs again (once it has ended, when it was ending).
  void RestartMainProgram();
  void Finish();
  bool CloseMainProgram();
  void StopThreads();

  MessageLoop& loop_;
  TUpdaterGlobals& g_;
  TUpdaterEnv env_;
  std::unique_ptr<TUpdateClientThread> client_;
  std::vector<std::unique_ptr<TUdpPingThread>> udp_;
  std::unique_ptr<TTimer> tmr1_;
  std::unique_ptr<TTimer> tmr2_;
  std::unique_ptr<TTimer> reply_timer_;
  TLabel* steps_[4] = {};
  TLabel* file_len_ = nullptr;
  TLabel* rec_len_ = nullptr;
  TLabel* speed_ = nullptr;
  TLabel* file_name_ = nullptr;
  TLabel* file_count_ = nullptr;
  TLabel* percent_ = nullptr;
  TLabel* time_out_ = nullptr;  // lbl8
  TProgressBar* bar_ = nullptr;
  TMemo* memo_ = nullptr;
  TButton* cancel_ = nullptr;

  std::vector<TPingRecord> pings_;
  std::vector<std::string> server_names_;  // the server list's names (wanted files come from it)
  int32_t best_mean_ = kNoMean;
  int answers_ = 0;
  int chosen_ = -1;
  int finished_count_ = 0;
  std::vector<std::string> pending_;  // wanted files whose reply has not come
  int64_t start_ms_ = 0;
  TStage stage_ = TStage::kStarting;
  bool forced_ = false;
  bool may_close_ = false;
  bool updater_replaced_ = false;
  bool all_done_ = false;
  bool ping_timed_out_ = false;
  bool finished_ = false;
  bool installed_ = false;
  bool main_closed_ = false;    // the run closed a running main program
  bool main_replaced_ = false;  // the install put a new main program in place
  bool updater_ready_ = false;  // the install checked the new updater beside the old one
  bool main_started_ = false;   // the run started the main program
  bool resuming_ = false;       // the run installs what an earlier run staged
  std::vector<TFileFailure> failures_;
};

}  // namespace qa::updater
