// `TfrmMain`: the card room's lobby window "澜岳弈趣世界". The user sees a
// tree of the card games and their rooms (root "澜岳弈趣世界", seven
// children; rooms as state 100 + number), the lobby buttons and two web
// pages. The window keeps the login server's connection: it logs in with
// one line, polls one answer line every 150 ms (waiting at most 5 ms),
// sends the keep-alive every 35 s and the "UserCount:" datagram, and runs
// the version questions of the login answer.
//
// Nothing is logged of the login line, the password or the portal
// address. GUI thread only; message 5120 brings the window to the front.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cardroom/GameHost.h"
#include "cardroom/KuoProtocol.h"
#include "cardroom/LoginFrm.h"
#include "platform/Net.h"
#include "platform/gfx/Form.h"

namespace qa {
class MessageLoop;
class TButton;
class TLabel;
class TPanel;
class TStatusBar;
class TTimer;
class TTreeNode;
class TTreeView;
class TWebBrowser;
}  // namespace qa

namespace qa::cardroom {

class TWaitForm;

// The window message a second copy of the program makes the first one get.
inline constexpr uint32_t kActivateMessage = 5120;
inline constexpr const char* kLobbyCaption = "澜岳弈趣世界";
inline constexpr const char* kUpdateProgram = "Update.exe";

// The client states of the lobby.
enum : int { kStateOffline = 0, kStateConnecting = -1, kStateLobby = 1, kStateRoom = 2, kStateTable = 3 };

// The addresses and texts the maker's client had built in; section "Site"
// of "config.ini", placeholders by default.
struct TKuoSites {
  std::string login_server = "127.0.0.1";
  int login_port = kLoginPort;
  int user_count_port = kUserCountPort;
  std::string portal;        // page 1 at start and the portal login (https only carries the password)
  std::string news;          // page 2 at start
  std::string announce;      // state 901, page 2
  std::string home;          // "主页"
  std::string game_site;     // named by the version state "3"
  std::string register_page;
  std::string pages[6];      // states 902..907 (904 is the about box)
  std::string phone = "(未设置)";
  std::string email = "(未设置)";
  std::string credit = "(未设置)";
  static TKuoSites Load(const std::string& folder);
};

// What the lobby does outside itself; tests record it.
struct TKuoEnv {
  std::function<int(const std::string& program, const std::vector<std::string>& args)> start_program;
  std::function<bool(const std::string& url)> open_url;
  std::function<void()> terminate;
  // The client version text; empty: the program's own version note.
  std::string client_version;
  int connect_timeout_ms = 15000;
};
TKuoEnv SystemKuoEnv(MessageLoop& loop);

class TfrmMain : public TForm {
 public:
  TfrmMain(TScreen* screen, MessageLoop& loop, std::string folder, TKuoEnv env);
  ~TfrmMain() override;

  // The start (`FormCreate`): the picture library's check; false when the
  // program must end (the updater was started).
  bool Start();
  // `FormShow`: the tree's root expanded and the login dialog shown.
  void ShowLobby();

  // The login, as the login dialog's button calls it.
  void ConnectLoginServer(const TLoginRequest& req);
  void LoginLinkLost();
  void ExitClient();
  // One tick of the line reader (the timer's work).
  void ReadLine();
  void SendKeepAlive();
  void SendUdpNote(const std::string& name, const std::string& data);
  void OpenPage(const std::string& address, int page);
  // Lobby actions.
  void BtnConnectClick();
  void BtnIntoGameClick();
  void TreeClick(TTreeNode* node);
  void Activate5120();

  // ---- what the lobby shows and holds --------------------------------------------
  int State() const { return state_; }
  TTreeView& Tree() { return *tree_; }
  TTreeNode* Root() const;
  // A node's state index (0 game node, 100 + room, 902...).
  static int NodeState(const TTreeNode* node);
  const TRoomTable& Rooms() const { return rooms_; }
  const TKuoUserRecord& Record() const { return record_; }
  const std::string& StatusText() const { return status_text_; }
  const std::string& ClientVersion() const { return client_version_; }
  const std::vector<std::string>& RoomChat() const { return room_chat_; }
  // Server lines taken apart so far.
  int LinesRead() const { return lines_read_; }
  TButton& ConnectButton() { return *btn_connect_; }
  TWebBrowser& Page(int page);
  TGameLogin& LoginDialog() { return *login_; }
  TWaitForm& WaitForm() { return *wait_; }
  TGameHost& Host() { return host_; }
  bool Connected() const { return tcp_.IsOpen(); }
  TTimer& LineTimer() { return *timer_connect_; }
  TTimer& KeepAliveTimer() { return *timer_keep_alive_; }
  const TKuoSites& Sites() const { return sites_; }

 protected:
  int64_t WndProc(Message& m) override;

 private:
  void Build();
  void AddRoomNodes(const std::string& body);
  void HandleLine(const std::string& raw);
  void Accepted(const TLoginAnswer& a);
  void Disconnect();
  void Disconnected();
  bool SendLine(const std::string& bytes);
  void ClearRoomNodes(int children);
  int Box(const std::string& text, uint32_t flags, const char* caption = nullptr);

  MessageLoop& loop_;
  std::string folder_;
  TKuoEnv env_;
  TKuoSites sites_;
  TGameHost host_;
  TKuoUserRecord record_;
  TRoomTable rooms_;
  int state_ = kStateOffline;
  int lines_read_ = 0;
  bool playing_ = false;
  bool adding_rooms_ = false;
  std::string password_;   // held for the login line and the portal address
  std::string server_host_;
  std::string client_version_;
  std::string status_text_;
  std::vector<std::string> room_chat_;
  std::string rx_;
  TcpClient tcp_;
  UdpSocket udp_;

  TTreeView* tree_ = nullptr;
  TButton* btn_into_ = nullptr;
  TButton* btn_connect_ = nullptr;
  TButton* btn_exit_ = nullptr;
  TButton* btn_home_ = nullptr;
  TButton* btn_one_ = nullptr;
  TButton* btn_two_ = nullptr;
  TPanel* panel_one_ = nullptr;
  TPanel* panel_two_ = nullptr;
  TWebBrowser* page1_ = nullptr;
  TWebBrowser* page2_ = nullptr;
  TStatusBar* status_ = nullptr;
  TLabel* update_label_ = nullptr;  // the game update's indicator (never shown: no update source)
  std::unique_ptr<TTimer> timer_connect_;
  std::unique_ptr<TTimer> timer_keep_alive_;
  std::unique_ptr<TGameLogin> login_;
  std::unique_ptr<TWaitForm> wait_;
};

}  // namespace qa::cardroom
