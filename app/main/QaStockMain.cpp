// QaStock entry: process set-up, the self-update hand-off, one running copy
// per program folder, the shared start-up, the loop, and the shutdown.
#include <string>

#include "app/MainFrm.h"
#include "app/MainRun.h"
#include "app/MyStocks.h"
#include "app/SingleRun.h"
#include "app/Startup.h"
#include "app/UpdateRestart.h"
#include "platform/Files.h"
#include "platform/Heap.h"
#include "platform/Loop.h"

int main(int argc, char** argv) {
  (void)argc;
  qa::TuneHeapForLongRun();
  qa::SetProgramFileName(qa::app::kMainProgramName);
  qa::InitProgramDir(argv[0]);
  qa::MessageLoop loop;
  const std::string own_name = qa::ExtractFileName(argv[0]);
  if (!qa::app::CheckUpdateRestart(qa::app::SystemUpdateRestartEnv(own_name))) return 0;
  qa::app::TSingleRun single;
  if (!single.Begin(qa::app::AskGoOnBesideRunningCopy)) return 0;
  qa::app::StartUp();
  qa::app::TMainRunOptions run;
  run.on_created = [&single](qa::app::TMainFrm& frm) { single.ListenForCloseRequests(frm.Handle()); };
  const int code = qa::app::RunMainWindow(loop, run);
  single.End();
  qa::app::ShutDown();
  return code;
}
