#include "core/Observer.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Log.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Loop.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

class TFailingObserver : public TObserver {
 public:
  using TObserver::TObserver;
  void Update() override { throw std::runtime_error("boom"); }
};

class TStrangeFailure : public TObserver {
 public:
  using TObserver::TObserver;
  void Update() override { throw 42; }  // not an std::exception
};

TEST(SubjectTest, ActiveFlagGatesChanged) {
  TSubjectData subject;
  TObserver observer(&subject);
  int updates = 0;
  observer.on_update_ = [&](TObserver* sender) {
    EXPECT_EQ(sender, &observer);
    ++updates;
  };
  subject.SetActive(false);
  subject.Changed();
  EXPECT_EQ(updates, 0);
  subject.SetActive(true);
  EXPECT_EQ(updates, 1);
  subject.Changed();
  EXPECT_EQ(updates, 2);
}

TEST(SubjectTest, FailingObserverIsLoggedAndTheNextStillRuns) {
  test::TempDir dir(/*as_program_dir=*/true);
  TSubjectData subject;
  TFailingObserver failing(&subject);
  TObserver next(&subject);
  int updates = 0;
  next.on_update_ = [&](TObserver*) { ++updates; };

  subject.Notify();

  EXPECT_EQ(updates, 1);
  const std::string log = dir.Read(ExtractFileName(ProgramLogPath()));
  EXPECT_NE(log.find("【TFailingObserver更新失败，错误信息：boom】"), std::string::npos) << log;
}

TEST(SubjectTest, OtherExceptionsEndTheNotification) {
  TSubjectData subject;
  auto strange = std::make_unique<TStrangeFailure>(&subject);
  TObserver next(&subject);
  int updates = 0;
  next.on_update_ = [&](TObserver*) { ++updates; };
  EXPECT_THROW(subject.Notify(), int);
  EXPECT_EQ(updates, 0);
  strange.reset();  // detaching after the aborted run must be safe
  subject.Notify();
  EXPECT_EQ(updates, 1);
}

TEST(SubjectTest, SetSubjectMovesOnlyTheFirstSubject) {
  TSubjectData a, b, c;
  {
    TObserver observer(&a, &b);
    observer.SetSubject(&c);
    EXPECT_EQ(a.ObserverCount(), 0u);
    EXPECT_EQ(b.ObserverCount(), 1u);
    EXPECT_EQ(c.ObserverCount(), 1u);
    EXPECT_EQ(observer.Subject(), &c);
    observer.SetSubject(nullptr);
    EXPECT_EQ(c.ObserverCount(), 0u);
  }
  EXPECT_EQ(b.ObserverCount(), 0u);
}

TEST(SubjectTest, SubjectDyingFirstLeavesNoDanglingReference) {
  TSubjectData keeps;
  auto goes = std::make_unique<TSubjectData>();
  TObserver observer(goes.get(), &keeps);
  goes.reset();
  EXPECT_EQ(observer.Subject(), nullptr);
  observer.SetSubject(&keeps);  // would detach from the freed subject otherwise
  EXPECT_EQ(keeps.ObserverCount(), 2u);
}

// Observers named A, B, C change the list while they are notified; every
// observer attached when the run began and still attached at its turn runs
// exactly once.
TEST(SubjectTest, ObserversMayChangeTheListWhileNotified) {
  struct Scenario {
    const char* name;
    char actor;
    std::function<void(TSubjectData&, std::map<char, std::unique_ptr<TObserver>>&)> action;
    const char* first_run;
    const char* second_run;
  };
  const Scenario kScenarios[] = {
      {"detaches itself", 'B', [](auto& s, auto& o) { s.Detach(o['B'].get()); }, "ABC", "AC"},
      {"destroys itself", 'B', [](auto&, auto& o) { o['B'].reset(); }, "ABC", "AC"},
      {"detaches a later one", 'A', [](auto& s, auto& o) { s.Detach(o['B'].get()); }, "AC", "AC"},
      {"detaches an earlier one", 'B', [](auto& s, auto& o) { s.Detach(o['A'].get()); }, "ABC",
       "BC"},
      {"detaches both neighbours", 'B',
       [](auto& s, auto& o) {
         s.Detach(o['A'].get());
         s.Detach(o['C'].get());
       },
       "AB", "B"},
      {"attaches a new one", 'A', [](auto& s, auto& o) { s.Attach(o['D'].get()); }, "ABC",
       "ABCD"},
  };
  for (const Scenario& sc : kScenarios) {
    SCOPED_TRACE(sc.name);
    TSubjectData subject;
    std::map<char, std::unique_ptr<TObserver>> observers;
    std::string calls;
    bool acted = false;
    for (char name : {'A', 'B', 'C', 'D'}) {
      auto observer = std::make_unique<TObserver>(name == 'D' ? nullptr : &subject);
      observer->on_update_ = [&, name](TObserver*) {
        calls += name;
        if (name == sc.actor && !acted) {
          acted = true;
          sc.action(subject, observers);
        }
      };
      observers[name] = std::move(observer);
    }
    subject.Notify();
    EXPECT_EQ(calls, sc.first_run);
    calls.clear();
    subject.Notify();
    EXPECT_EQ(calls, sc.second_run);
    for (auto& [name, observer] : observers) {
      if (observer) subject.Detach(observer.get());
    }
  }
}

