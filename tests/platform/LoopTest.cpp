#include "platform/Loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/Pause.h"
#include "platform/QuietTimer.h"
#include "platform/Threads.h"

namespace qa {
namespace {

// Yields until done() holds or five seconds of real time pass (never reached
// when all is well); returns done(). For a state another thread reaches on
// its own, such as a worker blocked in a call.
bool YieldUntil(const std::function<bool()>& done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= limit) return done();
    std::this_thread::yield();
  }
  return true;
}

// Counts its own destruction, so tests see when a payload is freed.
struct CountedPayload final : MessagePayload {
  explicit CountedPayload(std::atomic<int>* freed) : freed_(freed) {}
  ~CountedPayload() override { freed_->fetch_add(1); }
  std::atomic<int>* freed_;
};

class LoopTest : public ::testing::Test {
 protected:
  FakeClock clock_{0, 1000};
  ScopedClock scoped_{clock_};
  MessageLoop loop_;
};

// --- Windows and messages ----------------------------------------------------

TEST_F(LoopTest, PostedMessagesArriveInOrderOnPumpAndFreeTheirPayloads) {
  std::atomic<int> freed{0};
  std::unique_ptr<MessagePayload> kept;
  std::vector<std::string> seen;
  HWND w = loop_.RegisterWindow([&](Message& m) -> int64_t {
    std::string s = std::to_string(m.msg) + ":" + std::to_string(m.wparam) + ":" +
                    std::to_string(m.lparam);
    if (auto* t = PayloadAs<TextPayload>(m)) s += ":" + t->text;
    if (m.msg == 3) kept = std::move(m.payload);  // a handler may keep the payload
    seen.push_back(s);
    return 0;
  });
  ASSERT_NE(w, 0);
  EXPECT_TRUE(loop_.IsWindow(w));

  EXPECT_TRUE(loop_.PostMessage(w, 1, 10, -20, std::make_unique<TextPayload>("文本")));
  EXPECT_TRUE(loop_.PostMessage(w, 2, 0, 0, std::make_unique<CountedPayload>(&freed)));
  EXPECT_TRUE(loop_.PostMessage(w, 3, 0, 0, std::make_unique<CountedPayload>(&freed)));
  EXPECT_TRUE(seen.empty());  // nothing runs before the loop does
  EXPECT_EQ(loop_.PendingCount(), 3u);

  EXPECT_EQ(loop_.PumpUntilIdle(), 3u);
  EXPECT_EQ(seen, (std::vector<std::string>{"1:10:-20:文本", "2:0:0", "3:0:0"}));
  EXPECT_EQ(freed.load(), 1);  // message 2's payload; message 3's was taken
  kept.reset();
  EXPECT_EQ(freed.load(), 2);
}

TEST_F(LoopTest, PostingToAClosedOrUnknownHandleFreesThePayload) {
  HWND closed = loop_.RegisterWindow([](Message&) -> int64_t { return 0; });
  ASSERT_TRUE(loop_.CloseWindow(closed));
  EXPECT_FALSE(loop_.CloseWindow(closed));
  EXPECT_FALSE(loop_.IsWindow(closed));

  for (HWND h : {HWND{0}, closed, HWND{12345}, HWND{-1}}) {
    SCOPED_TRACE(h);
    std::atomic<int> freed{0};
    EXPECT_FALSE(loop_.PostMessage(h, 7, 0, 0, std::make_unique<CountedPayload>(&freed)));
    EXPECT_EQ(freed.load(), 1);
    EXPECT_EQ(loop_.SendMessage(h, 7, 0, 0, std::make_unique<CountedPayload>(&freed)), 0);
    EXPECT_EQ(freed.load(), 2);
  }
  EXPECT_EQ(loop_.PendingCount(), 0u);
  // Handles are not reused.
  EXPECT_NE(loop_.RegisterWindow([](Message&) -> int64_t { return 0; }), closed);
}

TEST_F(LoopTest, ClosingAWindowDropsAndFreesItsQueuedMessagesOnly) {
  std::atomic<int> freed{0};
  std::vector<HWND> delivered;
  auto handler = [&](Message& m) -> int64_t {
    delivered.push_back(m.window);
    return 0;
  };
  HWND a = loop_.RegisterWindow(handler);
  HWND b = loop_.RegisterWindow(handler);
  ASSERT_TRUE(loop_.PostMessage(a, 1, 0, 0, std::make_unique<CountedPayload>(&freed)));
  ASSERT_TRUE(loop_.PostMessage(b, 1, 0, 0, std::make_unique<CountedPayload>(&freed)));
  ASSERT_TRUE(loop_.PostMessage(a, 2, 0, 0, std::make_unique<CountedPayload>(&freed)));
  loop_.PostThreadTask([&] { delivered.push_back(0); });

  ASSERT_TRUE(loop_.CloseWindow(a));
  EXPECT_EQ(freed.load(), 2);
  loop_.PumpUntilIdle();
  EXPECT_EQ(delivered, (std::vector<HWND>{b, 0}));
  EXPECT_EQ(freed.load(), 3);
}

