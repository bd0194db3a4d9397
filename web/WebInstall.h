// What the web services register at start-up: the token calls of the main
// window's login, the stock-pool queries of the request commands, the
// trading-day calendar's download and the pool's clean timer.
#pragma once

#include <memory>

namespace qa::web {

class TQaSyncData;

// Once per process, on the GUI thread with its loop made; QaStock's entry
// and qa-cli call it. Reads [Web] of "QaStock.ini" of the program folder.
void InstallWebServices();
// Reads the [Web] settings again and starts the calendar's download anew
// (qa-cli after choosing its folder); the download's state, null without a
// holiday host.
std::shared_ptr<TQaSyncData> ReloadWebServices();

}  // namespace qa::web
