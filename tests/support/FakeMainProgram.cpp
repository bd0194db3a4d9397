/*
 * Holds the folder's instance lock until a close request arrives; mu_ guards the lock and the
 * request count against the endpoint's thread.
 */
#include "tests/support/FakeMainProgram.h"

#include "core/UpdateNames.h"
#include "platform/Files.h"

namespace qa::test {

FakeMainProgram::FakeMainProgram(const std::string& folder, bool refuses) {
  lock_ = std::make_unique<TSingleInstanceLock>(JoinPath(folder, kInstanceLockFileName));
  started_ = lock_->Owned() && endpoint_.Listen(JoinPath(folder, kCloseRequestSocketName), [this, refuses] {
    std::lock_guard<std::mutex> l(mu_);
    ++requests_;
    if (!refuses) lock_.reset();
  });
}

// Stopped before the members go, because the callback uses the mutex and the lock.
FakeMainProgram::~FakeMainProgram() { endpoint_.Stop(); }

int FakeMainProgram::Requests() {
  std::lock_guard<std::mutex> l(mu_);
  return requests_;
}

bool FakeMainProgram::Running() {
  std::lock_guard<std::mutex> l(mu_);
  return lock_ != nullptr;
}

}  // namespace qa::test
