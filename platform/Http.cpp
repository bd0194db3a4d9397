#include "platform/Http.h"

#include <curl/curl.h>

#include <mutex>

namespace qa {
namespace {

void HttpGlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { (void)curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t HttpAppendBody(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

int HttpHexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct HttpGetSink {
  std::string* body;
  size_t max_bytes;
  bool too_large = false;
};

size_t HttpAppendLimited(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<HttpGetSink*>(user);
  const size_t n = size * count;
  if (sink->body->size() + n > sink->max_bytes) {
    sink->too_large = true;
    return 0;  // ends the transfer with a write error
  }
  sink->body->append(data, n);
  return n;
}

int HttpAbortCheck(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* flag = static_cast<const std::atomic<bool>*>(user);
  return flag != nullptr && flag->load() ? 1 : 0;
}

}  // namespace

void HttpGlobalSetup() { HttpGlobalInit(); }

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
  if (request.abort != nullptr && request.abort->load()) return fail(THttpFailure::kAborted, "aborted");
  HttpGlobalInit();
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return fail(THttpFailure::kOther, "the HTTP client cannot be made");
  char error[CURL_ERROR_SIZE] = {0};
  HttpGetSink sink{&result.body, request.max_body_bytes};
  curl_slist* headers = nullptr;
  for (const std::string& h : request.headers) headers = curl_slist_append(headers, h.c_str());
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  // An empty Accept-Encoding header is sent as such: no compressed answers.
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, request.follow_redirects ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connect_timeout_ms));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS,
                   static_cast<long>(request.connect_timeout_ms + request.read_timeout_ms));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &HttpAppendLimited);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  if (request.abort != nullptr) {
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &HttpAbortCheck);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(request.abort));
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  }
  const CURLcode code = curl_easy_perform(curl);
  curl_off_t connect_us = 0;
  curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connect_us);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
  curl_easy_cleanup(curl);
  curl_slist_free_all(headers);
  if (code == CURLE_OK) {
    // An answer that is an error, or a redirect not followed, is no reply.
    if (result.status >= 300) return fail(THttpFailure::kStatus, "HTTP " + std::to_string(result.status));
    result.ok = true;
    return result;
  }
  if (code == CURLE_ABORTED_BY_CALLBACK) return fail(THttpFailure::kAborted, "aborted");
  if (code == CURLE_WRITE_ERROR && sink.too_large) return fail(THttpFailure::kTooLarge, "the reply is too large");
  if (code == CURLE_OPERATION_TIMEDOUT) {
    return fail(connect_us > 0 ? THttpFailure::kReadTimeout : THttpFailure::kConnectTimeout,
                error[0] != '\0' ? std::string(error) : std::string(curl_easy_strerror(code)));
  }
  return fail(THttpFailure::kOther, error[0] != '\0' ? std::string(error) : std::string(curl_easy_strerror(code)));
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

std::string UrlEncode(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 3);
  for (const char ch : bytes) {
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

bool UrlDecode(std::string_view text, std::string& out) {
  std::string decoded;
  decoded.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      decoded += ' ';
    } else if (c == '%') {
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
    if (!out.empty()) out += '&';
    out += UrlEncode(name);
    out += '=';
    out += UrlEncode(value);
  }
  return out;
}

bool IsHttpUrl(std::string_view url) {
  return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://");
}

THttpResult HttpPostForm(const std::string& url, const THttpFormFields& fields, const THttpOptions& options) {
  THttpResult result;
  if (!IsHttpUrl(url)) {
    result.error = "not an http or https URL";
    return result;
  }
  HttpGlobalInit();
  CURL* curl = curl_easy_init();
  if (curl == nullptr) {
    result.error = "the HTTP client cannot be made";
    return result;
  }
  const std::string body = EncodeFormFields(fields);
  char error[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(curl, CURLOPT_POST, 1L);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, options.follow_redirects ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  // A redirected post stays a post with its body.
  curl_easy_setopt(curl, CURLOPT_POSTREDIR, static_cast<long>(CURL_REDIR_POST_ALL));
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connect_timeout_ms));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS,
                   static_cast<long>(options.connect_timeout_ms + options.read_timeout_ms));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &HttpAppendBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
  const CURLcode code = curl_easy_perform(curl);
  if (code == CURLE_OK) {
    result.ok = true;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
  } else {
    result.error = error[0] != '\0' ? std::string(error) : std::string(curl_easy_strerror(code));
    result.body.clear();
  }
  curl_easy_cleanup(curl);
  return result;
}

}  // namespace qa
