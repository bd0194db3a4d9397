/*
 * Turns a day list into formula outputs and paints them in a chart pane. The array words take
 * whole series and return new ones, so a formula is a chain of calls; CalculateNXFJ and
 * CalculateATR run such chains and leave a list of lines, sticks and arrows. The base pane holds
 * that list, and its range, title and drawing methods read from it, so Calculate has to run before
 * them. A subclass calls the base Calculate first, checks again for bars, and then lets its
 * formula function replace the list.
 */
#include "chart/FormulaPanes.h"

#include <algorithm>
#include <cmath>

#include "chart/CreateStockCalculate.h"
#include "chart/DrawItemZB.h"
#include "core/StockCode.h"
#include "platform/Conventions.h"
#include "platform/gfx/Canvas.h"

namespace qa {

namespace formula {
namespace {

// A read past the end gives 0, which lets the two-array words take a second operand shorter than
// the first without a length check of their own.
double At(const TDoubleArray& a, size_t i) { return i < a.size() ? a[i] : 0.0; }

// The result has the length of `a`. The callback also gets the index, so that a word can reach the
// same position of a second array.
template <typename Fn>
TDoubleArray Map(const TDoubleArray& a, Fn fn) {
  TDoubleArray out(a.size());
  for (size_t i = 0; i < a.size(); ++i) out[i] = fn(a[i], i);
  return out;
}

template <typename Field>
TDoubleArray Prices(const TDayList& bars, Field field) {
  TDoubleArray out(bars.size());
  for (size_t i = 0; i < bars.size(); ++i) out[i] = field(bars[i]->base) / 1000.0;
  return out;
}

// Running total for the first n points, then the moving total of n (the
// running total everywhere for n < 1 or fewer than n points).
template <typename Term>
TDoubleArray Window(const TDoubleArray& a, int32_t n, Term term) {
  TDoubleArray out(a.size());
  // For n = 0 the subtraction below would cancel each term just added, so a count below 1 turns it
  // off. The test on n comes first, so a negative count is not cast to a huge unsigned one.
  const bool moving = n >= 1 && a.size() >= static_cast<size_t>(n);
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    sum += term(a[i]);
    // With n = 3, point 3 adds a[3] and drops a[0], which leaves a[1] to a[3]. The term function
    // is applied on both sides so that exactly what was added is taken out.
    if (moving && i >= static_cast<size_t>(n)) sum -= term(a[i - static_cast<size_t>(n)]);
    out[i] = sum;
  }
  return out;
}

}  // namespace

TDoubleArray High(const TDayList& bars) { return Prices(bars, [](const RBaseSection& b) { return b.high; }); }
TDoubleArray Low(const TDayList& bars) { return Prices(bars, [](const RBaseSection& b) { return b.low; }); }
TDoubleArray Open(const TDayList& bars) { return Prices(bars, [](const RBaseSection& b) { return b.open; }); }
TDoubleArray Close(const TDayList& bars) { return Prices(bars, [](const RBaseSection& b) { return b.close; }); }

TDoubleArray Volume(const TDayList& bars) {
  TDoubleArray out(bars.size());
  for (size_t i = 0; i < bars.size(); ++i) {
    out[i] = VolumeToLots(bars[i]->code, static_cast<double>(bars[i]->base.volume));
  }
  return out;
}

// The list holds pointers because an initializer_list of arrays would copy each of them.
TDoubleArray Add(std::initializer_list<const TDoubleArray*> arrays) {
  if (arrays.size() == 0) return {};
  // The copy of the first array fixes the length of the result: extra elements of a longer later
  // array are ignored.
  TDoubleArray out(**arrays.begin());
  for (auto it = arrays.begin() + 1; it != arrays.end(); ++it) {
    for (size_t i = 0; i < out.size(); ++i) out[i] += At(**it, i);
  }
  return out;
}

TDoubleArray Sub(const TDoubleArray& a, const TDoubleArray& b) {
  return Map(a, [&](double v, size_t i) { return v - At(b, i); });
}
TDoubleArray Mul(const TDoubleArray& a, const TDoubleArray& b) {
  return Map(a, [&](double v, size_t i) { return v * At(b, i); });
}
TDoubleArray Div(const TDoubleArray& a, const TDoubleArray& b) {
  // A divisor array that ends early reads as 0 there, so those points also give 0 rather than
  // infinity.
  return Map(a, [&](double v, size_t i) { return At(b, i) == 0 ? 0.0 : v / At(b, i); });
}
TDoubleArray MulK(const TDoubleArray& a, double k) {
  return Map(a, [k](double v, size_t) { return v * k; });
}
TDoubleArray DivK(const TDoubleArray& a, double k) {
  return Map(a, [k](double v, size_t) { return k == 0 ? 0.0 : v / k; });
}
TDoubleArray Greater(const TDoubleArray& a, const TDoubleArray& b) {
  return Map(a, [&](double v, size_t i) { return v > At(b, i) ? 1.0 : 0.0; });
}
TDoubleArray Less(const TDoubleArray& a, const TDoubleArray& b) {
  return Map(a, [&](double v, size_t i) { return v < At(b, i) ? 1.0 : 0.0; });
}
TDoubleArray AtLeastK(const TDoubleArray& a, double k) {
  return Map(a, [k](double v, size_t) { return v >= k ? 1.0 : 0.0; });
}
TDoubleArray EqualsK(const TDoubleArray& a, double k) {
  return Map(a, [k](double v, size_t) { return v == k ? 1.0 : 0.0; });
}
TDoubleArray NotGreater(const TDoubleArray& a, const TDoubleArray& b) {
  return Map(a, [&](double v, size_t i) { return v <= At(b, i) ? 1.0 : 0.0; });
}
TDoubleArray And(const TDoubleArray& a, const TDoubleArray& b) {
  return Map(a, [&](double v, size_t i) { return v == 1 && At(b, i) == 1 ? 1.0 : 0.0; });
}
TDoubleArray Max(const TDoubleArray& a, const TDoubleArray& b) {
  return Map(a, [&](double v, size_t i) { return std::max(v, At(b, i)); });
}
TDoubleArray Abs(const TDoubleArray& a) {
  return Map(a, [](double v, size_t) { return std::fabs(v); });
}
TDoubleArray If(const TDoubleArray& cond, const TDoubleArray& a, const TDoubleArray& b) {
  return Map(cond, [&](double c, size_t i) { return c == 1 ? At(a, i) : At(b, i); });
}
TDoubleArray IfK(const TDoubleArray& cond, double k, const TDoubleArray& b) {
  return Map(cond, [&](double c, size_t i) { return c == 1 ? k : At(b, i); });
}

TDoubleArray Ema(const TDoubleArray& a, int32_t n) {
  if (n <= 0) return TDoubleArray(a.size(), 0.0);
  // The test for an empty array protects the read of a[0] below, which seeds the average.
  if (n == 1 || a.empty()) return a;
  TDoubleArray out(a.size());
  // The weights add up to 1, so a constant series stays constant. For n = 5 they are 2/6 and 4/6:
  // the values 3, 6 give 3, then 2 + 2 = 4.
  const double w_new = 2.0 / (n + 1), w_old = static_cast<double>(n - 1) / (n + 1);
  double prev = a[0];
  out[0] = prev;
  for (size_t i = 1; i < a.size(); ++i) {
    prev = w_new * a[i] + w_old * prev;
    out[i] = prev;
  }
  return out;
}

TDoubleArray Ma(const TDoubleArray& a, int32_t n) {
  if (n <= 0) return TDoubleArray(a.size(), 0.0);
  if (n == 1) return a;
  return MovingAverageD(a, n);
}

TDoubleArray Ref(const TDoubleArray& a, int32_t n) {
  if (n <= 0) return a;
  // The first n points read the oldest value instead of 0. CalculateATR relies on this: the
  // previous close of its first bar is that bar's own close, not a false gap from 0.
  return Map(a, [&](double, size_t i) { return a[i >= static_cast<size_t>(n) ? i - static_cast<size_t>(n) : 0]; });
}

TDoubleArray Sum(const TDoubleArray& a, int32_t n) {
  // The plain copy also avoids the rounding that adding and then subtracting neighbours would
  // bring in.
  if (n == 1) return a;
  return Window(a, n, [](double v) { return v; });
}

TDoubleArray Count(const TDoubleArray& a, int32_t n) {
  return Window(a, n, [](double v) { return v == 1 ? 1.0 : 0.0; });
}

TDoubleArray Cross(const TDoubleArray& a, const TDoubleArray& b) {
  TDoubleArray out(a.size(), 0.0);
  for (size_t i = 1; i < a.size(); ++i) {
    // Touching counts as crossing, but only from strictly below. Against a constant 2, the values
    // 1, 2, 3 mark the second point; the third is not marked again because the point before it was
    // no longer below.
    if (a[i - 1] < At(b, i - 1) && a[i] >= At(b, i)) out[i] = 1;
  }
  return out;
}

TDoubleArray Forecast(const TDoubleArray& a, int32_t n) {
  TDoubleArray out(a.size(), 0.0);
  if (n <= 0) return out;
  const size_t window = static_cast<size_t>(n);
  // Sums of y and of x * y over the window, x = 0 at its oldest point, kept
  // as the window grows and then slides.
  double sy = 0, sxy = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    size_t m;
    if (i < window) {
      m = i + 1;
      sxy += static_cast<double>(i) * a[i];
      sy += a[i];
    } else {
      m = window;
      sy += a[i] - a[i - window];
      // When the window slides, the x of every point it keeps falls by 1, which takes their sum
      // off sxy, and the new point enters at x = n - 1. As sy already includes the new point,
      // adding n * a[i] - sy does both. For n = 3 and values 1, 2, 4, 5: sxy goes from 10 to 10 +
      // 15 - 11 = 14, which is 0*2 + 1*4 + 2*5. The line that updates sy has to run first.
      sxy += static_cast<double>(window) * a[i] - sy;
    }
    if (m < 2) continue;  // one point: no spread of x
    const double md = static_cast<double>(m);
    const double sx = md * (md - 1) / 2;
    const double sxx = (md - 1) * md * (2 * md - 1) / 6;
    // The divisor is above 0 for two or more points. For the window 2, 4, 5: sx = 3, sxx = 5,
    // slope = (42 - 33) / 6 = 1.5, and the line at the last point is 3.67 + 1.5 = 5.17.
    const double slope = (md * sxy - sx * sy) / (md * sxx - sx * sx);
    out[i] = (sy - slope * sx) / md + slope * (md - 1);
  }
  return out;
}

}  // namespace formula

