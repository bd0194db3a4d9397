// The display backend's wait hooks: the loop hands its waits to the backend
// with the time to the next timer, and every arrival of work wakes it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/Loop.h"
#include "platform/QuietTimer.h"

namespace qa {
namespace {

TEST(LoopWaitHooksTest, WaitsGoToTheBackendAndWorkWakesIt) {
  FakeClock clock;
  ScopedClock scoped(clock);
  MessageLoop loop;
  std::vector<int64_t> waits;
  std::atomic<int> wakes{0};
  int ticks = 0;
  TTimer timer(&loop);
  timer.SetInterval(250);
  timer.SetOnTimer([&] {
    ++ticks;
    timer.SetEnabled(false);
    // A worker's post wakes the backend; the task then quits the loop.
    std::thread([&] { loop.PostThreadTask([&] { loop.Quit(7); }); }).join();
  });
  loop.SetWaitHooks(
      [&](int64_t max_wait_ms) {
        waits.push_back(max_wait_ms);
        ASSERT_LT(waits.size(), 10u);
        if (max_wait_ms > 0) clock.Advance(max_wait_ms);  // the backend's time-out
      },
      [&] { ++wakes; });
  EXPECT_EQ(loop.Run(), 7);
  EXPECT_EQ(ticks, 1);
  ASSERT_FALSE(waits.empty());
  EXPECT_EQ(waits.front(), 250);  // timed out at the timer
  EXPECT_GE(wakes.load(), 2);     // the worker's post and Quit
  // Without hooks the loop waits on its own again.
  loop.SetWaitHooks(nullptr, nullptr);
  loop.PostThreadTask([&] { ticks = 10; });
  loop.ProcessMessages();
  EXPECT_EQ(ticks, 10);
}

// A backend's wait may end with nothing for us (a display event of its own,
// a frame clock): no idle pass runs then. Work, a timer tick, noted input
// and Wake each run one pass when the queue next empties.
TEST(LoopWaitHooksTest, IdleHandlersRunOnlyAfterSomethingHappened) {
  FakeClock clock;
  ScopedClock scoped(clock);
  MessageLoop loop;
  int passes = 0;
  loop.AddIdleHandler([&] { ++passes; });
  std::vector<int> passes_at_wait;  // passes seen by each wait
  TTimer timer(&loop);
  timer.SetInterval(1000);
  timer.SetOnTimer([&] { timer.SetEnabled(false); });
  // Each wait stands for one thing the backend saw.
  enum Step { kNothing, kPost, kNothing2, kTimer, kNothing3, kInput, kNothing4, kWake, kNothing5, kQuit };
  int step = 0;
  loop.SetWaitHooks(
      [&](int64_t) {
        passes_at_wait.push_back(passes);
        switch (step++) {
          case kPost: loop.PostThreadTask([] {}); break;
          case kTimer: clock.Advance(1000); break;
          case kInput: loop.NoteInput(); break;
          case kWake: loop.Wake(); break;
          case kQuit: loop.Quit(0); break;
          default: break;  // woke for nothing of ours
        }
      },
      [] {});
  loop.Run();
  // The first pass runs at start; then one after each event, none after
  // the empty wake-ups.
  EXPECT_EQ(passes_at_wait, (std::vector<int>{1, 1, 2, 2, 3, 3, 4, 4, 5, 5}));
}

// A quiet timer (one that only looks whether something needs doing) ticks
// without an idle pass after it; what its handler posts still brings one.
TEST(LoopWaitHooksTest, AQuietTimersTicksAloneRunNoIdlePass) {
  FakeClock clock;
  ScopedClock scoped(clock);
  MessageLoop loop;
  int passes = 0;
  loop.AddIdleHandler([&] { ++passes; });
  int ticks = 0;
  TTimer timer(&loop);
  timer.SetInterval(100);
  SetTimerQuiet(timer, true);
  timer.SetOnTimer([&] {
    if (++ticks == 3) loop.PostThreadTask([] {});
  });
  std::vector<int> passes_at_wait;  // passes seen by each wait
  loop.SetWaitHooks(
      [&](int64_t max_wait_ms) {
        passes_at_wait.push_back(passes);
        if (passes_at_wait.size() == 5) {
          loop.Quit(0);
          return;
        }
        clock.Advance(max_wait_ms);  // to the next tick
      },
      [] {});
  loop.Run();
  // The pass at start; none after ticks 1 and 2; one after tick 3's post;
  // none after tick 4.
  EXPECT_EQ(passes_at_wait, (std::vector<int>{1, 1, 1, 2, 2}));
  EXPECT_EQ(ticks, 4);
}

}  // namespace
}  // namespace qa
