// The GUI thread's message loop: window handles, posted and sent messages,
// synchronised calls from worker threads and timers.
//
// One `MessageLoop` per process, made and owned by the program's main function
// on the thread that becomes the GUI thread (the thread that constructs it).
// The first loop made while none exists becomes the process's current loop;
// the free functions at the end of this file use it. Tests make their own
// loops and drive them headless: PumpUntilIdle runs everything that is ready,
// AdvanceClock moves the installed FakeClock from timer to timer.
//
// Threads:
// - Any thread: PostMessage, PostThreadTask, Synchronize, SendMessage,
//   QueueSynchronized, IsWindow, Quit, Wake, BeginShutdown, ShuttingDown,
//   PendingCount.
// - GUI thread only: everything else, and every handler, task, synchronised
//   call and timer tick runs on the GUI thread.
// Every loop that runs on the GUI thread (Run, RunUntil for modal windows,
// ProcessMessages, the headless driver) serves posted messages, tasks and
// synchronised calls in the order they were queued, then the timers that are
// due. JoinThread and ServeSynchronizeUntil serve synchronised calls only.
//
// Ownership: a posted message owns its payload. The payload is freed after
// the handler returns (a handler may take it), or at once when the post fails,
// or when the window is closed while the message is still queued. The loop
// must outlive every thread that posts to it and every window it dispatches to.
//
// Shutdown: once BeginShutdown has been called, Synchronize and SendMessage
// from worker threads return at once without running, and workers already
// waiting in them are released; so the GUI thread can join its workers
// without deadlock. Posting still works until the loop dies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace qa {

class Thread;
class MessageLoop;
class TTimer;

// A window handle: an index into the loop's handle table. 0 is no window.
// Handles are not reused while the loop lives.
using HWND = int32_t;

// Base of every object a message carries. Owned by the message.
struct MessagePayload {
  virtual ~MessagePayload() = default;
};

// A text carried by a message (error texts, server notices).
struct TextPayload final : MessagePayload {
  TextPayload() = default;
  explicit TextPayload(std::string t) : text(std::move(t)) {}
  std::string text;
};

struct Message {
  HWND window = 0;
  uint32_t msg = 0;
  int64_t wparam = 0;
  int64_t lparam = 0;
  std::unique_ptr<MessagePayload> payload;  // may be empty
};

// The payload as T, or nullptr when the message carries none or another type.
template <class T>
T* PayloadAs(const Message& m) {
  return dynamic_cast<T*>(m.payload.get());
}

// A window's message handler; its result is what SendMessage returns.
using WindowHandler = std::function<int64_t(Message&)>;

class MessageLoop {
 public:
  MessageLoop();
  // Begins shutdown (releasing waiting workers), frees every queued message
  // and detaches the timers that still point at this loop.
  ~MessageLoop();
  MessageLoop(const MessageLoop&) = delete;
  MessageLoop& operator=(const MessageLoop&) = delete;

  // The process's current loop, or nullptr.
  static MessageLoop* Current();
  bool IsGuiThread() const;

  // --- Windows -------------------------------------------------------------
  // Adds a window; returns its new handle. The handler is called on the GUI
  // thread for every message to the handle until CloseWindow.
  HWND RegisterWindow(WindowHandler handler);
  // Removes the handle and frees every message still queued for it. A handler
  // may close its own window; the running call finishes normally.
  // False for an unknown handle.
  bool CloseWindow(HWND window);
  bool IsWindow(HWND window) const;

  // Queues a message for the window. False when the handle is unknown or
  // closed; the payload is then freed before the call returns.
  bool PostMessage(HWND window, uint32_t msg, int64_t wparam = 0, int64_t lparam = 0,
                   std::unique_ptr<MessagePayload> payload = nullptr);
  // Calls the window's handler and returns its result. On the GUI thread the
  // call is direct; from another thread it runs on the GUI thread and waits,
  // like Synchronize. 0 for an unknown handle, after shutdown has begun (from
  // a worker) or when the handler throws.
  int64_t SendMessage(HWND window, uint32_t msg, int64_t wparam = 0, int64_t lparam = 0,
                      std::unique_ptr<MessagePayload> payload = nullptr);
  // Queues a closure to run on the GUI thread, in order with posted messages.
  // Any thread; it runs even after shutdown has begun, while the loop lives.
  void PostThreadTask(std::function<void()> task);