double NetFlow(std::span<const double> record) { return record.size() >= 2 ? record[0] - record[1] : 0.0; }
double ToTenThousands(double x) { return x / 10000; }
bool IsValidLineDays(int32_t n) { return n >= 1 && n <= 999; }

// ---- the pane ------------------------------------------------------------------------

TStockCalculate_GS::TStockCalculate_GS(TPaneHost& chart) : TStockCalculate(chart) {
  SetValueFormat("%.2f");
  SetDivisor(1);
}

void TStockCalculate_GS::Calculate() {
  // With bars present the old outputs stay until the subclass replaces them; both formula
  // functions clear the list themselves.
  if (!HasBars()) outputs_.clear();
}

void TStockCalculate_GS::Layout() {
  TStockCalculate::Layout();
  // The base layout runs before the plot height is read. A negative height counts as 0, so the
  // spacing cannot turn negative.
  SetGridSpacing(std::max(PlotHeight(), 0) / 5.0);
}

double TStockCalculate_GS::GetLineValue(int bar, int line) {
  if (line < 0 || line >= static_cast<int>(outputs_.size()) || bar < 0) return 0;
  // For a stick this is its first end; the second end is not reachable through this method.
  const TDoubleArray& v = outputs_[static_cast<size_t>(line)].Values[0];
  return static_cast<size_t>(bar) < v.size() ? v[static_cast<size_t>(bar)] : 0;
}

