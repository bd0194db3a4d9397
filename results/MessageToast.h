// 最新信息: the toast of a pushed stock message (also 操盘必读 › 最新股票信息); 好消息: the page the main window offers once a day.
// TNewestStockMessageFrm "最新信息": the toast at the bottom-right corner of
// the work area that shows one newly arrived stock message (mode 0) or
// operation hint (mode 1). It closes itself after 10 s while "自动关闭" is
// checked; "[全部]" opens the message list of its kind; "自动弹出" is the
// program-wide [Setting] "AutoShowMessage". A message arriving while it is
// visible is dropped.
//
// TFrmHXX "好消息": the once-a-day good-news page of the maker's site
// ([Web] "SoftwareSite" + "/show/"); "当日不再显示该提示" stores today in
// [Setting] "HXX".
//
// GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Loop.h"
#include "platform/gfx/Form.h"
#include "quote/MessageManage.h"

namespace qa {
class TCheckBox;
class TLabel;
class TPanel;
class TTextListView;
class TWebBrowser;
}  // namespace qa

namespace qa::results {

class TNewestStockMessageFrm : public TForm {
 public:
  explicit TNewestStockMessageFrm(TScreen* screen = nullptr);
  ~TNewestStockMessageFrm() override;

  // Ignored while visible; else the toast shows the message in the mode
  // at the work area's bottom-right corner and the main window keeps the
  // focus.
  void ShowMessage(const RDataRecord_STK_XX& message, int mode);
  void SetMode(int mode);
  int Mode() const { return mode_; }
  const std::vector<RDataRecord_STK_XX>& Messages() const { return messages_; }
  // The three lines of each message as shown.
  std::vector<std::string> Lines() const;

  void lblAllClick();
  void lblCloseClick();
  TCheckBox& AutoCloseBox() const { return *cb_auto_close_; }
  TCheckBox& AutoShowBox() const { return *cb_auto_show_; }
  TLabel& MessageLabel() const { return *lbl_message_; }
  TTimer& Timer1() { return *timer_; }
  void SetOnDestroyed(std::function<void()> h) { on_destroyed_ = std::move(h); }

 protected:
  void DoShow() override;
  TCloseAction DoClose(TCloseAction action) override;

 private:
  TPanel* panel_ = nullptr;
  std::unique_ptr<TTextListView> text_;
  TCheckBox* cb_auto_close_ = nullptr;
  TCheckBox* cb_auto_show_ = nullptr;
  TLabel* lbl_message_ = nullptr;
  TLabel* lbl_all_ = nullptr;
  TLabel* lbl_close_ = nullptr;
  std::unique_ptr<TTimer> timer_;
  std::vector<RDataRecord_STK_XX> messages_;
  int mode_ = 0;
  std::function<void()> on_destroyed_;
};

// The toast the program made at start-up, else one made now.
TNewestStockMessageFrm& GetNewestStockMessageFrm();
TNewestStockMessageFrm* NewestStockMessageFrmIfMade();
void FreeNewestStockMessageFrm();

class TFrmHXX : public TForm {
 public:
  explicit TFrmHXX(TScreen* screen = nullptr);
  ~TFrmHXX() override;
  TWebBrowser& Browser() const { return *browser_; }
  TCheckBox& StopShowBox() const { return *chk_stop_show_; }
  void chkStopShowClick();
  void SetOnDestroyed(std::function<void()> h) { on_destroyed_ = std::move(h); }

 protected:
  void DoShow() override;

 private:
  TWebBrowser* browser_ = nullptr;
  TCheckBox* chk_stop_show_ = nullptr;
  std::function<void()> on_destroyed_;
};

TFrmHXX* FrmHXXIfMade();
void FreeFrmHXX();
// Shows the good-news page modally unless [Setting] "HXX" is today.
// True when it was shown.
bool ShowGoodNewsPage();

// Registers the toast with the program's start-up forms.
void RegisterMessageToast();

}  // namespace qa::results
