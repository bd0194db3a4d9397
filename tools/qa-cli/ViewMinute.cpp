// View kinds "minute CODE [--days N] [--compact]" and "ticklist CODE
// [--all]": the intraday chart with its data box on one composite, as the
// intraday view places them, and the latest-ticks or the pageable tick list.
//
// Data: before the view is built, the command logs in and asks what the
// intraday view asks: the minute trend, all the day's ticks and, for more
// than one day, the past days' ticks (PrepareIntradayData). Without a server
// the store holds no ticks for the code and a synthetic day (09:30 to 15:00,
// previous close 10.00) is put into it so that the view can be rendered
// headless. Keys sent to the form go to the chart (End, Home, Left, Right)
// or to the list (Up, Down).
#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>

#include <streambuf>
#include <vector>

#include "core/Observer.h"
#include "core/StockCode.h"
#include "core/TradeTime.h"
#include "core/files/DataPaths.h"
#include "core/files/RecordFile.h"
#include "platform/Files.h"
#include "platform/gfx/Form.h"
#include "quote/ChartRequests.h"
#include "quote/DataManager.h"
#include "quote/HqData.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "quote/RealTimeProtocols.h"
#include "quote/StockServiceThread.h"
#include "quote/outside/ChartRequestSink.h"
#include "tools/qa-cli/QuoteSession.h"
#include "tools/qa-cli/ViewKinds.h"
#include "views/MinuteDataBox.h"
#include "views/MinuteGraphs.h"
#include "core/SignalList.h"
#include "views/MinuteOverlays.h"
#include "views/TickList.h"

namespace qa::cli {
namespace {

constexpr int32_t kSyntheticPrevClose = 10000;

// Hears the past-day tick answers.
class PastTicksHeard : public TPastTickTarget {
 public:
  void OnPastTicks(uint32_t, int64_t, int64_t) override { ++answers; }
  int answers = 0;
};

// The program's sink, counting the past-day requests that leave.
class CountingSink final : public IChartRequestSink {
 public:
  explicit CountingSink(IChartRequestSink& inner) : inner_(inner) {}
  bool IsConnected() override { return inner_.IsConnected(); }
  HWND MainWindow() override { return inner_.MainWindow(); }
  void RequestDayData(HWND w, std::string_view code, int32_t kind, int32_t from, int32_t to, int32_t n) override {
    inner_.RequestDayData(w, code, kind, from, to, n);
  }
  void RequestMinuteBarsSince(HWND w, std::string_view code, bool more, uint8_t period) override {
    inner_.RequestMinuteBarsSince(w, code, more, period);
  }
  void RequestRealTime(HWND w, std::string_view codes) override { inner_.RequestRealTime(w, codes); }
  void RequestMinuteTrendIfStale(HWND w, std::string_view code) override { inner_.RequestMinuteTrendIfStale(w, code); }
  void RequestMinuteTrend(HWND w, std::string_view code) override { inner_.RequestMinuteTrend(w, code); }
  void RequestPastTicks(TPastTickTarget* view, int32_t code, int16_t days, int32_t date) override {
    ++past_requests;
    inner_.RequestPastTicks(view, code, days, date);
  }
  void RequestStrategyList(HWND w, uint16_t kind, int32_t key, int32_t from, int32_t to) override {
    inner_.RequestStrategyList(w, kind, key, from, to);
  }
  int past_requests = 0;