void TStockCalculate_GS::UpdateRange(int bar) {
  if (bar < 0) return;
  const size_t b = static_cast<size_t>(bar);
  for (const RDataRecord_GS& o : outputs_) {
    // Condition is not consulted, so a bar whose stick or arrow is not drawn still widens the
    // range.
    if (b < o.Values[0].size()) WidenRange(o.Values[0][b], o.Values[0][b]);
    if (o.Kind == TGsKind::kStick && b < o.Values[1].size()) WidenRange(o.Values[1][b], o.Values[1][b]);
  }
}

void TStockCalculate_GS::GetDataTitles(int bar, TDataTitles& titles) {
  titles.clear();
  const TDayList* bars = DisplayedBars();
  if (bars == nullptr || bar < 0 || bar >= static_cast<int>(bars->size()) || outputs_.empty()) return;
  titles.push_back({PadRight(conv::Format("%.8d", {(*bars)[static_cast<size_t>(bar)]->key_date}), 10),
                    IndicatorParams().DataColor});
  for (int i = 0; i < static_cast<int>(outputs_.size()); ++i) {
    const RDataRecord_GS& o = outputs_[static_cast<size_t>(i)];
    // Hidden outputs are skipped here but still count in `i`, because GetLineValue indexes the
    // full list.
    if (o.Hidden) continue;
    // Padded to 10 bytes, and one blank at least: a longer name and value
    // ("分水岭 5.72") ran into the next title.
    std::string text = PadRight(conv::Format("%s %.2f", {o.Name, GetLineValue(bar, i)}), 10);
    // Even an empty name leaves a blank and the digits of the value, so the text is not empty and
    // back() is valid.
    if (text.back() != ' ') text += ' ';
    titles.push_back({std::move(text), o.Color});
  }
}

