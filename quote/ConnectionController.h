// `TConnectionController`: the connection decisions of the quote service
// thread's owner window (the main window): connect, log in once each
// connection is up (the automatic login after a broken line while logged in,
// else the full login), switch automatic reconnection on with a successful
// login and off with a refusal, and the menu's disconnect.
//
// The owner window passes every message it gets to HandleMessage; the
// controller acts on 1224 (socket state) and 1127 (login result).
//
// With a server list (SetServerList) it also keeps the window's connection
// state: online, connect-wanted (the user asked through the login dialog),
// server-switched and the switch counter, so a failed connection that the
// user asked for moves on to the next server of the list, each other server
// at most once since the dialog, before the line is given up. The result of
// each login answer is told back as a TLoginOutcome for the window's boxes
// and follow-up requests.
// GUI thread only; the thread and the window outlive the controller.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/Loop.h"

namespace qa {

class TStockServiceThread;
class TCustomServerInfoList;

// Status-line texts.
inline constexpr std::string_view kTextLoggingIn = "正在登录...";
inline constexpr std::string_view kTextLineBroken = "线路已断";
inline constexpr std::string_view kTextLoggedOut = "退出登录";
inline constexpr std::string_view kTextConnecting = "正在连接...";
inline constexpr std::string_view kTextLoginOk = "登录成功";
inline constexpr std::string_view kTextLoginFailed = "登录失败";

// What a login answer (1127) meant for the window.
enum class TLoginOutcome : uint8_t {
  kNone,            // not a login answer
  kReloginFailed,   // the login after an automatic reconnection was refused
  kReloginOk,       // ... was accepted: show the current view again
  kFirstFailed,     // the first login of a connection was refused: the box
  kFirstOk,         // ... accepted: subscriptions and follow-up requests
};

class TConnectionController {
 public:
  // (date yyyymmdd, volume low half, volume high half) of the newest local
  // index day, sent with the full login; all 0 when unknown.
  struct NewestFigures {
    int32_t date = 0;
    int32_t volume_low = 0;
    int32_t volume_high = 0;
  };

  TConnectionController(TStockServiceThread& thread, HWND window);

  // An empty password is never sent: with one, a connection that comes up
  // asks for the password (see SetOnPasswordNeeded) instead of logging in.
  void SetAccount(std::string user_id, std::string password);
  // The password the user entered when asked: kept for the account and, when
  // the line is up and no login went out on it yet, sent at once. An empty
  // text is refused (false) and nothing is sent.
  bool SupplyPassword(std::string password);
  // Called (GUI thread) when a login is due but there is no password: none
  // is stored, or the stored one cannot be opened. The login dialog
  // registers itself here and answers with SupplyPassword; until then the
  // line stays up without a login.
  void SetOnPasswordNeeded(std::function<void()> on_needed) { on_password_needed_ = std::move(on_needed); }
  // True from a login that was held back for want of a password until one
  // is supplied.
  bool PasswordNeeded() const { return password_needed_; }
  void SetNewestFigures(std::function<NewestFigures()> figures) { figures_ = std::move(figures); }
  // Status-line texts as the window would show them.
  void SetOnStatus(std::function<void(std::string_view)> on_status) { on_status_ = std::move(on_status); }

  // The connect routine: sets the thread's server name, host and port,
  // reconnection permitted as the option "断线自动连接" says, automatic
  // reconnection on only when that option is on and the window is logged
  // in, then queues the connect with the window.
  void Connect(const std::string& server_name, const std::string& host, int32_t port,
               bool reconnect_permitted);
  // The menu's disconnect: shows "退出登录", switches automatic
  // reconnection off and queues 1225.
  void Disconnect();

  // ---- the window's state over a server list ------------------------------------------
  // Not owned; the list outlives the controller (null: no switching).
  void SetServerList(const TCustomServerInfoList* list) { servers_ = list; }
  // Told the server name each connect by name chooses (to store it).
  void SetOnServerChosen(std::function<void(const std::string&)> h) { on_server_chosen_ = std::move(h); }
  // The option "断线自动连接": reconnect after a drop while logged in.
  void SetDisconnectAutoConnect(bool on) { disconnect_auto_connect_ = on; }
  bool DisconnectAutoConnect() const { return disconnect_auto_connect_; }
  // The login dialog is about to show: connect-wanted on, switch counter 0,
  // server-switched off (so the user's own connection shows "正在登录..."),
  // logged out (the thread's automatic reconnection off).
  void BeginUserConnect();
  // The dialog's OK: offline, "正在连接...", then ConnectToServer(name).
  void StartUserConnect(const std::string& server_name);
  // Connects to the named server of the list (empty host and port 23 when
  // the name is not there).
  void ConnectToServer(const std::string& server_name);
  // Connects to the server after the current one (wrapping; the second
  // when the current one is not listed). False when the list is empty or
  // every other server was tried since the dialog.
  bool TryNextServer();
  // Automatic re-login is on: the option and logged in.
  bool AutoReloginActive() const { return disconnect_auto_connect_ && logged_in_; }

  // Acts on 1224 and 1127; true when the message was one of them.
  bool HandleMessage(const Message& m);
  // The outcome of the last 1127 handled.
  TLoginOutcome LastOutcome() const { return last_outcome_; }

  bool LoggedIn() const { return logged_in_; }
  bool Online() const { return online_; }
  bool LoginSent() const { return login_sent_; }
  bool ConnectWanted() const { return connect_wanted_; }
  bool ServerSwitched() const { return server_switched_; }
  int SwitchCount() const { return switch_count_; }
  bool FirstLoginDone() const { return first_login_done_; }
  void SetFirstLoginDone() { first_login_done_ = true; }
  const std::string& CurrentServer() const { return current_server_; }
  const std::string& StatusText() const { return status_text_; }

 private:
  void Status(std::string_view text) {
    status_text_ = text;
    if (on_status_) on_status_(text);
  }
  void HandleLoginResult(const Message& m);
  void ResetReconnectAttempts();
  // Sends the login due on a line that is up (automatic after a broken line
  // while logged in, else the full login), or asks for the password.
  void SendLogin();

  TStockServiceThread& thread_;
  HWND window_;
  std::string user_id_;
  std::string password_;
  std::function<NewestFigures()> figures_;
  std::function<void(std::string_view)> on_status_;
  std::function<void()> on_password_needed_;
  bool logged_in_ = false;
  bool login_sent_ = false;  // for the connection that is up
  bool line_up_ = false;
  bool password_needed_ = false;
  const TCustomServerInfoList* servers_ = nullptr;
  std::function<void(const std::string&)> on_server_chosen_;
  std::string current_server_;
  std::string status_text_;
  bool disconnect_auto_connect_ = true;
  bool reconnect_permitted_ = true;
  bool online_ = false;
  bool connect_wanted_ = false;
  bool server_switched_ = false;
  int switch_count_ = 0;
  bool first_login_done_ = false;
  TLoginOutcome last_outcome_ = TLoginOutcome::kNone;
};

}  // namespace qa
