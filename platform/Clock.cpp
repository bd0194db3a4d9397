#include "platform/Clock.h"

#include <chrono>
#include <thread>

namespace qa {
namespace {

constexpr double kMsPerDay = 86400.0 * 1000.0;
// TDateTime of 1970-01-01 00:00 (days since 1899-12-30).
constexpr double kUnixEpochDays = 25569.0;
// Market time is Beijing time, which has no daylight saving.
constexpr int64_t kMarketOffsetMs = int64_t{8} * 3600 * 1000;

SystemClock& TheSystemClock() {
  static SystemClock clock;
  return clock;
}

std::atomic<Clock*> g_clock{nullptr};

}  // namespace

// Computed from UTC plus a fixed offset, never through the host's zone rules,
// so a host set to any TZ agrees with the exchange's calendar.
TDateTime SystemClock::MarketNow() const {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const int64_t unix_ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
  return kUnixEpochDays + static_cast<double>(unix_ms + kMarketOffsetMs) / kMsPerDay + shift_;
}

SystemClock SystemClock::At(TDateTime market_now) { return SystemClock(market_now - SystemClock().MarketNow()); }

int64_t SystemClock::SteadyMs() const {
  const auto since_start = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(since_start).count();
}

void SystemClock::SleepMs(int64_t ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

FakeClock::FakeClock(TDateTime market_now, int64_t steady_ms) : market_(market_now), steady_(steady_ms) {}

TDateTime FakeClock::MarketNow() const {
  std::lock_guard<std::mutex> lock(mu_);
  return market_;
}

int64_t FakeClock::SteadyMs() const {
  std::lock_guard<std::mutex> lock(mu_);
  return steady_;
}

void FakeClock::SleepMs(int64_t ms) { Advance(ms); }

void FakeClock::SetMarketNow(TDateTime t) {
  std::lock_guard<std::mutex> lock(mu_);
  market_ = t;
}

// Negative steps are ignored: the steady clock never runs backwards.
void FakeClock::Advance(int64_t ms) {
  if (ms <= 0) return;
  std::lock_guard<std::mutex> lock(mu_);
  steady_ += ms;
  market_ += static_cast<double>(ms) / kMsPerDay;
}

Clock& GetClock() {
  Clock* c = g_clock.load(std::memory_order_acquire);
  return c != nullptr ? *c : TheSystemClock();
}

void SetClock(Clock* clock) { g_clock.store(clock, std::memory_order_release); }

TDateTime Now() { return GetClock().MarketNow(); }

int TodayYmd() { return conv::DateToYmd(Now()); }

int NowHns() { return conv::TimeToHns(Now()); }

int64_t TickCountMs() { return GetClock().SteadyMs(); }

}  // namespace qa
