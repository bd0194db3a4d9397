#include "search/SearchInstall.h"

#include <mutex>

namespace qa::search {

void InstallSearches() {
  static std::once_flag once;
  std::call_once(once, [] {});
}

}  // namespace qa::search
