// A name resolver for tests, installed for one scope (platform/Net's
// SetNameResolver): every name is either held unanswered until Release (a
// resolver that hangs) or answered at once as 127.0.0.1 (a name of the test
// hosts on loopback). Leaving the scope releases what is held and waits
// (bounded) until the held lookups have ended, then puts getaddrinfo back.
//
// Threads: the lookups run on the net layer's threads; the methods are
// thread-safe.
#pragma once

namespace qa::test {

class ScopedTestResolver {
 public:
  enum class Mode { kHang, kLoopback };
  explicit ScopedTestResolver(Mode mode);
  ~ScopedTestResolver();
  ScopedTestResolver(const ScopedTestResolver&) = delete;
  ScopedTestResolver& operator=(const ScopedTestResolver&) = delete;

  // Held lookups are answered (as 127.0.0.1), now and from now on.
  void Release();
  // Names asked for so far.
  int Asked() const;
};

}  // namespace qa::test