TEST_F(LoopTest, AHandlerMayCloseItsOwnWindow) {
  std::atomic<int> freed{0};
  auto name = std::make_shared<std::string>("a long text that lives in the handler's closure");
  std::vector<std::string> seen;
  HWND w = 0;
  w = loop_.RegisterWindow([&, name](Message&) -> int64_t {
    loop_.CloseWindow(w);
    seen.push_back(*name);  // the closure must still be alive here
    return 0;
  });
  name.reset();
  ASSERT_TRUE(loop_.PostMessage(w, 1));
  ASSERT_TRUE(loop_.PostMessage(w, 2, 0, 0, std::make_unique<CountedPayload>(&freed)));
  loop_.PumpUntilIdle();
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(freed.load(), 1);
  EXPECT_FALSE(loop_.IsWindow(w));
}

TEST_F(LoopTest, SendMessageOnTheGuiThreadCallsDirectly) {
  HWND w = loop_.RegisterWindow([](Message& m) -> int64_t { return m.wparam * 2 + m.lparam; });
  EXPECT_EQ(loop_.SendMessage(w, 1, 20, 2), 42);
  EXPECT_EQ(loop_.PendingCount(), 0u);
}

TEST_F(LoopTest, PostsFromManyThreadsKeepEachThreadsOrderAndFreeEveryPayload) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 500;
  std::atomic<int> freed{0};
  std::atomic<int> refused{0};
  std::vector<int> last(kThreads, -1);
  int delivered = 0;
  bool in_order = true;
  HWND w = loop_.RegisterWindow([&](Message& m) -> int64_t {
    in_order = in_order && m.lparam > last[m.wparam];
    last[m.wparam] = static_cast<int>(m.lparam);
    ++delivered;
    return 0;
  });
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        if (!loop_.PostMessage(w, 1, t, i, std::make_unique<CountedPayload>(&freed))) {
          refused.fetch_add(1);
        }
      }
    });
  }
  // Close the window while the workers still post: later posts are refused.
  loop_.RunUntil([&] { return delivered >= kPerThread; });
  loop_.CloseWindow(w);
  for (auto& t : workers) t.join();
  loop_.PumpUntilIdle();
  EXPECT_TRUE(in_order);
  EXPECT_GE(delivered, kPerThread);
  EXPECT_EQ(freed.load(), kThreads * kPerThread);  // every payload freed exactly once
  EXPECT_LE(delivered + refused.load(), kThreads * kPerThread);
}

TEST_F(LoopTest, FreeFunctionsUseTheCurrentLoop) {
  EXPECT_EQ(MessageLoop::Current(), &loop_);
  {
    MessageLoop second;  // another loop does not replace the current one
    EXPECT_EQ(MessageLoop::Current(), &loop_);
  }
  int got = 0;
  HWND w = loop_.RegisterWindow([&](Message& m) -> int64_t { return got += static_cast<int>(m.wparam); });
  EXPECT_TRUE(IsWindow(w));
  EXPECT_TRUE(PostMessage(w, 1, 5));
  EXPECT_TRUE(PostThreadTask([&] { got += 100; }));
  EXPECT_EQ(ProcessMessages(), 2u);
  EXPECT_EQ(SendMessage(w, 1, 1), 106);
  bool ran = false;
  EXPECT_TRUE(Synchronize([&] { ran = true; }));
  EXPECT_TRUE(ran);
}

// --- Synchronize -------------------------------------------------------------

