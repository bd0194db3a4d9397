// The pool of HTTP client connections every web-API request borrows from,
// and the one GET routine of those requests.
//
// A connection is idle or busy; the pool stamps each change with the steady
// clock. Acquire takes the first idle connection (or makes one while the pool
// is below its maximum); Release gives it back. The clean pass (every 60 s
// on the GUI timer) drops connections busy for longer than the read
// time-out, replacing them while the pool is below its minimum, and drops
// connections idle for longer than the idle expiry down to the minimum.
// A dropped busy connection stays its holder's; the holder's Release then
// destroys it and answers false.
//
// Every request opens its own TCP connection ("Connection: close"): a pooled
// connection carries the request settings and the accounting, not a socket.
//
// Acquire, Release and HttpGetText: any thread. StartCleanTimer: GUI thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qa {
class MessageLoop;
class TTimer;
}  // namespace qa

namespace qa::web {

class TQaHttpConnPool;

// What every pooled connection is made with.
struct TQaHttpPoolOptions {
  int32_t initial = 20;
  int32_t minimum = 10;   // clamped to 10..100
  int32_t maximum = 50;   // at most 100, at least the minimum
  int64_t idle_expiry_ms = 300000;
  int64_t connect_timeout_ms = 60000;
  // The longest silence once connected; also how long a connection may stay
  // busy before the clean pass drops it.
  int64_t read_timeout_ms = 60000;
  // The longest a whole GET may take, however steadily its answer comes
  // (a reply trickling a byte a second never ends at the read time-out).
  int64_t request_limit_ms = 180000;
};

class TQaHttpConn {
 public:
  bool Busy() const { return busy_; }

 private:
  friend class TQaHttpConnPool;
  friend bool HttpGetText(TQaHttpConn& conn, const std::string& url, std::string& body, std::string& error,
                          const std::atomic<bool>* cancel, size_t max_body_bytes);
  struct Shared;
  explicit TQaHttpConn(std::shared_ptr<const Shared> shared) : shared_(std::move(shared)) {}

  std::shared_ptr<const Shared> shared_;
  bool busy_ = false;     // guarded by the pool's lock
  int64_t since_ms_ = 0;  // steady time of the last state change
};

class TQaHttpConnPool {
 public:
  explicit TQaHttpConnPool(TQaHttpPoolOptions options = {});
  ~TQaHttpConnPool();
  TQaHttpConnPool(const TQaHttpConnPool&) = delete;
  TQaHttpConnPool& operator=(const TQaHttpConnPool&) = delete;

  static int32_t ClampMinimum(int32_t v);
  static int32_t ClampMaximum(int32_t v);

  // Null when every connection is busy and the pool is at its maximum.
  TQaHttpConn* Acquire();
  // False when the clean pass had dropped the connection (it is destroyed).
  bool Release(TQaHttpConn* conn);
  // The clean pass (the clean timer runs it).
  void CleanConnections();
  // Starts the 60-second clean timer on loop (the current loop when null).
  void StartCleanTimer(MessageLoop* loop = nullptr);
  void StopCleanTimer();
  // Shutdown: running GETs end (within about 100 ms) and new ones fail.
  void Abort();
  // The time-outs of the GETs started from now on (a changed [Web] section).
  void SetTimeouts(int64_t connect_timeout_ms, int64_t read_timeout_ms);
  // The whole-request limit of the GETs started from now on.
  void SetRequestLimit(int64_t request_limit_ms);

  size_t Count() const;
  size_t BusyCount() const;
  const TQaHttpPoolOptions& Options() const { return options_; }
  // The request headers of every connection, "Name: value".
  static const std::vector<std::string>& RequestHeaders();

 private:
  TQaHttpConn* NewConnection(int64_t now);

  TQaHttpPoolOptions options_;
  std::shared_ptr<TQaHttpConn::Shared> shared_;
  mutable std::mutex mu_;
  std::vector<std::unique_ptr<TQaHttpConn>> list_;  // in the order added
  std::unique_ptr<TTimer> clean_timer_;
};

// The largest reply body a web request takes (and a reply parse reads).
inline constexpr size_t kMaxWebReplyBytes = size_t{16} << 20;

// GETs url on the connection into body (at most max_body_bytes). On
// failure false with a text for the user: "请求数据超时" (connected, then
// nothing arrived for the read time-out, or the whole request took longer
// than the pool's request limit), "连接服务器超时" (no connection
// in time), "连接服务器失败" (refused, unreachable, unknown host), else
// "请求数据失败"; the technical reason goes to the log. The URL is never
// logged or put in the text. Raising `cancel` ends this request early.
bool HttpGetText(TQaHttpConn& conn, const std::string& url, std::string& body, std::string& error,
                 const std::atomic<bool>* cancel = nullptr, size_t max_body_bytes = kMaxWebReplyBytes);

inline constexpr const char* kTextReadTimeout = "请求数据超时";
inline constexpr const char* kTextConnectTimeout = "连接服务器超时";
inline constexpr const char* kTextConnectFailed = "连接服务器失败";
inline constexpr const char* kTextRequestFailed = "请求数据失败";
inline constexpr const char* kTextUnknownError = "未知错误";
// A list request asked before the login gave a token is not sent.
inline constexpr const char* kTextNoToken = "获取认证信息失败, 请稍后再试";

// The process-wide pool, made on first use with the options set before
// (SetHttpPoolOptions; defaults otherwise); it lives to the end of the run.
TQaHttpConnPool& HttpPool();
// Options of the pool HttpPool makes; no effect once it is made.
void SetHttpPoolOptions(const TQaHttpPoolOptions& options);

}  // namespace qa::web