namespace {
// True only if the first value exists as well, so callers may index Values[0] without a check.
// `bar` must not be negative; the drawing loops start at 0 or later.
bool On(const RDataRecord_GS& o, int32_t bar) {
  return static_cast<size_t>(bar) < o.Condition.size() && o.Condition[static_cast<size_t>(bar)] == 1 &&
         static_cast<size_t>(bar) < o.Values[0].size();
}
}  // namespace

void TStockCalculate_GS::DrawLineOutput(const RDataRecord_GS& o, int32_t first, int32_t end) {
  Canvas& c = ImageCanvas();
  c.SetPen({o.Color, std::max(o.Width, 1), PenStyle::kSolid, PenMode::kCopy});
  const int32_t last = std::min<int32_t>(end, static_cast<int32_t>(o.Values[0].size()));
  // Each pass draws the segment from b to b + 1, so bars 10 to 12 give two segments and a single
  // bar gives none. The x position counts from the first visible bar, while the value index counts
  // from the start of the list.
  for (int32_t b = std::max(first, 0); b + 1 < last; ++b) {
    c.MoveTo(BarCenterX(b - first), ValueToY(o.Values[0][static_cast<size_t>(b)]));
    c.LineTo(BarCenterX(b + 1 - first), ValueToY(o.Values[0][static_cast<size_t>(b + 1)]));
  }
  // Puts the width back so that a wide line does not carry over into later drawing.
  c.SetPenWidth(1);
}

void TStockCalculate_GS::DrawTextOutput(const RDataRecord_GS& o, int32_t first, int32_t end) {
  if (o.Text.empty()) return;
  Canvas& c = ImageCanvas();
  // Save and Restore enclose the font and brush changes, so the outputs drawn afterwards do not
  // inherit them.
  c.Save();
  c.SetFontName("宋体");
  c.SetFontSize(10);
  c.SetFontBold(false);
  c.SetFontItalic(false);
  c.SetFontUnderline(false);
  c.SetFontColor(o.Color);
  c.SetBrushStyle(BrushStyle::kClear);
  const int width = c.TextWidth(o.Text);
  for (int32_t b = std::max(first, 0); b < end; ++b) {
    if (!On(o, b)) continue;
    const int x = BarCenterX(b - first) - width / 2;
    const int y = ValueToY(o.Values[0][static_cast<size_t>(b)]) + 1;
    c.TextRect(PaneRect(), x, y, o.Text);
  }
  c.Restore();
}

void TStockCalculate_GS::DrawStickOutput(const RDataRecord_GS& o, int32_t first, int32_t end) {
  Canvas& c = ImageCanvas();
  // Width is in tenths of the bar pitch. Width 9 at pitch 10 gives 9, half 4, so the box runs from
  // x - 4 to x + 4. At pitch 2 it gives 1, half 0, and the stick becomes a plain vertical line.
  const int half = static_cast<int>(conv::Trunc(BarPitch() * o.Width / 10)) / 2;
  c.SetPen({o.Color, 1, PenStyle::kSolid, PenMode::kCopy});
  c.SetBrushColor(o.Color);
  if (o.Style == 1) c.SetBrushStyle(BrushStyle::kClear);
  for (int32_t b = std::max(first, 0); b < end; ++b) {
    if (!On(o, b)) continue;
    const size_t i = static_cast<size_t>(b);
    const int y1 = ValueToY(o.Values[0][i]);
    // A missing second end reads as value 0, so the stick then stands on the zero line.
    const int y2 = ValueToY(i < o.Values[1].size() ? o.Values[1][i] : 0);
    const int x = BarCenterX(b - first);
    // The larger value has the smaller y, and either end may be the larger one, so the two are
    // sorted before drawing.
    const int top = std::min(y1, y2), bottom = std::max(y1, y2);
    if (half <= 0) {
      c.MoveTo(x, top);
      c.LineTo(x, bottom);
    } else if (y1 == y2) {
      c.MoveTo(x - half, y1);
      c.LineTo(x + half, y1);
    } else {
      c.Rectangle(x - half, top, x + half, bottom);
    }
  }
  // CalculateNXFJ lists an outlined stick output right before a filled one, and the filled one
  // sets only the brush color, so the clear style must not be left behind.
  c.SetBrushStyle(BrushStyle::kSolid);
}

