// The one mapping of a chart pane between bars and values and pixels.
//
// Horizontally a pane is cut into bar columns of a fractional pitch (pixels
// per column); column 0 shows the first visible bar. The column functions
// below are the only place where column edges, candle bodies and bar centres
// are computed: the layout object (chart/StockImageProperty.h) and the
// pane's scale both use them. Vertically the plot area maps a value range
// linearly, the minimum on the plot's bottom edge.
//
// Rounding is half to even (conv::Round), so the same pitch gives the same
// pixels everywhere. Pixel results are clamped into kMaxChartCoordinate so
// that a wild value never turns into a line millions of pixels long.
//
// Plain value; GUI thread like the pane that owns it.
#pragma once

#include <cstdint>

namespace qa {

inline constexpr int kMaxChartCoordinate = 1 << 16;

// Left edge of a column: left + Round(column * pitch).
int ColumnLeftX(int left, double pitch, int column);
// Left edge of a candle body: left + Round(column * pitch + pitch / 6).
int BodyLeftX(int left, double pitch, int column);
// Right edge of a candle body: left + Round((column + 5/6) * pitch), at least
// one pixel right of the body's left edge.
int BodyRightX(int left, double pitch, int column);
// Centre of a bar (its shadow line): the middle of the body, -1 for a
// negative column.
int CenterXOf(int left, double pitch, int column);
// The column under x: Trunc((x - left) / pitch), at most visible_count - 1.
// -1 when the pitch is not positive.
int ColumnAtXOf(int left, double pitch, int visible_count, int x);

class TChartScale {
 public:
  // ---- horizontal: bar index <-> x ----
  void SetColumns(int plot_left, double bar_pitch, int first_index) {
    plot_left_ = plot_left;
    bar_pitch_ = bar_pitch;
    first_index_ = first_index;
  }
  int PlotLeft() const { return plot_left_; }
  double BarPitch() const { return bar_pitch_; }
  int FirstIndex() const { return first_index_; }

  int ColumnX(int column) const { return ColumnLeftX(plot_left_, bar_pitch_, column); }
  int BodyLeft(int column) const { return BodyLeftX(plot_left_, bar_pitch_, column); }
  int BodyRight(int column) const { return BodyRightX(plot_left_, bar_pitch_, column); }
  int CenterX(int column) const { return CenterXOf(plot_left_, bar_pitch_, column); }
  // Centre of the bar at `index` of the displayed list.
  int IndexToX(int index) const { return CenterX(index - first_index_); }

  // ---- vertical: value <-> y ----
  void SetPlot(int plot_top, int plot_height) {
    plot_top_ = plot_top;
    plot_height_ = plot_height;
  }
  int PlotTop() const { return plot_top_; }
  int PlotHeight() const { return plot_height_; }

  double MaxValue() const { return max_value_; }
  double MinValue() const { return min_value_; }
  // Pixels per value unit; 0 when the range or the plot is empty.
  double Scale() const { return scale_; }
  void SetMaxValue(double v) { max_value_ = v; }
  void SetMinValue(double v) { min_value_ = v; }
  // Takes the range and runs UpdateScale.
  void SetRange(double min_value, double max_value);
  // Scale = PlotHeight / (Max - Min) when the range is at least 1e-8 and the
  // plot has height, else 0; then Max is moved to the value of the plot's
  // top edge (PlotHeight / Scale + Min), or to Min when Scale is 0.
  void UpdateScale();

  // PlotTop + PlotHeight - Round((v - Min) * Scale).
  int ValueToY(double v) const;
  // Min when Scale is 0, else (PlotTop + PlotHeight - y) / Scale + Min.
  double YToValue(int y) const;

  bool operator==(const TChartScale&) const = default;

 private:
  int plot_left_ = 0;
  double bar_pitch_ = 0;
  int first_index_ = 0;
  int plot_top_ = 0;
  int plot_height_ = 0;
  double max_value_ = 0;
  double min_value_ = 0;
  double scale_ = 0;
};

}  // namespace qa
