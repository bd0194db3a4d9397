/*
 * Turns the base result window into a frame for one web page. The constructor hides the base
 * panels and adds a browser above a close bar; each show then builds the address from the settings
 * and navigates to it. An empty site setting ends in a log line instead.
 */
#include "results/FrmMFSG.h"

#include "core/Log.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/WebSites.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/StdControls.h"
#include "platform/gfx/WebBrowser.h"
#include "quote/GlobalAccessors.h"
#include "results/ResultLaunchers.h"

namespace qa::results {
namespace {

TSingleWindow<TFrmMFSG>& FreePickHolder() {
  static TSingleWindow<TFrmMFSG> holder;
  return holder;
}

}  // namespace

// The path begins with a slash, so "host" gives "host/freegetstock/index.asp", and a site that
// ends in a slash would get two.
std::string FreePickUrl(const std::string& site) { return site.empty() ? std::string() : site + kFreePickPath; }

TFrmMFSG::TFrmMFSG(TScreen* screen) : TFrmJG(screen) {
  SetName("FrmMFSG");
  SetCaption("免费索股");
  SetClientSize(800, 560);
  // The web view takes the place of the result list.
  BarPanel().SetVisible(false);
  ViewPanel().SetVisible(false);
  // The hidden view panel still has its parent, and the new controls go there, beside the base
  // panels.
  TWinControl& page = *ViewPanel().Parent();
  TPanel& bottom = page.Add<TPanel>();
  bottom.SetName("pnlBottom");
  bottom.SetCaption("");
  bottom.SetBevelOuter(TBevelCut::kNone);
  bottom.SetBounds(0, 0, page.Width(), 40);
  bottom.SetAlign(TAlign::kBottom);
  close_ = &bottom.Add<TButton>();
  close_->SetName("btnClose");
  close_->SetCaption("关  闭");
  // In a panel 800 wide the button spans 708 to 788, which leaves 12 at the right; the right
  // anchor keeps that gap when the window is resized.
  close_->SetBounds(bottom.Width() - 92, 8, 80, 25);
  close_->SetAnchors(kAkTop | kAkRight);
  close_->SetOnClick([this](TControl&) { Close(); });
  browser_ = &page.Add<TWebBrowser>();
  browser_->SetName("WebBrowser1");
  browser_->SetAlign(TAlign::kClient);
  browser_->SetOnNavigateComplete([](TWebBrowser& b, const std::string&) { b.SetSilent(true); });
  browser_->SetOnNewWindow([](TWebBrowser&, const std::string& url, bool& cancel) {
    cancel = true;
    WriteLog("免费索股: 页面要求打开新窗口，已拒绝：" + url);
  });
}

TFrmMFSG::~TFrmMFSG() = default;

void TFrmMFSG::DoShow() {
  TFrmJG::DoShow();
  const std::string url = FreePickUrl(ReadWebSite(GetSysConfig().IniFile(), "SoftwareSite"));
  if (url.empty()) {
    WriteLog("免费索股: [Web] SoftwareSite 未设置，页面不打开");
    return;
  }
  (void)browser_->Navigate(url);
}

TFrmMFSG& GetFrmMFSG() { return FreePickHolder().Get(); }
TFrmMFSG* FrmMFSGIfMade() { return FreePickHolder().IfMade(); }
void FreeFrmMFSG() { FreePickHolder().Free(); }

// The first function makes the window on demand; the second only looks for an existing one.
void RegisterFreePickWindow() {
  RegisterResultWindowClass("TFrmMFSG", {[]() -> TFrmJG& { return GetFrmMFSG(); },
                                         []() -> TFrmJG* { return FrmMFSGIfMade(); }, nullptr});
}

}  // namespace qa::results
