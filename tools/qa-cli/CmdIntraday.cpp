// Commands over the intraday and ranking helpers, from the local data:
//
// short-term-top KIND DATE [--choice N]
//   The short-term ranking of DATE (yyyymmdd) from the local files: KIND 0
//   buy counts, 1 sell counts, 2 rising ratio, 3 falling ratio; choice 0 day,
//   1 week, 2 month bars, 3 the stocks in all three. One line per stock:
//   code, name (and for choices 0 to 2 the signal count and the ratio).
// minute-line CODE DATE --days N
//   The minute line of the N trading days before DATE, one line per point:
//   date, time, price, average, volume, amount. Days without ticks in the
//   tick history are blank (zero prices).
// volume-estimate CODE [--at TIME]
//   The projected volume of the stock's last day, week and month bar. TIME
//   (hhnnss, or yyyymmdd-hhnnss) sets the market clock and the real-time
//   store's date and time; without a date the last bar's date is taken.
#include <charconv>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>

#include "core/DayList.h"
#include "core/Globals.h"
#include "core/Period.h"
#include "core/RecordList.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "core/TradeTime.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Threads.h"
#include "quote/IntradayHelpers.h"
#include "quote/ListHelpers.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "quote/VolumeEstimates.h"
#include "tools/qa-cli/Cli.h"

