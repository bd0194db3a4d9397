// Fills the process-wide parameter blocks (chart/IndicatorParams.h) from a
// settings file as the program's start-up does, and pushes them to every
// chart, pane and graph. Start-up calls it with the main settings file; so
// does the apply step after an import of group "JSZB". GUI thread only.
#pragma once

namespace qa {

class TConfigFile_XM;

void LoadGlobalParams(TConfigFile_XM& settings);

}  // namespace qa
