#include "quote/ConnectionController.h"

#include <utility>

#include "core/Log.h"
#include "quote/ServerInfoList.h"
#include "quote/Socket.h"
#include "quote/StockProtocol.h"
#include "quote/StockServiceThread.h"

namespace qa {

TConnectionController::TConnectionController(TStockServiceThread& thread, HWND window)
    : thread_(thread), window_(window) {}

void TConnectionController::SetAccount(std::string user_id, std::string password) {
  user_id_ = std::move(user_id);
  password_ = std::move(password);
}

void TConnectionController::Connect(const std::string& server_name, const std::string& host, int32_t port,
                                    bool reconnect_permitted) {
  thread_.SetServerName(server_name);
  thread_.SetHost(host);
  thread_.SetPort(port);
  reconnect_permitted_ = reconnect_permitted;
  disconnect_auto_connect_ = reconnect_permitted;
  thread_.SetReconnectPermitted(reconnect_permitted);
  thread_.SetAutoReconnect(reconnect_permitted && logged_in_);
  thread_.Connect(window_);
}

void TConnectionController::Disconnect() {
  Status(kTextLoggedOut);
  // Off before the disconnect is queued: the worker may close the line and
  // test the connection before this thread gets further, and must not take
  // the closed line for a broken one.
  thread_.SetAutoReconnect(false);
  thread_.Disconnect(window_);
  login_sent_ = false;
  online_ = false;
  logged_in_ = false;
  connect_wanted_ = false;
}

void TConnectionController::BeginUserConnect() {
  connect_wanted_ = true;
  switch_count_ = 0;
  // A connection the user starts shows "正在登录..." again, even after an
  // earlier automatic switch of this run.
  server_switched_ = false;
  logged_in_ = false;
  thread_.SetAutoReconnect(false);
}

void TConnectionController::StartUserConnect(const std::string& server_name) {
  online_ = false;
  Status(kTextConnecting);
  ConnectToServer(server_name);
}

void TConnectionController::ConnectToServer(const std::string& server_name) {
  std::string name = server_name;
  if (servers_ != nullptr && servers_->Count() > 0 && servers_->IndexOfName(name) < 0) {
    // A server list update can drop the server the settings or the dialog
    // named: the first of the list then, never a connect without an address.
    WriteLog("server \"" + name + "\" is not in the server list; connecting to \"" + servers_->Items(0)->Name +
             "\"");
    name = servers_->Items(0)->Name;
  }
  current_server_ = name;
  if (on_server_chosen_) on_server_chosen_(name);
  std::string host;
  int32_t port = kDefaultServerPort;
  if (servers_ != nullptr) {
    host = servers_->GetHost(name);
    port = servers_->GetPort(name);
  }
  Connect(name, host, port, disconnect_auto_connect_);
}

bool TConnectionController::TryNextServer() {
  if (servers_ == nullptr || servers_->Count() == 0) return false;
  const int n = servers_->Count();
  // Each other server once since the dialog: n - 1 switches at most (the
  // first attempt was the current server itself).
  if (switch_count_ >= n - 1) return false;
  const int at = servers_->IndexOfName(current_server_);
  const int next = at < 0 ? (n > 1 ? 1 : 0) : (at + 1) % n;
  ConnectToServer(servers_->Items(next)->Name);
  ++switch_count_;
  server_switched_ = true;
  return true;
}

void TConnectionController::ResetReconnectAttempts() {
  // A good login ends a run of failed reconnects: only consecutive failures
  // count against the thread's limit, so a program that runs all day keeps
  // reconnecting all day. Switching reconnection off resets the thread's
  // counter; the line is up, so nothing is tried meanwhile.
  const bool on = thread_.AutoReconnect();
  thread_.SetAutoReconnect(false);
  thread_.SetAutoReconnect(on);
}

bool TConnectionController::SupplyPassword(std::string password) {
  if (password.empty()) return false;
  password_ = std::move(password);
  password_needed_ = false;
  if (line_up_ && !login_sent_) SendLogin();
  return true;
}

void TConnectionController::SendLogin() {
  if (password_.empty()) {
    // Never an empty password in place of one we do not have: the server
    // would refuse it and count a failed login against the account.
    password_needed_ = true;
    WriteLogNotify("登录密码不可用,请重新输入密码", true);
    if (on_password_needed_) on_password_needed_();
    return;
  }
  login_sent_ = true;
  if (AutoReloginActive()) {
    // The line broke while logged in: log in again without the data figures.
    thread_.AutoLogin(window_, user_id_, password_);
  } else {
    const NewestFigures f = figures_ ? figures_() : NewestFigures{};
    thread_.Login(window_, user_id_, password_, f.date, f.volume_low, f.volume_high);
    if (!server_switched_) Status(kTextLoggingIn);
  }
}

bool TConnectionController::HandleMessage(const Message& m) {
  if (m.msg == kMsgSocketState) {
    if (m.wparam == 0) {
      line_up_ = true;
      if (login_sent_) return true;
      SendLogin();
    } else {
      if (const auto* text = PayloadAs<TextPayload>(m); text != nullptr && !text->text.empty()) {
        WriteLog(text->text);
      }
      line_up_ = false;
      login_sent_ = false;
      if (AutoReloginActive() && thread_.AutoReconnect()) {
        // The thread reconnects by itself; meanwhile the status says the
        // line is down (not "登录成功" over windows that get no data), once
        // for all its attempts, until the login after it succeeds.
        if (status_text_ != kTextLineBroken) Status(kTextLineBroken);
      } else if (AutoReloginActive()) {
        // Logged in, but the thread gave up reconnecting: the line is down
        // until the user connects again.
        logged_in_ = false;
        online_ = false;
        Status(kTextLineBroken);
      } else if (connect_wanted_) {
        if (!TryNextServer()) Status(kTextLineBroken);
      } else {
        Status(kTextLineBroken);
      }
    }
    return true;
  }
  if (m.msg == kMsgLoginResult) {
    HandleLoginResult(m);
    return true;
  }
  return false;
}

void TConnectionController::HandleLoginResult(const Message& m) {
  const bool ok = m.wparam == 0;
  login_sent_ = false;
  if (logged_in_) {
    // The login after an automatic reconnection.
    last_outcome_ = ok ? TLoginOutcome::kReloginOk : TLoginOutcome::kReloginFailed;
    if (ok) ResetReconnectAttempts();
    online_ = ok;
    logged_in_ = ok;
    Status(ok ? kTextLoginOk : kTextLoginFailed);
    return;
  }
  if (!ok) {
    last_outcome_ = TLoginOutcome::kFirstFailed;
    online_ = false;
    Status(kTextLoginFailed);
    logged_in_ = false;
    connect_wanted_ = false;
    thread_.SetAutoReconnect(false);
    return;
  }
  last_outcome_ = TLoginOutcome::kFirstOk;
  online_ = true;
  logged_in_ = true;
  ResetReconnectAttempts();
  thread_.SetAutoReconnect(reconnect_permitted_);
  Status(kTextLoginOk);
}

}  // namespace qa
