// View kind "fxtx CODE [--panes N] [--period P]": the multi-pane K-line
// panel of one stock filling the form, as the multi-stock views place it.
// Bars: the stock's local data (day-based periods) or the minute cache
// (minute periods); when they hold nothing, a synthetic random walk is shown
// and standard error says so. The pane layout comes from the program's
// settings file like the program's own panels ([StockView_DGTL_n]).
//
// --dump: "panes N", "code CODE", "period P", then per shown pane
// "pane I TYPE TOP HEIGHT" in form coordinates.
#include <charconv>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>

#include "chart/IndicatorParams.h"
#include "chart/StockImage.h"
#include "core/Globals.h"
#include "core/Period.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "platform/Threads.h"
#include "platform/gfx/Form.h"
#include "quote/outside/OtherMarket.h"
#include "tools/qa-cli/ChartData.h"
#include "tools/qa-cli/ViewKinds.h"
#include "views/StockGraphFxtx.h"

namespace qa::cli {

// Day keys: 28 days a month from January 2023; minute keys (mmddhhmm):
// one bar a minute from 09:31 of January 2.
void FillSyntheticViewBars(TStock& stock, int count, bool minutes) {
  uint32_t seed = static_cast<uint32_t>(stock.Code()) * 2654435761u + 12345u;
  int32_t close = 10000;
  for (int i = 0; i < count; ++i) {
    seed = seed * 1103515245u + 12345u;
    const int32_t step = static_cast<int32_t>((seed >> 16) % 301) - 150;
    const int32_t prev = close;
    close = std::max(prev + step, 100);
    const int32_t key = minutes ? 1020000 + (9 + (31 + i) / 60) * 100 + (31 + i) % 60
                                : 20230000 + (1 + i / 28) * 100 + 1 + i % 28;
    RDataRecord_STK_DAY* day = stock.AppendDay(stock.Code(), key);
    if (day == nullptr) break;
    day->base.prev_close = prev;
    day->base.open = prev;
    day->base.close = close;
    day->base.high = std::max(prev, close) + static_cast<int32_t>((seed >> 8) % 80);
    day->base.low = std::max(std::min(prev, close) - static_cast<int32_t>((seed >> 4) % 80), 1);
    day->base.volume = 100000 + static_cast<int64_t>((seed >> 3) % 900000);
    day->base.amount = day->base.volume * close / 1000;
  }
}

TStock* EnsureViewStock(std::string_view code, std::ostream& err) {
  TStockManager& manager = GetStockManager();
  TStock* stock = manager.FindStockByCode(code);
  if (stock == nullptr) stock = manager.AddOrUpdate(code, "", 0);
  if (stock == nullptr) return nullptr;
  {
    std::lock_guard<CriticalSection> hold(GlobalDataLock());
    (void)stock->LoadAllData();
  }
  if (stock->DayCount() == 0) {
    err << "qa-cli: no local day bars of " << code << ": synthetic bars\n";
    FillSyntheticViewBars(*stock, 300, false);
  }
  return stock;
}

namespace {

bool ParseFxtxInt(const std::string& v, int lo, int hi, int& out) {
  return std::from_chars(v.data(), v.data() + v.size(), out).ptr == v.data() + v.size() && out >= lo && out <= hi;
}

class FxtxView : public CliView {
 public:
  FxtxView(ViewBuildContext& ctx, const std::string& code, int panes, uint8_t period, int32_t custom) {
    TFxtxServices services;
    std::ostream* err = &ctx.err;
    services.MakeMinuteStock = [err](uint8_t p, std::string_view c) {
      std::unique_ptr<TStock> stock = BuildMinuteStock(p, c, false);
      if (stock && stock->DayCount() == 0) {
        *err << "qa-cli: no minute bars of " << c << ": synthetic bars\n";
        FillSyntheticViewBars(*stock, 240, true);
      }
      return stock;
    };
    panel_ = &ctx.form.Add<TStockGraph_FXTX>(std::move(services));
    panel_->SetAlign(TAlign::kClient);
    panel_->Setup(panes);
    panel_->ApplyStyle(ctx.style, GlobalSignalParams());
    panel_->StockItem().SetPeriod(period);
    if (period == kPeriodCustom && custom > 0) panel_->StockItem().SetCustomPeriod(custom);
    panel_->StockItem().BindCode(code);
  }

  void Dump(std::ostream& out) const override {
    out << "panes " << panel_->PaneCount() << '\n'
        << "code " << panel_->StockItem().GetStockCode() << '\n'
        << "period " << static_cast<int>(panel_->StockItem().GetPeriod()) << '\n';
    const std::vector<TStockImage*> shown = panel_->ShownCharts();
    for (size_t i = 0; i < shown.size(); ++i) {
      const TStockImage* chart = shown[i];
      const TPoint at = chart->ClientToParent({0, 0}, panel_->ParentForm());
      out << "pane " << i << ' ' << static_cast<int>(chart->PaneType()) << ' ' << at.y << ' ' << chart->Height()
          << '\n';
    }
  }

 private:
  TStockGraph_FXTX* panel_;
};

}  // namespace

std::unique_ptr<CliView> BuildFxtxView(ViewBuildContext& ctx, std::span<const std::string> args, std::string& error) {
  if (args.empty() || args[0].rfind("--", 0) == 0) {
    error = "fxtx wants a stock code";
    return nullptr;
  }
  const std::string code = args[0];
  int panes = 3;
  uint8_t period = 0;
  int32_t custom = 0;
  for (size_t i = 1; i < args.size(); ++i) {
    const bool has_value = i + 1 < args.size();
    if (args[i] == "--panes" && has_value) {
      if (!ParseFxtxInt(args[++i], 1, 9, panes)) {
        error = "--panes wants 1 to 9";
        return nullptr;
      }
    } else if (args[i] == "--period" && has_value) {
      if (!ParseChartPeriod(args[++i], period, custom)) {
        error = "--period wants 0 to 14 or a letter code";
        return nullptr;
      }
    } else {
      error = "unknown argument " + args[i];
      return nullptr;
    }
  }
  if (EnsureViewStock(code, ctx.err) == nullptr) {
    error = "no stock " + code;
    return nullptr;
  }
  return std::make_unique<FxtxView>(ctx, code, panes, period, custom);
}

}  // namespace qa::cli
