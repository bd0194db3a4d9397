#include "signals/SignalsInstall.h"

#include <mutex>

#include "signals/calc/CalcInstall.h"
#include "signals/DywqOverlayPanes.h"
#include "signals/MarketStatPanes.h"
#include "signals/SignalPanes.h"

namespace qa::signals {

void InstallSignals() {
  static std::once_flag once;
  std::call_once(once, [] {
    InstallStockCalculator();
    InstallDywqOverlayPanes();
    InstallSignalPanes();
    InstallStatisticsPanes();
  });
}

}  // namespace qa::signals
