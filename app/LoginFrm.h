// `TLoginFrm` ("连接服务器"): the login dialog. The server list on the left
// (with "优选主站", the speed test), the server name, the account and the
// options on the right, a web banner at the bottom. With "自动选择最快主站服务器"
// checked, "连　　接" first runs a speed test and keeps the dialog open
// (dots in lblInfo on tmrFastServer) until the test ends; the fastest server
// is then the one chosen.
//
// GUI thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/gfx/Form.h"

namespace qa {
class TButton;
class TCheckBox;
class TCustomServerInfoList;
class TEdit;
class TLabel;
class TListBox;
class TTimer;
class TWebBrowser;
}  // namespace qa

namespace qa::app {

class TStartServerFrm;

struct TLoginValues {
  bool auto_connect = true;
  bool disconnect_auto_connect = true;
  std::string server_name;
  std::string user_id;
  std::string password;
};


class TLoginFrm : public TForm {
 public:
  static constexpr int64_t kFastServerTickMs = 500;

  TLoginFrm(TScreen* screen, TCustomServerInfoList* servers);
  ~TLoginFrm() override;

  // The values handed in; the edits and boxes take them when shown.
  void SetValues(const TLoginValues& v) { values_ = v; }
  // What the dialog holds now.
  TLoginValues Values() const;
  // The server chosen (see the header comment).
  std::string ChosenServer() const;

  // The OK button's command.
  void OkClicked();
  // A click on the list entry.
  void ListClicked(int index);
  // "优选主站": a modal speed test; the server it chose is selected.
  void StartServerClicked();
  void FastServerChanged();
  TStartServerFrm* SpeedTest() const { return speed_test_.get(); }

  TListBox& ServerList() const { return *list_; }
  TEdit& ServerEdit() const { return *server_; }
  TEdit& UserEdit() const { return *user_; }
  TEdit& PasswordEdit() const { return *password_; }
  TCheckBox& FastServerBox() const { return *fast_; }
  TButton& OkButton() const { return *ok_; }
  TLabel& InfoLabel() const { return *info_; }
  TTimer& FastServerTimer() const { return *tmr_fast_; }
  TWebBrowser* Banner() const { return banner_; }

 protected:
  void DoShow() override;

 private:
  void FillList();
  void FastServerTick();

  TCustomServerInfoList* servers_;
  TLoginValues values_;
  TListBox* list_ = nullptr;
  TEdit* server_ = nullptr;
  TEdit* user_ = nullptr;
  TEdit* password_ = nullptr;
  TCheckBox* auto_connect_ = nullptr;
  TCheckBox* disconnect_auto_ = nullptr;
  TCheckBox* fast_ = nullptr;
  TButton* ok_ = nullptr;
  TLabel* info_ = nullptr;
  TWebBrowser* banner_ = nullptr;
  std::unique_ptr<TTimer> tmr_fast_;
  std::unique_ptr<TStartServerFrm> speed_test_;
  int dots_ = 0;
};

}  // namespace qa::app
