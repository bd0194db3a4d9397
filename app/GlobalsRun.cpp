/*
 * Brings the program's GUI session up and down around one message loop. The constructor makes the
 * display, screen and application, Start adds the hooks, splash and global values, and Finish
 * takes back what Start did. Start sets started_ before anything else, so a start that stops
 * halfway is still undone, by the destructor at the latest.
 */
#include "app/GlobalsRun.h"

#include <string>
#include <vector>

#include "app/Forms.h"
#include "app/Globals.h"
#include "app/MainFrm.h"
#include "app/StartFrm.h"
#include "app/Startup.h"
#include "core/Log.h"
#include "platform/Loop.h"
#include "platform/gfx/Application.h"
#include "platform/gfx/Screen.h"
#include "platform/live/LiveDisplay.h"
#include "quote/HintCommand.h"
#include "quote/VoiceAlerts.h"
#include "views/BaseView.h"

namespace qa::app {

TQaStockSession::TQaStockSession(MessageLoop& loop) : loop_(loop) {
  if (std::string why; !OpenWantedLiveDisplay(loop_, &display_, &why)) display_failure_ = why;
  // Without a display the screen gets a fixed 1920 by 1080 desktop, so the later steps run the
  // same way headless.
  const TRect desk = display_ ? display_->MonitorRect() : TRect{0, 0, 1920, 1080};
  screen_ = std::make_unique<TScreen>(desk.Width(), desk.Height());
  if (display_) display_->Attach(*screen_);
  application_ = std::make_unique<TApplication>(screen_.get(), &loop_);
}

TQaStockSession::~TQaStockSession() {
  if (started_) Finish();
  // Reverse order of creation: the application holds a raw pointer to the screen, so it has to go
  // first.
  hint_command_.reset();
  application_.reset();
  screen_.reset();
  display_.reset();
}

bool TQaStockSession::Start(const TGlobalsEnv& env, const std::function<void()>& behind_splash) {
  started_ = true;
  // The hooks and the program log; the local data come with the globals.
  StartUp(false);
  hint_command_ = std::make_unique<THintCommand_A>(application_.get());
  hint_command_->SetSignalToolButtonTest(&IsSignalToolButton);
  // The views' voice prompts: the stock's signals, then the related codes.
  SetSignalPrompts([](const std::string& code, const std::vector<std::string>& related) {
    PlayStockAlerts(code, &related);
  });
  RegisterAppForms();
  ShowStartForm();
  TGlobalsEnv run_env = env;
  if (!run_env.box && !display_) {
    // Headless nobody could answer a box: its text is in the program log.
    run_env.box = [](const std::string& text, const std::string&) { GetDebugLog().Log(text); };
  }
  if (!InitApplicationGlobals(run_env)) return false;
  if (behind_splash) behind_splash();
  WaitStartForm();
  return true;
}

// The pointers are copied first because deletions change the screen's list. HasForm is asked again
// for each one, since an earlier deletion may have removed it. The pump lets deferred deletions
// run before the caller goes on.
void FreeScreenForms(TScreen& screen, MessageLoop& loop) {
  std::vector<TCustomForm*> forms;
  for (int i = 0; i < screen.FormCount(); ++i) forms.push_back(screen.Forms(i));
  for (TCustomForm* form : forms) {
    if (screen.HasForm(form)) (void)form->DeleteLater();
  }
  loop.PumpUntilIdle();
}

void TQaStockSession::Finish() {
  if (!started_) return;
  // Cleared first, so a second call, such as the destructor's, does nothing.
  started_ = false;
  FreeStartForm();
  // The forms go while the INI handles and the service thread still exist; FreeApplicationGlobals
  // releases both.
  FreeScreenForms(*screen_, loop_);
  FreeApplicationGlobals();
  SetSignalPrompts(nullptr);
  hint_command_.reset();
  ShutDown();
}

}  // namespace qa::app
