/*
 * Implements four chart panes: candles with a lightened band between two lines, columns with two
 * lines over them, seven close-difference lines, and daily counts looked up by date. In each pane
 * Calculate fills a per-bar store from the displayed list; UpdateRange, DrawCurves and
 * GetDataTitles then read that store, so Calculate has to run again after the list changes. Bars
 * are list indices throughout, and subtracting FirstIndex turns one into a screen column. The band
 * is written straight into the bitmap in device coordinates, while lines and columns go through
 * the canvas in its own coordinates.
 */
#include "signals/LinePanes.h"

#include <algorithm>
#include <cmath>

#include "chart/DxSignalMath.h"
#include "chart/DrawItemZB.h"
#include "chart/SignalSubsystem.h"
#include "platform/Conventions.h"
#include "quote/RequestCommandSet.h"
#include "quote/RequestCommands.h"
#include "platform/gfx/Canvas.h"

namespace qa {
namespace {

constexpr int32_t kRainbowDays[6] = {5, 8, 13, 21, 34, 55};
// The titles and the drawing of the long/short pane share these four colours, which keeps a title
// in step with its curve.
constexpr TColor kMainForceColor = 6579400;
constexpr TColor kHotMoneyColor = 13132900;
constexpr TColor kTotalColor = 16777215;
constexpr TColor kAverageColor = 65535;
constexpr TColor kBgxZeroLineColor = 9079551;

// Visible bars as displayed-list indices [first, end).
void VisibleBars(const TStockCalculate& pane, int32_t& first, int32_t& end) {
  // Clamping a negative FirstIndex keeps the result usable as a list index. Callers still subtract
  // the unclamped FirstIndex to get the column, so with FirstIndex -3 bar 0 lands in column 3.
  first = std::max(pane.FirstIndex(), 0);
  end = std::min(pane.EndIndex(), pane.DisplayedCount());
}

// Null when there is no list or the index is outside it. The pointer is borrowed from the list and
// must not be kept beyond it.
const RDataRecord_STK_DAY* LineBarAt(const TStockCalculate& pane, int bar) {
  const TDayList* bars = pane.DisplayedBars();
  if (bars == nullptr || bar < 0 || bar >= static_cast<int>(bars->size())) return nullptr;
  return (*bars)[static_cast<size_t>(bar)].get();
}

// Checks against the output's own size, which need not match the displayed list before Calculate
// has run. The result points into Output1, so do not hold it across a recalculation.
const RDataRecord_ZBZ* LineRecordAt(const TStockCalculateEx& pane, int bar) {
  const TOutputList& l = pane.Output1();
  if (bar < 0 || bar >= static_cast<int>(l.size())) return nullptr;
  return &l[static_cast<size_t>(bar)];
}

// Row of the straight line from (x0, y0) to (x1, y1) at column x. The arithmetic is in double so
// that the slope survives: from row 10 at x 100 to row 20 at x 108, column 104 gives 15. Equal x
// values return y0 instead of dividing by zero.
int BandY(int y0, int y1, int x, int x0, int x1) {
  if (x1 == x0) return y0;
  return static_cast<int>(conv::Round(y0 + static_cast<double>(y1 - y0) * (x - x0) / (x1 - x0)));
}

// The plot in device coordinates of the pane's canvas, within its clip.
TRect DevicePlotRect(const TStockCalculate& pane, Canvas& c) {
  const TPoint o = c.Origin();
  // The plot's right and bottom are its last pixels, while a TRect ends one past them, hence the +
  // 1. Cutting to the device clip matters because direct pixel writes bypass the canvas's own
  // clipping.
  const TRect plot{pane.PlotLeft() + o.x, pane.PlotTop() + o.y, pane.PlotRight() + 1 + o.x,
                   pane.PlotBottom() + 1 + o.y};
  return plot.Intersect(c.DeviceClip());
}

}  // namespace

// Lightens the pixels strictly between two line segments, in device coordinates. Columns run from
// x0 up to but not including x1: neighbouring segments share the column at x1, and lightening it
// twice would leave a brighter stripe at every bar.
void LightenBand(const TRasterAccess& raster, const TRect& clip, int x0, int up0, int down0, int x1, int up1,
                 int down1) {
  // The rows below are written through raw pointers, so the area must be cut to the bitmap's size
  // first.
  const TRect r = clip.Intersect({0, 0, raster.width, raster.height});
  const int xa = std::max(x0, r.left), xb = std::min(x1, r.right);
  if (r.IsEmpty() || xa >= xb) return;
  // The rows of each column, then row by row (the bitmap is row-major): the
  // columns a row crosses form one run, as both bounds are monotone in x.
  constexpr int kMaxRun = 64;
  // Fixed buffers avoid an allocation per segment. A wider segment is worked in slices: 150
  // columns become 64, 64 and 22.
  int tops[kMaxRun], bottoms[kMaxRun];
  for (int from = xa; from < xb; from += kMaxRun) {
    const int to = std::min(xb, from + kMaxRun);
    // Starts as an empty row range, so a slice in which no column has rows to lighten skips the
    // row loop.
    int ymin = r.bottom, ymax = r.top - 1;
    for (int x = from; x < to; ++x) {
      const int k = x - from;
      // The + 1 and - 1 keep the band off the lines themselves: lines at rows 10 and 20 lighten 11
      // to 19. Where the lines touch or the upper one falls below the lower, the top exceeds the
      // bottom and the column is left alone.
      tops[k] = std::max(BandY(up0, up1, x, x0, x1) + 1, r.top);
      bottoms[k] = std::min(BandY(down0, down1, x, x0, x1) - 1, r.bottom - 1);
      if (tops[k] <= bottoms[k]) {
        ymin = std::min(ymin, tops[k]);
        ymax = std::max(ymax, bottoms[k]);
      }
    }
    for (int y = ymin; y <= ymax; ++y) {
      int a = from;
      while (a < to && (y < tops[a - from] || y > bottoms[a - from])) ++a;
      int b = a;
      while (b < to && y >= tops[b - from] && y <= bottoms[b - from]) ++b;
      // Chart bitmaps are opaque: the alpha byte stays 255 under the same rule.
      uint8_t* bytes = reinterpret_cast<uint8_t*>(raster.Row(y) + a);
      // Four bytes per pixel. If no column covers this row, a and b both end at `to` and the count
      // is 0.
      const int n = (b - a) * 4;
      for (int i = 0; i < n; ++i) bytes[i] = LightenByte(bytes[i]);
    }
  }
}

// ---- rainbow -------------------------------------------------------------------------

TStockCalculateRainbow::TStockCalculateRainbow(TPaneHost& chart) : TStockCalculateEx(chart) {
  SetValueFormat("%.2f");
  SetDivisor(1000);
}

void TStockCalculateRainbow::Calculate() {
  const TDayList* bars = DisplayedBars();
  // With no list the earlier output is left as it was, not cleared.
  if (bars == nullptr) return;
  CalculateRainbow(*bars, kRainbowDays, Output1());
}

std::string TStockCalculateRainbow::GetTitle() { return FullTitle(" 栎氏-彩虹线 "); }

void TStockCalculateRainbow::GetDataTitles(int bar, TDataTitles& titles) {
  titles.clear();
  const RDataRecord_ZBZ* r = LineRecordAt(*this, bar);
  if (r == nullptr) return;
  const RDataRecord_ZBCS& p = IndicatorParams();
  const std::string_view f = PriceFormat();
  // The lines are stored in thousandths of the price, so 12340 is shown from 12.34.
  titles.push_back({PadRight("UP " + conv::Format(f, {r->BollUp / 1000}), 14), p.BollUpColor});
  titles.push_back({PadRight("DOWN " + conv::Format(f, {r->BollDown / 1000}), 16), p.BollDownColor});
}

void TStockCalculateRainbow::DrawCurves() {
  int32_t first = 0, end = 0;
  VisibleBars(*this, first, end);
  // The loops below index Output1 without checks, so nothing is drawn until it covers the last
  // visible bar.
  if (first >= end || static_cast<int32_t>(Output1().size()) < end) return;
  const RDataRecord_ZBCS& p = IndicatorParams();
  // Candles go first because the band lightens whatever is already in the bitmap; drawn later,
  // they would cover it.
  for (int32_t b = first; b < end; ++b) DrawCandle(b, b - FirstIndex(), false, 0);
  Canvas& c = ImageCanvas();
  TRasterAccess raster;
  // The band needs the bitmap's pixels: a canvas without them draws the lines alone.
  const bool band = RasterOf(c, raster);
  const TRect clip = DevicePlotRect(*this, c);
  const TPoint o = c.Origin();
  c.SetBrushStyle(BrushStyle::kClear);
  for (int32_t b = first; b + 1 < end; ++b) {
    const RDataRecord_ZBZ& r0 = Output1()[static_cast<size_t>(b)];
    const RDataRecord_ZBZ& r1 = Output1()[static_cast<size_t>(b + 1)];
    const int x0 = BarCenterX(b - FirstIndex()), x1 = BarCenterX(b + 1 - FirstIndex());
    const int up0 = ValueToY(r0.BollUp), up1 = ValueToY(r1.BollUp);
    const int down0 = ValueToY(r0.BollDown), down1 = ValueToY(r1.BollDown);
    // LightenBand takes device coordinates, so the canvas origin is added here but not in the
    // MoveTo and LineTo calls, which use canvas coordinates.
    if (band) LightenBand(raster, clip, x0 + o.x, up0 + o.y, down0 + o.y, x1 + o.x, up1 + o.y, down1 + o.y);
    c.SetPen({p.BollUpColor, 1, PenStyle::kSolid, PenMode::kCopy});
    c.MoveTo(x0, up0);
    c.LineTo(x1, up1);
    c.SetPen({p.BollDownColor, 1, PenStyle::kSolid, PenMode::kCopy});
    c.MoveTo(x0, down0);
    c.LineTo(x1, down1);
  }
}

void TStockCalculateRainbow::UpdateRange(int bar) {
  const RDataRecord_STK_DAY* d = LineBarAt(*this, bar);
  const RDataRecord_ZBZ* r = LineRecordAt(*this, bar);
  if (d == nullptr || r == nullptr) return;
  // The two lines may cross, so neither is assumed to be the higher one.
  double lo = std::min(r->BollUp, r->BollDown), hi = std::max(r->BollUp, r->BollDown);
  hi = std::max(hi, static_cast<double>(d->base.high));
  // A low of 0 is treated as no price; counting it would stretch the axis down to zero and flatten
  // the candles.
  if (d->base.low != 0) lo = std::min(lo, static_cast<double>(d->base.low));
  WidenRange(lo, hi);
}

// ---- long/short ------------------------------------------------------------------------

TStockCalculateZhuLiSanHu::TStockCalculateZhuLiSanHu(TPaneHost& chart) : TStockCalculateEx(chart) {
  SetValueFormat("%.2f");
  SetDivisor(1);
}

void TStockCalculateZhuLiSanHu::Calculate() {
  const TDayList* bars = DisplayedBars();
  if (bars == nullptr) return;
  CalculateZhuLiSanHu(*bars, Output1());
}

std::string TStockCalculateZhuLiSanHu::GetTitle() { return NameTitle("栎氏-多空线"); }

void TStockCalculateZhuLiSanHu::GetDataTitles(int bar, TDataTitles& titles) {
  titles.clear();
  const RDataRecord_ZBZ* r = LineRecordAt(*this, bar);
  if (r == nullptr) return;
  // The record's Rsi slots carry this pane's four values in this order; DrawCurves relies on the
  // same order.
  const char* names[4] = {"主流多空 ", "游资多空 ", "总量 ", "平均 "};
  const TColor colors[4] = {kMainForceColor, kHotMoneyColor, kTotalColor, kAverageColor};
  for (int i = 0; i < 4; ++i)
    titles.push_back({PadRight(std::string(names[i]) + conv::Format("%.2f", {r->Rsi[i]}), 16), colors[i]});
}

void TStockCalculateZhuLiSanHu::DrawCurves() {
  int32_t first = 0, end = 0;
  VisibleBars(*this, first, end);
  if (first >= end || static_cast<int32_t>(Output1().size()) < end) return;
  Canvas& c = ImageCanvas();
  const int y0 = ValueToY(0);
  // Slots 0 and 1 are columns from the zero line. The second set is painted over the first at the
  // same width, so it hides the part they share.
  for (int k = 0; k < 2; ++k) {
    const TColor color = k == 0 ? kMainForceColor : kHotMoneyColor;
    c.SetPen({color, 1, PenStyle::kSolid, PenMode::kCopy});
    c.SetBrushColor(color);
    for (int32_t b = first; b < end; ++b) {
      const int y = ValueToY(Output1()[static_cast<size_t>(b)].Rsi[k]);
      const int column = b - FirstIndex();
      // min and max put the rectangle's top first whichever side of zero the value is on.
      c.Rectangle(BarBodyLeft(column), std::min(y, y0), BarBodyRight(column), std::max(y, y0));
    }
  }
  // Slots 2 and 3 are drawn after the columns so that the lines stay visible on top.
  for (int k = 2; k < 4; ++k) {
    c.SetPen({k == 2 ? kTotalColor : kAverageColor, 1, PenStyle::kSolid, PenMode::kCopy});
    for (int32_t b = first; b + 1 < end; ++b) {
      c.MoveTo(BarCenterX(b - FirstIndex()), ValueToY(Output1()[static_cast<size_t>(b)].Rsi[k]));
      c.LineTo(BarCenterX(b + 1 - FirstIndex()), ValueToY(Output1()[static_cast<size_t>(b + 1)].Rsi[k]));
    }
  }
}

void TStockCalculateZhuLiSanHu::UpdateRange(int bar) {
  const RDataRecord_ZBZ* r = LineRecordAt(*this, bar);
  if (r == nullptr) return;
  WidenRange(std::min({r->Rsi[0], r->Rsi[1], r->Rsi[2], r->Rsi[3]}),
             std::max({r->Rsi[0], r->Rsi[1], r->Rsi[2], r->Rsi[3]}));
}

// ---- eight-trigram lines -------------------------------------------------------------------

TStockCalculate_BGX::TStockCalculate_BGX(TPaneHost& chart) : TStockCalculate(chart) {
  SetValueFormat("%.2f");
  SetDivisor(1000);
}

// Each line is the close minus the close d - 1 bars earlier, so the window of d bars includes both
// ends. With 5 days, bar 4 is the first value: close[4] - close[0]. Earlier bars stay 0, and a
// period of 1 gives 0 everywhere.
void TStockCalculate_BGX::ComputeLines(const std::vector<int32_t>& close, const int32_t (&days)[7],
                                       std::array<std::vector<double>, 7>& lines) {
  const size_t n = close.size();
  for (size_t k = 0; k < 7; ++k) {
    std::vector<double>& l = lines[k];
    // Sized before the period is checked, so a switched-off or too long line still has one zero
    // per bar and no values from an earlier run.
    l.assign(n, 0.0);
    const int32_t d = days[k];
    if (d <= 0 || n < static_cast<size_t>(d)) continue;
    for (size_t i = static_cast<size_t>(d) - 1; i < n; ++i)
      l[i] = static_cast<double>(close[i]) - close[i - static_cast<size_t>(d) + 1];
  }
}

void TStockCalculate_BGX::Calculate() {
  const TDayList* bars = DisplayedBars();
  if (bars == nullptr) return;
  std::vector<int32_t> close;
  close.reserve(bars->size());
  for (const auto& d : *bars) close.push_back(d->base.close);
  ComputeLines(close, IndicatorParams().BgxLines.Days, lines_);
}

// Returns 0 outside the stored values, which lets drawing and titles ask for a bar without first
// comparing sizes.
double TStockCalculate_BGX::LineValue(int line, int bar) const {
  if (line < 0 || line >= 7 || bar < 0 || bar >= static_cast<int>(lines_[static_cast<size_t>(line)].size())) return 0;
  return lines_[static_cast<size_t>(line)][static_cast<size_t>(bar)];
}

std::string TStockCalculate_BGX::GetTitle() { return NameTitle("八卦线"); }

void TStockCalculate_BGX::GetDataTitles(int bar, TDataTitles& titles) {
  titles.clear();
  const RDataRecord_STK_DAY* d = LineBarAt(*this, bar);
  if (d == nullptr) return;
  const RDataRecord_ZBCS& p = IndicatorParams();
  titles.push_back({PadRight(conv::Format("%.8d", {d->key_date}), 10), p.DataColor});
  const std::string_view f = PriceFormat();
  for (int k = 0; k < 7; ++k) {
    const int32_t days = p.BgxLines.Days[k];
    // A period of 0 or less switches the line off. DrawCurves and UpdateRange apply the same test,
    // so a hidden line does not affect the axis either.
    if (days <= 0) continue;
    const std::string value = conv::Format(f, {LineValue(k, bar) / 1000});
    titles.push_back({PadRight(conv::Format("P%d %s", {days, value}), 10), p.BgxLines.Colors[k]});
  }
}

void TStockCalculate_BGX::Layout() {
  // The base layout runs first so that the grid spacing follows the current plot height: 200
  // pixels give a line every 40. A negative height counts as 0.
  TStockCalculate::Layout();
  SetGridSpacing(std::max(PlotHeight(), 0) / 5.0);
}

void TStockCalculate_BGX::DrawCurves() {
  Canvas& c = ImageCanvas();
  // The zero line is drawn before the visible range is known, so it appears even without bars and
  // lies beneath the curves.
  const int y0 = ValueToY(0);
  c.SetPen({kBgxZeroLineColor, 1, PenStyle::kSolid, PenMode::kCopy});
  c.MoveTo(PlotLeft(), y0);
  c.LineTo(PlotRight(), y0);
  int32_t first = 0, end = 0;
  VisibleBars(*this, first, end);
  const RDataRecord_ZBCS& p = IndicatorParams();
  for (int k = 0; k < 7; ++k) {
    if (p.BgxLines.Days[k] <= 0) continue;
    c.SetPen({p.BgxLines.Colors[k], 1, PenStyle::kSolid, PenMode::kCopy});
    for (int32_t b = first; b + 1 < end; ++b) {
      c.MoveTo(BarCenterX(b - FirstIndex()), ValueToY(LineValue(k, b)));
      c.LineTo(BarCenterX(b + 1 - FirstIndex()), ValueToY(LineValue(k, b + 1)));
    }
  }
}

// Widens by one value at a time, including the zeros of bars that come before a line's first full
// window.
void TStockCalculate_BGX::UpdateRange(int bar) {
  const RDataRecord_ZBCS& p = IndicatorParams();
  for (int k = 0; k < 7; ++k) {
    if (p.BgxLines.Days[k] <= 0) continue;
    const double v = LineValue(k, bar);
    WidenRange(v, v);
  }
}

// ---- square/circle statistics -----------------------------------------------------------------

TStockCalculateFy::TStockCalculateFy(TPaneHost& chart) : TStockCalculateEx(chart) {
  SetValueFormat("%.0f");
  SetDivisor(1);
}

// Sets the code in the base first, then asks for the statistics if a command set exists. The
// request only fetches the table; the pane's records change when Calculate next runs.
void TStockCalculateFy::SetStockCode(std::string_view code) {
  TStockCalculateEx::SetStockCode(code);
  if (TRequestCommandSet* set = GetRequestCommands()) RequestFyStatistics(set->Host(), set->FYTJ());
}

void TStockCalculateFy::Calculate() {
  records_.clear();
  const TDayList* bars = DisplayedBars();
  if (bars == nullptr) return;
  const TFyStatistic* table = GetFyStatistic(kFyPeriodDay);
  // One record per bar even when there is no table, so bar indices stay valid. Matching is by date
  // key, and the records are copied, so painting does not touch the table.
  records_.resize(bars->size());
  for (size_t i = 0; i < bars->size() && table != nullptr; ++i) {
    if (const TFyStatRecord* r = table->FindByKey((*bars)[i]->key_date)) records_[i] = *r;
  }
}

// Returns a copy, so an index out of range gives an empty record instead of an invalid reference.
TFyStatRecord TStockCalculateFy::RecordAt(int bar) const {
  if (bar < 0 || bar >= static_cast<int>(records_.size())) return {};
  return records_[static_cast<size_t>(bar)];
}

// Maps line numbers 1 to 10 onto two arrays of five: 3 reads squares[2], 7 reads circles[1]. Any
// other number counts as 0.
int TStockCalculateFy::CountOf(const TFyStatRecord& r, int n) {
  if (n >= 1 && n <= 5) return r.squares[n - 1];
  if (n >= 6 && n <= 10) return r.circles[n - 6];
  return 0;
}

std::string TStockCalculateFy::GetTitle() { return " dozu图 "; }

void TStockCalculateFy::GetDataTitles(int bar, TDataTitles& titles) {
  titles.clear();
  if (bar < 0 || bar >= static_cast<int>(records_.size())) return;
  const TFyStatRecord& r = records_[static_cast<size_t>(bar)];
  const TFyColors& colors = IndicatorParams().FyColors;
  titles.push_back({PadRight("方: " + std::to_string(r.square_total), 10), colors.FangColor});
  titles.push_back({PadRight("圆: " + std::to_string(r.circle_total), 10), colors.YuanColor});
  for (int n = 1; n <= 10; ++n) {
    const TFyColors::Line& line = colors.Lines[n - 1];
    if (!line.Visible) continue;
    const std::string name = n <= 5 ? "方" + std::to_string(n) : "圆" + std::to_string(n - 5);
    titles.push_back({PadRight(name + ": " + std::to_string(CountOf(r, n)), 13), line.Color});
  }
}

void TStockCalculateFy::DrawCurves() {
  int32_t first = 0, end = 0;
  VisibleBars(*this, first, end);
  if (first >= end || static_cast<int32_t>(records_.size()) < end) return;
  Canvas& c = ImageCanvas();
  const TFyColors& colors = IndicatorParams().FyColors;
  // One line over the bars: a segment between two neighbours that both have
  // a record, `lift` pixels above the value.
  const auto line = [&](TColor color, int lift, auto&& value) {
    c.SetPen({color, 1, PenStyle::kSolid, PenMode::kCopy});
    for (int32_t b = first; b + 1 < end; ++b) {
      const TFyStatRecord& r0 = records_[static_cast<size_t>(b)];
      const TFyStatRecord& r1 = records_[static_cast<size_t>(b + 1)];
      // Date 0 marks a bar for which the table had no record. Skipping both segments that touch it
      // leaves a gap instead of a drop to zero.
      if (r0.date == 0 || r1.date == 0) continue;
      c.MoveTo(BarCenterX(b - FirstIndex()), ValueToY(value(r0)) - lift);
      c.LineTo(BarCenterX(b + 1 - FirstIndex()), ValueToY(value(r1)) - lift);
    }
  };
  line(colors.FangColor, 0, [](const TFyStatRecord& r) { return static_cast<double>(r.square_total); });
  // Drawn one pixel higher so that it does not cover the square total where the two are equal.
  line(colors.YuanColor, 1, [](const TFyStatRecord& r) { return static_cast<double>(r.circle_total); });
  for (int n = 1; n <= 10; ++n) {
    if (!colors.Lines[n - 1].Visible) continue;
    line(colors.Lines[n - 1].Color, 1, [n](const TFyStatRecord& r) { return static_cast<double>(CountOf(r, n)); });
  }
}

void TStockCalculateFy::UpdateRange(int bar) {
  if (bar < 0 || bar >= static_cast<int>(records_.size())) return;
  const TFyStatRecord& r = records_[static_cast<size_t>(bar)];
  // A bar without a record still puts 0 on the axis, so the range is defined even if no visible
  // bar has data.
  if (r.date == 0) {
    WidenRange(0, 0);
    return;
  }
  WidenRange(0, std::max(r.square_total, r.circle_total));
}

// ---- installation ------------------------------------------------------------------------

namespace {
// Builds a maker for one pane class. It ignores the integer argument and hands ownership of the
// new pane to the caller.
template <class Pane>
TPaneClassMaker LinePaneMaker() {
  return [](TPaneHost& chart, int) -> std::unique_ptr<TStockCalculate> { return std::make_unique<Pane>(chart); };
}
}  // namespace

// Registers the four panes under their class names. Each name is a plain string the compiler
// cannot check against the type beside it, so change both together.
void InstallLinePanes() {
  TSignalSubsystem s;
  s.PaneClasses = {
      {"TStockCalculateRainbow", LinePaneMaker<TStockCalculateRainbow>()},
      {"TStockCalculateZhuLiSanHu", LinePaneMaker<TStockCalculateZhuLiSanHu>()},
      {"TStockCalculate_BGX", LinePaneMaker<TStockCalculate_BGX>()},
      {"TStockCalculateFy", LinePaneMaker<TStockCalculateFy>()},
  };
  InstallSignalSubsystem(std::move(s));
}

}  // namespace qa
