/*
 * Checks the data manager's lifetime and its two status tasks: one asks the server for the
 * computation state at intervals, the other sends a text message when a computation is late. The
 * tasks reach the outside through a set of hooks, which the tests replace with counters, a fixed
 * state table and a recording sender. The manager, hooks and settings are global, so the fixture
 * frees or resets them after each test. The state switch has to be on before the manager is first
 * asked for, because that is when the tasks are made.
 */
#include "quote/DataManager.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/Vocabulary.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Loop.h"
#include "platform/Text.h"
#include "quote/GlobalAccessors.h"
#include "quote/LogicCaches.h"
#include "quote/QuoteStores.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

// Keeps each message as a pair of numbers and text instead of sending it. The views are copied
// into strings, since they need not outlive the call.
class RecordingSms : public TTelMessageSender {
 public:
  std::vector<std::pair<std::string, std::string>> sent;
  void SendTelMessage(std::string_view numbers, std::string_view text) override {
    sent.emplace_back(std::string(numbers), std::string(text));
  }
};

// Dates count in days, so tests add a fraction for the time of day: 10.0 / 24 is 10:00.
const TDateTime kTuesday = conv::EncodeDate(2024, 1, 2);

class DataManagerTest : public ::testing::Test {
 protected:
  // The manager goes first, while the hooks its tasks use are still set. The hooks are cleared
  // next, because they refer to local variables of the finished test.
  ~DataManagerTest() override {
    FreeDataManager();
    SetStatusTaskHooks({});
    FreeGlobalConfigs();
    FreeDataSourceManager();
    FreeQuoteStores();
  }
  TConfigItem_JSZT& Section() { return GetSysConfig().GetJSZT(); }

  test::TempDir dir_{/*as_program_dir=*/true};
  FakeClock clock_{kTuesday + 10.0 / 24};
  ScopedClock use_{clock_};
  MessageLoop loop_;
};

TEST_F(DataManagerTest, SecondManagerRaisesError) {
  TDataManager& first = DataManager();
  EXPECT_EQ(&DataManager(), &first);
  try {
    // The constructor itself refuses a second instance, so the rule also holds for code that
    // bypasses DataManager().
    TDataManager second;
    FAIL() << "a second manager was made";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Error");
  }
  // The failed attempt must not replace or clear the registered manager.
  EXPECT_EQ(DataManagerIfAny(), &first);
}

TEST_F(DataManagerTest, StatusTasksOnlyWithTheSwitchOnAtStart) {
  TDataManager& dm = DataManager();
  const size_t count = dm.OwnedCount();
  // The switch is read when the manager is made, so turning it on afterwards adds no task.
  Section().SetState(true);  // later: makes nothing by itself
  EXPECT_EQ(dm.OwnedCount(), count);
}

TEST_F(DataManagerTest, StateTaskAsksEveryTwoMinutesWhileConnected) {
  Section().SetState(true);
  int requests = 0;
  bool connected = true;
  TStatusTaskHooks hooks;
  // The hook captures the local flag by reference, so the test can drop and restore the connection
  // while the task runs.
  hooks.is_connected = [&] { return connected; };
  hooks.request_state = [&] { ++requests; };
  SetStatusTaskHooks(hooks);
  TDataManager& dm = DataManager();
  ASSERT_EQ(dm.OwnedCount(), 5u);  // two timers, two tasks, the first state cache

  // 118 seconds are still too few; the next 2 make 120 and bring the first request.
  loop_.AdvanceClock(118000);
  EXPECT_EQ(requests, 0);
  loop_.AdvanceClock(2000);
  EXPECT_EQ(requests, 1);
  // A turn that falls due without a connection is skipped and makes no request.
  connected = false;
  loop_.AdvanceClock(120000);
  EXPECT_EQ(requests, 1);
  connected = true;
  // Connected again but at 17:00, so the time window alone holds the request back.
  clock_.SetMarketNow(kTuesday + 17.0 / 24);  // after the trading window
  loop_.AdvanceClock(120000);
  EXPECT_EQ(requests, 1);
}

TEST_F(DataManagerTest, AlarmTaskRunsAfterEachRefillOfTheStateCache) {
  Section().SetState(true);
  // The item holds the alarm time, the kind, the lag in minutes and the phone numbers. A lag of 1
  // before 10:00 wants the state of kind 5 from 09:59 or later, and the hook's 08:00 is late.
  Section().SetItems({{10.0 / 24, 5, 1, "13800000000"}});
  TDataSourceE state_cache;
  RecordingSms sms;
  TStatusTaskHooks hooks;
  hooks.state_cache = [&] { return &state_cache; };
  hooks.state_of = [](int kind, int32_t& status) {
    status = 80000;
    return kind == 5;
  };
  hooks.sms = &sms;
  SetStatusTaskHooks(hooks);
  // Called just to create the manager, and with it the tasks; the switch and the items must be set
  // by now.
  DataManager();
  // At 10:30 the 10:00 alarm has passed, so the next refill makes it due.
  clock_.SetMarketNow(kTuesday + 10.5 / 24);
  // Activating the cache notifies its listeners during the call, so the message can be checked
  // right after it.
  state_cache.SetActive(true);
  ASSERT_EQ(sms.sent.size(), 1u);
  EXPECT_EQ(sms.sent[0].first, "13800000000");
  EXPECT_EQ(sms.sent[0].second, "计算异常:" + std::string(CalcStateKindName(5)));
  FreeDataManager();  // the task goes before the cache it listens to
}

