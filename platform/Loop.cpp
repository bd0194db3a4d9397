#include "platform/Loop.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <exception>
#include <iterator>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/Clock.h"
#include "platform/QuietTimer.h"
#include "platform/Threads.h"

namespace qa {

namespace {

std::atomic<MessageLoop*> g_current{nullptr};

struct WindowEntry {
  explicit WindowEntry(WindowHandler h) : handler(std::move(h)) {}
  WindowHandler handler;
};

// A synchronised call waiting for the GUI thread. A waited-for call lives on
// the stack of the worker that waits for it; the GUI thread touches it only
// under the lock or while it is kRunning (the worker cannot leave before
// kDone). A queued call (QueueSynchronized) owns its closure and belongs to
// the queue: whoever takes it from the queue deletes it.
struct SyncCall {
  enum State { kQueued, kRunning, kDone, kCancelled };
  const std::function<void()>* call = nullptr;
  uint64_t seq = 0;
  State state = kQueued;
  bool ok = false;
  bool queued_only = false;
  std::function<void()> owned;  // queued calls: what call points to
};

// A posted message (window != 0) or task.
struct Posted {
  uint64_t seq = 0;
  Message message;
  std::function<void()> task;
};

}  // namespace

struct MessageLoop::Impl {
  // The time the real-clock loop wakes for its timers (quiet ones with
  // their slack); -1 when no timer runs. GUI thread.
  int64_t WakeWithQuietSlack(int64_t now) const;

  std::thread::id gui_thread = std::this_thread::get_id();
  // Set by FireDueTimers when a tick that is not quiet ran or a message was
  // served after one. GUI thread.
  bool timer_work = false;

  // Shared with other threads, under mu.
  mutable std::mutex mu;
  std::condition_variable wake_cv;  // the GUI thread waits here for work
  std::condition_variable sync_cv;  // workers wait here for their calls
  std::deque<Posted> posted;
  std::deque<SyncCall*> syncs;
  int sync_waiters = 0;  // workers inside Synchronize; the loop dies only at 0
  uint64_t next_seq = 1;
  std::unordered_map<HWND, std::shared_ptr<WindowEntry>> windows;
  HWND next_window = 1;
  bool wake_pending = false;
  std::atomic<bool> shutting_down{false};
  std::atomic<bool> quit{false};
  std::atomic<int> exit_code{0};

  // GUI thread only.
  std::vector<TTimer*> timers;  // running timers
  // No running timer that is not firing is due before this time: a wake-up
  // before it fires nothing without reading each timer. Kept low as timers
  // start and finish their ticks; set exactly by each scan.
  int64_t earliest_due = INT64_MIN;
  uint64_t next_timer_order = 1;
  std::vector<std::pair<int, std::function<void()>>> idle_handlers;
  int next_idle_id = 1;
  // Something may have changed since the idle handlers last ran: a message,
  // task or call was served, a timer ticked, input came or Wake was called.
  std::atomic<bool> idle_due{true};
  std::atomic<uint64_t> work_count{0};  // see WorkCount
  // Whether RunOne serves an item, whether that item was noted view-only
  // (NoteViewOnlyWork), and how many were.
  bool serving = false;
  bool serving_noted = false;
  uint64_t view_only_count = 0;
  // Marks one item (or tick) as being served for its lifetime; a nested
  // loop (a modal window) serves items of its own inside an outer one.
  struct ServingScope {
    Impl& impl;
    bool outer = impl.serving, outer_noted = impl.serving_noted;
    explicit ServingScope(Impl& i) : impl(i) {
      impl.serving = true;
      impl.serving_noted = false;
    }
    ~ServingScope() {
      impl.serving = outer;
      impl.serving_noted = outer_noted;
    }
    ServingScope(const ServingScope&) = delete;
    ServingScope& operator=(const ServingScope&) = delete;
  };
  // The due timers of one FireDueTimers, kept so a wake-up allocates nothing.
  std::vector<TTimer*> due_scratch;
  std::function<void(const std::string&)> on_exception;
  std::function<bool(Message&)> message_filter;

