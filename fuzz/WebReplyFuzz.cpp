// Fuzzes the web services' JSON replies: arbitrary bytes as the body of a
// list reply of each kind (the stock-pool and advisor lists with their
// profit forms), of the token reply and of the holiday file. Crashes,
// sanitizer reports, escaping exceptions and these are findings: a failed
// list reply that added records, a token reply taken as success without a
// token, a failure without a reason where one is owed.
//
// Input: selector u8 | body. Selector mod 7: 0-4 a list reply of that
// kind, 5 the token reply, 6 the holiday file.
//
// The same source builds under libFuzzer and with the corpus replay driver
// of the tests (tests/fuzz_replay/ReplayMain.cpp).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "quote/StockPools.h"
#include "web/Holidays.h"
#include "web/PoolApi.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qa::web;
  if (size == 0) return 0;
  const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
  const int selector = data[0] % 7;
  std::string error;
  if (selector < 5) {
    qa::TQaPoolObjects list;
    list.resize(1);  // what the caller held before
    const bool ok = ParsePoolReply(body, static_cast<TPoolReplyKind>(selector), list, error);
    Check(ok || list.size() == 1);  // a failed reply adds nothing
    Check(ok || !error.empty());    // and always says why
  } else if (selector == 5) {
    std::string token;
    if (ParseTokenReply(body, token, error)) Check(!token.empty());
  } else {
    std::vector<TQaHolidayEntry> entries;
    (void)TQaHolidays::ParseHolidays(body, entries);
  }
  return 0;
}
