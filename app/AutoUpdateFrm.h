// The in-program self-update: `TAutoUpdateFrm` ("自动升级") logs in on a
// connection of its own to the current quote server, compares the program's
// version with the server's, downloads the program file, stores it as
// "QaStock$.exe" beside "QaStock.exe" and acknowledges it (frame 51: 0 stored,
// 1 wrong sum, 2 the old staged file could not be deleted, 3 the file could
// not be made). Then it fetches the detached signature "<name>.sig" and keeps
// it as "QaStock$.exe.sig". What the user sees: three length labels, the
// percentage, the speed and a progress bar, then one result box.
//
// A staged program is started (and made executable) only when its signature
// checks against the public key of [Update] "PublicKey" (CheckStagedProgram,
// registered as the staged-program check at start-up). [Update]
// "ProgramName" names the program file asked for (default "QaStock.exe").
//
// GUI thread only; the connection's thread only queues and receives, and its
// messages (1224, 1127, 1526, 1528) and progress run here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/Form.h"

namespace qa {
class TLabel;
class TMemo;
class TProgressBar;
class TTimer;
class TUpdateThread;
class TIniFile;
}  // namespace qa

namespace qa::app {

// Settings of the update, section [Update] of "QaStock.ini".
inline constexpr const char* kUpdateSection = "Update";
std::string UpdateProgramName(TIniFile* ini = nullptr);
std::string UpdatePublicKey(TIniFile* ini = nullptr);

// ((major × 256 + minor) × 256 + release) × 256 + build.
uint32_t PackedVersion(uint32_t major, uint32_t minor, uint32_t release, uint32_t build);
uint32_t RunningProgramVersion();

// The results acknowledged for a downloaded file.
inline constexpr int32_t kUpdateStored = 0;
inline constexpr int32_t kUpdateBadSum = 1;
inline constexpr int32_t kUpdateDeleteFailed = 2;
inline constexpr int32_t kUpdateCreateFailed = 3;
// Stores data at path: an existing file is deleted first (a read-only one
// counts as not deletable: 2), then the data go to a temporary file beside it
// that is renamed into place (3 when that fails; missing folders are made).
// The new file is not executable.
int32_t StoreUpdateFile(const std::string& path, std::string_view data);

// The staged-program check: path's signature "<path>.sig" against the public
// key setting, over the bytes read once (bytes then hold them; see
// TStagedProgramCheck). Otherwise the log says why. The file's mode is left
// alone: the bytes are installed or started through StartCheckedProgram.
bool CheckStagedProgram(const std::string& path, std::string& bytes);
bool CheckStagedProgram(const std::string& path);

// Where the update connection goes.
struct TUpdateServer {
  std::string name;
  std::string host;
  int32_t port = 0;
};
// The current server of the server list.
TUpdateServer CurrentUpdateServer();

class TAutoUpdateFrm : public TForm {
 public:
  enum class TState : uint8_t { kConnecting, kLoggingIn, kAskingVersion, kDownloading, kAwaitingSignature, kDone };
  // How long the window waits for the signature before it ends without one.
  static constexpr int64_t kSignatureWaitMs = 60000;

  // Makes and starts the connection (not yet connected).
  TAutoUpdateFrm(TScreen* screen, TUpdateServer server);
  ~TAutoUpdateFrm() override;

  // A program file was stored ("QaStock$.exe"); it is startable only when
  // CheckStagedProgram passes.
  bool UpdateReady() const { return update_ready_; }
  TState State() const { return state_; }
  TLabel& TotalLabel() const { return *total_; }
  TLabel& ReceiveLabel() const { return *receive_; }
  TLabel& PercentLabel() const { return *percent_; }
  TLabel& SpeedLabel() const { return *speed_; }
  TProgressBar& Progress() const { return *progress_; }
  TUpdateThread& Connection() const { return *thread_; }

  // The connection's progress (bytes buffered, frame length).
  void ShowProgress(int32_t received, int32_t length);

 protected:
  void DoShow() override;
  int64_t WndProc(Message& m) override;

 private:
  void Connected(bool ok);
  void LoginAnswered(bool ok);
  void VersionArrived(uint32_t server_version);
  void FileArrived(Message& m);
  void Finish(int32_t result);

  TUpdateServer server_;
  std::unique_ptr<TUpdateThread> thread_;
  std::unique_ptr<TTimer> signature_wait_;
  TLabel* total_ = nullptr;
  TLabel* receive_ = nullptr;
  TLabel* percent_ = nullptr;
  TLabel* speed_ = nullptr;
  TProgressBar* progress_ = nullptr;
  std::string asked_;      // the program file asked for
  std::string staged_;     // its local path
  int64_t start_ms_ = 0;   // steady time of the request
  TState state_ = TState::kConnecting;
  bool update_ready_ = false;
};

// Shows the self-update window modally on the current server; true when it
// stored an update. GUI thread.
bool ShowAutoUpdate(TScreen* screen = nullptr);

// The main window's update command without an updater program: the
// self-update window, then the staged program's check. True when the main
// window should close so that the staged copy takes over (the shutdown's
// update-ready flag is then set); on a failed check one box says the update
// could not be verified and the main window stays.
bool RunSelfUpdate(TScreen* screen = nullptr);
// The shutdown's update-ready flag (see RunSelfUpdate).
bool SelfUpdateReady();
void SetSelfUpdateReady(bool ready);

// One dated entry of the release notes.
struct TReleaseNote {
  std::string date;     // "yyyy-mm-dd"
  std::string version;  // "1.0.0.0"
  std::vector<std::string> changes;
};
// The program's release notes, newest first.
const std::vector<TReleaseNote>& ReleaseNotes();
// The notes as text: per entry the date, "更新版本为" and the version,
// "，与前版本比较", then the numbered changes; a blank line between entries.
std::string ReleaseNotesText(const std::vector<TReleaseNote>& notes);

// `TUpdateHistoryFrm` ("版本升级记录"): the release notes, read-only, with a
// vertical scroll bar; on show the caret goes to the start.
class TUpdateHistoryFrm : public TForm {
 public:
  explicit TUpdateHistoryFrm(TScreen* screen = nullptr, const std::vector<TReleaseNote>& notes = ReleaseNotes());
  TMemo& Notes() const { return *memo_; }

 protected:
  void DoShow() override;

 private:
  TMemo* memo_ = nullptr;
};
// The menu command: the release notes shown modally.
void ShowUpdateHistory(TScreen* screen = nullptr);

// Registers the staged-program check, the shutdown's update-ready hook, the
// SMS sender and the forms of the update (start-up); undone by
// UnregisterUpdateServices.
void RegisterUpdateServices();
void UnregisterUpdateServices();

}  // namespace qa::app
