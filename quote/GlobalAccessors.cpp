/*
 * Holds the three settings stores and maps signal types to result windows. Each accessor creates
 * its store on the first call and hands out a reference to it until FreeGlobalConfigs; a call
 * after that makes a new object, and older references dangle.
 */
#include "quote/GlobalAccessors.h"
#include "quote/SysConfigPresence.h"

#include <memory>
#include <string>

#include "core/settings/ConfigFile.h"
#include "platform/Files.h"

namespace qa {

namespace {

std::unique_ptr<TConfigFile_Sys> g_sys;
std::unique_ptr<TConfigFile_HL> g_hl;
std::unique_ptr<TConfigFile_Sys> g_default;

}  // namespace

TConfigFile_Sys& GetSysConfig() {
  if (!g_sys) g_sys = std::make_unique<TConfigFile_Sys>(ProgramPath("QaStock.ini"));
  return *g_sys;
}

// Never creates the store, so it gives nullptr before the first GetSysConfig and after
// FreeGlobalConfigs.
TConfigFile_Sys* SysConfigIfMade() { return g_sys.get(); }

TConfigFile_HL& GetHLConfig() {
  if (!g_hl) g_hl = std::make_unique<TConfigFile_HL>(ProgramPath("SkyLedger.dat"));
  return *g_hl;
}

TConfigFile_Sys& GetDefaultConfig() {
  if (!g_default) {
    g_default = std::make_unique<TConfigFile_Sys>(
        ProgramPath(ChangeFileExt(ProgramFileName(), "Default.ini")));
  }
  return *g_default;
}

void FreeGlobalConfigs() {
  g_default.reset();
  g_sys.reset();
  g_hl.reset();
}

int SignalResultGroup(int t) {
  switch (t) {
    case 76: case 78: case 80: case 81: case 82: case 83: case 84: case 86: case 111:
    case 112: case 113: case 114: case 122: case 132: case 137: case 140: case 147:
      return t;
    case 130: return 130;
    case 127: return 127;
    case 126: return 126;
    case 123: case 124: case 125: case 146: case 148: case 151: case 152: case 153:
    case 154: case 155:
      return 123;
    case 85: case 110:
      return 85;
    case 109:
      return 117;
    default:
      break;
  }
  // The switch has already taken the exceptions, such as 109 to 117 and 110 to 85. Here 100 gives
  // 85, 118 gives 117 and 60 falls through to 54.
  if (t >= 87 && t <= 108) return 85;
  if (t >= 115 && t <= 121) return 117;
  return 54;
}

}  // namespace qa
