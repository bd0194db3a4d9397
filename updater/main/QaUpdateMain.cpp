// "QaUpdate.exe": the updater. Started by the main program (with the program
// folder as current folder, with or without "UpdateSoftware") or by the user
// in the program folder. "--png FILE" draws the window's steps headless into
// one picture and ends.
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
#include "platform/gfx/Application.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/StdControls.h"
#include "platform/live/LiveDisplay.h"
#include "updater/UpdaterFrm.h"
#include "updater/UpdaterGlobals.h"

namespace {

using namespace qa;
using namespace qa::updater;

// The window at each step of a run, stacked into one picture.
int RenderSteps(MessageLoop& loop, TScreen& screen, TUpdaterGlobals& globals, const std::string& png) {
  TUpdaterEnv env;  // nothing is started, closed or pinged
  // The caller has already loaded the globals, so the server list is emptied before the form is
  // built on them.
  globals.servers.clear();
  TMainFrm frm(&screen, loop, globals, env, false);
  frm.Show();
  std::vector<TBitmap> shots;
  // UpdateSurface comes first, so that the stored bitmap shows the label and memo changes made
  // since the previous shot.
  auto shot = [&] {
    frm.UpdateSurface();
    shots.push_back(frm.Surface());
  };
  shot();
  frm.StepLabel(0)->SetEnabled(true);
  frm.AddMemo(frm.StepLabel(0)->Caption());
  frm.StepLabel(1)->SetEnabled(true);
  frm.StepLabel(1)->SetCaption("连接服务器 : 澜岳主站  127.0.0.1");
  frm.AddMemo(frm.StepLabel(1)->Caption());
  shot();
  frm.StepLabel(2)->SetEnabled(true);
  frm.AddMemo(frm.StepLabel(2)->Caption());
  frm.AddMemo("------------------------");
  frm.AddMemo("1、新版本的升级说明");
  frm.AddMemo("------------------------");
  frm.StepLabel(3)->SetEnabled(true);
  frm.AddMemo(frm.StepLabel(3)->Caption());
  frm.AddMemo("开始下载升级文件QaStock.exe文件");
  shot();
  globals.wanted = {"QaStock2.exe", "Help.txt"};
  // 419430 out of 1048576 puts the last band at about 40 percent of the download.
  frm.ShowProgress("QaStock2.exe", 1048576, 419430);
  shot();
  // The pointers are taken after the last push_back; taken earlier, they would dangle as soon as
  // shots grew and moved its elements.
  std::vector<const TBitmap*> bands;
  for (const TBitmap& b : shots) bands.push_back(&b);
  if (!SaveStackedPng(png, bands)) {
    std::fprintf(stderr, "QaUpdate.exe: cannot write %s\n", png.c_str());
    return 1;
  }
  return 0;
}

int RunQaUpdate(int argc, char** argv) {
  SetProgramFileName(kUpdaterProgramFile);
  const std::string folder = InitProgramDir(argv[0]);
  std::string png;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    // "--png" counts only with a value behind it; as the last argument it lands in args like any
    // other word. "--png a.png UpdateSoftware" gives png "a.png" and one entry in args.
    if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc) {
      png = argv[++i];
    } else {
      args.emplace_back(argv[i]);
    }
  }
  MessageLoop loop;
  std::unique_ptr<LiveDisplay> display;
  std::string why;
  // With a picture wanted, no display is tried. Otherwise true with display still null means a
  // headless run, and false ends the program with code 1.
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
    // Nobody could answer a box headless: its text goes to standard error
    // and it counts as cancelled.
    TCustomForm::SetModalHook([](TCustomForm& form) {
      std::fprintf(stderr, "QaUpdate.exe: %s\n", form.Caption().c_str());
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
  // A picture run skips the start step. When StartUpdater returns false, the program ends with
  // code 0 before the globals are loaded.
  if (png.empty() && !StartUpdater(start)) return 0;
  TUpdaterGlobals globals(folder);
  globals.Load();
  if (!png.empty()) return RenderSteps(loop, screen, globals, png);
  application.SetTitle(kBoxCaption);
  // The last argument is true for any word left in args; its text is not compared here. The form
  // is declared after loop, screen and globals, so it is destroyed before the objects it was
  // given.
  TMainFrm frm(&screen, loop, globals, SystemUpdaterEnv(globals), !args.empty());
  screen.SetMainForm(&frm);
  frm.Show();
  // The run may already be finished once Show returns; the loop is then not entered.
  if (!frm.Finished()) (void)loop.Run();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    qa::updater::WriteLogNotify("程序启动运行......");
    // The closing log line follows for every returned code, 1 included; an exception skips it and
    // logs its own text instead.
    const int code = RunQaUpdate(argc, argv);
    qa::updater::WriteLogNotify("程序正常关闭.");
    return code;
  } catch (const std::exception& e) {
    qa::updater::WriteLogNotify(std::string("升级失败:") + e.what());
  }
  return 1;
}
