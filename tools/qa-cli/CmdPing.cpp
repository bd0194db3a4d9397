// ping [--port N] [--wait MS]: pings every server of the program's server
// list over UDP at once, as the server dialogs do, and prints one line per
// server: name, host and the trip time in ms, or "timeout" when no answer
// came within the waiting time (default 3000 ms), TAB-separated.
#include <ostream>
#include <string>
#include <vector>

#include "quote/UdpThread.h"
#include "tools/qa-cli/Cli.h"
#include "tools/qa-cli/UdpSession.h"

namespace qa::cli {

int CmdPing(CliContext& ctx, CliArgs args) {
  int32_t port = kUdpServerPort;
  int64_t wait_ms = 3000;
  std::vector<std::string> rest;
  if (!ParseUdpOptions(args, port, wait_ms, rest) || !rest.empty()) {
    ctx.err << "usage: qa-cli [--home DIR] ping [--port N] [--wait MS]\n";
    return kExitUsage;
  }
  UdpSession session(ctx, port);
  if (session.Count() == 0) {
    ctx.err << "qa-cli: no server listed\n";
    return kExitFailure;
  }
  std::vector<bool> answered(session.Count(), false);
  size_t left = session.Count();
  for (size_t i = 0; i < session.Count(); ++i) {
    session.Thread(i).DataProtocols().ZXS().OnPing = [&, i](TUdpThread&) {
      if (!answered[i]) --left;
      answered[i] = true;
    };
    session.Thread(i).Ping();
  }
  (void)session.WaitFor([&] { return left == 0; }, wait_ms);
  for (size_t i = 0; i < session.Count(); ++i) {
    TUdpThread& t = session.Thread(i);
    const int64_t trip = t.RoundTripTime();
    ctx.out << t.ServerName() << '\t' << t.Host() << '\t';
    if (answered[i] && trip >= 0) {
      ctx.out << trip << '\n';
    } else {
      ctx.out << "timeout\n";
    }
  }
  return kExitOk;
}

}  // namespace qa::cli
