/*
 * Single entry point that runs the three search installers one after another, unconditionally.
 */
#include "search/QuerySearchInstall.h"

#include "search/QaSelect.h"
#include "search/SearchDYWQ.h"
#include "search/SearchTJ.h"

namespace qa::search {

void InstallQuerySearches() {
  InstallTjSearches();
  InstallDywqSearches();
  InstallTrendRegionSearches();
}

}  // namespace qa::search
