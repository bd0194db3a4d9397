// Installs the statistics tools of the search subsystem into the chart
// services: the swing analysis table, the trade calculator, the moving-
// average statistics, the FFT test tool, the signal-yield window, the
// interval window, the moving-average search and the two condition dialogs.
#pragma once

namespace qa::search {

void InstallStatTools();

}  // namespace qa::search
