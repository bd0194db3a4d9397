#include "app/SingleRun.h"

#include <utility>

#include "core/Log.h"
#include "platform/Files.h"
#include "platform/gfx/Dialogs.h"

namespace qa::app {

bool AskGoOnBesideRunningCopy() {
  return MessageBox(kSecondCopyQuestion, kSecondCopyCaption, kMbYesNo | kMbIconWarning) == kIdYes;
}

TSingleRun::TSingleRun(std::string dir) : dir_(dir.empty() ? ProgramDir() : std::move(dir)) {}

TSingleRun::~TSingleRun() { End(); }

std::string TSingleRun::LockPath() const { return JoinPath(dir_, kInstanceLockName); }
std::string TSingleRun::SocketPath() const { return JoinPath(dir_, kCloseRequestName); }

bool TSingleRun::Begin(const std::function<bool()>& go_on) {
  lock_ = std::make_unique<TSingleInstanceLock>(LockPath());
  if (lock_->Owned()) return true;
  if (!lock_->Error().empty()) WriteLog("单实例锁失败：" + lock_->Error());
  return go_on && go_on();
}

bool TSingleRun::ListenForCloseRequests(HWND main_window) {
  if (!Owner()) return false;
  MessageLoop* loop = MessageLoop::Current();
  if (loop == nullptr) return false;
  const bool ok = endpoint_.Listen(SocketPath(), [loop, main_window] { loop->PostMessage(main_window, kMsgClose); });
  if (!ok) WriteLog("关闭请求接口失败：" + endpoint_.Error());
  return ok;
}

void TSingleRun::End() {
  endpoint_.Stop();
  lock_.reset();
}

}  // namespace qa::app
