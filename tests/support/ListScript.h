// The quote test server's answers to the on-demand lists and the JSON data:
// frames 181, 184, 186, 187, 200, 204, 205, 211, 213, 214, 216 and 252 are
// answered with the body the test set for the frame (nothing when none is
// set); frame 218 with the JSON text set for the request's subtype, in the
// request's mode (5, 12, 13, and any other subtype the test sets); frame 203
// (the notice channel, which the client never asks on) is pushed with
// Notice. Bodies are built here, independently of the client's encoders.
//
// Threads: the setters take a lock; handlers run on the server thread. The
// script must outlive the server's use of its handlers.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/QuoteTestServer.h"

namespace qa::test {

// A JSON body: text header (version 1, the mode, the text's length, size 1,
// extension 8), the subtype, format 99, the UTF-8 text in GBK.
std::string JsonReplyBody(int32_t subtype, uint16_t mode, std::string_view utf8);
// A notice frame (203) of a kind with the bytes behind the 10-byte header.
std::string NoticeFrame(uint16_t kind, const std::string& fields);

class ListScript {
 public:
  ListScript() = default;
  explicit ListScript(QuoteTestServer& server);

  void SetBody(uint8_t frame, std::string body);
  void SetJson(int32_t subtype, std::string utf8_text);

  std::vector<std::string> Answer(uint8_t command, std::string_view payload) const;

 private:
  mutable std::mutex mu_;
  std::map<uint8_t, std::string> bodies_;
  std::map<int32_t, std::string> json_;
};

}  // namespace qa::test
