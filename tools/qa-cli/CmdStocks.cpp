// stocks: logs in as `login` does, downloads the stock list and stores it as
// the program does ("StockCode.dat" in the program folder); prints the
// window messages, then "stocks N".
#include <ostream>

#include "core/StockManager.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "platform/Files.h"
#include "quote/GlobalAccessors.h"
#include "quote/StockProtocol.h"
#include "quote/StockServiceThread.h"
#include "tools/qa-cli/Cli.h"
#include "tools/qa-cli/QuoteSession.h"

namespace qa::cli {

int CmdStocks(CliContext& ctx, CliArgs args) {
  if (!args.empty()) {
    ctx.err << "usage: qa-cli [--home DIR] stocks\n";
    return kExitUsage;
  }
  // Counted before the login: the server may send the list right after it
  // (a client whose list is older than the market's), before it is asked.
  TStockManager& manager = GetStockManager();
  const int before = manager.Count();
  QuoteSession session(ctx);
  if (!session.LogIn()) return kExitFailure;
  // A list of more than one code stamps the list date ("GPDMXZRQ") when it
  // is taken in (on this thread): cleared before the question, the stamp
  // tells that the answer came also when it is the list the folder holds.
  TConfigItem_QT& qt = GetSysConfig().GetQT();
  const int32_t list_date = qt.GetGPDMXZRQ();
  qt.SetGPDMXZRQ(0);
  // The full code list, as the daily check asks for it.
  session.Ask([&session] {
    TSocketCommand command;
    command.Code = kCmdStockCodeList;
    (void)session.Thread().QueueSocketCommand(std::move(command));
  });
  // A long list ends with 1128 (5, n); a short one is taken in unannounced.
  auto done = [&] {
    const bool announced = session.Count(kMsgStockListProgress) > 0;
    return announced ? session.Count(kMsgStockListProgress) >= 2
                     : manager.Count() != before || qt.GetGPDMXZRQ() != 0;
  };
  if (!session.WaitFor(done, QuoteSession::kAnswerTimeoutMs, "no stock list")) {
    qt.SetGPDMXZRQ(list_date);
    return kExitFailure;
  }
  if (!manager.SaveStockCodeFile(ProgramPath("StockCode.dat"))) {
    ctx.err << "qa-cli: cannot write StockCode.dat\n";
    return kExitFailure;
  }
  ctx.out << "stocks " << manager.Count() << '\n';
  return kExitOk;
}

}  // namespace qa::cli
