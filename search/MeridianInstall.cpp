#include "search/MeridianInstall.h"

#include "search/SearchZWX.h"
#include "search/ZwxPane.h"

namespace qa::search {

void InstallMeridianSearches() {
  InstallZwxPane();
  InstallZwxSearches();
}

}  // namespace qa::search
