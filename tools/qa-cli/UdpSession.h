// The road of the qa-cli commands that talk to the quote servers over UDP, as
// the server dialogs do: the program's server list ([Servers] of
// "QaStock.ini", the built-in servers when it is empty), one UDP thread per
// server on the UDP port, each with the program's handlers
// (TStockProtocols_CLIENT_B), and the caller's thread running the message
// loop. No login is needed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Loop.h"
#include "tools/qa-cli/Cli.h"

namespace qa {
class TUdpThread;
}

namespace qa::cli {

class UdpSession {
 public:
  // Reads the server list; makes and starts one thread per server (or only
  // the one of index `only` when it is 0 or more), sending to `port`.
  UdpSession(CliContext& ctx, int32_t port, int only = -1);
  // Stops every thread while the loop still serves their synchronised calls,
  // then frees the settings stores.
  ~UdpSession();
  UdpSession(const UdpSession&) = delete;
  UdpSession& operator=(const UdpSession&) = delete;

  // Runs the loop until done() holds or timeout_ms pass; gives done().
  bool WaitFor(const std::function<bool()>& done, int64_t timeout_ms);

  size_t Count() const { return threads_.size(); }
  TUdpThread& Thread(size_t i) { return *threads_[i]; }
  HWND Window() const { return window_; }

 private:
  MessageLoop loop_;
  HWND window_ = 0;
  std::vector<std::unique_ptr<TUdpThread>> threads_;
};

// Reads "--port N" and "--wait MS" out of args into port and wait_ms; the
// other arguments are left in rest. False for a bad value.
[[nodiscard]] bool ParseUdpOptions(CliArgs args, int32_t& port, int64_t& wait_ms, std::vector<std::string>& rest);

}  // namespace qa::cli
