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

#include <span>

#include "cardroom/GameHost.h"
#include "cardroom/KuoProtocol.h"
#include "cardroom/LoginFrm.h"
#include "cardroom/RoomFrame.h"
#include "platform/Net.h"
#include "platform/Threads.h"
#include "platform/gfx/Form.h"

namespace qa {
class MessageLoop;
class TButton;
class TComboBox;
class TLabel;
class TListItem;
class TListView;
class TMemo;
class TMenuItem;
class TPanel;
class TPopupMenu;
class TScrollBox;
class TStatusBar;
class TTimer;
class TTreeNode;
class TTreeView;
class TWebBrowser;
}  // namespace qa

namespace qa::cardroom {

class TWaitForm;
class TFrmInvite;
class TKuoDesk;
class TTranBtn;
class TSocketClienThread;

// The window message a second copy of the program makes the first one get.
inline constexpr uint32_t kActivateMessage = 5120;
inline constexpr const char* kLobbyCaption = "澜岳弈趣世界";
inline constexpr const char* kUpdateProgram = "Update.exe";
// The user list's columns: the caption, then the sub-items.
enum TUserColumn : int {
  kColUser = 0, kColNick, kColSex, kColWealth, kColScore, kColCash, kColTable, kColTitle, kColLevel, kColCredit
};
// How often the game library's output is asked for while a game window is open.
inline constexpr int kGamePollMs = 10;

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
  // The addend of the player record's scrambling, agreed with the room server.
  int room_addend = kDefaultScrambleAddend;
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

  // ---- the room connection ---------------------------------------------------------
  // Enters the selected room node's room (the lobby's "进入").
  void EnterRoom(const std::string& host, int port);
  void ConnectRoom(const std::string& host, int port);
  void SendPlayerRecord();
  void RoomConnected();
  // The room connection ended or could not be made. A line that was up and
  // that the client did not end itself is lost: the room view goes back to
  // the lobby and a box says so.
  void RoomDisconnected(const std::string& error);
  // A room frame "!": true when it also goes to the game.
  bool DispatchRoomFrame(uint8_t subtype, std::span<const uint8_t> payload);
  void ChatArrived(uint8_t subtype, const std::string& text);
  void GameFrame(uint8_t type, std::span<const uint8_t> frame);
  // Asks the game library for its output and sends it (state 3 with a game window).
  void PollGameOutput();
  // Sends a room frame (false when the room connection is down).
  bool SendRoomFrame(uint8_t type, uint8_t subtype, std::string_view payload);
  TSocketClienThread* RoomThread() const { return room_thread_.get(); }

  // ---- the room view ---------------------------------------------------------------------
  void CreatePlayRoom();
  void ArrangeTables();
  void SetGameSeats(int game_type);
  // subtype: the frame the list came in (named in the log of a damaged list).
  void ReadTableStates(std::span<const uint8_t> list, uint8_t subtype = '8');
  void ReadRoomUsers(const std::vector<TKuoUserRecord>& users);
  void RemoveUser(const std::string& user);
  void SetUserCell(const std::string& user, const std::string& text, int column);
  void ApplyResults(std::span<const uint8_t> list, uint8_t subtype = 16);
  void logout(int32_t table, int32_t seat, int32_t result);
  void BackToRoom(int32_t result);
  void TakeSeat(TTranBtn& seat);
  void RequestSeat(bool resume, int occupied, int seat, int table);
  void RedRoomAdd(const std::string& text, int kind);
  void SendRoomChat();
  void TableStarted(int table);
  void TableFree(int table);
  void SetOwnValues(int32_t games, int32_t total, int32_t last, int32_t table, int32_t seat);
  void BtnExitRoomClick();
  void BtnCloseChatClick();
  // "查找用户" with the answer given.
  void FindUser(const std::string& user);
  void FindUserClick();
  // "给他消息": the private-message window for the selected row.
  void PrivateMessageClick();
  void SendPrivateMessage(const std::string& target, const std::string& text);
  void InviteClick();
  void ShowInvitation(int32_t table, int32_t seat);
  // The room panel (true) or the lobby's pages.
  void ShowRoomPanel(bool room);
  // The game's table window of the host, while the game library's window is open.
  void ShowGameWindow();
  void CloseGameWindow();
  // The user closed the game window: (33, "3") with "1" during a game, "0"
  // otherwise, and the window goes.
  void LeaveGameTable();
  TForm* GameForm() const { return game_form_.get(); }
  // The game library's own drawing in the game window (nullptr before the
  // window was first opened) and the buttons it drew at its last paint.
  TControl* GameView() const;
  std::vector<TGameButton> GameButtons() const;
  void SortUsers(int column);
  void SeatClick(TTranBtn& seat);

