// Building blocks of the made-up day bars that tests write into a program
// folder: the trading days (weekdays) ending at a date, and a small
// deterministic random walk per stock code. No state shared; any thread.
#pragma once

#include <cstdint>
#include <vector>

namespace qa::test {

// Weekdays ending at `last` (or the weekday before it), oldest first.
std::vector<int32_t> Weekdays(int32_t last, int count);

// A xorshift generator seeded from a stock code: the same code gives the
// same numbers in every run, different codes different ones.
class CodeRandom {
 public:
  explicit CodeRandom(int32_t code);
  uint64_t Next();

 private:
  uint64_t x_;
};

}  // namespace qa::test
