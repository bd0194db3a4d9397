/*
 * Lends out connection records, runs GETs with their shared settings and keeps the number of
 * records within limits. A caller acquires a record, passes it to the GET routine and releases it
 * exactly once; a periodic pass removes records that are overdue or long idle. The list and each
 * record's busy state change under the pool's lock, while time-outs and the abort flag are atomics
 * in a block that pool and records share, so a running GET needs no pool lock.
 */
#include "web/HttpPool.h"

#include <algorithm>

#include "core/Log.h"
#include "platform/Clock.h"
#include "platform/Http.h"
#include "platform/Loop.h"
#include "platform/QuietTimer.h"

namespace qa::web {

// Each record holds this block through a shared pointer, so the settings and the abort flag stay
// valid for a record that has left the pool's list.
struct TQaHttpConn::Shared {
  std::atomic<int64_t> connect_timeout_ms{60000};
  std::atomic<int64_t> read_timeout_ms{60000};
  std::atomic<int64_t> request_limit_ms{180000};
  std::atomic<bool> abort{false};
};

namespace {

constexpr int64_t kCleanIntervalMs = 60000;

std::mutex g_pool_mu;
TQaHttpPoolOptions g_pool_options;
TQaHttpConnPool* g_pool = nullptr;

}  // namespace

int32_t TQaHttpConnPool::ClampMinimum(int32_t v) { return std::clamp(v, 10, 100); }
int32_t TQaHttpConnPool::ClampMaximum(int32_t v) { return v >= 100 ? 100 : v; }

TQaHttpConnPool::TQaHttpConnPool(TQaHttpPoolOptions options) : options_(options) {
  // The order matters, since each limit leans on the one before. Options of minimum 5, maximum 8
  // and initial 20 become minimum 10, maximum max(8, 10) = 10 and initial 10.
  options_.minimum = ClampMinimum(options_.minimum);
  options_.maximum = std::max(ClampMaximum(options_.maximum), options_.minimum);
  options_.initial = std::clamp(options_.initial, 0, options_.maximum);
  shared_ = std::make_shared<TQaHttpConn::Shared>();
  shared_->connect_timeout_ms.store(options_.connect_timeout_ms);
  shared_->read_timeout_ms.store(options_.read_timeout_ms);
  shared_->request_limit_ms.store(options_.request_limit_ms);
  std::lock_guard<std::mutex> hold(mu_);
  const int64_t now = GetClock().SteadyMs();
  for (int32_t i = 0; i < options_.initial; ++i) NewConnection(now);
}

TQaHttpConnPool::~TQaHttpConnPool() {
  // The abort flag goes up first so that running GETs begin to end. TTimer is only declared in the
  // header, so this destructor has to be defined where the type is complete.
  shared_->abort.store(true);
  clean_timer_.reset();
}

const std::vector<std::string>& TQaHttpConnPool::RequestHeaders() {
  static const std::vector<std::string> headers = {
      "Content-Type: application/x-www-form-urlencoded",
      "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; Maxthon; .NET CLR 1.1.4322)",
      "Accept: */*",
      "Accept-Charset: UTF-8",
      "Connection: close",
      "Accept-Language: zh-cn",
  };
  return headers;
}

// The caller must hold mu_. The list owns the new record; the returned pointer is only a loan.
TQaHttpConn* TQaHttpConnPool::NewConnection(int64_t now) {
  auto conn = std::unique_ptr<TQaHttpConn>(new TQaHttpConn(shared_));
  conn->since_ms_ = now;
  list_.push_back(std::move(conn));
  return list_.back().get();
}

TQaHttpConn* TQaHttpConnPool::Acquire() {
  const int64_t now = GetClock().SteadyMs();
  std::lock_guard<std::mutex> hold(mu_);
  TQaHttpConn* taken = nullptr;
  // The scan starts at the front, so the earliest records are reused first and the later ones are
  // left to reach the idle expiry.
  for (const auto& c : list_) {
    if (!c->busy_) {
      taken = c.get();
      break;
    }
  }
  // A new record is made only when none is idle. At the maximum the caller gets null at once
  // instead of waiting.
  if (taken == nullptr && static_cast<int32_t>(list_.size()) < options_.maximum) taken = NewConnection(now);
  if (taken == nullptr) return nullptr;
  taken->busy_ = true;
  taken->since_ms_ = now;
  return taken;
}

bool TQaHttpConnPool::Release(TQaHttpConn* conn) {
  if (conn == nullptr) return false;
  const int64_t now = GetClock().SteadyMs();
  {
    std::lock_guard<std::mutex> hold(mu_);
    // The pointer is only compared until it is found in the list, since membership decides who
    // owns the record. A caller must not use it again after this call, whatever the result.
    for (const auto& c : list_) {
      if (c.get() == conn) {
        conn->busy_ = false;
        conn->since_ms_ = now;
        return true;
      }
    }
  }
  // Dropped by a clean pass while its holder used it: the holder owns it now.
  delete conn;
  return false;
}

void TQaHttpConnPool::CleanConnections() {
  const int64_t now = GetClock().SteadyMs();
  std::lock_guard<std::mutex> hold(mu_);
  // Walking from the back keeps the lower indexes valid after an erase. A replacement is appended
  // at the end and is not visited in this pass.
  for (size_t i = list_.size(); i-- > 0;) {
    TQaHttpConn* c = list_[i].get();
    if (c->busy_) {
      // With a read time-out of 60000 ms, a record busy for exactly 60000 ms stays and one at
      // 60001 ms is dropped.
      if (now - c->since_ms_ > options_.read_timeout_ms) {
        (void)list_[i].release();  // its holder's Release destroys it
        // Ownership was given up just above: erasing an owning pointer would destroy a record that
        // its holder is still using.
        list_.erase(list_.begin() + static_cast<ptrdiff_t>(i));
        if (static_cast<int32_t>(list_.size()) < options_.minimum) NewConnection(now);
      }
    } else if (static_cast<int32_t>(list_.size()) > options_.minimum && now - c->since_ms_ > options_.idle_expiry_ms) {
      list_.erase(list_.begin() + static_cast<ptrdiff_t>(i));
    }
  }
}

void TQaHttpConnPool::StartCleanTimer(MessageLoop* loop) {
  clean_timer_ = std::make_unique<TTimer>(loop);
  clean_timer_->SetInterval(kCleanIntervalMs);
  // Dropping pooled connections changes nothing a window shows: the tick
  // calls for no idle pass.
  SetTimerQuiet(*clean_timer_, true);
  clean_timer_->SetOnTimer([this] {
    // The timer is off during the pass and comes back on even after an exception, so one failed
    // pass does not end the cleaning.
    clean_timer_->SetEnabled(false);
    try {
      CleanConnections();
    } catch (...) {
      // The next pass comes a minute later.
    }
    clean_timer_->SetEnabled(true);
  });
}

void TQaHttpConnPool::StopCleanTimer() { clean_timer_.reset(); }

// Nothing here lowers the flag again, so an aborted pool cannot be put back into use.
void TQaHttpConnPool::Abort() { shared_->abort.store(true); }

void TQaHttpConnPool::SetTimeouts(int64_t connect_timeout_ms, int64_t read_timeout_ms) {
  // The values are kept twice: the atomics serve GETs that start without the pool's lock, and the
  // copy in options_ serves the clean pass, which reads the read time-out under mu_.
  shared_->connect_timeout_ms.store(connect_timeout_ms);
  shared_->read_timeout_ms.store(read_timeout_ms);
  std::lock_guard<std::mutex> hold(mu_);
  options_.connect_timeout_ms = connect_timeout_ms;
  options_.read_timeout_ms = read_timeout_ms;
}

void TQaHttpConnPool::SetRequestLimit(int64_t request_limit_ms) {
  shared_->request_limit_ms.store(request_limit_ms);
  std::lock_guard<std::mutex> hold(mu_);
  options_.request_limit_ms = request_limit_ms;
}

size_t TQaHttpConnPool::Count() const {
  std::lock_guard<std::mutex> hold(mu_);
  return list_.size();
}

size_t TQaHttpConnPool::BusyCount() const {
  std::lock_guard<std::mutex> hold(mu_);
  return static_cast<size_t>(std::count_if(list_.begin(), list_.end(), [](const auto& c) { return c->busy_; }));
}

bool HttpGetText(TQaHttpConn& conn, const std::string& url, std::string& body, std::string& error,
                 const std::atomic<bool>* cancel, size_t max_body_bytes) {
  error.clear();
  THttpGetRequest request;
  request.url = url;
  request.headers = TQaHttpConnPool::RequestHeaders();
  // The limits are read once at the start, so a later change does not reach a GET already running.
  request.connect_timeout_ms = conn.shared_->connect_timeout_ms.load();
  request.read_timeout_ms = conn.shared_->read_timeout_ms.load();
  request.total_timeout_ms = conn.shared_->request_limit_ms.load();
  request.max_body_bytes = max_body_bytes;
  // Two flags can end the request: abort is shared by the whole pool, cancel belongs to this call
  // alone and may be null.
  request.abort = &conn.shared_->abort;
  request.cancel = cancel;
  THttpGetResult result = HttpGet(request);
  if (result.ok) {
    // Only success writes body; after a failure it still holds what the caller put there.
    body = std::move(result.body);
    return true;
  }
  // The user reads what happened in words; the library's own text (which
  // names no path or query) goes to the log.
  switch (result.failure) {
    case THttpFailure::kReadTimeout: error = kTextReadTimeout; break;
    case THttpFailure::kConnectTimeout: error = kTextConnectTimeout; break;
    case THttpFailure::kConnectFailed: error = kTextConnectFailed; break;
    default: error = kTextRequestFailed; break;
  }
  // An aborted request gets the general failure text but no log line, which keeps a shutdown from
  // filling the log.
  if (result.failure != THttpFailure::kAborted) WriteLog("HttpGetText: " + result.error);
  return false;
}

TQaHttpConnPool& HttpPool() {
  std::lock_guard<std::mutex> hold(g_pool_mu);
  // Never freed: request threads may still hold connections at exit.
  if (g_pool == nullptr) g_pool = new TQaHttpConnPool(g_pool_options);
  return *g_pool;
}

void SetHttpPoolOptions(const TQaHttpPoolOptions& options) {
  std::lock_guard<std::mutex> hold(g_pool_mu);
  g_pool_options = options;
}

}  // namespace qa::web
