// bars CODE [KIND [COUNT]]: logs in as `login` does, asks for the history
// data of one stock (data kind 1 when not given; COUNT newest bars, 0 or
// missing for all), waits for the answer and stores it as the program does
// for a stock that a view shows: into the stock and its per-stock file.
// Prints the window messages, then "bars CODE KIND N", N the records the
// per-stock file holds afterwards. When the data could not be saved it exits
// 1 with the file's path and the cause.
#include <charconv>
#include <ostream>
#include <vector>

#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "core/files/DataPaths.h"
#include "core/files/HistoryFiles.h"
#include "platform/Files.h"
#include "quote/DataManager.h"
#include "quote/FileCaches.h"
#include "quote/ReplyHooks.h"
#include "quote/StockServiceThread.h"
#include "tools/qa-cli/Cli.h"
#include "tools/qa-cli/QuoteSession.h"

namespace qa::cli {
namespace {


// Records in the per-stock file of the kind.
int64_t FileRecords(int kind, int32_t code) {
  const std::string path = GetStkFileNameOfCode(kind, code);
  const size_t size = HistoryRecordSize(kind);
  const int64_t bytes = FileSize(path);
  return bytes > 0 && size > 0 ? bytes / static_cast<int64_t>(size) : 0;
}

}  // namespace

int CmdBars(CliContext& ctx, CliArgs args) {
  int32_t code = 0, kind = 1, count = 0;
  const bool ok = !args.empty() && args.size() <= 3 && ParseInt(args[0], code) && code > 0 &&
                  (args.size() < 2 || ParseInt(args[1], kind)) && (args.size() < 3 || ParseInt(args[2], count)) &&
                  HistoryRecordSize(kind) > 0 && count >= 0;
  if (!ok) {
    ctx.err << "usage: qa-cli [--home DIR] bars CODE [KIND [COUNT]]  (KIND 1-6, 8, 10, 11)\n";
    return kExitUsage;
  }
  QuoteSession session(ctx);
  // The stock counts as shown by an open view.
  TReplyHooks hooks;
  hooks.is_code_shown = [code](int32_t c) { return c == code; };
  std::string save_error;
  hooks.save_failed = [&save_error](const std::string& path, const std::string& cause) {
    if (save_error.empty()) save_error = "cannot save " + path + ": " + cause;
  };
  SetReplyHooks(hooks);
  if (!session.LogIn()) {
    SetReplyHooks({});
    return kExitFailure;
  }
  TStock* stock = GetStockManager().FindStockByIntCode(code);
  if (stock == nullptr) stock = GetStockManager().AddStockByCode(code, "", 0);
  const std::string code_text = FormatCode6(code);
  session.Ask([&] { session.Thread().RequestHistoryData(session.Window(), code_text, kind, 0, 0, count); });
  // The answer widens the stock's date range of the kind, stamping its time.
  const bool answered = session.WaitFor([&] { return stock->GetKindStatus(kind).update_time != 0; },
                                        QuoteSession::kAnswerTimeoutMs, "no history data");
  SetReplyHooks({});
  if (!answered) return kExitFailure;
  if (!save_error.empty()) {
    ctx.err << "qa-cli: " << save_error << '\n';
    return kExitFailure;
  }
  // The ex-rights days the program knows of the stock (this answer's among them).
  for (const RDataRecords_CQCX* r : DataManager().GetStockData_CQCX()->List()) {
    if (r->code == code) ctx.out << "exrights " << code_text << ' ' << r->date << ' ' << r->next_date << '\n';
  }
  ctx.out << "bars " << code_text << ' ' << kind << ' ' << FileRecords(kind, code) << '\n';
  return kExitOk;
}

}  // namespace qa::cli
