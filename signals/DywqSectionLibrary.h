// Puts the DYWQ library bridge (quote/outside/DywqDll.h) behind the signal
// calculator's library section: one TSignalCalc_DYWQ per call, each run
// with its shown-code table. Start-up, before other threads run.
#pragma once

#include "signals/calc/DywqSection.h"

namespace qa {
class TQaDywqDll;
}

namespace qa::signals {

// The factory over `dll` (nullptr from the factory while it is not loaded).
TDywqRunsFactory DywqRunsFactoryOf(const TQaDywqDll& dll);
// Registers the factory over the process-wide library.
void InstallDywqSectionLibrary();

}  // namespace qa::signals
