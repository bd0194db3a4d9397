// quotes CODE...: logs in as `login` does, subscribes to the real-time quotes
// of the codes, waits for the first push and prints the window messages,
// then one line per code: code text, last price (yuan), cumulative volume;
// "-" for a code the push did not carry.
#include <charconv>
#include <ostream>
#include <string>
#include <vector>

#include "core/StockCode.h"
#include "platform/Conventions.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "quote/StockServiceThread.h"
#include "tools/qa-cli/Cli.h"
#include "tools/qa-cli/QuoteSession.h"

namespace qa::cli {

int CmdQuotes(CliContext& ctx, CliArgs args) {
  std::vector<int32_t> codes;
  bool ok = !args.empty();
  for (const std::string& a : args) {
    int32_t code = 0;
    auto [p, ec] = std::from_chars(a.data(), a.data() + a.size(), code);
    ok = ok && ec == std::errc() && p == a.data() + a.size() && code > 0;
    codes.push_back(code);
  }
  if (!ok) {
    ctx.err << "usage: qa-cli [--home DIR] quotes CODE...\n";
    return kExitUsage;
  }
  QuoteSession session(ctx);
  if (!session.LogIn()) return kExitFailure;
  std::string lines;
  for (int32_t code : codes) lines += FormatCode6(code) + '\n';
  session.Ask([&] { session.Thread().RequestRealTime(session.Window(), lines); });
  // One push carries every subscribed code the server knows.
  TRealTimeData& store = GetRealTimeData();
  if (!session.WaitFor([&] { return store.Date() != 0; }, QuoteSession::kAnswerTimeoutMs, "no quotes pushed")) {
    return kExitFailure;
  }
  for (int32_t code : codes) {
    RRealTimeRecord r;
    ctx.out << FormatCode6(code);
    if (store.GetRecord(code, r)) {
      ctx.out << ' ' << conv::FormatFixed(r.last / 1000.0, 2) << ' ' << r.volume << '\n';
    } else {
      ctx.out << " -\n";
    }
  }
  return kExitOk;
}

}  // namespace qa::cli
