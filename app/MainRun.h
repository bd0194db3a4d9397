// Runs QaStock's main window: the application object, the screen (on the
// desktop when there is a display, else headless), the quote service
// thread, the views' factories, and the main window, shown, until it
// closes. A close request (message 16) to the window closes it as the
// user's close does.
#pragma once

#include <functional>

#include "platform/Loop.h"

namespace qa {
class TScreen;
class TStockServiceThread;
}  // namespace qa

namespace qa::app {

class TMainFrm;

struct TMainRunOptions {
  // Use the desktop's display when there is one (only without `screen`).
  bool live = true;
  // The program's screen (with its display and application object already
  // made); without one the run makes its own.
  TScreen* screen = nullptr;
  // The program's quote service thread, already started; without one the
  // run makes and starts its own. Either is stopped before the window goes.
  TStockServiceThread* service_thread = nullptr;
  // Called once the window exists, before it shows (the single-instance
  // close requests go to its handle).
  std::function<void(TMainFrm& frm)> on_created;
  // Called after the window has shown; headless callers drive it here and
  // close it, else the loop runs until the user closes it.
  std::function<void(TMainFrm& frm)> on_shown;
};

// Returns the loop's exit code.
int RunMainWindow(MessageLoop& loop, const TMainRunOptions& options);

}  // namespace qa::app
