/*
 * Sends HTTP GET requests and form posts through libcurl, and converts text to and from form URL
 * encoding. GET and post both walk redirects themselves, one transfer per hop, at most five times
 * and only to the scheme, host and port of the first URL. HttpGet runs its hops through
 * HttpRunGet, a polling loop that watches abort flags, silence and an overall deadline;
 * HttpPostForm uses HttpRunPost, one blocking call bounded by curl's time-outs. Both collect the
 * body in a size-limited sink, whose flag tells an oversized reply from other write errors. The
 * library's global set-up runs once, before the first transfer.
 */
#include "platform/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <mutex>

namespace qa {
namespace {

void HttpGlobalInit() {
  // call_once makes threads that arrive together wait until the one set-up has finished, so no
  // transfer starts on a half-initialised library.
  static std::once_flag once;
  std::call_once(once, [] { (void)curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Value of one hex digit in either case, or -1 for another character, which lets UrlDecode reject
// a bad escape: 'b' gives 1 + 10 = 11.
int HttpHexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One GET transfer's sink: the body (up to its limit) and the time anything
// last arrived, header or body (the read time-out counts from there).
struct HttpGetSink {
  std::string* body;
  size_t max_bytes;
  bool too_large = false;
  std::chrono::steady_clock::time_point last_data;
};

// curl's body callback, shared by GET and post. Returning fewer bytes than were handed over makes
// curl end the transfer with CURLE_WRITE_ERROR.
size_t HttpAppendLimited(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<HttpGetSink*>(user);
  const size_t n = size * count;
  sink->last_data = std::chrono::steady_clock::now();
  // The limit itself is still allowed: with max_bytes 10 and 8 bytes held, a chunk of 2 fits,
  // while a chunk of 3 makes 11 and is refused whole. The flag is needed because curl reports just
  // a write error.
  if (sink->body->size() + n > sink->max_bytes) {
    sink->too_large = true;
    return 0;  // ends the transfer with a write error
  }
  sink->body->append(data, n);
  return n;
}

// Headers are not kept, but their arrival restarts the silence count. The full size must be
// returned, or curl would treat the header as a failed write.
size_t HttpNoteHeader(char*, size_t size, size_t count, void* user) {
  static_cast<HttpGetSink*>(user)->last_data = std::chrono::steady_clock::now();
  return size * count;
}

bool HttpFlagRaised(const std::atomic<bool>* flag) { return flag != nullptr && flag->load(); }

// Scheme, host (lower case) and port of an absolute URL; false when the URL
// does not parse.
bool HttpOriginOf(const std::string& url, std::string& origin) {
  CURLU* u = curl_url();
  if (u == nullptr) return false;
  bool ok = curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
  char* parts[3] = {nullptr, nullptr, nullptr};
  ok = ok && curl_url_get(u, CURLUPART_SCHEME, &parts[0], 0) == CURLUE_OK &&
       curl_url_get(u, CURLUPART_HOST, &parts[1], 0) == CURLUE_OK &&
       curl_url_get(u, CURLUPART_PORT, &parts[2], CURLU_DEFAULT_PORT) == CURLUE_OK;
  if (ok) {
    origin = std::string(parts[0]) + "://" + parts[1] + ":" + parts[2];
    for (char& c : origin) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
  }
  // Parts that were not fetched are still null, which curl_free accepts, so success and failure
  // share this clean-up.
  for (char* p : parts) curl_free(p);
  curl_url_cleanup(u);
  return ok;
}

// Whether the transfer has its connection: a connect time is known, or the
// request has gone out (a loopback connect may be timed at 0).
bool HttpConnected(CURL* curl) {
  curl_off_t connect_us = 0;
  long request_bytes = 0;
  return (curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connect_us) == CURLE_OK && connect_us > 0) ||
         (curl_easy_getinfo(curl, CURLINFO_REQUEST_SIZE, &request_bytes) == CURLE_OK && request_bytes > 0);
}

// What one transfer (no redirect followed) ended with.
struct HttpTransfer {
  CURLcode code = CURLE_OK;
  bool read_timeout = false;
  bool over_limit = false;  // the read time-out came from the whole request's limit
  bool aborted = false;
  bool too_large = false;
  // Decides in HttpGet whether curl's own time-out is reported as a connect or a read time-out.
  bool connected = false;
  // Stays 0 unless the transfer ran to its end, as does an empty redirect_url.
  long status = 0;
  std::string redirect_url;
  std::string error;
};

// Runs one GET of url through a multi handle, so that the wait is ours: the
// abort flags are looked at every 100 ms at most, and the read time-out is a
// silence of read_timeout_ms once connected, not a limit on the whole answer;
// that limit is the deadline (time_point::max(): none).
HttpTransfer HttpRunGet(const THttpGetRequest& request, const std::string& url, curl_slist* headers,
                        std::string& body, std::chrono::steady_clock::time_point deadline) {
  HttpTransfer t;
  CURL* curl = curl_easy_init();
  CURLM* multi = curl == nullptr ? nullptr : curl_multi_init();
  if (multi == nullptr) {
    if (curl != nullptr) curl_easy_cleanup(curl);
    t.code = CURLE_FAILED_INIT;
    t.error = "the HTTP client cannot be made";
    return t;
  }
  // curl writes into this buffer while the handle lives, so it must outlast curl_easy_cleanup
  // below.
  char error[CURL_ERROR_SIZE] = {0};
  HttpGetSink sink{&body, request.max_body_bytes, false, std::chrono::steady_clock::now()};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  // An empty Accept-Encoding header is sent as such: no compressed answers.
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  // HttpGet must compare origins before the request headers go out again, so curl may not follow a
  // redirect by itself.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  // curl reads 0 as its own default connect limit, not as no waiting, so zero and negative values
  // become 1 ms.
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(std::max<int64_t>(1, request.connect_timeout_ms)));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &HttpAppendLimited);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &HttpNoteHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &sink);
  curl_multi_add_handle(multi, curl);
  constexpr int64_t kPollMs = 100;
  const auto read_limit = std::chrono::milliseconds(std::max<int64_t>(1, request.read_timeout_ms));
  bool done = false;
  while (!done) {
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
      t.code = CURLE_FAILED_INIT;
      break;
    }
    // Tested before the abort flags and the limits, so a transfer that finished in this round
    // keeps its result even if a flag was raised or the deadline passed meanwhile.
    if (running == 0) {
      done = true;
      break;
    }
    if (HttpFlagRaised(request.abort) || HttpFlagRaised(request.cancel)) {
      t.aborted = true;
      break;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      t.read_timeout = true;
      t.over_limit = true;
      break;
    }
    if (!t.connected && HttpConnected(curl)) {
      t.connected = true;
      // The silence counts from the connect on.
      sink.last_data = std::max(sink.last_data, now);
    }
    int64_t wait_ms = kPollMs;
    // Until the connection stands, silence is not measured; curl's connect time-out and the
    // deadline bound that phase.
    if (t.connected) {
      const auto quiet = now - sink.last_data;
      if (quiet >= read_limit) {
        t.read_timeout = true;
        break;
      }
      // The cast drops fractions, so one is added to wake after the limit rather than just before
      // it. With 29.6 ms left the wait is 30 ms; with 0.4 ms left it is 1 ms instead of a spin
      // with no wait.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(read_limit - quiet).count() + 1;
      wait_ms = std::min<int64_t>(wait_ms, left);
    }
    if (deadline != std::chrono::steady_clock::time_point::max()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
      wait_ms = std::min<int64_t>(wait_ms, left);
    }
    // Returns early on socket activity. It also sleeps when curl has no socket to watch yet, which
    // keeps the loop from spinning.
    curl_multi_poll(multi, nullptr, 0, static_cast<int>(wait_ms), nullptr);
  }
  if (done) {
    int left = 0;
    // curl_multi_perform tells only how many transfers still run; the result of this one comes
    // through the message queue.
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg == CURLMSG_DONE && msg->easy_handle == curl) t.code = msg->data.result;
    }
    // A short transfer can finish in its first round, before the loop ever looked for a
    // connection.
    if (!t.connected) t.connected = HttpConnected(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &t.status);
    char* location = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location != nullptr) {
      // The URL belongs to the handle and is freed with it, so it is copied here. curl has already
      // made a relative Location absolute.
      t.redirect_url = location;
    }
  }
  t.too_large = sink.too_large;
  if (t.code != CURLE_OK) t.error = error[0] != '\0' ? std::string(error) : std::string(curl_easy_strerror(t.code));
  // The easy handle must leave the multi handle before either is cleaned up.
  curl_multi_remove_handle(multi, curl);
  curl_easy_cleanup(curl);
  curl_multi_cleanup(multi);
  return t;
}

}  // namespace

