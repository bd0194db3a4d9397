// What the period bar and the tab strips ask of the main window, which is
// built above the views: the view mode, applying a chart period or a custom
// period of N days, and the custom-days dialog of the K-line views.
//
// Without a registered host the strips paint and track the mouse but their
// clicks change nothing. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace qa {

class TWinControl;

// The intraday view as the left strip switches it.
inline constexpr int kMinuteModeChart = 0;
inline constexpr int kMinuteModeTrades = 1;  // the trade detail list
class IMinuteViewControl {
 public:
  virtual ~IMinuteViewControl() = default;
  virtual bool IsTradeList() const = 0;
  virtual void SetMode(int mode) = 0;
};

// View modes of the main window the strips know.
inline constexpr int kViewModeKline = 0;
inline constexpr int kViewModeProfile = 5;
inline constexpr int kViewModeMinute = 6;

class IMainViewHost {
 public:
  virtual ~IMainViewHost() = default;
  virtual int ViewMode() const = 0;
  // Switches the display area to the mode's view.
  virtual void SetViewMode(int mode) = 0;
  // A chart period (a TStockPeriod code) for the chart views.
  virtual void ApplyPeriod(uint8_t period) = 0;
  // The custom period of `days` days.
  virtual void ApplyCustomDays(int days) = 0;
  // The current view's left-strip host (minute and K-line views) or display
  // panel (company profile); null for other views.
  virtual TWinControl* LeftStripHost() { return nullptr; }
  // The current view when it is the intraday view, else null.
  virtual IMinuteViewControl* CurrentMinuteView() { return nullptr; }
  // The pane type of the active chart when the current view is a K-line
  // chart view, else -1; SetKlineType sets it on that view.
  virtual int ActiveKlineType() { return -1; }
  virtual void SetKlineType(int type) { (void)type; }
  // The width of the current view's chart area (minute and K-line views);
  // half the main window's width for other views.
  virtual int ChartAreaWidth() { return 0; }
  // Runs the main menu's item of that caption ("系统设置").
  virtual void RunMenuItem(const std::string& caption) { (void)caption; }
};

// Not owned; null unregisters. REQUIRES: the host outlives its registration.
void SetMainViewHost(IMainViewHost* host);
IMainViewHost* MainViewHost();

// The custom-days dialog: shows `days` first; true with the entered count in
// `days` on OK. Unregistered: the entry does nothing.
using AskCustomDaysFn = std::function<bool(int& days)>;
void SetAskCustomDays(AskCustomDaysFn ask);
const AskCustomDaysFn& AskCustomDays();

}  // namespace qa
