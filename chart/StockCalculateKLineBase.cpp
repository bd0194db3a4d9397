/*
 * Computes, scales and draws the moving averages laid over the price candles and builds the texts
 * shown with them. Setting a code fixes the price format and share count; Calculate then fills
 * PriceMA in the output records, which UpdateRange, GetLineTitles and GetLineValue read, so it has
 * to run before them. Prices and averages stay integers in thousandths until they become text, and
 * an average of 0 means there is no value yet. The strip, hint and mark items belong to the pane
 * and may be missing, hence the null checks.
 */
#include "chart/StockCalculateKLineBase.h"

#include "chart/StockFunction.h"

#include <algorithm>
#include <cstring>

#include "chart/DrawItemZB.h"
#include "chart/StockFunction.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "platform/Conventions.h"
#include "platform/gfx/Canvas.h"

namespace qa {
namespace {

bool g_price_titles_two_rows = false;

constexpr int kMaxMADays = 999;

// Turns thousandths into a price text: 12340 under "%.2f" becomes 12.34. The double parameter lets
// differences such as change and range pass through as well as raw prices.
std::string Price(std::string_view format, double thousandths) {
  return conv::Format(format, {thousandths / 1000.0});
}

}  // namespace

void SetPriceLineTitlesTwoRows(bool on) { g_price_titles_two_rows = on; }
bool PriceLineTitlesTwoRows() { return g_price_titles_two_rows; }

TStockCalculateKLineBase::TStockCalculateKLineBase(TPaneHost& chart) : TStockCalculateEx(chart) {
  SetValueFormat("%.2f");
  SetDivisor(1000);
  items_ = DrawItemsOf(*this);
  if (items_ != nullptr) {
    items_->ExRightsMarks.SetVisible(true);
    items_->BarAnnotations.SetVisible(true);
    items_->CustomPeriodHint.Enabled = true;
    // A row of titles takes 13 in height, so two rows need 26; height and row count have to change
    // together. The flag is applied only here, so switching it later does not alter panes already
    // built.
    if (g_price_titles_two_rows) {
      items_->LineTitleStrip.StripHeight = 26;
      items_->LineTitleStrip.Rows = 2;
    } else {
      items_->LineTitleStrip.StripHeight = 13;
      items_->LineTitleStrip.Rows = 1;
    }
  }
  InvalidateLayout();
}

std::string TStockCalculateKLineBase::GetHint(int x, int y) {
  std::string text = TStockCalculate::GetHint(x, y);
  if (!text.empty() || items_ == nullptr) return text;
  // The order is the precedence: where items overlap, the first kind with a text wins, and bar
  // annotations answer only when all four are silent.
  for (int kind : {114, 141, 149, 150}) {
    text = items_->ItemOfKind(kind).Hint(x, y);
    if (!text.empty()) return text;
  }
  return items_->BarAnnotations.Hint(x, y);
}

void TStockCalculateKLineBase::SetStockCode(std::string_view code) {
  TStockCalculateEx::SetStockCode(code);
  SetValueFormat(std::string(PriceFormatOfCodeText(code)));
  const TStock* stock = GetStockManager().FindStockByCode(code);
  // Zero stands for unknown and replaces the former stock's count; GetDataTitles then leaves out
  // the turnover, which also keeps it from dividing by zero.
  float_shares_ = stock != nullptr ? stock->FloatShares() : 0;
}

void TStockCalculateKLineBase::Calculate() {
  const TDayList* bars = DisplayedBars();
  if (bars == nullptr) return;
  TOutputList& out = Output1();
  // The outputs may be shorter than the bars, so the smaller length bounds both the reads and the
  // writes. The close column must hold at least this many values.
  const size_t count = std::min(bars->size(), out.size());
  const std::span<const int32_t> close(DisplayedColumns().close.data(), count);
  const TMALineSet& lines = IndicatorParams().MALines;
  ma_line_.resize(count);
  for (int i = 0; i < TMALineSet::kLines; ++i) {
    if (lines.Days[i] <= 0) continue;
    // The kernel overwrites all count values, so nothing of the previous line survives in the
    // reused buffer. Closes 10, 11, 13, 15 over 3 days give 0, 0, 11, 13: no value before the
    // third bar, then 34 / 3 truncated and 39 / 3. A day count that reaches the number of bars
    // gives zeros throughout.
    CandleMAKernel(close, lines.Days[i], ma_line_);
    for (size_t k = 0; k < count; ++k) out[k].PriceMA[i] = ma_line_[k];
  }
}

void TStockCalculateKLineBase::GetDataTitles(int bar, TDataTitles& titles) {
  titles.clear();
  const RDataRecord_STK_DAY* b = GetBar(bar, false);
  if (b == nullptr) return;
  const std::string_view format = PriceFormat();
  const RBaseSection& s = b->base;
  std::string text;
  text += PadRight(conv::Format("%.8d", {b->key_date}), 12);
  text += PadRight("开:" + Price(format, s.open), 12);
  text += PadRight("高:" + Price(format, s.high), 12);
  text += PadRight("低:" + Price(format, s.low), 12);
  text += PadRight("收:" + Price(format, s.close), 12);
  const double base = s.prev_close;
  // Widened before subtracting, so the difference cannot overflow 32 bits. A close of 10250 after
  // 10000 gives 250, shown as 0.25.
  const double change = static_cast<double>(s.close) - s.prev_close;
  const double span = static_cast<double>(s.high) - s.low;
  text += PadRight(conv::Format("涨:%s(%s)", {Price(format, change), FormatPercent(PercentOf(base, change))}), 20);
  text += PadRight(conv::Format("振:%s(%s)", {Price(format, span), FormatPercent(PercentOf(base, span))}), 20);
  text += PadRight("量:" + FormatVolumeOfCode(b->code, true, 0, static_cast<double>(s.volume)), 15);
  if (float_shares_ > 0) {
    const double shares = VolumeToShares(b->code, static_cast<double>(s.volume));
    text += PadRight("换手:" + FormatPercent(shares / float_shares_ * 100), 12);
  }
  if ((IsStarMarketCode(b->code) || IsChiNextCode(b->code)) && b->after_hours_volume > 0) {
    text += PadRight("盘后量:" + FormatVolumeOfCode(b->code, true, 0, static_cast<double>(b->after_hours_volume)),
                     15);
  }
  titles.push_back({std::move(text), IndicatorParams().DataColor});
}

void TStockCalculateKLineBase::GetLineTitles(int bar, TDataTitles& titles) {
  titles.clear();
  const TOutputList& out = Output1();
  if (bar < 0 || bar >= static_cast<int>(out.size())) return;
  const TMALineSet& lines = IndicatorParams().MALines;
  const std::string_view format = PriceFormat();
  for (int i = 0; i < TMALineSet::kLines; ++i) {
    const int n = lines.Days[i];
    if (n == 0) continue;
    // An average that has not enough bars yet (0) has no value to show: the
    // title names the line alone rather than a price of 0.
    const int32_t ma = out[bar].PriceMA[i];
    // An average of 12340 divided by 1000 gives "MA5 12.34 ", ten characters that the padding
    // extends to 14 so that neighbouring titles keep their spacing.
    const std::string value = ma != 0 ? conv::Format(format, {static_cast<double>(ma) / Divisor()}) : std::string();
    titles.push_back({PadRight(conv::Format("MA%d %s ", {n, value}), 14), lines.Colors[i]});
  }
}

// Returns the stored thousandths, not divided to a price. A 0 can mean a bar or line out of range
// as well as an average without enough bars.
double TStockCalculateKLineBase::GetLineValue(int bar, int line) {
  const TOutputList& out = Output1();
  if (bar < 0 || bar >= static_cast<int>(out.size()) || line < 0 || line >= TMALineSet::kLines) return 0;
  return out[bar].PriceMA[line];
}

// Candles go first so that the averages lie on top of them; the hint is placed by the title
// strip's rectangle.
void TStockCalculateKLineBase::DrawCurves() {
  DrawPriceBars();
  DrawMALines();
  if (items_ != nullptr) {
    items_->LineTitleStrip.DrawFrame(ImageCanvas());
    items_->CustomPeriodHint.Draw(ImageCanvas(), items_->LineTitleStrip.Rect());
  }
}

// Widens the value range by one bar and never narrows it, so the caller must reset the range
// before going through the visible bars.
void TStockCalculateKLineBase::UpdateRange(int bar) {
  const TDayList* bars = DisplayedBars();
  if (bars == nullptr || bar < 0 || bar >= static_cast<int>(bars->size())) return;
  const RBaseSection& s = (*bars)[bar]->base;
  if (s.high > MaxValue()) SetMaxValue(s.high);
  // A low of 0 is a missing price; taking it would stretch the scale down to zero and flatten the
  // candles.
  if (s.low != 0 && s.low < MinValue()) SetMinValue(s.low);
  const TOutputList& out = Output1();
  if (bar >= static_cast<int>(out.size())) return;
  const TMALineSet& lines = IndicatorParams().MALines;
  for (int i = 0; i < TMALineSet::kLines; ++i) {
    if (lines.Days[i] <= 0) continue;
    // Averages share the thousandths scale of high and low, so they compare directly. The leading
    // zeros of a line are kept out of the minimum below for the same reason as a missing low.
    const double v = out[bar].PriceMA[i];
    if (v > MaxValue()) SetMaxValue(v);
    if (v != 0 && v < MinValue()) SetMinValue(v);
  }
}

void TStockCalculateKLineBase::DrawCursorValues(int x) {
  TStockCalculateEx::DrawCursorValues(x);
  if (items_ != nullptr) items_->LineTitleStrip.DrawTitles(x);
}

void TStockCalculateKLineBase::DrawMALines() {
  const TMALineSet& lines = IndicatorParams().MALines;
  for (int i = 0; i < TMALineSet::kLines; ++i) {
    const int n = lines.Days[i];
    if (n < 1 || n > kMaxMADays) continue;
    DrawLineSeries(i, lines.Colors[i], true, lines.LineWidths[i]);
  }
}

// Rewrites the first title in place, so it has to be called after the titles are filled; an empty
// list stays empty.
void TStockCalculateKLineBase::AppendCalcState(int bar, TDataTitles& titles) const {
  if (titles.empty()) return;
  // The cast is needed because GetBar is not const; the bar is only read here.
  const RDataRecord_STK_DAY* b = const_cast<TStockCalculateKLineBase*>(this)->GetBar(bar, false);
  const RCalcStateText& state = CalcStateText();
  if (b == nullptr || state.Text.empty() || b->key_date != state.Date) return;
  titles.front().Text = conv::Format("%s  %s", {titles.front().Text, state.Text});
}

// Works on the record the list points to, so other holders of that record see the cleared sections
// too. Prices, volume and date stay as they are.
void TStockCalculateKLineBase::ClearLastBarSignals(TDayList& bars) {
  if (bars.empty()) return;
  RDataRecord_STK_DAY& last = *bars.back();
  const RBaseSection& s = last.base;
  // One zero among the five prices is enough to clear: a bar with a previous close of 10000 but an
  // open of 0 loses its signals.
  if (s.prev_close != 0 && s.open != 0 && s.close != 0 && s.high != 0 && s.low != 0) return;
  std::memset(last.zx, 0, sizeof last.zx);
  std::memset(last.dx, 0, sizeof last.dx);
  std::memset(last.fy_status, 0, sizeof last.fy_status);
  std::memset(last.fy_level, 0, sizeof last.fy_level);
  std::memset(last.level, 0, sizeof last.level);
  std::memset(last.gdd_day, 0, sizeof last.gdd_day);
  std::memset(last.gdd_week, 0, sizeof last.gdd_week);
  std::memset(last.gdd_month, 0, sizeof last.gdd_month);
  last.bzt_day = {};
  last.bzt_week = {};
  last.bzt_month = {};
  last.dywq_value = 0;
}

TStockKLine::TStockKLine(TPaneHost& chart) : TStockCalculateKLineBase(chart) {
  // Switched on here and not in the base constructor, so other panes derived from the base do not
  // get these items by default.
  if (TPaneDrawItems* items = Items()) {
    items->Dywq114.Enabled = true;
    items->Dywq150.Enabled = true;
    items->Dywq141.Enabled = true;
    items->Dywq149.Enabled = true;
  }
}

std::string TStockKLine::GetTitle() { return FullTitle(""); }

}  // namespace qa
