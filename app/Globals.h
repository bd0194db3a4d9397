// The program's process-wide values and their start-up (InitApplicationGlobals):
// the application folder, the main and update INI handles, the current
// server, the start-up settings, the quote service thread, the plate,
// grid-style and statistics versions. The stop event and the global data
// lock are core/Globals.h's; the server list quote/ServerInfoList.h's; the
// my-stock and current lists and the local data dates app/MyStocks.h's.
//
// GUI thread only (the service thread itself is any-thread).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/UpdateNames.h"

namespace qa {
class TConfigFile_Sys;
class TIniFile;
class TStockServiceThread;
}  // namespace qa

namespace qa::app {

inline constexpr const char* kMainIniName = "QaStock.ini";
// The updater's version file, under the updater's own spelling (found
// under any letter case).
inline constexpr const char* kUpdateIniName = kUpdaterIniFile;
inline constexpr const char* kDefaultServerName = "华北云服务器";
inline constexpr const char* kStockListBrokenText =
    "股票代码资料被破坏，无法装载股票数据，程序可能无法正常运行。\r请立即连接服务器下载最新股票数据!";

// The start-up settings, read once (step 8). The password is not among
// them: the login reads it sealed from the account section when it needs it.
struct TStartupSettings {
  bool disconnect_auto_connect = true;
  std::string user_id;
  bool time_remind = false;
  bool display_license = true;
  int32_t draw_cross_mode = 1;
  int32_t kline_number = 100;   // 20..300
  int32_t custom_period = 10;   // 2..99
  bool hint_sound = true;
  int32_t updater_version = -1;  // "QaUpdate.ini"
};

// What start-up reports and asks (qa-cli prints both; the program logs the
// values to the debug log and shows boxes).
struct TGlobalsEnv {
  // One line per value set: "NAME=VALUE".
  std::function<void(std::string_view line)> report;
  // A message box; the program's MessageBox when unset.
  std::function<void(const std::string& text, const std::string& caption)> box;
  // Make and start the quote service thread (step 12).
  bool make_service_thread = true;
};

// The 24 steps of the program's global start-up in the program folder. True
// when the program may go on (always, once the steps ran).
bool InitApplicationGlobals(const TGlobalsEnv& env = {});
// Step 8 alone: the start-up settings from the settings store and the two
// INI files (the updater's may be absent: version -1).
void ReadStartupSettings(TConfigFile_Sys& sys, TIniFile& main_ini, TIniFile* update_ini, TStartupSettings& out);
// Step 23 alone: the level statistics from their files in the program
// folder ("HighSignalData.sld", "LowSignalData.sld"). Their version is the
// stored one; without them it is -1 and is written back. Returns it.
int32_t LoadLevelStatistics(TConfigFile_Sys& sys, TIniFile& main_ini);
// Empties the level statistics again (version -1).
void FreeLevelStatistics();
// Stops the service thread and frees the values (the program's end, tests).
void FreeApplicationGlobals();

const std::string& ApplicationFolder();
// The two INI handles; valid after InitApplicationGlobals (null before).
TIniFile* MainIniFile();
TIniFile* UpdateIniFile();
const std::string& CurrentServerName();
const TStartupSettings& StartupSettings();
TStartupSettings& MutableStartupSettings();
// Null until step 12 ran with make_service_thread.
TStockServiceThread* ServiceThread();
int32_t PlateVersion();
int32_t GridStyleIndexAtStart();
int32_t LevelStatVersion();

}  // namespace qa::app
