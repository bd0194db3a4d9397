// "KuoClient.exe": the card room's lobby client. Started by the user in the
// program folder. One copy runs per program folder: a second start asks the
// running one to come to the front and ends.
//
// "--png FILE" runs headless: the lobby logs in as a guest to the login
// server of "config.ini", waits (a few seconds at most) for the room list,
// prints what the lobby then shows (LobbyText) and draws it into FILE, whose
// path is the last line printed. A box on the way is printed as it comes
// and counts as cancelled. That run takes no part in the one-copy rule.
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
#include "platform/gfx/Dialogs.h"
#include "cardroom/WaitFrm.h"
#include "platform/Files.h"
#include "platform/Loop.h"
#include "platform/SingleInstance.h"
#include "platform/gfx/Application.h"
#include "platform/gfx/Form.h"
#include "core/UpdateNames.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/TreeView.h"
#include "platform/live/LiveDisplay.h"

namespace {

using namespace qa;
using namespace qa::cardroom;

constexpr const char* kLockFile = kCardRoomLockFileName;
constexpr const char* kActivateSocket = kCardRoomActivateSocketName;

const char* StateName(int state) {
  switch (state) {
    case kStateOffline: return "offline";
    case kStateConnecting: return "connecting";
    case kStateLobby: return "in the lobby";
    case kStateRoom: return "in a room";
    case kStateTable: return "at a table";
    default: return "unknown";
  }
}

// What the lobby shows, as lines: the login state (the client state, the
// user, the connect button's caption, the status line) and the tree, one
// node a line indented by its level with its state index (-1 the root, 0 a
// game, 100 + n a room, 902... a link), whether it is expanded, and for a
// room the server and edition of the room list. The lobby shows no user
// counts: it sends "UserCount:" and reads no count back.
std::string LobbyText(TfrmMain& frm) {
  std::string out = std::string("login: ") + StateName(frm.State());
  if (frm.State() != kStateOffline) out += " as " + frm.Record().UserName();
  out += frm.Connected() ? ", connected" : ", not connected";
  out += ", button \"" + frm.ConnectButton().Caption() + "\"";
  out += frm.LoginDialog().Visible() ? ", login dialog open\n" : "\n";
  out += "status: " + frm.StatusText() + "\n";
  out += "tree:\n";
  for (TTreeNode* n = frm.Root(); n != nullptr; n = n->GetNext()) {
    const int state = TfrmMain::NodeState(n);
    out += std::string(2 * (n->Level() + 1), ' ') + n->Text() + " [" + std::to_string(state) + "]";
    if (n->HasChildren()) out += n->Expanded() ? " expanded" : " collapsed";
    const TTreeNode* game = n->Parent();
    if (state >= 100 && game != nullptr && game->Index() < kGameTypes && state - 100 < kRoomsPerGame) {
      const TRoomEntry& room = frm.Rooms().At(game->Index(), state - 100);
      out += " room " + room.host + ":" + room.port + " edition " + room.version;
    }
    out += "\n";
  }
  return out;
}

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
  std::printf("%s", LobbyText(frm).c_str());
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
  // The headless picture shows no window: it neither waits for a running
  // copy nor counts as one, and leaves nothing in the folder.
  std::unique_ptr<TSingleInstanceLock> lock;
  if (png.empty()) {
    lock = std::make_unique<TSingleInstanceLock>(JoinPath(folder, kLockFile));
    if (!lock->Owned()) {
      // The running copy comes to the front; this one ends without a window.
      (void)SendCloseRequest(JoinPath(folder, kActivateSocket));
      return 0;
    }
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
    // Nobody could answer a box headless: its caption and text go to
    // standard output and it counts as cancelled.
    TCustomForm::SetModalHook([](TCustomForm& form) {
      const auto* box = dynamic_cast<const TMessageForm*>(&form);
      std::printf("KuoClient.exe: box \"%s\"%s%s\n", form.Caption().c_str(), box ? ": " : "",
                  box ? box->Text().c_str() : "");
      std::fflush(stdout);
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
