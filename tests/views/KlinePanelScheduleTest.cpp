// The shared request scheduler, delayed refresh and pane split, on the fake
// clock.
#include "views/KlinePanelSchedule.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Loop.h"

namespace qa {
namespace {

class ScheduleTest : public ::testing::Test {
 protected:
  FakeClock clock;
  ScopedClock scoped{clock};
  MessageLoop loop;
  std::string runs;  // "<ms>:<mode> ..."
  int64_t start = TickCountMs();
  TPaneRequestScheduler scheduler{[this](int mode) {
    runs += std::to_string(TickCountMs() - start) + ":" + std::to_string(mode) + " ";
  }};
};

TEST_F(ScheduleTest, ModeZeroRunsAtOnceOthersMergeIntoOneRunPerHundredMs) {
  scheduler.Schedule(2);  // the first schedule: at once
  EXPECT_EQ(runs, "0:2 ");
  loop.AdvanceClock(10);
  scheduler.Schedule(1);
  loop.AdvanceClock(10);
  scheduler.Schedule(2);
  scheduler.Schedule(1);
  EXPECT_EQ(runs, "0:2 ");
  EXPECT_TRUE(scheduler.Pending(1) && scheduler.Pending(2));
  loop.AdvanceClock(100);
  EXPECT_EQ(runs, "0:2 110:2 110:1 ");  // the timer was not restarted; order 2, 1
  EXPECT_FALSE(scheduler.Timer().Enabled());

  runs.clear();
  loop.AdvanceClock(30);
  scheduler.Schedule(1);  // 130 ms after the last schedule: at once
  loop.AdvanceClock(10);
  scheduler.Schedule(1);  // 10 ms after: waits
  scheduler.Schedule(0);  // takes the pending mode along at once, 0 first
  EXPECT_EQ(runs, "150:1 160:0 160:1 ");
  EXPECT_FALSE(scheduler.Timer().Enabled());
  loop.AdvanceClock(500);
  scheduler.Schedule(7);  // no such mode
  EXPECT_EQ(runs, "150:1 160:0 160:1 ");
}

TEST(RequestModeTest, MinutePeriodsSkipModeTwoAndModeOneWantsMoreBars) {
  struct Case {
    int mode;
    bool day_based, more, wanted;
  };
  const Case cases[] = {
      {0, true, false, true},  {0, false, false, true}, {1, true, false, false}, {1, false, true, true},
      {2, true, false, true},  {2, false, true, false}, {3, true, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RequestModeWanted(c.mode, c.day_based, c.more), c.wanted) << c.mode << c.day_based << c.more;
  }
}

TEST_F(ScheduleTest, DelayedRefreshRunsOnceAfterTheFirstKick) {
  int reloads = 0;
  TDelayedRefresh refresh(kQuoteRefreshMs, [&] { ++reloads; });
  // What the main window's menu and button rules see as work beside shown
  // data brought up to date.
  auto other_work = [&] { return loop.WorkCount() - loop.ViewOnlyWorkCount(); };
  const uint64_t other = other_work();
  refresh.Kick();
  loop.AdvanceClock(2000);
  refresh.Kick();  // not restarted
  loop.AdvanceClock(1000);
  EXPECT_EQ(reloads, 1);
  EXPECT_EQ(other_work(), other) << "a reload's tick counted as other work";
  loop.AdvanceClock(5000);
  EXPECT_EQ(reloads, 1);
  refresh.Kick();
  refresh.SetEnabled(false);
  refresh.Kick();
  loop.AdvanceClock(5000);
  EXPECT_EQ(reloads, 1);
}

TEST(PanePositionsTest, SavedPositionsOnlyWhenEveryPaneKeepsHalfItsShare) {
  struct Case {
    int panes, height;
    std::vector<int> saved, expected;
  };
  const Case cases[] = {
      {1, 400, {150}, {}},
      {0, 400, {}, {}},
      {2, 400, {150, 300}, {150}},
      {2, 400, {99, 300}, {200}},        // first pane below 100
      {2, 400, {301}, {200}},            // last pane below 100
      {3, 600, {150, 300}, {150, 300}},
      {3, 600, {150, 240}, {200, 400}},  // middle pane 90 < 100
      {3, 600, {150}, {200, 400}},       // too few saved
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PanePositions(c.panes, c.height, c.saved), c.expected) << c.panes << " " << c.height;
  }
}

// With the panes' overheads (titles over the first, the date axis under the
// last) the plots get the equal shares; fitting saved positions still win.
TEST(PanePositionsTest, OverheadsLeaveEqualPlots) {
  struct Case {
    int panes, height;
    std::vector<int> saved, overheads, expected;
  };
  const Case cases[] = {
      {2, 100, {}, {38, 20}, {59}},             // plots 21 and 21 (not 12 and 30)
      {3, 300, {}, {40, 0, 20}, {120, 200}},     // plots of 80
      {2, 400, {150}, {38, 20}, {150}},          // a fitting saved layout
      {2, 100, {}, {60, 50}, {50}},              // no plot left: equal panes
      {2, 100, {}, {38}, {50}},                  // an overhead missing
      {1, 100, {}, {38}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PanePositions(c.panes, c.height, c.saved, c.overheads), c.expected) << c.panes << " " << c.height;
  }
}

}  // namespace
}  // namespace qa
