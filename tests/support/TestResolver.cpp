/*
 * Replaces the net layer's name lookup with one that reads its mode from a single process-wide
 * state. Lookup threads wait on that state's condition variable until a release, then resolve to
 * loopback.
 */
#include "tests/support/TestResolver.h"

#include <netdb.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/Net.h"

namespace qa::test {
namespace {

struct ResolverState {
  std::mutex mu;
  std::condition_variable cv;
  ScopedTestResolver::Mode mode = ScopedTestResolver::Mode::kLoopback;
  bool released = false;
  int asked = 0;
};

// A function-local static outlives every scope, so a lookup still running after the destructor's
// wait finds a valid mutex.
ResolverState& State() {
  static ResolverState state;
  return state;
}

int TestResolve(const char*, const char* service, const addrinfo* hints, addrinfo** out) {
  ResolverState& s = State();
  {
    std::unique_lock<std::mutex> hold(s.mu);
    // Counted before the wait, so held lookups show in Asked too.
    ++s.asked;
    if (s.mode == ScopedTestResolver::Mode::kHang) s.cv.wait(hold, [&s] { return s.released; });
  }
  // The hints are const, so a copy takes the flag that keeps getaddrinfo from doing a real lookup.
  addrinfo numeric = *hints;
  numeric.ai_flags |= AI_NUMERICHOST;
  return ::getaddrinfo("127.0.0.1", service, &numeric, out);
}

}  // namespace

ScopedTestResolver::ScopedTestResolver(Mode mode) {
  ResolverState& s = State();
  {
    // The state is shared by all scopes, so it is reset before the resolver goes in; two scopes
    // must not overlap.
    std::lock_guard<std::mutex> hold(s.mu);
    s.mode = mode;
    s.released = false;
    s.asked = 0;
  }
  SetNameResolver(&TestResolve);
}

ScopedTestResolver::~ScopedTestResolver() {
  // Releasing must come first, or the wait below would run its full time on held lookups.
  Release();
  // The held lookups end now; bounded, never reached when all is well.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (PendingNameLookups() > 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  SetNameResolver(nullptr);
}

void ScopedTestResolver::Release() {
  ResolverState& s = State();
  {
    std::lock_guard<std::mutex> hold(s.mu);
    s.released = true;
  }
  s.cv.notify_all();
}

int ScopedTestResolver::Asked() const {
  ResolverState& s = State();
  std::lock_guard<std::mutex> hold(s.mu);
  return s.asked;
}

}  // namespace qa::test
