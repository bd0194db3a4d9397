// `TGameLogin`: the login dialog "澜岳弈趣世界登录". Page "登录" holds the
// user, password, server, "保存密码" and "游客登录"; page "设置" the SOCKS 5
// proxy. It reads "config.ini" when made and writes it on "登录", then
// hands the request to the lobby (OnLogin). A user name or password that
// the login line cannot carry is refused here.
// GUI thread only.
#pragma once

#include <functional>
#include <string>

#include "platform/gfx/Form.h"

namespace qa {
class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
}  // namespace qa

namespace qa::cardroom {

// What the login button hands to the lobby.
struct TLoginRequest {
  bool guest = false;
  std::string user;
  std::string password;
  std::string address;  // the connect address
  bool use_proxy = false;
  std::string proxy_host;
  int proxy_port = 1080;
  std::string proxy_user;
  std::string proxy_password;
};

// The three list items of the server box map to this address.
inline constexpr const char* kServerItems[3] = {"网通服务器一", "网通服务器二", "电信服务器一"};

class TGameLogin : public TForm {
 public:
  // folder: where "config.ini" lies; builtin_server: the address the three
  // list items stand for.
  TGameLogin(TScreen* screen, std::string folder, std::string builtin_server);

  void SetOnLogin(std::function<void(const TLoginRequest&)> h) { on_login_ = std::move(h); }
  void SetOnRegister(std::function<void()> h) { on_register_ = std::move(h); }
  // The "登录" button: checks, saves, hides and calls OnLogin. False when
  // the input was refused (a box said why).
  bool Login();

  TComboBox& User() { return *user_; }
  TEdit& Password() { return *password_; }
  TComboBox& Server() { return *server_; }
  TCheckBox& SavePassword() { return *save_; }
  TCheckBox& Guest() { return *guest_; }
  TCheckBox& Proxy() { return *proxy_; }
  TEdit& ProxyHost() { return *proxy_host_; }
  TEdit& ProxyPort() { return *proxy_port_; }
  TEdit& ProxyUser() { return *proxy_user_; }
  TEdit& ProxyPassword() { return *proxy_password_; }

 private:
  void GuestChanged();
  void ProxyChanged();

  std::string folder_;
  std::string builtin_server_;
  TComboBox* user_ = nullptr;
  TEdit* password_ = nullptr;
  TComboBox* server_ = nullptr;
  TCheckBox* save_ = nullptr;
  TCheckBox* guest_ = nullptr;
  TCheckBox* proxy_ = nullptr;
  TEdit* proxy_host_ = nullptr;
  TEdit* proxy_port_ = nullptr;
  TEdit* proxy_user_ = nullptr;
  TEdit* proxy_password_ = nullptr;
  std::function<void(const TLoginRequest&)> on_login_;
  std::function<void()> on_register_;
};

}  // namespace qa::cardroom
