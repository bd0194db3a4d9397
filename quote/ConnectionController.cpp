#include "quote/ConnectionController.h"

#include <utility>

#include "core/Log.h"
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
  logged_in_ = false;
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
  if (thread_.AutoReconnect()) {
    // The line broke while logged in: log in again without the data figures.
    thread_.AutoLogin(window_, user_id_, password_);
  } else {
    const NewestFigures f = figures_ ? figures_() : NewestFigures{};
    thread_.Login(window_, user_id_, password_, f.date, f.volume_low, f.volume_high);
    Status(kTextLoggingIn);
  }
}

bool TConnectionController::HandleMessage(const Message& m) {
  if (m.msg == kMsgSocketState) {
    if (m.wparam == 0) {
      line_up_ = true;
      if (login_sent_) return true;
      SendLogin();
    } else {
      line_up_ = false;
      login_sent_ = false;
      if (!thread_.AutoReconnect()) Status(kTextLineBroken);
      if (const auto* text = PayloadAs<TextPayload>(m); text != nullptr && !text->text.empty()) {
        WriteLog(text->text);
      }
    }
    return true;
  }
  if (m.msg == kMsgLoginResult) {
    logged_in_ = m.wparam == 0;
    thread_.SetAutoReconnect(logged_in_);
    return true;
  }
  return false;
}

}  // namespace qa