TEST_F(LoopTest, AWorkersSynchronizeRunsOnTheGuiThreadInOrderWithItsPosts) {
  const auto gui = std::this_thread::get_id();
  std::vector<std::string> order;
  std::thread::id ran_on;
  std::atomic<bool> finished{false};
  bool sync_result = false;
  int64_t send_result = 0;
  HWND w = loop_.RegisterWindow([&](Message& m) -> int64_t {
    order.push_back("m" + std::to_string(m.msg));
    return 99;
  });
  std::thread worker([&] {
    loop_.PostMessage(w, 1);
    sync_result = loop_.Synchronize([&] {
      ran_on = std::this_thread::get_id();
      order.push_back("sync");
    });
    loop_.PostMessage(w, 2);
    send_result = loop_.SendMessage(w, 3);
    finished = true;
    loop_.Wake();
  });
  EXPECT_TRUE(loop_.RunUntil([&] { return finished.load(); }));
  worker.join();
  EXPECT_TRUE(sync_result);
  EXPECT_EQ(ran_on, gui);
  EXPECT_EQ(send_result, 99);
  EXPECT_EQ(order, (std::vector<std::string>{"m1", "sync", "m2", "m3"}));
}

TEST_F(LoopTest, SynchronizeOnTheGuiThreadRunsInline) {
  int n = 0;
  EXPECT_TRUE(loop_.Synchronize([&] { ++n; }));
  EXPECT_EQ(n, 1);
  loop_.BeginShutdown();
  EXPECT_TRUE(loop_.Synchronize([&] { ++n; }));
  EXPECT_EQ(n, 2);
}

TEST_F(LoopTest, AfterShutdownWorkersFailFastButPostsStillArrive) {
  int handled = 0;
  HWND w = loop_.RegisterWindow([&](Message&) -> int64_t { return ++handled; });
  loop_.BeginShutdown();
  EXPECT_TRUE(loop_.ShuttingDown());
  bool ran = false;
  bool sync_result = true;
  int64_t send_result = -1;
  bool posted = false;
  std::thread worker([&] {
    sync_result = loop_.Synchronize([&] { ran = true; });
    send_result = loop_.SendMessage(w, 1);
    posted = loop_.PostMessage(w, 2);
  });
  worker.join();  // nothing on the GUI thread serves it: it must not block
  EXPECT_FALSE(sync_result);
  EXPECT_FALSE(ran);
  EXPECT_EQ(send_result, 0);
  EXPECT_TRUE(posted);
  loop_.PumpUntilIdle();
  EXPECT_EQ(handled, 1);
}

// A queued call keeps its place among the worker's posts and waited calls,
// is served while the GUI thread only serves synchronised calls (a join),
// and the worker never waits for it.
TEST_F(LoopTest, AQueuedCallKeepsItsOrderAndTheWorkerGoesOn) {
  std::vector<std::string> order;
  HWND w = loop_.RegisterWindow([&](Message& m) -> int64_t {
    order.push_back("m" + std::to_string(m.msg));
    return 0;
  });
  std::thread worker([&] {
    loop_.PostMessage(w, 1);
    EXPECT_TRUE(loop_.QueueSynchronized([&] { order.push_back("q1"); }));
    loop_.PostMessage(w, 2);
    EXPECT_TRUE(loop_.QueueSynchronized([&] { order.push_back("q2"); }));
    EXPECT_TRUE(loop_.Synchronize([&] { order.push_back("sync"); }));
  });
  // Nothing has run yet, and the worker's queued calls did not hold it up:
  // it now waits in its synchronised call behind them.
  ASSERT_TRUE(YieldUntil([&] { return loop_.PendingCount() == 5; }));
  EXPECT_TRUE(order.empty());
  // A join serves the synchronised calls only: the queued ones with them.
  loop_.ServeSynchronizeUntil([&] { return order.size() == 3; });
  worker.join();
  EXPECT_EQ(order, (std::vector<std::string>{"q1", "q2", "sync"}));
  loop_.PumpUntilIdle();
  EXPECT_EQ(order, (std::vector<std::string>{"q1", "q2", "sync", "m1", "m2"}));
}

TEST_F(LoopTest, QueuedCallsAreDroppedAtShutdownAndRefusedAfter) {
  auto alive = std::make_shared<int>(0);
  bool ran = false;
  std::thread worker([&, alive] { EXPECT_TRUE(loop_.QueueSynchronized([&ran, alive] { ran = true; })); });
  worker.join();
  EXPECT_EQ(alive.use_count(), 2);  // held by the queued closure
  loop_.BeginShutdown();
  EXPECT_EQ(alive.use_count(), 1) << "a dropped call's closure lives on";
  EXPECT_EQ(loop_.PendingCount(), 0u);
  bool refused = false;
  std::thread late([&, alive] { refused = !loop_.QueueSynchronized([&ran, alive] { ran = true; }); });
  late.join();
  EXPECT_TRUE(refused);
  EXPECT_EQ(alive.use_count(), 1);
  loop_.PumpUntilIdle();
  EXPECT_FALSE(ran);
  // On the GUI thread a queued call runs inline, as Synchronize does.
  int n = 0;
  EXPECT_TRUE(loop_.QueueSynchronized([&] { ++n; }));
  EXPECT_EQ(n, 1);
}

