// A small line chart: series of values drawn as polylines over a shared
// value range, index on the horizontal axis, in a framed plot with the
// range's bounds written at the left. Enough for tools that show a series
// and a curve laid over it (the stand-in for a chart component's line
// series).
//
// GUI thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/gfx/Control.h"

namespace qa {

class TLineChart : public TCustomControl {
 public:
  struct Series {
    TColor color = 0;
    std::vector<double> values;
  };

  TLineChart();
  // A new empty series; its index.
  int AddSeries(TColor color);
  int SeriesCount() const { return static_cast<int>(series_.size()); }
  const Series& GetSeries(int i) const { return series_[static_cast<size_t>(i)]; }
  void Clear(int series);
  void Add(int series, double value);
  // The smallest and largest value of every series (0, 0 when all empty).
  void Range(double& low, double& high) const;
  // The plot area inside the frame and the left axis texts.
  TRect PlotRect() const;
  // The y of a value in the plot; the x of an index of `count` points.
  int ValueY(double v) const;
  int IndexX(size_t index, size_t count) const;

 protected:
  void Paint(Canvas& canvas) override;

 private:
  std::vector<Series> series_;
};

}  // namespace qa
