#include "results/ResultsInstall.h"

#include <mutex>

#include "results/CloudResultsInstall.h"
#include "results/FrmZWX_SSJG.h"
#include "results/FrmDYWQ_ZDFBL_TJ.h"
#include "results/FyStatFrm.h"
#include "results/OnlineSearchInstall.h"
#include "results/PickWindows.h"
#include "results/PickingInstall.h"
#include "results/PoolLaunchers.h"
#include "results/ResultLaunchers.h"

namespace qa::results {
namespace {

// The level statistics dialog of the main menu's tools.
void InstallLevelStatistics() { RegisterDywqStatDialog(); }

// The fang-yuan statistics table of the main menu.
void InstallFyStatistics() { RegisterFyStatWindow(); }

}  // namespace

void InstallResultWindows() {
  static std::once_flag once;
  std::call_once(once, [] {
    InstallResultLaunchers();
    RegisterPickWindows();
    RegisterZwxResultsWindow();
    InstallLevelStatistics();
    InstallPickingWindows();
    InstallFyStatistics();
    RegisterStockPoolWindows();
    RegisterCloudResultWindows();
    RegisterOnlineSearchWindows();
  });
}

}  // namespace qa::results
