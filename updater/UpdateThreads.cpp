/*
 * Does the updater's network work on worker threads and reports results as messages posted to a
 * MessageLoop, which must outlive both objects. For TCP, Run takes a queued command through
 * Execute, then ReadOnce feeds received bytes to the frame layer, which calls back into Reply with
 * the frames it finds. For pings, Run passes each queued window to PingOnce. In both classes mu_
 * guards the queue, wake_ cuts a wait short, and the socket belongs to the worker until Stop has
 * joined it.
 */
#include "updater/UpdateThreads.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/Coding.h"
#include "platform/Files.h"

namespace qa::updater {
namespace {

int64_t SteadyNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

constexpr size_t kReadChunk = 64 * 1024;

}  // namespace

// ---- TUpdateClientThread -----------------------------------------------------------------

TUpdateClientThread::TUpdateClientThread(MessageLoop& loop, int64_t max_frame) : loop_(loop), frames_(max_frame) {}

TUpdateClientThread::~TUpdateClientThread() { Stop(); }

void TUpdateClientThread::SetServer(const std::string& host, int32_t port) {
  std::lock_guard<std::mutex> lock(mu_);
  host_ = host;
  port_ = port;
}

std::string TUpdateClientThread::Host() const {
  std::lock_guard<std::mutex> lock(mu_);
  return host_;
}

void TUpdateClientThread::Start() {
  if (worker_.joinable()) return;
  stop_.store(false);
  worker_ = std::thread([this] { Run(); });
}

// The flag is set before the signal so that a woken worker sees it, and the socket is touched
// after the join, when the worker no longer uses it. A connect or send in progress is not given
// wake_, so the join waits for it to return.
void TUpdateClientThread::Stop() {
  stop_.store(true);
  wake_.Signal();
  if (worker_.joinable()) worker_.join();
  socket_.Close();
  connected_.store(false);
  std::lock_guard<std::mutex> lock(mu_);
  queue_.clear();
}

void TUpdateClientThread::Queue(TUpdateCommand command) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    queue_.push_back(std::move(command));
  }
  wake_.Signal();
}

void TUpdateClientThread::Post(uint32_t msg, int64_t wparam, int64_t lparam, std::unique_ptr<MessagePayload> payload) {
  // Until a command has named a window there is no receiver, and the message is dropped with its
  // payload.
  if (window_ != 0) (void)loop_.PostMessage(window_, msg, wparam, lparam, std::move(payload));
}

void TUpdateClientThread::Run() {
  while (!stop_.load(std::memory_order_acquire)) {
    std::optional<TUpdateCommand> command;
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (!queue_.empty()) {
        command = std::move(queue_.front());
        queue_.pop_front();
      }
    }
    if (command) Execute(*command);
    if (socket_.IsOpen()) {
      ReadOnce();
      if (socket_.IsOpen() && SteadyNowMs() - last_traffic_ms_ >= kHeartbeatIdleMs) {
        std::string error;
        const std::string beat = EncodeFrame(kFrameHeartbeat, {});
        if (socket_.SendAll(beat.data(), beat.size(), kConnectTimeoutMs, &error)) last_traffic_ms_ = SteadyNowMs();
      }
    } else if (!command) {
      // Clear comes before the look at the queue: a command queued earlier is found there, a later
      // one signals again. If this eats the signal of Stop, the 10 ms limit still brings the loop
      // back to stop_.
      wake_.Clear();
      bool empty;
      {
        std::lock_guard<std::mutex> lock(mu_);
        empty = queue_.empty();
      }
      if (empty) (void)WaitReadable(-1, wake_.fd(), 10);
    }
  }
  socket_.Close();
  connected_.store(false);
}

void TUpdateClientThread::Execute(const TUpdateCommand& c) {
  if (c.window != 0) window_ = c.window;
  std::string frame;
  switch (c.code) {
    case kCmdConnect: {
      if (socket_.IsOpen()) return;
      std::string host;
      int32_t port;
      {
        std::lock_guard<std::mutex> lock(mu_);
        // Copied out so that the lock is not held while connecting, which would block Queue and
        // SetServer in the calling thread.
        host = host_;
        port = port_;
      }
      std::string error;
      // Bytes left from an earlier connection would be read as the start of this one's stream.
      frames_.Clear();
      if (!socket_.Connect(host, port, kConnectTimeoutMs, &error)) {
        Post(kMsgConnectState, 1, 0, std::make_unique<TextPayload>(error));
        return;
      }
      connected_.store(true, std::memory_order_release);
      last_traffic_ms_ = SteadyNowMs();
      Post(kMsgConnectState, 0, 0);
      return;
    }
    case kCmdDisconnect:
      socket_.Close();
      connected_.store(false, std::memory_order_release);
      frames_.Clear();
      return;
    case kCmdLogin:
      frame = LoginRequest(c.param);
      break;
    case kCmdVersion:
      frame = VersionRequest(c.param);
      break;
    case kCmdFileList:
      frame = FileListRequest();
      break;
    case kCmdFile:
      frame = FileRequest(c.data);
      break;
    default:
      return;
  }
  if (!socket_.IsOpen()) return;
  std::string error;
  if (!socket_.SendAll(frame.data(), frame.size(), kConnectTimeoutMs, &error)) {
    Broken(error);
    return;
  }
  last_traffic_ms_ = SteadyNowMs();
}

