/*
 * Answers two cloud-search commands of the quote test server from lists the test sets. The
 * constructor registers one handler per command, and both end in Answer, which encodes the stored
 * lists afresh for each request. One mutex guards the lists, so a setter changes later answers
 * without mixing old and new data.
 */
#include "tests/support/CloudListScript.h"

#include <cstring>

#include "tests/support/QuoteServerCodec.h"
#include "tests/support/WireBytes.h"

namespace qa::test {
namespace {

std::string CloudF32(float v) {
  uint32_t bits = 0;
  std::memcpy(&bits, &v, 4);
  return Le32(bits);
}

std::string CloudF64(double v) {
  uint64_t bits = 0;
  std::memcpy(&bits, &v, 8);
  return LeBytes(bits, 8);
}

}  // namespace

CloudListScript::CloudListScript(QuoteTestServer& server) {
  for (uint8_t command : {181, 184}) {
    server.SetHandler(command,
                      [this, command](Session&, const ReceivedFrame& f) { return Answer(command, f.payload); });
  }
}

void CloudListScript::SetList(uint8_t code_byte, std::vector<int32_t> codes) {
  std::lock_guard lock(mu_);
  lists_[code_byte] = std::move(codes);
}

void CloudListScript::SetPicks(std::vector<std::pair<std::string, int32_t>> picks) {
  std::lock_guard lock(mu_);
  picks_ = std::move(picks);
}

std::vector<std::string> CloudListScript::Answer(uint8_t command, std::string_view p) const {
  std::lock_guard lock(mu_);
  if (command == 181) {
    // The code byte follows the request's leading int32, hence offset 4.
    const uint8_t code_byte = LeU8At(p, 4);
    const auto it = lists_.find(code_byte);
    const std::vector<int32_t> none;
    const std::vector<int32_t>& codes = it != lists_.end() ? it->second : none;
    std::string body(1, static_cast<char>(code_byte));
    body += LeI32(static_cast<int32_t>(codes.size()));
    for (int32_t c : codes) body += LeI32(c);
    return {EncodeFrame(181, body)};
  }
  std::string body = LeI32(-1) + LeI32(static_cast<int32_t>(picks_.size()));
  // Titles are cut or zero-padded to exactly 4 bytes, so each record stays 8 bytes long; a 2-byte
  // title gets two zeros.
  for (const auto& [title, code] : picks_) {
    std::string t = title.substr(0, 4);
    t.resize(4, '\0');
    body += t + LeI32(code);
  }
  return {EncodeFrame(184, body)};
}

// The record has no padding: 8 bytes of time, 1 of kind, 4 of code and four 4-byte floats make 29.
std::string ScldPriceRecord(double date_time, uint8_t kind, int32_t code, float price, float rise_ref,
                            float max_ref, float five_ref) {
  return CloudF64(date_time) + std::string(1, static_cast<char>(kind)) + LeI32(code) + CloudF32(price) +
         CloudF32(rise_ref) + CloudF32(max_ref) + CloudF32(five_ref);
}

}  // namespace qa::test
