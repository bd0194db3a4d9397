// The statistics windows of the search folder: the life-signal frequency
// and meridian export dialogs, the life/death probability dialog, the
// indicator condition dialog and the statistics analysis window, and the
// fang-yuan search dialog, with the registry behind the main menu's
// ShowDialog. Called once by InstallSearches.
#pragma once

namespace qa::search {

void InstallStatisticsWindows();

}  // namespace qa::search
