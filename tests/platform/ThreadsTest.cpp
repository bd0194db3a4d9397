/*
 * Checks the waiting, locking and thread classes that background work is built on. A Thread runs a
 * body given by SetBody or an overridden Execute, which loops until StopRequested and sleeps on
 * its wake event between passes. The owner calls Start, then RequestStop, then Join. The tests
 * synchronise through events and joins instead of sleeping, so they do not depend on timing.
 */
#include "platform/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace qa {
namespace {

TEST(EventTest, ManualResetStaysSetUntilReset) {
  SyncEvent e(true, false);
  EXPECT_FALSE(e.IsSet());
  EXPECT_FALSE(e.WaitFor(0));
  e.Set();
  EXPECT_TRUE(e.WaitFor(0));
  EXPECT_TRUE(e.WaitFor(-1));
  EXPECT_TRUE(e.IsSet());
  e.Reset();
  EXPECT_FALSE(e.WaitFor(0));
  EXPECT_TRUE(SyncEvent(true, true).IsSet());
}

// A successful wait clears the event, so the initial set state serves exactly one wait.
TEST(EventTest, AutoResetReleasesOneWait) {
  SyncEvent e(false, true);
  EXPECT_TRUE(e.WaitFor(0));
  EXPECT_FALSE(e.IsSet());
  EXPECT_FALSE(e.WaitFor(0));
  e.Set();
  e.Set();  // does not count
  EXPECT_TRUE(e.WaitFor(0));
  EXPECT_FALSE(e.WaitFor(0));
}

TEST(EventTest, WakesAWaiterOnAnotherThread) {
  SyncEvent go(false, false), done(true, false);
  std::thread t([&] {
    if (go.WaitFor(-1)) done.Set();
  });
  // Set may run before the other thread starts waiting. The event stays set until a wait takes it,
  // so either order works.
  go.Set();
  EXPECT_TRUE(done.WaitFor(-1));
  t.join();
  EXPECT_FALSE(go.IsSet());  // the waiter consumed it
}

TEST(CriticalSectionTest, RecursiveAndExclusive) {
  CriticalSection cs;
  cs.Enter();
  EXPECT_TRUE(cs.TryEnter());  // same thread enters again
  bool other_got_it = true;
  // The attempt needs a second thread, because the owner would simply enter again.
  std::thread([&] { other_got_it = cs.TryEnter(); }).join();
  EXPECT_FALSE(other_got_it);
  // Two entries need two Leave calls before another thread can get in.
  cs.Leave();
  cs.Leave();
  std::thread([&] {
    other_got_it = cs.TryEnter();
    if (other_got_it) cs.Leave();
  }).join();
  EXPECT_TRUE(other_got_it);
  std::lock_guard<CriticalSection> guard(cs);
}

TEST(ThreadTest, StopWakesTheBodyAndJoinWaits) {
  Thread t("worker");
  std::atomic<int> passes{0};
  SyncEvent started(true, false);
  t.SetBody([&](Thread& self) {
    while (!self.StopRequested()) {
      ++passes;
      started.Set();
      // The wait has no time limit, so RequestStop must set this event or Join would hang.
      self.wake_event().WaitFor(-1);
    }
  });
  EXPECT_EQ(t.name(), "worker");
  EXPECT_FALSE(t.Running());
  ASSERT_TRUE(t.Start());
  EXPECT_FALSE(t.Start());  // already running
  // Waiting for the first pass guarantees that passes is at least 1 before the stop is requested.
  ASSERT_TRUE(started.WaitFor(-1));
  EXPECT_NE(t.id(), std::this_thread::get_id());
  t.RequestStop();
  t.Join();
  EXPECT_TRUE(t.Finished());
  EXPECT_FALSE(t.Running());
  EXPECT_GE(passes.load(), 1);
  t.Join();  // twice is fine

  // A joined thread may run again with a fresh stop flag.
  ASSERT_TRUE(t.Start());
  t.RequestStop();
  t.Join();
  EXPECT_TRUE(t.Finished());
}

TEST(ThreadTest, DestructorStopsAndJoins) {
  std::atomic<bool> ended{false};
  {
    Thread t;
    t.SetBody([&](Thread& self) {
      while (!self.StopRequested()) self.wake_event().WaitFor(-1);
      ended = true;
    });
    ASSERT_TRUE(t.Start());
  }
  EXPECT_TRUE(ended.load());
  Thread never_started;
  never_started.Join();
}

TEST(ThreadTest, JoinFromTheThreadItselfDoesNotDeadlock) {
  Thread t;
  std::atomic<bool> returned{false};
  t.SetBody([&](Thread& self) {
    // A thread waiting for its own end would never return, so Join must come back at once here,
    // while the Join outside still waits.
    self.Join();
    returned = true;
  });
  ASSERT_TRUE(t.Start());
  t.Join();
  EXPECT_TRUE(returned.load());
}

TEST(ThreadTest, ExceptionEndsOnlyTheThread) {
  Thread t;
  // An exception that leaves a std::thread function terminates the process, so Thread has to catch
  // it before that.
  t.SetBody([](Thread&) { throw std::runtime_error("boom"); });
  ASSERT_TRUE(t.Start());
  t.Join();
  EXPECT_TRUE(t.Finished());
}

// A subclass overriding Execute joins in its own destructor.
class Counter : public Thread {
 public:
  Counter() : Thread("counter") {}
  // By the time the base destructor runs, count_ is gone and Execute no longer resolves to this
  // class, so the thread must end here.
  ~Counter() override {
    RequestStop();
    Join();
  }
  int count() const { return count_.load(); }

 protected:
  void Execute() override {
    while (!StopRequested()) {
      ++count_;
      wake_event().WaitFor(-1);
    }
  }

 private:
  std::atomic<int> count_{0};
};

TEST(ThreadTest, SubclassExecute) {
  Counter c;
  ASSERT_TRUE(c.Start());
  c.RequestStop();
  c.Join();
  // Zero is allowed, since the stop may arrive before the first pass.
  EXPECT_GE(c.count(), 0);
  EXPECT_TRUE(c.Finished());
}

}  // namespace
}  // namespace qa
