// QaStock's run between the single-instance check and the main window: the
// display (live when the desktop has one, else headless), the screen and the
// application object, the shared start-up, the hint handler, the form list,
// the splash around InitApplicationGlobals; and its end.
//
// GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace qa {
class LiveDisplay;
class MessageLoop;
class TApplication;
class THintCommand_A;
class TScreen;
}  // namespace qa

namespace qa::app {

struct TGlobalsEnv;

// The program's end for the windows still open: every form the screen owns
// is freed now (the loop runs their deletion), so that what they write when
// they go (the result windows' display periods, the search windows'
// layouts) reaches the settings before those are freed. Forms the screen
// does not own stay with their owners.
void FreeScreenForms(TScreen& screen, MessageLoop& loop);

class TQaStockSession {
 public:
  explicit TQaStockSession(MessageLoop& loop);
  ~TQaStockSession();
  TQaStockSession(const TQaStockSession&) = delete;
  TQaStockSession& operator=(const TQaStockSession&) = delete;

  // The start-up up to the forms: false means end without any window.
  // behind_splash runs once the globals are there, while the splash still
  // shows its time (the program makes its windows there, so that the
  // splash's end shows them at once).
  bool Start(const TGlobalsEnv& env, const std::function<void()>& behind_splash = {});
  // The windows of the screen freed, the values freed, the shared shutdown
  // (the program log closed last).
  void Finish();

  TScreen& Screen() { return *screen_; }
  TApplication& Application() { return *application_; }
  THintCommand_A* HintCommand() { return hint_command_.get(); }
  bool Live() const { return display_ != nullptr; }
  // Why the display a desktop start wanted could not be opened (empty when
  // it was, or none was wanted): the program says so and ends.
  const std::string& DisplayFailure() const { return display_failure_; }

 private:
  MessageLoop& loop_;
  std::unique_ptr<LiveDisplay> display_;
  std::string display_failure_;
  std::unique_ptr<TScreen> screen_;
  std::unique_ptr<TApplication> application_;
  std::unique_ptr<THintCommand_A> hint_command_;
  bool started_ = false;
};

}  // namespace qa::app