  std::function<void(int64_t)> wait_hook;
  std::function<void()> wake_hook;

  // Wakes the GUI thread once the poster has let go of mu: woken at once,
  // the GUI thread takes mu next, and would otherwise wait for the poster
  // to come back from the wake (a system call) and release it. The poster
  // counts itself in `waking` while still under mu; SetWaitHooks and the
  // destructor wait for the count to fall back to 0.
  std::atomic<int> waking{0};
  void CountWaker() { waking.fetch_add(1, std::memory_order_relaxed); }  // REQUIRES: mu held
  void WakeAfterUnlock() {
    wake_cv.notify_all();
    if (wake_hook) wake_hook();
    waking.fetch_sub(1, std::memory_order_release);
  }
  void AwaitWakers() const {
    while (waking.load(std::memory_order_acquire) != 0) std::this_thread::yield();
  }

  bool HasWork(bool syncs_only) const {  // REQUIRES: mu held
    return !syncs.empty() || (!syncs_only && !posted.empty());
  }
};

MessageLoop::MessageLoop() : impl_(std::make_unique<Impl>()) {
  MessageLoop* none = nullptr;
  g_current.compare_exchange_strong(none, this);
}

MessageLoop::~MessageLoop() {
  // Workers that look for the current loop from now on find none.
  MessageLoop* self = this;
  g_current.compare_exchange_strong(self, nullptr);
  BeginShutdown();
  {
    // Released workers still have to leave Synchronize, which touches the
    // loop's lock and condition.
    std::unique_lock<std::mutex> lock(impl_->mu);
    impl_->sync_cv.wait(lock, [this] { return impl_->sync_waiters == 0; });
    impl_->AwaitWakers();
  }
  for (TTimer* t : impl_->timers) {
    t->active_ = false;
    t->loop_ = nullptr;
  }
  impl_->timers.clear();
  std::deque<Posted> dropped;
  {
    std::lock_guard<std::mutex> lock(impl_->mu);
    dropped.swap(impl_->posted);
    impl_->windows.clear();
  }
  dropped.clear();  // payloads and tasks die outside the lock
}

MessageLoop* MessageLoop::Current() { return g_current.load(std::memory_order_acquire); }

bool MessageLoop::IsGuiThread() const { return std::this_thread::get_id() == impl_->gui_thread; }

// --- Windows ---------------------------------------------------------------

HWND MessageLoop::RegisterWindow(WindowHandler handler) {
  assert(IsGuiThread());
  auto entry = std::make_shared<WindowEntry>(std::move(handler));
  std::lock_guard<std::mutex> lock(impl_->mu);
  HWND h = impl_->next_window;
  // Handles count up and are never reused; after 2^31 windows the count
  // wraps and skips handles still open.
  while (impl_->windows.count(h) != 0) h = h == INT32_MAX ? 1 : h + 1;
  impl_->next_window = h == INT32_MAX ? 1 : h + 1;
  impl_->windows.emplace(h, std::move(entry));
  return h;
}

bool MessageLoop::CloseWindow(HWND window) {
  assert(IsGuiThread());
  std::shared_ptr<WindowEntry> entry;  // a running handler may still hold it
  std::deque<Posted> dropped;
  {
    std::lock_guard<std::mutex> lock(impl_->mu);
    auto it = impl_->windows.find(window);
    if (it == impl_->windows.end()) return false;
    entry = std::move(it->second);
    impl_->windows.erase(it);
    auto& q = impl_->posted;
    auto keep = std::stable_partition(q.begin(), q.end(), [window](const Posted& p) {
      return p.message.window != window;
    });
    std::move(keep, q.end(), std::back_inserter(dropped));
    q.erase(keep, q.end());
  }
  // Payloads are freed here, outside the lock: a payload's destructor may post.
  return true;
}

bool MessageLoop::IsWindow(HWND window) const {
  if (window == 0) return false;
  std::lock_guard<std::mutex> lock(impl_->mu);
  return impl_->windows.count(window) != 0;
}

bool MessageLoop::PostMessage(HWND window, uint32_t msg, int64_t wparam, int64_t lparam,
                              std::unique_ptr<MessagePayload> payload) {
  {
    std::lock_guard<std::mutex> lock(impl_->mu);
    if (window == 0 || impl_->windows.count(window) == 0) {
      window = 0;
    } else {
      Posted& p = impl_->posted.emplace_back();
      p.seq = impl_->next_seq++;
      p.message.window = window;
      p.message.msg = msg;
      p.message.wparam = wparam;
      p.message.lparam = lparam;
      p.message.payload = std::move(payload);
      impl_->CountWaker();
    }
  }
  if (window == 0) {
    payload.reset();  // outside the lock: a payload's destructor may post
    return false;
  }
  impl_->WakeAfterUnlock();
  return true;
}

int64_t MessageLoop::SendMessage(HWND window, uint32_t msg, int64_t wparam, int64_t lparam,
                                 std::unique_ptr<MessagePayload> payload) {
  Message m;
  m.window = window;
  m.msg = msg;
  m.wparam = wparam;
  m.lparam = lparam;
  m.payload = std::move(payload);
  int64_t result = 0;
  auto deliver = [&] {
    std::shared_ptr<WindowEntry> entry;
    {
      std::lock_guard<std::mutex> lock(impl_->mu);
      auto it = impl_->windows.find(window);
      if (it == impl_->windows.end()) return;
      entry = it->second;
    }
    try {
      result = entry->handler(m);
    } catch (...) {
      result = 0;
      ReportException("SendMessage");
    }
  };
  if (IsGuiThread()) {
    deliver();
  } else {
    Synchronize(deliver);
  }
  return result;
}

void MessageLoop::PostThreadTask(std::function<void()> task) {
  if (!task) return;
  {
    std::lock_guard<std::mutex> lock(impl_->mu);
    Posted& p = impl_->posted.emplace_back();
    p.seq = impl_->next_seq++;
    p.task = std::move(task);
    impl_->CountWaker();
  }
  impl_->WakeAfterUnlock();
}

bool MessageLoop::Synchronize(const std::function<void()>& call) {
  if (!call) return false;
  if (IsGuiThread()) {
    try {
      call();
      return true;
    } catch (...) {
      ReportException("Synchronize");
      return false;
    }
  }
  SyncCall sc;
  sc.call = &call;
  std::unique_lock<std::mutex> lock(impl_->mu);
  if (impl_->shutting_down.load(std::memory_order_relaxed)) return false;
  sc.seq = impl_->next_seq++;
  impl_->syncs.push_back(&sc);
  ++impl_->sync_waiters;
  impl_->CountWaker();
  lock.unlock();
  impl_->WakeAfterUnlock();
  lock.lock();
  impl_->sync_cv.wait(lock, [&] {
    return sc.state == SyncCall::kDone || sc.state == SyncCall::kCancelled;
  });
  // A dying loop waits for the last worker to leave (notified under the
  // lock, so the loop cannot be gone before the notification ends).
  if (--impl_->sync_waiters == 0 && impl_->shutting_down.load(std::memory_order_relaxed)) {
    impl_->sync_cv.notify_all();
  }
  return sc.state == SyncCall::kDone && sc.ok;
}

bool MessageLoop::QueueSynchronized(std::function<void()> call) {
  if (!call) return false;
  if (IsGuiThread()) return Synchronize(call);
  auto sc = std::make_unique<SyncCall>();
  sc->owned = std::move(call);
  sc->call = &sc->owned;
  sc->queued_only = true;
  {
    std::lock_guard<std::mutex> lock(impl_->mu);
    // Refused here, the closure dies with sc on the caller's thread.
    if (impl_->shutting_down.load(std::memory_order_relaxed)) return false;
    sc->seq = impl_->next_seq++;
    impl_->syncs.push_back(sc.release());
    impl_->CountWaker();
  }
  impl_->WakeAfterUnlock();
  return true;
}

// --- Running ---------------------------------------------------------------

bool MessageLoop::RunOne(bool syncs_only) {
  SyncCall* sc = nullptr;
  Posted item;
  {
    std::lock_guard<std::mutex> lock(impl_->mu);
    auto& syncs = impl_->syncs;
    auto& posted = impl_->posted;
    // Oldest first across both queues, so a worker's post and its following
    // synchronised call keep their order.
    if (!syncs.empty() && (syncs_only || posted.empty() || syncs.front()->seq < posted.front().seq)) {
      sc = syncs.front();
      syncs.pop_front();
      sc->state = SyncCall::kRunning;
    } else if (!syncs_only && !posted.empty()) {
      item = std::move(posted.front());
      posted.pop_front();
    } else {
      return false;
    }
  }
  impl_->work_count.fetch_add(1, std::memory_order_relaxed);
  const Impl::ServingScope serving(*impl_);
  if (sc != nullptr) {
    bool ok = false;
    try {
      (*sc->call)();
      ok = true;
    } catch (...) {
      ReportException("Synchronize");
    }
    if (sc->queued_only) {
      delete sc;  // nobody waits for it
      return true;
    }
    {
      std::lock_guard<std::mutex> lock(impl_->mu);
      sc->ok = ok;
      sc->state = SyncCall::kDone;  // the worker may leave from here on
    }
    impl_->sync_cv.notify_all();
    return true;
  }
  if (item.task) {
    try {
      item.task();
    } catch (...) {
      ReportException("task");
    }
    return true;
  }
  std::shared_ptr<WindowEntry> entry;
  {
    std::lock_guard<std::mutex> lock(impl_->mu);
    auto it = impl_->windows.find(item.message.window);
    if (it != impl_->windows.end()) entry = it->second;
  }
  if (entry) {
    try {
      if (impl_->message_filter) {
        std::function<bool(Message&)> filter = impl_->message_filter;  // may replace itself
        if (filter(item.message)) return true;
      }
      entry->handler(item.message);
    } catch (...) {
      ReportException("message handler");
    }
  }
  return true;
}

size_t MessageLoop::Drain(bool syncs_only) {
  size_t n = 0;
  while (RunOne(syncs_only)) ++n;
  return n;
}

size_t MessageLoop::ProcessMessages() {
  if (!IsGuiThread()) return 0;
  size_t n = Drain(false);
  n += FireDueTimers(GetClock().SteadyMs());
  return n;
}

void MessageLoop::SetMessageFilter(std::function<bool(Message&)> filter) {
  impl_->message_filter = std::move(filter);
}

void MessageLoop::RunIdleHandlers() {
  // By id, so that a handler added or removed by another stays safe.
  std::vector<int> ids;
  ids.reserve(impl_->idle_handlers.size());
  for (auto& h : impl_->idle_handlers) ids.push_back(h.first);
  for (int id : ids) {
    auto& hs = impl_->idle_handlers;
    auto it = std::find_if(hs.begin(), hs.end(), [id](const auto& h) { return h.first == id; });
    if (it == hs.end()) continue;
    std::function<void()> fn = it->second;  // survives its own removal
    try {
      fn();
    } catch (...) {
      ReportException("idle handler");
    }
  }
}

void MessageLoop::WaitForWork(bool syncs_only, int64_t max_wait_ms) {
  std::unique_lock<std::mutex> lock(impl_->mu);
  auto ready = [&] {
    return impl_->HasWork(syncs_only) || impl_->wake_pending ||
           (!syncs_only && impl_->quit.load(std::memory_order_relaxed));
  };
  if (!syncs_only && impl_->wait_hook) {
    if (!ready()) {
      // Work arriving after this check calls the wake hook, which ends the
      // backend's wait.
      lock.unlock();
      impl_->wait_hook(max_wait_ms);
      lock.lock();
    }
    impl_->wake_pending = false;
    return;
  }
  if (max_wait_ms < 0) {
    impl_->wake_cv.wait(lock, ready);
  } else if (max_wait_ms > 0) {
    impl_->wake_cv.wait_for(lock, std::chrono::milliseconds(max_wait_ms), ready);
  }
  impl_->wake_pending = false;
}

bool MessageLoop::RunUntil(const std::function<bool()>& done) {
  assert(IsGuiThread());
  if (!IsGuiThread()) return false;
  for (;;) {
    if (done && done()) return true;
    if (QuitRequested()) return false;
    if (RunOne(false)) {
      impl_->idle_due.store(true, std::memory_order_relaxed);
      continue;
    }
    impl_->timer_work = false;
    if (FireDueTimers(GetClock().SteadyMs()) > 0) {
      // Quiet timers' ticks alone call for no idle pass (QuietTimer.h).
      if (impl_->timer_work) impl_->idle_due.store(true, std::memory_order_relaxed);
      continue;
    }
    // Nothing polls: a wait that ended without work (a display event of its
    // own, a spurious wake-up) runs no idle pass.
    if (impl_->idle_due.exchange(false, std::memory_order_relaxed)) RunIdleHandlers();
    if ((done && done()) || QuitRequested()) continue;
    const int64_t now = GetClock().SteadyMs();
    int64_t due = NextTimerDueMs();
    if (due > now) due = impl_->WakeWithQuietSlack(now);
    int64_t wait = due < 0 ? -1 : std::max<int64_t>(0, due - now);
    WaitForWork(false, wait);
  }
}

int MessageLoop::Run() {
  RunUntil(nullptr);
  return impl_->exit_code.load();
}

void MessageLoop::Quit(int exit_code) {
  impl_->exit_code.store(exit_code);
  {
    std::lock_guard<std::mutex> lock(impl_->mu);
    impl_->quit.store(true);
    impl_->CountWaker();
  }
  impl_->WakeAfterUnlock();
}

bool MessageLoop::QuitRequested() const { return impl_->quit.load(); }

void MessageLoop::Wake() {
  {
    std::lock_guard<std::mutex> lock(impl_->mu);
    impl_->wake_pending = true;
    impl_->CountWaker();
  }
  impl_->work_count.fetch_add(1, std::memory_order_relaxed);
  impl_->idle_due.store(true, std::memory_order_relaxed);
  impl_->WakeAfterUnlock();
}

void MessageLoop::NoteInput() {
  impl_->work_count.fetch_add(1, std::memory_order_relaxed);
  impl_->idle_due.store(true, std::memory_order_relaxed);
}

uint64_t MessageLoop::WorkCount() const { return impl_->work_count.load(std::memory_order_relaxed); }

void MessageLoop::NoteViewOnlyWork() {
  if (!impl_->serving || impl_->serving_noted) return;
  impl_->serving_noted = true;
  ++impl_->view_only_count;
}

uint64_t MessageLoop::ViewOnlyWorkCount() const { return impl_->view_only_count; }

bool OtherWorkWatch::Changed(const MessageLoop* loop) {
  if (loop == nullptr) return true;
  const uint64_t work = loop->WorkCount() - loop->ViewOnlyWorkCount();
  if (seen_ && work == work_) return false;
  seen_ = true;
  work_ = work;
  return true;
}

void MessageLoop::ServeSynchronizeUntil(const std::function<bool()>& done) {
  assert(IsGuiThread());
  if (!IsGuiThread()) return;
  // done() may turn true without anyone calling Wake (a thread just ends),
  // so the wait is bounded to poll it.
  while (!done()) {
    if (!RunOne(true)) WaitForWork(true, 1);
  }
}

void MessageLoop::JoinThread(Thread& thread) {
  if (IsGuiThread()) {
    ServeSynchronizeUntil([&thread] { return !thread.Running() || thread.Finished(); });
  }
  thread.Join();
}

int MessageLoop::AddIdleHandler(std::function<void()> handler) {
  int id = impl_->next_idle_id++;
  impl_->idle_handlers.emplace_back(id, std::move(handler));
  return id;
}

void MessageLoop::RemoveIdleHandler(int id) {
  auto& hs = impl_->idle_handlers;
  hs.erase(std::remove_if(hs.begin(), hs.end(), [id](const auto& h) { return h.first == id; }),
           hs.end());
}

void MessageLoop::SetWaitHooks(std::function<void(int64_t)> wait, std::function<void()> wake) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  // No poster counts itself in while mu is held; one still calling the
  // old wake hook is waited for.
  impl_->AwaitWakers();
  impl_->wait_hook = std::move(wait);
  impl_->wake_hook = std::move(wake);
}

