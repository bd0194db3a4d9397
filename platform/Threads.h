// Threads and synchronisation in place of TThread, events and critical
// sections. Threads are owned and joined: none frees itself.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace qa {

// Manual- or auto-reset event with a timed wait (real time: waits in worker
// threads are woken by Set, tests never rely on the time-out elapsing).
class SyncEvent {
 public:
  explicit SyncEvent(bool manual_reset = true, bool initially_set = false);
  void Set();
  void Reset();
  bool IsSet() const;
  // Waits until set or timeout_ms passes (negative: forever). True when set.
  // An auto-reset event is reset by the wait that sees it set.
  bool WaitFor(int64_t timeout_ms);
  // Calls hook on every Set from now on, so that a thread waiting on a
  // handle of its own (a socket worker's wake handle) sees the event at
  // once. The hook runs on the setting thread and must be quick and never
  // touch the event. Returns an id for RemoveSetHook, which waits for a
  // running call of the hook to end.
  int AddSetHook(std::function<void()> hook);
  void RemoveSetHook(int id);
 private:
  std::mutex hooks_mu_;  // held while hooks run
  std::vector<std::pair<int, std::function<void()>>> hooks_;
  int next_hook_ = 1;
  mutable std::mutex mu_;
  std::condition_variable cv_;
  bool manual_;
  bool set_;
};

// Recursive critical section (EnterCriticalSection semantics).
class CriticalSection {
 public:
  void Enter() { mu_.lock(); }
  void Leave() { mu_.unlock(); }
  bool TryEnter() { return mu_.try_lock(); }
  // BasicLockable, for std::lock_guard / std::unique_lock.
  void lock() { mu_.lock(); }
  void unlock() { mu_.unlock(); }
  bool try_lock() { return mu_.try_lock(); }
 private:
  std::recursive_mutex mu_;
};

// A worker thread: Start runs body on a new thread; RequestStop sets the stop
// flag (and the optional wake event); Join waits for the body to return.
// The destructor requests stop and joins. The body polls StopRequested().
class Thread {
 public:
  Thread() = default;
  explicit Thread(std::string name) : name_(std::move(name)) {}
  virtual ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts the thread running Execute(); false when already started and not
  // yet joined. A joined thread may start again, with the stop flag cleared.
  bool Start();
  void RequestStop();
  bool StopRequested() const { return stop_.load(std::memory_order_acquire); }
  // Waits for the thread to end; safe to call twice and when never started.
  // Called from the thread itself it returns at once (it cannot wait for
  // itself). Call from one thread at a time.
  void Join();
  bool Running() const { return running_.load(std::memory_order_acquire); }
  bool Finished() const { return finished_.load(std::memory_order_acquire); }
  const std::string& name() const { return name_; }
  std::thread::id id() const { return thread_.get_id(); }
  // Wakes a thread that waits on wake_event() (set by RequestStop too).
  SyncEvent& wake_event() { return wake_; }

 protected:
  // The thread's work. Subclasses override; the default runs the function
  // given to SetBody.
  virtual void Execute();
 public:
  void SetBody(std::function<void(Thread&)> body) { body_ = std::move(body); }

 private:
  std::string name_;
  std::thread thread_;
  std::function<void(Thread&)> body_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> running_{false};
  std::atomic<bool> finished_{false};
  SyncEvent wake_{false, false};
};

// Subclasses that override Execute must call RequestStop() and Join() in their
// own destructor (before their members die); Thread's destructor joins as a
// last resort, when the subclass part is already gone. An exception escaping
// Execute ends the thread quietly (Finished() turns true).

}  // namespace qa
