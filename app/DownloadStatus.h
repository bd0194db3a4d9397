// Where the main window's progress texts go besides its status bar: the
// download status window registers itself here while it lives.
//
// GUI thread only.
#pragma once

#include <functional>
#include <string>

namespace qa::app {

// nullptr unregisters.
void SetDownloadStatusSink(std::function<void(const std::string& line)> sink);
// Hands the line to the sink; nothing without one.
void AppendDownloadStatus(const std::string& line);

}  // namespace qa::app