void TStockCalculate_GS::DrawArrowOutput(const RDataRecord_GS& o, int32_t first, int32_t end) {
  TPaneDrawItems* items = DrawItemsOf(*this);
  if (items == nullptr) return;
  for (int32_t b = std::max(first, 0); b < end; ++b) {
    if (!On(o, b)) continue;
    // The arrow marks get the bar's index in the whole list, not its offset from the first visible
    // bar as the other drawing methods use.
    items->ArrowMarks.DrawArrow(ImageCanvas(), b, o.Color, o.Kind == TGsKind::kBuyArrow,
                                o.Values[0][static_cast<size_t>(b)]);
  }
}

void TStockCalculate_GS::DrawCurves() {
  if (!HasBars()) return;
  const int32_t first = FirstIndex();
  const int32_t end = std::min(EndIndex(), DisplayedCount());
  // One pass per kind makes the layering independent of the order of the list: a later kind paints
  // over an earlier one.
  for (const RDataRecord_GS& o : outputs_) {
    if (o.Kind == TGsKind::kLine) DrawLineOutput(o, first, end);
  }
  for (const RDataRecord_GS& o : outputs_) {
    if (o.Kind == TGsKind::kText) DrawTextOutput(o, first, end);
  }
  for (const RDataRecord_GS& o : outputs_) {
    if (o.Kind == TGsKind::kStick) DrawStickOutput(o, first, end);
  }
  for (const RDataRecord_GS& o : outputs_) {
    if (o.Kind == TGsKind::kBuyArrow || o.Kind == TGsKind::kSellArrow) DrawArrowOutput(o, first, end);
  }
}

// ---- bull/bear divide and ATR --------------------------------------------------------

