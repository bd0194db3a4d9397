// The news replies: the general news lists (frame 179) and the information
// list of one stock (frame 178), which fill the news caches of the data
// manager (quote/ReplyCaches.h). The caches notify their observers (the news
// panels); the handlers post no message.
//
// Bodies (little-endian, no body header):
// - 179: list kind i32 (2 to 5), count n i32, n news records of 62 bytes.
// - 178: stock code i32, list kind i32 (3 or 4), count n i32, n records of
//   66 bytes.
// A count that is negative or claims more records than the body holds drops
// the body.
//
// Threads: as every handler (quote/StockProtocol.h).
#pragma once

#include <cstdint>
#include <string>

#include "quote/StockProtocol.h"

namespace qa {

// Frame 179: kinds 2, 3, 4 and 5 go to the news caches 0 to 3; other kinds
// and an empty list change nothing. Records whose id a cache holds are not
// taken again.
class TStockProtocol_XWZX : public TStockProtocol_JX {
 public:
  explicit TStockProtocol_XWZX(TStockProtocolOwner& owner);
  void Deliver() override;
};

// Frame 178: kind 3 goes to the stock-information cache 0, kind 4 to cache 1,
// only when the cache still shows the body's stock code.
class TStockProtocol_STKZX : public TStockProtocol_JX {
 public:
  explicit TStockProtocol_STKZX(TStockProtocolOwner& owner);
  // The request body: five int32 in the order the server reads them:
  // code, value2, value4, value3, value5.
  static std::string RequestBody(int32_t code, int32_t value2, int32_t value3, int32_t value4, int32_t value5);
  void Request(HWND window, int32_t code, int32_t value2, int32_t value3, int32_t value4, int32_t value5);
  void Deliver() override;
};

}  // namespace qa
