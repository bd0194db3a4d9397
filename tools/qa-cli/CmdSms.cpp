// qa-cli sms NUMBERS TEXT: one short message through the SMS gateway of
// "QaStock.ini" ([SMS] Host, Account, Password), the result printed as
// "sent" or "not sent" (exit status 1). The password is never printed.
#include <ostream>

#include "app/TelMessage.h"
#include "tools/qa-cli/Cli.h"

namespace qa::cli {

int CmdSms(CliContext& ctx, CliArgs args) {
  if (args.size() != 2) {
    ctx.err << "usage: qa-cli sms NUMBERS TEXT\n";
    return kExitUsage;
  }
  const app::TSmsGateway gateway = app::ReadSmsGateway();
  if (!gateway.Configured() || gateway.Url().empty()) {
    ctx.err << "the SMS gateway is not configured ([SMS] Host, Account, Password)\n";
    return kExitFailure;
  }
  const bool ok = app::SendTelMessage(gateway, args[0], args[1]);
  ctx.out << (ok ? "sent" : "not sent") << '\n';
  return ok ? kExitOk : kExitFailure;
}

}  // namespace qa::cli
