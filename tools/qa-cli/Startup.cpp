#include "tools/qa-cli/Startup.h"

#include "chart/GlobalParamsLoad.h"
#include "core/settings/ConfigFile.h"
#include "quote/GlobalAccessors.h"

namespace qa::cli {

CliStartup::CliStartup() {
  // Settings stores opened for another program folder (an earlier command in
  // the same process) must not serve this one.
  FreeGlobalConfigs();
  LoadGlobalParams(GetSysConfig());
}

CliStartup::~CliStartup() { FreeGlobalConfigs(); }

}  // namespace qa::cli