 private:
  IChartRequestSink& inner_;
};

// What the server sent for the day, kept while the session frees the
// process's stores.
struct DayTicks {
  int32_t prev_close = -1;
  THqDataRecordArray ticks;
};

// The past days' tick files of a code (name, bytes): the program's settings
// empty the cache folders when the session ends, as at the program's exit.
using PastDayFiles = std::vector<std::pair<std::string, std::string>>;

void KeepPastDayFiles(int32_t code, PastDayFiles& out) {
  const std::string folder = GetHisHqFolder();
  for (const std::string& name : ListFiles(folder, FormatCode6(code) + "_*.hq")) {
    std::string bytes;
    if (ReadWholeFile(JoinPath(folder, name), bytes)) out.emplace_back(name, std::move(bytes));
  }
}

void RestorePastDayFiles(const PastDayFiles& files) {
  for (const auto& [name, bytes] : files) (void)WriteFileBuffer(JoinPath(GetHisHqFolder(), name), AsBytes(bytes), false);
}

void CopyTicksOut(int32_t code, DayTicks& out) {
  const TStockHqData* held = GetHqDataStore().FindByCode(code);
  if (held == nullptr) return;
  out.prev_close = held->PrevClose();
  held->GetTicks(out.ticks);
}

void PutTicksBack(const DayTicks& day) {
  THqData& hq = GetHqDataStore();
  for (const THqDataRecord& tick : day.ticks) (void)hq.Update(tick, day.prev_close, false, false);
}

// The intraday view's requests through the program's request routines, one
// after the other on the one connection, so the answers come back in order.
// True when the server answered them.
bool RequestIntradayData(CliContext& ctx, const std::string& code_text, int days, std::vector<DayTicks>& kept,
                         PastDayFiles& past, int32_t& quote_date, int32_t& quote_time) {
  const int32_t code = CodeOfText(code_text);
  QuietContext quiet(ctx);
  PastTicksHeard heard;  // outlives the session that may still call it
  QuoteSession session(quiet.Context());
  if (!session.LogIn()) return false;
  ServiceThreadRequestSink sink(session.Thread());
  // Every tick answer notifies the store once.
  TObserver watcher(&GetHqDataStore());
  int answers = 0;
  watcher.on_update_ = [&answers](TObserver*) { ++answers; };
  // The quote brings the previous close; the trend and the ticks the day.
  session.Ask([&] {
    sink.RequestRealTime(session.Window(), code_text);
    sink.RequestMinuteTrend(session.Window(), code_text);
    session.Thread().RequestTicks(session.Window(), code_text, 0);
  });
  auto quote = [code] { return GetRealTimeData().FindByCode(code); };
  if (!session.WaitFor([&] { return answers >= 2 && quote() != nullptr; }, QuoteSession::kAnswerTimeoutMs,
                       "no ticks from the server")) {
    return false;
  }
  const TStockHqData* held = GetHqDataStore().FindByCode(code);
  if (held == nullptr || held->TickCount() == 0) return false;
  THqDataRecordArray day_ticks;
  held->GetTicks(day_ticks);
  const int32_t day = day_ticks.back().date;
  // An index's unweighted series draws its second line.
  const int32_t series = DerivedIndexCode(code);
  if (series > 0) {
    const std::string series_text = std::to_string(series);
    session.Ask([&] {
      sink.RequestMinuteTrend(session.Window(), series_text);
      session.Thread().RequestTicks(session.Window(), series_text, 0);
    });
    // Without the series the chart goes without its second line.
    (void)session.WaitFor([&] { return answers >= 4; }, QuoteSession::kAnswerTimeoutMs, "no derived series");
  }
  if (days > 1) {
    CountingSink counting(sink);
    session.Ask([&] { RequestPastDayTicks(counting, &heard, code, day, days - 1); });
    // Nothing is asked when every past day is held already.
    if (counting.past_requests > 0) {
      (void)session.WaitFor([&] { return heard.answers > 0; }, QuoteSession::kAnswerTimeoutMs,
                            "no past days from the server");
    }
    KeepPastDayFiles(code, past);
  }
  kept.emplace_back();
  CopyTicksOut(code, kept.back());
  if (kept.back().prev_close <= 0) kept.back().prev_close = quote()->prev_close;
  if (series > 0) {
    kept.emplace_back();
    CopyTicksOut(series, kept.back());
  }
  quote_date = GetRealTimeData().Date() > 0 ? GetRealTimeData().Date() : day;
  quote_time = GetRealTimeData().Time();
  return true;
}

// A trading day of one tick a minute, when the store has none for the code.
void EnsureTicks(const std::string& code_text) {
  THqData& hq = GetHqDataStore();
  const TStockHqData* have = hq.FindByCodeText(code_text);
  if (have != nullptr && have->TickCount() > 0) return;
  const int32_t code = CodeOfText(code_text);
  TRealTimeData& rt = GetRealTimeData();
  if (rt.Date() <= 0) rt.SetDate(20240102);
  if (rt.Time() <= 0) rt.SetTime(150500);
  const TTradeTime& clock = GetTradeTime(code);
  int t = clock.SessionOpen(1);
  int64_t volume = 0;
  int64_t amount = 0;
  for (int i = 0; i < clock.PointsPerDay(); ++i) {
    THqDataRecord tick;
    tick.code = code;
    tick.date = rt.Date();
    tick.time = t;
    // A slow wave with a little noise around the previous close.
    const int wave = static_cast<int>(std::lround(90 * std::sin(i / 38.0))) + (i * 7 % 11) - 5;
    tick.price = kSyntheticPrevClose + wave;
    const int64_t shares = 2000 + ((i * 53) % 17) * 900 + (i < 15 ? 20000 : 0);
    volume += shares;
    amount += shares * tick.price / 1000;
    tick.volume = volume;
    tick.amount = amount;
    tick.bid = tick.price - 10;
    tick.ask = (i % 3 == 0) ? tick.price : tick.price + 10;
    (void)hq.Update(tick, kSyntheticPrevClose, false, false);
    clock.NextMinute(t);
  }
}

class MinuteView : public CliView {
 public:
  MinuteView(ViewBuildContext& ctx, const std::string& code, int days, bool compact)
      : chart_(&GetHqDataStore()), box_(&GetHqDataStore()) {
    // Past days come from the data manager's tick-history cache and the
    // files its answers wrote.
    if (days > 1 && DataManagerIfAny() == nullptr) {
      (void)DataManager();
      own_data_manager_ = true;
    }
    const TStockHqData* held = GetHqDataStore().FindByCodeText(code);
    const bool local = held == nullptr || held->TickCount() == 0;
    EnsureTicks(code);
    if (local && !IsPrefixedCode(code)) {
      if (DataManagerIfAny() == nullptr) own_data_manager_ = true;
      high_low_ = AddLocalMinuteOverlays(code, ctx.err);
    }
    if (auto* marks = dynamic_cast<TMinuteSignalMarks*>(&chart_.SignalMarks())) marks->SetHighLowSource(high_low_.get());
    root_.PlaceOn(&ctx.form);
    root_.SetAlign(TAlign::kClient);
    root_.AddGraph(&chart_);
    chart_.SetAlign(TAlign::kClient);
    chart_.Compact = compact;
    box_.SetParentGraph(&root_);
    box_.SetVisible(false);
    chart_.DataBox = &box_;
    // The view shows every overlay, the signal text boxes included.
    RDataRecord_ZBCS style = ctx.style;
    style.DywqInfoDisplayed = true;
    root_.SetStyleAll(style);
    box_.SetStyle(ctx.style);
    chart_.SetDays(days);
    box_.SetDays(days);
    box_.SetCode(code);
    root_.SetCodeAll(code);
    // The form is not showing yet: hand the chart its data as the view does
    // when it comes up.
    chart_.SetHqData(GetHqDataStore().FindByCodeText(code));
    root_.Redraw();
    // Shown, the chart takes its data again: the benchmark line loads only
    // for a chart that shows.
    ctx.form.SetOnShow([this, code](TControl&) { chart_.SetHqData(GetHqDataStore().FindByCodeText(code)); });
    ctx.form.SetKeyPreview(true);
    ctx.form.SetOnKeyDown([this](TControl&, uint16_t& key, TShiftState shift) { chart_.KeyDown(key, shift); });
  }
  ~MinuteView() override {
    chart_.DataBox = nullptr;
    box_.SetParentGraph(nullptr);
    root_.RemoveGraph(&chart_);
    if (own_data_manager_) FreeDataManager();
  }

