// An HTTP/1.1 peer for tests on 127.0.0.1: answers each request from a page
// table (path -> handler), records every request, closes each connection
// after its answer. It also plays the SMS gateway: ServeSmsGateway installs
// the gateway page, which answers with a set text.
//
// Threads: one server thread serves the connections one after another; the
// public methods are thread-safe. Handlers run on the server thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qa::test {

struct HttpTestRequest {
  std::string method;
  std::string target;   // path and query as sent
  std::string path;     // without the query
  std::string version;  // "HTTP/1.1"
  std::map<std::string, std::string> headers;  // names lower-cased
  std::string body;
  // The body's form fields in order, decoded ('+' and %XX).
  std::vector<std::pair<std::string, std::string>> FormFields() const;
};

struct HttpTestResponse {
  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

class HttpTestServer {
 public:
  using Handler = std::function<HttpTestResponse(const HttpTestRequest&)>;
  static constexpr const char* kSmsGatewayPath = "/plan/Api/Send.aspx";

  HttpTestServer() = default;
  ~HttpTestServer();
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  // Binds 127.0.0.1 on a free port and starts serving.
  [[nodiscard]] bool Start();
  void Stop();
  uint16_t port() const { return port_; }
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

  void SetPage(const std::string& path, Handler handler);
  // A 302 from path to location.
  void SetRedirect(const std::string& path, const std::string& location);
  // The gateway page answers every post with reply.
  void ServeSmsGateway(std::string reply);

  std::vector<HttpTestRequest> Requests() const;

 private:
  void Serve();
  void ServeConnection(int fd);

  int listen_fd_ = -1;
  int wake_[2] = {-1, -1};
  uint16_t port_ = 0;
  std::thread thread_;
  mutable std::mutex mu_;
  std::map<std::string, Handler> pages_;
  std::vector<HttpTestRequest> requests_;
};

}  // namespace qa::test
