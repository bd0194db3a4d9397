// Fuzzes the reading of the SMS gateway's answer and of its address:
// arbitrary bytes as the answer body, and the part after the first NUL (if
// any) as the gateway's [SMS] "Host" setting. Crashes, sanitizer reports
// and broken rules are findings:
//   - the form-encoded text of any answer decodes back to it, so its
//     verdict is that of the answer's own upper-cased text;
//   - a plain answer (no '%' and no '+') is decoded as itself;
//   - a gateway page URL is empty or an http(s) address ending with the
//     page.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/TelMessage.h"
#include "platform/Http.h"

namespace {

bool HoldsSuccess(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper.find("RESULT=0") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t nul = input.find('\0');
  const std::string_view reply = input.substr(0, nul);
  const bool ok = qa::app::SmsReplySucceeded(reply);
  if (qa::app::SmsReplySucceeded(qa::UrlEncode(reply)) != HoldsSuccess(reply)) std::abort();
  if (reply.find_first_of("%+") == std::string_view::npos && ok != HoldsSuccess(reply)) std::abort();

  if (nul != std::string_view::npos) {
    qa::app::TSmsGateway gateway;
    gateway.host = std::string(input.substr(nul + 1));
    const std::string url = gateway.Url();
    const std::string_view page = qa::app::kSmsGatewayPage;
    if (!url.empty() && (!qa::IsHttpUrl(url) || url.size() < page.size() ||
                         url.compare(url.size() - page.size(), page.size(), page) != 0)) {
      std::abort();
    }
  }
  return 0;
}
