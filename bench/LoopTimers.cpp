// A wake-up of the GUI thread's loop that finds no timer due, as the
// program's loop has between a push's items: 150 timers running (the views
// and windows of a session keep about that many), none due for seconds.
// BM_WakeNoTimerDue times such a wake-up. Floor: BM_WakeNoTimers, the same
// wake-up with no timer running.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/Loop.h"

namespace {

using namespace qa;

constexpr int kTimers = 150;

struct Timers {
  MessageLoop loop;
  std::vector<std::unique_ptr<TTimer>> timers;
  std::vector<std::unique_ptr<char[]>> spacers;  // the timers apart in memory, as a session's are
  explicit Timers(int n) {
    for (int i = 0; i < n; ++i) {
      spacers.push_back(std::make_unique<char[]>(512));
      auto t = std::make_unique<TTimer>(&loop);
      t->SetInterval(60000 + 1000 * i);
      t->SetOnTimer([] {});
      timers.push_back(std::move(t));
    }
  }
};

void BM_WakeNoTimerDue(benchmark::State& state) {
  Timers t(kTimers);
  for (auto _ : state) benchmark::DoNotOptimize(t.loop.ProcessMessages());
}
BENCHMARK(BM_WakeNoTimerDue);

void BM_WakeNoTimers(benchmark::State& state) {
  Timers t(0);
  for (auto _ : state) benchmark::DoNotOptimize(t.loop.ProcessMessages());
}
BENCHMARK(BM_WakeNoTimers);

}  // namespace
