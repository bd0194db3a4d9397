// ticks CODE: logs in as `login` does, asks for the day's ticks of one stock,
// waits for them and prints the window messages, then "ticks CODE N", N the
// ticks the tick store holds for the stock.
#include <charconv>
#include <ostream>

#include "core/StockCode.h"
#include "quote/HqData.h"
#include "quote/QuoteStores.h"
#include "quote/StockServiceThread.h"
#include "tools/qa-cli/Cli.h"
#include "tools/qa-cli/QuoteSession.h"

namespace qa::cli {

int CmdTicks(CliContext& ctx, CliArgs args) {
  int32_t code = 0;
  if (args.size() != 1 ||
      std::from_chars(args[0].data(), args[0].data() + args[0].size(), code).ptr != args[0].data() + args[0].size() ||
      code <= 0) {
    ctx.err << "usage: qa-cli [--home DIR] ticks CODE\n";
    return kExitUsage;
  }
  QuoteSession session(ctx);
  if (!session.LogIn()) return kExitFailure;
  const std::string code_text = FormatCode6(code);
  session.Ask([&] { session.Thread().RequestTicks(session.Window(), code_text, 0); });
  THqData& store = GetHqDataStore();
  auto held = [&] {
    const TStockHqData* s = store.FindByCode(code);
    return s != nullptr ? s->TickCount() : 0;
  };
  if (!session.WaitFor([&] { return held() > 0; }, QuoteSession::kAnswerTimeoutMs, "no ticks")) return kExitFailure;
  ctx.out << "ticks " << code_text << ' ' << held() << '\n';
  return kExitOk;
}

}  // namespace qa::cli