void MessageLoop::SetExceptionHandler(std::function<void(const std::string&)> handler) {
  impl_->on_exception = std::move(handler);
}

void MessageLoop::ReportException(const char* where) {
  std::string text = std::string("exception in ") + where + ": ";
  try {
    throw;
  } catch (const std::exception& e) {
    text += e.what();
  } catch (...) {
    text += "unknown exception";
  }
  if (impl_->on_exception) {
    try {
      impl_->on_exception(text);
      return;
    } catch (...) {
    }
  }
  std::fprintf(stderr, "%s\n", text.c_str());
}

// --- Shutdown --------------------------------------------------------------

void MessageLoop::BeginShutdown() {
  std::vector<std::unique_ptr<SyncCall>> dropped;
  {
    std::lock_guard<std::mutex> lock(impl_->mu);
    impl_->shutting_down.store(true);
    for (SyncCall* sc : impl_->syncs) {
      if (sc->queued_only) {
        dropped.emplace_back(sc);
      } else {
        sc->state = SyncCall::kCancelled;
      }
    }
    impl_->syncs.clear();
    impl_->CountWaker();
  }
  impl_->sync_cv.notify_all();
  impl_->WakeAfterUnlock();
  dropped.clear();  // their closures die outside the lock
}

bool MessageLoop::ShuttingDown() const { return impl_->shutting_down.load(); }

