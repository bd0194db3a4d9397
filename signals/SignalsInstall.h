// Start-up registration of the signal folder: the calculator behind the
// stock model's section hooks and the signal panes of the chart engine.
// Every program that holds stocks calls it once before its first stock is
// computed; a second call changes nothing.
#pragma once

namespace qa::signals {

void InstallSignals();

}  // namespace qa::signals
