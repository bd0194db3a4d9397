// View kinds "overview CODE --tab T [--minute-mode]" and "distribution CODE
// [--page] [--amount]": the quote overview strip with tab T shown (the
// K-line view's strip with --minute-mode, else the intraday view's), and the
// price distribution as the side form or, with --page, as the full page
// (amounts instead of volumes with --amount).
//
// Ticks: what the tick store holds for the code; without any (no server is
// asked) a synthetic day of one tick a minute is put in, alternately
// bought and sold, and standard error says so.
//
// --dump: overview "tab T", "graph CLASS", "code CODE"; distribution
// "levels N", "level PRICE BOUGHT SOLD" per level in the shown order and,
// for the page, "columns N ROWS".
#include <charconv>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>

#include "core/Observer.h"
#include "core/StockCode.h"
#include "core/TradeTime.h"
#include "platform/gfx/Form.h"
#include "quote/HqData.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "tools/qa-cli/ViewKinds.h"
#include "views/Overview.h"
#include "views/PriceDistribution.h"

namespace qa::cli {
namespace {

// Prices are in thousandths, as the division by 1000 in the amount below shows, so this is 10.00.
// It is both the middle of the price wave and the previous close handed to the store.
constexpr int32_t kOverviewSyntheticPrevClose = 10000;

// Leaves a code alone once the store holds a single tick of it, so real data is never mixed with
// made-up ticks. Otherwise it feeds one tick for each trading minute through the store's own
// Update.
void EnsureOverviewTicks(const std::string& code_text, std::ostream& err) {
  THqData& hq = GetHqDataStore();
  const TStockHqData* have = hq.FindByCodeText(code_text);
  if (have != nullptr && have->TickCount() > 0) return;
  err << "qa-cli: no ticks of " << code_text << ": a synthetic day\n";
  const int32_t code = CodeOfText(code_text);
  TRealTimeData& rt = GetRealTimeData();
  // Date and time are filled in only when unset, so a day the real-time store already has is kept
  // and the ticks are dated with it.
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
    // A sine wave of 80 around the base, cut toward zero to steps of 10. At i = 15 the sine term
    // is 38, cut to 30, giving 10030; at i = 105 it is -28, cut to -20, giving 9980.
    tick.price = kOverviewSyntheticPrevClose + static_cast<int>(std::lround(80 * std::sin(i / 30.0))) / 10 * 10;
    // The remainder runs from 0 to 12, so a tick trades 1500 to 9900 shares, the same on every
    // run. Tick 0 has 1500 and tick 1 has 1500 + 11 * 700 = 9200.
    const int64_t shares = 1500 + ((i * 37) % 13) * 700;
    volume += shares;
    amount += shares * tick.price / 1000;
    // Ticks carry the day's running totals, not their own trade. After tick 1 the volume is 1500 +
    // 9200 = 10700 and the amount 107000.
    tick.volume = volume;
    tick.amount = amount;
    // Alternately on the ask side (bought) and on the bid side (sold).
    tick.bid = i % 2 == 0 ? tick.price - 10 : tick.price;
    tick.ask = i % 2 == 0 ? tick.price : tick.price + 10;
    (void)hq.Update(tick, kOverviewSyntheticPrevClose, false, false);
    // Steps by the code's own trading clock instead of adding one, since t is a time of day and
    // not a count of minutes.
    clock.NextMinute(t);
  }
}

// Comparing the end pointer with the end of the text refuses trailing characters, so "3x" fails.
// Both bounds are inclusive, and out may already hold the refused number when the result is false.
bool ParseOverviewInt(const std::string& v, int lo, int hi, int& out) {
  return std::from_chars(v.data(), v.data() + v.size(), out).ptr == v.data() + v.size() && out >= lo && out <= hi;
}

// Shared by the overview's distribution tab and the distribution view, both of which pass their
// graph as the common base type.
void DumpDistributionLevels(std::ostream& out, const TStockGraph_FJTJ& graph) {
  const TDataList_FJTJ& levels = graph.Distribution().List();
  out << "levels " << levels.Count() << '\n';
  for (int i = 0; i < levels.Count(); ++i) {
    const RDataRecords_FJTJ& l = *levels.Items(i);
    out << "level " << l.price << ' ' << l.volume1 << ' ' << l.volume2 << '\n';
  }
}

// Holds the whole strip by value and places it on the caller's form. The tab is chosen last, once
// form, style and code are set.
class OverviewView : public CliView {
 public:
  OverviewView(ViewBuildContext& ctx, const std::string& code, int tab, bool minute_mode)
      : overview_(minute_mode) {
    overview_.PlaceOn(&ctx.form);
    overview_.SetAlign(TAlign::kClient);
    overview_.SetStyleAll(ctx.style);
    overview_.SetCodeAll(code);
    overview_.Tabs().SetTabIndex(tab);
  }
  // Takes the strip off the form while it is still whole, since the destructor body runs before
  // the members are destroyed.
  ~OverviewView() override { overview_.PlaceOn(nullptr); }

