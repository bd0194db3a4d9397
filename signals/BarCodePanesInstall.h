// The graded, region and level indicator panes, the low/high-point and
// region-level panes and the fund-flow panes: one start-up call registers
// them all. GUI thread, start-up.
#pragma once

namespace qa {

void InstallBarCodePanes();

}  // namespace qa
