/*
 * Runs three registration functions in a fixed order, so start-up needs one call for all these
 * windows.
 */
#include "results/SignalRecordInstall.h"

#include "results/IntradayPointWindows.h"
#include "results/SignalRecordWindows.h"
#include "results/XyPickWindows.h"

namespace qa::results {

void InstallSignalRecordWindows() {
  RegisterSignalRecordWindows();
  RegisterIntradayPointWindows();
  RegisterXyPickWindows();
}

}  // namespace qa::results
