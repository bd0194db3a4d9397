// The system-plate list for the quote test server:
//   32 (any body) -> 32  int32 plate version, int32 record count, then the
//        records of 56 bytes: five GBK level names of 10 bytes and a GBK code
//        of 6 bytes, each NUL-padded.
// The list: the group "行业" of 31 plates ("行业01" .. "行业31", more than a
// menu column holds), the group "概念" with "芯片" and "军工", and the plate
// "自选"; each plate holds the codes given (in turn). Handlers run on the
// server thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/QuoteTestServer.h"

namespace qa::test {

class PlateListScript {
 public:
  static constexpr uint8_t kFramePlates = 32;
  static constexpr size_t kPlateRecordSize = 56;
  static constexpr int kIndustryPlates = 31;

  PlateListScript(QuoteTestServer& server, int32_t version, std::vector<int32_t> codes);
  PlateListScript(const PlateListScript&) = delete;
  PlateListScript& operator=(const PlateListScript&) = delete;

  // One record per plate and code: levels, then the code.
  struct Entry {
    std::vector<std::string> levels;  // UTF-8
    int32_t code = 0;
  };
  const std::vector<Entry>& Entries() const { return entries_; }
  // The version the list's answer carries (the plate-version check's answer).
  int32_t Version() const { return version_; }
  std::string Body() const;

 private:
  int32_t version_;
  std::vector<Entry> entries_;
};

}  // namespace qa::test
