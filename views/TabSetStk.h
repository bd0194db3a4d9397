// The vertical strip at the left of the chart views: "K线图", "分时图",
// "基本资料", "成交明细", "市场雷达". The main window makes it once and moves it
// into the current view with Place; a click switches the view mode (and the
// intraday view between its chart and its trade detail).
//
// REQUIRES: the strip sits on a window (the main window) before Place moves
// it; its window parent owns it. GUI thread only.
#pragma once

#include "views/TabSet.h"

namespace qa {

inline constexpr int kStkTabKline = 0;
inline constexpr int kStkTabMinute = 1;
inline constexpr int kStkTabProfile = 2;
inline constexpr int kStkTabTrades = 3;
inline constexpr int kStkTabRadar = 4;

class TTabSet_STK : public TTabSetEx {
 public:
  TTabSet_STK();

  // Shown only in view modes 0, 5 and 6, moved onto the host's left-strip
  // host, and the tab of the mode selected (mode 6 keeps tab 3).
  void Place();
  // In mode 6 with the intraday view current: its chart or trade detail.
  void SyncWithMinuteView();
  // Tab 4 shows the market radar window through the result-window
  // launchers (which show it only while hidden and place it only once).
  void Change() override;
  // The radar at RadarPlacement of tab 4, on the screen.
  void ShowRadar();
};

// Where the market radar window first opens, in strip coordinates: right
// of tab 4 and 130 below its top; before 11:30:00 (hhmmss below 113000)
// further right by the chart area's width minus the radar's width minus 10.
TPoint RadarPlacement(int tab_right, int tab_top, int hhmmss, int chart_width, int radar_width);

}  // namespace qa
