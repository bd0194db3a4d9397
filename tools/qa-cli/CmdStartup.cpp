// startup
// Runs the main program's global start-up on the program folder and prints
// one line per value it sets ("NAME=VALUE") and per message box it shows
// ("box CAPTION: TEXT", a CR in the text shown as "\r"). The values are
// freed again at the end.
#include <ostream>
#include <string>

#include "app/Globals.h"
#include "tools/qa-cli/Cli.h"

namespace qa::cli {
namespace {

std::string OneLineOfStartup(std::string text) {
  std::string out;
  for (const char c : text) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else out += c;
  }
  return out;
}

}  // namespace

int CmdStartup(CliContext& ctx, CliArgs args) {
  if (!args.empty()) {
    ctx.err << "usage: qa-cli [--home DIR] startup\n";
    return kExitUsage;
  }
  app::TGlobalsEnv env;
  env.report = [&ctx](std::string_view line) { ctx.out << OneLineOfStartup(std::string(line)) << '\n'; };
  env.box = [&ctx](const std::string& text, const std::string& caption) {
    ctx.out << "box " << caption << ": " << OneLineOfStartup(text) << '\n';
  };
  const bool ok = app::InitApplicationGlobals(env);
  ctx.out << (ok ? "ready" : "stop") << '\n';
  app::FreeApplicationGlobals();
  return ok ? kExitOk : kExitFailure;
}

}  // namespace qa::cli
