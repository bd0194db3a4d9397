/*
 * Builds a fixed list of plates in the constructor and encodes it anew for each request of frame
 * 32. The handler captures this object but takes no lock: entries_ and version_ don't change after
 * construction, so the server thread can read them freely.
 */
#include "tests/support/PlateListScript.h"

#include <algorithm>
#include <cstdio>

#include "platform/Coding.h"
#include "platform/Text.h"
#include "tests/support/QuoteServerCodec.h"

namespace qa::test {
namespace {

// Fills exactly width bytes, which keeps the records at a fixed size. "行业01" takes 6 bytes in GBK,
// so 4 zeros follow in a 10-byte level field.
void PutPlateField(ByteWriter& w, const std::string& utf8, size_t width) {
  std::string gbk = Utf8ToGbk(utf8);
  if (gbk.size() > width) gbk.resize(width);  // the sample names fit
  w.PutBytes(gbk.data(), gbk.size());
  w.PutZeros(width - gbk.size());
}

}  // namespace

PlateListScript::PlateListScript(QuoteTestServer& server, int32_t version, std::vector<int32_t> codes)
    : version_(version) {
  // The code picker takes its index modulo codes.size(), so an empty list would divide by zero.
  if (codes.empty()) codes.push_back(600000);
  size_t next = 0;
  auto code = [&] { return codes[next++ % codes.size()]; };
  for (int i = 1; i <= kIndustryPlates; ++i) {
    char name[16];
    std::snprintf(name, sizeof(name), "%02d", i);
    entries_.push_back({{"行业", std::string("行业") + name}, code()});
  }
  entries_.push_back({{"概念", "芯片"}, code()});
  entries_.push_back({{"概念", "军工"}, code()});
  entries_.push_back({{"自选"}, code()});
  server.SetHandler(kFramePlates, [this](Session&, const ReceivedFrame&) {
    return std::vector<std::string>{EncodeFrame(kFramePlates, Body())};
  });
}

std::string PlateListScript::Body() const {
  std::string out;
  ByteWriter w(out);
  w.PutI32(version_);
  w.PutI32(static_cast<int32_t>(entries_.size()));
  for (const Entry& e : entries_) {
    for (size_t level = 0; level < 5; ++level) PutPlateField(w, level < e.levels.size() ? e.levels[level] : "", 10);
    char code[8];
    std::snprintf(code, sizeof(code), "%06d", e.code);
    PutPlateField(w, code, 6);
  }
  return out;
}

}  // namespace qa::test
