/*
 * Runs one UDP thread for each chosen quote server and lets a command wait for what they bring.
 * The constructor registers a window in the session's loop, reads the server list and starts the
 * threads with that window as their target. WaitFor then runs the loop on the caller's thread
 * until the caller's condition holds or the time is up. The destructor joins the threads while
 * loop and window still exist, and frees the settings after that.
 */
#include "tools/qa-cli/UdpSession.h"

#include <charconv>
#include <string>

#include "quote/DataProcessing.h"
#include "quote/GlobalAccessors.h"
#include "quote/ServerInfoList.h"
#include "quote/Socket.h"
#include "quote/UdpThread.h"

namespace qa::cli {
namespace {

constexpr int64_t kUdpPollMs = 20;

bool ParseInt(const std::string& s, int64_t lo, int64_t hi, int64_t& out) {
  int64_t v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be a number: "80x" and the empty text fail, and out keeps its old value.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || v < lo || v > hi) return false;
  out = v;
  return true;
}

}  // namespace

UdpSession::UdpSession(CliContext&, int32_t port, int only) {
  window_ = loop_.RegisterWindow([](Message&) -> int64_t { return 0; });
  (void)ReadServerList();
  const TServerInfoList& servers = GetServerInfoList();
  for (int i = 0; i < servers.Count(); ++i) {
    if (only >= 0 && i != only) continue;
    const TServer& s = *servers.Items(i);
    auto thread = std::make_unique<TUdpThread>(std::make_unique<TUdpSocket>(), std::make_unique<TStockProtocols_CLIENT_B>());
    thread->SetServerName(s.Name);
    thread->SetHost(s.Host);
    thread->SetPort(port);
    thread->SetDefaultWindow(window_);
    // A thread that does not start is dropped, so an index into threads_ is not a server's index:
    // with only = 2 the thread is Thread(0).
    if (thread->Start()) threads_.push_back(std::move(thread));
  }
}

UdpSession::~UdpSession() {
  for (auto& t : threads_) t->StopAndJoin();
  threads_.clear();
  FreeGlobalConfigs();
}

bool UdpSession::WaitFor(const std::function<bool()>& done, int64_t timeout_ms) {
  bool expired = false;
  TTimer poll(&loop_), limit(&loop_);
  poll.SetInterval(kUdpPollMs);
  poll.SetOnTimer([] {});  // a tick is work: done() is looked at again
  limit.SetInterval(timeout_ms);
  limit.SetOnTimer([&] { expired = true; });
  (void)loop_.RunUntil([&] { return done() || expired; });
  (void)loop_.ProcessMessages();
  // Asked once more after the last messages were handled, so an answer that came in with the time
  // limit still counts.
  return done();
}

bool ParseUdpOptions(CliArgs args, int32_t& port, int64_t& wait_ms, std::vector<std::string>& rest) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--port" || a == "--wait") {
      int64_t v = 0;
      if (i + 1 >= args.size()) return false;
      if (a == "--port") {
        if (!ParseInt(args[++i], 1, 65535, v)) return false;
        port = static_cast<int32_t>(v);
      } else {
        if (!ParseInt(args[++i], 1, 600000, v)) return false;
        wait_ms = v;
      }
    } else {
      rest.push_back(a);
    }
  }
  return true;
}

}  // namespace qa::cli
