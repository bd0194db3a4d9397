// What the windows built above the main window (signal panes, result,
// search and stock-pool windows) ask of it: show a stock picked in one of
// their views or grids, set the charts' period, and enlarge or shrink the
// price-distribution table. The main window implements it and registers
// itself while it lives; without it the calls do nothing.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <string>

namespace qa {

class TBaseView;

class IMainWindowServices {
 public:
  virtual ~IMainWindowServices() = default;
  // A stock picked in a view or grid of another window: the main window
  // makes it current and shows it in its charts.
  virtual void OnViewSelectStock(TBaseView* sender, const std::string& code) = 0;
  // The charts' period (a TStockPeriod code); with the custom period, the
  // day count (taken only above 1). The current stock is shown again
  // unless the main window shows one of its lists.
  virtual void SetChartPeriod(uint8_t period, int days) = 0;
  // "放大": the price-distribution table of the current stock in the
  // display area, remembering the mode to go back to; "缩小": back to that
  // mode when it was a chart mode, else to the K-line chart.
  virtual void EnlargePriceTable() = 0;
  virtual void ShrinkPriceTable() = 0;
};

// Not owned; null unregisters. REQUIRES: the services outlive their
// registration.
void SetMainWindowServices(IMainWindowServices* services);
IMainWindowServices* MainWindowServices();

}  // namespace qa