// Optional, since HttpGet and HttpPostForm run the same set-up themselves; calling it at start-up
// only does the work earlier.
void HttpGlobalSetup() { HttpGlobalInit(); }

// Succeeds only with a final status below 300. Every failure goes through fail, which empties the
// body so that a partial answer is not taken for a reply, but leaves the status as last set.
THttpGetResult HttpGet(const THttpGetRequest& request) {
  THttpGetResult result;
  auto fail = [&result](THttpFailure failure, std::string text) {
    result.ok = false;
    result.failure = failure;
    result.error = std::move(text);
    result.body.clear();
    return result;
  };
  if (!IsHttpUrl(request.url)) return fail(THttpFailure::kOther, "not an http or https URL");
  HttpGlobalInit();
  // curl keeps only the pointer to this list, and each hop uses it again. It must therefore live
  // until the last transfer is over, and each return below frees it first.
  curl_slist* headers = nullptr;
  for (const std::string& h : request.headers) headers = curl_slist_append(headers, h.c_str());
  std::string url = request.url;
  std::string origin;
  const bool has_origin = HttpOriginOf(url, origin);
  // Fixed once before the loop, so all redirect hops share one limit: with 10 s in total and 7 s
  // spent on the first hop, the second has 3 s.
  const auto deadline = request.total_timeout_ms > 0
                            ? std::chrono::steady_clock::now() + std::chrono::milliseconds(request.total_timeout_ms)
                            : std::chrono::steady_clock::time_point::max();
  for (int redirects = 0;; ++redirects) {
    // Also catches a flag raised between two hops. Leaving the loop by break always means an
    // abort.
    if (HttpFlagRaised(request.abort) || HttpFlagRaised(request.cancel)) break;
    result.body.clear();
    const HttpTransfer t = HttpRunGet(request, url, headers, result.body, deadline);
    result.status = t.status;
    if (t.aborted) break;
    if (t.read_timeout) {
      curl_slist_free_all(headers);
      return fail(THttpFailure::kReadTimeout, t.over_limit ? "the whole request took longer than its limit"
                                                           : "no data from the server within the read time-out");
    }
    if (t.code != CURLE_OK) {
      curl_slist_free_all(headers);
      if (t.code == CURLE_WRITE_ERROR && t.too_large) return fail(THttpFailure::kTooLarge, "the reply is too large");
      if (t.code == CURLE_OPERATION_TIMEDOUT) {
        // curl's connect limit also covers the TLS handshake, so it can run out after the TCP
        // connection was made; that case counts as a read time-out.
        return fail(t.connected ? THttpFailure::kReadTimeout : THttpFailure::kConnectTimeout, t.error);
      }
      if (t.code == CURLE_COULDNT_CONNECT || t.code == CURLE_COULDNT_RESOLVE_HOST ||
          t.code == CURLE_COULDNT_RESOLVE_PROXY) {
        return fail(THttpFailure::kConnectFailed, t.error);
      }
      return fail(THttpFailure::kOther, t.error);
    }
    if (t.status >= 300 && t.status < 400 && request.follow_redirects && !t.redirect_url.empty()) {
      std::string next;
      // An origin that could not be parsed, on either side, counts as a different one. Since each
      // accepted hop equals the first origin, that value never needs updating.
      if (!has_origin || !HttpOriginOf(t.redirect_url, next) || next != origin) {
        curl_slist_free_all(headers);
        return fail(THttpFailure::kStatus, "HTTP " + std::to_string(t.status) + ": a redirect to another host");
      }
      // The counter is 0 at the first answer, so five redirects are followed and a sixth request
      // may still be answered; a redirect in that answer fails.
      if (redirects >= 5) {
        curl_slist_free_all(headers);
        return fail(THttpFailure::kStatus, "HTTP " + std::to_string(t.status) + ": too many redirects");
      }
      url = t.redirect_url;
      continue;
    }
    curl_slist_free_all(headers);
    // An answer that is an error, or a redirect not followed, is no reply.
    if (t.status >= 300) return fail(THttpFailure::kStatus, "HTTP " + std::to_string(t.status));
    result.ok = true;
    return result;
  }
  curl_slist_free_all(headers);
  return fail(THttpFailure::kAborted, "aborted");
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// Form encoding: a space becomes '+', and bytes outside the unreserved set become %XX, so "a b&"
// gives "a+b%26". Works byte by byte, so each byte of a UTF-8 character is escaped separately.
std::string UrlEncode(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 3);
  for (const char ch : bytes) {
    // Unsigned, because a negative char would give a negative index into kHex. Byte 0xE9 splits
    // into 14 and 9 and gives "%E9".
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Reverses UrlEncode. On a malformed escape it returns false and leaves out untouched, as the
// result is built aside and moved over at the end.
bool UrlDecode(std::string_view text, std::string& out) {
  std::string decoded;
  decoded.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      decoded += ' ';
    } else if (c == '%') {
      // Both digits must be present: "%41" has size 3 and passes (2 < 3), then gives 4 * 16 + 1 =
      // 65, 'A'; "%4" has size 2 and fails.
      if (i + 2 >= text.size()) return false;
      const int hi = HttpHexValue(text[i + 1]);
      const int lo = HttpHexValue(text[i + 2]);
      if (hi < 0 || lo < 0) return false;
      decoded += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      decoded += c;
    }
  }
  out = std::move(decoded);
  return true;
}

