#include "signals/SignalsInstall.h"

#include <mutex>

namespace qa::signals {

void InstallSignals() {
  static std::once_flag once;
  std::call_once(once, [] {});
}

}  // namespace qa::signals
