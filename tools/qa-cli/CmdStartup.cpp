// startup
// Runs the main program's global start-up on the program folder and prints
// one line per value it sets ("NAME=VALUE") and per message box it shows
// ("box CAPTION: TEXT", a CR in the text shown as "\r"). The values are
// freed again at the end. With --hooks it then prints the hook census, one
// line a slot ("NAME<TAB>set|empty<TAB>owner[<TAB>by: PART]"), and an
// "unfilled NAME" line for each slot the start-up should have set.
#include <ostream>
#include <string>

#include "app/Globals.h"
#include "core/HookCensus.h"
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
  const bool hooks = args.size() == 1 && args[0] == "--hooks";
  if (!args.empty() && !hooks) {
    ctx.err << "usage: qa-cli [--home DIR] startup [--hooks]\n";
    return kExitUsage;
  }
  app::TGlobalsEnv env;
  env.report = [&ctx](std::string_view line) { ctx.out << OneLineOfStartup(std::string(line)) << '\n'; };
  env.box = [&ctx](const std::string& text, const std::string& caption) {
    ctx.out << "box " << caption << ": " << OneLineOfStartup(text) << '\n';
  };
  const bool ok = app::InitApplicationGlobals(env);
  ctx.out << (ok ? "ready" : "stop") << '\n';
  if (hooks) {
    // The hook census after the start-up: every slot, set or empty, with
    // who fills it; then the slots the start-up should have filled and did not.
    ctx.out << HookTableText();
    for (const std::string& name : UnfilledHookSlots(false)) ctx.out << "unfilled " << name << '\n';
  }
  app::FreeApplicationGlobals();
  return ok ? kExitOk : kExitFailure;
}

}  // namespace qa::cli
