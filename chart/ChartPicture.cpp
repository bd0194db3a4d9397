/*
 * Builds a column of chart controls and turns their separate bitmaps into one image. The
 * constructor fixes the bands and sets up the charts; after that the order is SetBars, Paint, then
 * Picture or one of the PNG calls. The PNG calls stream the bitmaps directly when these tile the
 * picture, and otherwise fall back to the composed picture, which is cached until the next Paint.
 */
#include "chart/ChartPicture.h"

#include <algorithm>

#include "chart/ChartLibrary.h"
#include "chart/OscillatorPanes.h"
#include "chart/StockCalculate.h"
#include "chart/StockImage.h"
#include "chart/StockImageProperty.h"
#include "chart/VolumePanes.h"
#include "platform/gfx/Canvas.h"

namespace qa {

// For 801 pixels and 4 charts the first gets 400, the next two 401 / 3 = 133 each and the last 801
// - 400 - 266 = 135, so the sum is always the full height. A single chart returns early, which
// also keeps count - 1 from being a zero divisor.
std::vector<int> StackedChartHeights(int height, int count) {
  std::vector<int> heights;
  if (count <= 0) return heights;
  height = std::max(height, 0);
  if (count == 1) return {height};
  const int first = height / 2;
  const int rest = (height - first) / (count - 1);
  heights.push_back(first);
  for (int i = 1; i < count - 1; ++i) heights.push_back(rest);
  heights.push_back(height - first - rest * (count - 2));
  return heights;
}

TChartPicture::TChartPicture(const TChartPictureOptions& options) : options_(options) {
  InitChartLibrary();
  heights_ = StackedChartHeights(options_.Height, static_cast<int>(options_.PaneTypes.size()));
  const std::vector<int>& heights = heights_;
  int top = 0;
  for (size_t i = 0; i < options_.PaneTypes.size(); ++i) {
    TStockImage* chart = nullptr;
    if (options_.Parent != nullptr) {
      chart = &options_.Parent->Add<TStockImage>(nullptr);
    } else {
      chart = owned_.emplace_back(std::make_unique<TStockImage>(nullptr)).get();
      chart->SetVisible(false);  // painted on request only
    }
    // The first chart keeps its own layout object and the later ones borrow it, which ties their
    // lifetimes to the first chart's.
    if (!charts_.empty()) chart->SetLayout(&charts_.front()->LayoutObject());
    chart->SetBounds(0, top, options_.Width, heights[i]);
    chart->SetIndicatorParams(options_.IndicatorParams);
    chart->SetStockCode(options_.StockCode);
    chart->SetPeriod(options_.Period);
    chart->SetAdjust(options_.Adjust);
    chart->SetShowDateAxis(i + 1 == options_.PaneTypes.size());
    // Clamped before the cast, since 256 would otherwise wrap to pane type 0.
    chart->SetPaneType(static_cast<uint8_t>(std::clamp(options_.PaneTypes[i], 0, 255)));
    tops_.push_back(top);
    top += heights[i];
    charts_.push_back(chart);
  }
}

// Charts on a parent are removed from last to first. Owned charts are popped from the back,
// because a vector does not promise the order in which it destroys its elements.
TChartPicture::~TChartPicture() {
  // Borrowers first: the first chart owns the shared layout object.
  if (options_.Parent != nullptr) {
    for (auto it = charts_.rbegin(); it != charts_.rend(); ++it) {
      std::unique_ptr<TControl> gone = options_.Parent->RemoveControl(*it);
    }
    return;
  }
  while (owned_.size() > 1) owned_.pop_back();
}

void TChartPicture::SetBars(const TDayList* bars) {
  for (TStockImage* chart : charts_) chart->SetBars(bars);
  if (charts_.empty()) return;
  TStockImage& owner = *charts_.front();
  // Set on the first chart only, as the others share its layout object. This follows the loop so
  // that the charts already have their bars.
  if (options_.VisibleCount > 0) owner.SetVisibleCount(options_.VisibleCount);
  owner.ShowLastBars();
}

void TChartPicture::Paint() {
  for (TStockImage* chart : charts_) chart->Redraw();
  composed_ = false;
}

const TBitmap& TChartPicture::Picture() const {
  if (composed_) return picture_;
  std::vector<const TBitmap*> bands;
  if (Bands(bands)) {
    picture_.SetSizeUnset(options_.Width, options_.Height);  // the bands cover it whole
  } else {
    picture_.SetSize(options_.Width, options_.Height);
    picture_.Clear(kColorWhite);
  }
  Canvas& canvas = picture_.GetCanvas();
  for (size_t i = 0; i < charts_.size(); ++i) canvas.Draw(0, tops_[i], charts_[i]->Bitmap());
  composed_ = true;
  return picture_;
}

bool TChartPicture::Bands(std::vector<const TBitmap*>& bands) const {
  bands.clear();
  for (size_t i = 0; i < charts_.size(); ++i) {
    const TBitmap& b = charts_[i]->Bitmap();
    // A band of no height adds no rows, so it is skipped whatever its bitmap's size; any other
    // mismatch rejects the whole set.
    if (heights_[i] == 0) continue;
    if (b.Width() != options_.Width || b.Height() != heights_[i]) return false;
    bands.push_back(&b);
  }
  return !bands.empty();
}

bool TChartPicture::SaveToPng(const std::string& path) const {
  std::vector<const TBitmap*> bands;
  if (!Bands(bands)) return Picture().SaveToPng(path);
  return SaveStackedPng(path, bands);
}

bool TChartPicture::EncodePng(std::vector<uint8_t>& out) const {
  std::vector<const TBitmap*> bands;
  if (!Bands(bands)) return Picture().EncodePng(out);
  return EncodeStackedPng(bands, out);
}

}  // namespace qa
