// make-demo N [SEED]: writes a deterministic sample "StockCode.dat" of N
// stocks into the program folder (for the demo and manual runs).
#include <charconv>
#include <cstdint>
#include <ostream>
#include <string>

#include "core/SampleStockList.h"
#include "platform/Files.h"
#include "tools/qa-cli/Cli.h"

namespace qa::cli {
namespace {

// Succeeds only if the number takes up the whole text: "12" passes, while "12x", an empty text and
// a value too large for T fail. On "12x", out already holds 12 when false comes back, so use out
// only after success.
template <typename T>
bool ParseNumber(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && p == end;
}

}  // namespace

int CmdMakeDemo(CliContext& ctx, CliArgs args) {
  int count = 0;
  uint64_t seed = 1;
  // The empty check must come first, as args[0] is read next. A count of 0 passes, and without
  // SEED the seed stays 1.
  if (args.empty() || args.size() > 2 || !ParseNumber(args[0], count) || count < 0 ||
      (args.size() == 2 && !ParseNumber(args[1], seed))) {
    ctx.err << "usage: qa-cli [--home DIR] make-demo N [SEED]\n";
    return kExitUsage;
  }
  if (count > SampleStockCapacity()) {
    ctx.err << "qa-cli: at most " << SampleStockCapacity() << " sample stocks\n";
    return kExitFailure;
  }
  // CmdList loads its stocks from this same path.
  const std::string path = ProgramPath("StockCode.dat");
  if (!WriteStockCodeFile(path, MakeSampleStocks(count, seed))) {
    ctx.err << "qa-cli: cannot write " << path << '\n';
    return kExitFailure;
  }
  ctx.out << "wrote " << count << " stocks to " << path << '\n';
  return kExitOk;
}

}  // namespace qa::cli
