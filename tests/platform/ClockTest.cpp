#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace qa {
namespace {

constexpr double kMsPerDay = 86400000.0;

TEST(FakeClockTest, AdvanceAndSleepMoveBothClocks) {
  FakeClock clock(45292.5, 1000);  // 2024-01-01 12:00
  EXPECT_EQ(clock.MarketNow(), 45292.5);
  EXPECT_EQ(clock.SteadyMs(), 1000);

  clock.Advance(250);
  clock.SleepMs(750);
  EXPECT_EQ(clock.SteadyMs(), 2000);
  EXPECT_NEAR(clock.MarketNow(), 45292.5 + 1000 / kMsPerDay, 1e-9);

  // The steady clock never runs backwards.
  clock.Advance(-500);
  clock.SleepMs(0);
  EXPECT_EQ(clock.SteadyMs(), 2000);

  clock.SetMarketNow(45000.25);
  EXPECT_EQ(clock.MarketNow(), 45000.25);
  EXPECT_EQ(clock.SteadyMs(), 2000);
}

TEST(FakeClockTest, ConcurrentAdvancesAreNotLost) {
  FakeClock clock(0, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&clock] {
      for (int i = 0; i < 1000; ++i) clock.SleepMs(1);
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(clock.SteadyMs(), 4000);
}

TEST(ClockTest, ScopedClockInstallsAndRestores) {
  Clock* system = &GetClock();
  {
    FakeClock fake(45292.5, 777);
    ScopedClock scoped(fake);
    EXPECT_EQ(&GetClock(), &fake);
    EXPECT_EQ(TickCountMs(), 777);
    EXPECT_EQ(Now(), 45292.5);
    EXPECT_EQ(TodayYmd(), 20240101);
    EXPECT_EQ(NowHns(), 120000);
    fake.Advance((3600 + 61) * 1000);
    EXPECT_EQ(NowHns(), 130101);
  }
  EXPECT_EQ(&GetClock(), system);
  EXPECT_NE(dynamic_cast<SystemClock*>(&GetClock()), nullptr);
}

// A command that installs a clock of its own inside a test (qa-cli's window
// main, its chart commands) leaves the test's clock installed after it.
TEST(ClockTest, ScopedClocksNestAndPutBackTheClockTheyFound) {
  Clock* system = &GetClock();
  FakeClock outer(45292.5, 1);
  {
    ScopedClock a(outer);
    {
      FakeClock inner(45000.25, 2);
      ScopedClock b(inner);
      EXPECT_EQ(&GetClock(), &inner);
    }
    EXPECT_EQ(&GetClock(), &outer);
    EXPECT_EQ(TodayYmd(), 20240101);
  }
  EXPECT_EQ(&GetClock(), system);
}

// Around midnight, Beijing time: the market's date turns at 00:00 UTC+8
// (16:00 UTC), a month's end too, and the hour of day follows.
TEST(ClockTest, TheMarketDateTurnsAtBeijingMidnight) {
  const TDateTime april30 = conv::EncodeDate(2024, 4, 30);
  FakeClock clock(april30 + 23.5 / 24);
  ScopedClock scoped(clock);
  EXPECT_EQ(TodayYmd(), 20240430);
  EXPECT_EQ(NowHns(), 233000);
  clock.Advance(3600 * 1000);  // 00:30
  EXPECT_EQ(TodayYmd(), 20240501);
  EXPECT_EQ(NowHns(), 3000);
}

// Restores the TZ variable on scope exit.
class TzGuard {
 public:
  TzGuard() {
    const char* tz = std::getenv("TZ");
    had_ = tz != nullptr;
    if (had_) old_ = tz;
  }
  ~TzGuard() {
    if (had_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  bool had_ = false;
  std::string old_;
};

TEST(SystemClockTest, MarketTimeIsUtcPlusEightWhateverTheHostZone) {
  TzGuard guard;
  SystemClock clock;
  for (const char* tz : {"UTC", "America/New_York", "Asia/Tokyo", "EST5EDT", "Pacific/Chatham"}) {
    SCOPED_TRACE(tz);
    setenv("TZ", tz, 1);
    tzset();
    // The bounds come from the same system clock: std::time() reads a coarse
    // clock that lags it by up to a tick, so near a second's end it could
    // name the second before while the market clock is already past it.
    const auto unix_days = [](std::chrono::system_clock::time_point t) {
      return 25569.0 + (std::chrono::duration<double>(t.time_since_epoch()).count() + 8 * 3600) / 86400.0;
    };
    const double before = unix_days(std::chrono::system_clock::now());
    const double market = clock.MarketNow();
    const double after = unix_days(std::chrono::system_clock::now());
    // The market clock counts whole milliseconds (1 ms is 1.2e-8 days).
    EXPECT_GE(market, before - 2e-8);
    EXPECT_LE(market, after + 1e-9);
  }
}

// A system clock set to another moment: its market time starts there and
// runs on in real time, at 23:30 and at 00:30 Beijing time alike, whatever
// the host's zone; its steady clock is the system's.
TEST(SystemClockTest, AShiftedClockRunsFromTheMomentItWasSetTo) {
  TzGuard guard;
  for (const char* tz : {"UTC", "Asia/Shanghai"}) {
    setenv("TZ", tz, 1);
    tzset();
    for (const double at : {conv::EncodeDate(2024, 4, 30) + 23.5 / 24, conv::EncodeDate(2024, 5, 1) + 0.5 / 24}) {
      SCOPED_TRACE(std::string(tz) + " " + std::to_string(at));
      SystemClock clock = SystemClock::At(at);
      const double now = clock.MarketNow();
      EXPECT_GE(now, at - 1e-9);
      EXPECT_LE(now, at + 60.0 / 86400);  // a minute at most
      EXPECT_NEAR(clock.Shift(), at - SystemClock().MarketNow(), 60.0 / 86400);
      ScopedClock scoped(clock);
      EXPECT_EQ(TodayYmd(), at < conv::EncodeDate(2024, 5, 1) ? 20240430 : 20240501);
    }
  }
  EXPECT_EQ(SystemClock().Shift(), 0);
}

TEST(SystemClockTest, SteadyClockDoesNotGoBack) {
  SystemClock clock;
  const int64_t a = clock.SteadyMs();
  const int64_t b = clock.SteadyMs();
  EXPECT_LE(a, b);
}

}  // namespace
}  // namespace qa
