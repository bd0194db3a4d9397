// The exit confirmation window "提示": a page of the software site above a
// bottom panel with the one button "继续退出". Only that button (or Enter,
// which presses it) answers OK; closing the window any other way keeps the
// program running. Without a page the window is the button panel alone.
//
// GUI thread only.
#pragma once

#include <functional>
#include <string>

#include "platform/Loop.h"

#include "platform/gfx/Form.h"

namespace qa {
class TWebBrowser;
class TButton;
class TProgressBar;
class TPanel;
}  // namespace qa

namespace qa::app {

inline constexpr const char* kAdClosePage = "/ad/cfgj.html";

class TfrmQaAdClose final : public TCustomForm {
 public:
  // Navigates to the page of host (SoftwareSite() when empty) at once;
  // without either the window shows no page.
  explicit TfrmQaAdClose(std::string host = {}, TScreen* screen = nullptr);

  TWebBrowser& Browser() { return *browser_; }
  TButton& ExitButton() { return *exit_button_; }

 private:
  // No page to show (no site, or it could not be opened): the browser goes
  // and the window shrinks to the button panel.
  void DropPage();
  TWebBrowser* browser_ = nullptr;
  TPanel* bottom_ = nullptr;
  TButton* exit_button_ = nullptr;
};

// The wait window of the shutdown, "提示" with "请稍候，正在保存股票数据……"
// and a progress bar. Shown modally, its first tick (500 ms) turns the wait
// cursor on and the bar's range to 60; from then on it ticks every 1000 ms,
// moving the bar one step (back to 0 after 60) while `busy` answers true,
// and closes once it answers false.
class TfrmInfo_DS final : public TCustomForm {
 public:
  static constexpr int64_t kFirstTickMs = 500;
  static constexpr int64_t kWaitTickMs = 1000;
  static constexpr int kBarRange = 60;

  explicit TfrmInfo_DS(std::function<bool()> busy = {}, TScreen* screen = nullptr);
  void SetBusy(std::function<bool()> busy) { busy_ = std::move(busy); }
  // Shows the window modally when busy answers true and it is not shown
  // already; true when it was shown.
  bool WaitIfBusy();
  TProgressBar& ProgressBar() const { return *bar_; }

 private:
  void Tick();
  std::function<bool()> busy_;
  TProgressBar* bar_ = nullptr;
  TTimer timer_;
  bool waiting_ = false;
};

}  // namespace qa::app
