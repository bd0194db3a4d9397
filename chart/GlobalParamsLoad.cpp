/*
 * Loads both global parameter blocks into copies, stores them, and only then pushes them, so the
 * push finds both updated.
 */
#include "chart/GlobalParamsLoad.h"

#include "chart/IndicatorParams.h"
#include "core/settings/StartupParams.h"

namespace qa {

void LoadGlobalParams(TConfigFile_XM& settings) {
  RDataRecord_ZBCS zbcs = GlobalIndicatorParams();
  RDataRecord_XHCS xhcs = GlobalSignalParams();
  LoadStartupParams(settings, zbcs, xhcs);
  GlobalIndicatorParams() = zbcs;
  GlobalSignalParams() = xhcs;
  PushGlobalParams();
}

}  // namespace qa
