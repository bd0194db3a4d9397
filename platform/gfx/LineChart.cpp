/*
 * Stores series of values and paints them as polylines, in a framed plot or between a value axis
 * and an index axis. The methods that change points, ranges or margins store the new state and
 * call Invalidate; ranges, plot rectangle and pixel positions are worked out afresh from that
 * state at each use. Pixel mapping starts from PlotRect, whose right and bottom are exclusive. The
 * framed look maps through Range, ValueY and IndexX, the axis look through LeftRange, BottomRange,
 * ValueToY and IndexToX, and the two sets place the same point differently.
 */
#include "platform/gfx/LineChart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/Conventions.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Fonts.h"

namespace qa {
namespace {
constexpr int kLineChartAxisWidth = 56;
constexpr int kLineChartMargin = 6;
// Room kept at the plot's right and top so the last labels fit.
constexpr int kLineChartLabelGap = 4;
// Wanted pixels between two labels.
constexpr int kLineChartLeftLabelSpacing = 36;
constexpr int kLineChartBottomLabelSpacing = 72;

void LineChartLine(Canvas& canvas, TPoint from, TPoint to) {
  canvas.MoveTo(from.x, from.y);
  canvas.LineTo(to.x, to.y);
}

int LineChartFontHeight(const TLineChart::Axis& axis) {
  Font f;
  f.SetSize(axis.font_size);
  return f.height;
}

// 1, 2 or 5 times a power of ten, at least `raw`.
double LineChartNiceStep(double raw) {
  // Written as a negated test so that NaN lands here too. LeftTicks divides by the step and loops
  // on it, so it must be positive and finite.
  if (!(raw > 0) || !std::isfinite(raw)) return 1;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0}) {
    // The slack accepts a multiple that rounding left a hair below raw. For raw 8.8 the power is
    // 1, so 1, 2 and 5 are too small and the step is 10; for raw 20 the power is 10 and the step
    // 20.
    if (m * power >= raw * (1 - 1e-9)) return m * power;
  }
  return 10 * power;
}
}  // namespace

TLineChart::TLineChart() {
  SetBounds(0, 0, 300, 200);
  SetColor(kColorWhite);
}

int TLineChart::AddSeries(TColor color) {
  Series s;
  s.color = color;
  series_.push_back(std::move(s));
  return static_cast<int>(series_.size()) - 1;
}

void TLineChart::Clear(int series) {
  if (series < 0 || series >= SeriesCount()) return;
  series_[static_cast<size_t>(series)].values.clear();
  series_[static_cast<size_t>(series)].labels.clear();
  Invalidate();
}

void TLineChart::Add(int series, double value) {
  if (series < 0 || series >= SeriesCount()) return;
  series_[static_cast<size_t>(series)].values.push_back(value);
  Invalidate();
}

void TLineChart::Add(int series, double value, std::string label) {
  if (series < 0 || series >= SeriesCount()) return;
  Series& s = series_[static_cast<size_t>(series)];
  // Labels stay one per point even when earlier points came without one.
  s.labels.resize(s.values.size());
  // The resize has to come before this push: after two points without labels it makes two empty
  // ones, and the new text then lands at index 2 beside its value.
  s.values.push_back(value);
  s.labels.push_back(std::move(label));
  Invalidate();
}

void TLineChart::Range(double& low, double& high) const {
  bool any = false;
  low = high = 0;
  for (const Series& s : series_) {
    if (!s.visible) continue;
    for (double v : s.values) {
      // The first value seeds both bounds. Starting from the 0 set above would pull zero into the
      // range: values 5 and 9 must give 5..9, not 0..9.
      low = any ? std::min(low, v) : v;
      high = any ? std::max(high, v) : v;
      any = true;
    }
  }
}

// ---- axis look ----

void TLineChart::SetAxisMode(bool on) {
  axis_mode_ = on;
  Invalidate();
}

void TLineChart::SetLeftRange(double minimum, double maximum) {
  left_.automatic = false;
  left_.minimum = minimum;
  left_.maximum = maximum;
  Invalidate();
}

void TLineChart::SetBottomRange(double minimum, double maximum) {
  bottom_.automatic = false;
  bottom_.minimum = minimum;
  bottom_.maximum = maximum;
  Invalidate();
}