// --- Timers ----------------------------------------------------------------

void MessageLoop::StartTimer(TTimer* timer) {
  timer->due_ms_ = GetClock().SteadyMs() + timer->interval_ms_;
  impl_->earliest_due = std::min(impl_->earliest_due, timer->due_ms_);
  timer->order_ = impl_->next_timer_order++;
  if (!timer->active_) {
    impl_->timers.push_back(timer);
    timer->active_ = true;
  }
}

void MessageLoop::StopTimer(TTimer* timer) {
  if (!timer->active_) return;
  auto& ts = impl_->timers;
  ts.erase(std::remove(ts.begin(), ts.end(), timer), ts.end());
  timer->active_ = false;
}

int64_t MessageLoop::NextTimerDueMs() const {
  int64_t next = -1;
  for (const TTimer* t : impl_->timers) {
    if (t->firing_) continue;
    if (next < 0 || t->due_ms_ < next) next = t->due_ms_;
  }
  return next;
}

void MessageLoop::FireTimer(TTimer* timer, int64_t now) {
  // The next tick keeps the rhythm; ticks already missed are dropped.
  int64_t next = timer->due_ms_ + timer->interval_ms_;
  timer->due_ms_ = next > now ? next : now + timer->interval_ms_;
  bool alive = true;
  timer->alive_ = &alive;
  timer->firing_ = true;
  std::function<void()> fn = timer->on_timer_;  // survives the timer's death
  try {
    fn();
  } catch (...) {
    ReportException("timer");
  }
  if (!alive) return;
  timer->alive_ = nullptr;
  timer->firing_ = false;
  if (timer->active_) {
    int64_t after = GetClock().SteadyMs();
    if (timer->due_ms_ <= after) timer->due_ms_ = after + timer->interval_ms_;  // skipped
    // A scan inside the handler left the firing timer out of the bound.
    impl_->earliest_due = std::min(impl_->earliest_due, timer->due_ms_);
  }
}

