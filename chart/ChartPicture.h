// Stacked charts of one stock painted onto one picture: a chart control per
// pane type, sharing the first chart's layout object (so all show the same
// bars), each given its band of the picture, the date axis under the last.
// Used where a chart is drawn without a window: the command-line driver and
// the benchmarks.
//
// The bars belong to the caller and must outlive the picture's use of them.
// GUI thread only, like the charts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chart/IndicatorParams.h"
#include "core/StockType.h"
#include "platform/gfx/Image.h"

namespace qa {

class TStockImage;
class TWinControl;

struct TChartPictureOptions {
  std::string StockCode;
  uint8_t Period = 0;   // TStockPeriod
  bool Adjust = false;  // ex-rights adjusted display
  int Width = 1200;
  int Height = 800;
  std::vector<int> PaneTypes = {0, 2, 3};
  int32_t VisibleCount = 0;  // bars shown; 0 keeps the chart's default
  RDataRecord_ZBCS IndicatorParams = DefaultIndicatorParams();
  // When set, the charts are shown on this control (at its top left) and
  // take input from it; it must outlive the picture. Else they are hidden
  // and painted on request only.
  TWinControl* Parent = nullptr;
};

// The band heights of `count` stacked charts in `height` pixels: with more
// than one chart the first takes half, the others share the rest evenly
// (the last takes what rounding leaves).
std::vector<int> StackedChartHeights(int height, int count);

class TChartPicture {
 public:
  // Makes the charts (every pane class of the chart library registered).
  explicit TChartPicture(const TChartPictureOptions& options);
  ~TChartPicture();
  TChartPicture(const TChartPicture&) = delete;
  TChartPicture& operator=(const TChartPicture&) = delete;

  // Hands the bars to every chart (each pane rebuilds its lists and
  // computes) and shows the newest bars.
  void SetBars(const TDayList* bars);
  // Paints every chart (each into its own bitmap).
  void Paint();

  // The charts composed into one picture, each in its band (made on the
  // first call after a paint).
  const TBitmap& Picture() const;
  // The picture as a PNG, written straight from the charts' bitmaps without
  // composing it.
  bool SaveToPng(const std::string& path) const;
  bool EncodePng(std::vector<uint8_t>& out) const;
  size_t ChartCount() const { return charts_.size(); }
  TStockImage& Chart(size_t i) const { return *charts_[i]; }

 private:
  TChartPictureOptions options_;
  std::vector<TStockImage*> charts_;
  std::vector<std::unique_ptr<TStockImage>> owned_;
  std::vector<int> tops_;
  std::vector<int> heights_;
  mutable TBitmap picture_;
  mutable bool composed_ = false;

  // The charts' bitmaps top to bottom when they tile the picture exactly.
  bool Bands(std::vector<const TBitmap*>& bands) const;
};

}  // namespace qa
