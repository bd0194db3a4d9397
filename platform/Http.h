// A small HTTP client over libcurl: form posts, GETs and the URL encoding of
// form fields. Only http and https are spoken; a redirect is followed only
// to the origin (scheme, host and port) the request was sent to, so a post
// never carries its fields to another host or from https to http. Every
// request has a connect and a read time-out and a cap on the reply's body.
// No curl header leaks out of this one.
//
// Thread-safe: each call makes its own transfer; the library is set up once.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qa {

struct THttpOptions {
  int64_t connect_timeout_ms = 10000;
  // The whole transfer after the connect may take no longer than this.
  int64_t read_timeout_ms = 20000;
  // Redirects to the origin the post went to (same scheme, host and port)
  // are followed, at most five, keeping the method, the body and the
  // request's protocol version; one to anywhere else ends the post unsent
  // there (an error naming the redirect). False: no redirect is followed.
  bool follow_redirects = true;
  // A reply body longer than this ends the post with an error.
  size_t max_body_bytes = 1u << 20;
};

struct THttpResult {
  bool ok = false;     // a complete answer arrived (any status)
  long status = 0;     // the final HTTP status
  std::string body;    // the final answer's body
  std::string error;   // why not ok; never holds the request body
};

// A form field list; posted in this order.
using THttpFormFields = std::vector<std::pair<std::string, std::string>>;

// Percent-encodes every byte except the unreserved ones (A-Z a-z 0-9 - . _ ~);
// a blank becomes "+", as forms do.
// Whether text begins with prefix, ASCII letters of text compared without
// case (prefix is given in lower case: "https://").
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

std::string UrlEncode(std::string_view bytes);
// '+' becomes a blank and "%XX" the byte XX. False (out unchanged) for a '%'
// not followed by two hex digits.
[[nodiscard]] bool UrlDecode(std::string_view text, std::string& out);
// "name=value&..." with each name and value encoded on its own.
std::string EncodeFormFields(const THttpFormFields& fields);
// True for a URL that starts with "http://" or "https://" (letter case ignored).
bool IsHttpUrl(std::string_view url);

// POSTs the fields as application/x-www-form-urlencoded to url.
THttpResult HttpPostForm(const std::string& url, const THttpFormFields& fields, const THttpOptions& options = {});

// Sets the HTTP library up for the whole process. The programs call it at
// the top of main, before any thread starts; the requests call it too
// (once), so a tool or test that forgets still works.
void HttpGlobalSetup();

// Why a GET failed.
enum class THttpFailure : uint8_t {
  kNone,
  kConnectTimeout,  // no connection within the connect time-out
  kConnectFailed,   // refused, unreachable or an unknown host
  kReadTimeout,     // connected, then nothing arrived for the read time-out
  kAborted,         // the abort flag was raised
  kTooLarge,        // the body passed max_body_bytes
  kStatus,          // an error status, or a redirect that is not followed
  kOther,           // reset, bad URL, ... (error holds the text)
};

struct THttpGetRequest {
  std::string url;  // http or https only
  // Extra request headers, "Name: value" each, sent as given.
  std::vector<std::string> headers;
  int64_t connect_timeout_ms = 60000;
  // From the connect on, the longest silence: the transfer fails once
  // nothing (header or body bytes) has arrived for this long. An answer that
  // keeps coming, however slowly, is never cut by time.
  int64_t read_timeout_ms = 60000;
  // The longest the whole request may take (redirects included), however
  // steadily its answer comes; ends it with kReadTimeout. 0: no limit.
  int64_t total_timeout_ms = 0;
  // Redirects are followed (at most five) only to the same scheme, host and
  // port as the URL asked; one to anywhere else fails with kStatus.
  bool follow_redirects = false;
  size_t max_body_bytes = 64u << 20;
  // Polled while the transfer runs (at least every 100 ms): raising either
  // ends the transfer with kAborted. `abort` is meant for a whole client's
  // shutdown, `cancel` for this one request.
  const std::atomic<bool>* abort = nullptr;
  const std::atomic<bool>* cancel = nullptr;
};

struct THttpGetResult {
  bool ok = false;  // a complete answer with a status below 300 arrived
  long status = 0;
  std::string body;  // empty unless ok
  THttpFailure failure = THttpFailure::kNone;
  // The failure as text ("HTTP 500" for a status); empty when ok. Never the
  // URL: it may carry a secret.
  std::string error;
};

THttpGetResult HttpGet(const THttpGetRequest& request);

}  // namespace qa