// A loop that dies while workers wait in Synchronize releases them and is
// gone only once they have left the call; a worker that asks afterwards
// finds no current loop.
TEST(LoopEndTest, TheLoopOutlivesTheWorkersWaitingInSynchronize) {
  auto loop = std::make_unique<MessageLoop>();
  ASSERT_EQ(MessageLoop::Current(), loop.get());
  constexpr int kWorkers = 3;
  std::atomic<int> released{0};
  std::vector<std::thread> workers;
  for (int i = 0; i < kWorkers; ++i) {
    workers.emplace_back([&] {
      if (!Synchronize([] {})) released.fetch_add(1);
    });
  }
  const bool waiting = YieldUntil([&] { return loop->PendingCount() >= static_cast<size_t>(kWorkers); });
  loop.reset();
  for (std::thread& w : workers) w.join();
  EXPECT_TRUE(waiting) << "the workers never waited in Synchronize";
  EXPECT_EQ(released.load(), kWorkers);
  EXPECT_EQ(MessageLoop::Current(), nullptr);
  EXPECT_FALSE(Synchronize([] {}));
}

TEST_F(LoopTest, JoiningAWorkerBlockedInSynchronizeDoesNotDeadlock) {
  // Shutdown releases the blocked worker, so a plain join returns.
  {
    bool ran = false;
    std::atomic<int> result{-1};
    std::thread worker([&] { result = loop_.Synchronize([&] { ran = true; }) ? 1 : 0; });
    const bool blocked = YieldUntil([&] { return loop_.PendingCount() != 0; });  // now blocked in the call
    loop_.BeginShutdown();
    worker.join();
    EXPECT_TRUE(blocked) << "the worker never waited in Synchronize";
    EXPECT_EQ(result.load(), 0);
    EXPECT_FALSE(ran);
    EXPECT_EQ(loop_.PendingCount(), 0u);
  }
  // Before shutdown, JoinThread serves the worker's call while it waits.
  {
    MessageLoop loop;
    Thread worker("sync");
    bool ran_on_gui = false;
    bool result = false;
    const auto gui = std::this_thread::get_id();
    worker.SetBody([&](Thread&) {
      result = loop.Synchronize([&] { ran_on_gui = std::this_thread::get_id() == gui; });
    });
    ASSERT_TRUE(worker.Start());
    loop.JoinThread(worker);
    EXPECT_TRUE(worker.Finished());
    EXPECT_TRUE(result);
    EXPECT_TRUE(ran_on_gui);
  }
}

TEST_F(LoopTest, AModalLoopServesSynchronizeAndMessages) {
  bool done = false;
  bool modal_result = false;
  std::vector<int> seen;
  HWND w = 0;
  w = loop_.RegisterWindow([&](Message& m) -> int64_t {
    seen.push_back(static_cast<int>(m.msg));
    if (m.msg != 1) return 0;
    std::thread worker([&] {
      loop_.PostMessage(w, 2);
      loop_.Synchronize([&] { done = true; });
    });
    modal_result = loop_.RunUntil([&] { return done; });
    worker.join();
    return 0;
  });
  loop_.PostMessage(w, 1);
  loop_.PumpUntilIdle();
  EXPECT_TRUE(modal_result);
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

TEST_F(LoopTest, ExceptionsAreReportedAndTheLoopGoesOn) {
  std::vector<std::string> reports;
  loop_.SetExceptionHandler([&](const std::string& text) { reports.push_back(text); });
  int handled = 0;
  HWND w = loop_.RegisterWindow([&](Message& m) -> int64_t {
    ++handled;
    if (m.msg == 1) throw std::runtime_error("bad message");
    return 5;
  });
  loop_.PostMessage(w, 1);
  loop_.PostThreadTask([] { throw std::runtime_error("bad task"); });
  loop_.PostMessage(w, 2);
  loop_.PumpUntilIdle();
  EXPECT_EQ(handled, 2);
  EXPECT_EQ(loop_.SendMessage(w, 1), 0);

  bool result = true;
  std::thread worker([&] { result = loop_.Synchronize([] { throw std::runtime_error("bad call"); }); });
  loop_.ServeSynchronizeUntil([&] { return loop_.PendingCount() == 0 && reports.size() == 4; });
  worker.join();
  EXPECT_FALSE(result);
  ASSERT_EQ(reports.size(), 4u);
  EXPECT_NE(reports[0].find("bad message"), std::string::npos);
  EXPECT_NE(reports[1].find("bad task"), std::string::npos);
  EXPECT_NE(reports[3].find("bad call"), std::string::npos);
}

// --- Run, Quit and idle ---------------------------------------------------------

TEST_F(LoopTest, RunServesUntilQuitFromAnyThread) {
  loop_.PostThreadTask([&] { loop_.Quit(3); });
  EXPECT_EQ(loop_.Run(), 3);

  MessageLoop loop;
  std::thread worker([&] { loop.Quit(7); });
  EXPECT_EQ(loop.Run(), 7);  // waits until the worker's Quit wakes it
  worker.join();
  EXPECT_FALSE(loop.RunUntil([] { return false; }));  // Quit stays in force
}

TEST_F(LoopTest, IdleHandlersRunWhenTheQueueEmpties) {
  std::vector<std::string> log;
  int id = loop_.AddIdleHandler([&] { log.push_back("idle"); });
  loop_.PostThreadTask([&] { log.push_back("task"); });
  loop_.PumpUntilIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"task", "idle"}));
  loop_.RemoveIdleHandler(id);
  loop_.PumpUntilIdle();
  EXPECT_EQ(log.size(), 2u);
}

