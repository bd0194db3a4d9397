// Start-up registration of the meridian pane and the meridian and WR
// searches of this folder. GUI thread, once.
#pragma once

namespace qa::search {

void InstallMeridianSearches();

}  // namespace qa::search