TEST(SubjectTest, NestedNotificationsKeepTheirPlace) {
  TSubjectData subject;
  TObserver a(&subject), b(&subject), c(&subject);
  std::string calls;
  bool nested = false;
  a.on_update_ = [&](TObserver*) {
    calls += 'A';
    if (!nested) {
      nested = true;
      subject.Notify();
    }
  };
  b.on_update_ = [&](TObserver*) {
    calls += 'B';
    subject.Detach(&b);
  };
  c.on_update_ = [&](TObserver*) { calls += 'C'; };
  subject.Notify();
  // Outer A, inner A B C, then the outer run goes on with C (B has gone).
  EXPECT_EQ(calls, "AABCC");
}

class DataSourceTest : public ::testing::Test {
 protected:
  void SetUp() override { FreeDataSourceManager(); }
  void TearDown() override { FreeDataSourceManager(); }
};

TEST_F(DataSourceTest, SecondManagerRaisesError) {
  TDataSource_Manager& manager = GetDataSourceManager();
  EXPECT_EQ(&GetDataSourceManager(), &manager);
  try {
    TDataSource_Manager second;
    FAIL() << "a second manager was made";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Error");
  }
  EXPECT_EQ(DataSourceManagerIfAny(), &manager);
  FreeDataSourceManager();
  EXPECT_EQ(DataSourceManagerIfAny(), nullptr);
}

TEST_F(DataSourceTest, LinksArePairsWithoutDuplicates) {
  TDataSource_Manager& manager = GetDataSourceManager();
  TDataSourceE a, b, c;
  manager.AddLink(&a, &b);
  manager.AddLink(&a, &b);
  manager.AddLink(&a, nullptr);
  manager.AddLink(nullptr, &b);
  EXPECT_EQ(manager.LinkCount(), 1u);

  c.AddSource(&a);  // a -> c
  b.AddSource(&c);  // c -> b
  a.AddSource(&c);  // c -> a
  EXPECT_EQ(manager.LinkCount(), 4u);
  b.RemoveAsListener();  // a -> b and c -> b go
  EXPECT_FALSE(manager.HasLink(&a, &b));
  EXPECT_FALSE(manager.HasLink(&c, &b));
  EXPECT_EQ(manager.LinkCount(), 2u);
  c.RemoveAsSource(&a);
  EXPECT_EQ(manager.LinkCount(), 1u);
  {
    TDataSourceE d;
    d.AddSource(&a);
    a.AddSource(&d);
    EXPECT_EQ(manager.LinkCount(), 3u);
  }  // a dying source takes its links along
  EXPECT_EQ(manager.LinkCount(), 1u);
  EXPECT_TRUE(manager.HasLink(&a, &c));
}

TEST_F(DataSourceTest, ActivationRunsListenersAndLogsFailures) {
  test::TempDir dir(/*as_program_dir=*/true);
  std::vector<std::string> notified;
  SetLogLineListener([&](const std::string& line) { notified.push_back(line); });

  TDataSourceE source, failing, next, unrelated;
  failing.AddSource(&source);
  next.AddSource(&source);
  next.AddSource(&unrelated);
  failing.on_update_ = [](TDataSourceE*) { throw std::runtime_error("boom"); };
  std::vector<TDataSourceE*> senders;
  next.on_update_ = [&](TDataSourceE* sender) { senders.push_back(sender); };

  source.SetActive(true);
  EXPECT_TRUE(source.Active());
  source.SetActive(false);  // no run

  SetLogLineListener(nullptr);
  ASSERT_EQ(senders.size(), 1u);
  EXPECT_EQ(senders[0], &source);
  ASSERT_EQ(notified.size(), 1u);
  EXPECT_NE(notified[0].find("【_Update出错：boom】"), std::string::npos) << notified[0];
}

TEST_F(DataSourceTest, ListenerThatChangesLinksEndsTheRun) {
  TDataSourceE source, first, second, third;
  std::string calls;
  first.AddSource(&source);
  second.AddSource(&source);
  third.AddSource(&source);
  first.on_update_ = [&](TDataSourceE*) { calls += '1'; };
  second.on_update_ = [&](TDataSourceE*) {
    calls += '2';
    second.RemoveAsListener(&source);
  };
  third.on_update_ = [&](TDataSourceE*) { calls += '3'; };

  source.SetActive(true);
  EXPECT_EQ(calls, "12");
  calls.clear();
  source.SetActive(true);
  EXPECT_EQ(calls, "13");
}

class TimerSourceTest : public DataSourceTest {
 protected:
  FakeClock clock_{45000.0};
  ScopedClock installed_{clock_};
  MessageLoop loop_;
};

