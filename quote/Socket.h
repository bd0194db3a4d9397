// The sockets a socket worker thread drives: one small abstract class,
// `TBaseSocket`, with a TCP client (`TTcpSocket`, the quote service and update
// threads) and a UDP client (`TUdpSocket`, the UDP threads) behind it.
//
// Ownership: a socket belongs to the worker thread it is given to, which
// frees it with itself.
// Threads: Connect, Receive, Send, Disconnect and the readiness handle run on
// the worker thread; SetHost, SetPort, Connected, Disconnect and the getters
// may also be called from other threads (the GUI thread sets the server and
// asks whether the line is up). The socket's lock guards the client.
//
// Connection state reaches the owner window as message 1224
// (`kMsgSocketState`): wParam 0 connected; wParam 1 the connect failed or the
// line broke or was closed, with the error text as a TextPayload when there
// is one. Every broken line is reported exactly once.
// Callbacks run on the thread that caused them (the worker, or the thread
// that called Disconnect), outside the socket's lock.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "platform/Loop.h"
#include "platform/Net.h"

namespace qa {

class ReceiveBuffer;

// Message posted to a socket's owner window about its connection.
inline constexpr uint32_t kMsgSocketState = 1224;

class TBaseSocket {
 public:
  using Notify = std::function<void(TBaseSocket& sender)>;
  using ErrorNotify = std::function<void(TBaseSocket& sender, const std::string& text)>;

  static constexpr int32_t kDefaultConnectTimeoutMs = 5000;

  TBaseSocket() = default;
  virtual ~TBaseSocket() = default;
  TBaseSocket(const TBaseSocket&) = delete;
  TBaseSocket& operator=(const TBaseSocket&) = delete;

  virtual void SetHost(const std::string& host) = 0;
  virtual void SetPort(int32_t port) = 0;
  virtual bool Connected() = 0;
  // Called once per pass of the worker loop; nothing to do in our sockets.
  virtual void Poll() {}
  // Appends the bytes that have arrived to `into`; true when any were
  // appended. Never waits for a TCP connection; a UDP socket waits up to its
  // receive time-out (or until the wake handle is signalled).
  virtual bool Receive(ReceiveBuffer& into) = 0;
  // True when the last Receive took all that had arrived (a TCP read that
  // got less than it asked for): the worker then waits for more instead of
  // asking again at once. Worker thread.
  virtual bool ReceiveDrained() const { return false; }
  virtual void Disconnect() = 0;
  // Connects to the host and port set (TCP) and reports to window with the
  // message number given. Does nothing while a connect is running.
  virtual void Connect(HWND window, uint32_t message) = 0;
  // Sends the bytes; false when they were not sent (not connected, or the
  // line failed, which the TCP socket then reports as a broken line).
  virtual bool Send(const void* data, size_t n) = 0;
  // A descriptor that becomes readable when Receive has something to give,
  // -1 when there is none (the worker's idle wait watches it).
  virtual int ReadableFd() { return -1; }

  // The worker's wake handle: waits inside the socket end early when it is
  // signalled. -1: none.
  void SetWakeFd(int fd) { wake_fd_.store(fd, std::memory_order_relaxed); }
  // The worker's stop handle: once it is readable, a connect or a send that
  // waits on the peer gives up at once (a program that ends never waits on
  // the network). -1: none.
  void SetAbortFd(int fd) { abort_fd_.store(fd, std::memory_order_relaxed); }
  int AbortFd() const { return abort_fd_.load(std::memory_order_relaxed); }

  bool Connecting() const { return connecting_.load(std::memory_order_acquire); }
  HWND OwnerWindow() const { return owner_window_.load(std::memory_order_relaxed); }
  int32_t ConnectTimeoutMs() const { return connect_timeout_ms_.load(std::memory_order_relaxed); }
  void SetConnectTimeoutMs(int32_t ms) { connect_timeout_ms_.store(ms, std::memory_order_relaxed); }
  // The worker sends its heartbeat after an idle interval only when set.
  bool IdleHeartbeat() const { return idle_heartbeat_; }
  // The worker runs its keep-alive step every idle interval only when set.
  bool KeepAliveEnabled() const { return keep_alive_; }
  std::string Host() const;
  int32_t Port() const;

