#include "signals/BarCodePanesInstall.h"

#include "signals/FundFlowPanes.h"
#include "signals/PointPanes.h"
#include "signals/RegionLevelPane.h"

namespace qa {

void InstallBarCodePanes() {
  InstallFundFlowPanes();
  InstallRegionLevelPane();
  InstallPointPanes();
}

}  // namespace qa
