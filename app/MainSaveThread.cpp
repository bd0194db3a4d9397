// The main window's save thread: made and started at the window's show with
// the program's stop event and the window's handle, signalled at once when
// downloaded files wait for their merge ("History/DownDate.txt" exists) and
// after every download; while it lives it answers the download's signal
// and the shutdown's busy question (the wait window shows while it works).
#include <memory>
#include <utility>

#include "app/MainFrm.h"
#include "app/MainMessages.h"
#include "app/Shutdown.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/files/DataPaths.h"
#include "platform/Files.h"
#include "quote/SaveThread.h"
#include "core/HookCensus.h"

namespace qa::app {
namespace {

TMainSaveThreadSetup& MainSaveThreadSetupStore() {
  static TMainSaveThreadSetup setup;
  return setup;
}

}  // namespace

void SetMainSaveThreadSetup(TMainSaveThreadSetup setup) { MainSaveThreadSetupStore() = std::move(setup); }
const TMainSaveThreadSetup& MainSaveThreadSetup() { return MainSaveThreadSetupStore(); }

// Owns the thread and the two hooks that reach it.
class TMainFrm::TSaveThreadHolder {
 public:
  TSaveThreadHolder(HWND window, const std::function<void()>& pass) {
    thread_.SetStopEvent(&ProgramStopEvent());
    thread_.SetOwnerWindow(window);
    if (pass) thread_.SetPassBody(pass);
    started_ = thread_.Start();
    if (!started_) {
      WriteLog("保存线程启动失败");
      return;
    }
    TSaveStockData* t = &thread_;
    MainMessageHooks().signal_save_thread = [t] { t->SetSignal(true); };
    ShutdownHooks().save_thread_busy = [t] { return t->WorkPending(); };
  }
  ~TSaveThreadHolder() {
    if (started_) {
      MainMessageHooks().signal_save_thread = nullptr;
      ShutdownHooks().save_thread_busy = nullptr;
    }
    thread_.Stop();
    thread_.Join();
  }
  TSaveThreadHolder(const TSaveThreadHolder&) = delete;
  TSaveThreadHolder& operator=(const TSaveThreadHolder&) = delete;

  TSaveStockData& SaveThread() { return thread_; }
  bool Started() const { return started_; }

 private:
  TSaveStockData thread_;
  bool started_ = false;
};

void TMainFrm::TSaveThreadHolderDeleter::operator()(TSaveThreadHolder* holder) const { delete holder; }

void TMainFrm::StartSaveThread() {
  const TMainSaveThreadSetup& setup = MainSaveThreadSetup();
  if (!setup.enabled || save_thread_) return;
  save_thread_.reset(new TSaveThreadHolder(Handle(), setup.pass));
  if (!save_thread_->Started()) {
    save_thread_.reset();
    return;
  }
  // Downloads of an earlier run that were not merged yet.
  save_thread_->SaveThread().SetSignal(FileExists(GetDownDateFileName()));
}

bool TMainFrm::SaveThreadRunning() const { return save_thread_ != nullptr; }

}  // namespace qa::app

// The hook slots of this file (see core/HookCensus.h).
namespace qa::app {
namespace {
[[maybe_unused]] const bool kHookSlotsOfMainSaveThread = RegisterHookSlots({
    {"MainSaveThreadSetup", THookOwner::kStartUp, +[] { return MainSaveThreadSetupStore().enabled; }, ""},
});
}  // namespace
}  // namespace qa::app
