// The launchers of the online search windows, the opening volume-ratio
// window, the real-time level signal list and the life/death signal
// window, and their registration with the result-window registry.
// GUI thread only.
#pragma once

#include "platform/Loop.h"

namespace qa {
class TWinControl;
}

namespace qa::results {

// Registers the window classes "TFrmKPL", "TFrmSSXH", "TFrmGPZT_CS" and
// "TFrmZWX_DLYSS_ZX" (called by the start-up installer).
void RegisterOnlineSearchWindows();
// Frees every window of this family (tests, the program's end).
void FreeOnlineSearchWindows();

// A user's launch of a search type's window: a hidden window shows and
// starts its query; a visible one is left as it is.
void LaunchOnlineSearch(TWinControl* main, int search_type);
// An answer for a search type (message 1716): a visible window takes it, a
// hidden one shows and the main window keeps the focus.
void PushOnlineSearch(TWinControl* main, int search_type);
// The level signal list: a hidden window shows (styled); with `request`
// the server is asked for every stock's signals.
void LaunchRegionLevelList(TWinControl* main, bool request);
// New level signals (only while the store holds one): a visible list
// rebuilds; a hidden one shows when [AutoShow] "S2" is on.
void PushRegionLevelList(TWinControl* main);
// The opening volume-ratio window's handle (made on first use).
HWND OnlineSearchKplWindow();

}  // namespace qa::results