  // Runs call on the GUI thread and waits for it. On the GUI thread it runs
  // inline. True when the call ran to its end; false when shutdown had begun
  // (the call did not run) or the call threw (reported to the exception
  // handler).
  bool Synchronize(const std::function<void()>& call);
  // Queues call to run on the GUI thread as a synchronised call does (in
  // order with everything queued, also while the GUI thread joins a worker)
  // without waiting for it. Once shutdown has begun it is refused, and a call
  // still queued is dropped without running; either way the closure is
  // destroyed. On the GUI thread it runs inline. False when it was refused
  // (or, inline, threw).
  bool QueueSynchronized(std::function<void()> call);

  // --- Running -------------------------------------------------------------
  // Runs everything queued (messages, tasks, synchronised calls, including
  // what they queue in turn), then each timer due now once. Never waits.
  // Returns the number of items and ticks run.
  size_t ProcessMessages();
  // The main loop: serves until Quit; returns the exit code given to Quit.
  // Runs the idle handlers each time the queue empties, then waits for work
  // or the next due timer (with ServeSynchronizeUntil, the only real waits).
  int Run();
  // A nested (modal) loop: serves like Run until done() is true (checked
  // before every message, task or call) or Quit was called. True when done.
  bool RunUntil(const std::function<bool()>& done);
  // Makes Run and RunUntil return. Any thread; stays in force.
  void Quit(int exit_code = 0);
  bool QuitRequested() const;
  // Wakes a waiting loop (after changing state that done() of RunUntil or
  // ServeSynchronizeUntil looks at from another thread). Any thread.
  void Wake();

  // Serves synchronised calls only (no messages, no timers) until done() is
  // true; done() is checked after each call, on Wake, and at least every
  // millisecond. Use while the GUI thread waits for a worker.
  void ServeSynchronizeUntil(const std::function<bool()>& done);
  // Joins the worker while serving its synchronised calls.
  void JoinThread(Thread& thread);

  // Idle handlers run (in the order added) each time a loop runs out of work
  // after doing some: a message, task or synchronised call served, a timer
  // tick, input noted by the display, or Wake. A wait that ends without any
  // of these runs none, so an idle program stays idle.
  int AddIdleHandler(std::function<void()> handler);
  void RemoveIdleHandler(int id);
  // How many times the loop has seen something that may change the program's
  // data: a message, task or synchronised call served, a tick of a timer
  // that is not quiet, input noted or Wake. Quiet ticks (QuietTimer.h) do not
  // count; what they post does when it is served. Work that runs only on a
  // change compares this count with the one it last saw. Any thread.
  uint64_t WorkCount() const;
  // Called while a message, task, synchronised call or tick of a timer that
  // is not quiet is served, to say that it only brought shown data up to
  // date (a quote push, a paint, a chart's timed reload): rules that read the
  // program's other state (menu and button states) need not run again for
  // it. GUI thread only; counted once per item or tick served, nothing
  // outside one.
  void NoteViewOnlyWork();
  // How many of the items WorkCount counted were noted view-only: work that
  // runs on a change of anything but shown data compares WorkCount() minus
  // this with the difference it last saw. GUI thread only.
  uint64_t ViewOnlyWorkCount() const;
  // The display backend calls this for each input event it delivers (mouse,
  // keys, focus, window changes): the next empty queue runs the idle
  // handlers. Any thread.
  void NoteInput();
  // Sees every window message before its window does (the application's
  // OnMessage); returning true keeps it from the window. GUI thread only.
  void SetMessageFilter(std::function<bool(Message&)> filter);
  // A display backend's wait: wait(max_wait_ms) stands in for the GUI
  // thread's wait for work in Run and RunUntil (-1: no timer is due; 0: do
  // not block) and may return early; wake() is called, from any thread,
  // whenever work arrives or Quit or Wake is called. Empty functions give
  // the loop's own wait back. Set on the GUI thread before workers start.
  void SetWaitHooks(std::function<void(int64_t max_wait_ms)> wait, std::function<void()> wake);
  // Receives the text of an exception that escaped a handler, task, timer
  // tick or synchronised call; the loop goes on. Default: standard error.
  void SetExceptionHandler(std::function<void(const std::string&)> handler);

