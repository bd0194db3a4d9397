// The quote test server's cloud-search answers: the after-close code list
// of a signal code byte (frame 181: request int32 1, code byte, two dates;
// answer code byte, count, codes) and the intraday picks (frame 184:
// request int32 -1, date; answer int32 -1, count, records of a 4-byte list
// title and a code). A code byte nobody set is answered with an empty list.
// Bodies are built here, independently of the client's encoders.
//
// Threads: the setters take a lock; handlers run on the server thread. The
// script must outlive the server's use of its handlers.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/QuoteTestServer.h"

namespace qa::test {

class CloudListScript {
 public:
  explicit CloudListScript(QuoteTestServer& server);

  void SetList(uint8_t code_byte, std::vector<int32_t> codes);
  // (title of at most 4 bytes, code) pairs.
  void SetPicks(std::vector<std::pair<std::string, int32_t>> picks);

  std::vector<std::string> Answer(uint8_t command, std::string_view payload) const;

 private:
  mutable std::mutex mu_;
  std::map<uint8_t, std::vector<int32_t>> lists_;
  std::vector<std::pair<std::string, int32_t>> picks_;
};

// A radar record with its price and the references of 涨幅, 最大涨幅 and
// 5分钟涨幅 (thousandths, 32-bit floats).
std::string ScldPriceRecord(double date_time, uint8_t kind, int32_t code, float price, float rise_ref,
                            float max_ref, float five_ref);

}  // namespace qa::test
