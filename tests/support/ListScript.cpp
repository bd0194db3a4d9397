/*
 * Answers the client's list and JSON requests with whatever the test stored beforehand. The
 * constructor routes thirteen commands to Answer, which looks up a body by command, or for 218 a
 * text by subtype, and wraps it in a frame. The setters and Answer share both maps under one
 * mutex, so a test may change an answer while the server runs.
 */
#include "tests/support/ListScript.h"

#include "platform/Text.h"
#include "tests/support/QuoteServerCodec.h"
#include "tests/support/WireBytes.h"

namespace qa::test {
namespace {

int32_t I32At(std::string_view p, size_t at) {
  if (p.size() < at + 4) return 0;
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(p[at + static_cast<size_t>(i)]);
  return static_cast<int32_t>(v);
}
uint16_t U16At(std::string_view p, size_t at) {
  if (p.size() < at + 2) return 0;
  return static_cast<uint16_t>(static_cast<uint8_t>(p[at]) | (static_cast<uint8_t>(p[at + 1]) << 8));
}

}  // namespace

std::string JsonReplyBody(int32_t subtype, uint16_t mode, std::string_view utf8) {
  // The length field counts GBK bytes, so the text is converted before the header is built.
  const std::string text = Utf8ToGbk(utf8);
  return Le16(1) + Le16(mode) + Le32(static_cast<uint32_t>(text.size())) + Le16(1) + Le16(8) + LeI32(subtype) +
         LeI32(99) + text;
}

std::string NoticeFrame(uint16_t kind, const std::string& fields) {
  return EncodeFrame(203, Le16(1) + Le16(kind) + Le16(0) + Le16(0) + Le16(0) + fields);
}

ListScript::ListScript(QuoteTestServer& server) {
  for (uint8_t command : {181, 184, 186, 187, 200, 204, 205, 211, 213, 214, 216, 218, 252}) {
    // The command is captured by value because the handler runs after the loop variable is gone.
    server.SetHandler(command,
                      [this, command](Session&, const ReceivedFrame& f) { return Answer(command, f.payload); });
  }
}

void ListScript::SetBody(uint8_t frame, std::string body) {
  std::lock_guard lock(mu_);
  bodies_[frame] = std::move(body);
}

void ListScript::SetJson(int32_t subtype, std::string utf8_text) {
  std::lock_guard lock(mu_);
  json_[subtype] = std::move(utf8_text);
}

std::vector<std::string> ListScript::Answer(uint8_t command, std::string_view p) const {
  std::lock_guard lock(mu_);
  if (command == 218) {
    // The subtype lies behind the 12-byte text header; a request too short to hold it reads as
    // subtype 0.
    const int32_t subtype = I32At(p, 12);
    auto it = json_.find(subtype);
    if (it == json_.end()) return {};
    return {EncodeFrame(218, JsonReplyBody(subtype, U16At(p, 2), it->second))};
  }
  auto it = bodies_.find(command);
  if (it == bodies_.end()) return {};
  return {EncodeFrame(command, it->second)};
}

}  // namespace qa::test
