// Worker threads and the work-item queue.
//
// TThreadEx is a thread that sleeps on its wake event and runs one pass of
// work (DoWork) each time it is woken. TThreadEx_XM adds a first-in,
// first-out queue of work items (TThreadItem) and runs them one at a time.
// TThreadManager_XM owns a fixed set of queue threads, hands them out by
// index and stops them all at shutdown. The program's manager (made on first
// use by the data manager) has one thread, so queued work runs in arrival
// order on one worker thread.
//
// Ownership: the manager owns its threads and joins them; no thread frees
// itself. A queued item whose FreeAfterRun() answers true belongs to the
// queue from a successful AddItem on: it is deleted after it ran, or unrun
// when the thread is destroyed. Other items stay their maker's, who keeps
// them alive until they ran or the thread is gone. A refused item stays the
// caller's.
//
// Stopping: a stop request ends the thread after the item that is running;
// the items still queued are not run (the stop flag is checked between
// items). StopAll waits for each thread up to a limit (2000 polls of 50 ms by
// default) and goes on without it; the destructor then joins it.
//
// Threads: AddItem, ContainsItem, QueueCount, Wake and Stop from any thread;
// the manager's operations from the thread that owns it (the GUI thread).
// Items run on the worker thread: they must not touch windows or stocks and
// hand their results back to the GUI thread themselves.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Conventions.h"
#include "platform/Threads.h"

namespace qa {

// Base of work items.
class TThreadItem {
 public:
  virtual ~TThreadItem() = default;
  // True: the queue deletes the item after running it (or unrun at the
  // thread's end). Asked once, before the item runs.
  virtual bool FreeAfterRun() const { return false; }
  // Whether this queued item stands for the same work as `other`.
  virtual bool IsEqual(const TThreadItem& other) const {
    (void)other;
    return false;
  }
  // The work. Errors it raises are swallowed.
  virtual void Run() = 0;
};

class TThreadEx : public Thread {
 public:
  using Callback = std::function<void(TThreadEx& sender)>;

  // Made suspended: Start() begins the run loop. (A thread never starts from
  // its constructor, where its subclass is not made yet.)
  TThreadEx();
  // Stops and joins the thread, then fires on-destroy.
  ~TThreadEx() override;

  // Sets the wake event when signal is true, resets it when false.
  void Wake(bool signal);
  // Asks the run loop to end and wakes it.
  void Stop();
  // Market time at which the default DoWork last ran (0: never).
  TDateTime LastWork() const { return last_work_.load(std::memory_order_acquire); }

  // Fired on the worker thread when the run loop ends.
  void SetOnDone(Callback cb) { on_done_ = std::move(cb); }
  // Fired by the destructor.
  void SetOnDestroy(Callback cb) { on_destroy_ = std::move(cb); }

 protected:
  // Subclasses that own state used by DoWork call this first in their
  // destructor, so the loop ends before their members die.
  void StopAndJoin();
  // The run loop: waits for the wake event; resets it; ends when asked to
  // stop; else runs DoWork. A wake-up during a pass makes one more pass.
  void Execute() override;
  // One pass of work; the default records the time in LastWork().
  virtual void DoWork();

 private:
  SyncEvent wake_{/*manual_reset=*/true, /*initially_set=*/false};
  std::atomic<TDateTime> last_work_{0};
  Callback on_done_;
  Callback on_destroy_;
};

class TThreadEx_XM : public TThreadEx {
 public:
  TThreadEx_XM() = default;
  // Stops and joins; then deletes the queued items that belong to the queue.
  ~TThreadEx_XM() override;

  // False for no item. With unique, false when the queue holds an equal item
  // (a queued item's IsEqual with the new one; the first match decides) and
  // nothing is added. Otherwise appends the item, wakes the thread, true.
  bool AddItem(TThreadItem* item, bool unique);
  bool ContainsItem(const TThreadItem& item) const;
  int QueueCount() const;
  // True while a pass runs the queue.
  bool Busy() const { return busy_.load(std::memory_order_acquire); }

 protected:
  // Takes the items from the head one by one and runs each outside the lock,
  // until the queue is empty or a stop is requested.
  void DoWork() override;

 private:
  static void Release(TThreadItem* item, bool owned);

  mutable std::mutex mu_;
  std::deque<TThreadItem*> queue_;
  std::atomic<bool> busy_{false};
};

class TThreadManager_XM {
 public:
  TThreadManager_XM() = default;
  // StopAll, then joins every thread (also one that outlived StopAll's limit).
  ~TThreadManager_XM();
  TThreadManager_XM(const TThreadManager_XM&) = delete;
  TThreadManager_XM& operator=(const TThreadManager_XM&) = delete;

  // n running queue threads (nothing for n <= 0), each with a finished flag.
  void CreateThreads(int n);
  // The thread of the slot; nullptr when its thread has ended. An invalid
  // index answers the first slot; no slots answer nullptr.
  TThreadEx_XM* GetThread(int index) const;
  int ThreadCount() const;
  // Stops every thread, then waits for each in turn: polls its finished flag,
  // waiting up to poll_ms for it between polls, at most `polls` times; goes on
  // with the next thread either way. Ended threads are joined.
  void StopAll();
  // Marks the thread's slot finished; a thread not in the manager changes
  // nothing. Called by each thread when its run loop ends.
  void ThreadEnded(const TThreadEx& thread);
  // The wait limit of StopAll (default 2000 polls of 50 ms).
  void SetStopWait(int polls, int poll_ms);

 private:
  struct Slot {
    std::unique_ptr<TThreadEx_XM> thread;
    std::atomic<bool> finished{false};
    SyncEvent ended{/*manual_reset=*/true, /*initially_set=*/false};
  };
  Slot* FindSlot(const TThreadEx& thread) const;

  mutable std::mutex mu_;  // guards the slot list (not the slots' contents)
  std::vector<std::unique_ptr<Slot>> slots_;
  int stop_polls_ = 2000;
  int stop_poll_ms_ = 50;
};

// The program's manager: made on first use with one queue thread, stopped
// and joined when the process ends. Items queued on it must never wait for
// the GUI thread (they hand results back by posting).
TThreadManager_XM& GetThreadManager();

}  // namespace qa
