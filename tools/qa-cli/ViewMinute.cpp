// View kinds "minute CODE [--days N] [--compact]" and "ticklist CODE
// [--all]": the intraday chart with its data box on one composite, as the
// intraday view places them, and the latest-ticks or the pageable tick list.
//
// Data: the ticks the process's tick store holds for the code (a live
// session's); when it holds none, a synthetic day (09:30 to 15:00, previous
// close 10.00) is put into the store so that the view can be rendered
// headless. Keys sent to the form go to the chart (End, Home, Left, Right)
// or to the list (Up, Down).
#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>

#include "core/StockCode.h"
#include "core/TradeTime.h"
#include "platform/gfx/Form.h"
#include "quote/HqData.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "tools/qa-cli/ViewKinds.h"
#include "views/MinuteDataBox.h"
#include "views/MinuteGraphs.h"
#include "views/TickList.h"

namespace qa::cli {
namespace {

constexpr int32_t kSyntheticPrevClose = 10000;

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
    EnsureTicks(code);
    root_.PlaceOn(&ctx.form);
    root_.SetAlign(TAlign::kClient);
    root_.AddGraph(&chart_);
    chart_.SetAlign(TAlign::kClient);
    chart_.Compact = compact;
    box_.SetParentGraph(&root_);
    box_.SetVisible(false);
    chart_.DataBox = &box_;
    root_.SetStyleAll(ctx.style);
    box_.SetStyle(ctx.style);
    chart_.SetDays(days);
    box_.SetDays(days);
    box_.SetCode(code);
    root_.SetCodeAll(code);
    // The form is not showing yet: hand the chart its data as the view does
    // when it comes up.
    chart_.SetHqData(GetHqDataStore().FindByCodeText(code));
    root_.Redraw();
    ctx.form.SetKeyPreview(true);
    ctx.form.SetOnKeyDown([this](TControl&, uint16_t& key, TShiftState shift) { chart_.KeyDown(key, shift); });
  }
  ~MinuteView() override {
    chart_.DataBox = nullptr;
    box_.SetParentGraph(nullptr);
    root_.RemoveGraph(&chart_);
  }

  void Dump(std::ostream& out) const override {
    const TDataList_HQ_FST& m = chart_.Minutes();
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
  }

 private:
  TCompositeStockGraph root_;
  TMinuteLineStockGraph chart_;
  TMinuteDataStockGraph box_;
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
