// wizard: the lines the keyboard wizard lists for a typed text, one per
// line, over the program folder's stock list (commands first).
#include <ostream>

#include "quote/KeyboardWizard.h"
#include "tools/qa-cli/Cli.h"

namespace qa::cli {

int CmdWizard(CliContext& ctx, CliArgs args) {
  if (args.size() != 1) {
    ctx.err << "qa-cli: wizard takes one TEXT\n";
    return kExitUsage;
  }
  TWizardLines lines;
  FillKeyboardWizard(lines, args[0], false);
  for (const TWizardLine& line : lines.View()) ctx.out << line.text << '\n';
  ctx.out.flush();
  return kExitOk;
}

}  // namespace qa::cli