TEST_F(TimerSourceTest, TicksRunListenersAndDropTicksDuringListeners) {
  TDataSource_Timer timer(1000, &loop_);
  TDataSourceE listener;
  listener.AddSource(&timer);
  int runs = 0;
  listener.on_update_ = [&](TDataSourceE* sender) {
    EXPECT_EQ(sender, &timer);
    ++runs;
    timer.Tick();              // a tick while listeners run
    loop_.AdvanceClock(1000);  // a nested loop that lets the timer fall due
  };

  loop_.AdvanceClock(5000);
  EXPECT_EQ(runs, 0);  // made disabled
  timer.SetEnabled(true);
  loop_.AdvanceClock(1000);
  EXPECT_EQ(runs, 1);
  timer.Tick();
  EXPECT_EQ(runs, 2);
  timer.SetEnabled(false);
  loop_.AdvanceClock(5000);
  EXPECT_EQ(runs, 2);
}

TEST_F(TimerSourceTest, ListenerMayDestroyTheTimerSource) {
  auto timer = std::make_unique<TDataSource_Timer>(1000, &loop_);
  TDataSourceE listener;
  listener.AddSource(timer.get());
  int runs = 0;
  listener.on_update_ = [&](TDataSourceE*) {
    ++runs;
    timer.reset();
  };
  timer->SetEnabled(true);
  loop_.AdvanceClock(3000);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(GetDataSourceManager().LinkCount(), 0u);
}

// A listener of a timer source that waits a given number of ticks.
class WaitingListener : public TDataSourceE {
 public:
  int64_t TicksToWait() const override { return wait; }
  void Update(TDataSourceE* source) override {
    elapsed.push_back(static_cast<TDataSource_Timer*>(source)->TicksElapsed());
  }
  int64_t wait = 1;
  std::vector<int64_t> elapsed;
};

// The timer sleeps as long as its listeners wait: no tick is due while only
// a change could give them work; a change (a task served) wakes it at the
// next tick of its rhythm, and the listeners are told the ticks that passed.
TEST_F(TimerSourceTest, SleepsWhileItsListenersWaitAndWakesOnAChange) {
  struct Case {
    int64_t wait;
    int64_t next_due_after_tick;  // ms after the first tick; -1: none
    std::vector<int64_t> elapsed_in_10_s;
  };
  const Case cases[] = {
      {1, 1000, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {4, 4000, {1, 4, 4}},
      {TDataSourceE::kUntilChange, -1, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wait);
    WaitingListener listener;
    listener.wait = c.wait;
    TDataSource_Timer timer(1000, &loop_);
    listener.AddSource(&timer);
    timer.SetEnabled(true);
    const int64_t start = clock_.SteadyMs();
    loop_.AdvanceClock(1000);
    EXPECT_EQ(timer.Sleeping(), c.wait > 1);
    EXPECT_EQ(loop_.NextTimerDueMs(), c.next_due_after_tick < 0 ? -1 : start + 1000 + c.next_due_after_tick);
    loop_.AdvanceClock(9000);
    EXPECT_EQ(listener.elapsed, c.elapsed_in_10_s);
    EXPECT_TRUE(timer.Enabled());

    // A change 10.4 s after the start that gives the listener work at the
    // next tick: it comes at 11 s.
    listener.elapsed.clear();
    loop_.AdvanceClock(400);
    loop_.PostThreadTask([&] { listener.wait = 1; });
    loop_.PumpUntilIdle();
    EXPECT_EQ(loop_.NextTimerDueMs(), start + 11000);
    loop_.AdvanceClock(600);
    ASSERT_EQ(listener.elapsed.size(), 1u);
    // The ticks since the one before: 1 while ticking every second.
    const int64_t last_tick = c.wait == 1 ? 10 : c.wait == 4 ? 9 : 1;
    EXPECT_EQ(listener.elapsed[0], 11 - last_tick);
  }
}

// A sleeping timer stays asleep through idle passes with nothing new (the
// loop's own wake-ups, quiet timers) and through changes that leave its
// listeners waiting, and stops sleeping when disabled.
TEST_F(TimerSourceTest, AnIdleLoopLeavesASleepingTimerAsleep) {
  WaitingListener listener;
  listener.wait = TDataSourceE::kUntilChange;
  TDataSource_Timer timer(1000, &loop_);
  listener.AddSource(&timer);
  timer.SetEnabled(true);
  loop_.AdvanceClock(1000);
  ASSERT_TRUE(timer.Sleeping());
  const uint64_t work = loop_.WorkCount();
  for (int i = 0; i < 5; ++i) loop_.PumpUntilIdle();
  EXPECT_EQ(loop_.WorkCount(), work);
  EXPECT_EQ(loop_.NextTimerDueMs(), -1);
  // A change that leaves the listener waiting for one of its own.
  loop_.PostThreadTask([] {});
  loop_.AdvanceClock(5000);
  EXPECT_TRUE(timer.Sleeping());
  EXPECT_EQ(loop_.NextTimerDueMs(), -1);
  EXPECT_EQ(listener.elapsed.size(), 1u);
  timer.SetEnabled(false);
  EXPECT_FALSE(timer.Sleeping());
  loop_.PostThreadTask([] {});
  loop_.AdvanceClock(5000);
  EXPECT_EQ(listener.elapsed.size(), 1u);
}

}  // namespace
}  // namespace qa
