#include "platform/Threads.h"

#include <chrono>
#include <system_error>

namespace qa {
namespace {

// The Thread object whose body runs on this thread, so that Join and the
// destructor recognise a call from the thread itself without reading the
// std::thread that the starter may still be writing.
thread_local const Thread* t_current = nullptr;

}  // namespace

// ---- SyncEvent ------------------------------------------------------------------

SyncEvent::SyncEvent(bool manual_reset, bool initially_set) : manual_(manual_reset), set_(initially_set) {}

void SyncEvent::Set() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    set_ = true;
  }
  // An auto-reset event releases one waiter; a manual one releases all.
  if (manual_) {
    cv_.notify_all();
  } else {
    cv_.notify_one();
  }
  std::lock_guard<std::mutex> lock(hooks_mu_);
  for (const auto& hook : hooks_) hook.second();
}

int SyncEvent::AddSetHook(std::function<void()> hook) {
  std::lock_guard<std::mutex> lock(hooks_mu_);
  const int id = next_hook_++;
  hooks_.emplace_back(id, std::move(hook));
  return id;
}

void SyncEvent::RemoveSetHook(int id) {
  std::lock_guard<std::mutex> lock(hooks_mu_);
  for (auto it = hooks_.begin(); it != hooks_.end(); ++it) {
    if (it->first == id) {
      hooks_.erase(it);
      return;
    }
  }
}

void SyncEvent::Reset() {
  std::lock_guard<std::mutex> lock(mu_);
  set_ = false;
}

bool SyncEvent::IsSet() const {
  std::lock_guard<std::mutex> lock(mu_);
  return set_;
}

bool SyncEvent::WaitFor(int64_t timeout_ms) {
  std::unique_lock<std::mutex> lock(mu_);
  const auto is_set = [this] { return set_; };
  if (timeout_ms < 0) {
    cv_.wait(lock, is_set);
  } else if (!cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), is_set)) {
    return false;
  }
  if (!manual_) set_ = false;
  return true;
}

// ---- Thread -----------------------------------------------------------------

Thread::~Thread() {
  RequestStop();
  if (t_current == this) {
    // The body destroyed its own object (a misuse: threads never free
    // themselves). Nothing can wait for it any more, and the ending body
    // must not touch the object: clearing t_current tells it so.
    t_current = nullptr;
    thread_.detach();
    return;
  }
  Join();
}

bool Thread::Start() {
  if (thread_.joinable()) return false;
  // A joined thread may be started again; it begins with a clear stop flag.
  stop_.store(false, std::memory_order_release);
  finished_.store(false, std::memory_order_release);
  wake_.Reset();
  running_.store(true, std::memory_order_release);
  try {
    thread_ = std::thread([this] {
      t_current = this;
      try {
        Execute();
      } catch (...) {
        // A worker's failure ends the worker, never the program; the owner
        // sees Finished() and decides what to do.
      }
      if (t_current != this) return;  // the body destroyed this object
      finished_.store(true, std::memory_order_release);
      running_.store(false, std::memory_order_release);
    });
  } catch (const std::system_error&) {
    running_.store(false, std::memory_order_release);
    return false;
  }
  return true;
}

void Thread::RequestStop() {
  stop_.store(true, std::memory_order_release);
  wake_.Set();
}

void Thread::Join() {
  // Joining from the thread itself would wait forever: skip it.
  if (t_current == this) return;
  if (thread_.joinable()) thread_.join();
}

void Thread::Execute() {
  if (body_) body_(*this);
}

}  // namespace qa
