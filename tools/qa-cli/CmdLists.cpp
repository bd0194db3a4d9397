// hld CODE: logs in, asks for the traffic-light values of a stock and prints
// the rows received ("date<TAB>v1<TAB>v2<TAB>v3"), then "file PATH" and
// "hld CODE N".
// gdd-points CODE DATE: logs in, asks for the intraday high/low signal
// points of a stock and a day and prints them ("type<TAB>value<TAB>period
// <TAB>date<TAB>time"), then "gdd-points CODE DATE N".
// notices [--wait S] [--count N]: logs in and listens to the server's
// notices for S seconds (10 by default), or until N notices came; every
// message is printed as it arrives ("msg 1704 W L"), then
// "notices N last kind 0xKK".
#include <charconv>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "core/StockCode.h"
#include "core/files/DataPaths.h"
#include "core/files/FeatureFiles.h"
#include "platform/Files.h"
#include "quote/DataManager.h"
#include "quote/FileCaches.h"
#include "quote/JsonProtocols.h"
#include "quote/NoticeProtocol.h"
#include "quote/ReplyCaches.h"
#include "quote/StockProtocols.h"
#include "quote/StockServiceThread.h"
#include "tools/qa-cli/Cli.h"
#include "tools/qa-cli/QuoteSession.h"

namespace qa::cli {
namespace {

bool ReadInt(const std::string& s, int32_t& v) {
  return !s.empty() && std::from_chars(s.data(), s.data() + s.size(), v).ptr == s.data() + s.size();
}

constexpr uint32_t kMsgUpdated = 1624;
constexpr uint32_t kMsgPoints = 1723;

}  // namespace

int CmdHld(CliContext& ctx, CliArgs args) {
  int32_t code = 0;
  if (args.size() != 1 || !ReadInt(args[0], code) || code <= 0) {
    ctx.err << "usage: qa-cli [--home DIR] hld CODE\n";
    return kExitUsage;
  }
  const std::string code_text = FormatCode6(code);
  QuoteSession session(ctx);
  if (!session.LogIn()) return kExitFailure;
  session.Ask([&] { session.Thread().Protocols().HLD().Request(session.Window(), code_text, 0, 0, 0); });
  if (!session.WaitFor([&] { return session.Count(kMsgUpdated) > 0; }, QuoteSession::kAnswerTimeoutMs,
                       "no traffic-light values")) {
    return kExitFailure;
  }
  const TData_HLD& hld = *DataManager().GetData_HLD();
  for (int i = 0; i < hld.ListRef().Count(); ++i) {
    const RDataRecords_HLD& r = *hld.ListRef().Items(i);
    ctx.out << r.report_date << '\t' << r.value1 << '\t' << r.value2 << '\t' << r.value3 << '\n';
  }
  ctx.out << "file " << session.Thread().Protocols().HLD().LastFile() << '\n';
  ctx.out << "hld " << hld.Code() << ' ' << hld.ListRef().Count() << '\n';
  return kExitOk;
}

int CmdGddPoints(CliContext& ctx, CliArgs args) {
  int32_t code = 0, date = 0;
  if (args.size() != 2 || !ReadInt(args[0], code) || code <= 0 || !ReadInt(args[1], date) || date <= 0) {
    ctx.err << "usage: qa-cli [--home DIR] gdd-points CODE DATE\n";
    return kExitUsage;
  }
  const std::string path = GetGddFileName(code, date);
  (void)DeleteFileAt(path);
  QuoteSession session(ctx);
  if (!session.LogIn()) return kExitFailure;
  session.Ask([&] {
    session.Thread().Protocols().GDD_FST().Request(session.Window(), FormatCode6(code), date, true, 0);
  });
  // A day without points writes an empty file and posts nothing.
  if (!session.WaitFor([&] { return session.Count(kMsgPoints) > 0 || FileExists(path); },
                       QuoteSession::kAnswerTimeoutMs, "no signal points")) {
    return kExitFailure;
  }
  std::vector<RDataRecords_DYWQ_ZB_C> points;
  if (FileExists(path)) {
    (void)ReadDywqZbCFile(path, points);
  } else {
    const TDataList_DYWQ_ZB_C& list = DataManager().GetData_DYWQ_ZB_C()->List();
    for (int i = 0; i < list.Count(); ++i) {
      if (list.Items(i)->code == code && list.Items(i)->date == date) points.push_back(*list.Items(i));
    }
  }
  for (const RDataRecords_DYWQ_ZB_C& p : points) {
    ctx.out << int{p.signal_type} << '\t' << p.signal_value << '\t' << int{p.period} << '\t' << p.date << '\t'
            << p.time << '\n';
  }
  ctx.out << "gdd-points " << FormatCode6(code) << ' ' << date << ' ' << points.size() << '\n';
  return kExitOk;
}

int CmdNotices(CliContext& ctx, CliArgs args) {
  int32_t wait_s = 10, count = 0;
  bool ok = true;
  for (size_t i = 0; ok && i < args.size(); i += 2) {
    ok = i + 1 < args.size();
    if (ok && args[i] == "--wait") ok = ReadInt(args[i + 1], wait_s) && wait_s > 0;
    else if (ok && args[i] == "--count") ok = ReadInt(args[i + 1], count) && count > 0;
    else ok = false;
  }
  if (!ok) {
    ctx.err << "usage: qa-cli [--home DIR] notices [--wait S] [--count N]\n";
    return kExitUsage;
  }
  QuoteSession session(ctx);
  if (!session.LogIn()) return kExitFailure;
  // The wait ends by its time limit unless a count was asked for.
  (void)session.WaitFor([&] { return count > 0 && session.Count(kMsgDataNotice) >= count; },
                        int64_t{wait_s} * 1000, "fewer notices than asked for");
  char kind[8];
  std::snprintf(kind, sizeof kind, "0x%02X", session.Thread().Protocols().SJTZ().LastKind());
  ctx.out << "notices " << session.Count(kMsgDataNotice) << " last kind " << kind << '\n';
  return kExitOk;
}

}  // namespace qa::cli