// The state is updated before the message goes out, so its handler does not find the broken
// connection still marked as up. An empty reason gives a null payload. Not to be called from
// inside Feed, since it clears the buffer Feed is walking.
void TUpdateClientThread::Broken(const std::string& why) {
  socket_.Close();
  frames_.Clear();
  connected_.store(false, std::memory_order_release);
  Post(kMsgConnectState, 1, 0, why.empty() ? nullptr : std::make_unique<TextPayload>(why));
}

// Does at most one wait and one read, so Run gets back to its queue. A signal ends the wait early;
// when several commands share one signal, the later ones may each be held up by as much as
// kReadWaitMs.
void TUpdateClientThread::ReadOnce() {
  const WaitResult w = WaitReadable(socket_.fd(), wake_.fd(), kReadWaitMs);
  if (w == WaitResult::kWoken) {
    wake_.Clear();
    return;
  }
  if (w != WaitResult::kReadable) return;
  chunk_.resize(kReadChunk);
  size_t got = 0;
  std::string error;
  const IoStatus s = socket_.ReadSome(chunk_.data(), chunk_.size(), &got, &error);
  if (s == IoStatus::kClosed || s == IoStatus::kError) {
    Broken(error);
    return;
  }
  if (s != IoStatus::kData) return;
  last_traffic_ms_ = SteadyNowMs();
  // Reply sets drop_ from inside Feed; the frames after a bad one are then skipped, and the
  // disconnect waits until Feed has returned.
  drop_ = false;
  const TFrameLayer::TPass pass = frames_.Feed(chunk_.data(), got, [this](const TFrameView& v) {
    if (!drop_) Reply(v);
  });
  if (pass == TFrameLayer::TPass::kOversized) {
    WriteLogNotify("升级失败:服务器的数据帧过长，连接已断开");
    Broken("frame too long");
  } else if (drop_) {
    Broken("bad reply");
  }
}

void TUpdateClientThread::Reply(const TFrameView& v) {
  switch (v.command) {
    case kFrameLogin:
      if (v.complete) Post(kMsgLoggedIn, 0, 0);
      return;
    case kFrameVersion:
      if (v.complete && v.sum_good && v.payload.size() >= 4) {
        Post(kMsgServerVersion, 0, static_cast<int32_t>(DecodeInt32(v.payload.data())));
      }
      return;
    case kFrameFileList: {
      if (!v.complete || !v.sum_good) return;
      auto list = std::make_unique<TFileListMsg>();
      if (!DecodeFileList(v.payload, list->files, list->notes)) {
        WriteLogNotify("升级失败:服务器的文件列表不完整，连接已断开");
        drop_ = true;
        return;
      }
      Post(kMsgFileList, 0, 0, std::move(list));
      return;
    }
    case kFrameFile: {
      if (v.buffered < kFileHeadSize) return;
      const int32_t size = FileReplySize(v.payload);
      // Added in 64 bits so that a size near the int32 limit can't overflow. A size of 1000 needs
      // a length of 1259, and a mismatch is found while the file is still arriving.
      if (size < 0 || static_cast<int64_t>(size) + static_cast<int64_t>(TFileVersionRecord::kSize) != v.length) {
        WriteLogNotify("升级失败:服务器的文件长度与数据帧不符，连接已断开");
        drop_ = true;
        return;
      }
      const std::string name = FileReplyName(v.payload);
      auto progress = std::make_unique<TFileDownloadMsg>();
      progress->name = name;
      progress->size = size;
      // The 265 bytes of head, name and size are not file data. For size 1000 the whole frame has
      // 1269 bytes, which gives 1004 before the cap.
      int64_t received = static_cast<int64_t>(v.buffered) - static_cast<int64_t>(kFileHeadSize);
      if (received > size) received = size;  // the sum has arrived
      progress->received = static_cast<int32_t>(received);
      Post(kMsgFileProgress, 0, 0, std::move(progress));
      if (!v.complete) return;
      auto done = std::make_unique<TFileDownloadMsg>();
      done->name = name;
      done->size = size;
      done->received = size;
      if (v.sum_good) {
        // Tells an empty file, whose data is empty too, from a reply with a bad sum.
        done->has_data = true;
        done->data.assign(reinterpret_cast<const char*>(v.payload.data()) + TFileVersionRecord::kSize,
                          static_cast<size_t>(size));
      }
      Post(kMsgFileDone, v.sum_good ? 0 : 1, 0, std::move(done));
      return;
    }
    default:
      return;
  }
}