void TLineChart::SetMargins(Margins m) {
  margins_ = m;
  Invalidate();
}

void TLineChart::LeftRange(double& low, double& high) const {
  if (!left_.automatic) {
    low = left_.minimum;
    high = left_.maximum;
    return;
  }
  Range(low, high);
}

void TLineChart::BottomRange(double& low, double& high) const {
  if (!bottom_.automatic) {
    low = bottom_.minimum;
    high = bottom_.maximum;
    return;
  }
  size_t count = 0;
  for (const Series& s : series_) {
    if (s.visible) count = std::max(count, s.values.size());
  }
  // The longest visible series sets the range: 5 points give 0..4. One point or none gives 0..0,
  // which IndexToX and PointAtX handle as a range without width.
  low = 0;
  high = count > 0 ? static_cast<double>(count - 1) : 0;
}

std::vector<double> TLineChart::LeftTicks(double low, double high) const {
  std::vector<double> ticks;
  if (!(high > low)) {
    ticks.push_back(low);
    return ticks;
  }
  const TRect r = PlotRect();
  // Slots are rounded down and the step up, which keeps the labels from crowding. For 3..47 on 180
  // pixels there are 5 slots, 44 / 5 = 8.8 gives step 10, and the ticks are 10, 20, 30 and 40.
  const int slots = std::max(1, (r.bottom - r.top) / kLineChartLeftLabelSpacing);
  const double step = LineChartNiceStep((high - low) / slots);
  for (double v = std::ceil(low / step - 1e-9) * step; v <= high + step * 1e-9; v += step) {
    ticks.push_back(std::abs(v) < step * 1e-9 ? 0.0 : v);
  }
  return ticks;
}

std::vector<int> TLineChart::BottomTicks(double low, double high) const {
  std::vector<int> ticks;
  const int first = static_cast<int>(std::ceil(low)), last = static_cast<int>(std::floor(high));
  if (last < first) return ticks;
  const TRect r = PlotRect();
  const int slots = std::max(1, (r.right - r.left) / kLineChartBottomLabelSpacing);
  // The step can be a fraction, such as 0.5 for three points over four slots, and the cast makes
  // that 0. Without the floor of 1 the next line would divide by zero.
  const int step = std::max(1, static_cast<int>(LineChartNiceStep(static_cast<double>(last - first) / slots)));
  for (int i = (first + step - 1) / step * step; i <= last; i += step) ticks.push_back(i);
  // A short range can lie between two multiples: 6..9 in one slot has step 5, whose next multiple
  // is 10, so the first index is labelled instead.
  if (ticks.empty()) ticks.push_back(first);
  return ticks;
}

std::string TLineChart::BottomLabel(int index) const {
  if (!series_.empty()) {
    const Series& s = series_.front();
    // Once the first series has any label, an index past its labels gives an empty text, not a
    // number.
    if (!s.labels.empty()) {
      return index >= 0 && static_cast<size_t>(index) < s.labels.size() ? s.labels[static_cast<size_t>(index)]
                                                                         : std::string();
    }
  }
  return conv::FormatFloat(bottom_.format, index);
}

int TLineChart::LeftLabelWidth() const {
  if (!left_.visible) return 0;
  double low = 0, high = 0;
  LeftRange(low, high);
  const int h = LineChartFontHeight(left_);
  int w = 0;
  // Measures both ends and the middle instead of the real ticks, which need PlotRect and so this
  // width. The middle is included because it can need more digits than the ends, as 0.5 does
  // between 0 and 1.
  for (double v : {low, high, (low + high) / 2}) {
    w = std::max(w, StableTextExtent(conv::FormatFloat(left_.format, v), h).cx);
  }
  return w + left_.tick_length + kLineChartLabelGap;
}

int TLineChart::BottomLabelHeight() const {
  if (!bottom_.visible) return 0;
  return LineChartFontHeight(bottom_) + bottom_.tick_length + kLineChartLabelGap;
}