// --- Timers --------------------------------------------------------------------

TEST_F(LoopTest, ATimerFiresExactlyWhenDue) {
  std::vector<int64_t> ticks;
  TTimer timer(&loop_);
  timer.SetInterval(1000);
  timer.SetOnTimer([&] { ticks.push_back(clock_.SteadyMs()); });  // starts at 1000
  EXPECT_TRUE(timer.Running());
  EXPECT_EQ(loop_.NextTimerDueMs(), 2000);

  ASSERT_TRUE(loop_.AdvanceClock(999));
  EXPECT_TRUE(ticks.empty());
  ASSERT_TRUE(loop_.AdvanceClock(1));
  EXPECT_EQ(ticks, (std::vector<int64_t>{2000}));
  ASSERT_TRUE(loop_.AdvanceClock(2500));
  EXPECT_EQ(ticks, (std::vector<int64_t>{2000, 3000, 4000}));
  EXPECT_EQ(clock_.SteadyMs(), 4500);
  EXPECT_FALSE(loop_.AdvanceClock(-1));
}

TEST_F(LoopTest, TimersFireInTimeOrderWithPumpsBetween) {
  std::vector<std::string> log;
  HWND w = loop_.RegisterWindow([&](Message&) -> int64_t {
    log.push_back("msg@" + std::to_string(clock_.SteadyMs()));
    return 0;
  });
  TTimer a(&loop_), b(&loop_), c(&loop_);
  a.SetInterval(300);
  a.SetOnTimer([&] {
    log.push_back("a@" + std::to_string(clock_.SteadyMs()));
    loop_.PostMessage(w, 1);
  });
  b.SetInterval(500);
  b.SetOnTimer([&] { log.push_back("b@" + std::to_string(clock_.SteadyMs())); });
  c.SetInterval(500);  // same due times as b, started later
  c.SetOnTimer([&] { log.push_back("c@" + std::to_string(clock_.SteadyMs())); });
  loop_.AdvanceClock(1000);
  EXPECT_EQ(log, (std::vector<std::string>{"a@1300", "msg@1300", "b@1500", "c@1500", "a@1600",
                                           "msg@1600", "a@1900", "msg@1900", "b@2000", "c@2000"}));
}