  void Dump(std::ostream& out) const override {
    const TMinuteList_HQ_FST& m = chart_.Minutes();
    out << "sections " << chart_.SectionCount << '\n'
        << "points " << chart_.PointCount() << '\n'
        << "records " << m.Count() << '\n'
        << "average " << (m.HasAverage ? 1 : 0) << '\n'
        << "prev-close " << m.PrevClose << '\n'
        << "price-high " << chart_.PriceHigh << '\n'
        << "price-low " << chart_.PriceLow << '\n'
        << "price-rect " << chart_.PriceRect.left << ' ' << chart_.PriceRect.top << ' ' << chart_.PriceRect.right
        << ' ' << chart_.PriceRect.bottom << '\n'
        << "prev-close-y " << chart_.PriceToY(m.PrevClose) << '\n'
        << "cursor-x " << chart_.CursorX << '\n'
        << "box-height " << box_.BoxPanel().Height() << (box_.GetVisible() ? " shown" : " hidden") << '\n';
    DumpMinuteOverlays(const_cast<TMinuteLineStockGraph&>(chart_), out);
  }


 private:
  TCompositeStockGraph root_;
  TMinuteLineStockGraph chart_;
  TMinuteDataStockGraph box_;
  std::unique_ptr<TDataList_DYWQ_ZB_C> high_low_;
  bool own_data_manager_ = false;
};

class TickListView : public CliView {
 public:
  TickListView(ViewBuildContext& ctx, const std::string& code, bool all) {
    EnsureTicks(code);
    if (all) {
      paged_ = std::make_unique<TStockGraph_FBHQ_B>(&GetHqDataStore());
      list_ = paged_.get();
    } else {
      latest_ = std::make_unique<TExchangeDataStockGraph>(&GetHqDataStore());
      list_ = latest_.get();
    }
    list_->PlaceOn(&ctx.form);
    list_->SetAlign(TAlign::kClient);
    list_->SetStyle(ctx.style);
    list_->SetCode(code);
    list_->SetHqData(GetHqDataStore().FindByCodeText(code));
    ctx.form.SetKeyPreview(true);
    ctx.form.SetOnKeyDown([this](TControl&, uint16_t& key, TShiftState shift) { list_->KeyDown(key, shift); });
  }

