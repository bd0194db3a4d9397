/*
 * Installs the signal-sign table, then registers three groups of result windows; freeing goes
 * through the same groups in the same order.
 */
#include "results/CloudResultsInstall.h"

#include "results/CloudStockWindows.h"
#include "results/FrmSCLD_ZFTJ.h"
#include "results/FrmYSS.h"
#include "results/StockGridPanels.h"

namespace qa::results {

void RegisterCloudResultWindows() {
  InstallSignalSignTable();
  RegisterCloudStockWindows();
  RegisterCloudSearchWindows();
  RegisterRadarStatisticsWindow();
}

void FreeCloudResultWindows() {
  FreeCloudStockWindows();
  FreeCloudSearchWindows();
  FreeRadarStatisticsWindow();
}

}  // namespace qa::results
