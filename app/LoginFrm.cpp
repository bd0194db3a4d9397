/*
 * Builds and runs the login dialog: it takes login values, lets the user pick or type a server,
 * and reports the result through Values, ChosenServer and the modal result. SetValues has to come
 * before the dialog is shown, because DoShow copies the values into the controls. The speed test
 * object is shared state: the test button runs it as a dialog, while the connect button starts it
 * in the background and lets a timer wait for its end. It is kept afterwards, since ChosenServer
 * reads the winner from it.
 */
#include "app/LoginFrm.h"

#include "app/ServerFrms.h"
#include "app/Settings.h"
#include "core/Log.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "platform/IniFile.h"
#include "platform/Loop.h"
#include "platform/Process.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/StdControls.h"
#include "platform/gfx/WebBrowser.h"
#include "quote/GlobalAccessors.h"
#include "quote/ServerInfoList.h"

namespace qa::app {

// The server list is borrowed and must outlive the form. It may be null: the list box then stays
// empty and the speed-test button does nothing.
TLoginFrm::TLoginFrm(TScreen* screen, TCustomServerInfoList* servers) : TForm(screen), servers_(servers) {
  SetName("LoginFrm");
  SetCaption("连接服务器");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kOwnerFormCenter);
  SetClientSize(486, 240);

  TLabel& list_label = Add<TLabel>();
  list_label.SetCaption("服务器列表：");
  list_label.SetBounds(8, 8, 100, 14);
  list_ = &Add<TListBox>();
  list_->SetName("ListBox1");
  list_->SetBounds(8, 24, 150, 96);
  list_->SetOnClick([this](TControl&) { ListClicked(list_->ItemIndex()); });
  TButton& start = Add<TButton>();
  start.SetName("btnStartServer");
  start.SetCaption("优选主站");
  start.SetBounds(8, 124, 150, 24);
  start.SetOnClick([this](TControl&) { StartServerClicked(); });

  TPanel& right = Add<TPanel>();
  right.SetBounds(166, 8, 312, 140);
  auto label = [&](const char* text, int top) {
    TLabel& l = right.Add<TLabel>();
    l.SetCaption(text);
    l.SetBounds(8, top + 3, 60, 14);
  };
  auto edit = [&](const char* name, int top) {
    TEdit& e = right.Add<TEdit>();
    e.SetName(name);
    e.SetBounds(72, top, 140, 21);
    return &e;
  };
  label("服务器地址", 8);
  server_ = edit("yServerName", 8);
  label("用户帐号", 36);
  user_ = edit("yUserID", 36);
  label("帐户密码", 64);
  password_ = edit("yPassword", 64);
  password_->SetPasswordChar(U'*');
  auto button = [&](const char* name, const char* caption, int top) {
    TButton& b = right.Add<TButton>();
    b.SetName(name);
    b.SetCaption(caption);
    b.SetBounds(222, top, 82, 24);
    return &b;
  };
  ok_ = button("btnOk", "连　　接", 8);
  ok_->SetDefault(true);
  ok_->SetOnClick([this](TControl&) { OkClicked(); });
  TButton* cancel = button("btnCancel", "取　　消", 36);
  cancel->SetCancel(true);
  cancel->SetModalResult(kMrCancel);
  TButton* net = button("btnNetConfig", "网络配置", 64);
  net->SetOnClick([this](TControl&) {
    TSetNetFrm dialog(Screen(), servers_);
    dialog.SetOwner(this);
    // The network dialog works on the same server list, so the names are read again once it is
    // accepted.
    if (dialog.ShowModal() == kMrOk) FillList();
  });
  auto check = [&](const char* name, const char* caption, int top) {
    TCheckBox& c = right.Add<TCheckBox>();
    c.SetName(name);
    c.SetCaption(caption);
    c.SetBounds(8, top, 200, 17);
    return &c;
  };
  auto_connect_ = check("yAutoConnect", "程序启动时自动连接服务器", 92);
  disconnect_auto_ = check("yDisConnectAutoConnect", "断线自动连接", 92);
  // This box shares the place of the auto-connect box and is hidden. It only carries its value
  // from DoShow to Values.
  disconnect_auto_->SetVisible(false);
  fast_ = check("chkXZZKZZ", "自动选择最快主站服务器", 112);
  fast_->SetOnClick([this](TControl&) { FastServerChanged(); });

  banner_ = &Add<TWebBrowser>();
  banner_->SetName("WebBrowser1");
  banner_->SetBounds(8, 154, 300, 80);
  info_ = &Add<TLabel>();
  info_->SetName("lblInfo");
  info_->SetBounds(316, 200, 164, 14);
  info_->SetVisible(false);

  tmr_fast_ = std::make_unique<TTimer>();
  // The timer stays off until OkClicked has started a test; a tick without a test would close the
  // dialog as accepted.
  tmr_fast_->SetEnabled(false);
  tmr_fast_->SetInterval(kFastServerTickMs);
  tmr_fast_->SetOnTimer([this] { FastServerTick(); });

