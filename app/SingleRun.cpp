/*
 * Holds one running copy per program folder and tests at start whether that folder can be written.
 * Begin takes the lock file; ListenForCloseRequests comes after it, because only the lock's owner
 * may open the close-request socket. End undoes both and also runs from the destructor. The free
 * functions need no TSingleRun object.
 */
#include "app/SingleRun.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "app/Features.h"
#include "core/Log.h"
#include "platform/Files.h"
#include "platform/gfx/Dialogs.h"

namespace qa::app {

bool AskGoOnBesideRunningCopy() {
  return MessageBox(kSecondCopyQuestion, kSecondCopyCaption, kMbYesNo | kMbIconWarning) == kIdYes;
}

bool ProgramFolderWritable(const std::string& dir, std::string* why) {
  // The process id gives copies that probe the same folder at once different file names.
  const std::string probe = JoinPath(dir, ".write-test" + std::to_string(::getpid()));
  // O_EXCL makes the open create a new file or fail, so the unlink below removes only what was
  // made here.
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    if (why != nullptr) *why = std::strerror(errno);
    return false;
  }
  ::close(fd);
  (void)::unlink(probe.c_str());
  return true;
}

void ReportUnwritableFolder(const std::string& dir, const std::string& why, bool show_box) {
  // The system's cause goes to stderr only; the box speaks the user's language.
  const std::string text = std::string(kFolderNotWritable) + dir + "\n" + kFolderNotWritableHint;
  std::fprintf(stderr, "%s (%s)\n", text.c_str(), why.c_str());
  if (show_box) (void)MessageBox(text, kProgramTitle, kMbOk | kMbIconError);
}

TSingleRun::TSingleRun(std::string dir) : dir_(dir.empty() ? ProgramDir() : std::move(dir)) {}

TSingleRun::~TSingleRun() { End(); }

std::string TSingleRun::LockPath() const { return JoinPath(dir_, kInstanceLockName); }
std::string TSingleRun::SocketPath() const { return JoinPath(dir_, kCloseRequestName); }

bool TSingleRun::Begin(const std::function<bool()>& go_on) {
  lock_ = std::make_unique<TSingleInstanceLock>(LockPath());
  if (lock_->Owned()) return true;
  if (!lock_->Error().empty()) {
    // Not held by another copy: the file could not be made or opened.
    WriteLog("单实例锁失败：" + lock_->Error());
    return true;
  }
  // An empty go_on counts as a no.
  return go_on && go_on();
}

bool TSingleRun::ListenForCloseRequests(HWND main_window) {
  if (!Owner()) return false;
  MessageLoop* loop = MessageLoop::Current();
  if (loop == nullptr) return false;
  // The callback only posts, so the window closes through its own message loop.
  const bool ok = endpoint_.Listen(SocketPath(), [loop, main_window] { loop->PostMessage(main_window, kMsgClose); });
  if (!ok) WriteLog("关闭请求接口失败：" + endpoint_.Error());
  return ok;
}

void TSingleRun::End() {
  // Listening stops first, before another copy can take the lock.
  endpoint_.Stop();
  lock_.reset();
}

}  // namespace qa::app
