/*
 * Calls four pane installers one after another, fund-flow first and grade last, and keeps no state
 * itself.
 */
#include "signals/BarCodePanesInstall.h"

#include "signals/FundFlowPanes.h"
#include "signals/GradePanes.h"
#include "signals/PointPanes.h"
#include "signals/RegionLevelPane.h"

namespace qa {

void InstallBarCodePanes() {
  InstallFundFlowPanes();
  InstallRegionLevelPane();
  InstallPointPanes();
  InstallGradePanes();
}

}  // namespace qa
