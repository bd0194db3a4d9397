// One running copy of the program per program folder: the lock file
// "QA_STOCKCLIENT_EXE" there, held for the run, and the close-request socket
// beside it through which the updater asks the running copy to close (the
// main window then gets message 16, the window close).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/UpdateNames.h"
#include "platform/Loop.h"
#include "platform/SingleInstance.h"

namespace qa::app {

inline constexpr const char* kInstanceLockName = kInstanceLockFileName;
inline constexpr const char* kCloseRequestName = kCloseRequestSocketName;
inline constexpr uint32_t kMsgClose = 16;

inline constexpr const char* kSecondCopyQuestion =
    "您已经在同一目录下运行了相同类型的本系统，继续运行可能会造成冲突，是否继续？（强烈建议不要继续这样运行）";
inline constexpr const char* kSecondCopyCaption = "警告";

// The question to the user when another copy runs: a Yes/No warning box.
// True for Yes.
bool AskGoOnBesideRunningCopy();

// The program keeps its settings, log and data in its folder: it runs only
// where it can write there.
inline constexpr const char* kFolderNotWritable = "程序所在目录不能写入，程序无法运行：";
inline constexpr const char* kFolderNotWritableHint = "请检查该目录的权限，或把程序安装到可以写入的目录后再运行。";
// Whether a file can be made in dir (made and removed again); why says the
// system's cause when not.
bool ProgramFolderWritable(const std::string& dir, std::string* why = nullptr);
// Tells the user, once: stderr always (with the system's cause), an error
// box in Chinese (without it) when show_box.
void ReportUnwritableFolder(const std::string& dir, const std::string& why, bool show_box);

class TSingleRun {
 public:
  // dir: the program folder (ProgramDir() when empty).
  explicit TSingleRun(std::string dir = {});
  ~TSingleRun();

  // Takes the folder's lock. When another copy holds it, asks go_on: false
  // means end now, true runs on without the lock (and without the socket).
  // A lock file that cannot be made or opened is no other copy: logged, and
  // the run goes on without the lock.
  bool Begin(const std::function<bool()>& go_on);
  bool Owner() const { return lock_ && lock_->Owned(); }
  // The owner listens for close requests and posts message 16 to the window
  // on the current loop. False (logged) when the socket cannot be made.
  bool ListenForCloseRequests(HWND main_window);
  // Stops listening and gives up the lock.
  void End();

  std::string LockPath() const;
  std::string SocketPath() const;

 private:
  std::string dir_;
  std::unique_ptr<TSingleInstanceLock> lock_;
  TCloseRequestEndpoint endpoint_;
};

}  // namespace qa::app
