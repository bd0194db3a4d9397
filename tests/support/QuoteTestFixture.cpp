/*
 * Waits for conditions under a real-time bound and records window messages so tests can count
 * them. PumpUntil serves the loop on the calling thread while a helper thread keeps waking it;
 * SpinUntil only yields. MessageRecorder stores each message before handing it on, and its Count
 * methods read that record.
 */
#include "tests/support/QuoteTestFixture.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

#include "platform/Threads.h"

namespace qa::test {

bool PumpUntil(MessageLoop& loop, const std::function<bool()>& done, int bound_ms) {
  std::atomic<bool> expired{false};
  SyncEvent finished;
  std::thread watchdog([&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(bound_ms);
    while (!finished.WaitFor(2)) {
      // Set before the Wake below, so the last wake finds it and RunUntil can end even if done()
      // stays false.
      if (std::chrono::steady_clock::now() >= deadline) expired = true;
      loop.Wake();
      if (expired) return;
    }
  });
  loop.RunUntil([&] { return done() || expired.load(); });
  finished.Set();
  watchdog.join();
  // Asked again once the watchdog is gone: a condition that came true just as the time ran out
  // still counts as met.
  return done();
}

bool SpinUntil(const std::function<bool()>& done, int bound_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(bound_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return done();
    std::this_thread::yield();
  }
  return true;
}

MessageRecorder::MessageRecorder(MessageLoop& loop, std::function<void(Message&)> also)
    : window(loop.RegisterWindow([this](Message& m) {
        std::string text;
        if (auto* t = PayloadAs<TextPayload>(m)) text = t->text;
        got.push_back({m.msg, m.wparam, m.lparam, std::move(text)});
        if (also_) also_(m);
        return 0;
      })),
      also_(std::move(also)) {}

int MessageRecorder::Count(uint32_t msg) const {
  int n = 0;
  for (const Got& g : got) n += g.msg == msg;
  return n;
}

int MessageRecorder::Count(uint32_t msg, int64_t wparam) const {
  int n = 0;
  for (const Got& g : got) n += g.msg == msg && g.wparam == wparam;
  return n;
}

// The clock members come first, so they are set up before the loop and the
// server and outlive both.
QuoteServerTest::QuoteServerTest(TDateTime fake_market_now, QuoteTestServer::Options server_options)
    : clock_(std::in_place, fake_market_now), scoped_clock_(std::in_place, *clock_), server_(server_options) {}

void QuoteServerTest::SetUp() { ASSERT_TRUE(server_.Start()); }

}  // namespace qa::test
