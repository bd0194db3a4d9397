#include "search/SearchInstall.h"

#include <mutex>

#include "search/MeridianInstall.h"
#include "search/HLSignalSearch.h"
#include "search/QuerySearchInstall.h"
#include "search/ResultSearchMakers.h"
#include "search/SearchZF.h"
#include "search/StatisticsInstall.h"
#include "search/StatToolsInstall.h"

namespace qa::search {
namespace {

// The continuous-rise search and the rise ranking behind the main window's
// result-search entries.
void InstallRiseSearchMakers() {
  InstallRiseSearches();
  InstallResultSearchMakers();
}

}  // namespace

void InstallSearches() {
  static std::once_flag once;
  std::call_once(once, [] {
    InstallRiseSearchMakers();
    InstallMeridianSearches();
    InstallHLSignalSearches();
    InstallQuerySearches();
    InstallStatisticsWindows();
    InstallStatTools();
  });
}

}  // namespace qa::search
