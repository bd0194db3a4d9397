// Start-up of the cloud-stock, cloud-search and radar-statistics windows:
// their launcher entries and the signal-sign table of the list titles.
#pragma once

namespace qa::results {

void RegisterCloudResultWindows();
// Frees the windows (tests, the program's end).
void FreeCloudResultWindows();

}  // namespace qa::results
