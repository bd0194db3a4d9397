// Registers the plain pick windows (四只小猫, 量化预测) and the computation-
// state window with the launchers' class registry.
#pragma once

namespace qa::results {

void RegisterPickWindows();
// Frees the three windows (the program's end, tests).
void FreePickWindows();

}  // namespace qa::results