  // --- Shutdown ------------------------------------------------------------
  // From now on workers' Synchronize and SendMessage fail fast, and the ones
  // waiting are released. Any thread; cannot be undone.
  void BeginShutdown();
  bool ShuttingDown() const;

  // --- Headless driver (tests, demos) ---------------------------------------
  // ProcessMessages, then the idle handlers once, then ProcessMessages again.
  size_t PumpUntilIdle();
  // Advances the installed FakeClock by ms, stopping at each due timer in time
  // order: the clock is set to the due time, the due timers tick, and the loop
  // pumps until idle before the clock moves on. False (and nothing happens)
  // when the installed clock is not a FakeClock or ms is negative.
  bool AdvanceClock(int64_t ms);
  // Steady time (ms) of the earliest tick to come, -1 when no timer runs.
  int64_t NextTimerDueMs() const;
  // Queued messages, tasks and synchronised calls. Any thread.
  size_t PendingCount() const;

 private:
  friend class TTimer;
  struct Impl;

  size_t Drain(bool syncs_only);
  bool RunOne(bool syncs_only);
  size_t FireDueTimers(int64_t now);
  void FireTimer(TTimer* timer, int64_t now);
  void RunIdleHandlers();
  void WaitForWork(bool syncs_only, int64_t max_wait_ms);
  void ReportException(const char* where);
  void StartTimer(TTimer* timer);
  void StopTimer(TTimer* timer);

  std::unique_ptr<Impl> impl_;
};

// A timer that ticks on the GUI thread from the installed clock's steady time.
// GUI thread only. Made with interval 1000 and enabled, so it starts when it
// gets its OnTimer handler. It runs while it is enabled, its interval is above 0 and it
// has an OnTimer handler; the first tick comes one interval after it starts.
// Enabling a running timer does not restart it; changing the interval, or
// disabling and enabling, does. Ticks never come in a burst: ticks missed
// while the GUI thread was busy become one, and a tick that falls due while
// the timer's own handler runs (say in a nested loop) is skipped. The handler
// may change, stop or delete its own timer.
class TTimer {
 public:
  // Ticks on loop, or on the current loop when nullptr (without any loop it
  // never ticks).
  explicit TTimer(MessageLoop* loop = nullptr);
  ~TTimer();
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  int64_t Interval() const { return interval_ms_; }
  void SetInterval(int64_t ms);  // ms <= 0 stops ticking
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  void SetOnTimer(std::function<void()> on_timer);
  bool Running() const { return active_; }

 private:
  friend class MessageLoop;
  void Update(bool restart);

  MessageLoop* loop_;
  std::function<void()> on_timer_;
  int64_t interval_ms_ = 1000;
  bool enabled_ = true;
  bool active_ = false;    // registered with the loop
  bool firing_ = false;    // inside OnTimer
  bool* alive_ = nullptr;  // cleared by the destructor while firing
  int64_t due_ms_ = 0;
  uint64_t order_ = 0;     // start order, breaks ties between equal due times
};

// For idle work that reads the program's state but not its shown data (menu
// and button states): whether the loop served anything but view-only work
// (MessageLoop::NoteViewOnlyWork) since the last time this said so. True at
// the first look and without a loop. GUI thread.
class OtherWorkWatch {
 public:
  bool Changed(const MessageLoop* loop);
  // The next look says true.
  void Reset() { seen_ = false; }

 private:
  bool seen_ = false;
  uint64_t work_ = 0;
};

// The current loop's operations (see MessageLoop). Without a current loop
// posts fail (freeing the payload), sends return 0, Synchronize returns false
// and ProcessMessages does nothing.
bool PostMessage(HWND window, uint32_t msg, int64_t wparam = 0, int64_t lparam = 0,
                 std::unique_ptr<MessagePayload> payload = nullptr);
int64_t SendMessage(HWND window, uint32_t msg, int64_t wparam = 0, int64_t lparam = 0,
                    std::unique_ptr<MessagePayload> payload = nullptr);
bool PostThreadTask(std::function<void()> task);
bool Synchronize(const std::function<void()>& call);
bool IsWindow(HWND window);
size_t ProcessMessages();

}  // namespace qa
