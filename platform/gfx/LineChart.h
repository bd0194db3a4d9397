// A small line chart: series of values drawn as polylines over a shared
// value range, index on the horizontal axis.
//
// Two looks:
//  - framed (the default): a framed plot with the range's bounds written at
//    the left; enough for tools that show a series and a curve laid over it.
//  - axes (SetAxisMode): a left value axis and a bottom index axis with
//    ticks and formatted labels, each fixed to a range or automatic over the
//    data, pixel margins around them, series with a pen width, a title and
//    a label per point (the bottom axis shows the point labels when the
//    first series has them), an after-draw hook and a vertical hover line
//    drawn over the plot after everything else (a plain redraw: moving it
//    repaints the control, nothing is inverted on screen).
//
// GUI thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/gfx/Control.h"

namespace qa {

class TLineChart : public TCustomControl {
 public:
  struct Series {
    TColor color = 0;
    std::vector<double> values;
    // Axis mode only.
    std::vector<std::string> labels;  // one per point, or none
    std::string title;
    int pen_width = 1;
    bool visible = true;
  };

  struct Axis {
    bool automatic = true;
    double minimum = 0;
    double maximum = 1;
    std::string format = "0.##";  // FormatFloat pattern of the labels
    bool visible = true;
    TColor line_color = kColorGray;
    int line_width = 1;
    int tick_length = 4;
    int minor_tick_length = 2;
    TColor label_color = kColorBlack;
    std::string font_name;  // empty: the control's font
    int font_size = 9;
  };

  struct Margins {
    int left = 0, top = 0, right = 0, bottom = 0;
  };

  TLineChart();
  // A new empty series; its index.
  int AddSeries(TColor color);
  int SeriesCount() const { return static_cast<int>(series_.size()); }
  const Series& GetSeries(int i) const { return series_[static_cast<size_t>(i)]; }
  Series& MutableSeries(int i) { return series_[static_cast<size_t>(i)]; }
  void Clear(int series);
  void Add(int series, double value);
  // A point with its label (axis mode shows the labels on the bottom axis).
  void Add(int series, double value, std::string label);
  // The smallest and largest value of every visible series (0, 0 when all
  // empty).
  void Range(double& low, double& high) const;
  // The plot area (inside the frame, or between the axes).
  TRect PlotRect() const;
  // The y of a value in the plot; the x of an index of `count` points
  // (framed look).
  int ValueY(double v) const;
  int IndexX(size_t index, size_t count) const;

  // ---- axis look ----
  void SetAxisMode(bool on);
  bool AxisMode() const { return axis_mode_; }
  Axis& LeftAxis() { return left_; }
  Axis& BottomAxis() { return bottom_; }
  const Axis& LeftAxis() const { return left_; }
  const Axis& BottomAxis() const { return bottom_; }
  // Fixes an axis to min..max (automatic off).
  void SetLeftRange(double minimum, double maximum);
  void SetBottomRange(double minimum, double maximum);
  void SetMargins(Margins m);
  const Margins& GetMargins() const { return margins_; }
  // The ranges the axes use now (the fixed ones, or the data's).
  void LeftRange(double& low, double& high) const;
  void BottomRange(double& low, double& high) const;
  // Pixel of a value on the left axis, of a point index on the bottom one.
  int ValueToY(double v) const;
  int IndexToX(double index) const;
  // The point index nearest to client x within the bottom range, or -1
  // outside the plot.
  int PointAtX(int x) const;

  // Runs after the series are drawn, before the hover line.
  void SetOnAfterDraw(std::function<void(TLineChart&, Canvas&)> h) { on_after_draw_ = std::move(h); }
  // A vertical line across the plot at client x in `color` and `width`;
  // -1 removes it. Only the control is repainted.
  void SetHoverX(int x);
  int HoverX() const { return hover_x_; }
  void SetHoverPen(TColor color, int width) { hover_color_ = color; hover_width_ = width; }

 protected:
  void Paint(Canvas& canvas) override;

 private:
  void PaintFramed(Canvas& canvas);
  void PaintAxes(Canvas& canvas);
  // Label steps of the left axis from low to high.
  std::vector<double> LeftTicks(double low, double high) const;
  std::vector<int> BottomTicks(double low, double high) const;
  std::string BottomLabel(int index) const;
  // Width of the left labels and height of the bottom ones.
  int LeftLabelWidth() const;
  int BottomLabelHeight() const;

  std::vector<Series> series_;
  bool axis_mode_ = false;
  Axis left_, bottom_;
  Margins margins_;
  std::function<void(TLineChart&, Canvas&)> on_after_draw_;
  int hover_x_ = -1;
  TColor hover_color_ = kColorWhite;
  int hover_width_ = 2;
};

}  // namespace qa
