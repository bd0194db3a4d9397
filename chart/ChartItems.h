// The clickable and dragged items every chart control owns: the
// indicator-parameter icon left of the pane, the indicator-switch button in
// the title strip and the interval selection dragged with the right button.
//
// The chart routes its mouse events to them (chart/StockImage.cpp) and
// draws them at the end of every pane paint; the rubber rectangle of a
// selection in progress is drawn over the shown picture (PaintOverlay), never
// into the bitmap.
//
// Ownership: the chart owns its items; each refers to its chart. GUI thread
// only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "chart/StockImage.h"

namespace qa {

class Canvas;

// A finished interval selection of a chart: what the interval-statistics
// window is given.
struct RDataRecord_KXQJTJ {
  TStockImage* Chart = nullptr;
  std::string Code;
  uint8_t Period = 0;
  int32_t CustomDays = 0;  // 0 unless the period is the custom one
  bool Adjust = false;
  int32_t StartDate = 0;
  int32_t StartTime = 0;
  int32_t EndDate = 0;
  int32_t EndTime = 0;
  bool operator==(const RDataRecord_KXQJTJ&) const = default;
};

namespace stock_image {

// A clickable picture of the chart (the namesake of the pane's picture
// marks lives in chart/DrawItemZB.h). Its Rect is set where it was last
// drawn and emptied at every paint.
class TDrawItem_TXFH : public TDrawItem_GPTX {
 public:
  using TDrawItem_GPTX::TDrawItem_GPTX;
  ~TDrawItem_TXFH() override;

  bool Enabled = false;
  const TRect& Rect() const { return rect_; }
  void SetOnClick(TStockImage::TChartEvent handler) { on_click_ = std::move(handler); }
  bool HasOnClick() const { return static_cast<bool>(on_click_); }
  const TStockImage::TChartEvent& OnClick() const { return on_click_; }

  // Enabled, OnClick assigned, the chart showing and holding a pane.
  bool IsActive() const;
  bool HitTest(int x, int y) const;
  // A left click inside Rect runs the item's action; true when it did.
  bool Click(TMouseButton button, int x, int y);

 protected:
  // Raises OnClick(chart).
  virtual void Action();
  TRect rect_;

 private:
  TStockImage::TChartEvent on_click_;
};

}  // namespace stock_image

// The indicator-parameter icon: the picture "imgZBSZ" just left of the
// pane's bottom-left corner; the owner view enables it and sets OnClick.
class TDrawItem_ZBCSSZ : public stock_image::TDrawItem_TXFH {
 public:
  using TDrawItem_TXFH::TDrawItem_TXFH;
  void Draw(Canvas& canvas);
};

// The indicator-switch button at the right end of the title strip. The
// pane's constructor disables it; panes with a switch caption enable it.
class TDrawItem_ZBQH : public stock_image::TDrawItem_TXFH {
 public:
  static constexpr int ButtonWidth = kSwitchButtonWidth;
  static constexpr int ButtonHeight = 16;
  static constexpr int kCorner = 5;
  static constexpr TColor kButtonColor = 3420982;
  static constexpr TColor kArrowColor = 13092807;

  using TDrawItem_TXFH::TDrawItem_TXFH;
  // The button's bottom-left corner on the screen, set by a click.
  TPoint ScreenPoint{-1, -1};
  // Draws the button in the right end of `strip` (the title strip).
  void Draw(Canvas& canvas, const TRect& strip, std::string_view caption);
  // The room the layout keeps for it: ButtonWidth while active, else 0.
  int ButtonSpace() const { return IsActive() ? ButtonWidth : 0; }

 protected:
  void Action() override;
};

// The interval selection: a right-button drag across the bars selects the
// bars from the one under the press to the one under the release. While
// the drag lasts the pointer is confined to the chart's plot band; the
// confinement ends at any release and whenever the form loses the focus.
class TDrawItem_KXQJTJ : public TDrawItem_GPTX {
 public:
  using TDrawItem_GPTX::TDrawItem_GPTX;
  ~TDrawItem_KXQJTJ() override;

  // Off until the view switches on its interval-statistics tool.
  bool Enabled = false;
  RDataRecord_KXQJTJ Selection;
  TPoint StartPoint{-1, -1};
  TPoint CurrentPoint{-1, -1};
  bool Dragging = false;

  void MouseDown(TMouseButton button, int x, int y);
  void MouseMove(TShiftState shift, int x, int y);
  void MouseUp(TMouseButton button, int x, int y);
  // Copies a held selection out and clears it; false when none is held.
  bool TakeSelection(RDataRecord_KXQJTJ& out);
  // The rubber rectangle of a drag in progress (white XOR, no fill).
  void PaintOverlay(Canvas& canvas) const;

 private:
  void BuildSelection();
  void EndDrag();
  // Asks the chart to show the old and new rubber rectangle.
  void InvalidateRubber(TPoint corner);
};

}  // namespace qa