void CalculateNXFJ(const TDayList& bars, RDataRecords_GS& out) {
  using namespace formula;
  // Cleared before the test for bars, so an empty list leaves no stale outputs.
  out.clear();
  if (bars.empty()) return;
  const size_t count = bars.size();
  // The element-wise words are fused into the loops below; the words with
  // a memory (EMA, FORECAST, SUM, MA, CROSS, COUNT) are the vocabulary's.
  TDoubleArray c(count), o(count), l(count), mid(count), vc(count), v(count);
  for (size_t i = 0; i < count; ++i) {
    const RBaseSection& b = bars[i]->base;
    c[i] = b.close / 1000.0;
    o[i] = b.open / 1000.0;
    l[i] = b.low / 1000.0;
    // A typical price in which the low weighs four of seven parts: high 10.5, low 10.0, open 10.2,
    // close 10.3 give 71 / 7 = 10.14.
    mid[i] = (b.high / 1000.0 + 4 * l[i] + o[i] + c[i]) / 7;
    v[i] = VolumeToLots(bars[i]->code, static_cast<double>(b.volume));
    vc[i] = v[i] * c[i];
  }
  TDoubleArray p = Ema(mid, 5);
  TDoubleArray d = Ema(p, 13);
  {
    const TDoubleArray slow = Ema(p, 34);
    // d becomes the fast average minus the slow one, both taken over the already smoothed p.
    for (size_t i = 0; i < count; ++i) d[i] -= slow[i];
  }
  TDoubleArray g = Ema(d, 5);
  for (size_t i = 0; i < count; ++i) {
    const double e = (d[i] - g[i]) * 5;
    // Keeps e between p and 1000. With p = 10, e = 0.3 gives 10, e = 12 gives 12 and e = 1500
    // gives 1000. The upper limit is tested first, so it also wins when p itself is above 1000.
    // The slot of g is reused only after e has read it.
    g[i] = e >= 1000 ? 1000 : (e <= p[i] ? p[i] : e);
  }
  TDoubleArray w = Forecast(Forecast(g, 34), 10);
  TDoubleArray r = Sum(vc, 7);
  {
    const TDoubleArray vs = Sum(v, 7);
    // The volume-weighted mean close of up to 7 bars: 100 lots at 10 and 300 lots at 11 give 4300
    // / 400 = 10.75. Without volume the line falls to 0.
    for (size_t i = 0; i < count; ++i) r[i] = vs[i] == 0 ? 0 : r[i] / vs[i];
  }
  TDoubleArray x = Cross(Ma(c, 5), Ma(c, 20));
  TDoubleArray arrows = Count(x, 60);
  TDoubleArray above(count), below(count);
  for (size_t i = 0; i < count; ++i) {
    // The count includes the current bar, so 2 means this cross and one other in the last 60 bars.
    // The test on x limits the arrow to the bar of the cross; the count alone would mark each bar
    // while it stays at 2.
    arrows[i] = x[i] == 1 && arrows[i] == 2 ? 1 : 0;
    // A close equal to w sets neither flag, so that bar gets no stick.
    above[i] = c[i] > w[i] ? 1 : 0;
    below[i] = c[i] < w[i] ? 1 : 0;
  }

  out.resize(6);
  out[0] = {false, "持股", 0xFF, 1, TGsKind::kLine, 0, {}, {std::move(p), {}}, ""};
  out[1] = {false, "分水岭", 0xFFFF, 2, TGsKind::kLine, 0, {}, {std::move(w), {}}, ""};
  out[2] = {false, "参考线", 0x8000, 1, TGsKind::kLine, 0, {}, {std::move(r), {}}, ""};
  // Opens and closes are copied here because the next output needs them too; only that last use
  // may move them.
  out[3] = {true, "", 0xFF, 9, TGsKind::kStick, 1, std::move(above), {o, c}, ""};
  out[4] = {true, "", 0x8000, 9, TGsKind::kStick, 0, std::move(below), {std::move(o), std::move(c)}, ""};
  out[5] = {true, "", 0xFF, 1, TGsKind::kBuyArrow, 0, std::move(arrows), {std::move(l), {}}, ""};
}

void CalculateATR(const TDayList& bars, int32_t days, RDataRecords_GS& out) {
  using namespace formula;
  out.clear();
  if (bars.empty()) return;
  const TDoubleArray c = Close(bars), h = High(bars), l = Low(bars);
  const TDoubleArray cp = Ref(c, 1);
  // The true range: the widest of high to low, previous close to high and previous close to low.
  // High 10.5, low 10.2 and previous close 9.8 give 0.3, 0.7 and 0.4, so 0.7.
  TDoubleArray mtr = Max(Max(Sub(h, l), Abs(Sub(cp, h))), Abs(Sub(cp, l)));
  // Has to run before mtr is moved into its output below.
  TDoubleArray atr = Ma(mtr, days);
  out.resize(2);
  out[0] = {false, "MTR", 0xFFFFFF, 1, TGsKind::kLine, 0, {}, {std::move(mtr), {}}, ""};
  out[1] = {false, "ATR", 0xFFFF, 1, TGsKind::kLine, 0, {}, {std::move(atr), {}}, ""};
}

void TStockCalculate_NXFJ::Calculate() {
  TStockCalculate_GS::Calculate();
  // The base method returns here even without bars, so the test is repeated before the list is
  // dereferenced.
  if (!HasBars()) return;
  CalculateNXFJ(*DisplayedBars(), Outputs());
}

std::string TStockCalculate_NXFJ::GetTitle() { return NameTitle("牛熊分界"); }

void TStockCalculate_ATR::Calculate() {
  TStockCalculate_GS::Calculate();
  if (!HasBars()) return;
  CalculateATR(*DisplayedBars(), IndicatorParams().AtrDays, Outputs());
}

std::string TStockCalculate_ATR::GetTitle() {
  return NameTitle(conv::Format("ATR曲线(%d)", {IndicatorParams().AtrDays}));
}

void RegisterFormulaPanes() {
  RegisterPaneClass("TStockCalculate_NXFJ",
                    [](TPaneHost& chart, int) { return std::make_unique<TStockCalculate_NXFJ>(chart); });
  RegisterPaneClass("TStockCalculate_ATR",
                    [](TPaneHost& chart, int) { return std::make_unique<TStockCalculate_ATR>(chart); });
}

}  // namespace qa
