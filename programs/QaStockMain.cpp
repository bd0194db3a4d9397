// QaStock entry: process set-up, the self-update hand-off, one running copy
// per program folder, the start-up with its splash, the loop, and the
// shutdown.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "app/AutoUpdateFrm.h"
#include "app/Globals.h"
#include "app/GlobalsRun.h"
#include "app/MainFrm.h"
#include "app/MainRun.h"
#include "app/MyStocks.h"
#include "app/SingleRun.h"
#include "app/UpdateRestart.h"
#include "core/Log.h"
#include "platform/Files.h"
#include "platform/Heap.h"
#include "platform/Http.h"
#include "platform/Loop.h"
#include "platform/live/LiveDisplay.h"
#include "results/PoolRequest.h"
#include "results/ResultsInstall.h"
#include "search/SearchInstall.h"
#include "signals/SignalsInstall.h"
#include "web/WebInstall.h"

namespace {

int RunQaStock(char** argv) {
  qa::TuneHeapForLongRun();
  qa::SetProgramFileName(qa::app::kMainProgramName);
  qa::InitProgramDir(argv[0]);
  qa::MessageLoop loop;
  // The folders above the main program register what it calls on them.
  qa::signals::InstallSignals();
  qa::search::InstallSearches();
  qa::results::InstallResultWindows();
  qa::web::InstallWebServices();
  const std::string own_name = qa::ExtractFileName(argv[0]);
  // Downloaded programs are put in place or started only with a good
  // signature.
  qa::app::SetStagedProgramCheck(
      [](const std::string& path, std::string& bytes) { return qa::app::CheckStagedProgram(path, bytes); });
  if (!qa::app::CheckUpdateRestart(qa::app::SystemUpdateRestartEnv(own_name))) return 0;
  // The display first, so that the question below can be asked; without
  // one nobody could answer it, and a second copy ends.
  qa::app::TQaStockSession session(loop);
  if (!session.DisplayFailure().empty()) {
    const std::string text = qa::LiveDisplayFailureText(qa::app::kMainProgramName, session.DisplayFailure());
    qa::WriteLog(text);
    std::fprintf(stderr, "%s\n", text.c_str());
    return 1;
  }
  // Settings, log and data live in the program folder: without writing
  // there the program cannot run (one message, a clean exit).
  if (std::string why; !qa::app::ProgramFolderWritable(qa::ProgramDir(), &why)) {
    qa::app::ReportUnwritableFolder(qa::ProgramDir(), why, session.Live());
    return 1;
  }
  qa::app::TSingleRun single;
  if (!single.Begin([&session] { return session.Live() && qa::app::AskGoOnBesideRunningCopy(); })) return 0;
  // The main window on the session's screen and quote thread; a close
  // request (message 16) from another copy closes it as the user's close does.
  qa::app::TMainRunOptions run;
  run.screen = &session.Screen();
  run.on_created = [&single](qa::app::TMainFrm& frm) { single.ListenForCloseRequests(frm.Handle()); };
  // The window and the run's other forms are made while the splash shows
  // (the local data are loaded by then): its end shows them at once.
  std::unique_ptr<qa::app::TMainRun> main_run;
  if (!session.Start({}, [&] {
        run.service_thread = qa::app::ServiceThread();
        main_run = std::make_unique<qa::app::TMainRun>(loop, run);
      })) {
    return 0;
  }
  const int code = main_run->Run();
  main_run.reset();
  // Stock-pool and token requests still running are cut short and joined
  // while the loop, the HTTP pool and the calendar are still there.
  qa::results::StopPoolRequests();
  qa::web::StopWebServices();
  single.End();
  session.Finish();
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  (void)argc;
  // The HTTP library is set up before any thread starts.
  qa::HttpGlobalSetup();
  // Nothing escapes as an abort: what no window caught ends the program
  // with a log line and a message on stderr.
  try {
    return RunQaStock(argv);
  } catch (const std::exception& e) {
    qa::WriteLog(std::string("程序异常退出：") + e.what());
    std::fprintf(stderr, "QaStock.exe: %s\n", e.what());
  } catch (...) {
    qa::WriteLog("程序异常退出");
    std::fprintf(stderr, "QaStock.exe: unknown exception\n");
  }
  return 1;
}
