// The exit confirmation window "提示": a page of the software site above a
// bottom panel with the one button "继续退出". Only that button answers OK;
// closing the window any other way keeps the program running.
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
}  // namespace qa

namespace qa::app {

inline constexpr const char* kAdClosePage = "/ad/cfgj.html";
inline constexpr const char* kDefaultSoftwareHost = "http://www.qastock.com";

// [Web] "SoftwareHost" of "QaStock.ini" (scheme and host; an address that
// may not load keeps the default, logged).
std::string SoftwareHost();

class TfrmQaAdClose final : public TCustomForm {
 public:
  // Navigates to the page of host (SoftwareHost() when empty) at once.
  explicit TfrmQaAdClose(std::string host = {}, TScreen* screen = nullptr);

  TWebBrowser& Browser() { return *browser_; }
  TButton& ExitButton() { return *exit_button_; }

 private:
  TWebBrowser* browser_ = nullptr;
  TButton* exit_button_ = nullptr;
};

// The wait window of the shutdown, "提示" with "请稍候，正在保存股票数据……":
// shown modally, it closes itself once `busy` answers false (asked every
// 100 ms).
class TfrmInfo_DS final : public TCustomForm {
 public:
  explicit TfrmInfo_DS(std::function<bool()> busy = {}, TScreen* screen = nullptr);
  void SetBusy(std::function<bool()> busy) { busy_ = std::move(busy); }

 private:
  std::function<bool()> busy_;
  TTimer timer_;
};

}  // namespace qa::app
