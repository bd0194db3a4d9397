// TPaneHost: what a pane (TStockCalculate) and a layout object
// (TStockImageProperty) need of the chart control they belong to. The chart
// control implements it; tests implement it over a plain bitmap.
//
// A chart owns its pane, its title area and (while it is that object's
// Owner) its layout object; it draws the pane into an off-screen bitmap and
// shows the bitmap. What follows the mouse (cursor values, crosshair) is
// drawn straight onto the parent's surface (ParentCanvas), never into the
// bitmap.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <string_view>

#include "chart/StockCalculateData.h"
#include "platform/gfx/GfxTypes.h"

namespace qa {

class Canvas;
class TStockImageProperty;
class TDrawItem_TX_BTQY;

// What a pane copies from its chart when it is attached: the data settings
// and bars (chart/StockCalculateData.h) and the chart's display flags.
struct TPaneAttachSource {
  TPaneDataSource Data;
  bool ShowDateAxis = false;
  bool ShowPeriodLabel = false;
  bool DisplayMessageSign = false;
};

// Hint kinds a chart's Tag carries for the program's hint display.
inline constexpr int64_t kHintKindOrdinary = 0;
inline constexpr int64_t kHintKindBarAnnotation = 11100001;
inline constexpr int64_t kHintKindDywqItem = 11100004;

// Width of the indicator-switch button in the title strip while it is shown.
inline constexpr int kSwitchButtonWidth = 85;

class TPaneHost {
 public:
  virtual ~TPaneHost();

  // ---- layout ----
  // The layout object the chart uses now (its own or the first chart's of a
  // stacked panel) and its own title area.
  virtual TStockImageProperty& LayoutObject() = 0;
  virtual TDrawItem_TX_BTQY& TitleArea() = 0;
  // The chart's copy of the indicator parameter block.
  virtual const RDataRecord_ZBCS& ChartIndicatorParams() const = 0;
  // The displayed bar list of the chart's pane (PaneBars); null without a
  // pane or data. The layout object pages over this list.
  virtual const TDayList* PaneBars() const = 0;

  // ---- bitmap ----
  // The canvas of the chart's off-screen bitmap and its size (the chart's
  // client size).
  virtual Canvas& ImageCanvas() = 0;
  virtual int ImageWidth() const = 0;
  virtual int ImageHeight() const = 0;
  // The pane finished painting the bitmap (called once per paint, also when
  // the paint ended by an error): the chart shows the new picture.
  virtual void ImageChanged() {}

  // ---- placement ----
  virtual bool HasParent() const = 0;
  // Visible and with a parent.
  virtual bool IsShowing() const = 0;
  // The chart and every parent up the chain are visible.
  virtual bool IsOnScreen() const = 0;
  // The chart's Left and Top in its parent.
  virtual TPoint ImageOrigin() const = 0;
  // The parent's surface for drawing what follows the mouse, in the
  // parent's client coordinates; null without a parent.
  virtual Canvas* ParentCanvas() = 0;

  // ---- hints and redraw ----
  // The chart's Tag: which hint window the hint display uses.
  virtual void SetHintKind(int64_t kind) = 0;
  // Shows `text` at once as the chart's hint at (x, y); empty hides it.
  virtual void ShowPaneHint(int x, int y, std::string_view text) = 0;
  // Redraws the chart unless it is hidden or redraws are suspended.
  virtual void RedrawIfVisible() = 0;

  // ---- what a pane takes from the chart ----
  virtual TPaneAttachSource AttachSource() const = 0;
  // Whether the pane's line-title strip is laid out and drawn.
  virtual bool ShowLineTitles() const = 0;

  // ---- the chart's clickable items in the title strip ----
  // kSwitchButtonWidth while the indicator-switch button is active (enabled,
  // with a click handler, on a showing chart with a pane), else 0.
  virtual int SwitchButtonWidth() const { return 0; }
  virtual void SetSwitchButtonEnabled(bool /*on*/) {}
  // Draws the indicator-parameter icon, then the switch button with
  // `switch_caption` (not drawn when empty) in `strip`.
  virtual void DrawChartItems(std::string_view /*switch_caption*/, const TRect& /*strip*/) {}
};

}  // namespace qa