size_t MessageLoop::FireDueTimers(int64_t now) {
  if (now < impl_->earliest_due) return 0;
  // The scratch list is taken for the call: a handler's nested loop fires
  // timers with a list of its own.
  std::vector<TTimer*> due = std::move(impl_->due_scratch);
  due.clear();
  int64_t earliest = INT64_MAX;
  for (TTimer* t : impl_->timers) {
    if (t->firing_) continue;
    if (t->due_ms_ <= now) {
      due.push_back(t);
    } else {
      earliest = std::min(earliest, t->due_ms_);
    }
  }
  // The due ones rejoin the bound as their ticks end (FireTimer).
  impl_->earliest_due = earliest;
  if (due.empty()) {
    impl_->due_scratch = std::move(due);
    return 0;
  }
  if (due.size() > 1) {
    std::sort(due.begin(), due.end(), [](const TTimer* a, const TTimer* b) {
      return a->due_ms_ != b->due_ms_ ? a->due_ms_ < b->due_ms_ : a->order_ < b->order_;
    });
  }
  size_t n = 0;
  for (TTimer* t : due) {
    // An earlier handler may have stopped, restarted or deleted this timer.
    auto& ts = impl_->timers;
    if (std::find(ts.begin(), ts.end(), t) == ts.end()) continue;
    if (t->firing_ || t->due_ms_ > now) continue;
    // Read before the tick: the handler may delete its timer.
    const bool quiet = TimerQuiet(*t);
    if (quiet) {
      FireTimer(t, now);
    } else {
      impl_->work_count.fetch_add(1, std::memory_order_relaxed);
      // A tick is served as an item is: its handler may say it only brought
      // shown data up to date (NoteViewOnlyWork).
      const Impl::ServingScope serving(*impl_);
      FireTimer(t, now);
    }
    ++n;
    const size_t served = Drain(false);
    n += served;
    if (!quiet || served > 0) impl_->timer_work = true;
  }
  due.clear();
  if (due.capacity() > impl_->due_scratch.capacity()) impl_->due_scratch = std::move(due);
  return n;
}