std::string EncodeFormFields(const THttpFormFields& fields) {
  std::string out;
  for (const auto& [name, value] : fields) {
    // Even an empty name with an empty value leaves a '=' in out, so an empty out marks just the
    // first pair.
    if (!out.empty()) out += '&';
    out += UrlEncode(name);
    out += '=';
    out += UrlEncode(value);
  }
  return out;
}

// Looks at the scheme only; whether the rest is a usable URL is left to curl.
bool IsHttpUrl(std::string_view url) {
  return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://");
}

namespace {

// One post of body to url, no redirect followed: the status, the body (up
// to the cap) and where a redirect points.
struct HttpPostTransfer {
  CURLcode code = CURLE_OK;
  bool too_large = false;
  long status = 0;
  std::string redirect_url;
  std::string error;
};

// Blocks until curl is done, with no abort flag. A failed transfer leaves status 0 and puts curl's
// text in error.
HttpPostTransfer HttpRunPost(const std::string& url, const std::string& body, const THttpOptions& options,
                             std::string& reply) {
  HttpPostTransfer t;
  CURL* curl = curl_easy_init();
  if (curl == nullptr) {
    t.code = CURLE_FAILED_INIT;
    t.error = "the HTTP client cannot be made";
    return t;
  }
  char error[CURL_ERROR_SIZE] = {0};
  HttpGetSink sink{&reply, options.max_body_bytes, false, std::chrono::steady_clock::now()};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(curl, CURLOPT_POST, 1L);
  // curl does not copy the body; it has to stay alive until curl_easy_perform returns, which
  // HttpPostForm ensures by holding it for all hops.
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  // Redirects are looked at here, one by one (HttpPostForm).
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connect_timeout_ms));
  // Limits the whole hop, not a silence: with 5000 ms to connect and 20000 ms to read, a reply
  // still arriving after 25000 ms is cut off. Each redirect hop starts this count afresh.
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS,
                   static_cast<long>(options.connect_timeout_ms + options.read_timeout_ms));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &HttpAppendLimited);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  t.code = curl_easy_perform(curl);
  t.too_large = sink.too_large;
  if (t.code == CURLE_OK) {
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &t.status);
    char* location = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location != nullptr) {
      t.redirect_url = location;
    }
  } else {
    t.error = error[0] != '\0' ? std::string(error) : std::string(curl_easy_strerror(t.code));
  }
  curl_easy_cleanup(curl);
  return t;
}

}  // namespace

