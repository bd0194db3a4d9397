#include "signals/SignalsInstall.h"

#include <mutex>

#include "signals/calc/CalcInstall.h"

namespace qa::signals {

void InstallSignals() {
  static std::once_flag once;
  std::call_once(once, [] {
    InstallStockCalculator();
  });
}

}  // namespace qa::signals