// --- Headless driver -------------------------------------------------------

size_t MessageLoop::PumpUntilIdle() {
  if (!IsGuiThread()) return 0;
  size_t n = ProcessMessages();
  RunIdleHandlers();
  n += ProcessMessages();
  return n;
}

bool MessageLoop::AdvanceClock(int64_t ms) {
  auto* fake = dynamic_cast<FakeClock*>(&GetClock());
  if (fake == nullptr || ms < 0 || !IsGuiThread()) return false;
  const int64_t target = fake->SteadyMs() + ms;
  for (;;) {
    int64_t due = NextTimerDueMs();
    if (due < 0 || due > target) break;
    int64_t now = fake->SteadyMs();
    if (due > now) fake->Advance(due - now);
    PumpUntilIdle();
  }
  int64_t now = fake->SteadyMs();
  if (target > now) fake->Advance(target - now);
  PumpUntilIdle();
  return true;
}

size_t MessageLoop::PendingCount() const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  return impl_->posted.size() + impl_->syncs.size();
}

// --- TTimer ----------------------------------------------------------------

TTimer::TTimer(MessageLoop* loop) : loop_(loop != nullptr ? loop : MessageLoop::Current()) {}

// ---- quiet timers (QuietTimer.h) ----

namespace {

std::mutex& QuietMutex() {
  static std::mutex* mu = new std::mutex;  // never destroyed: timers may outlive statics
  return *mu;
}

std::unordered_set<const TTimer*>& QuietTimers() {
  static auto* timers = new std::unordered_set<const TTimer*>;
  return *timers;
}

}  // namespace

