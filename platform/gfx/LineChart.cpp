#include "platform/gfx/LineChart.h"

#include <algorithm>
#include <cstdio>

#include "platform/gfx/Canvas.h"

namespace qa {
namespace {
constexpr int kLineChartAxisWidth = 56;
constexpr int kLineChartMargin = 6;
}  // namespace

TLineChart::TLineChart() {
  SetBounds(0, 0, 300, 200);
  SetColor(kColorWhite);
}

int TLineChart::AddSeries(TColor color) {
  series_.push_back({color, {}});
  return static_cast<int>(series_.size()) - 1;
}

void TLineChart::Clear(int series) {
  if (series < 0 || series >= SeriesCount()) return;
  series_[static_cast<size_t>(series)].values.clear();
  Invalidate();
}

void TLineChart::Add(int series, double value) {
  if (series < 0 || series >= SeriesCount()) return;
  series_[static_cast<size_t>(series)].values.push_back(value);
  Invalidate();
}

void TLineChart::Range(double& low, double& high) const {
  bool any = false;
  low = high = 0;
  for (const Series& s : series_) {
    for (double v : s.values) {
      low = any ? std::min(low, v) : v;
      high = any ? std::max(high, v) : v;
      any = true;
    }
  }
}

TRect TLineChart::PlotRect() const {
  return {kLineChartAxisWidth, kLineChartMargin, std::max(kLineChartAxisWidth + 1, Width() - kLineChartMargin),
          std::max(kLineChartMargin + 1, Height() - kLineChartMargin)};
}

int TLineChart::ValueY(double v) const {
  double low = 0, high = 0;
  Range(low, high);
  const TRect r = PlotRect();
  if (high <= low) return (r.top + r.bottom) / 2;
  return r.bottom - 1 - static_cast<int>((v - low) / (high - low) * (r.bottom - r.top - 2));
}

int TLineChart::IndexX(size_t index, size_t count) const {
  const TRect r = PlotRect();
  if (count <= 1) return r.left + 1;
  return r.left + 1 + static_cast<int>(static_cast<double>(index) / static_cast<double>(count - 1) * (r.right - r.left - 2));
}

void TLineChart::Paint(Canvas& canvas) {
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

}  // namespace qa
