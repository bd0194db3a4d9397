// The program's sense of time, injectable so that tests drive it.
//
// Market time is Beijing time (UTC+8) whatever the host's zone: dates and
// trading sessions use it. The steady clock (milliseconds, monotonic) drives
// intervals: heartbeats, reconnects, time-outs, retries. Waiting goes through
// Clock::SleepMs so that a fake clock can advance instead of sleeping.
// The current clock is process-wide; set it before threads start.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/Conventions.h"

namespace qa {

class Clock {
 public:
  virtual ~Clock() = default;
  // Current market time (UTC+8) as TDateTime.
  virtual TDateTime MarketNow() const = 0;
  // Monotonic milliseconds since an arbitrary start.
  virtual int64_t SteadyMs() const = 0;
  // Waits ms milliseconds (a fake clock advances instead).
  virtual void SleepMs(int64_t ms) = 0;
};

// The system clock: real time shifted to UTC+8, std::chrono::steady_clock.
// A clock made with a shift runs its market time that many days ahead
// (behind, when negative): the real program at another moment of the
// calendar, as a test of the whole program wants it (its timers and time-outs
// still run in real time).
class SystemClock final : public Clock {
 public:
  SystemClock() = default;
  explicit SystemClock(TDateTime shift_days) : shift_(shift_days) {}
  // A system clock whose market time is `market_now` at this moment.
  static SystemClock At(TDateTime market_now);
  TDateTime MarketNow() const override;
  int64_t SteadyMs() const override;
  void SleepMs(int64_t ms) override;
  TDateTime Shift() const { return shift_; }

 private:
  TDateTime shift_ = 0;
};

// A clock for tests: time moves only when told. Thread-safe.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(TDateTime market_now = 0, int64_t steady_ms = 1000);
  TDateTime MarketNow() const override;
  int64_t SteadyMs() const override;
  void SleepMs(int64_t ms) override;  // advances both clocks by ms
  void SetMarketNow(TDateTime t);
  void Advance(int64_t ms);           // advances both clocks by ms
 private:
  mutable std::mutex mu_;
  TDateTime market_;
  int64_t steady_;
};

// The current clock (a SystemClock until SetClock is called).
Clock& GetClock();
// Installs a clock; nullptr restores the system clock. The caller keeps
// ownership and keeps the clock alive while it is installed.
void SetClock(Clock* clock);

// RAII installer for tests. It puts back the clock it found: a command
// that runs on a clock of its own inside a test leaves the test's clock
// installed after it.
class ScopedClock {
 public:
  explicit ScopedClock(Clock& c) : previous_(&GetClock()) { SetClock(&c); }
  ~ScopedClock() { SetClock(previous_); }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  Clock* previous_;
};

// Shorthands on the current clock.
TDateTime Now();        // market time
int TodayYmd();         // market date yyyymmdd
int NowHns();           // market time hhnnss
int64_t TickCountMs();  // steady milliseconds (GetTickCount)

}  // namespace qa
