// The data-state exchange of the program's exit check for the quote test
// server:
//   194 (any body) -> 194  int32 version 1, uint8 flag (1: newer data exist;
//        default 0, set with SetFlag)
//   134 (the newest-data request, command 1636) -> 132  int32 date, uint8
//        status 36 (the download is complete)
// Handlers run on the server thread; the setters take effect for the next
// request.
#pragma once

#include <atomic>
#include <cstdint>

#include "tests/support/QuoteTestServer.h"

namespace qa::test {

class DataStateScript {
 public:
  static constexpr uint8_t kFrameDataState = 194;
  static constexpr uint8_t kFrameNewestData = 134;
  static constexpr uint8_t kFrameDownloadStatus = 132;
  static constexpr uint8_t kStatusComplete = 36;

  explicit DataStateScript(QuoteTestServer& server);
  DataStateScript(const DataStateScript&) = delete;
  DataStateScript& operator=(const DataStateScript&) = delete;

  void SetFlag(uint8_t flag) { flag_ = flag; }
  void SetDate(int32_t date) { date_ = date; }

 private:
  std::atomic<uint8_t> flag_{0};
  std::atomic<int32_t> date_{20240628};
};

}  // namespace qa::test
