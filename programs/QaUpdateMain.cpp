// "QaUpdate.exe": the updater. Started by the main program (with the program
// folder as current folder, with or without "UpdateSoftware") or by the user
// in the program folder ("MainEnded" among the arguments: the main program
// ended for it, and a run that does not install starts it again). One runs
// per program folder: a second one, while the first holds "QaUpdate.lock",
// says so in a box and ends (exit 1); so does a run whose lock cannot be
// used, with the cause.
//
// "--png FILE" runs the update headless, as it runs on a desktop: every memo
// line (the steps, the release notes, the box texts) goes to standard output
// as the window adds it, and so does every box with the answer it gets. No
// one can answer a box headless: each gets the answer of a box closed
// without a button (Cancel, else No, else OK); a run that must not ask
// whether to continue is started with "UpdateSoftware", as the main program
// starts it when the user has already said Yes. The programs the run would
// start at its end (the new main program and the new updater) are named and
// not started: headless nobody would see them, and the main program puts a
// staged "QaUpdate$.exe" in place at its next start. FILE gets the window at
// each step it reached and as it closed, stacked top to bottom. Exit 0 when
// the files were put in place and the versions recorded, else 1.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "core/UpdateNames.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Loop.h"
#include "platform/Process.h"
#include "platform/SingleInstance.h"
#include "platform/Text.h"
#include "platform/gfx/Application.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/StdControls.h"
#include "platform/live/LiveDisplay.h"
#include "updater/UpdaterFrm.h"
#include "updater/UpdaterGlobals.h"

