#include "signals/SignalsInstall.h"

#include <mutex>

#include "signals/SignalPanes.h"

namespace qa::signals {

void InstallSignals() {
  static std::once_flag once;
  std::call_once(once, [] {
    InstallSignalPanes();
  });
}

}  // namespace qa::signals
