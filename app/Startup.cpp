#include "app/Startup.h"

#include <mutex>
#include <string>
#include <string_view>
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
#include "chart/StockCalculateKLineBase.h"
#include "chart/VolumePanes.h"
#include "core/FyStats.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/TradeTime.h"
#include "core/StockManager.h"
#include "core/files/LocalDataStore.h"
#include "core/files/StockManagerHooks.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/LineSections.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Files.h"
#include "platform/Threads.h"
#include "quote/DataManager.h"
#include "quote/DywqRecords.h"
#include "quote/FeatureRoutines.h"
#include "quote/HintText.h"
#include "quote/HqData.h"
#include "quote/LogicCaches.h"
#include "quote/RealTimeData.h"
#include "quote/ReplyCaches.h"
#include "quote/GlobalAccessors.h"
#include "quote/QuoteStores.h"
#include "quote/SignalLabels.h"
#include "quote/ThemeImages.h"
#include "quote/VoiceAlerts.h"
#include "views/GridStyles.h"
#include "views/HintWindowA.h"
#include "views/ImageView.h"
#include "views/InfoPanelWeb.h"
#include "views/NavBar.h"
#include "views/SidePanel.h"
#include "views/StockMessageFrm.h"
#include "views/ViewWiring.h"

namespace qa::app {

void ApplyLineTitleRows() {
  TConfigFile_Sys& config = GetSysConfig();
  SetPriceLineTitlesTwoRows(config.GetCJJ().GetSHXSBT());
  SetVolumeLineTitlesTwoRows(config.GetCJL().GetSHXSBT());
}

void InstallChartServices() {
  TChartServices services = ChartServices();
  // The chart's pictures of signal types: the built-in signal pictures.
  services.SignalPicture = &SignalPicture;
  services.RealtimeDate = [] { return GetRealTimeData().Date(); };
  // The computation states the server's data notices report (date, state).
  services.CalcState = [](int kind, int32_t code, TCalcStateRecord& out) {
    TDataManager* manager = DataManagerIfAny();
    if (manager == nullptr || kind < 0 || kind > 255) return false;
    RDataRecords_JSZT record{};
    if (!manager->GetStockData_JSZT_B()->FindKindValue(static_cast<uint8_t>(kind), code, record)) return false;
    out.Date = record.value2;
    out.State = record.state;
    return true;
  };
  services.FindDywqSignal = [](int kind, uint8_t period, int32_t custom_days, std::string_view code,
                               RDataRecord_DYWQ_ZB& out) {
    TDataManager* manager = DataManagerIfAny();
    const int32_t date = GetRealTimeData().Date();
    if (manager == nullptr || date <= 0) return false;
    const TStockData_DYWQ_ZB* cache = manager->GetStockData_DYWQ_ZB(kind);
    return cache != nullptr && FindLatestDywqRecord(cache->List(), date, CodeOfText(code), period, custom_days, out);
  };
  services.DywqSignalHintText = [](int kind, int32_t days) {
    std::string text;
    SignalHintText(kind, days, true, text);
    return text;
  };
  SetChartServices(std::move(services));

  // The virtual-volume pane's moment and opening-auction volume.
  TVirtualVolumeSource source;
  source.TradeMoment = [](int32_t& date, int32_t& time) {
    const TRealTimeData& rt = GetRealTimeData();
    date = rt.Date();
    time = rt.Time();
    return date > 0 && time > 0;
  };
  source.AuctionVolume = [](std::string_view code_text) -> int64_t {
    const int32_t code = CodeOfText(code_text);
    const int32_t date = GetRealTimeData().Date();
    if (code <= 0 || date <= 0) return 0;
    return OpeningAuctionVolume(GetHqDataStore().FindByCode(code), date, GetTradeTime(code).SessionOpen(1));
  };
  SetVirtualVolumeSource(std::move(source));

  // The side panel title's hints: the day's signal texts that list the
  // stock on the latest data date (the result windows' default date).
  TSidePanelServices panels = SidePanelServices();
  panels.StockHintNames = [](std::string_view code_text) {
    std::vector<std::string> names;
    DaySignalTexts(code_text, app::LatestDataDate(0), 0, names);
    return names;
  };
  SetSidePanelServices(std::move(panels));
}

void UninstallChartServices() {
  SetChartServices({});
  SetVirtualVolumeSource({});
  TSidePanelServices panels = SidePanelServices();
  panels.StockHintNames = nullptr;
  SetSidePanelServices(std::move(panels));
  SetPriceLineTitlesTwoRows(false);
  SetVolumeLineTitlesTwoRows(false);
}

void StartUp(bool load_local_data) {
  InitProgramLog();
  RegisterStockManagerHooks();
  InitLocalDataGlobals();
  InitChartLibrary();
  InstallKlineMarkAnnotations();
  InstallChartServices();
  FreeGlobalConfigs();
  LoadGlobalParams(GetSysConfig());
  ApplyLineTitleRows();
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
    LoadFyTables();
  }
  RegisterMyStockHooks();
  CurrentStockList() = MyStocks();
}

void LoadRecentLocalData(TStockManager& manager) {
  manager.LoadMarketHistoryFiles();
  (void)manager.ScanHistoryDates();
  const int32_t oldest = conv::DateToYmd(Now() - kStartupHistoryDays);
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
  UninstallChartServices();
  FreeDataManager();
  FreeGlobalConfigs();
  CloseProgramLog();
}

}  // namespace qa::app
