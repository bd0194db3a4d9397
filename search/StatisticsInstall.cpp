/*
 * Adds the statistics dialogs to the chart services, some directly and some through the class-name
 * registry.
 */
#include "search/StatisticsInstall.h"

#include "chart/SearchServices.h"
#include "search/FrmSSXH_GLTJ.h"
#include "search/FrmSSXH_PLTJ.h"
#include "search/QaRsiSelectConditionFrm.h"
#include "search/SelectStockFrm.h"
#include "search/StatFormKit.h"

namespace qa::search {

void InstallStatisticsWindows() {
  TSearchServices services = SearchServices();
  RegisterSelectStockDialogs(services);
  RegisterFangYuanSearch(services);
  // Must precede InstallSearchDialogs, which reads the services afresh to wrap ShowDialog.
  SetSearchServices(std::move(services));
  RegisterLifeSignalDialogs();
  RegisterProbabilityDialog();
  InstallSearchDialogs();
}

}  // namespace qa::search
