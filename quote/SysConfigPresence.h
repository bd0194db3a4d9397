// Whether the main settings store exists now, for writers that may run after
// FreeGlobalConfigs (windows freed at the program's very end would make the
// store again there). GUI thread only.
#pragma once

namespace qa {

class TConfigFile_Sys;

// The store of GetSysConfig when it exists; nothing is made.
TConfigFile_Sys* SysConfigIfMade();

}  // namespace qa
