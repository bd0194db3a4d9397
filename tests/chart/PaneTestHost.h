// A chart stand-in for the pane and layout tests: a bitmap (or a recording
// canvas) of a given size, its own layout object and title area, a parent
// surface that records what goes straight onto the parent, and counters of
// what the pane asked of the chart.
#pragma once

#include <memory>
#include <string>

#include "chart/IndicatorParams.h"
#include "chart/PaneHost.h"
#include "chart/StockCalculate.h"
#include "chart/StockImageProperty.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/RecordingCanvas.h"

namespace qa::testing_pane {

// Colours easy to tell apart in pixel probes.
inline RDataRecord_ZBCS TestParams() {
  RDataRecord_ZBCS p = DefaultIndicatorParams();
  p.ImageBackColor = kColorBlack;
  p.TableLineColor = Rgb(200, 0, 0);
  p.TitleColor = Rgb(0, 200, 200);
  p.DataColor = Rgb(200, 200, 0);
  p.UpKline = Rgb(255, 80, 80);
  p.DownKline = Rgb(80, 255, 80);
  p.FontBold = false;
  p.LineBold = false;
  return p;
}

class TestHost : public TPaneHost {
 public:
  // recording: draw into a RecordingCanvas instead of a bitmap.
  TestHost(int width, int height, bool recording = false)
      : params_(TestParams()), layout_(std::make_unique<TStockImageProperty>(this)), title_area_(this) {
    if (recording) recorder_ = std::make_unique<RecordingCanvas>(TSize{width, height});
    SetSize(width, height);
  }

  void SetSize(int width, int height) {
    width_ = width;
    height_ = height;
    if (!recorder_) bitmap_.SetSize(width, height);
  }

  // Uses another chart's layout object (a stacked panel's lower chart).
  void BorrowLayout(TStockImageProperty& other) { borrowed_ = &other; }

  TBitmap& Bitmap() { return bitmap_; }
  RecordingCanvas* Recorder() { return recorder_.get(); }
  RecordingCanvas& Parent() { return parent_; }

  // ---- what the tests set ----
  RDataRecord_ZBCS params_;
  TPaneAttachSource source_;
  const TDayList* bars_ = nullptr;  // PaneBars while no pane is set
  TStockCalculate* pane_ = nullptr;
  bool has_parent_ = true;
  bool visible_ = true;
  bool show_line_titles_ = true;
  int switch_width_ = 0;
  TPoint origin_{10, 40};

  // ---- what the pane did ----
  int image_changed_ = 0;
  int redraws_ = 0;
  int64_t hint_kind_ = -1;
  std::string hint_;
  bool switch_enabled_ = true;
  std::string items_caption_;
  TRect items_strip_;

  // ---- TPaneHost ----
  TStockImageProperty& LayoutObject() override { return borrowed_ ? *borrowed_ : *layout_; }
  TDrawItem_TX_BTQY& TitleArea() override { return title_area_; }
  const RDataRecord_ZBCS& ChartIndicatorParams() const override { return params_; }
  const TDayList* PaneBars() const override { return pane_ ? pane_->DisplayedBars() : bars_; }
  Canvas& ImageCanvas() override {
    if (recorder_) return *recorder_;
    return bitmap_.GetCanvas();
  }
  int ImageWidth() const override { return width_; }
  int ImageHeight() const override { return height_; }
  void ImageChanged() override { ++image_changed_; }
  bool HasParent() const override { return has_parent_; }
  bool IsShowing() const override { return has_parent_ && visible_; }
  bool IsOnScreen() const override { return has_parent_ && visible_; }
  TPoint ImageOrigin() const override { return origin_; }
  Canvas* ParentCanvas() override { return has_parent_ ? &parent_ : nullptr; }
  void SetHintKind(int64_t kind) override { hint_kind_ = kind; }
  void ShowPaneHint(int, int, std::string_view text) override { hint_ = text; }
  void RedrawIfVisible() override { ++redraws_; }
  TPaneAttachSource AttachSource() const override {
    TPaneAttachSource s = source_;
    s.Data.IndicatorParams = &params_;
    return s;
  }
  bool ShowLineTitles() const override { return show_line_titles_; }
  int SwitchButtonWidth() const override { return switch_width_; }
  void SetSwitchButtonEnabled(bool on) override { switch_enabled_ = on; }
  void DrawChartItems(std::string_view caption, const TRect& strip) override {
    items_caption_ = caption;
    items_strip_ = strip;
  }

 private:
  std::unique_ptr<TStockImageProperty> layout_;
  TStockImageProperty* borrowed_ = nullptr;
  TDrawItem_TX_BTQY title_area_;
  std::unique_ptr<RecordingCanvas> recorder_;
  TBitmap bitmap_;
  RecordingCanvas parent_{TSize{1000, 800}};
  int width_ = 0;
  int height_ = 0;
};

}  // namespace qa::testing_pane
