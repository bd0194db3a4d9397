// The GUI side of the quote tests that talk to the quote test server on
// loopback: a loop served until a condition holds (bounded in real time,
// since socket data arrive when they arrive), a window that records what it
// is sent, and a fixture that gives each test a loop, such a window and a
// started server, with a fake clock installed when the test asks for one.
//
// Threads: everything here is used on the test's (GUI) thread; PumpUntil's
// condition may be made true by any thread.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Loop.h"
#include "tests/support/QuoteTestServer.h"

namespace qa::test {

// Bound of every wait of the quote tests; never reached when all is well.
inline constexpr int kQuoteWaitMs = 5000;

// Serves the loop until done() holds or bound_ms of real time pass; returns
// done(). done() may turn true on a worker without a message to the loop, so
// a helper thread wakes the loop every few milliseconds to look again.
bool PumpUntil(MessageLoop& loop, const std::function<bool()>& done, int bound_ms = kQuoteWaitMs);

// Waits, yielding and without serving any loop, until done() holds or
// bound_ms of real time pass; returns done(). For a condition that another
// thread makes true on its own.
bool SpinUntil(const std::function<bool()>& done, int bound_ms = kQuoteWaitMs);

// A window that records every message it gets: number, wParam, lParam and
// the text of a TextPayload. `also`, when given, then sees the message too
// (to hand it on to the object under test, or to read other payloads); a
// fixture whose object under test exists only later sets it with SetAlso.
class MessageRecorder {
 public:
  struct Got {
    uint32_t msg;
    int64_t wparam;
    int64_t lparam;
    std::string text;
  };

  explicit MessageRecorder(MessageLoop& loop, std::function<void(Message&)> also = nullptr);
  MessageRecorder(const MessageRecorder&) = delete;
  MessageRecorder& operator=(const MessageRecorder&) = delete;

  void SetAlso(std::function<void(Message&)> also) { also_ = std::move(also); }

  // The messages of that number (and wParam) received so far.
  int Count(uint32_t msg) const;
  int Count(uint32_t msg, int64_t wparam) const;

  std::vector<Got> got;
  HWND window;

 private:
  std::function<void(Message&)> also_;
};

// A loop, a recording window and a quote test server started in SetUp (a
// fixture's own SetUp calls this one, usually first and through
// ASSERT_NO_FATAL_FAILURE). Constructed with a market time, the fixture
// installs a FakeClock starting then for the test's whole life: before the
// loop and the server exist and until after they are gone.
class QuoteServerTest : public ::testing::Test {
 protected:
  QuoteServerTest() = default;
  explicit QuoteServerTest(TDateTime fake_market_now, QuoteTestServer::Options server_options = {});

  void SetUp() override;

  std::optional<FakeClock> clock_;  // set only with a market time
  std::optional<ScopedClock> scoped_clock_;
  MessageLoop loop_;
  MessageRecorder rec_{loop_};
  QuoteTestServer server_;
};

}  // namespace qa::test
