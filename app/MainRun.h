// Runs QaStock's main window: the application object, the screen (on the
// desktop when there is a display, else headless), the quote service
// thread, the views' factories, and the main window, shown, until it
// closes. A close request (message 16) to the window closes it as the
// user's close does.
#pragma once

#include <functional>
#include <memory>

#include "platform/Loop.h"

namespace qa {
class LiveDisplay;
class TApplication;
class TScreen;
class TStockServiceThread;
}  // namespace qa

namespace qa::app {

class TMainFrm;
struct TAutoCreatedForms;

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

// The run in two steps: the constructor makes the window and the other
// forms of the run, hidden, with the views of its first show (the program
// does this behind its splash); Run shows it and runs the loop. Without Run
// the destructor frees what the constructor made, as Run's end does.
class TMainRun {
 public:
  TMainRun(MessageLoop& loop, const TMainRunOptions& options);
  ~TMainRun();
  TMainRun(const TMainRun&) = delete;
  TMainRun& operator=(const TMainRun&) = delete;

  TMainFrm& Frm() { return *frm_; }
  // Shows the window (on_created first, then on_shown or the loop); the
  // loop's exit code. Once.
  int Run();

 private:
  void End();

  MessageLoop& loop_;
  TMainRunOptions options_;
  std::unique_ptr<LiveDisplay> display_;
  std::unique_ptr<TScreen> own_screen_;
  std::unique_ptr<TApplication> own_application_;
  std::unique_ptr<TStockServiceThread> own_thread_;
  TStockServiceThread* thread_ = nullptr;
  std::unique_ptr<TMainFrm> frm_;
  std::unique_ptr<TAutoCreatedForms> forms_;
  bool ran_ = false;
  bool ended_ = false;
};

// TMainRun made and run at once. Returns the loop's exit code.
int RunMainWindow(MessageLoop& loop, const TMainRunOptions& options);

}  // namespace qa::app
