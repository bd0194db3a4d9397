/*
 * Keeps the selected tab and the host's view mode in step in both directions. Change carries a
 * selected tab to the host, while Place and SyncWithMinuteView read the host and select the
 * matching tab. These also go through SetTabIndex and so raise Change; the circle ends because an
 * unchanged index is ignored and Change touches the host only where its state differs. The radar
 * tab opens a window and leaves the view mode alone.
 */
#include "views/TabSetStk.h"

#include "chart/ResultWindowLaunchers.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "views/BaseView.h"
#include "views/NavBarHost.h"

namespace qa {
namespace {

constexpr int kRadarDown = 130;
constexpr int kRadarMargin = 10;
constexpr int kMorningClose = 113000;

}  // namespace

TTabSet_STK::TTabSet_STK() {
  SetVisible(false);
  SetAlign(TAlign::kLeft);
  SetWidth(kLeftStripWidth);
  SetPainter(kTabPainterZB);
  // The order must match the kStkTab constants, which are used as indexes into this list.
  Tabs() = {"K线图", "分时图", "基本资料", "成交明细", "市场雷达"};
}

void TTabSet_STK::Place() {
  IMainViewHost* host = MainViewHost();
  // Without a host the mode is -1, which matches no view, so the strip is hidden and host is not
  // used below.
  const int mode = host != nullptr ? host->ViewMode() : -1;
  const bool shown = mode == kViewModeKline || mode == kViewModeProfile || mode == kViewModeMinute;
  SetVisible(shown);
  if (!shown) return;
  TWinControl* place = host->LeftStripHost();
  if (place == nullptr) return;
  if (Parent() != place && Parent() != nullptr) (void)SetParent(place);
  if (mode == kViewModeKline) {
    SetTabIndex(kStkTabKline);
  } else if (mode == kViewModeProfile) {
    // Two tabs belong to the minute mode, so either one is kept; from another tab, such as the
    // radar, the selection goes to the minute chart.
    SetTabIndex(kStkTabProfile);
  } else if (TabIndex() != kStkTabMinute && TabIndex() != kStkTabTrades) {
    SetTabIndex(kStkTabMinute);
  }
}

void TTabSet_STK::SyncWithMinuteView() {
  IMainViewHost* host = MainViewHost();
  if (!Visible() || host == nullptr || host->ViewMode() != kViewModeMinute) return;
  const IMinuteViewControl* minute = host->CurrentMinuteView();
  if (minute == nullptr) return;
  // The view already has the state that is selected here, so the Change this raises does not set
  // its mode again.
  SetTabIndex(minute->IsTradeList() ? kStkTabTrades : kStkTabMinute);
}

void TTabSet_STK::Change() {
  // Runs the OnChange handler first, while the host is still in the old mode.
  TTabSetEx::Change();
  IMainViewHost* host = MainViewHost();
  if (host == nullptr) return;
  auto to_mode = [host](int mode) {
    if (host->ViewMode() != mode) host->SetViewMode(mode);
  };
  switch (TabIndex()) {
    case kStkTabKline:
      to_mode(kViewModeKline);
      break;
    case kStkTabProfile:
      to_mode(kViewModeProfile);
      break;
    case kStkTabMinute:
    case kStkTabTrades: {
      // The mode is switched before the minute view is fetched, so that the view asked is the one
      // current after the switch; there may be none.
      to_mode(kViewModeMinute);
      const bool trades = TabIndex() == kStkTabTrades;
      if (IMinuteViewControl* minute = host->CurrentMinuteView(); minute != nullptr && minute->IsTradeList() != trades) {
        minute->SetMode(trades ? kMinuteModeTrades : kMinuteModeChart);
      }
      break;
    }
    case kStkTabRadar:
      // The radar tab stays selected, so a further click on it raises no Change until another tab
      // has been selected.
      ShowRadar();
      break;
    default:
      break;
  }
}

void TTabSet_STK::ShowRadar() {
  IMainViewHost* host = MainViewHost();
  TSignalResultLaunchers& launchers = SignalResultLaunchers();
  const int chart_width = host != nullptr ? host->ChartAreaWidth() : 0;
  const TPoint p = RadarPlacement(TabRightOf(kStkTabRadar), TabTopOf(kStkTabRadar), GetRealTimeData().Time(),
                                  chart_width, launchers.FrmSCLDWidth());
  // The placement is in strip coordinates, and the launcher is given screen coordinates.
  launchers.ShowFrmSCLD(ClientToScreen(p));
}

TPoint RadarPlacement(int tab_right, int tab_top, int hhmmss, int chart_width, int radar_width) {
  TPoint p{tab_right + 1, tab_top + kRadarDown};
  // With tab_right 20, tab_top 293, a chart of 800 and a radar of 300, the result at 100000 is x =
  // 21 + 490 = 511 and y = 423; from 113000 on x stays 21.
  if (hhmmss < kMorningClose) p.x += chart_width - radar_width - kRadarMargin;
  return p;
}

}  // namespace qa