// Posts the same encoded fields again on each followed redirect, whatever its 3xx code.
THttpResult HttpPostForm(const std::string& url, const THttpFormFields& fields, const THttpOptions& options) {
  THttpResult result;
  auto fail = [&result](std::string text) {
    result.ok = false;
    result.error = std::move(text);
    result.body.clear();
    return result;
  };
  if (!IsHttpUrl(url)) return fail("not an http or https URL");
  HttpGlobalInit();
  const std::string body = EncodeFormFields(fields);
  std::string origin;
  const bool has_origin = HttpOriginOf(url, origin);
  std::string at = url;
  for (int redirects = 0;; ++redirects) {
    result.body.clear();
    const HttpPostTransfer t = HttpRunPost(at, body, options, result.body);
    if (t.code != CURLE_OK) {
      return fail(t.code == CURLE_WRITE_ERROR && t.too_large ? std::string("the reply is too large") : t.error);
    }
    result.status = t.status;
    if (t.status >= 300 && t.status < 400 && options.follow_redirects && !t.redirect_url.empty()) {
      // The fields go only where they were sent: a redirect to another
      // host, port or scheme (https to http included) is not followed.
      std::string next;
      if (!has_origin || !HttpOriginOf(t.redirect_url, next) || next != origin) {
        return fail("HTTP " + std::to_string(t.status) + ": a redirect to another host");
      }
      if (redirects >= 5) return fail("HTTP " + std::to_string(t.status) + ": too many redirects");
      at = t.redirect_url;
      continue;
    }
    // Unlike in HttpGet, ok means only that an answer came: a 404 or a redirect not followed is
    // returned with its status and body, so callers must look at status too.
    result.ok = true;
    return result;
  }
}

}  // namespace qa
