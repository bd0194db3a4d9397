#include "results/SignalPopupsInstall.h"

#include "results/FrmZNJG.h"

namespace qa::results {

void RegisterSignalPopups() { RegisterSmartPopup(); }

}  // namespace qa::results
