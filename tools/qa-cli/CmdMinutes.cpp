// minutes CODE MINUTES: logs in as `login` does, asks for the minute bars of
// one stock and bar length as the program does, waits for the answer (1695)
// and prints the window messages, then "minutes CODE MINUTES N", N the bars
// the minute cache of that length holds for the stock.
#include <charconv>
#include <ostream>

#include "core/StockCode.h"
#include "quote/MinData.h"
#include "quote/QuoteStores.h"
#include "quote/StockProtocol.h"
#include "quote/StockServiceThread.h"
#include "tools/qa-cli/Cli.h"
#include "tools/qa-cli/QuoteSession.h"

namespace qa::cli {
namespace {

bool ParsePositive(const std::string& text, int32_t& out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && p == end && out > 0;
}

}  // namespace

int CmdMinutes(CliContext& ctx, CliArgs args) {
  int32_t code = 0, minutes = 0;
  if (args.size() != 2 || !ParsePositive(args[0], code) || !ParsePositive(args[1], minutes)) {
    ctx.err << "usage: qa-cli [--home DIR] minutes CODE MINUTES\n";
    return kExitUsage;
  }
  QuoteSession session(ctx);
  if (!session.LogIn()) return kExitFailure;
  const std::string code_text = FormatCode6(code);
  session.Ask([&] { session.Thread().SendMinuteBarRequest(session.Window(), code_text, false, minutes); });
  if (!session.WaitFor([&] { return session.Count(kMsgMinuteBars) > 0; }, QuoteSession::kAnswerTimeoutMs,
                       "no minute bars")) {
    return kExitFailure;
  }
  const TMinData* cache = GetMinDataByMinutes(minutes);
  const TStockMinData* held = cache != nullptr ? cache->FindByIntCode(code) : nullptr;
  ctx.out << "minutes " << code_text << ' ' << minutes << ' ' << (held != nullptr ? held->Count() : 0) << '\n';
  return kExitOk;
}

}  // namespace qa::cli
