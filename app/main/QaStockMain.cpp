// QaStock entry: process set-up, the self-update hand-off, one running copy
// per program folder, the start-up with its splash, the loop, and the
// shutdown.
#include <string>

#include "app/Globals.h"
#include "app/GlobalsRun.h"
#include "app/MyStocks.h"
#include "app/SingleRun.h"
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
  // The display first, so that the question below can be asked; without
  // one nobody could answer it, and a second copy ends.
  qa::app::TQaStockSession session(loop);
  qa::app::TSingleRun single;
  if (!single.Begin([&session] { return session.Live() && qa::app::AskGoOnBesideRunningCopy(); })) return 0;
  if (!session.Start({})) return 0;
  // Until the main window exists, a close request (message 16) ends the run.
  const qa::HWND main_window = loop.RegisterWindow([&loop](qa::Message& m) -> int64_t {
    if (m.msg == qa::app::kMsgClose) loop.Quit(0);
    return 0;
  });
  single.ListenForCloseRequests(main_window);
  const int code = loop.Run();
  single.End();
  session.Finish();
  return code;
}