TEST_F(LoopTest, EnablingARunningTimerKeepsItsRhythmOtherChangesRestart) {
  std::vector<int64_t> ticks;
  TTimer timer(&loop_);
  timer.SetEnabled(false);
  timer.SetInterval(1000);
  timer.SetOnTimer([&] { ticks.push_back(clock_.SteadyMs()); });
  EXPECT_FALSE(timer.Running());
  EXPECT_EQ(loop_.NextTimerDueMs(), -1);

  timer.SetEnabled(true);  // t=1000, due 2000
  loop_.AdvanceClock(600);
  timer.SetEnabled(true);  // running: no restart
  timer.SetInterval(1000);  // unchanged: no restart
  timer.SetOnTimer([&] { ticks.push_back(-clock_.SteadyMs()); });  // new handler, same rhythm
  EXPECT_EQ(loop_.NextTimerDueMs(), 2000);
  loop_.AdvanceClock(400);
  EXPECT_EQ(ticks, (std::vector<int64_t>{-2000}));

  loop_.AdvanceClock(500);  // t=2500
  timer.SetInterval(800);   // restarts: due 3300
  EXPECT_EQ(loop_.NextTimerDueMs(), 3300);
  loop_.AdvanceClock(300);  // t=2800
  timer.SetEnabled(false);
  timer.SetEnabled(true);   // restarts: due 3600
  EXPECT_EQ(loop_.NextTimerDueMs(), 3600);
  loop_.AdvanceClock(1000);
  EXPECT_EQ(ticks, (std::vector<int64_t>{-2000, -3600}));

  timer.SetInterval(0);
  EXPECT_FALSE(timer.Running());
  timer.SetInterval(100);
  timer.SetOnTimer(nullptr);
  EXPECT_FALSE(timer.Running());
  EXPECT_EQ(loop_.NextTimerDueMs(), -1);
}

TEST_F(LoopTest, ATimerStartedOrRestartedInATickFiresOnTime) {
  std::vector<std::string> log;
  TTimer slow(&loop_), quick(&loop_), nested(&loop_);
  quick.SetEnabled(false);
  quick.SetInterval(100);
  quick.SetOnTimer([&] { log.push_back("quick@" + std::to_string(clock_.SteadyMs())); });
  nested.SetInterval(300);
  nested.SetOnTimer([&] {
    log.push_back("nested@" + std::to_string(clock_.SteadyMs()));
    clock_.Advance(50);
    loop_.ProcessMessages();  // a scan while this timer fires
  });
  slow.SetInterval(5000);
  slow.SetOnTimer([&] {
    log.push_back("slow@" + std::to_string(clock_.SteadyMs()));
    quick.SetEnabled(true);  // due before anything else
  });
  loop_.AdvanceClock(5250);  // t=6250
  // The nested timer keeps its rhythm through its own ticks' nested scans;
  // the quick one, started in the slow one's tick, is due inside the nested
  // one's next tick and fires there.
  EXPECT_EQ(log, (std::vector<std::string>{"nested@1300", "nested@1600", "nested@1900", "nested@2200", "nested@2500",
                                           "nested@2800", "nested@3100", "nested@3400", "nested@3700", "nested@4000",
                                           "nested@4300", "nested@4600", "nested@4900", "nested@5200", "nested@5500",
                                           "nested@5800", "slow@6000", "nested@6100", "quick@6150", "quick@6200"}));
}

TEST_F(LoopTest, MissedTicksCoalesceIntoOne) {
  int ticks = 0;
  TTimer timer(&loop_);
  timer.SetInterval(1000);
  timer.SetOnTimer([&] { ++ticks; });  // due 2000
  clock_.Advance(5500);  // the GUI thread was busy until 6500
  loop_.PumpUntilIdle();
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(loop_.NextTimerDueMs(), 7500);
  loop_.PumpUntilIdle();
  EXPECT_EQ(ticks, 1);
  // A short delay keeps the rhythm.
  clock_.Advance(1200);  // 7700
  loop_.ProcessMessages();
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(loop_.NextTimerDueMs(), 8500);
}

TEST_F(LoopTest, ATimerNeverReentersItsOwnHandler) {
  int depth = 0;
  int max_depth = 0;
  int ticks = 0;
  TTimer timer(&loop_);
  timer.SetInterval(100);
  timer.SetOnTimer([&] {
    ++ticks;
    max_depth = std::max(max_depth, ++depth);
    if (ticks == 1) {
      clock_.Advance(350);  // three more intervals pass in a nested loop
      loop_.ProcessMessages();
    }
    --depth;
  });
  loop_.AdvanceClock(100);  // first tick at 1100, handler returns at 1450
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(max_depth, 1);
  EXPECT_EQ(loop_.NextTimerDueMs(), 1550);  // the ticks due inside were skipped
  loop_.AdvanceClock(100);
  EXPECT_EQ(ticks, 2);
}

TEST_F(LoopTest, ATimerMayStopOrDeleteItselfInItsHandler) {
  int one_shot_ticks = 0;
  TTimer one_shot(&loop_);
  one_shot.SetInterval(100);
  one_shot.SetOnTimer([&] {
    ++one_shot_ticks;
    one_shot.SetEnabled(false);
  });
  int doomed_ticks = 0;
  auto doomed = std::make_unique<TTimer>(&loop_);
  doomed->SetInterval(100);
  doomed->SetOnTimer([&, text = std::string(64, 'x')] {
    ++doomed_ticks;
    doomed.reset();
    EXPECT_EQ(text.size(), 64u);  // the running handler survives its timer
  });
  loop_.AdvanceClock(1000);
  EXPECT_EQ(one_shot_ticks, 1);
  EXPECT_EQ(doomed_ticks, 1);
  EXPECT_EQ(loop_.NextTimerDueMs(), -1);
}

