/*
 * Runs the signal folder's installers in a fixed order, once per process. Concurrent callers wait
 * inside call_once until the first run has finished. If an installer throws, the flag stays unset
 * and the next call begins again with the first installer.
 */
#include "signals/SignalsInstall.h"

#include <mutex>

#include "signals/calc/CalcInstall.h"
#include "signals/BarCodePanesInstall.h"
#include "signals/DywqOverlayPanes.h"
#include "signals/DywqSectionLibrary.h"
#include "signals/FormationPane.h"
#include "signals/LinePanes.h"
#include "signals/MacdKdjSignalPanes.h"
#include "signals/DywqStatCalc.h"
#include "signals/SSXHPanes.h"
#include "signals/MarketStatPanes.h"
#include "signals/SignalPanes.h"

namespace qa::signals {

void InstallSignals() {
  static std::once_flag once;
  std::call_once(once, [] {
    InstallStockCalculator();
    InstallDywqOverlayPanes();
    InstallSignalPanes();
    InstallDywqSectionLibrary();
    InstallLinePanes();
    InstallFormationPane();
    InstallMacdKdjSignalPanes();
    InstallDywqStatistics();
    InstallSSXHPanes();
    InstallStatisticsPanes();
    InstallBarCodePanes();
  });
}

}  // namespace qa::signals
