// Registers the advanced searches A and B, the indicator query and the
// strength search, the trend-state and region-level windows.
#pragma once

namespace qa::search {

void InstallQuerySearches();

}  // namespace qa::search
