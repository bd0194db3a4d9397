// Registers the real-time meridian pick window, the short-term region list
// and the free stock-picking page.
#pragma once

namespace qa::results {

void InstallPickingWindows();

}  // namespace qa::results
