/*
 * Runs the lobby window: login, room list, web pages, and the way into a room. A login request
 * goes to ConnectLoginServer, after which a timer polls ReadLine, and HandleLine turns each
 * complete line into a message, a logged-in lobby (Accepted) or room nodes in the tree. Choosing a
 * room node starts the room thread, whose events call back into this window. state_ decides what
 * the buttons may do, and the tree nodes carry small state numbers that lead back to rooms and
 * pages. A lost login link undoes all this in LoginLinkLost, and closing the window ends in
 * ExitClient.
 */
#include "cardroom/KuoMainFrm.h"

#include <cstdlib>

#include "cardroom/KuoForms.h"
#include "cardroom/KuoLog.h"
#include "cardroom/KuoDesk.h"
#include "cardroom/KuoSettings.h"
#include "cardroom/RoomThread.h"
#include "cardroom/WaitFrm.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Loop.h"
#include "platform/Process.h"
#include "platform/Socks5.h"
#include "platform/gfx/Application.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Menus.h"
#include "platform/gfx/StdControls.h"
#include "platform/gfx/TreeView.h"
#include "platform/gfx/WebBrowser.h"
#include "core/VersionNote.h"

namespace qa::cardroom {
namespace {

constexpr const char* kRootText = "澜岳弈趣世界";
struct ChildSpec {
  const char* text;
  int image;
  int state;
};
// The order matters: AddRoomNodes uses a room's game type as the child index under the root, and
// the room-list check looks at child 0. States 902 to 907 index sites_.pages after subtracting
// 902, so they must stay in step with the "Page902" to "Page907" keys.
constexpr ChildSpec kChildren[7] = {{"弈趣世界", 1, 0},   {"服务中心", 7, 902}, {"联系我们", 8, 903},
                                    {"版本信息", 9, 904}, {"公司简介", 11, 905}, {"产品简介", 0, 906},
                                    {"弈趣论坛", 12, 907}};
// Lines longer than this are garbage: the buffer is dropped.
constexpr size_t kMaxLineBytes = 64 * 1024;

// The state is stored plus one, so that -1 becomes a null pointer and a node without data reads as
// -1 in NodeState. State 0 is stored as 1 and 902 as 903.
void* StateData(int state) { return reinterpret_cast<void*>(static_cast<intptr_t>(state) + 1); }

std::string OwnVersion() {
  TVersionParts parts{};
  if (!ReadVersionNote("/proc/self/exe", parts)) return "0.0.0.0";
  return DottedVersion(parts);
}

// The portal address as the headless browser may keep it: without the
// password's value.
std::string WithoutPassword(const std::string& url) {
  // 12 is the length of "txtPassword=". Everything behind it goes, later parameters too:
  // "p?txtPassword=ab&x=1" becomes "p?txtPassword=***".
  const size_t at = url.find("txtPassword=");
  return at == std::string::npos ? url : url.substr(0, at + 12) + "***";
}

}  // namespace

// Fields that pass their own value as the default keep the built-in setting when the key is
// absent. The others fall back to an empty address, which the code opening pages takes as "do
// nothing".
TKuoSites TKuoSites::Load(const std::string& folder) {
  TKuoSites s;
  TIniFile ini(SettingsPath(folder));
  s.login_server = ini.ReadString("Site", "LoginServer", s.login_server);
  s.login_port = ini.ReadInteger("Site", "LoginPort", s.login_port);
  s.user_count_port = ini.ReadInteger("Site", "UserCountPort", s.user_count_port);
  s.portal = ini.ReadString("Site", "Portal", "");
  s.news = ini.ReadString("Site", "News", "");
  s.announce = ini.ReadString("Site", "Announce", "");
  s.home = ini.ReadString("Site", "Home", "");
  s.game_site = ini.ReadString("Site", "GameSite", "");
  s.register_page = ini.ReadString("Site", "Register", "");
  for (int i = 0; i < 6; ++i) s.pages[i] = ini.ReadString("Site", "Page" + std::to_string(902 + i), "");
  s.phone = ini.ReadString("Site", "Phone", s.phone);
  s.email = ini.ReadString("Site", "EMail", s.email);
  s.credit = ini.ReadString("Site", "Credit", s.credit);
  // Only the low byte is kept, so the addend is 0 to 255 whatever the file says: 300 becomes 44
  // and -1 becomes 255.
  s.room_addend = ini.ReadInteger("Site", "RoomAddend", s.room_addend) & 0xFF;
  return s;
}

// The terminate function holds a reference to the loop, so the loop must outlive the returned
// environment and every copy of it.
TKuoEnv SystemKuoEnv(MessageLoop& loop) {
  TKuoEnv env;
  env.start_program = [](const std::string& program, const std::vector<std::string>& args) {
    return StartProgram(program, args);
  };
  env.open_url = [](const std::string& url) { return OpenDocument(url); };
  env.terminate = [&loop] { loop.Quit(0); };
  return env;
}

// The order counts: the sites are loaded before the login window, which takes the server address
// from them. A missing terminate gets a default here because later code calls it unchecked, while
// start_program and open_url may stay empty and are tested at each use.
TfrmMain::TfrmMain(TScreen* screen, MessageLoop& loop, std::string folder, TKuoEnv env)
    : TForm(screen), loop_(loop), folder_(std::move(folder)), env_(std::move(env)) {
  sites_ = TKuoSites::Load(folder_);
  client_version_ = env_.client_version.empty() ? OwnVersion() : env_.client_version;
  if (!env_.terminate) env_.terminate = [this] { loop_.Quit(0); };
  Build();
  wait_ = std::make_unique<TWaitForm>(screen);
  login_ = std::make_unique<TGameLogin>(screen, folder_, sites_.login_server);
  login_->SetOnLogin([this](const TLoginRequest& req) {
    // The wait window goes up before the connection attempt; each failing path in
    // ConnectLoginServer takes it down again, and after a successful connect it stays until the
    // server answers or the link ends.
    wait_->ShowStep(1);
    ConnectLoginServer(req);
  });
  login_->SetOnRegister([this] {
    if (!sites_.register_page.empty() && env_.open_url) (void)env_.open_url(sites_.register_page);
  });
}

TfrmMain::~TfrmMain() {
  // The room thread calls into the window: it ends before anything goes.
  room_up_ = false;
  StopRoomThread();
  // The game window's close handler reaches into this window.
  if (game_form_) game_form_->SetOnClose(nullptr);
  // The timer callbacks use this window's controls and socket, so the timers go first, while those
  // members still exist.
  timer_game_.reset();
  timer_connect_.reset();
  timer_keep_alive_.reset();
}

// Builds the controls and the two timers, which stay disabled until a login needs them. The lobby
// panel and the room panel both fill the client area, so just one may be visible at a time;
// ShowRoomPanel does the switching.
void TfrmMain::Build() {
  SetName("frmMain");
  SetCaption(kLobbyCaption);
  SetPosition(TPosition::kScreenCenter);
  SetClientSize(1000, 680);
  SetMinSize(640, 476);
  Font f = GetFont();
  f.name = "宋体";
  f.SetSize(9);
  SetFont(f);

  TPanel& top = Add<TPanel>();
  top.SetName("PanelTop");
  top.SetAlign(TAlign::kTop);
  top.SetHeight(34);
  top.SetColor(0x00A05A1E);
  btn_one_ = &top.Add<TButton>();
  btn_one_->SetName("BtnOne");
  btn_one_->SetCaption("大厅");
  btn_one_->SetBounds(8, 5, 70, 24);
  btn_two_ = &top.Add<TButton>();
  btn_two_->SetName("Btntwo");
  btn_two_->SetCaption("房间");
  btn_two_->SetBounds(84, 5, 70, 24);
  btn_two_->SetVisible(false);

  status_ = &Add<TStatusBar>();
  status_->SetName("StatusBar1");
  status_->SetAlign(TAlign::kBottom);
  status_->SetSimplePanel(true);

  TPanel& left = Add<TPanel>();
  left.SetName("PanelLeft");
  left.SetAlign(TAlign::kLeft);
  left.SetWidth(220);
  TPanel& buttons = left.Add<TPanel>();
  buttons.SetName("PanelButtons");
  buttons.SetAlign(TAlign::kBottom);
  buttons.SetHeight(72);
  auto button = [&](const char* name, const char* caption, int l, int t) {
    TButton& b = buttons.Add<TButton>();
    b.SetName(name);
    b.SetCaption(caption);
    b.SetBounds(l, t, 96, 26);
    return &b;
  };
  btn_into_ = button("BtnIntoGame", "进入", 10, 6);
  btn_connect_ = button("BtnConnect", "连接", 112, 6);
  btn_home_ = button("BtnHome", "主页", 10, 38);
  btn_exit_ = button("BtnExit", "退出", 112, 38);
  btn_into_->SetOnClick([this](TControl&) { BtnIntoGameClick(); });
  btn_connect_->SetOnClick([this](TControl&) { BtnConnectClick(); });
  btn_home_->SetOnClick([this](TControl&) {
    if (!sites_.home.empty() && env_.open_url) (void)env_.open_url(sites_.home);
  });
  // During a game this button does nothing. Closing the window by other means still reaches the
  // close query, which then asks with the penalty text.
  btn_exit_->SetOnClick([this](TControl&) {
    if (!playing_) Close();
  });

  tree_ = &left.Add<TTreeView>();
  tree_->SetName("TV");
  tree_->SetAlign(TAlign::kClient);
  tree_->SetReadOnly(true);
  tree_->SetHideSelection(false);
  TTreeNode* root = tree_->Items().AddChild(nullptr, kRootText, StateData(-1));
  root->SetImageIndex(13);
  for (const ChildSpec& c : kChildren) {
    TTreeNode* n = tree_->Items().AddChild(root, c.text, StateData(c.state));
    n->SetImageIndex(c.image);
  }
  tree_->SetOnClick([this](TControl&) { TreeClick(tree_->Selected()); });
  tree_->SetOnDblClick([this](TControl&) { BtnIntoGameClick(); });
  // Asks for fresh user counts when someone opens a node, but only once rooms are listed.
  // adding_rooms_ keeps the Expand calls in AddRoomNodes from sending a datagram per node.
  tree_->SetOnExpanded([this](TTreeView&, TTreeNode*) {
    if (!adding_rooms_ && Root() && Root()->Item(0)->HasChildren()) SendUdpNote("UserCount", "");
  });

  panel_one_ = &Add<TPanel>();
  panel_one_->SetName("Panelone");
  panel_one_->SetAlign(TAlign::kClient);
  page2_ = &panel_one_->Add<TWebBrowser>();
  page2_->SetName("WebBrowserAD2");
  page2_->SetAlign(TAlign::kBottom);
  page2_->SetHeight(220);
  page1_ = &panel_one_->Add<TWebBrowser>();
  page1_->SetName("WebBrowserAD");
  page1_->SetAlign(TAlign::kClient);
  for (TWebBrowser* b : {page1_, page2_}) b->SetSilent(true);

  panel_two_ = &Add<TPanel>();
  panel_two_->SetName("Paneltwo");
  panel_two_->SetAlign(TAlign::kClient);
  panel_two_->SetVisible(false);
  TPanel& room_bar = panel_two_->Add<TPanel>();
  room_bar.SetName("PanelRoomBar");
  room_bar.SetAlign(TAlign::kTop);
  room_bar.SetHeight(32);
  auto room_button = [&](const char* name, const char* caption, int l) {
    TButton& b = room_bar.Add<TButton>();
    b.SetName(name);
    b.SetCaption(caption);
    b.SetBounds(l, 4, 70, 24);
    return &b;
  };
  room_button("BtnRoomHome", "主页", 8)->SetOnClick([this](TControl&) {
    if (!sites_.home.empty() && env_.open_url) (void)env_.open_url(sites_.home);
  });
  room_button("BtnHelp", "帮助", 84)->SetOnClick([this](TControl&) {
    // The room's help is the file beside the program; a missing one, or
    // one that cannot be opened, is said rather than a click doing nothing.
    const std::string help = FindCaseInsensitive(folder_, "chm.chm");
    if (help.empty() || !FileExists(help)) {
      (void)Box("没有找到帮助文件 chm.chm", kMbOk | kMbIconWarning, nullptr, this);
    } else if (!env_.open_url || !env_.open_url(help)) {
      (void)Box("帮助文件 chm.chm 不能打开", kMbOk | kMbIconWarning, nullptr, this);
    }
  });
  room_button("BtnSetting", "设置", 160)->SetOnClick([this](TControl&) {
    TJSetFrm set(Screen(), folder_);
    set.SetOwner(this);
    (void)set.ShowModal();
  });
  BuildRoomPanel(room_bar);
  update_label_ = &Add<TLabel>();
  update_label_->SetName("LblUpdate");
  update_label_->SetCaption("正在更新");
  update_label_->SetVisible(false);
  btn_one_->SetOnClick([this](TControl&) {
    ShowRoomPanel(false);
  });
  btn_two_->SetOnClick([this](TControl&) {
    ShowRoomPanel(true);
  });

  timer_connect_ = std::make_unique<TTimer>(&loop_);
  timer_connect_->SetInterval(kLinePollMs);
  timer_connect_->SetEnabled(false);
  timer_connect_->SetOnTimer([this] { ReadLine(); });
  timer_keep_alive_ = std::make_unique<TTimer>(&loop_);
  timer_keep_alive_->SetInterval(kKeepAliveMs);
  timer_keep_alive_->SetEnabled(false);
  timer_keep_alive_->SetOnTimer([this] { SendKeepAlive(); });

  // The close query only asks and, on yes, marks the user offline; the actual shutdown is in
  // ExitClient, run from the close handler. A no leaves the state untouched.
  SetOnCloseQuery([this](TCustomForm&, bool& can_close) {
    const std::string text = playing_ ? std::string("正在打牌,请打完这局再退出澜岳弈趣世界!\r\n若强行退出则会被扣分,是否强行退出")
                                      : std::string("你将退出澜岳弈趣世界.是否退出?");
    can_close = Box(text, kMbYesNo | kMbIconQuestion, "澜岳提示", this) == kIdYes;
    if (can_close) SetState(kStateOffline);
  });
  SetOnClose([this](TCustomForm&, TCloseAction&) { ExitClient(); });
}

// A null caption selects kBoxCaption.
int TfrmMain::Box(const std::string& text, uint32_t flags, const char* caption, TCustomForm* owner) {
  return MessageBox(text, caption ? caption : kBoxCaption, flags, owner);
}

void TfrmMain::ShowRoomPanel(bool room) {
  // The pages are windows of their own on a desktop: they are hidden with
  // their panel, or they would stay on top of the room.
  page1_->SetVisible(!room);
  page2_->SetVisible(!room);
  panel_one_->SetVisible(!room);
  panel_two_->SetVisible(room);
}

TTreeNode* TfrmMain::Root() const { return tree_->Items().GetFirstNode(); }

// The reverse of StateData. A null node, such as an empty selection, gives -1 just like the root,
// so callers can compare the number without a null check.
int TfrmMain::NodeState(const TTreeNode* node) {
  if (!node || !node->Data()) return -1;
  return static_cast<int>(reinterpret_cast<intptr_t>(node->Data()) - 1);
}

// state_ and the state byte in the user record must agree, so changes go through here rather than
// to state_ directly.
void TfrmMain::SetState(int state) {
  state_ = state;
  record_.SetByte(TKuoUserRecord::kState, static_cast<uint8_t>(state));
}

TWebBrowser& TfrmMain::Page(int page) { return page == 2 ? *page2_ : *page1_; }

// Starts from a fresh record. If the data check fails, the update program is started, the client
// is told to terminate, and false comes back before a page is opened.
bool TfrmMain::Start() {
  record_ = TKuoUserRecord();
  record_.SetInt(TKuoUserRecord::kTable, -1);
  SetState(kStateOffline);
  if (!host_.CheckDataDll()) {
    if (env_.start_program) (void)env_.start_program(ProgramPath(kUpdateProgram), {});
    env_.terminate();
    return false;
  }
  OpenPage(sites_.portal, 1);
  OpenPage(sites_.news, 2);
  return true;
}

void TfrmMain::ShowLobby() {
  Show();
  if (Root()) Root()->Expand(false);
  login_->Show();
}

void TfrmMain::OpenPage(const std::string& address, int page) {
  // A page without a configured address keeps what it shows.
  if (address.empty()) return;
  TWebBrowser& b = Page(page);
  // The headless browser records what it is given: never a password.
  (void)b.Navigate(b.Fake() ? WithoutPassword(address) : address);
}

// ---- the login connection ------------------------------------------------------------------

void TfrmMain::ConnectLoginServer(const TLoginRequest& req) {
  record_.ClearForLogin();
  std::string user = req.guest ? std::string(kGuestUser) : req.user;
  password_ = req.guest ? std::string() : req.password;
  record_.SetText(TKuoUserRecord::kUserName, 21, user);
  server_host_ = req.address;
  if (tcp_.IsOpen()) {
    Box("已经连接,如要重新登录请关闭程序!", kMbOk | kMbIconWarning);
    wait_->ShowStep(0);
    return;
  }
  SetState(kStateConnecting);
  std::string error;
  bool ok;
  // Through a proxy there are two steps: a TCP connection to the proxy, then a SOCKS5 request for
  // the login server. The && skips the second when the first fails, so error describes the step
  // that failed. A port of zero or less means 1080, the usual SOCKS port.
  if (req.use_proxy) {
    ok = tcp_.Connect(req.proxy_host, req.proxy_port > 0 ? req.proxy_port : 1080, env_.connect_timeout_ms, &error) &&
         Socks5Connect(tcp_, server_host_, sites_.login_port, req.proxy_user, req.proxy_password,
                       env_.connect_timeout_ms, &error);
  } else {
    ok = tcp_.Connect(server_host_, sites_.login_port, env_.connect_timeout_ms, &error);
  }
  if (!ok) {
    // The socket may still be open to the proxy when only the SOCKS5 step failed. Left open, it
    // would make the next attempt stop at the "already connected" test above.
    tcp_.Close();
    SetState(kStateOffline);
    AppendClientLog("login server: " + error);
    Box("无法连接登录服务器!请尝试用IP地址!", kMbOk | kMbIconWarning);
    wait_->ShowStep(0);
    return;
  }
  // Connected.
  rx_.clear();
  // Polling is on before the login line goes out; if the send fails, LoginLinkLost switches it off
  // again along with the rest.
  timer_connect_->SetEnabled(true);
  if (!SendLine(LoginLine(record_.UserName(), password_, client_version_))) LoginLinkLost();
}

// Returns false for a closed socket or a send not completed within the 1000 ms limit. The error
// text is not logged here, so a caller that cares must act on the result.
bool TfrmMain::SendLine(const std::string& bytes) {
  if (!tcp_.IsOpen()) return false;
  std::string error;
  return tcp_.SendAll(bytes.data(), bytes.size(), 1000, &error);
}

// Does nothing on a closed socket, so it may be called twice; the state reset in Disconnected runs
// once per open connection.
void TfrmMain::Disconnect() {
  if (tcp_.IsOpen()) {
    tcp_.Close();
    Disconnected();
  }
}

// Undoes what ConnectLoginServer and Accepted switched on: both timers, the wait window, the state
// and the button caption. The room nodes are left to LoginLinkLost.
void TfrmMain::Disconnected() {
  timer_connect_->SetEnabled(false);
  timer_keep_alive_->SetEnabled(false);
  wait_->ShowStep(0);
  SetState(kStateOffline);
  btn_connect_->SetCaption("连接");
}

// Handles at most one line per timer tick. The buffer is searched before the socket is read, so
// lines that arrived together need no new data: after "A\nB\nC" this tick handles A, the next
// takes B from the buffer, and C waits for its line end.
void TfrmMain::ReadLine() {
  if (!tcp_.IsOpen()) return;
  size_t lf = rx_.find('\n');
  if (lf == std::string::npos) {
    if (WaitReadable(tcp_.fd(), -1, kLineReadWaitMs) == WaitResult::kReadable) {
      char buf[4096];
      size_t got = 0;
      std::string error;
      const IoStatus st = tcp_.ReadSome(buf, sizeof buf, &got, &error);
      if (st == IoStatus::kClosed || st == IoStatus::kError) {
        LoginLinkLost();
        return;
      }
      if (st == IoStatus::kData) rx_.append(buf, got);
    }
    lf = rx_.find('\n');
    if (lf == std::string::npos) {
      // Tested only while the buffer holds no line end: 65536 bytes may still wait for one, and
      // one byte more drops the lot.
      if (rx_.size() > kMaxLineBytes) {
        AppendClientLog("login server: a line without end was dropped");
        rx_.clear();
      }
      return;
    }
  }
  const std::string line = rx_.substr(0, lf + 1);
  // The line leaves the buffer before it is handled, so one whose handling throws is logged and
  // not met again on the next tick.
  rx_.erase(0, lf + 1);
  ++lines_read_;
  try {
    HandleLine(line);
  } catch (const std::exception& e) {
    AppendClientLog(e.what());
  }
}

// Acts on one parsed line; kinds without a case are ignored.
void TfrmMain::HandleLine(const std::string& raw) {
  const TServerLine line = ParseServerLine(raw);
  switch (line.kind) {
    case TLineKind::kRefused:
      Box(RefusalText(line.reason), kMbOk | kMbIconWarning);
      Disconnect();
      wait_->ShowStep(0);
      break;
    case TLineKind::kSystemText:
      // System text is kept only in states above the lobby; before that it is dropped.
      if (state_ > kStateLobby) room_chat_.push_back(line.text);
      break;
    case TLineKind::kAccepted:
      Accepted(line.accepted);
      break;
    case TLineKind::kRoomList:
      // A room list is taken only while the first game node is empty, so a repeated list does not
      // add the rooms twice. ClearRoomNodes empties the node again when the link is lost, which
      // lets the next login fill it.
      if (Root() && !Root()->Item(0)->HasChildren()) {
        AddRoomNodes(line.text);
        SendUdpNote("UserCount", "");
      }
      break;
    default:
      break;
  }
}

void TfrmMain::Accepted(const TLoginAnswer& a) {
  SetState(kStateLobby);
  btn_connect_->SetCaption("断开");
  timer_keep_alive_->SetEnabled(true);
  // Copied before ParseLoginUser, which is handed record_ to fill; the portal address and the
  // greeting use the name that was typed at login. A damaged record is logged and the login goes
  // on.
  const std::string user = record_.UserName();
  if (!ParseLoginUser(a.user_text, record_)) AppendClientLog("login server: a damaged user record");
  OpenPage(PortalLoginUrl(sites_.portal, user, password_), 1);
  status_text_ = "欢迎来到澜岳弈趣世界--" + user + "谢谢!";
  status_->SetSimpleText(status_text_);
  wait_->ShowStep(0);
  const std::string text = VersionStateText(a.version_state, client_version_, a.new_version, sites_.game_site);
  // State '1' offers an update, and a no lets the user carry on. State '2' ends the client either
  // way, and yes also starts the update program. State '3' shows the text and ends the client.
  // Other values need no action.
  switch (a.version_state) {
    case '1':
      if (Box(text, kMbYesNo | kMbIconQuestion) == kIdYes) {
        SetState(kStateOffline);
        Disconnect();
        if (env_.start_program) (void)env_.start_program(ProgramPath(kUpdateProgram), {});
        env_.terminate();
      }
      break;
    case '2':
      if (Box(text, kMbYesNo | kMbIconQuestion) == kIdYes) {
        SetState(kStateOffline);
        Disconnect();
        if (env_.start_program) (void)env_.start_program(ProgramPath(kUpdateProgram), {});
      }
      env_.terminate();
      break;
    case '3':
      Box(text, kMbOk | kMbIconQuestion);
      env_.terminate();
      break;
    default:
      break;
  }
}

void TfrmMain::AddRoomNodes(const std::string& body) {
  const std::vector<TRoomAdded> added = rooms_.Apply(body);
  // The nodes are opened to show the rooms; the list's own datagram follows.
  adding_rooms_ = true;
  tree_->Items().BeginUpdate();
  for (const TRoomAdded& r : added) {
    // The root must exist; HandleLine checks that before calling.
    TTreeNode* parent = Root()->Item(r.game_type);
    // Room 5 gets state 105. BtnIntoGameClick subtracts the 100 again and takes the game type from
    // the parent's index, so the node needs no other link to rooms_.
    TTreeNode* n = tree_->Items().AddChild(parent, rooms_.At(r.game_type, r.room).name, StateData(100 + r.room));
    n->SetImageIndex(10);
    n->SetSelectedIndex(2);
    parent->Expand(false);
  }
  if (!added.empty()) Root()->Expand(false);
  tree_->Items().EndUpdate();
  adding_rooms_ = false;
}

// The result is ignored: a broken link is noticed and reported by ReadLine.
void TfrmMain::SendKeepAlive() { (void)SendLine(KeepAliveLine()); }

// Sends "name:data" as a single datagram, so the count request is "UserCount:". The host is empty
// until a first login attempt, and then nothing is sent; a failed send is only logged.
void TfrmMain::SendUdpNote(const std::string& name, const std::string& data) {
  if (server_host_.empty()) return;
  const std::string datagram = name + ":" + data;
  std::string error;
  if (!udp_.SendTo(server_host_, sites_.user_count_port, datagram.data(), datagram.size(), &error)) {
    AppendClientLog("UserCount: " + error);
  }
}

// Removes the rooms under the first game nodes but keeps those nodes. The count is capped by the
// root's real number of children.
void TfrmMain::ClearRoomNodes(int children) {
  if (!Root()) return;
  for (int i = 0; i < children && i < Root()->Count(); ++i) Root()->Item(i)->DeleteChildren();
}

// Takes the lobby back to its logged-out look. Tree nodes and rooms_ are cleared together because
// room nodes are looked up in rooms_ by number.
void TfrmMain::LoginLinkLost() {
  ClearRoomNodes(4);
  rooms_.Clear();
  // The socket stays open until Disconnect at the end, so the poll timer must stop first;
  // otherwise ReadLine could find the same loss again while the message box is up.
  timer_connect_->SetEnabled(false);
  SetState(kStateOffline);
  ShowRoomPanel(false);
  btn_two_->SetVisible(false);
  if (host_.GameWindow() != 0) CloseGameWindow();
  btn_connect_->SetCaption("连接");
  Box("连接已经断开,稍后请重新登录!", kMbOk | kMbIconWarning);
  Disconnect();
}

// The leave line needs the open login socket, so it goes out before Disconnect.
void TfrmMain::ExitClient() {
  if (host_.GameWindow() != 0) CloseGameWindow();
  if (tcp_.IsOpen()) {
    (void)SendLine(LeaveLine(record_.UserName()));
    Disconnect();
  }
  // Read once up front, since both branches below need to know whether there is a room connection
  // to send on.
  const bool room_up = room_thread_ && room_thread_->RoomConnected();
  room_up_ = false;
  if (playing_) {
    playing_ = false;
    // Leaving in mid-game is recorded as a loss of twice the stake: with a stake of 50 the last
    // result is -100. The room then gets its frame before the disconnect command is queued.
    record_.SetInt(TKuoUserRecord::kLastResult, -2 * stake_);
    if (room_up) {
      (void)SendRoomFrame(kRoomType, '3', "1");
      (void)room_thread_->QueueRoomCommand(kRoomCmdDisconnect);
    }
  } else {
    if (room_up) (void)room_thread_->QueueRoomCommand(kRoomCmdDisconnect);
    record_.SetInt(TKuoUserRecord::kLastResult, 0);
  }
  env_.terminate();
  // This is the event BtnIntoGameClick gave the room thread as its stop event; it is set only
  // after the room commands have been queued.
  room_stop_.Set();
}

// ---- lobby actions ---------------------------------------------------------------------

void TfrmMain::BtnConnectClick() {
  // The caption doubles as the switch: Accepted sets "断开", and Disconnected or LoginLinkLost sets
  // "连接". A click therefore either drops the link or opens the login window.
  if (btn_connect_->Caption() == "断开") {
    LoginLinkLost();
    btn_connect_->SetCaption("连接");
    return;
  }
  if (state_ == kStateLobby) {
    Box("已经进入大厅", kMbOk | kMbIconInformation, nullptr, this);
    return;
  }
  SetState(kStateOffline);
  login_->Show();
}

// Serves both the enter button and a double click in the tree, so it works from the selected node
// and must cope with none being selected.
void TfrmMain::BtnIntoGameClick() {
  if (state_ == kStateOffline) {
    Box("请先登录连接服务!", kMbOk | kMbIconWarning, nullptr, this);
    return;
  }
  if (state_ == kStateConnecting) {
    Box("正在登录弈趣服务器,请稍后!", kMbOk | kMbIconWarning, nullptr, this);
    return;
  }
  TTreeNode* n = tree_->Selected();
  const int s = NodeState(n);
  if (s >= 100 && s <= 199 && n->Parent()) {
    const int type = n->Parent()->Index();
    const int room = s - 100;
    // Both numbers come from the tree, so they are checked against the table sizes before
    // rooms_.At uses them.
    if (type >= kGameTypes || room >= kRoomsPerGame) return;
    // The room thread is created on the first entry and reused for later rooms. Its callbacks hold
    // this window's pointer, which is why the destructor stops the thread first. The stop event is
    // reset and handed over before Start.
    if (!room_thread_) {
      TRoomEvents events;
      events.connected = [this] { RoomConnected(); };
      events.disconnected = [this](const std::string& error) { RoomDisconnected(error); };
      events.room_frame = [this](uint8_t subtype, std::span<const uint8_t> p) { return DispatchRoomFrame(subtype, p); };
      events.chat = [this](uint8_t subtype, const std::string& text) { ChatArrived(subtype, text); };
      events.game_frame = [this](uint8_t type, std::span<const uint8_t> f) { GameFrame(type, f); };
      room_stop_.Reset();
      room_thread_ = TSocketClienThread::Create(std::move(events));
      room_thread_->SetStopEvent(&room_stop_);
      (void)room_thread_->Start();
    }
    game_type_ = type;
    // While a room connection is up, room_number_ keeps its value.
    if (!room_thread_->RoomConnected()) room_number_ = room;
    const TRoomEntry& entry = rooms_.At(type, room);
    // The port is kept as text; atoi turns an empty or non-numeric one into 0.
    EnterRoom(entry.host, std::atoi(entry.port.c_str()));
  } else if (s == 901) {
    OpenPage(sites_.announce, 2);
  }
}

void TfrmMain::TreeClick(TTreeNode* node) {
  const int s = NodeState(node);
  // Room nodes leave here with their selection intact, since BtnIntoGameClick reads it later. The
  // information nodes have theirs cleared at the end.
  if (s < 902 || s > 907) return;
  if (s == 904) {
    TFrmAbout about(Screen(), sites_, client_version_, env_.open_url);
    about.SetOwner(this);
    (void)about.ShowModal();
  } else {
    // State 902 gives index 0 and 907 gives index 5; 904 never gets here because it opens the
    // about box.
    const std::string& url = sites_.pages[s - 902];
    if (!url.empty() && env_.open_url) (void)env_.open_url(url);
  }
  tree_->SetSelected(nullptr);
}

// A minimized window is restored through the application object when there is one, and otherwise
// by setting its own state; Show follows in both cases.
void TfrmMain::Activate5120() {
  if (WindowState() == TWindowState::kMinimized) {
    if (TApplication* app = TApplication::Current()) {
      app->Restore();
    } else {
      SetWindowState(TWindowState::kNormal);
    }
  }
  Show();
}

// The activation message is consumed here with result 0; everything else goes on to TForm.
int64_t TfrmMain::WndProc(Message& m) {
  if (m.msg == kActivateMessage) {
    Activate5120();
    return 0;
  }
  return TForm::WndProc(m);
}

}  // namespace qa::cardroom
