#include "results/ResultsInstall.h"

#include <mutex>

namespace qa::results {

void InstallResultWindows() {
  static std::once_flag once;
  std::call_once(once, [] {});
}

}  // namespace qa::results