TEST(LoopLifetimeTest, TimersOutliveTheirLoopAndRealClockIsNotAdvanced) {
  auto timer = std::make_unique<TTimer>();  // no loop: never ticks
  timer->SetOnTimer([] {});
  EXPECT_FALSE(timer->Running());
  std::atomic<int> freed{0};
  {
    MessageLoop loop;
    EXPECT_FALSE(loop.AdvanceClock(10));  // the system clock is installed
    timer = std::make_unique<TTimer>(&loop);
    timer->SetOnTimer([] {});
    EXPECT_TRUE(timer->Running());
    HWND w = loop.RegisterWindow([](Message&) -> int64_t { return 0; });
    loop.PostMessage(w, 1, 0, 0, std::make_unique<CountedPayload>(&freed));
    // The loop dies with a message queued: its payload is freed.
  }
  EXPECT_EQ(freed.load(), 1);
  EXPECT_FALSE(timer->Running());
  timer->SetEnabled(false);
  timer->SetEnabled(true);
  timer.reset();
}

// What counts as work that may change data: every served item, a tick of a
// timer that is not quiet, input and Wake; a quiet tick alone, an idle pass
// and a pump with nothing to do do not.
TEST_F(LoopTest, WorkCountCountsWhatMayChangeDataOnly) {
  HWND w = loop_.RegisterWindow([](Message&) { return 0; });
  TTimer loud(&loop_), quiet(&loop_);
  loud.SetEnabled(false);
  loud.SetOnTimer([] {});
  quiet.SetOnTimer([] {});
  SetTimerQuiet(quiet, true);
  struct Case {
    const char* what;
    std::function<void()> act;
    uint64_t counted;
  };
  const Case cases[] = {
      {"nothing to do", [&] { loop_.PumpUntilIdle(); }, 0},
      {"a posted message", [&] { ASSERT_TRUE(loop_.PostMessage(w, 1)); loop_.PumpUntilIdle(); }, 1},
      {"a task and a message", [&] { loop_.PostThreadTask([] {}); ASSERT_TRUE(loop_.PostMessage(w, 1)); loop_.PumpUntilIdle(); }, 2},
      {"a quiet tick", [&] { loop_.AdvanceClock(1000); }, 0},
      {"a loud tick", [&] { loud.SetEnabled(true); loop_.AdvanceClock(1000); loud.SetEnabled(false); }, 1},
      {"input", [&] { loop_.NoteInput(); }, 1},
      {"Wake", [&] { loop_.Wake(); loop_.PumpUntilIdle(); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint64_t before = loop_.WorkCount();
    c.act();
    EXPECT_EQ(loop_.WorkCount() - before, c.counted);
  }
}

// An item served counts once as view-only however often it says so; a note
// outside any item (an idle pass) counts nothing, and an item served by a
// nested loop inside another counts alone: the outer item stays other work.
TEST_F(LoopTest, ViewOnlyWorkCountsTheServedItemsThatSaidSo) {
  HWND w = loop_.RegisterWindow([this](Message& m) {
    if (m.msg == 1) loop_.NoteViewOnlyWork();
    return int64_t{0};
  });
  // One tick of a timer, quiet or not, whose handler notes view-only work
  // or not.
  auto tick = [&](bool quiet, bool view_only) {
    TTimer timer(&loop_);
    timer.SetInterval(10);
    SetTimerQuiet(timer, quiet);
    timer.SetOnTimer([&] {
      timer.SetEnabled(false);
      if (view_only) loop_.NoteViewOnlyWork();
    });
    ASSERT_TRUE(loop_.AdvanceClock(10));
  };
  struct Case {
    const char* what;
    std::function<void()> act;
    uint64_t work, view_only;
  };
  const Case cases[] = {
      {"a view-only message", [&] { ASSERT_TRUE(loop_.PostMessage(w, 1)); loop_.PumpUntilIdle(); }, 1, 1},
      {"a task noting twice",
       [&] {
         loop_.PostThreadTask([&] {
           loop_.NoteViewOnlyWork();
           loop_.NoteViewOnlyWork();
         });
         loop_.PumpUntilIdle();
       },
       1, 1},
      {"another message", [&] { ASSERT_TRUE(loop_.PostMessage(w, 2)); loop_.PumpUntilIdle(); }, 1, 0},
      {"a note in an idle pass",
       [&] {
         const int id = loop_.AddIdleHandler([&] { loop_.NoteViewOnlyWork(); });
         loop_.PumpUntilIdle();
         loop_.RemoveIdleHandler(id);
       },
       0, 0},
      {"a view-only message served inside a task",
       [&] {
         loop_.PostThreadTask([&] {
           loop_.NoteViewOnlyWork();
           ASSERT_TRUE(loop_.PostMessage(w, 1));
           loop_.ProcessMessages();
           loop_.NoteViewOnlyWork();  // once for the task
         });
         loop_.PumpUntilIdle();
       },
       2, 2},
      {"a task serving a view-only message, then acting",
       [&] {
         loop_.PostThreadTask([&] {
           ASSERT_TRUE(loop_.PostMessage(w, 1));
           loop_.ProcessMessages();
         });
         loop_.PumpUntilIdle();
       },
       2, 1},
      {"a tick that said so", [&] { tick(false, true); }, 1, 1},
      {"a tick that did not", [&] { tick(false, false); }, 1, 0},
      {"a quiet tick that said so", [&] { tick(true, true); }, 0, 0},
      {"a tick serving a view-only message, then acting",
       [&] {
         TTimer timer(&loop_);
         timer.SetInterval(10);
         timer.SetOnTimer([&] {
           timer.SetEnabled(false);
           ASSERT_TRUE(loop_.PostMessage(w, 1));
           loop_.ProcessMessages();
         });
         ASSERT_TRUE(loop_.AdvanceClock(10));
       },
       2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint64_t work = loop_.WorkCount();
    const uint64_t view_only = loop_.ViewOnlyWorkCount();
    c.act();
    EXPECT_EQ(loop_.WorkCount() - work, c.work);
    EXPECT_EQ(loop_.ViewOnlyWorkCount() - view_only, c.view_only);
  }
}

// --- Pauses ------------------------------------------------------------------

TEST_F(LoopTest, APauseRunsItsCallOnceAndANewStartReplacesAPendingOne) {
  std::vector<std::string> runs;
  TPause pause(&loop_);
  pause.Start(300, [&] { runs.push_back("a"); });
  loop_.AdvanceClock(299);
  EXPECT_TRUE(runs.empty());
  EXPECT_TRUE(pause.Running());
  loop_.AdvanceClock(1);
  EXPECT_EQ(runs, std::vector<std::string>{"a"});
  EXPECT_FALSE(pause.Running());
  EXPECT_EQ(loop_.NextTimerDueMs(), -1);  // its timer is gone
  loop_.AdvanceClock(1000);
  EXPECT_EQ(runs.size(), 1u);

  runs.clear();
  pause.Start(300, [&] { runs.push_back("first"); });
  loop_.AdvanceClock(200);
  pause.Start(300, [&] { runs.push_back("second"); });  // due 300 from now
  loop_.AdvanceClock(100);
  EXPECT_TRUE(runs.empty());
  loop_.AdvanceClock(200);
  EXPECT_EQ(runs, std::vector<std::string>{"second"});

  // An empty call only ends the pause.
  pause.Start(100, nullptr);
  loop_.AdvanceClock(100);
  EXPECT_FALSE(pause.Running());
}

TEST_F(LoopTest, APauseCancelledOrDestroyedDropsItsCallAndItsCallMayStartItAgain) {
  int dropped = 0;
  {
    TPause pause(&loop_);
    pause.Start(100, [&] { ++dropped; });
    pause.Cancel();
    EXPECT_FALSE(pause.Running());
    pause.Start(100, [&] { ++dropped; });
  }
  loop_.AdvanceClock(1000);
  EXPECT_EQ(dropped, 0);
  EXPECT_EQ(loop_.NextTimerDueMs(), -1);

  std::vector<int64_t> at;
  TPause pause(&loop_);
  std::function<void()> again = [&] {
    at.push_back(clock_.SteadyMs());
    if (at.size() < 3) pause.Start(100, again);
  };
  const int64_t start = clock_.SteadyMs();
  pause.Start(100, again);
  loop_.AdvanceClock(1000);
  EXPECT_EQ(at, (std::vector<int64_t>{start + 100, start + 200, start + 300}));
  EXPECT_FALSE(pause.Running());
}

}  // namespace
}  // namespace qa
