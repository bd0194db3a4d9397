#include "app/ShutdownFrms.h"

#include "core/Log.h"
#include "core/settings/ConfigFile.h"
#include "platform/IniFile.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/StdControls.h"
#include "platform/gfx/WebBrowser.h"
#include "quote/GlobalAccessors.h"

namespace qa::app {

std::string SoftwareHost() {
  std::string host = GetSysConfig().IniFile().ReadString("Web", "SoftwareHost", kDefaultSoftwareHost);
  while (!host.empty() && host.back() == '/') host.pop_back();
  if (host.rfind("http://", 0) != 0 && host.rfind("https://", 0) != 0) {
    WriteLog("[Web] SoftwareHost 不是网址，用默认值");
    host = kDefaultSoftwareHost;
  }
  return host;
}

TfrmQaAdClose::TfrmQaAdClose(std::string host, TScreen* screen) : TCustomForm(screen) {
  SetCaption("提示");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kMainFormCenter);
  SetClientSize(600, 335);
  TPanel& bottom = Add<TPanel>();
  bottom.SetAlign(TAlign::kBottom);
  bottom.SetHeight(48);
  exit_button_ = &bottom.Add<TButton>();
  exit_button_->SetCaption("继续退出");
  exit_button_->SetColor(kColorGray);
  Font font;
  font.name = "楷体";
  font.height = 20;
  font.bold = true;
  exit_button_->SetFont(font);
  exit_button_->SetBounds(240, 6, 120, 36);
  exit_button_->SetModalResult(kMrOk);
  browser_ = &Add<TWebBrowser>();
  browser_->SetAlign(TAlign::kClient);
  // No script error boxes once a page has loaded.
  browser_->SetOnNavigateComplete([](TWebBrowser& sender, const std::string&) { sender.SetSilent(true); });
  (void)browser_->Navigate((host.empty() ? SoftwareHost() : host) + kAdClosePage);
}

TfrmInfo_DS::TfrmInfo_DS(std::function<bool()> busy, TScreen* screen)
    : TCustomForm(screen), busy_(std::move(busy)) {
  SetCaption("提示");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kScreenCenter);
  SetClientSize(320, 80);
  TLabel& label = Add<TLabel>();
  label.SetCaption("请稍候，正在保存股票数据……");
  label.SetBounds(20, 30, 280, 20);
  timer_.SetInterval(100);
  timer_.SetOnTimer([this] {
    if (Modal() && (!busy_ || !busy_())) SetModalResult(kMrOk);
  });
}

}  // namespace qa::app
