/*
 * Turns the displayed bars into alternating buy and sell arrows over the candles. Calculate fills
 * the first output list with the indicators, copies what the mark rule needs into a plain array
 * and keeps one mark byte per bar in marks_. DrawCurves and DrawFlash both read marks_ through
 * DrawMarks and differ in canvas and colour, so Calculate must have run on the current bars before
 * either can show an arrow. The concrete panes differ in the rule flag, the title and, for KDJ, a
 * filter on which bars are drawn.
 */
#include "signals/MacdKdjSignalPanes.h"

#include <algorithm>

#include "chart/DrawItemZB.h"
#include "chart/PaneHost.h"
#include "chart/SignalSubsystem.h"
#include "chart/StockFunction.h"
#include "platform/gfx/Canvas.h"

namespace qa {
namespace {

constexpr TColor kArrowFlashWhite = 16777215;
constexpr int kArrowGap = 10;

}  // namespace

// One pass, with `last` holding the latest mark placed; it starts at 0, so the first mark may be
// of either kind. K, D and J must be strictly ordered, while a close equal to the average
// satisfies both sides. With the other conditions met, MACD bars 0.2, 0.3, 0.1, -0.4 give the
// marks 0, 1, 0, 2.
std::vector<uint8_t> AlternatingMarks(std::span<const TMarkInputs> bars, bool macd_rule) {
  std::vector<uint8_t> marks(bars.size(), 0);
  uint8_t last = 0;
  for (size_t i = 1; i < bars.size(); ++i) {
    const TMarkInputs& b = bars[i];
    // A bar of exactly 0 can buy under macd_rule but can never sell, so the two branches never
    // compete for the same bar.
    const bool up = macd_rule ? b.bar >= 0 : b.bar > 0;
    if (up && last != kSignalMarkBuy && b.k > b.d && b.d > b.j && b.close >= b.average) {
      marks[i] = last = kSignalMarkBuy;
    } else if (b.bar < 0 && last != kSignalMarkSell && b.k < b.d && b.d < b.j && b.average >= b.close) {
      marks[i] = last = kSignalMarkSell;
    }
  }
  return marks;
}

TStockCalculateSignalArrows::TStockCalculateSignalArrows(TPaneHost& chart, bool macd_rule)
    : TStockCalculateKLineBase(chart), macd_rule_(macd_rule) {}

void TStockCalculateSignalArrows::Calculate() {
  TStockCalculateKLineBase::Calculate();
  const TDayList* bars = DisplayedBars();
  // Cleared ahead of the early return, so an emptied list leaves no old marks for DrawMarks.
  marks_.clear();
  average_.clear();
  if (bars == nullptr || bars->empty()) return;
  const RDataRecord_ZBCS& p = IndicatorParams();
  // Five indicators over one list: its columns, taken once per data change.
  const TBarColumns& columns = DisplayedColumns();
  // The flag also picks the day count of the average, so the two panes can mark differently even
  // where no MACD bar is 0.
  CalculateCloseMA(columns, macd_rule_ ? p.MacdSignalDays : p.KdjSignalDays, average_);
  TOutputList& out = Output1();
  CalculateKDJ(columns, p.KdjDays, p.KdjKDays, p.KdjDDays, out, 0);
  CalculateMACD(columns, p.MacdFastDays, p.MacdSlowDays, p.MacdAverageDays, out);
  // The shorter length keeps both lists indexable; marks_ gets this size, and DrawMarks stops
  // there.
  const size_t n = std::min(columns.size(), out.size());
  std::vector<TMarkInputs> in(n);
  for (size_t i = 0; i < n; ++i) {
    const RDataRecord_ZBZ& r = out[i];
    in[i] = {r.MacdBar, r.KdjK, r.KdjD, r.KdjJ, static_cast<double>(columns.close[i]),
             i < average_.size() ? static_cast<double>(average_[i]) : 0.0};
  }
  marks_ = AlternatingMarks(in, macd_rule_);
  // RSI and RSV take no part in the marks, which are already fixed here.
  CalculateRSIs(columns, p.RsiLines.Days, out, false);
  CalculateRSV(columns, p.WmsDays, out);
}

int TStockCalculateSignalArrows::ArrowWidth(int column) const {
  int w = MarkSizeOverride();
  // Or-ing with 1 turns an even width odd: 8 becomes 9, 7 stays 7. A fixed width is used as it is,
  // apart from the minimum.
  if (w <= 0) w = (BarBodyRight(column) - BarBodyLeft(column)) | 1;
  return std::max(w, 3);
}

bool TStockCalculateSignalArrows::Drawable(const RDataRecord_STK_DAY&) const { return true; }

void TStockCalculateSignalArrows::DrawCurves() {
  TStockCalculateKLineBase::DrawCurves();
  DrawMarks(ImageCanvas(), false);
}

void TStockCalculateSignalArrows::DrawFlash(bool phase) {
  DrawOnParentCanvas([&](Canvas& c) { DrawMarks(c, phase); });
}

void TStockCalculateSignalArrows::DrawMarks(Canvas& c, bool phase) {
  const TDayList* bars = DisplayedBars();
  if (bars == nullptr || !Chart().HasParent()) return;
  const int32_t first = std::max(FirstIndex(), 1);  // the list's first bar is never marked
  const int32_t end = std::min({EndIndex(), DisplayedCount(), static_cast<int32_t>(marks_.size())});
  const RDataRecord_ZBCS& p = IndicatorParams();
  // The early return comes before Save and skipped bars use continue, so Save and Restore stay
  // paired.
  c.Save();
  // The arrows stay inside the plot.
  c.IntersectClipRect({PlotLeft(), PlotTop(), PlotRight() + 1, PlotBottom() + 1});
  for (int32_t i = first; i < end; ++i) {
    const uint8_t mark = marks_[static_cast<size_t>(i)];
    if (mark == 0) continue;
    const RDataRecord_STK_DAY& b = *(*bars)[static_cast<size_t>(i)];
    if (!Drawable(b)) continue;
    const int column = i - FirstIndex();
    const int w = ArrowWidth(column);
    // The length follows the width: 7 px wide gives 5 * 7 + 5 = 40.
    const int length = 5 * w + 5;
    const int x = BarCenterX(column);
    const RBaseSection& k = b.base;
    const TColor color = phase ? kArrowFlashWhite : (mark == kSignalMarkBuy ? p.BuyColor : p.SaleColor);
    c.SetPen(Pen{color, 1});
    c.SetBrushColor(color);
    if (mark == kSignalMarkBuy) {
      const int y_low = ValueToY(k.low != 0 ? k.low : std::max(k.open, k.close));
      DrawArrowUp(c, y_low + kArrowGap, x, -1, length, w);
    } else {
      const int y_high = ValueToY(k.high != 0 ? k.high : std::max(k.open, k.close));
      DrawArrowDown(c, y_high - kArrowGap, x, -1, length, w);
    }
  }
  c.Restore();
}

std::string TStockCalculateMacdSignal::GetTitle() { return FullTitle(" 澜岳信号图１ "); }
std::string TStockCalculateKdjSignal::GetTitle() { return FullTitle(" 澜岳信号图２ "); }

// This filters drawing alone: marks_ still holds the hidden mark, so a hidden buy keeps blocking
// further buys until a sell is marked.
bool TStockCalculateKdjSignal::Drawable(const RDataRecord_STK_DAY& bar) const { return bar.zx[4] != 0; }

void InstallMacdKdjSignalPanes() {
  TSignalSubsystem s;
  s.PaneClasses = {
      {"TStockCalculateMacdSignal",
       [](TPaneHost& chart, int) -> std::unique_ptr<TStockCalculate> {
         return std::make_unique<TStockCalculateMacdSignal>(chart);
       }},
      {"TStockCalculateKdjSignal",
       [](TPaneHost& chart, int) -> std::unique_ptr<TStockCalculate> {
         return std::make_unique<TStockCalculateKdjSignal>(chart);
       }},
  };
  InstallSignalSubsystem(std::move(s));
}

}  // namespace qa
