/*
 * Runs the installer of the pane first and then those of the searches, so start-up needs one call.
 */
#include "search/MeridianInstall.h"

#include "search/SearchWR.h"
#include "search/SearchZWX.h"
#include "search/ZwxCustomQueue.h"
#include "search/ZwxPane.h"
#include "search/ZwxQueue.h"

namespace qa::search {

void InstallMeridianSearches() {
  InstallZwxPane();
  InstallZwxSearches();
  InstallZwxQueueSearch();
  InstallWrSearch();
  InstallZwxCustomQueueSearch();
}

}  // namespace qa::search