  TKuoDesk& Desk(int number);  // 1-30
  int DeskCount() const { return static_cast<int>(desks_.size()); }
  TListView& UserList() { return *list_view_; }
  TListItem* UserRow(const std::string& user) const;
  TMemo& ChatMemo() { return *red_room_; }
  TComboBox& ChatInput() { return *ed_message_room_; }
  TButton& CloseChatButton() { return *btn_close_chat_; }
  TPanel& RoomPanel() { return *panel_two_; }
  TPanel& TablePanel() { return *pl_room_; }
  TScrollBox& TableFrame() { return *desk_frame_; }
  TFrmInvite& InviteForm() { return *invite_; }
  TPopupMenu& UserMenu() { return *pop_view_; }
  TMenuItem& InviteItem() { return *invite_item_; }
  int OwnTable() const { return record_.Int(TKuoUserRecord::kTable); }
  int OwnSeat() const { return record_.Int(TKuoUserRecord::kSeat); }
  bool SeatPending() const { return seat_pending_; }
  bool Playing() const { return playing_; }
  int32_t Stake() const { return stake_; }
  int32_t RoomValueA() const { return room_a_; }
  int32_t RoomValueB() const { return room_b_; }
  int GameType() const { return game_type_; }
  int RoomNumber() const { return room_number_; }
  bool ChatOn() const { return chat_on_; }
  int SortColumn() const { return sort_column_; }
  bool SortDescending() const { return sort_descending_; }

 protected:
  int64_t WndProc(Message& m) override;

 private:
  void Build();
  // The client state, kept also in the own record's byte at offset 127.
  void SetState(int state);
  void AddRoomNodes(const std::string& body);
  void HandleLine(const std::string& raw);
  void Accepted(const TLoginAnswer& a);
  void Disconnect();
  void Disconnected();
  bool SendLine(const std::string& bytes);
  void ClearRoomNodes(int children);
  void BuildRoomPanel(TPanel& room_bar);
  void UpdateRoomNodeText();
  void StopRoomThread();
  void ResetTables();
  void SortRows();
  TCardPicture TablePicture(int kind);
  // A room frame the client cannot use, or (partly) the part of it it
  // cannot: one log line naming the frame and why.
  void DropRoomFrame(uint8_t subtype, const std::string& why, bool partly = false);
  // owner: the window that asks; none: the window the user is at.
  int Box(const std::string& text, uint32_t flags, const char* caption = nullptr, TCustomForm* owner = nullptr);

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

  // The room.
  SyncEvent room_stop_{true, false};
  std::unique_ptr<TSocketClienThread> room_thread_;
  std::string room_host_;
  int room_port_ = 0;
  // The room line is connected and the client has not ended it itself:
  // its end then is a lost line.
  bool room_up_ = false;
  int game_type_ = 0;
  int room_number_ = -1;
  int32_t room_a_ = 0, room_b_ = 0;
  int32_t stake_ = 0;
  bool seat_pending_ = false;
  bool chat_on_ = true;
  int sort_column_ = -1;
  bool sort_descending_ = true;
  std::unique_ptr<TTimer> timer_game_;
  TScrollBox* desk_frame_ = nullptr;
  TPanel* pl_room_ = nullptr;
  std::vector<TKuoDesk*> desks_;
  TListView* list_view_ = nullptr;
  TMemo* red_room_ = nullptr;
  TComboBox* ed_message_room_ = nullptr;
  TButton* btn_close_chat_ = nullptr;
  TButton* btn_exit_room_ = nullptr;
  std::unique_ptr<TPopupMenu> pop_view_;
  std::unique_ptr<TPopupMenu> pm_join_;
  TMenuItem* invite_item_ = nullptr;
  TTranBtn* menu_seat_ = nullptr;  // the seat whose menu is open
  std::unique_ptr<TFrmInvite> invite_;
  std::unique_ptr<TForm> game_form_;
  std::vector<TCardPicture> table_pictures_;  // 0 started, 1 free (loaded once)
};

}  // namespace qa::cardroom
