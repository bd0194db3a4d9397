// An HTTP/1.1 peer for tests on 127.0.0.1: answers each request from a page
// table (path -> handler), records every request (and its raw request line),
// closes each connection after its answer. It also plays the SMS gateway:
// ServeSmsGateway installs the gateway page, which answers with a set text.
// A handler can also delay its answer, stay silent (until ReleaseHeld or
// Stop), send it slowly in chunks, stop in the middle of it, or close the
// connection without an answer.
//
// Threads: every connection is served on a thread of its own; the public
// methods are thread-safe. Handlers run on the connection threads.
#pragma once

#include <atomic>
#include <condition_variable>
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
  int64_t delay_ms = 0;     // the answer waits this long (Stop ends it)
  bool silent = false;      // no answer until ReleaseHeld or Stop, then a close
  bool close_only = false;  // the connection is closed without an answer
  // A slow peer: the answer (head and body) goes out chunk_bytes at a time,
  // each chunk after a pause of chunk_gap_ms (Stop ends it). 0: at once.
  size_t chunk_bytes = 0;
  int64_t chunk_gap_ms = 0;
  // A peer that stops mid-answer: after this many bytes of it, silence until
  // ReleaseHeld or Stop, then a close. -1: the whole answer.
  int64_t stall_after_bytes = -1;
};

// A loopback listener whose accept queue is full and never served: a
// connect to it is not answered, so a client's connect times out.
class HttpFullQueuePeer {
 public:
  HttpFullQueuePeer() = default;
  ~HttpFullQueuePeer();
  HttpFullQueuePeer(const HttpFullQueuePeer&) = delete;
  HttpFullQueuePeer& operator=(const HttpFullQueuePeer&) = delete;
  [[nodiscard]] bool Start();
  uint16_t port() const { return port_; }
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  int listen_fd_ = -1;
  std::vector<int> fillers_;
  uint16_t port_ = 0;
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
  // The first line of every request as it arrived ("GET /a?b=%2B HTTP/1.1").
  std::vector<std::string> RequestLines() const;
  void ClearRequests();
  // Connections open now, and the most ever open at once.
  int ActiveConnections() const;
  int MaxActiveConnections() const;
  // Waits until `count` connections are open at once (no timer: the test
  // ends by its own time-out when they never come).
  void WaitForActive(int count) const;
  // Silent answers end (their connections close), now and from now on.
  void ReleaseHeld();

 private:
  void Serve();
  void ServeConnection(int fd);
  // ms < 0: waits for ReleaseHeld or Stop. Else waits up to ms for Stop;
  // true when stopped.
  bool WaitHeld(int64_t ms);

  int listen_fd_ = -1;
  int wake_[2] = {-1, -1};
  uint16_t port_ = 0;
  std::thread thread_;
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  std::map<std::string, Handler> pages_;
  std::vector<HttpTestRequest> requests_;
  std::vector<std::string> request_lines_;
  std::vector<std::thread> connections_;
  int active_ = 0;
  int max_active_ = 0;
  bool released_ = false;
  bool stopping_ = false;
};

}  // namespace qa::test
