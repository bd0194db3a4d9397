// signals TYPE [--from D --to D]: logs in, asks for the whole-market signal
// list of a signal type and prints it newest first, one row a signal:
// code, period, date, time, sign, value.
// signal-items CODE TYPE [--period P] [--all]: logs in, asks for the signal
// items of one stock (of one period, or of every period with --all), prints
// them and the item file the answer was written to.
#include <charconv>
#include <ostream>
#include <string>
#include <utility>

#include "core/Period.h"
#include "core/StockCode.h"
#include "core/files/DataPaths.h"
#include "quote/DataManager.h"
#include "quote/DywqProtocols.h"
#include "quote/DywqRecords.h"
#include "quote/ReplyCaches.h"
#include "quote/ResultWindows.h"
#include "quote/StockProtocols.h"
#include "quote/StockServiceThread.h"
#include "tools/qa-cli/Cli.h"
#include "tools/qa-cli/QuoteSession.h"

namespace qa::cli {
namespace {

bool ReadInt(const std::string& s, int32_t& v) {
  return !s.empty() && std::from_chars(s.data(), s.data() + s.size(), v).ptr == s.data() + s.size();
}

}  // namespace

int CmdSignals(CliContext& ctx, CliArgs args) {
  int32_t type = -1, from = 0, to = 0;
  bool ok = !args.empty() && ReadInt(args[0], type) && type >= 0 && type < 156;
  for (size_t i = 1; ok && i < args.size(); i += 2) {
    if (i + 1 >= args.size()) ok = false;
    else if (args[i] == "--from") ok = ReadInt(args[i + 1], from);
    else if (args[i] == "--to") ok = ReadInt(args[i + 1], to);
    else ok = false;
  }
  if (!ok) {
    ctx.err << "usage: qa-cli [--home DIR] signals TYPE [--from D --to D]\n";
    return kExitUsage;
  }
  QuoteSession session(ctx);
  if (!session.LogIn()) return kExitFailure;
  // The answer goes to the signal type's result window: here, the session's.
  // The program's own hooks come back when the command ends.
  TResultWindowHooks hooks = GetResultWindowHooks();
  struct Unhook {
    TResultWindowHooks saved;
    ~Unhook() { SetResultWindowHooks(std::move(saved)); }
  } unhook{hooks};
  hooks.signal_result_window = [&](int) { return session.Window(); };
  SetResultWindowHooks(std::move(hooks));
  bool answered = false;
  session.SetOnMessage([&](const Message& m) {
    if (m.msg == 1703 && m.wparam == type) answered = true;
  });
  session.Ask([&] {
    session.Thread().Protocols().DYWQ_ZB().Request(session.Window(), static_cast<uint8_t>(type), true, from, to);
  });
  if (!session.WaitFor([&] { return answered; }, QuoteSession::kAnswerTimeoutMs, "no signal list")) {
    return kExitFailure;
  }
  auto rows = DywqListToArray(DataManager().GetStockData_DYWQ_ZB(type)->List());
  SortDywqRecords(rows, true);
  for (const auto& r : rows) {
    ctx.out << FormatCode6(r.StockCode) << '\t' << PeriodName(r.DateType, r.DateDays) << '\t' << r.ReportDate << '\t'
            << r.ReportTime << '\t' << int(r.SignalSign) << '\t'
            << (r.ShowSignalValue.empty() ? std::to_string(r.SignalValue) : r.ShowSignalValue) << '\n';
  }
  ctx.out << "signals " << type << ' ' << rows.size() << '\n';
  return kExitOk;
}

int CmdSignalItems(CliContext& ctx, CliArgs args) {
  int32_t code = 0, type = -1;
  uint8_t period = 0;
  bool all = false;
  bool ok = args.size() >= 2 && ReadInt(args[0], code) && code > 0 && ReadInt(args[1], type) && type >= 0 &&
            type < 156;
  for (size_t i = 2; ok && i < args.size(); ++i) {
    if (args[i] == "--all") all = true;
    else if (args[i] == "--period" && i + 1 < args.size()) ok = ParsePeriodName(args[++i], period);
    else ok = false;
  }
  if (!ok) {
    ctx.err << "usage: qa-cli [--home DIR] signal-items CODE TYPE [--period P] [--all]\n";
    return kExitUsage;
  }
  QuoteSession session(ctx);
  if (!session.LogIn()) return kExitFailure;
  bool answered = false;
  session.SetOnMessage([&](const Message& m) {
    if (m.msg == 1624) answered = true;
  });
  session.Ask([&] {
    session.Thread().Protocols().DYWQ_ZB_A().Request(session.Window(), static_cast<uint8_t>(type), period, 0, code,
                                                     0, 0, 0, all, 0);
  });
  if (!session.WaitFor([&] { return answered; }, QuoteSession::kAnswerTimeoutMs, "no signal items")) {
    return kExitFailure;
  }
  const TDataList_DYWQ_ZB_A& list = DataManager().GetStockData_DYWQ_ZB_A()->ListRef();
  for (const RDataRecord_DYWQ_ZB_A* r : list.Entries()) {
    ctx.out << r->ReportDate << '\t' << r->ReportTime << '\t' << PeriodName(r->DateType, r->DateDays) << '\t'
            << int(r->SignalSign) << '\t' << r->SignalValue << '\n';
  }
  ctx.out << "items " << FormatCode6(code) << ' ' << list.Count() << '\n';
  ctx.out << "file " << GetZnjgFileNameOfCode(code, period, 0, all, false, static_cast<uint8_t>(type)) << '\n';
  return kExitOk;
}

}  // namespace qa::cli
