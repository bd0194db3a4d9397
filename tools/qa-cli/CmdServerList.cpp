// server-list [--port N] [--wait MS]: asks the server of [Server]
// "ServerName" (the first listed server when that name is not listed) over
// UDP for its server list and the list's version, as the server dialogs do,
// and prints "version V" and one line per server: name, host, port
// (TAB-separated). Exit status 1 when no list came within the waiting time
// (default 5000 ms).
#include <ostream>
#include <string>
#include <vector>

#include "core/settings/ConfigFile.h"
#include "platform/IniFile.h"
#include "quote/GlobalAccessors.h"
#include "quote/ServerInfoList.h"
#include "quote/UdpThread.h"
#include "tools/qa-cli/Cli.h"
#include "tools/qa-cli/UdpSession.h"

namespace qa::cli {

int CmdServerList(CliContext& ctx, CliArgs args) {
  int32_t port = kUdpServerPort;
  int64_t wait_ms = 5000;
  std::vector<std::string> rest;
  if (!ParseUdpOptions(args, port, wait_ms, rest) || !rest.empty()) {
    ctx.err << "usage: qa-cli [--home DIR] server-list [--port N] [--wait MS]\n";
    return kExitUsage;
  }
  (void)ReadServerList();
  const std::string name = GetSysConfig().IniFile().ReadString("Server", "ServerName", "");
  const int index = GetServerInfoList().IndexOfName(name);
  UdpSession session(ctx, port, index >= 0 ? index : 0);
  if (session.Count() == 0) {
    ctx.err << "qa-cli: no server listed\n";
    return kExitFailure;
  }
  TUdpThread& thread = session.Thread(0);
  bool have_list = false, have_version = false;
  int32_t version = 0;
  TServerInfoList list;  // the handler's list is freed after the event: copy it
  thread.DataProtocols().FWQLB().OnList = [&](const TServerInfoList& l) {
    list.Assign(l);
    have_list = true;
  };
  thread.DataProtocols().FWQLB_BB().OnVersion = [&](TStockProtocol_SJCL&, int32_t v) {
    version = v;
    have_version = true;
  };
  thread.RequestServerList(session.Window());
  thread.RequestServerListVersion(session.Window());
  if (!session.WaitFor([&] { return have_list && have_version; }, wait_ms)) {
    ctx.err << "qa-cli: no server list from " << thread.ServerName() << '\n';
    return kExitFailure;
  }
  ctx.out << "version " << version << '\n';
  for (const TServer* s : list) ctx.out << s->Name << '\t' << s->Host << '\t' << s->Port << '\n';
  return kExitOk;
}

}  // namespace qa::cli