  void Dump(std::ostream& out) const override {
    out << "ticks " << list_->HqData().TickCount() << '\n';
    if (paged_) {
      out << "page-start " << paged_->PageStart() << '\n'
          << "page-rows " << paged_->PageRows() << '\n'
          << "first-shown " << paged_->FirstShown() << '\n';
    } else {
      out << "first-shown " << latest_->FirstShown() << '\n';
    }
  }

 private:
  std::unique_ptr<TStockGraph_FBHQ_B> paged_;
  std::unique_ptr<TExchangeDataStockGraph> latest_;
  TStockGraph_FBHQ* list_ = nullptr;
};

bool ValidCode(const std::string& code) { return IsPrefixedCode(code) || CodeOfText(code) > 0; }

}  // namespace

void EnsureIntradayTicks(const std::string& code_text) { EnsureTicks(code_text); }

void PrepareIntradayData(CliContext& ctx, std::span<const std::string> args) {
  std::string code;
  int days = 1;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--days" && i + 1 < args.size()) {
      const std::string& v = args[++i];
      if (std::from_chars(v.data(), v.data() + v.size(), days).ptr != v.data() + v.size()) days = 1;
    } else if (code.empty() && args[i].rfind("--", 0) != 0) {
      code = args[i];
    }
  }
  // Prefixed codes and wrong arguments: the view's builder speaks.
  if (IsPrefixedCode(code) || CodeOfText(code) <= 0 || days < 1 || days > 30) return;
  code = FormatCode6(CodeOfText(code));
  std::vector<DayTicks> kept;
  PastDayFiles past;
  int32_t quote_date = 0;
  int32_t quote_time = 0;
  if (!RequestIntradayData(ctx, code, days, kept, past, quote_date, quote_time)) {
    ctx.err << "qa-cli: no server answered; drawing a synthetic day from local data\n";
    return;
  }
  // The session freed the stores: the answers go back in.
  TRealTimeData& rt = GetRealTimeData();
  rt.SetDate(quote_date);
  if (quote_time > 0) rt.SetTime(quote_time);
  for (const DayTicks& day : kept) PutTicksBack(day);
  RestorePastDayFiles(past);
}

std::unique_ptr<CliView> BuildMinuteView(ViewBuildContext& ctx, std::span<const std::string> args,
                                         std::string& error) {
  std::string code;
  int days = 1;
  bool compact = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--days" && i + 1 < args.size()) {
      const std::string& v = args[++i];
      if (std::from_chars(v.data(), v.data() + v.size(), days).ptr != v.data() + v.size() || days < 1 ||
          days > 30) {
        error = "--days wants 1 to 30";
        return nullptr;
      }
    } else if (args[i] == "--compact") {
      compact = true;
    } else if (code.empty() && args[i].rfind("--", 0) != 0) {
      code = args[i];
    } else {
      error = "unknown argument " + args[i];
      return nullptr;
    }
  }
  if (!ValidCode(code)) {
    error = "minute wants a stock code";
    return nullptr;
  }
  if (!IsPrefixedCode(code)) code = FormatCode6(CodeOfText(code));
  return std::make_unique<MinuteView>(ctx, code, days, compact);
}

std::unique_ptr<CliView> BuildTickListView(ViewBuildContext& ctx, std::span<const std::string> args,
                                           std::string& error) {
  std::string code;
  bool all = false;
  for (const std::string& a : args) {
    if (a == "--all") {
      all = true;
    } else if (code.empty() && a.rfind("--", 0) != 0) {
      code = a;
    } else {
      error = "unknown argument " + a;
      return nullptr;
    }
  }
  if (!ValidCode(code)) {
    error = "ticklist wants a stock code";
    return nullptr;
  }
  if (!IsPrefixedCode(code)) code = FormatCode6(CodeOfText(code));
  return std::make_unique<TickListView>(ctx, code, all);
}

}  // namespace qa::cli
