// The period bar above the K-line chart: 18 captions (the minute chart and
// every chart period, two custom periods and "更多>>") and the menu of custom
// day counts. A click is forwarded to the main-view host (views/NavBarHost.h);
// the chart views tell the bar their period with SetPeriod / SetCustomDays.
//
// Ownership: the graph owns its paint box (on its panel) and the menu.
// GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx/GfxTypes.h"
#include "views/StockGraph.h"

namespace qa {

class Canvas;
class TPaintBox;
class TPopupMenu;

struct TNavBarBTRec {
  uint8_t period = 0;
  int32_t value = 0;  // a day count for custom periods
  TRect rect{};       // filled while painting
  std::string caption;
};

inline constexpr int kNavBarButtonCount = 18;
inline constexpr int kNavBarMinuteButton = 0;
inline constexpr uint8_t kPeriodCustomDays = 3;
inline constexpr int kNavBarCaptionGap = 12;
inline constexpr int kCustomDaysDefault = 16;

class TNavBarStockGraph : public TCompositeStockGraph {
 public:
  TNavBarStockGraph();
  ~TNavBarStockGraph() override;

  // Highlight period := period, custom day count := 0, repaint.
  void SetPeriod(uint8_t period);
  // Custom day count := days, highlight period := 3, repaint.
  void SetCustomDays(int days);
  void SetCaptionLeft(int x);

  void Redraw() override;
  // Paints the bar on canvas (width x height) and stores the captions'
  // rectangles.
  void PaintTo(Canvas& canvas, int width, int height);
  // The caption colour of button i in the host's view mode.
  TColor ButtonColor(int i) const;
  // The button whose caption rectangle holds the point, or -1.
  int HitTest(int x, int y) const;

  // Mouse over the bar (paint-box coordinates).
  void BarMouseMove(int x, int y);
  // Release on the bar; screen: the point for the custom-days menu.
  void BarMouseUp(int x, int y, TPoint screen);
  // The menu's entries: 0 opens the dialog, 2..15 apply that many days.
  void CustomDaysPicked(int tag);
  // Checks the menu entry of the current custom period (none otherwise).
  void UpdateMenuChecks();

  const std::array<TNavBarBTRec, kNavBarButtonCount>& Buttons() const { return buttons_; }
  uint8_t HighlightPeriod() const { return period_; }
  int CustomDays() const { return custom_days_; }
  int CaptionLeft() const { return caption_left_; }
  TPaintBox& PaintBox() const { return *box_; }
  TPopupMenu& DaysMenu() const { return *menu_; }

 private:
  // Mode 6 back to 0, highlight, then the host applies the choice.
  void Choose(uint8_t period, int value);

  TPaintBox* box_;
  std::unique_ptr<TPopupMenu> menu_;
  std::array<TNavBarBTRec, kNavBarButtonCount> buttons_;
  int custom_days_ = 0;
  uint8_t period_ = 3;
  int caption_left_ = 0;
};

// Registers the period bar (captions from x = 28) as the chart-style views'
// period bar; UnregisterPeriodBar takes it back.
void RegisterPeriodBar();
void UnregisterPeriodBar();
}  // namespace qa
