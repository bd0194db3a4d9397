/*
 * Makes repeatable test series: a list of weekdays collected backwards from a date, and a
 * pseudo-random stream that depends only on the code.
 */
#include "tests/support/BarSeries.h"

#include "platform/Conventions.h"

namespace qa::test {

std::vector<int32_t> Weekdays(int32_t last, int count) {
  std::vector<int32_t> out;
  TDateTime d = conv::YmdToDate(last).value_or(0);
  while (static_cast<int>(out.size()) < count) {
    const int wd = conv::DayOfWeek(d);
    if (wd != 1 && wd != 7) out.push_back(conv::DateToYmd(d));
    d = conv::IncDay(d, -1);
  }
  return {out.rbegin(), out.rend()};
}

// A zero state would yield zeros forever; the constant keeps code 0 away from it.
CodeRandom::CodeRandom(int32_t code) : x_(0x9E3779B97F4A7C15ULL ^ static_cast<uint64_t>(code) * 0x100000001B3ULL) {}

uint64_t CodeRandom::Next() {
  x_ ^= x_ << 13;
  x_ ^= x_ >> 7;
  x_ ^= x_ << 17;
  return x_;
}

}  // namespace qa::test
