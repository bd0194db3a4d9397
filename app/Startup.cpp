#include "app/Startup.h"

#include <mutex>
#include <string>
#include <vector>

#include "app/AlarmFrms.h"
#include "app/AutoUpdateFrm.h"
#include "app/FeatureItems.h"
#include "app/MainMessages.h"
#include "app/MyStocks.h"
#include "app/SmallFrms.h"
#include "app/SysSettingFrm.h"
#include "app/UpdateFileFrm.h"
#include "chart/ChartLibrary.h"
#include "chart/ChartServices.h"
#include "chart/GlobalParamsLoad.h"
#include "chart/KlineMarkAnnotations.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/files/LocalDataStore.h"
#include "core/files/StockManagerHooks.h"
#include "core/settings/ConfigFile.h"
#include "platform/Clock.h"
#include "platform/Delphi.h"
#include "platform/Files.h"
#include "platform/Threads.h"
#include "quote/DataManager.h"
#include "quote/GlobalAccessors.h"
#include "quote/QuoteStores.h"
#include "quote/ThemeImages.h"
#include "quote/VoiceAlerts.h"
#include "views/GridStyles.h"
#include "views/HintWindowA.h"
#include "views/ImageView.h"
#include "views/InfoPanelWeb.h"
#include "views/NavBar.h"
#include "views/StockMessageFrm.h"
#include "views/ViewWiring.h"

namespace qa::app {

void StartUp(bool load_local_data) {
  InitProgramLog();
  RegisterStockManagerHooks();
  InitLocalDataGlobals();
  InitChartLibrary();
  InstallKlineMarkAnnotations();
  // The chart's pictures of signal types: the built-in signal pictures.
  TChartServices services = ChartServices();
  services.SignalPicture = &SignalPicture;
  SetChartServices(std::move(services));
  FreeGlobalConfigs();
  LoadGlobalParams(GetSysConfig());
  MakeQuoteStores();
  // The data manager, made early: it registers its tick-history cache as the
  // source of past ticks.
  (void)DataManager();
  (void)LoadThemeImages();
  RegisterChartHintWindows();
  RegisterPeriodBar();
  RegisterStockMessageWindow();
  RegisterInformationWindows();
  RegisterKlineViewWindows();
  RegisterViewFactories();
  // settings dialogs:
  app::RegisterSettingDialogs();
  // (end of settings dialogs)
  // my stocks and small windows:
  RegisterSmallWindows();
  // (end of my stocks and small windows)
  // updates and SMS:
  RegisterUpdateServices();
  RegisterAlarmForms();
  // (end of updates and SMS)
  // stock lists and searches:

  // (end of stock lists and searches)
  // feature items:
  RegisterFeatureItemHooks();
  // (end of feature items)
  // chart commands and bars:

  // (end of chart commands and bars)
  // window messages:
  // The main window makes the save thread at its show.
  SetMainSaveThreadSetup({true, nullptr});
  // (end of window messages)

  TStockManager& manager = GetStockManager();
  const std::string list = ProgramPath("StockCode.dat");
  if (load_local_data) {
    std::lock_guard<CriticalSection> hold(GlobalDataLock());
    if (FileExists(list)) (void)manager.LoadStockCodeFile(list);
    LoadRecentLocalData(manager);
  }
  RegisterMyStockHooks();
  CurrentStockList() = MyStocks();
}

void LoadRecentLocalData(TStockManager& manager) {
  manager.LoadMarketHistoryFiles();
  (void)manager.ScanHistoryDates();
  const int32_t oldest = delphi::DateToYmd(Now() - kStartupHistoryDays);
  // A copy: loading never adds dates, but the list is the manager's.
  for (const int32_t date : std::vector<int32_t>(manager.HistoryDates())) {
    if (date >= oldest) manager.LoadDateHistoryFiles(date);
  }
  int32_t first = 0, newest = 0;
  if (TStock* marker = manager.FindStockByIntCode(TStockManager::kDefaultShIndex)) {
    (void)marker->LoadAllData();
    for (const auto& day : marker->DayList()) {
      if (first == 0) first = day->key_date;
      newest = day->key_date;
    }
  }
  SetLocalDataDates(first, newest);
}

void ShutDown() {
  UnregisterMyStockHooks();
  UnregisterPeriodBar();
  UnregisterStockMessageWindow();
  UnregisterInformationWindows();
  UnregisterKlineViewWindows();
  UnregisterViewFactories();
  // settings dialogs:
  app::UnregisterSettingDialogs();
  // (end of settings dialogs)
  // my stocks and small windows:
  UnregisterSmallWindows();
  // (end of my stocks and small windows)
  // updates and SMS:
  UnregisterAlarmForms();
  FreeAlarmForms();
  UnregisterUpdateServices();
  FreeLocalVersionFileList();
  // (end of updates and SMS)
  // stock lists and searches:

  // (end of stock lists and searches)
  // feature items:
  UnregisterFeatureItemHooks();
  // (end of feature items)
  // chart commands and bars:

  // (end of chart commands and bars)
  // window messages:
  SetMainSaveThreadSetup({});
  // (end of window messages)
  FreeProcessGridStyles();
  FreeDataManager();
  FreeGlobalConfigs();
  CloseProgramLog();
}

}  // namespace qa::app
