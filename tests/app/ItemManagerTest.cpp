// The deferred-task manager on the fake clock: bursts of window messages fold
// into one handling, flipping through stocks sends one request, and charts
// stay suspended while any batch of view updates runs.
#include "app/ItemManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart/StockImage.h"
#include "platform/Clock.h"
#include "platform/Loop.h"

namespace qa::app {
namespace {

constexpr uint32_t kRequest = 0;  // an event that asks for a stock's level signals

struct Event {
  int64_t at;     // ms after the manager was made
  uint32_t kind;  // 1624, 1695 or kRequest
  std::string code;
};

class ItemManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(); }
  // A fresh manager and main window, made now.
  void Start() {
    if (window_ != 0) loop_.CloseWindow(window_);
    manager_.reset();
    handled_.clear();
    start_ = clock_.SteadyMs();
    manager_ = std::make_unique<TItemManager_YSCL>(&loop_);
    // The main window's handlers: post while the item is active, work otherwise.
    window_ = loop_.RegisterWindow([this](Message& m) -> int64_t {
      TItem_STSX& item = m.msg == kMsgStockUpdate ? manager_->StockUpdates() : manager_->MinuteBars();
      if (item.Active()) {
        item.Post(window_);
      } else {
        handled_.push_back(std::to_string(Elapsed()) + ":" + std::to_string(m.msg));
      }
      return 0;
    });
    manager_->SignalRequests().SetSender([this](HWND window, const std::string& code) {
      EXPECT_EQ(window, window_);
      EXPECT_FALSE(manager_->SignalRequests().Active());
      handled_.push_back(std::to_string(Elapsed()) + ":" + code);
    });
  }
  int64_t Elapsed() const { return clock_.SteadyMs() - start_; }
  void Run(const std::vector<Event>& events, int64_t until) {
    for (const Event& e : events) {
      loop_.AdvanceClock(e.at - Elapsed());
      if (e.kind == kRequest) {
        manager_->SignalRequests().Request(window_, e.code);
      } else {
        (void)loop_.SendMessage(window_, e.kind);
      }
    }
    loop_.AdvanceClock(until - Elapsed());
  }

  FakeClock clock_;
  ScopedClock scoped_{clock_};
  MessageLoop loop_;
  std::unique_ptr<TItemManager_YSCL> manager_;
  HWND window_ = 0;
  int64_t start_ = 0;
  std::vector<std::string> handled_;
};

TEST_F(ItemManagerTest, FoldsBurstsAndFlipsOnTheThreeHundredMillisecondTick) {
  struct Case {
    const char* name;
    std::vector<Event> events;
    std::vector<std::string> handled;
  } cases[] = {
      {"two 1624 100 ms apart: at once, then once 300..600 ms later",
       {{0, 1624, ""}, {100, 1624, ""}},
       {"0:1624", "600:1624"}},
      {"after 300 ms of quiet a message is handled at once",
       {{0, 1624, ""}, {400, 1624, ""}},
       {"0:1624", "400:1624"}},
      {"ten 1695 50 ms apart: at once, then on the first tick 300 ms after the tenth",
       {{1000, 1695, ""}, {1050, 1695, ""}, {1100, 1695, ""}, {1150, 1695, ""}, {1200, 1695, ""},
        {1250, 1695, ""}, {1300, 1695, ""}, {1350, 1695, ""}, {1400, 1695, ""}, {1450, 1695, ""}},
       {"1000:1695", "1800:1695"}},
      {"the two debouncers keep their own time",
       {{0, 1624, ""}, {100, 1695, ""}, {200, 1624, ""}},
       {"0:1624", "100:1695", "600:1624"}},
      {"five stocks within a second: one request, for the fifth",
       {{0, kRequest, "A"}, {200, kRequest, "B"}, {400, kRequest, "C"}, {600, kRequest, "D"}, {800, kRequest, "E"}},
       {"1200:E"}},
      {"the stock just sent again asks nothing until another was shown",
       {{0, kRequest, "A"}, {600, kRequest, "A"}, {700, kRequest, "B"}, {1000, kRequest, "A"}},
       {"300:A", "1500:A"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    Run(c.events, 3000);
    EXPECT_EQ(handled_, c.handled);
    EXPECT_FALSE(manager_->StockUpdates().Pending());
    EXPECT_FALSE(manager_->SignalRequests().Pending());
    EXPECT_FALSE(manager_->TimerArmed());
  }
}

// Nothing deferred, nothing ticks: the timer starts with the first deferred
// message or request, on the rhythm of 300 ms from the manager's start, and
// stops once everything went out.
TEST_F(ItemManagerTest, TheTimerRunsOnlyWhileSomethingIsDeferred) {
  EXPECT_EQ(loop_.NextTimerDueMs(), -1);
  Run({{0, 1624, ""}}, 50);  // handled at once
  EXPECT_EQ(loop_.NextTimerDueMs(), -1);
  Run({{100, 1624, ""}}, 100);
  EXPECT_EQ(loop_.NextTimerDueMs(), start_ + 300);
  Run({}, 1000);
  EXPECT_EQ(handled_, (std::vector<std::string>{"0:1624", "600:1624"}));
  EXPECT_EQ(loop_.NextTimerDueMs(), -1);
  Run({{1050, kRequest, "A"}}, 1050);
  EXPECT_EQ(loop_.NextTimerDueMs(), start_ + 1200);
  Run({}, 5000);
  EXPECT_EQ(handled_.back(), "1500:A");
  EXPECT_EQ(loop_.NextTimerDueMs(), -1);
  EXPECT_FALSE(manager_->TimerArmed());
}

// The main window stops the timer when it closes: what is pending stays
// pending, and the items are active (handlers post) throughout.
TEST_F(ItemManagerTest, AStoppedTimerHandlesNothingMore) {
  Run({{0, 1624, ""}, {100, 1624, ""}, {150, kRequest, "A"}}, 200);
  manager_->SetTimerActive(false);
  loop_.AdvanceClock(5000);
  EXPECT_EQ(handled_, std::vector<std::string>{"0:1624"});
  EXPECT_TRUE(manager_->StockUpdates().Pending());
  EXPECT_TRUE(manager_->SignalRequests().Pending());
  EXPECT_TRUE(manager_->StockUpdates().Active());
  manager_->SetTimerActive(true);
  loop_.AdvanceClock(300);
  EXPECT_EQ(handled_.size(), 3u);
}

// The manager made on first use answers the views' suspension; nested
// batches keep the charts suspended until the outer one ends.
TEST_F(ItemManagerTest, RedrawSuspensionNestsAndIsTheChartsOwn) {
  TItemManager_YSCL& global = GetItemManagerYSCL();
  ASSERT_EQ(RedrawSuspension(), &global.RedrawSuspension());
  RedrawSuspension()->SetSuspended(true);
  RedrawSuspension()->SetSuspended(true);
  RedrawSuspension()->SetSuspended(false);
  EXPECT_TRUE(ChartRedrawsSuspended());
  EXPECT_TRUE(global.RedrawSuspension().Suspended());
  RedrawSuspension()->SetSuspended(false);
  EXPECT_FALSE(ChartRedrawsSuspended());
  FreeItemManagerYSCL();
  EXPECT_EQ(RedrawSuspension(), nullptr);
}

}  // namespace
}  // namespace qa::app
