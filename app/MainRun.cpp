#include "app/MainRun.h"

#include <memory>
#include <string>

#include "app/Forms.h"
#include "app/MainFrm.h"
#include "app/MainViews.h"
#include "app/Shutdown.h"
#include "app/SingleRun.h"
#include "core/Log.h"
#include "platform/gfx/Application.h"
#include "platform/gfx/Screen.h"
#include "platform/live/LiveDisplay.h"
#include "quote/ServerInfoList.h"
#include "quote/Socket.h"
#include "quote/DataProcessing.h"
#include "quote/StockServiceThread.h"

namespace qa::app {
namespace {

// The main window as the program shows it: a close request from a second
// copy closes it as the user's close does.
class TRunMainFrm : public TMainFrm {
 public:
  using TMainFrm::TMainFrm;

 protected:
  int64_t WndProc(Message& m) override {
    if (m.msg == kMsgClose) {
      Close();
      return 0;
    }
    return TMainFrm::WndProc(m);
  }
};

}  // namespace

TMainRun::TMainRun(MessageLoop& loop, const TMainRunOptions& options) : loop_(loop), options_(options) {
  TScreen* screen = options_.screen;
  if (screen == nullptr) {
    if (options_.live && WantLiveDisplay()) {
      std::string why;
      display_ = LiveDisplay::Open(loop_, &why);
      if (!display_) WriteLog("显示器不可用: " + why);
    }
    const TRect desk = display_ ? display_->MonitorRect() : TRect{0, 0, 1280, 800};
    own_screen_ = std::make_unique<TScreen>(desk.Width(), desk.Height());
    own_application_ = std::make_unique<TApplication>(own_screen_.get(), &loop_);
    own_application_->SetTitle(std::string(kProgramTitle));
    screen = own_screen_.get();
  }
  RegisterBuiltInMainViews();
  // The server list of this program folder.
  (void)ReadServerList();

  thread_ = options_.service_thread;
  if (thread_ == nullptr) {
    // The program's own data handlers, as the program's thread has them:
    // rankings, up/down counts and the other stores fill the same way.
    own_thread_ = std::make_unique<TStockServiceThread>(std::make_unique<TTcpSocket>(),
                                                        std::make_unique<TStockProtocols_CLIENT_A>());
    if (!own_thread_->Start()) WriteLog("行情服务线程启动失败");
    thread_ = own_thread_.get();
  }
  frm_ = std::make_unique<TRunMainFrm>(screen, thread_);
  screen->SetMainForm(frm_.get());
  // The other forms of the run, made hidden after the main window and
  // freed before it: the download status window the menu and the status
  // bar show, the signal forecasts, the shutdown's wait window, the
  // version-file updater and the newest-message window.
  forms_ = std::make_unique<TAutoCreatedForms>(CreateAutoCreatedForms());
  // What the first show would do before it shows is done now: the show
  // then only shows.
  frm_->PrepareFirstShow();
}

TMainRun::~TMainRun() { End(); }

int TMainRun::Run() {
  if (ran_ || ended_) return 0;
  ran_ = true;
  int code = 0;
  if (options_.on_created) options_.on_created(*frm_);
  if (display_) display_->Attach(*own_screen_);
  frm_->Show();
  if (options_.on_shown) {
    options_.on_shown(*frm_);
  } else {
    code = loop_.Run();
  }
  End();
  return code;
}

void TMainRun::End() {
  if (ended_) return;
  ended_ = true;
  frm_->Hide();
  // End the worker while the loop still serves its synchronised calls.
  thread_->SetAutoReconnect(false);
  thread_->StopAndJoin();
  // Later forms first, as they were made after the window.
  while (!forms_->forms.empty()) forms_->forms.pop_back();
  frm_.reset();
  // The window's end: a verified staged update is started.
  (void)ShutdownFormDestroy();
  loop_.PumpUntilIdle();
}

int RunMainWindow(MessageLoop& loop, const TMainRunOptions& options) {
  TMainRun run(loop, options);
  return run.Run();
}

}  // namespace qa::app
