// `TConnectionController`: the connection decisions of the quote service
// thread's owner window (the main window): connect, log in once each
// connection is up (the automatic login after a broken line while logged in,
// else the full login), switch automatic reconnection on with a successful
// login and off with a refusal, and the menu's disconnect.
//
// The owner window passes every message it gets to HandleMessage; the
// controller acts on 1224 (socket state) and 1127 (login result).
// GUI thread only; the thread and the window outlive the controller.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/Loop.h"

namespace qa {

class TStockServiceThread;

// Status-line texts.
inline constexpr std::string_view kTextLoggingIn = "正在登录...";
inline constexpr std::string_view kTextLineBroken = "线路已断";
inline constexpr std::string_view kTextLoggedOut = "退出登录";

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

  // Acts on 1224 and 1127; true when the message was one of them.
  bool HandleMessage(const Message& m);

  bool LoggedIn() const { return logged_in_; }

 private:
  void Status(std::string_view text) const {
    if (on_status_) on_status_(text);
  }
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
};

}  // namespace qa
