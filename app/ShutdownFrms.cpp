/*
 * Builds two modal windows of the program's end and runs their behaviour. The exit confirmation
 * lays a web page over a button panel and falls back to the panel alone when there is no site or
 * the page fails to open. The wait window polls its busy callback from a timer, started on show
 * and stopped on hide or once the callback answers false.
 */
#include "app/ShutdownFrms.h"

#include <string>

#include "app/Settings.h"

#include "core/Log.h"
#include "core/settings/ConfigFile.h"
#include "platform/IniFile.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/StdControls.h"
#include "platform/gfx/WebBrowser.h"
#include "quote/GlobalAccessors.h"

namespace qa::app {

TfrmQaAdClose::TfrmQaAdClose(std::string host, TScreen* screen) : TCustomForm(screen) {
  SetCaption("提示");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kMainFormCenter);
  SetClientSize(600, 335);
  TPanel& bottom = Add<TPanel>();
  bottom.SetAlign(TAlign::kBottom);
  bottom.SetHeight(48);
  bottom_ = &bottom;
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
  // Enter answers the window as the button does, before any click in it.
  exit_button_->SetDefault(true);
  browser_ = &Add<TWebBrowser>();
  browser_->SetAlign(TAlign::kClient);
  // No script error boxes once a page has loaded.
  browser_->SetOnNavigateComplete([](TWebBrowser& sender, const std::string&) { sender.SetSilent(true); });
  browser_->SetOnNavigateError([this](TWebBrowser&, const std::string& url, int code) {
    WriteLog("退出提示页不能打开：" + url + "（" + std::to_string(code) + "）");
    DropPage();
  });
  SetOnShow([this](TControl&) { (void)exit_button_->SetFocus(); });
  if (const std::string site = host.empty() ? SoftwareSite() : host; !site.empty()) {
    (void)browser_->Navigate(site + kAdClosePage);
  } else {
    DropPage();
  }
}

// Reached from the constructor and from the navigation error handler, so the visibility test makes
// a repeated call do nothing. The client height becomes the panel's own: 600 by 335 shrinks to 600
// by 48.
void TfrmQaAdClose::DropPage() {
  // Without a page the window is the button panel alone, not an empty
  // browser area above it.
  if (!browser_->Visible()) return;
  browser_->SetVisible(false);
  SetClientSize(ClientWidth(), bottom_->Height());
  (void)exit_button_->SetFocus();
}

TfrmInfo_DS::TfrmInfo_DS(std::function<bool()> busy, TScreen* screen)
    : TCustomForm(screen), busy_(std::move(busy)) {
  SetCaption("提示");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kScreenCenter);
  SetClientSize(320, 90);
  TLabel& label = Add<TLabel>();
  label.SetCaption("请稍候，正在保存股票数据……");
  label.SetBounds(20, 20, 280, 20);
  bar_ = &Add<TProgressBar>();
  bar_->SetBounds(20, 50, 280, 18);
  timer_.SetEnabled(false);
  timer_.SetOnTimer([this] { Tick(); });
  SetOnShow([this](TControl&) {
    // Cleared on each show, so a window shown a second time starts again with the short first
    // tick.
    waiting_ = false;
    timer_.SetInterval(kFirstTickMs);
    timer_.SetEnabled(true);
  });
  SetOnHide([this](TControl&) { timer_.SetEnabled(false); });
}

bool TfrmInfo_DS::WaitIfBusy() {
  // A window already shown is turned away before busy_ is asked, so a nested call cannot open it
  // modally twice.
  if (Visible() || !busy_ || !busy_()) return false;
  (void)ShowModal();
  return true;
}

void TfrmInfo_DS::Tick() {
  if (!waiting_) {
    waiting_ = true;
    bar_->SetRange(0, kBarRange);
    bar_->SetPosition(0);
    if (TScreen* screen = Screen()) screen->SetCursor(kCrHourGlass);
    timer_.SetInterval(kWaitTickMs);
  }
  bool busy = false;
  // A callback that throws a std::exception leaves busy false, so the wait ends instead of
  // repeating the failure each second.
  try {
    busy = busy_ && busy_();
  } catch (const std::exception& e) {
    WriteLog(std::string("保存线程状态不能读取：") + e.what());
  }
  if (busy) {
    // The bar has 61 positions, 0 to 60; the tick after 60 starts it over.
    bar_->SetPosition(bar_->Position() >= kBarRange ? 0 : bar_->Position() + 1);
    return;
  }
  timer_.SetEnabled(false);
  if (TScreen* screen = Screen()) screen->SetCursor(kCrDefault);
  if (Modal()) SetModalResult(kMrOk);
  else Close();
}

}  // namespace qa::app
