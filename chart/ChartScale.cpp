/*
 * Converts between bars or values and pixels. The free functions handle columns from a left edge
 * and a pitch; the class adds the vertical mapping, whose factor UpdateScale derives from the
 * range and plot height. After SetPlot, SetMinValue or SetMaxValue the factor is stale until
 * UpdateScale or SetRange runs.
 */
#include "chart/ChartScale.h"

#include <algorithm>
#include <cmath>

#include "platform/Conventions.h"

namespace qa {

namespace {

int ClampCoordinate(int64_t v) {
  if (v > kMaxChartCoordinate) return kMaxChartCoordinate;
  if (v < -kMaxChartCoordinate) return -kMaxChartCoordinate;
  return static_cast<int>(v);
}

}  // namespace

int ColumnLeftX(int left, double pitch, int column) {
  return ClampCoordinate(left + conv::Round(column * pitch));
}

int BodyLeftX(int left, double pitch, int column) {
  return ClampCoordinate(left + conv::Round(column * pitch + pitch / 6));
}

int BodyRightX(int left, double pitch, int column) {
  const int body_left = BodyLeftX(left, pitch, column);
  const int r = ClampCoordinate(left + conv::Round((column + 0.8333333333333333333) * pitch));
  // With pitch 0.5 and column 0 both edges round to the left edge, so the body is widened to one
  // pixel.
  return body_left < r ? r : body_left + 1;
}

int CenterXOf(int left, double pitch, int column) {
  if (column < 0) return -1;
  return (BodyLeftX(left, pitch, column) + BodyRightX(left, pitch, column)) / 2;
}

// Only the upper end is limited to the visible columns, so callers must expect negative results
// left of the plot. With no visible bars the limit is -1.
int ColumnAtXOf(int left, double pitch, int visible_count, int x) {
  if (!(pitch > 0)) return -1;
  const int64_t column = conv::Trunc((x - left) / pitch);
  const int64_t last = visible_count - 1;
  return ClampCoordinate(column < last ? column : last);
}

void TChartScale::SetRange(double min_value, double max_value) {
  min_value_ = min_value;
  max_value_ = max_value;
  UpdateScale();
}

void TChartScale::UpdateScale() {
  const double span = max_value_ - min_value_;
  scale_ = std::fabs(span) >= 1e-8 && plot_height_ > 0 ? plot_height_ / span : 0;
  max_value_ = scale_ != 0 ? plot_height_ / scale_ + min_value_ : min_value_;
}

// With range 10 to 20, plot top 30 and height 200 the scale is 20, so value 15 lies 100 pixels
// above the bottom edge, at y 130.
int TChartScale::ValueToY(double v) const {
  // The offset is bounded before rounding so that the sum cannot overflow.
  const double offset = std::clamp((v - min_value_) * scale_, -1e12, 1e12);
  return ClampCoordinate(int64_t{plot_top_} + plot_height_ - conv::Round(offset));
}

double TChartScale::YToValue(int y) const {
  if (scale_ == 0) return min_value_;
  return (plot_top_ + plot_height_ - y) / scale_ + min_value_;
}

}  // namespace qa
