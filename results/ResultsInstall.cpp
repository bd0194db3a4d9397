#include "results/ResultsInstall.h"

#include <mutex>

#include "results/FrmZWX_SSJG.h"
#include "results/PickWindows.h"
#include "results/ResultLaunchers.h"

namespace qa::results {

void InstallResultWindows() {
  static std::once_flag once;
  std::call_once(once, [] {
    InstallResultLaunchers();
    RegisterPickWindows();
    RegisterZwxResultsWindow();
  });
}

}  // namespace qa::results
