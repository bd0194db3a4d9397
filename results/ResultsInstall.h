// Start-up registration of the result windows: the launchers and window
// hooks the main window and the signal pushes open them through. QaStock and
// qa-cli call it once at start-up; a second call changes nothing.
#pragma once

namespace qa::results {

void InstallResultWindows();

}  // namespace qa::results