TRect TLineChart::PlotRect() const {
  if (!axis_mode_) {
    return {kLineChartAxisWidth, kLineChartMargin, std::max(kLineChartAxisWidth + 1, Width() - kLineChartMargin),
            std::max(kLineChartMargin + 1, Height() - kLineChartMargin)};
  }
  // The left labels' width depends on the range only, so this does not
  // recurse through LeftTicks.
  const int half_text = LineChartFontHeight(left_) / 2;
  const int left = margins_.left + LeftLabelWidth();
  const int top = margins_.top + half_text + 1;
  // The last bottom label is centred on its tick and may reach past the plot, so 16 pixels stay
  // free beside the margin. The plot keeps at least one pixel each way however small the control
  // is.
  const int right = std::max(left + 1, Width() - margins_.right - kLineChartLabelGap * 4);
  const int bottom = std::max(top + 1, Height() - margins_.bottom - BottomLabelHeight());
  return {left, top, right, bottom};
}

int TLineChart::ValueY(double v) const {
  double low = 0, high = 0;
  Range(low, high);
  const TRect r = PlotRect();
  if (high <= low) return (r.top + r.bottom) / 2;
  return r.bottom - 1 - static_cast<int>((v - low) / (high - low) * (r.bottom - r.top - 2));
}

// The count is the series' own, so in the framed look each series spans the full width whatever
// its length, while IndexToX puts equal indexes of all series at the same x.
int TLineChart::IndexX(size_t index, size_t count) const {
  const TRect r = PlotRect();
  if (count <= 1) return r.left + 1;
  return r.left + 1 + static_cast<int>(static_cast<double>(index) / static_cast<double>(count - 1) * (r.right - r.left - 2));
}

int TLineChart::ValueToY(double v) const {
  double low = 0, high = 0;
  LeftRange(low, high);
  const TRect r = PlotRect();
  if (!(high > low)) return (r.top + r.bottom) / 2;
  // Nothing is clamped: a value outside a fixed range gives a y outside the plot, and PaintAxes
  // relies on its clip to cut the curve at the edge.
  return r.bottom - 1 - static_cast<int>(std::lround((v - low) / (high - low) * (r.bottom - 1 - r.top)));
}

int TLineChart::IndexToX(double index) const {
  double low = 0, high = 0;
  BottomRange(low, high);
  const TRect r = PlotRect();
  if (!(high > low)) return r.left;
  return r.left + static_cast<int>(std::lround((index - low) / (high - low) * (r.right - 1 - r.left)));
}

int TLineChart::PointAtX(int x) const {
  const TRect r = PlotRect();
  if (x < r.left || x >= r.right) return -1;
  double low = 0, high = 0;
  BottomRange(low, high);
  if (!(high > low)) return static_cast<int>(low);
  // The inverse of IndexToX. With range 0..4 and a plot from 50 to 251, x 130 gives 80 / 200 * 4 =
  // 1.6, so point 2. Under a fixed range the result may lie beyond a series' points, so a caller
  // must check it before indexing.
  const double v = low + static_cast<double>(x - r.left) / (r.right - 1 - r.left) * (high - low);
  return static_cast<int>(std::lround(v));
}

void TLineChart::SetHoverX(int x) {
  if (x == hover_x_) return;
  hover_x_ = x;
  Invalidate();
}

void TLineChart::Paint(Canvas& canvas) {
  if (axis_mode_) {
    PaintAxes(canvas);
  } else {
    PaintFramed(canvas);
  }
}

void TLineChart::PaintFramed(Canvas& canvas) {
  canvas.SetBrushColor(Color());
  canvas.FillRect(ClientRect());
  const TRect r = PlotRect();
  canvas.SetPenColor(kColorGray);
  canvas.SetPenWidth(1);
  canvas.SetBrushStyle(BrushStyle::kClear);
  canvas.Rectangle(r);
  double low = 0, high = 0;
  Range(low, high);
  char text[32];
  canvas.SetFontColor(kColorBlack);
  std::snprintf(text, sizeof text, "%.2f", high);
  canvas.TextOut(2, r.top, text);
  std::snprintf(text, sizeof text, "%.2f", low);
  canvas.TextOut(2, r.bottom - 14, text);
  for (const Series& s : series_) {
    if (s.values.empty()) continue;
    std::vector<TPoint> points;
    points.reserve(s.values.size());
    for (size_t i = 0; i < s.values.size(); ++i) points.push_back({IndexX(i, s.values.size()), ValueY(s.values[i])});
    canvas.SetPenColor(s.color);
    canvas.Polyline(points);
  }
}

