// other-market list HK|USA|QQ
//   Reads the market's stock list from the other-market provider library and
//   prints one line per stock of that list's groups: code text, name, market
//   group code and board codes (comma-separated), TAB-separated.
// other-market quote CODE
//   Asks the provider for the quote of a prefixed code, waits for the answer
//   (it comes through the provider's callback and lands in the store
//   library) and prints: code text, name, date, time, last price, previous
//   close and cumulative volume, TAB-separated.
// Neither talks to the quote server.
#include <ostream>
#include <string>

#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "core/Vocabulary.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Loop.h"
#include "quote/QuoteStores.h"
#include "quote/outside/OtherMarket.h"
#include "quote/outside/OtherMarketData.h"
#include "tools/qa-cli/Cli.h"

namespace qa::cli {
namespace {

constexpr int64_t kAnswerMs = 10000;
constexpr int64_t kPollMs = 20;

// The libraries for one command; freed (with the stores) on the way out.
class OtherMarketSession {
 public:
  explicit OtherMarketSession(CliContext& ctx) : ctx_(ctx) { InitOtherMarketLibraries(); }
  ~OtherMarketSession() {
    for (int i = 0; i < GetStockManager().Count(); ++i) GetStockManager().Items(i)->SetDataEx(nullptr);
    FreeOtherMarketLibraries();
    FreeQuoteStores();
  }
  bool Ready() {
    if (DataExRoot() != 0 && StockDataRoot() != 0) return true;
    ctx_.err << "qa-cli: the other-market libraries (QaDataEx.so, QaStockData.so) are not installed\n";
    return false;
  }
  // Serves the provider's callbacks until done() or the time is up.
  bool WaitFor(const std::function<bool()>& done) {
    const int64_t until = TickCountMs() + kAnswerMs;
    TTimer poll(&loop_);
    poll.SetInterval(kPollMs);
    poll.SetOnTimer([] {});
    loop_.RunUntil([&] { return done() || TickCountMs() >= until; });
    return done();
  }

 private:
  CliContext& ctx_;
  MessageLoop loop_;
};

std::string BoardCodes(uint16_t boards) {
  std::string out;
  for (int b = 1; b < kOtherBoardCount; ++b) {
    if ((boards & (1u << b)) == 0) continue;
    if (!out.empty()) out += ',';
    out += OtherBoardCode(b);
  }
  return out;
}

int Usage(CliContext& ctx) {
  ctx.err << "usage: qa-cli [--home DIR] other-market list HK|USA|QQ\n"
             "       qa-cli [--home DIR] other-market quote CODE\n";
  return kExitUsage;
}

}  // namespace

int CmdOtherMarket(CliContext& ctx, CliArgs args) {
  if (args.size() != 2) return Usage(ctx);
  if (args[0] == "list") {
    const std::optional<int> group = MarketGroupOfCode(args[1]);
    if (!group || *group < 4) return Usage(ctx);
    OtherMarketSession session(ctx);
    if (!session.Ready()) return kExitFailure;
    if (!ReadOtherStockList(*group)) {
      ctx.err << "qa-cli: no stock list of " << args[1] << '\n';
      return kExitFailure;
    }
    for (const auto& s : GetStockManager().Stocks()) {
      if (s->MarketGroup() < 4 || s->OtherBoards() == 0) continue;
      ctx.out << s->CodeText() << '\t' << s->Name() << '\t' << MarketGroupCode(s->MarketGroup()) << '\t'
              << BoardCodes(s->OtherBoards()) << '\n';
    }
    return kExitOk;
  }
  if (args[0] == "quote") {
    const std::string& code = args[1];
    if (!IsPrefixedCode(code) || !IsOtherMarketCodeUsable(code)) return Usage(ctx);
    OtherMarketSession session(ctx);
    if (!session.Ready()) return kExitFailure;
    const std::string one[] = {code};
    RDataRecord_SSHQ_A q;
    const int64_t before = OtherMarketCallbackCounts().received;
    const bool answered = RequestOtherQuotes(0, 0, one) &&
                          session.WaitFor([&] { return OtherMarketCallbackCounts().received > before; });
    if (!answered || !ReadQuote(code, q)) {
      ctx.err << "qa-cli: no quote of " << code << '\n';
      return kExitFailure;
    }
    RDataRecord_RT_A rt;
    (void)GetRealTimeQuote(GetRealTimeData(), code, rt);
    ctx.out << rt.code_text << '\t' << rt.name << '\t' << rt.date << '\t' << rt.time << '\t'
            << conv::FormatFixed(rt.last / 1000.0, 2) << '\t' << conv::FormatFixed(rt.prev_close / 1000.0, 2)
            << '\t' << rt.volume << '\n';
    return kExitOk;
  }
  return Usage(ctx);
}

}  // namespace qa::cli
