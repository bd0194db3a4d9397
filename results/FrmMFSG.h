// 免费索股: the free stock-picking web page; 帮助 › 特色栏目 › 免费索股 (an entry the program keeps hidden).
// TFrmMFSG "免费索股": the maker's free stock-picking page in an embedded web
// view, with "关  闭" under it. The page is the [Web] "SoftwareSite" host +
// "/freegetstock/index.asp"; without a host nothing loads and one log line
// says why. Page dialogs stay silent; a page's request for a new window is
// refused. One instance, opened by the main menu's result-window launcher.
//
// GUI thread only.
#pragma once

#include <string>

#include "results/FrmJG.h"

namespace qa {
class TWebBrowser;
}

namespace qa::results {

inline constexpr const char* kFreePickPath = "/freegetstock/index.asp";

// The page's address for a site ("" without a site).
std::string FreePickUrl(const std::string& site);

class TFrmMFSG : public TFrmJG {
 public:
  explicit TFrmMFSG(TScreen* screen = nullptr);
  ~TFrmMFSG() override;
  bool RequestData() override { return false; }
  TWebBrowser& Browser() const { return *browser_; }
  TButton& CloseButton2() const { return *close_; }

 protected:
  void DoShow() override;

 private:
  TWebBrowser* browser_ = nullptr;
  TButton* close_ = nullptr;
};

TFrmMFSG& GetFrmMFSG();
TFrmMFSG* FrmMFSGIfMade();
void FreeFrmMFSG();
void RegisterFreePickWindow();

}  // namespace qa::results
