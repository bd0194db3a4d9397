#include "signals/BarCodePanesInstall.h"

#include "signals/FundFlowPanes.h"
#include "signals/RegionLevelPane.h"

namespace qa {

void InstallBarCodePanes() {
  InstallFundFlowPanes();
  InstallRegionLevelPane();
}

}  // namespace qa