namespace {

using namespace qa;
using namespace qa::updater;

// A line of the headless run on standard output, at once.
void PrintLine(const std::string& line) {
  std::string text = line;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
}

// What a box closed without a button answers (MessageBox's way out).
std::string HeadlessAnswer(const TMessageForm& box) {
  const std::vector<int> ids = box.ButtonIds();
  for (int id : {kIdCancel, kIdNo, kIdOk}) {
    if (std::find(ids.begin(), ids.end(), id) != ids.end()) {
      const std::string caption = TMessageForm::ButtonCaption(id);
      return caption.substr(0, caption.find('('));
    }
  }
  return TMessageForm::ButtonCaption(kIdCancel);
}

// The run without a display (see the top of the file).
int RunHeadless(MessageLoop& loop, TScreen& screen, TUpdaterGlobals& globals, bool forced, bool main_ended,
                const std::string& png) {
  TMainFrm* frm = nullptr;
  std::vector<TBitmap> shots;
  int steps_shown = 0;
  auto shot = [&] {
    frm->UpdateSurface();
    shots.push_back(frm->Surface());
  };
  TUpdaterEnv env = SystemUpdaterEnv(globals);
  env.main_ended_for_update = main_ended;
  env.start = [](const std::string& program, const std::vector<std::string>&) {
    PrintLine("QaUpdate.exe: headless, not started: " + program);
    return 0;
  };
  env.memo_line = [&](const std::string& line) {
    PrintLine(line);
    if (frm == nullptr) return;
    int steps = 0;
    for (int i = 0; i < 4; ++i) steps += frm->StepLabel(i)->Enabled() ? 1 : 0;
    if (steps > steps_shown) {
      steps_shown = steps;
      shot();
    }
  };
  TMainFrm window(&screen, loop, globals, std::move(env), forced);
  frm = &window;
  bool closed = false;
  window.SetOnClose([&](TCustomForm&, TCloseAction&) {
    shot();  // the last state, while the window still shows
    closed = true;
  });
  screen.SetMainForm(&window);
  window.Show();
  if (!window.Finished()) (void)loop.Run();
  if (!closed) shot();
  std::vector<const TBitmap*> bands;
  for (const TBitmap& b : shots) bands.push_back(&b);
  if (!SaveStackedPng(png, bands)) {
    std::fprintf(stderr, "QaUpdate.exe: cannot write %s\n", png.c_str());
    return 1;
  }
  PrintLine("QaUpdate.exe: the window is in " + png);
  return window.Installed() ? 0 : 1;
}

int RunQaUpdate(int argc, char** argv) {
  SetProgramFileName(kUpdaterProgramFile);
  const std::string folder = InitProgramDir(argv[0]);
  std::string png;
  std::vector<std::string> args;
  bool main_ended = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc) {
      png = argv[++i];
    } else if (SameText(argv[i], kMainEndedArgument)) {
      main_ended = true;
    } else {
      args.emplace_back(argv[i]);
    }
  }
  MessageLoop loop;
  std::unique_ptr<LiveDisplay> display;
  std::string why;
  if (png.empty() && !OpenWantedLiveDisplay(loop, &display, &why)) {
    const std::string text = LiveDisplayFailureText(kUpdaterProgramFile, why);
    std::fprintf(stderr, "%s\n", text.c_str());
    WriteLogNotify(text);
    return 1;
  }
  const TRect desk = display ? display->MonitorRect() : TRect{0, 0, 1280, 800};
  TScreen screen(desk.Width(), desk.Height());
  if (display) display->Attach(screen);
  TApplication application(&screen, &loop);
  application.SetTitle(kUpdaterCaption);
  if (!display) {
    // Nobody could answer a box headless: its text and the answer it gets
    // go to standard output, and it is closed without a button.
    TCustomForm::SetModalHook([](TCustomForm& form) {
      if (const auto* box = dynamic_cast<const TMessageForm*>(&form)) {
        PrintLine("QaUpdate.exe: box \"" + form.Caption() + "\": " + box->Text() + " [" + HeadlessAnswer(*box) + "]");
      } else {
        PrintLine("QaUpdate.exe: window \"" + form.Caption() + "\" closed");
      }
      form.SetModalResult(kMrCancel);
    });
  }
  TStartEnv start;
  start.folder = folder;
  start.own_path = JoinPath(folder, ExtractFileName(argv[0]));
  start.wait = [](int64_t ms) { GetClock().SleepMs(ms); };
  start.error_box = [](const std::string& text, const std::string& caption) {
    (void)MessageBox(text, caption, kMbOk | kMbIconError);
  };
  start.check = SignedProgramCheck(folder);
  // One updater per folder: a second one would remove the staging folder
  // and "QaUpdate$.exe" under the first. A lock that cannot be used (a
  // folder under its name, an unwritable folder) could not keep a second
  // one out: the run ends with the cause.
  std::unique_ptr<TSingleInstanceLock> lock;
  bool folder_refused = false;
  start.claim_folder = [&](std::string* why) {
    lock = std::make_unique<TSingleInstanceLock>(JoinPath(folder, kUpdaterLockFile));
    if (lock->Owned()) return true;
    folder_refused = true;
    if (!lock->Error().empty()) {
      *why = FolderWritable(folder) ? kLockUnusable + lock->Error() : kFolderNotWritable + folder;
    }
    return false;
  };
  if (!StartUpdater(start)) {
    if (main_ended && lock && !lock->Owned() && !lock->Error().empty()) {
      // The main program ended for this run, which cannot go on: it runs
      // again (another updater, holding the folder, starts it itself).
      const std::string main = JoinPath(folder, kMainProgramFile);
      if (!png.empty()) {
        PrintLine("QaUpdate.exe: headless, not started: " + main);
      } else if (FileExists(main) && StartProgram(main, {}) < 0) {
        WriteLogNotify("升级失败:" + std::string(kMainProgramFile) + " 不能启动");
      }
    }
    return folder_refused ? 1 : 0;
  }
  TUpdaterGlobals globals(folder);
  globals.Load();
  application.SetTitle(kBoxCaption);
  if (!png.empty()) return RunHeadless(loop, screen, globals, !args.empty(), main_ended, png);
  TUpdaterEnv env = SystemUpdaterEnv(globals);
  env.main_ended_for_update = main_ended;
  TMainFrm frm(&screen, loop, globals, std::move(env), !args.empty());
  screen.SetMainForm(&frm);
  frm.Show();
  if (!frm.Finished()) (void)loop.Run();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    qa::updater::WriteLogNotify("程序启动运行......");
    const int code = RunQaUpdate(argc, argv);
    qa::updater::WriteLogNotify("程序正常关闭.");
    return code;
  } catch (const std::exception& e) {
    qa::updater::WriteLogNotify(std::string("升级失败:") + e.what());
  }
  return 1;
}
