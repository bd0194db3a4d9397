/*
 * Builds the login dialog, fills it from the saved login settings and turns its fields into a
 * TLoginRequest. The constructor creates the controls and keeps pointers to those read later, then
 * loads the settings and attaches the check box handlers that enable or disable the dependent
 * fields. Login checks the input, builds the request, saves the settings, hides the form and calls
 * the login handler, in that order. The login and register handlers are optional and are tested
 * before each call.
 */
#include "cardroom/LoginFrm.h"

#include <cstdlib>

#include "cardroom/GameHost.h"
#include "cardroom/KuoProtocol.h"
#include "cardroom/KuoSettings.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/StdControls.h"

namespace qa::cardroom {
namespace {

// Puts a label and a control of type T on one row and returns the control; the name goes to the
// control, not to the label. The control starts 72 to the right of left: with left 12 and width
// 200 it covers 84 to 284. The label sits 4 lower so its text lines up with the taller control.
template <class T>
T& Labelled(TWinControl& parent, const char* name, const char* caption, int left, int top, int width) {
  TLabel& l = parent.Add<TLabel>();
  l.SetCaption(caption);
  l.SetBounds(left, top + 4, 70, 16);
  T& c = parent.Add<T>();
  c.SetName(name);
  c.SetBounds(left + 72, top, width, 22);
  return c;
}

}  // namespace

TGameLogin::TGameLogin(TScreen* screen, std::string folder, std::string builtin_server)
    : TForm(screen), folder_(std::move(folder)), builtin_server_(std::move(builtin_server)) {
  SetName("GameLogin");
  SetCaption("澜岳弈趣世界登录");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kScreenCenter);
  SetClientSize(340, 250);

  TPanel& banner = Add<TPanel>();
  banner.SetName("Image1");
  banner.SetBounds(0, 0, 340, 40);
  banner.SetBevelOuter(TBevelCut::kNone);
  banner.SetColor(0x00A05A1E);
  TLabel& title = banner.Add<TLabel>();
  title.SetCaption("澜岳弈趣世界");
  Font tf = title.GetFont();
  tf.SetSize(14);
  tf.color = 0x00FFFFFF;
  tf.bold = true;
  title.SetFont(tf);
  title.SetBounds(12, 8, 300, 24);

  TPageControl& pages = Add<TPageControl>();
  pages.SetName("PageControl1");
  pages.SetBounds(8, 46, 324, 160);
  TTabSheet& login = pages.AddPage("登录");
  user_ = &Labelled<TComboBox>(login, "cmbUser", "用户名", 12, 10, 200);
  password_ = &Labelled<TEdit>(login, "edPassword", "密  码", 12, 38, 200);
  password_->SetPasswordChar(U'*');
  server_ = &Labelled<TComboBox>(login, "cmbServerAddress", "服务器", 12, 66, 200);
  // Login recognises a list entry by comparing texts, so the box must show exactly the strings of
  // kServerItems.
  for (const char* item : kServerItems) server_->AddItem(item);
  server_->SetItemIndex(0);
  save_ = &login.Add<TCheckBox>();
  save_->SetName("yCheck");
  save_->SetCaption("保存密码");
  save_->SetBounds(84, 96, 90, 20);
  guest_ = &login.Add<TCheckBox>();
  guest_->SetName("chkGuest");
  guest_->SetCaption("游客登录");
  guest_->SetBounds(184, 96, 90, 20);

  TTabSheet& setting = pages.AddPage("设置");
  proxy_ = &setting.Add<TCheckBox>();
  proxy_->SetName("CheckProxy");
  proxy_->SetCaption("使用代理服务器(Socket5)");
  proxy_->SetBounds(12, 6, 220, 20);
  TGroupBox& group = setting.Add<TGroupBox>();
  group.SetName("GroupBox1");
  group.SetCaption("使用代理服务器");
  group.SetBounds(8, 28, 300, 100);
  proxy_host_ = &Labelled<TEdit>(group, "edProxyHost", "服务器:", 8, 18, 120);
  proxy_port_ = &Labelled<TEdit>(group, "edProxyPort", "端口:", 8, 44, 60);
  proxy_port_->SetText(kDefaultProxyPort);
  // Only digits pass, because Login turns this text into the port number with atoi.
  proxy_port_->SetKeyFilter([](char32_t ch) { return ch >= U'0' && ch <= U'9'; });
  proxy_user_ = &Labelled<TEdit>(group, "edProxyUser", "用户名:", 8, 70, 80);
  proxy_password_ = &group.Add<TEdit>();
  proxy_password_->SetName("edProxyPass");
  proxy_password_->SetPasswordChar(U'*');
  proxy_password_->SetBounds(220, 70, 72, 22);
  TLabel& pl = group.Add<TLabel>();
  pl.SetCaption("密码:");
  pl.SetBounds(176, 74, 40, 16);