void SetTimerQuiet(TTimer& timer, bool quiet) {
  std::lock_guard<std::mutex> lock(QuietMutex());
  if (quiet) {
    QuietTimers().insert(&timer);
  } else {
    QuietTimers().erase(&timer);
  }
}

// Quiet timers only look whether something needs doing (QuietTimer.h): the
// loop's wait may let them tick late, at the next multiple of kQuietSlackMs
// of the steady clock, so that the pointer look, the flash step and the
// deferred requests of an idle program wake it together (each wake-up costs
// about a millisecond of CPU whatever it does). Other timers keep their
// times, and so does AdvanceClock.
int64_t MessageLoop::Impl::WakeWithQuietSlack(int64_t now) const {
  int64_t loud = -1, quiet = -1;
  {
    std::lock_guard<std::mutex> lock(QuietMutex());
    for (const TTimer* t : timers) {
      if (t->firing_) continue;
      int64_t& next = QuietTimers().count(t) != 0 ? quiet : loud;
      if (next < 0 || t->due_ms_ < next) next = t->due_ms_;
    }
  }
  if (quiet >= 0) quiet = QuietWakeMs(quiet, now);
  if (loud < 0) return quiet;
  return quiet < 0 ? loud : std::min(loud, quiet);
}

int64_t QuietWakeMs(int64_t due, int64_t now) {
  if (due <= now) return due;
  return (due + kQuietSlackMs - 1) / kQuietSlackMs * kQuietSlackMs;
}

