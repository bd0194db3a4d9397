#include "quote/Socket.h"

#include <memory>

#include "core/Log.h"
#include "quote/ReceiveBuffer.h"

namespace qa {

// ---- TBaseSocket -------------------------------------------------------------

std::string TBaseSocket::Host() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return host_;
}

int32_t TBaseSocket::Port() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return port_;
}

void TBaseSocket::SetAfterConnect(Notify callback) {
  std::lock_guard<std::mutex> guard(callbacks_mu_);
  after_connect_ = std::move(callback);
}

void TBaseSocket::SetOnError(ErrorNotify callback) {
  std::lock_guard<std::mutex> guard(callbacks_mu_);
  on_error_ = std::move(callback);
}

void TBaseSocket::SetOnConnected(Notify callback) {
  std::lock_guard<std::mutex> guard(callbacks_mu_);
  on_connected_ = std::move(callback);
}

// Callbacks are copied out of the lock so that one may replace itself.
void TBaseSocket::FireConnected() {
  Notify cb;
  {
    std::lock_guard<std::mutex> guard(callbacks_mu_);
    cb = on_connected_;
  }
  if (cb) cb(*this);
}

void TBaseSocket::FireAfterConnect() {
  Notify cb;
  {
    std::lock_guard<std::mutex> guard(callbacks_mu_);
    cb = after_connect_;
  }
  if (cb) cb(*this);
}

void TBaseSocket::FireError(const std::string& text) {
  ErrorNotify cb;
  {
    std::lock_guard<std::mutex> guard(callbacks_mu_);
    cb = on_error_;
  }
  if (cb) cb(*this, text);
}

void TBaseSocket::PostState(HWND window, uint32_t message, int64_t wparam, const std::string& text) {
  if (window == 0) return;
  std::unique_ptr<MessagePayload> payload;
  if (!text.empty()) payload = std::make_unique<TextPayload>(text);
  PostMessage(window, message, wparam, 0, std::move(payload));
}

// ---- TTcpSocket --------------------------------------------------------------

TTcpSocket::~TTcpSocket() {
  // The owner window may be gone by now; a closing program posts nothing
  // that anybody reads, and a closed handle drops the message.
  Disconnect();
}

void TTcpSocket::SetHost(const std::string& host) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  host_ = host;
}

void TTcpSocket::SetPort(int32_t port) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  port_ = port;
}

bool TTcpSocket::Connected() { return open_.load(std::memory_order_acquire); }

int TTcpSocket::ReadableFd() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return client_.fd();
}

bool TTcpSocket::CloseLocked() {
  if (!client_.IsOpen()) return false;
  client_.Close();
  open_.store(false, std::memory_order_release);
  return true;
}

void TTcpSocket::ReportBroken(const std::string& text) {
  PostState(OwnerWindow(), kMsgSocketState, 1, text);
  FireError(text);
}

void TTcpSocket::Connect(HWND window, uint32_t message) {
  bool expected = false;
  if (!connecting_.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) return;
  owner_window_.store(window, std::memory_order_relaxed);
  std::string host;
  int32_t port;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    host = host_;
    port = port_;
  }
  // The connect itself runs outside the lock: it may wait the whole time-out,
  // and the GUI thread must not block on it meanwhile.
  TcpClient fresh;
  std::string error;
  bool ok = false;
  try {
    ok = fresh.Connect(host, port, ConnectTimeoutMs(), &error, AbortFd());
  } catch (const std::exception& e) {
    error = e.what();
  }
  bool replaced = false;
  if (ok) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    replaced = CloseLocked();
    client_ = std::move(fresh);
    open_.store(true, std::memory_order_release);
  }
  // The attempt is over before anyone hears of it: a window that gets the
  // state message and asks IsConnected must not find the connect running.
  connecting_.store(false, std::memory_order_release);
  if (replaced) ReportBroken("");
  if (ok) {
    FireConnected();
    FireAfterConnect();
    PostState(window, message, 0, "");
  } else {
    FireError(error);
    PostState(window, message, 1, error);
  }
}

bool TTcpSocket::Receive(ReceiveBuffer& into) {
  size_t total = 0;
  bool broken = false;
  std::string error;
  drained_ = false;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (Connecting() || !client_.IsOpen()) return false;
    while (total < kMaxReadPerReceive) {
      uint8_t* dst = into.PrepareAppend(kReadChunk);
      size_t got = 0;
      IoStatus st = client_.ReadSome(dst, kReadChunk, &got, &error);
      if (st == IoStatus::kData) {
        into.Commit(got);
        total += got;
        if (got < kReadChunk) {  // the socket is drained for now
          drained_ = true;
          break;
        }
        continue;
      }
      if (st != IoStatus::kNothing) {
        // End of stream or a failed read: the line is down. Bytes that came
        // with it are still handed over.
        if (st == IoStatus::kClosed) error.clear();
        broken = CloseLocked();
      }
      break;
    }
  }
  if (broken) ReportBroken(error);
  return total > 0;
}

void TTcpSocket::Disconnect() {
  bool was_open;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    connecting_.store(false, std::memory_order_release);
    was_open = CloseLocked();
  }
  if (was_open) ReportBroken("");
}

bool TTcpSocket::Send(const void* data, size_t n) {
  bool broken = false;
  std::string error;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (Connecting() || !client_.IsOpen()) return false;
    if (client_.SendAll(data, n, ConnectTimeoutMs(), &error, AbortFd())) return true;
    broken = CloseLocked();
  }
  if (broken) ReportBroken(error);
  return false;
}

// ---- TUdpSocket --------------------------------------------------------------

TUdpSocket::TUdpSocket() { idle_heartbeat_ = false; }

void TUdpSocket::SetHost(const std::string& host) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  host_ = host;
}

void TUdpSocket::SetPort(int32_t port) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  port_ = port;
}

void TUdpSocket::Connect(HWND window, uint32_t /*message*/) {
  owner_window_.store(window, std::memory_order_relaxed);
}

bool TUdpSocket::Send(const void* data, size_t n) {
  std::string host;
  int32_t port;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    host = host_;
    port = port_;
  }
  std::string error;
  return udp_.SendTo(host, port, data, n, &error);
}

bool TUdpSocket::Receive(ReceiveBuffer& into) {
  uint8_t* dst = into.PrepareAppend(kMaxDatagram);
  size_t got = 0;
  std::string error;
  const int wake = wake_fd_.load(std::memory_order_relaxed);
  IoStatus st = udp_.Receive(dst, kMaxDatagram, &got, ReceiveTimeoutMs(), wake, nullptr, &error);
  if (st == IoStatus::kData && got > 0) {
    into.Commit(got);
    return true;
  }
  if (st == IoStatus::kError) {
    WriteLog("TUdpSocket GetBuffer Error: " + error);
    // A short pause keeps a failing socket from spinning the worker; the
    // worker's wake handle ends it early.
    WaitReadable(-1, wake, 100);
  }
  return false;
}

}  // namespace qa