// ---- TUdpPingThread ---------------------------------------------------------------------

TUdpPingThread::TUdpPingThread(MessageLoop& loop, int32_t index, std::string host, int32_t port)
    : loop_(loop), index_(index), host_(std::move(host)), port_(port) {}

TUdpPingThread::~TUdpPingThread() { Stop(); }

void TUdpPingThread::Start() {
  if (worker_.joinable()) return;
  stop_.store(false);
  worker_ = std::thread([this] { Run(); });
}

void TUdpPingThread::Stop() {
  stop_.store(true);
  wake_.Signal();
  if (worker_.joinable()) worker_.join();
  // Closed after the join because the worker uses fd_ without a lock; the -1 lets Open make a new
  // socket after a restart.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void TUdpPingThread::QueuePing(HWND window) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    pings_.push_back(window);
  }
  wake_.Signal();
}

// The first ping opens the socket and later ones reuse it; after a failure fd_ is -1, so the next
// ping tries again.
bool TUdpPingThread::Open() {
  if (fd_ >= 0) return true;
  NetAddress to;
  std::string error;
  if (!ResolveAddress(host_, port_, true, &to, &error)) {
    WriteLogNotify("ping " + host_ + ": " + error);
    return false;
  }
  const auto* sa = reinterpret_cast<const sockaddr*>(to.bytes);
  fd_ = ::socket(sa->sa_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return false;
  // Connected: only the server's datagrams are received.
  if (::connect(fd_, sa, to.length) != 0) {
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  return true;
}

void TUdpPingThread::Run() {
  while (!stop_.load(std::memory_order_acquire)) {
    HWND window = 0;
    bool have = false;
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (!pings_.empty()) {
        window = pings_.front();
        pings_.pop_front();
        have = true;
      }
    }
    if (have) {
      PingOnce(window);
      continue;
    }
    wake_.Clear();
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (!pings_.empty()) continue;
    }
    (void)WaitReadable(-1, wake_.fd(), 10);
  }
}

void TUdpPingThread::PingOnce(HWND window) {
  // Set first, so the early returns below leave -1; they post no message.
  rtt_.store(-1);
  if (!Open()) return;
  const std::string ping = EncodeFrame(kFramePing, {});
  const int64_t sent = SteadyNowMs();
  if (::send(fd_, ping.data(), ping.size(), MSG_NOSIGNAL) < 0) return;
  const int64_t deadline = sent + kPingWaitMs;
  while (!stop_.load(std::memory_order_acquire)) {
    // Recomputed each round, so wakes and unrelated datagrams don't stretch the wait: after 1200
    // ms, 3800 are left.
    const int64_t left = deadline - SteadyNowMs();
    if (left <= 0) return;
    const WaitResult w = WaitReadable(fd_, wake_.fd(), static_cast<int>(left));
    if (w == WaitResult::kWoken) {
      wake_.Clear();
      continue;  // a queued ping or the stop; the loop looks at the stop
    }
    if (w != WaitResult::kReadable) return;
    uint8_t buf[2048];
    // MSG_DONTWAIT keeps a false readiness from blocking the worker beyond the deadline.
    const ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
    if (n <= 0) continue;
    // A new layer per datagram, so the bytes of one never join with those of the next.
    TFrameLayer layer(1024);
    bool answered = false;
    (void)layer.Feed(buf, static_cast<size_t>(n), [&](const TFrameView& v) {
      if (v.command != kFramePing || !v.complete || !v.sum_good || answered) return;
      answered = true;
      answer_.store(v.payload.size() >= 4 ? DecodeInt32(v.payload.data()) : 0);
    });
    if (!answered) continue;
    const int32_t rtt = static_cast<int32_t>(SteadyNowMs() - sent);
    rtt_.store(rtt);
    (void)loop_.PostMessage(window, kMsgPingReply, index_, rtt);
    return;
  }
}

}  // namespace qa::updater
