// Two feature items around the program's versions and its end:
//
//   TMainFormItem_RJSJ  the software update: compares the server's program
//                       version (message 1526) with its own, offers the
//                       update, asks the server for the updater's version
//                       (1660) and starts "QaUpdate.exe" by argument vector,
//                       then closes the main window.
//   TMainFormItem_SJXZ  the data download at exit: when the window closes
//                       it asks the server whether newer data exist (frame
//                       194, answered as message 1692), offers the download
//                       (1636) and closes the window again itself when it is
//                       done or after 1500 ms without an answer.
//
// Versions are unsigned 32-bit values packed as ((a*256+b)*256+c)*256+d;
// only the all-bits-set value means "no version".
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/FeatureItems.h"

namespace qa {
class TTimer;
struct FileVersion;
}  // namespace qa

namespace qa::app {

inline constexpr uint32_t kMsgDataStateReply = 1692;
inline constexpr int64_t kExitDownloadWaitMs = 1500;
inline constexpr uint32_t kNoProgramVersion = 0xFFFFFFFFu;
inline constexpr const char* kUpdateSoftwareArg = "UpdateSoftware";
inline constexpr const char* kNewerVersionQuestion = "当前已有最新版本，是否运行在线自动升级到最新版本？";
// The updater could not be started (the cause between the two parts).
inline constexpr const char* kUpdaterNotStartedHead = "升级程序QaUpdate.exe";
inline constexpr const char* kUpdaterNotStartedTail = "，不能开始升级。";
inline constexpr const char* kRunUpdaterQuestion = "当前已有最新版本，现在运行在线升级，升级要关闭软件，是否关闭软件？";

// ((a*256+b)*256+c)*256+d of the four parts (each taken modulo 256).
uint32_t PackProgramVersion(int a, int b, int c, int d);

// What the software-update item needs of the update windows and the
// system. The in-program update builds the windows and the check of the
// updater; until it registers them, no updater is started (nothing is
// started), the version-file check and the update window do nothing.
struct TSoftwareUpdateHooks {
  // The program's own version (unset: the version the program was built
  // with).
  std::function<std::optional<FileVersion>()> program_version;
  // Starts this "QaUpdate.exe" only when its signature checks, from the
  // checked bytes (a pid, or -1 when refused or not started, with why:
  // kProgramNotVerified of app/UpdateRestart.h and the like).
  std::function<int(const std::string& updater_path, const std::vector<std::string>& args, std::string* why)>
      start_updater;
  // TUpdateFileFrm starts its version-file check.
  std::function<void()> start_version_file_check;
  // TAutoUpdateFrm shown modally; true when it downloaded an update.
  std::function<bool()> run_update_window;
};
void SetSoftwareUpdateHooks(TSoftwareUpdateHooks hooks);
TSoftwareUpdateHooks& SoftwareUpdateHooks();

// Set once the update window reported a downloaded update (the program's
// end then starts the staged program).
bool SoftwareUpdateDownloaded();
void SetSoftwareUpdateDownloaded(bool on);

class TMainFormItem_RJSJ final : public TMainFormItem {
 public:
  explicit TMainFormItem_RJSJ(IMainFormHost& host);
  ~TMainFormItem_RJSJ() override;
  std::string_view ClassName() const override { return "TMainFormItem_RJSJ"; }

  void SetCloseCallback(std::function<void()> close) { close_ = std::move(close); }
  // Reads the program version; both flags cleared.
  void Initialise();
  // Message 1526; lparam the server's packed program version. A newer
  // version asks one question: with "QaUpdate.exe" in the folder the one of
  // the updater's version reply, else "当前已有最新版本，是否运行在线自动升级到最新版本？".
  void SoftwareVersion(int64_t lparam);
  // Registers for the updater version reply and queues 1660 when
  // "QaUpdate.exe" exists, else the version-file check.
  void AutoUpdaterCheck();
  // "在线自动升级".
  void UserUpdate();
  // The server's updater version (reply to 1660).
  void SoftwareVersionReply(uint32_t server_version);

  const std::string& VersionText() const { return version_text_; }
  uint32_t PackedVersion() const { return packed_; }
  bool NewerVersionReported() const { return newer_reported_; }
  void ClearNewerVersionReported() { newer_reported_ = false; }
  bool AskedByUser() const { return asked_by_user_; }
  // The version "QaUpdate.ini" records; nullopt when it records none.
  static std::optional<uint32_t> RecordedUpdaterVersion();

 private:
  std::string UpdaterPath() const;
  bool UpdaterExists() const;
  void QueueVersionQuery();
  // Starts the updater with args and kMainEndedArgument; false (logged, and
  // the box says why) when not trusted or it failed to start.
  bool StartUpdater(std::vector<std::string> args);
  // Closes the main window once the updater started: an end the user
  // agreed to with the update (no exit confirmation).
  void CloseForUpdater();

  std::string version_text_;
  uint32_t packed_ = 0;
  bool newer_reported_ = false;
  bool asked_by_user_ = false;
  bool newer_pending_ = false;  // a newer program reported; the updater's version decides the question
  bool reply_bound_ = false;
  std::function<void()> close_;
};

class TMainFormItem_SJXZ final : public TMainFormItem {
 public:
  explicit TMainFormItem_SJXZ(IMainFormHost& host);
  ~TMainFormItem_SJXZ() override;
  std::string_view ClassName() const override { return "TMainFormItem_SJXZ"; }

  void SetCloseCallback(std::function<void()> close) { close_ = std::move(close); }
  // Asked by the window's close; false cancels the close.
  bool MayClose();
  // Message 1692.
  void StateReceived(int64_t wparam);
  // From message 1142 (kinds 36 and 37): true when a close was pending (and
  // the item finished).
  bool DownloadFinished();
  void Finish();

  bool StateAsked() const { return state_asked_; }
  bool DownloadChosen() const { return download_chosen_; }
  bool CloseRequested() const { return close_requested_; }
  bool TimerRunning() const;

 private:
  std::unique_ptr<TTimer> timer_;
  bool state_asked_ = false;
  bool download_chosen_ = false;
  bool close_requested_ = false;
  std::function<void()> close_;
};

}  // namespace qa::app
