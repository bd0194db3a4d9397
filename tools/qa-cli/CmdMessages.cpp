// messages CODE: logs in as `login` does, asks for the stock information
// message titles and prints the messages of the stock that the program's
// per-stock store holds then (received after the login): id, date and time,
// kind and title, TAB-separated, then "messages CODE N".
#include <charconv>
#include <ostream>

#include "core/StockCode.h"
#include "platform/Conventions.h"
#include "quote/DataProcessing.h"
#include "quote/MessageManage.h"
#include "quote/StockServiceThread.h"
#include "tools/qa-cli/Cli.h"
#include "tools/qa-cli/QuoteSession.h"

namespace qa::cli {

int CmdMessages(CliContext& ctx, CliArgs args) {
  int32_t code = 0;
  if (args.size() != 1 ||
      std::from_chars(args[0].data(), args[0].data() + args[0].size(), code).ptr != args[0].data() + args[0].size() ||
      code < 0) {
    ctx.err << "usage: qa-cli [--home DIR] messages CODE\n";
    return kExitUsage;
  }
  QuoteSession session(ctx);
  if (!session.LogIn()) return kExitFailure;
  bool answered = false;
  session.Thread().DataProtocols().GPXX_ONE().OnTitles = [&](TStockProtocol_SJCL&) { answered = true; };
  session.Thread().RequestMessageTitles(session.Window(), 0);
  if (!session.WaitFor([&] { return answered; }, QuoteSession::kAnswerTimeoutMs, "no messages")) return kExitFailure;
  int n = 0;
  if (const TStockMessageManage* list = GetStockMessages(kMessageChannelInfo).Find(code)) {
    for (int i = 0; i < list->Count(); ++i) {
      const RDataRecord_STK_XX& m = list->Items(i);
      ctx.out << m.Id << '\t' << conv::FormatDateTime("yyyy-mm-dd hh:nn:ss", m.DateTime) << '\t' << m.Kind << '\t'
              << m.Title << '\n';
    }
    n = list->Count();
  }
  ctx.out << "messages " << FormatCode6(code) << ' ' << n << '\n';
  return kExitOk;
}

}  // namespace qa::cli