namespace qa::cli {
namespace {


bool ValidYmd(int32_t ymd) { return conv::YmdToDate(ymd).has_value(); }

}  // namespace

int CmdShortTermTop(CliContext& ctx, CliArgs args) {
  int32_t kind = -1, date = 0, choice = 0;
  bool ok = args.size() >= 2 && ParseInt(args[0], kind) && kind >= 0 && kind <= 3 && ParseInt(args[1], date) &&
            ValidYmd(date);
  for (size_t i = 2; ok && i < args.size(); ++i) {
    if (args[i] == "--choice" && i + 1 < args.size()) {
      ok = ParseInt(args[++i], choice) && choice >= 0 && choice <= 3;
    } else {
      ok = false;
    }
  }
  if (!ok) {
    ctx.err << "usage: qa-cli [--home DIR] short-term-top KIND DATE [--choice N]\n";
    return kExitUsage;
  }
  TStockList_DX_QS lists[3];
  const int periods = choice > 2 ? 3 : 1;
  for (int p = 0; p < periods; ++p) {
    const int period = choice > 2 ? p : choice;
    CollectShortTermStats(lists[p], period, date);
  }
  TShortTermTopFn top = [&](int cache, int k, int n, std::vector<int32_t>& out) {
    return TopCodes(lists[choice > 2 ? cache : 0], k, n, out);
  };
  std::vector<TStock*> stocks;
  ShortTermTopStocks(kind, choice, stocks, top);
  for (const TStock* s : stocks) {
    ctx.out << s->CodeText() << '\t' << s->Name();
    int index = 0;
    RDataRecords_DX_QS key{};
    key.values[0] = s->Code();
    key.values[1] = date;
    if (choice <= 2 && lists[0].Find(key, index)) {
      const RShortTermEntry e = FromRecord(*lists[0].Items(index));
      ctx.out << '\t' << e.count << '\t' << conv::Format("%.4f", {e.ratio});
    }
    ctx.out << '\n';
  }
  if (stocks.empty()) ctx.err << "qa-cli: no stock ranks on " << date << '\n';
  return kExitOk;
}

int CmdMinuteLine(CliContext& ctx, CliArgs args) {
  int32_t code = 0, date = 0, days = 1;
  bool ok = args.size() >= 2 && ParseInt(args[0], code) && code > 0 && ParseInt(args[1], date) && ValidYmd(date);
  for (size_t i = 2; ok && i < args.size(); ++i) {
    if (args[i] == "--days" && i + 1 < args.size()) {
      ok = ParseInt(args[++i], days) && days >= 1 && days <= 30;
    } else {
      ok = false;
    }
  }
  if (!ok) {
    ctx.err << "usage: qa-cli [--home DIR] minute-line CODE DATE --days N\n";
    return kExitUsage;
  }
  TMinuteLine line;
  line.code = code;
  BuildMultiDayMinuteLine(line, date, days, true, GetTradeTime(code));
  for (const RMinutePoint& p : line.points) {
    ctx.out << p.date << '\t' << conv::Format("%.6d", {p.time}) << '\t' << p.price << '\t' << p.average << '\t'
            << p.volume << '\t' << conv::Format("%.0f", {p.amount}) << '\n';
  }
  if (!TickHistorySource().LoadInto) ctx.err << "qa-cli: no tick history is kept; past days are blank\n";
  return kExitOk;
}

int CmdVolumeEstimate(CliContext& ctx, CliArgs args) {
  int32_t code = 0, at_date = 0, at_time = -1;
  bool ok = !args.empty() && ParseInt(args[0], code) && code > 0;
  for (size_t i = 1; ok && i < args.size(); ++i) {
    if (args[i] == "--at" && i + 1 < args.size()) {
      const std::string& t = args[++i];
      const size_t dash = t.find('-');
      if (dash != std::string::npos) {
        ok = ParseInt(std::string_view(t).substr(0, dash), at_date) && ValidYmd(at_date) &&
             ParseInt(std::string_view(t).substr(dash + 1), at_time);
      } else {
        ok = ParseInt(t, at_time);
      }
      ok = ok && at_time >= 0 && at_time <= 235959 && at_time % 100 < 60 && at_time / 100 % 100 < 60;
    } else {
      ok = false;
    }
  }
  if (!ok) {
    ctx.err << "usage: qa-cli [--home DIR] volume-estimate CODE [--at TIME]\n";
    return kExitUsage;
  }
  TStock* stock = GetStockManager().FindStockByIntCode(code);
  if (stock == nullptr) {
    ctx.err << "qa-cli: " << code << " names no stock\n";
    return kExitFailure;
  }
  (void)ReloadStockLocked(*stock);
  if (stock->DayCount() == 0) {
    ctx.err << "qa-cli: " << code << " has no day bars\n";
    return kExitFailure;
  }
  const TDayList& days = stock->DayList();
  const RDataRecord_STK_DAY& last = *days.back();
  const int32_t date = at_date > 0 ? at_date : DayRecordDate(last);
  const int32_t time = at_time >= 0 ? at_time : NowHns();
  FakeClock clock(*YmdHmsToDateTime(date, time));
  ScopedClock scoped(clock);
  TRealTimeData& rt = GetRealTimeData();
  rt.SetDate(date);
  rt.SetTime(time);

  const TTradeTime& tt = GetTradeTime(code);
  ctx.out << "date\t" << date << "\ntime\t" << conv::Format("%.6d", {time}) << "\nelapsed minutes\t"
          << ElapsedSessionMinutes(tt) << "\npre-open volume\t" << PreOpenVolume(tt, last) << '\n';
  struct Row {
    const char* name;
    uint8_t period;
  };
  for (const Row& r : {Row{"day", kPeriodDay}, Row{"week", kPeriodWeek}, Row{"month", kPeriodMonth}}) {
    TDayList bars = MakePeriodBars(days, r.period, 1, false, 1);
    const int index = static_cast<int>(bars.size()) - 1;
    if (index < 0) continue;
    const RDataRecord_STK_DAY& bar = *bars[static_cast<size_t>(index)];
    int64_t estimate = 0;
    TDateTime stamp = 0;
    const bool today = RealTimeStampOfBar(bar, stamp) || DayRecordDate(last) == date;
    if (today && NeedsVolumeEstimate(tt, r.period, 1, stamp > 0 ? stamp : clock.MarketNow())) {
      if (r.period == kPeriodDay) estimate = EstimateDayVolume(tt, bar);
      if (r.period == kPeriodWeek) estimate = EstimateWeekVolume(tt, bar, date);
      if (r.period == kPeriodMonth) estimate = EstimateMonthVolume(tt, bar, date);
      estimate = CapVolumeEstimate(bars, index, estimate);
    }
    ctx.out << r.name << '\t' << DayRecordDate(bar) << "\tvolume\t" << bar.base.volume << "\testimate\t" << estimate
            << '\n';
  }
  return kExitOk;
}

}  // namespace qa::cli
