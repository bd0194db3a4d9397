// Child processes for the live display tests: start one with its standard
// output on a pipe and wait, with a time-out, for the lines it prints.
#pragma once

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace qa::test {

// How long a wait for the desktop or a child's line may take: 30 s, or
// QA_LIVE_WAIT_MS (the thread-checked build runs the programs many times
// slower).
inline int LiveWaitMs() {
  const char* v = std::getenv("QA_LIVE_WAIT_MS");
  const int ms = v != nullptr ? std::atoi(v) : 0;
  return ms > 0 ? ms : 30000;
}
inline const int kLineTimeoutMs = LiveWaitMs();

inline bool OnPath(const std::string& tool) {
  const char* path = std::getenv("PATH");
  std::string p = path != nullptr ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= p.size()) {
    size_t end = p.find(':', start);
    if (end == std::string::npos) end = p.size();
    if (access((p.substr(start, end - start) + "/" + tool).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// A child process whose standard output the test reads line by line.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env_set) {
    int fds[2];
    if (pipe(fds) != 0) return;
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      std::string kv = *e;
      std::string key = kv.substr(0, kv.find('='));
      if (env_set.count(key) == 0 && key != "QA_HEADLESS") env.push_back(kv);
    }
    for (const auto& [k, v] : env_set) env.push_back(k + "=" + v);
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    if (posix_spawnp(&pid_, args[0], &fa, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    fd_ = fds[0];
  }
  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) close(fd_);
  }
  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  // Waits up to timeout_ms for the child to end: its exit status (128 +
  // the signal when a signal ended it), -1 on time-out.
  int Wait(int timeout_ms) {
    if (pid_ <= 0) return exit_status_;
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    if (fd >= 0) {
      pollfd p{fd, POLLIN, 0};
      const int ready = poll(&p, 1, timeout_ms);
      close(fd);
      if (ready <= 0) return -1;
    }
    int status = 0;
    if (waitpid(pid_, &status, 0) != pid_) return -1;
    pid_ = -1;
    exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return exit_status_;
  }
  // The rest of its output, up to its end or timeout_ms.
  std::string ReadAll(int timeout_ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      const int left = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, left > 0 ? left : 0) <= 0) break;
      char chunk[4096];
      const ssize_t n = read(fd_, chunk, sizeof chunk);
      if (n <= 0) break;
      buf_.append(chunk, static_cast<size_t>(n));
    }
    std::string all;
    all.swap(buf_);
    return all;
  }
  // The next line starting with prefix (others are skipped); empty on
  // time-out or end of output.
  std::string WaitLine(const std::string& prefix, int timeout_ms = kLineTimeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      size_t nl;
      while ((nl = buf_.find('\n')) != std::string::npos) {
        std::string line = buf_.substr(0, nl);
        buf_.erase(0, nl + 1);
        if (line.rfind(prefix, 0) == 0) return line;
      }
      int left = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
      if (left <= 0) return {};
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, left) <= 0) return {};
      char chunk[512];
      ssize_t n = read(fd_, chunk, sizeof chunk);
      if (n <= 0) return {};
      buf_.append(chunk, static_cast<size_t>(n));
    }
  }

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  int exit_status_ = -1;
  std::string buf_;
};

// The id of the first window whose title matches, waiting up to
// timeout_ms. xdotool's search walks the window tree and ends on an X error
// when a window goes away under it (the splash closing): such an end is no
// answer, and the search starts again.
inline std::string WaitWindowId(const std::string& title, const std::string& display, int timeout_ms = kLineTimeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    const int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
    if (left <= 0) return {};
    Child c({"xdotool", "search", "--sync", "--name", title}, {{"DISPLAY", display}});
    const std::string id = c.WaitLine("", left);
    if (!id.empty() && id.find_first_not_of("0123456789") == std::string::npos) return id;
  }
}

inline int RunTool(const std::vector<std::string>& argv, const std::string& display) {
  Child c(argv, {{"DISPLAY", display}});
  if (!c.Started()) return -1;
  c.WaitLine("\x01");  // to the end of its output
  return 0;
}

// How an X server on display `number` of this machine answers a client:
// "" when it takes the connection set-up, else what went wrong.
inline std::string XServerAnswer(const std::string& number, int timeout_ms = 5000) {
  const std::string path = "/tmp/.X11-unix/X" + number;
  int fd = -1;
  std::string refused;
  for (const bool abstract : {true, false}) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path + (abstract ? 1 : 0), path.data(), path.size());
    const auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + (abstract ? 1 : 0) + path.size());
    fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::string("no socket: ") + std::strerror(errno);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), len) == 0) break;
    refused += std::string(abstract ? "abstract socket: " : "; socket file: ") + std::strerror(errno);
    close(fd);
    fd = -1;
  }
  if (fd < 0) return refused;
  // The set-up request of a little-endian client of protocol 11.0 without
  // authorisation. The answer's first byte is 1 on success; otherwise its
  // second is the length of the reason that follows the 8-byte head.
  const unsigned char hello[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::string answer;
  if (write(fd, hello, sizeof hello) == static_cast<ssize_t>(sizeof hello)) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      if (!answer.empty() && answer[0] == 1) break;
      if (answer.size() >= 8u && answer.size() >= 8u + static_cast<unsigned char>(answer[1])) break;
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(limit - std::chrono::steady_clock::now()).count();
      pollfd p{fd, POLLIN, 0};
      if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) break;
      char chunk[512];
      const ssize_t n = read(fd, chunk, sizeof chunk);
      if (n <= 0) break;
      answer.append(chunk, static_cast<size_t>(n));
    }
  }
  close(fd);
  if (!answer.empty() && answer[0] == 1) return "";
  if (answer.size() >= 8u) return "set-up refused: " + answer.substr(8, static_cast<unsigned char>(answer[1]));
  return "no answer to the set-up in " + std::to_string(timeout_ms) + " ms";
}

