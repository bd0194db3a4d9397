#include "platform/Clock.h"

#include <gtest/gtest.h>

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
    const double before = 25569.0 + (static_cast<double>(std::time(nullptr)) + 8 * 3600) / 86400.0;
    const double market = clock.MarketNow();
    const double after = 25569.0 + (static_cast<double>(std::time(nullptr)) + 1 + 8 * 3600) / 86400.0;
    // The clock and std::time() reach days by different arithmetic: allow a
    // rounding step (1e-9 days is under 0.1 ms).
    EXPECT_GE(market, before - 1e-9);
    EXPECT_LE(market, after + 1e-9);
  }
}

TEST(SystemClockTest, SteadyClockDoesNotGoBack) {
  SystemClock clock;
  const int64_t a = clock.SteadyMs();
  const int64_t b = clock.SteadyMs();
  EXPECT_LE(a, b);
}

}  // namespace
}  // namespace qa
