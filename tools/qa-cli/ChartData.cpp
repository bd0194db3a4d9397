#include "tools/qa-cli/ChartData.h"

#include <charconv>
#include <memory>
#include <ostream>
#include <streambuf>
#include <vector>

#include "chart/ChartLibrary.h"
#include "chart/ChartPaneData.h"
#include "chart/ChartPicture.h"
#include "chart/StockImage.h"
#include "chart/StockImageProperty.h"
#include "core/Period.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "core/files/HistoryChecks.h"
#include "core/files/LocalDataStore.h"
#include "core/TradeTime.h"
#include "quote/ChartRequests.h"
#include "quote/MinData.h"
#include "quote/QuoteStores.h"
#include "quote/ReplyHooks.h"
#include "quote/StockProtocol.h"
#include "quote/StockServiceThread.h"
#include "quote/outside/ChartRequestSink.h"
#include "quote/outside/OtherMarket.h"
#include "quote/outside/OtherMarketData.h"
#include "tools/qa-cli/QuoteSession.h"

namespace qa::cli {
namespace {

bool ParseIds(std::string_view text, std::vector<int>& ids) {
  ids.clear();
  while (!text.empty()) {
    const size_t comma = text.find(',');
    int32_t id = 0;
    if (!ParseInt(text.substr(0, comma), id) || id < 0 || id > 255) return false;
    ids.push_back(id);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return !ids.empty() && ids.size() <= 16;
}

bool ParseSize(std::string_view text, int& w, int& h) {
  constexpr int kMaxSide = 10000;
  const size_t x = text.find('x');
  int32_t a = 0, b = 0;
  if (x == std::string_view::npos || !ParseInt(text.substr(0, x), a) || !ParseInt(text.substr(x + 1), b)) return false;
  if (a < 100 || b < 100 || a > kMaxSide || b > kMaxSide) return false;
  w = a;
  h = b;
  return true;
}

}  // namespace

bool TakeChartOption(CliArgs args, size_t& i, TChartPictureOptions& options, int32_t& custom_days, bool& ok) {
  const std::string& a = args[i];
  const bool has_value = i + 1 < args.size();
  if (a == "--period" && has_value) {
    ok = ParseChartPeriod(args[++i], options.Period, custom_days);
  } else if (a == "--days" && has_value) {
    ok = ParseInt(args[++i], options.VisibleCount) && options.VisibleCount >= kMinVisibleCount &&
         options.VisibleCount <= kMaxVisibleCount;
  } else if (a == "--panes" && has_value) {
    ok = ParseIds(args[++i], options.PaneTypes);
  } else if (a == "--size" && has_value) {
    ok = ParseSize(args[++i], options.Width, options.Height);
  } else if (a == "--adjust") {
    options.Adjust = true;
    ok = true;
  } else {
    return false;
  }
  return true;
}

bool ParseChartPeriod(std::string_view text, uint8_t& period, int32_t& custom_days) {
  int value = -1;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, value);
  if (ec == std::errc() && p == end) {
    if (value < 0 || value >= kPeriodCount) return false;
    period = static_cast<uint8_t>(value);
    custom_days = 10;
    return true;
  }
  int32_t days = 0;
  if (!ParsePeriodCode(text, period, days)) return false;
  custom_days = days > 0 ? days : 10;
  return true;
}

bool LoadChartMinuteBars(CliContext& ctx, int32_t code, uint8_t period, TDayList& out) {
  out.clear();
  const int32_t minutes = PeriodMinutes(period);
  const std::string code_text = FormatCode6(code);
  RStockMinDatas bars;
  {
    QuietContext quiet(ctx);
    QuoteSession session(quiet.Context());
    if (!session.LogIn()) {
      ctx.err << "qa-cli: minute bars come from the server and none answered\n";
      return false;
    }
    session.Thread().SendMinuteBarRequest(session.Window(), code_text, false, minutes);
    if (!session.WaitFor([&] { return session.Count(kMsgMinuteBars) > 0; }, QuoteSession::kAnswerTimeoutMs,
                         "no minute bars")) {
      return false;
    }
    // Copied out before the session frees the stores.
    const TMinData* cache = GetMinDataByMinutes(minutes);
    if (const TStockMinData* held = cache != nullptr ? cache->FindByIntCode(code) : nullptr) held->GetBars(bars);
  }
  if (bars.empty()) {
    ctx.err << "qa-cli: the server sent no " << minutes << "-minute bars of " << code_text << '\n';
    return false;
  }
  const TTradeTime& clock = GetTradeTime(code);
  out.reserve(bars.size());
  for (const RStockMinData& b : bars) {
    auto day = std::make_unique<RDataRecord_STK_DAY>();
    const int label = clock.BarLabelOfTime(b.time, minutes);
    day->code = code;
    day->date = b.date;
    day->time = label > 0 ? label : b.time;
    day->key_date = b.date % 10000 * 10000 + day->time / 100;  // mmddhhmm
    day->base.prev_close = b.prev_close;
    day->base.open = b.open;
    day->base.high = b.high;
    day->base.low = b.low;
    day->base.close = b.close;
    day->base.volume = b.volume;
    day->base.amount = b.amount;
    out.push_back(std::move(day));
  }
  return true;
}

bool LoadChartStock(CliContext& ctx, int32_t code, const TChartPictureOptions& options, int32_t custom_days,
                    ChartStock& out) {
  out = {};
  InitLocalDataGlobals();
  InitChartLibrary();
  QuietContext quiet(ctx);
  {
    // The session loads the stock list, as the program does before it
    // connects; the stock's local data follow, as for a shown stock.
    QuoteSession session(quiet.Context());
    TStockManager& manager = GetStockManager();
    TStock* stock = manager.FindStockByIntCode(code);
    if (stock == nullptr) stock = manager.AddStockByCode(code, "", 0);
    if (stock == nullptr) {
      ctx.err << "qa-cli: " << code << " names no stock\n";
      return false;
    }
    (void)stock->LoadAllData();
    if (const std::string error = StkLoadError(code); !error.empty()) {
      // Unreadable is not "no data": say so, and draw nothing from it.
      ctx.err << "qa-cli: cannot read " << error << '\n';
      return false;
    }
    out.stock = stock;

    TReplyHooks hooks;
    hooks.is_code_shown = [code](int32_t c) { return c == code; };
    SetReplyHooks(hooks);
    if (session.LogIn()) {
      const TDateTime before = stock->GetKindStatus(1).update_time;
      // The charts' refresh: their panes, holding the local bars, ask for the
      // data kinds they need. The charts live only for the request, so no
      // pane holds the bars while the replies change them.
      ServiceThreadRequestSink sink(session.Thread());
      const std::string code_text = FormatCode6(code);
      session.Ask([&] {
        TChartPictureOptions chart_options = options;
        chart_options.StockCode = code_text;
        TChartPicture charts(chart_options);
        TChartPaneList panes;
        for (size_t i = 0; i < charts.ChartCount(); ++i) {
          if (chart_options.Period == kPeriodCustom) charts.Chart(i).SetCustomDays(custom_days);
          panes.Add(charts.Chart(i));
        }
        charts.SetBars(&stock->DayList());
        stock->SetStatusDate(0);  // each run of the command asks afresh, whatever the local data say
        RequestPanesData(sink, 0, code_text, panes.Panes());
      });
      out.online = session.WaitFor([&] { return stock->GetKindStatus(1).update_time != before; },
                                   QuoteSession::kAnswerTimeoutMs, "no day bars from the server");
      // Every kind the panes asked for (a weekly or monthly chart's bars
      // too) is sent before the session ends: the line drops what it still
      // holds then, and on a busy machine the day bars can come before the
      // line has sent the rest.
      if (out.online) {
        TStockServiceThread& line = session.Thread();
        (void)session.WaitFor([&line] { return line.OpenCommandCount() == 0; }, QuoteSession::kAnswerTimeoutMs,
                              "the line did not send the charts' requests");
        // The panes draw from the other kinds too (the signal panes' marks
        // from the sections): their answers are merged before the panes
        // compute, not left to whether they beat the day bars.
        (void)session.WaitFor([&line] { return line.UnansweredFrames(81) == 0; }, QuoteSession::kAnswerTimeoutMs,
                              "the server did not answer all of the charts' history requests");
      }
    }
    SetReplyHooks({});
  }
  if (!out.online) ctx.err << "qa-cli: no server answered; drawing from the local data alone\n";
  return true;
}

bool LoadOtherChartStock(CliContext& ctx, std::string_view code, ChartStock& out) {
  out = {};
  InitLocalDataGlobals();
  InitChartLibrary();
  InitOtherMarketLibraries();
  const bool ready = StockDataRoot() != 0;
  TStock* stock = nullptr;
  if (ready) {
    TStockManager& manager = GetStockManager();
    stock = manager.FindStockByCode(code);
    if (stock == nullptr) stock = manager.AddOrUpdate(code, "", static_cast<uint8_t>(*MarketGroupOfCodeText(code)));
    if (stock != nullptr) {
      stock->SetDataEx(std::make_unique<TStockDataEx_QTSC>());
      out.online = stock->DataEx()->LoadData(1) && stock->DayCount() > 0;
      stock->SetDataEx(nullptr);  // gives its store object back before the libraries go
    }
  }
  FreeOtherMarketLibraries();
  FreeQuoteStores();
  if (!ready) {
    ctx.err << "qa-cli: the other-market libraries (QaDataEx.so, QaStockData.so) are not installed\n";
    return false;
  }
  out.stock = stock;
  if (!out.online) ctx.err << "qa-cli: no day bars of " << code << " from the other-market libraries\n";
  return stock != nullptr;
}

}  // namespace qa::cli
