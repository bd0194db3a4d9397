/*
 * Implements the oscillator panes of the chart: MACD, KDJ, RSI, WMS, BOLL, OBV and energy.
 * Calculate runs first and hands the displayed columns to a kernel that writes into the pane's
 * flat lines; the energy pane fills a record list instead. UpdateRange then widens the value scale
 * bar by bar, except in the percent panes, whose scale is fixed. DrawCurves and GetDataTitles read
 * the stored results back by line number, so the order in which lines are passed to a kernel must
 * match the order in which they are coloured and labelled.
 */
#include "chart/OscillatorPanes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "chart/CreateStockCalculate.h"
#include "chart/DrawItemZB.h"
#include "chart/StockFunction.h"
#include "platform/Conventions.h"
#include "platform/gfx/Canvas.h"

namespace qa {

namespace {

// Gives null for a missing list or an index outside it, so title and range code can test one
// pointer instead of checking both.
const RDataRecord_STK_DAY* BarOf(const TDayList* bars, int index) {
  if (bars == nullptr || index < 0 || index >= static_cast<int>(bars->size())) return nullptr;
  return (*bars)[static_cast<size_t>(index)].get();
}

const RDataRecord_ZBZ* RecordOf(const TOutputList& list, int index) {
  if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
  return &list[static_cast<size_t>(index)];
}

// The key date of a bar as text padded to 10, the first title of several
// panes.
TDataTitle DateTitle(const RDataRecord_STK_DAY& d, TColor color) {
  return {PadRight(std::to_string(d.key_date), 10), color};
}

// Line values of a flat-line pane at one bar; false outside its bars.
template <size_t N>
bool FlatValues(const TStockCalculateEx& pane, int bar, std::array<double, N>& v) {
  // On false, v keeps what the caller put there. N may be smaller than the pane's line count: KDJ
  // stores four lines but reads three here.
  if (bar < 0 || bar >= pane.DisplayedCount()) return false;
  for (size_t i = 0; i < N; ++i) v[i] = pane.FlatValue(bar, static_cast<int>(i));
  return true;
}

// Visible bars as displayed-list indices [first, end).
void Visible(const TStockCalculate& pane, int32_t& first, int32_t& end) {
  // Clamps the window to bars that exist. With FirstIndex -3, EndIndex 50 and 40 bars displayed it
  // gives [0, 40). The result can be empty (first >= end), which a plain loop handles by itself
  // but code that touches `first` before looping must test.
  first = std::max(pane.FirstIndex(), 0);
  end = std::min(pane.EndIndex(), pane.DisplayedCount());
}

}  // namespace

// ---- MACD ---------------------------------------------------------------------------

TStockCalculateMacd::TStockCalculateMacd(TPaneHost& chart) : TStockCalculateEx(chart) {
  SetValueFormat("%.2f");
  // The closes come in thousandths and the lines stay in that unit; the divisor is for display
  // only.
  SetDivisor(1000);
  UseFlatLines(3);
  // Its values follow the proportional adjustment, which is the data level's
  // only method (AdjustMethod 1).
}

void TStockCalculateMacd::Calculate() {
  const TDayList* bars = DisplayedBars();
  // Without a list the lines keep their previous content.
  if (bars == nullptr) return;
  const RDataRecord_ZBCS& p = IndicatorParams();
  MacdKernel(DisplayedColumns().close, p.MacdFastDays, p.MacdSlowDays, p.MacdAverageDays,
             {FlatLine(0), FlatLine(1), FlatLine(2)});
}

std::string TStockCalculateMacd::GetTitle() { return NameTitle("ＭＡＣＤ曲线"); }

void TStockCalculateMacd::GetDataTitles(int bar, TDataTitles& titles) {
  titles.clear();
  const RDataRecord_STK_DAY* d = BarOf(DisplayedBars(), bar);
  std::array<double, 3> v{};  // DIF, DEA, BAR
  if (d == nullptr || !FlatValues(*this, bar, v)) return;
  // Converts from thousandths itself, as the pane's divisor isn't applied to this text: a stored
  // 1234 shows as 1.234.
  auto value = [](std::string_view name, double v) {
    return PadRight(std::string(name) + conv::Format("%.3f", {v / 1000}), 16);
  };
  titles.push_back(DateTitle(*d, IndicatorParams().DataColor));
  titles.push_back({value("DIF  ", v[0]), kMacdDifColor});
  titles.push_back({value("MACD  ", v[1]), kMacdDeaColor});
  // Zero counts as down, the same test DrawCurves uses, so the title and the bar agree in colour.
  titles.push_back({value("BAR  ", v[2]), v[2] > 0 ? kMacdUpBarColor : kMacdDownBarColor});
}

double TStockCalculateMacd::GetLineValue(int bar, int line) {
  return bar < DisplayedCount() ? FlatValue(bar, line) : 0;
}

void TStockCalculateMacd::DrawCurves() {
  Canvas& c = ImageCanvas();
  // The histogram grows up or down from this level, so it is worked out once for the axis and all
  // bars.
  const int y0 = ValueToY(0);
  c.SetPen({kMacdZeroLineColor, 1, PenStyle::kSolid, PenMode::kCopy});
  c.MoveTo(PlotLeft(), y0);
  c.LineTo(PlotRight(), y0);

  int32_t first = 0, end = 0;
  Visible(*this, first, end);
  for (int32_t b = first; b < end; ++b) {
    const double v = FlatValue(b, 2);
    // BarCenterX wants a screen column, not a list index: with FirstIndex 100, bar 103 is column
    // 3.
    const int x = BarCenterX(b - FirstIndex());
    c.SetPenColor(v > 0 ? kMacdUpBarColor : kMacdDownBarColor);
    c.MoveTo(x, y0);
    c.LineTo(x, ValueToY(v));
  }
  // Drawn after the histogram so that both curves stay visible on top of it.
  DrawLineSeries(0, kMacdDifColor, false, 1);
  DrawLineSeries(1, kMacdDeaColor, false, 1);
}

void TStockCalculateMacd::UpdateRange(int bar) {
  std::array<double, 3> v{};
  if (!FlatValues(*this, bar, v)) return;
  // Includes the histogram value, as all three lines share one scale.
  WidenRange(std::min({v[0], v[1], v[2]}), std::max({v[0], v[1], v[2]}));
}

// ---- KDJ ---------------------------------------------------------------------------

TStockCalculateKDJ::TStockCalculateKDJ(TPaneHost& chart, int variant)
    : TStockCalculateEx(chart), variant_(variant) {
  // RSV is kept only as the kernel's fourth output; it is not drawn, titled or ranged.
  UseFlatLines(4);  // K, D, J, RSV
}

void TStockCalculateKDJ::Calculate() {
  const TDayList* bars = DisplayedBars();
  if (bars == nullptr) return;
  const RDataRecord_ZBCS& p = IndicatorParams();
  // The variant picks the smoothing inside the kernel; everything else is common to both KDJ
  // panes.
  KdjKernel(DisplayedColumns(), p.KdjDays, p.KdjKDays, p.KdjDDays, variant_,
            {FlatLine(0), FlatLine(1), FlatLine(2), FlatLine(3)});
}

void TStockCalculateKDJ::GetDataTitles(int bar, TDataTitles& titles) {
  titles.clear();
  const RDataRecord_STK_DAY* d = BarOf(DisplayedBars(), bar);
  std::array<double, 3> v{};  // K, D, J
  if (d == nullptr || !FlatValues(*this, bar, v)) return;
  const RDataRecord_ZBCS& p = IndicatorParams();
  auto value = [](std::string_view name, double v) {
    return PadRight(std::string(name) + conv::Format("%.2f", {v}), 10);
  };
  titles.push_back(DateTitle(*d, p.DataColor));
  titles.push_back({value("K ", v[0]), p.KdjKColor});
  titles.push_back({value("D ", v[1]), p.KdjDColor});
  titles.push_back({value("J ", v[2]), p.KdjJColor});
}

double TStockCalculateKDJ::GetLineValue(int bar, int line) {
  return bar < DisplayedCount() && line < 3 ? FlatValue(bar, line) : 0;
}

void TStockCalculateKDJ::DrawCurves() {
  const RDataRecord_ZBCS& p = IndicatorParams();
  DrawLineSeries(0, p.KdjKColor, false, 1);
  DrawLineSeries(1, p.KdjDColor, false, 1);
  DrawLineSeries(2, p.KdjJColor, false, 1);
}

void TStockCalculateKDJ::UpdateRange(int bar) {
  std::array<double, 3> v{};
  if (!FlatValues(*this, bar, v)) return;
  // The range is scanned rather than fixed at 0..100 because J, usually 3K - 2D, can leave it: K
  // 90 and D 80 give J 110.
  WidenRange(std::min({v[0], v[1], v[2]}), std::max({v[0], v[1], v[2]}));
}

std::string TStockCalculateKDJ1::GetTitle() { return NameTitle("ＫＤＪ指标（１）"); }
std::string TStockCalculateKDJ2::GetTitle() { return NameTitle("ＫＤＪ指标（２）"); }

// ---- fixed 0..100 panes -------------------------------------------------------------

void TStockCalculatePercentPane::Layout() {
  TStockCalculateEx::Layout();
  // Five equal bands over a 0..100 scale make 20 points each; a plot 300 high gets a spacing of
  // 60. The max keeps a collapsed pane from giving a negative spacing.
  SetGridSpacing(std::max(PlotHeight(), 0) / 5.0);
}

void TStockCalculatePercentPane::ComputeRange() {
  // Replaces the scan over bars, so the scale doesn't move while scrolling and needs no
  // UpdateRange.
  SetMinValue(0);
  SetMaxValue(100);
}

// ---- RSI ---------------------------------------------------------------------------

TStockCalculateRSI::TStockCalculateRSI(TPaneHost& chart, bool smoothed)
    : TStockCalculatePercentPane(chart), smoothed_(smoothed) {
  UseFlatLines(kRsiLineCount);
}

void TStockCalculateRSI::Calculate() {
  const TDayList* bars = DisplayedBars();
  if (bars == nullptr) return;
  std::array<std::span<double>, kRsiLineCount> lines;
  for (int i = 0; i < kRsiLineCount; ++i) lines[static_cast<size_t>(i)] = FlatLine(i);
  // The fixed-extent span compiles only while the Days array has exactly kRsiLineCount elements,
  // so the two sizes must change together.
  RsiLinesKernel(DisplayedColumns(), std::span<const int32_t, kRsiLineCount>(IndicatorParams().RsiLines.Days),
                 smoothed_, lines);
}

void TStockCalculateRSI::GetDataTitles(int bar, TDataTitles& titles) {
  titles.clear();
  if (bar < 0 || bar >= DisplayedCount()) return;
  const TLineSet<7>& lines = IndicatorParams().RsiLines;
  for (int i = 0; i < kRsiLineCount; ++i) {
    if (lines.Days[i] == 0) continue;
    titles.push_back(
        {PadRight(conv::Format("RSI%d %.3f", {lines.Days[i], FlatValue(bar, i)}), 12), lines.Colors[i]});
  }
}

double TStockCalculateRSI::GetLineValue(int bar, int line) {
  return bar < DisplayedCount() ? FlatValue(bar, line) : 0;
}

void TStockCalculateRSI::DrawCurves() {
  const TLineSet<7>& lines = IndicatorParams().RsiLines;
  for (int i = 0; i < kRsiLineCount; ++i) {
    if (lines.Days[i] > 0) DrawLineSeries(i, lines.Colors[i], false, 1);
  }
}

std::string TStockCalculateRSI1::GetTitle() { return NameTitle("ＲＳＩ指标（１）"); }
std::string TStockCalculateRSI2::GetTitle() { return NameTitle("ＲＳＩ指标（２）"); }

// ---- WMS% --------------------------------------------------------------------------

void TStockCalculateWMS::Calculate() {
  const TDayList* bars = DisplayedBars();
  if (bars == nullptr) return;
  // The line comes from the RSV kernel, not from CalculateWR of the array indicators.
  RsvKernel(DisplayedColumns(), IndicatorParams().WmsDays, FlatLine(0));
}

std::string TStockCalculateWMS::GetTitle() { return NameTitle("威廉指标ＷＭＳ％"); }

void TStockCalculateWMS::GetDataTitles(int bar, TDataTitles& titles) {
  titles.clear();
  if (bar < 0 || bar >= DisplayedCount()) return;
  titles.push_back({PadRight(conv::Format("%.2f", {FlatValue(bar, 0)}), 16), IndicatorParams().DataColor});
}

double TStockCalculateWMS::GetLineValue(int bar, int line) {
  return bar < DisplayedCount() ? FlatValue(bar, line) : 0;
}

void TStockCalculateWMS::DrawCurves() { DrawLineSeries(0, kWmsLineColor, false, 1); }

// ---- BOLL --------------------------------------------------------------------------

TStockCalculateBoll::TStockCalculateBoll(TPaneHost& chart) : TStockCalculateEx(chart) {
  SetValueFormat("%.2f");
  SetDivisor(1000);
  // The draw items may be absent, hence the test before switching the marks on.
  if (TPaneDrawItems* items = DrawItemsOf(*this)) items->ExRightsMarks.SetVisible(true);
  UseFlatLines(3);  // MB, UP, DOWN
}

void TStockCalculateBoll::Calculate() {
  const TDayList* bars = DisplayedBars();
  if (bars == nullptr) return;
  const RDataRecord_ZBCS& p = IndicatorParams();
  BollKernel(DisplayedColumns().close, p.BollDays, p.BollUpMultiple, p.BollDownMultiple,
             {FlatLine(0), FlatLine(1), FlatLine(2)});
}

std::string TStockCalculateBoll::GetTitle() { return FullTitle(" ＢＯＬＬ（布林）线 "); }

void TStockCalculateBoll::GetDataTitles(int bar, TDataTitles& titles) {
  titles.clear();
  std::array<double, 3> v{};  // MB, UP, DOWN
  if (!FlatValues(*this, bar, v)) return;
  const RDataRecord_ZBCS& p = IndicatorParams();
  const std::string_view format = PriceFormat();
  auto value = [format](std::string_view name, double v, size_t width) {
    return PadRight(std::string(name) + conv::Format(format, {v / 1000}), width);
  };
  titles.push_back({value("MB ", v[0], 14), p.BollMBColor});
  titles.push_back({value("UP ", v[1], 14), p.BollUpColor});
  titles.push_back({value("DOWN ", v[2], 16), p.BollDownColor});
}

double TStockCalculateBoll::GetLineValue(int bar, int line) {
  return bar < DisplayedCount() ? FlatValue(bar, line) : 0;
}

void TStockCalculateBoll::DrawCurves() {
  int32_t first = 0, end = 0;
  Visible(*this, first, end);
  // Needed because the first candle is drawn ahead of the loop and would otherwise be read from an
  // empty window.
  if (first >= end) return;
  const RDataRecord_ZBCS& p = IndicatorParams();
  Canvas& c = ImageCanvas();
  const int candle_width = p.LineBold ? 3 : 1;
  c.SetPenWidth(candle_width);
  // The first visible bar has no visible predecessor to join, so it gets a candle but no line
  // segment.
  DrawCandle(first, first - FirstIndex(), false, 0);
  const TColor colors[3] = {p.BollMBColor, p.BollUpColor, p.BollDownColor};
  for (int32_t b = first + 1; b < end; ++b) {
    const int column = b - FirstIndex();
    // Set again for every bar, since the segments below leave the pen at width 1 and bold candles
    // would turn thin from the second one on.
    c.SetPenWidth(candle_width);
    DrawCandle(b, column, false, 0);
    const int x1 = BarCenterX(column - 1);
    const int x2 = BarCenterX(column);
    c.SetPenWidth(1);
    c.SetPenStyle(PenStyle::kSolid);
    for (int line = 0; line < 3; ++line) {
      c.SetPenColor(colors[line]);
      // Each segment joins the previous bar's value to this one's, right after this bar's candle,
      // so it lies over that candle.
      c.MoveTo(x1, ValueToY(GetLineValue(b - 1, line)));
      c.LineTo(x2, ValueToY(GetLineValue(b, line)));
    }
  }
  c.SetPenWidth(1);
}

void TStockCalculateBoll::UpdateRange(int bar) {
  const RDataRecord_STK_DAY* d = BarOf(DisplayedBars(), bar);
  std::array<double, 3> v{};
  if (d == nullptr || !FlatValues(*this, bar, v)) return;
  // Covers both the bands and the candle: a high that breaks through the upper band still fits.
  WidenRange(v[2], std::max(static_cast<double>(d->base.high), v[1]));
  // A low of 0 means there is no price to show; letting it in would stretch the scale down to zero
  // and flatten everything else.
  if (d->base.low != 0) WidenRange(d->base.low, d->base.low);
}

// ---- OBV ---------------------------------------------------------------------------

void TStockCalculateOBV::Calculate() {
  const TDayList* bars = DisplayedBars();
  if (bars == nullptr) return;
  ObvKernel(DisplayedColumns(), {FlatLine(0), FlatLine(1)});
}

std::string TStockCalculateOBV::GetTitle() { return NameTitle("ＯＢＶ"); }

void TStockCalculateOBV::GetDataTitles(int bar, TDataTitles& titles) {
  titles.clear();
  const RDataRecord_STK_DAY* d = BarOf(DisplayedBars(), bar);
  if (d == nullptr) return;
  const TColor color = IndicatorParams().DataColor;
  titles.push_back(DateTitle(*d, color));
  titles.push_back({PadRight("值: " + conv::Format("%.0f", {FlatValue(bar, 0)}), 16), color});
}

double TStockCalculateOBV::GetLineValue(int bar, int line) {
  return bar < DisplayedCount() && line == 0 ? FlatValue(bar, 0) : 0;
}

void TStockCalculateOBV::DrawCurves() { DrawLineSeries(0, kObvLineColor, false, 1); }

void TStockCalculateOBV::UpdateRange(int bar) {
  if (bar < 0 || bar >= DisplayedCount()) return;
  const double obv = FlatValue(bar, 0);
  // Passing one value as both ends widens the range just enough to hold that point.
  WidenRange(obv, obv);
}

void TStockCalculateMyOBV::Calculate() {
  const TDayList* bars = DisplayedBars();
  if (bars == nullptr) return;
  // Writes the same two lines as the volume version, from a different kernel.
  PriceObvKernel(DisplayedColumns(), {FlatLine(0), FlatLine(1)});
}

std::string TStockCalculateMyOBV::GetTitle() { return NameTitle("价格ＯＢＶ"); }

// ---- Energy ------------------------------------------------------------------------

TStockCalculateEnergy::TStockCalculateEnergy(TPaneHost& chart) : TStockCalculateEx(chart) { SetDivisor(1000); }

void TStockCalculateEnergy::Calculate() {
  const TDayList* bars = DisplayedBars();
  if (bars == nullptr) return;
  // Results go to the record list, so readers check their index against that list's size through
  // RecordOf rather than against the displayed count.
  CalculateEnergy(*bars, Output1());
}

std::string TStockCalculateEnergy::GetTitle() { return NameTitle("能量值"); }

void TStockCalculateEnergy::GetDataTitles(int bar, TDataTitles& titles) {
  titles.clear();
  const RDataRecord_ZBZ* r = RecordOf(Output1(), bar);
  if (r == nullptr) return;
  titles.push_back({PadRight("能量值: " + conv::Format("%.0f", {r->Energy}), 16), IndicatorParams().DataColor});
}

double TStockCalculateEnergy::GetLineValue(int bar, int line) {
  const RDataRecord_ZBZ* r = RecordOf(Output1(), bar);
  return r != nullptr && line == 0 ? r->Energy : 0;
}

void TStockCalculateEnergy::UpdateRange(int bar) {
  const RDataRecord_ZBZ* r = RecordOf(Output1(), bar);
  if (r != nullptr) WidenRange(r->Energy, r->Energy);
}

void TStockCalculateEnergy::ComputeRange() {
  TStockCalculateEx::ComputeRange();
  // Symmetric once over the whole scan: made symmetric bar by bar, a later
  // smaller value could turn the range upside down.
  const double m = std::max(std::fabs(MaxValue()), std::fabs(MinValue()));
  // Puts zero at mid-height, which DrawCurves relies on. A scanned range of -200..500 becomes
  // -500..500.
  SetMaxValue(m);
  SetMinValue(-m);
}

void TStockCalculateEnergy::DrawCurves() {
  const TDayList* bars = DisplayedBars();
  int32_t first = 0, end = 0;
  Visible(*this, first, end);
  const RDataRecord_ZBCS& p = IndicatorParams();
  const TOutputList& out = Output1();
  Canvas& c = ImageCanvas();
  c.SetPenWidth(1);
  c.SetPenStyle(PenStyle::kSolid);
  // The zero level, valid only because ComputeRange made the scale symmetric. A plot top of 20 and
  // a height of 300 give 170.
  const int middle = PlotTop() + static_cast<int>(conv::Round(PlotHeight() / 2.0));
  // Also bounded by the result list, which may hold fewer records than there are displayed bars.
  for (int32_t b = first; b < end && b < static_cast<int32_t>(out.size()); ++b) {
    const RDataRecord_STK_DAY& d = *(*bars)[static_cast<size_t>(b)];
    // Screen y grows downward, so positive energy is subtracted. With middle 170 and scale 0.5,
    // energy 50 gives 145 and -50 gives 195.
    const int top = middle - static_cast<int>(conv::Round(out[static_cast<size_t>(b)].Energy * Scale()));
    // Energy that rounds to no pixels draws nothing, not even an outline.
    if (top == middle) continue;
    // The colour follows the bar's close against its open, not the sign of the energy; an
    // unchanged bar takes the up colour.
    const TColor color = d.base.close < d.base.open ? p.DownKline : p.UpKline;
    const int column = b - FirstIndex();
    c.SetPenColor(color);
    c.SetBrushColor(color);
    // min and max keep the upper edge first for bars on either side of the middle.
    c.Rectangle(BarBodyLeft(column), std::min(top, middle), BarBodyRight(column), std::max(top, middle));
  }
}

// ---- registration ----------------------------------------------------------------

namespace {
template <typename Pane>
void Register(std::string_view name) {
  // The factory ignores its int argument and passes the chart alone, so a registered class must be
  // constructible from just that.
  RegisterPaneClass(name, [](TPaneHost& chart, int) { return std::make_unique<Pane>(chart); });
}
}  // namespace

// KDJ and RSI are registered through their numbered classes, which settle the variant or smoothing
// the shared base asks for. The strings are the lookup keys, independent of the C++ type names, so
// renaming a class must leave its string alone.
void RegisterOscillatorPanes() {
  Register<TStockCalculateMacd>("TStockCalculateMacd");
  Register<TStockCalculateKDJ1>("TStockCalculateKDJ1");
  Register<TStockCalculateKDJ2>("TStockCalculateKDJ2");
  Register<TStockCalculateRSI1>("TStockCalculateRSI1");
  Register<TStockCalculateRSI2>("TStockCalculateRSI2");
  Register<TStockCalculateWMS>("TStockCalculateWMS");
  Register<TStockCalculateBoll>("TStockCalculateBoll");
  Register<TStockCalculateOBV>("TStockCalculateOBV");
  Register<TStockCalculateMyOBV>("TStockCalculateMyOBV");
  Register<TStockCalculateEnergy>("TStockCalculateEnergy");
}

}  // namespace qa
