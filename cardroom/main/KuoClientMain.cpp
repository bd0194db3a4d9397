// "KuoClient.exe": the card room's lobby client. Started by the user in the
// program folder. One copy runs per program folder: a second start asks the
// running one to come to the front and ends.
//
// "--png FILE" runs headless: the lobby logs in as a guest to the login
// server of "config.ini", waits (a few seconds at most) for the room list,
// and draws the lobby into FILE.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "cardroom/KuoForms.h"
#include "cardroom/KuoLog.h"
#include "cardroom/KuoMainFrm.h"
#include "cardroom/LoginFrm.h"
#include "platform/gfx/Buttons.h"
#include "cardroom/WaitFrm.h"
#include "platform/Files.h"
#include "platform/Loop.h"
#include "platform/SingleInstance.h"
#include "platform/gfx/Application.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/TreeView.h"
#include "platform/live/LiveDisplay.h"

namespace {

using namespace qa;
using namespace qa::cardroom;

constexpr const char* kLockFile = "KuoClient.lock";
constexpr const char* kActivateSocket = "KuoClient.sock";

int RenderLobby(MessageLoop& loop, TfrmMain& frm, const std::string& png) {
  // The user's way in: the lobby with its login dialog, a guest login.
  frm.ShowLobby();
  frm.LoginDialog().Guest().SetChecked(true);
  (void)frm.LoginDialog().Login();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (frm.Connected() && !(frm.Root() && frm.Root()->Item(0)->HasChildren()) &&
         std::chrono::steady_clock::now() < deadline) {
    frm.ReadLine();
    loop.ProcessMessages();
  }
  frm.UpdateSurface();
  const TBitmap* bands[1] = {&frm.Surface()};
  if (!SaveStackedPng(png, bands)) {
    std::fprintf(stderr, "KuoClient.exe: cannot write %s\n", png.c_str());
    return 1;
  }
  std::printf("%s\n", png.c_str());
  return 0;
}

int RunKuoClient(int argc, char** argv) {
  SetProgramFileName(kKuoProgramFile);
  const std::string folder = InitProgramDir(argv[0]);
  std::string png;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc) png = argv[++i];
  }
  TSingleInstanceLock lock(JoinPath(folder, kLockFile));
  if (!lock.Owned()) {
    // The running copy comes to the front; this one ends without a window.
    (void)SendCloseRequest(JoinPath(folder, kActivateSocket));
    return 0;
  }
  MessageLoop loop;
  loop.SetExceptionHandler([](const std::string& text) { AppendClientLog(text); });
  std::unique_ptr<LiveDisplay> display;
  std::string why;
  if (png.empty() && !OpenWantedLiveDisplay(loop, &display, &why)) {
    const std::string text = LiveDisplayFailureText(kKuoProgramFile, why);
    std::fprintf(stderr, "%s\n", text.c_str());
    AppendClientLog(text);
    return 1;
  }
  const TRect desk = display ? display->MonitorRect() : TRect{0, 0, 1280, 800};
  TScreen screen(desk.Width(), desk.Height());
  if (display) display->Attach(screen);
  TApplication application(&screen, &loop);
  application.SetTitle(kLobbyCaption);
  if (!display) {
    // Nobody could answer a box headless: its text goes to standard error
    // and it counts as cancelled.
    TCustomForm::SetModalHook([](TCustomForm& form) {
      std::fprintf(stderr, "KuoClient.exe: %s\n", form.Caption().c_str());
      form.SetModalResult(kMrCancel);
    });
  }
  TfrmMain frm(&screen, loop, folder, SystemKuoEnv(loop));
  screen.SetMainForm(&frm);
  // The forms the client makes at start.
  TJSetFrm jset(&screen, folder);
  TFrmCompany company(&screen);
  TNoteFrm note1(&screen), note2(&screen);
  if (!frm.Start()) return 0;
  if (!png.empty()) return RenderLobby(loop, frm, png);

  TCloseRequestEndpoint activation;
  const HWND main_window = frm.Handle();
  if (!activation.Listen(JoinPath(folder, kActivateSocket),
                         [&loop, main_window] { (void)loop.PostMessage(main_window, kActivateMessage); })) {
    AppendClientLog("activation socket: " + activation.Error());
  }
  frm.SetWindowState(TWindowState::kMaximized);
  frm.ShowLobby();
  (void)loop.Run();
  activation.Stop();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return RunKuoClient(argc, argv);
  } catch (const std::exception& e) {
    qa::cardroom::AppendClientLog(e.what());
  }
  return 1;
}