// An Xvfb of the test's own on a free display number, checked to answer a
// client before it is used. It does not regenerate when its last client
// leaves (-noreset): a regeneration closes and re-opens its sockets, and a
// client that comes then (a test's next xdotool), or another server looking
// for a free number then, finds none. A server that printed its number but
// does not answer is reported on stderr, with what its process, socket and
// lock show, and another takes its place.
class VirtualDisplay {
 public:
  // screen: "1024x768x24". terminate: the server ends with its last client
  // instead (-terminate).
  explicit VirtualDisplay(const std::string& screen, bool terminate = false) {
    for (int attempt = 0; attempt < 3 && display_.empty(); ++attempt) {
      server_ =
          std::make_unique<Child>(std::vector<std::string>{"Xvfb", "-displayfd", "1", "-screen", "0", screen,
                                                           "-nolisten", "tcp", terminate ? "-terminate" : "-noreset"},
                                  std::map<std::string, std::string>{});
      if (!server_->Started()) return;
      const std::string number = server_->WaitLine("");
      if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return;
      // Any client that leaves ends a -terminate server, even one that
      // never finished its set-up: that server is taken as it is.
      const std::string trouble = terminate ? "" : XServerAnswer(number);
      if (trouble.empty()) {
        display_ = ":" + number;
        return;
      }
      std::fprintf(stderr, "Xvfb on :%s does not answer (%s; %s); starting another\n", number.c_str(), trouble.c_str(),
                   Findings(number).c_str());
      server_.reset();
    }
  }
  // ":N", or "" when no server started or none answered.
  const std::string& Name() const { return display_; }

 private:
  // What the machine shows of display `number`: the server process, the
  // socket file and the lock file with the process it names.
  std::string Findings(const std::string& number) const {
    const int status = server_->Wait(0);
    std::string out = status < 0 ? "Xvfb running" : "Xvfb ended with " + std::to_string(status);
    struct stat st {};
    out += stat(("/tmp/.X11-unix/X" + number).c_str(), &st) == 0 ? ", socket file there" : ", no socket file";
    std::string lock;
    if (FILE* f = std::fopen(("/tmp/.X" + number + "-lock").c_str(), "r")) {
      char buf[32] = {};
      if (std::fgets(buf, sizeof buf, f) != nullptr) lock = buf;
      std::fclose(f);
    }
    lock.erase(0, lock.find_first_not_of(' '));
    while (!lock.empty() && (lock.back() == '\n' || lock.back() == ' ')) lock.pop_back();
    out += lock.empty() ? ", no lock"
                        : ", lock of process " + lock + " (the server is " + std::to_string(server_->Pid()) + ")";
    return out;
  }

  std::unique_ptr<Child> server_;
  std::string display_;
};

// The virtual X server of this test program's in-process tests: started
// once (GTK keeps its connection to the first display it opens) and named
// in $DISPLAY. Empty when Xvfb is missing or did not start. It ends with
// its last client, so it goes even when the test program dies (GTK's
// connection is opened before any other and held to the end).
inline std::string SharedDisplay() {
  static std::unique_ptr<VirtualDisplay> xvfb;
  static std::string display;
  if (xvfb == nullptr && OnPath("Xvfb")) {
    xvfb = std::make_unique<VirtualDisplay>("800x600x24", true);
    display = xvfb->Name();
    if (!display.empty()) {
      setenv("DISPLAY", display.c_str(), 1);
      setenv("NO_AT_BRIDGE", "1", 1);
      // GTK's own input method (compose keys, Ctrl+Shift+U), whatever the
      // machine's default.
      setenv("GTK_IM_MODULE", "gtk-im-context-simple", 1);
    }
  }
  return display;
}

// Calls wake once after a time-out, unless destroyed first; Expired() tells
// whether it did. A bound on a loop that waits for the desktop.
class Deadline {
 public:
  Deadline(std::chrono::milliseconds timeout, std::function<void()> wake) {
    thread_ = std::thread([this, timeout, wake = std::move(wake)] {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!cv_.wait_for(lock, timeout, [this] { return done_; })) {
        expired_ = true;
        lock.unlock();
        wake();
      }
    });
  }
  ~Deadline() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  bool Expired() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return expired_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  bool done_ = false;
  bool expired_ = false;
  std::thread thread_;
};

}  // namespace qa::test
