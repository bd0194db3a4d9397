// The save thread: folds downloaded whole-market history (the per-date files
// listed in History/DownDate.txt) into the per-stock files in the background,
// so that the GUI thread never waits for that merge.
//
// One instance runs for the whole program. The main window makes it, hands
// it the program-wide stop event and its own window, starts it, and signals
// it whenever there may be pending downloads (at start-up when the list
// exists, and when a download ends). Each signal runs one pass: the merge of
// pending downloads with the global data lock, then a pause of 500 ms on the
// program clock. Signals that arrive during a pass make exactly one more pass;
// signals before the thread started are not lost.
//
// Ending: the stop event (checked while idle, at least every StopPollMs) or
// Stop() ends the thread at its next wait; a pass in progress finishes first.
// The destructor stops and joins it.
//
// Threads: SetSignal, IsSignalled, Busy, WorkPending and Stop from any thread (the GUI
// thread); the setters marked "before Start" only before the thread starts.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "platform/Loop.h"
#include "platform/Threads.h"

namespace qa {

class TSaveStockData final : public Thread {
 public:
  TSaveStockData();
  ~TSaveStockData() override;

  // The program-wide stop event; not owned, kept alive by the owner while it
  // is set here. Setting it wakes an idle thread at once. Before Start.
  void SetStopEvent(SyncEvent* event);
  // The owner's window (kept for the owner; the thread does not use it).
  void SetOwnerWindow(HWND window) { owner_.store(window, std::memory_order_release); }
  HWND OwnerWindow() const { return owner_.load(std::memory_order_acquire); }

  // Sets (on) or clears the thread's own signal.
  void SetSignal(bool on);
  // Whether the own signal is set: a pass is due or about to start.
  bool IsSignalled() const;
  // True while a pass runs.
  bool Busy() const { return busy_.load(std::memory_order_acquire); }
  // A pass is due or runs, read in one step: after SetSignal(true) this stays
  // true until that signal's pass has ended (Busy() || IsSignalled() read
  // apart could miss the moment the thread takes the signal).
  bool WorkPending() const;
  // Ends the thread at its next wait, without waiting for the stop event.
  void Stop();

  // The work of one pass; the default merges the pending downloads
  // (MergeDownloadedHistory with the global data lock). Before Start.
  void SetPassBody(std::function<void()> body) { pass_ = std::move(body); }
  // How often an idle thread looks at the stop event besides being woken by
  // it (default 0: only when woken). Before Start.
  void SetStopPollMs(int ms) { stop_poll_ms_ = ms; }

 protected:
  void Execute() override;

 private:
  // Waits until a pass is due (true) or the thread must end (false).
  bool WaitForWork();

  mutable std::mutex mu_;
  std::condition_variable cv_;
  bool signalled_ = false;
  std::atomic<bool> busy_{false};
  std::atomic<SyncEvent*> stop_event_{nullptr};
  std::atomic<HWND> owner_{0};
  std::function<void()> pass_;
  int stop_poll_ms_ = 0;
  int stop_hook_ = 0;  // on stop_event_
};

}  // namespace qa
