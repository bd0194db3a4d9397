#include "app/Globals.h"

#include <mutex>
#include <vector>

#include "app/Features.h"
#include "app/MyStocks.h"
#include "app/Settings.h"
#include "app/Startup.h"
#include "chart/GlobalParamsLoad.h"
#include "core/CanonicalFile.h"
#include "core/FyStats.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/StockPlate.h"
#include "core/files/FeatureFiles.h"
#include "core/settings/ColorSections.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "core/settings/ViewSections.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Threads.h"
#include "platform/gfx/Application.h"
#include "platform/gfx/Dialogs.h"
#include "quote/DataProcessing.h"
#include "quote/DywqStatLists.h"
#include "quote/GlobalAccessors.h"
#include "quote/ServerInfoList.h"
#include "quote/Socket.h"
#include "quote/StockServiceThread.h"
#include "quote/outside/OtherMarketData.h"
#include "views/GridStyles.h"

namespace qa::app {
namespace {

struct TAppGlobalValues {
  std::string app_dir;
  std::unique_ptr<TIniFile> main_ini;
  std::unique_ptr<TIniFile> update_ini;
  std::string server_name;
  TStartupSettings settings;
  std::unique_ptr<TStockServiceThread> service_thread;
  int32_t plate_version = 0;
  int32_t grid_style_index = 0;
  int32_t level_stat_version = -1;
};

TAppGlobalValues& AppGlobalValues() {
  static TAppGlobalValues values;
  return values;
}

// The file `name` of the folder in its canonical spelling (the updater finds
// "QaUpdate.ini" the same way); another spelling found is logged.
std::string SharedFileOfFolder(const std::string& dir, const char* name) {
  std::string note;
  std::string path = CanonicalFileOfFolder(dir, name, &note);
  if (!note.empty()) WriteLog(note);
  return path;
}

std::string YesNoOfGlobals(bool v) { return v ? "1" : "0"; }

}  // namespace

void ReadStartupSettings(TConfigFile_Sys& sys, TIniFile& main_ini, TIniFile* update_ini, TStartupSettings& s) {
  s.disconnect_auto_connect = sys.GetWLSZ().GetDisconnectAutoConnect();
  s.user_id = sys.GetZH().GetUserID();
  s.time_remind = main_ini.ReadBool("Server", "TimeRemind", false);
  s.display_license = main_ini.ReadBool("Setting", "DisplayLicense", true);
  s.draw_cross_mode = main_ini.ReadInteger("Setting", "DrawCrossMode", 1);
  s.kline_number = sys.GetKXS().GetKLineNumber();
  s.custom_period = sys.GetKXSZ().GetCustomPeriod();
  s.hint_sound = main_ini.ReadBool("Setting", "HintSound", true);
  s.updater_version = update_ini != nullptr ? update_ini->ReadInteger("Setting", "Version", -1) : -1;
}

bool InitApplicationGlobals(const TGlobalsEnv& env) {
  TAppGlobalValues& g = AppGlobalValues();
  auto report = [&env](std::string_view name, std::string_view value) {
    if (!env.report) return;
    std::string line(name);
    line += '=';
    line += value;
    env.report(line);
  };
  auto box = [&env](const std::string& text) {
    if (env.box) env.box(text, kProgramTitle);
    else (void)MessageBox(text, kProgramTitle, kMbOk | kMbIconError);
  };

  // 1. The title: the caption of the boxes, the base of the main caption.
  if (TApplication* application = TApplication::Current()) application->SetTitle(kProgramTitle);
  report("Title", kProgramTitle);
  // 2. The application folder (the program makes it the current folder).
  g.app_dir = ProgramDir();
  report("ApplicationFolder", g.app_dir);
  // 3. The data folders.
  for (const char* folder : {"Data", "History", "STK", "DAY"}) {
    if (!ForceDirectories(JoinPath(g.app_dir, folder))) WriteLog(std::string("不能建立文件夹") + folder);
  }
  // 5. The two INI handles (the settings store shares the main file's
  // document, so writes through either are seen by both).
  g.main_ini = std::make_unique<TIniFile>(SharedFileOfFolder(g.app_dir, kMainIniName));
  g.main_ini->SetPrivate();
  g.update_ini = std::make_unique<TIniFile>(SharedFileOfFolder(g.app_dir, kUpdateIniName));
  report("MainIniFile", g.main_ini->FileName());
  report("UpdateIniFile", g.update_ini->FileName());
  // 6. The server list; the built-in servers are written when none is stored.
  if (!ReadServerList()) {
    TIniFile& store = GetSysConfig().IniFile();
    try {
      // One write of the file for all the keys.
      store.BeginUpdate();
      try {
        WriteServerList();
      } catch (...) {
        store.EndUpdate();
        throw;
      }
      store.EndUpdate();
    } catch (const EIniFileException& e) {
      WriteLog(std::string("服务器列表不能保存：") + e.what());
    }
  }
  report("ServerCount", std::to_string(GetServerInfoList().Count()));
  // 7. The current server.
  g.server_name = g.main_ini->ReadString("Server", "ServerName", kDefaultServerName);
  report("ServerName", g.server_name);
  // 8. The start-up settings.
  TConfigFile_Sys& sys = GetSysConfig();
  TStartupSettings& s = g.settings;
  ReadStartupSettings(sys, *g.main_ini, g.update_ini.get(), s);
  report("DisconnectAutoConnect", YesNoOfGlobals(s.disconnect_auto_connect));
  report("UserID", s.user_id);
  report("TimeRemind", YesNoOfGlobals(s.time_remind));
  report("DisplayLicense", YesNoOfGlobals(s.display_license));
  report("DrawCrossMode", std::to_string(s.draw_cross_mode));
  report("KLineNumber", std::to_string(s.kline_number));
  report("CustomPeriod", std::to_string(s.custom_period));
  report("HintSound", YesNoOfGlobals(s.hint_sound));
  report("UpdaterVersion", std::to_string(s.updater_version));
  // 9, 10. The indicator and signal parameter blocks, then the settings
  // copies (switches and colour schemes).
  LoadGlobalParams(sys);
  LoadSettings();
  const TGlobalSettings& copies = GlobalSettings();
  report("AutoConnect", YesNoOfGlobals(copies.auto_connect));
  report("IsAutoOpenWebPage", YesNoOfGlobals(copies.auto_open_web_page));
  report("AutoShowMessage", YesNoOfGlobals(copies.auto_show_message));
  // 11. The stop event (not set) and the global data lock. Random draws go
  // through injectable sources seeded where they are made.
  ProgramStopEvent().Reset();
  (void)GlobalDataLock();
  // 12. The quote service thread, idle until the main window connects.
  if (env.make_service_thread && !g.service_thread) {
    g.service_thread = std::make_unique<TStockServiceThread>(std::make_unique<TTcpSocket>(),
                                                            std::make_unique<TStockProtocols_CLIENT_A>());
    TServerInfoList& servers = GetServerInfoList();
    g.service_thread->SetServerName(g.server_name);
    g.service_thread->SetHost(servers.GetHost(g.server_name));
    g.service_thread->SetPort(servers.GetPort(g.server_name));
    g.service_thread->SetStopEvent(&ProgramStopEvent());
    if (!g.service_thread->Start()) WriteLog("行情服务线程不能启动");
    report("ServiceThread", g.service_thread->Host() + ":" + std::to_string(g.service_thread->Port()));
  }
  // 13. The two lists, empty.
  MyStocks().clear();
  CurrentStockList().clear();
  // 14. The stock list and the user's extra codes.
  TStockManager& manager = GetStockManager();
  const std::string code_file = FindCaseInsensitive(g.app_dir, "StockCode.dat");
  if (!code_file.empty() && manager.LoadStockCodeFile(code_file)) {
    const std::string extra = FindCaseInsensitive(g.app_dir, "MyStockCodeEx.txt");
    if (!extra.empty() && FileExists(extra)) (void)LoadCodeListFile(manager, 0, extra);
  } else {
    WriteLog(kStockListBrokenText);
    box(kStockListBrokenText);
  }
  // 15. The other markets' lists.
  LoadOtherMarketLists(manager);
  report("StockCount", std::to_string(manager.Count()));
  // 16. The my-stock list.
  LoadMyStocks();
  report("MyStockCount", std::to_string(MyStocks().size()));
  {
    std::lock_guard<CriticalSection> hold(GlobalDataLock());
    // 17. The newest whole-market history files; 19. the per-date history
    // dates and the per-date files of the recent days; 20. the local data
    // dates from the marker stock.
    LoadRecentLocalData(manager);
  }
  // 18. The current list starts as the my-stock list.
  CurrentStockList() = MyStocks();
  report("HistoryDates", std::to_string(manager.HistoryDates().size()));
  report("FirstDataDate", std::to_string(FirstDataDate()));
  report("NewestDataDate", std::to_string(NewestDataDate()));
  // 21. The plates and their version.
  GetStockPlateManager().LoadAtStartup(*g.main_ini);
  g.plate_version = GetStockPlateManager().KindVersion();
  report("KindVersion", std::to_string(g.plate_version));
  // 22. The grid styles and the active style.
  (void)LoadProcessGridStyles(g.app_dir, g.main_ini.get());
  g.grid_style_index = GridStyleIndex();
  report("GridStyleIndex", std::to_string(g.grid_style_index));
  // The fang-yuan statistics tables from their files, before any reply
  // merges into them (a reply's merge rewrites the whole file).
  LoadFyTables();
  // 23. The level statistics from their files: their version is the stored
  // one; without them it is -1 and is written back.
  report("HighLowDataVersion", std::to_string(LoadLevelStatistics(sys, *g.main_ini)));
  // 24.
  return true;
}

int32_t LoadLevelStatistics(TConfigFile_Sys& sys, TIniFile& main_ini) {
  TAppGlobalValues& g = AppGlobalValues();
  g.level_stat_version = -1;
  if (GetDywqStatList().LoadFromFiles(kDywqStatKeyText)) g.level_stat_version = sys.GetSJBB().GetHighLowDataVersion();
  GetDywqStatList().SetDataVersion(g.level_stat_version);
  try {
    if (g.level_stat_version == -1 &&
        (sys.GetSJBB().GetHighLowDataVersion() != -1 || !main_ini.ValueExists("Setting", "HighLowDataVersion"))) {
      sys.GetSJBB().SetHighLowDataVersion(-1);
    }
  } catch (const EIniFileException& e) {
    WriteLog(e.what());
  }
  return g.level_stat_version;
}

void FreeLevelStatistics() {
  GetDywqStatList().ClearAll();
  GetDywqStatList().SetDataVersion(-1);
  AppGlobalValues().level_stat_version = -1;
}

void FreeApplicationGlobals() {
  TAppGlobalValues& g = AppGlobalValues();
  if (g.service_thread) {
    g.service_thread->SetAutoReconnect(false);
    g.service_thread->StopAndJoin();
    g.service_thread.reset();
  }
  // The other-market provider's thread calls back through the loop: it is
  // joined while the loop still serves it, never left running into exit.
  FreeOtherMarketLibraries();
  g.main_ini.reset();
  g.update_ini.reset();
  g.server_name.clear();
  g.settings = {};
  g.plate_version = 0;
  g.grid_style_index = 0;
  // The level statistics were read at start-up with the rest: they go with
  // it, so that a start in another folder does not see this one's.
  FreeLevelStatistics();
  // So are the plates, with the file names of this folder.
  FreeStockPlateManager();
}

const std::string& ApplicationFolder() { return AppGlobalValues().app_dir; }
TIniFile* MainIniFile() { return AppGlobalValues().main_ini.get(); }
TIniFile* UpdateIniFile() { return AppGlobalValues().update_ini.get(); }
const std::string& CurrentServerName() { return AppGlobalValues().server_name; }
const TStartupSettings& StartupSettings() { return AppGlobalValues().settings; }
TStartupSettings& MutableStartupSettings() { return AppGlobalValues().settings; }
TStockServiceThread* ServiceThread() { return AppGlobalValues().service_thread.get(); }
int32_t PlateVersion() { return AppGlobalValues().plate_version; }
int32_t GridStyleIndexAtStart() { return AppGlobalValues().grid_style_index; }
int32_t LevelStatVersion() { return AppGlobalValues().level_stat_version; }

}  // namespace qa::app