  TButton& ok = Add<TButton>();
  ok.SetName("BtnLogin");
  ok.SetCaption("登录");
  ok.SetDefault(true);
  ok.SetBounds(80, 216, 70, 26);
  // The result can be dropped: on refusal Login has already shown its box and the form stays open.
  ok.SetOnClick([this](TControl&) { (void)Login(); });
  TButton& cancel = Add<TButton>();
  cancel.SetName("BtnCancel");
  cancel.SetCaption("取消");
  cancel.SetBounds(160, 216, 70, 26);
  // Closes without saving and without calling a handler.
  cancel.SetOnClick([this](TControl&) { Hide(); });
  TButton& reg = Add<TButton>();
  reg.SetName("BtnRegister");
  reg.SetCaption("注册");
  reg.SetBounds(240, 216, 70, 26);
  reg.SetOnClick([this](TControl&) {
    if (on_register_) on_register_();
  });

  // The settings of the last login.
  const TLoginSettings s = TLoginSettings::Load(folder_);
  // With no saved server the first list entry is shown, so the box does not start empty.
  server_->SetText(s.server.empty() ? kServerItems[0] : s.server);
  proxy_host_->SetText(s.proxy_host);
  proxy_port_->SetText(s.proxy_port);
  user_->SetText(s.user);
  if (s.save_password) password_->SetText(s.password);
  save_->SetChecked(s.save_password);
  guest_->SetChecked(s.guest);
  // The handlers are attached after the stored states are set, and both are then run once by hand,
  // so the fields start out matching their check boxes.
  guest_->SetOnClick([this](TControl&) { GuestChanged(); });
  proxy_->SetOnClick([this](TControl&) { ProxyChanged(); });
  GuestChanged();
  ProxyChanged();
}

// Disabling leaves the texts in place, so they come back when guest login is switched off again.
// The server box stays usable either way.
void TGameLogin::GuestChanged() {
  const bool on = !guest_->Checked();
  user_->SetEnabled(on);
  password_->SetEnabled(on);
  save_->SetEnabled(on);
}

// The texts are kept while disabled, and Login copies them into the request in either case;
// use_proxy tells whether they apply.
void TGameLogin::ProxyChanged() {
  const bool on = proxy_->Checked();
  for (TEdit* e : {proxy_host_, proxy_port_, proxy_user_, proxy_password_}) e->SetEnabled(on);
}

// Both checks run before anything is saved or hidden, so a refused input leaves the file, the form
// and the lobby as they were.
bool TGameLogin::Login() {
  const bool guest = guest_->Checked();
  if (!guest && (user_->Text().empty() || server_->Text().empty())) {
    (void)MessageBox("请输入用户名或密码并选择要登陆的服务器.", kBoxCaption, kMbOk | kMbIconWarning, this);
    return false;
  }
  // Guests skip this check as well as the one above, since their name and password fields are
  // disabled and may hold old text.
  if (!guest && (!CredentialAllowed(user_->Text()) || !CredentialAllowed(password_->Text()))) {
    // The login line separates its fields with these characters.
    (void)MessageBox(RefusalText('1'), kBoxCaption, kMbOk | kMbIconWarning, this);
    return false;
  }
  TLoginRequest req;
  req.guest = guest;
  req.user = user_->Text();
  req.password = password_->Text();
  const std::string server = server_->Text();
  // Text typed by the user is used as the address unchanged; any of the three list entries is
  // replaced by builtin_server_.
  req.address = server;
  for (const char* item : kServerItems) {
    if (server == item) req.address = builtin_server_;
  }
  req.use_proxy = proxy_->Checked();
  req.proxy_host = proxy_host_->Text();
  // atoi gives 0 when the port text is empty.
  req.proxy_port = std::atoi(proxy_port_->Text().c_str());
  req.proxy_user = proxy_user_->Text();
  req.proxy_password = proxy_password_->Text();

  TLoginSettings s;
  // Saves the text as shown, not req.address, so the next dialog shows the same list entry and the
  // file does not tie it to one built-in address.
  s.server = server;
  s.proxy_host = req.proxy_host;
  s.proxy_port = proxy_port_->Text();
  s.user = req.user;
  s.save_password = save_->Checked();
  // An unwanted password is not even copied into the settings object.
  s.password = s.save_password ? req.password : std::string();
  s.guest = guest;
  if (!s.Save(folder_, req.use_proxy)) {
    // The login goes on; the settings are written at the next login.
  }
  // The form is hidden first, so the handler can open its own windows without the dialog in front.
  // req is local to this call, so a handler that needs it later must copy it.
  Hide();
  if (on_login_) on_login_(req);
  return true;
}

}  // namespace qa::cardroom