void TLineChart::PaintAxes(Canvas& canvas) {
  canvas.SetBrushColor(Color());
  canvas.FillRect(ClientRect());
  const TRect r = PlotRect();
  canvas.SetBrushStyle(BrushStyle::kClear);
  auto axis_font = [&](const Axis& a) {
    Font f = GetFont();
    if (!a.font_name.empty()) f.name = a.font_name;
    f.SetSize(a.font_size);
    canvas.SetFont(f);
    canvas.SetFontColor(a.label_color);
  };

  // Series first, clipped to the plot; the axes' lines go over their ends.
  canvas.Save();
  // This clip must be undone before the axes are drawn, because their ticks and labels lie outside
  // the plot.
  canvas.IntersectClipRect(r);
  for (const Series& s : series_) {
    if (!s.visible || s.values.empty()) continue;
    std::vector<TPoint> points;
    points.reserve(s.values.size());
    for (size_t i = 0; i < s.values.size(); ++i) {
      points.push_back({IndexToX(static_cast<double>(i)), ValueToY(s.values[i])});
    }
    canvas.SetPenColor(s.color);
    canvas.SetPenWidth(s.pen_width);
    canvas.SetPenStyle(PenStyle::kSolid);
    // One point makes no segment for a polyline, so it is drawn as a line one pixel long.
    if (points.size() == 1) {
      LineChartLine(canvas, points[0], {points[0].x + 1, points[0].y});
    } else {
      canvas.Polyline(points);
    }
  }
  canvas.Restore();

  if (left_.visible) {
    double low = 0, high = 0;
    LeftRange(low, high);
    canvas.SetPenColor(left_.line_color);
    canvas.SetPenWidth(left_.line_width);
    LineChartLine(canvas, {r.left - 1, r.top}, {r.left - 1, r.bottom});
    axis_font(left_);
    const std::vector<double> ticks = LeftTicks(low, high);
    for (size_t i = 0; i < ticks.size(); ++i) {
      const int y = ValueToY(ticks[i]);
      canvas.SetPenWidth(1);
      LineChartLine(canvas, {r.left - 1 - left_.tick_length, y}, {r.left - 1, y});
      if (i + 1 < ticks.size() && left_.minor_tick_length > 0) {
        const int mid = ValueToY((ticks[i] + ticks[i + 1]) / 2);
        LineChartLine(canvas, {r.left - 1 - left_.minor_tick_length, mid}, {r.left - 1, mid});
      }
      const std::string text = conv::FormatFloat(left_.format, ticks[i]);
      TRect tr{margins_.left, y - 10, r.left - 1 - left_.tick_length - 2, y + 10};
      canvas.DrawText(text, tr, kDtRight | kDtVCenter | kDtSingleLine | kDtNoClip);
    }
  }
  if (bottom_.visible) {
    double low = 0, high = 0;
    BottomRange(low, high);
    canvas.SetPenColor(bottom_.line_color);
    canvas.SetPenWidth(bottom_.line_width);
    LineChartLine(canvas, {r.left - 1, r.bottom}, {r.right, r.bottom});
    axis_font(bottom_);
    canvas.SetPenWidth(1);
    for (int i : BottomTicks(low, high)) {
      const int x = IndexToX(i);
      LineChartLine(canvas, {x, r.bottom}, {x, r.bottom + bottom_.tick_length});
      const std::string text = BottomLabel(i);
      TRect tr{x - 60, r.bottom + bottom_.tick_length + 1, x + 60, r.bottom + BottomLabelHeight()};
      canvas.DrawText(text, tr, kDtCenter | kDtTop | kDtSingleLine | kDtNoClip);
    }
  }

  // The hook runs after Restore, so it may draw outside the plot. It may also change the pen,
  // which is why the hover line sets every pen property again.
  if (on_after_draw_) on_after_draw_(*this, canvas);

  if (hover_x_ >= r.left && hover_x_ < r.right) {
    canvas.SetPenColor(hover_color_);
    canvas.SetPenWidth(hover_width_);
    canvas.SetPenStyle(PenStyle::kSolid);
    canvas.SetPenMode(PenMode::kCopy);
    LineChartLine(canvas, {hover_x_, r.top}, {hover_x_, r.bottom});
  }
}

}  // namespace qa