bool TimerQuiet(const TTimer& timer) {
  std::lock_guard<std::mutex> lock(QuietMutex());
  return QuietTimers().count(&timer) != 0;
}

TTimer::~TTimer() {
  SetTimerQuiet(*this, false);
  if (alive_ != nullptr) *alive_ = false;
  if (loop_ != nullptr) loop_->StopTimer(this);
}

void TTimer::SetInterval(int64_t ms) {
  if (ms == interval_ms_) return;
  interval_ms_ = ms;
  Update(true);
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Update(true);
}

void TTimer::SetOnTimer(std::function<void()> on_timer) {
  bool had = static_cast<bool>(on_timer_);
  on_timer_ = std::move(on_timer);
  // A new handler for a running timer keeps its rhythm.
  Update(had != static_cast<bool>(on_timer_));
}

void TTimer::Update(bool restart) {
  if (loop_ == nullptr) return;
  bool should_run = enabled_ && interval_ms_ > 0 && on_timer_;
  if (!should_run) {
    loop_->StopTimer(this);
  } else if (!active_ || restart) {
    loop_->StartTimer(this);
  }
}

// --- Free functions on the current loop ------------------------------------

bool PostMessage(HWND window, uint32_t msg, int64_t wparam, int64_t lparam,
                 std::unique_ptr<MessagePayload> payload) {
  MessageLoop* loop = MessageLoop::Current();
  return loop != nullptr && loop->PostMessage(window, msg, wparam, lparam, std::move(payload));
}

int64_t SendMessage(HWND window, uint32_t msg, int64_t wparam, int64_t lparam,
                    std::unique_ptr<MessagePayload> payload) {
  MessageLoop* loop = MessageLoop::Current();
  return loop != nullptr ? loop->SendMessage(window, msg, wparam, lparam, std::move(payload)) : 0;
}

bool PostThreadTask(std::function<void()> task) {
  MessageLoop* loop = MessageLoop::Current();
  if (loop == nullptr) return false;
  loop->PostThreadTask(std::move(task));
  return true;
}

bool Synchronize(const std::function<void()>& call) {
  MessageLoop* loop = MessageLoop::Current();
  return loop != nullptr && loop->Synchronize(call);
}

bool IsWindow(HWND window) {
  MessageLoop* loop = MessageLoop::Current();
  return loop != nullptr && loop->IsWindow(window);
}

size_t ProcessMessages() {
  MessageLoop* loop = MessageLoop::Current();
  return loop != nullptr ? loop->ProcessMessages() : 0;
}

}  // namespace qa
