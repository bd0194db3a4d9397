/*
 * A single call runs the three window registrations in turn, so a caller needs none of the window
 * headers.
 */
#include "results/PickingInstall.h"

#include "results/FrmDX_QS_RS.h"
#include "results/FrmMFSG.h"
#include "results/FrmZWX_SSXG.h"

namespace qa::results {

void InstallPickingWindows() {
  RegisterZwxPickWindow();
  RegisterRegionListWindow();
  RegisterFreePickWindow();
}

}  // namespace qa::results
