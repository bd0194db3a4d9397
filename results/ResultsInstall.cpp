#include "results/ResultsInstall.h"

#include <mutex>

#include "results/CloudResultsInstall.h"
#include "results/FrmZWX_SSJG.h"
#include "results/FrmDYWQ_ZDFBL_TJ.h"
#include "results/FrmHNT.h"
#include "results/FrmDYWQ_ZB_SY.h"
#include "results/FyStatFrm.h"
#include "results/OnlineSearchInstall.h"
#include "results/PickWindows.h"
#include "results/PickingInstall.h"
#include "results/PoolLaunchers.h"
#include "results/ResultLaunchers.h"
#include "results/SignalPopupsInstall.h"
#include "results/SignalRecordInstall.h"

namespace qa::results {
namespace {

// The level statistics dialog of the main menu's tools.
void InstallLevelStatistics() { RegisterDywqStatDialog(); }

// The vov signal window (type 78); the classic-case window opens through
// the launchers.
void InstallVovWindow() { RegisterVovWindow(); }

// The fang-yuan statistics table of the main menu.
void InstallFyStatistics() { RegisterFyStatWindow(); }

// The strategy-pool signal types' window (the default group's).
void InstallStrategyResults() { RegisterStrategyResultWindow(); }
// The signal pop-ups, the summary window and the message toast.
void InstallSignalPopups() { RegisterSignalPopups(); }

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
    InstallVovWindow();
    InstallStrategyResults();
    InstallSignalPopups();
    InstallSignalRecordWindows();
    RegisterOnlineSearchWindows();
  });
}

}  // namespace qa::results
