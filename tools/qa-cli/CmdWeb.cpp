// qa-cli web ...: the web services of "QaStock.ini" [Web] with the account
// of [Server], as QaStock asks them. The token and the password are never
// printed.
//
//   web token                                   "ok", or "failed: TEXT" (exit 1)
//   web dywq FROM TO [--signal CODE] [--profit] code, date, signal, value, info, plate
//   web region base|plus FROM TO [--history] [--code C]
//                                               code, date, stars, signal value, MaxProfit20
//   web advisor FROM TO                         code, date, open|sold, profit
//   web calendar FROM TO                        yyyymmdd and trade|closed, once the
//                                               holiday file is in (or failed)
#include <cstdio>
#include <ostream>
#include <string>

#include "core/Vocabulary.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "platform/Conventions.h"
#include "quote/GlobalAccessors.h"
#include "tools/qa-cli/Cli.h"
#include "web/AdvisorApi.h"
#include "web/Holidays.h"
#include "web/PoolApi.h"
#include "web/WebInstall.h"

namespace qa::cli {
namespace {

std::string Fixed(double v, int decimals) { return conv::FormatFixed(v, decimals); }

// On failure this prints the "failed: " line itself, so a caller just returns the exit code; print
// controls the "ok" line alone.
bool Token(CliContext& ctx, bool print) {
  TConfigItem_ZH& account = GetSysConfig().GetZH();
  std::string token, error;
  if (!web::RequestWebToken(account.GetUserID(), account.GetPassword(), token, error)) {
    // An empty error gets a fixed text, so the line names a reason even when the request gave
    // none.
    ctx.out << "failed: " << (error.empty() ? "获取认证信息失败, 请稍后再试" : error) << '\n';
    return false;
  }
  // The pool requests in CmdWeb take no token argument, so the token is set here before they run.
  web::SetWebToken(std::move(token));
  if (print) ctx.out << "ok\n";
  return true;
}

int Usage(CliContext& ctx) {
  ctx.err << "usage: qa-cli web token | dywq FROM TO [--signal CODE] [--profit] | region base|plus FROM TO "
             "[--history] [--code C] | advisor FROM TO | calendar FROM TO\n";
  return kExitUsage;
}

// Request failures go to ctx.out, where the rows would have gone, while usage errors go to
// ctx.err.
int Failed(CliContext& ctx, const std::string& error) {
  ctx.out << "failed: " << error << '\n';
  return kExitFailure;
}

}  // namespace

int CmdWeb(CliContext& ctx, CliArgs args) {
  if (args.empty()) return Usage(ctx);
  const std::string& what = args[0];
  if (what == "token") return Token(ctx, true) ? kExitOk : kExitFailure;
  // region has the extra word base or plus at args[1], so its dates start one place later: in
  // "region plus 20240101 20240131" FROM is args[2], in "dywq 20240101 20240131" it is args[1].
  size_t at = what == "region" ? 2 : 1;
  // Keeps args[at + 1] in bounds, and args[1] for the region branch below.
  if (args.size() < at + 2) return Usage(ctx);
  int32_t from = 0, to = 0;
  if (!ParseInt(args[at], from) || !ParseInt(args[at + 1], to)) return Usage(ctx);
  std::string signal = "QAAI", code;
  bool profit = false, history = false;
  // Options are parsed alike for each service, and one that a service does not use has no effect
  // there. A repeated option keeps its last value; --signal or --code as the last word has no
  // value and ends in the usage text.
  for (size_t i = at + 2; i < args.size(); ++i) {
    if (args[i] == "--profit") {
      profit = true;
    } else if (args[i] == "--history") {
      history = true;
    } else if ((args[i] == "--signal" || args[i] == "--code") && i + 1 < args.size()) {
      (args[i] == "--signal" ? signal : code) = args[i + 1];
      // Steps over the value just taken, so that it is not read as an option.
      ++i;
    } else {
      return Usage(ctx);
    }
  }
  TQaPoolObjects list;
  std::string error;
  if (what == "calendar") {
    // The reload may give nothing to wait for; otherwise the days are looked up only after it is
    // done.
    if (auto sync = web::ReloadWebServices()) sync->WaitDone();
    const auto first = conv::YmdToDate(from);
    if (!first) return Usage(ctx);
    // The end is compared as a yyyymmdd number, which sorts like the dates, while the step is made
    // on the date: 20240131 is followed by 20240201. A FROM after TO prints nothing and still
    // succeeds.
    for (TDateTime d = *first; conv::DateToYmd(d) <= to; d = conv::IncDay(d, 1)) {
      ctx.out << conv::DateToYmd(d) << '\t' << (web::IsTradeDay(d) ? "trade" : "closed") << '\n';
    }
    return kExitOk;
  }
  // Handled before the Token call, since this request is given the user ID instead.
  if (what == "advisor") {
    const std::string user = GetSysConfig().GetZH().GetUserID();
    if (!web::RequestUserStockPool(user, web::kAdvisorStockPool, from, to, 0, true, list, error)) {
      return Failed(ctx, error);
    }
    for (const auto& obj : list) {
      const auto& t = static_cast<const TQaACPStockPool&>(*obj);
      ctx.out << t.StockCode << '\t' << conv::DateToYmd(t.BuyDate) << '\t' << (t.IsHistory ? "sold" : "open")
              << '\t' << Fixed(t.CurrentProfit(), 4) << '\n';
    }
    return kExitOk;
  }
  // Token has already printed its failure, so Failed is not called as well.
  if (!Token(ctx, false)) return kExitFailure;
  if (what == "dywq") {
    const auto type = SignalTypeOfCode(signal);
    if (!type) return Usage(ctx);
    const bool ok = profit ? web::RequestSignalPoolProfit(*type, from, to, error, list)
                           : web::RequestSignalPool(*type, from, to, error, list);
    if (!ok) return Failed(ctx, error);
    for (const auto& obj : list) {
      // The cast is unchecked: both requests above must fill the list with TQaDYWQData objects.
      const auto& r = static_cast<const web::TQaDYWQData&>(*obj);
      ctx.out << r.StockCode << '\t' << conv::DateToYmd(r.BuyDate) << '\t' << SignalTypeCode(r.SignalIndex)
              << '\t' << r.SignalValue << '\t' << r.SignalInfo << '\t' << r.Plate.KindName << '\n';
    }
    return kExitOk;
  }
  if (what == "region") {
    const bool plus = args[1] == "plus";
    if (!plus && args[1] != "base") return Usage(ctx);
    const int32_t pool = plus ? 2 : 1;
    bool ok = false;
    // --history is tested first, so a --code given with it is not used.
    if (history) {
      ok = plus ? web::RequestRegionPlusHistory(pool, from, to, list, error)
                : web::RequestRegionBaseHistory(pool, from, to, list, error);
    } else if (!code.empty()) {
      ok = plus ? web::RequestRegionPlusStock(pool, from, to, code, list, error)
                : web::RequestRegionBaseStock(pool, from, to, code, list, error);
    } else {
      ok = plus ? web::RequestRegionPlusPool(pool, from, to, list, error)
                : web::RequestRegionBasePool(pool, from, to, list, error);
    }
    if (!ok) return Failed(ctx, error);
    for (const auto& obj : list) {
      const auto& r = static_cast<const TQaRegionBase&>(*obj);
      ctx.out << r.StockCode << '\t' << conv::DateToYmd(r.BuyDate) << '\t' << r.StarValue << '\t'
              << r.SignalValue;
      // Rows that are not TQaRegionBaseProfit end after the signal value, so a line has four or
      // five columns.
      if (const auto* p = dynamic_cast<const TQaRegionBaseProfit*>(&r)) ctx.out << '\t' << Fixed(p->MaxProfit20, 2);
      ctx.out << '\n';
    }
    return kExitOk;
  }
  // Reached by a name that no branch above took.
  return Usage(ctx);
}

}  // namespace qa::cli