  // Fired second on a successful connect (the worker copies its own
  // after-connect event into it before each connect).
  void SetAfterConnect(Notify callback);
  // Fired with an error text (empty when the line simply ended).
  void SetOnError(ErrorNotify callback);
  // Fired first on a successful connect.
  void SetOnConnected(Notify callback);

 protected:
  void FireConnected();
  void FireAfterConnect();
  void FireError(const std::string& text);
  // Posts message to window when window is not 0; a non-empty text travels
  // as a TextPayload.
  static void PostState(HWND window, uint32_t message, int64_t wparam, const std::string& text);

  std::atomic<bool> connecting_{false};
  std::atomic<HWND> owner_window_{0};
  std::atomic<int32_t> connect_timeout_ms_{kDefaultConnectTimeoutMs};
  std::atomic<int> wake_fd_{-1};
  std::atomic<int> abort_fd_{-1};
  bool idle_heartbeat_ = true;
  bool keep_alive_ = true;
  mutable std::recursive_mutex lock_;  // guards the client, host_ and port_
  std::string host_;
  int32_t port_ = 0;

 private:
  mutable std::mutex callbacks_mu_;
  Notify after_connect_;
  ErrorNotify on_error_;
  Notify on_connected_;
};

// A TCP client. Connect waits at most the connect time-out; Receive takes
// everything that has arrived without waiting (at most kMaxReadPerReceive per
// call, so one call never grows the buffer without bound); Send writes all
// bytes or reports the line broken.
class TTcpSocket : public TBaseSocket {
 public:
  static constexpr size_t kReadChunk = 64 * 1024;
  static constexpr size_t kMaxReadPerReceive = 16u * 1024 * 1024;

  TTcpSocket() = default;
  ~TTcpSocket() override;  // disconnects

  void SetHost(const std::string& host) override;
  void SetPort(int32_t port) override;
  bool Connected() override;
  bool Receive(ReceiveBuffer& into) override;
  bool ReceiveDrained() const override { return drained_; }
  void Disconnect() override;
  void Connect(HWND window, uint32_t message) override;
  bool Send(const void* data, size_t n) override;
  int ReadableFd() override;

 private:
  // Closes an open connection; true when there was one (the caller then
  // reports the broken line once). REQUIRES: lock_ held.
  bool CloseLocked();
  // Reports a line that was open and is now closed: message 1224 with
  // wParam 1 (and the text) to the owner window, then the error callback.
  void ReportBroken(const std::string& text);

  TcpClient client_;               // guarded by lock_
  std::atomic<bool> open_{false};  // mirrors client_.IsOpen() for lock-free tests
  bool drained_ = false;           // see ReceiveDrained; worker thread
};

// A UDP client: always "connected"; Connect only records the owner window.
// Receive waits up to the receive time-out (5000 ms) for one datagram;
// an empty datagram counts as nothing. Errors go to the program log only.
class TUdpSocket : public TBaseSocket {
 public:
  static constexpr int32_t kDefaultReceiveTimeoutMs = 5000;
  static constexpr size_t kMaxDatagram = 65536;

  TUdpSocket();

  void SetHost(const std::string& host) override;
  void SetPort(int32_t port) override;
  bool Connected() override { return true; }
  bool Receive(ReceiveBuffer& into) override;
  void Disconnect() override {}
  void Connect(HWND window, uint32_t message) override;
  bool Send(const void* data, size_t n) override;
  int ReadableFd() override { return udp_.fd(); }

  int32_t ReceiveTimeoutMs() const { return receive_timeout_ms_.load(std::memory_order_relaxed); }
  void SetReceiveTimeoutMs(int32_t ms) { receive_timeout_ms_.store(ms, std::memory_order_relaxed); }

 private:
  UdpSocket udp_;  // worker thread only (Send and Receive)
  std::atomic<int32_t> receive_timeout_ms_{kDefaultReceiveTimeoutMs};
};

}  // namespace qa