  FillList();
  fast_->SetChecked(GetSysConfig().GetXTZT().GetXZZKZZ());
  // Called directly so that the server edit matches the box whether or not setting the box runs
  // its click handler.
  FastServerChanged();
  if (const std::string site = SoftwareSite(); !site.empty()) (void)banner_->Navigate(site + "/banner.htm");
  // A press on a picture of the banner opens the configured site, never an
  // address the page names.
  banner_->SetOnElementClick([](TWebBrowser&, const TWebElement& e) {
    if (e.tag != "IMG") return;
    if (const std::string site = SoftwareSite(); !site.empty()) (void)OpenDocument(site);
  });
}

TLoginFrm::~TLoginFrm() {
  // The timer goes first because its tick reads the speed test.
  tmr_fast_.reset();
  speed_test_.reset();
}

void TLoginFrm::FillList() {
  if (servers_ == nullptr) return;
  // Only the program's global list is filled from storage here; another list passed in is shown as
  // it is.
  if (servers_->Count() == 0 && servers_ == &GetServerInfoList()) (void)ReadServerList();
  std::vector<std::string> names;
  for (int i = 0; i < servers_->Count(); ++i) names.push_back(servers_->Items(i)->Name);
  list_->SetItems(names);
}

void TLoginFrm::FastServerChanged() {
  // With automatic selection on, the edit is locked and greyed, as the speed test decides the
  // server.
  const bool editable = !fast_->Checked();
  server_->SetEnabled(editable);
  server_->SetColor(editable ? kColorWhite : kColorSilver);
}

void TLoginFrm::DoShow() {
  server_->SetText(values_.server_name);
  user_->SetText(values_.user_id);
  password_->SetText(values_.password);
  auto_connect_->SetChecked(values_.auto_connect);
  disconnect_auto_->SetChecked(values_.disconnect_auto_connect);
  TForm::DoShow();
  // The focus is on the connect button, so Enter logs in at once with the values just filled in.
  if (ok_->Enabled()) {
    (void)SetActiveControl(ok_);
  } else {
    (void)SetActiveControl(user_);
  }
}

TLoginValues TLoginFrm::Values() const {
  TLoginValues v;
  v.auto_connect = auto_connect_->Checked();
  v.disconnect_auto_connect = disconnect_auto_->Checked();
  // This is the text of the edit, even when a speed test chose another server; ChosenServer gives
  // the server to use.
  v.server_name = server_->Text();
  v.user_id = user_->Text();
  v.password = password_->Text();
  return v;
}

void TLoginFrm::ListClicked(int index) {
  if (index < 0 || index >= list_->Items().Count()) return;
  // A locked edit takes the clicked name only while it is empty, so a name already there stays.
  if (server_->Enabled() || server_->Text().empty()) server_->SetText(list_->Items()[index]);
}

void TLoginFrm::StartServerClicked() {
  if (servers_ == nullptr || servers_->Count() == 0) return;
  // The earlier test is destroyed before a new one is made. The new object stays after its dialog
  // closes, so a later press of the connect button reuses its result.
  speed_test_.reset();
  speed_test_ = std::make_unique<TStartServerFrm>(Screen(), servers_);
  speed_test_->SetOwner(this);
  (void)speed_test_->ShowModal();
  int chosen = speed_test_->ChosenIndex();
  // Without a valid result the first server is selected.
  if (chosen < 0 || chosen >= list_->Items().Count()) chosen = 0;
  if (list_->Items().Count() == 0) return;
  list_->SetItemIndex(chosen);
  ListClicked(chosen);
}

void TLoginFrm::OkClicked() {
  // Kept for the next login; a settings file that cannot be written costs
  // that, never this login.
  try {
    GetSysConfig().GetXTZT().SetXZZKZZ(fast_->Checked());
  } catch (const EIniFileException& e) {
    WriteLog(std::string("登录设置不能保存：") + e.what());
  }
  // The dialog closes at once when no automatic choice is wanted or a test has already been run
  // from its button.
  if (!fast_->Checked() || speed_test_) {
    SetModalResult(kMrOk);
    return;
  }
  speed_test_ = std::make_unique<TStartServerFrm>(Screen(), servers_);
  speed_test_->SetOwner(this);
  speed_test_->StartTest();
  info_->SetCaption("");
  info_->SetVisible(true);
  // Disabled so that a second press cannot come while the test runs; FastServerTick closes the
  // dialog when it ends.
  ok_->SetEnabled(false);
  dots_ = 0;
  tmr_fast_->SetEnabled(true);
}

void TLoginFrm::FastServerTick() {
  if (!speed_test_ || !speed_test_->Testing()) {
    info_->SetVisible(false);
    info_->SetCaption("");
    tmr_fast_->SetEnabled(false);
    SetModalResult(kMrOk);
    return;
  }
  // The dots run 1, 2, 3, 4, 5 and back to 1, one step for each tick.
  dots_ = dots_ >= 5 ? 1 : dots_ + 1;
  info_->SetCaption("正在选择最快主站服务器" + std::string(static_cast<size_t>(dots_), '.'));
}

std::string TLoginFrm::ChosenServer() const {
  if (fast_->Checked() && speed_test_) {
    const int i = speed_test_->ChosenIndex();
    // An index outside the list, as when the test found no server, falls through to the text of
    // the edit.
    if (servers_ != nullptr && i >= 0 && i < servers_->Count()) return servers_->Items(i)->Name;
  }
  return server_->Text();
}

}  // namespace qa::app