// Without a state_cache hook the alarm task listens to the data manager's
// first computation-state cache, which the state reply refills.
TEST_F(DataManagerTest, AlarmTaskListensToTheFirstStateCacheByDefault) {
  Section().SetState(true);
  Section().SetItems({{10.0 / 24, 5, 1, "13800000000"}});
  RecordingSms sms;
  TStatusTaskHooks hooks;
  hooks.state_of = [](int kind, int32_t& status) {
    status = 80000;
    return kind == 5;
  };
  hooks.sms = &sms;
  SetStatusTaskHooks(hooks);
  DataManager();
  clock_.SetMarketNow(kTuesday + 10.5 / 24);
  const RDataRecords_JSZT state[] = {{5, {}, 0, 0, 80000, 0, 1, 0, {}}};
  // The refill goes through the cache's own Update, the way a state reply would, and no test code
  // calls the alarm check.
  DataManager().GetStockData_JSZT()->Update(state, true, 0);
  EXPECT_EQ(sms.sent.size(), 1u);
  FreeDataManager();
}

// One row of the alarm table: an alarm setting, the time of the last check, the current time and
// the message expected.
struct AlarmCase {
  const char* name;
  RDataRecords_JSZT_BJ alarm;
  TDateTime previous_check;  // 0: never
  TDateTime now;
  std::string text;  // "" when nothing is sent
};

// An alarm fires if its time lies between the last check and now, it is not before nine, and it
// has a lag and a phone number. Kind 200 stands for all kinds. With a lag of 60 a 10:00 alarm
// wants states from 09:00:00 on, so 85959 is late and 95000 is not.
TEST_F(DataManagerTest, AlarmCheck) {
  const std::string late = "计算异常:" + std::string(CalcStateKindName(5)) + "," +
                           std::string(CalcStateKindName(7));
  const double h10 = 10.0 / 24;
  const std::vector<AlarmCase> cases = {
      {"passed since the last check", {h10, 200, 60, " 139 "}, kTuesday + 9.9 / 24,
       kTuesday + 10.1 / 24, late},
      {"one kind only", {h10, 5, 60, "139"}, kTuesday + 9.9 / 24, kTuesday + 10.1 / 24,
       "计算异常:" + std::string(CalcStateKindName(5))},
      {"first check after midnight", {h10, 200, 60, "139"}, kTuesday - 1 + 11.0 / 24,
       kTuesday + 10.5 / 24, late},
      {"passed before the last check", {h10, 200, 60, "139"}, kTuesday + 10.01 / 24,
       kTuesday + 10.5 / 24, ""},
      {"not yet", {h10, 200, 60, "139"}, 0, kTuesday + 9.5 / 24, ""},
      {"before nine", {8.5 / 24, 200, 60, "139"}, 0, kTuesday + 10.5 / 24, ""},
      {"no lag", {h10, 200, 0, "139"}, 0, kTuesday + 10.5 / 24, ""},
      {"no numbers", {h10, 200, 60, "  "}, 0, kTuesday + 10.5 / 24, ""},
      {"nothing late", {h10, 6, 60, "139"}, 0, kTuesday + 10.5 / 24, ""},
      // The lag counts minutes: 30 before 10:00 is 09:30:00.
      {"30 minutes, state at 09:29", {h10, 8, 30, "139"}, 0, kTuesday + 10.5 / 24,
       "计算异常:" + std::string(CalcStateKindName(8))},
      {"30 minutes, state at 09:30", {h10, 9, 30, "139"}, 0, kTuesday + 10.5 / 24, ""},
  };

  for (const AlarmCase& c : cases) {
    RecordingSms sms;
    TStatusTaskHooks hooks;
    // The fixed state table. Times are written as HHMMSS, and a kind that returns false has no
    // record and is not reported as late.
    hooks.state_of = [](int kind, int32_t& status) {
      switch (kind) {
        case 5: status = 80000; return true;   // late for 09:00
        case 6: status = 95000; return true;   // on time
        case 7: status = 85959; return true;   // late
        case 8: status = 92900; return true;   // late for 09:30
        case 9: status = 93000; return true;   // on time for 09:30
        default: return false;                 // no record
      }
    };
    hooks.sms = &sms;
    Section().SetItems({c.alarm});
    // Set anew for each row, because the check of the row before has moved it.
    Section().SetCheckTime(c.previous_check);
    clock_.SetMarketNow(c.now);
    RunStatusAlarmCheck(Section(), hooks);
    if (c.text.empty()) {
      EXPECT_TRUE(sms.sent.empty()) << c.name;
    } else {
      ASSERT_EQ(sms.sent.size(), 1u) << c.name;
      EXPECT_EQ(sms.sent[0].second, c.text) << c.name;
      // Spaces around the numbers are removed before sending: " 139 " goes out as "139".
      EXPECT_EQ(sms.sent[0].first, std::string(Trim(c.alarm.text))) << c.name;
    }
    // The check time moves to now even when nothing is sent. The tolerance is one second.
    EXPECT_NEAR(Section().GetCheckTime(), c.now, 1.0 / 86400) << c.name;
  }
}

// Many signal types share the result group of a lead type: 90, 100 and 110 belong to 85, and 109,
// 115 and 121 to 117. Types as far apart as 1 and 255 both land in group 54.
TEST_F(DataManagerTest, SignalResultGroups) {
  const std::pair<int, int> rows[] = {{78, 78},   {137, 137}, {130, 130}, {127, 127}, {126, 126},
                                      {124, 123}, {155, 123}, {85, 85},   {90, 85},   {100, 85},
                                      {110, 85},  {109, 117}, {115, 117}, {121, 117}, {1, 54},
                                      {54, 54},   {122, 122}, {255, 54}};
  for (auto [type, group] : rows) EXPECT_EQ(SignalResultGroup(type), group) << type;
}

}  // namespace
}  // namespace qa
