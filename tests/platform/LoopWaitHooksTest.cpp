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

// Work wakes the backend once the loop's lock is let go: the wake may ask
// the loop anything (a GUI thread woken at once takes the lock next).
// Hooks replaced while a wake still runs wait for it to end.
TEST(LoopWaitHooksTest, WakesRunOutsideTheLoopsLockAndAreWaitedForWhenReplaced) {
  MessageLoop loop;
  std::atomic<bool> in_wake{false}, release{false};
  std::atomic<int> wakes_done{0};
  loop.SetWaitHooks([](int64_t) {},
                    [&] {
                      EXPECT_FALSE(loop.IsWindow(1));  // takes the loop's lock
                      in_wake = true;
                      while (!release) std::this_thread::yield();
                      ++wakes_done;
                    });
  std::thread worker([&] { loop.PostThreadTask([] {}); });
  while (!in_wake) std::this_thread::yield();
  std::thread releaser([&] { release = true; });
  loop.SetWaitHooks(nullptr, nullptr);
  EXPECT_EQ(wakes_done.load(), 1);
  releaser.join();
  worker.join();
  loop.ProcessMessages();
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

// The quiet timers of an idle program (a 300 ms pointer look, a 500 ms flash
// step) wake the loop together on the 500 ms grid instead of at each of
// their own times; a timer that is not quiet keeps its time.
TEST(LoopWaitHooksTest, QuietTimersShareTheirWakeUps) {
  struct Case {
    int64_t due, now, wake;
  } cases[] = {{300, 0, 500}, {500, 0, 500}, {501, 400, 1000}, {200, 200, 200}, {100, 300, 100}};
  for (const Case& c : cases) EXPECT_EQ(QuietWakeMs(c.due, c.now), c.wake) << c.due << " at " << c.now;

  FakeClock clock;
  ScopedClock scoped(clock);
  const int64_t start = clock.SteadyMs() / kQuietSlackMs * kQuietSlackMs + kQuietSlackMs;
  clock.Advance(start - clock.SteadyMs());
  MessageLoop loop;
  std::vector<int64_t> pointer, flash, loud, wakes;
  TTimer look(&loop), step(&loop), request(&loop);
  look.SetInterval(300);
  step.SetInterval(500);
  request.SetInterval(700);
  SetTimerQuiet(look, true);
  SetTimerQuiet(step, true);
  look.SetOnTimer([&] { pointer.push_back(clock.SteadyMs() - start); });
  step.SetOnTimer([&] { flash.push_back(clock.SteadyMs() - start); });
  request.SetOnTimer([&] { loud.push_back(clock.SteadyMs() - start); });
  loop.SetWaitHooks(
      [&](int64_t max_wait_ms) {
        if (clock.SteadyMs() - start >= 2000) {
          loop.Quit(0);
          return;
        }
        clock.Advance(max_wait_ms);
        wakes.push_back(clock.SteadyMs() - start);
      },
      [] {});
  loop.Run();
  EXPECT_EQ(loud, (std::vector<int64_t>{700, 1400}));
  EXPECT_EQ(wakes, (std::vector<int64_t>{500, 700, 1000, 1400, 1500, 2000}));
  EXPECT_EQ(flash, (std::vector<int64_t>{500, 1000, 1500, 2000}));
  // The look keeps its rhythm where it can and never comes early.
  EXPECT_EQ(pointer, (std::vector<int64_t>{500, 700, 1000, 1400, 1500, 2000}));
}

}  // namespace
}  // namespace qa
