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

int RunMainWindow(MessageLoop& loop, const TMainRunOptions& options) {
  std::unique_ptr<LiveDisplay> display;
  std::unique_ptr<TScreen> own_screen;
  std::unique_ptr<TApplication> own_application;
  TScreen* screen = options.screen;
  if (screen == nullptr) {
    if (options.live && WantLiveDisplay()) {
      std::string why;
      display = LiveDisplay::Open(loop, &why);
      if (!display) WriteLog("显示器不可用: " + why);
    }
    const TRect desk = display ? display->MonitorRect() : TRect{0, 0, 1280, 800};
    own_screen = std::make_unique<TScreen>(desk.Width(), desk.Height());
    own_application = std::make_unique<TApplication>(own_screen.get(), &loop);
    own_application->SetTitle(std::string(kProgramTitle));
    screen = own_screen.get();
  }
  RegisterBuiltInMainViews();
  // The server list of this program folder.
  (void)ReadServerList();

  std::unique_ptr<TStockServiceThread> own_thread;
  TStockServiceThread* thread = options.service_thread;
  if (thread == nullptr) {
    // The program's own data handlers, as the program's thread has them:
    // rankings, up/down counts and the other stores fill the same way.
    own_thread = std::make_unique<TStockServiceThread>(std::make_unique<TTcpSocket>(),
                                                       std::make_unique<TStockProtocols_CLIENT_A>());
    if (!own_thread->Start()) WriteLog("行情服务线程启动失败");
    thread = own_thread.get();
  }
  int code = 0;
  {
    TRunMainFrm frm(screen, thread);
    screen->SetMainForm(&frm);
    // The other forms of the run, made hidden after the main window and
    // freed before it: the download status window the menu and the status
    // bar show, the signal forecasts, the shutdown's wait window, the
    // version-file updater and the newest-message window.
    TAutoCreatedForms forms = CreateAutoCreatedForms();
    if (options.on_created) options.on_created(frm);
    if (display) display->Attach(*screen);
    frm.Show();
    if (options.on_shown) {
      options.on_shown(frm);
    } else {
      code = loop.Run();
    }
    frm.Hide();
    // End the worker while the loop still serves its synchronised calls.
    thread->SetAutoReconnect(false);
    thread->StopAndJoin();
    // Later forms first, as they were made after the window.
    while (!forms.forms.empty()) forms.forms.pop_back();
  }
  // The window's end: a verified staged update is started.
  (void)ShutdownFormDestroy();
  loop.PumpUntilIdle();
  return code;
}

}  // namespace qa::app