  void Dump(std::ostream& out) const override {
    out << "tab " << overview_.Tabs().TabIndex() << '\n';
    if (const TBaseStockGraph* shown = overview_.Shown()) out << "graph " << shown->ClassName() << '\n';
    // The cast yields null both when nothing is shown and when the shown graph is of another
    // class, so no code line is printed here then.
    if (const auto* leaf = dynamic_cast<const TStockGraph*>(overview_.Shown())) out << "code " << leaf->Code() << '\n';
    // The K-line chart keeps its code in its panel's stock item, so it is read from there.
    // Comparing with Shown() keeps a chart that exists behind another tab out of the dump.
    if (const TStockGraph_FXTX_A* chart = overview_.KLineGraph(); chart != nullptr && overview_.Shown() == chart) {
      out << "code " << chart->Panel().StockItem().GetStockCode() << '\n';
    }
    if (const TStockGraph_FJTJ_XT* d = overview_.DistributionGraph(); d != nullptr && overview_.Shown() == d) {
      DumpDistributionLevels(out, *d);
    }
  }

 private:
  TStockGraph_HQYQ overview_;
};

// graph_ owns the graph in either form. page_ points to the same object by its derived type for
// the paging calls, and stays null for the side form.
class DistributionView : public CliView {
 public:
  DistributionView(ViewBuildContext& ctx, const std::string& code, bool page, bool amount) {
    if (page) {
      auto made = std::make_unique<TStockGraph_FJTJ_DT>(&GetHqDataStore());
      made->SetShowVolume(!amount);
      // Taken before the move, because made is empty afterwards and graph_ only knows the base
      // type.
      page_ = made.get();
      graph_ = std::move(made);
    } else {
      graph_ = std::make_unique<TStockGraph_FJTJ_XT>(&GetHqDataStore());
    }
    graph_->PlaceOn(&ctx.form);
    graph_->SetAlign(TAlign::kClient);
    graph_->SetStyle(ctx.style);
    graph_->SetCode(code);
    // The ticks are looked up once here, so the builder has to fill the store before it makes this
    // view.
    graph_->SetHqData(GetHqDataStore().FindByCodeText(code));
    ctx.form.SetOnKeyDown([this](TControl&, uint16_t& key, TShiftState) {
      // The side form has no pages, so keys do nothing there. On the page any key leads to a
      // redraw, even one that does not turn it.
      if (page_ == nullptr) return;
      if (key == kVkNext) page_->PageDown();
      if (key == kVkPrior) page_->PageUp();
      if (key == kVkHome) page_->FirstPage();
      graph_->Redraw();
    });
  }
  ~DistributionView() override { graph_->PlaceOn(nullptr); }

  void Dump(std::ostream& out) const override {
    if (page_ != nullptr) {
      out << "columns " << page_->ColumnCount() << ' ' << page_->RowsPerColumn() << '\n'
          << "first " << page_->FirstLevel() << '\n';
    }
    DumpDistributionLevels(out, *graph_);
  }

 private:
  std::unique_ptr<TStockGraph_FJTJ> graph_;
  TStockGraph_FJTJ_DT* page_ = nullptr;
};

}  // namespace

std::unique_ptr<CliView> BuildOverviewView(ViewBuildContext& ctx, std::span<const std::string> args,
                                           std::string& error) {
  if (args.empty() || args[0].rfind("--", 0) == 0) {
    error = "overview wants a stock code";
    return nullptr;
  }
  const std::string code = args[0];
  int tab = 0;
  bool minute_mode = false;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--tab" && i + 1 < args.size()) {
      if (!ParseOverviewInt(args[++i], 0, kOverviewTabCount - 1, tab)) {
        error = "--tab wants 0 to 4";
        return nullptr;
      }
    } else if (args[i] == "--minute-mode") {
      minute_mode = true;
    } else {
      error = "unknown argument " + args[i];
      return nullptr;
    }
  }
  // Comes after all arguments are parsed, so a bad argument returns before any sample data enters
  // the stores.
  if (EnsureViewStock(code, ctx.err) == nullptr) {
    error = "no stock " + code;
    return nullptr;
  }
  EnsureOverviewTicks(code, ctx.err);
  // The code's benchmark index gets ticks as well; an empty text means there is none to fill.
  const std::string index = BenchmarkIndexCodeText(code);
  if (!index.empty()) EnsureOverviewTicks(index, ctx.err);
  return std::make_unique<OverviewView>(ctx, code, tab, minute_mode);
}

std::unique_ptr<CliView> BuildDistributionView(ViewBuildContext& ctx, std::span<const std::string> args,
                                               std::string& error) {
  if (args.empty() || args[0].rfind("--", 0) == 0) {
    error = "distribution wants a stock code";
    return nullptr;
  }
  bool page = false;
  bool amount = false;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--page") {
      page = true;
    } else if (args[i] == "--amount") {
      // Takes effect only together with --page, as the side form never reads it.
      amount = true;
    } else {
      error = "unknown argument " + args[i];
      return nullptr;
    }
  }
  EnsureOverviewTicks(args[0], ctx.err);
  return std::make_unique<DistributionView>(ctx, args[0], page, amount);
}

}  // namespace qa::cli
