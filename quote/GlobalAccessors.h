// The global accessors of the program's settings stores, and the grouping of
// signal types onto result windows.
//
// Each accessor makes its object on first use and returns the same one
// afterwards; FreeGlobalConfigs frees them at program end (the defaults
// store, the main settings store, then the SkyLedger store). Make them after
// the program folder is set. GUI thread only.
#pragma once

namespace qa {

class TConfigFile_Sys;
class TConfigFile_HL;

// "QaStock.ini" in the program folder.
TConfigFile_Sys& GetSysConfig();
// "SkyLedger.dat" in the program folder.
TConfigFile_HL& GetHLConfig();
// The program file's name with its extension replaced by "Default.ini"
// ("QaStockDefault.ini"), in the program folder.
TConfigFile_Sys& GetDefaultConfig();
void FreeGlobalConfigs();

// The result-window group of a signal type (0 to 255): the window that shows
// the type. Types listed on their own keep their number; the other groups are
// 130, 127, 126, 123, 85, 117 and 54 (everything else).
int SignalResultGroup(int type);

}  // namespace qa
