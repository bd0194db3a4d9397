// labels CODE DATE [--live]: the signal labels of one stock on one day from
// the local data and the caches (one "group<TAB>signal<TAB>kind" line each),
// then the stock's K-line event marks of that day with their texts; with
// --live the live sources count too.
// export-days DATE FILE [CODE...]: writes the day-row export of the stocks
// (all stocks of the stock list without codes) for the date.
#include <ostream>
#include <string>
#include <vector>

#include "chart/IndicatorParams.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "quote/DayRowExport.h"
#include "quote/SignalLabels.h"
#include "tools/qa-cli/Cli.h"

namespace qa::cli {

int CmdLabels(CliContext& ctx, CliArgs args) {
  int32_t date = 0;
  bool live = false;
  bool ok = args.size() >= 2 && args.size() <= 3 && ParseInt(args[1], date) && date > 0;
  if (ok && args.size() == 3) ok = live = args[2] == "--live";
  if (!ok) {
    ctx.err << "usage: qa-cli [--home DIR] labels CODE DATE [--live]\n";
    return kExitUsage;
  }
  const TStock* stock = GetStockManager().FindStockByCode(args[0]);
  if (stock == nullptr) {
    ctx.err << "qa-cli: unknown stock " << args[0] << '\n';
    return kExitFailure;
  }
  TDataList_JGXH labels;
  (void)CollectSignalLabels(args[0], date, live, live, labels);
  for (const RDataRecord_JGXH* l : labels.Entries()) {
    ctx.out << l->group << '\t' << l->signal << '\t' << int(l->kind) << '\n';
  }
  ctx.out << "labels " << stock->CodeText() << ' ' << date << ' ' << labels.Count() << '\n';
  TDataList_KXBZ marks;
  LoadKlineMarks(stock->Code(), marks);
  std::vector<RDataRecords_KXBZ> of_date;
  if (KlineMarksOfDate(marks, date, true, of_date)) {
    for (const RDataRecords_KXBZ& m : of_date) {
      ctx.out << "mark\t" << ReadFixedField(m.short_text) << '\t' << ReadFixedField(m.title) << '\t'
              << ReadFixedField(m.description) << '\n';
    }
  }
  return kExitOk;
}

int CmdExportDays(CliContext& ctx, CliArgs args) {
  int32_t date = 0;
  if (args.size() < 2 || !ParseInt(args[0], date) || date <= 0) {
    ctx.err << "usage: qa-cli [--home DIR] export-days DATE FILE [CODE...]\n";
    return kExitUsage;
  }
  const TStockManager& manager = GetStockManager();
  std::vector<const TStock*> stocks;
  if (args.size() == 2) {
    for (int i = 0; i < manager.Count(); ++i) stocks.push_back(manager.Items(i));
  } else {
    for (size_t i = 2; i < args.size(); ++i) {
      const TStock* s = manager.FindStockByCode(args[i]);
      if (s == nullptr) {
        ctx.err << "qa-cli: unknown stock " << args[i] << '\n';
        return kExitFailure;
      }
      stocks.push_back(s);
    }
  }
  const std::string path = args[1];
  if (!ExportDayRows(&stocks, date, path, GlobalIndicatorParams())) {
    ctx.err << "qa-cli: cannot write " << path << '\n';
    return kExitFailure;
  }
  ctx.out << "exported " << date << ' ' << path << '\n';
  return kExitOk;
}

}  // namespace qa::cli
